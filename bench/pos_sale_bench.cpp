// The sale save on a large pharmacy: 100,000 products with a batch each, 1,000,000 past stock
// movements and 200,000 money-ledger rows. Times saveInvoice of 20 lines (cash; bank with a cash
// part), every row and the upload queue included (median and 95th percentile over 200 saves), and
// the same rows written by hand in one raw transaction on the writer connection, for comparison.
#include "core/cache/cache_controller.h"
#include "core/config/guest_account.h"
#include "core/utils/json_qt.h"
#include "services/pos/pos_order_service.h"
#include "services/storages/storages_service.h"
#include "services/sync/power_sync_manager.h"
#include "bench_home.h"
#include "bench_pos_sale.h"
#include "bench_report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>
#include <syncdb/database.h>

#include <QDateTime>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <functional>
#include <vector>

namespace {
using namespace bench_pos_sale;

// Times saving a 20-line sale through PosOrderService::saveInvoice and sets it against the same
// rows inserted by hand with SQL. sale() makes the input for both sides from a running number, and
// writeSaleByHand turns that input into rows inside one write batch. Before any figure is taken,
// checkSameRows runs one save of each kind and compares the new rows, table by table, through
// rowsWrittenBy. The cash benchmark then times both sides in turn, while the bank benchmark times
// its own saves and names the hand-written cash sale as its baseline. main has to open and seed
// the database before the check, and the check has to pass before the timings mean anything.
PosInvoiceSave sale(int n, bool bank)
{
    PosInvoiceSave s;
    s.customerId = QStringLiteral("guest");
    s.employeeId = QStringLiteral("emp-1");
    s.organizationId = kOrg;
    s.paymentMethod = bank ? PosPaymentMethod::bank : PosPaymentMethod::cash;
    for (int i = 0; i < 20; ++i) {
        PosInvoiceItem item;
        // The twenty products of one sale are distinct: the offsets i * 4999 run from 0 to 94,981,
        // less than the 100,000 products. Sale n = 1 starts at product 37, then 5036, then 10035.
        // writeSaleByHand relies on this, as it reads each product's stock once.
        item.organizationProductId = op((n * 37 + i * 4999) % kProducts);
        // Boxes alternate between 1 and 2, so a sale has ten lines of 10 and ten of 20, which
        // makes s.total 300 after the loop.
        item.boxes = item.totalQuantity = 1 + i % 2;
        item.unitPrice = 10;
        item.amount = 10 * item.totalQuantity;
        item.costPrice = 6.5;
        s.items << item;
        s.total += item.amount;
    }
    s.subTotal = s.paymentAmount = s.total;
    if (bank) {
        // 20 of the 300 is paid in cash; paymentAmount stays the whole total.
        s.cashPart = 20;
        s.bankName = QStringLiteral("Quds Bank");
        s.bankNumber = QStringLiteral("0599");
        s.receivingBankName = QStringLiteral("Bank 0");
        s.receivingOrganizationBankId = QStringLiteral("a0");
    }
    return s;
}

const QString kCash = QStringLiteral("saveInvoice, cash sale of 20 lines");
// Built from kCash while globals are initialised, which happens in order of definition within a
// file, so kCash has to stay above it.
const QString kRaw = kCash + QStringLiteral(" (raw SQL)");

QString sizeText() { return QStringLiteral("%L1 products").arg(kProducts); }

// Declared ahead because the cash benchmark calls it before its definition.
void writeSaleByHand(syncdb::WriteScope &w, const PosInvoiceSave &s);

void BM_SaveBankSaleWithCashPartOf20Lines(benchmark::State &state)
{
    // Static, so the numbering goes on if the function is entered again and each save moves on to
    // another set of products.
    static int n = 0;
    // The benchmark is registered with one iteration, and that iteration holds all the saves. The
    // framework's own time is therefore for the whole batch; the time per save is in the counters.
    for (auto _ : state) {
        std::vector<double> ms;
        for (int i = 0; i < benchRuns(200); ++i, ++n) {
            QElapsedTimer t;
            t.start();
            // waitFor holds this thread until the coroutine has finished, so the sample ends after
            // the save is complete. Building the invoice in sale() falls inside the timed span
            // too, as it does in the cash benchmark.
            QCoro::waitFor(PosOrderService::saveInvoice(sale(n, true)));
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        // The samples must be sorted by now. With 200 of them the median is the one at index 100
        // and the 95th percentile the one at index 190.
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
        state.counters["samples"] = double(ms.size());
        // The last argument names the baseline, since nothing is written by hand in this function;
        // the cash benchmark, registered before it, runs that baseline.
        BenchFigure figure = figureOf(QStringLiteral("saveInvoice, bank sale with a cash part, 20 lines"), sizeText(), ms, std::nullopt, kRaw);
        // Within 1.3 times the same rows of a cash sale written by hand.
        figure.targetRatio = 1.3;
        reportFigure(figure);
    }
}

// A cash sale saved and the same rows written by hand, in turn, so that the file's growth and the
// machine's load fall on both alike; within 1.3 times the rows by hand.
void BM_SaveCashSaleOf20Lines(benchmark::State &state)
{
    // One counter for both callbacks, so a sale by hand and the save that follows it take
    // consecutive numbers and sell different products. Being static, it needs no capture.
    static int n = 0;
    for (auto _ : state) {
        // The first callback is the baseline by hand and the second is saveInvoice; swapping them
        // would turn the ratio upside down.
        const BenchFigure f = timeAgainstRaw(
            kCash, sizeText(), benchRuns(200),
            [](int) {
                const PosInvoiceSave s = sale(n++, false);
                // The write callback holds its own copy of the invoice, so it doesn't depend on
                // this function's locals.
                QCoro::waitFor(PowerSyncManager::db().writeBatch([s](syncdb::WriteScope &w) { writeSaleByHand(w, s); }));
            },
            [](int) { QCoro::waitFor(PosOrderService::saveInvoice(sale(n++, false))); }, std::nullopt, 1.3);
        state.counters["median_ms"] = f.medianMs;
        // Falls back to the median when the figure carries no 95th percentile.
        state.counters["p95_ms"] = f.p95Ms.value_or(f.medianMs);
        state.counters["samples"] = double(f.samples);
    }
}


// The rows of a cash sale of 20 lines written by hand, each with the columns saveInvoice gives it:
// the order, the lines, the issue of each line from its batch (the batches' stock read in one
// statement, first to expire first), the pharmacy's reorder state of the products sold (one
// statement; none crosses its limit here), the customer's debit and credit with the customer's
// stamps, the payment and its ledger row (its user read from the employee); with the same capture
// triggers, in one transaction.
void writeSaleByHand(syncdb::WriteScope &w, const PosInvoiceSave &s)
{
    // The order's id, repeated in its lines, in the payment's order_id and in the descriptions of
    // the stock and customer rows.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // One timestamp for all the rows of the sale. Its fixed width, from year down to milliseconds,
    // lets the UPDATE statements below compare times as plain text.
    const QString at = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const QString employee = s.employeeId.value_or(QString());
    const auto newId = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    // One placeholder per line: 19 times "?, " and a closing "?" for 20 lines. The invoice needs
    // at least one line, because the closing "?" is added in any case.
    const QString marks = QStringLiteral("?, ").repeated(int(s.items.size()) - 1) + QStringLiteral("?");
    // A sale to a customer is stored as an order of type 'purchase'.
    w.execute(QStringLiteral("INSERT INTO orders (id, parent_id, type, organization_id, customer_id, employee_id, sub_total, "
                             "discount, tax, tax_percentage, total, payment_method, payment_status, status, bank_name, "
                             "bank_number, bank_transfer_date, notes, created_at, updated_at, source_order_id) VALUES (?, NULL, "
                             "'purchase', ?, ?, ?, ?, 0, 0, 0, ?, 'cash', 'completed', 'completed', NULL, NULL, NULL, NULL, "
                             "?, ?, NULL)"),
              {id, kOrg, s.customerId, employee, s.subTotal, s.total, at, at});
    QList<QVariantList> lines;
    // The organization comes first because both queries below call it ?1. SQLite numbers a plain
    // "?" one above the highest number so far, so the products take ?2 to ?21 and this one list
    // serves both queries.
    QVariantList products{kOrg};
    for (qsizetype i = 0; i < s.items.size(); ++i) {
        const PosInvoiceItem &item = s.items.at(i);
        // The id starts with the line's index in four digits, "0003" for the fourth line, so the
        // ids of an order sort in line order. The amount fills both subtotal and total, and the
        // two empty values leave unit_cost and cost_basis NULL.
        lines << QVariantList{QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')) + newId(), id, kOrg,
                              item.organizationProductId, item.boxes, item.strips, item.pills, item.totalQuantity,
                              item.unitPrice, item.amount, item.amount, QVariant(), QVariant(), at, at};
        products << item.organizationProductId;
    }
    w.executeMany(QStringLiteral("INSERT INTO order_items (id, order_id, organization_id, organization_product_id, "
                                 "packs_quantity, strips_quantity, pills_quantity, total_quantity, unit_price, subtotal, "
                                 "total, unit_cost, cost_basis, created_at, updated_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  lines);
    // The batches of the products sold with the stock of each, first to expire first.
    const syncdb::Rows batches = w.getAll(
        QStringLiteral("SELECT pb.organization_product_id AS op, pb.id AS batch_id, pb.expire_date AS expire_date, "
                       "COALESCE((SELECT SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) WHEN t.type = 'out' "
                       "THEN -CAST(t.quantity AS REAL) ELSE 0 END) FROM organization_product_transactions t "
                       "WHERE t.batch_id = pb.id AND t.deleted_at IS NULL AND t.organization_id = pb.organization_id), 0) "
                       "AS on_hand FROM product_batches pb WHERE +pb.organization_id = ?1 AND pb.organization_product_id IN (") +
            marks + QStringLiteral(") AND pb.deleted_at IS NULL ORDER BY pb.organization_product_id, pb.expire_date"),
        products);
    // Appending keeps the query's order, so each product's list stays sorted by expiry date.
    QHash<QString, QList<syncdb::Row>> batchesOf;
    for (const syncdb::Row &b : batches)
        batchesOf[b.value(QStringLiteral("op")).toString()] << b;
    const QString description = QStringLiteral("Sale - invoice ") + id;
    QList<QVariantList> issues;
    for (const PosInvoiceItem &item : s.items) {
        double left = item.totalQuantity;
        // A product with no batches gets an empty list here and so no issue row.
        const QList<syncdb::Row> &of = batchesOf[item.organizationProductId];
        for (const syncdb::Row &b : of) {
            // Takes what the batch can give, up to what is still wanted. For 2 boxes and batches
            // holding 1 and 5, it takes 1 from the first and 1 from the second, and later batches
            // are skipped because left is 0. A batch whose stock is zero or negative is skipped as
            // well.
            const double take = std::min(left, b.value(QStringLiteral("on_hand")).toDouble());
            if (left <= 0 || take <= 0)
                continue;
            // Quantity and cost are bound as text; the "6.5" repeats the costPrice set in sale(),
            // so the two have to change together.
            issues << QVariantList{newId(), kOrg, item.organizationProductId, QStringLiteral("main"), employee,
                                   QString::number(take), QStringLiteral("out"), QStringLiteral("6.5"),
                                   b.value(QStringLiteral("expire_date")), b.value(QStringLiteral("batch_id")), description,
                                   at, at};
            left -= take;
        }
    }
    w.executeMany(QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, "
                                 "organization_product_id, storage_id, employee_id, quantity, type, cost_price, expire_date, "
                                 "batch_id, description, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  issues);
    // The reorder state of the products sold, after the issues: none crosses its limit here.
    const syncdb::Rows reorder = w.getAll(
        QStringLiteral("SELECT o.product_id, (SELECT MAX(CAST(x.reorder_limit AS REAL)) FROM organization_products x "
                       "WHERE x.organization_id = ?1 AND x.product_id = o.product_id AND x.deleted_at IS NULL) AS reorder_limit, "
                       "(SELECT COALESCE(SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) WHEN t.type = 'out' "
                       "THEN -CAST(t.quantity AS REAL) ELSE 0 END), 0) FROM organization_products x "
                       "JOIN organization_product_transactions t ON t.organization_product_id = x.id "
                       "AND t.type IN ('in', 'out') AND t.deleted_at IS NULL WHERE x.organization_id = ?1 "
                       "AND x.product_id = o.product_id AND x.deleted_at IS NULL) AS on_hand, "
                       "EXISTS (SELECT 1 FROM shortage_items si WHERE si.organization_id = ?1 AND si.product_id = o.product_id "
                       "AND si.deleted_at IS NULL) AS parked FROM organization_products o WHERE +o.organization_id = ?1 "
                       "AND o.id IN (") + marks + QStringLiteral(")"),
        products);
    // A product without a limit reads as 0 here, so it stops the run once its stock is used up.
    // Going on would compare unequal work, as no shortage rows are written by hand.
    for (const syncdb::Row &r : reorder)
        if (r.value(QStringLiteral("on_hand")).toDouble() <= r.value(QStringLiteral("reorder_limit")).toDouble())
            std::abort(); // the sales here never cross a limit
    // Writes one side of the customer's account; the sale calls it twice with the same total, so
    // debit and credit cancel out.
    const auto partyRow = [&](const char *type, const QString &text) {
        w.execute(QStringLiteral("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, "
                                 "transaction_type, description, discount, employee_id, is_visa, created_at, updated_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 0, ?, 0, ?, ?)"),
                  {newId(), kOrg, s.customerId, s.total, QString::fromLatin1(type), text, employee, at, at});
    };
    partyRow("debit", QStringLiteral("Bill of sale ") + id);
    // The stamp can move forward but not back: a later last_transaction_at is kept, and a NULL
    // counts as the empty string, which sorts before any time.
    w.execute(QStringLiteral("UPDATE customers SET last_transaction_at = CASE WHEN COALESCE(last_transaction_at, '') > ?1 "
                             "THEN last_transaction_at ELSE ?1 END, updated_at = ?1 WHERE id = ?2 AND organization_id = ?3"),
              {at, s.customerId, kOrg});
    // Kept in a variable because the ledger row below points back to the payment through
    // source_id.
    const QString pay = newId();
    w.execute(QStringLiteral("INSERT INTO payments (id, amount, bank_check_data, bank_transfer_data, bond_number, cash_data, "
                             "created_at, customer_id, direction, discount, employee_id, image, notes, order_id, "
                             "order_request_id, organization_id, parent_id, payment_type, supplier_id, updated_at) "
                             "VALUES (?, ?, NULL, NULL, NULL, NULL, ?, ?, 'payment', 0, ?, NULL, NULL, ?, NULL, ?, NULL, "
                             "'cash', NULL, ?)"),
              {pay, s.total, at, s.customerId, employee, id, kOrg, at});
    const syncdb::Rows user = w.getAll(QStringLiteral("SELECT user_id FROM employees WHERE id = ?"), {employee});
    w.execute(QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, "
                             "organization_bank_id, direction, amount, user_id, source_type, source_id, description, "
                             "is_reversal, reverses_id, created_at, updated_at) VALUES (?, ?, ?, 'sale', 'cash', NULL, NULL, "
                             "'in', ?, ?, 'Payment', ?, NULL, 0, NULL, ?, ?)"),
              {newId(), kOrg, at, s.total, user.value(0).value(QStringLiteral("user_id")), pay, at, at});
    partyRow("credit", QStringLiteral("Pay a bill ") + id);
    // The CASE expressions all read the row as it was before the update, so last_payment_amount is
    // decided by the old last_payment_at even though the same statement changes it. A payment at
    // an equal or later time replaces the amount; an earlier one leaves it alone.
    w.execute(QStringLiteral("UPDATE customers SET last_transaction_at = CASE WHEN COALESCE(last_transaction_at, '') > ?1 "
                             "THEN last_transaction_at ELSE ?1 END, updated_at = ?1, last_payment_amount = CASE WHEN "
                             "COALESCE(last_payment_at, '') <= ?1 THEN ?2 ELSE last_payment_amount END, last_payment_at = "
                             "CASE WHEN COALESCE(last_payment_at, '') > ?1 THEN last_payment_at ELSE ?1 END "
                             "WHERE id = ?3 AND organization_id = ?4"),
              {at, s.total, s.customerId, kOrg});
}

// The rows one write adds to each table a sale writes, and which of their columns hold a value.
QMap<QString, QList<QStringList>> rowsWrittenBy(const std::function<void()> &write)
{
    // The list holds tables that gain rows. customers is left out because the sale by hand updates
    // a row there, and a search for new rowids wouldn't find it. ps_crud brings the upload queue
    // into the comparison.
    const QStringList tables{QStringLiteral("orders"), QStringLiteral("order_items"),
                             QStringLiteral("organization_product_transactions"), QStringLiteral("customer_transactions"),
                             QStringLiteral("payments"), QStringLiteral("ledger_entries"), QStringLiteral("shortage_items"),
                             QStringLiteral("ps_crud")};
    syncdb::Database &db = PowerSyncManager::db();
    // The highest rowid of each table before the write, 0 for an empty table; whatever lies above
    // it afterwards counts as written by this call.
    QHash<QString, qint64> before;
    for (const QString &t : tables)
        before.insert(t, QCoro::waitFor(db.get(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) AS r FROM ") + t))
                             .value(QStringLiteral("r"))
                             .toLongLong());
    write();
    QMap<QString, QList<QStringList>> out;
    for (const QString &t : tables) {
        const syncdb::Rows rows =
            QCoro::waitFor(db.getAll(QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" WHERE rowid > ?"), {before.value(t)}));
        for (const syncdb::Row &r : rows) {
            // Keeps the names of the columns that hold a value, not the values, since ids and
            // times differ between any two sales. A column called data is left out.
            QStringList filled;
            for (auto c = r.cbegin(); c != r.cend(); ++c)
                if (!c.value().isNull() && c.key() != QLatin1String("data"))
                    filled << c.key();
            out[t] << filled;
        }
        // Sorting makes the comparison independent of the order in which the rows were inserted.
        // The [] also creates an entry for a table with no new rows, so both maps have the same
        // keys.
        std::sort(out[t].begin(), out[t].end());
    }
    return out;
}

// The baseline writes the rows saveInvoice writes, with the same columns filled: a check before
// the figures, so that neither is thinner.
void checkSameRows()
{
    // Starts far above the benchmarks' counters, which begin at 0; n * 37 is then about 37 million
    // and still fits an int.
    static int n = 1000000;
    const QMap<QString, QList<QStringList>> ours = rowsWrittenBy([] { QCoro::waitFor(PosOrderService::saveInvoice(sale(n++, false))); });
    const QMap<QString, QList<QStringList>> hand = rowsWrittenBy([] {
        const PosInvoiceSave s = sale(n++, false);
        QCoro::waitFor(PowerSyncManager::db().writeBatch([s](syncdb::WriteScope &w) { writeSaleByHand(w, s); }));
    });
    // Compares the number of rows and the filled columns of each; the message shows the columns of
    // the first row on either side.
    for (auto t = ours.cbegin(); t != ours.cend(); ++t)
        benchCheck(hand.value(t.key()) == t.value(),
                   QStringLiteral("the baseline's rows of %1 differ: %2 against %3 rows, columns %4 against %5")
                       .arg(t.key())
                       .arg(hand.value(t.key()).size())
                       .arg(t.value().size())
                       .arg(hand.value(t.key()).value(0).join(QLatin1Char(',')), t.value().value(0).join(QLatin1Char(','))));
    std::fprintf(stderr, "the baseline's rows checked against saveInvoice's\n");
}
} // namespace

// One iteration each, because the functions loop over their own samples.
BENCHMARK(BM_SaveCashSaleOf20Lines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBankSaleWithCashPartOf20Lines)->Iterations(1)->Unit(benchmark::kMillisecond);

// The temporary home is declared before the application, so it is removed after the application is
// gone. It is also put to use before QApplication and the database are created.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    // Names the same organization as the invoices, and is stored before the first saveInvoice
    // runs.
    CacheController().write(QStringLiteral("selectedRole"),
                            JsonQt::Json{{"id", "role-1"}, {"organization", {{"id", kOrg.toStdString()}}}});
    seed();
    // Runs outside the benchmark framework, so a filter on the command line doesn't skip it. Its
    // two sales stay in the database.
    checkSameRows();
    benchmark::Initialize(&argc, argv);
    runBenchmarkCases();
    return benchExitCode();
}
