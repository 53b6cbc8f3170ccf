// The report screen kit on the offscreen platform: a search keystroke in the card list (match and the
// shown cards built again) and the match alone over 5,000 and 20,000 cards, the next 30 cards; the
// lower section's table of 5,000 rows x 14 columns set and painted; the bar chart of 24 and 200 groups
// built and painted, and of 30 groups of four bars at their own widths; a stacked chart of 3 pages of
// 30 bars painted; and the longest UI stall through the column chooser, the busy overlay and a PDF of
// 2,500 rows x 14 columns.
#include "core/platform/platform_channels.h"
#include "bench_export.h"
#include "bench_report.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "services/report_export_service.h"
#include "ui_stall.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"
#include "views/reports/widgets/charts/custom_stacked_bar_chart.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_column_utils.h"
#include "views/reports/widgets/report_export_busy.h"
#include "views/reports/widgets/report_layout.h"

#include "core/widgets/modal_layer.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

// Everything derives from the index, so each run searches the same text. The subtitle pads the
// index to eight digits: card 42 gets 62900000042. Each card carries 4 fields and 14 details.
QList<ReportCardData> syntheticCards(int count)
{
    QList<ReportCardData> cards;
    cards.reserve(count);
    for (int i = 0; i < count; ++i) {
        ReportCardData c;
        c.title = QStringLiteral("Paracetamol %1 mg tablets").arg(i);
        c.subtitle = QStringLiteral("629%1").arg(i, 8, 10, QLatin1Char('0'));
        for (int f = 0; f < 4; ++f)
            c.fields << ReportTextMap{{QStringLiteral("label"), QStringLiteral("Field %1").arg(f)},
                                      {QStringLiteral("value"), QString::number(i * 13 + f)}};
        for (int d = 0; d < 14; ++d)
            c.details << ReportTextMap{{QStringLiteral("label"), QStringLiteral("Column %1").arg(d)},
                                       {QStringLiteral("value"), QString::number(i + d)}};
        cards << c;
    }
    return cards;
}

// Handling an event can post others, such as a layout request followed by a repaint, so one pass
// may not be enough. Three passes let that work finish before a timing starts.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void cardListFigures(int count)
{
    const QString size = QStringLiteral("%1 cards").arg(count);
    const QList<ReportCardData> cards = syntheticCards(count);
    QWidget window;
    window.resize(800, 720);
    auto *column = new QVBoxLayout(&window);
    ReportCardList::Args a;
    a.items = cards;
    auto *list = new ReportCardList(a, 0);
    column->addWidget(new ReportScrollView(list));
    window.show();
    settle();
    // Neighbouring queries differ, also when the list wraps from the empty text back to "p". A
    // line edit signals a change only when its text differs, so a repeated query would time
    // nothing.
    const QStringList queries{QStringLiteral("p"), QStringLiteral("pa"), QStringLiteral("par"), QStringLiteral("1"),
                              QStringLiteral("12"), QStringLiteral("")};
    timeFigure(QStringLiteral("card list keystroke"), size, benchRuns(30),
               [&](int k) { list->searchBox()->setText(queries.at(k % queries.size())); }, 16);
    // Calls the match directly, without going through the search box, so this figure can be set
    // beside the keystroke's. DoNotOptimize keeps the compiler from dropping the unused result.
    timeFigure(QStringLiteral("card list match"), size, benchRuns(30),
               [&](int k) { benchmark::DoNotOptimize(list->matchQuery(queries.at(k % queries.size()))); }, 5);
    // Every card is a Paracetamol's.
    list->searchBox()->setText(QStringLiteral("par"));
    benchCheckCount(QStringLiteral("cards matching \"par\""), list->matches().size(), count);
    list->searchBox()->clear();
    // The cleared list drawn before the pages are timed.
    settle();
    // Read after the search is cleared and the list has settled, as the expected count at the end
    // starts from it.
    const int before = list->shownCount(), pages = benchRuns(20);
    timeFigure(QStringLiteral("card list next 30 cards"), size, pages, [&](int) {
        // The cards arrive over later turns of the event loop, so the timing goes on until nothing
        // is pending. This also keeps one request from overlapping the next.
        list->requestMore();
        while (list->loadPending())
            QCoreApplication::processEvents();
    }, 16);
    // Each page adds 30 cards until the list runs out. If 30 were shown before, 20 pages would
    // give 630 of 5,000 cards, while a list of 300 would stop at 300.
    benchCheckCount(QStringLiteral("cards shown after the next pages"), list->shownCount(), std::min(count, before + 30 * pages));
}

// The first column holds text and the others numbers, r * 7 + c: row 3 has "Item 3" in column 0
// and 23 in column 2.
TableRows syntheticTable(int rows, int columns)
{
    TableRows out;
    out.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        TableRow row;
        for (int c = 0; c < columns; ++c)
            row << QVariantMap{{QStringLiteral("label"), QStringLiteral("Column %1").arg(c)},
                               {QStringLiteral("value"), c == 0 ? QStringLiteral("Item %1").arg(r) : QString::number(r * 7 + c)}};
        out << row;
    }
    return out;
}

void lowerSectionFigure()
{
    const int rows = benchSize(5000, 200);
    // Made once, outside the timing, so the figure covers the widget's work and not the making of
    // the data.
    const TableRows table = syntheticTable(rows, 14);
    QWidget window;
    window.resize(1280, 900);
    auto *column = new QVBoxLayout(&window);
    window.show();
    settle();
    timeFigure(QStringLiteral("lower section rows and first paint"), QStringLiteral("%1 x 14").arg(rows), benchRuns(10), [&](int) {
        CustomReportMovementLowerSection::Args a;
        a.title = QStringLiteral("Report");
        a.rows = table;
        a.totalCount = rows;
        auto *section = new CustomReportMovementLowerSection(a, &window);
        column->addWidget(section);
        // Grabbing renders the window at once, so the first paint falls inside the timed run
        // without waiting for a paint event.
        benchmark::DoNotOptimize(window.grab());
        // Takes the section out of the layout too; otherwise each run would lay out and paint
        // those before it as well.
        delete section;
    }, 50);
}

// With more than one bar a group, the bars take their own widths, 2 px apart (one series a bar).
void chartFigure(int groups, int bars = 1)
{
    CustomBarChart::Args a;
    QList<BarChartGroupData> page;
    for (int i = 0; i < groups; ++i) {
        a.titles << QStringLiteral("%1").arg(i);
        BarChartGroupData g{i, {}};
        // Heights stay between 0 and 99, under the maximum of 100. Group 3, bar 1 gives (111 + 13)
        // % 100 = 24. As 37 and 100 share no factor, the first bars of 100 groups in a row all
        // differ.
        for (int k = 0; k < bars; ++k)
            g.bars << BarChartRodData{double((i * 37 + k * 13) % 100), QColor(0xFF0277BF), bars > 1 ? 8.0 : 12.0, 4};
        page << g;
    }
    a.pages = {page};
    a.maxY = 100;
    // Of the sizes run here, the 24 groups and the 30 groups of four bars fit without scrolling;
    // the 200 groups, or 60 in a short run, scroll.
    a.scrollable = groups > 30;
    // A single bar has no neighbour, so the default spacing is left alone. Four bars of 8 px with
    // three gaps of 2 px make a group 38 px wide.
    if (bars > 1)
        a.barsSpace = 2;
    QWidget window;
    window.resize(1280, 720);
    auto *column = new QVBoxLayout(&window);
    window.show();
    settle();
    const QString size = bars > 1 ? QStringLiteral("%1 groups x %2 bars").arg(groups).arg(bars) : QStringLiteral("%1 groups").arg(groups);
    timeFigure(QStringLiteral("bar chart built and painted"), size, benchRuns(10), [&](int) {
        auto *chart = new CustomBarChart(a, &window);
        column->addWidget(chart);
        chart->resize(1200, 400);
        benchmark::DoNotOptimize(window.grab());
        delete chart;
    }, 30);
}

// A stacked chart of pages of bars with the track: built once, then each frame painted again.
void stackedChartFigures(int pages, int bars)
{
    CustomStackedBarChart::Args a;
    for (int p = 0; p < pages; ++p) {
        CustomStackedBarChart::Page page;
        // The two values of a bar stay at or below 59 and 29, so together they never pass the
        // maximum of 100. Bar 2 of page 1 gets 75 % 60 = 15 and 22. The page number shifts only
        // the first value.
        for (int i = 0; i < bars; ++i)
            page << CustomStackedBarChart::Bar{double((i * 37 + p) % 60), double((i * 11) % 30)};
        a.pages << page;
    }
    // One set of labels, counted from 1, serves all the pages, which therefore need the same
    // number of bars.
    for (int i = 0; i < bars; ++i)
        a.bottomLabels << QStringLiteral("%1").arg(i + 1);
    a.maxY = 100;
    a.lowerColor = QColor(0xFF8979FF);
    a.upperColor = QColor(0xFFD6DBED);
    a.showTrack = true;
    a.showArrows = true;
    QWidget window;
    window.resize(1280, 720);
    auto *column = new QVBoxLayout(&window);
    window.show();
    settle();
    const QString size = QStringLiteral("%1 pages x %2 bars").arg(pages).arg(bars);
    auto *chart = new CustomStackedBarChart(a, &window);
    column->addWidget(chart);
    chart->resize(1200, 400);
    // Layout and pending events are dealt with here, so the first timed grab doesn't pay for them.
    settle();
    timeFigure(QStringLiteral("stacked chart painted"), size, benchRuns(30), [&](int) { benchmark::DoNotOptimize(chart->grab()); }, 16);
    delete chart;
}

void exportStallFigure()
{
    engine::BinaryMessenger messenger;
    engine::MethodChannel viewer(&messenger, QStringLiteral("kavelo/url_launcher"));
    // Answers calls on this channel with success at once, so the export gets its reply without a
    // real viewer being opened.
    viewer.setMethodCallHandler([](const engine::MethodCall &, engine::MethodResult r) { r.success(true); });
    PlatformChannels::setMessenger(&messenger);
    // Takes the slide animation out of the measured time. The setting is shared and isn't put
    // back, so it holds for the rest of the process.
    ModalLayer::slideDurationMs() = 0;
    const int count = benchSize(2500, 100);
    const QStringList headers = syntheticExportHeaders(14);
    const QList<QStringList> rows = syntheticExportRows(count, 14);
    QWidget window;
    window.resize(1280, 720);
    window.show();
    settle();
    std::vector<double> stalls;
    // Holds the path from the latest export. It stays empty if no run reaches the assignment,
    // which the check after the loop relies on.
    std::optional<QString> written;
    for (int k = 0; k < benchRuns(3); ++k) {
        // The chooser is confirmed as soon as it shows.
        QTimer confirm;
        // The chooser opens at some moment during the export, so the timer keeps looking every 20
        // ms. It belongs to this pass of the loop and stops when the pass ends.
        confirm.setInterval(20);
        QObject::connect(&confirm, &QTimer::timeout, &window, [&window] {
            // A panel may not be in a layer yet, or its layer may already be closed. Both are
            // passed over, so a chooser that has been confirmed isn't confirmed again.
            for (ReportColumnsPanel *p : window.findChildren<ReportColumnsPanel *>())
                if (ModalLayer *layer = ModalLayer::of(p); layer && !layer->isClosed())
                    p->confirm();
        });
        confirm.start();
        stalls.push_back(longestStallMs([&]() -> QCoro::Task<void> {
            // The captures live in the lambda object, not in the coroutine's frame, so the action
            // is moved into runWithColumns rather than left as a local that would die on return.
            // The references it holds point to variables that outlast the whole loop.
            ReportExportBusy::Action action = [&headers, &rows, &written]() -> QCoro::Task<void> {
                const auto cut = ReportColumnUtils::filterExportData(headers, rows, {});
                written = (co_await ReportExportService::exportPdf(QStringLiteral("bench_report_kit"), cut.first, cut.second,
                                                                   QStringLiteral("تقرير")))
                              .savedPath;
            };
            return ReportExportBusy::runWithColumns(headers, &window, std::move(action), {}, {});
        }));
    }
    // The messenger is a local of this function, so the shared pointer to it is cleared before it
    // goes out of scope.
    PlatformChannels::setMessenger(nullptr);
    // The first test guards the dereference. QFileInfo gives a size of 0 for a file that doesn't
    // exist, so a missing and an empty PDF both fail.
    benchCheck(written && QFileInfo(*written).size() > 0, QStringLiteral("the chosen columns' PDF was not written"));
    reportFigure(figureOf(QStringLiteral("chooser, overlay and PDF: longest UI stall"), QStringLiteral("%1 x 14").arg(count), stalls, 50));
}

// The figures repeat and time their own work, so the library's time for this function is only the
// total of the whole suite.
void BM_ReportKit(benchmark::State &state)
{
    for (auto _ : state) {
        cardListFigures(benchSize(5000, 300));
        cardListFigures(benchSize(20000, 600));
        lowerSectionFigure();
        chartFigure(24);
        chartFigure(benchSize(200, 60));
        chartFigure(30, 4);
        stackedChartFigures(3, benchSize(30, 10));
        exportStallFigure();
    }
}

} // namespace

// Held to one iteration, as the library would otherwise choose its own number and run and report
// every figure again.
BENCHMARK(BM_ReportKit)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return exportBenchMain(argc, argv);
}
