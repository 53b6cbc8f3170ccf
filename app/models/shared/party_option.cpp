/*
 * Turns a loosely typed database row into a picker option and searches lists of such options.
 * fromRow builds the label and one folded search text, and filter folds the typed term the same
 * way, so matching is a plain substring test. Both sides must go through
 * ArabicSearch::normalizeTerm, or equal words stop matching.
 */
#include "models/shared/party_option.h"

#include "core/utils/arabic_search.h"
#include "core/utils/row_values.h"

namespace {

QString trimmed(const QVariantMap &row, const char *key) { return RowValues::toText(row.value(QLatin1String(key))).trimmed(); }

// Null and text that does not parse both give none, so an unreadable balance is not shown as 0. "
// 12.5 " gives 12.5 and "abc" gives none.
std::optional<double> number(const QVariant &value)
{
    if (RowValues::isNull(value))
        return std::nullopt;
    if (RowValues::isNumber(value))
        return value.toDouble();
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return parsed;
}

} // namespace

QString PartyOption::_displayName(const QString &name, const QString &nickname, const QString &email, const QString &id)
{
    if (!name.isEmpty() && !nickname.isEmpty())
        return name + QStringLiteral(" (") + nickname + QLatin1Char(')');
    if (!name.isEmpty())
        return name;
    if (!nickname.isEmpty())
        return nickname;
    if (!email.isEmpty())
        return email;
    if (id.isEmpty())
        return QStringLiteral("—");
    // An id shorter than eight characters is kept whole, as left() does not pad.
    return QLatin1Char('#') + id.left(8);
}

PartyOption PartyOption::fromRow(const QVariantMap &row)
{
    PartyOption option;
    option.id = trimmed(row, "id");
    const QString name = trimmed(row, "name");
    const QString nickname = trimmed(row, "nickname");
    option.email = trimmed(row, "email");
    option.label = _displayName(name, nickname, option.email, option.id);
    QStringList parts;
    // Empty parts are skipped so that no run of spaces gets into the search text.
    for (const QString &part : {name, nickname, option.email, trimmed(row, "id_number"), trimmed(row, "phone_num_1"),
                                trimmed(row, "phone_num_2")})
        if (!part.isEmpty())
            parts << part;
    option.searchText = ArabicSearch::normalizeTerm(parts.join(QLatin1Char(' ')));
    option.balance = number(row.value(QStringLiteral("balance")));
    option.maxBalanceLimit = number(row.value(QStringLiteral("max_balance_limit")));
    return option;
}

bool PartyOption::matchesFolded(const QString &foldedTerm) const
{
    return foldedTerm.isEmpty() || searchText.contains(foldedTerm);
}

QList<PartyOption> PartyOption::filter(const QList<PartyOption> &options, const QString &term)
{
    // Folded once here rather than per option; matchesFolded expects a term that is already
    // folded.
    const QString folded = ArabicSearch::normalizeTerm(term);
    if (folded.isEmpty())
        return options;
    QList<PartyOption> matches;
    for (const PartyOption &option : options)
        if (option.matchesFolded(folded))
            matches << option;
    return matches;
}

std::optional<QString> PartyOption::labelOf(const QList<PartyOption> &options, const QString &id)
{
    for (const PartyOption &option : options)
        if (option.id == id)
            return option.label;
    return std::nullopt;
}
