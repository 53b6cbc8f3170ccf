#pragma once

#include "core/localization/app_language.h"

#include <QString>

// The display label of a storage type word ("main", "warehouse", …); any other text as it was given.
QString storageTypeLabel(const QString &type, AppLanguage language = activeLanguage());
