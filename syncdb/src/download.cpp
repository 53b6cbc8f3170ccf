#include "syncdb/database.h"
#include "syncdb/json_text.h"

#include <QDateTime>
#include <QSet>

#include <set>
#include <utility>

namespace syncdb {

namespace {

using json = nlohmann::ordered_json;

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

// Writes the server image of a row: the declared columns from the JSON object, others ignored.
void writeRow(Connection &c, const Table &t, const QString &id, const json &data)
{
    QStringList cols{QStringLiteral("id")};
    QStringList marks{QStringLiteral("?")};
    QVariantList values{id};
    for (const Column &col : t.columns) {
        cols << quoted(col.name);
        marks << QStringLiteral("?");
        values << (data.is_object() && data.contains(col.name) ? toVariant(data[col.name]) : QVariant());
    }
    c.exec(QStringLiteral("INSERT OR REPLACE INTO %1(%2) VALUES (%3)")
               .arg(quoted(t.name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
           values);
}

json storedJson(const QVariant &text)
{
    return parseJson(text.toString().toUtf8()).value_or(json());
}

const Table *findIn(const Schema &schema, const QString &name)
{
    for (const Table &t : schema)
        if (name == QLatin1String(t.name))
            return &t;
    return nullptr;
}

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
        std::optional<json> line = parseJson(raw);
        if (line && line->is_object() && line->contains("data"))
            *parsed = std::move((*line)["data"]);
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

QCoro::Task<ApplyResult> Database::applyCheckpoint(const Checkpoint &checkpointArg, std::optional<int> maxPriority)
{
    const Checkpoint checkpoint = checkpointArg;
    const Schema schema = schema_;
    auto result = std::make_shared<ApplyResult>(ApplyResult::Applied);
    const std::function<void(Connection &)> work = [checkpoint, maxPriority, schema, result](Connection &c) {
        std::vector<CheckpointBucket> buckets;
        for (const auto &b : checkpoint.buckets)
            if (!maxPriority || b.priority <= *maxPriority)
                buckets.push_back(b);
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            if (c.query(QStringLiteral("SELECT count(*) AS n FROM ps_crud")).first().value(QStringLiteral("n")).toLongLong() > 0) {
                c.execScript(QStringLiteral("ROLLBACK"));
                c.setCapture(true);
                *result = ApplyResult::Held;
                return;
            }
            // Held until the checkpoint covers the write checkpoint of the last upload, so that
            // uploaded changes never flicker back to the older server state.
            const QVariant target = c.query(QStringLiteral("SELECT target_op FROM ks_local WHERE id = 1")).first().value(QStringLiteral("target_op"));
            const qint64 covered = checkpoint.writeCheckpoint.value_or(checkpoint.lastOpId);
            if (!target.isNull() && covered < target.toLongLong()) {
                c.execScript(QStringLiteral("ROLLBACK"));
                c.setCapture(true);
                *result = ApplyResult::Held;
                return;
            }
            for (const auto &b : buckets) {
                const Rows have = c.query(QStringLiteral("SELECT checksum, count FROM ks_buckets WHERE name = ?"), {b.bucket});
                const quint32 sum = have.isEmpty() ? 0u : quint32(have.first().value(QStringLiteral("checksum")).toLongLong());
                const qint64 count = have.isEmpty() ? 0 : have.first().value(QStringLiteral("count")).toLongLong();
                if (sum != b.checksum || count != b.count) {
                    // The bucket starts again from nothing at the next connection.
                    c.exec(QStringLiteral("DELETE FROM ks_oplog WHERE bucket = ?"), {b.bucket});
                    c.exec(QStringLiteral("DELETE FROM ks_buckets WHERE name = ?"), {b.bucket});
                    c.execScript(QStringLiteral("COMMIT"));
                    c.setCapture(true);
                    c.dropChangedTables();
                    *result = ApplyResult::ChecksumFailed;
                    return;
                }
                c.exec(QStringLiteral("UPDATE ks_buckets SET priority = ? WHERE name = ?"), {b.priority, b.bucket});
            }
            std::set<std::pair<QString, QString>> touched;
            if (!maxPriority) {
                // Buckets the service no longer streams (another pharmacy's, after a switch) go
                // with their rows; rows still held by another bucket stay.
                QSet<QString> listed;
                for (const auto &b : checkpoint.buckets)
                    listed.insert(b.bucket);
                for (const Row &r : c.query(QStringLiteral("SELECT name FROM ks_buckets"))) {
                    const QString name = r.value(QStringLiteral("name")).toString();
                    if (listed.contains(name))
                        continue;
                    for (const Row &m : c.query(QStringLiteral("SELECT row_type, row_id FROM ks_rows WHERE bucket = ?"), {name}))
                        touched.insert({m.value(QStringLiteral("row_type")).toString(), m.value(QStringLiteral("row_id")).toString()});
                    c.exec(QStringLiteral("DELETE FROM ks_rows WHERE bucket = ?"), {name});
                    c.exec(QStringLiteral("DELETE FROM ks_oplog WHERE bucket = ?"), {name});
                    c.exec(QStringLiteral("DELETE FROM ks_buckets WHERE name = ?"), {name});
                }
            }
            for (const auto &b : buckets) {
                const Rows ops = c.query(QStringLiteral("SELECT op, row_type, row_id, data FROM ks_oplog WHERE bucket = ? ORDER BY op_id"),
                                         {b.bucket});
                for (const Row &op : ops) {
                    const QString kind = op.value(QStringLiteral("op")).toString();
                    const QString type = op.value(QStringLiteral("row_type")).toString();
                    const QString id = op.value(QStringLiteral("row_id")).toString();
                    if (kind == QLatin1String("CLEAR")) {
                        for (const Row &r : c.query(QStringLiteral("SELECT row_type, row_id FROM ks_rows WHERE bucket = ?"), {b.bucket}))
                            touched.insert({r.value(QStringLiteral("row_type")).toString(), r.value(QStringLiteral("row_id")).toString()});
                        c.exec(QStringLiteral("DELETE FROM ks_rows WHERE bucket = ?"), {b.bucket});
                        continue;
                    }
                    if (kind != QLatin1String("PUT") && kind != QLatin1String("REMOVE"))
                        continue;
                    touched.insert({type, id});
                    const Table *t = findIn(schema, type);
                    if (kind == QLatin1String("PUT")) {
                        c.exec(QStringLiteral("INSERT OR IGNORE INTO ks_rows(row_type, row_id, bucket) VALUES (?, ?, ?)"),
                               {type, id, b.bucket});
                        if (t && !t->localOnly)
                            writeRow(c, *t, id, storedJson(op.value(QStringLiteral("data"))));
                    } else {
                        c.exec(QStringLiteral("DELETE FROM ks_rows WHERE row_type = ? AND row_id = ? AND bucket = ?"),
                               {type, id, b.bucket});
                    }
                }
                c.exec(QStringLiteral("DELETE FROM ks_oplog WHERE bucket = ?"), {b.bucket});
            }
            // Rows left in no bucket go.
            for (const auto &[type, id] : touched) {
                const Table *t = findIn(schema, type);
                if (!t || t->localOnly)
                    continue;
                if (c.query(QStringLiteral("SELECT 1 FROM ks_rows WHERE row_type = ? AND row_id = ? LIMIT 1"), {type, id}).isEmpty())
                    c.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(quoted(t->name)), {id});
            }
            // Rows written locally that no operation rewrote return to the server's state.
            for (const Row &r : c.query(QStringLiteral("SELECT row_type, row_id, data FROM ks_updated_rows"))) {
                const QString type = r.value(QStringLiteral("row_type")).toString();
                const QString id = r.value(QStringLiteral("row_id")).toString();
                const Table *t = findIn(schema, type);
                if (!t || touched.count({type, id}))
                    continue;
                if (r.value(QStringLiteral("data")).isNull())
                    c.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(quoted(t->name)), {id});
                else
                    writeRow(c, *t, id, storedJson(r.value(QStringLiteral("data"))));
            }
            c.exec(QStringLiteral("DELETE FROM ks_updated_rows"));
            const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
            const int priority = maxPriority.value_or(2147483647);
            c.exec(QStringLiteral("INSERT OR REPLACE INTO ks_sync_state(priority, last_synced_at) VALUES (?, ?)"), {priority, now});
            c.execScript(QStringLiteral("COMMIT"));
        } catch (...) {
            try {
                c.execScript(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
            c.setCapture(true);
            c.dropChangedTables();
            throw;
        }
        c.setCapture(true);
    };
    co_await writeRaw(work);
    if (*result == ApplyResult::Applied) {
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
    co_return *result;
}

} // namespace syncdb
