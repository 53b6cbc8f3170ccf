// A real local database in a temporary home, a stand-in on loopback on demand, and a terminal
// operator service whose signed-in account, pharmacy and settings the test sets.
#pragma once

#include "core/api_helper/http_client.h"
#include "core/cache/app_storage.h"
#include "core/cache/storage_box.h"
#include "core/config/env_config.h"
#include "core/database/database_key_manager.h"
#include "services/sync/power_sync_manager.h"
#include "core/utils/clock.h"
#include "services/terminal/terminal_operator_service.h"
#include "services/terminal/terminal_pin.h"
#include "support/await_task.h"
#include "support/local_settings_setup.h"
#include "support/eventually.h"
#include "support/temp_home.h"

#include "server.h"

#include <QDir>
#include <QFile>

#include <fstream>
#include <memory>

namespace terminal_test {

using Json = nlohmann::ordered_json;

inline const char *kPassword = "Test-Password-1";
inline const char *kOrg = "00000000-0000-4000-8000-00000000000a";
inline const char *kManagerUser = "00000000-0000-4000-8000-0000000000a1";
inline const char *kCashierUser = "00000000-0000-4000-8000-0000000000a2";
inline const char *kTerminalUser = "00000000-0000-4000-8000-0000000000a3";

// A PIN hash in the stored form, as the server makes it.
inline QString pinHash(const QString &pin, int iterations = 1000, const QByteArray &salt = "pepper-salt", int keyLength = 32)
{
    // Iterations and salt go into the text next to the digest made from them, so a check can
    // recompute it from the string alone. The default call gives 1000 as the count, then the
    // Base64 salt and the Base64 of a 32-byte key, split by dollar signs.
    const QByteArray key = pbkdf2HmacSha256(iterations, keyLength, pin.toUtf8(), salt);
    return QStringLiteral("pbkdf2_sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

class TerminalTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        prepareLocalSettings(home);
        // A fatal assertion inside a helper returns from that helper only. Without this check the
        // set-up would go on to open a database although the settings are not ready.
        if (HasFatalFailure())
            return;
        awaitTask(PowerSyncManager::initialize());
        // The operator state and the signed-in flag are static and outlive a test, so an operator
        // left by an earlier one in the same process would otherwise still count as signed in.
        TerminalOperatorState::clear();
        TerminalOperatorService::signedInSinceStart = false;
        now = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        // The clock reads the member at each call, so a test moves time just by assigning to now.
        // The lambda holds this fixture's address, which is why TearDown has to take it out again.
        Clock::setNowForTesting([this] { return now; });
        service = std::make_unique<TerminalOperatorService>(deps());
        TerminalOperatorService::setInstanceForTests(service.get());
    }
    void TearDown() override
    {
        // The shared pointer is cleared before the service is destroyed, so nothing can fetch an
        // instance that is already gone. The database is reset later, because the service reaches
        // it through PowerSyncManager.
        TerminalOperatorService::setInstanceForTests(nullptr);
        service.reset();
        TerminalOperatorState::clear();
        Clock::setNowForTesting(nullptr);
        // Null unless the test called startStandin.
        if (server)
            server->stop();
        awaitTask(PowerSyncManager::resetForTests());
        DatabaseKeyManager::resetCacheForTests();
        StorageBox::flushAll();
        AppStorage::resetForTests();
        EnvConfig::resetForTests();
    }

    TerminalOperatorService::Dependencies deps()
    {
        // Each hook looks at the fixture when it is called, not when the service is built. A test
        // can therefore change userId, orgId or settings halfway and the existing service sees the
        // new value.
        TerminalOperatorService::Dependencies d;
        d.database = []() -> syncdb::Database & { return PowerSyncManager::db(); };
        d.databaseOpen = [] { return true; };
        d.currentUserId = [this] { return userId; };
        d.organizationId = [this] { return orgId; };
        d.api = [this]() -> TerminalApi & { return *api; };
        // A key that was never stored gives nullopt, which keeps "not set" apart from a stored
        // value that happens to be empty or zero.
        d.readSetting = [this](QString key) -> std::optional<QVariant> {
            if (!settings.contains(key))
                return std::nullopt;
            return settings.value(key);
        };
        // Key and value are taken by value, so the coroutine frame owns its copies and does not
        // depend on the caller's arguments.
        d.writeSetting = [this](QString key, QVariant value) -> QCoro::Task<void> {
            settings.insert(key, value);
            co_return;
        };
        return d;
    }

    // Starts the stand-in with the pharmacy's employees and signs the terminal account in.
    void startStandin()
    {
        auto user = [](const char *id, const char *name, const char *email) {
            return Json{{"id", id}, {"email", email}, {"is_active", 1}, {"name", name}};
        };
        auto employee = [](const char *id, const char *userId, const char *type, int terminal) {
            return Json{{"id", id}, {"organization_id", kOrg}, {"user_id", userId}, {"type", type},
                        {"is_active", 1}, {"permissions", "[\"pos\"]"}, {"is_terminal", terminal}};
        };
        Json seed;
        seed["settings"] = {{"demo_password", kPassword}};
        seed["accounts"] = Json::array({Json{{"user_id", kManagerUser}, {"email", "a@test.kavelo"}},
                                        Json{{"user_id", kCashierUser}, {"email", "cashier@test.kavelo"}},
                                        Json{{"user_id", kTerminalUser}, {"email", "terminal@test.kavelo"}}});
        Json tables;
        tables["users"] = Json::array({user(kManagerUser, "Manager A", "a@test.kavelo"),
                                       user(kCashierUser, "Cashier A", "cashier@test.kavelo"),
                                       user(kTerminalUser, "Terminal A", "terminal@test.kavelo")});
        tables["organizations"] = Json::array({Json{{"id", kOrg}, {"manager_id", kManagerUser}, {"name", "Pharmacy A"}}});
        tables["employees"] = Json::array({employee("emp-a1", kManagerUser, "manager", 0),
                                           employee("emp-a2", kCashierUser, "employee", 0),
                                           employee("emp-a3", kTerminalUser, "employee", 1)});
        seed["tables"] = tables;
        standin::Options o;
        o.dataDir = QDir(home.path()).filePath("standin").toStdString();
        o.seedFile = QDir(home.path()).filePath("seed.json").toStdString();
        // The stream is a temporary that closes at the end of this statement, so the seed is
        // complete on disk before the server is built with its path.
        std::ofstream(o.seedFile) << seed.dump();
        o.passwordIterations = 1000;
        o.pinIterations = 1000;
        server = std::make_unique<standin::Server>(o);
        server->start();
        client.options().baseUrl = QString::fromStdString(server->restBaseUrl());
        RequestOptions login = client.prepare(QStringLiteral("POST"), QStringLiteral("auth/login"));
        login.data = Json{{"email", "terminal@test.kavelo"}, {"password", kPassword}, {"rememberMe", 1}};
        const HttpResponse answer = awaitTask(client.fetch(login));
        // The token is added to a copy of the present headers, so replacing the defaults keeps
        // those already set. Later requests through this client then carry the terminal account's
        // token.
        HttpHeaders headers = client.options().headers;
        headers.insert(QStringLiteral("Authorization"),
                       QStringLiteral("Bearer ") + QString::fromStdString(answer.data["data"]["token"].get<std::string>()));
        client.setDefaultHeaders(headers);
    }

    syncdb::Rows sql(const QString &statement, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().execute(statement, params));
    }
    syncdb::Rows query(const QString &statement, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().getAll(statement, params));
    }
    // The local rows of the pharmacy: the terminal account, a manager, a cashier with a PIN.
    void seedPharmacy(bool terminalActivated = true)
    {
        sql("INSERT INTO users (id, name) VALUES (?, 'Manager A'), (?, 'Cashier A'), (?, 'Terminal A')",
            {kManagerUser, kCashierUser, kTerminalUser});
        // With terminalActivated false the last value is a null variant, so emp-a3 is flagged as a
        // terminal but has no activation time yet.
        sql("INSERT INTO employees (id, organization_id, user_id, type, is_active, permissions, is_terminal, "
            "terminal_activated_at) VALUES ('emp-a1', ?, ?, 'manager', 1, '[\"all\"]', 0, NULL), "
            "('emp-a2', ?, ?, 'employee', 1, '[\"pos\"]', 0, NULL), ('emp-a3', ?, ?, 'employee', 1, NULL, 1, ?)",
            {kOrg, kManagerUser, kOrg, kCashierUser, kOrg, kTerminalUser,
             terminalActivated ? QVariant("2026-01-01T00:00:00Z") : QVariant()});
        // Only the cashier gets a PIN row. The manager has none, which is what manager() below
        // states with its last field.
        sql("INSERT INTO terminal_pins (id, organization_id, employee_id, pin_hash, updated_at) VALUES "
            "('pin-a2', ?, 'emp-a2', ?, '2026-01-01')",
            {kOrg, pinHash("2468")});
    }
    // Empties the upload queue and sets its row counter, so that the next entry gets seq + 1:
    // after setCounter(41) the first queued write has id 42. The old counter row is deleted first,
    // as a plain insert could leave two rows for the same table.
    void setCounter(qint64 seq)
    {
        sql("DELETE FROM ps_crud");
        sql("DELETE FROM sqlite_sequence WHERE name = 'ps_crud'");
        sql("INSERT INTO sqlite_sequence (name, seq) VALUES ('ps_crud', ?)", {seq});
    }
    qint64 crudCount() { return query("SELECT count(*) AS n FROM ps_crud").first().value("n").toLongLong(); }

    // Must match the seeded row field by field, since the candidates test compares the whole value
    // with what the service loads.
    TerminalCandidate cashier() const
    {
        return TerminalCandidate{"emp-a2", kCashierUser, QStringLiteral("employee"), QStringLiteral("Cashier A"),
                                 QStringList{"pos"}, true};
    }
    TerminalCandidate manager() const
    {
        return TerminalCandidate{"emp-a1", kManagerUser, QStringLiteral("manager"), QStringLiteral("Manager A"),
                                 QStringList{"all"}, false};
    }

    QDateTime now;
    std::optional<QString> userId = QString(kTerminalUser);
    std::optional<QString> orgId = QString(kOrg);
    QVariantMap settings;
    HttpClient client;
    // Built from client, so client has to stay declared above it: members are initialised in the
    // order of declaration and destroyed in reverse.
    std::unique_ptr<TerminalApi> api = std::make_unique<TerminalApi>(client);
    std::unique_ptr<standin::Server> server;
    std::unique_ptr<TerminalOperatorService> service;
};

} // namespace terminal_test
