#include "services/upload/pending_uploads_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"

#include <QJsonDocument>
#include <QTimer>

#include <cmath>
#include <syncdb/database.h>

std::optional<PendingUpload> PendingUpload::fromPsCrudRow(const QVariantMap &row)
{
    try {
        bool ok = false;
        const QVariant idValue = row.value(QStringLiteral("id"));
        const qint64 id = idValue.toLongLong(&ok);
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
            const QDateTime at = QDateTime::fromString(created, Qt::ISODateWithMs);
            if (at.isValid())
                u.createdAt = at;
        }
        return u;
    } catch (...) {
        return std::nullopt;
    }
}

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
        list.clear();
    }
    co_return list;
}

PendingCountStream *PendingUploadsService::watchPendingCount(QObject *parent) { return new PendingCountStream(parent); }

PendingCountStream::PendingCountStream(QObject *parent) : QObject(parent)
{
    if (!PowerSyncManager::isInitializedNotifier().get()) {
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
        watch_ = db.watch(QStringLiteral("SELECT count(*) AS c FROM ps_crud"), {}, options, this);
        connect(watch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
            emitCount(rows.empty() ? 0 : PendingUploadsService::parseCount(rows.front().value(QStringLiteral("c"))));
        });
        connect(watch_, &syncdb::Watch::error, this, [this](const QString &message) {
            AppErrors::report(message, QStringLiteral("PendingUploadsService.watchPendingCount"));
            emitCount(0);
        });
        status_ = connect(&db, &syncdb::Database::statusChanged, this, [this] { refetch(); });
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PendingUploadsService.watchPendingCount"));
        QTimer::singleShot(0, this, [this] { emitCount(0); });
    }
}

void PendingCountStream::cancel()
{
    cancelled_ = true;
    disconnect(status_);
    if (watch_)
        delete watch_;
    emit done();
}

void PendingCountStream::emitCount(int value)
{
    if (cancelled_ || last_ == value)
        return;
    last_ = value;
    emit count(value);
}

QCoro::Task<void> PendingCountStream::refetch()
{
    QPointer<PendingCountStream> self(this);
    if (!PowerSyncManager::isInitializedNotifier().get()) {
        emitCount(0);
        co_return;
    }
    try {
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(QStringLiteral("SELECT count(*) AS c FROM ps_crud"));
        if (self)
            self->emitCount(rows.empty() ? 0 : PendingUploadsService::parseCount(rows.front().value(QStringLiteral("c"))));
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PendingUploadsService.watchPendingCount.refetch"));
    }
}
