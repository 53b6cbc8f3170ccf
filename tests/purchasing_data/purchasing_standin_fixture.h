#pragma once

// The stand-in fixture of the purchasing tests: the demo manager signed in and synced, a sync token
// for a second device of the demo pharmacy, and that device's first download.
#include "start_flow/start_fixture.h"
#include "support/await_task.h"

#include <httplib.h>
#include <syncdb/database.h>
#include <syncdb/sync_client.h>

using Json = nlohmann::ordered_json;

class DeviceConnector : public syncdb::SyncConnector {
public:
    QCoro::Task<std::optional<syncdb::SyncCredentials>> fetchCredentials() override
    {
        co_return syncdb::SyncCredentials{endpoint, token};
    }
    QCoro::Task<void> uploadData(syncdb::Database &) override { co_return; }
    QString endpoint;
    QString token;
};

class PurchasingStandinTest : public StartFlowTest {
protected:
    syncdb::Rows rowsOf(const QString &sql, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().getAll(sql, params));
    }
    // A sync token of the demo manager for the demo pharmacy, as a second device gets it.
    std::string deviceToken()
    {
        httplib::Client c("127.0.0.1", server->restPort());
        Json login{{"email", kDemoManager}, {"password", kDemoPassword}, {"rememberMe", 1}};
        auto r = c.Post("/auth/login", login.dump(), "application/json");
        EXPECT_TRUE(r && r->status == 200);
        const std::string api = Json::parse(r->body)["data"]["token"].get<std::string>();
        httplib::Headers headers{{"Authorization", "Bearer " + api}};
        Json body{{"organization_id", demoOrganizationId.toStdString()}};
        auto t = c.Post("/powersync/token", headers, body.dump(), "application/json");
        EXPECT_TRUE(t && t->status == 200);
        return Json::parse(t->body)["powersync_token"].get<std::string>();
    }
    // Reconnects, waits for the upload queue to empty and for the row to be on the server.
    void uploadUntilServerHas(const std::string &table, const QString &id)
    {
        awaitTask(PowerSyncManager::resumeConnection());
        ASSERT_EVENTUALLY_WITHIN(rowsOf("SELECT COUNT(*) AS n FROM ps_crud").first().value("n").toInt() == 0, 30000);
        ASSERT_EVENTUALLY_WITHIN(!server->row(table, id.toStdString()).is_null() && !server->row(table, id.toStdString()).empty(),
                                 10000);
    }
    // Opens a second device's database and downloads the demo pharmacy into it.
    void syncSecondDevice(syncdb::Database &device, syncdb::SyncClient &client, const QString &path)
    {
        awaitTask(device.open(path, QStringLiteral("00112233445566778899aabbccddeeff"), syncdb::kaveloSchema()));
        auto connector = std::make_shared<DeviceConnector>();
        connector->endpoint = QString::fromStdString(server->syncUrl());
        connector->token = QString::fromStdString(deviceToken());
        awaitTask(client.connect(connector, QVariantMap{{"organization_id", demoOrganizationId}}));
        ASSERT_EVENTUALLY_WITHIN(device.status().hasSynced.value_or(false) && !device.status().downloading, 30000);
    }
};
