/*
 * Reads the figures of the supplier purchase report: a chart of sales, expenses and purchases, a
 * list of suppliers with their totals, the suppliers to search by, and an all-time summary. Each
 * get method first takes the current organization id, returns an empty or zero result without one,
 * and otherwise binds it to its SQL and maps the rows to models. For the chart, a period becomes a
 * range with a list of bucket dates, three grouped queries run over that range one after another,
 * and their totals are matched to the dates by a text key. The SQL and the C++ must therefore
 * write that key alike.
 */
#include "services/reports/supplier_purchase_report_service.h"

#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/local_iso.h"
#include "services/reports/report_rows.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QLocale>
#include <QStringList>

QString toText(_SupplierPurchaseBucketType type)
{
    // Any value other than monthly gives the daily text.
    return type == _SupplierPurchaseBucketType::monthly ? QStringLiteral("_SupplierPurchaseBucketType.monthly")
                                                        : QStringLiteral("_SupplierPurchaseBucketType.daily");
}

// The pharmacy's rows summed per stored type along the type index (no row read, none sorted), then
// the few types read: a type's exact "credit" or "debit" matched before it is folded case-blind.
const QString SupplierPurchaseReportQueries::summary = QStringLiteral(
    "SELECT COALESCE(SUM(CASE WHEN k = 1 THEN n END), 0) AS number_of_invoices, "
    "COALESCE(SUM(CASE WHEN k = 1 THEN amount END), 0) AS total_purchase_value, "
    "COALESCE(SUM(CASE WHEN k = 1 THEN discount END), 0) AS invoice_discounts, "
    "COALESCE(SUM(CASE WHEN k = 2 THEN discount END), 0) AS payment_discounts "
    "FROM (SELECT CASE transaction_type WHEN 'credit' THEN 1 WHEN 'debit' THEN 2 "
    "ELSE (CASE LOWER(transaction_type) WHEN 'credit' THEN 1 WHEN 'debit' THEN 2 ELSE 0 END) END AS k, COUNT(*) AS n, "
    "SUM(CAST(COALESCE(amount, 0) AS REAL)) AS amount, SUM(CAST(COALESCE(discount, 0) AS REAL)) AS discount "
    "FROM supplier_transactions WHERE deleted_at IS NULL AND organization_id = ? "
    "GROUP BY transaction_type)");

// The left join keeps a supplier whose user row is missing or unnamed; its name is then empty and
// sorts first.
const QString SupplierPurchaseReportQueries::searchOptions = QStringLiteral(
    "SELECT s.id AS supplier_id, COALESCE(u.name, '') AS supplier_name FROM suppliers s "
    "LEFT JOIN users u ON u.id = s.user_id "
    "WHERE s.deleted_at IS NULL AND s.organization_id = ? ORDER BY supplier_name ASC");

// The table, expression and condition are pasted into the SQL as they stand, so they must be fixed
// text from the code, never user input. The "?" take, in order, the organization id, the start and
// the exclusive end. A bucket without rows yields no row.
QString SupplierPurchaseReportQueries::buildChartSeries(const QString &table, const QString &valueExpression,
                                                        const QString &extraCondition, _SupplierPurchaseBucketType bucketType)
{
    // These formats must give the same text as _bucketKey, or the chart finds no total for its
    // dates.
    const QString key = bucketType == _SupplierPurchaseBucketType::monthly ? QStringLiteral("strftime('%Y-%m', created_at)")
                                                                           : QStringLiteral("DATE(created_at)");
    // One arg() call fills all the places in a single pass, so a "%" inside an inserted piece,
    // such as the month format, is not taken for a place marker.
    return QStringLiteral("SELECT %1 AS bucket_key, COALESCE(SUM(%2), 0) AS bucket_total FROM %3 "
                          "WHERE deleted_at IS NULL AND organization_id = ?%4 AND created_at >= ? AND created_at < ? "
                          "GROUP BY bucket_key ORDER BY bucket_key ASC")
        .arg(key, valueExpression, table, extraCondition.isEmpty() ? QString() : QStringLiteral(" AND ") + extraCondition);
}

// The dates narrow the purchases alone, and both ends are inclusive, unlike the chart's exclusive
// end. Payments are summed without dates. Suppliers with no transactions still get a row, with
// zeros.
SupplierPurchaseStatement SupplierPurchaseReportQueries::buildRows(const QString &organizationId,
                                                                   const std::optional<QDateTime> &from,
                                                                   const std::optional<QString> &supplierId,
                                                                   const std::optional<QDateTime> &to)
{
    // A blank id counts as no supplier filter; any other is trimmed before it is bound.
    const std::optional<QString> supplier =
        supplierId && !supplierId->trimmed().isEmpty() ? std::optional<QString>(supplierId->trimmed()) : std::nullopt;
    QStringList purchase{QStringLiteral("st.deleted_at IS NULL"), QStringLiteral("st.transaction_type = 'credit'")};
    QStringList payment{QStringLiteral("st.deleted_at IS NULL"), QStringLiteral("st.transaction_type = 'debit'")};
    // Kept apart because the "?" of the two subqueries are separated by an organization id in the
    // finished SQL.
    QVariantList purchaseParams;
    QVariantList paymentParams;
    if (supplier) {
        purchase << QStringLiteral("st.supplier_id = ?");
        payment << QStringLiteral("st.supplier_id = ?");
        purchaseParams << *supplier;
        paymentParams << *supplier;
    }
    if (from) {
        purchase << QStringLiteral("st.created_at >= ?");
        purchaseParams << LocalIso::format(*from);
    }
    if (to) {
        purchase << QStringLiteral("st.created_at <= ?");
        purchaseParams << LocalIso::format(*to);
    }
    SupplierPurchaseStatement statement;
    // Purchases and payments are each summed per supplier before the join; joining the raw rows
    // would pair every purchase with every payment and multiply the sums. A payment's discount
    // counts as paid: purchases of 100 with discounts of 10, against a payment of 60 with a
    // discount of 5, give a net of 110 - 65 = 45.
    statement.sql =
        QStringLiteral(
            "WITH purchases AS (SELECT st.supplier_id, COUNT(*) AS number_of_invoices, "
            "SUM(CAST(COALESCE(st.amount, 0) AS REAL)) AS total_value, SUM(CAST(COALESCE(st.discount, 0) AS REAL)) AS discounts "
            "FROM supplier_transactions st WHERE %1 AND st.organization_id = ? GROUP BY st.supplier_id), "
            "payments AS (SELECT st.supplier_id, SUM(CAST(COALESCE(st.amount, 0) AS REAL) + CAST(COALESCE(st.discount, 0) AS REAL)) "
            "AS total_paid FROM supplier_transactions st WHERE %2 AND st.organization_id = ? GROUP BY st.supplier_id) "
            "SELECT s.id AS supplier_id, %3 AS supplier_name, COALESCE(p.number_of_invoices, 0) AS number_of_invoices, "
            "COALESCE(p.total_value, 0) AS total_value, COALESCE(p.discounts, 0) AS discounts, "
            "COALESCE(p.total_value, 0) + COALESCE(p.discounts, 0) - COALESCE(pay.total_paid, 0) AS net_amount "
            "FROM suppliers s LEFT JOIN users u ON u.id = s.user_id "
            "LEFT JOIN purchases p ON p.supplier_id = s.id LEFT JOIN payments pay ON pay.supplier_id = s.id "
            "WHERE s.deleted_at IS NULL AND s.organization_id = ?%4 ORDER BY supplier_name ASC")
            .arg(purchase.join(QStringLiteral(" AND ")), payment.join(QStringLiteral(" AND ")), QStringLiteral("COALESCE(u.name, '')"),
                 supplier ? QStringLiteral(" AND s.id = ?") : QString());
    // Must follow the order of the "?" in the text. With a supplier and both dates that is:
    // supplier, from, to, organization; supplier, organization; organization, supplier. A
    // condition added above needs its value added at the same place.
    statement.params << purchaseParams << organizationId << paymentParams << organizationId << organizationId;
    if (supplier)
        statement.params << *supplier;
    return statement;
}

// The latest Saturday up to and including the day. Qt numbers Monday 1 to Sunday 7, so Saturday
// goes back (6 + 1) % 7 = 0 days, Sunday 1 and Friday 6.
QDate _SupplierPurchaseReportService::_startOfWeekSaturday(const QDate &day)
{
    return day.addDays(-((day.dayOfWeek() + 1) % 7));
}

// The range runs from its start up to, but not including, its end. For Wednesday 14 February 2024,
// weekly gives 10 to 17 February with 7 buckets, and monthly gives 1 February to 1 March with 29.
_SupplierPurchaseChartRange _SupplierPurchaseReportService::_resolveSupplierPurchaseChartRange(SupplierPurchaseChartPeriod period,
                                                                                               const QDate &today)
{
    _SupplierPurchaseChartRange range;
    QDate start = today;
    // Today alone, which the daily period keeps as it is.
    QDate end = today.addDays(1);
    switch (period) {
    case SupplierPurchaseChartPeriod::daily:
        break;
    case SupplierPurchaseChartPeriod::weekly:
        start = _startOfWeekSaturday(today);
        end = start.addDays(7);
        break;
    case SupplierPurchaseChartPeriod::monthly:
        start = QDate(today.year(), today.month(), 1);
        end = start.addMonths(1);
        break;
    case SupplierPurchaseChartPeriod::yearly:
        start = QDate(today.year(), 1, 1);
        end = QDate(today.year() + 1, 1, 1);
        // Only the yearly period sets the bucket type; the others rely on the struct's default.
        range.bucketType = _SupplierPurchaseBucketType::monthly;
        break;
    }
    // startOfDay gives the first moment that exists on the day, which is not midnight where the
    // clocks change at that hour.
    range.start = start.startOfDay();
    range.end = end.startOfDay();
    if (range.bucketType == _SupplierPurchaseBucketType::monthly) {
        // All twelve months are listed, including those still to come.
        for (int month = 1; month <= 12; ++month)
            range.bucketDates << QDate(today.year(), month, 1);
    } else {
        for (QDate day = start; day < end; day = day.addDays(1))
            range.bucketDates << day;
    }
    return range;
}

// The key of a date as the chart SQL writes it: 5 March 2024 is "2024-03" by month and
// "2024-03-05" by day.
QString _SupplierPurchaseReportService::_bucketKey(const QDate &day, _SupplierPurchaseBucketType type)
{
    return day.toString(type == _SupplierPurchaseBucketType::monthly ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd"));
}

// English names whatever the system's language. For Tuesday 5 March 2024: "5,Mar" daily, "Tue"
// weekly, "5, Mar" above "2024" monthly, and "Mar, 2024" yearly.
QString _SupplierPurchaseReportService::_formatSupplierPurchaseChartLabel(const QDate &day, SupplierPurchaseChartPeriod period)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    switch (period) {
    case SupplierPurchaseChartPeriod::daily:
        return english.toString(day, QStringLiteral("d,MMM"));
    case SupplierPurchaseChartPeriod::weekly:
        return english.toString(day, QStringLiteral("ddd"));
    case SupplierPurchaseChartPeriod::monthly:
        return english.toString(day, QStringLiteral("d, MMM")) + QLatin1Char('\n') + english.toString(day, QStringLiteral("yyyy"));
    case SupplierPurchaseChartPeriod::yearly:
        return english.toString(day, QStringLiteral("MMM, yyyy"));
    }
    // Reached only by a value outside the four cases.
    return QString();
}

// Gives the totals by bucket key; buckets without rows are absent from the hash. The arguments are
// taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<QHash<QString, double>> _SupplierPurchaseReportService::_fetchSupplierPurchaseChartSeries(
    QString organizationId, _SupplierPurchaseChartRange range, QString table, QString valueExpression, QString extraCondition)
{
    const QString sql = SupplierPurchaseReportQueries::buildChartSeries(table, valueExpression, extraCondition, range.bucketType);
    const QVariantList params{organizationId, LocalIso::format(range.start), LocalIso::format(range.end)};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
    QHash<QString, double> totals;
    for (const syncdb::Row &row : rows)
        totals.insert(row.value(QStringLiteral("bucket_key")).toString(), row.value(QStringLiteral("bucket_total")).toDouble());
    co_return totals;
}

QCoro::Task<QList<SupplierPurchaseChartPointModel>>
_SupplierPurchaseReportService::getSupplierPurchaseChartPoints(SupplierPurchaseChartPeriod period)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<SupplierPurchaseChartPointModel>();
    // Today is read once and the range shared, so the three series cover the same buckets even if
    // midnight passes between the queries.
    const _SupplierPurchaseChartRange range = _resolveSupplierPurchaseChartRange(period, Clock::now().date());
    // Every live order counts, whatever its type or status: a return adds to the sales like a sale.
    const QHash<QString, double> sales = co_await _fetchSupplierPurchaseChartSeries(
        *organizationId, range, QStringLiteral("orders"), QStringLiteral("CAST(COALESCE(total, 0) AS REAL)"), QString());
    const QHash<QString, double> expenses = co_await _fetchSupplierPurchaseChartSeries(
        *organizationId, range, QStringLiteral("expenses"), QStringLiteral("CAST(COALESCE(total, 0) AS REAL)"), QString());
    // Rows of other types add 0, and rows without a supplier id are left out.
    const QHash<QString, double> purchases = co_await _fetchSupplierPurchaseChartSeries(
        *organizationId, range, QStringLiteral("supplier_transactions"),
        QStringLiteral("CASE WHEN LOWER(transaction_type) = 'credit' THEN CAST(COALESCE(amount, 0) AS REAL) ELSE 0 END"),
        QStringLiteral("TRIM(COALESCE(supplier_id, '')) != ''"));
    QList<SupplierPurchaseChartPointModel> points;
    points.reserve(range.bucketDates.size());
    // Walks the dates rather than the rows read, so a bucket without entries still gets a point:
    // value() gives 0 for a missing key.
    for (const QDate &day : range.bucketDates) {
        const QString key = _bucketKey(day, range.bucketType);
        SupplierPurchaseChartPointModel point;
        point.label = _formatSupplierPurchaseChartLabel(day, period);
        point.sales = sales.value(key);
        point.expenses = expenses.value(key);
        point.purchases = purchases.value(key);
        // Sales of 500 with expenses of 120 and purchases of 300 leave 80.
        point.net = point.sales - (point.expenses + point.purchases);
        points << point;
    }
    co_return points;
}

QCoro::Task<QList<SupplierPurchaseListItemModel>>
_SupplierPurchaseReportService::getSupplierPurchaseRows(std::optional<QDateTime> from, std::optional<QString> supplierId,
                                                        std::optional<QDateTime> to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<SupplierPurchaseListItemModel>();
    const SupplierPurchaseStatement statement = SupplierPurchaseReportQueries::buildRows(*organizationId, from, supplierId, to);
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(statement.sql, statement.params);
    co_return mapped<SupplierPurchaseListItemModel>(rows);
}

QCoro::Task<QList<SupplierPurchaseSearchModel>> _SupplierPurchaseReportService::getSupplierPurchaseSearchOptions()
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return QList<SupplierPurchaseSearchModel>();
    const QVariantList params{*organizationId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(SupplierPurchaseReportQueries::searchOptions, params);
    co_return mapped<SupplierPurchaseSearchModel>(rows);
}

QCoro::Task<SupplierPurchaseSummaryModel> _SupplierPurchaseReportService::getSupplierPurchaseSummary()
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return SupplierPurchaseSummaryModel::zero;
    const QVariantList params{*organizationId};
    // The outer sums have no GROUP BY, so the query yields one row of zeros even for an
    // organization without transactions.
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(SupplierPurchaseReportQueries::summary, params);
    co_return SupplierPurchaseSummaryModel::fromMap(_summaryRow(rows));
}

// An empty map stands in when there is no row, since first() must not be called on an empty list.
QVariantMap _SupplierPurchaseReportService::_summaryRow(const syncdb::Rows &rows)
{
    return rows.isEmpty() ? QVariantMap() : rows.first();
}
