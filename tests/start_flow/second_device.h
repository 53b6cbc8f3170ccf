#pragma once

// A second device of the demo pharmacy against the stand-in: its sync credentials, as the demo
// manager signing in there would get them.

#include "start_flow/start_fixture.h"
#include "support/await_task.h"

#include <httplib.h>
#include <syncdb/database.h>
#include <syncdb/sync_client.h>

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

// A sync token of the demo manager (or another seeded account) for the pharmacy, from the stand-in's REST port.
inline std::string demoDeviceToken(int restPort, const QString &organizationId, const char *email = kDemoManager)
{
    using Json = nlohmann::ordered_json;
    httplib::Client c("127.0.0.1", restPort);
    Json login{{"email", email}, {"password", kDemoPassword}, {"rememberMe", 1}};
    auto r = c.Post("/auth/login", login.dump(), "application/json");
    EXPECT_TRUE(r && r->status == 200);
    if (!r || r->status != 200)
        return {};
    const std::string api = Json::parse(r->body)["data"]["token"].get<std::string>();
    httplib::Headers headers{{"Authorization", "Bearer " + api}};
    Json body{{"organization_id", organizationId.toStdString()}};
    auto t = c.Post("/powersync/token", headers, body.dump(), "application/json");
    EXPECT_TRUE(t && t->status == 200);
    if (!t || t->status != 200)
        return {};
    return Json::parse(t->body)["powersync_token"].get<std::string>();
}

// Opens a second device's database and downloads the pharmacy into it.
inline void syncSecondDevice(syncdb::Database &device, syncdb::SyncClient &client, const QString &path,
                             const std::string &syncUrl, int restPort, const QString &organizationId,
                             const char *email = kDemoManager)
{
    awaitTask(device.open(path, QStringLiteral("00112233445566778899aabbccddeeff"), syncdb::kaveloSchema()));
    auto connector = std::make_shared<DeviceConnector>();
    connector->endpoint = QString::fromStdString(syncUrl);
    connector->token = QString::fromStdString(demoDeviceToken(restPort, organizationId, email));
    awaitTask(client.connect(connector, QVariantMap{{"organization_id", organizationId}}));
    ASSERT_EVENTUALLY_WITHIN(device.status().hasSynced.value_or(false) && !device.status().downloading, 30000);
}
