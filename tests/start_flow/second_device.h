#pragma once

// A second device of the demo pharmacy against the stand-in: its sync credentials, as the demo
// manager signing in there would get them.

#include "core/api_helper/http_client.h"
#include "core/config/api_config.h"
#include "services/upload/headless_upload_core.h"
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

// A second device that also uploads its queue to the stand-in as the application does, signed in
// with its own REST token on its own HTTP client.
class UploadingDeviceConnector : public DeviceConnector {
public:
    QCoro::Task<void> uploadData(syncdb::Database &db) override
    {
        const QString url = ApiConfig::uploadToPowerSync();
        const QString organization = organizationId;
        const QString bearer = apiToken;
        co_await drainCrudQueue(&db, &http, url, {}, {}, organization, true, bearer);
    }
    HttpClient http;
    QString organizationId;
    QString apiToken;
};

// The REST token of the demo manager (or another seeded account), from the stand-in's REST port.
inline std::string demoApiToken(int restPort, const char *email = kDemoManager)
{
    using Json = nlohmann::ordered_json;
    httplib::Client c("127.0.0.1", restPort);
    Json login{{"email", email}, {"password", kDemoPassword}, {"rememberMe", 1}};
    auto r = c.Post("/auth/login", login.dump(), "application/json");
    EXPECT_TRUE(r && r->status == 200);
    if (!r || r->status != 200)
        return {};
    return Json::parse(r->body)["data"]["token"].get<std::string>();
}

// A sync token of the demo manager (or another seeded account) for the pharmacy, from the stand-in's REST port.
inline std::string demoDeviceToken(int restPort, const QString &organizationId, const char *email = kDemoManager)
{
    using Json = nlohmann::ordered_json;
    const std::string api = demoApiToken(restPort, email);
    if (api.empty())
        return {};
    httplib::Client c("127.0.0.1", restPort);
    httplib::Headers headers{{"Authorization", "Bearer " + api}};
    Json body{{"organization_id", organizationId.toStdString()}};
    auto t = c.Post("/powersync/token", headers, body.dump(), "application/json");
    EXPECT_TRUE(t && t->status == 200);
    if (!t || t->status != 200)
        return {};
    return Json::parse(t->body)["powersync_token"].get<std::string>();
}

// Opens a second device's database and downloads the pharmacy into it (through the given connector,
// else one that uploads nothing), waiting at most limitMs for the download.
inline void syncSecondDevice(syncdb::Database &device, syncdb::SyncClient &client, const QString &path,
                             const std::string &syncUrl, int restPort, const QString &organizationId,
                             const char *email = kDemoManager, std::shared_ptr<DeviceConnector> connector = nullptr,
                             int limitMs = 30000)
{
    awaitTask(device.open(path, QStringLiteral("00112233445566778899aabbccddeeff"), syncdb::kaveloSchema()));
    if (!connector)
        connector = std::make_shared<DeviceConnector>();
    connector->endpoint = QString::fromStdString(syncUrl);
    connector->token = QString::fromStdString(demoDeviceToken(restPort, organizationId, email));
    awaitTask(client.connect(connector, QVariantMap{{"organization_id", organizationId}}));
    ASSERT_EVENTUALLY_WITHIN(device.status().hasSynced.value_or(false) && !device.status().downloading, limitMs);
}
