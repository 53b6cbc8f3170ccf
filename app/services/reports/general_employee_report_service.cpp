/*
 * Reports each live employee of the selected pharmacy with the orders and balances recorded under
 * them, and one employee's net sales by month. Orders and ledger rows may carry either the
 * employee id or the user id, so both keys are matched throughout. The list starts two half reads
 * of the orders and two balance reads together, awaits them all, joins the halves and then adds
 * the balances. The date filter produces condition text and values as a pair, and the values are
 * always bound last because the text comes after the other markers.
 */
#include "services/reports/general_employee_report_service.h"

#include "core/session/session_context.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/reports/report_rows.h"
#include "services/reports/report_tasks.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QHash>
#include <QStringList>

namespace {

// Sales value (a missing type counts as a sale) and returns of an order under the alias "o".
const QString kSales =
    QStringLiteral("COALESCE(SUM(CASE WHEN LOWER(COALESCE(o.type, 'purchase')) = 'purchase' THEN COALESCE(o.total, 0) ELSE 0 END), 0)");
// Returns are summed as positive amounts and subtracted later. A missing type falls to ELSE here,
// so such an order counts once, as a sale. The outer COALESCE turns a sum over no rows into 0.
const QString kReturns =
    QStringLiteral("COALESCE(SUM(CASE WHEN LOWER(o.type) = 'return' THEN COALESCE(o.total, 0) ELSE 0 END), 0)");

// Each recording employee key's balance in one party ledger, as the database keeps it beside the
// ledger's rows (the debit and credit signs of this report, the type read case-blind).
QString keptBalancesByKey(const QString &table)
{
    // The table name is inserted as text because SQL cannot bind a name; the callers here pass
    // fixed names. The aliases k and v are the columns getGeneralEmployeeReports looks up.
    return QStringLiteral("SELECT employee_id AS k, balance AS v FROM %1 WHERE organization_id = ? AND employee_id IS NOT NULL").arg(table);
}

} // namespace

// Builds a range that includes the first day and stops before the day after the last: 1 to 31
// March binds 1 March and 1 April, so an order late on 31 March is inside. Conditions and values
// are added in step, which keeps each "?" matched to its value.
EmployeeOrdersDateFilter _GeneralEmployeeReportService::_buildOrdersDateFilter(const Day &from, const Day &to)
{
    EmployeeOrdersDateFilter filter;
    QStringList conditions;
    if (from) {
        conditions << QStringLiteral("AND o.created_at >= ?");
        filter.values << from->toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (to) {
        conditions << QStringLiteral("AND o.created_at < ?");
        filter.values << to->addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    }
    // Empty when neither day is given, which leaves all time. With either bound, an order without
    // a creation time fails the comparison and drops out.
    filter.sql = conditions.join(QLatin1Char('\n'));
    return filter;
}

// Sums the orders once per recorded key and only then matches keys to employees: 3 orders under
// the id and 2 under the user id give 5. An employee whose two ids are equal still matches a key
// once. The parameters are the pharmacy twice, the half (0 or 1) if asked for, then the date
// values.
QString GeneralEmployeeReportQueries::buildReports(const QString &dateFilter, bool half)
{
    // The left join on the order sums keeps employees without orders, with zeros. The half
    // condition stands right after the pharmacy test and before the dates, which fixes its place
    // among the parameters. All texts are filled in by one arg call, so a "%" inside an inserted
    // text is not taken for a placeholder.
    return QStringLiteral(
               "WITH emp AS (SELECT id, user_id FROM employees WHERE deleted_at IS NULL AND organization_id = ?), "
               "ord_by_key AS (SELECT o.employee_id AS k, COUNT(*) AS n, %1 AS p, %2 AS r FROM orders o "
               "WHERE o.deleted_at IS NULL AND o.organization_id = ? AND o.employee_id IS NOT NULL%5%3\n%4\n"
               "GROUP BY o.employee_id), "
               "ord AS (SELECT emp.id AS eid, SUM(x.n) AS n, SUM(x.p) AS p, SUM(x.r) AS r FROM emp "
               "JOIN ord_by_key x ON x.k IN (emp.id, emp.user_id) GROUP BY emp.id) "
               "SELECT CAST(e.id AS TEXT) AS employee_id, COALESCE(e.user_id, '') AS user_id, COALESCE(u.name, '') AS employee_name, "
               "COALESCE(CAST(u.id_number AS TEXT), '') AS id_number, COALESCE(u.email, '') AS email, "
               "COALESCE(u.address, '') AS address, COALESCE(e.type, '') AS employee_type, "
               "COALESCE(e.phone_num_1, '') AS phone_1, COALESCE(e.phone_num_2, '') AS phone_2, "
               "COALESCE(u.dob, '') AS birth_date, COALESCE(e.last_transaction_at, '') AS last_transaction_at, "
               "COALESCE(e.last_payment_at, '') AS last_payment_at, COALESCE(e.last_payment_amount, 0) AS last_payment_amount, "
               "COALESCE(e.salary_amount, 0) AS salary_amount, COALESCE(e.max_balance_limit, 0) AS max_balance_limit, "
               "COALESCE(e.is_active, 0) AS is_active, "
               "COALESCE(ord.n, 0) AS total_invoices, COALESCE(ord.p, 0) AS total_purchases, COALESCE(ord.r, 0) AS total_returns, "
               "COALESCE(ord.p, 0) - COALESCE(ord.r, 0) AS total_sales "
               "FROM emp JOIN employees e ON e.id = emp.id "
               "LEFT JOIN users u ON u.id = e.user_id AND u.deleted_at IS NULL "
               "LEFT JOIN ord ON ord.eid = e.id "
               "ORDER BY employee_name ASC, employee_id ASC")
        .arg(kSales, kReturns, ReportRowGuards::realOrders(QStringLiteral("o")), dateFilter,
             half ? QStringLiteral(" AND (o.rowid % 2) = ?") : QString());
}

// Adds the order figures and keeps the other fields of the first half: 4 invoices, 900 sold and
// 100 returned, plus 3, 600 and 50, give 7, 1500, 150 and net sales of 1350.
QList<GeneralEmployeeReportModel> GeneralEmployeeReportQueries::joinHalves(const QList<GeneralEmployeeReportModel> &first,
                                                                           const QList<GeneralEmployeeReportModel> &second)
{
    // Both halves list the same employees in the same order; each holds the figures of its orders.
    QHash<QString, const GeneralEmployeeReportModel *> others;
    others.reserve(second.size());
    // The hash holds pointers into `second`, which stays unchanged while they are in use.
    for (const GeneralEmployeeReportModel &row : second)
        others.insert(row.employeeId, &row);
    QList<GeneralEmployeeReportModel> rows = first;
    for (GeneralEmployeeReportModel &row : rows) {
        // An id absent from the second half gives a null pointer, and the row keeps its first-half
        // figures.
        const GeneralEmployeeReportModel *other = others.value(row.employeeId);
        if (!other)
            continue;
        row.totalInvoices += other->totalInvoices;
        row.totalPurchases += other->totalPurchases;
        row.totalReturns += other->totalReturns;
        // Worked out after the additions above, from the joined sums.
        row.totalSales = row.totalPurchases - row.totalReturns;
    }
    return rows;
}

// Uses the same column names as the supplier balances, so one loop can add up both.
QString GeneralEmployeeReportQueries::buildCustomerBalances()
{
    return keptBalancesByKey(QStringLiteral("employee_customer_balances"));
}

QString GeneralEmployeeReportQueries::buildSupplierBalances()
{
    return keptBalancesByKey(QStringLiteral("employee_supplier_balances"));
}

// The parameters are the two keys of the employee, the pharmacy, then the date values. A month
// with 800 sold and 100 returned gives 700; a month without orders gives no row.
QString GeneralEmployeeReportQueries::buildEmployeeMonthlyTrend(const QString &dateFilter)
{
    // The first ten characters are the day, from which strftime takes year and month. Its %Y and
    // %m pass through arg untouched, as no digit follows the percent sign.
    return QStringLiteral("SELECT strftime('%Y-%m', substr(o.created_at, 1, 10)) AS ym, %1 - %2 AS net_sales FROM orders o "
                          "WHERE o.deleted_at IS NULL AND o.created_at IS NOT NULL AND o.employee_id IN (?, ?) "
                          "AND o.organization_id = ?%3\n%4\nGROUP BY ym ORDER BY ym ASC")
        .arg(kSales, kReturns, ReportRowGuards::realOrders(QStringLiteral("o")), dateFilter);
}

// The days narrow only the orders; the balances are the kept ones, whatever the period.
QCoro::Task<QList<GeneralEmployeeReportModel>> _GeneralEmployeeReportService::getGeneralEmployeeReports(Day from, Day to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<GeneralEmployeeReportModel>();
    const EmployeeOrdersDateFilter filter = _buildOrdersDateFilter(from, to);
    // The pharmacy is bound once for the employees and once for the orders, then the half, then
    // the dates, as buildReports expects.
    const auto halfParams = [&organizationId, &filter](int half) {
        QVariantList params{*organizationId, *organizationId, half};
        params << filter.values;
        return params;
    };
    const QVariantList pharmacy{*organizationId};
    syncdb::Database &db = PowerSyncManager::db();
    // The period's orders are one pass, the report's long read: it is made in two halves side by
    // side on two readers (every other order, each half with every employee), whose figures are
    // added per employee; each ledger's kept balances are read beside them.
    const QString halfSql = GeneralEmployeeReportQueries::buildReports(filter.sql, true);
    // Not awaited here: waiting at this point would hold back the ledger reads until both halves
    // were done.
    QCoro::Task<std::pair<syncdb::Rows, syncdb::Rows>> halves =
        ReportTasks::both(db.getAll(halfSql, halfParams(0)), db.getAll(halfSql, halfParams(1)));
    QCoro::Task<std::pair<syncdb::RowGrid, syncdb::RowGrid>> ledgers =
        ReportTasks::both(db.getGrid(GeneralEmployeeReportQueries::buildCustomerBalances(), pharmacy),
                          db.getGrid(GeneralEmployeeReportQueries::buildSupplierBalances(), pharmacy));
    // The outer pair holds the order halves first and the ledgers second, the customer ledger
    // before the supplier one.
    std::pair<std::pair<syncdb::Rows, syncdb::Rows>, std::pair<syncdb::RowGrid, syncdb::RowGrid>> read =
        co_await ReportTasks::both(std::move(halves), std::move(ledgers));
    QHash<QString, double> balanceByKey;
    // Both ledgers add into one figure per key: 120 from customers and -40 from suppliers give 80.
    // A key seen for the first time starts at 0.
    for (const syncdb::RowGrid *ledger : {&read.second.first, &read.second.second}) {
        const int key = ledger->column(QStringLiteral("k"));
        const int value = ledger->column(QStringLiteral("v"));
        for (qsizetype row = 0; row < ledger->rowCount(); ++row)
            balanceByKey[RowValues::toText(ledger->at(row, key))] += RowValues::toDouble(ledger->at(row, value));
    }
    QList<GeneralEmployeeReportModel> rows = GeneralEmployeeReportQueries::joinHalves(
        mapped<GeneralEmployeeReportModel>(read.first.first), mapped<GeneralEmployeeReportModel>(read.first.second));
    // An employee's balance is that of the rows recorded under its id and, when it differs, its user id.
    for (GeneralEmployeeReportModel &row : rows) {
        // A key without a kept balance reads as 0.
        double balance = balanceByKey.value(row.employeeId);
        // Without this test, an employee whose user id equals the employee id would have the same
        // balance added twice, 80 becoming 160.
        if (!row.userId.isEmpty() && row.userId != row.employeeId)
            balance += balanceByKey.value(row.userId);
        row.totalBalance = balance;
    }
    co_return rows;
}

QCoro::Task<QList<EmployeeMonthlyPoint>> _GeneralEmployeeReportService::getEmployeeMonthlyTrend(QString employeeId, Day from, Day to,
                                                                                               QString userId)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<EmployeeMonthlyPoint>();
    const EmployeeOrdersDateFilter filter = _buildOrdersDateFilter(from, to);
    // An empty user id is replaced by the employee id to fill the second marker; a value listed
    // twice in IN does not count an order twice.
    QVariantList params{employeeId, userId.isEmpty() ? employeeId : userId, *organizationId};
    params << filter.values;
    const syncdb::Rows rows =
        co_await PowerSyncManager::db().getAll(GeneralEmployeeReportQueries::buildEmployeeMonthlyTrend(filter.sql), params);
    // The points keep the query's month order, oldest first, with gaps where a month had no
    // orders.
    QList<EmployeeMonthlyPoint> points;
    points.reserve(rows.size());
    for (const syncdb::Row &row : rows)
        points << EmployeeMonthlyPoint{RowValues::toText(row.value(QStringLiteral("ym"))),
                                       RowValues::toDouble(row.value(QStringLiteral("net_sales")))};
    co_return points;
}
