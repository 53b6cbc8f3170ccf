/*
 * Turns each REST verb into a prepared request, sends it through the shared client and returns the
 * decoded body. The verbs only fill in their options; sending and the translation of errors are
 * left to run. The client is held by reference and used again in the destructor, so it must
 * outlive this object.
 */
#include "core/api_helper/dio_consumer.h"

#include "core/api_helper/app_interceptors.h"
#include "core/config/env_config.h"
#include "core/error/exceptions.h"

DioConsumer::DioConsumer(HttpClient &client) : client_(client)
{
    client_.options().baseUrl = EnvConfig::apiBaseUrl();
    // Order matters: logging comes last so that it prints the headers the two stages before it
    // have set.
    stages_ = {std::make_shared<AuthInterceptor>(), std::make_shared<AppMetadataInterceptor>(),
               std::make_shared<LoggingInterceptor>()};
    for (const std::shared_ptr<Interceptor> &stage : stages_)
        client_.addInterceptor(stage);
}

DioConsumer::~DioConsumer()
{
    for (const std::shared_ptr<Interceptor> &stage : stages_)
        client_.removeInterceptor(stage);
}

QCoro::Task<DioConsumer::Json> DioConsumer::run(RequestOptions options)
{
    std::optional<HttpError> failed;
    try {
        HttpResponse response = co_await client_.fetch(std::move(options));
        co_return std::move(response.data);
    } catch (const HttpError &e) {
        // The error is copied out so that handleException runs after the catch block has ended.
        // Nothing is returned after that call, so it has to leave by throwing.
        failed = e;
    }
    handleException(*failed);
}

QCoro::Task<DioConsumer::Json> DioConsumer::get(QString path, Json queryParameters, HttpHeaders headers)
{
    RequestOptions o = client_.prepare(QStringLiteral("GET"), std::move(path), std::move(headers));
    o.queryParameters = std::move(queryParameters);
    co_return co_await run(std::move(o));
}

QCoro::Task<DioConsumer::Json> DioConsumer::post(QString path, std::optional<Json> data, HttpHeaders headers,
                                                 bool isFormData, QMap<QString, FormFile> files)
{
    RequestOptions o = client_.prepare(QStringLiteral("POST"), std::move(path), std::move(headers));
    o.data = std::move(data);
    o.isFormData = isFormData;
    o.files = std::move(files);
    co_return co_await run(std::move(o));
}

QCoro::Task<DioConsumer::Json> DioConsumer::put(QString path, Json data)
{
    RequestOptions o = client_.prepare(QStringLiteral("PUT"), std::move(path));
    o.data = std::move(data);
    co_return co_await run(std::move(o));
}

QCoro::Task<DioConsumer::Json> DioConsumer::delete_(QString path)
{
    co_return co_await run(client_.prepare(QStringLiteral("DELETE"), std::move(path)));
}
