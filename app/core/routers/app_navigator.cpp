#include "core/routers/app_navigator.h"

#include "core/utils/app_flags.h"

#include <QStackedWidget>

QPointer<QStackedWidget> &AppNavigator::stackRef()
{
    static QPointer<QStackedWidget> stack;
    return stack;
}

void AppNavigator::setStack(QStackedWidget *stack) { stackRef() = stack; }
QStackedWidget *AppNavigator::stack() { return stackRef().data(); }

QWidget *AppNavigator::top()
{
    QStackedWidget *s = stack();
    return s && s->count() ? s->widget(s->count() - 1) : nullptr;
}

void AppNavigator::push(const QString &name, QWidget *page)
{
    QStackedWidget *s = stack();
    if (!s) {
        delete page;
        return;
    }
    page->setObjectName(name);
    s->addWidget(page);
    s->setCurrentWidget(page);
    currentRouteObs().set(name);
}

void AppNavigator::replace(const QString &name, QWidget *page)
{
    QWidget *old = top();
    push(name, page);
    if (old && stack()) {
        stack()->removeWidget(old);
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
    push(name, page);
    if (!stack())
        return;
    for (QWidget *w : old) {
        stack()->removeWidget(w);
        w->deleteLater();
    }
}

bool AppNavigator::pop()
{
    QStackedWidget *s = stack();
    if (!s || s->count() <= 1)
        return false;
    QWidget *old = top();
    s->setCurrentIndex(s->count() - 2);
    s->removeWidget(old);
    old->deleteLater();
    if (QWidget *now = s->currentWidget())
        currentRouteObs().set(now->objectName());
    return true;
}
