// The supplier purchase, general customer and customer movement report screens and the customer
// reports menu, through their widgets, with swapped data sources; and their chart, table, card and
// export texts.

#include "support/held_answers.h"
#include "support/visual_order.h"
#include "report_kit/report_kit_fixture.h"

#include "../app_shell/shell_fixtures.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/header/header_controller.h"

#include "bindings/registry.h"
#include "controllers/reports/customer_movement_report_controller.h"
#include "controllers/reports/general_customer_report_controller.h"
#include "controllers/reports/supplier_purchase_report_controller.h"
#include "core/helper/currency_helper.h"
#include "core/routers/app_navigator.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/date_range_picker.h"
#include "core/widgets/my_text_field.h"
#include "services/terminal/terminal_operator_state.h"
#include "support/await_task.h"
#include "support/snack_record.h"
#include "views/reports/screens/customer_reports/customer_movement_reports_screen.h"
#include "views/reports/screens/customer_reports/customer_reports_dashboard.h"
#include "views/reports/screens/customer_reports/general_customer_report_screen.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/screens/statement/party_statement_screen.h"
#include "views/reports/screens/supplier_reports/supplier_purchase_reports_screen.h"
#include "views/reports/widgets/charts/financial_bar_chart_screen.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"
#include "views/reports/widgets/party_search_results.h"

#include "services/money/receivables_count.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <stdexcept>

namespace {

// Handed to the text builders as an argument, so their expected texts do not depend on the
// language the app is set to.
constexpr AppLanguage kEn = AppLanguage::English;

// Stands in for a data source that fails. The throw runs inside the coroutine, so the exception is
// kept in the returned task and comes out where the caller awaits it, as with a real failed load.
template <typename T>
QCoro::Task<T> failing(const char *message)
{
    throw std::runtime_error(message);
    // Never reached, but its presence makes the function a coroutine. Without it the exception
    // would leave the call itself, before there is a task to await.
    co_return T{};
}

// Derives all the figures from one number, so a test recognises a row by its invoice count: 9
// gives 9, 900, 9 and 450.
SupplierPurchaseListItemModel purchaseRow(const QString &id, const QString &name, double invoices)
{
    return SupplierPurchaseListItemModel{id, name, invoices, invoices * 100, invoices, invoices * 50};
}

// A positive balance is owed by the customer, a negative one is in the customer's favour. The
// default limit of 0 means that no limit is set, so such a customer never counts as over it.
GeneralCustomerReportModel customer(const QString &id, const QString &name, double balance, double limit = 0)
{
    GeneralCustomerReportModel c;
    c.customerId = id;
    c.customerName = name;
    c.balance = balance;
    c.maxBalanceLimit = limit;
    return c;
}

// The fixed figures exercise the formatting: 1234567.5 needs thousands separators and a second
// decimal, and the balance of -25 shows whether a text keeps the sign or replaces it with a word.
// An empty number gives an order without an invoice number.
CustomerMovementOrderModel order(const QString &number, const QString &customerName)
{
    CustomerMovementOrderModel o;
    o.invoiceNumber = number;
    o.customerName = customerName;
    o.itemName = QStringLiteral("Panadol");
    o.orderDate = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    o.quantity = 2;
    o.invoiceValue = 1234567.5;
    o.balance = -25;
    return o;
}

// Runs the real screens and controllers over canned answers. The controller factories and sources
// capture the fixture and read its flags at each call, so a test can change an answer after its
// screen is built. SetUp must finish before a screen is placed, and TearDown removes the widgets
// before the registry they depend on.
class PartyScreensTest : public ReportKitTest {
protected:
    Registry registry;
    MapSettings settings;
    // Read by the view check of all three controllers whenever they ask. Changing it notifies
    // nobody, so a test with an open screen also changes the terminal operator before it waits for
    // the screen to follow.
    bool allowed = true;
    // Fails the summary source alone; the options, rows and chart still answer. That is enough to
    // bring up the error area on a first load.
    bool failPurchases = false;
    // One entry for each export, holding the kind, the base file name, the headers and the rows,
    // in the order the tests read them with std::get. The headers are kept apart, so row 0 is the
    // first data row.
    QList<std::tuple<QString, QString, QStringList, QList<QStringList>>> exports;
    SnackRecord snacks;

    void SetUp() override
    {
        ReportKitTest::SetUp();
        publish({"item_reports_export"});
        // What the statement screen's frame takes from the shell.
        const SettingsAccess access = settings.access();
        // The access object is captured by value because it is a local of SetUp, while the factory
        // may run after SetUp has returned.
        registry.lazy<DrawerScreenController>([access](Registry &) { return std::make_unique<DrawerScreenController>(access); });
        registry.lazy<HeaderController>([](Registry &) { return std::make_unique<HeaderController>(); });
        registry.lazy<SupplierPurchaseReportController>([this](Registry &) {
            auto c = std::make_unique<SupplierPurchaseReportController>();
            c->canView = [this] { return allowed; };
            // The flag is looked at on each call, not when the controller is made, so a retry
            // succeeds once the test has cleared it.
            c->fetchSummary = [this] {
                return failPurchases ? failing<SupplierPurchaseSummaryModel>("no database")
                                     : ready(SupplierPurchaseSummaryModel{3, 300, 3, 1});
            };
            c->fetchOptions = [] {
                return ready(QList<SupplierPurchaseSearchModel>{{"s1", "Acme"}, {"s2", "Beta Drugs"}});
            };
            // The supplier id wins over the dates: with an id there is one row of 9 invoices, with
            // only a start date there are no rows, and with neither both suppliers come back. The
            // 9 differs from the 1 that Beta Drugs has in the full list, which shows whether the
            // source was asked again or the loaded rows were merely filtered.
            c->fetchRows = [](auto from, auto id, auto) {
                QList<SupplierPurchaseListItemModel> rows{purchaseRow("s1", "Acme", 2), purchaseRow("s2", "Beta Drugs", 1)};
                if (id)
                    rows = {purchaseRow(*id, "Beta Drugs", 9)};
                else if (from)
                    rows = {};
                return ready(rows);
            };
            c->fetchChart = [](SupplierPurchaseChartPeriod) {
                return ready(QList<SupplierPurchaseChartPointModel>{{"10/03", 100, 10, 50, 40}});
            };
            return c;
        });
        registry.lazy<GeneralCustomerReportController>([this](Registry &) {
            auto c = std::make_unique<GeneralCustomerReportController>();
            c->canView = [this] { return allowed; };
            // One customer for each case: Omar owes more than his limit of 200, Layla is in
            // credit, Sami is settled, and the guest owes 90, which must stay out of the
            // receivable total.
            c->fetchCustomers = [] {
                return ready(QList<GeneralCustomerReportModel>{customer("c1", "Omar", 6966.09, 200), customer("c2", "Layla", -40),
                                                               customer("c3", "Sami", 0), customer("guest", "Walk-in", 90)});
            };
            // Matches the id of the fourth customer above. This is how the report tells the
            // walk-in customer from the named ones.
            c->fetchGuestId = [] { return ready(std::optional<QString>("guest")); };
            // No dated debts: the screen's cards are what this test reads, not the ageing.
            c->fetchAgedDebts = [] { return ready(QList<ZakatCustomerDebt>{}); };
            // The larger value fixes the chart's axis: 500 and a fifth more gives the top of 600
            // that the bar heights are measured against.
            c->fetchSalesPoints = [](QDate, QDate) {
                return ready(QList<CustomerSalesPointModel>{{"c1", "Omar", 500}, {"guest", "Walk-in", 80}});
            };
            c->fetchStatement = [](QString, QString name, std::optional<QDate>, std::optional<QDate>, bool) {
                CustomerStatementData d;
                d.accountName = name;
                return ready(d);
            };
            return c;
        });
        registry.lazy<CustomerMovementReportController>([this](Registry &) {
            auto c = std::make_unique<CustomerMovementReportController>();
            c->canView = [this] { return allowed; };
            // Shortens the wait between typing and searching, so the test that types does not sit
            // through the normal delay.
            c->searchDelayMs = 10;
            c->fetchSearch = [](QString) {
                return ready(QList<CustomerMovementSearchModel>{{"c1", "Omar Haddad", "Abu Ali", "4011"}});
            };
            // The second order has no invoice number, so the export test can check what an empty
            // number becomes in a row.
            c->fetchReport = [](QString, std::optional<QDateTime>, std::optional<QDateTime>) {
                CustomerMovementReportData d;
                d.orders = {order("o-1", "Omar Haddad"), order("", "Omar Haddad")};
                return ready(d);
            };
            return c;
        });
        // Screens take their controllers from the installed registry, so this has to come before a
        // test places one.
        Registry::install(&registry);
        // Records the export and reports success instead of writing a file. The hook is global and
        // holds this fixture, so TearDown must clear it, or an export in a later test would call
        // into a destroyed object.
        SalesPeriodReportParts::exporterForTests() = [this](QString kind, QString base, QStringList headers, QList<QStringList> rows,
                                                           QString) -> QCoro::Task<ExportResult> {
            exports.append({kind, base, headers, rows});
            return ready(ExportResult{true, false, std::nullopt});
        };
    }
    // The order matters: the global hooks go first, then the widgets, then the registry whose
    // controllers those widgets use, and last the operator and session that the controllers may
    // still read.
    void TearDown() override
    {
        SalesPeriodReportParts::exporterForTests() = nullptr;
        CurrencyHelper::setCountryResolver(nullptr);
        window.hide();
        // Only the direct children are listed, because deleting a widget deletes its own children
        // too. A recursive list would hold pointers to widgets already gone.
        qDeleteAll(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
        // Lets work queued by the deletions run while the registry is still installed.
        turns();
        Registry::install(nullptr);
        TerminalOperatorState::clear();
        SessionContext::clear();
    }
    // Replaces the whole session with an employee who has exactly these permissions. An empty list
    // therefore takes away the export right that SetUp gave.
    static void publish(const QStringList &permissions)
    {
        SessionState s;
        s.userId = QStringLiteral("u1");
        s.organizationId = QStringLiteral("org-1");
        s.roleType = QStringLiteral("employee");
        s.permissions = permissions;
        SessionContext::publish(s);
    }
    // Puts another employee of the same organisation at the terminal. Tests use it as the change
    // that makes an open screen check its rights again.
    void switchOperator()
    {
        TerminalOperator other;
        other.terminalUserId = "terminal";
        other.organizationId = "org-1";
        other.employeeId = "emp-2";
        other.userId = "u2";
        TerminalOperatorState::active().set(other);
    }
    // The texts come in the order of the widget tree, and hidden labels are included. Comparing
    // the result with a list therefore checks the order of the cards as well as their number.
    QStringList texts(const QString &name) const
    {
        QStringList out;
        for (QLabel *l : window.findChildren<QLabel *>(name))
            out << l->text();
        return out;
    }
};

} // namespace

// Calls the screen's static helpers directly, so no window, registry or data source is needed.
TEST(SupplierPurchaseScreenParts, DatesChoicesChartAndExportTexts)
{
    using S = SupplierPurchaseReportsScreen;
    // Each case is the text, whether it ends the range, and the result. Spaces around the date are
    // dropped, an end date covers its day to the last millisecond even when the text carries an
    // earlier time, and a day-first date gives no value rather than a guess.
    const QList<std::tuple<QString, bool, std::optional<QDateTime>>> dates{
        {" 2024-03-10 ", false, QDateTime(QDate(2024, 3, 10), QTime(0, 0))},
        {"2024-03-10", true, QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 999))},
        {"2024-03-10T15:20:00", true, QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 999))},
        {"", false, std::nullopt},
        {"10/03/2024", false, std::nullopt}};
    for (const auto &[text, end, expected] : dates)
        EXPECT_EQ(S::_parseFilterDate(text, end), expected) << text.toStdString();

    const QList<SupplierPurchaseSearchModel> options{{"s1", "Acme"}, {"s2", "Beta"}};
    // A matching name picks its supplier, and a name that matches nothing falls back to the first
    // option. An empty name or an empty list gives no supplier at all.
    EXPECT_EQ(S::supplierChoice(options, "Beta")->supplierId, "s2");
    EXPECT_EQ(S::supplierChoice(options, "Nobody")->supplierId, "s1");
    EXPECT_FALSE(S::supplierChoice(options, "").has_value());
    EXPECT_FALSE(S::supplierChoice({}, "Acme").has_value());

    EXPECT_EQ(S::_chartPeriodFromLabel("Weekly", kEn), SupplierPurchaseChartPeriod::weekly);
    EXPECT_EQ(S::_chartPeriodFromLabel("Yearly", kEn), SupplierPurchaseChartPeriod::yearly);
    // A label that is not recognised falls back to the daily period.
    EXPECT_EQ(S::_chartPeriodFromLabel("anything", kEn), SupplierPurchaseChartPeriod::daily);
    // With no points, or none above zero, the axis top is 10, so the axis never collapses.
    // Otherwise it is the largest value and a fifth more: 50 gives 60. The net of -60 is not taken
    // by its size, which would give 72.
    EXPECT_DOUBLE_EQ(S::_chartMaxY({}), 10);
    EXPECT_DOUBLE_EQ(S::_chartMaxY({{"a", -5, 0, 0, -5}}), 10);
    EXPECT_DOUBLE_EQ(S::_chartMaxY({{"a", 10, 50, 20, -60}}), 60);

    QList<SupplierPurchaseChartPointModel> month;
    for (int d = 1; d <= 30; ++d)
        month.append({QString::number(d), 1, 1, 1, -2});
    // The minimum width grows with the number of points and is larger from a screen width of 768.
    // Thirty monthly points take 104 px each at 768, so 3120, and 96 px each at 767, so 2880.
    // Twelve yearly points take 136 or 124 px each. A single monthly point and the weekly chart
    // set no minimum.
    const QList<std::tuple<SupplierPurchaseChartPeriod, double, int, std::optional<double>>> widths{
        {SupplierPurchaseChartPeriod::monthly, 768, 30, 3120}, {SupplierPurchaseChartPeriod::monthly, 767, 30, 2880},
        {SupplierPurchaseChartPeriod::yearly, 1280, 12, 1632}, {SupplierPurchaseChartPeriod::yearly, 500, 12, 1488},
        {SupplierPurchaseChartPeriod::monthly, 1280, 1, std::nullopt}, {SupplierPurchaseChartPeriod::weekly, 1280, 7, std::nullopt}};
    for (const auto &[period, screen, points, width] : widths) {
        const FinancialBarChartScreen::Args a = S::chartArgs(month.mid(0, points), period, screen, kEn);
        EXPECT_EQ(a.minWidth, width) << int(period) << " " << screen;
        EXPECT_DOUBLE_EQ(*a.aspectRatio, screen >= 768 ? 2.5 : 1.6);
        EXPECT_EQ(a.drawVerticalLines, period == SupplierPurchaseChartPeriod::weekly);
    }
    // A single bucket still gets its full group of four bars, in the widest of the bar widths.
    const FinancialBarChartScreen::Args daily = S::chartArgs(month.mid(0, 1), SupplierPurchaseChartPeriod::daily, 1280, kEn);
    ASSERT_EQ(daily.pages.first().first().bars.size(), 4);
    EXPECT_EQ(daily.pages.first().first().bars.first().width, 14);
    EXPECT_EQ(daily.legend.at(2).label, "Total Purchases");
    EXPECT_EQ(daily.dropdownValue, std::optional<QString>("Daily"));

    const TableRows empty = S::tableRows({}, kEn);
    ASSERT_EQ(empty.size(), 1); // the header alone
    EXPECT_EQ(empty.first().at(2).value("value").toString(), "Total Value");
    EXPECT_EQ(S::rowTexts(purchaseRow("s1", "Acme", 12)).at(1), "12");
    // A supplier without a name shows a dash, so that the card never has an empty title.
    EXPECT_EQ(S::cards({purchaseRow("s9", "", 1)}, kEn).first().title, "-");
}

// Follows one path through the screen: a typed search, a tapped result, an export, then the filter
// dialog's rules. The later steps rely on the supplier chosen in the earlier ones.
TEST_F(PartyScreensTest, SupplierPurchaseReportSearchesFiltersAndExportsInColumnOrder)
{
    auto *screen = place(new SupplierPurchaseReportsScreen);
    ASSERT_EVENTUALLY(find<QWidget>("purchaseTable") != nullptr);
    EXPECT_TRUE(find<QWidget>("purchaseSummary"));
    EXPECT_TRUE(find<QWidget>("purchaseChart"));
    SupplierPurchaseReportController &c = *screen->controller();

    // Matches the middle of "Beta Drugs" in another letter case. It is the only match, so the
    // result at index 0 is that supplier.
    QTest::keyClicks(screen->searchField(), "drug");
    ASSERT_EVENTUALLY(find<PartySearchResults>("purchaseSearchResults") != nullptr);
    find<PartySearchResults>("purchaseSearchResults")->tap(0);
    turns();
    // The chosen name written into the field keeps the selection.
    EXPECT_EQ(screen->searchField()->text(), "Beta Drugs");
    EXPECT_TRUE(c.searchResults.get().isEmpty());
    ASSERT_EQ(c.visibleRows.get().size(), 1);
    EXPECT_EQ(c.visibleRows.get().first().supplierId, "s2");

    // The columns are chosen in the reverse of their table order, and the headers checked below
    // must still come out in table order.
    screen->setSelectedColumns({"Total Value", "Supplier Name"});
    awaitTask(screen->_handleExport("excel"));
    ASSERT_EQ(exports.size(), 1);
    EXPECT_EQ(std::get<1>(exports.first()), "supplier_purchase_report");
    EXPECT_EQ(std::get<2>(exports.first()), (QStringList{"Supplier Name", "Total Value"}));

    // The one-supplier tab without a supplier refuses; with swapped days the range is put in order.
    screen->fromDateController.set("2024-03-10");
    screen->toDateController.set("2024-03-01");
    EXPECT_FALSE(awaitTask(screen->_applyFilter(0, std::nullopt)));
    EXPECT_TRUE(snacks.take(AppSnackBar::keyFor(AppSnackBarType::danger, "Supplier name is required!", std::nullopt)));
    EXPECT_TRUE(awaitTask(screen->_applyFilter(0, SupplierPurchaseSearchModel{"s2", "Beta Drugs"})));
    // The days are put in order before the times are added, so the start gets midnight and the end
    // its last millisecond. Swapping finished times instead would run from the end of 1 March to
    // the start of 10 March and lose almost two days.
    EXPECT_EQ(c.fromDate.get(), std::optional<QDateTime>(QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    EXPECT_EQ(c.toDate.get(), std::optional<QDateTime>(QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59, 999))));
    EXPECT_EQ(c.filterMode.get(), SupplierPurchaseFilterMode::supplier);
    // Nine invoices come only from the source called with a supplier id. Filtering the list
    // already loaded would show 1.
    EXPECT_EQ(c.visibleRows.get().first().numberOfInvoices, 9);
}

TEST_F(PartyScreensTest, SupplierPurchaseFailuresShowRetryOnlyWithNothingOnScreen)
{
    // Set before the screen is placed, so that its very first load fails and there is nothing to
    // show.
    failPurchases = true;
    auto *screen = place(new SupplierPurchaseReportsScreen);
    ASSERT_EVENTUALLY(find<QPushButton>("purchaseRetry") != nullptr);
    // The exception's own message reaches the user unchanged.
    EXPECT_EQ(find<QLabel>("purchaseErrorText")->text(), "no database");
    failPurchases = false;
    QTest::mouseClick(find<QPushButton>("purchaseRetry"), Qt::LeftButton);
    ASSERT_EVENTUALLY(find<QWidget>("purchaseTable") != nullptr);
    // A failed reload that leaves data on screen keeps the content, without the error area.
    screen->controller()->fetchRows = [](auto, auto, auto) { return failing<QList<SupplierPurchaseListItemModel>>("rows failed"); };
    // The suppliers filter loads the rows again, this time through the failing source, while the
    // earlier rows are still on screen.
    awaitTask(screen->controller()->applySuppliersFilter(std::nullopt, std::nullopt));
    turns();
    EXPECT_TRUE(find<QWidget>("purchaseContent"));
    EXPECT_FALSE(find<QPushButton>("purchaseRetry"));

    allowed = false;
    // The flag alone tells the screen nothing; the change of operator makes it check again.
    switchOperator();
    ASSERT_EVENTUALLY(!screen->canView());
    // Waited for separately, because the widgets may be taken away some event loop turns after the
    // right is already gone.
    ASSERT_EVENTUALLY(find<QWidget>("purchaseContent") == nullptr);
}

// Measures the drawn bars instead of the chart's arguments, in both layout directions. Within a
// group the four series must keep their left-to-right order even when the window runs from right
// to left.
TEST_F(PartyScreensTest, SupplierPurchaseChartBarsTakeThePeriodsWidthTwoPixelsApart)
{
    auto *screen = place(new SupplierPurchaseReportsScreen);
    ASSERT_EVENTUALLY(find<FinancialBarChartScreen>("purchaseChart") != nullptr);
    SupplierPurchaseReportController &c = *screen->controller();
    // Replaces the single-point source with one that gives each period its own number of buckets.
    // The values fall by 20 from one series to the next, so a bar's height tells which series it
    // belongs to.
    c.fetchChart = [](SupplierPurchaseChartPeriod period) {
        const int buckets = period == SupplierPurchaseChartPeriod::daily    ? 1
                            : period == SupplierPurchaseChartPeriod::weekly ? 7
                            : period == SupplierPurchaseChartPeriod::monthly ? 30
                                                                             : 12;
        QList<SupplierPurchaseChartPointModel> points;
        for (int i = 0; i < buckets; ++i)
            points.append({QString::number(i + 1), 100, 80, 60, 40});
        return ready(points);
    };
    // The drop-down's entries stand in period order: daily, weekly, monthly, yearly.
    const QList<std::tuple<int, SupplierPurchaseChartPeriod, int, double, Qt::LayoutDirection>> cases{
        {1, SupplierPurchaseChartPeriod::weekly, 7, 10, Qt::LeftToRight},
        {2, SupplierPurchaseChartPeriod::monthly, 30, 8, Qt::LeftToRight},
        {3, SupplierPurchaseChartPeriod::yearly, 12, 9, Qt::LeftToRight},
        {0, SupplierPurchaseChartPeriod::daily, 1, 14, Qt::LeftToRight},
        {1, SupplierPurchaseChartPeriod::weekly, 7, 10, Qt::RightToLeft},
        {2, SupplierPurchaseChartPeriod::monthly, 30, 8, Qt::RightToLeft},
        {0, SupplierPurchaseChartPeriod::daily, 1, 14, Qt::RightToLeft},
    };
    for (const auto &[entry, period, buckets, width, direction] : cases) {
        SCOPED_TRACE(testing::Message() << int(period) << (direction == Qt::RightToLeft ? " right to left" : ""));
        window.setLayoutDirection(direction);
        // Looked up again in every pass, since choosing a period may replace the chart widget and
        // leave an older pointer dangling.
        auto *drop = find<FinancialBarChartScreen>("purchaseChart")->dropdown();
        ASSERT_TRUE(drop);
        drop->_showDropdown();
        // The list has no body until it is open, so both the body and the wanted row are awaited
        // before the click.
        ASSERT_EVENTUALLY(drop->body() && drop->body()->row(entry));
        QTest::mouseClick(drop->body()->row(entry), Qt::LeftButton);
        // All three conditions are needed: the period can change before its data arrives, and the
        // points of the previous period could otherwise be taken for the new ones.
        ASSERT_EVENTUALLY(c.chartPeriod.get() == period && !c.isChartLoading.get() && c.chartPoints.get().size() == buckets);
        // The chart redrawn for the period, its bars grown to their values: sales, expenses, purchases
        // and net from left to right in every group (value / top of the axis).
        const auto bars = [&] {
            // Gives no bars until the chart has one group for each bucket. Neighbouring cases have
            // different bucket counts, so a chart still showing the previous case is never
            // measured.
            auto *card = find<FinancialBarChartScreen>("purchaseChart");
            return card && card->chart()->args().pages.first().size() == buckets ? shownBarRects(card->chart()->chart())
                                                                                  : QList<QRectF>();
        };
        // Waits for the growing animation to end. The series is the index modulo 4, giving the
        // values 100, 80, 60 and 40 under a top of 120: on a plot 240 px high the bars must reach
        // 200, 160, 120 and 80 px, within half a pixel.
        const auto grown = [&] {
            const QList<QRectF> rects = bars();
            if (rects.size() != 4 * buckets)
                return false;
            const double plot = find<FinancialBarChartScreen>("purchaseChart")->chart()->chart()->plotArea().height();
            for (int i = 0; i < rects.size(); ++i)
                if (std::abs(rects.at(i).height() - (100 - 20 * (i % 4)) / 120.0 * plot) > 0.5)
                    return false;
            return true;
        };
        ASSERT_EVENTUALLY(grown());
        const QList<QRectF> rects = bars();
        for (int g = 0; g < buckets; ++g)
            for (int k = 0; k < 4; ++k) {
                // The bars lie in one flat list, four to a bucket, so bar 2 of bucket 3 is at
                // index 14.
                const QRectF r = rects.at(4 * g + k);
                EXPECT_NEAR(r.width(), width, 0.01) << "bucket " << g << " bar " << k;
                // The first bar of a group has no neighbour inside it, so the gap is checked from
                // the second on. QRectF's right edge is its left plus its width, without the
                // one-pixel offset of QRect.
                if (k > 0)
                    EXPECT_NEAR(r.left() - rects.at(4 * g + k - 1).right(), 2, 0.01) << "bucket " << g << " bar " << k;
            }
    }
    window.setLayoutDirection(Qt::LeftToRight);
}

// Checks the helpers behind the customer report without opening the screen.
TEST(CustomerReportScreenParts, ChartLabelsScrollAxisBadgeAndSubline)
{
    QList<CustomerSalesPointModel> points;
    // Seven points, one more than the chart shows without scrolling, with a nine-character name
    // first to prove that long names are not cut. Sales fall from 100 to 94, so the axis top is
    // 100 and a fifth more, 120.
    for (int i = 0; i < 7; ++i)
        points.append({QString::number(i), i == 0 ? "123456789" : "12345678", 100.0 - i});
    CustomBarChart::Args a = customerSalesChartArgs(points);
    EXPECT_TRUE(a.scrollable);
    // The whole names, each also its title's hover text: the chart wraps them in their slots.
    EXPECT_EQ(a.titles.at(0), "123456789");
    EXPECT_EQ(a.titles.at(1), "12345678");
    EXPECT_EQ(a.titleTooltips->at(0), "123456789");
    EXPECT_DOUBLE_EQ(a.maxY, 120);
    EXPECT_FALSE(customerSalesChartArgs(points.mid(0, 6)).scrollable);
    a = customerSalesChartArgs({{"a", "A", -5}, {"b", "B", -1}});
    // Negative sales are drawn as an empty bar, and the axis then keeps its smallest top of 10.
    EXPECT_EQ(a.pages.first().first().bars.first().value, 0);
    EXPECT_DOUBLE_EQ(a.maxY, 10);

    // The comparison is strict, so a balance equal to its limit is not over it, while 200.01
    // against 200 is. A limit of 0 means no limit, and a customer in credit is never over.
    const QList<std::tuple<double, double, bool>> limits{{500, 0, false}, {200, 200, false}, {200.01, 200, true}, {-5, 10, false}};
    for (const auto &[balance, limit, over] : limits)
        EXPECT_EQ(customerOverLimit(customer("c", "C", balance, limit)), over) << balance << " " << limit;

    // The subline takes no language argument and follows the current one, so the scope fixes
    // English until the test ends.
    LanguageScope english{kEn};
    GeneralCustomerReportModel c = customer("c", "C", 1);
    // With neither a mobile nor a payment there is no text at all, not even a lone separator.
    EXPECT_EQ(customerCardSubline(c), "");
    c.mobile1 = " +966500000103 ";
    c.lastPaymentTime = QDateTime(QDate(2024, 7, 1), QTime(9, 0));
    const QString line = customerCardSubline(c);
    EXPECT_TRUE(line.contains("+966500000103")) << line.toStdString();
    EXPECT_TRUE(line.endsWith("  •  Last Payment: 01/07/2024")) << line.toStdString();
    // In a right-to-left row the mobile keeps its plus before the digits.
    const qsizetype plus = line.indexOf('+');
    // Compares positions on screen, not in the string. In right-to-left text a leading plus takes
    // the direction of the row and would move to the right of the digits.
    EXPECT_TRUE(showsLeftOf(line, plus, plus + 1)) << line.toStdString();

    // Fixes today at 12 July 2024. The range runs to 1 January 2025, and the picker must open with
    // its end brought back to today.
    Clock::setNowForTesting([] { return QDateTime(QDate(2024, 7, 12), QTime(12, 0)); });
    EXPECT_EQ(customerPickerInitialRange({QDateTime(QDate(2024, 7, 1), QTime(0, 0)), QDateTime(QDate(2025, 1, 1), QTime(0, 0)), "custom"}),
              (DateRange{QDate(2024, 7, 1), QDate(2024, 7, 12)}));
    // The clock is shared by the whole test program, so a fixed time left here would reach later
    // tests.
    Clock::setNowForTesting(nullptr);
}

// Builds up state as it goes: the debtors filter and the shown guest stay on for the searches and
// for the statement opened at the end.
TEST_F(PartyScreensTest, CustomerReportShowsReceivableFiltersAndOpensAStatement)
{
    QStackedWidget stack;
    // Opening a statement pushes a page, so the navigator needs a stack. The stack is local, and
    // the navigator must let go of it before the test returns.
    AppNavigator::setStack(&stack);
    AppNavigator::push(QStringLiteral("/home"), new QWidget);
    auto *screen = place(new GeneralCustomerReportScreen);
    // Three of the four customers, since the guest is hidden until asked for.
    ASSERT_EVENTUALLY(window.findChildren<QWidget *>("customerCard").size() == 3);
    // Only what named customers owe is added up. Taking off Layla's credit would give 6926.09, and
    // adding the guest's 90 would give 7056.09.
    EXPECT_EQ(find<QLabel>("customerReceivableTotal")->text(), CurrencyHelper::formatAmount(6966.09));
    // The balance sheet counts the receivables otherwise: the total says what it counts.
    EXPECT_EQ(find<QLabel>("customerReceivableNote")->text(), Receivables::note(ReceivablesCount::owedWithoutWalkIn));
    // The largest balance comes first: 6966.09, then 0, then -40.
    EXPECT_EQ(texts("customerName"), (QStringList{"Omar", "Sami", "Layla"}));
    EXPECT_EQ(texts("customerOverLimit").size(), 1);
    EXPECT_TRUE(find<QWidget>("customerChart"));
    // From right to left a Latin name and a mobile stand beside the avatar, not at the card's far end.
    window.setLayoutDirection(Qt::RightToLeft);
    // The new direction has to be laid out before the labels are grabbed, or the old picture would
    // be measured.
    QCoreApplication::processEvents();
    for (const char *name : {"customerName", "customerSubline"})
        for (QLabel *label : window.findChildren<QLabel *>(name)) {
            if (label->text().isEmpty())
                continue;
            // Looks for the last column with a dark pixel, which is where the text really ends. In
            // a label 100 px wide it must be column 94 or later, so at most 5 px stay empty beside
            // the avatar.
            const QImage shown = label->grab().toImage();
            // Stays at -1 when nothing dark is found, so a label that draws no text fails the
            // check.
            int last = -1;
            for (int x = 0; x < shown.width(); ++x)
                for (int y = 0; y < shown.height(); ++y)
                    if (qGray(shown.pixel(x, y)) < 160)
                        last = x;
            EXPECT_GE(last, shown.width() - 6) << name << " " << label->text().toStdString() << " ends " << shown.width() - 1 - last
                                               << " px before the avatar";
        }
    window.setLayoutDirection(Qt::LeftToRight);
    QCoreApplication::processEvents();
    // The balance and the over-limit badge keep their room around their whole text.
    for (const char *name : {"customerBalance", "customerOverLimit"})
        for (QLabel *pill : window.findChildren<QLabel *>(name)) {
            const QMargins room = pill->contentsMargins();
            // A label narrower than its text and margins together would cut the amount or the
            // badge.
            EXPECT_GE(pill->width(), pill->fontMetrics().horizontalAdvance(pill->text()) + room.left() + room.right())
                << name << " " << pill->text().toStdString() << " in " << pill->width() << " px";
        }

    // Sami at zero and Layla in credit drop out. The guest comes back with the next click because
    // 90 is owed there too.
    QTest::mouseClick(find<QPushButton>("customerDebtorsOnly"), Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChildren<QWidget *>("customerCard").size() == 1);
    QTest::mouseClick(find<QPushButton>("customerShowGuest"), Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChildren<QWidget *>("customerCard").size() == 2);
    EXPECT_EQ(find<QLabel>("customerReceivableTotal")->text(), CurrencyHelper::formatAmount(6966.09)); // the guest never counts
    ASSERT_EVENTUALLY(screen->controller()->salesPoints.get().size() == 2);
    // The sales bars stand 14 px wide, as tall as their sales (500 and 80 under a top of 600).
    const auto barsGrown = [&] {
        // The chart is looked up at each try and may be missing for a moment. On a plot 240 px
        // high the two bars must grow to 200 and 32 px.
        auto *chart = find<CustomBarChart>("customerChart");
        const QList<QRectF> bars = chart ? shownBarRects(chart->chart()) : QList<QRectF>();
        const double plot = chart ? chart->chart()->plotArea().height() : 0;
        return bars.size() == 2 && std::abs(bars.at(0).height() - plot * 500 / 600) < 0.5 &&
               std::abs(bars.at(1).height() - plot * 80 / 600) < 0.5;
    };
    ASSERT_EVENTUALLY(barsGrown());
    for (const QRectF &bar : shownBarRects(find<CustomBarChart>("customerChart")->chart()))
        EXPECT_NEAR(bar.width(), 14, 0.01);
    QTest::keyClicks(screen->searchField(), "wal");
    ASSERT_EVENTUALLY(texts("customerName") == QStringList{"Walk-in"});
    EXPECT_EQ(screen->searchField()->text(), "wal");

    // A reopened screen starts with an empty search field and the whole list.
    auto *again = place(new GeneralCustomerReportScreen);
    // Both screens share one controller, so the new one has to empty the search held there;
    // otherwise its empty field would stand above a filtered list.
    EXPECT_EQ(again->controller(), screen->controller());
    EXPECT_TRUE(again->searchField()->text().isEmpty());
    EXPECT_TRUE(screen->controller()->listSearch.get().isEmpty());
    delete again;
    turns();
    // The first screen's field still holds "wal" although the shared search was emptied, so one
    // more key must search for the whole text again.
    QTest::keyClicks(screen->searchField(), "k"); // "walk"
    ASSERT_EVENTUALLY(texts("customerName") == QStringList{"Walk-in"});

    // The search has left a single card, so the first one found is the guest's.
    QWidget *card = window.findChild<QWidget *>("customerCard");
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_EVENTUALLY(qobject_cast<PartyStatementScreen *>(AppNavigator::topPage()) != nullptr);
    ASSERT_EVENTUALLY(screen->controller()->statementCustomerId() == std::optional<QString>("guest"));
    EXPECT_EQ(screen->controller()->statementCustomerName(), "Walk-in");
    AppNavigator::setStack(nullptr);
}

TEST_F(PartyScreensTest, ADismissedRangePickerChangesNothingAndAChosenRangeApplies)
{
    auto *screen = place(new GeneralCustomerReportScreen);
    ASSERT_EVENTUALLY(find<QWidget>("customerChart") != nullptr);
    bool done = false;
    // The callback runs when the coroutine ends, which leaves the test free to work the picker
    // meanwhile. Awaiting the task here would block, since it ends only once the picker is closed.
    QCoro::connect(screen->_pickCustomRange(), screen, [&] { done = true; });
    ASSERT_EVENTUALLY(window.window()->findChild<DateRangePickerPanel *>() != nullptr);
    window.window()->findChild<DateRangePickerPanel *>()->cancel();
    ASSERT_EVENTUALLY(done);
    EXPECT_EQ(screen->controller()->range.get().key, "allTime");

    // Without this reset the next wait for the end would pass at once on the first picker's
    // result.
    done = false;
    QCoro::connect(screen->_pickCustomRange(), screen, [&] { done = true; });
    ASSERT_EVENTUALLY(window.window()->findChild<DateRangePickerPanel *>() != nullptr);
    DateRangePickerPanel *panel = window.window()->findChild<DateRangePickerPanel *>();
    const QDate today = Clock::now().date();
    // The first tap sets the start and the second the end. Both are counted from the app's clock,
    // so the test does not depend on the day it runs.
    ASSERT_TRUE(panel->tapDay(today.addDays(-3)));
    ASSERT_TRUE(panel->tapDay(today));
    panel->save();
    ASSERT_EVENTUALLY(done);
    EXPECT_EQ(screen->controller()->range.get().key, "custom");
    EXPECT_EQ(screen->controller()->range.get().start.date(), today.addDays(-3));
}

TEST(CustomerMovementScreenParts, MoneyBalanceTableCardsAndExportRows)
{
    using S = CustomerMovementReportsScreen;
    // Fixes the currency symbol, so the expected amounts do not depend on a signed-in
    // organisation. The resolver is global and is taken back at the end.
    CurrencyHelper::setCountryResolver([] { return std::optional<CurrencySource>(CurrencySource{"ILS", "₪"}); });
    // The sign is replaced by a word: below zero reads as creditor, and zero itself counts as
    // debtor.
    const QList<std::pair<double, QString>> balances{{0, "0.00 ₪ (debtor)"}, {-25, "25.00 ₪ (Creditor)"}, {12.5, "12.50 ₪ (debtor)"}};
    for (const auto &[value, text] : balances)
        EXPECT_EQ(S::_formatBalance(value, kEn), text) << value;
    EXPECT_EQ(S::_formatMoney(1234567.5), "1,234,567.50 ₪");
    {
        // The scope covers only this block, and the earlier language returns at its end.
        LanguageScope arabic{AppLanguage::Arabic};
        EXPECT_EQ(S::_formatMoney(-1234.5), "-1,234.50 ₪"); // Latin digits in every language
    }

    // Without an invoice number the card is titled with the customer's name instead.
    const CustomerMovementOrderModel blank = order("", "Omar");
    EXPECT_EQ(S::cards({blank}, kEn).first().title, "Omar");
    EXPECT_EQ(S::cards({order("o-1", "Omar")}, kEn).first().title, "Invoice Number: o-1");
    const TableRowSource table = S::_buildDesktopTableData({blank}, kEn);
    // Row 0 is the header, so one order makes two rows and its cells are in row 1.
    ASSERT_EQ(table.count, 2);
    EXPECT_EQ(table.row(0).at(11).value("value").toString(), "Total account statement");
    EXPECT_EQ(table.row(1).at(0).value("value").toString(), "-");
    EXPECT_EQ(table.row(1).at(9).value("value").toString(), "-25.00 ₪"); // the signed balance
    // a sort reads the same values as the rows show
    for (const QVariantMap &cell : table.row(1))
        EXPECT_EQ(table.value(1, cell.value("label").toString()), cell.value("value").toString());
    // The export leaves a missing number empty, where the table shows a dash.
    EXPECT_EQ(S::_buildOrderRowData(blank, true).at(0), "");
    EXPECT_EQ(S::_buildOrderRowData(blank, true).at(4), "05/03/2024");

    // An empty report still has a row under the header, filled with dashes and zeros, unlike the
    // supplier table, which then has its header alone.
    const TableRowSource placeholder = S::_buildDesktopTableData({}, kEn);
    ASSERT_EQ(placeholder.count, 2);
    EXPECT_EQ(placeholder.row(1).at(3).value("value").toString(), "-");
    EXPECT_EQ(placeholder.row(1).at(5).value("value").toString(), "0.00");
    EXPECT_EQ(placeholder.row(1).at(6).value("value").toString(), "0.00 ₪");
    EXPECT_EQ(S::emptyExportText(kEn), "Try adjusting your search or filters");
    EXPECT_EQ(S::emptyExportText(AppLanguage::Turkish), "حاول تعديل البحث أو الفلاتر");
    CurrencyHelper::setCountryResolver(nullptr);
}

// An id in the long hyphenated form is cut to its first group of eight characters, while a plain
// number such as "o-1" stays whole. All three outputs must agree, so that a reader can match a
// card with an exported row.
TEST(CustomerMovementScreenParts, AnInvoiceIdShowsInItsShortFormInTheTableTheCardsAndTheExport)
{
    using S = CustomerMovementReportsScreen;
    const CustomerMovementOrderModel sale = order("8f98c424-a348-5e50-8afa-e3634408dc32", "Omar");
    EXPECT_EQ(S::cards({sale}, kEn).first().title, "Invoice Number: 8f98c424");
    EXPECT_EQ(S::_buildDesktopTableData({sale}, kEn).row(1).at(0).value("value").toString(), "8f98c424");
    EXPECT_EQ(S::_buildOrderRowData(sale, true).at(0), "8f98c424");
}

// Runs from an empty report through search, export, date filter and reset to a second opening. The
// export comes before the dates are set, so it covers both orders.
TEST_F(PartyScreensTest, CustomerMovementFindsACustomerFiltersAndExports)
{
    auto *screen = place(new CustomerMovementReportsScreen);
    turns();
    awaitTask(screen->_handleExport("excel"));
    EXPECT_TRUE(exports.isEmpty()); // nothing to export yet
    EXPECT_TRUE(snacks.take(AppSnackBar::keyFor(AppSnackBarType::info, "Try adjusting your search or filters", std::nullopt)));

    QTest::keyClicks(screen->searchField(), "oma");
    ASSERT_EVENTUALLY(find<PartySearchResults>("movementSearchResults") != nullptr);
    // The subtitle joins the model's last two fields in reverse order, the number before the
    // second name.
    EXPECT_EQ(texts("partySearchResultSubtitle"), QStringList{"4011 | Abu Ali"});
    find<PartySearchResults>("movementSearchResults")->tap(0);
    ASSERT_EVENTUALLY(screen->controller()->orders.get().size() == 2);
    EXPECT_EQ(screen->searchField()->text(), "Omar Haddad");
    turns();
    // Checked after the event loop has turned, so a search started by writing the name would
    // already be pending.
    EXPECT_FALSE(screen->controller()->searchPending()); // the written name searches nothing
    ASSERT_EVENTUALLY(find<QWidget>("movementTable") != nullptr);

    awaitTask(screen->_handleExport("excel"));
    ASSERT_EQ(exports.size(), 1);
    EXPECT_EQ(std::get<1>(exports.first()), "customer_movement_report");
    // Row 1 is the second order, the one without a number, and its first cell stays empty.
    EXPECT_EQ(std::get<3>(exports.first()).at(1).at(0), "");

    // The days are swapped and one has spaces around it. The filter must trim the texts and put
    // the days in order, and here it keeps plain dates without times.
    screen->fromDateController.set("2024-03-09");
    screen->toDateController.set(" 2024-03-02 ");
    awaitTask(screen->_applyFilterTexts());
    EXPECT_EQ(screen->controller()->fromDate.get(), std::optional<QDate>(QDate(2024, 3, 2)));
    EXPECT_EQ(screen->controller()->toDate.get(), std::optional<QDate>(QDate(2024, 3, 9)));
    awaitTask(screen->_resetFilter());
    EXPECT_FALSE(screen->controller()->fromDate.get().has_value());
    // The reset has to clear the field as well as the controller, or the next apply would bring
    // the old date back.
    EXPECT_TRUE(screen->fromDateController.get().isEmpty());

    // A new opening starts a fresh report.
    CustomerMovementReportController *first = screen->controller();
    auto *again = place(new CustomerMovementReportsScreen);
    EXPECT_NE(again->controller(), nullptr);
    EXPECT_TRUE(again->controller()->orders.get().isEmpty());
    // Unlike the general customer report, each opening has its own controller. The second opening
    // drops the first one, so the earlier screen now gets null and must not be used for data.
    EXPECT_EQ(screen->controller(), nullptr);
    Q_UNUSED(first)
}

TEST_F(PartyScreensTest, TheExportMenuFollowsTheOperatorAndTheRightHidesTheReport)
{
    auto *screen = place(new CustomerMovementReportsScreen);
    ASSERT_EVENTUALLY(screen->canExport());
    // Takes the export right out of the session; the change of operator that follows makes the
    // screen read the rights again.
    publish({});
    switchOperator();
    ASSERT_EVENTUALLY(!screen->canExport());
    allowed = false;
    // Removing the operator is also a change of operator, so it makes the open screen notice that
    // the right to view is gone.
    TerminalOperatorState::clear();
    ASSERT_EVENTUALLY(!screen->canView());
    ASSERT_EVENTUALLY(find<QWidget>("movementKpis") == nullptr); // the page gives way to the no-permission state
}

TEST_F(PartyScreensTest, TheCustomerMenuListsItsTwoReportsInEveryWidth)
{
    QStringList routes;
    for (const DepartmentEntity &e : CustomerReportsDashboard::entries())
        routes << e.routeName << e.title;
    EXPECT_EQ(routes, (QStringList{"/general_customer_report_screen", "General Customer Report", "/customer_movement_report_screen",
                                   "Customer Movement Reports"}));
    // A global hook that holds this fixture, so it is taken back at the end of the test.
    CustomerReportsDashboard::permissionForTests() = [this] { return allowed; };
    for (int width : {1280, 700}) {
        showAt(width, 720);
        auto *menu = place(new CustomerReportsDashboard);
        ASSERT_EVENTUALLY(find<QWidget>("customerReportsGrid") != nullptr);
        // Removed before the next width, so that the grid found there belongs to the new menu.
        delete menu;
        turns();
    }
    allowed = false;
    auto *menu = place(new CustomerReportsDashboard);
    // Gives the menu time to build its content, so that the missing grid below means it was
    // refused and not merely late.
    turns();
    EXPECT_FALSE(menu->canView());
    EXPECT_FALSE(find<QWidget>("customerReportsGrid"));
    CustomerReportsDashboard::permissionForTests() = nullptr;
}
