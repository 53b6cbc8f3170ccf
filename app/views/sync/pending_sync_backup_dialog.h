#pragma once

#include "services/sync/pending_sync_dump.h"
#include "services/sync/pending_sync_dump_service.h"
#include "services/upload/pending_uploads_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CancelToken;
class CustomButton;
class CustomLoadingWidget;
class QLabel;

enum class _BackupPhase { flushing, preparing, uploading, success, failed };

// Makes one last attempt to send the waiting changes, then backs up what is left as a rescue dump:
// a local copy in the rescue folder and a safety copy on the server. Closes with true only when the
// safety copy reached the server or nothing was left to save; "Cancel" resumes syncing and closes
// with false.
class PendingSyncBackupDialog : public QWidget {
    Q_OBJECT
public:
    // What the dialog runs; the defaults call the sync manager, the dump builder and the rescue
    // upload. Tests replace them.
    struct Hooks {
        std::function<QCoro::Task<void>(std::function<void(int)> progress, std::shared_ptr<CancelToken> stop)> drain;
        std::function<QCoro::Task<std::optional<PendingSyncDump>>(QString trigger)> build;
        std::function<QCoro::Task<std::optional<QString>>(PendingSyncDump)> writeToDisk;
        std::function<QCoro::Task<PendingSyncDumpUploadResult>(PendingSyncDump)> upload;
        std::function<QCoro::Task<bool>(PendingSyncDump)> share;
        std::function<QCoro::Task<void>()> resumeConnection;
        // What the upload queue holds now, in what the user made.
        std::function<QCoro::Task<PendingQueueSummary>()> readQueue;
    };
    // The hooks every new dialog takes; resetHooks restores the defaults.
    static Hooks &hooks();
    static void resetHooks();

    explicit PendingSyncBackupDialog(QString trigger, QWidget *parent = nullptr);

    // Opens the dialog over context's window (neither a tap outside nor Escape closes it) and gives
    // what it closed with; false without an answer.
    static QCoro::Task<bool> show(QWidget *context, QString trigger);

    _BackupPhase phase() const { return phase_; }
    const std::optional<PendingSyncDump> &dump() const { return dump_; }

    // The run: the last attempt to send (once), the dump (once), then the upload. A second request
    // while one runs is ignored.
    QCoro::Task<void> run();
    QCoro::Task<void> share();

protected:
    void changeEvent(QEvent *event) override;

private:
    static QCoro::Task<void> _drain(QPointer<PendingSyncBackupDialog> self, Hooks hooks);
    static QCoro::Task<bool> _prepare(QPointer<PendingSyncBackupDialog> self, Hooks hooks);
    static QCoro::Task<void> _upload(QPointer<PendingSyncBackupDialog> self, Hooks hooks);
    static QCoro::Task<void> _readRemaining(QPointer<PendingSyncBackupDialog> self, Hooks hooks, int asked);
    void setPhase(_BackupPhase phase);
    void refresh();
    void closeWith(bool result);
    void stopSending();
    void cancel();
    bool isOpen() const;
    QString failureText() const;

    QString trigger_;
    Hooks hooks_;
    _BackupPhase phase_ = _BackupPhase::flushing;
    bool drainStarted_ = false;
    std::optional<PendingSyncDump> dump_;
    // What the dump holds, counted as the sync pill counts the queue.
    PendingQueueSummary saved_;
    std::optional<QString> reference_;
    // The owner-only copy of the dump in the rescue folder, until the server holds the dump.
    std::optional<QString> localCopy_;
    // The failed upload, or a build that failed; the shown text follows the active language.
    std::optional<PendingSyncDumpUploadResult> failure_;
    bool prepareFailed_ = false;
    std::optional<QString> sharedFileName_;
    bool running_ = false;
    // What the last attempt has left to send, read after each progress it told (the latest read wins).
    std::optional<PendingQueueSummary> remaining_;
    int remainingAsked_ = 0;
    std::shared_ptr<CancelToken> stop_;
    bool closed_ = false;

    CustomLoadingWidget *spinner_ = nullptr;
    QLabel *icon_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *message_ = nullptr;
    QLabel *remainingLine_ = nullptr;
    QWidget *referenceBox_ = nullptr;
    QLabel *referenceLabel_ = nullptr;
    QLabel *referenceValue_ = nullptr;
    QLabel *failedNote_ = nullptr;
    QLabel *sharedLine_ = nullptr;
    QLabel *hint_ = nullptr;
    CustomButton *stopButton_ = nullptr;
    CustomButton *continueButton_ = nullptr;
    CustomButton *cancelButton_ = nullptr;
    CustomButton *retryButton_ = nullptr;
    CustomButton *shareButton_ = nullptr;
};
