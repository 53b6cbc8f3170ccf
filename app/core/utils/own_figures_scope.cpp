/*
 * Builds SQL conditions and their matching bind values from one optional user id. Without an id
 * both are empty, so callers can append them unconditionally.
 */
#include "core/utils/own_figures_scope.h"

const OwnFiguresScope &OwnFiguresScope::unrestricted()
{
    static const OwnFiguresScope scope{std::nullopt};
    return scope;
}

OwnFiguresScope OwnFiguresScope::current(bool hasViewAllPermission, const std::optional<QString> &actingUserId)
{
    if (hasViewAllPermission)
        return unrestricted();
    const QString id = actingUserId.value_or(QString());
    // A missing or empty id becomes a single NUL character, so the scope stays restricted instead
    // of losing its filter.
    return OwnFiguresScope{id.isEmpty() ? QString(QChar(u'\0')) : id};
}

QString OwnFiguresScope::employeeSql(const QString &t) const
{
    if (!userId_)
        return {};
    return QStringLiteral(" AND (%1.employee_id IN (SELECT __own_e.id FROM employees __own_e WHERE __own_e.user_id = ?) OR "
                          "%1.employee_id = ?)")
        .arg(t);
}

QVariantList OwnFiguresScope::employeeArgs() const
{
    if (!userId_)
        return {};
    // One value for each of the two placeholders in employeeSql.
    return {*userId_, *userId_};
}

QString OwnFiguresScope::ledgerSql(const QString &table) const
{
    if (!userId_)
        return {};
    return QStringLiteral(" AND %1.user_id = ?").arg(table);
}

QVariantList OwnFiguresScope::args() const
{
    if (!userId_)
        return {};
    return {*userId_};
}
