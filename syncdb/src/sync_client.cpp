#include "syncdb/sync_client.h"

#include "stream_json.h"
#include "syncdb/owned_wait.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

namespace syncdb {

using json = nlohmann::ordered_json;

namespace {
qint64 opIdOf(const json &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>()).toLongLong();
    return v.is_number() ? v.get<qint64>() : 0;
}

std::vector<CheckpointBucket> bucketsOf(const json &list)
{
    std::vector<CheckpointBucket> out;
    for (const json &b : list) {
        CheckpointBucket c;
        c.bucket = QString::fromStdString(b.value("bucket", std::string()));
        c.priority = b.value("priority", 3);
        c.checksum = quint32(b.value("checksum", qint64(0)) & 0xffffffffLL);
        c.count = b.value("count", qint64(0));
        out.push_back(c);
    }
    return out;
}
// The account a session's write-checkpoint mark counts for. The service numbers write checkpoints per
// user, so a mark is compared only with those of the same user at the same service: the user the sync
// token names, or, for a token that names none, the token itself (kept as its digest).
QString markOwnerOf(const SyncCredentials &credentials)
{
    QString base = credentials.endpoint;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // A JWT (header.claims.signature), or the claims and the signature alone.
    const QList<QByteArray> parts = credentials.token.toUtf8().split('.');
    if (parts.size() == 2 || parts.size() == 3) {
        const QByteArray payload = QByteArray::fromBase64(parts[parts.size() - 2],
                                                          QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        const json claims = json::parse(payload.toStdString(), nullptr, false);
        if (claims.is_object() && claims.contains("sub") && claims["sub"].is_string())
            return base + QStringLiteral("\nuser:") + QString::fromStdString(claims["sub"].get<std::string>());
    }
    return base + QStringLiteral("\ntoken:") +
           QString::fromLatin1(QCryptographicHash::hash(credentials.token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QCoro::Task<void> prefetchQuietly(std::shared_ptr<SyncConnector> connector)
{
    try {
        co_await connector->prefetchCredentials();
    } catch (...) {
        // The next stream fetches again.
    }
}
} // namespace

struct SyncConnector::Flight {
    PrefetchSignal signal;
    bool finished = false;
    std::optional<SyncCredentials> result;
    std::exception_ptr error;
};

QCoro::Task<std::optional<SyncCredentials>> SyncConnector::prefetchCredentials()
{
    if (std::shared_ptr<Flight> running = flight_) {
        if (!running->finished) {
            PrefetchSignal *source = &running->signal;
            co_await qCoro(source, &PrefetchSignal::done);
        }
        if (running->error)
            std::rethrow_exception(running->error);
        std::optional<SyncCredentials> joined = running->result;
        co_return joined;
    }
    auto flight = std::make_shared<Flight>();
    flight_ = flight;
    try {
        flight->result = co_await fetchCredentials();
        // A prefetch let go meanwhile (its session ended) keeps nothing for the next stream.
        if (flight_ == flight)
            prefetched_ = flight->result;
    } catch (...) {
        flight->error = std::current_exception();
    }
    flight->finished = true;
    if (flight_ == flight)
        flight_.reset();
    emit flight->signal.done();
    if (flight->error)
        std::rethrow_exception(flight->error);
    std::optional<SyncCredentials> fetched = flight->result;
    co_return fetched;
}

SyncClient::SyncClient(Database *db, QObject *parent) : QObject(parent), db_(db)
{
    retryTimer_.setSingleShot(true);
    uploadTimer_.setSingleShot(true);
    QObject::connect(&retryTimer_, &QTimer::timeout, this, [this] {
        if (active_)
            openStream();
    });
    QObject::connect(&uploadTimer_, &QTimer::timeout, this, [this] { upload(); });
    stallTimer_.setSingleShot(true);
    QObject::connect(&stallTimer_, &QTimer::timeout, this,
                     [this] { dropStream(QStringLiteral("The sync stream sent nothing for too long")); });
    QObject::connect(db, &Database::tablesChanged, this, [this](const QSet<QString> &tables) {
        if (active_ && tables.contains(QStringLiteral("ps_crud")) && !uploadTimer_.isActive())
            uploadTimer_.start(uploadThrottleMs);
    });
}

SyncClient::~SyncClient()
{
    active_ = false;
    if (db_)
        db_->abortDownload();
    if (reply_)
        reply_->abort();
}

void SyncClient::updateStatus(const std::function<void(SyncStatus &)> &change)
{
    if (!db_)
        return;
    SyncStatus s = db_->status();
    change(s);
    db_->setStatus(s);
}

QCoro::Task<void> SyncClient::connect(std::shared_ptr<SyncConnector> connectorArg, QVariantMap parametersArg)
{
    // Every connect begins a session of its own, also one without a disconnect before it.
    endSession();
    connector_ = connectorArg;
    parameters_ = parametersArg;
    active_ = true;
    const quint64 session = session_;
    retryTimer_.stop(); // this attempt replaces a pending retry
    // Taken before the stream opens: the client may go while it waits (the database closing, say),
    // and nothing of it is read then.
    QPointer<SyncClient> self(this);
    co_await openStream();
    if (!self || session != session_)
        co_return;
    const bool answered = reply_ && reply_->error() == QNetworkReply::NoError &&
                          reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    // Queued changes from before go up at once, also when this first stream failed: the upload does
    // not wait for the stream's retries, and a checkpoint stays held while the queue is not empty.
    uploadTimer_.start(0);
    if (!answered) {
        const int status = reply_ ? reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
        const auto error = db_ ? db_->status().downloadError : std::nullopt;
        throw SqliteException(status == 401 ? QStringLiteral("401 Unauthorized")
                                            : error.value_or(QStringLiteral("Sync stream failed")));
    }
}

void SyncClient::endSession()
{
    ++session_;
    retryTimer_.stop();
    uploadTimer_.stop();
    stallTimer_.stop();
    lines_.clear();
    buffer_.clear();
    // A checkpoint being handled now ends with the drain, which then rolls the download back.
    streamEnded_ = true;
    if (db_ && !draining_)
        db_->abortDownload();
    // Taken from the client first: the end of this stream is not reported as the end of the next
    // session's, and what is left in it is not read.
    if (QNetworkReply *reply = std::exchange(reply_, nullptr))
        reply->abort();
    credentials_.reset();
    target_.reset();
    held_ = false;
    writeCheckpointOwed_ = false;
    progress_ = {};
    dropReason_.reset();
    if (connector_)
        connector_->dropPrefetched();
}

void SyncClient::disconnect()
{
    active_ = false;
    endSession();
    updateStatus([](SyncStatus &s) {
        s.connected = false;
        s.connecting = false;
        s.downloading = false;
    });
}

QCoro::Task<void> SyncClient::openStream()
{
    QPointer<SyncClient> self(this);
    const quint64 session = session_;
    // The client went, was disconnected or serves another session since this stream began.
    const auto ended = [&self, session, this] { return !self || !active_ || session != session_; };
    if (!db_ || !connector_)
        co_return;
    updateStatus([](SyncStatus &s) { s.connecting = true; });
    std::optional<SyncCredentials> credentials = connector_->takePrefetched();
    try {
        if (!credentials)
            credentials = co_await connector_->fetchCredentials();
    } catch (const std::exception &e) {
        if (!self || session != session_)
            co_return;
        const QString message = QString::fromUtf8(e.what());
        updateStatus([message](SyncStatus &s) {
            s.connecting = false;
            s.connected = false;
            s.downloadError = message;
        });
        scheduleRetry();
        co_return;
    }
    // Credentials that answer after their session ended are never used, nor kept.
    if (ended())
        co_return;
    if (!credentials) {
        updateStatus([](SyncStatus &s) { s.connecting = false; });
        co_return;
    }
    credentials_ = credentials;
    // The write-checkpoint mark counts only for the account that set it: the service numbers write
    // checkpoints per user, and a mark another account's session left holds none of this one's.
    db_->setMarkOwner(markOwnerOf(*credentials));
    // A stream still open ends here and its lines not yet handled are dropped; the lines of a stream
    // that ended by itself are staged first. The positions are read only then, so that the service
    // never sends again what is already staged.
    if (QNetworkReply *previous = std::exchange(reply_, nullptr); previous && !previous->isFinished()) {
        lines_.clear();
        previous->abort();
    }
    buffer_.clear();
    stallTimer_.stop();
    // The waits for this client's own signals end with it: a stream the retry timer opened is not
    // left suspended when the client goes meanwhile.
    while (draining_) {
        if (!co_await signalWhileAlive(this, &SyncClient::drained))
            co_return;
    }
    if (ended() || !db_)
        co_return;
    const QString sql = QStringLiteral("SELECT name, last_op_id FROM ks_buckets ORDER BY name");
    const Rows known = co_await db_->getAll(sql);
    // The client may have been disconnected or destroyed while the read ran.
    if (ended() || !db_)
        co_return;
    const QString clientSql = QStringLiteral("SELECT client_id FROM ks_local WHERE id = 1");
    const Row local = co_await db_->get(clientSql);
    if (ended())
        co_return;
    json buckets = json::array();
    for (const Row &r : known)
        buckets.push_back(json{{"name", r.value(QStringLiteral("name")).toString().toStdString()},
                               {"after", r.value(QStringLiteral("last_op_id")).toString().toStdString()}});
    json params = json::object();
    for (auto it = parameters_.begin(); it != parameters_.end(); ++it)
        params[it.key().toStdString()] = it.value().toString().toStdString();
    json body = json::object();
    body["buckets"] = buckets;
    body["include_checksum"] = true;
    body["client_id"] = local.value(QStringLiteral("client_id")).toString().toStdString();
    body["parameters"] = params;

    QString base = credentials->endpoint;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QNetworkRequest request(QUrl(base + QStringLiteral("/sync/stream")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Token " + credentials->token.toUtf8());
    if (reply_)
        std::exchange(reply_, nullptr)->abort();
    buffer_.clear();
    // A checkpoint the last stream left unfinished starts again from the last applied one.
    if (!draining_)
        co_await db_->abortDownload();
    if (ended() || !db_)
        co_return;
    streamEnded_ = false;
    QNetworkReply *reply = nam_.post(request, QByteArray::fromStdString(body.dump()));
    reply_ = reply;
    dropReason_.reset();
    retryTimer_.stop(); // this stream replaces a retry asked for meanwhile
    stallTimer_.start(stallTimeoutMs);
    // Read a slice at a time as the lines are handled: the reply holds at most this much meanwhile.
    reply->setReadBufferSize(4 * readSliceBytes);
    QObject::connect(reply, &QNetworkReply::readyRead, this, &SyncClient::onReadyRead);
    // The headers and the end of a short answer (a 401, say) arrive in the same turn; the awaiting
    // coroutine below is resumed through a queued connection, so it must be told only once.
    auto answered = std::make_shared<bool>(false);
    // The status changes here, in the order things happen: the end of a short answer comes after it.
    auto answerOnce = [this, answered, reply]() {
        if (std::exchange(*answered, true))
            return;
        if (reply == reply_ && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            updateStatus([](SyncStatus &s) {
                s.connecting = false;
                s.connected = true;
                s.downloadError.reset();
            });
        }
        emit streamAnswered();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, this, answerOnce);
    QObject::connect(reply, &QNetworkReply::finished, this, answerOnce);
    QObject::connect(reply, &QNetworkReply::finished, this, &SyncClient::onFinished);
    // The first answer: headers, or the end (a refused connection has no headers).
    if (!reply->isFinished() && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull())
        co_await signalWhileAlive(this, &SyncClient::streamAnswered);
}

void SyncClient::onReadyRead()
{
    if (!reply_ || sender() != reply_)
        return;
    readStream();
}

void SyncClient::readStream(bool all)
{
    if (!reply_ || reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    while ((all || lines_.size() < maxQueuedLines) && reply_->bytesAvailable() > 0) {
        stallTimer_.start(stallTimeoutMs);
        // Only the new bytes are searched for line ends.
        qsizetype start = 0;
        qsizetype nl = buffer_.size();
        buffer_ += reply_->read(readSliceBytes);
        while ((nl = buffer_.indexOf('\n', nl)) >= 0) {
            if (nl - start > maxLineBytes)
                break;
            const QByteArray line = buffer_.mid(start, nl - start).trimmed();
            if (!line.isEmpty())
                lines_.push_back(QueuedLine{line, {}});
            start = ++nl;
        }
        buffer_.remove(0, start);
        if (nl >= 0 || buffer_.size() > maxLineBytes) {
            dropStream(QStringLiteral("A line of the sync stream is too long"));
            return;
        }
    }
    if (!draining_ && !lines_.empty())
        drain();
}

void SyncClient::onFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    if (reply != reply_)
        return;
    // What is still in the reply is read before it goes.
    readStream(true);
    if (reply != reply_)
        return;
    streamEnded_ = true;
    // What the stream delivered is handled first; an unfinished checkpoint then rolls back.
    if (!draining_ && lines_.empty() && db_)
        db_->abortDownload();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 401 && connector_) {
        connector_->invalidateCredentials();
        connector_->dropPrefetched();
    }
    stallTimer_.stop();
    const QString message = dropReason_          ? *std::exchange(dropReason_, std::nullopt)
                            : status == 401 ? QStringLiteral("401 Unauthorized")
                            : reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                        : QStringLiteral("Sync stream ended");
    updateStatus([message](SyncStatus &s) {
        s.connected = false;
        s.connecting = false;
        s.downloading = false;
        s.downloadError = message;
    });
    if (active_)
        scheduleRetry();
}

void SyncClient::dropStream(const QString &reason)
{
    lines_.clear();
    buffer_.clear();
    stallTimer_.stop();
    dropReason_ = reason;
    if (reply_ && !reply_->isFinished()) {
        reply_->abort(); // the end of the stream reports the reason and schedules the retry
        return;
    }
    // The stream had ended already: the reason replaces its end (also if that is still to be reported).
    updateStatus([reason](SyncStatus &s) {
        s.connected = false;
        s.connecting = false;
        s.downloading = false;
        s.downloadError = reason;
    });
    scheduleRetry();
}

void SyncClient::scheduleRetry()
{
    if (active_ && !retryTimer_.isActive())
        retryTimer_.start(retryDelayMs);
}

QCoro::Task<void> SyncClient::drain()
{
    QPointer<SyncClient> self(this);
    const quint64 session = session_;
    draining_ = true;
    while (self && session == session_ && !lines_.empty()) {
        const QByteArray raw = lines_.front().raw;
        const QFuture<ParsedLine> parsed = lines_.front().parsed;
        lines_.pop_front();
        readStream();
        try {
            // Data lines are large: they are read and written off the UI thread, the next one
            // parsed while this one is written.
            if (raw.startsWith("{\"data\":")) {
                if (!lines_.empty() && !lines_.front().parsed.isValid() && lines_.front().raw.startsWith("{\"data\":")) {
                    const QByteArray next = lines_.front().raw;
                    lines_.front().parsed = QtConcurrent::run([next]() -> ParsedLine {
                        return std::make_shared<const json>(parseStreamLine(next));
                    });
                }
                co_await stageLine(raw, parsed);
                continue;
            }
            json line = parseStreamLine(raw);
            if (line.is_discarded()) {
                // Nothing of the checkpoint it belongs to is applied; the stream starts again.
                dropStream(QStringLiteral("A line of the sync stream could not be read"));
                continue;
            }
            co_await handleLine(std::move(line));
        } catch (const std::exception &e) {
            if (!self)
                co_return;
            const QString message = QString::fromUtf8(e.what());
            updateStatus([message](SyncStatus &s) { s.downloadError = message; });
        }
    }
    if (!self)
        co_return;
    draining_ = false;
    if (streamEnded_ && db_)
        db_->abortDownload();
    emit drained();
}

QCoro::Task<void> SyncClient::stageLine(QByteArray rawArg, QFuture<ParsedLine> parsedArg)
{
    const QByteArray raw = rawArg;
    const QFuture<ParsedLine> parsed = parsedArg;
    QPointer<SyncClient> self(this);
    const quint64 session = session_;
    if (!db_)
        co_return;
    // Applied as it arrives while nothing holds the checkpoint back; staged otherwise.
    std::optional<qint64> covered;
    // A checkpoint without a write checkpoint of the user covers no mark (write checkpoints are
    // numbered per user, apart from op ids); with no mark it holds nothing back.
    if (target_ && !writeCheckpointOwed_)
        covered = target_->writeCheckpoint.value_or(-1);
    const qint64 ops = co_await db_->downloadDataLine(raw, covered, parsed);
    if (!self || session != session_)
        co_return;
    progress_.downloadedOperations = std::min(progress_.totalOperations, progress_.downloadedOperations + ops);
    const DownloadProgress progress = progress_;
    updateStatus([progress](SyncStatus &s) {
        if (s.downloading)
            s.downloadProgress = progress;
    });
}

QCoro::Task<void> SyncClient::handleLine(nlohmann::ordered_json lineArg)
{
    const json line = lineArg;
    QPointer<SyncClient> self(this);
    const quint64 session = session_;
    if (!db_)
        co_return;
    if (line.contains("checkpoint")) {
        const json &cp = line["checkpoint"];
        Checkpoint c;
        c.lastOpId = opIdOf(cp.value("last_op_id", json("0")));
        if (cp.contains("write_checkpoint") && !cp["write_checkpoint"].is_null())
            c.writeCheckpoint = opIdOf(cp["write_checkpoint"]);
        c.buckets = bucketsOf(cp.value("buckets", json::array()));
        target_ = c;
        // A checkpoint held back earlier is replaced by this one, whose rows are still to come.
        held_ = false;
        co_await startProgress();
    } else if (line.contains("checkpoint_diff") && target_) {
        const json &diff = line["checkpoint_diff"];
        held_ = false;
        target_->lastOpId = opIdOf(diff.value("last_op_id", json("0")));
        if (diff.contains("write_checkpoint") && !diff["write_checkpoint"].is_null())
            target_->writeCheckpoint = opIdOf(diff["write_checkpoint"]);
        else
            target_->writeCheckpoint.reset();
        for (const CheckpointBucket &b : bucketsOf(diff.value("updated_buckets", json::array()))) {
            std::erase_if(target_->buckets, [&](const CheckpointBucket &o) { return o.bucket == b.bucket; });
            target_->buckets.push_back(b);
        }
        for (const json &name : diff.value("removed_buckets", json::array()))
            std::erase_if(target_->buckets, [&](const CheckpointBucket &o) {
                return o.bucket.toStdString() == (name.is_string() ? name.get<std::string>() : name.dump());
            });
        co_await startProgress();
    } else if (line.contains("data")) {
        const QByteArray raw = QByteArray::fromStdString(line.dump());
        co_await stageLine(raw);
    } else if ((line.contains("checkpoint_complete") || line.contains("partial_checkpoint_complete")) && target_) {
        const bool partial = line.contains("partial_checkpoint_complete");
        std::optional<int> priority;
        if (partial)
            priority = line["partial_checkpoint_complete"].value("priority", 3);
        const Checkpoint cp = *target_;
        // An open download transaction began with the queue empty and the write checkpoint
        // covered, and local writes wait for it: nothing can hold it back.
        if (writeCheckpointOwed_ && !db_->downloadOpen()) {
            // The write checkpoint of the last upload is not known yet: ask again, hold meanwhile.
            co_await fetchWriteCheckpoint();
            if (!self || !db_ || session != session_)
                co_return;
            if (writeCheckpointOwed_) {
                held_ = held_ || !partial;
                co_return;
            }
        }
        const ApplyResult result = co_await db_->completeCheckpoint(cp, priority);
        if (!self || session != session_)
            co_return;
        if (result == ApplyResult::ChecksumFailed) {
            // Reconnects after the retry delay, from the reset bucket; the rest of this stream is not staged.
            dropStream(QStringLiteral("Checksum mismatch"));
        } else if (result == ApplyResult::Held) {
            held_ = !partial;
        } else if (!partial) {
            held_ = false;
            updateStatus([](SyncStatus &s) {
                s.downloading = false;
                s.downloadProgress.reset();
                s.downloadError.reset();
            });
        }
    } else if (line.contains("token_expires_in")) {
        const int left = line["token_expires_in"].is_number() ? line["token_expires_in"].get<int>() : 0;
        if (left <= 0) {
            // A fresh token is needed; a prefetched one serves the next stream.
            if (connector_ && !connector_->hasPrefetched())
                connector_->invalidateCredentials();
            if (reply_)
                reply_->abort();
        } else if (left < prefetchBelowSeconds && connector_ && !connector_->hasPrefetched()) {
            prefetchQuietly(connector_);
        }
    }
}

QCoro::Task<void> SyncClient::upload()
{
    QPointer<SyncClient> self(this);
    if (uploading_ || !db_ || !connector_ || !active_)
        co_return;
    const quint64 session = session_;
    uploading_ = true;
    updateStatus([](SyncStatus &s) { s.uploading = true; });
    bool failed = false;
    bool sent = false;
    try {
        for (;;) {
            auto next = co_await db_->getNextCrudTransaction();
            if (!next || !self || session != session_)
                break;
            sent = true;
            // Owed from the start: once the connector completes the transaction the queue is empty,
            // and a checkpoint older than this upload must not apply (nor open a direct download)
            // before the write checkpoint after it is known, or the uploaded rows would vanish
            // locally until the next checkpoint.
            writeCheckpointOwed_ = true;
            co_await connector_->uploadData(*db_);
            if (!self)
                co_return;
            if (session != session_)
                break;
            auto after = co_await db_->getNextCrudTransaction();
            if (!self)
                co_return;
            if (session != session_)
                break;
            // An upload that did not complete the head transaction counts as an error.
            if (after && after->transactionId == next->transactionId) {
                failed = true;
                updateStatus([](SyncStatus &s) { s.uploadError = QStringLiteral("Upload did not complete the transaction"); });
                break;
            }
        }
    } catch (const std::exception &e) {
        failed = true;
        if (!self)
            co_return;
        const QString message = QString::fromUtf8(e.what());
        updateStatus([message](SyncStatus &s) { s.uploadError = message; });
    }
    if (!self)
        co_return;
    uploading_ = false;
    updateStatus([failed](SyncStatus &s) {
        s.uploading = false;
        if (!failed)
            s.uploadError.reset();
    });
    if (session != session_) {
        // The session ended while this upload ran: its write checkpoint and its held checkpoint
        // ended with it. The next session's upload, kept waiting by this one, goes now.
        if (active_)
            uploadTimer_.start(0);
        co_return;
    }
    if (failed) {
        uploadTimer_.start(retryDelayMs);
        co_return;
    }
    if (sent) {
        writeCheckpointOwed_ = true;
        co_await fetchWriteCheckpoint();
        if (!self || session != session_)
            co_return;
    }
    if (held_ && target_ && !writeCheckpointOwed_) {
        const Checkpoint cp = *target_;
        const ApplyResult result = co_await db_->applyCheckpoint(cp);
        if (self && session == session_ && result == ApplyResult::Applied) {
            held_ = false;
            updateStatus([](SyncStatus &s) {
                s.downloading = false;
                s.downloadProgress.reset();
            });
        }
    }
}

QCoro::Task<void> SyncClient::fetchWriteCheckpoint()
{
    QPointer<SyncClient> self(this);
    const quint64 session = session_;
    if (!db_ || !credentials_)
        co_return;
    // Asked with the credentials of the session that owes it, and only while that session lasts.
    const SyncCredentials credentials = *credentials_;
    try {
        const QString clientSql = QStringLiteral("SELECT client_id FROM ks_local WHERE id = 1");
        const Row local = co_await db_->get(clientSql);
        if (!self || session != session_)
            co_return;
        QString base = credentials.endpoint;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        QUrl url(base + QStringLiteral("/write-checkpoint2.json"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("client_id"), local.value(QStringLiteral("client_id")).toString());
        url.setQuery(query);
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Token " + credentials.token.toUtf8());
        request.setTransferTimeout(30000);
        QNetworkReply *reply = nam_.get(request);
        // The wait ends also when the client goes first, and its replies with it.
        const bool finished = co_await signalWhileAlive(reply, &QNetworkReply::finished, this);
        if (!finished || !self)
            co_return;
        reply->deleteLater();
        if (session != session_ || reply->error() != QNetworkReply::NoError)
            co_return; // asked again at the next checkpoint
        const json body = parseStreamLine(reply->readAll());
        if (body.is_discarded() || !body.is_object() || !body.contains("data") || !body["data"].is_object() ||
            !body["data"].contains("write_checkpoint"))
            co_return;
        const qint64 target = opIdOf(body["data"]["write_checkpoint"]);
        const QString owner = markOwnerOf(credentials);
        const std::function<void(Connection &)> work = [target, owner](Connection &c) {
            c.exec(QStringLiteral("UPDATE ks_local SET target_op = CASE WHEN target_owner IS ? THEN max(coalesce(target_op, 0), ?) "
                                  "ELSE ? END, target_owner = ? WHERE id = 1"),
                   {owner, target, target, owner});
        };
        co_await db_->writeRaw(work);
        // Read during an upload, the write checkpoint may precede what that upload still sends.
        if (self && session == session_ && !uploading_)
            writeCheckpointOwed_ = false;
    } catch (const std::exception &) {
        // Asked again at the next checkpoint.
    }
}

QCoro::Task<void> SyncClient::startProgress()
{
    QPointer<SyncClient> self(this);
    const quint64 session = session_;
    if (!db_ || !target_)
        co_return;
    const QString sql = QStringLiteral("SELECT name, count FROM ks_buckets");
    const Rows have = co_await db_->getAll(sql);
    if (!self || session != session_ || !target_)
        co_return;
    QMap<QString, qint64> local;
    for (const Row &r : have)
        local.insert(r.value(QStringLiteral("name")).toString(), r.value(QStringLiteral("count")).toLongLong());
    DownloadProgress p;
    for (const CheckpointBucket &b : target_->buckets)
        p.totalOperations += std::max<qint64>(0, b.count - local.value(b.bucket, 0));
    progress_ = p;
    // Downloading is told together with how much is to come, never as a download of unknown size:
    // the few rows a pharmacy's own save brings back are then known to be few.
    updateStatus([p](SyncStatus &s) {
        s.downloading = true;
        s.downloadProgress = p;
    });
}

} // namespace syncdb
