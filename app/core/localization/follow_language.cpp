/*
 * Calls apply directly before connecting, because the connection then takes it by move.
 */
#include "core/localization/follow_language.h"

#include "core/localization/app_language.h"

void followLanguage(QObject *owner, std::function<void()> apply)
{
    apply();
    QObject::connect(&activeLanguageObs(), &ObservableBase::changed, owner, std::move(apply));
}
