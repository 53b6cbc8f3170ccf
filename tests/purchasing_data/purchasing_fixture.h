#pragma once

// A fresh encrypted local database per test, in its own home, with the selected pharmacy stored
// and helpers to seed products, stock, suppliers and order requests.

#include "core/cache/cache_controller.h"
#include "core/config/env_config.h"
#include "core/database/database_key_manager.h"
#include "services/active_ingredients/active_ingredient_search_cache.h"
#include "services/products/product_code_index_service.h"
#include "services/products/product_search_index_service.h"
#include "services/products/product_search_mirror.h"
#include "services/purchasing_items/organization_products_mirror.h"
#include "services/sync/power_sync_manager.h"
#include "core/utils/clock.h"
#include "support/await_task.h"
#include "support/local_db_queries.h"
#include "support/local_settings_setup.h"
#include "support/fake_secure_storage.h"
#include "support/temp_home.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// Runs the event loop until the condition holds or the time passes; gives whether it held.
inline bool eventually(const std::function<bool()> &condition, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return condition();
}

class PurchasingDbTest : public TempHomeTest, public LocalDbQueries {
protected:
    static inline const QString kOrg = QStringLiteral("org-1");
    static inline const QString kOtherOrg = QStringLiteral("org-2");
    FakeSecureStorage storage;

    void SetUp() override
    {
        savedOrganization = PowerSyncManager::currentOrganizationId;
        savedConnect = PowerSyncManager::_connectBounded;
        // A fresh settings store too: the drafts another test kept there are not this one's.
        prepareLocalSettings(home);
        PowerSyncManager::_connectBounded = [](QString, QString) -> QCoro::Task<void> { co_return; };
        awaitTask(PowerSyncManager::initialize());
        selectPharmacy(kOrg);
        forgetIndexes();
    }
    void TearDown() override
    {
        // A new product starts refreshes of both local indexes that nobody awaits: they end before
        // the database goes, or they would resume on a closed one.
        QDeadlineTimer settle(15000);
        while ((ProductCodeIndexService::_freshness().isRefreshing() || ProductSearchIndexService::_freshness().isRefreshing())
               && !settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        forgetIndexes();
        awaitTask(PowerSyncManager::resetForTests());
        DatabaseKeyManager::resetCacheForTests();
        Clock::setNowForTesting(nullptr);
        EnvConfig::resetForTests();
        // The stand-in tests of this binary connect for real.
        PowerSyncManager::currentOrganizationId = savedOrganization;
        PowerSyncManager::_connectBounded = savedConnect;
    }

    // The product indexes and their copies in memory are the process's: each test starts with none
    // of another test's database.
    static void forgetIndexes()
    {
        ProductSearchIndexService::_freshness().resetForTests();
        ProductCodeIndexService::_freshness().resetForTests();
        ActiveIngredientSearchCache::resetForTests();
        ProductSearchMirror::resetForTests();
        OrganizationProductsMirror::resetForTests();
    }

    std::function<std::optional<QString>()> savedOrganization;
    std::function<QCoro::Task<void>(QString, QString)> savedConnect;

    static void selectPharmacy(const std::optional<QString> &org)
    {
        if (!org) {
            awaitTask(CacheController().setter(CacheKeys::selectedRole, std::nullopt));
            return;
        }
        nlohmann::ordered_json role = {{"id", "role-1"}, {"organization", {{"id", org->toStdString()}}}};
        awaitTask(CacheController().setter(CacheKeys::selectedRole, role, true));
    }


    // A catalogue product and the pharmacy's row of it.
    static void product(const QString &productId, const QVariant &name = QStringLiteral("Panadol"))
    {
        exec("INSERT INTO products (id, name, bar_code) VALUES (?, ?, ?)", {productId, name, productId + "-code"});
    }
    static void orgProduct(const QString &id, const QString &productId, const QVariant &reorderLimit,
                           const QString &org = kOrg, const QVariant &deletedAt = QVariant())
    {
        exec("INSERT INTO organization_products (id, organization_id, product_id, reorder_limit, deleted_at) "
             "VALUES (?, ?, ?, ?, ?)",
             {id, org, productId, reorderLimit, deletedAt});
    }
    static void movement(const QString &orgProductId, const QString &type, const QString &quantity,
                         const QString &org = kOrg)
    {
        exec("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, "
             "quantity, created_at) VALUES (uuid(), ?, ?, ?, ?, '2026-01-01T10:00:00.000')",
             {org, orgProductId, type, quantity});
    }
    static void setNow(const QDateTime &now)
    {
        Clock::setNowForTesting([now] { return now; });
    }
};
