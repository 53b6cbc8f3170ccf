/*
 * Answers who is acting on a shared terminal account by laying the active operator over the data
 * of the signed-in account. The methods read the one holder behind active() and do not change it,
 * so signing in or clearing an operator changes the next answer without any further call. Where no
 * operator applies, callers get their own input back, or no employee id.
 */
#include "services/terminal/terminal_operator_state.h"

std::optional<QString> TerminalOperatorState::effectiveEmployeeIdFor(const std::optional<QString> &userId,
                                                                     const QString &organizationId)
{
    const std::optional<TerminalOperator> &op = active().get();
    if (!op || !userId || op->terminalUserId != *userId || op->organizationId != organizationId)
        return std::nullopt;
    return op->employeeId;
}

std::optional<Roles> TerminalOperatorState::applyTo(std::optional<Roles> role)
{
    const std::optional<TerminalOperator> &op = active().get();
    if (!role || !op)
        return role;
    const std::optional<QString> orgId = role->organization ? role->organization->id : std::nullopt;
    // A role without an organisation yields nullopt here, which differs from the operator's
    // organisation id, so such a role also comes back unchanged.
    if (orgId != op->organizationId)
        return role;
    role->id = op->employeeId;
    role->type = op->type;
    // The account's name stays when the operator has none, but type and permissions are
    // overwritten even when unset, so the terminal account's own rights do not show through.
    if (op->name)
        role->name = op->name;
    role->permissions = op->permissions;
    role->isActive = 1;
    role->suspendedAt = std::nullopt;
    role->suspendedBy = std::nullopt;
    return role;
}

std::optional<QString> TerminalOperatorState::actingUserIdFor(std::optional<QString> userId)
{
    const std::optional<TerminalOperator> &op = active().get();
    // Only the terminal user is compared, not the organisation, unlike in effectiveEmployeeIdFor;
    // any other user id passes through untouched.
    if (op && userId && *userId == op->terminalUserId)
        return op->userId;
    return userId;
}

std::optional<QString> TerminalOperatorState::actingUserNameFor(std::optional<QString> name,
                                                                std::optional<QString> userId)
{
    const std::optional<TerminalOperator> &op = active().get();
    if (op && userId && *userId == op->terminalUserId)
        return op->name ? op->name : name;
    return name;
}

QList<QPair<QString, QString>> TerminalOperatorState::manageableOrganizationsFor(const QList<Roles> &roles)
{
    QList<QPair<QString, QString>> out;
    const std::optional<TerminalOperator> &op = active().get();
    if (!op) {
        for (const Roles &role : roles) {
            if (role.type != QStringLiteral("manager") || !role.organization || !role.organization->id ||
                role.organization->id->isEmpty())
                continue;
            const QString id = *role.organization->id;
            const QString name = role.organization->name.value_or(QString());
            // Several roles can name one organisation. The first sets its place and the last its
            // name: A "North", B "South", A "East" gives A "East", B "South".
            auto it = std::find_if(out.begin(), out.end(), [&](const auto &e) { return e.first == id; });
            if (it != out.end())
                it->second = name;
            else
                out.append({id, name});
        }
        return out;
    }
    // An operator who is no manager gets an empty list, even when the terminal account itself
    // holds manager roles.
    if (!op->isManager())
        return out;
    // The name stays empty when no role of the account belongs to the operator's organisation; the
    // id is still listed.
    QString name;
    for (const Roles &role : roles)
        if (role.organization && role.organization->id == op->organizationId) {
            name = role.organization->name.value_or(QString());
            break;
        }
    out.append({op->organizationId, name});
    return out;
}
