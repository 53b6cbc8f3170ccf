// Manual invoice figures: the document of a 200-line invoice with stamp and signature built in the
// worker, a 20-line and a 40-line preview rebuild (page images included), and the longest UI-thread
// stall while a document builds.
#include "bench_database.h"
#include "services/manual_invoices/manual_invoice_pdf.h"
#include "ui_stall.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>

#include <benchmark/benchmark.h>


namespace {

QByteArray png(int w, int h)
{
    // A new QImage holds uninitialised pixels, so the fill has to come before the save.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    // The buffer writes straight into bytes through the pointer, so bytes is declared first and
    // outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ManualInvoice invoiceOf(int lines)
{
    ManualInvoice invoice;
    invoice.invoiceNumber = "1207";
    invoice.invoiceDate = QDate(2026, 1, 5);
    invoice.headerText = QStringLiteral("صيدلية كافيلو\n0599000000");
    invoice.customerName = QStringLiteral("مستشفى الأمل");
    invoice.notes = QStringLiteral("الدفع خلال 30 يوماً");
    invoice.footerText = QStringLiteral("شكراً لتعاملكم معنا");
    invoice.discount = 12.5;
    invoice.showStamp = invoice.showSignature = true;
    // Counting from 1 gives each line its own text, and i % 7 + 1 keeps the third value between 1
    // and 7: i = 6 gives 7 and 3.5 + 5 = 8.5 follows it, while i = 7 gives 1 and 9.5.
    for (int i = 1; i <= lines; ++i)
        invoice.lines << ManualInvoiceLine{std::nullopt, QStringLiteral("باراسيتامول %1 ملغ").arg(i * 10), double(i % 7 + 1),
                                           2.5 + i};
    return invoice;
}

PharmacySeals seals()
{
    PharmacySeals s;
    s.stamp = PharmacySeal{png(240, 240)};
    s.signature = PharmacySeal{png(360, 140)};
    return s;
}

// Builds the invoice's document and checks what it timed: a PDF, and page images when asked for.
double timedBuild(const ManualInvoice &invoice, bool pages, int dpi)
{
    QElapsedTimer clock;
    clock.start();
    // The caller has already built the invoice, but seals() runs after the clock starts, so
    // encoding its two PNGs counts towards the result.
    const ManualInvoiceDocument built = wait(ManualInvoicePdf::buildInWorker(invoice, seals(), pages, dpi));
    // Read before the checks so that they add nothing to the figure; 2,500,000 ns becomes 2.5 ms.
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    benchCheck(built.pdf.startsWith("%PDF") && built.pdf.size() > 2000,
               QStringLiteral("the %1-line invoice's PDF has %2 bytes").arg(invoice.lines.size()).arg(built.pdf.size()));
    if (pages)
        benchCheck(!built.pngPages.isEmpty() && built.pngPages.size() == built.pageCount, QStringLiteral("the %1-line invoice's preview has no page").arg(invoice.lines.size()));
    return ms;
}

void BM_Document200Lines(benchmark::State &state)
{
    // Called ahead of the loop to keep font loading out of the first timed build.
    ManualInvoicePdf::_fonts(); // fonts are read once per process
    // The counter is assigned, not summed, so after three iterations it holds the last build's
    // time.
    for (auto _ : state)
        state.counters["build_ms"] = timedBuild(invoiceOf(200), false, 0);
}

void BM_PreviewRebuild(benchmark::State &state)
{
    ManualInvoicePdf::_fonts();
    const int lines = int(state.range(0));
    for (auto _ : state)
        state.counters["rebuild_ms"] = timedBuild(invoiceOf(lines), true, 86);
}

void BM_UiStallWhileBuilding(benchmark::State &state)
{
    ManualInvoicePdf::_fonts();
    // The lambda captures nothing, so its coroutine depends on no closure state after suspending.
    // The invoice and seals are made inside it, and so fall within the measured span.
    for (auto _ : state)
        state.counters["ui_stall_ms"] = longestStallMs([]() -> QCoro::Task<void> {
            co_await ManualInvoicePdf::buildInWorker(invoiceOf(200), seals(), true, 86);
        });
}

} // namespace

BENCHMARK(BM_Document200Lines)->Unit(benchmark::kMillisecond)->Iterations(3);
// Each Arg registers a separate case and reaches the function as state.range(0).
BENCHMARK(BM_PreviewRebuild)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UiStallWhileBuilding)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the default must be set
    // first; a non-empty value from the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication strips the options it recognises from argc and argv, leaving the rest for
    // benchmark::Initialize.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    runBenchmarkCases();
    benchmark::Shutdown();
    return benchExitCode();
}
