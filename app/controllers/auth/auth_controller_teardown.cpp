// Sign-out and pharmacy switch: undoing the database phase in named, time-limited steps.
#include "controllers/auth/auth_controller.h"

#include "services/sync/power_sync_manager.h"
#include "services/upload/headless_upload_core.h"
#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/utils/app_flags.h"
#include "core/utils/session_teardown.h"
#include "services/auth/auth_service.h"
#include "services/chain_transfer/chain_transfer_draft_service.h"
#include "services/pos/pos_draft_service.h"

#include <QDebug>
#include <QPointer>

#include <memory>

namespace {

// Without noquote(), QDebug would put quotation marks round the QString and escape line breaks and
// quotes inside it.
void logLine(const QString &line) { qInfo().noquote() << line; }

// The pharmacy's session is over: its database is closed and its home no longer shown, so the
// signed-in overlay (the assistant's button, the sync banner) waits for the next pharmacy's home
// rather than standing over the sign-in and the pharmacy page.
void endPharmacySession()
{
    initCompleteObs().set(false);
    hasOpenedHomeObs().set(false);
}

QString errorText(std::exception_ptr error) { return SessionTeardown::describe(error); }

} // namespace

TeardownLimits &AuthController::teardownLimits()
{
    // A function-local static is built on the first call and shared by every controller. It is
    // handed out by reference so that the limits can be changed, while a running sign-out or
    // switch works on its own copy, so a change takes effect from the next run.
    static TeardownLimits limits;
    return limits;
}

std::vector<AuthController::SignOutStep> &AuthController::signOutSteps()
{
    // Being built on first use, the list is ready even for code that adds to it during static
    // initialisation. _runLogout() runs the entries in the order they were added.
    static std::vector<SignOutStep> steps;
    return steps;
}

std::vector<AuthController::DataControllerEntry> &AuthController::dataControllers()
{
    // Unlike signOutSteps(), these entries are used by both the sign-out and the pharmacy switch,
    // through cleanupPowerSyncControllers().
    static std::vector<DataControllerEntry> entries;
    return entries;
}

QCoro::Task<bool> AuthController::logout()
{
    // The body is a local of this coroutine, so it stays alive until guarded() has finished.
    // switchPharmacy() passes the same sessionInvalidatingObs(), so both teardowns are governed by
    // one flag.
    const std::function<QCoro::Task<bool>()> body = [this] { return _runLogout(); };
    co_return co_await SessionTeardown::guarded<bool>(sessionInvalidatingObs(), body);
}

QCoro::Task<void> AuthController::_readDeviceToken(std::shared_ptr<std::optional<QString>> into)
{
    // With no hook set, the slot keeps its empty optional. The coroutine holds its own shared_ptr
    // to the slot, so a read that is still running can write there even after the caller has moved
    // on.
    if (currentDeviceToken) {
        std::optional<QString> value = co_await currentDeviceToken();
        *into = value;
    }
}

// The function is taken by value so that the coroutine frame owns it across the await. An empty
// one completes at once, where calling it would throw std::bad_function_call.
QCoro::Task<void> AuthController::_runOptional(std::function<QCoro::Task<void>()> call)
{
    if (call)
        co_await call();
}

QCoro::Task<bool> AuthController::_runLogout()
{
    // Other code can destroy the controller while a step is awaited. The QPointer then reads null,
    // and the checks below leave before members are touched.
    QPointer<AuthController> self(this);
    {
        std::exception_ptr error;
        try {
            isLoading = true;
            errorMessage.clear();
            emit changed();
            // The owner is settled before signOut() and before user.reset(), because
            // closePowerSync() needs it later. The stored user's id wins over the one in memory;
            // if neither has an id, the owner stays empty, which is also what a pharmacy switch
            // passes.
            std::optional<QString> ownerId;
            const std::optional<User> stored = service_.getCurrentUser();
            if (stored && stored->id)
                ownerId = stored->id;
            else if (user && user->id)
                ownerId = user->id;
            const TeardownLimits limits = teardownLimits();

            // The token is read first because signOut() takes it further down. The results of this
            // step and of the unsubscribe and drain steps are not looked at, so a step that
            // reports trouble does not end the sign-out.
            auto token = std::make_shared<std::optional<QString>>();
            const SessionTeardown::Action readToken = [this, token] { return _readDeviceToken(token); };
            co_await SessionTeardown::step(QStringLiteral("fcm.readDeviceToken"), readToken, limits.readDeviceTokenMs);
            const auto unsubscribeAll = unsubscribeAllTopics;
            const SessionTeardown::Action unsubscribe = [unsubscribeAll] { return _runOptional(unsubscribeAll); };
            co_await SessionTeardown::step(QStringLiteral("fcm.unsubscribeAll"), unsubscribe, limits.unsubscribeMs);
            // An exception from the hook is swallowed here; otherwise the outer handler would turn
            // it into a failed sign-out.
            if (clearNotifications) {
                try {
                    clearNotifications();
                } catch (...) {
                }
            }
            // The drain comes before signOut() and before the close, so queued changes get their
            // chance while the account is still signed in and the database has not been closed.
            const SessionTeardown::Action drain = _drainStep();
            co_await SessionTeardown::step(QStringLiteral("powersync.drainBeforeTeardown"), drain,
                                           limits.drainBeforeTeardownMs);

            // This takes a snapshot of the slot. If the read has not delivered by now, signOut()
            // gets an empty token, and a later write to the slot changes nothing here.
            const std::optional<QString> deviceToken = *token;
            const Result<QString> signedOut = co_await service_.signOut(deviceToken);
            if (!self)
                co_return false;
            // A refused sign-out ends here, before the data controllers are deleted and the
            // database is closed, and with user and isLoggedIn unchanged.
            if (signedOut.isLeft())
                co_return fail(signedOut.failure().message());
            const QString serverMessage = signedOut.value();

            // The controllers that depend on the database go first, so that they are not left
            // working on it while it is being closed.
            co_await cleanupPowerSyncControllers();
            const SessionTeardown::Action close = [this, ownerId] { return closePowerSync(ownerId); };
            const TeardownStepResult closed =
                co_await SessionTeardown::step(QStringLiteral("powersync.close"), close, limits.closeMs);
            // By now the service has accepted the sign-out, so a close that fails or overruns is
            // logged and the local state is still reset.
            if (closed.status != TeardownStepStatus::ok)
                logLine(QStringLiteral("⚠️ ") + closed.toString() + QStringLiteral(" during logout — proceeding"));
            if (!self)
                co_return false;
            user.reset();
            isLoggedIn = false;
            endPharmacySession();
            // Each step has its own try block, so one that throws is logged by name and the steps
            // after it still run.
            for (const SignOutStep &step : signOutSteps()) {
                try {
                    step.run();
                } catch (...) {
                    logLine(QStringLiteral("⚠️ ") + step.name + QStringLiteral(" failed during logout — proceeding"));
                }
            }
            successMessage = serverMessage.isEmpty() ? QStringLiteral("Logged out successfully") : serverMessage;
            isLoading = false;
            emit changed();
            co_return true;
        } catch (...) {
            error = std::current_exception();
        }
        // The exception was kept so that this check can come first: fail() is a member and must
        // not run on a destroyed controller.
        if (!self)
            co_return false;
        co_return fail(errorText(error));
    }
}

// The drain step: the terminal's operator session is closed first, then the queue is drained with
// the manager's own limits.
std::function<QCoro::Task<void>()> AuthController::_drainStep()
{
    // The hooks are copied when the step is built, so the returned function does not need the
    // controller, and replacing a hook afterwards does not affect a step already built.
    auto closeTerminal = closeTerminalSessionBeforeExit;
    auto drain = drainBeforeTeardown;
    return [closeTerminal, drain] { return _drain(closeTerminal, drain); };
}

QCoro::Task<void> AuthController::_drain(std::function<QCoro::Task<void>()> closeTerminal,
                                         std::function<QCoro::Task<void>()> drain)
{
    // Failing to close the terminal session must not cost the upload queue its drain, so the
    // exception stops here. Both awaits run inside one step and share its drainBeforeTeardownMs.
    if (closeTerminal) {
        bool closed = false;
        try {
            co_await closeTerminal();
            closed = true;
        } catch (...) {
        }
        (void)closed;
    }
    if (drain)
        co_await drain();
    else
        co_await PowerSyncManager::drainBeforeTeardown(5000, 30000);
}

QCoro::Task<bool> AuthController::switchPharmacy()
{
    const std::function<QCoro::Task<bool>()> body = [this] { return _runSwitch(); };
    co_return co_await SessionTeardown::guarded<bool>(sessionInvalidatingObs(), body);
}

// A switch keeps the user signed in: user and isLoggedIn are not touched and signOutSteps() is not
// run. The drain, the controller cleanup and the close follow the same order as in a sign-out.
QCoro::Task<bool> AuthController::_runSwitch()
{
    QPointer<AuthController> self(this);
    {
        std::exception_ptr error;
        try {
            begin();
            const TeardownLimits limits = teardownLimits();
            const SessionTeardown::Action drain = _drainStep();
            co_await SessionTeardown::step(QStringLiteral("powersync.drainBeforeTeardown"), drain,
                                           limits.drainBeforeTeardownMs);
            co_await cleanupPowerSyncControllers();
            const SessionTeardown::Action close = [this] { return closePowerSync(std::nullopt); };
            const TeardownStepResult closed =
                co_await SessionTeardown::step(QStringLiteral("powersync.close"), close, limits.closeMs);
            if (closed.status != TeardownStepStatus::ok)
                logLine(QStringLiteral("⚠️ ") + closed.toString() + QStringLiteral(" during pharmacy switch — proceeding"));
            const auto unsubscribeOrg = unsubscribeOrganizationTopics;
            const SessionTeardown::Action unsubscribe = [unsubscribeOrg] { return _runOptional(unsubscribeOrg); };
            co_await SessionTeardown::step(QStringLiteral("fcm.unsubscribeOrganization"), unsubscribe,
                                           limits.unsubscribeMs);
            // The selection is cleared after the cleanup, which asks currentOrganizationId() whose
            // drafts to delete and so has to run while the pharmacy is still selected.
            co_await service_.clearPharmacySelection();
            if (!self)
                co_return false;
            endPharmacySession();
            isLoading = false;
            successMessage = tx(u"تم مسح بيانات الصيدلية", u"Pharmacy data cleared", u"Eczane verileri temizlendi");
            emit changed();
            co_return true;
        } catch (...) {
            error = std::current_exception();
        }
        if (!self)
            co_return false;
        co_return fail(errorText(error));
    }
}

QCoro::Task<void> AuthController::cleanupPowerSyncControllers()
{
    try {
        logLine(QStringLiteral("🧹 Cleaning up PowerSync-dependent controllers..."));
        // The check avoids calling instance() when no registry exists, in which case there are no
        // controllers to delete either.
        if (Registry::hasInstance()) {
            Registry &registry = Registry::instance();
            for (const DataControllerEntry &entry : dataControllers())
                entry.tryDeleteAndReset(registry);
        }
        const QString organizationId = currentOrganizationId().value_or(QString());
        // The drafts are cleared by organization, so without an id this part is skipped. Each
        // service is called with both values of its first argument.
        if (!organizationId.isEmpty()) {
            PosDraftService::clearAll(false, organizationId);
            PosDraftService::clearAll(true, organizationId);
            ChainTransferDraftService::clearAll(false, organizationId);
            ChainTransferDraftService::clearAll(true, organizationId);
        }
        logLine(QStringLiteral("✅ PowerSync-dependent controllers cleaned up"));
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("AuthController.cleanupPowerSyncControllers"));
    } catch (...) {
        AppErrors::report(QStringLiteral("unknown error"), QStringLiteral("AuthController.cleanupPowerSyncControllers"));
    }
    co_return;
}

QCoro::Task<void> AuthController::closePowerSync(std::optional<QString> ownerUserId)
{
    std::exception_ptr error;
    try {
        // The hook, when set, replaces the manager's own notifier; clearOrgScopedData below stands
        // in for the manager's call in the same way.
        const bool open = isSyncDatabaseOpen ? isSyncDatabaseOpen() : PowerSyncManager::isInitializedNotifier().get();
        if (!open) {
            logLine(QStringLiteral("ℹ️ PowerSync was not initialized, nothing to close"));
            // A forced sign-out's request to keep the queue belongs to its own teardown: left set here,
            // it would keep the queue of the next ordinary sign-out under a stale owner.
            preserveUploadQueueOnTeardown = false;
            co_return;
        }
        logLine(QStringLiteral("🔌 Disconnecting PowerSync while preserving local synced data..."));
        if (clearOrgScopedData)
            co_await clearOrgScopedData(ownerUserId);
        else
            co_await PowerSyncManager::clearOrgScopedDataKeepingGeneral(ownerUserId);
        logLine(QStringLiteral("✅ PowerSync disconnected; local synced data retained"));
    } catch (...) {
        error = std::current_exception();
    }
    // The error is reported and not rethrown, so both callers see a normal completion and carry on
    // with their teardown.
    if (error)
        AppErrors::report(errorText(error), QStringLiteral("AuthController.closePowerSync"));
}
