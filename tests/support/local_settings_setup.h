#pragma once

#include "core/cache/app_storage.h"
#include "core/config/env_config.h"
#include "core/database/database_key_manager.h"
#include "services/products/product_code_index_service.h"
#include "services/products/product_search_index_service.h"
#include "services/sync/power_sync_manager.h"
#include "support/await_task.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// The dev environment, a fresh settings store and database key cache in the given home, no pharmacy
// selected, and product indexes that know nothing of another test's database (the app starts them
// afresh at every opening; a test's opening does not): what a test needs before it opens the local
// database.
inline void prepareLocalSettings(const TempHome &home)
{
    QDir().mkpath(home.appData());
    const QString env = QDir(home.path()).filePath("test.env");
    QFile f(env);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("APP_ENV=dev\n");
    f.close();
    EnvConfig::loadFile(env);
    AppStorage::resetForTests();
    awaitTask(AppStorage::init(QStringLiteral("dev")));
    DatabaseKeyManager::resetCacheForTests();
    PowerSyncManager::currentOrganizationId = [] { return std::optional<QString>(); };
    ProductSearchIndexService::_freshness().resetForTests();
    ProductCodeIndexService::_freshness().resetForTests();
}
