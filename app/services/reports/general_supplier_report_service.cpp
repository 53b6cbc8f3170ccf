/*
 * Builds the supplier figures of the selected pharmacy: net purchases per supplier, one row of
 * range totals, what is owed to each supplier, and the full statement of one supplier. The SQL
 * texts come first and the service methods run them with positional values, so the order of each
 * parameter list must follow the "?" marks of its text. Dates are compared as text, which is why
 * both bounds are written year first. The list of suppliers is shared between callers that ask for
 * the same range while it is being read. The statement goes from ledger rows through a walk in a
 * worker to record rows, with invoice lines and notes joined in on the way.
 */
#include "services/reports/general_supplier_report_service.h"

#include "core/session/session_context.h"
#include "core/utils/row_values.h"
#include "services/reports/party_statement_walk.h"
#include "services/reports/report_tasks.h"
#include "services/reports/statement_notes.h"
#include "services/reports/supplier_statement_invoice_keys.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QPromise>

namespace {

// Year, month and day with leading zeros, so that comparing two such texts compares the dates.
const QString kDay = QStringLiteral("yyyy-MM-dd");

// The live order requests of the pharmacy dated (invoice date, else creation time) within two bound
// texts, with their type and their value before the invoice discount. Live: not deleted, neither
// cancelled nor rejected, and no cancelled parent request. Parameters (pharmacy, start, end).
const QString kLiveRequests = QStringLiteral(
    "SELECT r.supplier_id AS supplier_id, LOWER(COALESCE(r.type, '')) AS kind, "
    "COALESCE(CAST(r.total AS REAL), 0) + COALESCE(CAST(r.discount AS REAL), 0) AS value, "
    "COALESCE(CAST(r.discount AS REAL), 0) AS discount "
    "FROM order_requests r LEFT JOIN order_requests parent ON parent.id = r.parent_id "
    "WHERE r.deleted_at IS NULL AND r.organization_id = ? "
    "AND LOWER(COALESCE(r.status, '')) NOT IN ('cancelled', 'rejected') "
    "AND (parent.id IS NULL OR LOWER(COALESCE(parent.status, '')) <> 'cancelled') "
    "AND COALESCE(r.invoice_date, r.created_at) >= ? AND COALESCE(r.invoice_date, r.created_at) <= ?");

// Over all live ledger rows of the pharmacy: credits raise what the pharmacy owes a supplier, debits
// lower it, other types count nothing. Parameter (pharmacy).
const QString kBalances = QStringLiteral(
    "SELECT CAST(supplier_id AS TEXT) AS supplier_id, SUM(CASE LOWER(COALESCE(transaction_type, '')) "
    "WHEN 'credit' THEN COALESCE(CAST(amount AS REAL), 0) + COALESCE(CAST(discount AS REAL), 0) "
    "WHEN 'debit' THEN -(COALESCE(CAST(amount AS REAL), 0) + COALESCE(CAST(discount AS REAL), 0)) ELSE 0 END) AS balance "
    "FROM supplier_transactions WHERE deleted_at IS NULL AND organization_id = ? GROUP BY supplier_id");

// The supplier list of a range being read, by pharmacy and bounds: the report's list and its chart
// ask for the same range at once, and share one read.
QHash<QString, QFuture<syncdb::Rows>> &listsBeingRead()
{
    // Made on the first call and kept for the life of the program. An entry stays only while its
    // read runs, so this is no cache of results. The hash has no lock: its callers must stay on
    // one thread.
    static QHash<QString, QFuture<syncdb::Rows>> reads;
    return reads;
}

// The first caller for a key runs the statement and publishes its future; a caller that comes
// before it ends waits for that future and gets the same rows or the same exception. A caller that
// comes after it reads the database again, so changed data shows on the next request.
QCoro::Task<syncdb::Rows> listAllWithTotals(QString organizationId, QDate from, QDate to)
{
    const QVariantList params{organizationId, from.toString(kDay), _GeneralSupplierReportService::_toBound(to), organizationId};
    // The line breaks keep the three parts apart, so that two different sets of values cannot run
    // together into one key.
    const QString key = params.at(0).toString() + QLatin1Char('\n') + params.at(1).toString() + QLatin1Char('\n') + params.at(2).toString();
    QHash<QString, QFuture<syncdb::Rows>> &reads = listsBeingRead();
    if (const auto found = reads.constFind(key); found != reads.constEnd()) {
        // A copy, not the iterator: the hash may change while this coroutine is suspended, and the
        // reader removes this very entry.
        const QFuture<syncdb::Rows> shared = *found;
        co_return co_await shared;
    }
    QPromise<syncdb::Rows> promise;
    // Entered before the first co_await, since a second caller can only run once this one suspends
    // and must find the entry by then.
    reads.insert(key, promise.future());
    promise.start();
    try {
        syncdb::Rows rows = co_await statementQuery(GeneralSupplierReportQueries::listAllWithTotals, params);
        // Removed before the promise finishes, so that a caller woken by the result that asks
        // again starts a new read and does not join the finished one.
        reads.remove(key);
        promise.addResult(rows);
        promise.finish();
        co_return rows;
    } catch (...) {
        // A failed read leaves no entry either, so the next call tries again. The waiting callers
        // get the exception through the promise, this caller through the rethrow.
        reads.remove(key);
        promise.setException(std::current_exception());
        promise.finish();
        throw;
    }
}

} // namespace

// "2024-05-01T10:15:30.123" and "2024-05-01 10:15:30" both give "2024-05-01 10:15:30", so rows
// written in the same second match whatever their separator or fraction. A missing time gives an
// empty text. The alias is put directly before the column name, so it must bring its own dot.
QString GeneralSupplierReportQueries::_createdKeyExpr(const QString &alias)
{
    return QStringLiteral("REPLACE(SUBSTR(COALESCE(%1created_at, ''), 1, 19), 'T', ' ')").arg(alias);
}

// A request's value has its invoice discount added back: a purchase with total 90 and discount 10
// counts 100, and a return with total 20 and no discount takes off 20, which leaves 80. Requests
// of another type count 0. The left joins keep suppliers without requests, with 0, and those
// without a user, with an empty name. The text is built from kLiveRequests, which must stay
// defined above it, because the constants of a file are initialised in the order of their
// definition.
const QString GeneralSupplierReportQueries::listAllWithTotals =
    QStringLiteral("WITH live AS (") + kLiveRequests
    + QStringLiteral("), totals AS (SELECT supplier_id, SUM(CASE kind WHEN 'purchase' THEN value WHEN 'return' THEN -value "
                     "ELSE 0 END) AS net_purchases FROM live GROUP BY supplier_id) "
                     "SELECT CAST(s.id AS TEXT) AS supplier_id, COALESCE(u.name, '') AS supplier_name, "
                     "COALESCE(t.net_purchases, 0) AS net_purchases "
                     "FROM suppliers s LEFT JOIN users u ON u.id = s.user_id LEFT JOIN totals t ON t.supplier_id = s.id "
                     "WHERE s.deleted_at IS NULL AND s.organization_id = ? "
                     "ORDER BY net_purchases DESC, supplier_name ASC");

// Both parts are sums without grouping, so each gives one row and the cross join gives one row
// even for an empty range. With purchases 500, returns 80, payments 300 and returned payments 20,
// the row holds 420 as purchase value, 280 as payments and 80 as returns. Discounts are added up
// over requests and payments of every type. Payments are dated by creation time alone, and those
// without a supplier or without a time are left out.
const QString GeneralSupplierReportQueries::allSuppliersSummary =
    QStringLiteral("WITH live AS (") + kLiveRequests
    + QStringLiteral("), requests AS (SELECT "
                     "COALESCE(SUM(CASE WHEN kind = 'purchase' THEN value ELSE 0 END), 0) AS purchase_total, "
                     "COALESCE(SUM(CASE WHEN kind = 'return' THEN value ELSE 0 END), 0) AS return_total, "
                     "COALESCE(SUM(discount), 0) AS request_discounts FROM live), "
                     "paid AS (SELECT "
                     "COALESCE(SUM(CASE WHEN LOWER(COALESCE(direction, '')) = 'payment' THEN COALESCE(CAST(amount AS REAL), 0) "
                     "ELSE 0 END), 0) AS payment_total, "
                     "COALESCE(SUM(CASE WHEN LOWER(COALESCE(direction, '')) = 'return' THEN COALESCE(CAST(amount AS REAL), 0) "
                     "ELSE 0 END), 0) AS payment_return_total, "
                     "COALESCE(SUM(COALESCE(CAST(discount AS REAL), 0)), 0) AS payment_discounts "
                     "FROM payments WHERE deleted_at IS NULL AND organization_id = ? AND TRIM(COALESCE(supplier_id, '')) <> '' "
                     "AND COALESCE(created_at, '') >= ? AND COALESCE(created_at, '') <= ?) "
                     "SELECT requests.purchase_total - requests.return_total AS total_purchase_value, "
                     "paid.payment_total - paid.payment_return_total AS total_payments, "
                     "requests.return_total AS total_returns_value, "
                     "requests.request_discounts + paid.payment_discounts AS total_discounts "
                     "FROM requests CROSS JOIN paid");

// The party's statements keep the pharmacy test off the index ("+"), so that the party's own index,
// in time order, is the one read.
const QString GeneralSupplierReportQueries::statementRows =
    QStringLiteral("SELECT ") + statementLedgerColumns() + QStringLiteral(", ") + _createdKeyExpr()
    + QStringLiteral(" AS created_key FROM supplier_transactions WHERE supplier_id = ? AND +organization_id = ? AND deleted_at IS NULL "
                     // The stored time, not the blank-for-missing result column: the party's index gives it in order.
                     "ORDER BY supplier_transactions.created_at ASC");

// Both halves give the same two columns, with the key cut in the same way as in the ledger rows,
// so that a note can be matched to a ledger line by its second. Blank notes are dropped here.
const QString GeneralSupplierReportQueries::statementNotes =
    QStringLiteral("SELECT %1 AS created_key, r.notes AS notes FROM order_requests r "
                   "WHERE r.supplier_id = ? AND +r.organization_id = ? AND r.deleted_at IS NULL "
                   "AND COALESCE(r.created_at, '') >= ? AND COALESCE(r.created_at, '') <= ? AND TRIM(COALESCE(r.notes, '')) <> '' "
                   "UNION ALL "
                   "SELECT %2 AS created_key, p.notes AS notes FROM payments p "
                   "WHERE p.supplier_id = ? AND +p.organization_id = ? AND p.deleted_at IS NULL "
                   "AND COALESCE(p.created_at, '') >= ? AND COALESCE(p.created_at, '') <= ? AND TRIM(COALESCE(p.notes, '')) <> ''")
        .arg(_createdKeyExpr(QStringLiteral("r.")), _createdKeyExpr(QStringLiteral("p.")));

// There is no test on date or type: a ledger line may belong to an invoice that is dated outside
// the statement's period.
const QString GeneralSupplierReportQueries::invoicesForSupplier =
    QStringLiteral("SELECT CAST(id AS TEXT) AS order_request_id, COALESCE(invoice_number, '') AS invoice_number, "
                   "%1 AS created_key FROM order_requests WHERE supplier_id = ? AND +organization_id = ? AND deleted_at IS NULL")
        .arg(_createdKeyExpr());

// `marks` goes into the IN list as it is, so it must hold only "?" marks, one for each id bound
// after the pharmacy. Sorting by id after the time keeps lines of the same moment in a fixed
// order.
QString GeneralSupplierReportQueries::invoiceItems(const QString &marks)
{
    // Lines keep their product's name even when the pharmacy product was deleted since.
    return QStringLiteral("SELECT CAST(ori.order_request_id AS TEXT) AS order_request_id, COALESCE(p.name, '') AS item_name, "
                          "COALESCE(CAST(ori.quantity AS REAL), 0) AS quantity, "
                          "COALESCE(CAST(ori.unit_price AS REAL), 0) AS unit_price, "
                          "COALESCE(CAST(ori.cost_price AS REAL), 0) AS cost_price, "
                          "COALESCE(CAST(ori.discount AS REAL), 0) AS discount "
                          "FROM order_request_items ori "
                          "LEFT JOIN organization_products op ON op.id = ori.organization_product_id "
                          "LEFT JOIN products p ON p.id = op.product_id "
                          "WHERE ori.deleted_at IS NULL AND +ori.organization_id = ? AND ori.order_request_id IN (%1) "
                          "ORDER BY ori.created_at, ori.id")
        .arg(marks);
}

// For 31 May 2024 this gives "2024-05-31T23:59:59.999". A stored "2024-05-31T18:20:00" sorts below
// it, and so does a bare "2024-05-31", so the whole day counts. The start bound needs no time, as
// a bare day sorts before any longer text that begins with it.
QString _GeneralSupplierReportService::_toBound(QDate day)
{
    return day.toString(kDay) + QStringLiteral("T23:59:59.999");
}

// Takes the same rows as getAllSuppliersWithTotals, so a chart and a list of one range agree. The
// points keep the order of the statement, highest net purchases first.
QCoro::Task<QList<SupplierPurchasePointModel>> _GeneralSupplierReportService::getPurchasePoints(QDate from, QDate to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<SupplierPurchasePointModel>();
    const syncdb::Rows rows = co_await listAllWithTotals(*organizationId, from, to);
    QList<SupplierPurchasePointModel> points;
    points.reserve(rows.size());
    for (const syncdb::Row &row : rows)
        points.append({RowValues::toText(row.value(QStringLiteral("supplier_id"))),
                       RowValues::toText(row.value(QStringLiteral("supplier_name"))),
                       RowValues::toDouble(row.value(QStringLiteral("net_purchases")))});
    co_return points;
}

QCoro::Task<GeneralSupplierSummaryModel> _GeneralSupplierReportService::getRangeSummary(QDate from, QDate to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return GeneralSupplierSummaryModel::zero;
    const QString start = from.toString(kDay);
    const QString end = _toBound(to);
    // The three values appear twice, once for the order requests and once for the payments.
    const QVariantList params{*organizationId, start, end, *organizationId, start, end};
    const syncdb::Rows rows = co_await statementQuery(GeneralSupplierReportQueries::allSuppliersSummary, params);
    // Guards first(), which must not be called on an empty list.
    co_return rows.isEmpty() ? GeneralSupplierSummaryModel::zero : GeneralSupplierSummaryModel::fromMap(rows.first());
}

// Net purchases follow the range, but the balance covers the supplier's whole live ledger, so
// changing the dates moves the first figure and not the second.
QCoro::Task<QList<SupplierListItemModel>> _GeneralSupplierReportService::getAllSuppliersWithTotals(QDate from, QDate to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<SupplierListItemModel>();
    // The list and the balances are read at once, on two readers.
    const QVariantList balanceParams{*organizationId};
    auto listLoad = ReportTasks::settle(listAllWithTotals(*organizationId, from, to));
    auto balanceLoad = ReportTasks::settle(statementQuery(kBalances, balanceParams));
    ReportTasks::Settled<syncdb::Rows> listed = co_await std::move(listLoad);
    ReportTasks::Settled<syncdb::Rows> balanced = co_await std::move(balanceLoad);
    ReportTasks::FirstError failure;
    // Both reads have ended by now. Their outcomes are taken first and a failure is raised once,
    // before any row is used, so that no list is built from half of the data.
    const syncdb::Rows rows = failure.take(listed);
    const syncdb::Rows balanceRows = failure.take(balanced);
    failure.raise();
    QHash<QString, double> balances;
    balances.reserve(balanceRows.size());
    for (const syncdb::Row &row : balanceRows)
        balances.insert(RowValues::toText(row.value(QStringLiteral("supplier_id"))),
                        RowValues::toDouble(row.value(QStringLiteral("balance"))));
    QList<SupplierListItemModel> suppliers;
    suppliers.reserve(rows.size());
    for (const syncdb::Row &row : rows) {
        const QString id = RowValues::toText(row.value(QStringLiteral("supplier_id")));
        // A supplier without ledger rows is missing from the hash and gets a balance of 0. Both
        // statements cast the supplier id to text, which lets the keys match.
        suppliers.append({id, RowValues::toText(row.value(QStringLiteral("supplier_name"))),
                          RowValues::toDouble(row.value(QStringLiteral("net_purchases"))), balances.value(id)});
    }
    co_return suppliers;
}

// The column named here must be one that invoiceItems selects, since the lines are grouped under
// it; getSupplierStatement uses the same request ids to join them to its ledger lines.
QCoro::Task<QHash<QString, QList<GeneralSupplierInvoiceItemModel>>>
_GeneralSupplierReportService::_getGeneralSupplierInvoiceItems(QStringList orderRequestIds)
{
    return statementInvoiceItems<GeneralSupplierInvoiceItemModel>(std::move(orderRequestIds),
                                                                  &GeneralSupplierReportQueries::invoiceItems,
                                                                  QStringLiteral("order_request_id"));
}

// Without a selected pharmacy the result carries the account name only. Otherwise the steps build
// on one another: read the ledger, walk it, link lines to invoices if details are wanted, copy the
// figures, then make the rows.
QCoro::Task<SupplierStatementData> _GeneralSupplierReportService::getSupplierStatement(QString supplierId, QString supplierName,
                                                                                      Dates start, Dates end, bool detailed)
{
    SupplierStatementData data;
    data.accountName = supplierName;
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return data;
    const StatementPeriod period = StatementPeriod::of(start, end);
    const QVariantList partyParams{supplierId, *organizationId};
    // A supplier's own number is its tax number.
    const syncdb::Rows numbers = co_await statementQuery(
        QStringLiteral("SELECT TRIM(tax_number) AS number FROM suppliers WHERE id = ? AND organization_id = ? LIMIT 1"), partyParams);
    if (!numbers.isEmpty())
        data.accountNumber = RowValues::toText(numbers.front().value(QStringLiteral("number")));
    // Read without any date test: the walk receives the supplier's whole live ledger together with
    // the period.
    syncdb::RowGrid ledger = co_await statementGrid(GeneralSupplierReportQueries::statementRows, partyParams);
    StatementWalk walk = co_await walkStatementInWorker(std::move(ledger), StatementLedger::supplier, period);

    // A line's purchase invoice: the one written in the same second, else the one whose number is
    // the line's description.
    QHash<QString, QList<GeneralSupplierInvoiceItemModel>> items;
    // Without details no invoice is looked up: the items stay empty and the lines keep the order
    // id that the walk gave them.
    if (detailed) {
        const syncdb::Rows invoices = co_await statementQuery(GeneralSupplierReportQueries::invoicesForSupplier, partyParams);
        const SupplierStatementInvoiceKeys keys = resolveSupplierStatementInvoiceKeys(invoices);
        QList<std::optional<QString>> requestIds;
        requestIds.reserve(walk.lines.size());
        for (StatementLine &line : walk.lines) {
            // A key that is not found gives an empty text, which leads on to the second lookup. A
            // line of "2024-05-01 10:15:30" with the description "INV-7" takes the invoice of that
            // second if there is one, else the invoice numbered "INV-7".
            QString id = keys.byCreatedKey.value(line.createdKey.trimmed());
            if (id.isEmpty())
                id = keys.byInvoiceNumber.value(line.description.trimmed());
            // Only a match replaces the line's order id, so a failed lookup does not erase one
            // already there.
            if (!id.isEmpty())
                line.orderId = id;
            requestIds.append(line.orderId);
        }
        // Several ledger lines may point to one invoice; its lines are then asked for once.
        items = co_await _getGeneralSupplierInvoiceItems(distinctIds(requestIds));
    }
    // Must come before the next statement, which moves the walk away.
    takeStatementFigures(data, walk);
    data.rows = co_await statementRecordRows<SupplierStatementRowModel>(std::move(walk), std::move(items),
                                                                       GeneralSupplierReportQueries::statementNotes, supplierId,
                                                                       *organizationId, period, false);
    co_return data;
}
