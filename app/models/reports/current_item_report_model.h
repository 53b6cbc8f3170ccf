#pragma once

#include "core/utils/grid_row.h"
#include "core/utils/local_day_offsets.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The current state of one product record: catalogue data, stock on hand, costs and prices, reorder
// limit, expiry, category, dosage form and active ingredients.
struct CurrentItemReportModel {
    QString name;
    QString description;
    qint64 productStripsCount = 0;
    qint64 productPillsCount = 0;
    std::optional<QString> categoryName;
    std::optional<QString> dosageForm;
    std::optional<QString> activeIngredientName;
    double sellPrice = 0;
    double quantity = 0;
    double costPrice = 0;        // valuation cost: average cost, else the cost price
    double displayCostPrice = 0; // the cost cell: the first positive of average, plain and last purchase cost
    qint64 reorderLimit = 0;
    std::optional<QDateTime> expireDate;
    std::optional<QString> qrCode;
    std::optional<QString> barCode;
    std::optional<QString> manufacturerCompany;

    // The worth of the stock on hand at the valuation cost: a record at or below zero holds no
    // stock and is worth nothing, so that no total of records falls below the total of a part of them.
    double stockValue() const { return quantity > 0 ? quantity * costPrice : 0.0; }

    static CurrentItemReportModel fromMap(const QVariantMap &row);
    // The same from a row of a grid read.
    static CurrentItemReportModel fromGridRow(const GridRow &row);
    // The same with the expiry's local time through `times` (a day's offset from UTC worked out once
    // for all the rows of a read).
    static CurrentItemReportModel fromGridRow(const GridRow &row, LocalDateTimes &times);

    // Two records are the same product when name, QR code and bar code agree.
    bool operator==(const CurrentItemReportModel &o) const
    {
        return name == o.name && qrCode == o.qrCode && barCode == o.barCode;
    }
};

size_t qHash(const CurrentItemReportModel &m, size_t seed = 0);

// The stock-level chips of the item reports, on the quantity q and the reorder limit L of a record.
enum class StockLevelFilter { negative, zero, reorderLimit, available };

namespace StockLevels {
// negative: q < 0; zero: q = 0; reorderLimit: 0 < q ≤ L; available: q > L. A q that is not a number
// matches none.
bool matches(StockLevelFilter filter, double quantity, double reorderLimit);
// Whether the quantity matches at least one of the chosen filters (an empty choice matches all).
bool matchesAny(const QList<StockLevelFilter> &chosen, double quantity, double reorderLimit);
} // namespace StockLevels
