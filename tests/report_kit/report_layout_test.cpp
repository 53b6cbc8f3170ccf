/*
 * Checks the building blocks of the report pages in two ways. The plain tests call static sizing
 * and text rules with tables of inputs and show no window. The ReportPartsTest cases put real
 * widgets into the fixture's window, drive them by direct calls, clicks or menu actions, and read
 * back what they show. Callbacks append to local lists, so the order of the reports is checked
 * along with their values. Event turns run where a menu, a layout or a scroll position has to
 * settle first.
 */
#include "report_kit_fixture.h"

#include "views/reports/widgets/report_layout.h"
#include "views/reports/widgets/report_menus.h"

#include "core/utils/observable.h"
#include "core/widgets/pagination_bar.h"
#include "core/widgets/pos_compact_table.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

// The card count caps the columns: two cards at 1000 wide get two columns and one card at 500 gets
// one. With cards to spare the width decides: 599 gives 2, 999 gives 4 and 1200 gives 6.
TEST(ReportLayoutTest, GridColumnsFollowTheWindowWidth)
{
    struct Case {
        int count;
        double width;
        int columns;
    };
    for (const Case &c : QList<Case>{{7, 1200, 6}, {3, 700, 3}, {1, 500, 1}, {5, 500, 2}, {9, 999, 4}, {9, 599, 2}, {2, 1000, 2}})
        EXPECT_EQ(CustomExplinationGrid::columnsFor(c.width, c.count), c.columns) << c.count << " at " << c.width;
}

TEST(ReportLayoutTest, TableHeightAndPagerTotal)
{
    // The height does not scale evenly with the window: 400 still gives 260, while 1000 gives no
    // more than 600. The widget tests below rely on the 700 to 440 pair.
    for (const auto &[window, table] : QList<std::pair<double, int>>{{700, 440}, {400, 260}, {1000, 600}})
        EXPECT_EQ(CustomReportMovementLowerSection::tableHeightFor(window), table) << window;
    // One Args is filled step by step to show which source wins. With neither rows nor a total the
    // pager counts 1, three rows give 3, and an explicit total of 250 overrides those three rows.
    CustomReportMovementLowerSection::Args a;
    EXPECT_EQ(CustomReportMovementLowerSection::paginationTotal(a), 1);
    a.rows = TableRows(3);
    EXPECT_EQ(CustomReportMovementLowerSection::paginationTotal(a), 3);
    a.totalCount = 250;
    EXPECT_EQ(CustomReportMovementLowerSection::paginationTotal(a), 250);
}

TEST(ReportLayoutTest, ComparisonPercentText)
{
    LanguageScope english(AppLanguage::English);
    // One decimal is kept even for whole numbers (3 reads "3.0"), and a second one is not rounded
    // away (-4.25 stays as it is).
    for (const auto &[value, text] : QList<std::pair<double, QString>>{{0, "0.0"}, {12.5, "12.5"}, {3, "3.0"}, {-4.25, "-4.25"}})
        EXPECT_EQ(CustomLabeledContainer::percentText(value), text);
    EXPECT_EQ(CustomLabeledContainer::comparisonText(12.5), "12.5% compared to the previous month");
    // The language is read when the text is built, so the same call changes its wording here.
    // Turkish also moves the percent sign in front of the number.
    LanguageScope turkish(AppLanguage::Turkish);
    EXPECT_EQ(CustomLabeledContainer::comparisonText(12.5), "Önceki aya göre %12.5%");
}

class ReportPartsTest : public ReportKitTest {};

TEST_F(ReportPartsTest, ArrowsAskForTheNeighbouringPages)
{
    QList<int> asked;
    // At page 0 previous() must report nothing, so this widget adds just 1 to the list. Page 7
    // then adds 6 and 8. The widget at page 3 has no callback and must accept next() without one.
    auto *at0 = place(new ArrowsWidgets(0, [&asked](int i) { asked << i; }));
    at0->previous();
    at0->next();
    auto *at7 = place(new ArrowsWidgets(7, [&asked](int i) { asked << i; }));
    at7->previous();
    at7->next();
    place(new ArrowsWidgets(3, nullptr))->next();
    EXPECT_EQ(asked, (QList<int>{1, 6, 8}));
    auto *next = at0->findChild<QWidget *>("arrowNext")->findChild<CustomArrowContainer *>();
    EXPECT_EQ(next->background(), QColor::fromRgba(0xFF0277BF));
    EXPECT_EQ(next->iconName(), "arrow-left");
}

TEST_F(ReportPartsTest, LowerSectionPassesItsInputsOn)
{
    // The window height has to be set before the section is built, because the 440 expected below
    // is the table height for 700, not for the fixture's 720.
    showAt(1280, 700);
    CustomReportMovementLowerSection::Args a;
    a.title = "Returns";
    a.columns = {"A", "B"};
    a.selectedColumns = {"B"};
    a.rows = TableRows{{{{"label", "A"}, {"value", "1"}}, {{"label", "B"}, {"value", "2"}}}};
    a.showExport = true;
    auto *section = place(new CustomReportMovementLowerSection(a, &window));
    EXPECT_EQ(section->header()->args().title, "Returns");
    EXPECT_TRUE(section->header()->args().showFilter);
    EXPECT_EQ(section->table()->height(), 440);
    ASSERT_TRUE(section->pagination());
    EXPECT_EQ(section->pagination()->args().totalItems, 1);
    EXPECT_FALSE(section->findChild<QWidget *>("lowerSectionBar")); // neither search nor page size given

    QStringList sizes;
    // Giving the page size callback is enough to bring up the bar that was absent above. The rest
    // of the arguments are unchanged, so the bar depends on this one.
    a.onPageSizeChanged = [&sizes](const QString &s) { sizes << s; };
    auto *withSize = place(new CustomReportMovementLowerSection(a, &window));
    EXPECT_TRUE(withSize->findChild<QWidget *>("lowerSectionBar"));
}

TEST_F(ReportPartsTest, LowerSectionTableScrollsItsRowsInsideItsHeight)
{
    showAt(1280, 700);
    TableRows rows;
    for (int i = 0; i < 50; ++i)
        rows.append({{{"label", "A"}, {"value", QString::number(i)}}, {{"label", "B"}, {"value", "x"}}});
    // Scrolls to the end and asks whether the last row lies wholly inside the viewport. The height
    // check comes first because a view taller than its section could count the last row as visible
    // while the section cuts it off.
    const auto lastRowReachable = [this](CustomReportMovementLowerSection *section) {
        QTableView *view = section->table()->table()->view();
        EXPECT_LE(view->height(), section->table()->height());
        QScrollBar *bar = view->verticalScrollBar();
        bar->setValue(bar->maximum());
        turns();
        const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
        return view->viewport()->rect().contains(view->visualRect(last));
    };
    CustomReportMovementLowerSection::Args a;
    a.columns = {"A", "B"};
    a.hideSelection = true;
    a.rows = rows;
    EXPECT_TRUE(lastRowReachable(place(new CustomReportMovementLowerSection(a, &window))));
    // The row list is cleared so that the source is the sole supply. It hands out rows by index,
    // and its count of 50 must reach the pager as well.
    a.rows.reset();
    a.rowSource = TableRowSource{int(rows.size()), [rows](int i) { return rows.at(i); }};
    auto *fromSource = place(new CustomReportMovementLowerSection(a, &window));
    EXPECT_EQ(fromSource->pagination()->args().totalItems, 50);
    EXPECT_TRUE(lastRowReachable(fromSource));
}

TEST_F(ReportPartsTest, SortButtonMarksAnOrderAwayFromTheFirst)
{
    enum class Order { name, qtyHigh, expiry };
    const QList<Order> orders{Order::name, Order::qtyHigh, Order::expiry};
    const auto label = [](const Order &o) { return o == Order::name ? QString("Name") : o == Order::qtyHigh ? QString("Quantity") : QString("Expiry"); };
    QList<Order> chosen;
    // Builds a button for the given current order. The dot and the red icon depend on whether that
    // order is the first of the list, here Order::name.
    auto make = [&](Order current) {
        return place(new ReportSortMenuButton<Order>(orders, current, label, [&chosen](const Order &o) { chosen << o; }));
    };
    auto *plain = make(Order::name);
    EXPECT_FALSE(plain->hasDot());
    EXPECT_EQ(plain->iconColor(), QColor::fromRgba(0xFF0277BF));
    EXPECT_EQ(plain->toolTip(), "Sort: Name");
    auto *changed = make(Order::expiry);
    EXPECT_TRUE(changed->hasDot());
    EXPECT_EQ(changed->iconColor(), QColor::fromRgba(0xFFEF4444));
    // Exactly one entry is checked and bold; choosing the current order reports it too.
    int marked = 0;
    for (QAction *a : changed->sortMenu()->actions())
        marked += a->isChecked() && a->font().bold();
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(changed->sortMenu()->actions().at(2)->isChecked());
    // The entries follow the list of orders: index 2 is the current expiry and index 0 is the
    // name, which gives the two reports in that sequence.
    changed->sortMenu()->actions().at(2)->trigger();
    changed->sortMenu()->actions().at(0)->trigger();
    EXPECT_EQ(chosen, (QList<Order>{Order::expiry, Order::name}));
}

TEST_F(ReportPartsTest, FilterButtonFollowsItsOptionsWithTheMenuOpen)
{
    Observable<bool> expired(false), low(false);
    QList<ReportFilterOption> options{
        {"Expired", [&expired] { return expired.get(); }, [&expired](bool on) { expired.set(on); }},
        {"Low stock", [&low] { return low.get(); }, [&low](bool on) { low.set(on); }},
    };
    // The observables are passed beside the options because the getters only answer when asked.
    // Their change signals are what lets the button and the open menu follow a value set
    // elsewhere.
    auto *button = place(new ReportFilterMenuButton(options, {&expired, &low}));
    EXPECT_FALSE(button->isActive());
    EXPECT_FALSE(button->hasDot());
    EXPECT_EQ(button->toolTip(), "Filter");
    button->openMenu();
    turns();
    button->box(0)->click();
    EXPECT_TRUE(expired.get());
    EXPECT_TRUE(button->hasDot());
    EXPECT_TRUE(button->filterMenu()->isVisible()); // the menu stays open
    low.set(true); // the controller changes under the menu
    EXPECT_TRUE(button->box(1)->isChecked());
    // This click turns expired off again, but low is still on, so the dot has to stay. It goes
    // once low is cleared as well.
    button->box(0)->click();
    EXPECT_TRUE(button->hasDot());
    low.set(false);
    EXPECT_FALSE(button->hasDot());
    EXPECT_FALSE(button->box(1)->isChecked());
    button->filterMenu()->close();
}

TEST_F(ReportPartsTest, SectionHeaderHeights)
{
    auto *bare = place(new ReportSectionHeader("Stock"));
    auto *title = bare->findChild<QLabel *>("reportSectionTitle");
    turns();
    // Without actions the header is the title's own height plus 12. With an action the row is at
    // least 60 high, so the hint below reaches 72 or more.
    EXPECT_EQ(bare->sizeHint().height(), title->sizeHint().height() + 12);
    EXPECT_EQ(title->font().pixelSize(), 16);
    EXPECT_TRUE(title->font().bold());
    auto *withAction = place(new ReportSectionHeader("Stock", {new QLabel("x")}));
    EXPECT_GE(withAction->sizeHint().height(), 60 + 12);
}

TEST_F(ReportPartsTest, GridAndRowDrawTheirCards)
{
    const QList<Report> items{{std::nullopt, "Invoices", std::nullopt, 12.5, "12"}, {std::nullopt, "Net", std::nullopt, std::nullopt, std::nullopt}};
    // The second argument switches the comparison lines. With false there are none, although
    // Invoices carries 12.5; with true, as in the row below, both cards have a line, even Net,
    // which has no percentage.
    auto *grid = place(new CustomExplinationGrid(items, false));
    EXPECT_EQ(grid->columns(), 2);
    EXPECT_EQ(grid->findChildren<CustomLabeledContainer *>().size(), 2);
    EXPECT_TRUE(grid->findChildren<QLabel *>("kpiComparison").isEmpty());
    auto *row = place(new ReportsRowWidget(items, true));
    const auto lines = row->findChildren<QLabel *>("kpiComparison");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]->text(), "12.5% compared to the previous month");
    EXPECT_TRUE(place(new CustomExplinationGrid({}, false))->findChildren<CustomLabeledContainer *>().isEmpty());
}

TEST_F(ReportPartsTest, AFigureWithANoteSaysWhatItCountsInItsTooltip)
{
    const QList<Report> items{{std::nullopt, "Net Sales", std::nullopt, std::nullopt, "10", "Lines less discounts"},
                              {std::nullopt, "Invoices", std::nullopt, std::nullopt, "3"}};
    const auto cards = place(new CustomExplinationGrid(items, false))->findChildren<CustomLabeledContainer *>();
    ASSERT_EQ(cards.size(), 2);
    QStringList tips;
    for (const CustomLabeledContainer *card : cards)
        tips << card->toolTip();
    // Sorting frees the check from the order in which the cards are found. The empty tooltip of
    // the card without a note comes first.
    tips.sort();
    EXPECT_EQ(tips, (QStringList{"", "Lines less discounts"}));
}

} // namespace
