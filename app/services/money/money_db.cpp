/*
 * Sends each statement to the caller's transaction or to the open database, and settles which
 * pharmacy a query is kept to.
 */
#include "services/money/money_db.h"

#include "core/session/session_context.h"
#include "services/sync/power_sync_manager.h"

syncdb::Database &MoneyDb::open()
{
    return PowerSyncManager::db();
}

QCoro::Task<syncdb::Rows> MoneyDb::getAll(syncdb::WriteContext *tx, QString sql, QVariantList params)
{
    // Going past a given transaction would leave its own uncommitted writes out of the result.
    if (tx)
        co_return co_await tx->getAll(sql, params);
    syncdb::Database &db = open();
    co_return co_await db.getAll(sql, params);
}

QCoro::Task<syncdb::Rows> MoneyDb::execute(syncdb::WriteContext *tx, QString sql, QVariantList params)
{
    if (tx)
        co_return co_await tx->execute(sql, params);
    syncdb::Database &db = open();
    co_return co_await db.execute(sql, params);
}

std::function<std::optional<QString>()> MoneyDb::organizationForTests;

std::optional<QString> MoneyDb::currentOrganizationId()
{
    // A set hook answers alone; its result is not checked for blanks.
    if (organizationForTests)
        return organizationForTests();
    std::optional<QString> id = currentOrganizationIdFromCache();
    if (id && id->trimmed().isEmpty())
        return std::nullopt;
    return id;
}

std::optional<QString> MoneyDb::organizationOr(const std::optional<QString> &organizationId)
{
    // A blank id counts as not given. A usable one is returned untrimmed.
    if (organizationId && !organizationId->trimmed().isEmpty())
        return organizationId;
    return currentOrganizationId();
}
