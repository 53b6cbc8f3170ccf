#pragma once

#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"

#include <stdexcept>

namespace catalogue_test {

// A server that is never reached and a network that is down: the catalogue works offline.
class NoApi : public ApiConsumer {
public:
    QCoro::Task<Json> get(QString, Json, HttpHeaders) override { throw std::runtime_error("offline"); }
    QCoro::Task<Json> post(QString, std::optional<Json>, HttpHeaders, bool, QMap<QString, FormFile>) override
    {
        throw std::runtime_error("offline");
    }
    QCoro::Task<Json> put(QString, Json) override { throw std::runtime_error("offline"); }
    QCoro::Task<Json> delete_(QString) override { throw std::runtime_error("offline"); }
};
class NoNetwork : public NetworkInfo {
public:
    QCoro::Task<bool> isConnected() override { co_return false; }
};

} // namespace catalogue_test
