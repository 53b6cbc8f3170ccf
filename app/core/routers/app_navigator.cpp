/*
 * Shows pages in a stacked widget whose last widget is the top page, and hands results back to
 * whoever pushed a page. A page may stand inside a frame, so the stack holds the frame while
 * waiting results are kept under the page itself; finish() bridges the two. Pages that leave are
 * taken off the stack, finished and then deleted later.
 */
#include "core/routers/app_navigator.h"

#include "core/utils/app_flags.h"
#include "core/utils/completion.h"

#include <QHash>

#include <QStackedWidget>

QPointer<QStackedWidget> &AppNavigator::stackRef()
{
    static QPointer<QStackedWidget> stack;
    return stack;
}

namespace {
QHash<QWidget *, QPointer<Completion>> &sinks()
{
    static QHash<QWidget *, QPointer<Completion>> s;
    return s;
}

// The frames of framed pages, each with the page it holds.
QHash<QWidget *, QPointer<QWidget>> &framedPages()
{
    static QHash<QWidget *, QPointer<QWidget>> f;
    return f;
}
}

std::function<QWidget *(QWidget *)> &AppNavigator::pageFrame()
{
    static std::function<QWidget *(QWidget *)> frame;
    return frame;
}

// Accepts a frame or a bare page. Both entries are taken out, so a page completes its waiter once:
// the call from its destroyed signal after a pop finds nothing left.
void AppNavigator::finish(QWidget *page, const QVariant &result)
{
    const QPointer<QWidget> inner = framedPages().take(page);
    const QPointer<Completion> sink = sinks().take(inner ? inner.data() : page);
    if (sink)
        sink->complete(result);
}

QCoro::Task<QVariant> AppNavigator::pushForResult(QString name, QWidget *page, QVariantMap arguments)
{
    auto sink = std::make_unique<Completion>();
    page->setProperty("routeArguments", arguments);
    sinks().insert(page, sink.get());
    // A page destroyed without a pop still answers its waiter, with an empty result. This must be
    // set up before push(), which deletes the page when there is no stack.
    QObject::connect(page, &QObject::destroyed, sink.get(), [page] { finish(page, QVariant()); });
    push(name, page);
    co_return co_await awaitCompletion(std::move(sink));
}

bool AppNavigator::canPop()
{
    QStackedWidget *s = stack();
    return s && s->count() > 1;
}

void AppNavigator::setStack(QStackedWidget *stack) { stackRef() = stack; }
QStackedWidget *AppNavigator::stack() { return stackRef().data(); }

QWidget *AppNavigator::top()
{
    QStackedWidget *s = stack();
    return s && s->count() ? s->widget(s->count() - 1) : nullptr;
}

QWidget *AppNavigator::topPage()
{
    QWidget *shown = top();
    if (!shown)
        return nullptr;
    const QPointer<QWidget> inner = framedPages().value(shown);
    return inner ? inner.data() : shown;
}

void AppNavigator::push(const QString &name, QWidget *page) { _show(name, page, true); }

// Takes over the page: it goes to the stack, or is deleted when there is none. A frame function
// that returns null leaves the page bare.
void AppNavigator::_show(const QString &name, QWidget *page, bool framed)
{
    QStackedWidget *s = stack();
    if (!s) {
        delete page;
        return;
    }
    page->setObjectName(name);
    QWidget *shown = framed && pageFrame() ? pageFrame()(page) : page;
    if (!shown)
        shown = page;
    if (shown != page) {
        // The frame needs the name too, because pop() reads the route from the widget in the
        // stack.
        shown->setObjectName(name);
        framedPages().insert(shown, page);
        QObject::connect(shown, &QObject::destroyed, [shown] { framedPages().remove(shown); });
    }
    s->addWidget(shown);
    s->setCurrentWidget(shown);
    currentRouteObs().set(name);
}

void AppNavigator::replace(const QString &name, QWidget *page)
{
    // Taken before the new page is added, since top() would then return the new one. Adding first
    // also keeps the stack from being empty in between.
    QWidget *old = top();
    _show(name, page, false);
    if (old && stack()) {
        stack()->removeWidget(old);
        finish(old, QVariant());
        old->deleteLater();
    }
}

void AppNavigator::clearAndShow(const QString &name, QWidget *page)
{
    QStackedWidget *s = stack();
    QList<QWidget *> old;
    if (s)
        for (int i = 0; i < s->count(); ++i)
            old << s->widget(i);
    _show(name, page, false);
    if (!stack())
        return;
    for (QWidget *w : old) {
        stack()->removeWidget(w);
        finish(w, QVariant());
        w->deleteLater();
    }
}

bool AppNavigator::pop() { return pop(QVariant()); }

bool AppNavigator::pop(const QVariant &result)
{
    QStackedWidget *s = stack();
    if (!s || s->count() <= 1)
        return false;
    QWidget *old = top();
    // The page below is shown before the top one is removed: of three pages, index 1 becomes
    // current and the widget at 2 goes.
    s->setCurrentIndex(s->count() - 2);
    s->removeWidget(old);
    // The result must be delivered before the page is destroyed, or the waiter would get an empty
    // one. Deleting later lets a handler of the old page that called pop() run to its end.
    finish(old, result);
    old->deleteLater();
    if (QWidget *now = s->currentWidget())
        currentRouteObs().set(now->objectName());
    return true;
}
