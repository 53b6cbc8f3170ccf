#pragma once

#include <QString>

// The avatar letter of a party in the report pickers and cards: the first character of the trimmed
// display name in upper case, or the fallback when the name is blank.
inline QString reportAvatarLetter(const QString &displayName, const QString &fallback)
{
    const QString name = displayName.trimmed();
    return name.isEmpty() ? fallback : name.left(1).toUpper();
}

// The trimmed name, or the id when the name is blank.
inline QString reportDisplayName(const QString &name, const QString &id)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? id : trimmed;
}
