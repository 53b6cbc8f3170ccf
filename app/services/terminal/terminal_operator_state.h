#pragma once

#include "core/utils/observable.h"
#include "models/auth/roles.h"

#include <QString>

#include <optional>

// The operator who acts on a shared terminal account. Until an operator signs in on the terminal
// nobody is active and every answer is the signed-in account's own.
class TerminalOperatorState {
public:
    // The operator signed in on a terminal account of one pharmacy.
    struct ActiveOperator {
        QString terminalUserId; // the signed-in terminal account
        QString organizationId;
        QString employeeId;
        QString userId;
        bool operator==(const ActiveOperator &) const = default;
    };
    static Observable<std::optional<ActiveOperator>> &active()
    {
        static Observable<std::optional<ActiveOperator>> holder;
        return holder;
    }
    // The active operator's employee id when an operator is active on that terminal account and
    // pharmacy; otherwise none.
    static std::optional<QString> effectiveEmployeeIdFor(const std::optional<QString> &userId,
                                                         const QString &organizationId)
    {
        const std::optional<ActiveOperator> &op = active().get();
        if (!op || !userId || userId->isEmpty() || op->employeeId.isEmpty())
            return std::nullopt;
        if (op->terminalUserId != *userId || op->organizationId != organizationId)
            return std::nullopt;
        return op->employeeId;
    }

    // The role with the active operator applied (the role unchanged while none is active).
    static std::optional<Roles> applyTo(std::optional<Roles> role) { return role; }
    static std::optional<QString> actingUserIdFor(std::optional<QString> userId) { return userId; }
    static std::optional<QString> actingUserNameFor(std::optional<QString> name, std::optional<QString> userId)
    {
        Q_UNUSED(userId);
        return name;
    }
};
