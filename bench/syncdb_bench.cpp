// The local database against the in-process stand-in, each figure beside its raw SQLCipher baseline
// (same rows, same key, WAL and synchronous settings, one run):
//   - first download end to end (longest UI stall) vs raw parse-and-insert of the same stream lines;
//   - a 10 + 10 write transaction, a 60-statement transaction, 200 and 500 multi-row inserts, on
//     the batched path and the coroutine path, vs the same statements on a bare connection with
//     the same capture triggers (and with capture off);
//   - the upload drain of 10,000 operations in transactions of 10 vs the same requests sent and
//     completed by a bare loop;
//   - the re-emission delay of a live query.
// Usage: bench_syncdb_bench [catalogue products, comma separated, default 5000] [sections: any of
// writes,drain,live,download, comma separated; default all]
#include "server.h"

#include "bench_report.h"

#include "core/api_helper/http_client.h"
#include "services/upload/headless_upload_core.h"
#include "services/upload/upload_failure_classifier.h"
#include "services/upload/upload_wire_format.h"
#include "ui_stall.h"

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
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The ids that tie the bench together: the seeded rows, the token request, the stream parameters
// and the queued customers all refer to this organization, so a changed id has to reach each of
// them through this constant.
const char *kOrg = "00000000-0000-4000-8000-00000000000a";
const char *kManager = "00000000-0000-4000-8000-0000000000a1";
const char *kPassword = "Bench-Password-1";
// Shared by the Database and the bare Connection. The write and drain sections reopen with a bare
// connection a file that a Database has written, so both sides must pass the same key.
const QString kKey = QStringLiteral("00112233445566778899aabbccddeeff");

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
    // The catalogue is given as a count; no product rows are written into the seed here. The
    // benches differ in this number alone, for instance 10 for the drain and 5000 for a default
    // download.
    s["catalogue"] = {{"organization_id", kOrg}, {"products", products}};
    return s;
}

// Hands the sync client the credentials that Stand obtained beforehand, so no login or token
// request falls inside the timed download.
class BenchConnector : public syncdb::SyncConnector {
public:
    QCoro::Task<std::optional<syncdb::SyncCredentials>> fetchCredentials() override
    {
        co_return syncdb::SyncCredentials{endpoint, token};
    }
    // Completes the next queued transaction with no request in between, so nothing is sent to the
    // service from here. An empty queue yields no transaction and the call simply ends. The upload
    // itself is measured separately by drainFigures.
    QCoro::Task<void> uploadData(syncdb::Database &db) override
    {
        auto next = co_await db.getNextCrudTransaction();
        if (next)
            co_await next->complete();
    }
    QString endpoint;
    QString token;
};

// Collects one time in milliseconds for each run. median() and p95() sort the samples in place, so
// the order of the runs is lost after the first call; max() works on either order. With no samples
// all three give 0.
struct Figures {
    std::vector<double> ms;
    // Takes the upper of the two middle samples when the count is even: 30 runs give index 15 of
    // the sorted list, 200 runs give index 100.
    double median() { std::sort(ms.begin(), ms.end()); return ms.empty() ? 0 : ms[ms.size() / 2]; }
    // The index is rounded down by the integer division: 200 runs give 190, 40 runs give 38 and 30
    // runs give 28.
    double p95() { std::sort(ms.begin(), ms.end()); return ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]; }
    double max() { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// A signed-in stand-in with the catalogue of the given size.
struct Stand {
    // Starts the server on a seeded folder, then logs in and trades the session token for a sync
    // token. The order is fixed: the ports are asked for after start(), and the second request
    // needs the bearer token from the first. Any refusal throws, which ends the whole run in
    // run().
    explicit Stand(int products)
    {
        o.dataDir = dir.filePath("data").toStdString();
        o.seedFile = dir.filePath("seed.json").toStdString();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the server is constructed with its path.
        std::ofstream(o.seedFile) << seed(products).dump();
        o.passwordIterations = 1000;
        o.pinIterations = 1000;
        server = std::make_unique<standin::Server>(o);
        server->start();
        httplib::Client rest("127.0.0.1", server->restPort());
        auto login = rest.Post("/auth/login", Json{{"email", "bench@test.kavelo"}, {"password", kPassword}, {"rememberMe", 1}}.dump(),
                               "application/json");
        // A request without any answer gives an empty result, which must be tested before the
        // status is read through it.
        if (!login || login->status != 200)
            throw std::runtime_error("login failed");
        // The session token for the REST side. It is kept because drainFigures passes it to the
        // drain and puts it in the bare loop's headers, while the sync stream uses the other
        // token.
        api = Json::parse(login->body)["data"]["token"].get<std::string>();
        httplib::Headers bearer{{"Authorization", "Bearer " + api}};
        auto token = rest.Post("/powersync/token", bearer, Json{{"organization_id", kOrg}}.dump(), "application/json");
        if (!token || token->status != 200)
            throw std::runtime_error("token failed");
        connector = std::make_shared<BenchConnector>();
        connector->endpoint = QString::fromStdString(server->syncUrl());
        connector->token = QString::fromStdString(Json::parse(token->body)["powersync_token"].get<std::string>());
    }
    ~Stand() { server->stop(); }
    // Declared first and therefore destroyed last: the server, whose data folder lies inside, is
    // stopped by the destructor and destroyed before the directory is removed.
    QTemporaryDir dir;
    standin::Options o;
    std::unique_ptr<standin::Server> server;
    std::string api;
    std::shared_ptr<BenchConnector> connector;
};

// The first round of the stream read to its completion line, split into lines as they arrive
// (each chunk is searched once).
std::vector<std::string> streamLines(Stand &stand, double &ms)
{
    // The clock covers the connection, the request and the splitting into lines, but no JSON
    // parsing, so the result tells how much of a download is the service's own time.
    QElapsedTimer t;
    t.start();
    httplib::Client stream("127.0.0.1", stand.server->syncPort());
    stream.set_read_timeout(300, 0);
    httplib::Request req;
    req.method = "POST";
    req.path = "/sync/stream";
    req.headers = {{"Authorization", "Token " + stand.connector->token.toStdString()}, {"Content-Type", "application/json"}};
    // The empty bucket list says that this client holds nothing yet, so the service sends the full
    // contents rather than a difference.
    req.body = Json{{"buckets", Json::array()}, {"include_checksum", true}, {"client_id", "bench"},
                    {"parameters", {{"organization_id", kOrg}}}}.dump();
    std::vector<std::string> lines;
    std::string partial;
    bool complete = false;
    // Chunks end anywhere, so an unfinished line waits in partial for the next call. The chunks
    // "ab\ncd" and "e\n" give "ab" at once, keep "cd", and then give "cde".
    req.content_receiver = [&](const char *data, size_t n, uint64_t, uint64_t) {
        size_t start = 0;
        for (size_t i = 0; i < n; ++i) {
            if (data[i] != '\n')
                continue;
            partial.append(data + start, i - start);
            start = i + 1;
            // A test for a prefix, which needs this key to be the first in the line and written
            // without spaces. rawParseAndInsert recognises the data lines in the same way.
            if (partial.rfind("{\"checkpoint_complete\"", 0) == 0)
                complete = true;
            if (!partial.empty())
                lines.push_back(std::move(partial));
            // After the move the string's content is unspecified, so it is cleared before the next
            // line is built in it.
            partial.clear();
        }
        // Keeps the tail after the last newline. Returning false once the completion line has been
        // seen makes httplib cancel the request; otherwise the call would go on waiting on a
        // stream that stays open.
        partial.append(data + start, n - start);
        return !complete;
    };
    // The result is not looked at, because a read that ended as intended is a cancelled request
    // and httplib reports that as an error too.
    stream.send(req);
    ms = double(t.elapsed());
    return lines;
}

// Raw SQLCipher: the same lines parsed and their rows inserted into a fresh file with the same
// tables and indexes, in one transaction, no capture.
double rawParseAndInsert(const std::vector<std::string> &lines, const QStringList &ddl, const QString &path, qint64 &rows)
{
    syncdb::Connection raw;
    raw.open(path, kKey, false);
    // The tables and indexes are made before the clock starts, so the time covers parsing, the
    // inserts with their index upkeep, and the commit.
    for (const QString &sql : ddl)
        raw.execScript(sql);
    const syncdb::Schema &schema = syncdb::kaveloSchema();
    QElapsedTimer t;
    t.start();
    raw.execScript(QStringLiteral("BEGIN"));
    for (const std::string &text : lines) {
        if (text.rfind("{\"data\":", 0) != 0)
            continue;
        const Json line = Json::parse(text);
        for (const Json &op : line["data"]["data"]) {
            // Other operations carry no row to insert, and types unknown to the schema are passed
            // over below, so what remains is the rows the client has tables for.
            if (op.value("op", std::string()) != "PUT")
                continue;
            const std::string type = op["object_type"].get<std::string>();
            const auto table = std::find_if(schema.begin(), schema.end(), [&](const syncdb::Table &x) { return type == x.name; });
            if (table == schema.end())
                continue;
            // The row may arrive as an object or as a string that holds JSON; the string form
            // costs a second parse, which belongs to the measured work.
            const Json data = op["data"].is_string() ? Json::parse(op["data"].get<std::string>()) : op["data"];
            QStringList cols{QStringLiteral("id")}, marks{QStringLiteral("?")};
            QVariantList values{QString::fromStdString(op["object_id"].get<std::string>())};
            // Goes by the schema's columns and not by the keys in the row, so each insert into a
            // table has the same columns in the same order. A key that is absent or null is bound
            // as NULL.
            for (const syncdb::Column &c : table->columns) {
                cols << QLatin1Char('"') + QString::fromUtf8(c.name) + QLatin1Char('"');
                marks << QStringLiteral("?");
                auto v = data.find(c.name);
                if (v == data.end() || v->is_null())
                    values << QVariant();
                else if (v->is_number_integer())
                    values << QVariant(qlonglong(v->get<qint64>()));
                else if (v->is_number())
                    values << QVariant(v->get<double>());
                else if (v->is_string())
                    values << QVariant(QString::fromStdString(v->get<std::string>()));
                else
                    values << QVariant(QString::fromStdString(v->dump()));
            }
            // A row in two buckets (users) comes twice: the second is skipped.
            raw.exec(QStringLiteral("INSERT OR IGNORE INTO \"%1\"(%2) VALUES (%3)").arg(QString::fromStdString(type), cols.join(','), marks.join(',')),
                     values);
            // Counts operations handed to the insert, so a row that the statement ignored as a
            // duplicate is included in the total.
            ++rows;
        }
    }
    raw.execScript(QStringLiteral("COMMIT"));
    return double(t.elapsed());
}

// Reads the stream once by hand, lets a real client download the same contents into a new file,
// then replays the captured lines on a bare connection. The client's file also supplies the table
// definitions for that replay, so the raw part has to come last.
QCoro::Task<void> firstDownload(int products, QTemporaryDir &work)
{
    Stand stand(products);
    double serviceMs = 0;
    const std::vector<std::string> lines = streamLines(stand, serviceMs);

    syncdb::Database db;
    const QString path = work.filePath(QStringLiteral("client-%1.db").arg(products));
    co_await db.open(path, kKey, syncdb::kaveloSchema());
    syncdb::SyncClient client(&db);
    // The probe watches the event loop while the sync runs; the loop below must therefore suspend
    // rather than block, or it would itself appear as a stall.
    UiStallProbe probe;
    QElapsedTimer sync;
    sync.start();
    probe.start();
    QVariantMap params;
    params.insert(QStringLiteral("organization_id"), QString::fromUtf8(kOrg));
    co_await client.connect(stand.connector, params);
    // Both conditions are needed: hasSynced is optional and has no value until it is known, and a
    // download may still be marked as running. The 2 ms poll bounds the precision of the measured
    // time.
    while (!(db.status().hasSynced.value_or(false) && !db.status().downloading))
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    const double syncMs = double(sync.elapsed());
    probe.stop();
    client.disconnect();
    const QString countSql = QStringLiteral("SELECT count(*) AS n FROM products");
    const qint64 productRows = (co_await db.get(countSql)).value(QStringLiteral("n")).toLongLong();
    QStringList ddl;
    // Descending order puts 'table' before 'index', so each index finds its table when the
    // statements are replayed. Indexes that SQLite creates by itself have no SQL text and are left
    // out; they come back with their tables.
    const QString ddlSql = QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('table', 'index') AND sql IS NOT NULL "
                                          "AND name NOT LIKE 'ks_%' AND name NOT LIKE 'ps_%' AND name NOT LIKE 'sqlite_%' "
                                          "ORDER BY type DESC");
    for (const syncdb::Row &r : co_await db.getAll(ddlSql))
        ddl << r.value(QStringLiteral("sql")).toString();
    co_await db.close();

    qint64 rows = 0;
    const double rawMs = rawParseAndInsert(lines, ddl, work.filePath(QStringLiteral("raw-%1.db").arg(products)), rows);
    // Time per row is the total in microseconds over the rows: 2,000 ms for 50,000 rows is 40 us.
    // With no rows it prints 0 instead of dividing.
    std::printf("first download, %d products: %lld rows in %.0f ms end to end (%.1f us a row), longest UI stall %lld ms; "
                "products applied %lld\n",
                products, static_cast<long long>(rows), syncMs, rows ? syncMs * 1000 / double(rows) : 0.0,
                static_cast<long long>(probe.longestStallMs()), static_cast<long long>(productRows));
    std::printf("  raw SQLCipher parse-and-insert of the same %zu lines: %.0f ms (sync / raw = %.2f); the service alone "
                "streams them in %.0f ms\n",
                lines.size(), rawMs, rawMs > 0 ? syncMs / rawMs : 0.0, serviceMs);
    const QString size = QStringLiteral("%L1 products, %L2 rows").arg(products).arg(rows);
    const QString raw = QStringLiteral("first download, raw parse-and-insert of the same lines");
    // The baseline goes first under the name held in raw, and the end-to-end figure repeats that
    // same string as its baseline. The two must stay identical for the pair to be matched.
    reportFigure({raw, size, rawMs, std::nullopt, std::nullopt, {}, std::nullopt});
    reportFigure({QStringLiteral("first download, end to end"), size, syncMs, std::nullopt, std::nullopt, raw, std::nullopt});
    reportFigure({QStringLiteral("  longest UI stall meanwhile"), size, double(probe.longestStallMs()), std::nullopt, 50.0, {}, std::nullopt});
}

// One write workload: the statements of one transaction.
struct Workload {
    const char *name;
    int runs;
    // The coroutine path (each statement hops to the writer).
    std::function<QCoro::Task<void>(syncdb::WriteContext &, int)> coroutine;
    // The batched path and the bare connection run the same work.
    std::function<void(syncdb::WriteScope &, int)> batch;
};

// Makes n rows for units whose ids combine tag, run and index: run 3 with tag "t" gives t-3-0,
// t-3-1 and so on. The inserts are plain INSERTs, so a caller has to use a new run number for each
// transaction with the same tag.
QList<QVariantList> unitRows(int run, int n, const char *tag)
{
    QList<QVariantList> rows;
    for (int i = 0; i < n; ++i)
        rows.append(QVariantList{QStringLiteral("%1-%2-%3").arg(QLatin1String(tag)).arg(run).arg(i), QStringLiteral("unit %1/%2").arg(run).arg(i)});
    return rows;
}

// Each entry states the same statements twice, once for each path, and they must be changed
// together or the comparison loses its meaning. productIds needs at least 20 entries, since the
// mixed workload indexes up to 19. The lambdas copy what they use, so the list may go away
// afterwards.
std::vector<Workload> workloads(const QStringList &productIds)
{
    std::vector<Workload> out;
    const QString insertUnit = QStringLiteral("INSERT INTO units(id, name) VALUES (?, ?)");
    const QString renameProduct = QStringLiteral("UPDATE products SET name = ? WHERE id = ?");
    const QString readProduct = QStringLiteral("SELECT id, name FROM products WHERE id = ?");
    // Named pointers for the coroutine versions; the batched versions spell the same letters out.
    // Both paths therefore share an id prefix, and the run number alone keeps their rows apart.
    const char *tagT = "t";
    const char *tagS = "s";
    out.push_back({"10 inserts + 10 updates", 200,
                   [=](syncdb::WriteContext &w, int run) -> QCoro::Task<void> {
                       const QList<QVariantList> units = unitRows(run, 10, tagT);
                       for (const QVariantList &r : units)
                           co_await w.execute(insertUnit, r);
                       for (int i = 0; i < 10; ++i) {
                           const QVariantList args{QStringLiteral("renamed %1").arg(run), productIds[i]};
                           co_await w.execute(renameProduct, args);
                       }
                   },
                   [=](syncdb::WriteScope &w, int run) {
                       for (const QVariantList &r : unitRows(run, 10, "t"))
                           w.execute(insertUnit, r);
                       for (int i = 0; i < 10; ++i)
                           w.execute(renameProduct, {QStringLiteral("renamed %1").arg(run), productIds[i]});
                   }});
    out.push_back({"60 statements (20 inserts, 20 reads, 20 updates)", 100,
                   [=](syncdb::WriteContext &w, int run) -> QCoro::Task<void> {
                       const QList<QVariantList> units = unitRows(run, 20, tagS);
                       for (int i = 0; i < 20; ++i) {
                           co_await w.execute(insertUnit, units[i]);
                           // The read sits between the insert and the update, so the 60 statements
                           // alternate and cannot be gathered into one multi-row call.
                           const QVariantList id{productIds[i]};
                           co_await w.getAll(readProduct, id);
                           const QVariantList args{QStringLiteral("sold %1").arg(run), productIds[i]};
                           co_await w.execute(renameProduct, args);
                       }
                   },
                   [=](syncdb::WriteScope &w, int run) {
                       const QList<QVariantList> units = unitRows(run, 20, "s");
                       for (int i = 0; i < 20; ++i) {
                           w.execute(insertUnit, units[i]);
                           w.getAll(readProduct, {productIds[i]});
                           w.execute(renameProduct, {QStringLiteral("sold %1").arg(run), productIds[i]});
                       }
                   }});
    for (int n : {200, 500}) {
        const char *name = n == 200 ? "200-row insert" : "500-row insert";
        const char *tag = n == 200 ? "m" : "l";
        // The coroutine version sends n separate statements, while the batched one passes all rows
        // to a single executeMany. Both insert the same number of rows in one transaction.
        out.push_back({name, 40,
                       [=](syncdb::WriteContext &w, int run) -> QCoro::Task<void> {
                           const QList<QVariantList> units = unitRows(run, n, tag);
                           for (const QVariantList &r : units)
                               co_await w.execute(insertUnit, r);
                       },
                       [=](syncdb::WriteScope &w, int run) { w.executeMany(insertUnit, unitRows(run, n, tag)); }});
    }
    return out;
}

QCoro::Task<void> writeFigures(QTemporaryDir &work)
{
    // A catalogue of 2,000 products to write on.
    const QString path = work.filePath(QStringLiteral("writes.db"));
    // These outlive the block below, because the raw half runs after the Database has been closed
    // and still needs the workloads and the earlier timings.
    QStringList productIds;
    std::vector<Workload> loads;
    // For each workload, first holds the coroutine path and second the batched path, in the order
    // of loads.
    std::vector<std::pair<Figures, Figures>> ours;
    {
        syncdb::Database db;
        co_await db.open(path, kKey, syncdb::kaveloSchema());
        co_await db.writeBatch([](syncdb::WriteScope &w) {
            QList<QVariantList> rows;
            for (int i = 0; i < 2000; ++i)
                rows.append(QVariantList{QStringLiteral("p%1").arg(i), QStringLiteral("Product %1").arg(i)});
            w.executeMany(QStringLiteral("INSERT INTO products(id, name) VALUES (?, ?)"), rows);
        });
        // Spreads the 20 products over the catalogue instead of taking neighbours: p0, p97, p194,
        // up to p1843, all below the 2,000 inserted above.
        for (int i = 0; i < 20; ++i)
            productIds << QStringLiteral("p%1").arg(i * 97);
        loads = workloads(productIds);
        // Grows past every run already made, so no unit id repeats. The first workload uses 0 to
        // 199 for the coroutine path and 200 to 399 for the batched path; the second starts at
        // 400.
        int base = 0;
        for (Workload &load : loads) {
            Figures coroutine, batched;
            for (int run = 0; run < load.runs; ++run) {
                QElapsedTimer t;
                t.start();
                // The closure is a named local and so lives until the awaited transaction has
                // ended. The load it refers to stays in place as well, since loads is not resized
                // during the loop.
                const auto body = [&load, run, base](syncdb::WriteContext &w) { return load.coroutine(w, base + run); };
                co_await db.writeTransaction(body);
                coroutine.ms.push_back(t.nsecsElapsed() / 1e6);
            }
            base += load.runs;
            for (int run = 0; run < load.runs; ++run) {
                QElapsedTimer t;
                t.start();
                const auto work = [fn = load.batch, r = base + run](syncdb::WriteScope &w) { fn(w, r); };
                co_await db.writeBatch(work);
                batched.ms.push_back(t.nsecsElapsed() / 1e6);
            }
            base += load.runs;
            ours.emplace_back(coroutine, batched);
        }
        co_await db.close();
    }
    // The same work on a bare connection of the same file: the same triggers and functions, no
    // threads, no lock, no transaction counter.
    syncdb::Connection raw;
    // Opened after the Database has closed the file, so the two never compete for it.
    raw.open(path, kKey, false);
    // Far above the run numbers used above, which end at 759, because the rows written there are
    // still in this file.
    int base = 100000;
    for (size_t i = 0; i < loads.size(); ++i) {
        Figures capture, off;
        // Both variants run on the same connection and data, with capture first; base moves on
        // between them, so the second does not insert the ids of the first.
        for (Figures *f : {&capture, &off}) {
            raw.setCapture(f == &capture);
            for (int run = 0; run < loads[i].runs; ++run) {
                QElapsedTimer t;
                t.start();
                // Takes the write lock at once rather than at the first write. Begin and commit
                // lie inside the timed span, as they do for the Database paths.
                raw.execScript(QStringLiteral("BEGIN IMMEDIATE"));
                // A bare connection has no Database to number its transactions, so the number is
                // set by hand; base + run differs for each one.
                raw.setTransactionId(base + run);
                syncdb::WriteScope scope(raw);
                loads[i].batch(scope, base + run);
                raw.execScript(QStringLiteral("COMMIT"));
                f->ms.push_back(t.nsecsElapsed() / 1e6);
            }
            base += loads[i].runs;
        }
        std::printf("%s (%d runs, median / p95 ms): batched %.2f / %.2f, coroutine %.2f / %.2f; raw with capture %.2f / %.2f "
                    "(batched / raw = %.2f), raw capture off %.2f\n",
                    loads[i].name, loads[i].runs, ours[i].second.median(), ours[i].second.p95(), ours[i].first.median(),
                    ours[i].first.p95(), capture.median(), capture.p95(),
                    capture.median() > 0 ? ours[i].second.median() / capture.median() : 0.0, off.median());
        const QString what = QString::fromUtf8(loads[i].name);
        const QString size = QStringLiteral("%1 runs").arg(loads[i].runs);
        const QString raw = what + QStringLiteral(" (raw SQL, capture on)");
        reportFigure({raw, size, capture.median(), capture.p95(), std::nullopt, {}, std::nullopt});
        reportFigure({what + QStringLiteral(", batched"), size, ours[i].second.median(), ours[i].second.p95(), std::nullopt, raw, std::nullopt});
        reportFigure({what + QStringLiteral(", coroutine"), size, ours[i].first.median(), ours[i].first.p95(), std::nullopt, raw, std::nullopt});
    }
}

// The transactions of 10 that the drain uploads: 1,000 (100 in a quick run, KAVELO_BENCH_QUICK=1).
int drainTransactions() { return benchSize(1000, 100); }

// 10,000 customers in transactions of 10 (1,000 in a quick run).
QCoro::Task<void> queueCustomers(syncdb::Database &db, const char *prefix)
{
    // Each pass is a transaction of its own, which gives the queue its groups of ten. The prefix
    // keeps ids apart on the server: drainFigures uploads both of its queues to one Stand, as
    // d-0-0 and r-0-0.
    for (int t = 0; t < drainTransactions(); ++t) {
        co_await db.writeBatch([t, prefix](syncdb::WriteScope &w) {
            QList<QVariantList> rows;
            for (int i = 0; i < 10; ++i)
                rows.append(QVariantList{QStringLiteral("%1-%2-%3").arg(QLatin1String(prefix)).arg(t).arg(i), QString::fromUtf8(kOrg),
                             QStringLiteral("Customer %1").arg(i)});
            for (const QVariantList &r : rows)
                w.execute(QStringLiteral("INSERT INTO customers(id, organization_id, nickname) VALUES (?, ?, ?)"), r);
        });
    }
}

QCoro::Task<void> drainFigures(QTemporaryDir &work)
{
    // The drain touches no products, so a catalogue of 10 keeps the start short.
    Stand stand(10);
    co_await TransactionFailureLedger::init();
    // Joined without a slash, so the base URL must end in one; the bare loop below uses the path
    // alone with its leading slash.
    const std::string url = stand.server->restBaseUrl() + "powersync/upload";
    double drainMs = 0;
    {
        syncdb::Database db;
        co_await db.open(work.filePath(QStringLiteral("drain.db")), kKey, syncdb::kaveloSchema());
        co_await queueCustomers(db, "d");
        HttpClient client;
        UiStallProbe probe;
        probe.start();
        QElapsedTimer t;
        t.start();
        const DrainResult result = co_await drainCrudQueue(&db, &client, QString::fromStdString(url), {}, {},
                                                           QString::fromUtf8(kOrg), false, QString::fromStdString(stand.api));
        drainMs = double(t.elapsed());
        probe.stop();
        // The rate is operations times 1,000 over milliseconds: 10,000 operations in 4,000 ms are
        // 2,500 a second. Failed and remaining counts are printed beside it, since the time means
        // little unless both are 0.
        std::printf("upload drain, %d operations in transactions of 10: %.0f ms = %.0f op/s (failed %d, left %d), longest UI "
                    "stall %lld ms\n",
                    drainTransactions() * 10, drainMs, drainTransactions() * 10 * 1000.0 / drainMs, int(result.failed), result.pending,
                    static_cast<long long>(probe.longestStallMs()));
        co_await db.close();
    }
    // Raw: the same requests from a bare loop, one synced commit per completed transaction.
    const QString rawPath = work.filePath(QStringLiteral("drain-raw.db"));
    {
        syncdb::Database db;
        co_await db.open(rawPath, kKey, syncdb::kaveloSchema());
        co_await queueCustomers(db, "r");
        co_await db.close();
    }
    syncdb::Connection raw;
    raw.open(rawPath, kKey, false);
    httplib::Client http("127.0.0.1", stand.server->restPort());
    // One connection serves all requests, and small requests go out without delay; a new
    // connection for each transaction would weigh on the baseline.
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);
    httplib::Headers bearer{{"Authorization", "Bearer " + stand.api}};
    const std::string path = "/powersync/upload";
    QElapsedTimer t;
    t.start();
    for (;;) {
        // Finds the transaction of the oldest entry and reads all its entries in queue order, so
        // one request carries one whole transaction. An empty result means the queue is drained.
        const syncdb::Rows rows = raw.query(QStringLiteral("SELECT id, tx_id, data FROM ps_crud WHERE tx_id = "
                                                           "(SELECT tx_id FROM ps_crud ORDER BY id LIMIT 1) ORDER BY id"));
        if (rows.isEmpty())
            break;
        Json ops = Json::array();
        for (const syncdb::Row &r : rows) {
            const Json entry = Json::parse(r.value(QStringLiteral("data")).toString().toStdString());
            // The operation can be a fixed INSERT because queueCustomers writes nothing else; with
            // updates or deletes in the queue it would have to come from the entry.
            ops.push_back(uploadOperationJson(std::nullopt, std::nullopt, entry["data"],
                                              QString::fromStdString(entry["id"].get<std::string>()), QStringLiteral("INSERT"),
                                              QString::fromStdString(entry["type"].get<std::string>())));
        }
        const qint64 tx = rows.first().value(QStringLiteral("tx_id")).toLongLong();
        const auto answer = http.Post(path.c_str(), bearer, uploadRequestBody(QString::fromUtf8(kOrg), ops, tx, 1, 1).dump(),
                                      "application/json");
        // The division accepts any 2xx status: 204 gives 2, 409 gives 4. A refusal must leave the
        // loop, since the entries are still queued and the next pass would pick the same
        // transaction again. A printed 0 means that no answer came.
        if (!answer || answer->status / 100 != 2) {
            std::printf("  raw upload refused (%d)\n", answer ? answer->status : 0);
            break;
        }
        // The entries go after the server has accepted them, and together in one transaction, so
        // the queue never holds part of an uploaded transaction.
        raw.execScript(QStringLiteral("BEGIN IMMEDIATE"));
        for (const syncdb::Row &r : rows)
            raw.exec(QStringLiteral("DELETE FROM ps_crud WHERE id = ?"), {r.value(QStringLiteral("id"))});
        raw.execScript(QStringLiteral("COMMIT"));
    }
    const double rawMs = double(t.elapsed());
    std::printf("  raw: the same requests and completions from a bare loop: %.0f ms = %.0f op/s (drain / raw time = %.2f)\n", rawMs,
                drainTransactions() * 10 * 1000.0 / rawMs, rawMs > 0 ? drainMs / rawMs : 0.0);
    const QString bare = QStringLiteral("upload drain, the same requests from a bare loop");
    const QString operations = QStringLiteral("%L1 operations").arg(drainTransactions() * 10);
    reportFigure({bare, operations, rawMs, std::nullopt, std::nullopt, {}, std::nullopt});
    reportFigure({QStringLiteral("upload drain in transactions of 10"), operations, drainMs, std::nullopt,
                  std::nullopt, bare, std::nullopt});
}

QCoro::Task<void> liveQuery(QTemporaryDir &work)
{
    syncdb::Database db;
    co_await db.open(work.filePath(QStringLiteral("live.db")), kKey, syncdb::kaveloSchema());
    co_await db.writeBatch([](syncdb::WriteScope &w) { w.executeMany(QStringLiteral("INSERT INTO units(id, name) VALUES (?, ?)"), unitRows(0, 1000, "v")); });
    Figures live;
    syncdb::WatchOptions options;
    // Without this the figure could include a throttling wait instead of the time taken to notice
    // the change, run the query again and deliver the rows.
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
    // The first emission is the initial result and not an answer to a write, so it has to arrive
    // before the updates begin.
    while (emissions == 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    for (int i = 0; i < 30; ++i) {
        const int before = emissions;
        const QVariantList args{QStringLiteral("live %1").arg(i)};
        // Changes one row to a name not used before, so each result differs from the last. The
        // table holds exactly the 1,000 rows of the limit, so the renamed row stays in the result
        // wherever it sorts.
        co_await db.execute(QStringLiteral("UPDATE units SET name = ? WHERE rowid = 1"), args);
        since.start(); // the commit has happened
        // A sleep of zero hands control back to the event loop, through which the result is
        // delivered; a plain loop would keep it from arriving.
        while (emissions == before)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        live.ms.push_back(lastDelay);
    }
    co_await db.close();
    std::printf("live query over 1,000 rows, commit to new result (30 runs): median %.2f ms, max %.2f ms\n", live.median(),
                live.max());
    reportFigure({QStringLiteral("live query, commit to new result"), QStringLiteral("1,000 rows, 30 runs"), live.median(), live.p95(),
                  std::nullopt, {}, std::nullopt});
}

// Runs the chosen sections one after another, so none disturbs another's timing. The arguments are
// taken by value because the coroutine keeps using them after it first suspends. All sections
// share the temporary directory and use different file names in it.
QCoro::Task<int> run(std::vector<int> products, QStringList sections)
{
    QTemporaryDir work;
    const auto wanted = [&sections](const char *name) { return sections.isEmpty() || sections.contains(QLatin1String(name)); };
    try {
        if (wanted("writes"))
            co_await writeFigures(work);
        if (wanted("drain"))
            co_await drainFigures(work);
        if (wanted("live"))
            co_await liveQuery(work);
        if (wanted("download"))
            for (int n : products)
                co_await firstDownload(n, work);
    } catch (const std::exception &e) {
        // An exception from one section ends the run: later sections are skipped and the exit code
        // is 1. Otherwise benchExitCode() decides.
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        co_return 1;
    }
    co_return benchExitCode();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the application object exists, so that paths derived from these variables lead
    // into the temporary directory and not into the user's own files.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QCoreApplication app(argc, argv);
    // The sizes and the sections, in that order; the options others take (--benchmark_…) are passed over.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        if (!QString::fromLocal8Bit(argv[i]).startsWith(QLatin1String("--")))
            args << QString::fromLocal8Bit(argv[i]);
    std::vector<int> products;
    // "1000,5000" gives two downloads. Text that is no number becomes 0 and is raised to 1, so a
    // mistyped size yields a tiny run.
    for (const QString &n : args.value(0, benchQuick() ? QStringLiteral("500") : QStringLiteral("5000")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        products.push_back(std::max(1, n.toInt()));
    // Sections are the second argument, so choosing them requires a size first, as in "5000
    // writes,live". Without the argument the list is empty, which run() takes to mean all
    // sections.
    const QStringList sections = args.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Stays 1 unless run() delivers a result, so leaving the event loop in any other way counts as
    // a failure.
    int code = 1;
    // Starts the work from inside the event loop. The sections rely on a running loop for their
    // timers and signals, and quit() has no effect on a loop that has not started.
    QTimer::singleShot(0, [&] {
        QCoro::connect(run(products, sections), &app, [&](int result) {
            code = result;
            app.quit();
        });
    });
    app.exec();
    std::fflush(stdout);
    return code;
}
