#pragma once

#include "core/error/result.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// The selected pharmacy's id from the stored "selectedRole", read fresh on every call; none when no
// role is stored or it cannot be read. Never fails.
std::optional<QString> currentOrganizationIdFromCache();

// The stored "selectedRole" decoded as a map (JSON text or an already decoded map); an empty map
// when it is absent or unreadable. Never fails.
QVariantMap selectedRoleFromCache();

// The error policy of live count streams: the returned transformer passes counts unchanged and turns
// an error into 0, printing the label, one blank and the error's text as one console line. The
// stream stays open; a repository routes its live query's values and errors through it.
std::function<int(const Result<int> &event)> emitOnError(QString label);
