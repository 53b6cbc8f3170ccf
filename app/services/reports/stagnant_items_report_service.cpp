#include "services/reports/stagnant_items_report_service.h"

#include "core/database/kept_balance.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "core/utils/local_day_offsets.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/reports/report_tasks.h"
#include "services/reports/stock_report_sql.h"

#include <QHash>

#include <algorithm>

namespace {
// The first 19 characters of a time with "T" as a blank: the latest row whatever the separator.
QString timeKey(const QString &column)
{
    return QStringLiteral("replace(substr(COALESCE(%1, ''), 1, 19), 'T', ' ')").arg(column);
}
} // namespace

namespace {

// The latest receipt of the record named by the expression (a positive "in" movement that is no
// transfer, no count and no return's restock), or null. It walks the record's own movements in the
// creation index from the newest back to its first receipt instead of every movement of the file.
// The largest time key has that receipt's date (the index orders the full text, whose first ten
// characters are the date): among that day's receipts the largest time key is taken, of equal keys
// the earliest text.
// Over every record the return orders are listed once; for a few, each movement's order is looked up.
QString lastReceiptOf(const QString &record, bool few)
{
    const QString returnOrders = QStringLiteral("SELECT o.id FROM orders o WHERE o.deleted_at IS NULL "
                                                "AND LOWER(COALESCE(o.type, '')) = 'return'") +
                                 ReportRowGuards::realOrders(QStringLiteral("o"));
    // A movement under the alias that is a receipt.
    const auto receipt = [&returnOrders, few](const QString &t) {
        const QString restock = QStringLiteral("substr(COALESCE(%1.description, ''), -36)").arg(t);
        const QString notReturned = few ? QStringLiteral("NOT EXISTS (%1 AND o.id = %2)").arg(returnOrders, restock)
                                        : QStringLiteral("%1 NOT IN (%2)").arg(restock, returnOrders);
        return QStringLiteral("%1.deleted_at IS NULL AND %1.type = 'in' AND COALESCE(%1.transfer_id, '') = '' "
                              "AND COALESCE(%1.stocktaking_id, '') = '' AND CAST(COALESCE(%1.quantity, '0') AS REAL) > 0 AND %2")
            .arg(t, notReturned);
    };
    const QString records = QStringLiteral("organization_product_transactions %1 INDEXED BY opt_op_created");
    const QString newestDay = QStringLiteral("(SELECT substr(d.created_at, 1, 10) FROM %1 WHERE d.organization_product_id = "
                                             "%2 AND %3 ORDER BY d.created_at DESC LIMIT 1)")
                                  .arg(records.arg(QStringLiteral("d")), record, receipt(QStringLiteral("d")));
    return QStringLiteral("(SELECT t.created_at FROM %1 WHERE t.organization_product_id = %2 AND %3 AND t.created_at >= %4 "
                          "ORDER BY %5 DESC, t.created_at LIMIT 1)")
        .arg(records.arg(QStringLiteral("t")), record, receipt(QStringLiteral("t")), newestDay, timeKey(QStringLiteral("t.created_at")));
}

// A real sale order under "o" (live, a sale, not cancelled, its parent not on file).
QString realSale()
{
    return QStringLiteral("o.deleted_at IS NULL AND LOWER(COALESCE(o.type, '')) = 'purchase'") +
           ReportRowGuards::realOrders(QStringLiteral("o"));
}

} // namespace

QString StagnantItemsReportQueries::build()
{
    // SQLite takes the other columns of a MAX() aggregate from the row that holds the maximum. The
    // sales are read order first: each sale's lines then come from the order's line index alone,
    // where walking the lines by record would fetch every line's row and its order's.
    const QString lastSale = QStringLiteral("(SELECT oi.organization_product_id AS organization_product_id, MAX(%1) AS sale_key, "
                                            "o.created_at AS last_sale_at FROM orders o "
                                            "CROSS JOIN order_items oi ON oi.order_id = o.id AND oi.deleted_at IS NULL WHERE ")
                                 .arg(timeKey(QStringLiteral("o.created_at"))) +
                             realSale() + QStringLiteral("GROUP BY oi.organization_product_id)");
    return QStringLiteral("SELECT op.id AS organization_product_id, COALESCE(p.name, '') AS product_name, "
                          "COALESCE(p.bar_code, '') AS bar_code, st.quantity AS quantity, "
                          "CAST(COALESCE(op.avg_cost_price, op.cost_price, 0) AS REAL) AS unit_cost, "
                          "ls.last_sale_at AS last_sale_at, op.created_at AS product_created_at "
                          "FROM organization_products op "
                          "JOIN %1 st ON st.organization_product_id = op.id AND st.quantity > 0 "
                          "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
                          "LEFT JOIN %2 ls ON ls.organization_product_id = op.id "
                          "WHERE op.deleted_at IS NULL AND op.organization_id = ? ORDER BY COALESCE(p.name, '') ASC")
        .arg(StockReportSql::stockPerRecord(), lastSale);
}

QString StagnantItemsReportQueries::buildSoldWithin()
{
    // A time's first ten characters are its day whatever its separator: the days' bounds as text
    // take every time of the first day and none of the day after the last.
    return QStringLiteral("SELECT DISTINCT oi.organization_product_id AS organization_product_id FROM orders o "
                          "INDEXED BY orders_org_created_list CROSS JOIN order_items oi ON oi.order_id = o.id "
                          "AND oi.deleted_at IS NULL WHERE o.organization_id = ? AND o.created_at >= ? AND o.created_at < ? AND ") +
           realSale();
}

QString StagnantItemsReportQueries::buildLastReceipts()
{
    // Only the records with stock on hand are listed, so only theirs are looked for. A record
    // without a receipt has none.
    return QStringLiteral("SELECT k.organization_product_id AS organization_product_id, %1 AS created_at "
                          "FROM product_movement_totals k WHERE k.movements > 0 AND %2 > 0")
        .arg(lastReceiptOf(QStringLiteral("k.organization_product_id"), false), KeptBalance::rounded(QStringLiteral("k.balance")));
}

QString StagnantItemsReportQueries::buildUpToDay()
{
    // Each record's latest real sale walks its own lines: the records read here are the least
    // lately sold, whose lines are few.
    const QString lastSale = QStringLiteral("(SELECT o.created_at FROM order_items oi CROSS JOIN orders o ON o.id = oi.order_id "
                                            "WHERE oi.organization_product_id = op.id AND oi.deleted_at IS NULL AND ") +
                             realSale() + QStringLiteral("ORDER BY %1 DESC LIMIT 1)").arg(timeKey(QStringLiteral("o.created_at")));
    return QStringLiteral("SELECT op.id AS organization_product_id, COALESCE(p.name, '') AS product_name, "
                          "COALESCE(p.bar_code, '') AS bar_code, %3 AS quantity, "
                          "CAST(COALESCE(op.avg_cost_price, op.cost_price, 0) AS REAL) AS unit_cost, %1 AS last_sale_at, "
                          "%2 AS last_stock_in_at, op.created_at AS product_created_at FROM product_last_sale_days d "
                          "INDEXED BY product_last_sale_days_org_day "
                          "JOIN product_movement_totals k ON k.id = d.id AND k.movements > 0 AND %3 > 0 "
                          "JOIN organization_products op ON op.id = k.organization_product_id AND op.organization_id = d.organization_id "
                          "AND op.deleted_at IS NULL LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
                          "WHERE d.organization_id = ? AND (d.day IS NULL OR d.day <= ?)")
        .arg(lastSale, lastReceiptOf(QStringLiteral("op.id"), true), KeptBalance::rounded(QStringLiteral("k.balance")));
}

QString StagnantItemsReportQueries::buildSoldDayAt()
{
    return QStringLiteral("SELECT d.day AS day FROM product_last_sale_days d INDEXED BY product_last_sale_days_org_day "
                          "JOIN product_movement_totals k ON k.id = d.id AND k.movements > 0 AND %1 > 0 "
                          "WHERE d.organization_id = ? AND d.day IS NOT NULL ORDER BY d.day LIMIT 1 OFFSET ?")
        .arg(KeptBalance::rounded(QStringLiteral("k.balance")));
}

QHash<QString, QVariant> _StagnantItemsReportService::lastReceiptsByRecord(const syncdb::RowGrid &receipts)
{
    const int recordColumn = receipts.column(QStringLiteral("organization_product_id"));
    const int timeColumn = receipts.column(QStringLiteral("created_at"));
    QHash<QString, QVariant> byRecord;
    byRecord.reserve(receipts.rowCount());
    for (qsizetype r = 0; r < receipts.rowCount(); ++r)
        byRecord.insert(receipts.at(r, recordColumn).toString(), receipts.at(r, timeColumn));
    return byRecord;
}

namespace {

// The fold of rows read by name (row maps, or grid rows with their receipts).
template <typename Row>
StagnantItemsReportData foldRows(const QList<Row> &rows, const QDateTime &now, std::optional<QDateTime> from, std::optional<int> maxDays,
                                 std::optional<QDateTime> to)
{
    // Each row's times are read with their day's offset from UTC worked out once per calendar day
    // (a local date-time asks the C library, which checks the zone again at every call), and the
    // window is compared on local days worked out once.
    const QDate today = now.toLocalTime().date();
    const std::optional<QDate> fromDay = StagnantItems::localDay(from), toDay = StagnantItems::localDay(to);
    LocalDateTimes times;
    QList<StagnantItemRowModel> kept;
    for (const Row &row : rows) {
        StagnantItemRowModel item = StagnantItems::fromSqlRow(row, today, times);
        if (StagnantItems::matchesWindowDays(item, StagnantItems::activityDay(item, true), today, fromDay, maxDays, toDay))
            kept.append(std::move(item));
    }
    StagnantItemsReportData data;
    data.rows = StagnantItems::sortMostStagnant(kept);
    data.summary = StagnantItemsSummaryModel::fromRows(data.rows);
    return data;
}

} // namespace

StagnantItemsReportData _StagnantItemsReportService::fold(const syncdb::Rows &rows, const QDateTime &now, When from,
                                                          std::optional<int> maxDays, When to)
{
    return foldRows(rows, now, from, maxDays, to);
}

StagnantItemsReportData _StagnantItemsReportService::fold(const syncdb::RowGrid &records, const syncdb::RowGrid &receipts,
                                                          const QDateTime &now, When from, std::optional<int> maxDays, When to)
{
    return joined(readRecords(records), readReceipts(receipts), now, from, maxDays, to);
}

_StagnantItemsReportService::Records _StagnantItemsReportService::readRecords(const syncdb::RowGrid &records)
{
    const GridColumns columns(records);
    const int recordColumn = columns.of(QStringLiteral("organization_product_id"));
    const int createdColumn = columns.of(QStringLiteral("product_created_at"));
    LocalDateTimes times;
    Records out;
    out.rows.reserve(records.rowCount());
    out.ids.reserve(records.rowCount());
    out.created.reserve(size_t(records.rowCount()));
    for (qsizetype r = 0; r < records.rowCount(); ++r) {
        out.rows.append(StagnantItems::undatedRow(GridRow{&columns, r}, times));
        out.ids.append(records.at(r, recordColumn).toString());
        out.created.push_back(times.parse(QStringView(RowValues::toText(records.at(r, createdColumn)))));
    }
    out.byName = StagnantItems::nameOrder(out.rows);
    return out;
}

_StagnantItemsReportService::Receipts _StagnantItemsReportService::readReceipts(const syncdb::RowGrid &receipts)
{
    const int recordColumn = receipts.column(QStringLiteral("organization_product_id"));
    const int timeColumn = receipts.column(QStringLiteral("created_at"));
    LocalDateTimes times;
    Receipts byRecord;
    byRecord.reserve(receipts.rowCount());
    for (qsizetype r = 0; r < receipts.rowCount(); ++r)
        byRecord.insert(receipts.at(r, recordColumn).toString(), times.parse(QStringView(RowValues::toText(receipts.at(r, timeColumn)))));
    return byRecord;
}

StagnantItemsReportData _StagnantItemsReportService::joined(Records records, const Receipts &receipts, const QDateTime &now, When from,
                                                            std::optional<int> maxDays, When to, const QSet<QString> &soldWithin)
{
    // As foldRows: each row's stock-in is its last receipt, else its record's creation; the rows of
    // the window are kept in the name order, then put most idle first.
    const QDate today = now.toLocalTime().date();
    const std::optional<QDate> fromDay = StagnantItems::localDay(from), toDay = StagnantItems::localDay(to);
    std::vector<qsizetype> kept;
    kept.reserve(records.byName.size());
    for (const qsizetype i : records.byName) {
        StagnantItemRowModel &item = records.rows[i];
        item.lastStockInAt = receipts.value(records.ids.at(i));
        if (!item.lastStockInAt)
            item.lastStockInAt = records.created[size_t(i)];
        StagnantItems::datedAt(item, today);
        item.soldInWindow = soldWithin.contains(records.ids.at(i));
        if (StagnantItems::matchesWindowDays(item, StagnantItems::activityDay(item, true), today, fromDay, maxDays, toDay))
            kept.push_back(i);
    }
    StagnantItems::mostIdleFirst(records.rows, kept);
    StagnantItemsReportData data;
    data.rows.reserve(qsizetype(kept.size()));
    for (const qsizetype i : kept)
        data.rows.append(std::move(records.rows[i]));
    data.summary = StagnantItemsSummaryModel::fromRows(data.rows);
    return data;
}

namespace {

// A statement's grid read and then made into what the fold needs of it on a worker, as soon as it
// comes: the report's two statements run side by side and seldom end together.
QCoro::Task<_StagnantItemsReportService::Records> recordsRead(QVariantList params)
{
    syncdb::RowGrid grid = co_await ReportTasks::getGrid(StagnantItemsReportQueries::build(), params);
    auto reading = [grid = std::move(grid)]() mutable {
        _StagnantItemsReportService::Records records = _StagnantItemsReportService::readRecords(grid);
        grid = syncdb::RowGrid();
        return records;
    };
    co_return co_await ReportTasks::offThread(std::move(reading));
}

QCoro::Task<_StagnantItemsReportService::Receipts> receiptsRead()
{
    syncdb::RowGrid grid = co_await ReportTasks::getGrid(StagnantItemsReportQueries::buildLastReceipts());
    auto reading = [grid = std::move(grid)]() mutable {
        _StagnantItemsReportService::Receipts receipts = _StagnantItemsReportService::readReceipts(grid);
        grid = syncdb::RowGrid();
        return receipts;
    };
    co_return co_await ReportTasks::offThread(std::move(reading));
}

// The records sold within the days from `from` to `to` (local days as "yyyy-MM-dd"; none without an
// end): only a window that ends before a record's last sale needs them.
QCoro::Task<QSet<QString>> soldWithinRead(QString organizationId, std::optional<QDate> from, std::optional<QDate> to)
{
    QSet<QString> sold;
    if (!to)
        co_return sold;
    const QVariantList params{organizationId, from ? from->toString(Qt::ISODate) : QString(), to->addDays(1).toString(Qt::ISODate)};
    const syncdb::RowGrid grid = co_await ReportTasks::getGrid(StagnantItemsReportQueries::buildSoldWithin(), params);
    sold.reserve(grid.rowCount());
    for (qsizetype r = 0; r < grid.rowCount(); ++r)
        sold.insert(grid.at(r, 0).toString());
    co_return sold;
}

} // namespace

QCoro::Task<StagnantItemsReportData> _StagnantItemsReportService::getReport(When from, std::optional<int> maxDays, When to)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId)
        co_return StagnantItemsReportData{};
    const QVariantList params{*organizationId, *organizationId};
    // The receipts walk the movements' creation index beside the records' statement, on another
    // reader; the records come as one grid: tens of thousands of rows are read without a map made
    // for each.
    QCoro::Task<ReportTasks::Settled<Receipts>> receiving = ReportTasks::settle(receiptsRead());
    QCoro::Task<ReportTasks::Settled<Records>> reading = ReportTasks::settle(recordsRead(params));
    QCoro::Task<ReportTasks::Settled<QSet<QString>>> selling =
        ReportTasks::settle(soldWithinRead(*organizationId, StagnantItems::localDay(from), StagnantItems::localDay(to)));
    ReportTasks::Settled<Receipts> receivedRows = co_await std::move(receiving);
    ReportTasks::Settled<Records> recordRows = co_await std::move(reading);
    ReportTasks::Settled<QSet<QString>> soldRows = co_await std::move(selling);
    ReportTasks::FirstError failure;
    Receipts receipts = failure.take(receivedRows);
    Records records = failure.take(recordRows);
    QSet<QString> soldWithin = failure.take(soldRows);
    failure.raise();
    const QDateTime now = Clock::now();
    auto joining = [records = std::move(records), receipts = std::move(receipts), soldWithin = std::move(soldWithin), now, from, maxDays,
                    to]() mutable {
        StagnantItemsReportData data = joined(std::move(records), receipts, now, from, maxDays, to, soldWithin);
        receipts = Receipts();
        return data;
    };
    co_return co_await ReportTasks::offThread(std::move(joining));
}

namespace {

// No bound on a kept day ("~" sorts after every date).
const QString kAnyDay = QStringLiteral("~");

// The first rows' few short reads go to the reader that long reads leave free: the whole report's
// two statements, started beside them, hold the others.
constexpr syncdb::ReadLane kFirstRowsLane = syncdb::ReadLane::lookup;

// The rows of the records with stock never sold or last sold up to the day, in the report's order.
QCoro::Task<QList<StagnantItemRowModel>> rowsUpTo(QString organizationId, QString day)
{
    const QVariantList params{organizationId, day};
    syncdb::Rows rows = co_await PowerSyncManager::db().getAll(StagnantItemsReportQueries::buildUpToDay(), params, kFirstRowsLane);
    const QDateTime now = Clock::now();
    auto folding = [rows = std::move(rows), now]() mutable {
        return _StagnantItemsReportService::fold(rows, now, std::nullopt, std::nullopt, std::nullopt).rows;
    };
    co_return co_await ReportTasks::offThread(std::move(folding));
}

} // namespace

QCoro::Task<QList<StagnantItemRowModel>> _StagnantItemsReportService::getFirstRows(int count)
{
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    if (!organizationId || count <= 0)
        co_return QList<StagnantItemRowModel>{};
    const QString org = *organizationId;
    // The most idle rows are read from the records never sold (every one of them) and from those
    // least lately sold, by their kept last sale day. That day is the text day of the record's
    // latest sale or the day before it (a time written "2026-03-06 05:00" counts in 5 March), and a
    // time with its own zone may fall a day either side locally: a record's idle days are at most
    // those since the day before its kept day. So once `count` rows are in hand, a record whose kept
    // day lies later than the day after the last of them's comes after them, and the records up to
    // that day are all read: the first rows are the whole report's. The first read takes the
    // records up to the day of the one twice `count` deep in that order.
    const QVariantList deep{org, count * 2 - 1};
    const syncdb::Rows far = co_await PowerSyncManager::db().getAll(StagnantItemsReportQueries::buildSoldDayAt(), deep, kFirstRowsLane);
    const QString firstDay = far.isEmpty() ? kAnyDay : far.first().value(QStringLiteral("day")).toString();
    QList<StagnantItemRowModel> rows = co_await rowsUpTo(org, firstDay);
    if (firstDay != kAnyDay) {
        QString day = kAnyDay;
        if (rows.size() >= count) {
            const std::optional<int> idle = rows.at(count - 1).idleDays;
            if (idle && *idle > 0)
                day = Clock::now().toLocalTime().date().addDays(1 - *idle).toString(Qt::ISODate);
        }
        if (day > firstDay)
            rows = co_await rowsUpTo(org, day);
    }
    // The whole report's rows of all time are those idle the default days at least.
    const QDate today = Clock::now().toLocalTime().date();
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [today](const StagnantItemRowModel &r) {
                                  return !StagnantItems::matchesWindowDays(r, StagnantItems::activityDay(r, true), today, std::nullopt,
                                                                           std::nullopt, std::nullopt);
                              }),
               rows.end());
    co_return rows.mid(0, count);
}
