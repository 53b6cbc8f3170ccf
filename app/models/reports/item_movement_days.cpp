/*
 * Gathers stock movements into one entry per local calendar day. Single records, grid rows and
 * ready-made day lists all end in one placing step, which adds to the day's entry or appends a new
 * one. A large grid is split into parts that are gathered in parallel and joined in row order, so
 * days stay in the order they are first met.
 */
#include "models/reports/item_movement_days.h"

#include "core/utils/local_day_offsets.h"
#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

ItemMovementDays::ItemMovementDays() : local_(std::make_unique<LocalDateTimes>()), offsets_(std::make_unique<LocalDayOffsets>())
{
}

ItemMovementDays::~ItemMovementDays() = default;

// dayAt_ holds each day's position in days_, so entries are appended here and never reordered;
// otherwise a stored position would lead to another day's sums.
void ItemMovementDays::place(qint64 day, double outgoing, double incoming, qint64 movements)
{
    const auto found = dayAt_.constFind(day);
    if (found == dayAt_.constEnd()) {
        dayAt_.insert(day, days_.size());
        // Adding to 0.0 turns a negative zero into plain zero, just as a sum started from zero
        // would.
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

// "2024-03-05T14:07:09.250" passes: 23 characters, T at index 10, the point at 19. A text with a
// zone is refused because its local day can differ from the written one.
std::optional<qint64> ItemMovementDays::plainDay(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    // The stored form alone, which the record reads as this local date and time.
    if (text.size() != 23 || text.at(10) != u'T' || text.at(19) != u'.')
        return std::nullopt;
    const std::optional<RowValues::IsoParts> parts = RowValues::parseIsoParts(text);
    if (!parts || parts->hasZone)
        return std::nullopt;
    const QDate date(parts->year, parts->month, parts->day);
    if (!date.isValid() || !QTime::isValid(parts->hour, parts->minute, parts->second, parts->msec) || !offsets_->of(date))
        return std::nullopt;
    return date.toJulianDay();
}

void ItemMovementDays::addGridRow(const GridRow &row)
{
    // Only the exact texts "in" and "out" take the short way; "IN", for instance, goes through the
    // record, which lower-cases it first.
    const QVariant type = row.value(QStringLiteral("type"));
    const bool in = type.metaType().id() == QMetaType::QString && type.toString() == u"in";
    const bool out = !in && type.metaType().id() == QMetaType::QString && type.toString() == u"out";
    // A stored local time of a plain type is placed without making its record; any other row as its
    // record reads it.
    if (in || out)
        if (const std::optional<qint64> day = plainDay(row.value(QStringLiteral("created_at")))) {
            const double quantity = ModelUtils::parseDouble(row.value(QStringLiteral("quantity")));
            place(*day, out ? quantity : 0, in ? quantity : 0, 1);
            return;
        }
    add(ItemMovementReportModel::fromGridRow(row, *local_));
}

std::vector<ItemMovementDayQuantity> ItemMovementDays::ofGrid(const syncdb::RowGrid &rows)
{
    constexpr qsizetype kRowsPerPart = 65536;
    std::vector<std::pair<qsizetype, qsizetype>> parts;
    for (qsizetype r = 0; r < rows.rowCount(); r += kRowsPerPart)
        parts.emplace_back(r, std::min(rows.rowCount(), r + kRowsPerPart));
    const GridColumns columns(rows);
    // Each call makes its own gatherer, so workers share no days and no time readers, only the
    // grid and its columns.
    const auto gather = [&rows, &columns](std::pair<qsizetype, qsizetype> part) {
        ItemMovementDays days;
        for (qsizetype r = part.first; r < part.second; ++r)
            days.addGridRow(GridRow{&columns, r});
        return days.take();
    };
    if (parts.size() <= 1)
        return parts.empty() ? std::vector<ItemMovementDayQuantity>{} : gather(parts.front());
    // The results come back in the order of the parts, whichever worker ends first: 150000 rows
    // give parts starting at 0, 65536 and 131072.
    const QList<std::vector<ItemMovementDayQuantity>> gathered = QtConcurrent::blockingMapped<QList<std::vector<ItemMovementDayQuantity>>>(parts, gather);
    ItemMovementDays joined;
    for (const std::vector<ItemMovementDayQuantity> &part : gathered)
        joined.addDays(part);
    return joined.take();
}
