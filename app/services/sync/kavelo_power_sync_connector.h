#pragma once

#include "services/upload/headless_upload_core.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class CancelToken;

// The backend connector of the sync client: credentials for the sync service and the upload of
// queued changes.
class KaveloPowerSyncConnector {
public:
    struct Credentials {
        QString endpoint;
        QString token;
        std::optional<QDateTime> expiresAt;
    };

    virtual ~KaveloPowerSyncConnector() = default;
    // Forgets the cached credentials, so that the next fetch asks the server.
    virtual void invalidateCredentials() { cached_.reset(); }
    const std::optional<Credentials> &cachedCredentials() const { return cached_; }

    // --- Upload of queued changes ---
    // Called by the sync client whenever its queue holds changes; every failure is rethrown.
    virtual QCoro::Task<void> uploadData(syncdb::Database &db);
    // One guarded drain: checks the preconditions, holds the drain lock, parks refused transactions.
    QCoro::Task<DrainResult> drainOnce(syncdb::Database *db, bool rethrow, std::shared_ptr<CancelToken> cancelToken = {},
                                       bool ownedByTeardown = false);
    // Shows the park notice of a transaction parked with a reason (once per distinct notice).
    void _notifyPermanentSideline(QString reason, std::optional<QString> detail, QStringList tables);
    // A transaction failed and was not parked: last sync error and, when relevant, the
    // organisation-missing notice.
    void _onUploadFailure(int opCount, std::optional<int> statusCode, std::optional<nlohmann::ordered_json> errorBody,
                          std::exception_ptr error);
    void _showOrganizationNotFoundMessageIfRelevant(std::exception_ptr error);
    static bool _isOrganizationProductsFkError(std::exception_ptr error);

    std::optional<QString> lastPreconditionMessage;
    std::optional<QString> lastSidelineNoticeKey;
    // Shows a danger snack bar (title, message); replaceable in tests.
    std::function<void(QString title, QString message)> showDanger;
    // Where parked transactions go (SidelinedUploadsService.addBatch when null).
    SidelineCallback onSideline;

protected:
    std::optional<Credentials> cached_;
};
