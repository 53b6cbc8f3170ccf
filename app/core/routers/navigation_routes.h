#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QWidget;

// Opening screens: by route name (built by the route table inside the organisation gate) or as a
// ready screen object. Both push a new page and give the page's result when it is closed.
class NavigationRoutes {
public:
    NavigationRoutes() = delete;
    using JumpHandler = std::function<void(const QString &routeName)>;

    static QCoro::Task<QVariant> jumpByRouteName(QString routeName, QVariantMap arguments = {});
    // The page is named "/" and the screen's class name; no gate, no arguments.
    static QCoro::Task<QVariant> jump(QWidget *screen);
    // Takes route-name jumps instead of the navigator (tests of callers).
    static void setJumpHandler(JumpHandler handler);
    // The same, with the arguments of each jump.
    using ArgumentsJumpHandler = std::function<void(const QString &routeName, const QVariantMap &arguments)>;
    static void setArgumentsJumpHandler(ArgumentsJumpHandler handler);
};
