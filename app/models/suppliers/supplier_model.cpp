/*
 * Turns one supplier row into a SupplierModel and throws at the first column that breaks its rule.
 * The strict readers text, real and isoRequired end in malformed, which names the column, while
 * lenientDate and textForm leave the field unset instead. Some columns are read only to be
 * checked, so a bad value there still rejects the row.
 */
#include "models/suppliers/supplier_model.h"

#include "core/utils/row_values.h"

#include <stdexcept>

namespace {

// Being noreturn, it makes each check before it a guard: isoRequired dereferences its optionals
// only when they are set.
[[noreturn]] void malformed(const QString &column, const QString &why)
{
    throw std::invalid_argument((QStringLiteral("supplier column ") + column + QStringLiteral(" ") + why).toStdString());
}

std::optional<QString> text(const QVariantMap &row, const QString &column)
{
    const QVariant value = row.value(column);
    if (RowValues::isNull(value))
        return std::nullopt;
    // Nothing is converted: the number 123 in a text column throws instead of becoming "123".
    if (value.typeId() != QMetaType::QString)
        malformed(column, QStringLiteral("is not a text"));
    return value.toString();
}

double real(const QVariantMap &row, const QString &column)
{
    const QVariant value = row.value(column);
    // Null and absent become 0, so afterwards they cannot be told from a stored 0.
    if (RowValues::isNull(value))
        return 0;
    if (!RowValues::isNumber(value))
        malformed(column, QStringLiteral("is not a number"));
    return value.toDouble();
}

QDateTime isoRequired(const QVariantMap &row, const QString &column)
{
    const std::optional<QString> value = text(row, column);
    if (!value)
        malformed(column, QStringLiteral("is missing"));
    const std::optional<QDateTime> parsed = RowValues::parseIsoLocal(QStringView(*value));
    if (!parsed)
        malformed(column, QStringLiteral("is not an ISO-8601 date-time"));
    return *parsed;
}

std::optional<QDateTime> lenientDate(const QVariantMap &row, const QString &column)
{
    // The view points into a temporary text, which lives until the end of this full expression,
    // long enough for the parse.
    return RowValues::parseIsoLocal(QStringView(RowValues::toText(row.value(column))));
}

std::optional<QString> textForm(const QVariantMap &row, const QString &column)
{
    return RowValues::toOptionalText(row.value(column));
}

} // namespace

SupplierModel SupplierModel::fromMap(const QVariantMap &row)
{
    SupplierModel m;
    m.id = text(row, QStringLiteral("id"));
    m.organizationId = row.value(QStringLiteral("organization_id"));
    m.phoneNum1 = text(row, QStringLiteral("phone_num_1"));
    m.phoneNum2 = text(row, QStringLiteral("phone_num_2"));
    m.maxBalanceLimit = real(row, QStringLiteral("max_balance_limit"));
    m.taxNumber = text(row, QStringLiteral("tax_number"));
    m.commercialType = text(row, QStringLiteral("commercial_type"));
    m.supplyField = text(row, QStringLiteral("supply_field"));
    // An empty supplier_address still counts as set and wins. The plain address is then not read,
    // so its type is not checked either.
    const std::optional<QString> own = text(row, QStringLiteral("supplier_address"));
    m.address = own ? own : text(row, QStringLiteral("address"));
    m.lat = textForm(row, QStringLiteral("lat"));
    m.lng = textForm(row, QStringLiteral("lng"));
    m.lastTransactionAt = lenientDate(row, QStringLiteral("last_transaction_at"));
    m.lastPaymentAt = lenientDate(row, QStringLiteral("last_payment_at"));
    m.lastPaymentAmount = real(row, QStringLiteral("last_payment_amount"));
    m.createdAt = isoRequired(row, QStringLiteral("created_at"));
    // The results of this call and the next are dropped; they are made for their exceptions alone.
    isoRequired(row, QStringLiteral("updated_at"));
    text(row, QStringLiteral("deleted_at"));
    // Null passes, but a boolean or the text "1" is refused.
    const QVariant synced = row.value(QStringLiteral("is_synced"));
    if (!RowValues::isNull(synced) && synced.typeId() != QMetaType::LongLong && synced.typeId() != QMetaType::Int)
        malformed(QStringLiteral("is_synced"), QStringLiteral("is not an integer"));
    return m;
}
