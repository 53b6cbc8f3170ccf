/*
 * Builds storage records and per-storage stock lines from database rows, one column at a time.
 * Both readers go through the storage_row helpers, so the two flags follow one truth rule in
 * either type. A flag that holds something other than a number ends the read with an exception,
 * whereas a null quantity or a blank expiry only leaves a default.
 */
#include "models/organization_storages/organization_storage_model.h"

#include "core/utils/row_values.h"

#include <cmath>
#include <stdexcept>

namespace storage_row {

bool flag(const QVariant &value, const char *column)
{
    if (RowValues::isNull(value))
        return false;
    // The type is tested before the value counts, because QVariant turns unsuitable content into 0
    // without complaint, and that would pass for a plain false.
    const bool ok = RowValues::isNumber(value);
    const double number = ok ? value.toDouble() : 0;
    if (!ok)
        throw std::invalid_argument(std::string("type '") + value.typeName() + "' is not a subtype of type 'num' (" +
                                    column + ")");
    // The fraction is dropped before comparing: 1.7 is on, while 0.9, 2 and -1 are off.
    return static_cast<qint64>(std::trunc(number)) == 1;
}

std::optional<QString> optionalText(const QVariant &value) { return RowValues::toOptionalText(value); }

} // namespace storage_row

OrganizationStorageModel OrganizationStorageModel::fromMap(const QVariantMap &row)
{
    OrganizationStorageModel m;
    m.id = RowValues::toText(row.value(QStringLiteral("id")));
    m.name = RowValues::toText(row.value(QStringLiteral("name")));
    m.code = storage_row::optionalText(row.value(QStringLiteral("code")));
    m.type = storage_row::optionalText(row.value(QStringLiteral("type")));
    m.address = storage_row::optionalText(row.value(QStringLiteral("address")));
    m.notes = storage_row::optionalText(row.value(QStringLiteral("notes")));
    m.isMain = storage_row::flag(row.value(QStringLiteral("is_main")), "is_main");
    m.isActive = storage_row::flag(row.value(QStringLiteral("is_active")), "is_active");
    return m;
}

StorageStockRow StorageStockRow::fromMap(const QVariantMap &row)
{
    StorageStockRow r;
    r.storageId = RowValues::toText(row.value(QStringLiteral("id")));
    r.storageName = RowValues::toText(row.value(QStringLiteral("name")));
    r.code = storage_row::optionalText(row.value(QStringLiteral("code")));
    r.type = storage_row::optionalText(row.value(QStringLiteral("type")));
    r.isMain = storage_row::flag(row.value(QStringLiteral("is_main")), "is_main");
    r.isActive = storage_row::flag(row.value(QStringLiteral("is_active")), "is_active");
    const QVariant qty = row.value(QStringLiteral("qty"));
    r.qty = RowValues::isNull(qty) ? 0.0 : qty.toDouble();
    // Trimmed first, so that an expiry of blanks leaves nearestExpiry unset instead of reaching
    // the date parser.
    const QString expiry = RowValues::toText(row.value(QStringLiteral("nearest_expiry"))).trimmed();
    if (!expiry.isEmpty())
        r.nearestExpiry = RowValues::parseIsoLocal(QStringView(expiry));
    return r;
}
