// The expenses report screen: its charts and number formats, key figures, rows, type filter, date
// dialog, export and attachment thumbnails.

#include "date_filtered_screens_fixture.h"

#include "core/config/env_config.h"
#include "core/helper/currency_helper.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/my_text_field.h"
#include "core/widgets/pos_compact_table.h"
#include "support/scripted_http_server.h"
#include "services/reports/expenses_report_service.h"
#include "core/utils/clock.h"
#include "views/reports/screens/expense_reports/expenses_reports_dashboard_screen.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_date_filter_dialog.h"
#include "views/reports/widgets/report_layout.h"

#include <QBuffer>
#include <QLabel>
#include <QTemporaryFile>
#include <QTest>

namespace {

using Screen = ExpensesReportsDashboardScreen;

// A report row with a fixed recording time of 3 June 2025, 14:05. The window is worked back from
// the amounts: 150 at 5 a day is 30 days, so it ends on 2 July.
ExpenseReportRowModel row(const QString &id, const QString &name, const QString &type, double total, double daily,
                          const QString &attachment = {})
{
    ExpenseReportRowModel r;
    r.expenseId = id;
    r.expenseName = name;
    r.expenseType = type;
    r.totalAmount = total;
    r.dailyAmount = daily;
    r.attachment = attachment;
    r.createdAt = QDateTime(QDate(2025, 6, 3), QTime(14, 5));
    r.windowStart = QDate(2025, 6, 3);
    // Both end days count, hence the minus one. 30 at 33.333 rounds to one day and ends where it
    // starts. A day rate of zero skips the division and also gives one day.
    r.windowEnd = r.windowStart->addDays(daily > 0 ? qRound(total / daily) - 1 : 0);
    return r;
}

// Consecutive months from the given "yyyy-MM", each with the same amount. Counting starts from the
// first of the month, so adding months never meets a day that the next month lacks.
QList<ExpenseMonthlyPointModel> months(const QString &first, int count, double amount)
{
    QList<ExpenseMonthlyPointModel> out;
    QDate m = QDate::fromString(first + "-01", Qt::ISODate);
    for (int i = 0; i < count; ++i, m = m.addMonths(1))
        out.append({m.toString("yyyy-MM"), amount});
    return out;
}

// A real PNG, plain red by default. With noise each pixel gets its own computed color, which
// compresses badly and makes the Base64 text long while the result stays the same on every run.
QByteArray pngBytes(int w = 4, int h = 3, bool noise = false)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Without noise the loop condition fails at once and the red fill remains.
    for (int y = 0; noise && y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y * 7) % 256, (x + y * 53) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The values of the key figure cards in order, with an empty string for a card that has none, so
// that a whole set can be compared at once.
QStringList kpiValues(const QList<Report> &cards)
{
    QStringList out;
    for (const Report &r : cards)
        out << r.value.value_or(QString());
    return out;
}

} // namespace

// The screen loads from the fixture's expenses data, and the fixture records the loads, their
// ranges and the exports. A test that wants other data must change it before open(), because the
// first load starts with the screen.
class ExpensesScreenTest : public DateFilteredScreensTest {
protected:
    void SetUp() override
    {
        DateFilteredScreensTest::SetUp();
        expenses.summary = {3, 250, 40};
        // The third row has no name, so that the tests can see where the empty name is shown as it
        // is and where it becomes "-".
        expenses.rows = {row("e1", "Rent", "monthly", 150, 5), row("e2", "Water", "weekly", 70, 10),
                         row("e3", "", "custom", 30, 33.333)};
        expenses.byNamePoints = {{"Rent", 150, 60}, {"Water", 70, 28}, {"-", 30, 12}};
        expenses.monthlyPoints = {{"2025-06", 250}};
    }
    Screen *open()
    {
        auto *screen = place(new Screen);
        // The assertion macro returns from a void function when it fails, so it runs in a lambda
        // called on the spot; open() itself returns a pointer. It waits until a load was counted,
        // the loading flag is down and the table section exists.
        [&] { ASSERT_EVENTUALLY(expenseLoads >= 1 && !screen->controller()->isLoading.get() && find("reportTableSection")); }();
        turns();
        return screen;
    }
    POSCompactTable *table() const
    {
        // value(0) gives null for an empty list, so before the table section is built the result
        // is null and not an access outside the list.
        auto *section = all<CustomReportMovementLowerSection>().value(0);
        return section ? section->table()->table() : nullptr;
    }
};

// Pure formatting functions, tested without a screen. The axis maximum is never below a positive
// value: 123 goes up to 150 and 98 to 100, while 50 and 7 stay. Zero or less gives 10, so the axis
// always has a height.
TEST(ExpenseChartFormats, AxisMaximumCompactNumbersAndMonthLabels)
{
    const QList<std::pair<double, double>> maxima{{123, 150}, {98, 100}, {50, 50}, {7, 7}, {0.042, 0.045}, {0, 10}, {-5, 10}};
    for (const auto &[x, top] : maxima)
        EXPECT_NEAR(Screen::_niceMaxY(x), top, 1e-12) << x;
    // Below ten of a unit one decimal is kept, from ten on none: 1500 is "1.5k" and 25000 is
    // "25k". 9999 is 9.999 thousand, still below ten, and so rounds to "10.0k".
    const QList<std::pair<double, QString>> compact{{950, "950"},   {1500, "1.5k"}, {25000, "25k"}, {2'500'000, "2.5M"},
                                                    {12'000'000, "12M"}, {-1500, "-1.5k"}, {9999, "10.0k"}};
    for (const auto &[v, text] : compact)
        EXPECT_EQ(Screen::_compact(v), text) << v;
    // The label is the month without its leading zero and the last two digits of the year. Text
    // without a dash stays as it is, and a month that isn't a number reads as 0.
    const QList<std::pair<QString, QString>> labels{{"2024-03", "3/24"}, {"2024", "2024"}, {"2024-xx", "0/24"}, {"4-11", "11/4"}};
    for (const auto &[ym, label] : labels)
        EXPECT_EQ(Screen::_monthLabel(ym), label) << ym.toStdString();
}

// Seven months fit the card and the eighth makes the chart scroll. The axis labels go through the
// same short number format, so 2500 reads "2.5k".
TEST(ExpenseChartFormats, TrendBarsScrollPastSevenMonthsAndDrawLossesAtZero)
{
    EXPECT_FALSE(Screen::trendChartArgs(months("2025-01", 7, 100))->scrollable);
    const std::optional<CustomBarChart::Args> eight = Screen::trendChartArgs(months("2025-01", 8, 100));
    ASSERT_TRUE(eight);
    EXPECT_TRUE(eight->scrollable);
    EXPECT_EQ(eight->titles.first(), "1/25");
    EXPECT_EQ(eight->leftLabelCount, 5);
    EXPECT_EQ(eight->leftLabelFormatter(2500), std::optional<QString>("2.5k"));

    // A negative month keeps its place but its bar is drawn at 0, and the axis follows the largest
    // month: 98 gives 100.
    QList<ExpenseMonthlyPointModel> corrected{{"2025-01", -40}, {"2025-02", 98}};
    const std::optional<CustomBarChart::Args> a = Screen::trendChartArgs(corrected);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->pages.first().size(), 2);
    EXPECT_EQ(a->pages.first().at(0).bars.first().value, 0);
    EXPECT_EQ(a->maxY, 100);
    // With no month above zero there is nothing to draw, and no chart arguments come back.
    EXPECT_FALSE(Screen::trendChartArgs({{"2025-01", -40}, {"2025-02", 0}}));
}

// A type key becomes a label in the current language, and the label becomes the key again. The way
// back returns the trimmed lower-case key, so " DAILY " ends as "daily".
TEST(ExpenseTypeLabels, BothWaysInEachLanguage)
{
    struct Case {
        AppLanguage language;
        QString key, label;
    };
    const QList<Case> cases{{AppLanguage::English, "monthly", "Monthly"}, {AppLanguage::Arabic, "monthly", "شهري"},
                            {AppLanguage::Turkish, "weekly", "Haftalık"}, {AppLanguage::English, " DAILY ", "Daily"}};
    for (const Case &c : cases) {
        LanguageScope scope(c.language);
        EXPECT_EQ(Screen::_formatExpenseTypeLabel(c.key), c.label);
        EXPECT_EQ(Screen::_expenseTypeFromDisplay(c.label), c.key.trimmed().toLower());
    }
    LanguageScope english(AppLanguage::English);
    // Types that have no label are shown as they are.
    for (const QString unchanged : {"custom", "-"})
        EXPECT_EQ(Screen::_formatExpenseTypeLabel(unchanged), unchanged);
    // Text that is no known label is only trimmed and put in lower case, so it can still serve as
    // a filter key.
    EXPECT_EQ(Screen::_expenseTypeFromDisplay(" Quarterly "), "quarterly");
    EXPECT_EQ(Screen::_expenseTypeFromDisplay("شهري"), "شهري"); // not a label of the English set
}

// A day past the end of its month runs on into the next: 31 February 2025 is three days after the
// 28th, so 3 March, and 32 December is 1 January. The shape is strict, though: a three-digit day,
// the year first or any text after the date gives no date.
TEST(ReportDateParse, LenientDayMonthYear)
{
    const QList<std::pair<QString, std::optional<QDate>>> cases{
        {"31/02/2025", QDate(2025, 3, 3)}, {"1/2/2025", QDate(2025, 2, 1)}, {" 07/11/2024 ", QDate(2024, 11, 7)},
        {"32/12/2024", QDate(2025, 1, 1)}, {"", std::nullopt},              {"2025-02-01", std::nullopt},
        {"ab/cd/efgh", std::nullopt},     {"001/02/2025", std::nullopt},    {"1/2/2025 x", std::nullopt}};
    for (const auto &[text, date] : cases)
        EXPECT_EQ(Screen::_parseDate(text), date) << text.toStdString();
}

TEST_F(ExpensesScreenTest, KeyFiguresRowsCardsAndExport)
{
    Screen *screen = open();
    // The four figures are the total, the number of expenses, the largest name with its amount and
    // the monthly run rate. The last is worked out here with today's date, as no range is set and
    // the rate then depends on it.
    EXPECT_EQ(kpiValues(screen->_buildReports()),
              (QStringList{CurrencyHelper::formatAmount(250.0), "3 transactions", "Rent (" + CurrencyHelper::formatAmount(150.0) + ")",
                           CurrencyHelper::formatAmount(
                               _ExpensesReportService::monthlyRunRate(expenses.rows, std::nullopt, std::nullopt, Clock::now().date()))}));
    const QStringList third = Screen::_buildRowData(expenses.rows.at(2));
    // The table row leaves the missing name empty and shows "-" for the missing attachment. 33.333
    // is rounded to two decimals.
    EXPECT_EQ(third, (QStringList{"e3", "", "custom", "-", "33.33", "03/06/2025 | 14:05", "-", CurrencyHelper::formatAmount(30.0)}));
    ASSERT_TRUE(table());
    EXPECT_EQ(table()->model()->dataRowCount(), 3);
    // The card needs a title, so there the missing name becomes "-".
    const ReportCardData card = Screen::_buildCard(expenses.rows.at(2));
    EXPECT_EQ(card.title, "-");
    EXPECT_EQ(card.subtitle, std::optional<QString>("custom"));
    EXPECT_EQ(card.fields.size(), 3);
    EXPECT_EQ(card.details.last().value("label"), "Attachments");

    // The export is a coroutine. It is started without blocking and the test waits for the
    // recorded export, so the event loop keeps running meanwhile.
    QCoro::connect(screen->_handleExport("pdf"), screen, [] {});
    ASSERT_EVENTUALLY(exports.size() == 1);
    EXPECT_EQ(exports.at(0).base, "expenses_report");
    EXPECT_EQ(exports.at(0).title, "Expenses Reports");
    EXPECT_EQ(exports.at(0).headers, Screen::_columns());
    // Amounts are exported as plain numbers, without the currency text that the table shows.
    EXPECT_EQ(exports.at(0).rows.at(0).last(), "150.00");
    EXPECT_EQ(exports.at(0).rows.at(2).mid(1, 2), (QStringList{"-", "custom"}));

    // The chosen columns cut the export, in the order of the full list.
    screen->setSelectedColumns({"Total Amount", "Serial Number"});
    QCoro::connect(screen->_handleExport("excel"), screen, [] {});
    // The wait is for a second export, because the first one is still in the list.
    ASSERT_EVENTUALLY(exports.size() == 2);
    EXPECT_EQ(exports.at(1).headers, (QStringList{"Serial Number", "Total Amount"}));
    EXPECT_EQ(exports.at(1).rows.at(1), (QStringList{"e2", "70.00"}));
}

// An expense has no number of its own: its row, card and export show its id's short form, not the id.
TEST(ExpenseSerialNumber, IsTheShortFormOfTheIdNeverTheRawId)
{
    // The short form is the first eight characters of the id.
    const ExpenseReportRowModel expense = row("37cfd4f0-f1ec-52b0-9811-86ef68912345", "Rent", "rent", 100, 10);
    EXPECT_EQ(Screen::_buildRowData(expense).first(), "37cfd4f0");
    EXPECT_EQ(Screen::_exportRows({expense}).first().first(), "37cfd4f0");
}

// The filter is set the way a user does it, through the dialog and its drop-down. Afterwards the
// table and the export hold one row, while the key figures equal those taken before.
TEST_F(ExpensesScreenTest, TheTypeFilterNarrowsTheListButNotTheFiguresOrCharts)
{
    Screen *screen = open();
    const QStringList before = kpiValues(screen->_buildReports());
    // The dialog is opened without waiting for the coroutine to end, so that the test can work in
    // the open dialog.
    QCoro::connect(screen->_openFilterDialog(), screen, [] {});
    ASSERT_EVENTUALLY(find<ReportDateFilterDialog>("reportDateFilterDialog"));
    auto *dialog = find<ReportDateFilterDialog>("reportDateFilterDialog");
    ASSERT_TRUE(find("expenseTypeFilter"));
    auto *drop = find("expenseTypeFilter")->findChild<CustomOneSelectDropdown *>();
    ASSERT_TRUE(drop);
    // Before a choice the drop-down shows its caption instead of one of the types.
    EXPECT_EQ(drop->value(), std::optional<QString>("Type"));
    drop->_showDropdown();
    ASSERT_EVENTUALLY(drop->body() && drop->body()->row(1));
    EXPECT_EQ(drop->body()->shownIndices().size(), 4); // the four recurrence types, "custom" not among them
    // The second row is the weekly type; it comes out of the controller as the key "weekly" and
    // not as the label that was clicked.
    QTest::mouseClick(drop->body()->row(1), Qt::LeftButton);
    QCoro::connect(dialog->apply(), screen, [] {});
    // Applying loads again, and the dialog closes. Both are awaited before the results are read.
    ASSERT_EVENTUALLY(expenseLoads == 2 && !find<ReportDateFilterDialog>("reportDateFilterDialog"));
    EXPECT_EQ(screen->controller()->typeFilter.get(), "weekly");
    ASSERT_EVENTUALLY(table() && table()->model()->dataRowCount() == 1);
    EXPECT_EQ(kpiValues(screen->_buildReports()), before);
    EXPECT_TRUE(find("topExpensesCard"));
    QCoro::connect(screen->_handleExport("print"), screen, [] {});
    // The export follows the filtered list, so only the weekly expense is in it.
    ASSERT_EVENTUALLY(exports.size() == 1);
    ASSERT_EQ(exports.at(0).rows.size(), 1);
    EXPECT_EQ(exports.at(0).rows.at(0).at(1), "Water");
}

// Typed dates go through the lenient parser on their way to the controller, and a reset takes them
// back out. The load counter tells the steps apart: one load on opening, a second after apply and
// a third after reset.
TEST_F(ExpensesScreenTest, TheDialogAppliesTypedDatesAndResetsInOrder)
{
    Screen *screen = open();
    QCoro::connect(screen->_openFilterDialog(), screen, [] {});
    ASSERT_EVENTUALLY(find<ReportDateFilterDialog>("reportDateFilterDialog"));
    auto *dialog = find<ReportDateFilterDialog>("reportDateFilterDialog");
    // The first text is a date that runs over into March, the second is no date. The load then
    // gets 3 March as its start and no end, and the unreadable text doesn't stop it.
    dialog->fromField()->setText("31/02/2025");
    dialog->toField()->setText("not a day");
    QCoro::connect(dialog->apply(), screen, [] {});
    ASSERT_EVENTUALLY(expenseLoads == 2 && !find<ReportDateFilterDialog>("reportDateFilterDialog"));
    EXPECT_EQ(ranges.last(), (std::pair<Dates, Dates>{QDate(2025, 3, 3), std::nullopt}));
    EXPECT_EQ(screen->controller()->fromDate.get(), QDate(2025, 3, 3));

    // Opened again, the field shows the controller's day; reset clears both and reloads all time.
    screen->_pickedFromDate = QDate(2020, 1, 1);
    // The picked day was set to 2020 beforehand, so the field showing 03/03/2025 proves that it's
    // filled from the controller.
    QCoro::connect(screen->_openFilterDialog(), screen, [] {});
    ASSERT_EVENTUALLY(find<ReportDateFilterDialog>("reportDateFilterDialog"));
    // The first dialog is closed by now, so the pointer must be looked up again.
    dialog = find<ReportDateFilterDialog>("reportDateFilterDialog");
    EXPECT_EQ(dialog->fromField()->text(), "03/03/2025");
    EXPECT_EQ(dialog->toField()->text(), "");
    QCoro::connect(dialog->reset(), screen, [] {});
    ASSERT_EVENTUALLY(expenseLoads == 3 && !find<ReportDateFilterDialog>("reportDateFilterDialog"));
    // The third load has no range at all.
    EXPECT_EQ(ranges.last(), (std::pair<Dates, Dates>{std::nullopt, std::nullopt}));
    // The picked day goes back to a real date, while the text of the field and the type filter
    // become empty.
    EXPECT_EQ(screen->_pickedFromDate, QDate(2025, 6, 20));
    EXPECT_EQ(screen->fromDateController.get(), "");
    EXPECT_EQ(screen->controller()->typeFilter.get(), "");
}

// An empty report is a normal result: the figures show zeros and a dash, both charts show their
// empty state and the table keeps one placeholder row. The export leaves that placeholder out.
TEST_F(ExpensesScreenTest, NoExpensesShowZerosEmptyChartsAndOnePlaceholderRow)
{
    // Cleared before open(), since the first load reads it.
    expenses = {};
    Screen *screen = open();
    EXPECT_EQ(kpiValues(screen->_buildReports()),
              (QStringList{CurrencyHelper::formatAmount(0.0), "0 transactions", "-", CurrencyHelper::formatAmount(0.0)}));
    const QList<QWidget *> empty = all<QWidget>();
    int emptyCards = 0;
    // Both charts use the same object name for their empty state, so they are counted rather than
    // looked up.
    for (QWidget *w : empty)
        emptyCards += w->objectName() == "expenseEmptyChart" ? 1 : 0;
    EXPECT_EQ(emptyCards, 2);
    for (QLabel *title : all<QLabel>())
        if (title->objectName() == "expenseChartTitle") {
            // The largest-names chart shows no title when empty, so each chart title found must be
            // that of the trend.
            EXPECT_EQ(title->text(), "Expenses Over Time");
        }
    ASSERT_TRUE(table());
    EXPECT_EQ(table()->model()->dataRowCount(), 1);
    // No expense at all gives the placeholder row, with a day rate of "0.00".
    EXPECT_EQ(Screen::_buildRowData(std::nullopt).at(4), "0.00");
    QCoro::connect(screen->_handleExport("pdf"), screen, [] {});
    ASSERT_EVENTUALLY(exports.size() == 1);
    EXPECT_TRUE(exports.at(0).rows.isEmpty());
}

// The two charts choose their data on their own: the trend looks at a window of months, the
// largest names at the whole report. One can be empty while the other is full.
TEST_F(ExpensesScreenTest, ChartsFollowTheMonthWindowAndTheLargestNames)
{
    // All time with expenses only older than six months: the trend is empty, the names are shown.
    expenses.monthlyPoints = {{"2024-10", 250}};
    // With the three from the fixture that makes ten names: the six largest get a row each and the
    // other four share the seventh, "Other".
    for (int i = 0; i < 7; ++i)
        expenses.byNamePoints.append({QStringLiteral("n%1").arg(i), double(10 - i), 1});
    Screen *screen = open();
    EXPECT_TRUE(find("expenseEmptyChart"));
    EXPECT_FALSE(find("expenseTrendCard"));
    ASSERT_TRUE(find("topExpensesCard"));
    const QList<QWidget *> rows = find("topExpensesCard")->findChildren<QWidget *>("topExpenseRow");
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows.last()->property("name").toString(), "Other");
    // The text holds the amount and the share that came with the point. The bar is measured
    // against the largest name and not the total, so Water fills 70 / 150 of the width.
    EXPECT_EQ(rows.first()->property("amount").toString(), CurrencyHelper::formatAmount(150.0) + "  (60%)");
    EXPECT_DOUBLE_EQ(rows.at(1)->property("fill").toDouble(), 70.0 / 150);

    // A filtered range of fourteen months shows the last twelve.
    expenses.monthlyPoints = months("2024-01", 14, 10);
    QCoro::connect(screen->controller()->applyFilters(QString(), QDate(2024, 1, 1), QDate(2025, 2, 28)), screen, [] {});
    ASSERT_EVENTUALLY(find<CustomBarChart>("expenseTrendChart"));
    // January 2024 plus fourteen months ends in February 2025, and the last twelve of these start
    // in March 2024.
    const CustomBarChart::Args a = *Screen::trendChartArgs(screen->controller()->monthlyTrend());
    EXPECT_EQ(a.titles.size(), 12);
    EXPECT_EQ(a.titles.first(), "3/24");
}

// The largest names and the biggest expense read a picked name in the language shown; a typed one
// as typed.
TEST_F(ExpensesScreenTest, TheLargestNamesFollowTheLanguageShown)
{
    // The first name is one from the pick list, stored in Arabic. The second was typed, and must
    // read the same in all three languages.
    expenses.byNamePoints = {{QString::fromUtf8("إيجارات (إيجارات المحل ، إيجارات المخزن)"), 200, 80},
                             {QString::fromUtf8("قهوة للموظفين"), 50, 20}};
    struct Case {
        AppLanguage language;
        QString rent;
    };
    for (const Case &c : {Case{AppLanguage::English, "Rentals (Shop rent, warehouse rent)"},
                          Case{AppLanguage::Arabic, QString::fromUtf8("إيجارات (إيجارات المحل ، إيجارات المخزن)")},
                          Case{AppLanguage::Turkish, QString::fromUtf8("Kira (Dükkan, depo)")}}) {
        SCOPED_TRACE(int(c.language));
        LanguageScope language{c.language};
        // The language is set before the screen is built, so the names are read in it from the
        // start.
        Screen *screen = open();
        ASSERT_TRUE(find("topExpensesCard"));
        QStringList names;
        for (QWidget *row : find("topExpensesCard")->findChildren<QWidget *>("topExpenseRow"))
            names << row->property("name").toString();
        EXPECT_EQ(names, (QStringList{c.rent, QString::fromUtf8("قهوة للموظفين")}));
        EXPECT_TRUE(kpiValues(screen->_buildReports()).at(2).startsWith(c.rent + " ("));
        // The screen is removed within its round, so that find() in the next language meets the
        // new screen's rows and not these.
        delete screen;
        turns();
    }
}

// Expenses without a name can be the largest group together. The figure then shows the dash
// without an amount in brackets.
TEST_F(ExpensesScreenTest, TheNamelessLargestGroupShowsADashAlone)
{
    expenses.byNamePoints = {{"-", 300, 80}, {"Rent", 75, 20}};
    Screen *screen = open();
    EXPECT_EQ(kpiValues(screen->_buildReports()).at(2), "-");
}

// After a failed load the error stands above the rows that were there before. These aren't
// narrowed to the weekly type either: all three remain, and the count still says three.
TEST_F(ExpensesScreenTest, AFailedFilteredLoadKeepsTheRowsUnderTheError)
{
    Screen *screen = open();
    // Set only after open(), so the first load succeeds and there are rows to keep.
    failNext = true;
    QCoro::connect(screen->controller()->applyFilters("weekly", QDate(2025, 1, 1), std::nullopt), screen, [] {});
    ASSERT_EVENTUALLY(find<QLabel>("reportError"));
    EXPECT_EQ(find<QLabel>("reportError")->text(), "database is locked");
    ASSERT_TRUE(table());
    EXPECT_EQ(table()->model()->dataRowCount(), 3); // the rows of the earlier load
    EXPECT_EQ(kpiValues(screen->_buildReports()).at(1), "3 transactions");
}

TEST_F(ExpensesScreenTest, WithoutTheReportRightTheScreenShowsTheDenialAndLoadsNothing)
{
    // The role holds an export right for another report, which must not open this one.
    publishRole("employee", {"item_reports_export"});
    // The screen is placed directly, because open() waits for a load that never comes here.
    auto *screen = place(new Screen);
    turns();
    EXPECT_FALSE(screen->canView());
    EXPECT_FALSE(find("reportTableSection"));
    EXPECT_EQ(expenseLoads, 0);
}

// --- attachments

class ExpenseAttachmentTest : public DateFilteredScreensTest {
protected:
    // A local server with fixed answers; it also records the requests, so that tests can count
    // them and read their headers.
    ScriptedHttpServer server;
    QTemporaryFile env;

    // Writes the base address into a temporary settings file and loads it from there. The old
    // settings are dropped first, so that a second call in the same test replaces the address.
    void useApiBase(const QString &base)
    {
        EnvConfig::resetForTests();
        ASSERT_TRUE(env.open());
        // The same file serves every call, so the earlier text is cut off before the new one is
        // written.
        env.resize(0);
        env.write(("API_BASE_URL=" + base + "\n").toUtf8());
        // The file is read again by its name, so the text must leave the write buffer first.
        env.flush();
        EnvConfig::loadFile(env.fileName());
    }
    void TearDown() override
    {
        // The settings and the attachment loader are shared by the whole test program. Both are
        // reset, so that an address or a picture kept here doesn't reach the next test.
        EnvConfig::resetForTests();
        DateFilteredScreensTest::TearDown();
        ExpenseAttachmentLoader::instance().clearForTests();
    }
    // What the loader makes of a text: a picture, or none.
    std::optional<QImage> loaded(const QString &text)
    {
        // The outer optional says whether the loader has answered, the inner one whether the
        // answer was a picture. With a single optional, "no picture" would look the same as "still
        // waiting".
        std::optional<std::optional<QImage>> result;
        QObject context;
        ExpenseAttachmentLoader::instance().load(text, &context, [&](const std::optional<QImage> &image) { result = image; });
        [&] { ASSERT_EVENTUALLY_WITHIN(result.has_value(), 15000); }();
        // The load has either answered, and its picture or none is returned, or the wait ran out,
        // which also counts as none.
        return result.value_or(std::nullopt);
    }
};

// Blank text is none, even with a base address. Next come full web addresses, whatever the case of
// their scheme, then inline data with or without its prefix, and last a path on the server. Only
// the path needs a base address; without one it is unavailable.
TEST(ExpenseAttachmentSource, DecisionOrderAndOrigin)
{
    using Kind = ExpenseAttachmentSource::Kind;
    const QString png = QString::fromLatin1(pngBytes().toBase64());
    struct Case {
        QString text, base;
        Kind kind;
        QString url;
    };
    // A path is joined to the origin of the base address: scheme, host and port stay, and
    // "/api/v1" is dropped. Text that starts with "//" or "@" is treated as a path too, so the
    // host remains that of the base address.
    const QList<Case> cases{
        {"  ", "http://api.test:8080/api", Kind::none, {}},
        {"HTTPS://img.test/a.png", "", Kind::remote, "HTTPS://img.test/a.png"},
        {"data:image/png;base64," + png, "", Kind::inlineData, {}},
        {png, "", Kind::inlineData, {}},
        {"uploads/a.png", "http://api.test:8080/api/v1", Kind::remote, "http://api.test:8080/uploads/a.png"},
        {"/media/r.png", "https://api.test/api", Kind::remote, "https://api.test/media/r.png"},
        {"uploads/a.png", "  ", Kind::unavailable, {}},
        {"//evil.test/a.png", "http://api.test/api", Kind::remote, "http://api.test//evil.test/a.png"},
        {"@evil.test/a.png", "http://api.test/api", Kind::remote, "http://api.test/@evil.test/a.png"},
    };
    for (const Case &c : cases) {
        const ExpenseAttachmentSource s = ExpenseAttachmentSource::resolve(c.text, c.base);
        EXPECT_EQ(s.kind, c.kind) << c.text.left(40).toStdString();
        // Only the cases that expect an address compare one; the others are judged by their kind.
        if (!c.url.isEmpty()) {
            EXPECT_EQ(s.url, QUrl(c.url)) << c.text.toStdString();
        }
    }
    EXPECT_FALSE(ExpenseAttachmentSource::decodeInline("uploads/a.png")); // strict Base64 refuses it
}

// Goes through the whole way from text to thumbnail with a local server, then checks that results
// are kept: the counters for decoding and for requests must not grow when the same text comes
// again.
TEST_F(ExpenseAttachmentTest, LoadsDecodesAndRefusesAsTheSourceSays)
{
    useApiBase(server.baseUrl("/api"));
    ScriptedHttpServer::Answer image(200, pngBytes(8, 4).toStdString(), "image/png");
    server.script("/img.png", image);
    server.script("/uploads/a.png", image);
    // The answer points on to a local file; no picture may come of it.
    ScriptedHttpServer::Answer redirect(302, "", "text/plain");
    redirect.headers.emplace("Location", "file:///etc/passwd");
    server.script("/moved.png", redirect);
    // A body of ten million bytes that is no picture, although its type says so.
    server.script("/big.png", ScriptedHttpServer::Answer(200, std::string(10 * 1000 * 1000, 'x'), "image/png"));
    const QString png = QString::fromLatin1(pngBytes().toBase64());

    struct Case {
        QString text;
        bool shown;
    };
    const QList<Case> cases{{server.baseUrl("/img.png"), true},
                            {"data:image/png;base64," + png, true},
                            {png, true},
                            {"uploads/a.png", true},
                            {server.baseUrl("/moved.png"), false},
                            {server.baseUrl("/big.png"), false},
                            {"bm90IGEgcGljdHVyZQ==", false}};
    for (const Case &c : cases)
        EXPECT_EQ(loaded(c.text).has_value(), c.shown) << c.text.left(40).toStdString();
    // Each text is decoded once, a long inline picture too.
    ExpenseAttachmentLoader &loader = ExpenseAttachmentLoader::instance();
    // Noise makes this text longer than the loader's limit for plain keys, which the next line
    // makes sure of. Long texts must be found again just like short ones.
    const QString big = "data:image/png;base64," + QString::fromLatin1(pngBytes(64, 64, true).toBase64());
    ASSERT_GT(big.size(), ExpenseAttachmentLoader::kPlainKeyLength);
    // The long picture is asked for twice and decoded once. The short one was already decoded in
    // the loop above, so three loads add just one to the counter.
    const int decodes = loader.decodes();
    EXPECT_TRUE(loaded(big));
    EXPECT_TRUE(loaded(big));
    EXPECT_TRUE(loaded(png));
    EXPECT_EQ(loader.decodes(), decodes + 1);
    std::optional<QImage> thumb = loaded(server.baseUrl("/img.png"));
    ASSERT_TRUE(thumb);
    // The picture served is 8 by 4, but the thumbnail is square, with the loader's fixed size on
    // both sides.
    EXPECT_EQ(thumb->size(), QSize(ExpenseAttachmentLoader::kThumbnailPx, ExpenseAttachmentLoader::kThumbnailPx));
    // Each text is fetched once, and no request carries the signed-in client's headers.
    EXPECT_EQ(server.count("/img.png"), 1u);
    EXPECT_EQ(server.count("/uploads/a.png"), 1u);
    // The requests are checked for the two headers one by one, whether the address was given in
    // full or joined from the base.
    for (const ScriptedHttpServer::Request &r : server.requests()) {
        EXPECT_FALSE(r.hasHeader("Authorization")) << r.path;
        EXPECT_FALSE(r.hasHeader("x-pharmacy-id")) << r.path;
    }

    // Without an API base address a server path shows "-".
    useApiBase("");
    // The picture for this path was loaded earlier in the test. The loader is cleared so that the
    // text is looked at again, now without an address.
    ExpenseAttachmentLoader::instance().clearForTests();
    EXPECT_FALSE(loaded("uploads/a.png"));
}

// The value widgets come as one flat list, row after row, with null where a cell has plain text.
// Three rows of eight cells make 24, and the attachment is the cell at index 3 of its row.
TEST_F(ExpenseAttachmentTest, TheTableShowsThumbnailsOnlyInTheAttachmentCells)
{
    useApiBase(server.baseUrl("/api"));
    const QString png = QString::fromLatin1(pngBytes().toBase64());
    expenses.rows = {row("e1", "Rent", "monthly", 150, 5, png), row("e2", "Water", "weekly", 70, 10),
                     row("e3", "Fee", "daily", 30, 30, "uploads/missing.png")};
    // The third attachment isn't on the server. It still gets a thumbnail widget, which ends in
    // the failed state.
    server.script("/uploads/missing.png", ScriptedHttpServer::Answer(404, "{}"));
    auto *screen = place(new Screen);
    ASSERT_EVENTUALLY(find("reportTableSection") && !screen->controller()->isLoading.get());
    QWidget holder;
    const QList<QPointer<QWidget>> cells = screen->_buildValueWidgets(&holder);
    ASSERT_EQ(cells.size(), 3 * 8);
    // Index 3 is the first row's attachment and 19 the third's, as 2 * 8 + 3 = 19. The second row
    // has none, so index 11 stays null like the text cells.
    for (int i = 0; i < cells.size(); ++i)
        EXPECT_EQ(cells.at(i) != nullptr, i == 3 || i == 19) << i;
    auto *first = qobject_cast<ExpenseAttachmentThumbnail *>(cells.at(3).data());
    auto *missing = qobject_cast<ExpenseAttachmentThumbnail *>(cells.at(19).data());
    ASSERT_TRUE(first && missing);
    // The thumbnails load on their own after they are built, so their states are awaited. The one
    // from the server gets more time than the inline one.
    ASSERT_EVENTUALLY(first->state() == ExpenseAttachmentThumbnail::State::shown);
    ASSERT_EVENTUALLY_WITHIN(missing->state() == ExpenseAttachmentThumbnail::State::failed, 15000);
    // Blank text gives no widget, not an empty thumbnail.
    EXPECT_EQ(Screen::_buildAttachmentWidget("  ", &holder), nullptr);
    // The thumbnail covers its cell: the column is measured as wide as its head, not as the picture's text.
    auto *table = screen->findChild<POSCompactTable *>();
    ASSERT_TRUE(table);
    ASSERT_GT(table->naturalWidths().size(), 3);
    EXPECT_LT(table->naturalWidths().at(3), 160);
}
