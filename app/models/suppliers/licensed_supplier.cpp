#include "models/suppliers/licensed_supplier.h"

namespace {
std::optional<QString> text(const QVariantMap &row, const char *key)
{
    const QVariant v = row.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}
} // namespace

bool LicensedSupplier::_toBool(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString t = value.toString().trimmed().toLower();
        if (t == QLatin1String("false") || t == QLatin1String("0"))
            return false;
        return true;
    }
    default:
        return true;
    }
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
