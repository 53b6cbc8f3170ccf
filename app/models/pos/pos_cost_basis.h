#pragma once

#include "models/pos/cart_row.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The cost basis of the point of sale ("fifo": the next pack to leave stock; "average": the shelf
// average) and the rules that turn a product's costs into the texts of the cost fields.
class PosCostBasis {
public:
    PosCostBasis() = delete;

    static inline const QString kSettingKey = QStringLiteral("pos_cost_basis");
    static inline const QString kFifo = QStringLiteral("fifo");
    static inline const QString kAverage = QStringLiteral("average");

    // The stored basis; "fifo" for a missing or unknown value.
    static QString read();
    // Stores the basis; anything but "fifo" and "average" is stored as "fifo".
    static void write(const QString &basis);

    static bool isValid(const QString &text);
    static QString other(const QString &basis);
    static std::optional<double> activeQuote(const QString &basis, std::optional<double> fifoQuote,
                                             std::optional<double> averageQuote);
    static std::optional<double> displayCost(std::optional<double> activeCost, std::optional<double> avgCostPrice,
                                             std::optional<double> costPrice, std::optional<double> lastPurchaseCost);
    static QString writtenCostText(std::optional<double> lastKnownCost, std::optional<double> preferredCost);
    static QString lastPurchaseText(std::optional<double> costPrice, std::optional<double> lastPurchaseCost);
    static std::optional<QString> lastPurchaseFallback(std::optional<double> cost);
    static QString lastPurchaseDisplay(std::optional<double> costPrice, std::optional<double> lastPurchaseCost,
                                       const std::optional<QString> &fallback, const QString &current);
    static QString writtenLastPurchaseText(std::optional<double> costPrice, std::optional<double> lastPurchaseCost);
    static bool noCostRecorded(const QString &averageCostText, const QString &lastPurchaseText);
    // Resold lines take the FIFO quote of their product row (by the row id cell) where they carry no
    // basis yet: the average cost cell gets the quote and the basis cell "fifo" (a missing cell is
    // not added). Rows change in place; true when one did.
    static bool applyPrefilledQuotes(const QHash<QString, double> &quotes, QList<CartRow> &rows);
    // The label of the cost field in the active language.
    static QString labelFor(const QString &basis);
};
