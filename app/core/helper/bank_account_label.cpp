/*
 * Builds the texts that show a bank account from optional fields, treating a blank field like an
 * absent one. Both the name and the subtitle take the account's own name from the same lookup.
 */
#include "core/helper/bank_account_label.h"

#include <QStringList>

std::optional<QString> BankAccountLabel::accountName(const std::optional<QString> &holder,
                                                     const std::optional<QString> &label)
{
    // The label wins over the holder, and a label of blanks only falls through to the holder.
    for (const std::optional<QString> &candidate : {label, holder}) {
        const QString trimmed = candidate.value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

std::optional<QString> BankAccountLabel::maskAccountNumber(const std::optional<QString> &number)
{
    const QString trimmed = number.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // "1234567890" becomes "****7890", while a number of nine characters is shown whole.
    if (trimmed.size() > 9)
        return QStringLiteral("****") + trimmed.right(4);
    return trimmed;
}

QString BankAccountLabel::displayName(const std::optional<QString> &holder, const std::optional<QString> &title,
                                      const std::optional<QString> &label)
{
    const QString bank = title.value_or(QString()).trimmed();
    const std::optional<QString> name = accountName(holder, label);
    // The dash is written only between two non-empty parts; with neither part the result is an
    // empty string.
    if (!name)
        return bank;
    if (bank.isEmpty())
        return *name;
    return bank + QStringLiteral(u" — ") + *name;
}

QString BankAccountLabel::subtitle(const std::optional<QString> &holder, const std::optional<QString> &number,
                                   const std::optional<QString> &label)
{
    QStringList parts;
    if (auto name = accountName(holder, label))
        parts << *name;
    if (auto masked = maskAccountNumber(number))
        parts << *masked;
    return parts.join(QStringLiteral(u" · "));
}
