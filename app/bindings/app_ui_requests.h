#pragma once

#include "core/session/ui_requests.h"

// The application's answers to the UI requests of lower code: the real dialogs, screens, lock and
// snack bars. Tests may derive from it to record one request and keep the rest.
class AppUiRequestHandler : public UiRequestHandler {
public:
    QCoro::Task<void> sessionExpired(QWidget *context) override;
    void showSignIn() override;
    QCoro::Task<bool> backupBeforeLeaving(QWidget *context, QString trigger) override;
    void maintenanceLock(std::optional<QString> message) override;
    void snackBar(QWidget *context, UiSnackKind kind, QString title, std::optional<QString> message) override;
};

// Installs the handler above and the forced sign-out's session steps of the REST client. Both look
// the installed registry up on every request (a request may outlive a registry).
void installUiRequests();
