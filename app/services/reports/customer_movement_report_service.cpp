/*
 * Finds customers of the selected pharmacy by a typed term and builds one customer's movement
 * report from the local database. The report has three parts, loaded side by side: ledger totals,
 * the orders and the daily chart points. The period narrows the orders and the chart through one
 * shared set of conditions, while the ledger figures cover the customer's whole history. Each load
 * reads the selected pharmacy itself and gives an empty result without one. The values are bound
 * by position, so each parameter list must follow the order of the placeholders in its query.
 */
#include "services/reports/customer_movement_report_service.h"

#include "core/session/session_context.h"
#include "core/utils/local_iso.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/record_numbers/record_numbers.h"
#include "services/reports/report_rows.h"
#include "services/reports/report_tasks.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QDebug>
#include <QStringList>


using ReportTasks::FirstError;
using ReportTasks::settle;
using ReportTasks::Settled;

namespace {

// Starts each log line written here, so that the report's output can be filtered by it.
const QString kTag = QStringLiteral("[CustomerMovementReport] ");

// Payments (credits, amount plus discount) and purchases (debits, amount less discount) of the
// customer's live ledger rows; amounts are stored as text.
const QString kLedgerSums = QStringLiteral(
    "COALESCE(SUM(CASE WHEN LOWER(COALESCE(transaction_type, '')) = 'credit' "
    "THEN CAST(COALESCE(amount, 0) AS REAL) + CAST(COALESCE(discount, 0) AS REAL) ELSE 0 END), 0) AS payments, "
    "COALESCE(SUM(CASE WHEN LOWER(COALESCE(transaction_type, '')) = 'debit' "
    "THEN CAST(COALESCE(amount, 0) AS REAL) - CAST(COALESCE(discount, 0) AS REAL) ELSE 0 END), 0) AS purchases");
// Takes two values, the customer and then the pharmacy. There is no condition on time, so sums
// over these rows do not change with the period of the report.
const QString kLedgerRows =
    QStringLiteral(" FROM customer_transactions WHERE deleted_at IS NULL AND customer_id = ? AND organization_id = ?");

// The map is sorted by key, so the columns appear in alphabetical order and not in the order of
// the SELECT.
QString rowText(const QVariantMap &row)
{
    QStringList parts;
    for (auto it = row.begin(); it != row.end(); ++it)
        parts << it.key() + QStringLiteral(": ") + (it.value().isNull() ? QStringLiteral("null") : it.value().toString());
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString boundText(const std::optional<QDateTime> &bound)
{
    return bound ? LocalIso::format(*bound) : QStringLiteral("null");
}

// The first row is read only when count is above zero, so a caller with no rows may pass an empty
// map.
void logRawRows(const char *what, const QString &customerId, const std::optional<QDateTime> &start,
                const std::optional<QDateTime> &end, qsizetype count, const QVariantMap &first)
{
    const QString name = QLatin1String(what);
    qInfo().noquote() << kTag + QStringLiteral("raw ") + name + QStringLiteral(" query customerId=") + customerId +
                             QStringLiteral(" from=") + boundText(start) + QStringLiteral(" to=") + boundText(end) +
                             QStringLiteral(" rows=") + QString::number(count);
    if (count == 0)
        qInfo().noquote() << kTag + QStringLiteral("raw ") + name + QStringLiteral(" query returned no rows for customerId=") +
                                 customerId;
    else
        qInfo().noquote() << kTag + QStringLiteral("first raw ") + name + QStringLiteral(" row: ") + rowText(first);
}

// The first row of a grid read as a row map; an empty map when it has none.
QVariantMap firstRow(const syncdb::RowGrid &grid)
{
    QVariantMap row;
    if (grid.rowCount() > 0)
        for (int c = 0; c < int(grid.columns.size()); ++c)
            row.insert(grid.columns.at(c), grid.at(0, c));
    return row;
}

// For log lines only: the default format keeps six significant digits, so 1234567 is written as
// 1.23457e+06. The figures in the report itself are not rounded by it.
QString number(double value)
{
    return QString::number(value);
}

} // namespace

// The inner SELECT names the two sums so that the outer one can subtract them. A credit of 100
// with a discount of 5 and a debit of 200 with a discount of 20 give payments 105, purchases 180
// and balance 75, a positive balance being what the customer owes. Without a GROUP BY it returns
// exactly one row, all zeros when the customer has no ledger rows. It is built from the two
// constants above, which must stay defined before it in this file.
const QString CustomerMovementReportQueries::ledgerFigures =
    QStringLiteral("SELECT payments, purchases, purchases - payments AS balance FROM (SELECT ") + kLedgerSums + kLedgerRows +
    QLatin1Char(')');

// Counts only debit and credit rows, in whatever letter case they are stored; a row of another
// type adds to neither the count nor the sums. It takes the same two values as the ledger figures.
const QString CustomerMovementReportQueries::summary =
    QStringLiteral("SELECT operations_count, payments AS total_payments, purchases AS total_purchases, "
                   "purchases - payments AS current_balance FROM (SELECT "
                   "COALESCE(SUM(CASE WHEN LOWER(COALESCE(transaction_type, '')) IN ('debit', 'credit') THEN 1 ELSE 0 END), 0) "
                   "AS operations_count, ") +
    kLedgerSums + kLedgerRows + QLatin1Char(')');

// Nine values in order: the pharmacy, four patterns for the filter, and four whole terms for the
// ranking. An exact name ranks first, then an exact nickname, id number and customer id, then
// partial matches, each group by name. The ranking comes before the limit, so exact matches are
// the last to be cut off by it. A customer whose user is missing or deleted has an empty name but
// can still be found by nickname or customer id.
const QString CustomerMovementReportQueries::search = QStringLiteral(
    "SELECT c.id AS customer_id, COALESCE(u.name, '') AS customer_name, COALESCE(c.nickname, '') AS nickname, "
    "COALESCE(CAST(u.id_number AS TEXT), '') AS id_number "
    "FROM customers c LEFT JOIN users u ON u.id = c.user_id AND u.deleted_at IS NULL "
    "WHERE c.deleted_at IS NULL AND c.organization_id = ? "
    "AND (LOWER(COALESCE(u.name, '')) LIKE ? OR LOWER(COALESCE(c.nickname, '')) LIKE ? "
    "OR CAST(u.id_number AS TEXT) LIKE ? OR CAST(c.id AS TEXT) LIKE ?) "
    "ORDER BY CASE WHEN LOWER(COALESCE(u.name, '')) = ? THEN 0 WHEN LOWER(COALESCE(c.nickname, '')) = ? THEN 1 "
    "WHEN CAST(u.id_number AS TEXT) = ? THEN 2 WHEN CAST(c.id AS TEXT) = ? THEN 3 ELSE 4 END, customer_name ASC "
    "LIMIT 50");

// The ledger part comes first in the text, so its customer and pharmacy are bound before the
// values of the conditions, which must name the orders table as "o". The ledger has exactly one
// row, so the CROSS JOIN neither drops nor repeats an order, and each order carries the same
// whole-history payments, balance and purchases. Blank product names are skipped: lines named "A",
// " " and "B" give "A, B", and an order with no usable name gives "-". The customer is joined
// without a deletion check, so the name stays on old orders.
QString CustomerMovementReportQueries::buildOrders(const QString &orderConditions)
{
    // Each order's lines and names are looked up beside it, in the order lines' index; the employee is
    // found by its id, else by its user's id, else the user of that id stands for it, each looked up
    // only when the one before finds no name.
    return QStringLiteral("WITH ledger AS (") + ledgerFigures +
           QStringLiteral(
               ") SELECT CAST(o.id AS TEXT) AS invoice_number, "
               "COALESCE(NULLIF(TRIM((SELECT GROUP_CONCAT(NULLIF(TRIM(p.name), ''), ', ') FROM order_items oi "
               "LEFT JOIN organization_products op ON op.id = oi.organization_product_id AND op.deleted_at IS NULL "
               "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
               "WHERE oi.order_id = o.id AND oi.deleted_at IS NULL)), ''), '-') AS item_name, "
               "COALESCE(cu.name, '') AS customer_name, "
               "COALESCE((SELECT eu.name FROM employees e JOIN users eu ON eu.id = e.user_id "
               "WHERE e.id = o.employee_id AND e.deleted_at IS NULL AND e.organization_id = o.organization_id), "
               "(SELECT eu.name FROM employees e JOIN users eu ON eu.id = e.user_id "
               "WHERE e.user_id = o.employee_id AND e.deleted_at IS NULL AND e.organization_id = o.organization_id LIMIT 1), "
               "(SELECT du.name FROM users du WHERE du.id = o.employee_id), '') AS employee_name, "
               "COALESCE(o.created_at, '') AS order_date, "
               "COALESCE((SELECT SUM(COALESCE(oi.total_quantity, 0)) FROM order_items oi "
               "WHERE oi.order_id = o.id AND oi.deleted_at IS NULL), 0) AS quantity, "
               "COALESCE(o.sub_total, 0) AS invoice_value, COALESCE(o.discount, 0) AS discount, "
               "COALESCE(o.total, 0) AS total_invoice, l.payments AS payments, l.balance AS balance, "
               "l.purchases AS total_account_statement "
               "FROM orders o LEFT JOIN customers c ON c.id = o.customer_id LEFT JOIN users cu ON cu.id = c.user_id "
               "CROSS JOIN ledger l WHERE ") +
           orderConditions + QStringLiteral(" ORDER BY o.created_at DESC");
}

// Gives one row per day that has orders; a day without any is absent, not zero. expense_total is
// the sum of the order totals. The guard's text is joined on with nothing between, so it must
// bring its own leading AND and trailing space. buildOrders does not add this guard, so the list
// and the chart can cover different orders.
QString CustomerMovementReportQueries::buildChartPoints(const QString &orderConditions)
{
    return QStringLiteral("SELECT DATE(o.created_at) AS bucket_date, COALESCE(SUM(COALESCE(o.discount, 0)), 0) AS discount_total, "
                          "COALESCE(SUM(COALESCE(o.total, 0)), 0) AS expense_total FROM orders o WHERE ") +
           orderConditions + ReportRowGuards::realOrders(QStringLiteral("o")) +
           QStringLiteral("GROUP BY DATE(o.created_at) ORDER BY bucket_date ASC");
}

// Appends its values to params and leaves what is already there, so a caller whose query has
// earlier placeholders fills those in first. Each condition is added together with its value,
// which keeps the two in the same order.
QString _CustomerMovementReportService::_orderConditions(QVariantList &params, const QString &customerId,
                                                         const QString &organizationId, const Bound &start, const Bound &end)
{
    QStringList conditions{QStringLiteral("o.deleted_at IS NULL"), QStringLiteral("o.customer_id = ?"),
                           QStringLiteral("o.organization_id = ?")};
    params << customerId << organizationId;
    // The start is inclusive and keeps its time of day.
    if (start) {
        conditions << QStringLiteral("o.created_at >= ?");
        params << LocalIso::format(*start);
    }
    // The end's time of day is dropped and its whole day is included: an end on the 10th at 15:00
    // becomes "before the start of the 11th".
    if (end) {
        conditions << QStringLiteral("o.created_at < ?");
        params << LocalIso::dayStart(end->date().addDays(1));
    }
    return conditions.join(QStringLiteral(" AND "));
}

QCoro::Task<QList<CustomerMovementSearchModel>> _CustomerMovementReportService::searchCustomersForMovementReport(QString term)
{
    const QString trimmed = term.trimmed();
    const QString lower = trimmed.toLower();
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (lower.isEmpty() || !organizationId)
        co_return QList<CustomerMovementSearchModel>();
    // The patterns are bound, never spliced; a "%" or "_" typed keeps its LIKE meaning.
    const QString lowerPattern = QLatin1Char('%') + lower + QLatin1Char('%');
    // Names and nicknames are lowered in the SQL and so need the lowered term, while the id number
    // and customer id are compared as stored and get the term as typed. For "Ali" the patterns are
    // %ali% and %Ali%, and the ranking terms ali and Ali.
    const QString ownCasePattern = QLatin1Char('%') + trimmed + QLatin1Char('%');
    const QVariantList params{*organizationId, lowerPattern, lowerPattern, ownCasePattern, ownCasePattern,
                              lower,           lower,        trimmed,      trimmed};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(CustomerMovementReportQueries::search, params);
    co_return mapped<CustomerMovementSearchModel>(rows);
}

QCoro::Task<CustomerMovementSummaryModel> _CustomerMovementReportService::_getCustomerMovementSummary(QString customerId)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return CustomerMovementSummaryModel::empty;
    const QVariantList params{customerId, *organizationId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(CustomerMovementReportQueries::summary, params);
    // The query is an aggregate and returns a row even for a customer without ledger rows, so the
    // empty summary is only a fallback.
    co_return rows.isEmpty() ? CustomerMovementSummaryModel::empty : CustomerMovementSummaryModel::fromMap(rows.first());
}

QCoro::Task<QList<CustomerMovementOrderModel>> _CustomerMovementReportService::_getCustomerMovementOrders(QString customerId,
                                                                                                        Bound start, Bound end)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<CustomerMovementOrderModel>();
    // These two values belong to the ledger part at the head of the query. _orderConditions then
    // adds its own, so with both bounds the list is customer, pharmacy, customer, pharmacy, start,
    // end.
    QVariantList params{customerId, *organizationId};
    const QString conditions = _orderConditions(params, customerId, *organizationId, start, end);
    // A grid of cells, no map per order, made into records on a worker while the chart's rows are read
    // on the UI thread.
    syncdb::RowGrid grid = co_await PowerSyncManager::db().getGrid(CustomerMovementReportQueries::buildOrders(conditions), params);
    // Logged before the grid is moved to the worker on the next step, after which it must not be
    // read here.
    logRawRows("orders", customerId, start, end, grid.rowCount(), firstRow(grid));
    QList<CustomerMovementOrderModel> orders = co_await ReportTasks::datedRecordsInWorker<CustomerMovementOrderModel>(std::move(grid));
    // The query fills invoice_number with the order's id, so that field is the key for the number
    // lookup. The number found goes into invoiceNo, and invoiceNumber keeps the id.
    const auto idOf = [](const CustomerMovementOrderModel &o) { return o.invoiceNumber; };
    const auto put = [](CustomerMovementOrderModel &o, const QString &number) { o.invoiceNo = number; };
    co_return co_await RecordNumbers::numbered(RecordNumbers::Kind::Invoice, *organizationId, std::move(orders), idOf, put);
}

QCoro::Task<QList<CustomerMovementChartPointModel>>
_CustomerMovementReportService::_getCustomerMovementChartPoints(QString customerId, Bound start, Bound end)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<CustomerMovementChartPointModel>();
    // Starts empty, unlike the orders' list, because the chart query has no ledger part ahead of
    // its conditions.
    QVariantList params;
    const QString conditions = _orderConditions(params, customerId, *organizationId, start, end);
    const syncdb::Rows rows =
        co_await PowerSyncManager::db().getAll(CustomerMovementReportQueries::buildChartPoints(conditions), params);
    logRawRows("chart", customerId, start, end, rows.size(), rows.isEmpty() ? QVariantMap() : rows.first());
    co_return mapped<CustomerMovementChartPointModel>(rows);
}

QCoro::Task<CustomerMovementReportData> _CustomerMovementReportService::getCustomerMovementReport(QString customerId, Bound start,
                                                                                                  Bound end)
{
    // QCoro tasks start when they are called, so all three loads are under way before the first
    // await. Awaiting each one directly at its call would run them one after another.
    auto summaryLoad = settle(_getCustomerMovementSummary(customerId));
    auto ordersLoad = settle(_getCustomerMovementOrders(customerId, start, end));
    auto chartLoad = settle(_getCustomerMovementChartPoints(customerId, start, end));
    Settled<CustomerMovementSummaryModel> summary = co_await std::move(summaryLoad);
    Settled<QList<CustomerMovementOrderModel>> orders = co_await std::move(ordersLoad);
    Settled<QList<CustomerMovementChartPointModel>> chart = co_await std::move(chartLoad);
    // The results are unpacked only after all three loads have finished, and raise comes after the
    // last take, so a failure in one does not leave another still running. It also stands before
    // the logging and the return, which need a complete report.
    FirstError failure;
    CustomerMovementReportData data;
    data.summary = failure.take(summary);
    data.orders = failure.take(orders);
    data.chartPoints = failure.take(chart);
    failure.raise();

    qInfo().noquote() << kTag + QStringLiteral("customerId=") + customerId + QStringLiteral(" orders=") +
                             QString::number(data.orders.size()) + QStringLiteral(" chartPoints=") +
                             QString::number(data.chartPoints.size()) + QStringLiteral(" operations=") +
                             QString::number(data.summary.operationsCount) + QStringLiteral(" payments=") +
                             number(data.summary.totalPayments) + QStringLiteral(" purchases=") +
                             number(data.summary.totalPurchases) + QStringLiteral(" balance=") +
                             number(data.summary.currentBalance);
    // first() needs a list that is not empty, hence the separate branch. The order is logged after
    // mapping, so it can be compared with the raw row logged during the load.
    if (data.orders.isEmpty()) {
        qInfo().noquote() << kTag + QStringLiteral("mapped orders are empty for customerId=") + customerId;
    } else {
        const CustomerMovementOrderModel &o = data.orders.first();
        // An order may have no date, and the optional must be checked before it is read.
        const QString date = o.orderDate ? LocalIso::format(*o.orderDate) : QStringLiteral("null");
        qInfo().noquote() << kTag + QStringLiteral("first mapped order: invoice=") + o.invoiceNumber +
                                 QStringLiteral(", item=") + o.itemName + QStringLiteral(", customer=") + o.customerName +
                                 QStringLiteral(", employee=") + o.employeeName + QStringLiteral(", date=") + date +
                                 QStringLiteral(", qty=") + number(o.quantity) + QStringLiteral(", invoiceValue=") +
                                 number(o.invoiceValue) + QStringLiteral(", discount=") + number(o.discount) +
                                 QStringLiteral(", payments=") + number(o.payments) + QStringLiteral(", balance=") +
                                 number(o.balance) + QStringLiteral(", totalInvoice=") + number(o.totalInvoice) +
                                 QStringLiteral(", statement=") + number(o.totalAccountStatement);
    }
    // An empty chart beside a filled order list is possible, since the chart query filters by one
    // guard more.
    if (data.chartPoints.isEmpty()) {
        qInfo().noquote() << kTag + QStringLiteral("chart points are empty for customerId=") + customerId;
    } else {
        const CustomerMovementChartPointModel &p = data.chartPoints.first();
        qInfo().noquote() << kTag + QStringLiteral("first chart point: date=") + LocalIso::format(p.bucketDate) +
                                 QStringLiteral(", discount=") + number(p.discountTotal) + QStringLiteral(", expense=") +
                                 number(p.expenseTotal);
    }
    co_return data;
}
