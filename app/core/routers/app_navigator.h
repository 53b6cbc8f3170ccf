#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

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

private:
    static QPointer<QStackedWidget> &stackRef();
    static void finish(QWidget *page, const QVariant &result);
};
