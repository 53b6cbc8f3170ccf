#pragma once

#include "core/widgets/custom_tabs_widget.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class AppLocalizations;

// The text of the given text source: Turkish for the Turkish source, English for the English one,
// Arabic otherwise (also for no source).
QString pickLocalized(const AppLocalizations *l10n, QStringView ar, QStringView en, QStringView tr);

// One fixed text in the three languages.
struct LocalizedText {
    const char16_t *ar;
    const char16_t *en;
    const char16_t *tr;
};
QString pickLocalized(const AppLocalizations *l10n, const LocalizedText &text);

// Work shifts. Times are "HH:MM" texts, 24-hour.
QStringList getTranslatedTypes(const AppLocalizations *l10n);
QString shiftTypeLabel(const QString &key, const AppLocalizations *l10n);
QString shiftTypeValueFromLabel(const QString &label, const AppLocalizations *l10n);
bool shiftTypeHasHours(const QString &type);
std::optional<int> _shiftMinutes(const QString &text);
std::optional<std::pair<int, int>> shiftSpanMinutes(const QString &start, const QString &end);
double shiftPlannedHours(const QString &type, const QString &start, const QString &end);
bool shiftPeriodsOverlap(const QString &aStart, const QString &aEnd, const QString &bStart, const QString &bEnd);
QString formatShiftTime12h(const QString &time, const AppLocalizations *l10n);

// Weekdays, from Saturday; the stored key is the English name.
QStringList getTranslatedDays(const AppLocalizations *l10n);
QString weekdayLabel(const QString &key, const AppLocalizations *l10n);
QString weekdayValueFromLabel(const QString &label, const AppLocalizations *l10n);

// Expenses.
QStringList expenseName(const AppLocalizations *l10n);
// A stored expense name in the language shown: one of the fifteen names, in whichever language it
// was picked, becomes that name in the given language; a name a person typed stays as typed.
QString expenseNameLabel(const QString &stored, const AppLocalizations *l10n);
// The texts that stand for the same expense name: a picked name in its three languages (the
// Arabic first, the one a name is grouped by), a typed name alone, trimmed.
QStringList expenseNameForms(const QString &stored);
QStringList optionsTypes(const AppLocalizations *l10n);
QString expenseTypeFromDbKey(const QString &key, const AppLocalizations *l10n);
QString expenseTypeToDbKey(const QString &label, const AppLocalizations *l10n);

// Customers.
QStringList customerType(const AppLocalizations *l10n);
QString getLocalizedCustomerType(const QString &key, const AppLocalizations *l10n);

// Supplier filter tabs and the support report's kinds and priorities.
QList<MovementEntity> paymentList(const AppLocalizations *l10n);
QStringList problemsList(const AppLocalizations *l10n);
QStringList problemDescriptionList(const AppLocalizations *l10n);

// Whether a report's cost figures are final or the first download is still running.
enum class ReportCostReadiness { ready, syncing };
