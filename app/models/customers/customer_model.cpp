/*
 * Builds customers, alone or joined with their user account, from database rows.
 * CustomerWithUser::fromMap reads the customer first and then hands User::fromMap an adjusted copy
 * of the same row. Columns differ in strictness: created_at, updated_at and a non-null
 * last_payment_amount must be readable or the row is rejected with std::runtime_error, while an
 * unreadable allergy list or balance limit merely leaves its field empty.
 */
#include "models/customers/customer_model.h"

#include "core/utils/row_values.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <stdexcept>

namespace {

// For dates a customer may lack; NULL gives nullopt and does not reject the row.
std::optional<QDateTime> lenientDate(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    return RowValues::parseIsoLocalValue(value);
}

QDateTime requiredDate(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    // A NULL or missing column is not a QString variant either, so it throws here.
    if (value.typeId() != QMetaType::QString)
        throw std::runtime_error(std::string(column) + " is not a text");
    const std::optional<QDateTime> parsed = RowValues::parseIsoLocal(QStringView(value.toString()));
    if (!parsed)
        throw std::runtime_error(std::string("Invalid date format: ") + value.toString().toStdString());
    return *parsed;
}

// Goes through the text form, so the number 250 and the text " 250 " read alike; an empty text
// gives nullopt.
std::optional<double> parsedNumber(const QVariant &value)
{
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

} // namespace

// Accepts two stored forms, a JSON array or a comma-separated text. Blank input gives nullopt,
// whereas "[]" gives an empty list.
std::optional<QStringList> CustomerModel::_parseAllergyIds(const QVariant &value)
{
    const QString text = RowValues::toText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray()) {
            qDebug().noquote() << QStringLiteral("Error parsing allergy IDs: ") +
                    (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a list"));
            // A broken list is logged and dropped, so the customer still loads.
            return std::nullopt;
        }
        QStringList ids;
        // Elements that are not strings are turned into text: [3,"7"] gives "3" and "7".
        for (const QJsonValue &element : doc.array())
            ids << (element.isString() ? element.toString() : element.toVariant().toString());
        return ids;
    }
    QStringList ids;
    // "a, b" gives "a" and "b"; empty parts are kept, so "a,,b" gives three entries.
    for (const QString &part : text.split(QLatin1Char(',')))
        ids << part.trimmed();
    return ids;
}

CustomerModel CustomerModel::fromMap(const QVariantMap &row)
{
    CustomerModel c;
    c.id = RowValues::toText(row.value(QStringLiteral("id")));
    c.userId = RowValues::toText(row.value(QStringLiteral("user_id")));
    c.organizationId = RowValues::toText(row.value(QStringLiteral("organization_id")));
    c.type = RowValues::toText(row.value(QStringLiteral("type")));
    c.phoneNum1 = RowValues::toOptionalText(row.value(QStringLiteral("phone_num_1")));
    c.phoneNum2 = RowValues::toOptionalText(row.value(QStringLiteral("phone_num_2")));
    const QVariant limit = row.value(QStringLiteral("max_balance_limit"));
    // NULL means a limit of 0, while a value that is no number leaves the limit unset, so callers
    // can meet both 0 and nullopt.
    c.maxBalanceLimit = RowValues::isNull(limit) ? std::optional<double>(0) : parsedNumber(limit);
    const QVariant active = row.value(QStringLiteral("is_active"));
    // Only a numeric value equal to 1 makes the customer active, so NULL reads as inactive despite
    // the field's default of true.
    c.isActive = RowValues::isNumber(active) && active.toDouble() == 1.0;
    c.nickname = RowValues::toOptionalText(row.value(QStringLiteral("nickname")));
    c.lastTransactionAt = lenientDate(row.value(QStringLiteral("last_transaction_at")));
    c.lastPaymentAt = lenientDate(row.value(QStringLiteral("last_payment_at")));
    const QVariant lastAmount = row.value(QStringLiteral("last_payment_amount"));
    // NULL keeps the default of 0.
    if (!RowValues::isNull(lastAmount)) {
        const std::optional<double> amount = parsedNumber(lastAmount);
        if (!amount)
            throw std::runtime_error("Invalid last_payment_amount: " + lastAmount.toString().toStdString());
        c.lastPaymentAmount = *amount;
    }
    c.allergyIds = _parseAllergyIds(row.value(QStringLiteral("allergy_ids")));
    c.otherAllergyNames = RowValues::toOptionalText(row.value(QStringLiteral("other_allergy_names")));
    c.createdBy = RowValues::toOptionalText(row.value(QStringLiteral("created_by")));
    c.createdAt = requiredDate(row, "created_at");
    c.updatedAt = requiredDate(row, "updated_at");
    c.deletedAt = lenientDate(row.value(QStringLiteral("deleted_at")));
    return c;
}

CustomerWithUser CustomerWithUser::fromMap(const QVariantMap &row)
{
    CustomerWithUser out;
    out.customer = CustomerModel::fromMap(row);
    // The person's own flags and dates come under their user_ names; the rest shares the row.
    QVariantMap userRow = row;
    userRow.insert(QStringLiteral("is_active"), row.value(QStringLiteral("user_is_active")));
    userRow.insert(QStringLiteral("created_at"), row.value(QStringLiteral("user_created_at")));
    userRow.insert(QStringLiteral("updated_at"), row.value(QStringLiteral("user_updated_at")));
    out.user = User::fromMap(userRow);
    // The row's id column is the customer's own id, so the person's id is set from user_id. This
    // has to follow the assignment of out.user, which would overwrite it.
    out.user.id = out.customer.userId;
    out.createdByName = RowValues::toOptionalText(row.value(QStringLiteral("created_by_name")));
    out.calculatedBalance = RowValues::toDouble(row.value(QStringLiteral("calculated_balance")));
    return out;
}
