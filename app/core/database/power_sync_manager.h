#pragma once

#include "core/utils/observable.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KaveloPowerSyncConnector;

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

    // Closes and drops the handle (tests only: the application keeps it open for its lifetime).
    static QCoro::Task<void> resetForTests();

    static inline const QString kNotInitialized =
        QStringLiteral("PowerSync not initialized. Call PowerSyncManager.initialize() first.");
    static inline const QString kNotInitializedShort = QStringLiteral("PowerSync not initialized");

private:
    static QCoro::Task<void> initializeLocked(bool retryAfterQuarantine);
    static QCoro::Task<void> connectSequence(QString organizationId, QString reason);
};
