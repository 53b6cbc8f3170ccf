// The reports dashboard and the sales reports hub as a user opens them: the counters of the pharmacy,
// the report families the user may open, and the sales report entries.

#include "reports_fixture.h"

#include "catalogue/offline_api.h"
#include "controllers/reports/item_movement_report_controller.h"
#include "controllers/reports/reports_controller.h"
#include "controllers/reports/sales_by_hour_report_controller.h"
#include "controllers/reports/sales_discount_report_controller.h"
#include "controllers/reports/top_selling_items_report_controller.h"
#include "core/cache/app_storage.h"
#include "core/cache/storage_box.h"
#include "core/cache/cache_controller.h"
#include "core/cache/cache_keys.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_localizations.h"
#include "core/routers/navigation_routes.h"
#include "core/routers/route_table.h"
#include "core/utils/detach.h"
#include "core/utils/responsive.h"
#include "services/auth/auth_service.h"
#include "services/terminal/terminal_operator_state.h"
#include "support/page_stack_window.h"
#include "views/reports/reports_routes.h"
#include "views/reports/screens/categories/report_dashboard_screen.h"
#include "views/reports/screens/sales_reports/sales_reports_dashboard.h"
#include "views/reports/screens/sales_reports/sample_sales_report_screens.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"
#include "views/reports/widgets/charts/financial_bar_chart_screen.h"
#include "views/reports/widgets/charts/legend_item.h"
#include "views/reports/widgets/custom_report_card.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_layout.h"

#include "core/widgets/custom_labeled_drop_down.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/pagination_bar.h"
#include "core/widgets/pos_compact_table.h"

#include "views/reports/screens/sales_reports/sales_return_discount_reports_screens.h"

#include <QAbstractButton>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <QLabel>

#include <algorithm>
#include <QStackedWidget>

namespace {

using Json = nlohmann::ordered_json;

// Drives the reports dashboard, the sales reports hub and their screens inside a real window, and
// checks what a user would see in them. SetUp registers the controllers, puts a home page on the
// page stack and signs a manager in; open then jumps to a route and hands back the screen once it
// shows. The tests share one window, so a screen that is popped has to be gone before another of
// its type is opened, or the lookup finds the old one. Results arrive through the event loop and
// are mostly polled with ASSERT_EVENTUALLY. The page stack, the terminal operator, the currency
// resolver and the stored role outlive a test object, so TearDown resets them.
class ReportHubTest : public ReportsTest {
protected:
    LanguageScope english{AppLanguage::English};
    catalogue_test::NoApi api;
    catalogue_test::NoNetwork network;
    QWidget window;
    QStackedWidget *stack = nullptr;

    // The base fixture goes first because the registrations below need its registry. The stack
    // window must exist before a page is pushed, and the sign-in comes last because it uses the
    // CacheController registered here.
    void SetUp() override
    {
        ReportsTest::SetUp();
        registry.lazy<CacheController>([](Registry &) { return std::make_unique<CacheController>(); });
        registry.lazy<AuthService>([this](Registry &r) { return std::make_unique<AuthService>(api, r.get<CacheController>(), network); });
        registry.lazy<ReportsController>([](Registry &) { return std::make_unique<ReportsController>(); });
        ScreenUtil::measure(QSizeF(1280, 720));
        SizeConfig::init(QSizeF(1280, 720));
        stack = showPageStackWindow(window);
        AppNavigator::push(QStringLiteral("/home"), new QWidget); // the page the reports open over
        registerReportsRoutes();
        signIn("manager", Json::array());
    }
    // Undoes what a test may have left in state reached through static calls: the operator set by
    // the operator-change test and the currency resolver set by the counters test. The base
    // fixture is torn down last, once the pages have been popped and the settings store reset.
    void TearDown() override
    {
        TerminalOperatorState::active().set(std::nullopt);
        CurrencyHelper::setCountryResolver(nullptr);
        // The loop needs no body: each call removes a page, and a false result says there is
        // nothing left to pop.
        while (AppNavigator::pop()) {
        }
        QCoreApplication::processEvents();
        // The selected role lives in the settings store: the next test starts signed out.
        StorageBox::flushAll();
        AppStorage::resetForTests();
        ReportsTest::TearDown();
    }
    // Stores the role under the selected-role key and waits for the write, so a screen built on
    // the next line already reads it. Calling it again replaces the role, which is how one test
    // walks through several users. A default Json() is stored as null, which stands for a role
    // without a permission list.
    void signIn(const char *type, Json permissions)
    {
        const Json role{{"id", "role-1"},
                        {"type", type},
                        {"permissions", std::move(permissions)},
                        {"organization", {{"id", kOrg.toStdString()}, {"name", "North"}}}};
        awaitTask(registry.get<CacheController>().setter(CacheKeys::selectedRole, role, true));
    }
    ReportsController &controller() { return registry.get<ReportsController>(); }
    // Opens a route as the drawer or a tile does, and gives the screen once it is shown.
    template <typename T>
    T *open(const QString &route)
    {
        // The route is passed as a parameter and not captured. A coroutine keeps its parameters in
        // its own frame, while the captures of this temporary lambda would be gone after the first
        // suspension.
        startDetached([](QString name) -> QCoro::Task<void> { co_await NavigationRoutes::jumpByRouteName(name); }(route), &window);
        T *screen = nullptr;
        // The assertion macro leaves the function with a plain return, which a function returning
        // a pointer cannot do, so it sits in a void lambda. On a timeout only the lambda ends: the
        // test is marked failed and open still returns whatever was last found, possibly null.
        [&] { ASSERT_EVENTUALLY((screen = window.findChild<T *>()) != nullptr && screen->isVisible()); }();
        return screen;
    }
    // Titles come in the order the cards were created as children, so comparing the list checks
    // the order of the tiles as well as their presence.
    QStringList tileTitles(ReportDashboardScreen *screen) const
    {
        QStringList titles;
        for (CustomReportCard *card : screen->findChildren<CustomReportCard *>())
            titles << card->report().title;
        return titles;
    }
    static QString counter(QWidget *screen, int n)
    {
        QWidget *card = screen->findChild<QWidget *>(QStringLiteral("reportCounter_%1").arg(n));
        return card ? card->findChild<QLabel *>(QStringLiteral("kpiValue"))->text() : QStringLiteral("<none>");
    }
};

// The table fixes how rights combine. "reports" alone opens every family; adding "reports_..."
// keys narrows the view to the families named; those keys without "reports" open nothing.
// "hide_cost_prices" removes the profitability tile even when its own key is present, which leaves
// an empty dashboard in the fifth case.
TEST_F(ReportHubTest, TilesFollowTheReportRightsAndTheCostGate)
{
    // The order matters: profitability is last, so all.mid(0, 7) is the list without it. It is
    // also the order on screen, whatever order the permissions are given in: the sales and items
    // case lists sales first and still expects "Items Reports" first.
    const QStringList all{"Items Reports",  "Suppliers Reports", "Customers Reports", "Expenses Reports",
                          "Employees Reports", "Sales",          "Inventory Report",  "Profitability Reports"};
    struct Case {
        const char *name;
        const char *type;
        Json permissions;
        QStringList titles;
    };
    const Case cases[] = {
        {"manager", "manager", Json::array(), all},
        {"reports only", "employee", Json::array({"reports"}), all},
        {"reports, cost hidden", "employee", Json::array({"reports", "hide_cost_prices"}), all.mid(0, 7)},
        {"sales and items", "employee", Json::array({"reports", "reports_sales", "reports_items"}), {"Items Reports", "Sales"}},
        {"profitability, cost hidden", "employee", Json::array({"reports", "reports_profitability", "hide_cost_prices"}), {}},
        {"report keys without reports", "employee", Json::array({"reports_sales", "reports_items"}), {}},
        // A student has no permission list; one given "reports" still never sees cost figures.
        {"student", "student", Json(), {}},
        {"student with reports", "student", Json::array({"reports"}), all.mid(0, 7)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.type, c.permissions);
        // Built directly and without a parent, after the sign-in, so each case gets a fresh screen
        // for its own role. Nothing else owns it, hence the delete at the end of the loop.
        auto *screen = new ReportDashboardScreen;
        EXPECT_EQ(tileTitles(screen), c.titles);
        // Compares two conditions, so it fails both when the empty notice is missing from an empty
        // dashboard and when it appears beside tiles.
        EXPECT_EQ(screen->findChild<QLabel *>("reportTilesEmpty") != nullptr, c.titles.isEmpty());
        // The statistics stay whatever the rights.
        EXPECT_NE(screen->findChild<QWidget *>("reportCounter_5"), nullptr);
        delete screen;
    }
    const QList<Report> tiles = ReportDashboardScreen::permittedTiles([](const QString &) { return true; }, true);
    // Stops the test before at(5) and at(7) could read past the end of a shorter list.
    ASSERT_EQ(tiles.size(), 8);
    EXPECT_EQ(tiles.at(5).route, QStringLiteral("/sales_report_dashboard_screen"));
    EXPECT_EQ(tiles.at(7).route, QStringLiteral("/profitability_reports_screen_screen"));
}

TEST_F(ReportHubTest, AnOperatorChangeRebuildsTheTilesInPlace)
{
    // SetUp signed in a manager, so the dashboard starts with the full eight tiles. The drop to
    // one tile further down can then only come from the operator's narrower permissions.
    auto *screen = open<ReportDashboardScreen>("/reports_dashboard_screen");
    EXPECT_EQ(tileTitles(screen).size(), 8);
    TerminalOperator op;
    op.terminalUserId = "terminal";
    op.organizationId = kOrg;
    op.employeeId = "emp-2";
    op.userId = "u2";
    op.type = QStringLiteral("employee");
    op.permissions = QStringList{"reports", "reports_sales"};
    TerminalOperatorState::active().set(op);
    ASSERT_EVENTUALLY(tileTitles(screen) == QStringList{"Sales"});
    // The same pointer shows that the tiles were rebuilt inside the open screen and that no new
    // page replaced it.
    EXPECT_EQ(window.findChild<ReportDashboardScreen *>(), screen);
}

TEST_F(ReportHubTest, TileGridHasFiveColumnsAbove800AndCellsThreeTimesAsWideAsHigh)
{
    // The limit belongs to the narrow side: 800 still gives two columns and 801 is the first width
    // with five.
    EXPECT_EQ(ReportDashboardTileGrid::columnsFor(800), 2);
    EXPECT_EQ(ReportDashboardTileGrid::columnsFor(801), 5);
    ReportDashboardTileGrid grid(ReportDashboardScreen::permittedTiles([](const QString &) { return true; }, true));
    grid.resize(801, grid.heightForWidth(801));
    grid.show();
    QCoreApplication::processEvents();
    // 5 columns, 17 px apart: cells of 146.6 × 48.9; two lines 16 px apart.
    EXPECT_EQ(grid.columns(), 5);
    // Four gaps of 17 take 68 from 801, leaving 733, or 146.6 for each of five cells. A third of
    // that is 48.87 high; two rows and the 16 between them make 113.73, reported as 114.
    EXPECT_EQ(grid.heightForWidth(801), 114);
    CustomReportCard *first = grid.cards().constFirst();
    // The cards themselves have whole-pixel sizes with the fraction dropped: 146.6 becomes 146 and
    // 48.87 becomes 48.
    EXPECT_EQ(first->width(), 146);
    EXPECT_EQ(first->height(), 48);
    // With five columns, index 5 is the first card of the second row, so its top is one card
    // height plus the gap: 48 + 16 = 64.
    EXPECT_EQ(grid.cards().at(5)->y(), 48 + 16);
    EXPECT_EQ(grid.cards().constFirst()->objectName(), "reportTile_/items_reports_dashboard_screen");
    grid.resize(800, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columns(), 2);
    // With two columns the second row starts at index 2. The height is read from the card and not
    // written as a number, since the cells grow when the columns become fewer.
    EXPECT_EQ(grid.cards().at(2)->y(), grid.cards().at(0)->height() + 16);
}

TEST_F(ReportHubTest, CountersAreThePharmacysFiguresReloadedAtEveryOpening)
{
    employee("e1", "Salma");
    employee("e2", "Omar");
    product("op1", "Panadol");
    // The rows are inserted before the dashboard opens, so the first load has two employees and
    // one product to count.
    auto *screen = open<ReportDashboardScreen>("/reports_dashboard_screen");
    // The figures arrive one after the other and the statistics redraw as each comes.
    ASSERT_EVENTUALLY(counter(screen, 1) == "2" && counter(screen, 3) == "1");
    EXPECT_EQ(screen->findChild<QLabel *>("reportStatisticsTitle")->text(), "General Statistics");
    // Each counter is named as a heading, the employees' as the others.
    QStringList names;
    for (int n = 1; n <= 5; ++n)
        names << screen->findChild<QWidget *>(QStringLiteral("reportCounter_%1").arg(n))->findChild<QLabel *>("kpiLabel")->text();
    EXPECT_EQ(names, (QStringList{"Employees", "Customers", "Items", "Suppliers", "Cash Box"}));

    // Another opening reloads: the new employee is counted.
    AppNavigator::pop();
    // Without this wait the next open could find the old screen, which still shows 2 employees.
    ASSERT_EVENTUALLY(window.findChild<ReportDashboardScreen *>() == nullptr);
    employee("e3", "Lina");
    screen = open<ReportDashboardScreen>("/reports_dashboard_screen");
    ASSERT_EVENTUALLY(counter(screen, 1) == "3");

    // Counts are plain integers; the cash box is an amount with two decimals and the symbol.
    ASSERT_EVENTUALLY(!controller().isLoading.get());
    // Installed before the amounts are set, so that the redraw they cause already has a symbol to
    // print.
    CurrencyHelper::setCountryResolver([] { return std::optional<CurrencySource>(CurrencySource{QStringLiteral("TRY"), QStringLiteral("₺")}); });
    controller().customersCount.set(1500);
    controller().cashBox.set(1500);
    // 1500 shows neither a thousands separator nor decimals here, while the same number in the
    // cash box below reads "1500.00 ₺".
    ASSERT_EVENTUALLY(counter(screen, 2) == "1500");
    EXPECT_EQ(counter(screen, 5), QStringLiteral("1500.00 ₺"));
}

TEST_F(ReportHubTest, TheCashBoxCardFollowsTheWalletsWhileTheHubStands)
{
    auto *screen = open<ReportDashboardScreen>("/reports_dashboard_screen");
    // Once the opening load is over, a changed figure has to come from the inserted ledger row and
    // not from that first reading.
    ASSERT_EVENTUALLY(!controller().isLoading.get());
    // A cash sale's ledger row while the hub is open: the card reads the cashbox's figure again.
    insert("ledger_entries", {{"id", "le-sale"}, {"organization_id", kOrg}, {"occurred_at", "2026-03-05T10:00:00.000"},
                              {"kind", "sale"}, {"wallet_kind", "cash"}, {"direction", "in"}, {"amount", 218},
                              {"created_at", "2026-03-05T10:00:00.000"}});
    ASSERT_EVENTUALLY(counter(screen, 5) == CurrencyHelper::formatAmount(218.0));
    // And a refund of part of it.
    insert("ledger_entries", {{"id", "le-refund"}, {"organization_id", kOrg}, {"occurred_at", "2026-03-05T11:00:00.000"},
                              {"kind", "sale_return"}, {"wallet_kind", "cash"}, {"direction", "out"}, {"amount", 18},
                              {"created_at", "2026-03-05T11:00:00.000"}});
    // The screen is not reopened between the two rows: 218 in less 18 out leaves 200, so an
    // outgoing row must lower the figure already shown.
    ASSERT_EVENTUALLY(counter(screen, 5) == CurrencyHelper::formatAmount(200.0));
}

TEST_F(ReportHubTest, SalesTileOpensTheFiveSalesReports)
{
    auto *screen = open<ReportDashboardScreen>("/reports_dashboard_screen");
    auto *tile = screen->findChild<CustomReportCard *>("reportTile_/sales_report_dashboard_screen");
    ASSERT_NE(tile, nullptr);
    // Goes through the tile itself and not through open, so the link from the tile to its route is
    // tested too.
    tile->activate();
    SalesReportsDashboard *sales = nullptr;
    ASSERT_EVENTUALLY((sales = window.findChild<SalesReportsDashboard *>()) != nullptr && sales->isVisible());
    auto *grid = sales->findChild<CustomGirdView *>("salesReportsGrid");
    ASSERT_NE(grid, nullptr);
    QStringList routes;
    for (const DepartmentEntity &e : SalesReportsDashboard::entries()) {
        routes << e.routeName;
        EXPECT_FALSE(e.isNotReady);
    }
    // Compares the order as well as the names; index 4, checked next, is therefore the last of the
    // five entries.
    EXPECT_EQ(routes, (QStringList{"/salesMovementReport", "/salesDiscountsReport", "/salesReturnsReport",
                                   "/topSellingItemsReport", "/salesByHourReport"}));
    EXPECT_EQ(SalesReportsDashboard::entries().at(4).title, "Sales by hour");
}

TEST_F(ReportHubTest, TheReturnAndDiscountRoutesShowThePharmacysInvoicesAndGoBack)
{
    marchSales();
    // SetUp does not register these two controllers, so they must be in the registry before their
    // routes are opened.
    registry.lazy<SalesReturnReportController>([](Registry &) { return std::make_unique<SalesReturnReportController>(); });
    registry.lazy<SalesDiscountReportController>([](Registry &) { return std::make_unique<SalesDiscountReportController>(); });
    auto *returns = open<SalesReturnReportsScreen>("/salesReturnsReport");
    // Both conditions are needed: a finished load alone could have an empty list, and the next
    // line reads row 0.
    ASSERT_EVENTUALLY(!returns->controller()->isLoading.get() && returns->controller()->rows.get().size() == 1);
    EXPECT_EQ(returns->controller()->rows.get().at(0).invoiceNumber, "E");
    ASSERT_EVENTUALLY(returns->findChild<TableSection *>("salesReturnsTable") != nullptr);
    // A true result means there was a page to leave, which is the "go back" half of this test.
    ASSERT_TRUE(AppNavigator::pop());
    auto *discounts = open<SalesDiscountReportsScreen>("/salesDiscountsReport");
    ASSERT_EVENTUALLY(!discounts->controller()->isLoading.get() && discounts->findChild<TableSection *>("salesDiscountsTable"));
    EXPECT_TRUE(discounts->controller()->errorMessage.get().isEmpty());
}

TEST_F(ReportHubTest, SampleScreensShowZeroFiguresTheFixedBarsAndOneRowWhateverTheData)
{
    // Real sales are put in first, so zeros on the sample screens cannot be explained by an empty
    // database.
    marchSales();
    struct Case {
        const char *route;
        QStringList visibleColumns;  // empty: the row's own cells
        const char *chartTitle;
        double maxY;
        bool circleMarkers;
    };
    const Case cases[] = {{"/salesAverageReport", {}, "Average Sales", 7000, true},
                          {"/employeeSalesPerformanceReport", {"Total Sales", "Average Invoice"}, "Total Purchases", 50000, false},
                          {"/topCustomersReport", {}, "Total Purchases", 50000, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route);
        // Opened by the shared base type: findChild also matches derived classes, so one loop
        // serves the three screens. For the same reason the wait at the end of the loop looks for
        // that base type before the next route is opened.
        auto *screen = open<SampleSalesReportScreen>(QString::fromLatin1(c.route));
        ASSERT_EQ(screen->kpis().size(), 4);
        for (QLabel *value : screen->findChild<QWidget *>("sampleKpis")->findChildren<QLabel *>("kpiValue"))
            EXPECT_TRUE(value->text().startsWith("0")) << value->text().toStdString();
        auto *card = screen->findChild<FinancialBarChartScreen *>();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->findChild<QLabel *>("chartCardTitle")->text(), c.chartTitle);
        const QList<LegendItem *> legend = card->legend()->findChildren<LegendItem *>();
        ASSERT_EQ(legend.size(), controller().legendData().size());
        for (LegendItem *item : legend)
            EXPECT_EQ(item->isCircle(), c.circleMarkers);
        CustomBarChart *chart = card->chart();
        EXPECT_DOUBLE_EQ(chart->args().maxY, c.maxY);
        ASSERT_EQ(chart->args().pages.size(), 1);
        // The bars are compared with the controller's fixed data, so a chart that began to use the
        // inserted sales would fail here.
        EXPECT_EQ(chart->args().pages.at(0), controller().singleGroupChartData());
        EXPECT_EQ(chart->args().titles, QStringList{"Sales"});
        CustomReportMovementLowerSection *lower = screen->lowerSection();
        ASSERT_NE(lower, nullptr);
        EXPECT_EQ(lower->pagination()->args().totalItems, 1);
        EXPECT_EQ(lower->header()->exportMenu(), nullptr);
        const CompactTableModel *model = lower->table()->table()->model();
        EXPECT_EQ(model->dataRowCount(), 1);
        // An empty list in the case table means that the columns are not checked, not that none
        // are expected.
        if (!c.visibleColumns.isEmpty())
            EXPECT_EQ(model->visibleLabels(), c.visibleColumns);
        AppNavigator::pop();
        ASSERT_EVENTUALLY(window.findChild<SampleSalesReportScreen *>() == nullptr);
    }
}

TEST_F(ReportHubTest, AverageSalesPeriodChoiceKeepsTheBarsAndFiltersApplyNothing)
{
    auto *screen = open<ReportsAverageSalesScreen>("/salesAverageReport");
    auto *selector = screen->findChild<FinancialBarChartScreen *>()->dropdown();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->value().value_or(QString()), "");
    selector->_showDropdown();
    // Rows count from zero, so row 2 is the third choice, "Monthly", and the controller's
    // selectedIndex must become 2 as well.
    QTest::mouseClick(selector->body()->row(2), Qt::LeftButton);
    ASSERT_EVENTUALLY(controller().selectedPeriod.get() == "Monthly");
    EXPECT_EQ(controller().selectedIndex.get(), 2);
    // Looks the card up afresh on each call, since a choice may rebuild it and leave the earlier
    // selector pointer stale. When there is no card or no dropdown it gives nullopt, which simply
    // lets the polling go on.
    const auto shownPeriod = [&]() -> std::optional<QString> {
        auto *card = screen->findChild<FinancialBarChartScreen *>();
        return card && card->dropdown() ? card->dropdown()->value() : std::nullopt;
    };
    ASSERT_EVENTUALLY(shownPeriod() == QStringLiteral("Monthly"));
    EXPECT_EQ(screen->findChild<FinancialBarChartScreen *>()->chart()->args().pages.at(0), controller().singleGroupChartData());

    // The filter keeps its dates while the screen lives and applies nothing.
    const QList<Report> before = screen->kpis();
    screen->openFilter();
    CustomFilterDatePickerWidget *dialog = nullptr;
    ASSERT_EVENTUALLY((dialog = window.findChild<CustomFilterDatePickerWidget *>("sampleFilterDialog")) != nullptr);
    EXPECT_NE(dialog->findChild<QWidget *>("pickerAverageType"), nullptr);
    // Set while the dialog is open; the same value is expected after applying, although the
    // figures and the row count stay as they were.
    screen->fromDateController().set("2024-03-01");
    // A choice redraws the dialog with it; "Apply Filter" has nothing to apply.
    auto *type = dialog->findChild<QWidget *>("pickerAverageType")->findChild<CustomOneSelectDropdown *>();
    type->_showDropdown();
    QTest::mouseClick(type->body()->row(1), Qt::LeftButton);
    ASSERT_EVENTUALLY(screen->averageType() == "Weekly");
    // The picker is searched for again because the redraw may have replaced the one used for the
    // click; the first operand guards the moment when there is none.
    ASSERT_EVENTUALLY(dialog->findChild<QWidget *>("pickerAverageType") &&
                      dialog->findChild<QWidget *>("pickerAverageType")->findChild<CustomOneSelectDropdown *>()->value() ==
                          QStringLiteral("Weekly"));
    auto *apply = dialog->findChild<QPushButton *>("filterApply");
    ASSERT_NE(apply, nullptr);
    apply->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->kpis(), before);
    EXPECT_EQ(screen->lowerSection()->pagination()->args().totalItems, 1);
    EXPECT_EQ(screen->fromDateController().get(), "2024-03-01");

    // A page size of 50 shows in the selector; nothing else changes.
    auto *sizes = screen->lowerSection()->findChild<DesktopDropdownWrapper *>();
    ASSERT_NE(sizes, nullptr);
    sizes->dropdown()->_showDropdown();
    QTest::mouseClick(sizes->dropdown()->body()->row(2), Qt::LeftButton);
    // The lower section is fetched anew and tested for null, because changing the page size may
    // rebuild it while the condition is being polled.
    ASSERT_EVENTUALLY(screen->lowerSection() && screen->lowerSection()->pagination()->args().pageSize == 50);
    EXPECT_EQ(screen->pageSize(), 50);
    EXPECT_EQ(screen->lowerSection()->findChild<DesktopDropdownWrapper *>()->dropdown()->value(), QStringLiteral("50"));
    EXPECT_EQ(screen->lowerSection()->table()->table()->model()->dataRowCount(), 1);
}

TEST_F(ReportHubTest, EmployeePerformanceStartsWithItsChoicesAndTopCustomersHasNoOrders)
{
    auto *employees = open<SalesPerformanceReportsEmployeesScreen>("/employeeSalesPerformanceReport");
    EXPECT_EQ(employees->chosenEmployee(), "Employee Name");
    EXPECT_EQ(employees->chosenOrder(), "Invoice Count (High to Low)");
    EXPECT_EQ(employees->kpis().at(0).value, QStringLiteral("0 Employee"));
    AppNavigator::pop();
    // Both screens of this test share the base type, so waiting on it confirms that the employee
    // screen is gone before the customer one opens.
    ASSERT_EVENTUALLY(window.findChild<SampleSalesReportScreen *>() == nullptr);
    auto *customers = open<TopSellingCustomerReportsScreen>("/topCustomersReport");
    EXPECT_EQ(customers->kpis().at(2).value, QStringLiteral("0 Visit"));
    customers->openFilter();
    QWidget *picker = nullptr;
    ASSERT_EVENTUALLY((picker = window.findChild<QWidget *>("pickerOrder")) != nullptr);
    auto *drop = picker->findChild<CustomOneSelectDropdown *>();
    ASSERT_NE(drop, nullptr);
    drop->_showDropdown();
    // The dropdown does open, but its list has no choices to offer.
    EXPECT_TRUE(drop->body()->shownIndices().isEmpty());
}

TEST_F(ReportHubTest, TopCustomersCountsTheCustomersOfItsListWithTheNumbersPlural)
{
    struct Case {
        AppLanguage language;
        QString shown;
    } cases[] = {{AppLanguage::English, "0 Customers"}, {AppLanguage::Arabic, u"0 زبون"_qs}, {AppLanguage::Turkish, u"0 Müşteri"_qs}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // Set before the screen is opened, so its labels are built in that language from the
        // start.
        activeLanguageObs().set(c.language);
        auto *customers = open<TopSellingCustomerReportsScreen>("/topCustomersReport");
        ASSERT_TRUE(customers);
        QStringList texts;
        // Collects every label under the figures, because the counted text need not be in the
        // value label; the joined list is printed on failure to show what was there instead.
        for (QLabel *label : customers->findChild<QWidget *>("sampleKpis")->findChildren<QLabel *>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(c.shown)) << texts.join(" | ").toStdString();
        AppNavigator::pop();
        ASSERT_EVENTUALLY(window.findChild<SampleSalesReportScreen *>() == nullptr);
    }
    activeLanguageObs().set(AppLanguage::English);
    // Arabic has the most forms: 1 and 2 are words without a digit, 3 to 10 take one plural and 11
    // another. Larger numbers go by their last two digits, so 103 takes the form of 3, while 100
    // has a form of its own. Turkish keeps the noun unchanged, and English changes it only for 1.
    struct Plural {
        const char *language;
        int count;
        QString text;
    } plurals[] = {{"en", 1, "1 Customer"},      {"en", 2, "2 Customers"},       {"ar", 1, u"زبون واحد"_qs},
                   {"ar", 2, u"زبونان"_qs},       {"ar", 3, u"3 زبائن"_qs},        {"ar", 10, u"10 زبائن"_qs},
                   {"ar", 11, u"11 زبوناً"_qs},   {"ar", 100, u"100 زبون"_qs},     {"ar", 103, u"103 زبائن"_qs},
                   {"tr", 1, u"1 Müşteri"_qs},   {"tr", 7, u"7 Müşteri"_qs}};
    for (const Plural &p : plurals)
        EXPECT_EQ(lookupAppLocalizations(QString::fromLatin1(p.language))->customersCount(p.count), p.text)
            << p.language << " " << p.count;
}

} // namespace

namespace {
// Whether a button shows anything: its text, or a picture that stands out of its own background
// (an icon that names no picture, or a white icon on a white button, leaves one colour).
bool showsSomething(QAbstractButton *button)
{
    // Text made only of spaces counts as none, and the button is then judged by its picture.
    if (!button->text().trimmed().isEmpty())
        return true;
    // Renders the button as it is drawn, background included, in a format without transparency, so
    // each pixel compares as the colour actually seen.
    const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The start values are deliberately reversed so that the first pixel replaces both. If no
    // pixel is scanned the difference is 0 - 255 = -255, and the button counts as blank.
    int lightest = 0, darkest = 255;
    // Only the middle half in each direction is scanned, for example pixels 10 to 29 of 40, so
    // that a border or rounded corner at the edge is not taken for a picture.
    for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
        for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x) {
            const int grey = qGray(image.pixel(x, y));
            lightest = std::max(lightest, grey);
            darkest = std::min(darkest, grey);
        }
    // Greys run from 0 to 255. A plain white button gives 255 - 255 = 0 and is blank; an icon of
    // grey 100 on white gives 155 and passes. Two different colours of nearly equal grey would
    // count as blank.
    return lightest - darkest > 40;
}
} // namespace

TEST_F(ReportHubTest, EveryButtonOfTheListHeadersShowsItsTextOrAPicture)
{
    marchSales();
    registry.lazy<SalesDiscountReportController>([](Registry &) { return std::make_unique<SalesDiscountReportController>(); });
    registry.lazy<TopSellingItemsReportController>([](Registry &) { return std::make_unique<TopSellingItemsReportController>(); });
    registry.lazy<SalesByHourReportController>([](Registry &) { return std::make_unique<SalesByHourReportController>(); });
    registry.lazy<ItemMovementReportController>([](Registry &) { return std::make_unique<ItemMovementReportController>(); });
    // Wide enough for the desktop form of the header, in which the filter button carries its text;
    // done before any route is opened.
    window.resize(1600, 1000);
    const char *const routes[] = {"/salesDiscountsReport", "/topSellingItemsReport", "/salesByHourReport",
                                  "/reports_item_movement_screen", "/profit_reports_items_screen"};
    for (const char *route : routes) {
        SCOPED_TRACE(route);
        // The pages have different types, so QWidget is used, which matches any child of the
        // window. The result is therefore ignored, and the visible filter button below is the sign
        // that the page has arrived.
        open<QWidget>(QString::fromLatin1(route));
        QPushButton *filter = nullptr;
        ASSERT_EVENTUALLY((filter = window.findChild<QPushButton *>("reportHeaderFilter")) != nullptr && filter->isVisible());
        // On a desktop-wide window the filter button says what it does, however the screen built it.
        EXPECT_EQ(filter->text(), QStringLiteral("Filter"));
        for (CustomReportHeader *header : window.findChildren<CustomReportHeader *>()) {
            // Headers and buttons that are hidden are passed over, since only what the user can
            // see has to show something.
            if (!header->isVisible())
                continue;
            for (QAbstractButton *button : header->findChildren<QAbstractButton *>()) {
                if (button->isVisible()) {
                    EXPECT_TRUE(showsSomething(button)) << button->objectName().toStdString() << " is blank";
                }
            }
        }
        AppNavigator::pop();
        // The button has the same name on each of these pages, so the old one must be gone or the
        // next round would examine it again.
        ASSERT_EVENTUALLY(window.findChild<QPushButton *>("reportHeaderFilter") == nullptr);
    }
}
