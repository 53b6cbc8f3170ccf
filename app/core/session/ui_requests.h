#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

enum class UiSnackKind { success, warning, danger, info };

// What code below the screens asks of them: the REST client's auth stage, the unsent-changes guard
// and the sync layer raise these requests and include no screen. The application installs the
// handler at start-up; tests install a recording one.
class UiRequestHandler {
public:
    virtual ~UiRequestHandler() = default;
    // The session-expired dialog over the given page; finishes once it closed.
    virtual QCoro::Task<void> sessionExpired(QWidget *context) = 0;
    // The sign-in screen as the only page.
    virtual void showSignIn() = 0;
    // Unsent changes would be lost by leaving (sign-out, pharmacy switch): the backup decision over
    // the given page. True to go on.
    virtual QCoro::Task<bool> backupBeforeLeaving(QWidget *context, QString trigger) = 0;
    // The maintenance lock over the whole window, with the server's message.
    virtual void maintenanceLock(std::optional<QString> message) = 0;
    // A snack-bar message over the given page.
    virtual void snackBar(QWidget *context, UiSnackKind kind, QString title, std::optional<QString> message) = 0;
};

// The installed handler. With none installed nothing is shown, no dialog answers, and the backup
// decision answers false (nothing unsent is given up without a person's answer).
class UiRequests {
public:
    static void install(std::shared_ptr<UiRequestHandler> handler);
    static UiRequestHandler *handler();

    static QCoro::Task<void> sessionExpired(QWidget *context);
    static void showSignIn();
    static QCoro::Task<bool> backupBeforeLeaving(QWidget *context, QString trigger);
    static void maintenanceLock(std::optional<QString> message);
    static void snackBar(QWidget *context, UiSnackKind kind, QString title, std::optional<QString> message = {});
};
