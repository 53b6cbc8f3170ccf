/*
 * Reads a cost layer together with the facts that explain it: its origin, its document and any
 * later correction of its cost. fromRow cleans the text columns with blankToNone, then passes the
 * results to classify, which picks the source. The on-hand and returned shares are not set here;
 * they stay 0 until withAllocation makes a copy that has them.
 */
#include "models/organization_products/cost_layer_provenance.h"

#include "core/utils/row_values.h"

#include <QRegularExpression>

#include <cmath>

std::optional<QString> CostLayerProvenance::blankToNone(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return text;
}

CostLayerSource CostLayerProvenance::classify(const QString &groupKind, const std::optional<QString> &chainTransferId,
                                              const std::optional<QString> &description)
{
    // Compiled once and reused for later rows. The pattern has no anchors, so an identifier
    // anywhere in the description matches.
    static const QRegularExpression identifier(QStringLiteral(
        "[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
    // The group kind decides before anything else; the transfer id and description matter only for
    // "ledger" layers.
    if (groupKind == QLatin1String("return"))
        return CostLayerSource::supplierReturn;
    if (groupKind == QLatin1String("stocktaking"))
        return CostLayerSource::stocktaking;
    if (groupKind != QLatin1String("ledger"))
        return CostLayerSource::other;
    if (chainTransferId)
        return CostLayerSource::chainTransfer;
    // This prefix is tested before the identifier, since an approval text that also contains one
    // would otherwise count as a customer return. The test is case-sensitive.
    const QString text = description.value_or(QString());
    if (text.startsWith(QLatin1String("Stocktaking approval")))
        return CostLayerSource::stocktaking;
    if (identifier.match(text).hasMatch())
        return CostLayerSource::customerReturn;
    return CostLayerSource::purchase;
}

CostLayerProvenance CostLayerProvenance::fromRow(const QVariantMap &row, const QString &orgProductId)
{
    CostLayerProvenance p;
    p.layer = CostLayer::fromRow(row);
    p.orgProductId = orgProductId;
    p.description = blankToNone(row.value(QStringLiteral("descr")));
    p.docTitle = blankToNone(row.value(QStringLiteral("doc_title")));
    p.expireDate = blankToNone(row.value(QStringLiteral("expire_date")));
    p.restatedAt = blankToNone(row.value(QStringLiteral("restated_at")));
    const QVariant kind = row.value(QStringLiteral("group_kind"));
    p.groupKind = RowValues::isNull(kind) ? QStringLiteral("ledger") : kind.toString();
    p.groupKey = RowValues::toText(row.value(QStringLiteral("group_key")));
    const QVariant from = row.value(QStringLiteral("restated_from"));
    if (RowValues::isNull(from)) {
        p.restatedFrom = std::nullopt;
    } else if (RowValues::isNumber(from)) {
        p.restatedFrom = from.toDouble();
    } else {
        // Text that is not a number gives none and not 0, because wasRestated would compare a 0
        // with the unit cost as a real former price.
        bool ok = false;
        const double v = from.toString().trimmed().toDouble(&ok);
        p.restatedFrom = ok ? std::optional<double>(v) : std::nullopt;
    }
    // Must follow the assignments of groupKind and description, which it reads.
    p.source = classify(p.groupKind, blankToNone(row.value(QStringLiteral("chain_transfer_id"))), p.description);
    return p;
}

bool CostLayerProvenance::wasRestated() const
{
    if (!restatedAt || restatedAt->isEmpty())
        return false;
    const std::optional<double> unit = layer.unitCost();
    // With a correction stamp but no pair of costs to compare, the stamp alone is believed.
    if (!restatedFrom || !unit)
        return true;
    // Differences of up to half a cent are treated as rounding: 10.00 against 10.004 is not a
    // restatement, 10.00 against 10.01 is.
    return std::fabs(*restatedFrom - *unit) > 0.005;
}
