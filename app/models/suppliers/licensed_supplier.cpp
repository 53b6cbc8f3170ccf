/*
 * Reads a supplier row in which an absent or null text column becomes nullopt, a missing id
 * becomes an empty string and a missing licence flag counts as true.
 */
#include "models/suppliers/licensed_supplier.h"

#include "core/utils/row_values.h"

namespace {
std::optional<QString> text(const QVariantMap &row, const char *key)
{
    const QVariant v = row.value(QString::fromLatin1(key));
    // Only absent and null give nullopt; an empty string stays a set value, untrimmed.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}
} // namespace

bool LicensedSupplier::_toBool(const QVariant &value)
{
    // A supplier is taken as licensed unless the field plainly says otherwise.
    return RowValues::toFlag(value, true, RowValues::FlagTexts::unlessZeroOrFalse);
}

LicensedSupplier LicensedSupplier::fromJson(const QVariantMap &row)
{
    LicensedSupplier s;
    s.id = text(row, "id").value_or(QString());
    s.name = text(row, "name");
    s.email = text(row, "email");
    s.phone = text(row, "phone");
    s.idNumber = text(row, "id_number");
    s.address = text(row, "address");
    s.isLicensedSupplier = _toBool(row.value(QStringLiteral("is_licensed_supplier")));
    return s;
}
