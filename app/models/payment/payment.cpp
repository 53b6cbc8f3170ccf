#include "models/payment/payment.h"

#include "core/utils/clock.h"
#include "core/utils/row_values.h"

#include <stdexcept>

namespace {

std::optional<QString> text(const QVariantMap &row, const char *column)
{
    return RowValues::toOptionalText(row.value(QLatin1String(column)));
}

[[noreturn]] void reject(const QString &message)
{
    throw std::invalid_argument(message.toStdString());
}

std::optional<double> number(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    if (RowValues::isNull(value))
        return std::nullopt;
    if (!RowValues::isNumber(value) || value.typeId() == QMetaType::Bool)
        reject(QStringLiteral("%1 is not a number: %2").arg(QLatin1String(column), value.toString()));
    return value.toDouble();
}

std::optional<QDateTime> dateTime(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    if (RowValues::isNull(value))
        return std::nullopt;
    std::optional<QDateTime> parsed = RowValues::parseIsoLocalValue(value);
    if (!parsed)
        reject(QStringLiteral("Invalid date format for %1: %2").arg(QLatin1String(column), value.toString()));
    return parsed;
}

bool isInteger(const QVariant &value)
{
    const int type = value.typeId();
    return RowValues::isNumber(value) && type != QMetaType::Double && type != QMetaType::Float &&
        type != QMetaType::Bool;
}

} // namespace

Payment Payment::fromMap(const QVariantMap &row)
{
    Payment p;
    p.id = RowValues::toText(row.value(QStringLiteral("id")));
    p.amount = number(row, "amount").value_or(0);
    p.bankCheckData = text(row, "bank_check_data");
    p.bankTransferData = text(row, "bank_transfer_data");
    p.cashData = text(row, "cash_data");
    p.bondNumber = text(row, "bond_number");
    p.createdAt = dateTime(row, "created_at").value_or(Clock::now());
    p.customerId = text(row, "customer_id");
    p.direction = text(row, "direction");
    p.discount = number(row, "discount");
    p.employeeId = text(row, "employee_id");
    p.image = text(row, "image");
    p.notes = text(row, "notes");
    p.orderId = text(row, "order_id");
    p.orderRequestId = text(row, "order_request_id");
    p.organizationId = text(row, "organization_id");
    p.parentId = text(row, "parent_id");
    p.paymentType = text(row, "payment_type").value_or(QString());
    p.supplierId = text(row, "supplier_id");
    // Checked, not kept.
    dateTime(row, "updated_at");
    dateTime(row, "deleted_at");
    const auto synced = row.constFind(QStringLiteral("is_synced"));
    if (synced != row.constEnd() && !RowValues::isNull(*synced) && !isInteger(*synced))
        reject(QStringLiteral("is_synced is not an integer: %1").arg(synced->toString()));
    return p;
}
