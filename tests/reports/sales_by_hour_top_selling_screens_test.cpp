// The sales-by-hour and top selling items screens and the functions they draw with.

#include "report_kit/report_kit_fixture.h"

#include "bindings/registry.h"
#include "core/localization/access_texts.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/pos_compact_table.h"
#include "services/terminal/terminal_operator_state.h"
#include "views/reports/screens/sales_reports/sales_by_hour_report_screen.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/screens/sales_reports/top_selling_items_reports_screen.h"
#include "views/reports/reports_routes.h"
#include "core/routers/route_table.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_menus.h"
#include "support/await_task.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using Dates = std::optional<QDate>;
// Expected texts are English ones unless a test passes another language explicitly.
constexpr AppLanguage kEn = AppLanguage::English;

// Builds a day from the empty report's buckets and overwrites the hours given. The hour is used as
// the list index, so it must lie between 0 and 23; the order of the arguments doesn't matter, and
// a repeated hour keeps its last bucket.
SalesByHourReportData hoursWith(std::initializer_list<SalesByHourBucket> set)
{
    QList<SalesByHourBucket> buckets = SalesByHourReportData::empty().buckets();
    for (const SalesByHourBucket &b : set)
        buckets[b.hour] = b;
    return SalesByHourReportData(buckets);
}

// The sold and net quantities are the same, so the row stands for an item without returns. Fields
// not set here keep the model's defaults.
TopSellingItemRowModel item(const QString &name, double netQty, double netRevenue, const QString &barcode = {})
{
    TopSellingItemRowModel r;
    r.productName = name;
    r.barCode = barcode;
    r.netQty = netQty;
    r.soldQty = netQty;
    r.netRevenue = netRevenue;
    return r;
}

// Joins rank and name as "7:Item 7", so one comparison checks the order, the numbering and which
// rows were kept.
QStringList namesOf(const QList<RankedTopSellingItem> &rows)
{
    QStringList out;
    for (const RankedTopSellingItem &r : rows)
        out << QString::number(r.rank) + ":" + r.row.productName;
    return out;
}

} // namespace

TEST(SalesByHourTexts, LabelsSharesAndPeaks)
{
    // The AM or PM mark is written once when both ends share it, and twice when the hour crosses
    // noon or midnight: 9 gives "9:00 - 10:00 AM", but 11 gives "11:00 AM - 12:00 PM".
    const QList<std::pair<int, QString>> labels{
        {0, "12:00 - 1:00 AM"}, {9, "9:00 - 10:00 AM"}, {11, "11:00 AM - 12:00 PM"}, {23, "11:00 PM - 12:00 AM"}};
    for (const auto &[hour, label] : labels)
        EXPECT_EQ(salesByHourLabel(kEn, hour), label);
    EXPECT_EQ(salesByHourLabel(AppLanguage::Turkish, 13), "1:00 - 2:00 ÖS");
    EXPECT_EQ(salesByHourShare(50, 200), "25.0%");
    // A share needs a total clearly above zero. A total of 0.005 counts as nothing, and a negative
    // total gives "-" too, although -5 of -20 would divide to a plausible 25%.
    EXPECT_EQ(salesByHourShare(50, 0.005), "-");
    EXPECT_EQ(salesByHourShare(-5, -20), "-");

    // Hours 10 and 15 differ by 0.004 in net sales, which counts as a tie and goes to the earlier
    // hour. The second data set widens the gap to 0.006, and hour 15 wins.
    SalesByHourReportData data = hoursWith({{10, 3, 100.000, 0, 0}, {15, 3, 100.004, 0, 0}, {4, 0, 0, 2, 30}});
    EXPECT_EQ(data.peakByNetSales()->hour, 10);
    EXPECT_EQ(data.peakByInvoices()->hour, 10); // equal counts: the earlier hour
    data = hoursWith({{10, 3, 100.000, 0, 0}, {15, 3, 100.006, 0, 0}, {4, 0, 0, 2, 30}});
    EXPECT_EQ(data.peakByNetSales()->hour, 15);
    // An hour with returns only is a row with no invoices and a negative net.
    const QList<QStringList> rows = salesByHourExportRows(kEn, data);
    // Hours without activity give no row, and the rest come in hour order although hour 4 was
    // passed last. Its share is -30 of a net total of 100 + 100.006 - 30 = 170.006, hence -17.6%.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0), (QStringList{"4:00 - 5:00 AM", "0", "0.00", "30.00", "-30.00", "-17.6%"}));
    // The header and the cells come from separate functions, so a column added to one must be
    // added to the other.
    EXPECT_EQ(salesByHourColumns(kEn).size(), rows.at(0).size());
}

TEST(SalesByHourTexts, ExportTitles)
{
    const SalesByHourReportData none = SalesByHourReportData::empty();
    EXPECT_TRUE(salesByHourExportRows(kEn, none).isEmpty());
    EXPECT_EQ(salesByHourExportTitle(kEn, none, std::nullopt, "allTime", std::nullopt), "Sales by hour - All time");
    // With one date known, the range is still printed and the missing end is left blank after the
    // dash.
    EXPECT_EQ(salesByHourExportTitle(kEn, none, QDate(2024, 3, 1), "custom", std::nullopt), "Sales by hour (01/03/2024 - )");
    // A custom range with neither date keeps the all-time title.
    EXPECT_EQ(salesByHourExportTitle(kEn, none, std::nullopt, "custom", std::nullopt), "Sales by hour - All time");
    // The two peaks fall in different hours: 19 has the most invoices (12) and 13 the most net
    // sales (500), so a title that mixed up the two measures would fail.
    const SalesByHourReportData week = hoursWith({{19, 12, 300, 0, 0}, {13, 4, 500, 0, 0}});
    EXPECT_EQ(salesByHourExportTitle(kEn, week, QDate(2024, 1, 6), "thisWeek", QDate(2024, 1, 10)),
              "Sales by hour - This Week (06/01/2024 - 10/01/2024) | Peak hour by invoices: 7:00 - 8:00 PM (12) | "
              "Peak hour by net sales: 1:00 - 2:00 PM (500.00)");
    // The one active hour has a net of -5, and a negative net is not named as a peak.
    const SalesByHourReportData returnsOnly = hoursWith({{8, 0, 0, 1, 5}});
    EXPECT_EQ(salesByHourPeakNetText(kEn, returnsOnly), "-");
}

TEST(SalesByHourTexts, ChartFollowsTheMetric)
{
    // Hour 14 leads by invoices and hour 9 by net sales, so the highlighted bar has to move when
    // the metric changes.
    const SalesByHourReportData data = hoursWith({{9, 2, 500, 0, 0}, {14, 5, 100, 0, 0}});
    const CustomBarChart::Args invoices = salesByHourChartArgs(kEn, data, false, true, 1000);
    ASSERT_EQ(invoices.pages.size(), 1);
    ASSERT_EQ(invoices.pages.at(0).size(), 24);
    // The axis ends a fifth above the tallest bar: 5 invoices give 6, and below, net sales of 500
    // give 600.
    EXPECT_DOUBLE_EQ(invoices.maxY, 6);
    EXPECT_EQ(invoices.pages.at(0).at(14).bars.at(0).color, QColor::fromRgba(0xFF0277BF));
    EXPECT_EQ(invoices.pages.at(0).at(9).bars.at(0).color, QColor::fromRgba(0xFF8979FF));
    EXPECT_EQ(invoices.titles.at(0), "12\nAM");
    EXPECT_EQ(invoices.titles.at(13), "1\nPM");
    // The chart is 32 narrower than the 1000 passed in.
    EXPECT_EQ(invoices.chartWidth, 968);
    const CustomBarChart::Args net = salesByHourChartArgs(kEn, data, true, false, 400);
    EXPECT_DOUBLE_EQ(net.maxY, 600);
    EXPECT_EQ(net.pages.at(0).at(9).bars.at(0).color, QColor::fromRgba(0xFF0277BF));
    EXPECT_EQ(net.aspectRatio, 1.4);
    // Without sales there is no tallest bar to scale from, so the axis falls back to 10 instead of
    // a zero height.
    EXPECT_DOUBLE_EQ(salesByHourChartArgs(kEn, SalesByHourReportData::empty(), true, true, 900).maxY, 10);
}

TEST(TopSellingTexts, RanksSearchOrdersAndCards)
{
    // Equal quantity and value: by name, case-blind first, then exactly.
    const QList<TopSellingItemRowModel> tied{item("beta", 2, 10), item("Alpha", 2, 10), item("alpha", 2, 10)};
    EXPECT_EQ(namesOf(rankTopSellingItems(tied, TopSellingItemsSort::quantityHigh, TopSellingItemRowModel::sortKeys())),
              (QStringList{"1:Alpha", "2:alpha", "3:beta"}));

    // Quantities fall from 99 to 91 while values rise from 10 to 90, so the two orders are exact
    // opposites. The barcodes run from 621 to 629.
    QList<TopSellingItemRowModel> rows;
    for (int i = 1; i <= 9; ++i)
        rows << item(QStringLiteral("Item %1").arg(i), 100 - i, 10 * i, QStringLiteral("62%1").arg(i));
    const auto ranked = rankTopSellingItems(rows, TopSellingItemsSort::quantityHigh, TopSellingItemRowModel::sortKeys());
    // The search text is trimmed and matched without regard to case. Ranks are given before
    // filtering, so the single match keeps its 7 instead of becoming 1.
    EXPECT_EQ(namesOf(topSellingItemsShownRows(ranked, "  ITEM 7 ")), (QStringList{"7:Item 7"}));
    EXPECT_EQ(namesOf(topSellingItemsShownRows(ranked, "625")), (QStringList{"5:Item 5"}));
    // The export takes the unranked rows and numbers them itself for the order passed in.
    const QList<QStringList> exported = topSellingItemsExportRows(rows, TopSellingItemsSort::quantityHigh);
    ASSERT_EQ(exported.size(), 9);
    EXPECT_EQ(exported.at(6).at(0), "7");
    EXPECT_EQ(exported.last().at(0), "9");
    // Another order renumbers.
    const QList<QStringList> byValue = topSellingItemsExportRows(rows, TopSellingItemsSort::valueHigh);
    EXPECT_EQ(byValue.at(0).mid(0, 2), (QStringList{"1", "Item 9"}));

    // An item with neither name nor barcode must still give readable cells. The card uses "-" as
    // its title but leaves the subtitle out altogether.
    const RankedTopSellingItem blank{3, item("", 1, 5)};
    EXPECT_EQ(topSellingItemsCells(blank).mid(0, 3), (QStringList{"3", "-", "-"}));
    const ReportCardData card = topSellingItemsCard(kEn, topSellingItemsColumns(kEn), blank);
    EXPECT_EQ(card.title, "-");
    EXPECT_FALSE(card.subtitle.has_value());
    EXPECT_EQ(card.fields.at(0).value("label"), "Rank");
    EXPECT_EQ(card.details.size(), 7);

    // The month's range ends on the day of the given moment, not on the last day of the month: 17
    // May gives 01/05 to 17/05.
    const auto month = TopSellingItemsReportController::presetRange("thisMonth", QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
    EXPECT_EQ(topSellingItemsExportTitle(kEn, month.first, "thisMonth", month.second),
              "Top Selling Items Report - This Month (01/05/2024 - 17/05/2024)");
    EXPECT_EQ(topSellingItemsExportTitle(AppLanguage::Turkish, std::nullopt, "allTime", std::nullopt),
              "En Çok Satan Ürünler Raporu - Tüm zamanlar");
}

// Runs the real screens on controllers whose loads return the fixture's data and count themselves,
// and on an exporter that records its calls. The counters let a test tell a redraw from a reload;
// a test changes hourData or topRows before a load to change what that load returns.
class SalesPeriodScreensTest : public ReportKitTest {
protected:
    Registry registry;
    int hourLoads = 0;
    int topLoads = 0;
    // Hour 14 has the most invoices (5) but a net of only 80 after returns; hour 9 has the highest
    // net (500).
    SalesByHourReportData hourData = hoursWith({{9, 2, 500, 0, 0}, {14, 5, 100, 1, 20}});
    QList<TopSellingItemRowModel> topRows;
    QList<std::pair<QString, QString>> exports; // kind, title
    // Filled together with exports, so the same index in both lists means the same export.
    QList<QList<QStringList>> exportedRows;

    void SetUp() override
    {
        ReportKitTest::SetUp();
        publishRole("manager", {});
        for (int i = 1; i <= 9; ++i)
            topRows << item(QStringLiteral("Item %1").arg(i), 100 - i, 10 * i, QStringLiteral("62%1").arg(i));
        registry.lazy<SalesByHourReportController>([this](Registry &) {
            auto c = std::make_unique<SalesByHourReportController>();
            // Lets the screen load whatever role is published; a test of the access check has to
            // register a controller without this override.
            c->canView = [] { return true; };
            c->fetchReport = [this](Dates, Dates) -> QCoro::Task<SalesByHourReportData> {
                ++hourLoads;
                // The inner lambda is the coroutine and takes the data as a parameter, which is
                // copied into the coroutine's frame. A capture would live in the temporary lambda
                // object instead and could be gone when the coroutine resumes. The outer lambda is
                // a plain function, so the counter goes up at the call itself.
                return [](SalesByHourReportData d) -> QCoro::Task<SalesByHourReportData> { co_return d; }(hourData);
            };
            return c;
        });
        registry.lazy<TopSellingItemsReportController>([this](Registry &) {
            auto c = std::make_unique<TopSellingItemsReportController>();
            c->canView = [] { return true; };
            c->fetchReport = [this](Dates, Dates) -> QCoro::Task<TopSellingItemsReportData> {
                ++topLoads;
                TopSellingItemsReportData data;
                // Rows are read when the load runs, not when the controller is registered, so a
                // later change to topRows shows up at the next load. The summary is worked out
                // from the same rows and stays in step with them.
                data.rows = topRows;
                data.summary = TopSellingItemsSummaryModel::fromRows(topRows);
                return [](TopSellingItemsReportData d) -> QCoro::Task<TopSellingItemsReportData> { co_return d; }(data);
            };
            return c;
        });
        Registry::install(&registry);
        // The hook outlives a single test and this recorder captures the fixture, so TearDown has
        // to clear it.
        SalesPeriodReportParts::exporterForTests() = [this](QString kind, QString, QStringList, QList<QStringList> rows,
                                                           QString title) -> QCoro::Task<ExportResult> {
            exports.append({kind, title});
            exportedRows.append(rows);
            return []() -> QCoro::Task<ExportResult> { co_return ExportResult{true, false, std::nullopt}; }();
        };
    }
    // Screens are closed here, while the registry and its controllers still exist: the registry is
    // a member of this class and is destroyed before the base fixture's part. The clock is global
    // and would otherwise stay fixed for later tests.
    void TearDown() override
    {
        SalesPeriodReportParts::exporterForTests() = nullptr;
        closeScreens();
        Clock::setNowForTesting(nullptr);
    }
    // Searches the window's descendants at any depth and, unlike find, returns all matches, so a
    // test can check that a widget isn't there twice.
    template <typename T = QWidget>
    QList<T *> all() const
    {
        return window.findChildren<T *>();
    }
};

TEST_F(SalesPeriodScreensTest, HourScreenDrawsThePeriodAndSwitchesTheMetricWithoutReloading)
{
    auto *screen = place(new SalesByHourReportScreen);
    // The load is asynchronous, so the chart and table are waited for rather than expected right
    // after placing the screen.
    ASSERT_EVENTUALLY(screen->chart() != nullptr && find<TableSection>("lowerSectionTable") != nullptr);
    EXPECT_EQ(hourLoads, 1);
    EXPECT_DOUBLE_EQ(screen->chart()->args().maxY, 6);
    auto *table = find<TableSection>("lowerSectionTable");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->table()->model()->dataRowCount(), 2);
    auto *net = find<QPushButton>("metric_net");
    ASSERT_TRUE(net);
    QTest::mouseClick(net, Qt::LeftButton);
    // The chart is fetched anew on each poll and checked for null, since the switch may replace
    // the widget.
    ASSERT_EVENTUALLY(screen->chart() && screen->chart()->args().maxY == 600);
    EXPECT_TRUE(screen->showNetSales());
    EXPECT_EQ(hourLoads, 1);

    // A preset chip reloads, the selected one too.
    Clock::setNowForTesting([] { return QDateTime(QDate(2024, 3, 8), QTime(12, 0)); });
    QTest::mouseClick(find<QPushButton>("preset_thisWeek"), Qt::LeftButton);
    ASSERT_EVENTUALLY(hourLoads == 2 && find<QLabel>("salesPeriodRange"));
    // Skips the label's first character and takes the 23 characters of the two dates and the " - "
    // between them.
    EXPECT_EQ(find<QLabel>("salesPeriodRange")->text().mid(1, 23), "02/03/2024 - 08/03/2024");
    QTest::mouseClick(find<QPushButton>("preset_thisWeek"), Qt::LeftButton);
    ASSERT_EVENTUALLY(hourLoads == 3);

    // The export is a task that isn't awaited here; its result is seen by polling the recorder.
    QCoro::connect(screen->_handleExport("pdf"), screen, [] {});
    ASSERT_EVENTUALLY(exports.size() == 1);
    EXPECT_EQ(exports.at(0).second, "Sales by hour - This Week (02/03/2024 - 08/03/2024) | Peak hour by invoices: "
                                    "2:00 - 3:00 PM (5) | Peak hour by net sales: 9:00 - 10:00 AM (500.00)");
    EXPECT_EQ(exportedRows.at(0).size(), 2);
}

TEST_F(SalesPeriodScreensTest, HourScreenWithoutSalesShowsHeadersAndTheNote)
{
    // Set before the screen is placed, because its first load reads this data.
    hourData = SalesByHourReportData::empty();
    auto *screen = place(new SalesByHourReportScreen);
    ASSERT_EVENTUALLY(find<QLabel>("salesByHourEmptyNote") != nullptr);
    EXPECT_EQ(screen->chart(), nullptr);
    // The placeholder row exists on screen only; the export below receives no rows.
    EXPECT_EQ(find<TableSection>("lowerSectionTable")->table()->model()->dataRowCount(), 1); // the row of "-"
    QCoro::connect(screen->_handleExport("excel"), screen, [] {});
    ASSERT_EVENTUALLY(exports.size() == 1);
    EXPECT_TRUE(exportedRows.at(0).isEmpty());
}

TEST_F(SalesPeriodScreensTest, TheExportMenuFollowsTheOperatorInPlace)
{
    // Replaces the manager role from SetUp with an employee who holds just the export right.
    publishRole("employee", {"item_reports_export"});
    auto *screen = place(new SalesByHourReportScreen);
    ASSERT_EVENTUALLY(screen->chart() != nullptr && find<CustomReportMovementLowerSection>("CustomReportMovementLowerSection"));
    auto *section = find<CustomReportMovementLowerSection>("CustomReportMovementLowerSection");
    ASSERT_TRUE(section && section->header()->exportMenu());
    publishRole("employee", {});
    TerminalOperator other;
    other.terminalUserId = "terminal";
    other.organizationId = "org-1";
    other.employeeId = "emp-2";
    other.userId = "u2";
    TerminalOperatorState::active().set(other);
    // Looks the section up again instead of using the earlier pointer, because the change may have
    // rebuilt it. The count of one shows that no old section was left beside the new one.
    ASSERT_EVENTUALLY(!screen->canExport() && all<CustomReportMovementLowerSection>().size() == 1 &&
                      !all<CustomReportMovementLowerSection>().first()->header()->exportMenu());
    // The export re-reads the right when it runs.
    QCoro::connect(screen->_handleExport("pdf"), screen, [] {});
    // An absence can't be polled for, as it would hold at once; pending work is given time to run
    // before the check.
    turns();
    EXPECT_TRUE(exports.isEmpty());
}

TEST_F(SalesPeriodScreensTest, ACashierSeesTheAccessDenialInTheErrorRow)
{
    // Replaces the registration from SetUp with a controller that has no overrides, so its own
    // access check runs. The published role lists no rights, and the refusal appears as the load's
    // error text.
    registry.lazy<SalesByHourReportController>([](Registry &) { return std::make_unique<SalesByHourReportController>(); });
    place(new SalesByHourReportScreen);
    ASSERT_EVENTUALLY(find<QLabel>("salesReportErrorText") != nullptr);
    EXPECT_EQ(find<QLabel>("salesReportErrorText")->text(), AccessTexts::accessDeniedMessage());
}

TEST_F(SalesPeriodScreensTest, TopSellingSearchFiltersLoadedRowsKeepingRanks)
{
    auto *screen = place(new TopSellingItemsReportsScreen);
    ASSERT_EVENTUALLY(screen->shownRows().size() == 9 && find<TableSection>("lowerSectionTable") != nullptr);
    EXPECT_EQ(topLoads, 1);
    auto *field = screen->searchField();
    ASSERT_TRUE(field && field->isVisible());
    field->setFocus();
    QTest::keyClicks(field, "item 7");
    EXPECT_EQ(namesOf(screen->shownRows()), (QStringList{"7:Item 7"}));
    EXPECT_EQ(find<TableSection>("lowerSectionTable")->table()->model()->dataRowCount(), 1);
    // The table changes while the user types, so the field must survive with its whole text and
    // not be rebuilt after the first key.
    EXPECT_EQ(field->text(), "item 7");
    EXPECT_EQ(topLoads, 1);
    QCoro::connect(screen->_handleExport("print"), screen, [] {});
    ASSERT_EVENTUALLY(exports.size() == 1);
    // The export ignores the search: one row is shown, but all nine are written.
    EXPECT_EQ(exportedRows.at(0).size(), 9);
    EXPECT_EQ(exports.at(0).second, "Top Selling Items Report - All time");

    // The keys are added to the existing text, giving "item 7zz", which matches nothing. The note
    // differs from the one for a period without sales, because rows are loaded here.
    QTest::keyClicks(field, "zz");
    auto *note = find<QLabel>("topSellingEmptyNote");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "No items found");

    // A new order renumbers without a reload; the typed text stays.
    field->clear();
    screen->setSort(TopSellingItemsSort::nameAsc);
    turns();
    EXPECT_EQ(screen->shownRows().first().row.productName, "Item 1");
    EXPECT_EQ(topLoads, 1);
    EXPECT_TRUE(screen->searchField()->isVisible());
}

TEST_F(SalesPeriodScreensTest, TopSellingEmptyPeriodAndNarrowCards)
{
    topRows.clear();
    place(new TopSellingItemsReportsScreen);
    ASSERT_EVENTUALLY(find<QLabel>("topSellingEmptyNote") && find<QLabel>("topSellingEmptyNote")->isVisible());
    EXPECT_EQ(find<QLabel>("topSellingEmptyNote")->text(), "No items were sold in this period");
    EXPECT_EQ(find<TableSection>("lowerSectionTable")->table()->model()->dataRowCount(), 1);

    // Changes only what the next load will return; the screen shows the item after the load below.
    // At a width of 800 the rows are drawn as cards instead of a table.
    topRows << item("", 3, 9);
    showAt(800, 700);
    // The registry hands out the same controller the screen uses, so loading through it updates
    // the screen already placed.
    auto *c = &registry.controller<TopSellingItemsReportController>();
    awaitTask(c->load());
    ASSERT_EVENTUALLY(find<ReportCardList>("topSellingCards") != nullptr && find<ReportCardList>("topSellingCards")->builtCards() == 1);
    EXPECT_EQ(find<ReportCardList>("topSellingCards")->matches().size(), 1);
    EXPECT_TRUE(find<ReportSortMenuButtonBase>("topSellingSort"));
}

TEST_F(SalesPeriodScreensTest, AReopenedScreenKeepsTheRegisteredControllerAndItsPeriod)
{
    registerReportsRoutes();
    EXPECT_TRUE(RouteTable::hasScreen("/salesByHourReport"));
    EXPECT_TRUE(RouteTable::hasScreen("/topSellingItemsReport"));
    Clock::setNowForTesting([] { return QDateTime(QDate(2024, 5, 17), QTime(12, 0)); });
    auto *first = place(new TopSellingItemsReportsScreen);
    ASSERT_EVENTUALLY(topLoads == 1 && find<QPushButton>("preset_thisMonth"));
    QTest::mouseClick(find<QPushButton>("preset_thisMonth"), Qt::LeftButton);
    ASSERT_EVENTUALLY(topLoads == 2 && find<QPushButton>("preset_thisMonth")->isChecked());
    // Deletes the screen but not its controller, which belongs to the registry and keeps the
    // chosen preset and the loaded rows.
    delete first;
    auto *second = place(new TopSellingItemsReportsScreen);
    turns();
    // The second screen finds the period already loaded and doesn't fetch again; the count stays
    // at the first load plus the preset click.
    EXPECT_EQ(topLoads, 2);
    EXPECT_EQ(second->controller()->presetKey.get(), "thisMonth");
    EXPECT_TRUE(find<QPushButton>("preset_thisMonth")->isChecked());
    EXPECT_EQ(find<QLabel>("salesPeriodRange")->text().mid(1, 23), "01/05/2024 - 17/05/2024");
}
