#pragma once

#include "controllers/language/language_controller.h"

#include <QCoro/QCoroTask>

// Switches the running application to the language of the code ("ar", "en", "tr") as the language
// setting does: the active language, the direction, Qt's own texts and a LanguageChange to every
// window; the choice is not stored.
inline void switchLanguage(const char *code)
{
    LanguageController controller{SettingsAccess{}};
    QCoro::waitFor(controller.changeLanguage(QString::fromLatin1(code)));
}
