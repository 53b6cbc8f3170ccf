#include "services/reports/sales_by_hour_report_service.h"

#include "core/session/session_context.h"
#include "models/reports/sales_by_hour.h"
#include "services/reports/report_tasks.h"
#include "services/reports/sales_reports_service.h"

namespace {

// A stamp with a zone is read as the local date and hour it names, by SQLite's own conversion
// (the C library's local time, as Qt's), where the stamp is one that the fold would read the same
// way: a real calendar day and hour, in the years the C library converts without approximation. Such
// stamps then share the hour keys of the stamps without a zone. Any other stamp with a zone (SQLite
// gives no time for it) keeps its whole text, and the fold reads it.
QString localHourOfZoned(const QString &column)
{
    return QStringLiteral("COALESCE(CASE WHEN substr(%1, 1, 4) BETWEEN '1971' AND '2037' AND substr(%1, 12, 2) < '24' "
                          "AND date(substr(%1, 1, 10), '+0 days') = substr(%1, 1, 10) "
                          "THEN strftime('%Y-%m-%dT%H', %1, 'localtime') END, %1)")
        .arg(column);
}

QString hourSelect(const QString &kind, const QString &clause)
{
    return QStringLiteral("SELECT '%1' AS kind, id, CASE WHEN substr(created_at, 20) GLOB '*[Zz+-]*' THEN %3 "
                          "ELSE substr(created_at, 1, 13) END AS hour_key, COALESCE(CAST(total AS REAL), 0) AS amount "
                          "FROM orders %2")
        .arg(kind, clause, localHourOfZoned(QStringLiteral("created_at")));
}

// A day bound the kept day column answers as the time texts do: a text is at or after a date of ten
// characters exactly when its first ten are.
bool dayBound(const std::optional<QDate> &day)
{
    return !day || day->toString(QStringLiteral("yyyy-MM-dd")).size() == 10;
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

std::optional<_SalesByHourReportService::Query> _SalesByHourReportService::keptQuery(Dates from, Dates to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId || !dayBound(from) || !dayBound(to))
        return std::nullopt;
    // The kept rows of the report's orders: a time without a zone kept as its hour, one with a zone
    // as the UTC minute it names (or its whole text), read here as the orders' own times are.
    QString sql = QStringLiteral("SELECT CASE type WHEN 'purchase' THEN 'sale' ELSE 'return' END AS kind, CASE WHEN utc IS NULL "
                                 "THEN hour ELSE %1 END AS hour_key, SUM(orders) AS orders_count, TOTAL(amount) AS amount "
                                 "FROM order_hour_totals WHERE organization_id = ? AND type IN ('purchase', 'return') AND orders > 0")
                      .arg(localHourOfZoned(QStringLiteral("utc")));
    QVariantList params{*organizationId};
    if (from) {
        sql += QStringLiteral(" AND day >= ?");
        params.append(from->toString(QStringLiteral("yyyy-MM-dd")));
    }
    if (to) {
        sql += QStringLiteral(" AND day < ?");
        params.append(to->addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    }
    return Query{sql + QStringLiteral(" GROUP BY kind, hour_key"), params};
}

QCoro::Task<SalesByHourReportData> _SalesByHourReportService::getReport(Dates from, Dates to)
{
    std::optional<Query> statement = keptQuery(from, to);
    if (!statement)
        statement = query(from, to);
    if (!statement)
        co_return SalesByHourReportData::empty();
    syncdb::RowGrid rows = co_await ReportTasks::getGrid(statement->first, statement->second);
    co_return co_await ReportTasks::inWorker(std::move(rows), &foldRows);
}
