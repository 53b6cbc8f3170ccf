/*
 * Answers whether the signed-in user's organization can use chain transfers, which sibling
 * branches it has, and which chain key and employee id apply. Synchronous methods work from the
 * current role, the user's role list and cached answers, so they can be called without waiting.
 * Their coroutine counterparts also query the local database. primeChainMembership starts the
 * reads in the background, and until the flag read has finished for an organization,
 * isFeatureEnabled reports false for it.
 */
#include "services/chain_transfer/chain_transfer_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/utils/row_values.h"
#include "services/auth/auth_service.h"
#include "services/chain_transfer/chain_stock_service.h"
#include "services/terminal/terminal_operator_state.h"

#include <QSet>

#include <algorithm>

#include <syncdb/database.h>

QHash<QString, bool> &ChainTransferService::_featureEnabledByOrg()
{
    // One map serves every instance of the service, keyed by organization id, so switching
    // organization never picks up another one's flag.
    static QHash<QString, bool> cache;
    return cache;
}

void ChainTransferService::resetCachesForTests() { _featureEnabledByOrg().clear(); }

std::optional<QString> ChainTransferService::currentOrganizationId() const
{
    // Each optional level is tested before it is dereferenced, and an empty id counts as no
    // organization, so callers need only one check.
    const std::optional<Roles> role = auth_.getCurrentRole();
    if (!role || !role->organization || !role->organization->id || role->organization->id->isEmpty())
        return std::nullopt;
    return role->organization->id;
}

std::optional<QString> ChainTransferService::currentManagerId() const
{
    const std::optional<Roles> role = auth_.getCurrentRole();
    if (!role || !role->organization || !role->organization->manager || !role->organization->manager->id ||
        role->organization->manager->id->isEmpty())
        return std::nullopt;
    return role->organization->manager->id;
}

bool ChainTransferService::isFeatureEnabled() const
{
    const std::optional<QString> org = currentOrganizationId();
    // Cache lookup only: an organization whose flag was never read gives the same false as one
    // with the flag off.
    return org && _featureEnabledByOrg().value(*org, false);
}

bool ChainTransferService::isInChain() const
{
    // Roles are checked first. The cached lookup covers a user who holds no role in the other
    // branches.
    if (!siblingBranches().isEmpty())
        return true;
    const std::optional<QString> org = currentOrganizationId();
    return org && ChainStockService::cachedHasSiblings(*org);
}

bool ChainTransferService::isAvailable() const { return isFeatureEnabled() && isInChain(); }

namespace {
// Takes the task by value so that it stays alive in this coroutine's frame until it finishes. The
// bool is dropped and exceptions stop here, which lets a caller start work without awaiting it.
QCoro::Task<void> ignoringFailures(QCoro::Task<bool> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}
} // namespace

void ChainTransferService::primeChainMembership()
{
    try {
        if (!chain_sql::databaseOpen())
            return;
        const std::optional<QString> org = currentOrganizationId();
        if (!org)
            return;
        // A cached yes is not looked up again, while a no or a missing answer is retried on each
        // call. The flag below is reread every time, so a changed setting reaches the cache.
        if (!ChainStockService::cachedHasSiblings(*org))
            ignoringFailures(chainStock_.hasSiblingBranches(*org));
        ignoringFailures(_readFeatureFlag(*org));
    } catch (...) {
    }
}

// The id is passed by value because the coroutine still needs it after suspending, when a caller's
// reference might be gone.
QCoro::Task<bool> ChainTransferService::_readFeatureFlag(QString organizationId)
{
    // With the database closed, the last known value is returned and the cache is left as it was.
    if (!chain_sql::databaseOpen())
        co_return _featureEnabledByOrg().value(organizationId, false);
    const QString sql =
        QStringLiteral("SELECT chain_transfer_enabled FROM organizations WHERE id = ? AND deleted_at IS NULL LIMIT 1");
    const QVariantList params{organizationId};
    const std::optional<syncdb::Row> row = co_await PowerSyncManager::db().getOptional(sql, params);
    // Only the value 1 enables the feature. A missing or deleted organization gives false, and
    // that false is cached too.
    const bool enabled = row && RowValues::toInt(row->value(QStringLiteral("chain_transfer_enabled"))) == 1;
    _featureEnabledByOrg().insert(organizationId, enabled);
    co_return enabled;
}

QCoro::Task<bool> ChainTransferService::isAvailableResolved()
{
    try {
        const std::optional<QString> org = currentOrganizationId();
        if (!org)
            co_return false;
        // QCoro tasks start running when called, so both reads are under way before the first
        // await.
        QCoro::Task<bool> siblings = chainStock_.hasSiblingBranches(*org);
        QCoro::Task<bool> flag = _readFeatureFlag(*org);
        const bool hasSiblings = co_await std::move(siblings);
        const bool enabled = co_await std::move(flag);
        // Either source is enough to prove a chain: the database lookup or the user's own roles.
        if (!hasSiblings && siblingBranches().isEmpty())
            co_return false;
        co_return enabled;
    } catch (...) {
        co_return false;
    }
}

QList<ChainSiblingBranch> ChainTransferService::siblingBranches() const
{
    QList<ChainSiblingBranch> result;
    const std::optional<QString> manager = currentManagerId();
    if (!manager)
        return result;
    const std::optional<QString> current = currentOrganizationId();
    const std::optional<User> user = auth_.getCurrentUser();
    if (!user || !user->roles)
        return result;
    QSet<QString> seen;
    for (const Roles &role : *user->roles) {
        if (!role.organization || !role.organization->id || role.organization->id->isEmpty())
            continue;
        const QString id = *role.organization->id;
        if (current && id == *current)
            continue;
        // Both sides are optionals, and manager is known to be set and non-empty here, so a role
        // without a manager id never matches.
        if (!role.organization->manager || role.organization->manager->id != manager)
            continue;
        // A user can hold several roles in one branch. With roles in A (current), B, B and C under
        // another manager, the result is B once.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        const QString name = role.organization->name.value_or(QString());
        result << ChainSiblingBranch{id, name.isEmpty() ? id : name};
    }
    return result;
}

QCoro::Task<QList<ChainSiblingBranch>> ChainTransferService::siblingBranchesResolved()
{
    // Role-based branches go in first, so for an id found in both sources the name from the role
    // is kept and the database row is skipped.
    QList<ChainSiblingBranch> result = siblingBranches();
    QSet<QString> seen;
    for (const ChainSiblingBranch &b : result)
        seen.insert(b.organizationId);
    const std::optional<QString> org = currentOrganizationId();
    syncdb::Rows rows;
    if (org)
        rows = co_await chain_sql::readSiblingRows(*org);
    for (const syncdb::Row &row : rows) {
        const QString id = RowValues::toText(row.value(QStringLiteral("id")));
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        const QString name = RowValues::toText(row.value(QStringLiteral("name")));
        result << ChainSiblingBranch{id, name.isEmpty() ? id : name};
    }
    // Sorting makes the order independent of the source. QString's < compares code units, so
    // "Zeta" comes before "alpha", and equal names keep their earlier order.
    std::stable_sort(result.begin(), result.end(),
                     [](const ChainSiblingBranch &a, const ChainSiblingBranch &b) { return a.name < b.name; });
    co_return result;
}

QCoro::Task<std::optional<QString>> ChainTransferService::_resolveChainKey()
{
    // The chain key is the manager id. The role supplies it without a query, and the organization
    // row is read only when the role has none.
    if (const std::optional<QString> manager = currentManagerId())
        co_return manager;
    const std::optional<QString> org = currentOrganizationId();
    if (!org)
        co_return std::nullopt;
    syncdb::Database &db = PowerSyncManager::db();
    const QString sql = QStringLiteral("SELECT manager_id FROM organizations WHERE id = ? AND deleted_at IS NULL LIMIT 1");
    const QVariantList params{*org};
    const std::optional<syncdb::Row> row = co_await db.getOptional(sql, params);
    if (!row)
        co_return std::nullopt;
    const QString key = RowValues::toText(row->value(QStringLiteral("manager_id")));
    if (key.isEmpty())
        co_return std::nullopt;
    co_return key;
}

QCoro::Task<std::optional<QString>> ChainTransferService::_resolveEmployeeId(QString organizationId,
                                                                            std::optional<QString> userId)
{
    if (!userId || userId->isEmpty())
        co_return std::nullopt;
    // An employee id from the terminal operator state takes precedence over the employees row
    // linked to the user.
    if (const std::optional<QString> op = TerminalOperatorState::effectiveEmployeeIdFor(userId, organizationId))
        co_return op;
    syncdb::Database &db = PowerSyncManager::db();
    const QString sql = QStringLiteral(
        "SELECT id FROM employees WHERE organization_id = ? AND user_id = ? AND deleted_at IS NULL LIMIT 1");
    const QVariantList params{organizationId, *userId};
    const std::optional<syncdb::Row> row = co_await db.getOptional(sql, params);
    if (!row || RowValues::isNull(row->value(QStringLiteral("id"))))
        co_return std::nullopt;
    co_return row->value(QStringLiteral("id")).toString();
}

// Returns normally only when the permission is held. Otherwise the exception carries the
// permission's name, so a call must come before the work it guards.
void ChainTransferService::_requirePermission(const QString &permission) const
{
    if (!auth_.hasPermission(permission))
        throw ChainTransferPermissionError(permission);
}
