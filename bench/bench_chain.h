#pragma once

// Two sibling branches of one chain written straight into the open local database (capture off, one
// transaction): the north branch "org-n" carries 20,000 products, each in two batches, with 1,000,000
// movements in its main storage "st-n" and two more storages "st-n2", "st-n3"; the south branch
// "org-s" carries the first 10,000 of them. 5,000 finished transfers from north to south hold 50,000
// lines, their "out" rows among the movements. User "bench-user" is an employee of both branches,
// signed in at the north with both chain transfer rights.

#include "bench_database.h"
#include "bench_report.h"
#include "core/cache/cache_controller.h"
#include "core/cache/cache_keys.h"
#include "core/session/session_context.h"

#include <syncdb/database.h>

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

inline const QString kBenchNorth = QStringLiteral("org-n");
inline const QString kBenchSouth = QStringLiteral("org-s");
constexpr int kBenchChainProducts = 20000;

inline void writeBenchChain()
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("PRAGMA cache_size = -262144"));
        c.exec(QStringLiteral("BEGIN"));
        const QStringList script{
            "INSERT INTO organizations (id, name, manager_id, chain_transfer_enabled, multi_storage_enabled) VALUES "
            "('org-n', 'North', 'mgr', 1, 1), ('org-s', 'South', 'mgr', 1, 0)",
            "INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) VALUES "
            "('st-n', 'org-n', 'Main N', 1, 1), ('st-n2', 'org-n', 'Second N', 0, 1), ('st-n3', 'org-n', 'Third N', 0, 1), "
            "('st-s', 'org-s', 'Main S', 1, 1)",
            "INSERT INTO employees (id, organization_id, user_id) VALUES ('e-n', 'org-n', 'bench-user'), "
            "('e-s', 'org-s', 'bench-user')",
            "WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 19999) "
            "INSERT INTO products (id, name, status) SELECT 'p-' || x, 'Product ' || x, 'approved' FROM s",
            "WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 19999) "
            "INSERT INTO organization_products (id, organization_id, product_id, cost_price, sell_price, avg_cost_price, "
            "reorder_limit) SELECT 'n-' || x, 'org-n', 'p-' || x, 2.5, 4, 2.5, 0 FROM s",
            "WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 9999) "
            "INSERT INTO organization_products (id, organization_id, product_id, cost_price, sell_price, avg_cost_price, "
            "reorder_limit) SELECT 's-' || x, 'org-s', 'p-' || x, 2.5, 5, 2.5, 0 FROM s",
            "WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 39999) "
            "INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date) "
            "SELECT 'nb-' || (x / 2) || '-' || (x % 2), 'n-' || (x / 2), 'org-n', "
            "CASE WHEN x % 2 = 0 THEN '2027-01-01' ELSE '2027-06-01' END FROM s",
            "WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 9999) "
            "INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date) "
            "SELECT 'sb-' || x, 's-' || x, 'org-s', '2027-01-01' FROM s",
            // Opening stock per batch: 40 in the earlier, 60 in the later.
            "WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 39999) "
            "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, type, "
            "quantity, cost_price, expire_date, batch_id, created_at) SELECT 'open-' || x, 'org-n', 'n-' || (x / 2), 'st-n', "
            "'in', CASE WHEN x % 2 = 0 THEN '40' ELSE '60' END, '2.5', "
            "CASE WHEN x % 2 = 0 THEN '2027-01-01' ELSE '2027-06-01' END, 'nb-' || (x / 2) || '-' || (x % 2), "
            "'2026-01-01T08:00:00.000' FROM s",
            // The transfers' "out" rows (one per line), then sales and purchases that leave each batch's
            // stock as it was, spread over the three storages.
            "WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 49999) "
            "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, type, "
            "quantity, cost_price, batch_id, chain_transfer_id, created_at) SELECT 'cto-' || x, 'org-n', "
            "'n-' || ((x * 7) % 20000), 'st-n', 'out', '2.0', '2.5', 'nb-' || ((x * 7) % 20000) || '-1', 'ct-' || (x / 10), "
            "'2026-02-01T08:00:00.000' FROM s",
            // 910,000 of them (20,000 in a quick run, KAVELO_BENCH_QUICK=1).
            QString("WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < %1) "
                    "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, type, "
                    "quantity, cost_price, batch_id, created_at) SELECT 'mv-' || x, 'org-n', 'n-' || ((x / 2) % 20000), "
                    "CASE x % 3 WHEN 0 THEN 'st-n' WHEN 1 THEN 'st-n2' ELSE 'st-n3' END, "
                    "CASE WHEN x % 2 = 0 THEN 'in' ELSE 'out' END, '1', '2.5', 'nb-' || ((x / 2) % 20000) || '-' || ((x / 40000) % 2), "
                    "'2026-03-01T08:00:00.000' FROM s")
                .arg(benchSize(910000, 20000) - 1),
            // Each transfer's lines as the south received them, with the south's "in" rows.
            "WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 4999) "
            "INSERT INTO chain_transfers (id, chain_key, from_organization_id, to_organization_id, status, is_pull_request, "
            "cost_value, created_at, updated_at) SELECT 'ct-' || x, 'mgr', 'org-n', 'org-s', 'received', x % 5 = 0, 50, "
            "strftime('%Y-%m-%dT%H:%M:%S.000', '2026-02-01', '+' || x || ' minutes'), "
            "strftime('%Y-%m-%dT%H:%M:%S.000', '2026-02-01', '+' || x || ' minutes') FROM s",
            "WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 49999) "
            "INSERT INTO chain_transfer_items (id, chain_key, chain_transfer_id, product_id, qty_sent, qty_received, "
            "cost_price, sell_price, expire_date, created_at) SELECT 'cti-' || x, 'mgr', 'ct-' || (x / 10), "
            "'p-' || ((x * 7) % 20000), '2.0', '2', '2.5', '4', '2027-06-01', '2026-02-01T08:00:00.000' FROM s",
            "WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 49999) "
            "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, type, "
            "quantity, cost_price, chain_transfer_id, created_at) SELECT 'cti-in-' || x, 'org-s', "
            "'s-' || (((x * 7) % 20000) % 10000), 'st-s', 'in', '2', '2.5', 'ct-' || (x / 10), '2026-02-01T08:00:00.000' "
            "FROM s",
        };
        for (const QString &statement : script)
            c.exec(statement);
        c.exec(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("PRAGMA cache_size = -2000"));
    }));
    settleBenchLog();
}

// The bench user signed in at one branch with both chain transfer rights.
inline void signInBenchBranch(CacheController &cache, const QString &organizationId)
{
    using Json = nlohmann::ordered_json;
    auto role = [](const QString &org) {
        return Json{{"id", ("role-" + org).toStdString()},
                    {"type", "employee"},
                    {"permissions", Json::array({"chain_transfer_send", "chain_transfer_accept"})},
                    {"organization",
                     {{"id", org.toStdString()}, {"name", org == kBenchNorth ? "North" : "South"}, {"manager", {{"id", "mgr"}}}}}};
    };
    const Json user{{"id", "bench-user"}, {"name", "Bench"}, {"email", "b@x.y"},
                    {"roles", Json::array({role(kBenchNorth), role(kBenchSouth)})}};
    QCoro::waitFor(cache.setter(CacheKeys::user, user, true));
    QCoro::waitFor(cache.setter(CacheKeys::selectedRole, role(organizationId), true));
    SessionState session;
    session.userId = QStringLiteral("bench-user");
    session.organizationId = organizationId;
    session.permissions = QStringList{QStringLiteral("chain_transfer_send"), QStringLiteral("chain_transfer_accept")};
    SessionContext::publish(session);
}

// The bench chain's data, as the figures name it.
inline QString benchChainSize() { return QStringLiteral("20,000 products, %L1 movements").arg(benchSize(1000000, 110000)); }

inline void benchReport(const char *what, double ms, double limit)
{
    reportFigure({QString::fromUtf8(what), benchChainSize(), ms, std::nullopt, limit, {}});
}

// The median and p95 of an operation over `runs` runs.
inline void benchPercentiles(const char *what, int runs, double limit, const std::function<void(int)> &op)
{
    timeFigure(QString::fromUtf8(what), benchChainSize(), runs, op, limit);
}
