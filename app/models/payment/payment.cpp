/*
 * Reads a row of payments into a Payment and refuses rows whose columns hold the wrong kind of
 * value. One template serves both a plain row map and a grid row, so the two entry points apply
 * the same checks and defaults. They differ in how the created time is parsed: the grid path
 * passes a LocalDateTimes that is shared across rows, the map path parses each value on its own. A
 * rejected column throws, so no half-read payment gets out.
 */
#include "models/payment/payment.h"

#include "core/utils/clock.h"
#include "core/utils/grid_row.h"
#include "core/utils/local_day_offsets.h"
#include "core/utils/row_values.h"

#include <stdexcept>

namespace {

template <typename Row>
std::optional<QString> text(const Row &row, const QString &column)
{
    return RowValues::toOptionalText(row.value(column));
}

// Marked noreturn because the callers go on to use the value right after their check, relying on
// this to have left the function.
[[noreturn]] void reject(const QString &message)
{
    throw std::invalid_argument(message.toStdString());
}

// Null gives no value rather than 0, and the caller decides: amount turns it into 0, while
// discount stays unset.
template <typename Row>
std::optional<double> number(const Row &row, const QString &column)
{
    const QVariant value = row.value(column);
    if (RowValues::isNull(value))
        return std::nullopt;
    // Booleans are refused by name, since QVariant would otherwise convert true to an amount of 1.
    if (!RowValues::isNumber(value) || value.typeId() == QMetaType::Bool)
        reject(QStringLiteral("%1 is not a number: %2").arg(column, value.toString()));
    return value.toDouble();
}

// Through `times` when given (each day's offset from UTC worked out once for all the rows of a read).
template <typename Row>
std::optional<QDateTime> dateTime(const Row &row, const QString &column, LocalDateTimes *times)
{
    const QVariant value = row.value(column);
    if (RowValues::isNull(value))
        return std::nullopt;
    std::optional<QDateTime> parsed =
        times ? times->parse(QStringView(RowValues::toText(value))) : RowValues::parseIsoLocalValue(value);
    if (!parsed)
        reject(QStringLiteral("Invalid date format for %1: %2").arg(column, value.toString()));
    return parsed;
}

// Tests the parts by calendar and clock: a 30th of February or an hour of 25 is refused even if
// the text splits into parts. Null passes.
template <typename Row>
void checkDate(const Row &row, const QString &column)
{
    const QVariant value = row.value(column);
    if (RowValues::isNull(value))
        return;
    const QString text = RowValues::toText(value);
    const std::optional<RowValues::IsoParts> p = RowValues::parseIsoParts(text);
    if (!p || !QDate::isValid(p->year, p->month, p->day) || !QTime::isValid(p->hour, p->minute, p->second, p->msec))
        reject(QStringLiteral("Invalid date format for %1: %2").arg(column, text));
}

// Goes by the stored type, not the value: a double 1.0 is refused although it is whole, and so is
// true.
bool isInteger(const QVariant &value)
{
    const int type = value.typeId();
    return RowValues::isNumber(value) && type != QMetaType::Double && type != QMetaType::Float &&
        type != QMetaType::Bool;
}

// A row map or a grid's row: both read a cell by column name.
template <typename Row>
Payment readPayment(const Row &row, LocalDateTimes *times = nullptr)
{
    Payment p;
    p.id = RowValues::toText(row.value(QStringLiteral("id")));
    p.amount = number(row, QStringLiteral("amount")).value_or(0);
    p.bankCheckData = text(row, QStringLiteral("bank_check_data"));
    p.bankTransferData = text(row, QStringLiteral("bank_transfer_data"));
    p.cashData = text(row, QStringLiteral("cash_data"));
    p.bondNumber = text(row, QStringLiteral("bond_number"));
    // A missing created time takes the clock's current time, but one that is present and
    // unreadable throws inside dateTime.
    std::optional<QDateTime> created = dateTime(row, QStringLiteral("created_at"), times);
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
    // The column is optional, so its absence is accepted before the value is looked at; null is
    // accepted too. The value itself is not kept in the Payment.
    if (row.contains(QStringLiteral("is_synced"))) {
        const QVariant synced = row.value(QStringLiteral("is_synced"));
        if (!RowValues::isNull(synced) && !isInteger(synced))
            reject(QStringLiteral("is_synced is not an integer: %1").arg(synced.toString()));
    }
    return p;
}

} // namespace

Payment Payment::fromMap(const QVariantMap &row) { return readPayment(row); }

Payment Payment::fromGridRow(const GridRow &row, LocalDateTimes &times) { return readPayment(row, &times); }
