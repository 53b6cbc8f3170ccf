#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// One entry of the watched shortage list with its derived columns.
struct ShortageItemModel {
    QString id;
    QString productId;
    QString productName;
    std::optional<double> quantity; // none when not given (never 0 or negative)
    std::optional<QString> note;
    std::optional<QString> creatorName;
    std::optional<QString> barCode;
    std::optional<QDateTime> createdAt;
    std::optional<double> currentQuantity; // none only when the row has no such column
    std::optional<double> reorderLimit;
    int purchaseOrderCount = 0;

    // Throws std::invalid_argument when the quantity is a text that is not a number.
    static ShortageItemModel fromRow(const QVariantMap &row);

    bool operator==(const ShortageItemModel &) const = default;
};
