#include "models/reports/item_movement_days.h"

#include "core/utils/local_day_offsets.h"

ItemMovementDays::ItemMovementDays() : local_(std::make_unique<LocalDateTimes>())
{
}

ItemMovementDays::~ItemMovementDays() = default;

void ItemMovementDays::add(const ItemMovementReportModel &movement)
{
    const qint64 day = local_->localDate(movement.createdAt).toJulianDay();
    const auto found = dayAt_.constFind(day);
    if (found == dayAt_.constEnd()) {
        dayAt_.insert(day, days_.size());
        days_.push_back({day, 0.0 + movement.outgoingQuantity, 0.0 + movement.incomingQuantity, 1});
        return;
    }
    ItemMovementDayQuantity &d = days_[*found];
    d.outgoing += movement.outgoingQuantity;
    d.incoming += movement.incomingQuantity;
    ++d.movements;
}

void ItemMovementDays::addGridRow(const GridRow &row)
{
    add(ItemMovementReportModel::fromGridRow(row, *local_));
}
