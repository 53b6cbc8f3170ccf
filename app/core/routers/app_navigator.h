#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QStackedWidget;
class QWidget;

// The page stack of the root view as the screens move through it: push on top, replace the top page,
// or clear the whole stack and show one page. Pages are named after their route.
class AppNavigator {
public:
    AppNavigator() = delete;

    static void setStack(QStackedWidget *stack);
    static QStackedWidget *stack();

    static void push(const QString &name, QWidget *page);
    // Pushes a page and gives its result: the value it was popped with, or nothing when it was
    // replaced, cleared or destroyed. The arguments are kept on the page ("routeArguments").
    static QCoro::Task<QVariant> pushForResult(QString name, QWidget *page, QVariantMap arguments = {});
    static bool pop(const QVariant &result);
    static bool canPop();
    // The page on top is removed and the new page takes its place.
    static void replace(const QString &name, QWidget *page);
    // Every page is removed; the new page is the only one.
    static void clearAndShow(const QString &name, QWidget *page);
    static bool pop();
    static QWidget *top();
    // The page on top itself: inside the frame the shell puts around a pushed page, else `top()`.
    static QWidget *topPage();
    // What a pushed page stands in: the shell installs a frame that puts its header above a page that
    // has none, so that every page pushed from a section keeps the header and its way back. Returns
    // the page itself, or a new widget that holds it. Replaced and cleared stacks show pages as given.
    static std::function<QWidget *(QWidget *page)> &pageFrame();

private:
    static QPointer<QStackedWidget> &stackRef();
    static void _show(const QString &name, QWidget *page, bool framed);
    static void finish(QWidget *page, const QVariant &result);
};
