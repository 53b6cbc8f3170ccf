// The compact table over 10,000 rows: setting rows with column measuring, first paint, sorting and
// scrolling to the end, on the offscreen platform.
#include "core/widgets/pos_compact_table.h"
#include "bench_database.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Generates rows of text and grouped numbers and runs one table widget through separate Google
// Benchmark cases, whose argument is the column count. Row 0 is the header, so a list of 10,001
// rows shows 10,000. Apart from the memory case, rows and table are prepared before the timed
// loop, and the set-rows and sort cases check their outcome after it. The cases register
// themselves before main starts but may run only once main has created the QApplication that
// widgets need.
TableRows syntheticRows(int rows, int columns)
{
    // A fixed seed repeats the same quantities from run to run, so timings stay comparable.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> qty(0, 250000);
    TableRows out;
    out.reserve(rows + 1);
    TableRow header;
    for (int c = 0; c < columns; ++c)
        header.append({{QStringLiteral("label"), QStringLiteral("Column %1").arg(c)},
                       {QStringLiteral("value"), QStringLiteral("Column %1").arg(c)}});
    out.append(header);
    for (int r = 0; r < rows; ++r) {
        TableRow row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            // Grouped text makes the sort harder: compared as strings, "9,000" would come after
            // "12,345".
            QString value = c == 0 ? QStringLiteral("Product %1 tablets").arg(r)
                                   : QLocale(QLocale::English).toString(qty(rng));  // "12,345"
            row.append({{QStringLiteral("label"), QStringLiteral("Column %1").arg(c)}, {QStringLiteral("value"), value}});
        }
        out.append(row);
    }
    return out;
}

// Linux gives the resident size in pages as the second field, taken here as 4 KB each: 25,600
// pages are 102,400 KB. Where the file cannot be opened the result is 0.
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

// Returns the table shown but still empty, so the callers decide whether setRows falls inside
// their timing.
std::unique_ptr<POSCompactTable> shownTable(const TableRows &rows)
{
    POSCompactTable::Options o;
    o.sortable = true;
    o.maxHeight = 600;
    auto table = std::make_unique<POSCompactTable>(TableRows(), o);
    table->resize(1280, 640);
    table->show();
    QCoreApplication::processEvents();
    Q_UNUSED(rows);
    return table;
}

void BM_SetRowsAndMeasure(benchmark::State &state)
{
    const TableRows rows = syntheticRows(benchSize(10000, 300), int(state.range(0)));
    auto table = shownTable(rows);
    for (auto _ : state) {
        table->setRows(TableRows(rows.begin(), rows.end()));  // a new list, as every rebuild passes
        // Asking for the widths inside the loop charges their measuring to this case, whether it
        // happens in setRows or on request.
        benchmark::DoNotOptimize(table->naturalWidths().size());
    }
    benchCheckCount(QStringLiteral("columns measured"), table->naturalWidths().size(), state.range(0));
    benchCheckCount(QStringLiteral("rows set"), table->model()->rowCount(), rows.size() - 1);
}

void BM_FirstPaint(benchmark::State &state)
{
    const TableRows rows = syntheticRows(benchSize(10000, 300), int(state.range(0)));
    auto table = shownTable(rows);
    table->setRows(rows);
    for (auto _ : state) {
        table->view()->viewport()->update();
        // grab() renders into a pixmap at once, whereas update() merely schedules a paint for a
        // later event turn.
        benchmark::DoNotOptimize(table->grab());
    }
}

void BM_Sort(benchmark::State &state)
{
    const TableRows rows = syntheticRows(benchSize(10000, 300), int(state.range(0)));
    auto table = shownTable(rows);
    table->setRows(rows);
    bool ascending = true;
    for (auto _ : state) {
        table->model()->sortBy(QStringLiteral("Column 1"), ascending);
        // Reversing the direction gives each iteration real reordering instead of a list already
        // in the requested order.
        ascending = !ascending;
    }
    // The column holds grouped numbers ("12,345"): sorted by their value, the ends are its least and most.
    table->model()->sortBy(QStringLiteral("Column 1"), true);
    int column = 0;
    while (column < table->model()->columnCount() &&
           table->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() != QStringLiteral("Column 1"))
        ++column;
    const auto valueAt = [&](int r) {
        return QLocale(QLocale::English).toDouble(table->model()->data(table->model()->index(r, column), Qt::DisplayRole).toString());
    };
    // Both starting values lie outside the generated range of 0 to 250,000, so the first data row
    // replaces them. The loop starts at 1 to pass over the header.
    double least = 1e18, most = -1;
    for (int r = 1; r < rows.size(); ++r) {
        const double v = QLocale(QLocale::English).toDouble(CompactTableModel::cellValueFor(rows[r], QStringLiteral("Column 1")));
        least = std::min(least, v);
        most = std::max(most, v);
    }
    const int last = table->model()->rowCount() - 1;
    // Exact comparison works because both sides parse the same kind of text into whole numbers,
    // which a double holds without rounding.
    benchCheck(valueAt(0) == least && valueAt(last) == most,
               QStringLiteral("sorted by value, the column runs from %1 to %2 instead of %3 to %4").arg(valueAt(0)).arg(valueAt(last)).arg(least).arg(most));
}

void BM_ScrollToEndAndPaint(benchmark::State &state)
{
    const TableRows rows = syntheticRows(benchSize(10000, 300), int(state.range(0)));
    auto table = shownTable(rows);
    table->setRows(rows);
    QScrollBar *bar = table->view()->verticalScrollBar();
    bool end = true;
    for (auto _ : state) {
        // Alternates between end and top, since setting the value the bar already has would scroll
        // nothing.
        bar->setValue(end ? bar->maximum() : 0);
        end = !end;
        benchmark::DoNotOptimize(table->grab());
    }
}

// What the table adds beyond the caller's rows (resident memory before and after showing them).
void BM_MemoryBeyondRows(benchmark::State &state)
{
    const TableRows rows = syntheticRows(benchSize(10000, 300), int(state.range(0)));
    for (auto _ : state) {
        // Measured once the caller's rows exist, so their own memory is not part of the
        // difference.
        const long before = residentKb();
        auto table = shownTable(rows);
        table->setRows(rows);
        table->model()->sortBy(QStringLiteral("Column 1"), true);
        table->grab();
        state.counters["added_MB"] = double(residentKb() - before) / 1024.0;
    }
}

} // namespace

BENCHMARK(BM_SetRowsAndMeasure)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaint)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollToEndAndPaint)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
// A single iteration, because memory freed by a first table may stay with the process and would
// hide the growth in a second.
BENCHMARK(BM_MemoryBeyondRows)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes the benchmark flags out of argv, after QApplication has taken Qt's own.
    benchmark::Initialize(&argc, argv);
    runBenchmarkCases();
    benchmark::Shutdown();
    return benchExitCode();
}
