#include "services/reports/sales_by_hour_report_service.h"

#include "models/reports/sales_by_hour.h"
#include "services/reports/report_tasks.h"
#include "services/reports/sales_reports_service.h"

namespace {

// A stamp with a zone is read as the local date and hour it names, by SQLite's own conversion
// (the C library's local time, as Qt's), where the stamp is one that the fold would read the same
// way: a real calendar day and hour, in the years the C library converts without approximation. Such
// stamps then share the hour keys of the stamps without a zone. Any other stamp with a zone (SQLite
// gives no time for it) keeps its whole text, and the fold reads it.
const QString kLocalHourOfZoned = QStringLiteral(
    "CASE WHEN substr(created_at, 1, 4) BETWEEN '1971' AND '2037' AND substr(created_at, 12, 2) < '24' "
    "AND date(substr(created_at, 1, 10), '+0 days') = substr(created_at, 1, 10) "
    "THEN strftime('%Y-%m-%dT%H', created_at, 'localtime') END");

QString hourSelect(const QString &kind, const QString &clause)
{
    return QStringLiteral("SELECT '%1' AS kind, id, CASE WHEN substr(created_at, 20) GLOB '*[Zz+-]*' THEN COALESCE(%3, created_at) "
                          "ELSE substr(created_at, 1, 13) END AS hour_key, COALESCE(CAST(total AS REAL), 0) AS amount "
                          "FROM orders %2")
        .arg(kind, clause, kLocalHourOfZoned);
}

SalesByHourReportData foldRows(const syncdb::RowGrid &rows)
{
    return SalesByHour::foldGrid(rows);
}

} // namespace

QString SalesByHourQueries::build(const QString &returnsClause, const QString &salesClause)
{
    return QStringLiteral("SELECT kind, hour_key, COUNT(id) AS orders_count, COALESCE(SUM(amount), 0) AS amount FROM (") +
           hourSelect(QStringLiteral("sale"), salesClause) + QStringLiteral(" UNION ALL ") +
           hourSelect(QStringLiteral("return"), returnsClause) + QStringLiteral(") GROUP BY kind, hour_key");
}

std::optional<_SalesByHourReportService::Query> _SalesByHourReportService::query(Dates from, Dates to)
{
    QVariantList salesParams;
    QVariantList returnParams;
    const std::optional<QString> sales = _SalesReportsService::_buildOrdersTypeDateWhereClause(
        salesParams, from, to, QStringLiteral("purchase"), QString(), std::nullopt);
    const std::optional<QString> returns = _SalesReportsService::_buildOrdersTypeDateWhereClause(
        returnParams, from, to, QStringLiteral("return"), QString(), std::nullopt);
    if (!sales || !returns)
        return std::nullopt;
    salesParams.append(returnParams);
    return Query{SalesByHourQueries::build(*returns, *sales), salesParams};
}

QCoro::Task<SalesByHourReportData> _SalesByHourReportService::getReport(Dates from, Dates to)
{
    const std::optional<Query> statement = query(from, to);
    if (!statement)
        co_return SalesByHourReportData::empty();
    syncdb::RowGrid rows = co_await ReportTasks::getGrid(statement->first, statement->second);
    co_return co_await ReportTasks::inWorker(std::move(rows), &foldRows);
}
