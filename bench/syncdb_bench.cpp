// The local database against the in-process stand-in: first download of the catalogue and the
// pharmacy's rows (with the longest stall of the UI thread), raw SQLCipher inserting the same rows,
// single-row and 20-statement write transactions, and the re-emission delay of a live query.
// Usage: bench_syncdb_bench [catalogue products, default 5000]
#include "server.h"

#include <syncdb/connection.h>
#include <syncdb/database.h>
#include <syncdb/sync_client.h>

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

const char *kOrg = "00000000-0000-4000-8000-00000000000a";
const char *kManager = "00000000-0000-4000-8000-0000000000a1";
const char *kPassword = "Bench-Password-1";

Json seed(int products)
{
    Json s;
    s["settings"] = {{"demo_password", kPassword}};
    s["accounts"] = Json::array({Json{{"user_id", kManager}, {"email", "bench@test.kavelo"}}});
    Json tables;
    tables["users"] = Json::array({Json{{"id", kManager}, {"email", "bench@test.kavelo"}, {"is_active", 1}, {"name", "Bench"}}});
    tables["organizations"] = Json::array({Json{{"id", kOrg}, {"manager_id", kManager}, {"name", "Pharmacy"}}});
    tables["organization_storages"] =
        Json::array({Json{{"id", "storage-a"}, {"organization_id", kOrg}, {"name", "Main"}, {"is_main", 1}}});
    tables["employees"] = Json::array({Json{{"id", "emp-a1"}, {"organization_id", kOrg}, {"user_id", kManager},
                                            {"type", "manager"}, {"is_active", 1}, {"is_terminal", 0}}});
    s["tables"] = tables;
    s["catalogue"] = {{"organization_id", kOrg}, {"products", products}};
    return s;
}

class BenchConnector : public syncdb::SyncConnector {
public:
    QCoro::Task<std::optional<syncdb::SyncCredentials>> fetchCredentials() override
    {
        co_return syncdb::SyncCredentials{endpoint, token};
    }
    QCoro::Task<void> uploadData(syncdb::Database &db) override
    {
        auto next = co_await db.getNextCrudTransaction();
        if (next)
            co_await next->complete();
    }
    QString endpoint;
    QString token;
};

struct Figures {
    std::vector<double> ms;
    double median() { std::sort(ms.begin(), ms.end()); return ms.empty() ? 0 : ms[ms.size() / 2]; }
    double p95() { std::sort(ms.begin(), ms.end()); return ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]; }
    double max() { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

QCoro::Task<int> run(int products)
{
    QTemporaryDir dir;
    standin::Options o;
    o.dataDir = dir.filePath("data").toStdString();
    o.seedFile = dir.filePath("seed.json").toStdString();
    std::ofstream(o.seedFile) << seed(products).dump();
    o.passwordIterations = 1000;
    o.pinIterations = 1000;
    standin::Server server(o);
    server.start();

    httplib::Client rest("127.0.0.1", server.restPort());
    auto login = rest.Post("/auth/login", Json{{"email", "bench@test.kavelo"}, {"password", kPassword}, {"rememberMe", 1}}.dump(),
                           "application/json");
    if (!login || login->status != 200) {
        std::fprintf(stderr, "login failed\n");
        co_return 1;
    }
    const std::string api = Json::parse(login->body)["data"]["token"].get<std::string>();
    httplib::Headers bearer{{"Authorization", "Bearer " + api}};
    auto tokenAnswer = rest.Post("/powersync/token", bearer, Json{{"organization_id", kOrg}}.dump(), "application/json");
    if (!tokenAnswer || tokenAnswer->status != 200) {
        std::fprintf(stderr, "token failed\n");
        co_return 1;
    }
    auto connector = std::make_shared<BenchConnector>();
    connector->endpoint = QString::fromStdString(server.syncUrl());
    connector->token = QString::fromStdString(Json::parse(tokenAnswer->body)["powersync_token"].get<std::string>());

    // The service alone: the first round of the stream read to its completion line.
    double serviceMs = 0;
    {
        QElapsedTimer t;
        t.start();
        httplib::Client stream("127.0.0.1", server.syncPort());
        stream.set_read_timeout(120, 0);
        httplib::Request req;
        req.method = "POST";
        req.path = "/sync/stream";
        req.headers = {{"Authorization", "Token " + connector->token.toStdString()}, {"Content-Type", "application/json"}};
        req.body = Json{{"buckets", Json::array()}, {"include_checksum", true}, {"client_id", "bench"},
                        {"parameters", {{"organization_id", kOrg}}}}.dump();
        std::string buffer;
        req.content_receiver = [&](const char *data, size_t n, uint64_t, uint64_t) {
            buffer.append(data, n);
            return buffer.find("\"checkpoint_complete\"") == std::string::npos;
        };
        stream.send(req);
        serviceMs = double(t.elapsed());
    }

    syncdb::Database db;
    const QString path = dir.filePath("client.db");
    const QString key = QStringLiteral("00112233445566778899aabbccddeeff");
    co_await db.open(path, key, syncdb::kaveloSchema());
    syncdb::SyncClient client(&db);

    // The UI thread's longest stall while the first download runs.
    QElapsedTimer tick;
    qint64 last = 0;
    qint64 longestStall = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = tick.elapsed();
        longestStall = std::max(longestStall, now - last - 5);
        last = now;
    });
    QElapsedTimer sync;
    qint64 firstLineMs = -1, stagedMs = -1;
    QObject phases;
    QObject::connect(&db, &syncdb::Database::statusChanged, &phases, [&](const syncdb::SyncStatus &s) {
        if (s.downloadProgress && firstLineMs < 0)
            firstLineMs = sync.elapsed();
        if (s.downloadProgress && s.downloadProgress->totalOperations > 0 &&
            s.downloadProgress->downloadedOperations == s.downloadProgress->totalOperations && stagedMs < 0)
            stagedMs = sync.elapsed();
    });
    sync.start();
    tick.start();
    probe.start();
    QVariantMap params;
    params.insert(QStringLiteral("organization_id"), QString::fromUtf8(kOrg));
    co_await client.connect(connector, params);
    while (!(db.status().hasSynced.value_or(false) && !db.status().downloading))
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    const double syncMs = double(sync.elapsed());
    probe.stop();
    client.disconnect();

    // Every synced row, then the same rows into a fresh SQLCipher file in one transaction.
    qint64 rows = 0;
    struct TableRows {
        QString name;
        QString ddl;
        syncdb::Rows rows;
    };
    std::vector<TableRows> all;
    const QString tablesSql = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'ks_%' "
                                             "AND name NOT LIKE 'ps_%' AND name NOT LIKE 'sqlite_%'");
    for (const syncdb::Row &t : co_await db.getAll(tablesSql)) {
        const QString name = t.value(QStringLiteral("name")).toString();
        const QString rowsSql = QStringLiteral("SELECT * FROM \"%1\"").arg(name);
        syncdb::Rows r = co_await db.getAll(rowsSql);
        if (r.isEmpty())
            continue;
        rows += r.size();
        all.push_back({name, t.value(QStringLiteral("sql")).toString(), r});
    }
    double rawMs = 0;
    {
        syncdb::Connection raw;
        raw.open(dir.filePath("raw.db"), key, false);
        for (const auto &t : all)
            raw.execScript(t.ddl);
        QElapsedTimer insert;
        insert.start();
        raw.execScript(QStringLiteral("BEGIN"));
        for (const auto &t : all) {
            const QStringList columns = t.rows.first().keys();
            QStringList quoted, marks;
            for (const QString &c : columns) {
                quoted << QLatin1Char('"') + c + QLatin1Char('"');
                marks << QStringLiteral("?");
            }
            const QString sql = QStringLiteral("INSERT INTO \"%1\"(%2) VALUES (%3)").arg(t.name, quoted.join(','), marks.join(','));
            for (const syncdb::Row &r : t.rows) {
                QVariantList values;
                for (const QString &c : columns)
                    values << r.value(c);
                raw.exec(sql, values);
            }
        }
        raw.execScript(QStringLiteral("COMMIT"));
        rawMs = double(insert.elapsed());
    }

    // 1,000 single-row write transactions on a synced table, capture included.
    Figures single;
    for (int i = 0; i < 1000; ++i) {
        QElapsedTimer t;
        t.start();
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [i](syncdb::WriteContext &w) -> QCoro::Task<void> {
            const QVariantList args{QStringLiteral("unit %1").arg(i)};
            co_await w.execute(QStringLiteral("INSERT INTO units(id, name) VALUES (uuid(), ?)"), args);
        };
        co_await db.writeTransaction(body);
        single.ms.push_back(t.nsecsElapsed() / 1e6);
    }

    // Write transactions of 10 inserts and 10 updates.
    const QString idsSql = QStringLiteral("SELECT id FROM products LIMIT 10");
    const syncdb::Rows productIds = co_await db.getAll(idsSql);
    Figures twenty;
    for (int run = 0; run < 200; ++run) {
        QElapsedTimer t;
        t.start();
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [run, productIds](syncdb::WriteContext &w) -> QCoro::Task<void> {
            for (int i = 0; i < 10; ++i) {
                const QVariantList args{QStringLiteral("batch %1/%2").arg(run).arg(i)};
                co_await w.execute(QStringLiteral("INSERT INTO units(id, name) VALUES (uuid(), ?)"), args);
            }
            for (const syncdb::Row &p : productIds) {
                const QVariantList args{QStringLiteral("renamed %1").arg(run), p.value(QStringLiteral("id"))};
                co_await w.execute(QStringLiteral("UPDATE products SET name = ? WHERE id = ?"), args);
            }
        };
        co_await db.writeTransaction(body);
        twenty.ms.push_back(t.nsecsElapsed() / 1e6);
    }

    // A live query over a 1,000-row list: delay from the commit to the new result.
    Figures live;
    {
        syncdb::WatchOptions options;
        options.throttleMs = 0;
        QObject context;
        int emissions = 0;
        QElapsedTimer since;
        double lastDelay = 0;
        auto *watch = db.watch(QStringLiteral("SELECT id, name FROM units ORDER BY name LIMIT 1000"), {}, options, &context);
        QObject::connect(watch, &syncdb::Watch::results, &context, [&](const syncdb::Rows &) {
            ++emissions;
            lastDelay = since.nsecsElapsed() / 1e6;
        });
        while (emissions == 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        for (int i = 0; i < 30; ++i) {
            const int before = emissions;
            const QVariantList args{QStringLiteral("live %1").arg(i)};
            co_await db.execute(QStringLiteral("UPDATE units SET name = ? WHERE rowid = 1"), args);
            since.start(); // the commit has happened
            while (emissions == before)
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            live.ms.push_back(lastDelay);
        }
    }
    co_await db.close();
    server.stop();

    std::printf("first download: %lld rows (%d catalogue products) applied in %.0f ms; longest UI stall %lld ms\n",
                static_cast<long long>(rows), products, syncMs, static_cast<long long>(longestStall));
    std::printf("  the service alone streams the first round in %.0f ms\n", serviceMs);
    std::printf("  phases: first checkpoint at %lld ms, every operation staged at %lld ms, applied at %.0f ms\n",
                static_cast<long long>(firstLineMs), static_cast<long long>(stagedMs), syncMs);
    std::printf("raw SQLCipher, same rows in one transaction: %.0f ms (sync / raw = %.1f)\n", rawMs,
                rawMs > 0 ? syncMs / rawMs : 0.0);
    std::printf("1,000 single-row write transactions: median %.2f ms, p95 %.2f ms, max %.2f ms\n", single.median(), single.p95(),
                single.max());
    std::printf("write transaction of 10 inserts + 10 updates (200 runs): median %.2f ms, p95 %.2f ms\n", twenty.median(),
                twenty.p95());
    std::printf("live query over 1,000 rows, commit to new result (30 runs): median %.2f ms, max %.2f ms\n", live.median(),
                live.max());
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int products = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    int code = 1;
    QTimer::singleShot(0, [&] {
        QCoro::connect(run(products), &app, [&](int result) {
            code = result;
            app.quit();
        });
    });
    app.exec();
    return code;
}
