#pragma once

#include "services/upload/headless_upload_core.h"

#include <syncdb/sync_client.h>

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A failure to obtain sync credentials; the sync client tries again later.
class _TransientCredentialsFailure : public std::runtime_error {
public:
    explicit _TransientCredentialsFailure(const QString &message)
        : std::runtime_error(("PowerSync credentials unavailable (transient): " + message).toStdString()), message(message) {}
    QString message;
};

class CancelToken;

// The backend connector of the sync client: credentials for the sync service and the upload of
// queued changes.
class KaveloPowerSyncConnector : public syncdb::SyncConnector {
public:
    // What the connector needs of the signed-in session; the defaults use the registered
    // authentication controller and the settings.
    struct Session {
        // Requests a new token for the selected pharmacy; true when stored. The error text is kept.
        std::function<QCoro::Task<bool>()> requestToken;
        std::function<std::optional<QString>()> lastRequestError;
        std::function<std::optional<QString>()> storedToken;
        std::function<QString()> currentEndpoint;
        std::function<bool()> inBackground;
        std::function<void(QString oldEndpoint)> noteEndpointChanged;
    };

    KaveloPowerSyncConnector();
    explicit KaveloPowerSyncConnector(Session session);

    QCoro::Task<std::optional<syncdb::SyncCredentials>> fetchCredentials() override;
    // Called by the sync client whenever its queue holds changes; every failure is rethrown.
    QCoro::Task<void> uploadData(syncdb::Database &db) override;
    void invalidateCredentials() override { cached_.reset(); }
    const std::optional<syncdb::SyncCredentials> &cachedCredentials() const { return cached_; }

    std::optional<QString> lastProvidedToken;
    std::optional<QString> lastPreconditionMessage;
    std::optional<QString> lastSidelineNoticeKey;

    // --- Upload of queued changes ---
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
    // Shows a danger snack bar (title, message); replaceable in tests.
    std::function<void(QString title, QString message)> showDanger;
    // Where parked transactions go (SidelinedUploadsService.addBatch when null).
    SidelineCallback onSideline;

    static Session defaultSession();
    // Where the default session asks the signed-in account for a fresh token, and reads why the
    // last request failed; the application installs it at start-up (none: no token is requested).
    struct TokenSource {
        std::function<QCoro::Task<bool>()> requestToken;
        std::function<std::optional<QString>()> lastRequestError;
    };
    static TokenSource &installedTokenSource();

private:
    QCoro::Task<std::optional<syncdb::SyncCredentials>> fetch();

    Session session_;
    std::optional<syncdb::SyncCredentials> cached_;
    quint64 generation_ = 0; // the session generation cached_ and lastProvidedToken belong to
};
