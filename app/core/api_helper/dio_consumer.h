#pragma once

#include "core/api_helper/api_consumer.h"

// ApiConsumer over the shared HTTP client. Construction sets the client's base address to
// EnvConfig.apiBaseUrl and appends the request stages (organisation, metadata, logging); the
// consumer takes its stages away again when it goes, so that a later one's are the only ones.
class DioConsumer : public ApiConsumer {
public:
    explicit DioConsumer(HttpClient &client);
    ~DioConsumer() override;

    QCoro::Task<Json> get(QString path, Json queryParameters = Json::object(), HttpHeaders headers = {}) override;
    QCoro::Task<Json> post(QString path, std::optional<Json> data = std::nullopt, HttpHeaders headers = {},
                           bool isFormData = false, QMap<QString, FormFile> files = {}) override;
    QCoro::Task<Json> put(QString path, Json data = Json::object()) override;
    QCoro::Task<Json> delete_(QString path) override;

    HttpClient &client() { return client_; }

private:
    QCoro::Task<Json> run(RequestOptions options);

    HttpClient &client_;
    std::vector<std::shared_ptr<Interceptor>> stages_;
};
