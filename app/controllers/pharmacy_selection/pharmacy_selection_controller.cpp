/*
 * Takes the signed-in user from the list of pharmacies to the home screen of the one chosen. The
 * list is first filled from the roles already held by AuthController, then read again from the
 * server when the network allows. A confirmation works through a fixed order of awaited steps:
 * save the role, set the organization header, reconnect sync, check the employee, then show home.
 * The confirming flag keeps two confirmations from overlapping, and a failure in these steps ends
 * in a snack bar with the flag cleared.
 */
#include "controllers/pharmacy_selection/pharmacy_selection_controller.h"

#include "bindings/init_power_sync.h"
#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/sync/db_initialization_controller.h"
#include "core/api_helper/http_client.h"
#include "core/api_helper/network_info.h"
#include "services/sync/power_sync_manager.h"
#include "core/error/exceptions.h"
#include "core/localization/app_language.h"
#include "services/sync/pending_sync_dump_spool.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "services/auth/auth_service.h"
#include "services/employees/employees_service.h"

#include <QPointer>
#include <QDebug>

PharmacySelectionController::PharmacySelectionController()
{
    // No sync status at all counts as not connected.
    isSyncConnected = [] {
        const std::optional<syncdb::SyncStatus> status = PowerSyncManager::syncStatus();
        return status && status->connected;
    };
    // The registry is looked up when the sign-out is called, not when the controller is built, so
    // AuthController may be registered later; without it the answer is false.
    logout = []() -> QCoro::Task<bool> {
        if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthController>())
            co_return false;
        co_return co_await Registry::instance().get<AuthController>().logout();
    };
    // The sign-out of a disabled employee rescues the unsent changes into the spool first.
    captureBeforeForcedTeardown = []() -> QCoro::Task<std::optional<QString>> {
        std::optional<QString> reference;
        if (Registry::hasInstance() && Registry::instance().isRegistered<PendingSyncDumpSpool>())
            reference = co_await Registry::instance().get<PendingSyncDumpSpool>().captureBeforeForcedTeardown();
        co_return reference;
    };
}

bool PharmacySelectionController::isSuspended(const Roles &role)
{
    // Only an explicit false suspends a role. A role without an organization, or with isActive
    // unset, stays selectable.
    return role.organization && role.organization->isActive && !*role.organization->isActive;
}

void PharmacySelectionController::_loadRoles()
{
    AuthController &auth = Registry::instance().get<AuthController>();
    // Without a user or roles the earlier list stays and changed() is not emitted.
    if (!auth.user || !auth.user->roles)
        return;
    QList<Roles> list;
    for (const Roles &role : *auth.user->roles)
        if (role.organization)
            list << role;
    roles = list;
    emit changed();
}

void PharmacySelectionController::getAllPharmacies()
{
    confirming = false;
    selectedRole.reset();
    _loadRoles();
    startDetached(_refreshFromServerIfOnline(), this);
}

QCoro::Task<void> PharmacySelectionController::openAndConfirm(QString roleId)
{
    confirming = false;
    selectedRole.reset();
    _loadRoles();
    // An unknown or suspended id selects nothing and falls through to the list and its refresh; a
    // match goes straight to the confirmation and skips the refresh.
    for (const Roles &role : roles) {
        if (role.id == roleId && !isSuspended(role)) {
            selectedRole = role;
            co_await confirmSelection();
            co_return;
        }
    }
    emit changed();
    co_await _refreshFromServerIfOnline();
}

QCoro::Task<void> PharmacySelectionController::refreshPharmacies()
{
    // When this throws, the list and the selection stay as they were.
    co_await Registry::instance().get<AuthController>().refreshProfile();
    _loadRoles();
    // The selection is a copy, so it is picked again by id to carry the fresh values. If role 7
    // was selected and the new list holds only 3 and 9, nothing is selected any more.
    if (selectedRole) {
        const std::optional<QString> id = selectedRole->id;
        selectedRole.reset();
        for (const Roles &role : roles)
            if (role.id == id)
                selectedRole = role;
    }
    emit changed();
}

void PharmacySelectionController::selectPharmacy(Roles role)
{
    selectedRole = std::move(role);
    emit changed();
}

QCoro::Task<void> PharmacySelectionController::_refreshFromServerIfOnline()
{
    if (!(co_await Registry::instance().get<NetworkInfo>().isConnected()))
        co_return;
    refreshing = true;
    emit changed();
    // The exception is held back until refreshing is off and changed() is out; otherwise a failed
    // refresh would leave the flag on.
    std::exception_ptr error;
    try {
        co_await refreshPharmacies();
    } catch (...) {
        error = std::current_exception();
    }
    refreshing = false;
    emit changed();
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<void> PharmacySelectionController::_captureBeforeForcedLogout()
{
    if (!captureBeforeForcedTeardown)
        co_return;
    // A failed capture is only logged, so the sign-out that follows in confirmSelection still
    // takes place.
    std::exception_ptr error;
    try {
        const std::optional<QString> reference = co_await captureBeforeForcedTeardown();
        if (reference)
            qInfo().noquote() << QStringLiteral("🛟 Disabled-employee logout — unsynced changes captured as ") + *reference;
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        qWarning().noquote() << QStringLiteral("⚠️ Pre-teardown capture failed: ") + messageFromException(error);
}

QCoro::Task<void> PharmacySelectionController::confirmSelection()
{
    if (confirming)
        co_return;
    const QString alert = tx(u"تنبيه", u"alert", u"uyarı");
    if (!selectedRole) {
        startDetached(AppSnackBar::warning(alert,
                                           tx(u"الرجاء اختيار صيدلية للمتابعة", u"Please select a pharmacy to continue",
                                              u"Devam etmek için lütfen bir eczane seçin"),
                                           context));
        co_return;
    }
    confirming = true;
    emit changed();
    // A copy, because a refresh or a new pick during the awaits can replace or clear selectedRole.
    const Roles role = *selectedRole;
    // The confirmation outlives its awaits only while this controller lives: a sign-out or a reset
    // of the registry meanwhile drops it, and with it the registry it was taken from.
    QPointer<PharmacySelectionController> self(this);
    std::exception_ptr error;
    try {
        // Read before the first await, so the reconnect below depends on the connection as it was
        // when the confirmation began.
        const bool wasConnected = isSyncConnected && isSyncConnected(); // 4
        co_await Registry::instance().get<AuthService>().saveSelectedRole(role); // 5
        if (!self)
            co_return;
        Registry &registry = Registry::instance();
        // An empty id counts as none: the header, the subscription and the employee check are then
        // skipped, and home still opens.
        const std::optional<QString> pharmacyId =
            role.organization && role.organization->id && !role.organization->id->isEmpty() ? role.organization->id
                                                                                              : std::nullopt;
        if (pharmacyId) { // 6
            HttpClient &client = registry.get<HttpClient>();
            HttpHeaders headers = client.options().headers;
            headers.insert(QStringLiteral("organization_id"), *pharmacyId);
            client.setDefaultHeaders(headers);
        }
        if (pharmacyId && subscribeOrganization) { // 7
            // A subscription that throws does not stop the confirmation.
            try {
                subscribeOrganization(*pharmacyId);
            } catch (...) {
            }
        }
        if (wasConnected) { // 8
            if (reconnectWithCurrentRole)
                co_await reconnectWithCurrentRole();
            if (!self)
                co_return;
            injectPowerSyncControllers();
        }
        AuthController &auth = registry.get<AuthController>();
        const std::optional<QString> userId = auth.user ? auth.user->id : std::nullopt;
        // The check needs both ids and is not made for students.
        if (userId && pharmacyId && role.type != QStringLiteral("student")) { // 9
            const bool active = co_await registry.get<EmployeesService>().isEmployeeActive(*pharmacyId, *userId);
            if (!self)
                co_return;
            if (!active) {
                confirming = false;
                emit changed();
                co_await _captureBeforeForcedLogout();
                if (!self)
                    co_return;
                if (logout)
                    co_await logout();
                if (!self)
                    co_return;
                startDetached(AppSnackBar::danger(tx(u"معطل", u"Disabled", u"Devre dışı"), std::nullopt, context));
                co_return;
            }
        }
        DbInitializationController::resetCompletionState(); // 10
        if (showHome) // 11
            showHome();
        // On success confirming stays true, so further confirmations are ignored until
        // getAllPharmacies or openAndConfirm clears it.
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    // The awaits may also throw after the controller is gone; then no member may be touched and
    // the error is dropped.
    if (!self)
        co_return;
    confirming = false; // 12
    emit changed();
    startDetached(AppSnackBar::warning(alert, messageFromException(error), context));
}
