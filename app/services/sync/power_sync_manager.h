#pragma once

#include "core/utils/observable.h"
#include "core/utils/session_teardown.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CancelToken;
class KaveloPowerSyncConnector;
struct DrainResult;

// What happens to an upload queue preserved across a forced session end, at the next connect.
enum class ForeignQueueVerdict { nothingPreserved, keepUndecided, keepOwn, discardForeign };
class SyncCheckpointTracker;
class SyncEndpointRecheckGate;

// The owner of the one local database of the application: opens the encrypted file (creating it,
// converting a plain file of earlier versions, moving an unreadable file aside), guards its key and
// publishes whether it is ready. Static members only.
class PowerSyncManager {
public:
    PowerSyncManager() = delete;

    static QCoro::Task<void> initialize(bool retryAfterQuarantine = false);
    // The open database; throws when none is open.
    static syncdb::Database &db();
    static QCoro::Task<void> writeTransaction(std::function<QCoro::Task<void>(syncdb::WriteContext &)> body);
    static QCoro::Task<syncdb::Rows> execute(QString sql, QVariantList params = {});
    static QCoro::Task<int> getPendingUploads();
    static QCoro::Task<void> whenInitialized();
    static std::optional<syncdb::SyncStatus> syncStatus();
    // The open database's status signal source (statusChanged), or null when none is open.
    static syncdb::Database *watchSyncStatus();
    static void setLastSyncError(const QString &message, const QString &place);
    static void clearLastSyncError();

    static Observable<bool> &isInitializedNotifier();
    // Whether the database file is open (connected or not: a start without the network opens it
    // and reads it, while isInitializedNotifier waits for the first connect).
    static Observable<bool> &databaseOpenNotifier();
    static std::optional<QString> lastSyncError;
    static std::optional<QDateTime> lastCredentialsAt;
    // The flag a forced session end sets (core/utils/session_teardown.h).
    static inline bool &preserveQueueOnTeardown = preserveUploadQueueOnTeardown;
    static std::shared_ptr<KaveloPowerSyncConnector> connector;

    // The selected pharmacy's organisation id (the current role's organisation); replaceable in tests.
    static std::function<std::optional<QString>()> currentOrganizationId;
    // The bounded connect of the sync connection: starts the watcher, connects and waits at most
    // connectLimitMs; a slower connect goes on in the background. Replaceable in tests.
    static std::function<QCoro::Task<void>(QString organizationId, QString reason)> _connectBounded;

    // --- Connection: reconnect, resume, disconnect and the service address watch ---
    static QCoro::Task<void> reconnectWithCurrentRole();
    // Never throws.
    static QCoro::Task<void> resumeConnection();
    // Never throws; the file stays open.
    static QCoro::Task<void> disconnect();
    static QCoro::Task<void> _prepareTerminalForConnect();
    static void _watchEndpoint();
    static void noteEndpointChanged(const QString &previous);
    static void _applyEndpointChange();
    static QCoro::Task<void> _recheckEndpoint();
    // Whether a new checkpoint arrived since the connection opened.
    static bool checkpointSinceOpen();
    static SyncEndpointRecheckGate &_endpointGate();
    static SyncCheckpointTracker &_checkpointTracker();
    static bool endpointChangePending();

    // The sync client's own connect and disconnect; replaceable in tests.
    static std::function<QCoro::Task<void>(QVariantMap parameters)> _clientConnect;
    static std::function<QCoro::Task<void>()> _clientDisconnect;
    static int connectLimitMs;    // 15 s
    static int disconnectLimitMs; // 5 s during a reconnect

    static QString _getDatabasePath();
    static const syncdb::Schema &_loadSchema();
    static bool _isPlaintextSqlite(const QString &path);
    static QCoro::Task<void> _migrateLegacyPlaintextDatabase(QString path, QString key);
    static void _sqlcipherExport(const QString &plainPath, const QString &encryptedPath, const QString &key);
    static bool _looksLikeCipherFailure(const QString &error);
    static bool _quarantineUnreadableDatabase(const QString &path);

    // --- Upload queue: teardown, preserved queue and owned drains ---
    // The cancel token of the upload drain in flight.
    static std::shared_ptr<CancelToken> activeUploadCancelToken;
    // Ends the pharmacy's sync session keeping synced rows; clears or preserves the upload queue.
    static QCoro::Task<void> clearOrgScopedDataKeepingGeneral(std::optional<QString> ownerUserId = std::nullopt);
    static QCoro::Task<void> clearUploadQueueInTx(syncdb::WriteContext &context, bool preserve);
    static ForeignQueueVerdict decideForeignQueue(const std::optional<QString> &currentUserId,
                                                  const std::optional<QString> &ownerId);
    static QCoro::Task<void> discardForeignPreservedQueue();
    static void cancelActiveUpload(const QString &reason);
    static QCoro::Task<std::optional<DrainResult>> drainBeforeTeardown(int disconnectCapMs = 5000, int drainCapMs = 30000);
    static QCoro::Task<std::optional<DrainResult>> drainPendingUploadsOnce(int limitMs);
    // stop fires when the user stops the backup.
    static QCoro::Task<std::optional<DrainResult>> drainForBackup(std::function<void(int)> progress,
                                                                  std::shared_ptr<CancelToken> stop);
    // The sync client's disconnect as the teardown uses it; replaceable in tests.
    static std::function<QCoro::Task<void>()> disconnectForTeardown;
    // Durations of the teardown and backup drains (tests shorten them).
    static int teardownStepLimitMs;    // 5 s: disconnect and queue clear
    static int backupSampleMs;         // 1 s
    static int backupNoProgressMs;     // 20 s
    static int backupHardCapMs;        // 10 min

    // Closes and drops the handle (tests only: the application keeps it open for its lifetime).
    static QCoro::Task<void> resetForTests();

    static inline const QString kNotInitialized =
        QStringLiteral("PowerSync not initialized. Call PowerSyncManager.initialize() first.");
    static inline const QString kNotInitializedShort = QStringLiteral("PowerSync not initialized");

private:
    static QCoro::Task<void> initializeLocked(bool retryAfterQuarantine);
    static QCoro::Task<void> connectSequence(QString organizationId, QString reason);
    static QCoro::Task<void> connectBoundedDefault(QString organizationId, QString reason);
    static QCoro::Task<void> reconnectSteps(QString organizationId);
    static void onStatus(const syncdb::SyncStatus &status);
};
