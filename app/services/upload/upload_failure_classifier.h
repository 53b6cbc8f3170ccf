#pragma once

#include "core/cache/storage_box.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

// Whether a refused transaction is taken out of the queue and parked, and with which reason.
struct UploadFailureVerdict {
    bool sideline = false;
    std::optional<QString> permanentReason;

    static const UploadFailureVerdict keep;
};

// True for 422 and for 400, 404, 405, 409, 413, 414, 415 and 431; false without a status.
bool shouldSidelineBatch(std::optional<int> status);

// A reason the server gave unchanged when it is a known one; else none with no status or 422;
// else "http_{status}".
std::optional<QString> classifyPermanentReason(const std::optional<QString> &reason, std::optional<int> status);

// True when the failure never reached the server: a connection time-out or connection error
// without an answer.
bool isConnectionFailure(std::exception_ptr error);

// Counts the failure (unless the server was never reached) and decides. Storage errors propagate.
QCoro::Task<UploadFailureVerdict> classifyUploadFailure(std::exception_ptr error, QString ledgerKey,
                                                        std::optional<QString> reason, std::optional<int> status);

// Counted failures of each queued transaction, kept across restarts in the store
// "upload_failure_ledger" of the flavour.
class TransactionFailureLedger {
public:
    TransactionFailureLedger() = delete;

    static constexpr int kExhaustedCount = 5;
    static qint64 minFailureWindowMs; // 600 s
    // The clock of both entries and of the window check.
    static std::function<QDateTime()> now;

    static QCoro::Task<void> init();
    static QCoro::Task<int> recordFailure(QString key);
    static int failuresFor(const QString &key);
    static std::optional<QDateTime> firstFailureAt(const QString &key);
    static bool exhausted(const QString &key);
    static QCoro::Task<void> clear(QString key);

    // Forgets the open store (tests simulate a restart).
    static void resetForTests();

private:
    static std::optional<StorageBox> box_;
};
