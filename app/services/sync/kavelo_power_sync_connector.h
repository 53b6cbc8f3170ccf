#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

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

protected:
    std::optional<Credentials> cached_;
};
