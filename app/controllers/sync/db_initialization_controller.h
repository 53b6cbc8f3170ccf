#pragma once

#include "bindings/lifecycle.h"

#include <syncdb/sync_status.h>

#include <QCoroTask>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

namespace syncdb {
class Watch;
}
class Completion;

enum class InitializationStage { notStarted, initializingDB, connecting, syncing, completed, error };
enum class SyncReadiness { none, orgData, full };

// The banner rules, shared with the first-sync gate.
bool isSyncOutstanding(bool bannerShown, bool bannerArmed, std::optional<qint64> downloadedOps, bool downloading,
                       bool hasSynced, std::optional<qint64> totalOps);
bool isSyncSettledEnoughToDisarm(bool connected, std::optional<qint64> downloadedOps, bool downloading, bool hasSynced,
                                 bool online, std::optional<qint64> totalOps);

// Follows the database phase as the user sees it: waits for the sync connection and the first
// download, publishes the stage and its text, the readiness of the data, the download progress,
// live row counts of the main tables and whether the sync banner shows. changed() follows every
// change a reader must see.
class DbInitializationController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    // The waits and timers; tests shorten them.
    struct Durations {
        int notOpenDelayMs = 500;
        int connectionTimeoutMs = 90'000;
        int firstSyncTimeoutMs = 900'000;
        int alreadySyncedDelayMs = 200;
        int afterSyncDelayMs = 400;
        int settleMs = 1'500;
        int slowSyncMs = 600'000;
        int tableCountThrottleMs = 2'000;
    };
    static Durations &durations();

    static const QStringList &watchedTables();
    static bool firstSyncCompleted;

    DbInitializationController();
    ~DbInitializationController() override;

    void onInit() override;
    void onClose() override;

    QCoro::Task<void> startInitialization();
    QCoro::Task<void> retry();
    void continueAnyway();
    void dismissSyncBanner();
    static void resetCompletionState();

    SyncReadiness syncReadiness() const;
    bool isDownloadOutstanding() const;
    bool isSyncBannerVisible() const;
    int tablesWithDataCount() const;
    qint64 totalRowCount() const;

    InitializationStage stage = InitializationStage::notStarted;
    QString statusMessage;
    std::optional<QString> errorMessage;
    std::optional<double> downloadFraction;
    bool bannerVisible = true;
    bool bannerArmed = true;
    bool bannerDismissed = false;
    bool syncSlow = false;
    bool lastHasSynced = false;
    bool lastOrgDataSynced = false;
    bool lastDownloading = false;
    std::optional<qint64> lastDownloadedOps;
    std::optional<qint64> lastTotalOps;
    QMap<QString, qint64> tableRowCounts;

signals:
    void changed();

private:
    QCoro::Task<void> waitForConnection();
    QCoro::Task<bool> monitorSync();
    void updateStage(InitializationStage stage, const QString &text, std::optional<QString> error = std::nullopt);
    void watchPowerSyncStatusContinuously();
    void applySyncStatus(const syncdb::SyncStatus &status);
    void recomputeBannerVisibility(bool settleTimerFired = false);
    void setBannerVisible(bool visible);
    void watchConnectivity();
    void watchTableCounts();
    void stopTableCounts();
    void resetInstance();
    bool online() const;
    static void setInitCompleteDeferred();

    QTimer settleTimer_, slowTimer_;
    QMetaObject::Connection statusSubscription_;
    QMetaObject::Connection connectivity_;
    QPointer<syncdb::Watch> tableWatch_;
    QPointer<Completion> monitorWait_;
    bool waitingForDatabase_ = false;
    bool closed_ = false;
};

QString localizedStageText(const QString &english);
