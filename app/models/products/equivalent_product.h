#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

enum class EquivalenceBadge { nearestExpiry };
QString toString(EquivalenceBadge badge); // "EquivalenceBadge.nearestExpiry"

// A catalogue product with the same active ingredients as another, with this pharmacy's price,
// stock and earliest in-stock expiry.
struct EquivalentProduct {
    QString productId;
    QString productName;
    std::optional<double> sellPrice;
    double onHand = 0;
    std::optional<QDateTime> earliestExpiry;
    QSet<EquivalenceBadge> badges;

    // From the values of product_id, product_name, sell_price, on_hand, earliest_expiry (ISO-8601,
    // local time when it carries no zone; absent when empty or unparsable).
    static EquivalentProduct fromValues(const QVariant &productId, const QVariant &productName, const QVariant &sellPrice,
                                        const QVariant &onHand, const QVariant &earliestExpiry);
};

// Exact equivalents (same ingredients, strengths, units and dosage form) and alternatives (same
// ingredients, something else differs).
struct EquivalenceResult {
    QList<EquivalentProduct> exact;
    QList<EquivalentProduct> alternatives;
    bool isEmpty() const { return exact.isEmpty() && alternatives.isEmpty(); }
    static const EquivalenceResult &empty()
    {
        static const EquivalenceResult none;
        return none;
    }
};
