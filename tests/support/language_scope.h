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

// The language and the layout direction for the life of the object, then the two as they were.
struct LanguageAndDirectionScope {
    explicit LanguageAndDirectionScope(AppLanguage l) : before(activeLanguage()), direction(QGuiApplication::layoutDirection())
    {
        useLanguageAndDirection(l);
    }
    ~LanguageAndDirectionScope()
    {
        activeLanguageObs().set(before);
        QGuiApplication::setLayoutDirection(direction);
    }
    AppLanguage before;
    Qt::LayoutDirection direction;
};
