/*
 * Builds report rows from query rows, decides which items count as slow in a window of days, and
 * sorts, pages and formats them. Reading a row has two stages: its texts and times first, then its
 * day counts through datedAt, so that a late stock-in date can be filled in between. Window tests
 * compare whole local days, not times. Sorting works on positions into the row list, by name first
 * and then stably by idle days.
 */
#include "core/utils/stagnant_items.h"

#include "core/utils/local_day_offsets.h"
#include "core/utils/report_sort.h"
#include "core/utils/row_values.h"

#include <algorithm>
#include <vector>

std::optional<QDateTime> StagnantItems::parseAt(const QVariant &value)
{
    return RowValues::parseIsoLocalValue(value);
}

std::optional<int> StagnantItems::daysSince(const std::optional<QDateTime> &date, const QDateTime &asOf)
{
    if (!date)
        return std::nullopt;
    // Local calendar days are counted, not spans of 24 hours: from 23:50 yesterday to 00:10 today
    // is 1 day.
    const qint64 days = date->toLocalTime().date().daysTo(asOf.toLocalTime().date());
    return days < 0 ? 0 : static_cast<int>(days);
}

namespace {

// Takes the date as it is held, without the conversion daysSince makes, so it suits only times
// whose date() is already local.
std::optional<int> daysTo(const std::optional<QDateTime> &date, QDate asOfDay)
{
    if (!date)
        return std::nullopt;
    const qint64 days = date->date().daysTo(asOfDay);
    return days < 0 ? 0 : static_cast<int>(days);
}

} // namespace

StagnantItemRowModel StagnantItems::fromSqlRow(const QVariantMap &row, const QDateTime &asOf)
{
    // These times serve a single row; a loop over many rows should share one through the other
    // overload.
    LocalDateTimes times;
    return fromSqlRow(row, asOf.toLocalTime().date(), times);
}

namespace {

// A row map or a grid row, read by column name, but for the
// fallback of its stock-in to its creation and its days.
template <typename Row>
StagnantItemRowModel readUndated(const Row &row, LocalDateTimes &times)
{
    const auto parse = [&times](const QVariant &value) { return times.parse(QStringView(RowValues::toText(value))); };
    StagnantItemRowModel m;
    m.lastSaleAt = parse(row.value(QStringLiteral("last_sale_at")));
    m.lastStockInAt = parse(row.value(QStringLiteral("last_stock_in_at")));
    m.productName = RowValues::toText(row.value(QStringLiteral("product_name")));
    m.barCode = RowValues::toText(row.value(QStringLiteral("bar_code")));
    m.quantity = RowValues::toDouble(row.value(QStringLiteral("quantity")));
    m.unitCost = RowValues::toDouble(row.value(QStringLiteral("unit_cost")));
    // Any non-zero number means sold; a missing or null column reads as 0 and so as not sold.
    m.soldInWindow = RowValues::toDouble(row.value(QStringLiteral("sold_in_window"))) != 0;
    return m;
}

template <typename Row>
StagnantItemRowModel readRow(const Row &row, QDate asOfDay, LocalDateTimes &times)
{
    StagnantItemRowModel m = readUndated(row, times);
    // The fallback has to come before datedAt, which works out the storage days, and for an unsold
    // item the idle days, from this field.
    if (!m.lastStockInAt)
        m.lastStockInAt = times.parse(QStringView(RowValues::toText(row.value(QStringLiteral("product_created_at")))));
    StagnantItems::datedAt(m, asOfDay);
    return m;
}

} // namespace

StagnantItemRowModel StagnantItems::fromSqlRow(const QVariantMap &row, QDate asOfDay, LocalDateTimes &times)
{
    return readRow(row, asOfDay, times);
}

StagnantItemRowModel StagnantItems::undatedRow(const GridRow &row, LocalDateTimes &times)
{
    return readUndated(row, times);
}

void StagnantItems::datedAt(StagnantItemRowModel &row, QDate asOfDay)
{
    // Each time's date() is its local date.
    row.storageDays = daysTo(row.lastStockInAt, asOfDay);
    // With a stock-in on 1 June, a last sale on 10 June and 15 June as the day, storage is 14 and
    // idle is 5. Without the sale both are 14, and without either time both stay empty.
    row.idleDays = daysTo(row.lastSaleAt ? row.lastSaleAt : row.lastStockInAt, asOfDay);
}

std::optional<QDate> StagnantItems::localDay(const std::optional<QDateTime> &at)
{
    return at ? std::optional<QDate>(at->toLocalTime().date()) : std::nullopt;
}

std::optional<QDate> StagnantItems::activityDay(const StagnantItemRowModel &row, bool local)
{
    const std::optional<QDateTime> &at = row.lastSaleAt ? row.lastSaleAt : row.lastStockInAt;
    if (!at)
        return std::nullopt;
    // Skipping the conversion is right only when date() is already the local date; otherwise the
    // item could land on a neighbouring day.
    return local ? std::optional<QDate>(at->date()) : localDay(at);
}

bool StagnantItems::matchesWindow(const StagnantItemRowModel &row, const std::optional<QDateTime> &from,
                                  std::optional<int> days, const std::optional<QDateTime> &to, const QDateTime &now)
{
    // The row may hold times in any zone, so its activity day is converted here along with the
    // window's ends.
    return matchesWindowDays(row, activityDay(row, false), now.toLocalTime().date(), localDay(from), days, localDay(to));
}

bool StagnantItems::matchesWindowDays(const StagnantItemRowModel &row, std::optional<QDate> activityDay, QDate today,
                                      std::optional<QDate> from, std::optional<int> days, std::optional<QDate> to)
{
    // The number of days matters only when both ends are open. Today counts as one of them: 30
    // days on 30 June start on 1 June, so a last sale on 1 June is inside and one on 31 May, 30
    // days idle, is slow.
    if (!from && !to)
        from = today.addDays(1 - days.value_or(kDefaultIdleDays));
    if (!activityDay)
        return true;
    // A day ahead of the clock counts as today.
    const QDate day = std::min(*activityDay, today);
    if (from && day < *from)
        return true;
    // For a window of 1 to 10 June and a last sale on 20 June, the item is slow unless it also
    // sold within those ten days. If 20 June is instead the stock-in of an item never sold, it is
    // not slow.
    if (to && day > *to)
        return row.lastSaleAt ? !row.soldInWindow : false;
    // The last activity lies inside the window. With only `to` given, that covers every activity
    // day up to it.
    return false;
}

static int chartPageCount(qsizetype rows)
{
    // Rounds up, so that a part-filled last page counts: 11 rows give (11 + 4) / 5 = 3 pages, and
    // 0 rows give 0.
    return static_cast<int>((rows + StagnantItems::kChartPageSize - 1) / StagnantItems::kChartPageSize);
}

QList<StagnantItemRowModel> StagnantItems::chartPage(const QList<StagnantItemRowModel> &rows, int pageIndex)
{
    const int pages = chartPageCount(rows.size());
    if (pages == 0)
        return {};
    // An index out of range shows the nearest page. The empty list has to be handled before this,
    // as std::clamp needs its upper bound not below its lower.
    const int index = std::clamp(pageIndex, 0, pages - 1);
    const qsizetype start = static_cast<qsizetype>(index) * kChartPageSize;
    // The last page may be short: of 11 rows, page index 2 starts at 10 and holds 1.
    return rows.mid(start, std::min<qsizetype>(kChartPageSize, rows.size() - start));
}

// The index is not clamped here. Of 3 pages, index 1 has a next page and index 2 has none; without
// rows, index 0 has none.
bool StagnantItems::hasNextChartPage(int rowCount, int pageIndex) { return pageIndex < chartPageCount(rowCount) - 1; }

QString StagnantItems::formatDate(const std::optional<QDateTime> &date)
{
    if (!date || !date->isValid())
        return QStringLiteral("-");
    // The day is shown as the date-time holds it, without a conversion to local time. 5 March 2024
    // gives "05-03-2024".
    const QDate d = date->date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QList<StagnantItemRowModel> StagnantItems::sortMostStagnant(const QList<StagnantItemRowModel> &rows)
{
    // The name order must come first: the stable sort by idle days then leaves it standing among
    // equal days.
    std::vector<qsizetype> order = nameOrder(rows);
    mostIdleFirst(rows, order);
    return reportRowsInOrder(rows, order);
}

std::vector<qsizetype> StagnantItems::nameOrder(const QList<StagnantItemRowModel> &rows)
{
    // compareReportNames of each pair, with every name lower-cased once rather than at each
    // comparison (a hundred thousand rows take some two million of them).
    std::vector<QString> lowered;
    lowered.reserve(size_t(rows.size()));
    for (const StagnantItemRowModel &row : rows)
        lowered.push_back(row.productName.toLower());
    return reportOrderAt(rows.size(), [&](qsizetype x, qsizetype y) {
        const int blind = QString::compare(lowered[size_t(x)], lowered[size_t(y)], Qt::CaseSensitive);
        // Names that differ only in case tie on the lowered text, so the exact text decides,
        // giving the same order on each run: "Milk" compares below "milk".
        return blind != 0 ? blind : QString::compare(rows[x].productName, rows[y].productName, Qt::CaseSensitive);
    });
}

void StagnantItems::mostIdleFirst(const QList<StagnantItemRowModel> &rows, std::vector<qsizetype> &positions)
{
    // The most idle days first (compareReportNumbers descending), rows without any after them.
    std::stable_sort(positions.begin(), positions.end(), [&rows](qsizetype x, qsizetype y) {
        // The positions index `rows`, so each must lie within it; only the positions are moved,
        // never the rows.
        const std::optional<int> &a = rows[x].idleDays;
        const std::optional<int> &b = rows[y].idleDays;
        if (a && b)
            return *a > *b;
        // Two rows without days compare as equal, which keeps the ordering consistent for the sort
        // and leaves them in name order. Days of 5, none, 12 and 5 come out as 12, 5, 5, none.
        return a.has_value() && !b.has_value();
    });
}
