#pragma once

#include "services/upload/pending_uploads_service.h"
#include "views/sync/global_sync_banner.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;
class ColorDot;

// How the pill looks for a phase.
struct _SyncPillState {
    QColor background;
    QColor foreground;
    QString label;
    bool pulse = false;
};

// The inputs of the phase choice at one build.
struct SyncPillInputs {
    int pending = 0;
    bool online = false;
    bool connected = false;
    bool hasSynced = false;
    bool uploadFailing = false;
    bool streamDownLong = false;
    bool awaitingFirstSync = false;
    // The servers hold the requests on an open connection without answering in time.
    bool serverSlow = false;
};

SyncPillPhase _pickState(const SyncPillInputs &in);
// With the queue in what the user made ("1 sale waiting to be sent"); a bare number counts changes.
_SyncPillState appearanceFor(SyncPillPhase phase, const PendingQueueSummary &pending);
_SyncPillState appearanceFor(SyncPillPhase phase, int pending);
// What waits, in the active language: "1 sale", "2 sales and 1 other change", "3 changes".
QString pendingMadeText(const PendingQueueSummary &pending);
// The same with "waiting to be sent"; the operations behind it for the details.
QString pendingWaitingText(const PendingQueueSummary &pending);
QString pendingOperationsText(int operations);

// Remembers since when the sync stream is down and tells when 30 seconds have passed; the timer
// that fires at the mark calls the given rebuild.
class StreamDownTracker {
public:
    explicit StreamDownTracker(std::function<void()> rebuild, int limitMs = 30'000);
    bool track(bool connected, const QDateTime &now);
    bool timerPending() const { return timer_.isActive(); }
    void cancel() { timer_.stop(); }

private:
    std::function<void()> rebuild_;
    int limitMs_;
    std::optional<QDateTime> downSince_;
    QTimer timer_;
};

// The header's small sync status label; a tap re-checks the connection and restarts sync.
class SyncStatusPill : public QWidget {
    Q_OBJECT
public:
    explicit SyncStatusPill(QWidget *parent = nullptr);
    ~SyncStatusPill() override;

    QString label() const;
    SyncPillPhase phase() const { return phase_; }
    bool networkOnly() const { return networkOnly_; }
    void tap();

    // What the pill reads besides the database; replaceable in tests.
    struct Sources {
        std::function<bool()> networkOnline;
        std::function<bool()> serverSlow;
        std::function<void()> recheck;
        std::function<void()> resetWatchdog;
        std::function<void()> reconnect;
        std::function<std::optional<bool>()> firstSyncBannerUp; // none: controller not ready
        std::function<bool()> checkpointSinceOpen;
    };
    static Sources &sources();
    static int &streamDownLimitMs();
    // The connection as the pill tells it now, for the other indicators of the same state (the
    // strip of the first download): offline, slow, or neither (synced).
    static SyncPillPhase connectionNow(bool connected);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void apply(const _SyncPillState &state);
    void ensureCount();

    ColorDot *dot_ = nullptr;
    QLabel *text_ = nullptr;
    QVariantAnimation *pulse_ = nullptr;
    SyncPillPhase phase_ = SyncPillPhase::firstSync;
    bool networkOnly_ = true;
    int pending_ = 0;
    PendingQueueSummary summary_;
    bool countWatching_ = false;
    QPointer<QObject> countWatch_;
    StreamDownTracker tracker_;
    std::optional<QDateTime> lastTap_;
};
