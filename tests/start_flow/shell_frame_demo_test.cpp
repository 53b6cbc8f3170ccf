// The demo manager's pages as the shell frames them: every screen of the route table stands under
// exactly one shell header whose crumb names the way there, and no button of the wide screens is cut
// at the window's edges, at the smallest and a large window, in the three languages.
#include "core/routers/navigation_routes.h"
#include "core/routers/route_table.h"
#include "core/styles/theme_manager.h"
#include "core/utils/detach.h"
#include "start_fixture.h"
#include "support/language_scope.h"
#include "controllers/chat/ai_chat_controller.h"
#include "views/chat/screens/ai_chat_screen.h"
#include "views/ads/screens/drawer_items.h"
#include "views/shell/header.h"
#include "controllers/drawer/drawer_screen_controller.h"

#include <syncdb/sync_client.h>

#include <QAbstractButton>
#include <QTabBar>

namespace {

class ShellFrameDemo : public StartFlowTest {
protected:
    // The application's own look (its fonts, style and style sheet), as the program starts with it:
    // what is cut depends on how wide its texts are drawn.
    void useTheAppsLook()
    {
        savedFont_ = QApplication::font();
        savedStyleSheet_ = qApp->styleSheet();
        savedPalette_ = QApplication::palette();
        ThemeManager::loadFonts();
        ThemeManager::applyToApplication(false);
    }
    void TearDown() override
    {
        qApp->setLayoutDirection(Qt::LeftToRight);
        StartFlowTest::TearDown();
        if (savedFont_) {
            qApp->setStyleSheet(savedStyleSheet_);
            QApplication::setPalette(savedPalette_);
            QApplication::setFont(*savedFont_);
        }
    }
    std::optional<QFont> savedFont_;
    QString savedStyleSheet_;
    QPalette savedPalette_;
    // Signed in, synced, on the shell's Reports section.
    void openReportsSection()
    {
        signInDemoManagerAndSync(client);
        if (HasFatalFailure())
            return;
        ASSERT_EVENTUALLY(find<QWidget>("drawer_item_/reports_dashboard_screen") != nullptr);
        settle(); // the home feed, built first, selects its section once it is in
        click(find<QWidget>("drawer_item_/reports_dashboard_screen"));
        shell = stack->currentWidget();
        settle();
        const QList<DrawerEntity> entries = OrgFeatureDrawerFilter::apply(getDrawerItems());
        const auto reports = std::find_if(entries.begin(), entries.end(),
                                          [](const DrawerEntity &e) { return e.routeName == "/reports_dashboard_screen"; });
        ASSERT_NE(reports, entries.end());
        ASSERT_EQ(registry->get<DrawerScreenController>().index(), int(reports - entries.begin()));
    }
    // A few turns of the event loop and a little time: late loads rebuild their pages now.
    void settle(int rounds = 6)
    {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(10);
        }
    }
    // Opens the route over the section; the page shown (the section itself for a route the shell keeps
    // inside it).
    QWidget *open(const QString &route)
    {
        startDetached([](QString route) -> QCoro::Task<void> { co_await NavigationRoutes::jumpByRouteName(route); }(route), &window);
        settle();
        return stack->currentWidget();
    }
    void back()
    {
        if (stack->currentWidget() == shell)
            return;
        AppNavigator::pop();
        settle(2);
    }
    static QList<Header *> shownHeaders(QWidget *page)
    {
        QList<Header *> shown;
        for (Header *h : page->findChildren<Header *>())
            if (h->isVisible())
                shown << h;
        return shown;
    }

    std::unique_ptr<syncdb::SyncClient> client;
    QWidget *shell = nullptr;
};

} // namespace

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
        QWidget *page = open(route);
        ASSERT_NE(page, nullptr);
        if (page == shell)
            page = qobject_cast<QStackedWidget *>(shell->findChild<QStackedWidget *>())->currentWidget();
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
        {"/items_reports_dashboard_screen", "Home / Reports/ Item Reports"},
        {"/reports_item_movement_screen", "Home / Reports/ Items Reports/ Items Movements Report"},
        {"/per_item_profitability_report_screen", "Home / Reports/ Items Reports/ Item Profit Reports"},
        {"/profitability_reports_screen_screen", "Home / Reports/ Profitability Reports"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route);
        QWidget *page = open(c.route);
        ASSERT_NE(page, shell);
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
    const QStringList routes{"/employees_screen",      "/point_of_sales_screen", "/purchasing_items_screen",
                             "/balance_sheet_v2_screen", "/partners_screen",     "/setting_Screen"};
    for (const QSize size : {QSize(1200, 720), QSize(1600, 1000)})
        for (const AppLanguage language : {AppLanguage::English, AppLanguage::Arabic, AppLanguage::Turkish}) {
            useLanguageAndDirection(language);
            window.resize(size);
            settle(2);
            for (const QString &route : routes) {
                SCOPED_TRACE(testing::Message() << route.toStdString() << " " << size.width() << " " << int(language));
                QWidget *page = open(route);
                if (page == shell)
                    page = shell->findChild<QStackedWidget *>()->currentWidget();
                // The window keeps the asked size: a page that needs more is cut on a screen of that size.
                EXPECT_EQ(window.size(), size);
                EXPECT_LE(window.minimumSizeHint().width(), size.width());
                const QRect inside(QPoint(0, 0), size);
                constexpr int kEdge = 4;
                for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
                    if (!b->isVisible() || b->width() <= 1)
                        continue;
                    const QRect at(b->mapTo(&window, QPoint(0, 0)), b->size());
                    QRect shown = at;
                    for (QWidget *p = b->parentWidget(); p && p != &window; p = p->parentWidget())
                        shown &= QRect(p->mapTo(&window, QPoint(0, 0)), p->size());
                    // Passed over: a button wholly scrolled out of sight along a list or a strip.
                    if (shown.isEmpty())
                        continue;
                    const QString what = b->objectName() + " \"" + b->text() + "\"";
                    // Across: a list scrolls up and down, never sideways out of the window; a button
                    // flush with the window's edge reads as cut there, so each keeps a margin.
                    EXPECT_TRUE(at.left() >= inside.left() + kEdge && at.right() <= inside.right() - kEdge)
                        << what.toStdString() << " " << at.left() << ".." << at.right();
                    EXPECT_EQ(shown.width(), at.width()) << what.toStdString();
                }
                // However many tabs are open, the "+" of a tab strip stays whole.
                if (QWidget *add = page->findChild<QWidget *>("tab_number_add"); add && add->isVisible()) {
                    QRect shown(add->mapTo(&window, QPoint(0, 0)), add->size());
                    for (QWidget *p = add->parentWidget(); p && p != &window; p = p->parentWidget())
                        shown &= QRect(p->mapTo(&window, QPoint(0, 0)), p->size());
                    EXPECT_EQ(shown.size(), add->size());
                }
                back();
            }
        }
}
