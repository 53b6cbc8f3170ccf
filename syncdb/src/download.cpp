#include "syncdb/database.h"
#include "syncdb/bucket_drops.h"
#include "syncdb/json_text.h"

#include "kept_tables.h"
#include "schema_ddl.h"
#include "stream_json.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>

#include <QHash>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace syncdb {

namespace {

using json = nlohmann::ordered_json;

// The write-checkpoint mark that holds a checkpoint of the account back: none when the mark was set
// by another account, whose write checkpoints the service numbers apart.
QVariant markOf(Connection &c, const QString &owner)
{
    return c.query(QStringLiteral("SELECT CASE WHEN target_owner IS ? THEN target_op END AS target_op FROM ks_local WHERE id = 1"),
                   {owner.isEmpty() ? QVariant() : QVariant(owner)})
        .first()
        .value(QStringLiteral("target_op"));
}

QVariant toVariant(const json &v)
{
    if (v.is_null())
        return QVariant();
    if (v.is_boolean())
        return QVariant(qlonglong(v.get<bool>() ? 1 : 0));
    if (v.is_number_integer())
        return QVariant(qlonglong(v.get<qint64>()));
    if (v.is_number_float())
        return QVariant(v.get<double>());
    if (v.is_string())
        return QVariant(QString::fromStdString(v.get<std::string>()));
    return QVariant(QString::fromStdString(v.dump()));
}

QString quoted(const char *name)
{
    QString n = QString::fromUtf8(name);
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString updateSql(const Table &t)
{
    QStringList sets;
    for (const Column &col : t.columns)
        sets << quoted(col.name) + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(quoted(t.name), sets.join(QLatin1Char(',')));
}

QString insertSql(const Table &t)
{
    QStringList cols{QStringLiteral("id")};
    QStringList marks{QStringLiteral("?")};
    for (const Column &col : t.columns) {
        cols << quoted(col.name);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT OR IGNORE INTO %1(%2) VALUES (%3)").arg(quoted(t.name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

json storedJson(const QVariant &text)
{
    return parseJson(text.toString().toUtf8()).value_or(json());
}

// Binds one JSON value as toVariant() and the connection's binding would (texts as their UTF-8,
// nested values as their JSON text). The text of a string is bound in place: the JSON outlives the step.
void bindJson(sqlite3_stmt *stmt, int idx, const json *v)
{
    if (!v || v->is_null())
        sqlite3_bind_null(stmt, idx);
    else if (v->is_boolean())
        sqlite3_bind_int64(stmt, idx, v->get<bool>() ? 1 : 0);
    else if (v->is_number_integer())
        sqlite3_bind_int64(stmt, idx, v->get<qint64>());
    else if (v->is_number_float())
        sqlite3_bind_double(stmt, idx, v->get<double>());
    else if (v->is_string()) {
        const std::string &text = v->get_ref<const std::string &>();
        sqlite3_bind_text(stmt, idx, text.data(), int(text.size()), SQLITE_STATIC);
    } else {
        const std::string text = v->dump();
        sqlite3_bind_text(stmt, idx, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
}

void bindText(sqlite3_stmt *stmt, int idx, const std::string &text)
{
    sqlite3_bind_text(stmt, idx, text.data(), int(text.size()), SQLITE_STATIC);
}

// Writes the server image of rows for one checkpoint, with statements prepared once and the JSON
// values bound straight to them. A table the checkpoint finds empty takes plain inserts (an id
// written a second time is updated); any other table is updated first and inserted where no row
// was there. No REPLACE, so SQLite keeps no statement journal per row.
class RowWriter {
public:
    void put(Connection &c, const Table &t, const std::string &id, const json &data)
    {
        State &s = tables_[t.name];
        if (s.update.isEmpty()) {
            s.update = updateSql(t).toUtf8();
            s.insert = insertSql(t).toUtf8();
            s.fresh = c.query(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoted(t.name))).isEmpty();
        }
        const bool object = data.is_object();
        const auto value = [&](const Column &col) -> const json * {
            if (!object)
                return nullptr;
            const auto it = data.find(col.name);
            return it == data.end() ? nullptr : &*it;
        };
        if (!s.fresh || s.ids.count(id)) {
            sqlite3_stmt *update = c.prepared(s.update);
            int i = 1;
            for (const Column &col : t.columns)
                bindJson(update, i++, value(col));
            bindText(update, i, id);
            c.step(update);
            if (c.changes() > 0)
                return;
        }
        sqlite3_stmt *insert = c.prepared(s.insert);
        bindText(insert, 1, id);
        int i = 2;
        for (const Column &col : t.columns)
            bindJson(insert, i++, value(col));
        c.step(insert);
        // OR IGNORE spares SQLite a statement journal per row (the tables' triggers would need one
        // for a statement that can abort); the row is known not to be there, so a row not written
        // is an error as the plain insert's would have been.
        if (c.changes() == 0)
            throw SqliteException(QStringLiteral("A row of %1 could not be written").arg(QString::fromUtf8(t.name)), 19);
        if (s.fresh)
            s.ids.insert(id);
    }
    void member(Connection &c, const std::string &type, const std::string &id, const std::string &bucket)
    {
        sqlite3_stmt *st = c.prepared(QByteArrayLiteral("INSERT OR IGNORE INTO ks_rows(row_type, row_id, bucket) VALUES (?, ?, ?)"));
        bindText(st, 1, type);
        bindText(st, 2, id);
        bindText(st, 3, bucket);
        c.step(st);
    }

private:
    struct State {
        QByteArray update;
        QByteArray insert;
        bool fresh = false;
        std::unordered_set<std::string> ids;
    };
    std::map<const char *, State> tables_;
};

void writeRow(Connection &c, const Table &t, const QString &id, const json &data)
{
    RowWriter().put(c, t, id.toStdString(), data);
}

// The tables of the schema by name, looked up once per operation.
class TableIndex {
public:
    explicit TableIndex(const Schema &schema)
    {
        for (const Table &t : schema)
            byName_.emplace(t.name, &t);
    }
    const Table *find(const std::string &name) const
    {
        const auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : it->second;
    }
    const Table *find(const QString &name) const { return find(name.toStdString()); }

private:
    std::unordered_map<std::string, const Table *> byName_;
};

} // namespace

QCoro::Task<void> Database::stageData(const nlohmann::ordered_json &dataArg)
{
    const auto data = std::make_shared<const json>(dataArg);
    co_await stageParsed(data);
}

QCoro::Task<qint64> Database::stageDataLine(const QByteArray &lineArg)
{
    // Parsed on the writer's thread: a line of a first download holds many operations.
    const QByteArray raw = lineArg;
    auto parsed = std::make_shared<json>();
    const std::function<void(Connection &)> parse = [raw, parsed](Connection &) {
        json line = parseStreamLine(raw);
        if (!line.is_discarded() && line.is_object() && line.contains("data"))
            *parsed = std::move(line["data"]);
    };
    co_await writeRaw(parse);
    if (!parsed->is_object())
        throw SqliteException(QStringLiteral("A data line of the sync stream could not be read"));
    const qint64 ops = parsed->contains("data") && (*parsed)["data"].is_array() ? qint64((*parsed)["data"].size()) : 0;
    std::shared_ptr<const json> data = parsed;
    co_await stageParsed(data);
    co_return ops;
}

QCoro::Task<void> Database::stageParsed(std::shared_ptr<const nlohmann::ordered_json> dataArg)
{
    const std::shared_ptr<const json> shared = dataArg;
    const std::function<void(Connection &)> work = [shared](Connection &c) {
        const json &data = *shared;
        const QString bucket = QString::fromStdString(data.value("bucket", std::string()));
        c.execScript(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            c.exec(QStringLiteral("INSERT OR IGNORE INTO ks_buckets(name) VALUES (?)"), {bucket});
            qint64 last = 0;
            quint32 sum = 0;
            qint64 count = 0;
            for (const json &op : data.value("data", json::array())) {
                const qint64 opId = QString::fromStdString(op.value("op_id", std::string("0"))).toLongLong();
                const QString kind = QString::fromStdString(op.value("op", std::string()));
                const quint32 checksum = op.contains("checksum") && op["checksum"].is_number()
                                             ? quint32(op["checksum"].get<qint64>() & 0xffffffffLL)
                                             : 0u;
                const QVariant type = op.contains("object_type") ? toVariant(op["object_type"]) : QVariant();
                const QVariant id = op.contains("object_id") ? toVariant(op["object_id"]) : QVariant();
                const QVariant body = op.contains("data") && !op["data"].is_null()
                                          ? QVariant(QString::fromStdString(op["data"].dump()))
                                          : QVariant();
                // The latest operation per bucket and row is kept.
                c.exec(QStringLiteral("INSERT OR REPLACE INTO ks_oplog(bucket, op_id, op, row_type, row_id, data, checksum) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {bucket, opId, kind, type, id, body, qint64(checksum)});
                last = std::max(last, opId);
                sum += checksum;
                ++count;
            }
            c.exec(QStringLiteral("UPDATE ks_buckets SET last_op_id = max(last_op_id, ?), "
                                  "checksum = (checksum + ?) % 4294967296, count = count + ? WHERE name = ?"),
                   {last, qint64(sum), count, bucket});
            c.execScript(QStringLiteral("COMMIT"));
        } catch (...) {
            c.execScript(QStringLiteral("ROLLBACK"));
            throw;
        }
    };
    co_await writeRaw(work);
}

namespace {

// The rows a checkpoint's operations reached: written by a PUT, or possibly left in no bucket
// (removed, cleared, or in a dropped bucket). Only the latter are checked for membership.
struct Touched {
    // Rows written are only needed against local changes kept for reset (none kept: not recorded).
    bool recordWritten = true;
    std::set<std::pair<QString, QString>> written;
    void write(const std::string &type, const std::string &id)
    {
        if (recordWritten)
            written.insert({QString::fromStdString(type), QString::fromStdString(id)});
    }
    std::set<std::pair<QString, QString>> dropped;
    bool contains(const QString &type, const QString &id) const
    {
        const std::pair<QString, QString> key{type, id};
        return written.count(key) || dropped.count(key);
    }
};

// Checks count and checksum of each bucket against what was received; a mismatching bucket
// starts again from nothing at the next connection. False on a mismatch (the caller rolls back
// what it applied, then resetBucket runs).
std::optional<QString> mismatchedBucket(Connection &c, const std::vector<CheckpointBucket> &buckets)
{
    for (const auto &b : buckets) {
        const Rows have = c.query(QStringLiteral("SELECT checksum, count FROM ks_buckets WHERE name = ?"), {b.bucket});
        const quint32 sum = have.isEmpty() ? 0u : quint32(have.first().value(QStringLiteral("checksum")).toLongLong());
        const qint64 count = have.isEmpty() ? 0 : have.first().value(QStringLiteral("count")).toLongLong();
        if (sum != b.checksum || count != b.count)
            return b.bucket;
    }
    return std::nullopt;
}

void resetBucket(Connection &c, const QString &bucket)
{
    c.exec(QStringLiteral("DELETE FROM ks_oplog WHERE bucket = ?"), {bucket});
    c.exec(QStringLiteral("DELETE FROM ks_buckets WHERE name = ?"), {bucket});
}

std::vector<CheckpointBucket> bucketsUpTo(const Checkpoint &checkpoint, std::optional<int> maxPriority)
{
    std::vector<CheckpointBucket> out;
    for (const auto &b : checkpoint.buckets)
        if (!maxPriority || b.priority <= *maxPriority)
            out.push_back(b);
    return out;
}

// ---- A dropped bucket's rows, in short transactions ----
// A bucket the service no longer streams (another pharmacy's, after a switch) leaves its rows behind
// at the apply that drops it: the apply only marks it under way (ks_dropping) and forgets its state.
// Its rows then go a few hundred at a time, each step its own short transaction that the counter's
// writes come between, with the kept tables' triggers taking every row's figures away as it goes, so
// that they equal a full scan of the rows at every commit; rows another bucket holds too stay. Once
// none are left, the steps delete what the kept tables still hold of the pharmacy (rows of noughts),
// a chunk at a time too, then the mark. A crash between two steps leaves the mark and the rows not yet gone, and
// the drop goes on at the next opening. A bucket streamed again before its drop ended has the rest
// of it done at once, in the transaction that brings its first rows back.

// The next kind of row the bucket holds: the kept tables' parents first (an order before its lines).
std::optional<QString> nextDroppedType(Connection &c, const QString &bucket)
{
    static const std::vector<std::string> parents = keptParents();
    for (const std::string &parent : parents)
        if (!c.query(QStringLiteral("SELECT 1 FROM ks_rows INDEXED BY ks_rows_bucket_type WHERE bucket = ? AND row_type = ? LIMIT 1"),
                     {bucket, QString::fromStdString(parent)})
                 .isEmpty())
            return QString::fromStdString(parent);
    const Rows next = c.query(QStringLiteral("SELECT row_type FROM ks_rows INDEXED BY ks_rows_bucket_type WHERE bucket = ? ORDER BY row_type LIMIT 1"),
                              {bucket});
    if (next.isEmpty())
        return std::nullopt;
    return next.first().value(QStringLiteral("row_type")).toString();
}

// Up to `rows` rows of that kind: those no other bucket holds deleted (their server images with
// them), their kind and pharmacies noted for the end, and their membership deleted. The rows it took.
int dropChunk(Connection &c, const TableIndex &tables, const QString &bucket, const QString &type, int rows)
{
    const QVariantList params{bucket, type, rows};
    // The first rows of the kind by the index, the same in each statement: none but the last changes
    // the membership.
    const QString ids = QStringLiteral("SELECT r.row_id FROM ks_rows r INDEXED BY ks_rows_bucket_type WHERE r.bucket = ?1 AND r.row_type = ?2 LIMIT ?3");
    const QString alone = QStringLiteral("NOT EXISTS (SELECT 1 FROM ks_rows o WHERE o.row_type = ?2 AND o.row_id = %1 AND o.bucket <> ?1)");
    if (const Table *t = tables.find(type); t && !t->localOnly) {
        // The end of the drop reads these for the kept tables the kind feeds: a kind that feeds none
        // (a user's notifications) has nothing to note.
        if (!keptFrom({t->name}).empty())
            c.exec(QStringLiteral("INSERT OR IGNORE INTO ks_dropping_organizations(bucket, row_type, organization_id) SELECT DISTINCT ?1, ?2, %3 "
                                  "FROM %1 WHERE id IN (%2)")
                       .arg(quoted(t->name), ids, t->hasColumn("organization_id") ? QStringLiteral("COALESCE(organization_id, '')") : QStringLiteral("''")),
                   params);
        c.exec(QStringLiteral("DELETE FROM %1 WHERE id IN (%2) AND %3").arg(quoted(t->name), ids, alone.arg(quoted(t->name) + QStringLiteral(".id"))),
               params);
        // Their server images: only rows written here since the last apply have one, of few kinds.
        if (!c.query(QStringLiteral("SELECT 1 FROM ks_updated_rows WHERE row_type = ? LIMIT 1"), {type}).isEmpty())
            c.exec(QStringLiteral("DELETE FROM ks_updated_rows WHERE row_type = ?2 AND row_id IN (%1) AND %2")
                       .arg(ids, alone.arg(QStringLiteral("ks_updated_rows.row_id"))),
                   params);
    }
    c.exec(QStringLiteral("DELETE FROM ks_rows WHERE rowid IN (SELECT rowid FROM ks_rows INDEXED BY ks_rows_bucket_type WHERE bucket = ?1 "
                          "AND row_type = ?2 LIMIT ?3)"),
           params);
    return c.changes();
}

// The end of a bucket's drop, in chunks too: up to `rows` rows of one kept table its rows fed, of one
// of its pharmacies none of whose source rows are left; once none are, the mark. True when it ended.
// (Not sized by time: finding a pharmacy's rows in a kept table not indexed by pharmacy costs as much
// for one row as for many.)
bool endDrop(Connection &c, const QString &bucket, int rows)
{
    std::set<std::string> held;
    for (const Row &r : c.query(QStringLiteral("SELECT DISTINCT row_type FROM ks_dropping_organizations WHERE bucket = ?"), {bucket}))
        held.insert(r.value(QStringLiteral("row_type")).toString().toStdString());
    const std::vector<std::string> kept = keptFrom(held);
    const Rows organizations =
        c.query(QStringLiteral("SELECT DISTINCT organization_id FROM ks_dropping_organizations WHERE bucket = ? AND organization_id <> ''"), {bucket});
    for (const Row &r : organizations)
        for (const std::string &table : kept)
            if (const KeptTable *k = keptTable(table); k && !k->gone.empty()) {
                c.exec(QString::fromStdString(k->gone), {r.value(QStringLiteral("organization_id")), rows});
                if (c.changes() > 0)
                    return false;
            }
    c.exec(QStringLiteral("DELETE FROM ks_dropping_organizations WHERE bucket = ?"), {bucket});
    c.exec(QStringLiteral("DELETE FROM ks_dropping WHERE name = ?"), {bucket});
    return true;
}

// Drops rows of the buckets under way inside the caller's transaction until `enough` says so (after
// each chunk) or none are left; false once none are.
bool dropSome(Connection &c, const Schema &schema, DropChunks &chunks, int rows, int keptRows, const std::function<bool()> &enough,
              std::optional<QString> only = {})
{
    const TableIndex tables(schema);
    for (;;) {
        const Rows pending = only ? c.query(QStringLiteral("SELECT name FROM ks_dropping WHERE name = ?"), {*only})
                                  : c.query(QStringLiteral("SELECT name FROM ks_dropping ORDER BY name LIMIT 1"));
        if (pending.isEmpty())
            return false;
        const QString bucket = pending.first().value(QStringLiteral("name")).toString();
        const std::optional<QString> type = nextDroppedType(c, bucket);
        if (!type) {
            endDrop(c, bucket, keptRows);
        } else {
            QElapsedTimer took;
            took.start();
            const int deleted = dropChunk(c, tables, bucket, *type, chunks.rowsOf(*type, rows));
            chunks.took(*type, deleted, took.nsecsElapsed());
        }
        if (enough())
            return !c.query(QStringLiteral("SELECT 1 FROM ks_dropping LIMIT 1")).isEmpty();
    }
}

// A step's commit does not wait for the disk to sync its log while this lives, every commit after it
// does again. A step lost to a power cut leaves its rows and the mark, and the drop goes on at the
// next opening; waiting for the sync held the write lock for as long as a loaded disk takes (tens
// to hundreds of ms a step), the counter's writes queued behind it. The next commit that syncs (a
// sale's) syncs the log the steps wrote before it.
class UnsyncedCommits {
public:
    explicit UnsyncedCommits(Connection &c) : c_(c) { c_.execScript(QStringLiteral("PRAGMA synchronous = NORMAL")); }
    ~UnsyncedCommits()
    {
        try {
            c_.execScript(QStringLiteral("PRAGMA synchronous = FULL"));
        } catch (...) {
        }
    }
    UnsyncedCommits(const UnsyncedCommits &) = delete;
    UnsyncedCommits &operator=(const UnsyncedCommits &) = delete;

private:
    Connection &c_;
};

// A bucket streamed again while its drop is under way: the rest of the drop, now, so that its new
// rows are not taken for the old.
void finishDropOf(Connection &c, const Schema &schema, const QString &bucket)
{
    if (c.query(QStringLiteral("SELECT 1 FROM ks_dropping WHERE name = ?"), {bucket}).isEmpty())
        return;
    DropChunks whole(false);
    dropSome(c, schema, whole, BucketDrops::kAtOnceRows, BucketDrops::kAtOnceRows, [] { return false; }, bucket);
}

// What every apply ends with, inside its transaction: bucket priorities, buckets no longer
// streamed marked to be dropped, rows left in no bucket deleted, local writes no operation
// rewrote returned to the server's state, and the time of the sync. True when a drop is under way.
bool finishApply(Connection &c, const Schema &schema, const Checkpoint &checkpoint, const std::vector<CheckpointBucket> &buckets,
                 std::optional<int> maxPriority, Touched &touched, int dropAtOnce)
{
    const TableIndex tables(schema);
    for (const auto &b : buckets)
        c.exec(QStringLiteral("UPDATE ks_buckets SET priority = ? WHERE name = ?"), {b.priority, b.bucket});
    if (!maxPriority) {
        QSet<QString> listed;
        for (const auto &b : checkpoint.buckets)
            listed.insert(b.bucket);
        for (const Row &r : c.query(QStringLiteral("SELECT name FROM ks_buckets"))) {
            const QString name = r.value(QStringLiteral("name")).toString();
            if (listed.contains(name))
                continue;
            // Its rows changed here are not brought back to the server's state below: read from the
            // rows changed (a few), not from the bucket's (a pharmacy's hundreds of thousands).
            for (const Row &m : c.query(QStringLiteral("SELECT r.row_type, r.row_id FROM ks_updated_rows u CROSS JOIN ks_rows r ON "
                                                       "r.row_type = u.row_type AND r.row_id = u.row_id WHERE r.bucket = ?"),
                                        {name}))
                touched.dropped.insert({m.value(QStringLiteral("row_type")).toString(), m.value(QStringLiteral("row_id")).toString()});
            c.exec(QStringLiteral("INSERT OR IGNORE INTO ks_dropping(name) VALUES (?)"), {name});
            resetBucket(c, name);
            // A bucket of a few rows (a user's notifications) goes at once.
            if (c.query(QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT 1 FROM ks_rows INDEXED BY ks_rows_bucket_type WHERE bucket = ? LIMIT ?)"),
                        {name, dropAtOnce + 1})
                    .first()
                    .value(QStringLiteral("n"))
                    .toInt() <= dropAtOnce)
                finishDropOf(c, schema, name);
        }
    }
    // The rows the checkpoint's operations removed that no bucket holds any more, one by one.
    for (const auto &[type, id] : touched.dropped) {
        const Table *t = tables.find(type);
        if (!t || t->localOnly)
            continue;
        if (c.query(QStringLiteral("SELECT 1 FROM ks_rows WHERE row_type = ? AND row_id = ? LIMIT 1"), {type, id}).isEmpty())
            c.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(quoted(t->name)), {id});
    }
    for (const Row &r : c.query(QStringLiteral("SELECT row_type, row_id, data FROM ks_updated_rows"))) {
        const QString type = r.value(QStringLiteral("row_type")).toString();
        const QString id = r.value(QStringLiteral("row_id")).toString();
        const Table *t = tables.find(type);
        if (!t || touched.contains(type, id))
            continue;
        if (r.value(QStringLiteral("data")).isNull())
            c.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(quoted(t->name)), {id});
        else
            writeRow(c, *t, id, storedJson(r.value(QStringLiteral("data"))));
    }
    c.exec(QStringLiteral("DELETE FROM ks_updated_rows"));
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    c.exec(QStringLiteral("INSERT OR REPLACE INTO ks_sync_state(priority, last_synced_at) VALUES (?, ?)"),
           {maxPriority.value_or(2147483647), now});
    return !c.query(QStringLiteral("SELECT 1 FROM ks_dropping LIMIT 1")).isEmpty();
}

// The abortDownload calls of each database so far. A data line compares the count before and after
// it opens the download transaction: an abort meanwhile (the stream's client gone, the database
// closing) applies to that transaction too.
quint64 &abortCount(const Database *db)
{
    static std::unordered_map<const Database *, quint64> counts;
    return counts[db];
}
std::mutex abortCountMutex;

quint64 abortsSoFar(const Database *db)
{
    std::lock_guard lock(abortCountMutex);
    return abortCount(db);
}

void rollbackQuietly(Connection &c)
{
    try {
        c.execScript(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
    c.setCapture(true);
    c.dropChangedTables();
}

} // namespace

QCoro::Task<ApplyResult> Database::applyCheckpoint(const Checkpoint &checkpointArg, std::optional<int> maxPriority)
{
    const Checkpoint checkpoint = checkpointArg;
    const Schema schema = schema_;
    auto result = std::make_shared<ApplyResult>(ApplyResult::Applied);
    const QString owner = markOwner_;
    auto dropping = std::make_shared<bool>(false);
    const int dropAtOnce = BucketDrops::of(*this).atOnceRows();
    const std::function<void(Connection &)> work = [checkpoint, maxPriority, schema, result, owner, dropping, dropAtOnce](Connection &c) {
        const std::vector<CheckpointBucket> buckets = bucketsUpTo(checkpoint, maxPriority);
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            if (c.query(QStringLiteral("SELECT count(*) AS n FROM ps_crud")).first().value(QStringLiteral("n")).toLongLong() > 0) {
                rollbackQuietly(c);
                *result = ApplyResult::Held;
                return;
            }
            // Held until the checkpoint covers the write checkpoint of the last upload, so that
            // uploaded changes never flicker back to the older server state.
            const QVariant target = markOf(c, owner);
            // Write checkpoints are numbered per user, apart from op ids: a checkpoint that carries
            // none (the user's first is not yet at or below it) covers no mark.
            const qint64 covered = checkpoint.writeCheckpoint.value_or(-1);
            if (!target.isNull() && covered < target.toLongLong()) {
                rollbackQuietly(c);
                *result = ApplyResult::Held;
                return;
            }
            if (const auto bad = mismatchedBucket(c, buckets)) {
                resetBucket(c, *bad);
                c.execScript(QStringLiteral("COMMIT"));
                c.setCapture(true);
                c.dropChangedTables();
                *result = ApplyResult::ChecksumFailed;
                return;
            }
            Touched touched;
            touched.recordWritten = !c.query(QStringLiteral("SELECT 1 FROM ks_updated_rows LIMIT 1")).isEmpty();
            RowWriter writer;
            const TableIndex tables(schema);
            for (const auto &b : buckets) {
                finishDropOf(c, schema, b.bucket);
                const Rows ops = c.query(QStringLiteral("SELECT op, row_type, row_id, data FROM ks_oplog WHERE bucket = ? ORDER BY op_id"),
                                         {b.bucket});
                for (const Row &op : ops) {
                    const QString kind = op.value(QStringLiteral("op")).toString();
                    const QString type = op.value(QStringLiteral("row_type")).toString();
                    const QString id = op.value(QStringLiteral("row_id")).toString();
                    if (kind == QLatin1String("CLEAR")) {
                        for (const Row &r : c.query(QStringLiteral("SELECT row_type, row_id FROM ks_rows WHERE bucket = ?"), {b.bucket}))
                            touched.dropped.insert({r.value(QStringLiteral("row_type")).toString(), r.value(QStringLiteral("row_id")).toString()});
                        c.exec(QStringLiteral("DELETE FROM ks_rows WHERE bucket = ?"), {b.bucket});
                        continue;
                    }
                    if (kind != QLatin1String("PUT") && kind != QLatin1String("REMOVE"))
                        continue;
                    const Table *t = tables.find(type);
                    if (kind == QLatin1String("PUT")) {
                        const std::string typeText = type.toStdString();
                        const std::string idText = id.toStdString();
                        touched.write(typeText, idText);
                        writer.member(c, typeText, idText, b.bucket.toStdString());
                        if (t && !t->localOnly)
                            writer.put(c, *t, idText, storedJson(op.value(QStringLiteral("data"))));
                    } else {
                        touched.dropped.insert({type, id});
                        c.exec(QStringLiteral("DELETE FROM ks_rows WHERE row_type = ? AND row_id = ? AND bucket = ?"),
                               {type, id, b.bucket});
                    }
                }
                c.exec(QStringLiteral("DELETE FROM ks_oplog WHERE bucket = ?"), {b.bucket});
            }
            *dropping = finishApply(c, schema, checkpoint, buckets, maxPriority, touched, dropAtOnce);
            c.execScript(QStringLiteral("COMMIT"));
        } catch (...) {
            rollbackQuietly(c);
            throw;
        }
        c.setCapture(true);
    };
    co_await writeRaw(work);
    if (*result == ApplyResult::Applied)
        noteApplied(maxPriority);
    if (*dropping)
        BucketDrops::of(*this).start();
    co_return *result;
}

void Database::noteApplied(std::optional<int> maxPriority)
{
    SyncStatus s = status_;
    if (maxPriority) {
        s.priorities[*maxPriority].hasSynced = true;
        s.priorities[*maxPriority].lastSyncedAt = QDateTime::currentDateTimeUtc();
    } else {
        s.hasSynced = true;
        s.lastSyncedAt = QDateTime::currentDateTimeUtc();
    }
    setStatus(s);
}

// ---- Downloads applied as they arrive ----
// While the upload queue is empty and nothing is staged, the data lines of a checkpoint are
// written straight into their tables inside one write transaction (capture off) that stays open
// until the checkpoint's completion line: counts and checksums are checked before COMMIT, a
// mismatch rolls everything back. A dropped stream or a killed process leaves the last applied
// checkpoint, and the next stream resumes after it. The write lock is held meanwhile, so local
// writes wait for the checkpoint.

struct Database::DirectDownload {
    Touched touched;
    QSet<QString> buckets;
    RowWriter writer;
    void clear()
    {
        touched = Touched();
        writer = RowWriter();
    }
};

namespace {

// Applies one {"data":…} line inside the open transaction; returns the number of operations.
// The text form of an id or a table name, as toVariant(v).toString() gives it.
std::string textOf(const json &v)
{
    if (v.is_string())
        return v.get<std::string>();
    return toVariant(v).toString().toStdString();
}

qint64 applyLine(Connection &c, const Schema &schema, Touched &touched, QSet<QString> &buckets, RowWriter &writer,
                 const QByteArray &raw, QFuture<ParsedLine> parsed)
{
    const TableIndex tables(schema);
    // Parsed ahead while the line before was written, or here.
    // Taken out of the future, so that the parsed line is freed here and not on the UI thread.
    ParsedLine ahead = parsed.isValid() ? parsed.takeResult() : nullptr;
    const json own = ahead ? json() : parseStreamLine(raw);
    const json &line = ahead ? *ahead : own;
    if (line.is_discarded() || !line.is_object() || !line.contains("data") || !line["data"].is_object())
        throw SqliteException(QStringLiteral("A data line of the sync stream could not be read"));
    const json &data = line.at("data");
    const std::string bucketText = data.value("bucket", std::string());
    const QString bucket = QString::fromStdString(bucketText);
    if (!buckets.contains(bucket))
        finishDropOf(c, schema, bucket);
    buckets.insert(bucket);
    c.exec(QStringLiteral("INSERT OR IGNORE INTO ks_buckets(name) VALUES (?)"), {bucket});
    qint64 last = 0;
    quint32 sum = 0;
    qint64 count = 0;
    static const json kNoOps = json::array();
    const auto opsIt = data.find("data");
    const json &ops = opsIt != data.end() && opsIt->is_array() ? *opsIt : kNoOps;
    for (const json &op : ops) {
        ++count;
        const auto opId = op.find("op_id");
        if (opId != op.end())
            last = std::max(last, opId->is_string() ? QByteArray::fromStdString(opId->get<std::string>()).toLongLong()
                                                    : opId->is_number() ? opId->get<qint64>() : 0);
        const auto checksum = op.find("checksum");
        if (checksum != op.end() && checksum->is_number())
            sum += quint32(checksum->get<qint64>() & 0xffffffffLL);
        const auto kindIt = op.find("op");
        const std::string kind = kindIt != op.end() && kindIt->is_string() ? kindIt->get<std::string>() : std::string();
        const auto typeIt = op.find("object_type");
        const auto idIt = op.find("object_id");
        const std::string type = typeIt != op.end() ? textOf(*typeIt) : std::string();
        const std::string id = idIt != op.end() ? textOf(*idIt) : std::string();
        if (kind == "PUT") {
            touched.write(type, id);
            writer.member(c, type, id, bucketText);
            const Table *t = tables.find(type);
            if (!t || t->localOnly)
                continue;
            const auto body = op.find("data");
            if (body != op.end() && body->is_string())
                writer.put(c, *t, id, parseJson(body->get<std::string>()).value_or(json()));
            else
                writer.put(c, *t, id, body != op.end() ? *body : json());
        } else if (kind == "REMOVE") {
            const QString typeName = QString::fromStdString(type);
            const QString rowId = QString::fromStdString(id);
            touched.dropped.insert({typeName, rowId});
            c.exec(QStringLiteral("DELETE FROM ks_rows WHERE row_type = ? AND row_id = ? AND bucket = ?"), {typeName, rowId, bucket});
        } else if (kind == "CLEAR") {
            for (const Row &r : c.query(QStringLiteral("SELECT row_type, row_id FROM ks_rows WHERE bucket = ?"), {bucket}))
                touched.dropped.insert({r.value(QStringLiteral("row_type")).toString(), r.value(QStringLiteral("row_id")).toString()});
            c.exec(QStringLiteral("DELETE FROM ks_rows WHERE bucket = ?"), {bucket});
        }
    }
    c.exec(QStringLiteral("UPDATE ks_buckets SET last_op_id = max(last_op_id, ?), "
                          "checksum = (checksum + ?) % 4294967296, count = count + ? WHERE name = ?"),
           {last, qint64(sum), count, bucket});
    return count;
}

} // namespace

QCoro::Task<qint64> Database::downloadDataLine(const QByteArray &lineArg, std::optional<qint64> covered,
                                              QFuture<ParsedLine> parsedArg)
{
    const QByteArray raw = lineArg;
    const QFuture<ParsedLine> parsed = parsedArg;
    // An abort while the transaction is being opened applies to it too: otherwise it would stay
    // open, holding the write lock, with nobody left to complete or roll it back.
    const quint64 abortsBefore = abortsSoFar(this);
    if (!direct_ && covered) {
        ensureOpen();
        co_await writeLock_.lock();
        if (!open_) {
            writeLock_.unlock();
            ensureOpen();
        }
        if (abortsSoFar(this) != abortsBefore) {
            writeLock_.unlock();
            throw SqliteException(QStringLiteral("The download was aborted"));
        }
        const qint64 upTo = *covered;
        auto direct = std::make_shared<bool>(false);
        auto localChanges = std::make_shared<bool>(true);
        const QString owner = markOwner_;
        const std::function<void(Connection &)> begin = [upTo, direct, localChanges, owner](Connection &c) {
            c.execScript(QStringLiteral("BEGIN IMMEDIATE"));
            bool held = true;
            try {
                const bool queued = !c.query(QStringLiteral("SELECT 1 FROM ps_crud LIMIT 1")).isEmpty();
                const bool staged = !c.query(QStringLiteral("SELECT 1 FROM ks_oplog LIMIT 1")).isEmpty();
                const QVariant target = markOf(c, owner);
                held = queued || staged || (!target.isNull() && upTo < target.toLongLong());
                *localChanges = !c.query(QStringLiteral("SELECT 1 FROM ks_updated_rows LIMIT 1")).isEmpty();
            } catch (...) {
                rollbackQuietly(c);
                throw;
            }
            if (held) {
                rollbackQuietly(c);
                return;
            }
            c.setCapture(false);
            c.dropChangedTables();
            *direct = true;
        };
        std::exception_ptr failure;
        try {
            co_await writerHop(begin);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            writeLock_.unlock();
            std::rethrow_exception(failure);
        }
        if (*direct && abortsSoFar(this) != abortsBefore) {
            const std::function<void(Connection &)> rollback = [](Connection &c) { rollbackQuietly(c); };
            try {
                co_await writerHop(rollback);
            } catch (...) {
            }
            writeLock_.unlock();
            throw SqliteException(QStringLiteral("The download was aborted"));
        }
        if (*direct) {
            direct_ = std::make_shared<DirectDownload>();
            direct_->touched.recordWritten = *localChanges;
        } else {
            writeLock_.unlock();
        }
    }
    if (!direct_) {
        const qint64 staged = co_await stageDataLine(raw);
        co_return staged;
    }
    const std::shared_ptr<DirectDownload> state = direct_;
    const Schema *schema = &schema_;
    auto ops = std::make_shared<qint64>(0);
    const std::function<void(Connection &)> apply = [state, schema, raw, ops, parsed](Connection &c) {
        *ops = applyLine(c, *schema, state->touched, state->buckets, state->writer, raw, parsed);
    };
    std::exception_ptr failure;
    try {
        co_await writerHop(apply);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await abortDownload();
        std::rethrow_exception(failure);
    }
    co_return *ops;
}

QCoro::Task<ApplyResult> Database::completeCheckpoint(const Checkpoint &checkpointArg, std::optional<int> maxPriority)
{
    const Checkpoint checkpoint = checkpointArg;
    if (!direct_) {
        const ApplyResult staged = co_await applyCheckpoint(checkpoint, maxPriority);
        co_return staged;
    }
    const std::shared_ptr<DirectDownload> state = direct_;
    if (maxPriority) {
        // A partial checkpoint commits only when every bucket written so far is within it.
        for (const auto &b : checkpoint.buckets)
            if (b.priority > *maxPriority && state->buckets.contains(b.bucket))
                co_return ApplyResult::Held;
    }
    const Schema *schema = &schema_;
    auto done = std::make_shared<std::pair<ApplyResult, QSet<QString>>>(ApplyResult::Applied, QSet<QString>());
    auto underWay = std::make_shared<bool>(false);
    const int dropAtOnce = BucketDrops::of(*this).atOnceRows();
    const std::function<void(Connection &)> finish = [state, schema, checkpoint, maxPriority, done, underWay, dropAtOnce](Connection &c) {
        bool &dropping = *underWay;
        // What the checkpoint kept of its rows is freed here, however it ends, not on the UI thread.
        struct ClearAfter {
            DirectDownload &state;
            ~ClearAfter() { state.clear(); }
        } clearAfter{*state};
        const std::vector<CheckpointBucket> buckets = bucketsUpTo(checkpoint, maxPriority);
        try {
            if (const auto bad = mismatchedBucket(c, buckets)) {
                rollbackQuietly(c);
                c.execScript(QStringLiteral("BEGIN IMMEDIATE"));
                resetBucket(c, *bad);
                c.execScript(QStringLiteral("COMMIT"));
                c.dropChangedTables();
                done->first = ApplyResult::ChecksumFailed;
                return;
            }
            dropping = finishApply(c, *schema, checkpoint, buckets, maxPriority, state->touched, dropAtOnce);
            c.execScript(QStringLiteral("COMMIT"));
        } catch (...) {
            rollbackQuietly(c);
            throw;
        }
        c.setCapture(true);
        done->second = c.takeChangedTables();
    };
    std::exception_ptr failure;
    try {
        co_await writerHop(finish);
    } catch (...) {
        failure = std::current_exception();
    }
    direct_.reset();
    writeLock_.unlock();
    if (failure)
        std::rethrow_exception(failure);
    for (const char *internal : {"ks_tx_counter", "ks_updated_rows", "ks_buckets", "ks_rows", "ks_sync_state", "ks_oplog", "ks_dropping"})
        done->second.remove(QString::fromLatin1(internal));
    if (!done->second.isEmpty())
        emit tablesChanged(done->second);
    if (done->first == ApplyResult::Applied)
        noteApplied(maxPriority);
    if (*underWay)
        BucketDrops::of(*this).start();
    co_return done->first;
}

int DropChunks::rowsOf(const QString &kind, int most) const
{
    const auto it = msPerRow_.constFind(kind);
    if (!timed_ || most <= 1)
        return std::max(most, 1);
    if (it == msPerRow_.constEnd())
        return std::min(kFirstRows, most);
    return int(std::clamp(kChunkMs / it.value(), 1.0, double(most)));
}

void DropChunks::took(const QString &kind, int rows, qint64 nsecs)
{
    if (timed_ && rows > 0)
        msPerRow_.insert(kind, std::max(double(nsecs) / 1e6 / rows, 1e-4));
}

BucketDrops::BucketDrops(Database &db) : QObject(&db), db_(db) {}

BucketDrops &BucketDrops::of(Database &db)
{
    if (auto *drops = db.findChild<BucketDrops *>(QString(), Qt::FindDirectChildrenOnly))
        return *drops;
    return *new BucketDrops(db);
}

void BucketDrops::start()
{
    if (!inBackground_ || running_ || !db_.isOpen())
        return;
    running_ = true;
    // Left to run on its own; each step takes the write lock like any write, so the counter's
    // writes queued meanwhile go between two steps.
    [](BucketDrops *drops) -> QCoro::Task<void> {
        try {
            while (drops->db_.isOpen() && drops->inBackground_) {
                auto next = drops->step();
                const bool more = co_await next;
                if (!more)
                    break;
            }
        } catch (const std::exception &e) {
            // Closed meanwhile, or a failure: the next apply or opening goes on with it.
            if (drops->db_.isOpen())
                qWarning("A dropped bucket's rows could not all be deleted yet: %s", e.what());
        }
        drops->running_ = false;
    }(this);
}

QCoro::Task<bool> BucketDrops::step()
{
    const Schema schema = db_.schema();
    auto outcome = std::make_shared<std::pair<bool, qint64>>(false, 0);
    auto changed = std::make_shared<QSet<QString>>();
    const int stepMs = stepMs_;
    const int keptRows = keptRows_;
    const std::shared_ptr<DropChunks> chunks = chunks_;
    const std::function<void(Connection &)> work = [schema, outcome, changed, stepMs, keptRows, chunks](Connection &c) {
        QElapsedTimer held;
        held.start();
        const UnsyncedCommits unsynced(c);
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            outcome->first = dropSome(c, schema, *chunks, BucketDrops::kChunkRows, keptRows, [&held, stepMs] { return held.elapsed() >= stepMs; });
            c.execScript(QStringLiteral("COMMIT"));
        } catch (...) {
            rollbackQuietly(c);
            throw;
        }
        c.setCapture(true);
        outcome->second = held.nsecsElapsed();
        // Told once the drop ends, not at every step.
        *changed = c.takeChangedTables();
    };
    co_await db_.writeRaw(work);
    changed_.unite(*changed);
    emit stepped(double(outcome->second) / 1e6, outcome->first);
    if (!outcome->first && !changed_.isEmpty()) {
        QSet<QString> tables = std::exchange(changed_, {});
        for (const char *internal : {"ks_tx_counter", "ks_updated_rows", "ks_rows", "ks_dropping", "ks_dropping_organizations"})
            tables.remove(QString::fromLatin1(internal));
        if (!tables.isEmpty())
            emit db_.tablesChanged(tables);
    }
    co_return outcome->first;
}

QCoro::Task<void> Database::abortDownload()
{
    {
        std::lock_guard lock(abortCountMutex);
        ++abortCount(this);
    }
    if (!direct_)
        co_return;
    const std::shared_ptr<DirectDownload> state = std::exchange(direct_, nullptr);
    const std::function<void(Connection &)> rollback = [state](Connection &c) {
        rollbackQuietly(c);
        state->clear();
    };
    try {
        co_await writerHop(rollback);
    } catch (...) {
    }
    writeLock_.unlock();
}

} // namespace syncdb
