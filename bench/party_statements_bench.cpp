// The general supplier and customer reports and the party statements on a large pharmacy: 2,000
// suppliers with 20,000 order requests of 200,000 lines and 100,000 supplier ledger rows; 5,000
// customers with 100,000 orders and 200,000 customer ledger rows. One customer has 5,000 ledger rows
// over 2,500 orders, one supplier 3,000 rows over 1,500 invoices, and one employee recorded 50,000
// rows. Each figure stands beside a hand-written query of the same rows on the same file; the
// statement loads also give the longest UI stall meanwhile.
#include "controllers/reports/account_statement_controller.h"
#include "controllers/reports/general_customer_report_controller.h"
#include "controllers/reports/general_supplier_report_controller.h"
#include "core/helper/transaction_description_helper.h"
#include "core/localization/app_localizations.h"
#include "core/session/session_context.h"
#include "models/reports/party_statement.h"
#include "services/reports/general_customer_report_service.h"
#include "services/reports/general_supplier_report_service.h"
#include "services/reports_service.h"
#include "services/sync/power_sync_manager.h"
#include "bench_database.h"
#include "bench_party.h"
#include "bench_report.h"
#include "ui_stall.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cmath>

#include <syncdb/connection.h>

namespace {

const QString kOrg = QStringLiteral("bench-org");
const QString kOtherOrg = QStringLiteral("other-org");
const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 5, 31);

using Sizes = PartyBenchSizes;

const Sizes &sizes()
{
    static const Sizes full{2000, 20000, 200000, 5000, 100000, 200000, 100000, 5000, 3000, 50000};
    static const Sizes quick{50, 400, 2000, 100, 2000, 4000, 2000, 500, 300, 1000};
    return benchQuick() ? quick : full;
}

void seed() { seedPartyBench(sizes(), kOrg, kOtherOrg); }

template <typename T>
T read(QCoro::Task<T> task)
{
    return wait(std::move(task));
}

std::function<void()> raw(const QString &sql, const QVariantList &params)
{
    return [sql, params] { benchmark::DoNotOptimize(read(PowerSyncManager::db().getAll(sql, params)).size()); };
}

// The same read as one grid of cells, the form the statements read their ledgers in.
std::function<void()> rawGrid(const QString &sql, const QVariantList &params)
{
    return [sql, params] { benchmark::DoNotOptimize(read(PowerSyncManager::db().getGrid(sql, params)).rowCount()); };
}

std::function<void()> rawQuery(const char *sql, const QVariantList &params)
{
    return raw(QString::fromUtf8(sql), params);
}

// A figure and its raw-SQL baseline, run in turn `runs` times each; the figure is asked to stay within
// 1.5 times the baseline as well as under its target.
void pair(const QString &measure, const QString &size, int runs, double targetMs, const std::function<void()> &ours,
          const std::function<void()> &rawOp)
{
    // KAVELO_BENCH_ONLY limits a run to the figures whose name contains it.
    const QString only = qEnvironmentVariable("KAVELO_BENCH_ONLY");
    if (!only.isEmpty() && !measure.contains(only))
        return;
    timeAgainstRaw(measure, size, benchRuns(runs), [&](int) { rawOp(); }, [&](int) { ours(); }, targetMs, 1.5);
}

void stall(const QString &measure, const QString &size, const std::function<QCoro::Task<void>()> &load)
{
    std::vector<double> worst;
    for (int k = 0; k < benchRuns(5); ++k)
        worst.push_back(longestStallMs(load));
    reportFigure(figureOf(measure + QStringLiteral(": longest UI stall"), size, worst, 50));
}

// The rows a statement lists and the sum of their debit and credit columns.
template <typename Row>
std::pair<long long, double> statementRowsAndSum(const QList<Row> &rows)
{
    double sum = 0;
    for (const Row &row : rows)
        sum += row.debit + row.credit;
    return {rows.size(), sum};
}

// A statement's load through its controller, from an empty statement to its rows (it loads whole,
// so its first rows are all of them), beside `byHand`: the same reads by hand one after another, as
// the statement reads them, giving the ledger's rows and the sum of their column "moved".
void statementLoad(const QString &name, const QString &size, const std::function<void()> &clear,
                   const std::function<QCoro::Task<void>()> &load, const std::function<std::pair<long long, double>()> &rows,
                   const std::function<std::pair<long long, double>()> &byHand)
{
    const QString only = qEnvironmentVariable("KAVELO_BENCH_ONLY");
    if (!only.isEmpty() && !name.contains(only))
        return;
    firstRowsAgainstRaw({name, size, benchFirstLookRuns(), clear, load, [rows] { return rows().first > 0; }, rows, byHand});
}

// A customer's or a supplier's statement through its report's controller (all time, plain or
// detailed), as the statement screen loads it.
template <typename Controller>
void partyStatementLoad(const QString &name, const QString &size, Controller &c, const QString &party, bool detailed,
                        const std::function<std::pair<long long, double>()> &byHand)
{
    statementLoad(
        name, size,
        [&c, party] {
            c.statementData.set(c.emptyStatement());
            c.statementPartyId = party;
            c.statementPartyName = party;
        },
        [&c, detailed] {
            c.statementDetailed.set(detailed);
            return c.retryStatement();
        },
        [&c] { return statementRowsAndSum(c.statementData.get()->rows); }, byHand);
}

// The lines of a customer's orders and of a supplier's requests, with their products' names, by hand.
// Parameters: the party, the pharmacy.
const QString kRawCustomerItems = QStringLiteral(
    "SELECT i.order_id, p.name, i.packs_quantity, i.strips_quantity, i.pills_quantity, i.unit_price, i.total, i.discount "
    "FROM orders o JOIN order_items i ON i.order_id = o.id LEFT JOIN organization_products op ON op.id = i.organization_product_id "
    "LEFT JOIN products p ON p.id = op.product_id WHERE o.customer_id = ? AND o.organization_id = ?");
const QString kRawSupplierItems = QStringLiteral(
    "SELECT i.order_request_id, p.name, i.quantity, i.unit_price, i.cost_price, i.discount "
    "FROM order_requests r JOIN order_request_items i ON i.order_request_id = r.id "
    "LEFT JOIN organization_products op ON op.id = i.organization_product_id "
    "LEFT JOIN products p ON p.id = op.product_id WHERE r.supplier_id = ? AND r.organization_id = ?");

// A statement by hand, as the statement gives it: each listed ledger row's date, its text without
// record ids, its debit and credit columns, the running balance, its card flag, its note and its
// invoice lines; and the closing balance.
struct LineByHand {
    QDateTime date;
    QString description;
    double debit = 0, credit = 0, running = 0;
    bool visa = false;
    QString note;
    syncdb::Rows items;
};

struct StatementByHand {
    std::vector<LineByHand> lines;
    double closing = 0;
};

// A party's ledger as the statement lists it: each row's debit (a customer's less its discount, a
// supplier's plus it: %3) and credit (plus it), its text, card flag, stored time and that time to
// the second, by which a payment's note is found. Parameters: the party, the pharmacy.
const QString kListedLedger = QStringLiteral(
    "SELECT CASE WHEN transaction_type = 'debit' THEN %3 ELSE 0 END AS debit, CASE WHEN transaction_type = 'debit' THEN 0 "
    "ELSE CAST(amount AS REAL) + COALESCE(CAST(discount AS REAL), 0) END AS credit, description, is_visa, created_at, "
    "REPLACE(SUBSTR(created_at, 1, 19), 'T', ' ') AS created_key FROM %1 WHERE %2 = ? AND organization_id = ? "
    "AND deleted_at IS NULL ORDER BY created_at");

// The notes of a party's documents: a customer's orders' by order id and its payments' (those of no
// order) by their time to the second; a supplier's invoices' and payments' by their time to the
// second. Parameters: the party and the pharmacy, twice.
const QString kCustomerNotesByHand = QStringLiteral(
    "SELECT id AS order_id, '' AS created_key, notes FROM orders WHERE customer_id = ? AND organization_id = ? AND deleted_at IS NULL "
    "AND TRIM(notes) <> '' UNION ALL SELECT '', REPLACE(SUBSTR(created_at, 1, 19), 'T', ' '), notes FROM payments "
    "WHERE customer_id = ? AND organization_id = ? AND deleted_at IS NULL AND COALESCE(order_id, '') = '' AND TRIM(notes) <> ''");
const QString kSupplierNotesByHand = QStringLiteral(
    "SELECT '' AS order_id, REPLACE(SUBSTR(created_at, 1, 19), 'T', ' ') AS created_key, notes FROM order_requests "
    "WHERE supplier_id = ? AND organization_id = ? AND deleted_at IS NULL AND TRIM(notes) <> '' UNION ALL "
    "SELECT '', REPLACE(SUBSTR(created_at, 1, 19), 'T', ' '), notes FROM payments WHERE supplier_id = ? AND organization_id = ? "
    "AND deleted_at IS NULL AND TRIM(notes) <> ''");

// The notes of payments by time to the second, each found from a row's key: at its own second,
// else written one second before the row, else one second after it. Each note's neighbours are
// worked out once, rather than each row's.
struct NotesByKey {
    QHash<QString, QString> at, before, after;
    void insert(const QString &key, const QString &note)
    {
        at.insert(key, note);
        const QDateTime wall = QDateTime::fromString(key, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!wall.isValid())
            return;
        const QDateTime utc(wall.date(), wall.time(), Qt::UTC);
        before.insert(utc.addSecs(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), note);
        after.insert(utc.addSecs(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), note);
    }
    QString of(const QString &key) const
    {
        for (const QHash<QString, QString> *notes : {&at, &before, &after})
            if (const auto it = notes->constFind(key); it != notes->constEnd())
                return *it;
        return QString();
    }
};

// A stored local time "yyyy-MM-ddTHH:mm:ss.zzz" read field by field.
QDateTime storedTimeByHand(const QString &text)
{
    const QStringView t(text);
    if (t.size() < 19)
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    const int ms = t.size() >= 23 ? t.mid(20, 3).toInt() : 0;
    return QDateTime(QDate(t.mid(0, 4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt()),
                     QTime(t.mid(11, 2).toInt(), t.mid(14, 2).toInt(), t.mid(17, 2).toInt(), ms));
}

// The statement of all time by hand: the ledger, the notes and (detailed) the invoice lines read one
// after the other, then the rows walked oldest first. A customer's balance rises with a debit, a
// supplier's with a credit; a customer's line finds its order by the first record id in its text, a
// supplier's its invoice by the same second, else by the invoice number its text is.
StatementByHand statementByHand(bool customer, const QString &party, bool detailed)
{
    const QString plus = QStringLiteral("CAST(amount AS REAL) + COALESCE(CAST(discount AS REAL), 0)");
    const QString ledgerSql =
        customer ? kListedLedger.arg(QStringLiteral("customer_transactions"), QStringLiteral("customer_id"),
                                     QStringLiteral("CAST(amount AS REAL) - COALESCE(CAST(discount AS REAL), 0)"))
                 : kListedLedger.arg(QStringLiteral("supplier_transactions"), QStringLiteral("supplier_id"), plus);
    const syncdb::RowGrid ledger = read(PowerSyncManager::db().getGrid(ledgerSql, {party, kOrg}));
    QHash<QString, QString> notesByOrder;
    NotesByKey notesByKey;
    for (const syncdb::Row &row :
         read(PowerSyncManager::db().getAll(customer ? kCustomerNotesByHand : kSupplierNotesByHand, {party, kOrg, party, kOrg}))) {
        const QString orderId = row.value(QStringLiteral("order_id")).toString();
        const QString note = row.value(QStringLiteral("notes")).toString().trimmed();
        if (!orderId.isEmpty())
            notesByOrder.insert(orderId, note);
        else
            notesByKey.insert(row.value(QStringLiteral("created_key")).toString(), note);
    }
    QHash<QString, syncdb::Rows> items;
    QHash<QString, QString> invoiceByKey, invoiceByNumber;
    if (detailed && !customer)
        for (const syncdb::Row &row : read(PowerSyncManager::db().getAll(
                 QStringLiteral("SELECT id, invoice_number, REPLACE(SUBSTR(created_at, 1, 19), 'T', ' ') AS created_key FROM order_requests "
                                "WHERE supplier_id = ? AND organization_id = ? AND deleted_at IS NULL"),
                 {party, kOrg}))) {
            invoiceByKey.insert(row.value(QStringLiteral("created_key")).toString(), row.value(QStringLiteral("id")).toString());
            invoiceByNumber.insert(row.value(QStringLiteral("invoice_number")).toString(), row.value(QStringLiteral("id")).toString());
        }
    if (detailed) {
        const QString idColumn = customer ? QStringLiteral("order_id") : QStringLiteral("order_request_id");
        for (syncdb::Row &row : read(PowerSyncManager::db().getAll(customer ? kRawCustomerItems : kRawSupplierItems, {party, kOrg})))
            items[row.value(idColumn).toString()].append(std::move(row));
    }
    StatementByHand out;
    out.lines.reserve(size_t(ledger.rowCount()));
    double running = 0;
    for (qsizetype r = 0; r < ledger.rowCount(); ++r) {
        LineByHand line;
        line.debit = ledger.at(r, 0).toDouble();
        line.credit = ledger.at(r, 1).toDouble();
        running += customer ? line.debit - line.credit : line.credit - line.debit;
        line.running = running;
        const QString description = ledger.at(r, 2).toString();
        line.description = TransactionDescriptionHelper::clean(description);
        line.visa = ledger.at(r, 3).toInt() == 1;
        line.date = storedTimeByHand(ledger.at(r, 4).toString());
        const QString key = ledger.at(r, 5).toString();
        QString document;
        if (customer) {
            const qsizetype at = TransactionDescriptionHelper::findRecordId(description);
            if (at >= 0)
                document = description.mid(at, 36);
        } else if (detailed) {
            document = invoiceByKey.value(key);
            if (document.isEmpty())
                document = invoiceByNumber.value(description.trimmed());
        }
        line.note = customer && !document.isEmpty() ? notesByOrder.value(document) : notesByKey.of(key);
        if (detailed && !document.isEmpty())
            line.items = items.value(document);
        out.lines.push_back(std::move(line));
    }
    out.closing = running;
    return out;
}

// A statement through the service beside the same statement by hand, run in turn (pair); checked:
// as many rows, the same closing balance.
template <typename Data>
void statementPair(const QString &measure, const QString &size, double targetMs, const std::function<Data()> &ours, bool customer,
                   const QString &party, bool detailed)
{
    const QString only = qEnvironmentVariable("KAVELO_BENCH_ONLY");
    if (!only.isEmpty() && !measure.contains(only))
        return;
    Data got;
    StatementByHand hand;
    pair(measure, size, 10, targetMs, [&] { got = ours(); }, [&] { hand = statementByHand(customer, party, detailed); });
    benchCheckCount(measure + QStringLiteral(": rows against the hand read"), got.rows.size(), qsizetype(hand.lines.size()));
    benchCheck(std::abs(got.closingBalance - hand.closing) <= 0.005,
               measure + QStringLiteral(": the closing balance %1 differs from the hand read's %2").arg(got.closingBalance).arg(hand.closing));
}

// The live order requests of the range written by hand (not cancelled or rejected, no cancelled
// parent request); parameters: pharmacy, start, end.
const QString kRawLiveRequests = QStringLiteral(
    " FROM order_requests r LEFT JOIN order_requests pr ON pr.id = r.parent_id WHERE r.organization_id = ? "
    "AND r.deleted_at IS NULL AND r.status NOT IN ('cancelled', 'rejected') AND (pr.id IS NULL OR pr.status <> 'cancelled') "
    "AND COALESCE(r.invoice_date, r.created_at) BETWEEN ? AND ?");
const QString kRawRequestValue = QStringLiteral("(CAST(r.total AS REAL) + CAST(r.discount AS REAL))");

void figures()
{
    const Sizes s = sizes();
    const QString suppliersSize = QStringLiteral("%L1 suppliers, %L2 requests").arg(s.suppliers).arg(s.requests);
    const QString start = kFrom.toString("yyyy-MM-dd");
    const QString end = kTo.toString("yyyy-MM-dd") + "T23:59:59.999";
    pair("getAllSuppliersWithTotals", suppliersSize, 10, 300,
         [&] { benchmark::DoNotOptimize(read(ReportsService::getAllSuppliersWithTotals(kFrom, kTo)).size()); },
         // The same figures written by hand: every supplier with its name, net purchases and balance.
         raw(QStringLiteral("SELECT s.id, u.name, COALESCE(t.net, 0) AS net, COALESCE(b.balance, 0) FROM suppliers s "
                            "LEFT JOIN users u ON u.id = s.user_id LEFT JOIN (SELECT r.supplier_id AS sid, "
                            "SUM(CASE r.type WHEN 'purchase' THEN %1 WHEN 'return' THEN -%1 ELSE 0 END) AS net")
                 .arg(kRawRequestValue) +
                 kRawLiveRequests +
                 QStringLiteral(" GROUP BY r.supplier_id) t ON t.sid = s.id LEFT JOIN (SELECT supplier_id AS sid, "
                                "SUM(CASE transaction_type WHEN 'credit' THEN CAST(amount AS REAL) + CAST(discount AS REAL) "
                                "WHEN 'debit' THEN -(CAST(amount AS REAL) + CAST(discount AS REAL)) ELSE 0 END) AS balance "
                                "FROM supplier_transactions WHERE organization_id = ? AND deleted_at IS NULL GROUP BY supplier_id) b "
                                "ON b.sid = s.id WHERE s.organization_id = ? AND s.deleted_at IS NULL ORDER BY net DESC, u.name"),
             {kOrg, start, end, kOrg, kOrg}));
    pair("getSupplierRangeSummary", suppliersSize, kBenchP95Runs, 150,
         [&] { benchmark::DoNotOptimize(read(ReportsService::getSupplierRangeSummary(kFrom, kTo)).totalPayments); },
         // The same figures written by hand: purchases, returns and discounts of the live requests; payments,
         // refunds and discounts of the suppliers' payments.
         raw(QStringLiteral("SELECT SUM(CASE WHEN r.type = 'purchase' THEN %1 END), SUM(CASE WHEN r.type = 'return' THEN %1 END), "
                            "SUM(CAST(r.discount AS REAL))")
                     .arg(kRawRequestValue) +
                 kRawLiveRequests +
                 QStringLiteral(" UNION ALL SELECT SUM(CASE WHEN direction = 'payment' THEN amount END), "
                                "SUM(CASE WHEN direction = 'return' THEN amount END), SUM(discount) FROM payments "
                                "WHERE organization_id = ? AND deleted_at IS NULL AND supplier_id <> '' AND created_at BETWEEN ? AND ?"),
             {kOrg, start, end, kOrg, start, end}));

    const QString customersSize = QStringLiteral("%L1 customers, %L2 orders, %L3 ledger rows").arg(s.customers).arg(s.orders).arg(s.customerRows);
    pair("getGeneralCustomerReports", customersSize, 10, 400,
         [&] { benchmark::DoNotOptimize(read(ReportsService::getGeneralCustomerReports()).size()); },
         // The same figures written by hand: the balance by type, the last real sale and the last payment.
         rawQuery("SELECT c.id, u.name, c.nickname, c.phone_num_1, c.phone_num_2, c.max_balance_limit, c.created_at, "
                  "(SELECT SUM(CASE t.transaction_type WHEN 'debit' THEN t.amount - COALESCE(t.discount, 0) "
                  "WHEN 'credit' THEN -(t.amount + COALESCE(t.discount, 0)) ELSE 0 END) FROM customer_transactions t "
                  "WHERE t.customer_id = c.id AND t.organization_id = c.organization_id AND t.deleted_at IS NULL), "
                  "(SELECT MAX(o.created_at) FROM orders o WHERE o.customer_id = c.id AND o.organization_id = c.organization_id "
                  "AND o.deleted_at IS NULL AND o.status <> 'cancelled' AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id)), "
                  "(SELECT MAX(t.created_at) FROM customer_transactions t WHERE t.customer_id = c.id "
                  "AND t.organization_id = c.organization_id AND t.deleted_at IS NULL AND t.transaction_type = 'credit') "
                  "FROM customers c LEFT JOIN users u ON u.id = c.user_id "
                  "WHERE c.organization_id = ? AND c.deleted_at IS NULL ORDER BY u.name",
                  {kOrg}));
    pair("getCustomerSalesPoints", customersSize, 10, 300,
         [&] { benchmark::DoNotOptimize(read(ReportsService::getCustomerSalesPoints(kFrom, kTo)).size()); },
         // The same figures written by hand: the customer's name and the sales net of returns of real orders.
         rawQuery("SELECT o.customer_id, COALESCE(u.name, c.nickname), SUM(CASE o.type WHEN 'purchase' THEN o.total "
                  "WHEN 'return' THEN -o.total ELSE 0 END) AS net FROM orders o LEFT JOIN customers c ON c.id = o.customer_id "
                  "LEFT JOIN users u ON u.id = c.user_id WHERE o.organization_id = ? AND o.deleted_at IS NULL "
                  "AND o.status <> 'cancelled' AND NOT EXISTS (SELECT 1 FROM orders x WHERE x.id = o.parent_id) "
                  "AND o.created_at BETWEEN ? AND ? GROUP BY o.customer_id ORDER BY net DESC",
                  {kOrg, start, end}));

    // The notes of a party's documents, as plainly as they can be read.
    const auto rawNotes = [](const char *documents, const char *column, const QString &party) {
        return raw(QStringLiteral("SELECT d.id, d.notes FROM %1 d WHERE d.%2 = ? AND d.organization_id = ? AND d.deleted_at IS NULL "
                                  "AND d.notes IS NOT NULL UNION ALL SELECT p.created_at, p.notes FROM payments p "
                                  "WHERE p.%2 = ? AND p.organization_id = ? AND p.deleted_at IS NULL AND p.notes IS NOT NULL")
                       .arg(QLatin1String(documents), QLatin1String(column)),
                   {party, kOrg, party, kOrg});
    };
    const QString customerSize = QStringLiteral("%L1 ledger rows, %L2 orders").arg(s.partyCustomerRows).arg(s.partyCustomerRows / 2);
    // Each statement beside the same statement by hand: the same rows with their running balance,
    // dates, texts, notes and (detailed) invoice lines.
    statementPair<CustomerStatementData>(
        "customer statement, plain", customerSize, 100,
        [] { return read(ReportsService::getCustomerStatement("c0", "c0", std::nullopt, std::nullopt, false)); }, true, "c0", false);
    statementPair<CustomerStatementData>(
        "customer statement, detailed", customerSize, 300,
        [] { return read(ReportsService::getCustomerStatement("c0", "c0", std::nullopt, std::nullopt, true)); }, true, "c0", true);
    const QString supplierSize = QStringLiteral("%L1 ledger rows, %L2 invoices").arg(s.partySupplierRows).arg(s.partySupplierRows / 2);
    statementPair<SupplierStatementData>(
        "supplier statement, detailed", supplierSize, 300,
        [] { return read(ReportsService::getSupplierStatement("s0", "s0", std::nullopt, std::nullopt, true)); }, false, "s0", true);
    const QString employeeSize = QStringLiteral("%L1 rows recorded").arg(s.customerRows / 6 + s.supplierRows / 6);
    const QString rawEmployee = QStringLiteral(
        "SELECT amount, discount, transaction_type, description, is_visa, created_at FROM customer_transactions "
        "WHERE organization_id = ? AND employee_id = ? AND deleted_at IS NULL UNION ALL "
        "SELECT amount, discount, transaction_type, description, is_visa, created_at FROM supplier_transactions "
        "WHERE organization_id = ? AND employee_id = ? AND deleted_at IS NULL ORDER BY created_at");
    const QVariantList employeeParams{kOrg, "e0", kOrg, "e0"};
    if (qEnvironmentVariable("KAVELO_BENCH_ONLY").isEmpty() || QStringLiteral("employee statement").contains(qEnvironmentVariable("KAVELO_BENCH_ONLY")))
        timeFigure(QStringLiteral("employee statement (raw SQL, one grid of cells)"), employeeSize, benchRuns(10),
                   [&](int) { rawGrid(rawEmployee, employeeParams)(); });
    pair("employee statement", employeeSize, 10, 600,
         [&] { benchmark::DoNotOptimize(read(ReportsService::getAccountStatement("e0", "e0", std::nullopt, std::nullopt)).rows.size()); },
         raw(rawEmployee, employeeParams));

    const CustomerStatementData statement = read(ReportsService::getCustomerStatement("c0", "c0", std::nullopt, std::nullopt, true));
    const AppLocalizationsEn en;
    timeFigure("PartyStatement.fromCustomer", QStringLiteral("%L1 rows").arg(statement.rows.size()), benchRuns(20),
               [&](int) { benchmark::DoNotOptimize(PartyStatement::fromCustomer(statement, en).rows.size()); }, 20);

    stall("customer statement, detailed", customerSize, []() -> QCoro::Task<void> {
        co_await ReportsService::getCustomerStatement("c0", "c0", std::nullopt, std::nullopt, true);
    });
    stall("employee statement", employeeSize, []() -> QCoro::Task<void> {
        co_await ReportsService::getAccountStatement("e0", "e0", std::nullopt, std::nullopt);
    });

    // The statements as their screens load them, through the reports' controllers. By hand: the
    // ledger with what each row moves (a customer's debit less its discount, any other row plus it; a
    // supplier's every row plus it), the notes, and for a detailed statement the invoices' lines.
    const QString movedLedger = QStringLiteral(
        "SELECT amount, discount, transaction_type, description, is_visa, created_at, %3 AS moved FROM %1 "
        "WHERE %2 = ? AND organization_id = ? AND deleted_at IS NULL ORDER BY created_at");
    const QString plus = QStringLiteral("CAST(amount AS REAL) + COALESCE(CAST(discount AS REAL), 0)");
    const QString customerMoved = QStringLiteral("CASE transaction_type WHEN 'debit' THEN CAST(amount AS REAL) - "
                                                 "COALESCE(CAST(discount AS REAL), 0) ELSE %1 END").arg(plus);
    const auto ledgerByHand = [](const QString &sql, const QString &party) {
        return gridRowsAndSum(read(PowerSyncManager::db().getGrid(sql, {party, kOrg})), QStringLiteral("moved"));
    };
    GeneralCustomerReportController customers;
    GeneralSupplierReportController suppliers;
    const QString customerLedger = movedLedger.arg(QStringLiteral("customer_transactions"), QStringLiteral("customer_id"), customerMoved);
    const QString supplierLedger = movedLedger.arg(QStringLiteral("supplier_transactions"), QStringLiteral("supplier_id"), plus);
    partyStatementLoad(QStringLiteral("Customer statement, plain (all time)"), customerSize, customers, QStringLiteral("c0"), false, [&] {
        const std::pair<long long, double> ledger = ledgerByHand(customerLedger, QStringLiteral("c0"));
        rawNotes("orders", "customer_id", "c0")();
        return ledger;
    });
    partyStatementLoad(QStringLiteral("Customer statement, detailed (all time)"), customerSize, customers, QStringLiteral("c0"), true, [&] {
        const std::pair<long long, double> ledger = ledgerByHand(customerLedger, QStringLiteral("c0"));
        raw(kRawCustomerItems, {"c0", kOrg})();
        rawNotes("orders", "customer_id", "c0")();
        return ledger;
    });
    partyStatementLoad(QStringLiteral("Supplier statement, detailed (all time)"), supplierSize, suppliers, QStringLiteral("s0"), true, [&] {
        const std::pair<long long, double> ledger = ledgerByHand(supplierLedger, QStringLiteral("s0"));
        raw(QStringLiteral("SELECT id, invoice_number, created_at FROM order_requests WHERE supplier_id = ? AND organization_id = ? "
                           "AND deleted_at IS NULL"),
            {"s0", kOrg})();
        raw(kRawSupplierItems, {"s0", kOrg})();
        rawNotes("order_requests", "supplier_id", "s0")();
        return ledger;
    });
    // The employee's rows of both ledgers: a supplier row moves its amount and discount; a customer
    // debit its amount less the discount, a credit plus it, any other row less it.
    AccountStatementController employee(QStringLiteral("e0"), QStringLiteral("e0"), QStringLiteral("e0"));
    const QString employeeMoved = QStringLiteral(
        "SELECT CASE transaction_type WHEN 'credit' THEN %1 ELSE CAST(amount AS REAL) - COALESCE(CAST(discount AS REAL), 0) END AS moved, "
        "created_at FROM customer_transactions WHERE organization_id = ? AND employee_id = ? AND deleted_at IS NULL UNION ALL "
        "SELECT %1, created_at FROM supplier_transactions WHERE organization_id = ? AND employee_id = ? AND deleted_at IS NULL "
        "ORDER BY created_at").arg(plus);
    statementLoad(QStringLiteral("Employee statement (all time)"), employeeSize, [&employee] { employee.data.set(AccountStatementData::empty); },
                  [&employee] { return employee.loadAll(); }, [&employee] { return statementRowsAndSum(employee.data.get().rows); },
                  [&] { return gridRowsAndSum(read(PowerSyncManager::db().getGrid(employeeMoved, employeeParams)), QStringLiteral("moved")); });
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    publishBenchPharmacy(kOrg);
    seedTimed(seed);
    figures();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}
