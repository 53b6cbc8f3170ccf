// The sales movement report screen, its journal functions and cards, the trend chart's numbers and
// the export with its large-export warning.

#include "report_kit/report_kit_fixture.h"
#include "support/chart_texts.h"

#include "bindings/registry.h"
#include "core/session/session_context.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/pos_compact_table.h"
#include "services/terminal/terminal_operator_state.h"
#include "views/reports/screens/sales_reports/sales_movement_report_screen.h"
#include "views/reports/screens/sales_reports/sales_trend_chart.h"
#include "core/styles/theme_manager.h"
#include "views/reports/screens/sales_reports/widgets/sales_journal_card.h"
#include "views/reports/widgets/custom_filter_date_picker_widget.h"
#include "views/reports/widgets/period_comparison_card.h"
#include "core/helper/currency_helper.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_filling_bar.h"
#include "views/reports/widgets/report_layout.h"
#include "core/widgets/app_snack_bar.h"

#include <QChartView>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>

namespace {

using Dates = std::optional<QDate>;
// Passed explicitly to the text functions, so the English strings expected below don't depend on
// the language that is active when the test runs.
constexpr AppLanguage kEn = AppLanguage::English;

// Stands in for the screen's money formatter in the functions that take one as an argument: 7
// becomes "7.00 $" whatever currency is set.
QString money(double v)
{
    return QString::number(v, 'f', 2) + " $";
}

// Marks the payment method so a test can see that the cell went through the callback: "cash" must
// come out as "m:cash", and a plain "cash" would mean the callback was skipped.
QString method(const QString &v)
{
    return "m:" + v;
}

// A sale, or a return, that is paid in full at a fixed time. orderDateKey repeats the day of
// orderDate as text, so the two must be changed together. The tests compare against "05/03/2024"
// and "14:07", which come from here.
SalesMovementRowModel sale(const QString &id, double total, bool isReturn = false)
{
    SalesMovementRowModel r;
    r.invoiceNumber = id;
    r.itemName = "Panadol";
    r.customerName = "Ali";
    r.employeeName = "Sara";
    r.paymentType = "cash";
    r.totalInvoice = total;
    r.paidAmount = total;
    r.orderDate = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    r.orderDateKey = "2024-03-05";
    r.isReturn = isReturn;
    return r;
}

// One product line of an invoice. `order` must equal the invoiceNumber of a sale for the line to
// appear in the journal. Quantities left at zero matter: with no packs or pills, the quantity cell
// falls back to `total`.
SalesMovementLineModel line(const QString &order, const QString &name, double packs = 0, double pills = 0, double total = 0,
                            double returned = 0)
{
    SalesMovementLineModel l;
    l.orderId = order;
    l.productName = name;
    l.barCode = "622";
    l.packsQuantity = packs;
    l.pillsQuantity = pills;
    l.totalQuantity = total;
    l.salePrice = 10;
    l.costPrice = 4;
    l.returnedValue = returned;
    return l;
}

// Chart points for n consecutive days from 1 January 2024, all with the same value, labelled in
// the yyyy-MM-dd form that the chart parses. days(30) ends on 2024-01-30, and index i is also the
// point's x on the chart.
QList<SalesChartPointModel> days(int n, double value = 1)
{
    QList<SalesChartPointModel> out;
    for (int i = 0; i < n; ++i)
        out.append({QDate(2024, 1, 1).addDays(i).toString("yyyy-MM-dd"), value});
    return out;
}

} // namespace

TEST(SalesJournalTexts, CellsOfLinesSummariesAndReturns)
{
    // Sale "1" gives entries 0 to 2 (two lines, then its summary), sale "2" has no lines and gives
    // entry 3, and return "3" gives entries 4 and 5. The line of order "9" matches no sale and
    // must leave no entry.
    const QList<SalesJournalEntry> journal = SalesJournalEntry::build(
        {sale("1", 30), sale("2", 0), sale("3", 12, true)},
        {line("1", "Panadol", 2, 5), line("1", "", 0, 0, 3), line("3", "Brufen", 1, 0, 0, 7), line("9", "Stray")});
    ASSERT_EQ(journal.size(), 6); // two lines and a summary, a summary, a line and a summary
    // The last argument says whether the cost is shown. It adds one column, 14 against 13, and the
    // cells must be built with the same flag or they no longer line up with the headers.
    const QStringList columns = salesJournalColumns(kEn, true);
    ASSERT_EQ(columns.size(), 14);
    EXPECT_EQ(salesJournalColumns(kEn, false).size(), 13);
    // Looked up by its header, so the checks below survive a change in the column order.
    const int returned = columns.indexOf("Returned value");

    // The line has 2 packs and 5 pills, so its quantity cell joins both as 2/5 with the pill
    // suffix. Date and time are two separate cells cut from the one orderDate.
    const QStringList first = salesJournalCells(journal.at(0), kEn, money, method, true);
    EXPECT_EQ(first.mid(0, 6), (QStringList{"05/03/2024", "14:07", "1", "622", "Panadol", "2/5ح"}));
    EXPECT_EQ(first.at(returned), "0.00 $"); // a sale without returns shows money of 0
    // The second line has no name, which shows as a dash, and only a total quantity of 3.
    const QStringList second = salesJournalCells(journal.at(1), kEn, money, method, true);
    EXPECT_EQ(second.at(4), "-");
    EXPECT_EQ(second.at(5), "3"); // no packs, strips or pills: the total
    // On a summary row the name column holds the label with the number of lines, here 2, and the
    // payment method has passed through the callback.
    const QStringList total = salesJournalCells(journal.at(2), kEn, money, method, true);
    EXPECT_EQ(total.at(4), "Total invoice · 2");
    EXPECT_EQ(total.at(returned), "0.00 $");
    EXPECT_EQ(total.at(columns.indexOf("Payment Method")), "m:cash");
    EXPECT_EQ(salesJournalCells(journal.at(3), kEn, money, method, true).at(4), "Total invoice · 0");
    // Both entries of return "3". Their returned value stays blank although the line carries 7,
    // while a sale without returns shows "0.00 $". The cells are built without the cost here, so
    // the column is looked up in the shorter header list too.
    for (int i : {4, 5}) {
        const QStringList cells = salesJournalCells(journal.at(i), kEn, money, method, false);
        EXPECT_EQ(cells.size(), 13);
        EXPECT_TRUE(cells.at(salesJournalColumns(kEn, false).indexOf("Returned value")).isEmpty());
    }
    EXPECT_EQ(salesJournalTotalLabel(kEn, 0, true), "Return total · 0");
}

TEST(SalesJournalTexts, TableCutsLongNumbersAndTintsReturnsButExportsWhole)
{
    // Longer than the table is willing to show, so the cut is certain to happen.
    const QString longId = QString(36, QLatin1Char('a'));
    const QList<SalesJournalEntry> journal =
        SalesJournalEntry::build({sale(longId, 30), sale("r1", 5, true)}, {line(longId, "Panadol", 1), line("r1", "Brufen", 1)});
    // Rows 0 and 1 are the sale's line and summary, rows 2 and 3 those of the return.
    const TableRows rows = salesJournalTableData(kEn, journal, money, method, false);
    ASSERT_EQ(rows.size(), 4);
    // 36 characters are cut to the first 8 plus an ellipsis. The whole number has to stay
    // reachable in the tooltip, since the cut text can't tell two long numbers apart.
    EXPECT_EQ(rows.at(0).at(2).value("value").toString(), QString(8, QLatin1Char('a')) + "…");
    EXPECT_EQ(rows.at(0).at(2).value("tooltip").toString(), longId);
    // A sale's line has no tint key at all, not an empty one. A return's line and its summary are
    // both tinted, but in different shades, so the summary still stands out.
    EXPECT_FALSE(rows.at(0).at(0).contains("rowTint"));
    EXPECT_TRUE(rows.at(2).at(0).contains("rowTint"));
    EXPECT_NE(rows.at(2).at(0).value("rowTint"), rows.at(3).at(0).value("rowTint"));

    // Two columns are asked for, but the cost is not allowed, so the permission wins over the
    // selection and only the invoice number is written. The number is whole here, unlike in the
    // table.
    const SalesJournalExportData data = salesJournalExport(kEn, journal, money, method, {"Invoice Number", "Cost Price"}, false);
    EXPECT_EQ(data.headers, QStringList{"Invoice Number"});
    EXPECT_EQ(data.rows.at(0), QStringList{longId});
    // One flag per row in the order of the rows: emphasis marks the summaries, the tint marks both
    // rows of the return.
    EXPECT_EQ(data.emphasized, (QList<bool>{false, true, false, true}));
    EXPECT_EQ(data.tinted, (QList<bool>{false, false, true, true}));
    // Four entries, two invoices: lines and summary of one invoice count once.
    EXPECT_EQ(salesJournalInvoices(journal).size(), 2);

    // An empty journal differs by target. The table gets one placeholder row with its full 13
    // cells, so the layout holds, while the export gets headers and no rows.
    const TableRows empty = salesJournalTableData(kEn, {}, money, method, false);
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty.at(0).size(), 13);
    EXPECT_EQ(empty.at(0).at(5).value("value").toString(), "-");
    // An empty column selection means no restriction, so the export has the full 14 headers.
    const SalesJournalExportData none = salesJournalExport(kEn, {}, money, method, {}, true);
    EXPECT_EQ(none.headers.size(), 14);
    EXPECT_TRUE(none.rows.isEmpty());
}

TEST(SalesTrendNumbers, NiceBoundsDaysAndCompactTexts)
{
    // The bound is rounded up to a round step of the value's own magnitude: 101 goes to 150 and
    // 1234 to 1500, while 7 and 100 already fit and stay. Zero and negative input give 10, so the
    // axis never has zero height.
    const QList<std::pair<double, double>> nice{{7, 7}, {0.3, 0.5}, {100, 100}, {101, 150}, {1234, 1500}, {0, 10}, {-3, 10}};
    for (const auto &[in, out] : nice)
        EXPECT_DOUBLE_EQ(SalesMovementReportScreen::_niceMaxY(in), out) << in;
    // Day and month without leading zeros. A text that isn't a full date, such as a month key,
    // comes back unchanged instead of blank.
    EXPECT_EQ(SalesMovementReportScreen::_dM("2024-03-05"), "5/3");
    EXPECT_EQ(SalesMovementReportScreen::_dM("2024-03"), "2024-03");
    // Below a thousand the number stays as it is. Above that it is scaled with at most one
    // decimal, and the size is judged without the sign, so -1500 becomes "-1.5k".
    const QList<std::pair<double, QString>> compact{{1500, "1.5k"}, {25000, "25k"}, {2500000, "2.5M"}, {999, "999"}, {-1500, "-1.5k"}};
    for (const auto &[in, out] : compact)
        EXPECT_EQ(SalesMovementReportScreen::_compact(in), out) << in;
    // Surrounding spaces are tolerated. Anything that isn't a day/month/year date, the empty text
    // included, gives no date rather than an invalid one.
    EXPECT_EQ(SalesMovementReportScreen::_parseDate(" 05/03/2024 "), QDate(2024, 3, 5));
    EXPECT_EQ(SalesMovementReportScreen::_parseDate("yesterday"), std::nullopt);
    EXPECT_EQ(SalesMovementReportScreen::_parseDate(""), std::nullopt);
}

TEST(SalesTrendNumbers, AxesLabelsDotsAndTooltips)
{
    // Thirty points are labelled at each fifth index, and the last day is labelled as well: 29 is
    // no multiple of 5 but still gets its text, so the end of the period can be read.
    const QList<SalesChartPointModel> month = days(30);
    const SalesTrendChart::Axes axes = SalesTrendChart::axesFor(month, {});
    EXPECT_EQ(axes.labelStep, 5);
    QList<int> labelled;
    for (int x = 0; x < 30; ++x)
        if (!SalesTrendChart::bottomLabel(month, x, axes.labelStep).isEmpty())
            labelled.append(x);
    EXPECT_EQ(labelled, (QList<int>{0, 5, 10, 15, 20, 25, 29}));
    // 31 points, a full month, is the last count drawn with dots.
    EXPECT_TRUE(SalesTrendChart::showsDots(31));
    EXPECT_FALSE(SalesTrendChart::showsDots(32));

    // The middle day falls to -101. The lower bound rounds away from zero the way the upper one
    // does, 101 to 150, and gets its sign back.
    QList<SalesChartPointModel> loss = days(3, 20);
    loss[1].value = -101;
    const SalesTrendChart::Axes negative = SalesTrendChart::axesFor(loss, {});
    EXPECT_DOUBLE_EQ(negative.bottom, -150);
    EXPECT_DOUBLE_EQ(negative.top, 20);

    // A longer period B widens x; the labels stop at A's end; B's tooltip names B's own day.
    QList<SalesChartPointModel> b = days(10);
    // Moves the ten January days to 1 to 10 March but keeps their index, so A and B overlap on x
    // while their dates differ.
    for (SalesChartPointModel &p : b)
        p.label = QDate::fromString(p.label, "yyyy-MM-dd").addMonths(2).toString("yyyy-MM-dd");
    const SalesTrendChart::Axes wide = SalesTrendChart::axesFor(days(7), b);
    // Ten points in B end at index 9, past A's last index of 6. Index 8 therefore has no label
    // although it fits the step of 2, and index 6 shows A's 7 January.
    EXPECT_DOUBLE_EQ(wide.maxX, 9);
    EXPECT_EQ(wide.labelStep, 2);
    EXPECT_TRUE(SalesTrendChart::bottomLabel(days(7), 8, wide.labelStep).isEmpty());
    EXPECT_EQ(SalesTrendChart::bottomLabel(days(7), 6, wide.labelStep), "7/1");
    // Index 3 of B is 4 March. With A's dates the same x would read "4/1".
    EXPECT_EQ(SalesTrendChart::tooltipText(b, 3, 5, money), "4/3\n5.00 $");
}

class SalesTrendChartTest : public ReportKitTest {};

// The daily trend as the card shows it (220 high) for one day ("Today"), a month, a quarter and a
// period with a loss, in both directions at the two window sizes: every axis text reads whole
// (none cut to "…"), the value axis carries its five short amounts, and a single day is drawn as
// a point in the middle of its own slot, under its day.
TEST_F(SalesTrendChartTest, EveryAxisTextReadsWholeAndASingleDayIsDrawn)
{
    // In the application's font (Cairo), whose tall lines the chart has to make room for.
    const QFont before = QApplication::font();
    // The application font is shared by the whole process, so the one kept above is put back at
    // the end of the test.
    ThemeManager::loadFonts();
    QList<SalesChartPointModel> quarter = days(90);
    // Gives the quarter changing values, from 1200 on the first day to 4493 on the last (89 * 37 =
    // 3293, still below the modulus), so the line isn't flat.
    for (int i = 0; i < quarter.size(); ++i)
        quarter[i].value = 1200 + (i * 37) % 3400;
    QList<SalesChartPointModel> loss = days(7, 2500);
    // One negative day between positive ones makes the value axis span both signs.
    loss[3].value = -1450;
    const struct {
        const char *name;
        QList<SalesChartPointModel> a;
    } cases[] = {{"one day", {{"2026-12-30", 3206.55}}}, {"a month", days(30, 16601)}, {"a quarter", quarter}, {"a loss", loss}};
    // Two sizes, two directions and four data sets make sixteen charts, drawn one after another in
    // the same window.
    for (const QSize size : {QSize(1200, 720), QSize(1600, 1000)})
        for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight})
            for (const auto &c : cases) {
                // Puts the data set, width and direction into a failure message, which would
                // otherwise not say which of the charts failed.
                SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size.width()) + (direction == Qt::RightToLeft ? " rtl" : " ltr"));
                window.setLayoutDirection(direction);
                showAt(size.width(), size.height());
                SalesTrendChart::Args args;
                args.a = c.a;
                args.money = money;
                auto *chart = place(new SalesTrendChart(args));
                chart->setFixedHeight(220);
                // Texts have no final place until the chart has been laid out, so the checks wait
                // for a plot area that isn't empty.
                ASSERT_EVENTUALLY(!chart->view()->chart()->plotArea().isEmpty() && chart->isVisible());
                QTest::qWait(200); // the series' animation
                QStringList shown;
                // Collects the texts as drawn in the view. `shown` is compared below with what the
                // axes ought to say, so a text that was dropped altogether is caught too, not only
                // one that was cut.
                for (const ChartText &t : chartTexts(chart->view())) {
                    shown << t.text;
                    EXPECT_TRUE(t.whole) << t.text.toStdString() << " at " << t.onView.x() << "," << t.onView.y();
                    EXPECT_FALSE(t.text.contains(QStringLiteral("…")) || t.text.contains(QStringLiteral("..."))) << t.text.toStdString();
                }
                const SalesTrendChart::Axes axes = chart->axes();
                // The five amounts divide the axis into four equal parts: from 0 to 100 they would
                // be 0, 25, 50, 75 and 100. They pass through the same compact form as the chart's
                // own texts before the comparison.
                for (int i = 0; i <= 4; ++i) {
                    const QString value = SalesTrendChart::compact(axes.bottom + i * (axes.top - axes.bottom) / 4);
                    EXPECT_TRUE(shown.contains(value)) << value.toStdString() << " is not shown";
                }
                // Days between two label steps have an empty text and are left out of the check.
                for (const QString &day : chart->bottomLabels())
                    if (!day.isEmpty())
                        EXPECT_TRUE(shown.contains(day)) << day.toStdString() << " is not shown";
                // A single point has only x = 0. The range must reach to both sides of it, since a
                // range of zero width could not place the point in the middle.
                if (c.a.size() == 1) {
                    const auto [left, right] = SalesTrendChart::xRange(axes);
                    EXPECT_LT(left, 0);
                    EXPECT_GT(right, 0);
                    // The point's dot in the line's blue, in the middle of the plot.
                    QChart *qchart = chart->view()->chart();
                    // The chart may hold several series, so the value line is recognised by its
                    // type and its colour.
                    QLineSeries *line = nullptr;
                    for (QAbstractSeries *series : qchart->series())
                        if (auto *l = qobject_cast<QLineSeries *>(series); l && l->color() == SalesTrendChart::colorA(false))
                            line = l;
                    ASSERT_NE(line, nullptr);
                    // mapToPosition needs the series, because the value is placed along the axes
                    // attached to it. The result is then carried from the scene to the view's own
                    // pixels, where the grabbed image can be read.
                    const QPoint at = chart->view()->mapFromScene(qchart->mapToPosition(QPointF(0, c.a.first().value), line));
                    const QImage image = chart->view()->grab().toImage();
                    // Counts clearly blue pixels in a 9 by 9 square around the point. More than
                    // four are asked for, so a stray pixel from a smoothed edge doesn't pass as a
                    // dot.
                    int blue = 0;
                    for (int dy = -4; dy <= 4; ++dy)
                        for (int dx = -4; dx <= 4; ++dx) {
                            const QColor px = image.pixelColor(at + QPoint(dx, dy));
                            blue += px.blue() > 180 && px.red() < 90;
                        }
                    EXPECT_GT(blue, 4) << "no dot at " << at.x() << "," << at.y();
                    EXPECT_NEAR(at.x(), qchart->plotArea().center().x(), 2);
                }
                // Taken away before the next data set, so its chart doesn't share the window with
                // this one.
                delete chart;
            }
    window.setLayoutDirection(Qt::LeftToRight);
    QApplication::setFont(before);
}

TEST(SalesMovementExportRules, WarnsOnlyForLongPdfsAndPrints)
{
    // The limit is inclusive: 500 passes and 501 warns. Excel files have no limit here, as the
    // case of 100000 shows.
    const QList<std::tuple<QString, int, bool>> cases{
        {"pdf", 500, false}, {"pdf", 501, true}, {"print", 501, true}, {"excel", 501, false}, {"excel", 100000, false}};
    for (const auto &[format, count, warns] : cases)
        EXPECT_EQ(salesMovementExportNeedsWarning(format, count), warns) << format.toStdString() << count;
    EXPECT_EQ(salesMovementExportChoiceText(SalesMovementExportChoice::pickPeriod), "SalesMovementExportChoice.pickPeriod");
}

class SalesJournalCardTest : public ReportKitTest {};

TEST_F(SalesJournalCardTest, FiveLinesTheMoreLineAndTheReturnBadge)
{
    // The card gets at most five lines plus the real item count, and works out the rest itself: 7
    // - 5 gives "+2 more items". One left over takes the singular, none left over takes no text.
    const QList<std::tuple<int, QString>> cases{{7, "+2 more items"}, {6, "+1 more item"}, {5, QString()}};
    for (const auto &[count, more] : cases) {
        SalesJournalCard::Args a;
        a.title = "Ali";
        // Only the first line has a returned value. The card must make a single returned label,
        // not an empty one for the other four lines.
        for (int i = 0; i < std::min(count, 5); ++i)
            a.lines.append({"Item", "1", i == 0 ? "3.00 $" : QString(), "10.00 $"});
        a.itemCount = count;
        // The five-item case doubles as the return, so the badge is seen both present and absent
        // over the loop.
        a.isReturn = count == 5;
        auto *card = place(new SalesJournalCard(a));
        EXPECT_EQ(card->findChildren<QLabel *>("salesJournalCardLine").size(), 5);
        EXPECT_EQ(card->findChildren<QLabel *>("salesJournalCardReturned").size(), 1);
        auto *moreLine = card->findChild<QLabel *>("salesJournalCardMore");
        // A missing label reads as empty text here, which is what the five-item case expects.
        EXPECT_EQ(moreLine ? moreLine->text() : QString(), more);
        auto *badge = card->findChild<QLabel *>("salesJournalReturnBadge");
        EXPECT_EQ(badge != nullptr, count == 5);
        if (badge)
            EXPECT_EQ(badge->text(), "Return");
        delete card;
    }
}

// Runs the real screen and controller over reads and exports that are replaced. SetUp installs the
// registry and the exporter, open() makes the screen, the controller then reads `data`, and what
// the screen exports lands in `exports`. Tests steer it by changing `data` or `nextResult` before
// the next load or export.
class SalesMovementScreenTest : public ReportKitTest {
protected:
    Registry registry;
    // Counts calls of fetchReport. Tests compare it with an earlier value to tell a new load from
    // the state left by the previous one.
    int loads = 0;
    // Copied at the moment of each fetchReport call, so a change shows on the screen only after
    // another load.
    SalesMovementReportDataModel data;
    QList<std::pair<QString, SalesJournalExportData>> exports;
    // The answer given to the next export, a success unless a test changes it. The export is
    // recorded in either case.
    ExportResult nextResult{true, false, std::nullopt};

    void SetUp() override
    {
        ReportKitTest::SetUp();
        // A manager without restrictions sees the cost price and may export. Tests that need less
        // publish another role later.
        publishRole("manager", {});
        // One sale and one return with a line each make a journal of four entries. The figures
        // agree with them: 30 sold less 12 returned is the 18 of the daily series.
        data.rows = {sale("1", 30), sale("2", 12, true)};
        data.lines = {line("1", "Panadol", 1), line("2", "Brufen", 1)};
        data.summary.totalSalesValue = 30;
        data.summary.returnsValue = 12;
        data.summary.invoicesCount = 1;
        data.dailySeries = {{"2024-03-05", 18}};
        // The controller is made when it is first asked for, so the replaced reads are in place
        // before it can load anything.
        registry.lazy<SalesMovementReportController>([this](Registry &) {
            auto c = std::make_unique<SalesMovementReportController>();
            c->canView = [] { return true; };
            // The whole report in one read, unless a test reads it in parts.
            c->fetchFirstRows = nullptr;
            // This lambda is no coroutine itself: it counts the call at once and hands `data` by
            // value to an inner one. The copy lives in the inner coroutine's frame as a parameter.
            // A capture would belong to the temporary lambda, which is gone when a suspended
            // coroutine resumes.
            c->fetchReport = [this](Dates, Dates, std::optional<QStringList>, bool) -> QCoro::Task<SalesMovementReportDataModel> {
                ++loads;
                return [](SalesMovementReportDataModel d) -> QCoro::Task<SalesMovementReportDataModel> { co_return d; }(data);
            };
            return c;
        });
        // Has to come before a screen is opened, because the fixture's controller is reached
        // through the installed registry.
        Registry::install(&registry);
        // Records the format and the data in place of writing a file, then answers with
        // `nextResult`, again passed as a parameter so that the coroutine owns its copy.
        SalesMovementReportScreen::exporterForTests() = [this](QString format, SalesJournalExportData d,
                                                               QString) -> QCoro::Task<ExportResult> {
            exports.append({format, d});
            return [](ExportResult r) -> QCoro::Task<ExportResult> { co_return r; }(nextResult);
        };
    }
    void TearDown() override
    {
        // The exporter outlives a single test and captures this fixture, so it is cleared before
        // the fixture goes away.
        SalesMovementReportScreen::exporterForTests() = nullptr;
        closeScreens();
    }
    // Places the screen and returns once its first load has ended, its page is whole and the
    // journal table can be found. Tests may therefore count on `loads` being at least 1.
    SalesMovementReportScreen *open()
    {
        auto *screen = place(new SalesMovementReportScreen);
        // The ASSERT macros return without a value, which a function returning a pointer can't do,
        // so the wait sits in a lambda called on the spot. A failed wait is recorded, and the
        // screen is returned all the same.
        [&] {
            ASSERT_EVENTUALLY(loads >= 1 && !screen->controller()->isLoading.get() && !screen->pageInTheMaking() &&
                              find<QWidget>("salesJournalTable"));
        }();
        return screen;
    }
    ModalLayer *layer() const { return ModalLayer::topmost(&window); }
    // Writes the journal straight into the controller without a load. Each entry has its own
    // invoice number and no line, so 501 entries are also 501 invoices.
    void setMany(int invoices)
    {
        QList<SalesJournalEntry> journal;
        for (int i = 0; i < invoices; ++i)
            journal.append(SalesJournalEntry{sale(QString::number(i), 1), std::nullopt, 0, 0});
        registry.controller<SalesMovementReportController>().journalEntries.set(journal);
    }
};

TEST_F(SalesMovementScreenTest, ShowsFiguresAndTheJournalAndFollowsTheOperatorsCostGate)
{
    auto *screen = open();
    EXPECT_TRUE(find<QWidget>("salesMovementKpis"));
    EXPECT_TRUE(find<QWidget>("salesTrendChart"));
    auto *section = find<CustomReportMovementLowerSection>("salesJournalSection");
    ASSERT_TRUE(section);
    EXPECT_EQ(section->table()->table()->model()->dataRowCount(), 4);
    EXPECT_TRUE(screen->canViewCost());
    EXPECT_TRUE(section->header()->exportMenu());
    // Above the journal: what "Debit", the invoice count and the cost price count; the cost part only
    // while the cost is shown.
    const auto note = [this] {
        // An old and a new page can exist side by side for a while, each with its note, so the one
        // that is visible in the window is taken.
        for (QLabel *label : window.findChildren<QLabel *>("salesJournalNote"))
            if (label->isVisibleTo(&window))
                return label->text();
        return QString();
    };
    EXPECT_EQ(note(), SalesMovementReportScreen::_figuresNote(activeLanguage(), true));
    EXPECT_TRUE(note().startsWith(u"Debit: ") && note().contains(u"Cost Price: "));

    // Besides hiding the cost, this role lacks the export permission, so both gates must close.
    publishRole("employee", {"hide_cost_prices"});
    TerminalOperator other;
    other.terminalUserId = "terminal";
    other.organizationId = "org-1";
    other.employeeId = "emp-2";
    other.userId = "u2";
    // The role alone was published above; the screen is expected to follow once another operator
    // becomes the active one.
    TerminalOperatorState::active().set(other);
    ASSERT_EVENTUALLY(!screen->canViewCost() && !screen->canExport());
    ASSERT_EVENTUALLY(note() == SalesMovementReportScreen::_figuresNote(activeLanguage(), false));
    // Looked up again, since the change may have replaced the section found earlier.
    auto *after = find<CustomReportMovementLowerSection>("salesJournalSection");
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->header()->exportMenu());
    // The export re-reads the gates when it runs.
    QCoro::connect(screen->_handleExport("excel"), screen, [] {});
    // Gives the handler time to run to its end, so an empty list means a refusal and not an export
    // that is still on its way.
    turns();
    EXPECT_TRUE(exports.isEmpty());
    // Now the export is allowed but the cost still isn't: the file is written with 13 columns.
    publishRole("employee", {"item_reports_export", "hide_cost_prices"});
    QCoro::connect(screen->_handleExport("excel"), screen, [] {});
    ASSERT_EVENTUALLY(exports.size() == 1);
    EXPECT_FALSE(exports.at(0).second.headers.contains("Cost Price"));
    EXPECT_EQ(exports.at(0).second.headers.size(), 13);
}

TEST_F(SalesMovementScreenTest, TheEmployeeChartAndThePaymentMethodsCardOfOneRowStandAtItsTop)
{
    open();
    // Lets pending layout work finish before positions are read.
    turns();
    auto *chart = find<QWidget>("salesMovementEmployeeChart");
    auto *methods = find<QWidget>("salesMovementPaymentMethods");
    ASSERT_TRUE(chart && methods);
    // Two cards of unlike heights side by side.
    ASSERT_NE(chart->height(), methods->height());
    // Positions are compared in window coordinates, as the cards may have different parents. With
    // equal heights, cards centred in the row would share a top as well, hence the check on the
    // heights before this.
    EXPECT_EQ(methods->mapTo(&window, QPoint(0, 0)).y(), chart->mapTo(&window, QPoint(0, 0)).y());
}

TEST_F(SalesMovementScreenTest, PresetChipsReloadAndPeriodBShowsTheComparison)
{
    auto *screen = open();
    auto *month = find<QPushButton>("salesPresetChip_thisMonth");
    ASSERT_TRUE(month);
    QTest::mouseClick(month, Qt::LeftButton);
    // open() made the first load, so the click must bring exactly the second.
    ASSERT_EVENTUALLY(loads == 2 && screen->controller()->presetKey.get() == "thisMonth");
    QCoro::connect(screen->controller()->applyPeriods(QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 2, 1), QDate(2024, 2, 29)),
                   screen, [] {});
    // Read once the new page is whole (it is made behind the shown one).
    ASSERT_EVENTUALLY(screen->controller()->hasPeriodB() && !screen->pageInTheMaking() &&
                      find<PeriodComparisonGrid>("salesMovementCompareKpis"));
    // The comparison takes the place of the plain figures instead of joining them.
    EXPECT_FALSE(find<QWidget>("salesMovementKpis"));
    auto *range = find<QLabel>("salesMovementRange");
    ASSERT_TRUE(range);
    // Skips one leading character and compares the 23 that follow: two dates of 10 and the 3 of "
    // - ".
    EXPECT_EQ(range->text().mid(1, 23), "01/03/2024 - 31/03/2024");
}

TEST_F(SalesMovementScreenTest, LargeExportWarningChoices)
{
    auto *screen = open();
    // Exactly at the limit, so the answer is yes at once and no layer opens.
    setMany(500);
    bool go = false;
    QCoro::connect(screen->_confirmLargeExport("pdf"), screen, [&go](bool r) { go = r; });
    ASSERT_EVENTUALLY(go);
    EXPECT_EQ(layer(), nullptr);

    setMany(501);
    QCoro::connect(screen->_confirmLargeExport("excel"), screen, [&go](bool r) { go = r; });
    // A warning would need a few turns to appear, so the missing layer is checked only after them.
    turns();
    EXPECT_EQ(layer(), nullptr);

    // "Continue export" goes on; an outside tap cancels; "Choose a period" opens the period dialog.
    const QList<std::pair<QString, bool>> cases{{"proceed", true}, {"", false}, {"pickPeriod", false}};
    for (const auto &[choice, expected] : cases) {
        // Empty until the coroutine answers, which keeps "still waiting" apart from a "no".
        std::optional<bool> result;
        QCoro::connect(screen->_confirmLargeExport("print"), screen, [&result](bool r) { result = r; });
        ASSERT_EVENTUALLY(layer() != nullptr);
        ModalLayer *warning = layer();
        auto *message = warning->findChild<QLabel *>("largeExportMessage");
        ASSERT_TRUE(message);
        EXPECT_TRUE(message->text().startsWith("The report has 501 invoices"));
        // finish() without a value closes the warning with no choice made, as a tap outside does.
        if (choice.isEmpty()) {
            warning->finish();
        } else {
            auto *button = warning->findChild<CustomCrudBtn *>("largeExport_" + choice);
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // The warning gives way to another layer, the period dialog. The question is answered only
        // after that dialog is closed too, and the answer is still no, because picking a period
        // replaces this export.
        if (choice == "pickPeriod") {
            ASSERT_EVENTUALLY(layer() != nullptr && layer() != warning);
            layer()->finish();
        }
        ASSERT_EVENTUALLY(result.has_value());
        EXPECT_EQ(*result, expected) << choice.toStdString();
    }
    // The confirmation only answers yes or no. Writing the file is left to its caller, so even
    // "proceed" exports nothing here.
    EXPECT_TRUE(exports.isEmpty());
}

TEST_F(SalesMovementScreenTest, AFailedPrintWithoutTextSaysNoViewer)
{
    auto *screen = open();
    // Fails without a message, so the screen has to supply its own text.
    nextResult = ExportResult{false, false, std::nullopt};
    QCoro::connect(screen->_handleExport("print"), screen, [] {});
    ASSERT_EVENTUALLY(exports.size() == 1);
    // The key is made from kind and text, so this compares both without searching for the snack
    // bar's widgets.
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() ==
                      AppSnackBar::keyFor(AppSnackBarType::danger, "Export failed: no viewer available", std::nullopt));
    // The whole journal had reached the exporter; the failure came from its answer.
    EXPECT_EQ(exports.at(0).second.rows.size(), 4);
}

TEST_F(SalesMovementScreenTest, TheFilterWithEmptyFieldsSelectsCustomWithoutARange)
{
    auto *screen = open();
    QCoro::connect(screen->_openFilterDialog(), screen, [] {});
    ASSERT_EVENTUALLY(find<CustomFilterDatePickerWidget>("salesMovementFilterDialog") != nullptr);
    // No range is set yet, so the dialog opens with empty fields.
    EXPECT_TRUE(screen->fromDateController.get().isEmpty());
    // Text that doesn't parse counts as no date, so both ends stay open just as with empty fields.
    screen->toDateController.set("not a date");
    const int before = loads;
    auto *apply = find<QPushButton>("filterApply");
    ASSERT_TRUE(apply);
    apply->click();
    // Applying reloads and selects "custom" even though no range came out of the fields.
    ASSERT_EVENTUALLY(loads == before + 1 && screen->controller()->presetKey.get() == "custom");
    EXPECT_EQ(screen->controller()->fromDate.get(), std::nullopt);
    EXPECT_EQ(screen->controller()->toDate.get(), std::nullopt);
    // The dialog closes after the reload; the range line stays away without dates.
    ASSERT_EVENTUALLY(find<CustomFilterDatePickerWidget>("salesMovementFilterDialog") == nullptr);
    EXPECT_EQ(find<QLabel>("salesMovementRange"), nullptr);
}

TEST_F(SalesMovementScreenTest, TheFilterCalendarsOpenAtTheDaysLastPickedInThemAndTypedDigitsFormADate)
{
    auto *screen = open();
    showAt(1000, 720);
    // Calendars that haven't been saved in yet are expected to open at this day.
    const QDate today = QDate::currentDate();
    QCoro::connect(screen->_openFilterDialog(), screen, [] {});
    ASSERT_EVENTUALLY(find<CustomFilterDatePickerWidget>("salesMovementFilterDialog") != nullptr);
    auto *dialog = find<CustomFilterDatePickerWidget>("salesMovementFilterDialog");
    auto *fromField = dialog->findChild<CustomShapeTextField *>("filterFromDate");
    ASSERT_TRUE(fromField);
    // Eight bare digits: the field puts in the slashes itself, and the screen's controller
    // receives the formatted text.
    QTest::keyClicks(fromField->field(), "05032024");
    EXPECT_EQ(fromField->field()->text(), "05/03/2024");
    EXPECT_EQ(screen->fromDateController.get(), "05/03/2024");

    // The "To Date" calendar opens at the day last picked in it; a saved day lands in its field.
    const auto pickIn = [&](int field, QDate day) -> std::optional<QDate> {
        // Field 1 is the from date and field 2 the to date. The dialog is found afresh on each
        // call, because it is closed and opened again during the test.
        find<CustomFilterDatePickerWidget>("salesMovementFilterDialog")->pickInDialog(field);
        CustomCalenderWidget *calendar = nullptr;
        // Wrapped because ASSERT can't return from a lambda that gives back a value. The check
        // after it stops the helper if no calendar came up.
        [&] { ASSERT_EVENTUALLY((calendar = layer() ? layer()->findChild<CustomCalenderWidget *>() : nullptr) != nullptr); }();
        if (!calendar)
            return std::nullopt;
        // Read before a day is selected, since selecting overwrites it.
        const QDate openedAt = calendar->selectedDate();
        calendar->selectDay(day);
        calendar->save();
        turns();
        return openedAt;
    };
    EXPECT_EQ(pickIn(2, QDate(2024, 3, 20)), today);
    EXPECT_EQ(screen->toDateController.get(), "20/03/2024");
    EXPECT_EQ(screen->pickedToDate().date(), QDate(2024, 3, 20));
    // Applies one typed date and one picked date together, which must both reach the controller.
    find<QPushButton>("filterApply")->click();
    ASSERT_EVENTUALLY(find<CustomFilterDatePickerWidget>("salesMovementFilterDialog") == nullptr);
    EXPECT_EQ(screen->controller()->fromDate.get(), QDate(2024, 3, 5));
    EXPECT_EQ(screen->controller()->toDate.get(), QDate(2024, 3, 20));

    // Opened again over other dates: each calendar starts where it was last saved, not at its field.
    QCoro::connect(screen->controller()->applyDateFilter(QDate(2023, 1, 1), QDate(2023, 1, 31)), screen, [] {});
    // The dialog fills its fields from the controller's dates, so the new range has to be in place
    // before it is opened again.
    ASSERT_EVENTUALLY(!screen->controller()->isLoading.get() && screen->controller()->toDate.get() == QDate(2023, 1, 31));
    QCoro::connect(screen->_openFilterDialog(), screen, [] {});
    ASSERT_EVENTUALLY(find<CustomFilterDatePickerWidget>("salesMovementFilterDialog") != nullptr);
    // The field shows the filter's 31 January 2023, while the calendar below still opens at 20
    // March 2024.
    EXPECT_EQ(screen->toDateController.get(), "31/01/2023");
    EXPECT_EQ(pickIn(2, QDate(2024, 4, 1)), QDate(2024, 3, 20));
    // The from date was typed and never saved in its calendar, so that calendar still starts at
    // today.
    EXPECT_EQ(pickIn(1, QDate(2024, 2, 1)), today);
    EXPECT_EQ(screen->fromDateController.get(), "01/02/2024");

    // Reset empties both fields and keeps the picked days for the next opening.
    find<QPushButton>("filterReset")->click();
    ASSERT_EVENTUALLY(find<CustomFilterDatePickerWidget>("salesMovementFilterDialog") == nullptr);
    EXPECT_EQ(screen->fromDateController.get(), "");
    EXPECT_EQ(screen->toDateController.get(), "");
    EXPECT_EQ(screen->pickedFromDate().date(), QDate(2024, 2, 1));
    // Reset goes back to the preset without limits, not to an empty "custom".
    EXPECT_EQ(screen->controller()->presetKey.get(), "allTime");
}

TEST_F(SalesMovementScreenTest, TheJournalIsMadeAsItShowsInTheTableAndInThirtyCards)
{
    auto *screen = open();
    auto *table = find<CustomReportMovementLowerSection>("salesJournalSection")->table()->table()->model();
    // The model knows its row count but keeps no made rows. They are asked for one at a time
    // through rowData, which is what keeps a long journal cheap to open.
    EXPECT_TRUE(table->rows().isEmpty());
    ASSERT_EQ(table->dataRowCount(), 4);
    // Data rows start after the header offset, so offset + 1 is the second one, the summary of the
    // first invoice.
    EXPECT_EQ(CompactTableModel::cellValueFor(table->rowData(table->headerOffset() + 1), "Item Name"), "Total invoice · 1");

    // At this width the journal shows as cards instead of the table.
    showAt(1000, 720);
    // The lines of "1" and "2" stay in place, so the journal has 102 entries. The cards count
    // invoices, which are 100.
    data.rows.clear();
    for (int i = 0; i < 100; ++i)
        data.rows.append(sale(QString::number(i), 1));
    QCoro::connect(screen->controller()->applyDateFilter(std::nullopt, std::nullopt), screen, [] {});
    ReportCardList *cards = nullptr;
    ASSERT_EVENTUALLY((cards = find<ReportCardList>("salesJournalCards")) != nullptr && cards->args().source &&
                      cards->args().source->count == 100 && cards->isVisible());
    // The page is shown once its list has made its first thirty cards (ten a turn, hidden).
    EXPECT_EQ(cards->builtCards(), ReportCardList::kPage);
    // The list rests after its first page instead of going on to build the other seventy. `items`
    // is empty because the cards come from `source`, by index.
    EXPECT_FALSE(cards->filling());
    EXPECT_TRUE(cards->args().items.isEmpty());
    // Asked for directly, the full list still has a card for each invoice.
    EXPECT_EQ(screen->_journalCards(kEn, screen->controller()->journalEntries.get()).size(), 100);
}

// The newest invoices come first, with the filling bar and the figures' places waiting; keys typed
// meanwhile reach the cards' search; the figures, then every invoice, fill the same page in place:
// the cards keep their search, matched over every invoice, the desktop table shows every invoice,
// and an export asked meanwhile waits for the rest and writes every invoice.
TEST_F(SalesMovementScreenTest, TheNewestInvoicesShowFirstAndTheRestFillsThePageInPlace)
{
    auto *screen = open();
    SalesMovementReportController *c = screen->controller();
    // Answers with `d` only once the gate is finished, so the test decides when a read ends. Gate
    // and data are parameters and live in the coroutine's frame; the lambda captures nothing that
    // could go away during the wait.
    const auto held = [](std::shared_ptr<QPromise<void>> gate, SalesMovementReportDataModel d) -> QCoro::Task<SalesMovementReportDataModel> {
        QFuture<void> wait = gate->future();
        co_await wait;
        co_return d;
    };
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "narrow");
        showAt(desktop ? 1280 : 1000, 720);
        // `first` holds the five newest sales, `rest` all hundred including those five, and
        // `figures` the fixture's summary without rows. The total of 30 can thus only come from
        // the figures read.
        SalesMovementReportDataModel first, figures = data, rest;
        figures.rows.clear();
        figures.lines.clear();
        for (int i = 0; i < 100; ++i)
            rest.rows.append(sale(QString::number(i), 1));
        first.rows = rest.rows.mid(0, 5);
        // Two gates, so that the figures can arrive while the invoices are still held back.
        auto figuresGate = std::make_shared<QPromise<void>>(), restGate = std::make_shared<QPromise<void>>();
        figuresGate->start();
        restGate->start();
        // With this read set, the controller loads in parts; SetUp clears it to get one single
        // read.
        c->fetchFirstRows = [first](Dates, Dates, std::optional<QStringList>, bool) -> QCoro::Task<SalesMovementReportDataModel> {
            return [](SalesMovementReportDataModel d) -> QCoro::Task<SalesMovementReportDataModel> { co_return d; }(first);
        };
        // Captures by copy, so the shared gate and the data last as long as the controller keeps
        // the function.
        c->fetchFigures = [=](Dates, Dates, std::optional<QStringList>) { return held(figuresGate, figures); };
        c->fetchInvoices = [=](Dates, Dates, std::optional<QStringList>, bool) { return held(restGate, rest); };
        // Receives the callbacks of this pass. When it goes out of scope they are dropped, so none
        // writes to a local of a finished pass.
        QObject context;
        bool ended = false;
        QCoro::connect(c->applyDateFilter(std::nullopt, std::nullopt), &context, [&ended] { ended = true; });
        const auto fillingBar = [screen] { return screen->findChild<ReportFillingBar *>(); };
        // Rows of the desktop table or the count of the cards, whichever this width shows. -1 says
        // the widget isn't there, which is not the same as a journal with 0 rows.
        const auto shown = [screen, desktop]() -> int {
            if (desktop) {
                auto *section = screen->findChild<CustomReportMovementLowerSection *>("salesJournalSection");
                return section && section->table() ? section->table()->table()->model()->dataRowCount() : -1;
            }
            auto *cards = screen->findChild<ReportCardList *>("salesJournalCards");
            return cards && cards->args().source ? cards->args().source->count : -1;
        };
        const auto kpi = [screen](int i) {
            auto *grid = screen->findChild<QWidget *>("salesMovementKpis");
            const QList<QLabel *> values = grid ? grid->findChildren<QLabel *>("kpiValue") : QList<QLabel *>{};
            return i < values.size() ? values.at(i)->text() : QStringLiteral("<none>");
        };
        // These sales have no lines: a sale's journal is its summary row alone.
        ASSERT_EVENTUALLY(c->isFilling.get() && !screen->pageInTheMaking() && shown() == 5 && fillingBar() &&
                          fillingBar()->isVisibleTo(screen));
        // The figures are still held, so their place shows an ellipsis and not a misleading zero.
        EXPECT_EQ(kpi(0), QStringLiteral("…"));
        // Becomes null if the widget is deleted. Checked again at the end, it tells whether the
        // page was filled in place or made anew.
        QPointer<QWidget> dateControls = screen->findChild<QWidget *>("salesMovementPresets");
        ASSERT_TRUE(dateControls);
        QPointer<ReportCardList> cards = screen->findChild<ReportCardList *>("salesJournalCards");
        if (!desktop) {
            ASSERT_TRUE(cards);
            // Typed while only five invoices are there. Each sale has the customer "Ali", so the
            // matches go from 5 now to 100 after the fill.
            cards->searchBox()->setFocus();
            QTest::keyClicks(cards->searchBox(), "Ali");
            ASSERT_EVENTUALLY(cards->query() == "Ali" && cards->matches().size() == 5);
        }
        bool exported = false;
        exports.clear();
        // Asked for during the fill and held until the last invoices are in; neither the file nor
        // the end of the handler may come earlier.
        QCoro::connect(screen->_handleExport("excel"), &context, [&exported] { exported = true; });

        figuresGate->finish();
        ASSERT_EVENTUALLY(kpi(0) == CurrencyHelper::formatAmount(30));
        // Extra turns give an export that doesn't wait the chance to show itself before the
        // checks.
        turns();
        EXPECT_TRUE(c->isFilling.get());
        EXPECT_EQ(shown(), 5);
        EXPECT_FALSE(exported);
        EXPECT_TRUE(exports.isEmpty());

        // Lets the last read go. Load, fill, table or cards, and the waiting export must all come
        // to an end from this alone.
        restGate->finish();
        ASSERT_EVENTUALLY(ended && !c->isFilling.get() && exported && shown() == 100);
        turns();
        EXPECT_EQ(c->journalEntries.get().size(), 100);
        ASSERT_EQ(exports.size(), 1);
        EXPECT_EQ(exports.first().second.rows.size(), 100);
        // The same page all along, and the figures still shown.
        EXPECT_TRUE(dateControls && dateControls->isVisibleTo(screen));
        EXPECT_EQ(kpi(0), CurrencyHelper::formatAmount(30));
        EXPECT_FALSE(screen->pageInTheMaking());
        EXPECT_FALSE(fillingBar() && fillingBar()->isVisibleTo(screen));
        if (!desktop) {
            ASSERT_TRUE(cards);
            // The very same list object, so the typed text and the focus weren't carried over to a
            // copy.
            EXPECT_EQ(screen->findChild<ReportCardList *>("salesJournalCards"), cards.data());
            EXPECT_EQ(cards->searchBox()->text(), "Ali");
            EXPECT_EQ(cards->matches().size(), 100);
        }
    }
}

TEST_F(SalesMovementScreenTest, AReloadOfTheSameFiguresKeepsThePageAndNewFiguresComeAsAWholePage)
{
    auto *screen = open();
    ASSERT_EVENTUALLY(!screen->pageInTheMaking());
    turns();
    // Guards against a deleted widget and, compared with a later lookup, shows whether the table
    // is still the same object.
    QPointer<QWidget> table = find<QWidget>("salesJournalTable");
    ASSERT_TRUE(table);
    // While the same figures load again the page stays, with its busy bar.
    bool barWhileLoading = false;
    QPointer<QWidget> tableWhileLoading;
    // The busy bar is there only while loading, so it is looked for from inside the change signal.
    // A look after the load would come too late.
    QObject::connect(screen->controller(), &ReportDataController::changed, screen, [&] {
        if (!screen->controller()->isLoading.get())
            return;
        barWhileLoading = screen->findChild<QWidget *>("salesReportProgress") != nullptr;
        tableWhileLoading = screen->findChild<QWidget *>("salesJournalTable");
    });
    int before = loads;
    // `data` is unchanged, so the load returns the same figures and the page has no reason to be
    // rebuilt.
    QCoro::connect(screen->controller()->applyPreset("allTime"), screen, [] {});
    ASSERT_EVENTUALLY(loads == before + 1 && !screen->controller()->isLoading.get() && !screen->pageInTheMaking());
    turns();
    EXPECT_TRUE(barWhileLoading);
    EXPECT_EQ(tableWhileLoading, table);
    EXPECT_EQ(screen->findChild<QWidget *>("salesJournalTable"), table.data());
    EXPECT_EQ(screen->findChild<QWidget *>("salesReportProgress"), nullptr);

    // New figures: a new page made in parts, hidden until whole; the old one is shown until then.
    data.summary.totalSalesValue = 99;
    before = loads;
    // `sawParts` needs to turn true once, to prove that the old table was visible while the new
    // page was made. `onePageShown` must hold on every turn.
    bool sawParts = false;
    bool onePageShown = true;
    const auto shownPages = [screen] {
        int shown = 0;
        // Only direct children are pages of the screen. Zero visible would be a blank moment, two
        // an overlap.
        for (QWidget *page : screen->findChildren<QWidget *>("salesReportPage", Qt::FindDirectChildrenOnly))
            shown += page->isVisible() ? 1 : 0;
        return shown;
    };
    QCoro::connect(screen->controller()->applyPreset("allTime"), screen, [] {});
    // Looked at after every single turn of the event loop.
    QElapsedTimer waited;
    waited.start();
    const auto done = [&] { return loads == before + 1 && !screen->controller()->isLoading.get() && !screen->pageInTheMaking(); };
    // Turned by hand, because a wait that only looks at the end state would miss a flicker in
    // between. The 15 seconds keep a stuck load from hanging the run.
    while (!done() && waited.elapsed() < 15000) {
        QCoreApplication::processEvents();
        sawParts = sawParts || (screen->pageInTheMaking() && table && table->isVisible());
        onePageShown = onePageShown && shownPages() == 1;
        // Sleeps only while no page is being made, so the wait for the load doesn't keep the
        // processor busy and the building isn't slowed down.
        if (!screen->pageInTheMaking())
            QThread::msleep(1);
    }
    // The loop also ends when the time is up, so the condition is tested once more.
    ASSERT_TRUE(done());
    EXPECT_TRUE(sawParts);
    EXPECT_TRUE(onePageShown);
    turns();
    // The old table may be deleted or merely hidden; both count as replaced.
    EXPECT_FALSE(table && table->isVisible());
    auto *kpis = screen->findChild<QWidget *>("salesMovementKpis");
    ASSERT_TRUE(kpis);
    // The first value of the grid is the total sales, changed to 99 above.
    EXPECT_EQ(kpis->findChild<QLabel *>("kpiValue")->text(), screen->_formatMoney(99));
}

TEST_F(SalesMovementScreenTest, NarrowingTheWindowNeverLaysTheDesktopTableOutInItsNarrowForm)
{
    auto *screen = open();
    ASSERT_EVENTUALLY(!screen->pageInTheMaking());
    // May be deleted during the switch, so the checks below accept a table that is gone as well as
    // one that is hidden.
    QPointer<POSCompactTable> desktopTable = find<CustomReportMovementLowerSection>("salesJournalSection")->table()->table();
    ASSERT_TRUE(desktopTable);
    showAt(1000, 720);
    // The narrow page stands before the old page hears of the new width: its table made no line of
    // its narrow form (a line per cell of every row).
    EXPECT_TRUE(!desktopTable || !desktopTable->findChild<QWidget *>("compact_table_mobile_content"));
    EXPECT_TRUE(!desktopTable || !desktopTable->isVisible());
    // The old table being away isn't enough: the cards must also have come in its place.
    ASSERT_EVENTUALLY(screen->findChild<ReportCardList *>("salesJournalCards") != nullptr);
}
