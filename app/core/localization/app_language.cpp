/*
 * Holds the single language value that the whole interface observes, and converts it to and from a
 * two-letter code.
 */
#include "core/localization/app_language.h"

Observable<AppLanguage> &activeLanguageObs()
{
    // Allocated once and never deleted, so it stays valid for objects destroyed during program
    // exit.
    static Observable<AppLanguage> *obs = new Observable<AppLanguage>(AppLanguage::Arabic);
    return *obs;
}

QString languageCode(AppLanguage language)
{
    switch (language) {
    case AppLanguage::English:
        return QStringLiteral("en");
    case AppLanguage::Turkish:
        return QStringLiteral("tr");
    default:
        return QStringLiteral("ar");
    }
}

AppLanguage languageFromCode(const QString &code)
{
    const QString c = code.trimmed().toLower();
    if (c == QLatin1String("en"))
        return AppLanguage::English;
    if (c == QLatin1String("tr"))
        return AppLanguage::Turkish;
    return AppLanguage::Arabic;
}
