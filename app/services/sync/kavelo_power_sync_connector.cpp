/*
 * Supplies the sync client with an endpoint and token pair. fetchCredentials() wraps fetch(),
 * which asks the Session functions for a fresh token, reads the stored token back and joins it to
 * the current endpoint. The cached pair and the last provided token belong to one session
 * generation and are dropped when it changes. Standard exceptions leave as a transient failure,
 * while a background call without a stored token returns no credentials.
 */
#include "services/sync/kavelo_power_sync_connector.h"

#include "bindings/registry.h"
#include "core/cache/cache_controller.h"
#include "core/config/env_config.h"
#include "core/session/session_context.h"
#include "services/sync/power_sync_manager.h"
#include "core/utils/clock.h"

#include <QDebug>
#include <QGuiApplication>

KaveloPowerSyncConnector::KaveloPowerSyncConnector() : KaveloPowerSyncConnector(defaultSession()) {}

KaveloPowerSyncConnector::KaveloPowerSyncConnector(Session session) : session_(std::move(session)) {}

KaveloPowerSyncConnector::TokenSource &KaveloPowerSyncConnector::installedTokenSource()
{
    static TokenSource source;
    return source;
}

KaveloPowerSyncConnector::Session KaveloPowerSyncConnector::defaultSession()
{
    Session s;
    s.requestToken = []() -> QCoro::Task<bool> {
        // The source is looked up on every call, so one installed after this session was built is
        // still used. The local copy keeps the function alive while its coroutine is suspended.
        const auto request = installedTokenSource().requestToken;
        if (!request)
            co_return false;
        const bool ok = co_await request();
        co_return ok;
    };
    s.lastRequestError = []() -> std::optional<QString> {
        const auto error = installedTokenSource().lastRequestError;
        return error ? error() : std::nullopt;
    };
    s.storedToken = [] { return CacheController().getString(CacheKeys::powerSyncToken); };
    s.currentEndpoint = [] { return EnvConfig::powerSyncUrl(); };
    // A window that is only not focused still counts as in front.
    s.inBackground = [] {
        // A process without a GUI application has no window state and counts as in front, so it
        // requests tokens.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return false;
        const auto state = QGuiApplication::applicationState();
        return state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden;
    };
    s.noteEndpointChanged = [](QString previous) { PowerSyncManager::noteEndpointChanged(previous); };
    return s;
}

QCoro::Task<std::optional<syncdb::SyncCredentials>> KaveloPowerSyncConnector::fetchCredentials()
{
    try {
        auto result = co_await fetch();
        co_return result;
    } catch (const _TransientCredentialsFailure &) {
        // Passed on unchanged, since the handler below would wrap it again and record the prefixed
        // text as the last sync error.
        throw;
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        qInfo().noquote() << QStringLiteral("Error fetching PowerSync credentials: ") + text;
        PowerSyncManager::setLastSyncError(text, QStringLiteral("fetchCredentials"));
        throw _TransientCredentialsFailure(text);
    }
}

QCoro::Task<std::optional<syncdb::SyncCredentials>> KaveloPowerSyncConnector::fetch()
{
    PowerSyncManager::clearLastSyncError();
    // What this connector kept of an earlier session is not this one's.
    const quint64 generation = SessionContext::generation();
    if (generation != generation_) {
        generation_ = generation;
        cached_.reset();
        lastProvidedToken.reset();
    }
    // In the background no request is made. The stored token is handed out without updating
    // cached_ or lastProvidedToken.
    if (session_.inBackground()) {
        const auto stored = session_.storedToken();
        if (!stored || stored->isEmpty())
            co_return std::nullopt;
        co_return syncdb::SyncCredentials{session_.currentEndpoint(), *stored};
    }
    // Read before the request, because the endpoint may differ afterwards; the old value is what
    // noteEndpointChanged receives.
    const QString before = session_.currentEndpoint();
    const bool ok = co_await session_.requestToken();
    // A token that answers after its session ended is neither used nor kept, nor is the stored one
    // then given in its place.
    if (!SessionContext::isCurrent(generation))
        throw _TransientCredentialsFailure(QStringLiteral("the session ended while its token was requested"));
    if (ok) {
        const QString now = session_.currentEndpoint();
        if (now != before)
            session_.noteEndpointChanged(before);
        // The request only reports success, so the token itself comes from storage; a missing or
        // empty one counts as a failure.
        const auto stored = session_.storedToken();
        if (!stored || stored->isEmpty()) {
            const QString message = QStringLiteral("No PowerSync token available after credentials fetch");
            PowerSyncManager::setLastSyncError(message, QStringLiteral("fetchCredentials"));
            qInfo().noquote() << QStringLiteral("No PowerSync token available");
            throw _TransientCredentialsFailure(message);
        }
        qInfo().noquote() << QStringLiteral("DEBUG: Providing PowerSync Credentials.");
        PowerSyncManager::clearLastSyncError();
        PowerSyncManager::lastCredentialsAt = Clock::now();
        lastProvidedToken = *stored;
        cached_ = syncdb::SyncCredentials{now, *stored};
        // A copy: QCoro's promise moves from an lvalue given to co_return, which would empty the cache.
        co_return std::optional<syncdb::SyncCredentials>(cached_);
    }
    const QString message = session_.lastRequestError().value_or(QStringLiteral("Failed to get PowerSync token from API"));
    qInfo().noquote() << QStringLiteral("Failed to get PowerSync token from API");
    PowerSyncManager::setLastSyncError(message, QStringLiteral("fetchCredentials"));
    const auto stored = session_.storedToken();
    // The fallback gives a stored token once. If "A" was already provided and the next request
    // fails, "A" equals lastProvidedToken and the call throws; with no token provided yet in this
    // generation, "A" is returned and remembered. The recorded error stays in place either way.
    if (stored && !stored->isEmpty() && stored != lastProvidedToken) {
        qInfo().noquote() << QStringLiteral("Using cached PowerSync token as fallback");
        lastProvidedToken = *stored;
        co_return syncdb::SyncCredentials{session_.currentEndpoint(), *stored};
    }
    throw _TransientCredentialsFailure(message);
}
