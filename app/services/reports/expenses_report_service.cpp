/*
 * Builds the expenses report from four statements that share one WHERE clause and one parameter
 * list, so the list, the months, the names and the key figures cover the same expenses.
 * getExpensesReportData makes the day filter, runs the list beside the other three reads, and
 * turns the rows into models once both loads have ended. The summary is made last because its
 * daily total comes from the finished rows, not from SQL. monthlyRunRate works apart from the
 * database, on rows already loaded.
 */
#include "services/reports/expenses_report_service.h"

#include "core/session/session_context.h"
#include "core/utils/label_tables.h"
#include "core/utils/row_values.h"
#include "services/record_numbers/record_numbers.h"
#include "services/reports/report_tasks.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <algorithm>

namespace {

// The pharmacy's placeholder comes first, so it must be the first parameter. The conditions go
// after an open WHERE clause and must therefore be empty or begin with AND; the builders add their
// GROUP BY or ORDER BY behind them.
QString live(const QString &conditions)
{
    return QStringLiteral("FROM expenses WHERE deleted_at IS NULL AND organization_id = ?\n") + conditions;
}

QCoro::Task<syncdb::Rows> read(QString sql, QVariantList params)
{
    syncdb::Database &db = PowerSyncManager::db();
    co_return co_await db.getAll(sql, params);
}

struct Figures {
    syncdb::Rows summary;
    syncdb::Rows monthly;
    syncdb::Rows byName;
};

// The key figures, the months and the names, one statement after the other: together they take a
// fraction of the list's time, so they keep to one reader while the list has another.
QCoro::Task<Figures> figures(QString conditions, QVariantList params)
{
    Figures f;
    f.summary = co_await read(ExpensesReportQueries::buildSummary(conditions), params);
    f.monthly = co_await read(ExpensesReportQueries::buildMonthlyTrend(conditions), params);
    f.byName = co_await read(ExpensesReportQueries::buildByName(conditions), params);
    co_return f;
}


} // namespace

QString ExpensesReportQueries::buildSummary(const QString &conditions)
{
    return QStringLiteral("SELECT COUNT(*) AS registered_expenses_count, COALESCE(SUM(COALESCE(total, 0)), 0) AS total_amount_spent ") +
           live(conditions);
}

QString ExpensesReportQueries::buildMonthlyTrend(const QString &conditions)
{
    // Only the first ten characters of created_at are read, so the time of day has no effect:
    // "2024-03-15T22:30:00" falls in "2024-03".
    return QStringLiteral("SELECT strftime('%Y-%m', substr(created_at, 1, 10)) AS ym, COALESCE(SUM(COALESCE(total, 0)), 0) AS total_amount ") +
           live(conditions) + QStringLiteral("\nAND created_at IS NOT NULL GROUP BY ym ORDER BY ym ASC");
}

QString ExpensesReportQueries::buildByName(const QString &conditions)
{
    // Grouping by the alias merges names that differ only in outer spaces, and puts missing and
    // blank names together under "-".
    return QStringLiteral("SELECT COALESCE(NULLIF(TRIM(COALESCE(name, '')), ''), '-') AS expense_name, "
                          "COALESCE(SUM(COALESCE(total, 0)), 0) AS total_amount ") +
           live(conditions) + QStringLiteral("\nGROUP BY expense_name ORDER BY total_amount DESC");
}

QString ExpensesReportQueries::buildRows(const QString &conditions)
{
    return QStringLiteral("SELECT CAST(id AS TEXT) AS expense_id, COALESCE(name, '') AS expense_name, "
                          "COALESCE(NULLIF(TRIM(COALESCE(type, '')), ''), '-') AS expense_type, COALESCE(image, '') AS attachment, "
                          "COALESCE(CAST(total AS REAL), 0) AS total_amount, from_date, to_date, created_at, "
                          "COALESCE(description, '') AS description ") +
           live(conditions) + QStringLiteral("\nORDER BY created_at DESC, expense_name ASC");
}

// Conditions and parameters are appended in the same order, start before end, so each day meets
// its own placeholder. The stored text is cut to its day before comparing, which is what includes
// the whole last day: with an end of 2024-03-31, an expense recorded at 23:59 that day still
// counts. With both days open the result is empty and only the pharmacy filters.
QString _ExpensesReportService::_buildExpenseDateFilter(QVariantList &params, Dates from, Dates to)
{
    QStringList conditions;
    if (from) {
        conditions.append(QStringLiteral("AND created_at IS NOT NULL AND DATE(substr(created_at, 1, 10)) >= DATE(?)"));
        params.append(from->toString(QStringLiteral("yyyy-MM-dd")));
    }
    if (to) {
        conditions.append(QStringLiteral("AND created_at IS NOT NULL AND DATE(substr(created_at, 1, 10)) <= DATE(?)"));
        params.append(to->toString(QStringLiteral("yyyy-MM-dd")));
    }
    return conditions.join(QLatin1Char('\n'));
}

QCoro::Task<ExpenseReportDataModel> _ExpensesReportService::getExpensesReportData(Dates from, Dates to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return ExpenseReportDataModel{};
    // The pharmacy goes in before the filter appends its days, matching the order of the
    // placeholders.
    QVariantList params{*organizationId};
    const QString conditions = _buildExpenseDateFilter(params, from, to);
    PowerSyncManager::db(); // fails at once when the database is not open
    // Thousands of rows, some with a picture of many kilobytes: one grid, without a map a row. The
    // longest read starts first, on a reader of its own.
    auto rowsLoad = ReportTasks::settle(ReportTasks::getGrid(ExpensesReportQueries::buildRows(conditions), params));
    auto figuresLoad = ReportTasks::settle(figures(conditions, params));
    ReportTasks::Settled<Figures> figureRows = co_await std::move(figuresLoad);
    ReportTasks::Settled<syncdb::RowGrid> rowRows = co_await std::move(rowsLoad);
    // Both loads have been awaited before a failure is raised, so the report is built from both
    // results or not at all.
    ReportTasks::FirstError failure;
    const Figures f = failure.take(figureRows);
    syncdb::RowGrid rows = failure.take(rowRows);
    failure.raise();
    const syncdb::Rows &summary = f.summary;
    const syncdb::Rows &monthly = f.monthly;
    const syncdb::Rows &byName = f.byName;

    ExpenseReportDataModel data;
    // Each row's dates are read and its daily amount worked out: some microseconds a row, so the
    // records are made on a worker thread.
    data.rows = co_await ReportTasks::datedRecordsInWorker<ExpenseReportRowModel>(std::move(rows));
    const auto idOf = [](const ExpenseReportRowModel &row) { return row.expenseId; };
    const auto put = [](ExpenseReportRowModel &row, const QString &number) { row.expenseNumber = number; };
    // The rows are moved into the numbering and come back with expenseNumber set; the two lambdas
    // tell it where a row keeps its id and its number.
    data.rows = co_await RecordNumbers::numbered(RecordNumbers::Kind::Expense, *organizationId, std::move(data.rows), idOf, put);
    double totalDaily = 0;
    for (const ExpenseReportRowModel &row : std::as_const(data.rows))
        totalDaily += row.dailyAmount;
    for (const syncdb::Row &row : monthly)
        data.monthlyPoints.append(ExpenseMonthlyPointModel::fromMap(row));
    data.byNamePoints = _byNamePoints(byName);
    data.summary = summary.isEmpty() ? ExpenseReportSummaryModel{} : ExpenseReportSummaryModel::fromMap(summary.first(), totalDaily);
    co_return data;
}

QList<ExpenseByNamePointModel> _ExpensesReportService::_byNamePoints(const syncdb::Rows &byName)
{
    // A picked name is one name whichever language it was picked in: its texts make one point, under
    // its first form (the screens show it in the language shown). A typed name stays a point of its own.
    QList<ExpenseByNamePointModel> points;
    // Maps a name to its index in points. An index stays valid when the list grows, where a
    // pointer or reference might not.
    QHash<QString, qsizetype> pointOf;
    double grandTotal = 0;
    for (const syncdb::Row &row : byName) {
        const QString stored = RowValues::toText(row.value(QStringLiteral("expense_name")));
        const QString name = stored.isEmpty() ? QStringLiteral("-") : expenseNameForms(stored).constFirst();
        const double amount = RowValues::toDouble(row.value(QStringLiteral("total_amount")));
        grandTotal += amount;
        const auto found = pointOf.constFind(name);
        if (found != pointOf.constEnd()) {
            points[*found].totalAmount += amount;
            continue;
        }
        pointOf.insert(name, points.size());
        points.append({name, amount, 0});
    }
    // Merging can upset the order the query gave. With X 50, Y 40 and another text of Y 20, Y
    // becomes 60 and must move ahead of X; the shares are then 54.5 and 45.5 percent of 110. Equal
    // totals keep their earlier order.
    std::stable_sort(points.begin(), points.end(),
                     [](const ExpenseByNamePointModel &a, const ExpenseByNamePointModel &b) { return a.totalAmount > b.totalAmount; });
    for (ExpenseByNamePointModel &p : points)
        p.sharePercent = grandTotal > 0 ? p.totalAmount / grandTotal * 100 : 0;
    return points;
}

// For example, 310 spread over 1 to 31 January, seen through a span of 1 to 10 January,
// contributes 310 * 10 / 31 = 100; over the ten days of the span that is 10 a day, so the rate is
// 300.
double _ExpensesReportService::monthlyRunRate(const QList<ExpenseReportRowModel> &rows, Dates from, Dates to, QDate today)
{
    std::optional<QDate> first = from, last = to;
    for (const ExpenseReportRowModel &row : rows) {
        if (!row.windowStart || !row.windowEnd)
            continue;
        if (!from && (!first || *row.windowStart < *first))
            first = row.windowStart;
        if (!to && (!last || *row.windowEnd > *last))
            last = row.windowEnd;
    }
    // An open end reaches today even when the last window closed earlier, so the days since then
    // lower the rate. Without any dated row an open end stays unset and the result is 0.
    if (!to && last && today > *last)
        last = today;
    if (!first || !last || *first > *last)
        return 0;
    double recognised = 0;
    for (const ExpenseReportRowModel &row : rows) {
        if (!row.windowStart || !row.windowEnd)
            continue;
        // Clips the window to the span. A window that ends before it starts also gives a > b and
        // is skipped, so windowDays below is at least 1.
        const QDate a = std::max(*first, *row.windowStart), b = std::min(*last, *row.windowEnd);
        if (a > b)
            continue;
        // daysTo is 0 for a single day; the added 1 counts both ends and keeps a one-day window
        // from dividing by zero.
        const double windowDays = double(row.windowStart->daysTo(*row.windowEnd) + 1);
        recognised += row.totalAmount * double(a.daysTo(b) + 1) / windowDays;
    }
    return recognised / double(first->daysTo(*last) + 1) * 30;
}
