/*
 * Lets service tests run with no server: requests fail, the network reports offline, and tests
 * work on rows and cached values they wrote themselves. SetUp opens the database, then builds the
 * services on one another; TearDown closes the database first and then takes the services down in
 * reverse. Between the two, rows go in through sql and the helpers built on it and come back
 * through query, while signIn fills the cache that the auth service was given.
 */
#pragma once

#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/cache/cache_keys.h"
#include "core/config/env_config.h"
#include "core/database/database_key_manager.h"
#include "services/sync/power_sync_manager.h"
#include "core/error/exceptions.h"
#include "services/auth/auth_service.h"
#include "services/chain_transfer/chain_stock_service.h"
#include "services/chain_transfer/chain_transfer_service.h"
#include "services/storages/storages_service.h"
#include "services/terminal/terminal_operator_state.h"
#include "support/await_task.h"
#include "support/local_settings_setup.h"
#include "support/fake_secure_storage.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <syncdb/database.h>

namespace storages_test {

using Json = nlohmann::ordered_json;

// The throw decides the outcome; the co_return behind it is never reached but makes the function a
// coroutine. So the exception is kept in the task and comes out where the caller awaits it, as
// with a request that failed, not at the call itself.
class NoApi : public ApiConsumer {
public:
    QCoro::Task<Json> get(QString, Json, HttpHeaders) override { throw ServerException(); co_return Json(); }
    QCoro::Task<Json> post(QString, std::optional<Json>, HttpHeaders, bool, QMap<QString, FormFile>) override
    {
        throw ServerException();
        co_return Json();
    }
    QCoro::Task<Json> put(QString, Json) override { throw ServerException(); co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { throw ServerException(); co_return Json(); }
};

class OfflineNetwork : public NetworkInfo {
public:
    QCoro::Task<bool> isConnected() override { co_return false; }
};

// A real encrypted local database in a temporary home, the settings store, and a signed-in state
// whose user and selected role the test sets.
class DatabaseTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        prepareLocalSettings(home);
        if (HasFatalFailure())
            return;
        // A derived test that wants no database has to set openDatabase to false before this SetUp
        // runs.
        if (openDatabase)
            awaitTask(PowerSyncManager::initialize());
        // The constructors dereference the pointers made above them, so this order cannot change.
        // The resets that follow clear static state, which outlives a fixture and would carry
        // values from one test into the next.
        cache = std::make_unique<CacheController>();
        auth = std::make_unique<AuthService>(api, *cache, network);
        chainStock = std::make_unique<ChainStockService>(*auth);
        chain = std::make_unique<ChainTransferService>(*auth, *chainStock);
        ChainStockService::resetCachesForTests();
        ChainTransferService::resetCachesForTests();
        // The main storage another test's database gave a pharmacy is not this one's.
        StoragesService::resetForTests();
        TerminalOperatorState::active().set(std::nullopt);
    }
    void TearDown() override
    {
        // The database closes first: a read that a screen began and did not wait for (a button's
        // availability check) answers or fails while the services it resumes into still stand.
        awaitTask(PowerSyncManager::resetForTests());
        // Last built, first dropped, because chain was constructed from the other two and
        // chainStock from auth. This also runs when SetUp stopped early; resetting an empty
        // pointer does nothing.
        chain.reset();
        chainStock.reset();
        auth.reset();
        DatabaseKeyManager::resetCacheForTests();
        StorageBox::flushAll();
        AppStorage::resetForTests();
        EnvConfig::resetForTests();
        TerminalOperatorState::active().set(std::nullopt);
    }

    // Blocks until the statement is done, so the next line of a test sees its effect. params fill
    // the ? marks in order.
    syncdb::Rows sql(const QString &statement, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().execute(statement, params));
    }
    syncdb::Rows query(const QString &statement, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().getAll(statement, params));
    }
    void org(const QString &id, const QVariant &manager, const QString &name = QString(),
             const QVariant &chainEnabled = 1, const QVariant &multi = 0)
    {
        sql("INSERT INTO organizations (id, name, manager_id, chain_transfer_enabled, multi_storage_enabled) "
            "VALUES (?, ?, ?, ?, ?)",
            {id, name.isEmpty() ? QVariant() : QVariant(name), manager, chainEnabled, multi});
    }
    void storage(const QString &id, const QString &orgId, const QString &name, int isMain = 0, int isActive = 1)
    {
        sql("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) VALUES (?, ?, ?, ?, ?)",
            {id, orgId, name, isMain, isActive});
    }
    // The quantity is passed on as the text given, not as a number, and a null storageId writes a
    // movement that belongs to no storage.
    void movement(const QString &op, const QVariant &storageId, const QString &type, const QString &qty,
                  const QVariant &expiry = QVariant(), const QString &orgId = QStringLiteral("org-1"))
    {
        sql("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, "
            "type, quantity, expire_date) VALUES (uuid(), ?, ?, ?, ?, ?, ?)",
            {orgId, op, storageId, type, qty, expiry});
    }
    // With no manager the key is left out altogether, not written with an empty id, so readers
    // have to cope with its absence.
    static Json orgJson(const QString &id, const QString &name, const QString &manager)
    {
        Json o{{"id", id.toStdString()}, {"name", name.toStdString()}};
        if (!manager.isEmpty())
            o["manager"] = Json{{"id", manager.toStdString()}};
        return o;
    }
    static Json roleJson(const QString &orgId, const QString &orgName, const QString &manager,
                         const char *type = "employee", Json permissions = Json::array())
    {
        return Json{{"id", ("role-" + orgId).toStdString()},
                    {"type", type},
                    {"permissions", permissions},
                    {"organization", orgJson(orgId, orgName, manager)}};
    }
    // Signs in without the API by writing the two cache entries directly. selected is stored as
    // its own value and is not checked against roles, so a test must keep the two in step itself.
    void signIn(const QString &userId, const Json &selected, const Json &roles)
    {
        const Json user{{"id", userId.toStdString()}, {"name", "User"}, {"email", "u@x.y"}, {"roles", roles}};
        awaitTask(cache->setter(CacheKeys::user, user, true));
        awaitTask(cache->setter(CacheKeys::selectedRole, selected, true));
    }

    bool openDatabase = true;
    FakeSecureStorage secure;
    // Members are destroyed from the bottom up, so api and network, which auth was constructed
    // with, outlive it.
    NoApi api;
    OfflineNetwork network;
    std::unique_ptr<CacheController> cache;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<ChainStockService> chainStock;
    std::unique_ptr<ChainTransferService> chain;
};

} // namespace storages_test
