/*
 * Finds the products in stock that have expired or are close to it, and totals their quantities by
 * month. One nested statement serves the list and the chart; callers change its outer SELECT, its
 * closing clause and, for the split read, the range of products. getExpiredItemsReport reads the
 * products in two halves at once, then merges them on a worker thread and derives the chart from
 * the same rows. The single-purpose methods run one statement each. The parameters are positional,
 * so the statement text and the order in which values are appended must change together.
 */
#include "services/reports/expired_items_report_service.h"

#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/row_values.h"
#include "services/reports/report_tasks.h"
#include "services/reports/stock_report_sql.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace {
// Days are compared as text in SQL. Year, month and day at fixed width make text order the same as
// date order.
const QString kDay = QStringLiteral("yyyy-MM-dd");
// The last near day is included: with a reference of 2024-05-10, dates from 2024-05-10 to
// 2024-06-09 are near to expire, and 2024-05-09 is expired.
constexpr int kNearDays = 30;
} // namespace

// Works from the inside out: movements are summed per product, joined to the live pharmacy product
// and its name, given a status, then filtered by the caller's conditions. Placeholders run in this
// order: reference day, last near day, pharmacy, those of movementCondition, pharmacy again,
// statuses, dates. A product whose catalogue row is missing stays in the list with an empty name,
// because that join is a LEFT JOIN.
QString ExpiredItemsReportQueries::buildBaseQuery(const QString &dateConditions, const QString &orderClause,
                                                  const QString &outerSelect, const QString &outerCondition,
                                                  const QString &movementCondition)
{
    // A product yields one row, with its whole balance under the latest expiry date among its
    // movements. Receiving 10 dated 2024-05-01 and 5 dated 2024-08-01, then issuing 3, gives 12
    // dated 2024-08-01. Balances of zero or less are dropped, as are products without an expiry
    // date of at least ten characters.
    return outerSelect +
           QStringLiteral(
               " FROM (SELECT k.name AS name, k.quantity AS quantity, k.expire_date AS expire_date, "
               "substr(k.expire_date, 1, 10) AS expiry_key, "
               "CASE WHEN substr(k.expire_date, 1, 10) < ? THEN 'expired' "
               "WHEN substr(k.expire_date, 1, 10) <= ? THEN 'near_to_expire' ELSE 'valid' END AS status "
               "FROM (SELECT s.organization_product_id AS organization_product_id, COALESCE(p.name, '') AS name, "
               "s.quantity AS quantity, s.expire_date AS expire_date "
               "FROM (SELECT opt.organization_product_id AS organization_product_id, "
               "SUM(CASE LOWER(COALESCE(opt.type, '')) WHEN 'in' THEN CAST(COALESCE(opt.quantity, '0') AS REAL) "
               "WHEN 'out' THEN -CAST(COALESCE(opt.quantity, '0') AS REAL) ELSE 0 END) AS quantity, "
               "MAX(NULLIF(COALESCE(opt.expire_date, ''), '')) AS expire_date "
               "FROM ") + StockReportSql::movementsByRecord(QStringLiteral("opt")) +
           QStringLiteral(" WHERE opt.deleted_at IS NULL AND opt.organization_id = ? ") + movementCondition +
           QStringLiteral(" GROUP BY opt.organization_product_id) s "
               "JOIN organization_products op ON op.id = s.organization_product_id AND op.deleted_at IS NULL "
               "AND op.organization_id = ? "
               "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL) k "
               "WHERE k.expire_date IS NOT NULL AND TRIM(k.expire_date) <> '' "
               "AND length(substr(k.expire_date, 1, 10)) = 10 AND k.quantity > 0) e WHERE ") +
           outerCondition + dateConditions + QLatin1Char(' ') + orderClause;
}

// Each status is left out only when the filter asks for the other one, so the IN list is never
// empty. Marks and parameters grow together in one loop, which keeps their counts equal.
QString _ExpiredItemsReportService::_statusInClause(ExpiryStatusFilter status, QVariantList &params)
{
    QStringList statuses;
    if (status != ExpiryStatusFilter::nearToExpire)
        statuses << QStringLiteral("expired");
    if (status != ExpiryStatusFilter::expired)
        statuses << QStringLiteral("near_to_expire");
    QStringList marks;
    for (const QString &s : std::as_const(statuses)) {
        marks << QStringLiteral("?");
        params.append(s);
    }
    return QStringLiteral("status IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

_ExpiredItemsReportService::Statement _ExpiredItemsReportService::_buildExpiredItemsBaseQuery(
    const QString &organizationId, When from, const QDate &reference, const QString &orderClause,
    const QString &outerSelect, When to, ExpiryStatusFilter status, const QString &movementCondition,
    const QVariantList &movementParams)
{
    Statement statement;
    // The pharmacy appears twice, once for the movements and once for the product join, with the
    // movement parameters between them as in the statement text.
    statement.params << reference.toString(kDay) << reference.addDays(kNearDays).toString(kDay) << organizationId
                     << movementParams << organizationId;
    // Called before the day bounds are added because the status condition stands ahead of them in
    // the WHERE clause.
    const QString condition = _statusInClause(status, statement.params);
    QStringList dates;
    if (from) {
        dates << QStringLiteral("expiry_key >= ?");
        // The bound is turned into a local calendar day first, so its time of day does not matter;
        // both bounds are inclusive.
        statement.params << from->toLocalTime().date().toString(kDay);
    }
    if (to) {
        dates << QStringLiteral("expiry_key <= ?");
        statement.params << to->toLocalTime().date().toString(kDay);
    }
    // The leading AND joins the days to the status condition, which is always present.
    const QString dateConditions = dates.isEmpty() ? QString() : QStringLiteral(" AND ") + dates.join(QStringLiteral(" AND "));
    statement.sql = ExpiredItemsReportQueries::buildBaseQuery(dateConditions, orderClause, outerSelect, condition, movementCondition);
    return statement;
}

_ExpiredItemsReportService::Statement _ExpiredItemsReportService::buildItemsQuery(const QString &organizationId, When from,
                                                                                  ExpiryStatusFilter status, When to,
                                                                                  const QDate &today)
{
    return _buildExpiredItemsBaseQuery(organizationId, from, today, QStringLiteral("ORDER BY expiry_key ASC, name ASC"),
                                       QStringLiteral("SELECT name, status, expire_date AS expiry_date, quantity"), to,
                                       status);
}

// The two conditions, below the boundary and from the boundary up, cannot overlap, so a product is
// never read by both halves. The boundary takes the movement parameter's place between the two
// pharmacy ids. Unlike buildItemsQuery, this also selects expiry_key, which _fromHalves needs for
// merging and for the months; both halves must keep the same ORDER BY.
_ExpiredItemsReportService::Statement _ExpiredItemsReportService::buildItemsHalfQuery(const QString &organizationId, When from,
                                                                                      ExpiryStatusFilter status, When to,
                                                                                      const QDate &today, const QString &boundary,
                                                                                      bool upper)
{
    // The movement index leads with the record, so each half walks its own part of it.
    const QString condition = upper ? QStringLiteral("AND opt.organization_product_id >= ?") : QStringLiteral("AND opt.organization_product_id < ?");
    return _buildExpiredItemsBaseQuery(organizationId, from, today, QStringLiteral("ORDER BY expiry_key ASC, name ASC"),
                                       QStringLiteral("SELECT name, status, expire_date AS expiry_date, quantity, expiry_key"), to,
                                       status, condition, {boundary});
}

_ExpiredItemsReportService::Statement _ExpiredItemsReportService::buildChartQuery(const QString &organizationId, When from,
                                                                                  const QDate &reference,
                                                                                  ExpiryStatusFilter status, When to)
{
    // The month is written as its first day, 2024-08-15 becoming "2024-08-01", so that _months can
    // parse it as a full date. No ORDER BY is needed because _months sorts.
    return _buildExpiredItemsBaseQuery(
        organizationId, from, reference, QStringLiteral("GROUP BY month_key"),
        QStringLiteral("SELECT substr(expiry_key, 1, 7) || '-01' AS month_key, "
                       "COALESCE(SUM(CASE WHEN status = 'expired' THEN quantity ELSE 0 END), 0) AS expired_quantity, "
                       "COALESCE(SUM(CASE WHEN status = 'near_to_expire' THEN quantity ELSE 0 END), 0) AS near_to_expire_quantity"),
        to, status);
}

// Fills the gaps, so the chart gets twelve points for each year it spans. With a first month of
// 2022-11 and today in 2024, that is 36 points, from January 2022 to December 2024, zero where no
// row exists. Without any valid month it is the current year in zeros.
QList<ExpiredItemsChartPointModel> _ExpiredItemsReportService::_months(const syncdb::Rows &rows, const QDate &today)
{
    // Holds pointers into rows, which stays unchanged for the whole call.
    QHash<QString, const syncdb::Row *> byMonth;
    QList<QDate> months;
    for (const syncdb::Row &row : rows) {
        const QString key = RowValues::toText(row.value(QStringLiteral("month_key")));
        const QDate month = QDate::fromString(key, kDay);
        if (!month.isValid())
            continue;
        byMonth.insert(key, &row);
        months.append(month);
    }
    std::sort(months.begin(), months.end());
    const int firstYear = months.isEmpty() ? today.year() : months.first().year();
    // Later expiry dates can carry the chart past the current year, but it never stops before it.
    const int lastYear = std::max(today.year(), months.isEmpty() ? today.year() : months.last().year());
    QList<ExpiredItemsChartPointModel> points;
    points.reserve((lastYear - firstYear + 1) * 12);
    for (int year = firstYear; year <= lastYear; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const QDate first(year, month, 1);
            ExpiredItemsChartPointModel point{QDateTime(first, QTime(0, 0)), 0, 0};
            if (const syncdb::Row *row = byMonth.value(first.toString(kDay), nullptr)) {
                point.expiredQuantity = RowValues::toDouble(row->value(QStringLiteral("expired_quantity")));
                point.nearToExpireQuantity = RowValues::toDouble(row->value(QStringLiteral("near_to_expire_quantity")));
            }
            points.append(point);
        }
    }
    return points;
}

QCoro::Task<QList<ExpiredItemReportModel>> _ExpiredItemsReportService::getExpiredAndNearExpiryItems(When from,
                                                                                                   ExpiryStatusFilter status,
                                                                                                   When to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<ExpiredItemReportModel>{};
    const Statement statement = buildItemsQuery(*organizationId, from, status, to, Clock::now().toLocalTime().date());
    syncdb::RowGrid grid = co_await ReportTasks::getGrid(statement.sql, statement.params);
    co_return co_await ReportTasks::datedRecordsInWorker<ExpiredItemReportModel>(std::move(grid));
}

// Merges two lists already sorted by expiry key and name into one with the same order, adding up
// the months on the way, so the list and the chart come from one set of rows. It touches no
// database or session state and can run on a worker thread.
ExpiredItemsReportData _ExpiredItemsReportService::_fromHalves(const syncdb::RowGrid &lower, const syncdb::RowGrid &upper,
                                                              const QDate &today)
{
    LocalDateTimes times;
    const GridColumns a(lower), b(upper);
    const int aKey = a.of(QStringLiteral("expiry_key")), aName = a.of(QStringLiteral("name"));
    const int bKey = b.of(QStringLiteral("expiry_key")), bName = b.of(QStringLiteral("name"));
    const auto text = [](const syncdb::RowGrid &grid, qsizetype row, int column) { return RowValues::toText(grid.at(row, column)); };
    // The months in the chart statement's form: "yyyy-MM-01" with each status's quantity.
    QMap<QString, std::pair<double, double>> months;
    ExpiredItemsReportData out;
    out.items.reserve(lower.rowCount() + upper.rowCount());
    const auto take = [&](const GridColumns &columns, qsizetype row, int key) {
        const ExpiredItemReportModel item = ExpiredItemReportModel::fromGridRow(GridRow{&columns, row}, times);
        // The first seven characters are the year and month. Indexing creates a missing month with
        // both sums at zero.
        std::pair<double, double> &month = months[text(columns.grid(), row, key).left(7) + QStringLiteral("-01")];
        if (item.status == ExpiryStatus::expired)
            month.first += item.quantity;
        else if (item.status == ExpiryStatus::nearToExpire)
            month.second += item.quantity;
        out.items.append(item);
    };
    qsizetype i = 0, j = 0;
    while (i < lower.rowCount() || j < upper.rowCount()) {
        // Once the lower half is used up the upper one supplies the rest; once the upper is used
        // up this stays false and the lower one does.
        bool second = i >= lower.rowCount();
        if (!second && j < upper.rowCount()) {
            // This comparison has to agree with the order the statement sorted by, or the merge
            // would put rows out of place. Only equal keys compare names, and a full tie takes the
            // lower half first. Keys 05-01 and 07-01 below with 06-01 above come out as 05-01,
            // 06-01, 07-01.
            int c = compareSqlText(text(upper, j, bKey), text(lower, i, aKey));
            if (c == 0)
                c = compareSqlText(text(upper, j, bName), text(lower, i, aName));
            second = c < 0;
        }
        if (second)
            take(b, j++, bKey);
        else
            take(a, i++, aKey);
    }
    // The sums are put back into rows with the chart statement's column names, so _months treats
    // both sources alike.
    syncdb::Rows rows;
    for (auto it = months.cbegin(); it != months.cend(); ++it)
        rows.append({{QStringLiteral("month_key"), it.key()},
                     {QStringLiteral("expired_quantity"), it.value().first},
                     {QStringLiteral("near_to_expire_quantity"), it.value().second}});
    out.chartPoints = _months(rows, today);
    return out;
}

QCoro::Task<ExpiredItemsReportData> _ExpiredItemsReportService::getExpiredItemsReport(When from, ExpiryStatusFilter status, When to)
{
    // Read once and passed on, so both halves and the chart judge expiry against the same day even
    // if midnight passes during the reads.
    const QDate today = Clock::now().toLocalTime().date();
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return ExpiredItemsReportData{{}, _months({}, today)};
    // The record in the middle of those with movements parts the two halves (none: the upper half
    // holds them all).
    const QVariantList pharmacy{*organizationId, *organizationId};
    // With five products the offset is 2, so the third id is the boundary: two products go to the
    // lower half and three to the upper. The boundary only balances the work; another id would
    // shift the split without changing the merged result.
    const syncdb::Rows middle = co_await ReportTasks::getAll(
        QStringLiteral("SELECT organization_product_id AS id FROM product_movement_totals WHERE organization_id = ? "
                       "ORDER BY organization_product_id LIMIT 1 OFFSET "
                       "(SELECT COUNT(*) / 2 FROM product_movement_totals WHERE organization_id = ?)"),
        pharmacy);
    const QString boundary = middle.isEmpty() ? QString() : RowValues::toText(middle.first().value(QStringLiteral("id")));
    const Statement lower = buildItemsHalfQuery(*organizationId, from, status, to, today, boundary, false);
    const Statement upper = buildItemsHalfQuery(*organizationId, from, status, to, today, boundary, true);
    // Both tasks are created before either is awaited, which lets the reads overlap.
    QCoro::Task<syncdb::RowGrid> lowerRead = ReportTasks::getGrid(lower.sql, lower.params);
    QCoro::Task<syncdb::RowGrid> upperRead = ReportTasks::getGrid(upper.sql, upper.params);
    std::pair<syncdb::RowGrid, syncdb::RowGrid> halves = co_await ReportTasks::both(std::move(lowerRead), std::move(upperRead));
    // The closure carries its own grids and day, so the worker needs nothing from this coroutine's
    // frame.
    const auto fold = [halves = std::move(halves), today]() mutable {
        ExpiredItemsReportData data = _fromHalves(halves.first, halves.second, today);
        halves = {};
        return data;
    };
    co_return co_await ReportTasks::offThread(std::move(fold));
}

// Lets SQL do the monthly sums when the list is not wanted. Without a pharmacy the chart still
// gets its twelve zero months.
QCoro::Task<QList<ExpiredItemsChartPointModel>> _ExpiredItemsReportService::getExpiredItemsMonthlyChart(
    When from, ExpiryStatusFilter status, When to)
{
    const QDate today = Clock::now().toLocalTime().date();
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return _months({}, today);
    const Statement statement = buildChartQuery(*organizationId, from, today, status, to);
    const syncdb::Rows rows = co_await ReportTasks::getAll(statement.sql, statement.params);
    co_return _months(rows, today);
}
