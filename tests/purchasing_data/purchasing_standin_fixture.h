#pragma once

// The stand-in fixture of the purchasing tests: the demo manager signed in and synced, and a second
// device of the demo pharmacy with its first download.
#include "start_flow/second_device.h"
#include "start_flow/start_fixture.h"
#include "support/await_task.h"

#include <syncdb/database.h>
#include <syncdb/sync_client.h>

using Json = nlohmann::ordered_json;

class PurchasingStandinTest : public StartFlowTest {
protected:
    syncdb::Rows rowsOf(const QString &sql, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().getAll(sql, params));
    }
    // A sync token of the demo manager for the demo pharmacy, as a second device gets it.
    std::string deviceToken() { return demoDeviceToken(server->restPort(), demoOrganizationId); }
    // Reconnects, waits for the upload queue to empty and for the row to be on the server.
    void uploadUntilServerHas(const std::string &table, const QString &id)
    {
        awaitTask(PowerSyncManager::resumeConnection());
        ASSERT_EVENTUALLY_WITHIN(rowsOf("SELECT COUNT(*) AS n FROM ps_crud").first().value("n").toInt() == 0, 30000);
        ASSERT_EVENTUALLY_WITHIN(!server->row(table, id.toStdString()).is_null() && !server->row(table, id.toStdString()).empty(),
                                 10000);
    }
    // Opens a second device's database (signed in as the account) and downloads the demo pharmacy into it.
    void syncSecondDevice(syncdb::Database &device, syncdb::SyncClient &client, const QString &path,
                          const char *email = kDemoManager, std::shared_ptr<DeviceConnector> connector = nullptr)
    {
        ::syncSecondDevice(device, client, path, server->syncUrl(), server->restPort(), demoOrganizationId, email,
                           std::move(connector));
    }
};
