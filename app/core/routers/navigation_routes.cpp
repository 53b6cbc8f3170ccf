#include "core/routers/navigation_routes.h"

#include <QDebug>

namespace {
NavigationRoutes::JumpHandler &handler()
{
    static NavigationRoutes::JumpHandler h;
    return h;
}
}

void NavigationRoutes::jumpByRouteName(const QString &routeName)
{
    if (handler())
        handler()(routeName);
    else
        qWarning() << "NavigationRoutes: no navigator for route" << routeName;
}

void NavigationRoutes::setJumpHandler(JumpHandler h) { handler() = std::move(h); }
