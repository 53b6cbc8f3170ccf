/*
 * Supplies the upload code with the session token, pharmacy id, user id and database through four
 * replaceable functions. Each default asks its source again on every call, so a sign-in, sign-out
 * or change of pharmacy shows at the next use. Whatever is unavailable comes back as none or null
 * rather than as an error.
 */
#include "services/upload/upload_session.h"

#include "bindings/registry.h"
#include "services/sync/power_sync_manager.h"
#include "services/auth/auth_service.h"

namespace {

AuthService *authService()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthService>())
        return nullptr;
    return &Registry::instance().get<AuthService>();
}

std::optional<QString> defaultToken()
{
    AuthService *auth = authService();
    return auth ? auth->getToken() : std::nullopt;
}

std::optional<QString> defaultOrganizationId()
{
    AuthService *auth = authService();
    if (!auth)
        return std::nullopt;
    const std::optional<Roles> role = auth->getCurrentRole();
    if (!role || !role->organization || !role->organization->id)
        return std::nullopt;
    const QString id = role->organization->id->trimmed();
    // A blank id counts as no pharmacy, so callers need not test for empty text.
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

std::optional<QString> defaultCurrentUserId()
{
    AuthService *auth = authService();
    if (!auth)
        return std::nullopt;
    const std::optional<User> user = auth->getCurrentUser();
    if (!user || !user->id)
        return std::nullopt;
    return user->id;
}

syncdb::Database *defaultDatabase()
{
    try {
        syncdb::Database &db = PowerSyncManager::db();
        // The pointer is borrowed, not owned. A closed database and a failing db() both give null,
        // so callers have one case to handle.
        return db.isOpen() ? &db : nullptr;
    } catch (...) {
        return nullptr;
    }
}

} // namespace

std::function<std::optional<QString>()> UploadSession::token = defaultToken;
std::function<std::optional<QString>()> UploadSession::organizationId = defaultOrganizationId;
std::function<std::optional<QString>()> UploadSession::currentUserId = defaultCurrentUserId;
std::function<syncdb::Database *()> UploadSession::database = defaultDatabase;

void UploadSession::resetToDefaults()
{
    token = defaultToken;
    organizationId = defaultOrganizationId;
    currentUserId = defaultCurrentUserId;
    database = defaultDatabase;
}
