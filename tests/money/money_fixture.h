/*
 * Prepares process-wide state so that money tests run offline against a newly initialized
 * database, and puts that state back afterwards. SetUp writes an environment file, replaces the
 * organization and connect hooks, and only then initializes the database; TearDown resets the
 * database before restoring the hooks. The static helpers insert rows by plain SQL, so a test can
 * set up balances without going through the service it checks.
 */
#pragma once

// A fresh encrypted local database per test, in its own home, with helpers to seed and read rows.

#include "core/config/env_config.h"
#include "core/database/database_key_manager.h"
#include "services/sync/power_sync_manager.h"
#include "core/utils/clock.h"
#include "services/money/money_db.h"
#include "support/await_task.h"
#include "support/local_db_queries.h"
#include "support/fake_secure_storage.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <cmath>

// GoogleTest finds this overload through the argument's namespace, so it must stay in the global
// one beside QString. Failed comparisons then show readable text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Passes when the difference is under half a cent: 120.004 matches 120, 120.01 does not, and NaN
// fails. On failure the arguments are evaluated again for the message, so a query passed here runs
// twice.
#define EXPECT_MONEY(actual, expected) EXPECT_LT(std::fabs((actual) - (expected)), 0.005) << (actual) << " vs " << (expected)

class MoneyTest : public TempHomeTest, public LocalDbQueries {
protected:
    // Static because the helpers below use kOrg as a default argument, which a non-static member
    // could not be.
    static inline const QString kOrg = QStringLiteral("org-1");
    static inline const QString kOtherOrg = QStringLiteral("org-2");
    static inline const QString kUser = QStringLiteral("user-1");
    FakeSecureStorage storage;

    void SetUp() override
    {
        QDir().mkpath(home.appData());
        const QString env = QDir(home.path()).filePath("test.env");
        QFile f(env);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("APP_ENV=dev\n");
        // Closing flushes the buffered line to disk, so loadFile can read it.
        f.close();
        EnvConfig::loadFile(env);
        DatabaseKeyManager::resetCacheForTests();
        // The hooks are process-wide, so the current ones must be saved before the next lines
        // overwrite them.
        savedOrganization_ = PowerSyncManager::currentOrganizationId;
        savedConnect_ = PowerSyncManager::_connectBounded;
        PowerSyncManager::currentOrganizationId = [] { return std::optional<QString>(); };
        // Finishes at once without connecting, which keeps the tests off the network.
        PowerSyncManager::_connectBounded = [](QString, QString) -> QCoro::Task<void> { co_return; };
        MoneyDb::organizationForTests = [] { return std::optional<QString>(kOrg); };
        awaitTask(PowerSyncManager::initialize());
        // LedgerService refuses an acting id it cannot resolve, so kUser needs this row before a
        // test can insert with it.
        exec("INSERT INTO users (id, name) VALUES (?, 'Salma')", {kUser});
    }
    void TearDown() override
    {
        // Runs while the stub hooks are still in place, so the reset never meets the real connect
        // function.
        awaitTask(PowerSyncManager::resetForTests());
        DatabaseKeyManager::resetCacheForTests();
        Clock::setNowForTesting(nullptr);
        MoneyDb::organizationForTests = nullptr;
        EnvConfig::resetForTests();
        // The next test in the process connects as the app does.
        PowerSyncManager::currentOrganizationId = savedOrganization_;
        PowerSyncManager::_connectBounded = savedConnect_;
    }

private:
    std::function<std::optional<QString>()> savedOrganization_;
    std::function<QCoro::Task<void>(QString, QString)> savedConnect_;

protected:


    static void bank(const QString &id, const QString &title)
    {
        exec("INSERT INTO banks (id, title, created_at, updated_at) VALUES (?, ?, '2025-01-01T00:00:00.000', "
             "'2025-01-01T00:00:00.000')",
             {id, title});
    }
    static void account(const QString &id, const QString &bankId, const QString &org = kOrg, int active = 1,
                        const QVariant &label = QVariant(), double opening = 0, const QString &created = "2025-01-01T00:00:00.000")
    {
        exec("INSERT INTO organization_banks (id, organization_id, bank_id, label, is_active, accepts_visa, opening_balance, "
             "created_at, updated_at) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)",
             {id, org, bankId, label, active, opening, created, created});
    }
    // Writes the row directly, without the service's user lookup or amount check. Pass amount as a
    // positive number and let direction give the sign; a null QVariant leaves the bank or account
    // column NULL. The time given fills occurred_at and both stamps.
    static void ledgerRow(const QString &walletKind, const QVariant &bankId, const QVariant &accountId, const QString &direction,
                       double amount, const QString &at = "2025-03-01T10:00:00.000", const QString &org = kOrg,
                       const QString &kind = "sale")
    {
        exec("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, organization_bank_id, "
             "direction, amount, user_id, is_reversal, created_at, updated_at) VALUES (uuid(), ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)",
             {org, at, kind, walletKind, bankId, accountId, direction, amount, kUser, at, at});
    }
    static void setNow(const QDateTime &now)
    {
        // Captures now by value because the clock keeps the lambda after this call returns; time
        // stands still until TearDown clears it.
        Clock::setNowForTesting([now] { return now; });
    }
};
