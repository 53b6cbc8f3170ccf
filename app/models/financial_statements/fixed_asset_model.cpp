/*
 * Reads one register row leniently: an unreadable amount or lifetime does not reject the asset.
 */
#include "models/financial_statements/fixed_asset_model.h"

#include "core/utils/row_values.h"

#include <cmath>

FixedAssetModel FixedAssetModel::fromMap(const QVariantMap &row)
{
    FixedAssetModel m;
    m.id = RowValues::toText(row.value(QStringLiteral("id")));
    m.name = RowValues::toText(row.value(QStringLiteral("name")));
    const double value = RowValues::toDouble(row.value(QStringLiteral("value")));
    // An infinite or NaN value would spoil every sum it enters, so it counts as 0.
    m.value = std::isfinite(value) ? value : 0.0;
    m.acquiredAt = RowValues::parseIsoLocalValue(row.value(QStringLiteral("acquired_at")));
    const QVariant life = row.value(QStringLiteral("useful_life_months"));
    if (!RowValues::isNull(life)) {
        if (life.typeId() == QMetaType::Int || life.typeId() == QMetaType::LongLong) {
            m.usefulLifeMonths = int(life.toLongLong());
        } else {
            // Other kinds go through text: " 60 " gives 60, while "5.5" is no whole number and
            // leaves the lifetime unset.
            bool ok = false;
            const int months = life.toString().trimmed().toInt(&ok);
            if (ok)
                m.usefulLifeMonths = months;
        }
    }
    m.notes = RowValues::toOptionalText(row.value(QStringLiteral("notes")));
    return m;
}
