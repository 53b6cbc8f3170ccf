// The per-item profitability screen: cells, margins, totals, accents, the missing-cost warning, the
// first-sync watch, the date dialog, the export and its gate.

#include "date_filtered_screens_fixture.h"

#include "controllers/sync/db_initialization_controller.h"
#include "core/helper/currency_helper.h"
#include "core/utils/app_flags.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/pos_compact_table.h"
#include "views/reports/screens/profitability/per_item_profitability_report_screen.h"
#include "views/reports/widgets/cost_banners.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/items_without_cost_sheet.h"
#include "views/reports/widgets/report_date_filter_dialog.h"
#include "views/reports/widgets/report_layout.h"
#include "support/shown_amount.h"

#include <QLabel>

namespace {

using Screen = PerItemProfitabilityReportScreen;

// Quantities and the invoice count are fixed, so a test varies just the money and the cost gap.
// The gross profit is set to revenue less cost even when withoutCost is above zero; a test that
// needs the profit of a partly costed row overwrites it afterwards.
PerItemProfitRowModel item(const QString &name, double revenue, double cost, double discount, int withoutCost = 0)
{
    PerItemProfitRowModel r;
    r.productName = name;
    // An empty name gives an empty bar code too, which is what lets one nameless row check the
    // dash in both text cells.
    r.barCode = name.isEmpty() ? QString() : "62" + name;
    r.soldQty = 3;
    r.netQty = 3;
    r.returnedQty = 1;
    r.netRevenue = revenue;
    r.returnedValue = 4;
    r.netCost = cost;
    r.grossProfit = revenue - cost;
    r.allocatedDiscount = discount;
    r.invoiceCount = 2;
    r.linesWithoutCost = withoutCost;
    return r;
}

// Expected amounts go through the currency helper, so the assertions hold no written-out currency
// format.
QString money(double v) { return CurrencyHelper::formatAmount(v); }


} // namespace

// The tests work by changing items before open() and then watching itemLoads, ranges and exports.
// Rows and summary are separate inputs here: a test that replaces the rows has to build the
// summary again, or the cards and the table speak of different data.
class PerItemScreenTest : public DateFilteredScreensTest {
protected:
    void SetUp() override
    {
        DateFilteredScreensTest::SetUp();
        // Loose keeps the gross profit of 40 that item() gives it, so no revenue falls outside the
        // profit. The totals are 340 of revenue, 230 of cost, 110 of gross profit and 105 after
        // Brufen's discount of 5.
        items.rows = {item("Panadol", 200, 150, 0), item("Brufen", 100, 80, 5), item("Loose", 40, 0, 0, 1)};
        items.summary = PerItemProfitSummaryModel::fromRows(items.rows);
        // These counts are set by hand and differ from the rows, where one item has one such line.
        // A warning that says 2 therefore took its number from the summary and did not count the
        // rows.
        items.summary.itemsWithoutCost = 2;
        items.summary.linesWithoutCost = 3;
        items.summary.revenueWithoutCost = 40;
    }
    void TearDown() override
    {
        // The loader is shared by the whole test program, and the one installed by the sheet test
        // captures local variables by reference. Left in place it would outlive them.
        ItemsWithoutCostSheet::loader() = nullptr;
        // The first-sync test sets this flag; cleared here, it does not carry over into the next
        // test's screen.
        dbInitControllerReadyObs().set(false);
        DateFilteredScreensTest::TearDown();
    }
    // Returns once the first load has ended and the table section exists, so callers may read the
    // cards, the table and the load count straight away.
    Screen *open()
    {
        auto *screen = place(new Screen);
        // A gtest ASSERT macro returns without a value, which a function returning a pointer does
        // not allow, hence the lambda called on the spot. A failed wait leaves just the lambda:
        // the test is marked failed, yet open() still returns the screen.
        [&] { ASSERT_EVENTUALLY(itemLoads >= 1 && !screen->controller()->isLoading.get() && find("reportTableSection")); }();
        turns();
        return screen;
    }
    POSCompactTable *table() const
    {
        // value(0) of an empty list is a null pointer, where at(0) would be out of range. The
        // result can thus be null, and callers assert it before use.
        auto *section = all<CustomReportMovementLowerSection>().value(0);
        return section ? section->table()->table() : nullptr;
    }
};

TEST(PerItemTexts, MarginsCellsAndAccents)
{
    // The labels compared below are English text, so the language is held for the length of the
    // test.
    LanguageScope english(AppLanguage::English);
    // The values are percentages already, not fractions: 12.5 reads 12.50%. A margin of zero is
    // still a margin and prints as 0.00%; just the missing value gives the long dash.
    const QList<std::pair<std::optional<double>, QString>> margins{
        {12.5, "12.50%"}, {-3, "-3.00%"}, {0, "0.00%"}, {std::nullopt, "—"}, {33.3333, "33.33%"}};
    for (const auto &[value, text] : margins)
        EXPECT_EQ(Screen::_margin(value), text);

    const QString zero = money(0);
    // No row at all still gives the full 13 cells. Missing text is a short dash, a missing margin
    // the long one, and quantities, amounts and the count are zeros.
    EXPECT_EQ(Screen::_buildRowData(std::nullopt),
              (QStringList{"-", "-", "0.00", zero, zero, zero, zero, zero, zero, "—", "0", "0.00", zero}));
    const QStringList cells = Screen::_buildRowData(item("Brufen", 100, 80, 5));
    // Cell 8 is the profit after the discount, 100 - 80 - 5 = 15, and cell 9 takes that 15 over
    // the revenue of 100.
    EXPECT_EQ(cells.at(8), money(15));
    EXPECT_EQ(cells.at(9), "15.00%");
    EXPECT_EQ(cells.at(10), "2");
    // A row with sale lines without a cost has the margin of its costed part: 559.35 of the 2,237.50
    // sold with a cost is 25 %, the 300 sold without one in neither; a row of none sold with a cost
    // has no margin, whatever its revenue.
    PerItemProfitRowModel mixed = item("Mixed", 2537.50, 1678.15, 0, 2);
    // item() has set 2,537.50 - 1,678.15 = 859.35, which counts the 300 sold without a cost as
    // profit. The costed part alone earns 2,237.50 - 1,678.15 = 559.35.
    mixed.grossProfit = 559.35;
    // The revenue outside the profit is what cost and gross profit leave unexplained: 2,537.50 -
    // 1,678.15 - 559.35 = 300.
    EXPECT_NEAR(mixed.revenueOutsideProfit(), 300, 0.005);
    EXPECT_NEAR(*mixed.profitMargin(), 25, 0.005);
    EXPECT_EQ(Screen::_buildRowData(mixed).at(9), "25.00%");
    PerItemProfitRowModel loose = item("Loose", 40, 0, 0, 1);
    // With neither cost nor profit, the whole 40 lies outside the profit. The costed revenue is
    // then zero, and there is nothing to divide by.
    loose.grossProfit = 0;
    EXPECT_EQ(Screen::_buildRowData(loose).at(9), "—");
    EXPECT_EQ(Screen::_buildRowData(item("", 0, 0, 0)).mid(0, 2), (QStringList{"-", "-"}));

    struct Accent {
        double gross, discount;
        quint32 argb;
    };
    // The colour follows the profit after the discount. 5 less 5 is zero and still takes the first
    // colour; 5 less 5.01 is just below zero and takes the other.
    for (const Accent &a : {Accent{5, 5, 0xFF6FD195}, Accent{5, 5.01, 0xFFEF4444}, Accent{9, 1, 0xFF6FD195}}) {
        // The cost is worked back from the wanted gross profit, since item() derives the one from
        // the other: a gross of 9 on a revenue of 10 needs a cost of 1.
        PerItemProfitRowModel r = item("X", 10, 10 - a.gross, a.discount);
        const ReportCardData card = Screen::_buildCard(r);
        EXPECT_EQ(card.accentColor, QColor::fromRgba(a.argb)) << a.discount;
        EXPECT_EQ(card.fields.at(0).value("label"), "Net Profit");
        // The card's details are as many as the cells of a table row, so the narrow form drops no
        // column.
        EXPECT_EQ(card.details.size(), 13);
    }
}

TEST_F(PerItemScreenTest, TotalsTableWarningAndExport)
{
    Screen *screen = open();
    // Five cards, because the discount of 5 is not zero. There is none for sales without a cost,
    // as the rows leave no revenue outside the profit.
    const QList<Report> cards = screen->_buildSummaryCards();
    // Revenue 340 less cost 230 less the discount 5 shown beside them is the net profit of 105.
    ASSERT_EQ(cards.size(), 5);
    EXPECT_EQ(cards.at(2).title, "Allocated Discount");
    EXPECT_EQ(cards.at(2).value, money(5));
    EXPECT_EQ(cards.at(3).value, money(105));
    // The total margin from the totals (rows without a margin of their own included): 105 of 340.
    EXPECT_EQ(cards.at(4).value, Screen::_margin(105.0 / 340 * 100));
    // The margin says what it is taken over.
    EXPECT_EQ(cards.at(4).note, Screen::_marginNote());
    EXPECT_TRUE(Screen::_marginNote().contains("revenue of the sales that have a cost"));
    ASSERT_TRUE(table());
    EXPECT_EQ(table()->model()->dataRowCount(), 3);
    ASSERT_TRUE(find<QLabel>("missingCostText"));
    EXPECT_EQ(find<QLabel>("missingCostText")->text(), "2 items have no cost worked out yet — their profit is outside the total");

    // The export is a coroutine. QCoro::connect ties its end to the screen, and the test waits for
    // the recorded export, not for the call to return.
    QCoro::connect(screen->_handleExport("pdf"), screen, [] {});
    ASSERT_EVENTUALLY(exports.size() == 1);
    EXPECT_EQ(exports.at(0).base, "per_item_profitability_report");
    EXPECT_EQ(exports.at(0).title, "Item Profit Reports");
    EXPECT_EQ(exports.at(0).headers.size(), 13);
    EXPECT_EQ(exports.at(0).rows.size(), 3);
    // Row 1 is Brufen and column 8 its profit after the discount: the export carries the same
    // figure as the table cell.
    EXPECT_EQ(exports.at(0).rows.at(1).at(8), money(15));
}

TEST_F(PerItemScreenTest, TheNetProfitCardFollowsFromTheCardsBesideIt)
{
    PerItemProfitRowModel unpriced = item("Loose", 50, 20, 0, 1);
    unpriced.grossProfit = 10; // 20 of its revenue is on lines without a cost
    // The discount card and the card for sales without a cost appear just when their amount is not
    // zero. The indexes of the cards after them shift accordingly.
    const struct {
        QList<PerItemProfitRowModel> rows;
        QStringList titles;
    } cases[] = {
        {{item("Panadol", 200, 150, 0)}, {"Revenue (Sales)", "Cost of Goods Sold", "Net Profit", "Profit Margin"}},
        {{item("Panadol", 200, 150, 0), item("Brufen", 100, 80, 5)},
         {"Revenue (Sales)", "Cost of Goods Sold", "Allocated Discount", "Net Profit", "Profit Margin"}},
        {{item("Panadol", 200, 150, 0), unpriced},
         {"Revenue (Sales)", "Cost of Goods Sold", "Sales without cost", "Net Profit", "Profit Margin"}},
    };
    Screen *screen = open();
    for (const auto &c : cases) {
        const PerItemProfitSummaryModel s = PerItemProfitSummaryModel::fromRows(c.rows);
        // The sum a reader can do from the cards must come out. In the third case that is 250 -
        // 170 - 0 - 20 = 60, the 50 of Panadol and the 10 of the partly costed row.
        EXPECT_NEAR(s.totalRevenue - s.totalCost - s.totalDiscount - s.revenueOutsideProfit, s.totalProfit, 1e-9);
        // The summary is set on the controller directly, so one open screen serves the cases
        // without a load for each.
        screen->controller()->summary.set(s);
        QStringList titles;
        for (const Report &card : screen->_buildSummaryCards())
            titles << card.title;
        EXPECT_EQ(titles, c.titles);
    }
    EXPECT_DOUBLE_EQ(PerItemProfitSummaryModel::fromRows({unpriced}).revenueOutsideProfit, 20);
}

TEST_F(PerItemScreenTest, EachRowsGrossProfitIsItsRevenueLessItsSalesWithoutCostAndItsCost)
{
    // 50 of revenue, 20 of it on lines without a cost, 20 of cost: 10 of gross profit.
    PerItemProfitRowModel loose = item("Loose", 50, 20, 0, 1);
    loose.grossProfit = 10;
    items.rows = {item("Panadol", 200, 150, 0), loose};
    items.summary = PerItemProfitSummaryModel::fromRows(items.rows);
    open();
    ASSERT_TRUE(table());
    CompactTableModel *model = table()->model();
    // Finds the column by its label, since a model column need not carry one (a negative label
    // index) and positions may differ. The amount is read back from the displayed text, so the
    // check covers what a user can add up, rounding included; hence the tolerance of 0.005.
    const auto amountAt = [&](int modelRow, const QString &label) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (const int l = model->labelIndexOf(c); l >= 0 && model->visibleLabels().at(l) == label)
                return shownAmountOf(model->data(model->index(modelRow, c), Qt::DisplayRole).toString());
        ADD_FAILURE() << label.toStdString();
        return 0.0;
    };
    // Counts the rows that show an amount without a cost. Without it the sum would also hold if
    // that column were zero throughout.
    int shown = 0;
    // The rows before headerOffset() are the model's header and hold no amounts.
    for (int r = model->headerOffset(); r < model->rowCount(); ++r) {
        const double revenue = amountAt(r, "Revenue (Sales)"), cost = amountAt(r, "Cost of Goods Sold");
        const double outside = amountAt(r, "Sales without cost"), gross = amountAt(r, "Gross Profit");
        EXPECT_NEAR(revenue - outside - cost, gross, 0.005) << r;
        shown += outside > 0;
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(PerItemScreenTest, NoRowsShowOnePlaceholderRowAndExportHeadersOnly)
{
    // Clears the summary along with the rows, which is why no missing-cost warning shows.
    items = {};
    Screen *screen = open();
    EXPECT_FALSE(find("missingCostWarning"));
    ASSERT_TRUE(table());
    EXPECT_EQ(table()->model()->dataRowCount(), 1);
    // Without a discount or sales lacking a cost there are four cards, so index 3 is the margin.
    // Over a revenue of zero it has no value.
    EXPECT_EQ(screen->_buildSummaryCards().at(3).value, "—");
    QCoro::connect(screen->_handleExport("excel"), screen, [] {});
    ASSERT_EVENTUALLY(exports.size() == 1);
    EXPECT_EQ(exports.at(0).headers, Screen::_columns());
    // The placeholder row belongs to the table alone and must not reach the exported file.
    EXPECT_TRUE(exports.at(0).rows.isEmpty());
}

TEST_F(PerItemScreenTest, TheEndOfTheFirstSyncReloadsOnce)
{
    registry.lazy<DbInitializationController>([](Registry &) { return std::make_unique<DbInitializationController>(); });
    DbInitializationController &sync = registry.get<DbInitializationController>();
    sync.stage = InitializationStage::syncing;
    sync.bannerVisible = true;
    // The flag is raised after the controller has its syncing state, so the screen finds a sync
    // under way when it opens.
    dbInitControllerReadyObs().set(true);
    Screen *screen = open();
    EXPECT_TRUE(screen->syncing());
    ASSERT_TRUE(find<ProvisionalCostBanner>("perItemProvisionalNotice"));
    EXPECT_EQ(find<ProvisionalCostBanner>("perItemProvisionalNotice")->readiness(), ReportCostReadiness::syncing);
    const int before = itemLoads;
    emit sync.changed(); // still syncing
    turns();
    EXPECT_EQ(itemLoads, before);
    // The stage stays at syncing, so it is the banner flag going down that ends the sync for the
    // screen.
    sync.bannerVisible = false;
    emit sync.changed();
    ASSERT_EVENTUALLY(itemLoads == before + 1);
    EXPECT_FALSE(screen->syncing());
    ASSERT_EVENTUALLY(find<ProvisionalCostBanner>("perItemProvisionalNotice") &&
                      find<ProvisionalCostBanner>("perItemProvisionalNotice")->readiness() == ReportCostReadiness::ready);
    // A further signal with nothing new must not load again; the reload belongs to the change from
    // syncing to finished.
    emit sync.changed(); // stays finished
    turns();
    EXPECT_EQ(itemLoads, before + 1);
}

TEST_F(PerItemScreenTest, ClearedDatesGiveAllTimeAndTypedDaysRollOver)
{
    Screen *screen = open();
    QCoro::connect(screen->_openFilterDialog(), screen, [] {});
    ASSERT_EVENTUALLY(find<ReportDateFilterDialog>("reportDateFilterDialog"));
    auto *dialog = find<ReportDateFilterDialog>("reportDateFilterDialog");
    // February 2025 has 28 days, so day 31 runs three days over and becomes 3 March.
    dialog->fromField()->setText("31/02/2025");
    dialog->toField()->setText("1/3/2025");
    QCoro::connect(dialog->apply(), screen, [] {});
    // Waits for the dialog to go as well as for the load, or the next lookup could find the dialog
    // that is closing.
    ASSERT_EVENTUALLY(itemLoads == 2 && !find<ReportDateFilterDialog>("reportDateFilterDialog"));
    // A from-date after the to-date goes to the controller as it is.
    EXPECT_EQ(ranges.last(), (std::pair<Dates, Dates>{QDate(2025, 3, 3), QDate(2025, 3, 1)}));

    QCoro::connect(screen->_openFilterDialog(), screen, [] {});
    ASSERT_EVENTUALLY(find<ReportDateFilterDialog>("reportDateFilterDialog"));
    dialog = find<ReportDateFilterDialog>("reportDateFilterDialog");
    // The day typed as 1/3/2025 comes back padded, filled in from the applied range.
    EXPECT_EQ(dialog->toField()->text(), "01/03/2025");
    dialog->fromField()->clear();
    dialog->toField()->clear();
    QCoro::connect(dialog->apply(), screen, [] {});
    ASSERT_EVENTUALLY(itemLoads == 3 && !find<ReportDateFilterDialog>("reportDateFilterDialog"));
    EXPECT_EQ(ranges.last(), (std::pair<Dates, Dates>{std::nullopt, std::nullopt}));
}

TEST_F(PerItemScreenTest, LosingTheExportRightHidesTheMenuAtOnce)
{
    publishRole("employee", {"item_reports_export", "reports_profitability"});
    Screen *screen = open();
    ASSERT_TRUE(all<CustomReportMovementLowerSection>().value(0)->header()->exportMenu());
    operatorWith({"reports_profitability"});
    // The section is looked up afresh on each try because it may be rebuilt when the rights
    // change. The size is checked before first(), which an empty list does not allow.
    ASSERT_EVENTUALLY(!screen->canExport() && all<CustomReportMovementLowerSection>().size() == 1 &&
                      !all<CustomReportMovementLowerSection>().first()->header()->exportMenu());
    // Calls the handler directly, past the hidden menu: the right is checked there as well.
    QCoro::connect(screen->_handleExport("pdf"), screen, [] {});
    turns();
    EXPECT_TRUE(exports.isEmpty());

    // Losing the report right too shows the denial in place of the report.
    operatorWith({}, "emp-3");
    ASSERT_EVENTUALLY(!screen->canView() && all<CustomReportMovementLowerSection>().isEmpty());
}

TEST_F(PerItemScreenTest, TheWarningOpensTheItemsWithoutCostAndDifferingNumbersReload)
{
    QList<std::pair<Dates, Dates>> asked;
    QList<ItemWithoutCostRowModel> fresh;
    // The list fresh stays empty, so the sheet's answer disagrees with the 2 items in the report's
    // summary.
    ItemsWithoutCostSheet::loader() = [&](Dates from, Dates to) {
        asked.append({from, to});
        return answer(fresh, false);
    };
    Screen *screen = open();
    QCoro::connect(screen->controller()->applyDateFilter(QDate(2025, 6, 1), QDate(2025, 6, 20)), screen, [] {});
    ASSERT_EVENTUALLY(itemLoads == 2 && find("missingCostWarning"));
    QTest::mouseClick(find("missingCostWarning"), Qt::LeftButton);
    ASSERT_EVENTUALLY(all<ItemsWithoutCostSheet>().size() == 1 && asked.size() == 1);
    // The sheet asks for the period the report is showing, not for all time.
    EXPECT_EQ(asked.at(0), (std::pair<Dates, Dates>{QDate(2025, 6, 1), QDate(2025, 6, 20)}));
    // The sheet found none of the two items the report counted: the report loads again.
    ASSERT_EVENTUALLY(itemLoads == 3);
    EXPECT_EQ(ranges.last(), asked.at(0));
}
