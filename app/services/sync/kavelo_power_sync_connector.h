#pragma once

#include <syncdb/sync_client.h>

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

// A failure to obtain sync credentials; the sync client tries again later.
class _TransientCredentialsFailure : public std::runtime_error {
public:
    explicit _TransientCredentialsFailure(const QString &message)
        : std::runtime_error(("PowerSync credentials unavailable (transient): " + message).toStdString()), message(message) {}
    QString message;
};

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
    // Uploads are the upload drain's; until it runs here nothing is sent.
    QCoro::Task<void> uploadData(syncdb::Database &db) override;
    void invalidateCredentials() override { cached_.reset(); }
    const std::optional<syncdb::SyncCredentials> &cachedCredentials() const { return cached_; }

    std::optional<QString> lastProvidedToken;
    std::optional<QString> lastPreconditionMessage;
    std::optional<QString> lastSidelineNoticeKey;

    static Session defaultSession();

private:
    QCoro::Task<std::optional<syncdb::SyncCredentials>> fetch();

    Session session_;
    std::optional<syncdb::SyncCredentials> cached_;
};
