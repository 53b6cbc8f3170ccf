#pragma once

#include "core/utils/observable.h"

#include <QString>
#include <QStringView>

// The three languages of the interface. Arabic is the default.
enum class AppLanguage { Arabic, English, Turkish };

// The active language of the interface: LanguageController sets it, every text reads it.
Observable<AppLanguage> &activeLanguageObs();
inline AppLanguage activeLanguage() { return activeLanguageObs().get(); }
inline bool isArabic() { return activeLanguage() == AppLanguage::Arabic; }

QString languageCode(AppLanguage language);              // "ar", "en", "tr"
AppLanguage languageFromCode(const QString &code);       // unknown codes give Arabic

// Picks the text of the active language: Turkish, English, otherwise Arabic.
inline QString tx(QStringView ar, QStringView en, QStringView tr)
{
    switch (activeLanguage()) {
    case AppLanguage::Turkish:
        return tr.toString();
    case AppLanguage::English:
        return en.toString();
    default:
        return ar.toString();
    }
}
