#pragma once

#include <QString>

#include <functional>

// Opening screens by route name. The navigator installs the handler that does the work.
class NavigationRoutes {
public:
    NavigationRoutes() = delete;
    using JumpHandler = std::function<void(const QString &routeName)>;

    static void jumpByRouteName(const QString &routeName);
    static void setJumpHandler(JumpHandler handler);
};
