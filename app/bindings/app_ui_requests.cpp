/*
 * Answers the UI requests of lower code with dialogs, screens and snack bars, and supplies the
 * steps of a forced sign-out. The handler awaits a dialog where the caller needs its end or its
 * answer, and starts snack bars without waiting. The three sign-out coroutines save unsent
 * changes, clear the stored sign-in and close the sync layer, each logging a failure of that work.
 * installUiRequests() puts the handler and the steps in place.
 */
#include "bindings/app_ui_requests.h"

#include "bindings/registered.h"
#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/maintenance/maintenance_controller.h"
#include "core/api_helper/app_interceptors.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/utils/session_teardown.h"
#include "core/widgets/app_snack_bar.h"
#include "services/auth/auth_service.h"
#include "services/sync/pending_sync_dump_spool.h"
#include "views/auth/login_screen.h"
#include "views/auth/unauthenticated_dialog.h"
#include "views/sync/pending_sync_backup_dialog.h"

#include <QDebug>
#include <QPointer>

QCoro::Task<void> AppUiRequestHandler::sessionExpired(QWidget *context)
{
    co_await UnauthenticatedDialog::showModal(context);
}

void AppUiRequestHandler::showSignIn() { AppNavigator::clearAndShow(QStringLiteral("LoginScreen"), new LoginScreen()); }

QCoro::Task<bool> AppUiRequestHandler::backupBeforeLeaving(QWidget *context, QString trigger)
{
    const bool answer = co_await PendingSyncBackupDialog::show(context, std::move(trigger));
    co_return answer;
}

void AppUiRequestHandler::maintenanceLock(std::optional<QString> message)
{
    // Without an installed registry there is nothing to lock, and the request is dropped.
    if (Registry::hasInstance())
        Registry::instance().get<MaintenanceController>().lock(std::move(message));
}

void AppUiRequestHandler::snackBar(QWidget *context, UiSnackKind kind, QString title, std::optional<QString> message)
{
    // Each bar runs detached, so the caller does not wait for it to go away. The switch has no
    // default, which lets the compiler warn when a new kind is not handled.
    switch (kind) {
    case UiSnackKind::success:
        startDetached(AppSnackBar::success(title, message, context));
        break;
    case UiSnackKind::warning:
        startDetached(AppSnackBar::warning(title, message, context));
        break;
    case UiSnackKind::danger:
        startDetached(AppSnackBar::danger(title, message, context));
        break;
    case UiSnackKind::info:
        startDetached(AppSnackBar::info(title, message, context));
        break;
    }
}

namespace {

void logLine(const QString &line) { qInfo().noquote() << line; }

QString errorText(std::exception_ptr error) { return SessionTeardown::describe(error); }

// Takes the function by value so that its captures live in this coroutine's frame until the call
// has finished. An unset function completes at once.
QCoro::Task<void> runOptional(std::function<QCoro::Task<void>()> call)
{
    if (call)
        co_await call();
}

// Rescues the unsent changes into the spool when the spool is part of the application.
QCoro::Task<void> captureUnsyncedChanges()
{
    std::optional<QString> reference;
    std::exception_ptr error;
    try {
        // Without a spool the reference stays unset and nothing is logged.
        if (PendingSyncDumpSpool *spool = registered<PendingSyncDumpSpool>())
            reference = co_await spool->captureBeforeForcedTeardown();
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logLine(QStringLiteral("Pre-teardown capture failed: ") + errorText(error));
    else if (reference)
        logLine(QStringLiteral("Forced logout — unsynced changes captured as ") + *reference);
}

// The push topics are left (a slow or failing push service is passed by), then the stored sign-in
// and the session's user are cleared.
QCoro::Task<void> clearLocalSignIn()
{
    // The controller can be destroyed while this coroutine is suspended; the QPointer then reads
    // null, and it is tested again after clearAuth().
    QPointer<AuthController> auth = registered<AuthController>();
    std::function<QCoro::Task<void>()> unsubscribeAll;
    // A copy, so that the callback does not depend on the controller staying alive while it runs.
    if (auth)
        unsubscribeAll = auth->unsubscribeAllTopics;
    const SessionTeardown::Action unsubscribe = [unsubscribeAll] { return runOptional(unsubscribeAll); };
    co_await SessionTeardown::step(QStringLiteral("fcm.unsubscribeAll"), unsubscribe,
                                   AuthController::teardownLimits().unsubscribeMs);

    std::exception_ptr error;
    try {
        // The controller's own service comes first, so that the instance it works with is the one
        // cleared; the registry's is the fallback.
        AuthService *service = auth ? &auth->service() : registered<AuthService>();
        if (!service)
            throw std::runtime_error("the auth service is not registered");
        co_await service->clearAuth();
        if (auth) {
            // Both fields are set before the signal, so that its listeners see no half-cleared
            // session.
            auth->user.reset();
            auth->isLoggedIn = false;
            emit auth->changed();
        }
        logLine(QStringLiteral("Local auth cleared after 401 error"));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logLine(QStringLiteral("Error clearing auth: ") + errorText(error));
}

QCoro::Task<void> tearDownSync(std::optional<QString> ownerId)
{
    std::exception_ptr error;
    try {
        QPointer<AuthController> auth = registered<AuthController>();
        if (!auth)
            throw std::runtime_error("the auth controller is not registered");
        // Closing can suspend, so the controller is tested again before its clean-up. Either
        // exception thrown here ends as the log line below.
        co_await auth->closePowerSync(ownerId);
        if (!auth)
            throw std::runtime_error("the auth controller went away");
        co_await auth->cleanupPowerSyncControllers();
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logLine(QStringLiteral("PowerSync cleanup failed during 401 logout: ") + errorText(error));
}

} // namespace

void installUiRequests()
{
    UiRequests::install(std::make_shared<AppUiRequestHandler>());
    // The capture stands before the clearing and the closing, while the unsent changes can still
    // be read. The assignment replaces the former steps, so calling this twice does not double
    // them.
    AuthInterceptor::forcedSignOutSteps() = {captureUnsyncedChanges, clearLocalSignIn, tearDownSync};
}
