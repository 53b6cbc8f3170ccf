/*
 * Fills the session's function table with lambdas that look up the registered services and forward
 * to them. The lookup happens at each call, not when the table is built, so the table may exist
 * before the registry does and follows later registrations. Without a service the queries answer
 * nullopt or false and the tasks finish without doing anything. All callers share one table, and
 * reset() overwrites it in place.
 */
#include "views/shell/shell_session.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "views/shell/switch_pharmacy_flow.h"
#include "services/auth/auth_service.h"
#include "services/chain_transfer/chain_transfer_service.h"
#include "core/routers/app_navigator.h"
#include "services/sync/unsynced_changes_guard.h"
#include "services/sync/power_sync_manager.h"

#include <QApplication>
#include <QStackedWidget>

namespace {
AuthService *auth()
{
    if (!Registry::hasInstance())
        return nullptr;
    Registry &r = Registry::instance();
    return r.isRegistered<AuthService>() ? &r.get<AuthService>() : nullptr;
}

ShellSession defaults()
{
    // terminalMode is not assigned here, so it keeps the false-returning default from the struct.
    ShellSession s;
    s.currentRole = []() -> std::optional<Roles> {
        AuthService *a = auth();
        return a ? a->getCurrentRole() : std::nullopt;
    };
    s.currentUser = []() -> std::optional<User> {
        AuthService *a = auth();
        return a ? a->getCurrentUser() : std::nullopt;
    };
    s.hasPermission = [](const QString &key) {
        AuthService *a = auth();
        return a && a->hasPermission(key);
    };
    s.isManager = [] {
        AuthService *a = auth();
        return a && a->isManager();
    };
    s.isStudent = [] {
        AuthService *a = auth();
        return a && a->isStudent();
    };
    s.isApprovedStudent = [] {
        AuthService *a = auth();
        return a && a->isApprovedStudent();
    };
    s.isStudentOfDisabledPharmacy = [] {
        AuthService *a = auth();
        return a && a->isStudentOfDisabledPharmacy();
    };
    s.openDatabaseIfClosed = []() -> QCoro::Task<void> {
        AuthService *a = auth();
        // A truthy watchSyncStatus() counts as already open, so repeated calls do not start the
        // database again.
        if (a && a->initPowerSync && !PowerSyncManager::watchSyncStatus())
            co_await a->initPowerSync();
    };
    s.chainTransferAvailable = [] {
        if (!Registry::hasInstance() || !Registry::instance().isRegistered<ChainTransferService>())
            return false;
        ChainTransferService &chain = Registry::instance().get<ChainTransferService>();
        // Priming comes before the availability is read, so this query is more than a plain
        // getter.
        chain.primeChainMembership();
        return chain.isAvailable();
    };
    s.chainTransferResolve = []() -> QCoro::Task<void> {
        if (Registry::hasInstance() && Registry::instance().isRegistered<ChainTransferService>())
            co_await Registry::instance().get<ChainTransferService>().isAvailableResolved();
    };
    s.logout = []() -> QCoro::Task<void> {
        if (Registry::hasInstance() && Registry::instance().isRegistered<AuthController>())
            co_await Registry::instance().get<AuthController>().logout();
    };
    s.ensureUnsyncedChangesBackedUp = [](QString reason) -> QCoro::Task<bool> {
        // The current screen asks; without one, the active window.
        QWidget *context = AppNavigator::stack() ? AppNavigator::stack()->currentWidget() : nullptr;
        if (!context)
            context = QApplication::activeWindow();
        const bool answer = co_await ::ensureUnsyncedChangesBackedUp(context, reason);
        co_return answer;
    };
    s.runSwitchPharmacyFlow = [](QWidget *context, std::optional<Roles> target) -> QCoro::Task<void> {
        // The flow's bool is dropped here, so callers cannot tell a cancelled switch from a
        // completed one.
        co_await ::runSwitchPharmacyFlow(context, std::move(target));
    };
    return s;
}
}

ShellSession &ShellSession::instance()
{
    static ShellSession s = defaults();
    return s;
}

// Assigns into the same object, so references from instance() stay valid, but every replaced
// member is lost.
void ShellSession::reset() { instance() = defaults(); }

std::optional<QString> ShellSession::organizationId() const
{
    std::optional<Roles> role;
    try {
        // An unset or throwing currentRole ends as "no organisation" instead of reaching the
        // caller.
        role = currentRole ? currentRole() : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    // An empty id counts as missing, so a returned value is never an empty string.
    if (!role || !role->organization || !role->organization->id || role->organization->id->isEmpty())
        return std::nullopt;
    return role->organization->id;
}

Observable<int> &notificationsUnreadObs()
{
    static Observable<int> obs(0);
    return obs;
}
