#pragma once

#include "models/auth/roles.h"
#include "core/utils/observable.h"
#include "models/auth/user.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What the navigation frame (route table, gates, shell, drawer, header) reads of the signed-in
// session and the actions it starts. Each member reads the registered services by default; tests and
// later parts of the application replace them.
struct ShellSession {
    std::function<std::optional<Roles>()> currentRole;
    std::function<std::optional<User>()> currentUser;
    std::function<bool(const QString &)> hasPermission;
    std::function<bool()> isManager;
    std::function<bool()> isStudent;
    std::function<bool()> isApprovedStudent;
    std::function<bool()> isStudentOfDisabledPharmacy;
    // Opens the local database when it is not open (an approved student whose sign-in skipped it).
    std::function<QCoro::Task<void>()> openDatabaseIfClosed;
    std::function<bool()> terminalMode = [] { return false; };
    // Chain transfers: the synchronous availability and a fresh answer.
    std::function<bool()> chainTransferAvailable = [] { return false; };
    std::function<QCoro::Task<void>()> chainTransferResolve;

    // Leaving a session safely: sign-out, the unsent-changes guard and the pharmacy switch.
    std::function<QCoro::Task<void>()> logout;
    std::function<QCoro::Task<bool>(QString reason)> ensureUnsyncedChangesBackedUp;
    std::function<QCoro::Task<void>(QWidget *context, std::optional<Roles> target)> runSwitchPharmacyFlow;

    static ShellSession &instance();
    // Back to the defaults that read the registry.
    static void reset();

    std::optional<QString> organizationId() const;
};

// The unread count of the notifications, as the notifications controller reports it.
Observable<int> &notificationsUnreadObs();
