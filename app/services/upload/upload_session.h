#pragma once

#include <syncdb/database.h>

#include <QString>

#include <functional>
#include <optional>

// What the upload machinery reads of the signed-in session and the local database. The defaults ask
// the registered AuthService and PowerSyncManager; tests replace them.
class UploadSession {
public:
    UploadSession() = delete;

    // The bearer token (none when signed out).
    static std::function<std::optional<QString>()> token;
    // The selected pharmacy's organisation id, trimmed (none without a role or organisation).
    static std::function<std::optional<QString>()> organizationId;
    // The signed-in user's id.
    static std::function<std::optional<QString>()> currentUserId;
    // The open local database, or null.
    static std::function<syncdb::Database *()> database;

    // Restores the defaults.
    static void resetToDefaults();
};
