#pragma once

#include "core/error/result.h"
#include "models/release/release_check_data.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class ApiConsumer;
class CacheController;
class NetworkInfo;

// Asks the server whether a newer release exists, whether it is mandatory and whether the server is
// in maintenance, and keeps the last good answer for starts without network.
class ReleaseService {
public:
    ReleaseService(ApiConsumer &api, CacheController &cache, NetworkInfo &network);

    QCoro::Task<Result<ReleaseCheckData>> checkRelease();
    std::optional<ReleaseCheckData> getCachedRelease() const;
    QCoro::Task<QString> currentSemanticVersion();

    // The version text sent for a full version ("2.4.1+57" gives "2.4.1").
    static QString semanticVersionOf(const QString &version);

    // The application's version from the package information; none when it cannot be read.
    std::function<std::optional<QString>()> packageVersion;
    std::chrono::milliseconds timeout = std::chrono::seconds(8);

private:
    ApiConsumer &api_;
    CacheController &cache_;
    NetworkInfo &network_;
    std::optional<QString> version_;
};
