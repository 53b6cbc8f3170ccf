/*
 * Builds the wording and file names that differ by party kind or date range, working each text out
 * anew on every call from kind(), watchRange() and the language passed in.
 */
#include "views/reports/screens/statement/party_statement_binding.h"

#include "views/reports/screens/statement/statement_texts.h"

QString PartyStatementBinding::accountNameLabel(const AppLocalizations &l10n) const
{
    const StatementTexts &t = StatementTexts::of(l10n);
    return kind() == PartyStatementKind::customer ? t.customerName : t.supplierName;
}

QString PartyStatementBinding::openingLabel(const AppLocalizations &l10n) const
{
    const StatementTexts &t = StatementTexts::of(l10n);
    const PartyDateRange range = watchRange();
    // An all-time range gets the bare label; for a bounded one the start date follows in brackets.
    if (range.isAllTime())
        return t.openingBalance;
    return t.openingBalance + QStringLiteral(" (") + statementDate(range.start) + QStringLiteral(")");
}

QString PartyStatementBinding::rangeLabel(const AppLocalizations &l10n) const
{
    const StatementTexts &t = StatementTexts::of(l10n);
    const PartyDateRange range = watchRange();
    const QString dates = statementDate(range.start) + QStringLiteral(" - ") + statementDate(range.end);
    if (range.key == QLatin1String("allTime"))
        return t.allTime;
    QString preset;
    if (range.key == QLatin1String("today"))
        preset = t.today;
    else if (range.key == QLatin1String("thisWeek"))
        preset = t.thisWeek;
    else if (range.key == QLatin1String("thisMonth"))
        preset = t.thisMonth;
    // No preset matched, as with the key "custom", so the dates stand alone. For "today" the
    // result is the word for today followed by both dates in brackets.
    if (preset.isEmpty())
        return dates;
    return preset + QStringLiteral(" (") + dates + QStringLiteral(")");
}

bool PartyStatementBinding::detailedNow() const
{
    // detailed() is not const, hence the cast; the flag is only read here. A null flag, as when
    // the controller is gone, counts as not detailed.
    auto *self = const_cast<PartyStatementBinding *>(this);
    Observable<bool> *flag = self->detailed();
    return flag && flag->get();
}

QString PartyStatementBinding::fileBase() const
{
    return kind() == PartyStatementKind::customer ? QStringLiteral("customer_statement")
                                                  : QStringLiteral("supplier_statement");
}
