#pragma once

#include "core/utils/observable.h"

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
    static std::optional<QString> lastSyncError;
    static std::optional<QDateTime> lastCredentialsAt;
    static bool preserveQueueOnTeardown;
    static std::shared_ptr<KaveloPowerSyncConnector> connector;

    // The selected pharmacy's organisation id (the current role's organisation); replaceable in tests.
    static std::function<std::optional<QString>()> currentOrganizationId;
    // The bounded connect of the sync connection; replaceable in tests.
    static std::function<QCoro::Task<void>(QString organizationId, QString reason)> _connectBounded;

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
};
