#pragma once

#include "core/api_helper/http_client.h"

#include <QDateTime>

#include <functional>
#include <optional>

class QWidget;

// First stage: stamps the selected pharmacy ("organization_id") on every request, or removes the
// header when none is selected. Its error stage reacts to the server's maintenance mode (503), the
// refusal of a sync token to an employee who lost access (403) and a dead session (401), which ends
// in a forced sign-out after the unsent changes were rescued. The error is passed on unchanged, and
// only once its handling has finished.
class AuthInterceptor : public Interceptor {
public:
    // Where the id of the current role's organisation comes from. Until the auth service installs
    // its own, the stored "selectedRole" is read.
    static std::function<std::optional<QString>()> &currentOrganizationId();
    static std::optional<QString> storedOrganizationId();
    // The steps of a forced sign-out that belong to the signed-in session (the rescue of unsent
    // changes, the local sign-in, the sync connection); the application installs them. A step not
    // installed is passed by with its log line.
    struct ForcedSignOutSteps {
        std::function<QCoro::Task<void>()> captureUnsyncedChanges;
        std::function<QCoro::Task<void>()> clearLocalSignIn;
        std::function<QCoro::Task<void>(std::optional<QString> ownerId)> tearDownSync;
    };
    static ForcedSignOutSteps &forcedSignOutSteps();

    QCoro::Task<void> onRequest(RequestOptions &options) override;
    QCoro::Task<void> onError(HttpError &error) override;

    // The tests on a request's address. A request goes to the sync service only when the sync
    // address is set and the request has its scheme, host and port and a path under its path; a
    // request under the REST address (at least as deep) is a REST call, whatever the sync address.
    static bool isSyncServiceRequest(const RequestOptions &request, const QString &syncUrl);
    static bool isSyncTokenRequest(const RequestOptions &request);
    static bool isPublicSignInRequest(const RequestOptions &request);
    static bool isMaintenanceAnswer(const HttpResponse &response);

    // The forced sign-out: one at a time; returns once the user was signed out locally.
    static QCoro::Task<void> forceLogout();

    // The process-wide state: the re-entrancy flag of the forced sign-out and the time of the last
    // employment-revoked notice.
    static bool isForcingLogout() { return _forcingLogout; }
    static void resetForTests();
    static constexpr qint64 kEmploymentNoticeWindowMs = 10 * 60 * 1000;

private:
    static QCoro::Task<void> _handleUnauthorized(RequestOptions request);
    static void _handleMaintenance(const HttpResponse &response);
    static void _employmentRevokedNotice(const HttpResponse &response);
    static QCoro::Task<void> _preserveQueueForOwner();
    static QCoro::Task<void> _runForcedLogout();
    static QCoro::Task<void> _clearLocalSignIn();
    static void _goToSignIn();
    static QCoro::Task<void> _tearDownSync(std::optional<QString> ownerId);
    static QWidget *_shownContext();

    static bool _forcingLogout;
    static std::optional<QDateTime> _lastEmploymentNoticeAt;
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
