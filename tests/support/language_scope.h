#pragma once

#include "core/localization/app_language.h"

// Sets the active language for the life of the object, then restores the one before.
struct LanguageScope {
    explicit LanguageScope(AppLanguage l) : before(activeLanguage()) { activeLanguageObs().set(l); }
    ~LanguageScope() { activeLanguageObs().set(before); }
    AppLanguage before;
};
