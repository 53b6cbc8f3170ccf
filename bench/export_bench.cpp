// Export engine figures: a table PDF of 2,500 rows x 14 columns and a spreadsheet of 10,000 rows x
// 14 columns, timed in the worker; peak memory; and the longest stall of the UI thread's event loop
// during a whole export (a 5 ms ticker measures the gaps).
#include "core/platform/platform_channels.h"
#include "bench_export.h"
#include "bench_report.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "services/report_export_service.h"
#include "ui_stall.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

double peakMemoryMb()
{
    // On Linux ru_maxrss is in kilobytes, so 512,000 becomes 500 MB. It is the highest value since
    // the process started and does not fall again: the spreadsheet case, run after the PDF one,
    // reports at least the PDF's peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_TablePdf(benchmark::State &state)
{
    const int rows = int(state.range(0)), columns = int(state.range(1));
    _GenericPdfJob job;
    std::optional<PdfAssets> assets;
    // Captures nothing and writes through a pointer, so the coroutine depends only on assets,
    // which outlives the waitFor call.
    auto load = [](std::optional<PdfAssets> *into) -> QCoro::Task<> {
        Result<PdfAssets> loaded = co_await ReportPdfTheme::loadAssets(std::nullopt);
        if (loaded.isRight())
            *into = loaded.value();
    };
    QCoro::waitFor(load(&assets));
    // Stops here on a failed load, since assets.value() below would throw on an empty optional.
    if (!benchCheck(assets.has_value(), QStringLiteral("the PDF's fonts and pictures did not load"))) {
        state.SkipWithError("no PDF assets");
        return;
    }
    job.assets = assets.value();
    job.headers = syntheticExportHeaders(columns);
    job.rows = syntheticExportRows(rows, columns);
    job.title = QStringLiteral("تقرير");
    job.chrome = ReportExportService::_chrome();
    int pages = 0;
    for (auto _ : state) {
        auto built = ReportExportService::_buildGenericPdf(job);
        // A failed build becomes -1 pages, which the check after the loop rejects as it would too
        // few: 2,500 rows must give more than 25.
        pages = built.isRight() ? built.value().pageCount : -1;
    }
    // 2,500 rows take dozens of pages: one page or none means the rows were not laid out.
    benchCheck(pages > rows / 100, QStringLiteral("the table PDF of %1 rows has %2 pages").arg(rows).arg(pages));
    state.counters["pages"] = pages;
    state.counters["peak_mb"] = peakMemoryMb();
}

void BM_Spreadsheet(benchmark::State &state)
{
    ExcelPlainJob job{syntheticExportHeaders(int(state.range(1))), syntheticExportRows(int(state.range(0)), int(state.range(1))), true, {}};
    qint64 size = 0;
    for (auto _ : state)
        size = ReportExportService::buildExcelBytes(job).value_or(QByteArray()).size();
    benchCheck(size > qint64(state.range(0)) * 10, QStringLiteral("the spreadsheet of %1 rows has %2 bytes").arg(state.range(0)).arg(size));
    state.counters["bytes"] = double(size);
    state.counters["peak_mb"] = peakMemoryMb();
}

void BM_UiStallDuringExports(benchmark::State &state)
{
    engine::BinaryMessenger messenger;
    engine::MethodChannel viewer(&messenger, QStringLiteral("kavelo/url_launcher"));
    // Answers calls on this channel with success, so an export that makes one gets its reply
    // within the process.
    viewer.setMethodCallHandler([](const engine::MethodCall &, engine::MethodResult r) { r.success(true); });
    PlatformChannels::setMessenger(&messenger);
    const auto pdfHeaders = syntheticExportHeaders(14);
    // The rows are made before the measuring starts, so that building them on this thread is not
    // counted as a stall.
    const auto pdfRows = syntheticExportRows(benchSize(2500, 100), 14);
    const auto xlsxRows = syntheticExportRows(benchSize(10000, 300), 14);
    double pdfStall = 0, xlsxStall = 0;
    ExportResult pdf, xlsx;
    const auto into = [](QCoro::Task<ExportResult> task, ExportResult *result) -> QCoro::Task<> { *result = co_await std::move(task); };
    for (auto _ : state) {
        pdfStall = longestStallMs([&] {
            return into(ReportExportService::exportPdf(QStringLiteral("bench_report"), pdfHeaders, pdfRows, QStringLiteral("تقرير")), &pdf);
        });
        xlsxStall = longestStallMs(
            [&] { return into(ReportExportService::exportExcel(QStringLiteral("bench_report"), pdfHeaders, xlsxRows), &xlsx); });
    }
    // An export that failed early would show a pleasingly short stall, so both must have left a
    // file that is not empty.
    for (const ExportResult *r : {&pdf, &xlsx})
        benchCheck(r->ok && r->savedPath && QFileInfo(*r->savedPath).size() > 0,
                   QStringLiteral("an export wrote no file: ") + r->error.value_or(QStringLiteral("no error given")));
    // The messenger is a local object, so the channels must let go of it before this function
    // returns.
    PlatformChannels::setMessenger(nullptr);
    state.counters["pdf_ui_stall_ms"] = pdfStall;
    state.counters["xlsx_ui_stall_ms"] = xlsxStall;
}

} // namespace

// The two arguments are rows and columns, read back as state.range(0) and state.range(1).
BENCHMARK(BM_TablePdf)->Args({2500, 14})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Spreadsheet)->Args({10000, 14})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UiStallDuringExports)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return exportBenchMain(argc, argv);
}
