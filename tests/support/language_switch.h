#pragma once

#include "controllers/language/language_controller.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>

// Switches the running application to the language of the code ("ar", "en", "tr") as the language
// setting does: the active language, the direction, Qt's own texts and a LanguageChange to every
// window; the choice is not stored.
inline void switchLanguage(const char *code)
{
    LanguageController controller{SettingsAccess{}};
    QCoro::waitFor(controller.changeLanguage(QString::fromLatin1(code)));
}

// Switches languages for the length of a test, then leaves the application as tests start: Arabic
// texts, left to right, no translation of Qt's own texts installed.
struct LanguageSwitches {
    LanguageSwitches() = default;
    LanguageSwitches(const LanguageSwitches &) = delete;
    LanguageSwitches &operator=(const LanguageSwitches &) = delete;
    ~LanguageSwitches()
    {
        switchLanguage("en");
        activeLanguageObs().set(AppLanguage::Arabic);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};
