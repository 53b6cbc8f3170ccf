/*
 * Folds aggregated order rows into 24 local-hour buckets, writes the label of an hour and picks
 * the peak hours. Row maps and grid rows go through one template that differs only in how row i is
 * fetched, so both are counted alike. For a zoned key the hour comes from a cache of UTC offsets
 * that lives for one fold; a key without a zone gives its own hour.
 */
#include "models/reports/sales_by_hour.h"

#include "core/utils/grid_row.h"
#include "core/utils/row_values.h"

#include <QHash>

namespace {

// Local hour of an instant. The offset from UTC is looked up once per UTC day when it is the same at
// both ends of the day, else once per quarter hour (the granularity of every time-zone transition), so
// that folding many rows stays fast.
class LocalHourOf {
public:
    int operator()(qint64 epochSeconds)
    {
        const qint64 day = floorDiv(epochSeconds, 86400);
        auto it = dayOffsets_.constFind(day);
        // An empty optional marks a day on which the offset changes. It is stored too, so that
        // later rows of that day go straight to the quarter-hour table.
        if (it == dayOffsets_.constEnd()) {
            const int first = offsetAt(day * 86400);
            const int last = offsetAt(day * 86400 + 86399);
            it = dayOffsets_.insert(day, first == last ? std::optional<int>(first) : std::nullopt);
        }
        int offset;
        if (it->has_value()) {
            offset = **it;
        } else {
            const qint64 slot = floorDiv(epochSeconds, 900);
            auto slotIt = slotOffsets_.constFind(slot);
            if (slotIt == slotOffsets_.constEnd())
                slotIt = slotOffsets_.insert(slot, offsetAt(slot * 900));
            offset = *slotIt;
        }
        // The second modulo lifts a negative remainder into the day: second 3600 with an offset of
        // -18000 gives -14400, then 72000, which is hour 20.
        const qint64 secondOfDay = ((epochSeconds + offset) % 86400 + 86400) % 86400;
        return static_cast<int>(secondOfDay / 3600);
    }

private:
    // Rounds down, also below zero, so that an instant before 1970 falls in its own day: -1 over
    // 86400 is -1, where plain division gives 0.
    static qint64 floorDiv(qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
    static int offsetAt(qint64 epochSeconds)
    {
        return QDateTime::fromSecsSinceEpoch(epochSeconds, Qt::LocalTime).offsetFromUtc();
    }

    QHash<qint64, std::optional<int>> dayOffsets_;
    QHash<qint64, int> slotOffsets_;
};

} // namespace

namespace {
// The fold of the rows `row(i)` gives for i below `count` (row maps or a grid's rows).
template <typename RowAt>
SalesByHourReportData foldRows(qsizetype count, RowAt row)
{
    // Starting from the empty report gives all 24 buckets, so an hour from 0 to 23 can index the
    // list directly.
    QList<SalesByHourBucket> buckets = SalesByHourReportData::empty().buckets();
    LocalHourOf localHour;
    const QString kHour = QStringLiteral("hour_key");
    const QString kCount = QStringLiteral("orders_count");
    const QString kAmount = QStringLiteral("amount");
    const QString kKind = QStringLiteral("kind");
    for (qsizetype i = 0; i < count; ++i) {
        // Keeps the reference the map accessor returns, so no row map is copied, while a grid row
        // is taken by value.
        decltype(auto) r = row(i);
        const QString key = RowValues::toText(r.value(kHour));
        // A row whose key cannot be parsed is left out of the counts and the amounts alike.
        const auto parts = RowValues::parseIsoParts(key);
        if (!parts)
            continue;
        const int hour = parts->hasZone ? localHour(RowValues::epochSecondsOf(*parts)) : parts->hour;
        const qint64 ordersCount = RowValues::toInt(r.value(kCount));
        const double amount = RowValues::toDouble(r.value(kAmount));
        SalesByHourBucket &b = buckets[hour];
        // Any kind other than "return", an empty one included, counts as a sale. Return amounts
        // are added with the sign they come with, and netSales() subtracts their sum.
        if (RowValues::toText(r.value(kKind)) == QLatin1String("return")) {
            b.returnCount += static_cast<int>(ordersCount);
            b.returnValue += amount;
        } else {
            b.invoiceCount += static_cast<int>(ordersCount);
            b.salesValue += amount;
        }
    }
    return SalesByHourReportData(std::move(buckets));
}
} // namespace

SalesByHourReportData SalesByHour::fold(const QList<QVariantMap> &rows)
{
    return foldRows(rows.size(), [&rows](qsizetype i) -> const QVariantMap & { return rows.at(i); });
}

SalesByHourReportData SalesByHour::foldGrid(const syncdb::RowGrid &rows)
{
    const GridColumns columns(rows);
    // The rows made by the lambda point to this object, so it has to live until the fold is done.
    return foldRows(rows.rowCount(), [&columns](qsizetype i) { return GridRow{&columns, i}; });
}

QString SalesByHour::rangeLabel(int hour, const QString &morningMarker, const QString &afternoonMarker)
{
    // Brings any hour into 0 to 23: 24 becomes 0 and -1 becomes 23.
    const int h = ((hour % 24) + 24) % 24;
    const int next = (h + 1) % 24;
    const QString &startMarker = h > 11 ? afternoonMarker : morningMarker;
    const QString &endMarker = next < 12 ? morningMarker : afternoonMarker;
    const auto clock = [](int value) {
        const int twelve = value % 12 == 0 ? 12 : value % 12;
        return QString::number(twelve) + QStringLiteral(":00");
    };
    // A shared marker is written once at the end; hour 23 crosses into the next half day and reads
    // "11:00 PM - 12:00 AM" with AM and PM as markers.
    if (startMarker == endMarker)
        return clock(h) + QStringLiteral(" - ") + clock(next) + QLatin1Char(' ') + startMarker;
    return clock(h) + QLatin1Char(' ') + startMarker + QStringLiteral(" - ") + clock(next) + QLatin1Char(' ') + endMarker;
}

std::optional<SalesByHourBucket> SalesByHour::peakByNetSales(const QList<SalesByHourBucket> &buckets)
{
    std::optional<SalesByHourBucket> peak;
    for (const SalesByHourBucket &b : buckets) {
        // Written as a negation so that a net value that is not a number is passed over as well.
        if (!(b.netSales() > 0.005))
            continue;
        if (!peak || b.netSales() - peak->netSales() > 0.005)
            peak = b;
    }
    return peak;
}

std::optional<SalesByHourBucket> SalesByHour::peakByInvoices(const QList<SalesByHourBucket> &buckets)
{
    std::optional<SalesByHourBucket> peak;
    for (const SalesByHourBucket &b : buckets) {
        if (b.invoiceCount < 1)
            continue;
        if (!peak || b.invoiceCount > peak->invoiceCount)
            peak = b;
    }
    return peak;
}
