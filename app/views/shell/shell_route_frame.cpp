// The shell's part of every route: the organisation gate around each screen and the header above the
// unknown-route page. Installed into the route table when the application library loads, so that a
// screen opened by name is framed the same in the application and in tests.
#include "bindings/registry.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "core/routers/route_table.h"
#include "views/shell/header.h"
#include "core/routers/app_navigator.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/shell/org_active_gate.h"

#include <QStackedWidget>

namespace {

const bool kRouteFrameInstalled = [] {
    RouteTable::screenGate() = [](QWidget *screen) -> QWidget * { return new OrgActiveGate(screen); };
    // Under the header, so that the rail, back and the rest of the bar stay within reach.
    RouteTable::unknownRouteHeader() = [](QWidget *parent) -> QWidget * {
        if (!Registry::hasInstance() || !Registry::instance().isRegistered<DrawerScreenController>())
            return nullptr;
        return new Header(true, std::nullopt, std::nullopt, false, std::nullopt, false, false, parent);
    };
    // A page pushed over the shell stands under the header, with its back.
    AppNavigator::pageFrame() = [](QWidget *page) -> QWidget * {
        QStackedWidget *stack = AppNavigator::stack();
        if (!stack || !Registry::hasInstance() || !Registry::instance().isRegistered<DrawerScreenController>())
            return page;
        for (int i = 0; i < stack->count(); ++i) {
            QWidget *below = stack->widget(i);
            if (qobject_cast<DesktopShell *>(below) || below->findChild<DesktopShell *>())
                return framedUnderHeader(page);
        }
        return page;
    };
    return true;
}();

} // namespace
