/*
 * Gives the catalogue tests a fresh local database, short helpers to fill and read its tables, and
 * a clock they can move. A test inserts products first, then the organization's records, then
 * stock movements, each pointing to the one before by id. The helpers wait for their statement to
 * finish, so a test can rely on a row as soon as the call returns. Caches and the clock are shared
 * by the whole process, which is why they are reset around each test.
 */
#pragma once

#include "core/cache/app_storage.h"
#include "core/cache/storage_box.h"
#include "core/config/env_config.h"
#include "core/database/database_key_manager.h"
#include "services/sync/power_sync_manager.h"
#include "core/utils/clock.h"
#include "services/active_ingredients/active_ingredient_search_cache.h"
#include "services/products/product_search_index_service.h"
#include "services/storages/storages_service.h"
#include "support/await_task.h"
#include "support/local_settings_setup.h"
#include "support/temp_home.h"

#include <syncdb/database.h>

namespace catalogue_test {

// A real encrypted local database in a temporary home, with the index and cache state reset.
class CatalogueDbTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        prepareLocalSettings(home);
        // A fatal assertion inside the helper returns from the helper alone, so the failure is
        // checked here before a database is opened on settings that were not prepared.
        if (HasFatalFailure())
            return;
        awaitTask(PowerSyncManager::initialize());
        ProductSearchIndexService::_freshness().resetForTests();
        ActiveIngredientSearchCache::resetForTests();
        StoragesService::invalidate(QStringLiteral("org-1"));
    }
    // Removes the test clock first, then drops the search caches and the database, and finally the
    // key, storage and settings state. The database reset is awaited, so the later steps do not
    // run while it is still under way.
    void TearDown() override
    {
        Clock::setNowForTesting(nullptr);
        ProductSearchIndexService::_freshness().resetForTests();
        ActiveIngredientSearchCache::resetForTests();
        awaitTask(PowerSyncManager::resetForTests());
        DatabaseKeyManager::resetCacheForTests();
        StorageBox::flushAll();
        AppStorage::resetForTests();
        EnvConfig::resetForTests();
    }

    syncdb::Rows sql(const QString &statement, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().execute(statement, params));
    }
    syncdb::Rows query(const QString &statement, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().getAll(statement, params));
    }
    // One time serves as both creation and update time. The name is a QVariant so that a test can
    // also store a product without one.
    void product(const QString &id, const QVariant &name, const QString &updatedAt = QStringLiteral("2026-01-01T09:00:00"),
                 const QVariant &barCode = QVariant(), const QVariant &alternatives = QVariant())
    {
        sql("INSERT INTO products (id, name, bar_code, alternative_barcodes, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)",
            {id, name, barCode, alternatives, updatedAt, updatedAt});
    }
    // Cost and average cost are fixed at 4 and 5, and the creation times are equal, so an order by
    // creation is all ties.
    void orgProduct(const QString &id, const QString &productId, const QVariant &reorder = QVariant(),
                    const QVariant &expiry = QVariant(), const QVariant &sell = QVariant(), const QString &org = "org-1")
    {
        sql("INSERT INTO organization_products (id, organization_id, product_id, cost_price, avg_cost_price, sell_price, "
            "reorder_limit, expire_date, created_at, updated_at) VALUES (?, ?, ?, 4.0, 5.0, ?, ?, ?, "
            "'2026-01-01T09:00:00', '2026-01-01T09:00:00')",
            {id, org, productId, sell, reorder, expiry});
    }
    // The id is made in SQL, so the same movement can be added twice. The quantity is passed as
    // text, which lets a test find the row again by that exact text, such as '0.3'. A value for
    // deletedAt adds a movement that is already deleted.
    void movement(const QString &op, const QString &type, const QString &qty, const QVariant &expiry = QVariant(),
                  const QVariant &deletedAt = QVariant())
    {
        sql("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, type, "
            "quantity, expire_date, deleted_at) VALUES (uuid(), 'org-1', ?, 's-main', ?, ?, ?, ?)",
            {op, type, qty, expiry, deletedAt});
    }
    // Sorted by id so that a test can compare the result with a fixed list.
    QStringList indexIds()
    {
        QStringList ids;
        for (const syncdb::Row &r : query("SELECT id FROM product_search_index ORDER BY id"))
            ids << r.value("id").toString();
        return ids;
    }
    // The marker tells a product with no index row from one whose folded text is empty.
    QString folded(const QString &id)
    {
        const syncdb::Rows rows = query("SELECT folded FROM product_search_index WHERE id = ?", {id});
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.first().value("folded").toString();
    }
};

// A clock the test moves.
inline QDateTime &testNow()
{
    // A static inside an inline function is one object for the whole program, so each test file
    // that includes this header moves the same clock.
    static QDateTime now;
    return now;
}
// The installed function reads testNow() at each call, so assigning to testNow() later moves the
// clock without installing it again. The fixture's TearDown removes it.
inline void useTestClock(const QDateTime &start)
{
    testNow() = start;
    Clock::setNowForTesting([] { return testNow(); });
}

} // namespace catalogue_test
