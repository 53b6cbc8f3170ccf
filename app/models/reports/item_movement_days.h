#pragma once

#include "core/utils/grid_row.h"
#include "models/reports/item_movement_report_models.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

class LocalDateTimes;
class LocalDayOffsets;

// The movements of one local calendar day (its Julian day number) as the movements chart places
// them: their outgoing and incoming quantities and how many they are.
struct ItemMovementDayQuantity {
    qint64 day = 0;
    double outgoing = 0;
    double incoming = 0;
    qint64 movements = 0;
    bool operator==(const ItemMovementDayQuantity &) const = default;
};

// The days of movements taken in turn: one per local calendar day, in the order the days are first
// met, each day's quantities summed in the movements' order. A movement without a readable time is
// placed on today, as its record reads it.
class ItemMovementDays {
public:
    ItemMovementDays();
    ~ItemMovementDays();
    ItemMovementDays(const ItemMovementDays &) = delete;
    ItemMovementDays &operator=(const ItemMovementDays &) = delete;

    void add(const ItemMovementReportModel &movement);
    // A grid row with the movement's created_at, type and quantity (read as its record reads them).
    void addGridRow(const GridRow &row);
    // The days of another gatherer's movements, as if they were added after these.
    void addDays(const std::vector<ItemMovementDayQuantity> &days);
    std::vector<ItemMovementDayQuantity> take() { return std::move(days_); }

    // The days of every row of a grid, gathered a part of the rows per worker and joined in order.
    static std::vector<ItemMovementDayQuantity> ofGrid(const syncdb::RowGrid &rows);

private:
    void place(qint64 day, double outgoing, double incoming, qint64 movements);
    // The local day of a stored local time ("yyyy-MM-ddTHH:mm:ss.zzz") on a day without a clock
    // change, read by arithmetic alone; none for any other text.
    std::optional<qint64> plainDay(const QVariant &value);

    std::vector<ItemMovementDayQuantity> days_;
    QHash<qint64, size_t> dayAt_;
    std::unique_ptr<LocalDateTimes> local_;
    std::unique_ptr<LocalDayOffsets> offsets_;
};
