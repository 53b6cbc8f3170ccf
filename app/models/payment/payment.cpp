#include "models/payment/payment.h"

#include "core/utils/clock.h"
#include "core/utils/row_values.h"

#include <stdexcept>

namespace {

std::optional<QString> text(const QVariantMap &row, const QString &column)
{
    return RowValues::toOptionalText(row.value(column));
}

[[noreturn]] void reject(const QString &message)
{
    throw std::invalid_argument(message.toStdString());
}

std::optional<double> number(const QVariantMap &row, const QString &column)
{
    const QVariant value = row.value(column);
    if (RowValues::isNull(value))
        return std::nullopt;
    if (!RowValues::isNumber(value) || value.typeId() == QMetaType::Bool)
        reject(QStringLiteral("%1 is not a number: %2").arg(column, value.toString()));
    return value.toDouble();
}

std::optional<QDateTime> dateTime(const QVariantMap &row, const QString &column)
{
    const QVariant value = row.value(column);
    if (RowValues::isNull(value))
        return std::nullopt;
    std::optional<QDateTime> parsed = RowValues::parseIsoLocalValue(value);
    if (!parsed)
        reject(QStringLiteral("Invalid date format for %1: %2").arg(column, value.toString()));
    return parsed;
}

void checkDate(const QVariantMap &row, const QString &column)
{
    const QVariant value = row.value(column);
    if (RowValues::isNull(value))
        return;
    const QString text = RowValues::toText(value);
    const std::optional<RowValues::IsoParts> p = RowValues::parseIsoParts(text);
    if (!p || !QDate::isValid(p->year, p->month, p->day) || !QTime::isValid(p->hour, p->minute, p->second, p->msec))
        reject(QStringLiteral("Invalid date format for %1: %2").arg(column, text));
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
    p.amount = number(row, QStringLiteral("amount")).value_or(0);
    p.bankCheckData = text(row, QStringLiteral("bank_check_data"));
    p.bankTransferData = text(row, QStringLiteral("bank_transfer_data"));
    p.cashData = text(row, QStringLiteral("cash_data"));
    p.bondNumber = text(row, QStringLiteral("bond_number"));
    std::optional<QDateTime> created = dateTime(row, QStringLiteral("created_at"));
    p.createdAt = created ? *created : Clock::now();
    p.customerId = text(row, QStringLiteral("customer_id"));
    p.direction = text(row, QStringLiteral("direction"));
    p.discount = number(row, QStringLiteral("discount"));
    p.employeeId = text(row, QStringLiteral("employee_id"));
    p.image = text(row, QStringLiteral("image"));
    p.notes = text(row, QStringLiteral("notes"));
    p.orderId = text(row, QStringLiteral("order_id"));
    p.orderRequestId = text(row, QStringLiteral("order_request_id"));
    p.organizationId = text(row, QStringLiteral("organization_id"));
    p.parentId = text(row, QStringLiteral("parent_id"));
    p.paymentType = text(row, QStringLiteral("payment_type")).value_or(QString());
    p.supplierId = text(row, QStringLiteral("supplier_id"));
    // Checked, not kept: the form alone, without resolving the local time.
    checkDate(row, QStringLiteral("updated_at"));
    checkDate(row, QStringLiteral("deleted_at"));
    const auto synced = row.constFind(QStringLiteral("is_synced"));
    if (synced != row.constEnd() && !RowValues::isNull(*synced) && !isInteger(*synced))
        reject(QStringLiteral("is_synced is not an integer: %1").arg(synced->toString()));
    return p;
}
