/*
 * Reads the local upload queue from ps_crud, as parsed entries or as counts of operations, changes
 * and sales. Watched and refetched rows pass through summarize() into the shared summaryNotifier()
 * and then out as the stream's signals; refreshSummary() fills the same notifier without a stream.
 * Both summarize() overloads feed one tally, so the queue and a rescue dump are counted by the
 * same rule. Standard exceptions from the database reads are reported here and do not reach the
 * caller.
 */
#include "services/upload/pending_uploads_service.h"

#include "services/sync/pending_sync_dump.h"
#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"

#include <QJsonDocument>
#include <QSet>
#include <QTimer>

#include <cmath>
#include <syncdb/database.h>

using namespace Qt::StringLiterals;

// Yields nothing for a row without a numeric id or a JSON object in "data". Keys missing from that
// object only leave their fields empty, so the entry is still returned.
std::optional<PendingUpload> PendingUpload::fromPsCrudRow(const QVariantMap &row)
{
    try {
        bool ok = false;
        const QVariant idValue = row.value(QStringLiteral("id"));
        const qint64 id = idValue.toLongLong(&ok);
        // toLongLong() would also accept the text "12", so the type is tested as well: an id
        // stored as text is refused.
        if (!ok || idValue.typeId() == QMetaType::QString)
            return std::nullopt;
        const QString text = row.value(QStringLiteral("data")).toString();
        if (text.isEmpty())
            return std::nullopt;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return std::nullopt;
        const QJsonObject payload = doc.object();
        PendingUpload u;
        u.id = id;
        u.op = payload.value(QStringLiteral("op")).toString().toUpper();
        u.table = payload.value(QStringLiteral("type")).toString();
        u.rowId = payload.value(QStringLiteral("id")).toString();
        u.data = payload.value(QStringLiteral("data")).toObject();
        const QString created = u.data.value(QStringLiteral("created_at")).toString();
        if (!created.isEmpty()) {
            // A creation time that does not parse leaves createdAt unset and keeps the entry.
            const QDateTime at = QDateTime::fromString(created, Qt::ISODateWithMs);
            if (at.isValid())
                u.createdAt = at;
        }
        return u;
    } catch (...) {
        return std::nullopt;
    }
}

// Fractions are cut toward zero (3.9 gives 3, -3.9 gives -3). Other types go through their text: "
// 7 " gives 7, while "7.5", an empty text or null gives 0.
int PendingUploadsService::parseCount(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toInt();
    case QMetaType::Double:
    case QMetaType::Float:
        return int(std::trunc(value.toDouble()));
    default: {
        bool ok = false;
        const int n = value.toString().trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    }
}

// The list is empty until the manager is initialized. A row that does not parse is left out
// without stopping the rest.
QCoro::Task<QList<PendingUpload>> PendingUploadsService::getPendingUploads()
{
    QList<PendingUpload> list;
    if (!PowerSyncManager::isInitializedNotifier().get())
        co_return list;
    try {
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(QStringLiteral("SELECT id, tx_id, data FROM ps_crud ORDER BY id ASC"));
        for (const auto &row : rows)
            if (std::optional<PendingUpload> u = PendingUpload::fromPsCrudRow(row))
                list << *u;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PendingUploadsService.getPendingUploads"));
        // A failure gives an empty list, not the part gathered before it.
        list.clear();
    }
    co_return list;
}

PendingCountStream *PendingUploadsService::watchPendingCount(QObject *parent) { return new PendingCountStream(parent); }

namespace {
// The one count of what the user made, for the queue and for a rescue dump alike: every operation
// counts, each change (write transaction) once, and a change that writes a new order that is not a
// return is the sale the cashier saved.
class MadeTally {
public:
    // Three rows of transaction 12, a PUT on orders and two on other tables, give 3 operations, 1
    // change and 1 sale; the sets absorb the repeated key.
    void add(const QString &change, QStringView table, QStringView op, QStringView rowType)
    {
        ++operations_;
        changes_.insert(change);
        // The verb is compared without case because summarize() passes it as stored. An order with
        // no type counts as a sale: only the exact text "return" rules it out.
        if (table == u"orders" && op.compare(u"PUT", Qt::CaseInsensitive) == 0 && rowType != u"return")
            sales_.insert(change);
    }
    PendingQueueSummary summary() const { return {operations_, int(changes_.size()), int(sales_.size())}; }

private:
    int operations_ = 0;
    QSet<QString> changes_;
    QSet<QString> sales_;
};
} // namespace

// A row whose data cannot be read still counts as an operation and a change, but with an empty
// table name it cannot be a sale.
PendingQueueSummary PendingUploadsService::summarize(const QList<QVariantMap> &rows)
{
    MadeTally tally;
    for (const QVariantMap &row : rows) {
        const QString change = u"tx:"_s + QString::number(row.value(QStringLiteral("tx_id")).toLongLong());
        const QJsonDocument doc = QJsonDocument::fromJson(row.value(QStringLiteral("data")).toString().toUtf8());
        const QJsonObject op = doc.isObject() ? doc.object() : QJsonObject();
        tally.add(change, op.value(QStringLiteral("type")).toString(), op.value(QStringLiteral("op")).toString(),
                  op.value(QStringLiteral("data")).toObject().value(QStringLiteral("type")).toString());
    }
    return tally.summary();
}

PendingQueueSummary PendingUploadsService::summarize(const std::vector<PendingSyncOp> &operations)
{
    MadeTally tally;
    // The prefixes keep transaction 5 and a batch named "5" apart. With neither id, table and row
    // id form the key, so two such operations on one row are one change.
    for (const PendingSyncOp &op : operations) {
        // A parked operation has no transaction of its own any more: its batch is the change.
        const QString change = op.txId ? u"tx:"_s + QString::number(*op.txId)
                               : op.batchId ? u"batch:"_s + *op.batchId
                                            : u"op:"_s + op.table + u'/' + op.id;
        // get<std::string>() throws on a null or a number, so a type that is not text is passed on
        // as empty.
        const PendingSyncOp::Json type = op.data.is_object() ? op.data.value("type", PendingSyncOp::Json()) : PendingSyncOp::Json();
        tally.add(change, op.table, op.op, type.is_string() ? QString::fromStdString(type.get<std::string>()) : QString());
    }
    return tally.summary();
}

Observable<PendingQueueSummary> &PendingUploadsService::summaryNotifier()
{
    static Observable<PendingQueueSummary> notifier;
    return notifier;
}

// With no sync status to watch the summary becomes zero, but a failed read leaves the last known
// one standing.
QCoro::Task<void> PendingUploadsService::refreshSummary()
{
    if (!PowerSyncManager::watchSyncStatus()) {
        summaryNotifier().set({});
        co_return;
    }
    try {
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(kQueueSql);
        summaryNotifier().set(summarize(rows));
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PendingUploadsService.refreshSummary"));
    }
}

PendingCountStream::PendingCountStream(QObject *parent) : QObject(parent)
{
    // The queue is read from the open database, connected or not: a start without the network
    // shows what waits from its first frame.
    if (!PowerSyncManager::watchSyncStatus()) {
        // Put off to the event loop because a signal emitted inside the constructor would come
        // before the creator could connect to it.
        QTimer::singleShot(0, this, [this] {
            emitCount(0);
            emit done();
        });
        return;
    }
    try {
        syncdb::Database &db = PowerSyncManager::db();
        syncdb::WatchOptions options;
        options.tables = {QStringLiteral("ps_crud")};
        watch_ = db.watch(PendingUploadsService::kQueueSql, {}, options, this);
        connect(watch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) { emitRows(rows); });
        connect(watch_, &syncdb::Watch::error, this, [this](const QString &message) {
            AppErrors::report(message, QStringLiteral("PendingUploadsService.watchPendingCount"));
            emitCount(0);
        });
        // A status change reads the queue again besides the watch; emitCount() drops the result if
        // the number is the same.
        status_ = connect(&db, &syncdb::Database::statusChanged, this, [this] { refetch(); });
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PendingUploadsService.watchPendingCount"));
        QTimer::singleShot(0, this, [this] { emitCount(0); });
    }
}

void PendingCountStream::cancel()
{
    // Set first, so that a refetch() still waiting for its rows neither emits nor touches the
    // notifier when it resumes.
    cancelled_ = true;
    disconnect(status_);
    if (watch_)
        delete watch_;
    emit done();
}

// The notifier is set before the signals, so a slot that reads it sees the same summary. The
// summary goes out for each result, the count only when it differs.
void PendingCountStream::emitRows(const QList<QVariantMap> &rows)
{
    if (cancelled_)
        return;
    const PendingQueueSummary summary = PendingUploadsService::summarize(rows);
    PendingUploadsService::summaryNotifier().set(summary);
    emit this->summary(summary);
    emitCount(summary.operations);
}

void PendingCountStream::emitCount(int value)
{
    // last_ starts unset, so a first count of 0 is emitted too.
    if (cancelled_ || last_ == value)
        return;
    last_ = value;
    emit count(value);
}

QCoro::Task<void> PendingCountStream::refetch()
{
    // The stream may be destroyed while the query runs; the guarded pointer is tested after the
    // wait, before any member is used.
    QPointer<PendingCountStream> self(this);
    if (!PowerSyncManager::watchSyncStatus()) {
        emitCount(0);
        co_return;
    }
    try {
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(PendingUploadsService::kQueueSql);
        if (self)
            self->emitRows(rows);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PendingUploadsService.watchPendingCount.refetch"));
    }
}
