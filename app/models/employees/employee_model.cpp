/*
 * Builds employee records, either new through create or from database rows through fromMap, and
 * pairs them with the person's account for the staff list. Both fromMap methods start from one
 * row; the joined one reads the employee from it and then picks the account columns into a
 * separate map for User::fromMap. Text columns stay optional text and dates are not parsed, but an
 * amount that is no number throws std::runtime_error and rejects the whole row.
 */
#include "models/employees/employee_model.h"

#include "core/utils/json_qt.h"
#include "core/utils/row_values.h"

#include <stdexcept>

namespace {

// A number column: integer or real, 0 when NULL; a text that is no number is a malformed row.
double numberOrZero(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    if (RowValues::isNull(value))
        return 0;
    if (RowValues::isNumber(value))
        return value.toDouble();
    // A text is trimmed first, so " 1500 " gives 1500; an empty text is not NULL and throws.
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw std::runtime_error(std::string(column) + " is not a number");
    return parsed;
}

std::optional<QString> textOf(const QVariantMap &row, const char *column)
{
    return RowValues::toOptionalText(row.value(QString::fromLatin1(column)));
}

} // namespace

std::optional<QStringList> EmployeeModel::_parsePermissions(const QVariant &value)
{
    // NULL stays nullopt, which keeps "nothing stored" apart from an empty list.
    if (RowValues::isNull(value))
        return std::nullopt;
    return Roles::readPermissions(JsonQt::fromVariant(value));
}

// Type, suspension, permissions and the last transaction and payment times stay unset; a caller
// that needs them fills them in afterwards.
EmployeeModel EmployeeModel::create(QString id, QString organizationId, QString userId, std::optional<QString> phoneNum1,
                                    std::optional<QString> phoneNum2, double salaryAmount, double maxBalanceLimit,
                                    double lastPaymentAmount, QString createdAt)
{
    EmployeeModel e;
    e.id = std::move(id);
    e.organizationId = std::move(organizationId);
    e.userId = std::move(userId);
    e.phoneNum1 = std::move(phoneNum1);
    e.phoneNum2 = std::move(phoneNum2);
    e.salaryAmount = salaryAmount;
    e.maxBalanceLimit = maxBalanceLimit;
    e.lastPaymentAmount = lastPaymentAmount;
    // Copied, not moved, because the next line needs the same text again.
    e.createdAt = createdAt;
    e.updatedAt = createdAt;
    return e;
}

EmployeeModel EmployeeModel::fromMap(const QVariantMap &row)
{
    EmployeeModel e;
    e.id = textOf(row, "id");
    e.organizationId = RowValues::toText(row.value(QStringLiteral("organization_id")));
    e.userId = RowValues::toText(row.value(QStringLiteral("user_id")));
    e.type = textOf(row, "type");
    e.phoneNum1 = textOf(row, "phone_num_1");
    e.phoneNum2 = textOf(row, "phone_num_2");
    // The three amounts go through numberOrZero and are the reads that throw on a malformed text.
    e.salaryAmount = numberOrZero(row, "salary_amount");
    e.maxBalanceLimit = numberOrZero(row, "max_balance_limit");
    e.lastTransactionAt = textOf(row, "last_transaction_at");
    e.lastPaymentAt = textOf(row, "last_payment_at");
    e.lastPaymentAmount = numberOrZero(row, "last_payment_amount");
    e.suspendedAt = textOf(row, "suspended_at");
    e.suspendedBy = textOf(row, "suspended_by");
    e.permissions = _parsePermissions(row.value(QStringLiteral("permissions")));
    e.createdAt = textOf(row, "created_at");
    e.updatedAt = textOf(row, "updated_at");
    e.deletedAt = textOf(row, "deleted_at");
    return e;
}

EmployeeWithUser EmployeeWithUser::fromMap(const QVariantMap &row)
{
    EmployeeWithUser out;
    out.employee = EmployeeModel::fromMap(row);
    // The person's own columns of the join; the employees row's stamps and flag are not the person's.
    QVariantMap person;
    // The map starts empty instead of copying the row, so the employee's own id does not reach
    // User::fromMap as the person's.
    person.insert(QStringLiteral("user_id"), row.value(QStringLiteral("user_id")));
    // These columns carry the same name in the join and in the user's map.
    for (const char *column : {"name", "email", "id_number", "dob", "address", "photo", "language"})
        person.insert(QString::fromLatin1(column), row.value(QString::fromLatin1(column)));
    // The join's user_ names are mapped back to plain ones: user_created_at becomes the person's
    // created_at, while the employee keeps the row's own created_at.
    person.insert(QStringLiteral("is_active"), row.value(QStringLiteral("user_is_active")));
    person.insert(QStringLiteral("created_at"), row.value(QStringLiteral("user_created_at")));
    person.insert(QStringLiteral("updated_at"), row.value(QStringLiteral("user_updated_at")));
    out.user = User::fromMap(person);
    return out;
}
