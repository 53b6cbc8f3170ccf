#pragma once

#include "core/utils/observable.h"
#include "models/auth/roles.h"
#include "services/terminal/terminal_operator_log.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// The employee acting on a shared terminal account. The grant id is never logged or shown.
struct TerminalOperator {
    QString terminalUserId; // the signed-in terminal account
    QString organizationId;
    QString employeeId;
    QString userId; // the actor stamped on writes
    std::optional<QString> type;
    std::optional<QString> name;
    std::optional<QStringList> permissions;
    std::optional<QString> grantId;
    std::optional<QDateTime> grantExpiresAt;

    OperatorActor actor() const { return OperatorActor{userId, grantId}; }
    bool isManager() const { return type == QStringLiteral("manager"); }
    bool operator==(const TerminalOperator &) const = default;
};

// The operator who acts on a shared terminal account. Until an operator signs in on the terminal
// nobody is active and every answer is the signed-in account's own.
class TerminalOperatorState {
public:
    using ActiveOperator = TerminalOperator;

    static Observable<std::optional<TerminalOperator>> &active()
    {
        static Observable<std::optional<TerminalOperator>> holder;
        return holder;
    }
    static void clear() { active().set(std::nullopt); }

    // The active operator's employee id when an operator is active on that terminal account and
    // pharmacy; otherwise none.
    static std::optional<QString> effectiveEmployeeIdFor(const std::optional<QString> &userId,
                                                         const QString &organizationId);
    // The role with the active operator applied (the role unchanged while none is active or the
    // pharmacy differs).
    static std::optional<Roles> applyTo(std::optional<Roles> role);
    static std::optional<QString> actingUserIdFor(std::optional<QString> userId);
    static std::optional<QString> actingUserNameFor(std::optional<QString> name, std::optional<QString> userId);
    // Organisation id to name of the pharmacies the signed-in user may manage, in list order.
    static QList<QPair<QString, QString>> manageableOrganizationsFor(const QList<Roles> &roles);
};
