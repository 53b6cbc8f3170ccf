// The general employee report screen and the employee details sheet: axis and label helpers, the
// share slices, the cards, search, comparison, columns, export and the sheet's sections and trend.

#include "party_screen_fixture.h"

#include "bindings/registry.h"
#include "controllers/reports/general_employee_report_controller.h"
#include "core/helper/currency_helper.h"
#include "core/routers/app_navigator.h"
#include "core/session/session_context.h"
#include "core/widgets/my_text_field.h"
#include "services/terminal/terminal_operator_state.h"
#include "support/await_task.h"
#include "support/held_answers.h"
#include "core/widgets/app_snack_bar.h"
#include "views/reports/screens/account_statement/account_statement_screen.h"
#include "views/reports/screens/employess_reports/employee_card_grid.h"
#include "views/reports/screens/employess_reports/employee_details_sheet.h"
#include "views/reports/screens/employess_reports/general_employee_report_screen.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/widgets/profit_derivation.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStackedWidget>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

// Handed to the sheet's sections and the screen's column list, whose labels the tests compare as
// English text.
constexpr AppLanguage kEn = AppLanguage::English;
using Day = GeneralEmployeeReportController::Day;
using Screen = GeneralEmployeeReportScreen;

GeneralEmployeeReportModel employee(const QString &id, const QString &name, double net)
{
    GeneralEmployeeReportModel m;
    m.employeeId = id;
    m.employeeName = name;
    // Net and gross get the same figure; a test that needs them apart sets totalPurchases
    // afterwards, as the returns rate is taken from that field.
    m.totalSales = net;
    m.totalPurchases = net;
    m.isActive = true;
    m.email = id + "@x.test";
    m.phone1 = "059" + id;
    return m;
}

// Turns plain figures into chart points named E0, E1 and so on, in the order given. Nothing is
// sorted here, so the caller passes them largest first when that matters.
QList<EmployeeSalesPoint> points(const QList<double> &sales)
{
    QList<EmployeeSalesPoint> out;
    for (int i = 0; i < sales.size(); ++i)
        out.append({QString("E%1").arg(i), sales.at(i)});
    return out;
}

} // namespace

TEST(EmployeeReportParts, AxisTopsLabelsAndTitles)
{
    // Zero and below fall back to 10, so an empty chart still has a height. The other pairs fit
    // rounding up to half of the leading power of ten: 96 goes to 100 in steps of 5 and 1234 to
    // 1500 in steps of 500, while 95 and 7 already sit on a step. For 0.3 the step is no finer
    // than 0.5.
    const QList<std::pair<double, double>> tops{{0, 10}, {-5, 10}, {95, 95}, {96, 100}, {1234, 1500}, {7, 7}, {0.3, 0.5}};
    for (const auto &[x, top] : tops)
        EXPECT_DOUBLE_EQ(Screen::_niceMaxY(x), top) << x;
    // Numbers below a thousand stay as they are, thousands take "k" and millions "M". The sign
    // survives the shortening, as -1500 shows.
    const QList<std::pair<double, QString>> labels{
        {950, "950"}, {1500, "1.5k"}, {25000, "25k"}, {2500000, "2.5M"}, {-1500, "-1.5k"}, {12000000, "12M"}};
    for (const auto &[v, text] : labels)
        EXPECT_EQ(Screen::_compact(v), text) << v;
    // Eight characters are the limit: a longer name keeps its first eight and gains an ellipsis,
    // and a name of exactly eight is left whole.
    EXPECT_EQ(Screen::_barTitle("Abdulrahman"), "Abdulrah…");
    EXPECT_EQ(Screen::_barTitle("12345678"), "12345678");
    EXPECT_EQ(Screen::_topPerformerText(std::nullopt), "-");

    // The label is the month without its leading zero, then the last two digits of the year. A key
    // without a dash comes back unchanged, a month that is no number counts as 0, and a year of
    // one digit is used as it is.
    const QList<std::pair<QString, QString>> months{{"2024-03", "3/24"}, {"2024-12", "12/24"}, {"2024", "2024"}, {"2024-xx", "0/24"}, {"7-05", "5/7"}};
    for (const auto &[key, label] : months)
        EXPECT_EQ(EmployeeDetailsSheet::_monthLabel(key), label) << key.toStdString();
}

TEST(EmployeeReportParts, ShareSlicesAddOtherOnlyAboveACent)
{
    // "Other" is compared as English text below, so the language is held for the whole test.
    LanguageScope english{AppLanguage::English};
    // Seven sellers: the six shown and a rest of 5 → "Other".
    QList<_DonutSlice> s = Screen::_shareSlices(points({40, 30, 10, 5, 5, 5}), 100, false);
    // The six sellers add up to 95 of the 100, and the missing 5 becomes the seventh slice. This
    // is an ASSERT because last() and first() below need a filled list.
    ASSERT_EQ(s.size(), 7);
    EXPECT_EQ(s.last().label, "Other");
    EXPECT_DOUBLE_EQ(s.last().value, 5);
    EXPECT_EQ(s.last().color, QColor(0x75, 0x75, 0x75));
    // A percent is the seller's figure over the total handed in, here 40 of 100, not over the sum
    // of the points.
    EXPECT_DOUBLE_EQ(s.first().percent, 40);
    EXPECT_EQ(s.first().color, QColor(0x02, 0x77, 0xBF));
    // A rest of exactly 0.01 gives none.
    EXPECT_EQ(Screen::_shareSlices(points({50, 49.99}), 100, false).size(), 2);
    // Nothing over a total of 0 or below.
    EXPECT_TRUE(Screen::_shareSlices(points({10}), 0, false).isEmpty());
    EXPECT_TRUE(Screen::_shareSlices(points({10}), -5, false).isEmpty());
    // Negative sellers lower the total: the percents pass 100 and no "Other" shows.
    s = Screen::_shareSlices(points({80, 40}), 100, true);
    // The rest is 100 - 120 = -20, which is below the one-cent limit, so the list holds just the
    // two sellers.
    ASSERT_EQ(s.size(), 2);
    EXPECT_DOUBLE_EQ(s.at(0).percent + s.at(1).percent, 120);
}

TEST(EmployeeReportParts, NetSalesChartScrollsAboveSixBars)
{
    // Six bars are the most that stand without scrolling; the seventh one below tips the chart
    // over.
    EXPECT_FALSE(Screen::_netSalesChartArgs(points({1, 2, 3, 4, 5, 6})).scrollable);
    const CustomBarChart::Args seven = Screen::_netSalesChartArgs(points({1, 2, 3, 4, 5, 6, 96}));
    EXPECT_TRUE(seven.scrollable);
    // The tallest bar is 96, and the axis top is the rounded value that _niceMaxY gives for it.
    EXPECT_DOUBLE_EQ(seven.maxY, 100);
    EXPECT_EQ(seven.leftLabelCount, 5);
    // The axis labels use the same short form as _compact.
    EXPECT_EQ(*seven.leftLabelFormatter(1500), "1.5k");
    const CustomBarChart::Args cmp = Screen::_compareChartArgs({EmployeeComparePoint{"e1", "Abdulrahman", -5, 40}});
    EXPECT_EQ(cmp.titles, QStringList{"Abdulrahman"}); // whole: the chart wraps it in its slot
    EXPECT_EQ(*cmp.titleTooltips, QStringList{"Abdulrahman"});
    EXPECT_EQ(cmp.pages.first().first().bars.first().value, 0); // never below 0
    // The top follows the larger of the two periods, 40, which is already a round step and so is
    // not raised.
    EXPECT_DOUBLE_EQ(cmp.maxY, 40);
}

TEST(EmployeeReportParts, DetailsSectionsRatesAndPaymentLines)
{
    LanguageScope english{AppLanguage::English};
    // Net 950, gross 1000 and returns 50 over 10 invoices are chosen so that each derived line
    // tells which figure it divides.
    GeneralEmployeeReportModel r = employee("e1", "Ali", 950);
    r.totalPurchases = 1000;
    r.totalReturns = 50;
    r.totalInvoices = 10;
    r.lastPaymentAmount = 300; // stored, but no payment date
    // Gives the value of the first line with this label in any section, or nullopt when there is
    // no such line. That keeps a missing line apart from a line that is there and shows "-".
    const auto lineOf = [](const QList<EmployeeDetailsSheet::Section> &sections, const QString &label) -> std::optional<QString> {
        for (const auto &s : sections)
            for (const auto &l : s.lines)
                if (l.label == label)
                    return l.value;
        return std::nullopt;
    };
    QList<EmployeeDetailsSheet::Section> s = EmployeeDetailsSheet::sections(kEn, r);
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s.at(0).title, "Basic Info");
    // 50 returned of 1000 gross is 5.0%; measured against the net 950 it would read 5.3%.
    EXPECT_EQ(lineOf(s, "Returns Rate"), "5.0%");
    // The average is also taken from the gross figure: 1000 over 10 invoices is 100, where the net
    // would give 95.
    EXPECT_EQ(lineOf(s, "Average Invoice"), CurrencyHelper::formatAmount(100));
    // A type that is not set keeps its line and shows a dash, unlike the payment lines, which go
    // away altogether.
    EXPECT_EQ(lineOf(s, "Employee Type"), "-");
    EXPECT_FALSE(lineOf(s, "Last Payment Time"));
    EXPECT_FALSE(lineOf(s, "Last Payment Amount"));
    // Both divisors are now zero, so the rate and the average have to come out as plain zeros
    // instead of infinity or NaN.
    r.totalPurchases = 0;
    r.totalInvoices = 0;
    r.lastPaymentAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
    s = EmployeeDetailsSheet::sections(kEn, r);
    EXPECT_EQ(lineOf(s, "Returns Rate"), "0.0%");
    EXPECT_EQ(lineOf(s, "Average Invoice"), CurrencyHelper::formatAmount(0));
    // The day stands first: 5 March is written 05/03. With a date present the stored amount of 300
    // shows as well.
    EXPECT_EQ(lineOf(s, "Last Payment Time"), "05/03/2024");
    EXPECT_EQ(lineOf(s, "Last Payment Amount"), CurrencyHelper::formatAmount(300));

    // Zero months are left out; eight drawn months scroll.
    QList<EmployeeMonthlyPoint> months;
    // Nine months from 2024-01 to 2024-09, worth 100 times their number, except April at zero. The
    // month is padded to two digits so that the keys have the form the label helper splits.
    for (int m = 1; m <= 9; ++m)
        months.append({QString("2024-%1").arg(m, 2, 10, QChar('0')), m == 4 ? 0.0 : m * 100.0});
    const QList<EmployeeMonthlyPoint> drawn = EmployeeDetailsSheet::drawnMonths(months);
    EXPECT_EQ(drawn.size(), 8);
    EXPECT_TRUE(EmployeeDetailsSheet::trendChartArgs(drawn).scrollable);
    // Seven months still fit, so the limit lies between seven and eight.
    EXPECT_FALSE(EmployeeDetailsSheet::trendChartArgs(drawn.mid(0, 7)).scrollable);
    EXPECT_EQ(EmployeeDetailsSheet::trendChartArgs(drawn).titles.first(), "1/24");
}

namespace {

// Runs the real screen and controller over sources held in these fields. The lambdas set in SetUp
// read the fields when they are called, so a test steers a load by changing a field before it
// starts: rows come from first or second, profit from bundle, and the trend from a queue. Exports
// are recorded instead of written.
class EmployeeScreenTest : public PartyScreenTest {
protected:
    // Listed by falling sales, so the cards keep this order and index 1 is Omar. Sara sold nothing
    // but still gets a card.
    QList<GeneralEmployeeReportModel> first{employee("e1", "Ali", 500), employee("e2", "Omar", 300), employee("e3", "Sara", 0)};
    // The ranking turns round here, and Sara is missing from this period.
    QList<GeneralEmployeeReportModel> second{employee("e1", "Ali", 100), employee("e2", "Omar", 600)};
    bool allowed = true;
    int rowCalls = 0;
    ProfitBreakdownData bundle;
    QList<std::pair<QString, QStringList>> exports;
    // Answers for the sheet's trend, one taken per request. A nullopt entry, or an empty queue,
    // makes the request fail.
    QList<std::optional<QList<EmployeeMonthlyPoint>>> trends;

    void SetUp() override
    {
        ReportKitTest::SetUp();
        // Starts without rights, so exporting is off until a test publishes the right for it.
        publish({});
        // Registered as a factory, so a test that drops the controller gets a fresh one, with
        // fresh loads, the next time a screen asks for it.
        registry.lazy<GeneralEmployeeReportController>([this](Registry &) {
            auto c = std::make_unique<GeneralEmployeeReportController>(
                [this](Day from, Day) {
                    // Counted so that the permission test can show that no rows were asked for. An
                    // all-time load sends no start date, which is why the return below checks from
                    // before it reads the year.
                    ++rowCalls;
                    // Period 2 of the comparisons below starts in 2023.
                    return ready(from && from->year() == 2023 ? second : first);
                },
                [this](Day, Day) { return ready(bundle); });
            // Reads the flag at call time, so a test sets it before placing the screen.
            c->canView = [this] { return allowed; };
            return c;
        });
        Registry::install(&registry);
        // Keeps the kind and base name as one string, such as "excel/general_employee_report",
        // together with the headers, and answers with success at once. The rows and the last
        // argument are not kept.
        SalesPeriodReportParts::exporterForTests() = [this](QString kind, QString base, QStringList headers, QList<QStringList>,
                                                           QString) {
            exports.append({kind + "/" + base, headers});
            return ready(ExportResult{true, false, std::nullopt});
        };
        EmployeeDetailsSheet::trendSourceForTests() = [this](QString, Day, Day, QString) -> QCoro::Task<QList<EmployeeMonthlyPoint>> {
            // Taking the entry out of the queue lets a test count the requests by what is left in
            // it.
            const std::optional<QList<EmployeeMonthlyPoint>> next = trends.isEmpty() ? std::nullopt : trends.takeFirst();
            if (!next)
                return []() -> QCoro::Task<QList<EmployeeMonthlyPoint>> {
                    // Thrown inside a coroutine, so the error is stored in the task and reaches
                    // whoever awaits it. The co_return after it is never reached, but it is what
                    // makes this lambda a coroutine.
                    throw std::runtime_error("trend failed");
                    co_return {};
                }();
            return ready(*next);
        };
    }
    void TearDown() override
    {
        // The hook is shared between tests and its lambda holds this fixture, so it has to be
        // cleared before the fixture is gone.
        EmployeeDetailsSheet::trendSourceForTests() = nullptr;
        PartyScreenTest::TearDown();
    }
    // The shown grid of cards (none while the list loads or matches no one).
    EmployeeCardGrid *grid() const
    {
        // A hidden grid may still exist in the window, so finding one by name is not enough.
        // isVisibleTo asks whether it would show within the window, which works even if the window
        // itself is not on screen.
        for (EmployeeCardGrid *g : window.findChildren<EmployeeCardGrid *>("employeeCards"))
            if (g->isVisibleTo(&window))
                return g;
        return nullptr;
    }
    int cards() const { return grid() ? grid()->count() : 0; }
    // The index counts the cards as shown, after sorting and search. A grid must be visible, so
    // wait for cards() first.
    QString shownName(int index) const { return grid()->shownCard(index).name; }
    // Collects the values of all shown cards in one flat list, without their titles. A contains()
    // on it therefore speaks for the whole grid, not for one card.
    QStringList cardValues() const
    {
        QStringList out;
        if (EmployeeCardGrid *g = grid())
            for (int i = 0; i < g->count(); ++i)
                for (const auto &line : g->shownCard(i).lines)
                    out << line.second;
        return out;
    }
    // Clicks the middle of the card in the grid's own coordinates; as with shownName, a grid must
    // be visible.
    void tapCard(int index) const { QTest::mouseClick(grid(), Qt::LeftButton, {}, grid()->cardRect(index).center()); }
};

} // namespace

TEST(EmployeeCardGridTest, CardsStandFromTheStartOfTheRowAndATapOutsideThemOpensNothing)
{
    QList<GeneralEmployeeReportModel> tapped;
    EmployeeCardGrid grid([&tapped](const GeneralEmployeeReportModel &row) { tapped << row; });
    QList<EmployeeCardGrid::Card> cards;
    for (const QString &id : {"e1", "e2", "e3"})
        cards.append({employee(id, id.toUpper(), 10), id.toUpper(), id, {{"Net Sales", "10.00"}}});
    grid.setCards(cards);
    grid.setLayoutDirection(Qt::LeftToRight);
    // Room for two cards of 200 with a gap of 12 between them: 200 + 12 + 200 = 412. The height of
    // 10 is replaced as soon as the cards are placed.
    grid.resize(412, 10);
    // The list holds indexes into the cards set above, and the second argument is the number of
    // columns. Cards not listed, here index 1, are not shown.
    grid.place({2, 0}, 2); // the search's order, not the cards'
    // Two cards in two columns make one row, so the grid is exactly one card high.
    EXPECT_EQ(grid.height(), grid.cardHeight());
    EXPECT_EQ(grid.shownCard(0).name, "E3");
    // The second column starts after the first card and the gap, at 200 + 12 = 212.
    EXPECT_EQ(grid.cardRect(1), QRect(212, 0, 200, grid.cardHeight()));
    grid.setLayoutDirection(Qt::RightToLeft);
    // From right to left the first card takes the right-hand place, the one the second card had
    // before.
    EXPECT_EQ(grid.cardRect(0), QRect(212, 0, 200, grid.cardHeight()));
    // The first point has x 205, inside the gap from 200 to 212; the second lies five pixels below
    // the single row.
    for (const QPoint &outside : {QPoint(205, 10), QPoint(10, grid.cardHeight() + 5)})
        QTest::mouseClick(&grid, Qt::LeftButton, {}, outside);
    EXPECT_TRUE(tapped.isEmpty());
    // x 300 falls in the right-hand card, which is the first one in this direction and so the
    // third employee, e3.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(300, 10));
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped.first().employeeId, "e3");
    // With nobody to show the grid gives up its height, so no empty band is left on the page.
    grid.place({}, 2);
    EXPECT_EQ(grid.height(), 0);
}

TEST_F(EmployeeScreenTest, ShowsEmployeesSearchesOnEveryKeyAndComparesTwoPeriods)
{
    auto *screen = place(new GeneralEmployeeReportScreen);
    // The rows arrive through the event loop, so the cards are waited for before anything is
    // looked up.
    ASSERT_EVENTUALLY(cards() == 3);
    EXPECT_TRUE(find<QWidget>("employeeFiguresStrip"));
    EXPECT_TRUE(find<QWidget>("employeeNetSalesChart"));
    EXPECT_TRUE(find<QWidget>("employeeShareDonut"));
    // What "Total Invoices" counts stands under the list's header.
    ASSERT_TRUE(find<QLabel>("employeeInvoicesNote"));
    EXPECT_TRUE(find<QLabel>("employeeInvoicesNote")->isVisibleTo(&window));
    EXPECT_EQ(find<QLabel>("employeeInvoicesNote")->text(), GeneralEmployeeReportScreen::_invoicesNote(activeLanguage()));
    // Kept to compare pointers later: the same address after a search shows that the grid was
    // reused.
    EmployeeCardGrid *made = grid();
    const QString omar = shownName(1);
    QTest::keyClicks(screen->searchField(), "om");
    ASSERT_EVENTUALLY(cards() == 1);
    EXPECT_EQ(grid(), made); // a keystroke places the cards it has, it makes none
    EXPECT_EQ(shownName(0), omar);
    EXPECT_EQ(screen->controller()->searchQuery.get(), "om");
    // These keys are added to the text already in the field, so the query becomes "omzz" and
    // matches nobody.
    QTest::keyClicks(screen->searchField(), "zz");
    ASSERT_EVENTUALLY(find<QLabel>("employeeListEmpty") != nullptr);
    EXPECT_EQ(find<QLabel>("employeeListEmpty")->text(), "No employees found for this search.");
    EXPECT_EQ(screen->searchField()->text(), "omzz");
    screen->searchField()->clear();
    ASSERT_EVENTUALLY(cards() == 3);
    EXPECT_EQ(grid(), made); // nor does one after a search that matched no one
    EXPECT_EQ(shownName(1), omar);
    // The label stays in the window once made and is just hidden, so this checks visibility, not
    // existence.
    EXPECT_FALSE(find<QLabel>("employeeListEmpty")->isVisibleTo(&window));

    // Period 1 lies in 2024 and period 2 in 2023, the year at which the fixture's source switches
    // to the second list.
    awaitTask(screen->controller()->applyPeriods(QDateTime(QDate(2024, 1, 1), QTime()), QDateTime(QDate(2024, 1, 31), QTime()),
                                                 QDateTime(QDate(2023, 1, 1), QTime()), QDateTime(QDate(2023, 1, 31), QTime())));
    ASSERT_EVENTUALLY(find<QWidget>("employeeCompareFigures") != nullptr);
    EXPECT_TRUE(find<QWidget>("employeeCompareFooter"));
    EXPECT_EQ(find<QLabel>("employeeShareCardTitle")->text(), "Sales Share · Period 1");
    EXPECT_TRUE(find<QLabel>("employeeRangeLine"));
    QTest::mouseClick(find<QPushButton>("employeeChip_today"), Qt::LeftButton);
    // Both conditions are waited for, as the strip has to be back and the controller has to have
    // left the comparison before the title is read.
    ASSERT_EVENTUALLY(find<QWidget>("employeeFiguresStrip") != nullptr && !screen->controller()->compareMode());
    EXPECT_EQ(find<QLabel>("employeeShareCardTitle")->text(), "Sales Share");
}

TEST_F(EmployeeScreenTest, DeselectedColumnsLeaveTheCardsAndTheExportAndTheExportFollowsTheOperator)
{
    auto *screen = place(new GeneralEmployeeReportScreen);
    ASSERT_EVENTUALLY(cards() == 3);
    EXPECT_FALSE(screen->canExport());
    // Shows that the e-mail is there to begin with, so its absence further down is due to the
    // column choice.
    EXPECT_TRUE(cardValues().contains("e1@x.test"));
    QStringList chosen = Screen::_tableColumns(kEn);
    chosen.removeAll("Phone Number 1");
    chosen.removeAll("Email");
    screen->setSelectedColumns(chosen);
    ASSERT_EVENTUALLY(!cardValues().contains("e1@x.test"));
    EXPECT_FALSE(cardValues().contains("059e1"));
    EXPECT_TRUE(cardValues().contains("-")); // phone 2 stays

    // The right is published first and the operator switched after it, so the screen has to notice
    // the change while it is open.
    publish({"item_reports_export"});
    switchOperator();
    ASSERT_EVENTUALLY(screen->canExport());
    awaitTask(screen->_handleExport("excel"));
    ASSERT_EQ(exports.size(), 1);
    EXPECT_EQ(exports.first().first, "excel/general_employee_report");
    // The headers are the chosen columns in their usual order, without the two taken out above.
    EXPECT_EQ(exports.first().second, (QStringList{"Employee Name", "ID Number", "Phone Number 2", "Total Invoices", "Gross Sales",
                                                   "Total Returns", "Net Sales"}));

    // A PDF whose result carries no error text reports "no viewer available".
    SalesPeriodReportParts::exporterForTests() = [](QString, QString, QStringList, QList<QStringList>, QString) {
        return ready(ExportResult{false, false, std::nullopt});
    };
    // Started without waiting for its end, since the test watches for the snack bar instead. The
    // screen is the context of the empty continuation.
    QCoro::connect(screen->_handleExport("pdf"), screen, [] {});
    // The snack bar is recognised by a key built from its type and text, so both have to match.
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() ==
                      AppSnackBar::keyFor(AppSnackBarType::danger, "Export failed: no viewer available", std::nullopt));
}

TEST_F(EmployeeScreenTest, WithoutTheEmployeesRightTheNoPermissionStateShows)
{
    // Set before the screen is placed, because placing it is what would start the first load.
    allowed = false;
    auto *screen = place(new GeneralEmployeeReportScreen);
    // Lets pending events run, so a load that was wrongly started would have reached the row
    // counter by now.
    turns();
    EXPECT_FALSE(screen->canView());
    EXPECT_EQ(cards(), 0);
    EXPECT_EQ(rowCalls, 0);
}

TEST_F(EmployeeScreenTest, ACardOpensTheDetailsSheetWhoseTrendIsReadOnce)
{
    place(new GeneralEmployeeReportScreen);
    ASSERT_EVENTUALLY(cards() == 3);
    // One entry for each of the two openings below: a good answer, then a failure. February is
    // zero and drops out, which leaves March to draw.
    trends = {QList<EmployeeMonthlyPoint>{{"2024-02", 0}, {"2024-03", 120}}, std::nullopt};
    tapCard(0);
    ASSERT_EVENTUALLY(find<EmployeeDetailsSheet>("EmployeeDetailsSheet") != nullptr);
    EmployeeDetailsSheet *sheet = find<EmployeeDetailsSheet>("EmployeeDetailsSheet");
    ASSERT_EVENTUALLY(sheet->trendLoaded());
    EXPECT_EQ(find<QLabel>("employeeSheetTitle")->text(), "Ali");
    EXPECT_TRUE(sheet->findChild<QWidget *>("employeeTrendChart"));
    // Two entries were queued and one is left, so opening the sheet asked a single time.
    EXPECT_EQ(trends.size(), 1); // one request
    // The sheet pointer is not used after this; the second opening looks the sheet up again.
    ModalLayer::close(sheet);
    ASSERT_EVENTUALLY(find<EmployeeDetailsSheet>("EmployeeDetailsSheet") == nullptr);

    // A failing trend shows "No items found".
    tapCard(0);
    // trendLoaded also turns true when the request failed, so it can be waited for here. The null
    // check comes first because the sheet may not exist yet.
    ASSERT_EVENTUALLY(find<EmployeeDetailsSheet>("EmployeeDetailsSheet") != nullptr
                      && find<EmployeeDetailsSheet>("EmployeeDetailsSheet")->trendLoaded());
    EXPECT_EQ(find<QLabel>("employeeTrendEmpty")->text(), "No items found");

    // "Account Statement" closes the sheet, then opens the employee's statement.
    auto *stack = place(new QStackedWidget);
    // The navigator pushes screens onto this stack, so it has to be set before the button is
    // clicked.
    AppNavigator::setStack(stack);
    QTest::mouseClick(find<QPushButton>("employeeStatementButton"), Qt::LeftButton);
    ASSERT_EVENTUALLY(find<EmployeeDetailsSheet>("EmployeeDetailsSheet") == nullptr);
    AccountStatementScreen *statement = nullptr;
    ASSERT_EVENTUALLY((statement = stack->findChild<AccountStatementScreen *>()) != nullptr);
    // The tag is built from the employee's id, and the statement's controller is registered under
    // the same tag, which the next check uses to find it.
    EXPECT_EQ(statement->tag(), "employee_e1");
    EXPECT_EQ(registry.findTagged<AccountStatementController>("employee_e1"), statement->controller());
    // The navigator keeps the stack between tests, so it is taken back while the stack still
    // exists.
    AppNavigator::setStack(nullptr);
}

TEST_F(EmployeeScreenTest, TheSheetsProfitCardDerivesTheEmployeesInvoiceProfit)
{
    struct Case {
        double sales, known, cost, discount;
        int steps;
        double fromInvoices; // as the report's card counts it, before the sales discount
        const char *last;
        double profit;
    };
    // In the first case 0.004 of the sales has no known cost, less than a cent, and the list stays
    // at four steps: 999.996 - 700 = 299.996. In the second, 100 has no known cost and there is a
    // discount, so eight steps are needed: 900 - 600 = 300, then 300 - 20 = 280.
    const QList<Case> cases{{1000, 999.996, 700, 0, 4, 299.996, "Profit from invoices", 299.996},
                            {1000, 900, 600, 20, 8, 300, "Profit after the sales discount", 280}};
    for (const Case &k : cases) {
        EmployeeProfitRow row;
        // This key has to equal the employee's id, since profitFor looks the row up by it.
        row.employeeKey = "e1";
        row.employeeName = "Ali";
        row.invoiceCount = 10;
        row.sales = k.sales;
        row.knownCostSales = k.known;
        row.costOfGoods = k.cost;
        row.discount = k.discount;
        bundle = ProfitBreakdownData{};
        bundle.employees = {row};
        auto *screen = place(new GeneralEmployeeReportScreen);
        // The profit is a separate request from the rows, so both are waited for before the sheet
        // is opened.
        ASSERT_EVENTUALLY(cards() == 3 && screen->controller()->profitFor("e1").has_value());
        ASSERT_EVENTUALLY(find<QWidget>("employeeProfitSection") != nullptr);
        // One empty but successful answer; with nothing queued the trend request would throw.
        trends = {QList<EmployeeMonthlyPoint>{}};
        tapCard(0);
        ProfitDerivationList *steps = nullptr;
        ASSERT_EVENTUALLY((steps = find<ProfitDerivationList>("employeeProfitSteps")) != nullptr);
        // The count has to hold before last() is read. The stream names the case that failed.
        ASSERT_EQ(steps->steps().size(), k.steps) << k.known;
        const auto fromInvoices = std::find_if(steps->steps().begin(), steps->steps().end(),
                                               [](const ProfitStep &s) { return s.label == "Profit from invoices"; });
        ASSERT_NE(fromInvoices, steps->steps().end());
        // Compared with a small tolerance, because 999.996 - 700 is not exact in binary floating
        // point.
        EXPECT_NEAR(fromInvoices->value, k.fromInvoices, 1e-6);
        EXPECT_EQ(steps->steps().last().label, k.last);
        EXPECT_NEAR(steps->steps().last().value, k.profit, 1e-6);
        EXPECT_EQ(steps->steps().last().kind, ProfitStepKind::total);
        EXPECT_TRUE(find<QWidget>("employeeProfitDetail"));
        // The order matters for the next round: the sheet closes first, then the screen goes, and
        // last its controller. The next screen then gets a new controller that reads the new
        // bundle.
        ModalLayer::close(find<EmployeeDetailsSheet>("EmployeeDetailsSheet"));
        ASSERT_EVENTUALLY(find<EmployeeDetailsSheet>("EmployeeDetailsSheet") == nullptr);
        delete screen;
        registry.deleteAndReset<GeneralEmployeeReportController>();
    }
    // Without a profit row of the employee the card is left out.
    bundle = ProfitBreakdownData{};
    place(new GeneralEmployeeReportScreen);
    ASSERT_EVENTUALLY(cards() == 3);
    trends = {QList<EmployeeMonthlyPoint>{}};
    tapCard(0);
    // The sheet has to be open first, otherwise a missing card would prove nothing.
    ASSERT_EVENTUALLY(find<EmployeeDetailsSheet>("EmployeeDetailsSheet") != nullptr);
    EXPECT_FALSE(find<QWidget>("employeeProfitCard"));
}

TEST_F(EmployeeScreenTest, AReloadKeepsTheFiguresWhileTheListLoads)
{
    auto *screen = place(new GeneralEmployeeReportScreen);
    ASSERT_EVENTUALLY(cards() == 3);
    // Keeps each request open until the test releases its answer, which makes the state during
    // loading observable.
    Held<QList<GeneralEmployeeReportModel>> held;
    // Swapped after the first load is done, so the figures already on the page come from the
    // ordinary source.
    screen->controller()->_serviceReports = [&held](Day, Day) { return held.next(); };
    QTest::mouseClick(find<QPushButton>("employeeChip_today"), Qt::LeftButton);
    ASSERT_EVENTUALLY(held.answers.size() == 1);
    ASSERT_EVENTUALLY(find<QWidget>("employeeListLoading") != nullptr);
    // The old figures stay while the list alone shows that it is loading; the figures' own loading
    // state must not replace them.
    EXPECT_TRUE(find<QWidget>("employeeFiguresStrip"));
    EXPECT_FALSE(find<QWidget>("employeeFiguresLoading"));
    // Answers the one open request, counted from 0, with a single new employee.
    held.release(0, {employee("e7", "Huda", 70)});
    ASSERT_EVENTUALLY(cards() == 1);
    EXPECT_EQ(shownName(0), "Huda");
}

// A card's value shows whole wherever it fits beside its title ("Total Invoices 1234", the whole
// e-mail); a value too long for the line is cut, its title is not.
TEST(EmployeeCardGridTest, AValueShowsWholeWhereItFitsBesideItsTitle)
{
    EmployeeCardGrid grid({});
    // Measured with the grid's own font, so that the widths here match what the grid would draw.
    const QFontMetrics metrics(grid.font());
    struct Case {
        const char *title, *value;
        bool whole;
    };
    const QList<Case> cases{
        {"Total Invoices", "1234", true},
        {"Total Invoices", "1", true},
        {"Email", "manager@demo.kavelo.test", true},
        {"Net Sales", "111693.01", true},
        {"Email", "a.very.long.address.of.someone@a-long-pharmacy-domain.kavelo.test", false},
    };
    const int lineWidth = 300;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const QString title = QString::fromLatin1(c.title), value = QString::fromLatin1(c.value);
        const int width = EmployeeCardGrid::valueWidthFor(metrics, title, value, lineWidth);
        // elidedText returns the text unchanged when it fits, so equality means that the value
        // shows whole.
        EXPECT_EQ(metrics.elidedText(value, Qt::ElideRight, width) == value, c.whole);
        EXPECT_LE(width, lineWidth);
        // The title keeps its own room beside it either way.
        EXPECT_EQ(metrics.elidedText(title, Qt::ElideRight, lineWidth - width - EmployeeCardGrid::kTitleGap), title);
    }
}
