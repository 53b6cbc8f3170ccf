#pragma once

#include "core/cache/storage_box.h"
#include "core/utils/observable.h"
#include "models/upload/sidelined_batch.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class HttpClient;

// Keeps the upload transactions the server refused in a store of their own ("sidelined_uploads" of
// the flavour) and retries them in the background: every 30 s without a reason, on a slower back-off
// with one, at once for a pharmacy's actorless batches when an operator signs in.
class SidelinedUploadsService : public QObject {
    Q_OBJECT
public:
    explicit SidelinedUploadsService(QObject *parent = nullptr);

    // Durations that tests shorten.
    int retryIntervalMs = 30 * 1000;
    // The client the retries go through (the shared REST client when null).
    HttpClient *client = nullptr;

    QCoro::Task<void> init();
    QList<SidelinedBatch> getAll() const;
    QCoro::Task<void> addBatch(SidelinedBatch batch);
    QCoro::Task<void> retry(bool ignoreSlowLane = false, std::function<bool(const SidelinedBatch &)> only = {});
    QCoro::Task<void> retryNoActorBatchesNow(QString organizationId);
    QCoro::Task<int> removeByRowId(QString rowId, QString table);
    QCoro::Task<void> clearAll();
    static bool isActorlessBatch(const SidelinedBatch &batch);

    bool isInitialized() const { return initialized_; }
    // Whether the background retry runs (it stops with the session).
    bool isRetryScheduled() const { return retryTimer_ && retryTimer_->isActive(); }
    bool firstPassDone() const { return firstPassDone_; }
    Observable<int> opCountNotifier{0};

    // The back-off of a slow-lane batch: min(2^(attempts-1), 30) minutes for "repeated_failure",
    // 24 hours for every other reason.
    static qint64 slowLaneBackoffMs(const SidelinedBatch &batch);

private:
    void save(const QList<SidelinedBatch> &batches);
    QCoro::Task<bool> _refileMissingParent(bool wanted, SidelinedBatch *batch, std::optional<nlohmann::ordered_json> body);
    // Counts a failed retry; true when it reached the attempt ceiling now.
    static bool recordFailedAttempt(SidelinedBatch *batch, std::optional<int> status, const QString &error, bool hadNoReason);
    void replaceStored(const SidelinedBatch &batch);
    QCoro::Task<void> runPass(bool ignoreSlowLane, std::function<bool(const SidelinedBatch &)> only);

    std::optional<StorageBox> box_;
    std::unique_ptr<QTimer> retryTimer_;
    quint64 timerGeneration_ = 0; // the session the retry timer runs for
    bool retrying_ = false;
    bool initialized_ = false;
    bool firstPassDone_ = false;

signals:
    void retryDone();
};
