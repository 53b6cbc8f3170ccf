#pragma once

#include "core/localization/app_language.h"

#include <QGuiApplication>

// Sets the active language for the life of the object, then restores the one before.
struct LanguageScope {
    explicit LanguageScope(AppLanguage l) : before(activeLanguage()) { activeLanguageObs().set(l); }
    ~LanguageScope() { activeLanguageObs().set(before); }
    AppLanguage before;
};

// The active language with the layout direction the application gives it (right to left for Arabic).
inline void useLanguageAndDirection(AppLanguage l)
{
    activeLanguageObs().set(l);
    QGuiApplication::setLayoutDirection(l == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
}
