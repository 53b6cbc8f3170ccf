// The day, employee and invoice sheets and the breakdown sections.
#include "profit_fixture.h"

#include "views/reports/widgets/profit_breakdown_sections.h"
#include "views/reports/widgets/profit_sheets.h"
#include "views/reports/widgets/profit_view_parts.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

using Steps = std::vector<std::string>;
// The kind's sign as stepText() yields it in UTF-8. Negative values in the same strings still use
// the ASCII hyphen, so an expected step can hold both characters.
const std::string kMinus = "\u2212";

TEST(ProfitSheetSteps, DayExcludedCaseAndZeroSales)
{
    // These tests run without the window fixture, so each sets the language that its expected
    // labels are written in.
    LanguageScope english{AppLanguage::English};
    DailyProfitRow day;
    day.key = QStringLiteral("2024-07-06");
    // Sales without a known cost are the gap between these two values. At 0.006 the list gains the
    // excluded step and the known-cost subtotal, 6 steps in all; at 0.005 both go and 4 remain.
    day.salesValue = 100.006;
    day.knownCostSales = 100;
    day.costOfGoods = 60;
    EXPECT_EQ(DayProfitSheet::steps(day).size(), 6u) << "0.006 shows the excluded step and its subtotal";
    day.salesValue = 100.005;
    EXPECT_EQ(DayProfitSheet::steps(day).size(), 4u);

    // A day without sales that still has costs: 0 - 0 = 0 gross, then 0 - 5 - 20 = -25. The
    // inventory and cash adjustments are zero and get no step, while sales and cost of goods are
    // listed even at zero.
    DailyProfitRow quiet;
    quiet.customerPaymentDiscount = 5;
    quiet.expensesShare = 20;
    EXPECT_EQ(stepTexts(DayProfitSheet::steps(quiet)),
              (Steps{"|Sales Value|0.00", kMinus + "|Cost of Goods Sold|0.00", "=|Gross Profit|0.00",
                     kMinus + "|Payment Customer Discount|5.00", kMinus + "|Expenses share|20.00", "=|Final Net Profit|-25.00"}));
    // There are no sales to divide by, so the margin is a dash, and the badge is red.
    const ProfitSheetBadge::Look badge = DayProfitSheet::badge(quiet);
    EXPECT_EQ(badge.label, QStringLiteral(u"—"));
    EXPECT_EQ(badge.color, profitRed());

    DailyProfitRow adjusted;
    // The two adjustments cancel out, yet each keeps its own step with its own sign, so the reader
    // sees both movements.
    adjusted.inventoryAdjustment = -40;
    adjusted.cashOverShort = 40;
    const Steps steps = stepTexts(DayProfitSheet::steps(adjusted));
    // Indexes 0 to 2 are sales, cost of goods and gross profit; nothing is excluded here, as sales
    // and known-cost sales are both zero.
    EXPECT_EQ(steps[3], kMinus + "|Net Adjustment from Inventory|40.00");
    EXPECT_EQ(steps[4], "+|Cash Over / Short|40.00");
}

TEST(ProfitSheetSteps, EmployeeStepsTitleAndSubtitle)
{
    LanguageScope english{AppLanguage::English};
    // The id and name stay empty, which stands for sales made without an employee. The amounts run
    // 200 - 50 = 150, 150 - 90 = 60 and 60 - 10 = 50.
    EmployeeProfitRow row;
    row.invoiceCount = 0;
    row.sales = 200;
    row.knownCostSales = 150;
    row.costOfGoods = 90;
    row.discount = 10;
    EXPECT_EQ(stepTexts(EmployeeProfitSheet::steps(row)),
              (Steps{"|Sales Value|200.00", kMinus + "|Sales with no cost counted (excluded)|50.00", "=|Sales with a known cost|150.00",
                     kMinus + "|Cost of Goods Sold|90.00", "=|Gross Profit|60.00", "=|Profit from invoices|60.00",
                     kMinus + "|Sales Discount|10.00", "=|Profit after the sales discount|50.00"}));
    // The last figure leaves expenses out, and the hint says so next to it.
    EXPECT_EQ(EmployeeProfitSheet::steps(row).last().hint, QStringLiteral("before expenses"));
    EXPECT_EQ(EmployeeProfitSheet::title(row), QStringLiteral("Sales with no employee"));
    // With 0 invoices the average is given as 0.00 instead of being divided by zero. Without a
    // period the subtitle starts at the invoice count, with no stray separator in front.
    EXPECT_EQ(EmployeeProfitSheet::subtitle(row, std::nullopt),
              QStringLiteral(u"Total Invoices: 0  ·  Average profit per invoice: 0.00"));
    EXPECT_EQ(EmployeeProfitSheet::subtitle(row, QStringLiteral("2024-07-01 – 2024-07-31")),
              QStringLiteral(u"2024-07-01 – 2024-07-31  ·  Total Invoices: 0  ·  Average profit per invoice: 0.00"));
}

TEST(ProfitSheetSteps, InvoiceStepsSubtitleAndQuantities)
{
    LanguageScope english{AppLanguage::English};
    // On a return all amounts are negative and the same arithmetic applies: -120 - (-100) = -20
    // excluded, and -100 - (-70) = -30 profit. The excluded step thus has to appear for a gap
    // below zero as well.
    InvoiceProfitRow invoice;
    invoice.id = QStringLiteral("abcdefgh");
    invoice.isReturn = true;
    invoice.salePrice = -120;
    invoice.knownCostSales = -100;
    invoice.purchaseCost = -70;
    const Steps steps = stepTexts(InvoiceProfitSheet::steps(invoice));
    // The deductions keep their subtract kind although their values are negative, so the minus
    // sign and "-20.00" stand side by side. They do not go through the sign change of
    // signedProfitStep().
    EXPECT_EQ(steps, (Steps{"|Sale Price|-120.00", kMinus + "|Sales with no cost counted (excluded)|-20.00",
                            "=|Sales with a known cost|-100.00", kMinus + "|Purchase cost|-70.00", "=|Gross Profit|-30.00",
                            "=|Invoice profit|-30.00"}));
    // Index 1 is the excluded step, which carries an explanation.
    EXPECT_TRUE(InvoiceProfitSheet::steps(invoice)[1].hint.has_value());
    EXPECT_FALSE(InvoiceProfitSheet::subtitle(invoice).has_value()) << "no date, party or employee";
    // Eight characters are kept whole; the sheet test further down shows a longer id cut to its
    // first eight.
    EXPECT_EQ(invoice.shortId(), QStringLiteral("abcdefgh"));
    // Filling in date, customer and employee turns the missing subtitle into one that joins all
    // three.
    invoice.at = QDateTime(QDate(2024, 7, 6), QTime(9, 5));
    invoice.customerName = QStringLiteral("Walk-in");
    invoice.employeeName = QStringLiteral("Lina");
    EXPECT_EQ(InvoiceProfitSheet::subtitle(invoice), QStringLiteral(u"2024-07-06  09:05  ·  Walk-in  ·  Employee: Lina"));
    // The tile's line is shorter than the sheet's: time and customer, without the date or the
    // employee.
    EXPECT_EQ(InvoiceProfitTile::detailLine(invoice, false), QStringLiteral(u"09:05  ·  Walk-in"));

    // Whole quantities have no decimals, others have two, and the sign is kept.
    EXPECT_EQ(_formatQuantity(2), QStringLiteral("2"));
    EXPECT_EQ(_formatQuantity(2.5), QStringLiteral("2.50"));
    EXPECT_EQ(_formatQuantity(-1), QStringLiteral("-1"));
}

class ProfitSheetViewTest : public ProfitViewTest {};

TEST_F(ProfitSheetViewTest, PartlyPricedLineShowsTheExcludedBadgeAndItsProfit)
{
    InvoiceProfitRow invoice;
    invoice.id = QStringLiteral("inv-1");
    InvoiceProfitLine line;
    line.productName = QStringLiteral("Panadol");
    line.qty = 2;
    line.salePrice = 100;
    line.purchaseCost = 30;
    // Half of the line has a known cost, so half of the 100 counts: 50 - 30 = 20 profit. The sale
    // price is still shown in full, and the cost is not halved.
    line.pricedShare = 0.5;
    invoice.lines = {line};
    auto *card = place(new _InvoiceLinesCard(invoice));
    auto *tile = card->findChild<_InvoiceLineTile *>();
    ASSERT_NE(tile, nullptr);
    // A margin would mislead while part of the line is left out, so the excluded badge takes the
    // chip's place.
    EXPECT_EQ(tile->findChild<ProfitMarginChip *>(), nullptr);
    auto *badge = tile->findChild<ProfitSheetBadge *>();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QStringLiteral("Sales with no cost counted (excluded)"));
    auto *figures = tile->findChild<ProfitFigurePairs *>();
    ASSERT_NE(figures, nullptr);
    // The order is quantity, sale price, cost, profit, which makes index 3 in the colour check the
    // profit.
    EXPECT_EQ(figures->values(), (QStringList{QStringLiteral("2"), QStringLiteral("100.00"), QStringLiteral("30.00"), QStringLiteral("20.00")}));
    EXPECT_EQ(figures->valueColor(3), profitGreen());
}

TEST_F(ProfitSheetViewTest, FigurePairsWrapWholePairsWhenNarrow)
{
    // An invalid QColor asks for the default text colour, as the check on pair 0 confirms.
    ProfitFigurePairs pairs({{QStringLiteral("Sale price"), QStringLiteral("100"), QColor()},
                             {QStringLiteral("Cost"), QStringLiteral("30"), QColor()},
                             {QStringLiteral("Profit"), QStringLiteral("70"), profitGreen()}});
    // The preferred size puts all pairs side by side, so its height is that of a single line.
    const int oneLine = pairs.sizeHint().height();
    EXPECT_EQ(pairs.heightForWidth(pairs.sizeHint().width()), oneLine) << "all pairs on one line";
    // The minimum width fits just the widest pair, so three pairs take three lines and exceed
    // twice the height of one.
    EXPECT_GT(pairs.heightForWidth(pairs.minimumSizeHint().width()), 2 * oneLine) << "a pair a line at the widest pair's width";
    EXPECT_EQ(pairs.valueColor(0), profitMainText());
    EXPECT_EQ(pairs.valueColor(2), profitGreen());
}

TEST_F(ProfitSheetViewTest, AReturnCarriesItsBadgeInTheSheetWithAnIconAndInTheTileWithout)
{
    InvoiceProfitRow ret;
    // Sixteen characters, so both the sheet's title and the tile's number have to shorten it to
    // "01234567".
    ret.id = QStringLiteral("0123456789abcdef");
    ret.isReturn = true;
    ret.salePrice = -50;
    ret.knownCostSales = -50;
    ret.purchaseCost = -30;
    auto *sheet = place(InvoiceProfitSheet::build(ret, true));
    EXPECT_EQ(labelText(sheet, QStringLiteral("profitSheetTitle")), QStringLiteral("Invoice #01234567"));
    auto *badge = sheet->findChild<ProfitSheetBadge *>();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QStringLiteral("Return"));
    EXPECT_TRUE(badge->hasIcon());
    auto *tile = place(new InvoiceProfitTile(ret, true));
    EXPECT_EQ(labelText(tile, QStringLiteral("invoiceNumber")), QStringLiteral("#01234567"));
    ASSERT_NE(tile->findChild<ProfitSheetBadge *>(), nullptr);
    EXPECT_FALSE(tile->findChild<ProfitSheetBadge *>()->hasIcon());
    // The label is left out altogether when there is nothing to say, so it takes no space in the
    // tile.
    EXPECT_EQ(tile->findChild<QLabel *>(QStringLiteral("invoiceDetail")), nullptr) << "no date, party or employee";
}

TEST_F(ProfitSheetViewTest, InvoiceListBuildsTilesAsTheyScrollIn)
{
    QList<InvoiceProfitRow> invoices;
    // Far more invoices than fit on the screen, so building them all at once would be plain from
    // the count.
    for (int i = 0; i < 2000; ++i) {
        InvoiceProfitRow row;
        row.id = QStringLiteral("inv-%1").arg(i);
        row.salePrice = 10;
        invoices << row;
    }
    auto *shell = place(DayProfitSheet::build(DailyProfitRow{QStringLiteral("2024-07"), 2000}, invoices, true));
    // A few event turns let the layout settle and the first tiles be built before they are
    // counted.
    turns(5);
    auto *list = shell->findChild<InvoiceProfitList *>();
    ASSERT_NE(list, nullptr);
    // The number shown covers all invoices, however few tiles exist so far.
    EXPECT_EQ(labelText(list, QStringLiteral("listCount")), QStringLiteral("2000"));
    const int first = list->builtCount();
    // The bound is loose on purpose: how many tiles fit depends on font and style, and 300 is
    // still far below 2000.
    EXPECT_LT(first, 300) << "only the tiles near the visible part are built";
    QScrollBar *bar = shell->findChild<QScrollArea *>()->verticalScrollBar();
    // Moving the bar is what makes further tiles due; the list builds them later, hence the wait.
    bar->setValue(bar->maximum());
    ASSERT_EVENTUALLY(list->builtCount() > first);
}

TEST_F(ProfitSheetViewTest, InvoiceListScrolledToItsEndBuildsEveryTileOnce)
{
    QList<InvoiceProfitRow> invoices;
    // Seven more than ten full chunks, so the last chunk is a partial one and a slip in handling
    // the remainder would show.
    for (int i = 0; i < 10 * InvoiceProfitList::kChunk + 7; ++i) {
        InvoiceProfitRow row;
        // Padded to four digits, so the first invoice is "inv-0000".
        row.id = QStringLiteral("inv-%1").arg(i, 4, 10, QLatin1Char('0'));
        row.salePrice = 10;
        invoices << row;
    }
    auto *shell = place(DayProfitSheet::build(DailyProfitRow{QStringLiteral("2024-07"), int(invoices.size())}, invoices, true));
    turns(5);
    auto *list = shell->findChild<InvoiceProfitList *>();
    QScrollBar *bar = shell->findChild<QScrollArea *>()->verticalScrollBar();
    // Building tiles can move the end further down, so the bar is pushed to its current maximum
    // again on each poll; a single jump could stop at the old end. The extra parentheses keep the
    // comma inside one macro argument.
    ASSERT_EVENTUALLY((bar->setValue(bar->maximum()), list->builtCount() == list->invoiceCount()));
    const auto tiles = list->findChildren<InvoiceProfitTile *>();
    ASSERT_EQ(tiles.size(), invoices.size());
    QStringList numbers;
    for (const InvoiceProfitTile *tile : tiles)
        numbers << tile->row().id;
    EXPECT_EQ(numbers.first(), QStringLiteral("inv-0000"));
    EXPECT_EQ(numbers.last(), invoices.last().id);
    // A set drops repeats, so a tile built twice would leave fewer ids than invoices.
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), invoices.size()) << "no tile built twice";
    // Positions are read next, so any layout work still pending has to run first.
    turns(5);
    QList<int> tops;
    // Measured from the list itself, so the figures compare even if tiles sit inside nested
    // containers.
    for (const InvoiceProfitTile *tile : tiles)
        tops << tile->mapTo(list, QPoint(0, 0)).y();
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << "the tiles stand in the invoices' order";
}

TEST_F(ProfitSheetViewTest, InvoiceTilesFarFromViewAreHiddenWithTheirPlaceKept)
{
    QList<InvoiceProfitRow> invoices;
    // Twenty chunks put the first and last tiles far enough apart that they cannot both be near
    // the view.
    for (int i = 0; i < 20 * InvoiceProfitList::kChunk; ++i) {
        InvoiceProfitRow row;
        row.id = QStringLiteral("inv-%1").arg(i, 4, 10, QLatin1Char('0'));
        row.salePrice = 10;
        invoices << row;
    }
    auto *shell = place(DayProfitSheet::build(DailyProfitRow{QStringLiteral("2024-07"), int(invoices.size())}, invoices, true));
    turns(5);
    auto *list = shell->findChild<InvoiceProfitList *>();
    QScrollBar *bar = shell->findChild<QScrollArea *>()->verticalScrollBar();
    // Also waits for the bar to rest at its maximum. The last tiles may lengthen the list after
    // the jump, which would leave the view short of the end.
    ASSERT_EVENTUALLY((bar->setValue(bar->maximum()), list->builtCount() == list->invoiceCount() && bar->value() == bar->maximum()));
    turns(5);
    const auto tiles = list->findChildren<InvoiceProfitTile *>();
    // All tiles still exist at this point, so what follows concerns hiding and not removal.
    ASSERT_EQ(tiles.size(), invoices.size());
    EXPECT_FALSE(tiles.first()->isVisible()) << "the first tiles are far above the view";
    EXPECT_TRUE(tiles.last()->isVisible());
    // Range and position are taken while the first tiles are hidden. If hiding gave up their
    // space, the list would shrink and the scroll position would jump, and both values would
    // differ once the view is back at the top.
    const int range = bar->maximum();
    const QPoint lastAt = tiles.last()->mapTo(list, QPoint(0, 0));

    // Back at the top the first tiles show again, every tile where it was.
    bar->setValue(0);
    // Showing and hiding follow the scroll with a delay, so the loop gets to run before the
    // checks.
    turns(5);
    EXPECT_TRUE(tiles.first()->isVisible());
    EXPECT_FALSE(tiles.last()->isVisible());
    EXPECT_EQ(bar->maximum(), range);
    EXPECT_EQ(tiles.last()->mapTo(list, QPoint(0, 0)), lastAt);
}

TEST_F(ProfitSheetViewTest, EmptyInvoiceListSaysSo)
{
    auto *list = place(new InvoiceProfitList({}, true));
    EXPECT_EQ(labelText(list, QStringLiteral("invoiceListEmpty")), QStringLiteral("No invoices in this period"));
}

// Each day carries an expenses share, and a sold day also has one invoice of 50 with a cost of 20.
// The unsold days test that expenses alone do not put a day in the list.
DailyProfitRow dayRow(int day, bool sold)
{
    DailyProfitRow row;
    row.key = QStringLiteral("2024-07-%1").arg(day, 2, 10, QLatin1Char('0'));
    row.expensesShare = 3;
    if (sold) {
        row.invoiceCount = 1;
        row.salesValue = 50;
        row.knownCostSales = 50;
        row.costOfGoods = 20;
    }
    return row;
}

TEST_F(ProfitSheetViewTest, DailySectionListsActiveDaysNewestFirstWithSeeMore)
{
    struct Case {
        int days, sold;
        int rows;
        const char *button;
        const char *trailing;
    };
    // The limit is 10 rows. With 12 active days out of 31, 10 are shown, 2 wait behind the button,
    // and the trailing text gives active against all days. Exactly 10 needs no button, and 11 is
    // the smallest number that does. Without inactive days there is no trailing text.
    const Case cases[] = {
        {31, 12, 10, "See More (2)", "12/31"},
        {10, 10, 10, "", ""},
        {11, 11, 10, "See More (1)", ""},
    };
    for (const Case &c : cases) {
        ProfitBreakdownData bundle;
        // Days are added oldest first, so the newest-first order has to come from the section.
        for (int d = 1; d <= c.days; ++d)
            bundle.days << dayRow(d, d <= c.sold);
        auto *section = place(new DailyProfitSection(bundle, 10));
        EXPECT_EQ(section->findChildren<QWidget *>(QStringLiteral("dayRow")).size(), c.rows) << c.days;
        auto *toggle = section->findChild<QPushButton *>(QStringLiteral("dailySectionToggle"));
        EXPECT_EQ(toggle ? toggle->text() : QString(), QString::fromUtf8(c.button));
        // Tests the first character: an empty string here means that the label must not exist.
        EXPECT_EQ(labelText(section, QStringLiteral("cardTrailing")),
                  *c.trailing ? QString::fromUtf8(c.trailing) : QStringLiteral("<none>"));
        // The sold days are 1 to c.sold, so the newest active one is day c.sold, for example
        // 2024-07-12 in the first case, although the data runs on to the 31st.
        EXPECT_EQ(labelText(section->findChild<QWidget *>(QStringLiteral("dayRow")), QStringLiteral("rowTitle")),
                  dayRow(c.sold, true).key)
            << "newest first";
        if (toggle) {
            // Kept to compare the pointer after the click: the list must grow by adding rows, not
            // by building the shown ones again.
            QWidget *newest = section->findChild<QWidget *>(QStringLiteral("dayRow"));
            toggle->click();
            EXPECT_EQ(section->findChildren<QWidget *>(QStringLiteral("dayRow")).size(), c.sold);
            // Looked up again by name after each click, so the test does not depend on the section
            // keeping the same button object.
            EXPECT_EQ(section->findChild<QPushButton *>(QStringLiteral("dailySectionToggle"))->text(), QStringLiteral("See Less"));
            EXPECT_EQ(section->findChild<QWidget *>(QStringLiteral("dayRow")), newest) << "the rows shown stay";
            section->findChild<QPushButton *>(QStringLiteral("dailySectionToggle"))->click();
            // Counted with no event turn after the click, so the surplus rows must be gone from
            // the section by the time the click returns.
            const auto rows = section->findChildren<QWidget *>(QStringLiteral("dayRow"));
            EXPECT_EQ(rows.size(), c.rows);
            // The oldest row left is 12 - 10 + 1 = day 3 in the first case and 11 - 10 + 1 = day 2
            // in the last.
            EXPECT_EQ(labelText(rows.last(), QStringLiteral("rowTitle")), dayRow(c.sold - c.rows + 1, true).key) << "See Less keeps the newest";
            EXPECT_EQ(section->findChild<QPushButton *>(QStringLiteral("dailySectionToggle"))->text(), QString::fromUtf8(c.button));
        }
        delete section;
    }
}

TEST(ProfitSections, ActiveDayRule)
{
    // Expenses are spread over days whether or not anything happened, so they do not make a day
    // active; a supplier payment discount does, even without a sale.
    DailyProfitRow expensesOnly;
    expensesOnly.expensesShare = 10;
    DailyProfitRow supplierPayment;
    supplierPayment.supplierPaymentDiscount = 4;
    EXPECT_FALSE(DailyProfitSection::isActive(expensesOnly));
    EXPECT_TRUE(DailyProfitSection::isActive(supplierPayment));
}

TEST_F(ProfitSheetViewTest, EmployeeSectionShowsTheFirstRowsAndOpensTheSheet)
{
    // Above the limit of 8, exactly at it, and empty.
    for (int count : {11, 8, 0}) {
        ProfitBreakdownData bundle;
        // The first row has neither id nor name and must get the title for sales without an
        // employee. It is also the row clicked below.
        for (int i = 0; i < count; ++i)
            bundle.employees << EmployeeProfitRow{i == 0 ? QString() : QStringLiteral("e%1").arg(i),
                                                  i == 0 ? QString() : QStringLiteral("Employee %1").arg(i), 1, 10, 10, 5, 0};
        auto *section = place(new EmployeeProfitSection(bundle, QStringLiteral("July"), 8));
        const auto rows = section->findChildren<QWidget *>(QStringLiteral("employeeRow"));
        EXPECT_EQ(rows.size(), std::min(count, 8));
        // The trailing text gives shown against total, and appears when rows were left out.
        EXPECT_EQ(labelText(section, QStringLiteral("cardTrailing")), count == 11 ? QStringLiteral("8/11") : QStringLiteral("<none>"));
        if (count == 0) {
            EXPECT_EQ(labelText(section, QStringLiteral("profitEmptyRow")), QStringLiteral("No invoices in this period"));
        } else {
            EXPECT_EQ(labelText(rows.first(), QStringLiteral("rowTitle")), QStringLiteral("Sales with no employee"));
            QTest::mouseClick(rows.first(), Qt::LeftButton);
            // The sheet opens from an asynchronous task, so it may not be there when the click
            // returns.
            ASSERT_EVENTUALLY(ModalLayer::topmost(&window) != nullptr);
            auto *sheet = ModalLayer::topmost(&window)->findChild<ProfitSheetShell *>(QStringLiteral("employeeProfitSheet"));
            ASSERT_NE(sheet, nullptr);
            // The period given to the section has to reach the sheet, where it opens the subtitle.
            EXPECT_TRUE(labelText(sheet, QStringLiteral("profitSheetSubtitle")).startsWith(QStringLiteral("July")));
            ModalLayer::topmost(&window)->finish();
            // The old layer must be gone before the next count, or the wait for a new one would be
            // met at once by this one.
            ASSERT_EVENTUALLY(ModalLayer::topmost(&window) == nullptr);
        }
        delete section;
    }
}

} // namespace
