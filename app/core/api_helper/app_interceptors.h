#pragma once

#include "core/api_helper/http_client.h"

#include <functional>
#include <optional>

// First stage: stamps the selected pharmacy ("organization_id") on every request, or removes the
// header when none is selected.
class AuthInterceptor : public Interceptor {
public:
    // Where the id of the current role's organisation comes from. Until the auth service installs
    // its own, the stored "selectedRole" is read.
    static std::function<std::optional<QString>()> &currentOrganizationId();
    static std::optional<QString> storedOrganizationId();

    QCoro::Task<void> onRequest(RequestOptions &options) override;
};

// Second stage: platform, version, locale and code patch on every request.
class AppMetadataInterceptor : public Interceptor {
public:
    QCoro::Task<void> onRequest(RequestOptions &options) override;
};

// Last stage: diagnostics of requests, answers and errors, printed only in development builds.
// Passwords, PINs, one-time codes, tokens, keys and the authorisation header are masked.
class LoggingInterceptor : public Interceptor {
public:
    QCoro::Task<void> onRequest(RequestOptions &options) override;
    QCoro::Task<void> onResponse(const RequestOptions &options, HttpResponse &response) override;
    QCoro::Task<void> onError(HttpError &error) override;

    static bool enabled();
    static nlohmann::ordered_json redact(const nlohmann::ordered_json &value);
    static HttpHeaders redactHeaders(const HttpHeaders &headers);
};

// An answer 503 whose body has the code "maintenance_mode" switches the maintenance screen on
// with the body's message; the request still fails as usual.
class MaintenanceInterceptor : public Interceptor {
public:
    // Where the lock goes; installed with the maintenance controller.
    static std::function<void(std::optional<QString> message)> &lock();

    QCoro::Task<void> onError(HttpError &error) override;
};
