#pragma once

#include "models/products/equivalent_product.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <optional>

// The other catalogue products with exactly the same set of active ingredients as a product: exact
// equivalents (same strengths, units and dosage form) and alternatives, with the selected
// pharmacy's price, stock and a badge on the one whose stock expires first within 30 days. Holds no
// state; database errors reach the caller.
class EquivalenceService {
public:
    static constexpr int kBadgeDays = 30;

    QCoro::Task<EquivalenceResult> getEquivalents(QString productId);

    // A decimal strength with exactly two decimals ("500" and "500.0" give "500.00"); any other text
    // trimmed and unchanged; the empty text for none.
    static QString normStrength(const std::optional<QString> &strength);
    static QString baseKey(const QSet<QString> &ingredientIds);
    static QString fullKey(const QSet<QString> &triples, const QString &dosageFormId);
    // At most one product of the list, the in-stock one expiring first, gets nearestExpiry when its
    // expiry is 30 whole days away or less.
    static void assignBadges(QList<EquivalentProduct> &products);
};
