/*
 * Packs refused expiry lines into a general Failure and unpacks them again, each line travelling
 * as a map. The three map keys are the contract between toFailure and from, so a key changed in
 * one must change in the other.
 */
#include "models/stocktaking/invalid_expiry_lines_failure.h"

#include <QVariantMap>

Failure InvalidExpiryLinesFailure::toFailure() const
{
    Failure failure(Failure::Kind::InvalidExpiryLines, message);
    for (const InvalidExpiryLine &line : lines)
        failure.items << QVariantMap{{QStringLiteral("id"), line.id},
                                     {QStringLiteral("product_name"), line.productName},
                                     {QStringLiteral("expire_date"), line.expireDate}};
    return failure;
}

std::optional<InvalidExpiryLinesFailure> InvalidExpiryLinesFailure::from(const Failure &failure)
{
    if (failure.kind() != Failure::Kind::InvalidExpiryLines)
        return std::nullopt;
    InvalidExpiryLinesFailure result{failure.message(), {}};
    for (const QVariant &item : failure.items) {
        const QVariantMap m = item.toMap();
        // A key missing from the item gives an empty text and not an error, so the line is still
        // listed.
        result.lines << InvalidExpiryLine{m.value(QStringLiteral("id")).toString(),
                                          m.value(QStringLiteral("product_name")).toString(),
                                          m.value(QStringLiteral("expire_date")).toString()};
    }
    return result;
}
