#include "models/reports/item_movement_days.h"

#include "core/utils/local_day_offsets.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

ItemMovementDays::ItemMovementDays() : local_(std::make_unique<LocalDateTimes>())
{
}

ItemMovementDays::~ItemMovementDays() = default;

void ItemMovementDays::place(qint64 day, double outgoing, double incoming, qint64 movements)
{
    const auto found = dayAt_.constFind(day);
    if (found == dayAt_.constEnd()) {
        dayAt_.insert(day, days_.size());
        days_.push_back({day, 0.0 + outgoing, 0.0 + incoming, movements});
        return;
    }
    ItemMovementDayQuantity &d = days_[*found];
    d.outgoing += outgoing;
    d.incoming += incoming;
    d.movements += movements;
}

void ItemMovementDays::add(const ItemMovementReportModel &movement)
{
    place(local_->localDate(movement.createdAt).toJulianDay(), movement.outgoingQuantity, movement.incomingQuantity, 1);
}

void ItemMovementDays::addDays(const std::vector<ItemMovementDayQuantity> &days)
{
    for (const ItemMovementDayQuantity &d : days)
        place(d.day, d.outgoing, d.incoming, d.movements);
}

void ItemMovementDays::addGridRow(const GridRow &row)
{
    // A row of movements read together stands for as many movements of its time, type and quantity.
    const QVariant count = row.value(QStringLiteral("movements"));
    const qint64 movements = count.isNull() ? 1 : count.toLongLong();
    const ItemMovementReportModel movement = ItemMovementReportModel::fromGridRow(row, *local_);
    const qint64 day = local_->localDate(movement.createdAt).toJulianDay();
    for (qint64 k = 0; k < movements; ++k)
        place(day, movement.outgoingQuantity, movement.incomingQuantity, 1);
}

std::vector<ItemMovementDayQuantity> ItemMovementDays::ofGrid(const syncdb::RowGrid &rows)
{
    constexpr qsizetype kRowsPerPart = 65536;
    std::vector<std::pair<qsizetype, qsizetype>> parts;
    for (qsizetype r = 0; r < rows.rowCount(); r += kRowsPerPart)
        parts.emplace_back(r, std::min(rows.rowCount(), r + kRowsPerPart));
    const GridColumns columns(rows);
    const auto gather = [&rows, &columns](std::pair<qsizetype, qsizetype> part) {
        ItemMovementDays days;
        for (qsizetype r = part.first; r < part.second; ++r)
            days.addGridRow(GridRow{&columns, r});
        return days.take();
    };
    if (parts.size() <= 1)
        return parts.empty() ? std::vector<ItemMovementDayQuantity>{} : gather(parts.front());
    const QList<std::vector<ItemMovementDayQuantity>> gathered = QtConcurrent::blockingMapped<QList<std::vector<ItemMovementDayQuantity>>>(parts, gather);
    ItemMovementDays joined;
    for (const std::vector<ItemMovementDayQuantity> &part : gathered)
        joined.addDays(part);
    return joined.take();
}
