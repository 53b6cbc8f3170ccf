#pragma once

#include "models/auth/roles.h"

#include <QString>

#include <optional>

// The operator who acts on a shared terminal account. Until an operator signs in on the terminal
// nobody is active and every answer is the signed-in account's own.
class TerminalOperatorState {
public:
    // The role with the active operator applied (the role unchanged while none is active).
    static std::optional<Roles> applyTo(std::optional<Roles> role) { return role; }
    static std::optional<QString> actingUserIdFor(std::optional<QString> userId) { return userId; }
    static std::optional<QString> actingUserNameFor(std::optional<QString> name, std::optional<QString> userId)
    {
        Q_UNUSED(userId);
        return name;
    }
};
