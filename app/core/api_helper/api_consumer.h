#pragma once

#include "core/api_helper/http_client.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

// The REST calls of the online services. Each returns the decoded body of a successful answer (a
// map, a list, a text or null) and raises ServerException on any transport or HTTP error.
class ApiConsumer {
public:
    using Json = nlohmann::ordered_json;

    virtual ~ApiConsumer() = default;

    virtual QCoro::Task<Json> get(QString path, Json queryParameters = Json::object(), HttpHeaders headers = {}) = 0;
    // The body is sent as JSON, or with isFormData as a multipart form whose files become file parts.
    virtual QCoro::Task<Json> post(QString path, std::optional<Json> data = std::nullopt, HttpHeaders headers = {},
                                   bool isFormData = false, QMap<QString, FormFile> files = {}) = 0;
    virtual QCoro::Task<Json> put(QString path, Json data = Json::object()) = 0;
    // DELETE, without body or query ("delete" is a reserved word).
    virtual QCoro::Task<Json> delete_(QString path) = 0;
};
