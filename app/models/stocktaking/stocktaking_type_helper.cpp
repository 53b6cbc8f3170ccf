/*
 * Translates stocktaking types between the stored canonical word and its labels in three
 * languages, and builds the captions that contain them. A single word table drives the lookups in
 * both directions. Stored types may be canonical words or labels, so code that tests a type goes
 * through canonicalFromAnyLabel first. Words the table does not know mostly pass through unchanged
 * instead of failing.
 */
#include "models/stocktaking/stocktaking_type_helper.h"

#include "models/stocktaking/stocktaking_model.h"

#include <array>

namespace {

struct TypeWord {
    // Must be lower case, as it is compared with input that has been lowered.
    QString canonical;
    QString en;
    QString ar;
    QString tr;
};

const std::array<TypeWord, 3> &words()
{
    // Built on the first call and then shared, so the returned reference stays valid.
    static const std::array<TypeWord, 3> list{{
        {QStringLiteral("primary"), QStringLiteral("Primary"), QStringLiteral("ابتدائي"), QStringLiteral("Birincil")},
        {QStringLiteral("seasonal"), QStringLiteral("Seasonal"), QStringLiteral("موسمي"), QStringLiteral("Sezonluk")},
        {QStringLiteral("custom"), QStringLiteral("Custom"), QStringLiteral("مخصص"), QStringLiteral("Özel")},
    }};
    return list;
}

QString labelIn(const TypeWord &w, AppLanguage language)
{
    switch (language) {
    case AppLanguage::English:
        return w.en;
    case AppLanguage::Turkish:
        return w.tr;
    // Arabic is the fallback for a language without a case of its own.
    default:
        return w.ar;
    }
}

QString pick(AppLanguage language, const QString &ar, const QString &en, const QString &tr)
{
    switch (language) {
    case AppLanguage::English:
        return en;
    case AppLanguage::Turkish:
        return tr;
    default:
        return ar;
    }
}

} // namespace

QString StocktakingTypeHelper::partialLabel(AppLanguage language)
{
    return pick(language, QStringLiteral("جرد جزئي"), QStringLiteral("Partial stocktaking"), QStringLiteral("Kısmi sayım"));
}

QString StocktakingTypeHelper::canonicalFromAnyLabel(const QString &label)
{
    // QString::toLower folds Unicode letters without a locale ("Özel" → "özel").
    const QString folded = label.trimmed().toLower();
    if (folded.isEmpty())
        return label;
    for (const TypeWord &w : words()) {
        // The English label needs no test of its own, because lowered it equals the canonical
        // word: "Primary" becomes "primary". A new entry has to keep to this or its English label
        // will not be found.
        if (folded == w.canonical || folded == w.ar.toLower() || folded == w.tr.toLower())
            return w.canonical;
    }
    // The label goes back untrimmed, exactly as it came in.
    return label;
}

// Two passes: first the exact label in the given language, case included, then the canonical word
// in any case. With English, "SEASONAL" gives "seasonal" by the second pass, while the Turkish
// "Sezonluk" gives none.
std::optional<QString> StocktakingTypeHelper::canonicalFromLabel(const QString &label, AppLanguage language)
{
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const TypeWord &w : words())
        if (trimmed == labelIn(w, language))
            return w.canonical;
    const QString lower = trimmed.toLower();
    for (const TypeWord &w : words())
        if (lower == w.canonical)
            return w.canonical;
    return std::nullopt;
}

QString StocktakingTypeHelper::labelFromCanonical(const QString &word, AppLanguage language)
{
    const QString lower = word.trimmed().toLower();
    for (const TypeWord &w : words())
        if (lower == w.canonical)
            return labelIn(w, language);
    return word;
}

QString StocktakingTypeHelper::displayLabel(const QString &word, bool isPartial, AppLanguage language)
{
    return isPartial ? partialLabel(language) : labelFromCanonical(word, language);
}

bool StocktakingTypeHelper::isPartialLabel(const QString &label, AppLanguage language)
{
    // Case counts here, and only the label of the given language matches.
    return label.trimmed() == partialLabel(language);
}

bool StocktakingTypeHelper::isPrimary(const std::optional<QString> &type)
{
    // An unset type is not primary. Labels count as well as the canonical word, so "Birincil" is
    // primary.
    return type && canonicalFromAnyLabel(*type) == kPrimary;
}

bool StocktakingTypeHelper::isOpeningJard(const std::optional<QString> &type, bool isPartial)
{
    // A partial count is not an opening count even when its type is primary.
    return !isPartial && isPrimary(type);
}

QString StocktakingTypeHelper::parentLabel(const StocktakingModel &stocktaking, AppLanguage language)
{
    // Goes through the canonical word so that a type stored in one language is shown in another:
    // "Birincil" becomes "primary" and then "Primary" in English.
    const QString typePart = labelFromCanonical(canonicalFromAnyLabel(stocktaking.type), language);
    // Converted to local time before the date is taken, as near midnight the day can differ from
    // that of the stored zone.
    const QDate date = stocktaking.createdAt.toLocalTime().date();
    // Month and day are padded to two digits, so month 3 is written 03.
    const QString datePart = QString::number(date.year()) + QStringLiteral("-") +
                             QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) + QStringLiteral("-") +
                             QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    const QString sep = QStringLiteral(" · ");
    return stocktaking.title + sep + typePart + sep + datePart;
}

QString StocktakingTypeHelper::describedLabel(const QString &word, bool isPartial,
                                              const std::optional<QString> &parentName, AppLanguage language)
{
    // A stored label (of any language) is shown as stored: only the canonical words become labels.
    const QString typeLabel = labelFromCanonical(word, language);
    if (!isPartial)
        return typeLabel;
    const QString sep = QStringLiteral(" · ");
    // A blank parent name counts as none. With the parent "Main" and the type "primary", English
    // gives "Partial stocktaking · Follows: Main (Primary)"; without a name it gives "Partial
    // stocktaking · Follows stocktaking Primary".
    if (parentName && !parentName->trimmed().isEmpty())
        return partialLabel(language) + sep + pick(language, QStringLiteral("يتبع"), QStringLiteral("Follows"), QStringLiteral("Bağlı")) +
               QStringLiteral(": ") + parentName->trimmed() + QStringLiteral(" (") + typeLabel + QStringLiteral(")");
    return partialLabel(language) + sep +
           pick(language, QStringLiteral("يتبع جرد"), QStringLiteral("Follows stocktaking"),
                QStringLiteral("Bağlı olduğu sayım")) +
           QStringLiteral(" ") + typeLabel;
}
