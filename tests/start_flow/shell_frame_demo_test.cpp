// The demo manager's pages as the shell frames them: every screen of the route table stands under
// exactly one shell header whose crumb names the way there, and no button of the wide screens is cut
// at the window's edges, at the smallest and a large window, in the three languages.
#include "core/routers/route_table.h"
#include "shell_frame_fixture.h"
#include "support/language_scope.h"
#include "controllers/chat/ai_chat_controller.h"
#include "views/chat/screens/ai_chat_screen.h"

#include <QPointer>
#include <QTabBar>

TEST_F(ShellFrameDemo, EveryRouteOpensUnderOneShellHeader)
{
    useLanguageAndDirection(AppLanguage::English);
    window.resize(1600, 1000);
    openReportsSection();
    if (HasFatalFailure())
        return;
    for (const QString &route : RouteTable::routeNames()) {
        if (!RouteTable::hasScreen(route))
            continue;
        SCOPED_TRACE(route.toStdString());
        QPointer<QWidget> page = pageShown(open(route));
        ASSERT_NE(page, nullptr);
        // A page that reads its data first (the pharmacy's profile) shows only its loading indicator
        // until the read is in, and then its frame with the header.
        eventually([&page] { return !page || !shownHeaders(page).isEmpty(); });
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(shownHeaders(page).size(), 1);
        back();
        ASSERT_EVENTUALLY(stack->currentWidget() == shell);
    }
}

// The crumb of a page opened from the reports hub, the feed and the assistant leads through the hub
// the page belongs to, and names the page, not the section it was opened over.
TEST_F(ShellFrameDemo, TheCrumbNamesTheWayThere)
{
    useLanguageAndDirection(AppLanguage::English);
    window.resize(1600, 1000);
    openReportsSection();
    if (HasFatalFailure())
        return;
    struct Case {
        const char *route;
        const char *crumb;
    } cases[] = {
        {"/general_supplier_report_screen", "Home / Reports/ General Supplier Report"},
        {"/general_customer_report_screen", "Home / Reports/ Customer Report"},
        {"/sales_report_dashboard_screen", "Home / Reports/ Sales Reports"},
        {"/salesMovementReport", "Home / Reports/ Sales Reports/ Sales Movement Report"},
        {"/items_reports_dashboard_screen", "Home / Reports/ Items Reports"},
        {"/reports_item_movement_screen", "Home / Reports/ Items Reports/ Items Movements Report"},
        {"/per_item_profitability_report_screen", "Home / Reports/ Items Reports/ Item Profit Reports"},
        {"/profitability_reports_screen_screen", "Home / Reports/ Profitability Reports"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route);
        QPointer<QWidget> page = pageShown(open(c.route));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page, shell);
        // A report may show its frame only once its first read is in.
        eventually([&page] { return !page || !shownHeaders(page).isEmpty(); });
        ASSERT_NE(page, nullptr);
        const QList<Header *> headers = shownHeaders(page);
        ASSERT_EQ(headers.size(), 1);
        EXPECT_EQ(headers.first()->breadcrumbText().toStdString(), c.crumb);
        back();
    }

    // The feed and the assistant are not the Reports section.
    click(find<QWidget>("header_bell"));
    settle();
    ASSERT_NE(stack->currentWidget(), shell);
    ASSERT_EQ(shownHeaders(stack->currentWidget()).size(), 1);
    EXPECT_EQ(shownHeaders(stack->currentWidget()).first()->sectionName(), "Notifications");
    back();
    AppNavigator::push(AiChatScreen::kRouteName, new AiChatScreen);
    settle();
    ASSERT_EQ(shownHeaders(stack->currentWidget()).size(), 1);
    EXPECT_EQ(shownHeaders(stack->currentWidget()).first()->sectionName(), "Kavelo Pharmacist Assistant");
    back();
}

// At the smallest and a large window, in the three languages, every button shown on the wide screens
// lies inside the window and inside every part that holds it, so that none is cut at an edge.
TEST_F(ShellFrameDemo, NoButtonOfTheWideScreensIsCutAtTheWindowsEdges)
{
    useTheAppsLook();
    useLanguageAndDirection(AppLanguage::English);
    window.resize(1600, 1000);
    openReportsSection();
    if (HasFatalFailure())
        return;
    for (const QSize size : {QSize(1200, 720), QSize(1600, 1000)})
        for (const AppLanguage language : {AppLanguage::English, AppLanguage::Arabic, AppLanguage::Turkish}) {
            useLanguageAndDirection(language);
            window.resize(size);
            settle(2);
            for (const WideScreen &screen : wideScreens()) {
                SCOPED_TRACE(testing::Message() << screen.route << " " << size.width() << " " << int(language));
                QWidget *page = openWideScreen(screen);
                ASSERT_NE(page, nullptr);
                // The window keeps the asked size: a page that needs more is cut on a screen of that size.
                EXPECT_EQ(window.size(), size);
                EXPECT_LE(window.minimumSizeHint().width(), size.width());
                expectNoButtonCut(page, size);
                back();
            }
        }
}

// The zakat calculator opened from the Financial Department (its card there) leads its crumb through
// that department, though it is a drawer entry of its own; opened from its own entry it stands alone.
TEST_F(ShellFrameDemo, TheZakatCrumbOpenedFromTheFinancialDepartmentNamesTheDepartment)
{
    useLanguageAndDirection(AppLanguage::English);
    window.resize(1600, 1000);
    openReportsSection();
    if (HasFatalFailure())
        return;
    ASSERT_NE(find<QWidget>("drawer_item_/financial_department_screen"), nullptr);
    click(find<QWidget>("drawer_item_/financial_department_screen"));
    settle();
    ASSERT_EQ(stack->currentWidget(), shell);
    QPointer<QWidget> page = pageShown(open("/zakat_screen"));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page, shell);
    eventually([&page] { return !page || !shownHeaders(page).isEmpty(); });
    ASSERT_EQ(shownHeaders(page).size(), 1);
    EXPECT_EQ(shownHeaders(page).first()->breadcrumbText().toStdString(), "Home / Financial Department/ Zakat calculator");
    back();
}
