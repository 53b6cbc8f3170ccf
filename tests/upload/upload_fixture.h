// A local database, a stand-in server with a signed-in manager of pharmacy A, and helpers that queue
// local writes.
#pragma once

#include "core/api_helper/http_client.h"
#include "core/cache/storage_box.h"
#include "core/config/env_config.h"
#include "services/sync/power_sync_manager.h"
#include "services/upload/upload_failure_classifier.h"
#include "services/upload/upload_session.h"
#include "standin/standin_fixture.h"
#include "support/await_task.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <syncdb/database.h>

// The session hooks installed here read the members at each call, so a case signs out or switches
// user by assigning currentUser. Derived fixtures call this SetUp first and this TearDown last.
class UploadTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        options = standin_test::seededOptions(standinDir);
        server = std::make_unique<standin::Server>(options);
        // Started before its base URL is read, since the settings file and the login below both
        // depend on a server that answers there.
        server->start();
        baseUrl = QString::fromStdString(server->restBaseUrl());
        uploadUrl = baseUrl + "powersync/upload";
        const QString env = QDir(home.path()).filePath("test.env");
        QFile f(env);
        f.open(QIODevice::WriteOnly);
        f.write(("APP_ENV=dev\nAPI_BASE_URL=" + baseUrl + "\n").toUtf8());
        // Closing flushes the buffered text to disk. Loading earlier could read an empty or
        // partial file.
        f.close();
        EnvConfig::loadFile(env);

        token = QString::fromStdString(login("a@test.kavelo"));
        // Storage boxes and the failure ledger are process-wide, so what an earlier case left in
        // them is dropped before the ledger is initialised for this home.
        StorageBox::closeAllForTests();
        TransactionFailureLedger::resetForTests();
        awaitTask(TransactionFailureLedger::init());
        // Opening a database file does not create its directory.
        QDir().mkpath(home.appData());
        awaitTask(db.open(QDir(home.appData()).filePath("upload.db"), "test-key", PowerSyncManager::_loadSchema()));
        UploadSession::database = [this] { return &db; };
        UploadSession::token = [this]() -> std::optional<QString> { return token; };
        UploadSession::organizationId = [this]() -> std::optional<QString> { return selectedOrg; };
        UploadSession::currentUserId = [this]() -> std::optional<QString> { return currentUser; };
    }
    void TearDown() override
    {
        // Closed while the hooks and the server are still in place, so nothing that ends with the
        // database finds them gone.
        awaitTask(db.close());
        UploadSession::resetToDefaults();
        TransactionFailureLedger::resetForTests();
        server->stop();
    }

    std::string login(const std::string &email)
    {
        httplib::Client c("127.0.0.1", server->restPort());
        Json body{{"email", email}, {"password", standin_test::kPassword}, {"rememberMe", 1}};
        // The leading slash is added only for a non-empty prefix: "api" gives /api/auth/login, an
        // empty one gives /auth/login.
        auto r = c.Post((std::string(options.restPrefix.empty() ? "" : "/") + options.restPrefix + "/auth/login").c_str(),
                        body.dump(), "application/json");
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. With no response at all the token is empty.
        EXPECT_TRUE(r && r->status == 200);
        return r ? Json::parse(r->body)["data"]["token"].get<std::string>() : std::string();
    }

    // One write transaction inserting customers of the organisation.
    void insertCustomers(const QString &prefix, int n, const QString &org = standin_test::kOrgA)
    {
        // Numbers start at 0: prefix "o-" with n = 4 gives o-0 to o-3, nicknamed Customer 0 to
        // Customer 3.
        awaitTask(db.writeTransaction([prefix, n, org](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            for (int i = 0; i < n; ++i) {
                const QVariantList args{prefix + QString::number(i), org, QStringLiteral("Customer ") + QString::number(i)};
                co_await tx.execute("INSERT INTO customers(id, organization_id, nickname) VALUES (?, ?, ?)", args);
            }
        }));
    }
    // ps_crud is the sync library's local table of writes waiting for upload, so this is the
    // length of the queue.
    int pending() { return awaitTask(db.get("SELECT COUNT(*) AS n FROM ps_crud")).value("n").toInt(); }

    QTemporaryDir standinDir;
    standin::Options options;
    std::unique_ptr<standin::Server> server;
    QString baseUrl;
    QString uploadUrl;
    QString token;
    std::optional<QString> selectedOrg = QString(standin_test::kOrgA);
    std::optional<QString> currentUser = QString(standin_test::kManagerA);
    syncdb::Database db;
    HttpClient client;
};
