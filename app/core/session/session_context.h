#pragma once

#include "core/utils/observable.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// What the rest of the app needs to know of the signed-in session. The auth controller publishes
// the user and the selected role; the terminal operator service publishes the operator acting on a
// shared terminal. Sign-out and pharmacy switch clear it.
struct SessionState {
    std::optional<QString> userId;
    std::optional<QString> userName;
    std::optional<QString> roleId;
    std::optional<QString> roleType;
    std::optional<QString> organizationId;
    QStringList permissions; // of the selected role, with the acting operator applied
    bool sharedTerminal = false;
    std::optional<QString> operatorUserId; // the employee acting on a shared terminal
    std::optional<QString> operatorEmployeeId;
    std::optional<QString> operatorName;

    bool operator==(const SessionState &) const = default;
};

// The one observable record of the signed-in session. Services read it; they never look a
// controller up. Tests set it directly with publish().
class SessionContext {
public:
    static Observable<SessionState> &state();
    static const SessionState &current() { return state().get(); }
    // A change of the signed-in user or of the selected pharmacy ends the session that was: the
    // generation moves on before the new record is announced.
    static void publish(SessionState value);
    static void clear() { publish(SessionState{}); }
    // The session's generation. Work that belongs to a session (a request, a retry, a timer, a stream,
    // an upload, a spool flush) takes it when it starts and compares it at every resume: once it has
    // moved on, the work is dropped and its late answer is neither stored nor used.
    static quint64 generation();
    static bool isCurrent(quint64 generation) { return generation == SessionContext::generation(); }
    // Shared-terminal mode is published by the terminal operator service alone; the rest of the
    // record keeps its value.
    static void setSharedTerminal(bool on);

    static std::optional<QString> organizationId() { return current().organizationId; }
    static std::optional<QString> userId() { return current().userId; }
    // The acting operator's user id on a shared terminal, otherwise the signed-in user's.
    static std::optional<QString> actingUserId();
    static std::optional<QString> actingUserName();
    static std::optional<QString> actingEmployeeId() { return current().operatorEmployeeId; }
    static bool hasPermission(const QString &key) { return current().permissions.contains(key); }
    // AuthService.hasPermission's rule over the published session: a manager holds every right, a
    // student or a session without a role none, anyone else what the role lists.
    static bool roleGrants(const QString &key);
};

// The selected pharmacy's id: the published session's, otherwise the stored "selectedRole"'s (early
// in start-up, before the session is published). None when neither
// has one. Never fails. The one reader of "the current pharmacy" for services and the REST client.
std::optional<QString> currentOrganizationIdFromCache();

// The stored "selectedRole" decoded as a map (JSON text or an already decoded map); an empty map
// when it is absent or unreadable. Never fails.
QVariantMap selectedRoleFromCache();
