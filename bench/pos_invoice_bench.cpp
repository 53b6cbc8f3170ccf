// Printed sale invoice figures: a 20-line and a 400-line invoice (about ten pages), both with
// branding and debt ageing, built in the worker; the peak memory; and the longest UI-thread stall
// while they build.
#include "services/pos_invoice_report.h"
#include "bench_database.h"
#include "ui_stall.h"

#include <QApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QImage>
#include <QtConcurrent>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

PosInvoiceReportData invoiceOf(int lines)
{
    QList<QVariantMap> rows;
    for (int i = 1; i <= lines; ++i)
        rows << QVariantMap{{"product_name", QStringLiteral("باراسيتامول %1 ملغ").arg(i * 10)},
                            {"item_expire_date", "2027-01-09"},
                            {"dosage_form_name", R"({"ar":"أقراص","en":"Tablets"})"},
                            {"total_quantity", i % 7 + 1},
                            {"unit_price", 2.5 + i},
                            {"total", (i % 7 + 1) * (2.5 + i)}};
    const QVariantMap order{{"id", "ord-1207"},         {"type", "sale"},       {"created_at", "2026-03-05T14:07:00"},
                            {"customer_name", "مستشفى الأمل"}, {"notes", "الدفع خلال 30 يوماً"}, {"sub_total", 1000},
                            {"discount", 10},           {"tax", 16},            {"total", 1006}};
    InvoiceMoneySplit split;
    split.cash = 600;
    split.debt = 406;
    const QDateTime now = QDateTime::currentDateTime();
    const CustomerDebtAging aging = CustomerDebtAging::fromTransactions(
        {{{"transaction_type", "debit"}, {"amount", 400.0}, {"created_at", now.addDays(-50).toString(Qt::ISODate)}}}, now);
    return PosInvoiceReport::fromOrder(order, rows, split, AppLanguage::Arabic, aging);
}

PdfBranding branding()
{
    PdfBranding b;
    b.orgName = QStringLiteral("صيدلية كافيلو");
    b.orgAddress = QStringLiteral("شارع الجامعة 4");
    b.orgPhone = QStringLiteral("0599000000");
    QImage logo(256, 256, QImage::Format_ARGB32);
    logo.fill(Qt::darkGreen);
    b.orgLogo = logo;
    b.appLogo = logo;
    return b;
}

// Builds the invoice's PDF in the worker; the document's size in bytes lands in *bytes.
QCoro::Task<void> buildInWorker(const PosInvoiceReportData *data, qint64 *bytes = nullptr)
{
    const PosInvoiceReportData job = *data;
    const PdfBranding b = branding();
    // The future first: a temporary inside the awaited expression would be destroyed twice.
    auto future = QtConcurrent::run([job, b] {
        return PosInvoiceReport::buildDocument(job, AppLanguage::Arabic, b, true, "05/03/2026").pdf.size();
    });
    const qint64 size = co_await future;
    if (bytes)
        *bytes = size;
}

double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_InvoicePdf(benchmark::State &state)
{
    PosInvoiceReport::_fonts(); // read once per process
    const PosInvoiceReportData data = invoiceOf(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(buildInWorker(&data, &bytes));
        state.counters["build_ms"] = double(clock.nsecsElapsed()) / 1e6;
    }
    // Each line takes well over 100 bytes of the document: a smaller one is missing lines.
    benchCheck(bytes > state.range(0) * 100, QStringLiteral("the %1-line invoice's PDF has %2 bytes").arg(state.range(0)).arg(bytes));
    state.counters["peak_mb"] = peakMemoryMb();
}

void BM_UiStallWhileBuilding(benchmark::State &state)
{
    PosInvoiceReport::_fonts();
    const PosInvoiceReportData data = invoiceOf(int(state.range(0)));
    for (auto _ : state)
        state.counters["ui_stall_ms"] = longestStallMs([&data]() { return buildInWorker(&data); });
}

} // namespace

BENCHMARK(BM_InvoicePdf)->Arg(20)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UiStallWhileBuilding)->Arg(20)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    runBenchmarkCases();
    benchmark::Shutdown();
    return benchExitCode();
}
