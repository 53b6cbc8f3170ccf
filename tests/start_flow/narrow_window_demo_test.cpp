// The demo manager on a window narrower than the desktop width: home is the feed, its header pulls
// out the drawer, the drawer opens the staff page and the settings, and back returns.
#include "controllers/employees/employees_controller.h"
#include "start_fixture.h"
#include "views/ads/screens/ads_screen.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/employees/screens/employees_screen.h"
#include "views/settings/screens/settings_screen.h"
#include "views/shell/header.h"
#include "views/shell/page_drawer.h"

#include <syncdb/sync_client.h>

namespace {
class NarrowWindowDemo : public StartFlowTest {
protected:
    // Opens the drawer from the control given and picks the entry of a route.
    void choose(QWidget *opener, const QString &route)
    {
        ASSERT_NE(opener, nullptr);
        click(opener);
        ASSERT_EVENTUALLY(PageDrawer::opened(&window) != nullptr);
        QWidget *entry = PageDrawer::opened(&window)->findChild<QWidget *>(QStringLiteral("drawer_item_") + route);
        ASSERT_NE(entry, nullptr) << route.toStdString();
        click(entry);
        ASSERT_EVENTUALLY(PageDrawer::opened(&window) == nullptr);
    }
};
} // namespace

TEST_F(NarrowWindowDemo, TheManagerReachesTheStaffAndTheSettingsThroughTheDrawer)
{
    window.resize(1100, 720);
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    AdsScreen *home = nullptr;
    ASSERT_EVENTUALLY((home = window.findChild<AdsScreen *>()) != nullptr);
    EXPECT_EQ(window.findChild<DesktopShell *>(), nullptr);
    Header *header = home->findChild<Header *>();
    ASSERT_NE(header, nullptr);
    ASSERT_EVENTUALLY(header->navigationKind() == QLatin1String("grid"));

    choose(header->findChild<QWidget *>("header_nav"), QStringLiteral("/employees_screen"));
    if (HasFatalFailure())
        return;
    ASSERT_EVENTUALLY(find<EmployeesScreen>(QString()) != nullptr);
    EmployeesController &staff = registry->get<EmployeesController>();
    ASSERT_EVENTUALLY_WITHIN(staff.employees.size() == 30 && !staff.isLoading, 30'000);
    EXPECT_EQ(route(), QStringLiteral("/employees_screen"));

    // The staff page's header reaches the drawer again; Settings opens over it in its narrow form,
    // whose app bar has back and the drawer's button.
    Header *staffHeader = AppNavigator::top()->findChild<Header *>();
    ASSERT_NE(staffHeader, nullptr);
    EXPECT_EQ(staffHeader->navigationKind(), QStringLiteral("grid"));
    choose(staffHeader->findChild<QWidget *>("header_nav"), QStringLiteral("/setting_Screen"));
    if (HasFatalFailure())
        return;
    SettingsScreen *settings = nullptr;
    ASSERT_EVENTUALLY((settings = find<SettingsScreen>(QString())) != nullptr && settings->isVisible());
    EXPECT_FALSE(settings->desktop());
    QWidget *drawerButton = settings->findChild<QWidget *>("page_drawer_button");
    ASSERT_NE(drawerButton, nullptr);
    EXPECT_TRUE(drawerButton->isVisibleTo(settings));
    click(settings->findChild<QWidget *>("settings_back"));
    ASSERT_EVENTUALLY(route() == QStringLiteral("/employees_screen"));
}
