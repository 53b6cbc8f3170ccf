/*
 * Builds a bank record from a database row, checking the identity and dates before filling
 * anything in. A bad id or date stops the read with an exception, while the account details are
 * lenient and become absent when null or blank.
 */
#include "models/money/bank_model.h"

#include "core/utils/row_values.h"

#include <stdexcept>

namespace {
bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

// Checks the column without keeping its value. `optional` excuses a null only: a deleted_at that
// is present but unreadable still throws.
void requireDate(const QVariantMap &row, const QString &column, bool optional)
{
    const QVariant v = row.value(column);
    if (optional && RowValues::isNull(v))
        return;
    if (!isText(v) || !RowValues::parseIsoLocal(QStringView(v.toString())))
        throw std::invalid_argument(("BankModel: " + column + " is not a date-time").toStdString());
}

// Null, empty and whitespace-only all become none, so a value that is present has visible text.
std::optional<QString> trimmedOrNull(const QVariant &v)
{
    if (RowValues::isNull(v))
        return std::nullopt;
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}
} // namespace

BankModel BankModel::fromMap(const QVariantMap &row)
{
    const QVariant id = row.value(QStringLiteral("id"));
    if (!isText(id))
        throw std::invalid_argument("BankModel: id is not a text");
    requireDate(row, QStringLiteral("created_at"), false);
    requireDate(row, QStringLiteral("updated_at"), false);
    requireDate(row, QStringLiteral("deleted_at"), true);
    BankModel m;
    m.id = id.toString();
    m.title = RowValues::toText(row.value(QStringLiteral("title")));
    // The flag must equal one: the text "1" and the number 1 are true, while the text "true" and
    // the number 2 are false.
    const QVariant visa = row.value(QStringLiteral("accepts_visa"));
    m.acceptsVisa = isText(visa) ? visa.toString() == QLatin1String("1")
                                 : (!RowValues::isNull(visa) && visa.canConvert<double>() && visa.toDouble() == 1);
    m.organizationBankId = trimmedOrNull(row.value(QStringLiteral("organization_bank_id")));
    m.label = trimmedOrNull(row.value(QStringLiteral("label")));
    m.accountHolder = trimmedOrNull(row.value(QStringLiteral("account_holder")));
    m.accountNumber = trimmedOrNull(row.value(QStringLiteral("account_number")));
    return m;
}
