/*
 * Reads the customers of the selected pharmacy: net sales per customer over a period, the list of
 * customers with balances and latest dates, and the statement of one customer. Each reader first
 * takes the pharmacy from the session and returns an empty result without one, then binds it to
 * the "?" markers by position. The statement is built in steps: the ledger is read, walked over
 * the period on a worker, joined with sale lines if details are wanted, and finally turned into
 * rows with their notes. Heavy conversions run on a worker to keep the screen responsive.
 */
#include "services/reports/general_customer_report_service.h"

#include "core/session/session_context.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/pos/pos_order_service.h"
#include "services/reports/general_supplier_report_service.h"
#include "services/reports/party_statement_walk.h"
#include "services/reports/report_rows.h"
#include "services/reports/report_tasks.h"
#include "services/reports/statement_notes.h"

namespace {

// Day text in this form sorts in date order and, being shorter, before any timestamp of the same
// day, so as a lower bound it takes in the whole first day.
const QString kDay = QStringLiteral("yyyy-MM-dd");

// The balance effect of a live customer ledger row: debits raise it net of their discount, credits
// lower it by amount and settlement discount, other types count nothing.
const QString kBalanceTerm = QStringLiteral(
    "CASE LOWER(COALESCE(transaction_type, '')) "
    "WHEN 'debit' THEN COALESCE(CAST(amount AS REAL), 0) - COALESCE(CAST(discount AS REAL), 0) "
    "WHEN 'credit' THEN -(COALESCE(CAST(amount AS REAL), 0) + COALESCE(CAST(discount AS REAL), 0)) ELSE 0 END");


} // namespace

// Net sales are purchase totals less return totals, the type read case-blind: purchases of 300 and
// 200 and a return of 50 give 450. An order of another or missing type adds 0. The name falls back
// to the nickname only when the linked user gives none.
const QString GeneralCustomerReportQueries::salesPerCustomer =
    QStringLiteral("SELECT CAST(o.customer_id AS TEXT) AS customer_id, COALESCE(u.name, c.nickname, '') AS customer_name, "
                   "SUM(CASE LOWER(COALESCE(o.type, '')) WHEN 'purchase' THEN COALESCE(CAST(o.total AS REAL), 0) "
                   "WHEN 'return' THEN -COALESCE(CAST(o.total AS REAL), 0) ELSE 0 END) AS net_sales "
                   "FROM orders o LEFT JOIN customers c ON c.id = o.customer_id LEFT JOIN users u ON u.id = c.user_id "
                   "WHERE o.deleted_at IS NULL AND o.organization_id = ?")
    + ReportRowGuards::realOrders(QStringLiteral("o"))
    // A missing creation time is '' and so before any start day.
    + QStringLiteral("AND o.created_at >= ? AND o.created_at <= ? GROUP BY o.customer_id ORDER BY net_sales DESC");

// Each customer's figures are read through the customer's own indexes of the ledger and the orders.
const QString GeneralCustomerReportQueries::getReports =
    QStringLiteral("SELECT c.id AS customer_id, COALESCE(u.name, '') AS customer_name, COALESCE(c.nickname, '') AS nickname, "
                   "COALESCE(c.phone_num_1, '') AS mobile_1, COALESCE(c.phone_num_2, '') AS mobile_2, "
                   "COALESCE((SELECT SUM(")
    + kBalanceTerm
    + QStringLiteral(") FROM customer_transactions t WHERE t.customer_id = c.id AND +t.organization_id = ? "
                     "AND t.deleted_at IS NULL), 0) AS balance, "
                     "COALESCE(c.max_balance_limit, 0) AS max_balance_limit, COALESCE(c.created_at, '') AS creation_date, "
                     // The latest times walk the customer's index from its newest row and stop at the
                     // first that counts (a missing time sorts last, as MAX ignores it).
                     "(SELECT o.created_at FROM orders o WHERE o.customer_id = c.id AND +o.organization_id = ? "
                     "AND o.deleted_at IS NULL")
    + ReportRowGuards::realOrders(QStringLiteral("o"))
    + QStringLiteral(" ORDER BY o.created_at DESC LIMIT 1) AS last_movement_time, "
                     "(SELECT t.created_at FROM customer_transactions t WHERE t.customer_id = c.id "
                     "AND +t.organization_id = ? AND t.deleted_at IS NULL "
                     "AND LOWER(COALESCE(t.transaction_type, '')) = 'credit' ORDER BY t.created_at DESC LIMIT 1) AS last_payment_time "
                     "FROM customers c LEFT JOIN users u ON u.id = c.user_id "
                     "WHERE c.deleted_at IS NULL AND c.organization_id = ? ORDER BY customer_name ASC");

// The party's statements keep the pharmacy test off the index ("+"), so that the party's own index,
// in time order, is the one read.
const QString GeneralCustomerReportQueries::statementRows =
    QStringLiteral("SELECT ") + statementLedgerColumns() + QStringLiteral(", ") + GeneralSupplierReportQueries::_createdKeyExpr()
    + QStringLiteral(" AS created_key FROM customer_transactions WHERE customer_id = ? AND +organization_id = ? AND deleted_at IS NULL "
                     // The stored time, not the blank-for-missing result column: the party's index gives it in order.
                     "ORDER BY customer_transactions.created_at ASC");

// Each half fills one key and leaves the other blank: an order's note carries the order id, a
// payment's note its creation key. Payments that belong to an order are left out, and so are notes
// of spaces only. Both halves repeat the same four markers, so the parameters are bound twice in
// the same order.
const QString GeneralCustomerReportQueries::statementNotes =
    QStringLiteral("SELECT CAST(o.id AS TEXT) AS order_id, '' AS created_key, o.notes AS notes FROM orders o "
                   "WHERE o.customer_id = ? AND +o.organization_id = ? AND o.deleted_at IS NULL "
                   "AND COALESCE(o.created_at, '') >= ? AND COALESCE(o.created_at, '') <= ? AND TRIM(COALESCE(o.notes, '')) <> '' "
                   "UNION ALL "
                   "SELECT '' AS order_id, %1 AS created_key, p.notes AS notes FROM payments p "
                   "WHERE p.customer_id = ? AND +p.organization_id = ? AND p.deleted_at IS NULL "
                   "AND TRIM(COALESCE(p.order_id, '')) = '' "
                   "AND COALESCE(p.created_at, '') >= ? AND COALESCE(p.created_at, '') <= ? AND TRIM(COALESCE(p.notes, '')) <> ''")
        .arg(GeneralSupplierReportQueries::_createdKeyExpr(QStringLiteral("p.")));

// Only the "?" marks are put into the text; the ids themselves are bound after the pharmacy, so
// there must be as many marks as ids.
QString GeneralCustomerReportQueries::invoiceItems(const QString &marks)
{
    // The test for a deleted product record sits in the join, not in WHERE, so a line whose
    // product record is gone still appears, with a blank name; in WHERE it would vanish and the
    // lines would no longer add up to the order. The "+" keeps the pharmacy test from choosing the
    // index.
    return QStringLiteral(
               "SELECT CAST(oi.order_id AS TEXT) AS order_id, COALESCE(p.name, '') AS item_name, "
               "COALESCE(CAST(oi.packs_quantity AS REAL), 0) AS packs_quantity, "
               "COALESCE(CAST(oi.strips_quantity AS REAL), 0) AS strips_quantity, "
               "COALESCE(CAST(oi.pills_quantity AS REAL), 0) AS pills_quantity, "
               "COALESCE(CAST(oi.unit_price AS REAL), 0) AS unit_price, COALESCE(CAST(oi.total AS REAL), 0) AS line_amount, "
               "COALESCE(CAST(oi.discount AS REAL), 0) AS discount "
               "FROM order_items oi "
               "LEFT JOIN organization_products op ON op.id = oi.organization_product_id AND op.deleted_at IS NULL "
               "LEFT JOIN products p ON p.id = op.product_id "
               "WHERE oi.deleted_at IS NULL AND +oi.organization_id = ? AND oi.order_id IN (%1) "
               "ORDER BY oi.created_at, oi.organization_product_id, oi.order_id")
        .arg(marks);
}

// Shares the supplier report's end of day, so that both kinds of statement close a period at the
// same instant.
QString _GeneralCustomerReportService::_toBound(QDate day)
{
    return _GeneralSupplierReportService::_toBound(day);
}

QCoro::Task<QList<CustomerSalesPointModel>> _GeneralCustomerReportService::getCustomerSalesPoints(QDate from, QDate to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<CustomerSalesPointModel>();
    // The order follows the markers of salesPerCustomer. For 1 to 31 March the bounds are the bare
    // text of 1 March and the last millisecond of 31 March, so both end days count in full.
    const QVariantList params{*organizationId, from.toString(kDay), _toBound(to)};
    const syncdb::Rows rows = co_await statementQuery(GeneralCustomerReportQueries::salesPerCustomer, params);
    co_return mapped<CustomerSalesPointModel>(rows);
}

QCoro::Task<std::optional<QString>> _GeneralCustomerReportService::getGuestCustomerId()
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return std::nullopt;
    co_return co_await PosOrderService::getGuestCustomerId(*organizationId);
}

// Takes no dates: balances and latest movement and payment times cover the customer's whole
// history.
QCoro::Task<QList<GeneralCustomerReportModel>> _GeneralCustomerReportService::getGeneralCustomerReports()
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<GeneralCustomerReportModel>();
    // One id for each marker: the balance, the latest order, the latest credit and the outer list
    // of customers. A further subquery with its own "?" needs another entry at the matching place.
    const QVariantList params{*organizationId, *organizationId, *organizationId, *organizationId};
    // Not const, because the rows are moved to the worker below.
    syncdb::Rows rows = co_await statementQuery(GeneralCustomerReportQueries::getReports, params);
    // Every customer of the pharmacy, each with three times to read: their records are made (and the
    // rows freed) on a worker, so that the screen keeps answering while the list comes in.
    co_return co_await ReportTasks::inWorker(std::move(rows), &mapped<GeneralCustomerReportModel>);
}

// Hands on the helper's task without awaiting it. The helper gets the statement builder as a
// function, and "order_id" has to match the alias that invoiceItems gives its first column.
QCoro::Task<QHash<QString, QList<GeneralCustomerInvoiceItemModel>>>
_GeneralCustomerReportService::_getGeneralCustomerInvoiceItems(QStringList orderIds)
{
    return statementInvoiceItems<GeneralCustomerInvoiceItemModel>(std::move(orderIds), &GeneralCustomerReportQueries::invoiceItems,
                                                                  QStringLiteral("order_id"));
}

// The texts are taken by value because the coroutine suspends at several reads, and a reference
// could outlive the caller's string. The reads follow one another, since the sale lines and notes
// depend on what the walk found.
QCoro::Task<CustomerStatementData> _GeneralCustomerReportService::getCustomerStatement(QString customerId, QString customerName,
                                                                                      Dates start, Dates end, bool detailed)
{
    // The name is set before the pharmacy is checked, so even an empty statement carries it.
    CustomerStatementData data;
    data.accountName = customerName;
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return data;
    const StatementPeriod period = StatementPeriod::of(start, end);
    // Serves both the identity number query and statementRows, which each expect the customer
    // first and the pharmacy second.
    const QVariantList ledgerParams{customerId, *organizationId};
    // A customer's own number is the identity number of the person on the account.
    const syncdb::Rows numbers = co_await statementQuery(
        QStringLiteral("SELECT TRIM(CAST(u.id_number AS TEXT)) AS number FROM customers c JOIN users u ON u.id = c.user_id "
                       "WHERE c.id = ? AND c.organization_id = ? LIMIT 1"),
        ledgerParams);
    // The join to users is an inner one: a customer without a linked user gives no row, and the
    // account number stays at its default.
    if (!numbers.isEmpty())
        data.accountNumber = RowValues::toText(numbers.front().value(QStringLiteral("number")));
    // The ledger is read whole, as statementRows has no date condition; the period is applied by
    // the walk, which thus also receives the rows before the start.
    syncdb::RowGrid ledger = co_await statementGrid(GeneralCustomerReportQueries::statementRows, ledgerParams);
    StatementWalk walk = co_await walkStatementInWorker(std::move(ledger), StatementLedger::customer, period);

    // Stays empty for a statement without details, which saves the read of the sale lines.
    QHash<QString, QList<GeneralCustomerInvoiceItemModel>> items;
    if (detailed) {
        // One entry per line, empty where the line has no order. Reducing them to distinct ids
        // keeps an order that appears on several lines from being asked for twice.
        QList<std::optional<QString>> orderIds;
        orderIds.reserve(walk.lines.size());
        for (const StatementLine &line : walk.lines)
            orderIds.append(line.orderId);
        items = co_await _getGeneralCustomerInvoiceItems(distinctIds(orderIds));
    }
    // Must come before the next step, which moves the walk away and leaves nothing dependable to
    // take figures from.
    takeStatementFigures(data, walk);
    data.rows = co_await statementRecordRows<CustomerStatementRowModel>(std::move(walk), std::move(items),
                                                                       GeneralCustomerReportQueries::statementNotes, customerId,
                                                                       *organizationId, period, true);
    co_return data;
}
