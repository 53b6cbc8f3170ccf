// The sales movement report screen once its controller's data have arrived, in memory (the queries
// are timed in sales_reports_bench): 100,000 sales and 10,000 returns over two years with 300,000
// lines. One month (about 4,600 invoices) and all time (about 410,000 journal entries) shown on a
// desktop window, from the report's arrival (the journal is built from it on a worker) to the
// painted screen; the longest UI stall of each all-time redraw; all time on a narrow window, where the
// card list makes only the cards it shows; a PDF of 500 invoices (about 1,850 entries x 14 columns)
// built in the worker, with the longest UI stall meanwhile.
#include "bindings/registry.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/responsive.h"
#include "views/reports/screens/sales_reports/sales_movement_report_screen.h"
#include "views/reports/widgets/report_card_list.h"
#include "views/reports/widgets/report_layout.h"
#include "bench_database.h"
#include "bench_export.h"
#include "bench_report.h"
#include "ui_stall.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

const QDate kFirstDay(2024, 1, 1);
constexpr int kDays = 731;

// Invoices spread evenly over two years from 2024-01-01, every eleventh a return; 3 lines each but 2
// on three in eleven (300,000 lines for 110,000 invoices). Each `edition` has other totals (the same
// range read again after more sales).
SalesMovementReportDataModel salesOf(int invoices, std::optional<QDate> from = std::nullopt, std::optional<QDate> to = std::nullopt,
                                     int edition = 0)
{
    SalesMovementReportDataModel d;
    std::map<QString, double> byDay;
    const QStringList methods{QStringLiteral("cash"), QStringLiteral("bank"), QStringLiteral("cash,debt"), QStringLiteral("check")};
    for (int i = 0; i < invoices; ++i) {
        const QDate day = kFirstDay.addDays(qint64(i) * kDays / invoices);
        if ((from && day < *from) || (to && day > *to))
            continue;
        SalesMovementRowModel r;
        r.invoiceNumber = QStringLiteral("o-%1-%2").arg(i).arg(QStringLiteral("7f3c9a2e-41b8-4d6a-9e05"));
        r.itemName = QStringLiteral("Product %1, Product %2").arg(i % 997).arg(i % 613);
        r.costPrice = 10 + i % 40;
        r.employeeName = QStringLiteral("Employee %1").arg(i % 3);
        r.customerName = i % 5 == 3 ? QStringLiteral("Customer %1").arg(i % 500) : QString();
        r.paymentType = methods.at(i % methods.size());
        r.totalInvoice = 30 + (i + edition) % 90;
        r.paidAmount = i % 5 == 3 ? 0 : r.totalInvoice;
        r.discount = i % 10 == 4 ? 3 : 0;
        r.orderDate = QDateTime(day, QTime(9 + i % 12, i % 60));
        r.orderDateKey = day.toString(QStringLiteral("yyyy-MM-dd"));
        r.isReturn = i % 11 == 10;
        const int lines = i % 11 < 3 ? 2 : 3;
        for (int k = 0; k < lines; ++k) {
            SalesMovementLineModel l;
            l.orderId = r.invoiceNumber;
            l.productName = QStringLiteral("Product %1").arg((i * 3 + k) % 10000);
            l.barCode = QStringLiteral("629%1").arg((i * 3 + k) % 10000);
            l.packsQuantity = 1 + k;
            l.stripsQuantity = k == 2 ? 1 : 0;
            l.totalQuantity = 1 + k;
            l.costPrice = 3 + k;
            l.salePrice = r.totalInvoice / lines;
            l.returnedValue = !r.isReturn && i % 17 == 0 && k == 0 ? l.salePrice : 0;
            d.lines.append(l);
        }
        byDay[r.orderDateKey] += r.isReturn ? -r.totalInvoice : r.totalInvoice;
        (r.isReturn ? d.summary.returnsValue : d.summary.totalSalesValue) += r.totalInvoice;
        d.summary.invoicesCount += r.isReturn ? 0 : 1;
        d.rows.append(r);
    }
    d.summary.customersCount = std::min(500, int(d.rows.size()) / 5);
    d.summary.averageInvoiceValue = d.summary.invoicesCount ? d.summary.totalSalesValue / d.summary.invoicesCount : 0;
    for (const auto &[day, value] : byDay)
        d.dailySeries.append({day, value});
    for (int e = 0; e < 3; ++e)
        d.employeeChart.append({QStringLiteral("Employee %1").arg(e), d.summary.totalSalesValue / 3});
    d.paymentTotals = SalesPaymentMethodsModel{d.summary.totalSalesValue / 2, d.summary.totalSalesValue / 4,
                                               d.summary.totalSalesValue / 8, d.summary.totalSalesValue / 8};
    for (int b = 0; b < 3; ++b)
        d.bankSlices.append({QStringLiteral("acc%1").arg(b), QStringLiteral("Bank %1").arg(b), d.paymentTotals.bankTotal / 3});
    return d;
}

template <typename T>
QCoro::Task<T> ready(T value)
{
    co_return value;
}

// What the next load brings, and when the controller asked for it.
SalesMovementReportDataModel nextReport;
QElapsedTimer arrived;

// Loads the range and lets the screen draw it: the time from the report's arrival to the painted
// window.
// The event loop's turns until the screen's new page is whole (it is made a part per turn) and its
// cards, on a narrow window, are all made.
void untilShown(SalesMovementReportScreen *screen)
{
    QCoreApplication::processEvents();
    // On a narrow window, until the card list has made its first page of cards too (a few a turn).
    turnUntil([screen] {
        if (screen->pageInTheMaking())
            return false;
        const auto *cards = screen->findChild<ReportCardList *>(QStringLiteral("salesJournalCards"));
        return !cards || !cards->filling();
    });
}

double shownAfterData(QWidget &window, SalesMovementReportScreen *screen, std::optional<QDate> from, std::optional<QDate> to)
{
    QCoro::waitFor(screen->controller()->applyDateFilter(from, to));
    untilShown(screen);
    window.repaint();
    return double(arrived.nsecsElapsed()) / 1e6;
}

void showAt(QWidget &window, int width, int height)
{
    window.resize(width, height);
    ScreenUtil::measure(QSizeF(width, height));
    SizeConfig::init(QSizeF(width, height));
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    const BenchDocumentViewer viewer;
    activeLanguageObs().set(AppLanguage::English);
    SessionState session;
    session.organizationId = QStringLiteral("bench-org");
    session.roleType = QStringLiteral("manager");
    SessionContext::publish(session);

    Registry registry;
    registry.lazy<SalesMovementReportController>([](Registry &) {
        auto c = std::make_unique<SalesMovementReportController>();
        c->canView = [] { return true; };
        // The report handed over whole, at once: the page from its arrival (its two reads are timed
        // in sales_reports_bench).
        c->fetchFirstRows = nullptr;
        c->fetchReport = [](std::optional<QDate>, std::optional<QDate>, std::optional<QStringList>, bool) {
            arrived.start();
            return ready(nextReport);
        };
        return c;
    });
    Registry::install(&registry);

    QWidget window;
    new QVBoxLayout(&window);
    window.show();
    showAt(window, 1440, 900);

    const int invoices = benchSize(110000, 2200);
    const QDate monthFrom(2025, 3, 1), monthTo(2025, 3, 31);
    const SalesMovementReportDataModel all = salesOf(invoices);
    const SalesMovementReportDataModel allChanged = salesOf(invoices, std::nullopt, std::nullopt, 1);
    const SalesMovementReportDataModel month = salesOf(invoices, monthFrom, monthTo);
    const QString allSize = QStringLiteral("%L1 invoices, %L2 lines").arg(all.rows.size()).arg(all.lines.size());
    const QString monthSize = QStringLiteral("%L1 invoices, %L2 lines").arg(month.rows.size()).arg(month.lines.size());

    nextReport = salesOf(10);
    auto *screen = new SalesMovementReportScreen;
    window.layout()->addWidget(screen);
    turnUntil([screen] { return !screen->controller()->isLoading.get(); });
    QCoreApplication::processEvents();

    std::vector<double> monthMs, allMs, stalls;
    for (int k = 0; k < benchRuns(7); ++k) {
        nextReport = month;
        monthMs.push_back(shownAfterData(window, screen, monthFrom, monthTo));
        nextReport = all;
        allMs.push_back(shownAfterData(window, screen, std::nullopt, std::nullopt));
    }
    reportFigure(figureOf(QStringLiteral("Sales movement, one month: shown after the data"), monthSize, monthMs, 300));
    reportFigure(figureOf(QStringLiteral("Sales movement, all time: shown after the data"), allSize, allMs, 1000));
    std::fprintf(stderr, "journal entries of all time: %lld\n", static_cast<long long>(screen->controller()->journalEntries.get().size()));
    // Every invoice has its entry in the journal.
    benchCheck(screen->controller()->journalEntries.get().size() >= all.rows.size(),
               QStringLiteral("%1 journal entries for %2 invoices").arg(screen->controller()->journalEntries.get().size()).arg(all.rows.size()));

    // The redraws of all time after a month, and all time loaded again over itself with other figures
    // (a page of the same figures is kept, which is not what a user waits for).
    for (int k = 0; k < benchRuns(4); ++k) {
        nextReport = month;
        shownAfterData(window, screen, monthFrom, monthTo);
        nextReport = all;
        stalls.push_back(longestStallMs([&]() -> QCoro::Task<void> {
            co_await screen->controller()->applyDateFilter(std::nullopt, std::nullopt);
            untilShown(screen);
            window.repaint();
        }));
    }
    reportFigure(figureOf(QStringLiteral("Sales movement, all time: longest UI stall"), allSize, stalls, 50));
    stalls.clear();
    for (int k = 0; k < benchRuns(3); ++k) {
        nextReport = k % 2 == 0 ? allChanged : all;
        stalls.push_back(longestStallMs([&]() -> QCoro::Task<void> {
            co_await screen->controller()->applyDateFilter(std::nullopt, std::nullopt);
            untilShown(screen);
            window.repaint();
        }));
    }
    reportFigure(figureOf(QStringLiteral("Sales movement, all time again with new figures: longest UI stall"), allSize, stalls, 50));

    // A narrow window: the journal as cards, 30 of them made.
    showAt(window, 1000, 800);
    std::vector<double> narrowMs;
    stalls.clear();
    for (int k = 0; k < benchRuns(5); ++k) {
        nextReport = month;
        shownAfterData(window, screen, monthFrom, monthTo);
        nextReport = all;
        if (k % 2 == 0) {
            narrowMs.push_back(shownAfterData(window, screen, std::nullopt, std::nullopt));
        } else {
            stalls.push_back(longestStallMs([&]() -> QCoro::Task<void> {
                co_await screen->controller()->applyDateFilter(std::nullopt, std::nullopt);
                untilShown(screen);
                window.repaint();
            }));
        }
    }
    auto *cards = screen->findChild<ReportCardList *>(QStringLiteral("salesJournalCards"));
    reportFigure(figureOf(QStringLiteral("Sales movement cards, all time: shown after the data"), allSize, narrowMs, 1000));
    reportFigure(figureOf(QStringLiteral("Sales movement cards, all time: longest UI stall"), allSize, stalls, 50));
    std::fprintf(stderr, "cards made: %d\n", cards ? cards->builtCards() : -1);
    benchCheck(cards && cards->builtCards() > 0, QStringLiteral("the narrow window made no journal card"));

    // A PDF of 500 invoices: the document is built in the worker; the UI thread only waits.
    showAt(window, 1440, 900);
    {
        nextReport = all;
        const int pdfInvoices = std::min(500, int(all.rows.size()));
        int pdfLines = 0;
        for (int i = 0; i < pdfInvoices; ++i)
            pdfLines += i % 11 < 3 ? 2 : 3;
        nextReport.rows = all.rows.mid(0, pdfInvoices);
        nextReport.lines = all.lines.mid(0, pdfLines);
        shownAfterData(window, screen, std::nullopt, std::nullopt);
        const QString size = QStringLiteral("%L1 invoices, %L2 entries")
                                 .arg(nextReport.rows.size())
                                 .arg(screen->controller()->journalEntries.get().size());
        std::vector<double> pdfMs;
        stalls.clear();
        for (int k = 0; k < benchRuns(3); ++k) {
            QElapsedTimer t;
            t.start();
            stalls.push_back(longestStallMs([screen] { return screen->_handleExport(QStringLiteral("pdf")); }));
            pdfMs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        reportFigure(figureOf(QStringLiteral("Sales movement PDF: built"), size, pdfMs, 5000));
        reportFigure(figureOf(QStringLiteral("Sales movement PDF: longest UI stall"), size, stalls, 50));
    }
    delete screen;
    Registry::install(nullptr);
    return benchExitCode();
}
