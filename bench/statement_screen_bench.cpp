// The party statement on screen and as a document, without a database: a customer statement of
// 20,000 movements of which 5,000 are invoices of 3 lines, converted, measured, painted and
// scrolled in both tables; and the statement PDF of 2,000 simple rows and of 2,000 detailed rows
// with 5 items each, built in the worker, with the longest UI stall meanwhile.
#include "core/localization/app_localizations.h"
#include "models/reports/party_statement.h"
#include "services/report_export_service.h"
#include "services/statement/statement_pdf_builder.h"
#include "views/reports/screens/statement/statement_metrics.h"
#include "views/reports/screens/statement/widgets/statement_detailed_table.h"
#include "views/reports/screens/statement/widgets/statement_simple_table.h"
#include "bench_report.h"
#include "ui_stall.h"

#include <QApplication>
#include <QCoroFuture>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Even rows are sales on the debit side, odd rows payments on the credit side, and the totals are
// summed alongside so that main can compare the converted statement with them.
CustomerStatementData customerStatement(int movements, int invoices)
{
    CustomerStatementData d;
    d.accountName = QStringLiteral("Bench customer");
    double running = 0;
    // Integer division gives the gap between invoices: 20,000 / 5,000 = 4, so rows 0, 4, 8 and so
    // on carry items. Those indexes are even, hence sales. More invoices than movements would make
    // the gap 0, which the modulus below cannot take.
    const int every = invoices > 0 ? movements / invoices : movements + 1;
    for (int i = 0; i < movements; ++i) {
        CustomerStatementRowModel r;
        // Fifty movements share a day, so 20,000 of them cover 400 consecutive days in ascending
        // order.
        r.date = QDateTime(QDate(2024, 1, 1).addDays(i / 50), QTime(9, 0));
        const bool sale = i % 2 == 0;
        r.description = sale ? QStringLiteral("فاتورة بيع %1").arg(i) : QStringLiteral("دفع cash - %1").arg(i);
        (sale ? r.debit : r.credit) = 10 + i % 17;
        // Debits raise the balance and credits lower it: amounts 10, 11 and 12 in the first three
        // rows give 10, -1 and 11.
        running += sale ? r.debit : -r.credit;
        r.running = running;
        r.isVisa = i % 31 == 0;
        if (i % 97 == 0)
            r.note = QStringLiteral("note %1").arg(i);
        // The three lines come to 4.5 + 9 + 13.5 = 27 on every invoice, whatever its debit (10 to
        // 26), so line amounts cannot be reconciled with the row.
        if (i % every == 0)
            for (int k = 0; k < 3; ++k) {
                GeneralCustomerInvoiceItemModel item;
                item.itemName = QStringLiteral("Item %1-%2").arg(i).arg(k);
                item.packsQuantity = 1 + k;
                item.unitPrice = 4.5;
                item.lineAmount = 4.5 * (1 + k);
                r.items << item;
            }
        d.rows << r;
        d.totalDebit += r.debit;
        d.totalCredit += r.credit;
    }
    d.closingBalance = running;
    return d;
}

// Amounts arrive as finished text. A positive item count both switches the payload to detailed and
// gives each row its items and subtotal.
StatementPdfPayload pdfPayload(int rows, int items)
{
    StatementPdfPayload p;
    p.detailed = items > 0;
    p.title = QStringLiteral("Account Statement - Bench");
    // Filled by position: the order must follow the struct's fields, and two swapped texts would
    // still compile.
    p.labels = StatementPdfLabels{"Entry Number", "Date", "Description", "Note", "Debit", "Credit", "Balance",
                                  "Invoice details", "Description", "Unit", "Quantity", "Price", "Amount", "Total",
                                  "Discount", "Net amount", "Opening Balance", "Account No.", "Customer Name",
                                  "Currency", "No items found", "Page {current} of {total}"};
    p.openingBalance = QStringLiteral("0.00");
    for (int i = 1; i <= rows; ++i) {
        StatementPdfRow r;
        r.number = QString::number(i);
        r.date = QStringLiteral("02/03/2024");
        r.description = QStringLiteral("فاتورة بيع رقم %1").arg(i);
        r.debit = QStringLiteral("12.50");
        r.balance = QString::number(12.5 * i, 'f', 2);
        for (int k = 0; k < items; ++k)
            r.items << StatementPdfItem{QStringLiteral("Item %1").arg(k), QStringLiteral("Box"), QStringLiteral("1"),
                                        QStringLiteral("2.50"), QStringLiteral("2.50")};
        // 12.50 is five items at 2.50 and also the row's debit; another item count would no longer
        // add up to it.
        if (items > 0)
            r.subtotal = StatementPdfSubtotal{QStringLiteral("12.50"), std::nullopt, QStringLiteral("12.50")};
        p.rows << r;
    }
    p.closingSide = QStringLiteral("Debit balance");
    // Equals the balance of the last row: 2,000 rows close at 25000.00.
    p.closingAmount = QString::number(12.5 * rows, 'f', 2);
    p.fileBase = QStringLiteral("customer_statement");
    return p;
}

// Each kind gets a new table over the same shared statement, taken through first paint, scrolling
// and resizing in that order, so the later figures are of a table already shown.
void tables(const std::shared_ptr<const PartyStatement> &statement, const QString &size)
{
    for (bool detailed : {false, true}) {
        const QString kind = detailed ? QStringLiteral("detailed") : QStringLiteral("simple");
        std::unique_ptr<StatementTableFrame> table;
        // The counter runs on across tables, so only the difference from this reading belongs to
        // the current one.
        const int before = StatementMetrics::layoutCount();
        timeFigure("statement table, first paint (" + kind + ")", size, 1,
                   [&](int) {
                       // The cast gives both branches a common type; pointers to two sibling
                       // classes would not compile in one conditional.
                       table.reset(detailed ? static_cast<StatementTableFrame *>(new StatementDetailedTable(statement, "Opening"))
                                            : new StatementSimpleTable(statement, "Opening"));
                       table->resize(1280, 600);
                       table->show();
                       QApplication::processEvents();
                       // repaint() paints before it returns, so the painting falls inside the
                       // timed call; update() would only queue it.
                       table->viewport()->repaint();
                   },
                   50);
        std::fprintf(stderr, "  texts laid out for the %s table: %d\n", qUtf8Printable(kind),
                     StatementMetrics::layoutCount() - before);
        timeFigure("statement table, scroll one frame (" + kind + ")", size, benchRuns(200),
                   [&](int k) {
                       // Steps of 40 to 42 add up over the runs, since each starts from the
                       // current value. The scroll bar stops at its maximum, so the content must
                       // be tall enough for every run to move.
                       table->verticalScrollBar()->setValue(table->verticalScrollBar()->value() + 40 + k % 3);
                       table->viewport()->repaint();
                   },
                   16);
        // Read again so that texts laid out while scrolling are not counted with the resizes.
        const int beforeResize = StatementMetrics::layoutCount();
        timeFigure("statement table, resize (" + kind + ")", size, benchRuns(20),
                   [&](int k) {
                       // Widths go from 1000 to 1180 in steps of 20 and then start over, so
                       // consecutive runs differ; resizing to the current size would do nothing.
                       table->resize(1000 + 20 * (k % 10), 600);
                       table->viewport()->repaint();
                   });
        std::fprintf(stderr, "  texts laid out by the resizes: %d\n", StatementMetrics::layoutCount() - beforeResize);
    }
}

// Started outside the coroutine that awaits it.
QFuture<Result<QByteArray>> buildInWorker(StatementPdfJob job)
{
    // The job is captured by value, so the worker holds its own copy after this function has
    // returned.
    return QtConcurrent::run([job] { return StatementPdfBuilder::build(job); });
}

void documents(const PdfAssets &fonts)
{
    struct Doc {
        const char *name;
        int rows, items;
        double target;
    };
    for (const Doc d : {Doc{"statement PDF, simple", benchSize(2000, 100), 0, 3000.0},
                        Doc{"statement PDF, detailed with 5 items", benchSize(2000, 100), 5, 6000.0}}) {
        StatementPdfJob job;
        job.assets = fonts;
        job.rtl = true;
        job.payload = pdfPayload(d.rows, d.items);
        const QString size = QStringLiteral("%L1 rows").arg(d.rows);
        double built = 0;
        qint64 pdfBytes = 0;
        // The coroutine uses its captures through a temporary lambda that dies with this
        // statement, so the call has to run the task to its end. Awaiting the future leaves the UI
        // thread's event loop free while the worker builds.
        const double stall = longestStallMs([&]() -> QCoro::Task<void> {
            QElapsedTimer t;
            t.start();
            QFuture<Result<QByteArray>> running = buildInWorker(job);
            const Result<QByteArray> bytes = co_await running;
            built = double(t.elapsed());
            // A failed build gives -1, which cannot pass the check below of more than 20 bytes a
            // row (40,000 for 2,000 rows).
            pdfBytes = bytes.isRight() ? bytes.value().size() : -1;
        });
        benchCheck(pdfBytes > d.rows * 20, QStringLiteral("%1 of %2 rows has %3 bytes").arg(QString::fromLatin1(d.name)).arg(d.rows).arg(pdfBytes));
        reportFigure(figureOf(QString::fromLatin1(d.name) + ", built in the worker", size, {built}, d.target));
        reportFigure(figureOf(QString::fromLatin1(d.name) + ", longest UI stall", size, {stall}, 50));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const AppLocalizationsEn en;
    // Both pairs keep one invoice to four movements, so the smaller run has the same mix of rows.
    const int movements = benchSize(20000, 1000), invoices = benchSize(5000, 250);
    const CustomerStatementData data = customerStatement(movements, invoices);
    const QString size = QStringLiteral("%L1 movements, %L2 invoices of 3 lines").arg(movements).arg(invoices);
    std::shared_ptr<const PartyStatement> statement;
    timeFigure("PartyStatement.fromCustomer (detailed)", size, benchRuns(10),
               [&](int) { statement = std::make_shared<const PartyStatement>(PartyStatement::fromCustomer(data, en)); }, 50);
    // One row a movement, and the totals of the movements.
    benchCheckCount(QStringLiteral("statement rows"), statement->rows.size(), movements);
    // Half a hundredth is allowed because the sums are floating point.
    benchCheck(std::abs(statement->totalDebit - data.totalDebit) < 0.005 && std::abs(statement->closingBalance - data.closingBalance) < 0.005,
               QStringLiteral("the statement's debit %1 and closing balance %2 against %3 and %4")
                   .arg(statement->totalDebit).arg(statement->closingBalance).arg(data.totalDebit).arg(data.closingBalance));
    int before = StatementMetrics::layoutCount();
    timeFigure("StatementMetrics.measure", size, benchRuns(10),
               [&](int) { benchmark::DoNotOptimize(StatementMetrics::measure(*statement, en, QFont(), 1.0).description); });
    // The divisor must stay the run count given to timeFigure above; the integer division drops
    // any remainder.
    std::fprintf(stderr, "  texts laid out per measure: %d\n", (StatementMetrics::layoutCount() - before) / benchRuns(10));
    tables(statement, size);
    const Result<PdfAssets> fonts = ReportPdfTheme::fontAssets();
    // Without the fonts there are no document figures: the bench fails rather than leaving them out.
    if (benchCheck(bool(fonts), QStringLiteral("no document fonts: ") + (fonts ? QString() : fonts.failure().message())))
        documents(fonts.value());
    return benchExitCode();
}
