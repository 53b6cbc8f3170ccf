#pragma once

#include "models/auth/roles.h"

#include <functional>
#include <optional>

// The current role as the manual-invoice screens read it (AuthService.getCurrentRole); tests put
// their own reader in. Never fails: none when it cannot be read.
std::function<std::optional<Roles>()> &manualInvoicesRoleReader();
std::optional<Roles> manualInvoicesCurrentRole();
