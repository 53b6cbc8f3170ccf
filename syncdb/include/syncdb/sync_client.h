#pragma once

#include "syncdb/database.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QFuture>
#include <QVariantMap>

#include <deque>
#include <memory>
#include <utility>
#include <optional>

namespace syncdb {

struct SyncCredentials {
    QString endpoint;
    QString token;
};

// What the sync client needs of the application: credentials for the sync service and the upload
// of queued changes.
class SyncConnector {
public:
    virtual ~SyncConnector() = default;
    virtual QCoro::Task<std::optional<SyncCredentials>> fetchCredentials() = 0;
    virtual QCoro::Task<void> uploadData(Database &db) = 0;
    virtual void invalidateCredentials() {}

    // Fetches credentials ahead of need, one fetch at a time: a call while one runs joins it. The
    // result is kept for the next stream (takePrefetched); a failure is rethrown to every caller.
    QCoro::Task<std::optional<SyncCredentials>> prefetchCredentials();
    // The prefetched credentials, once.
    std::optional<SyncCredentials> takePrefetched() { return std::exchange(prefetched_, std::nullopt); }
    bool hasPrefetched() const { return prefetched_.has_value(); }
    // Forgets the prefetched credentials, and those of a prefetch still running: its answer goes only
    // to the callers that joined it, never to the next stream.
    void dropPrefetched()
    {
        prefetched_.reset();
        flight_.reset();
    }

private:
    struct Flight;
    std::shared_ptr<Flight> flight_;
    std::optional<SyncCredentials> prefetched_;
};

// Signals the end of a shared prefetch to the callers that joined it.
class PrefetchSignal : public QObject {
    Q_OBJECT
signals:
    void done();
};

// Keeps the local database in step with the sync service: one stream of newline-delimited JSON,
// staged per data line and applied per checkpoint; uploads whenever the queue is not empty.
class SyncClient : public QObject {
    Q_OBJECT
public:
    explicit SyncClient(Database *db, QObject *parent = nullptr);
    ~SyncClient() override;

    // Returns once the first stream attempt answered; throws when it failed (retries go on).
    QCoro::Task<void> connect(std::shared_ptr<SyncConnector> connector, QVariantMap parameters);
    // Stops the stream and uploads and ends the session: the credentials, the checkpoint held back and
    // the write checkpoint owed go with it, and what the session still awaits is dropped when it
    // answers. The database stays open.
    void disconnect();

    int retryDelayMs = 5000;
    int uploadThrottleMs = 1000;
    // Prefetch of credentials when the token has less than this many seconds left.
    int prefetchBelowSeconds = 30;
    // A stream silent for longer than this is taken as dropped (the service sends a keep-alive line
    // every 20 s).
    int stallTimeoutMs = 50000;
    // A longer line drops the stream, so that an endless line cannot exhaust the memory.
    qsizetype maxLineBytes = qsizetype(64) * 1024 * 1024;
    // Lines read ahead of the one being handled, and the bytes taken from the reply at once: the
    // UI thread never copies or searches more than a slice in one turn.
    static constexpr size_t maxQueuedLines = 4;
    static constexpr qint64 readSliceBytes = qint64(1) << 20;

signals:
    // The stream request got its first answer (headers, or the end when it failed before any).
    void streamAnswered();
    // The queued lines are all handled.
    void drained();

private:
    QCoro::Task<void> openStream();
    // Ends the session in use: its stream, timers, credentials and checkpoints go.
    void endSession();
    void onReadyRead();
    // Reads what the stream delivered into lines, a slice at a time, until a few lines wait to be
    // handled (all of it when the stream has finished); the rest stays in the reply, which then
    // stops reading the socket, so that the service waits for a slow writer.
    void readStream(bool all = false);
    void onFinished();
    QCoro::Task<void> drain();
    QCoro::Task<void> handleLine(nlohmann::ordered_json line);
    QCoro::Task<void> stageLine(QByteArray raw, QFuture<ParsedLine> parsed = {});
    QCoro::Task<void> upload();
    void scheduleRetry();
    // Ends the stream in use: its lines not yet handled are dropped and the reason is reported.
    void dropStream(const QString &reason);
    void updateStatus(const std::function<void(SyncStatus &)> &change);
    QCoro::Task<void> fetchWriteCheckpoint();
    QCoro::Task<void> startProgress();

    QPointer<Database> db_;
    // Counts the sessions (connect to disconnect): every coroutine takes it at its start and stops at
    // a resume where it has moved on, so nothing of an ended session reaches the next.
    quint64 session_ = 0;
    QNetworkAccessManager nam_;
    QPointer<QNetworkReply> reply_;
    std::shared_ptr<SyncConnector> connector_;
    QVariantMap parameters_;
    QByteArray buffer_;
    // Lines received and not handled yet; the next data line is parsed ahead on another thread
    // while the current one is written.
    struct QueuedLine {
        QByteArray raw;
        QFuture<ParsedLine> parsed;
    };
    std::deque<QueuedLine> lines_;
    bool draining_ = false;
    bool streamEnded_ = false; // the stream in use has finished (its lines may still be handled)
    bool active_ = false;
    bool uploading_ = false;
    std::optional<Checkpoint> target_;
    bool held_ = false;
    std::optional<SyncCredentials> credentials_; // of the stream in use
    DownloadProgress progress_;
    bool writeCheckpointOwed_ = false; // uploaded, but the service's write checkpoint not read yet
    QTimer retryTimer_;
    QTimer uploadTimer_;
    QTimer stallTimer_;
    std::optional<QString> dropReason_; // why the client itself ended the stream in use
};

} // namespace syncdb
