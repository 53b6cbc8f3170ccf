/*
 * Turns a route name or a finished widget into a page on the navigator's stack and hands the
 * page's result back to the awaiting caller. A name goes to an installed handler first; a screen
 * is built and pushed only when neither handler is set.
 */
#include "core/routers/navigation_routes.h"

#include "core/routers/app_navigator.h"
#include "core/routers/route_table.h"

#include <QWidget>

namespace {
NavigationRoutes::JumpHandler &handler()
{
    static NavigationRoutes::JumpHandler h;
    return h;
}
NavigationRoutes::ArgumentsJumpHandler &argumentsHandler()
{
    static NavigationRoutes::ArgumentsJumpHandler h;
    return h;
}
}

QCoro::Task<QVariant> NavigationRoutes::jumpByRouteName(QString routeName, QVariantMap arguments)
{
    // The handler with arguments wins when both are set; either one ends the jump with an invalid
    // QVariant and no screen is built.
    if (argumentsHandler()) {
        argumentsHandler()(routeName, arguments);
        co_return QVariant();
    }
    if (handler()) {
        handler()(routeName);
        co_return QVariant();
    }
    QWidget *screen = getScreenForRoute(routeName, arguments);
    co_return co_await AppNavigator::pushForResult(routeName, screen, arguments);
}

QCoro::Task<QVariant> NavigationRoutes::jump(QWidget *screen)
{
    // The name comes from the meta object, so a subclass without Q_OBJECT is named after its
    // nearest base that has it. The screen is dereferenced here and must not be null.
    const QString name = QStringLiteral("/") + QString::fromLatin1(screen->metaObject()->className());
    co_return co_await AppNavigator::pushForResult(name, screen);
}

void NavigationRoutes::setJumpHandler(JumpHandler h) { handler() = std::move(h); }
void NavigationRoutes::setArgumentsJumpHandler(ArgumentsJumpHandler h) { argumentsHandler() = std::move(h); }
