/*
 * Stamps headers on outgoing requests, prints diagnostics and reacts to failed answers. On the way
 * out AuthInterceptor sets the organisation and the session generation, and the other stages add
 * the app's metadata and the log lines. On the way back its error stage sorts a failure by status
 * code and address, and a 401 that belongs to the present session ends in forceLogout. That
 * sign-out has a fixed order: record the queue's owner, capture unsent changes, tell the user,
 * clear the local sign-in, tear down sync, show the sign-in page. _forcingLogout and
 * sessionInvalidatingObs are shared by all requests, so several 401s at once start a single
 * sign-out.
 */
#include "core/api_helper/app_interceptors.h"
#include "core/session/session_context.h"
#include "core/session/ui_requests.h"

#include "core/cache/cache_controller.h"
#include "core/config/env_config.h"
#include "core/config/flavor_config.h"
#include "core/config/version_config.h"
#include "core/error/app_errors.h"
#include "core/error/exceptions.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/app_flags.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/json_qt.h"
#include "core/utils/session_teardown.h"

#include <QDebug>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>

// Hands out a reference to a static function object, so a caller installs another source by
// assigning to the result. Until then the stored role is read.
std::function<std::optional<QString>()> &AuthInterceptor::currentOrganizationId()
{
    static std::function<std::optional<QString>()> source = &AuthInterceptor::storedOrganizationId;
    return source;
}

std::optional<QString> AuthInterceptor::storedOrganizationId()
{
    return currentOrganizationIdFromCache();
}

QCoro::Task<void> AuthInterceptor::onRequest(RequestOptions &options)
{
    std::optional<QString> orgId;
    try {
        // The first pair of parentheses fetches the source, the second runs it. An empty function
        // is passed over, because calling it would throw.
        if (currentOrganizationId())
            orgId = currentOrganizationId()();
    } catch (...) {
        orgId.reset(); // the request always proceeds
    }
    // Without an id, a header the options already hold is taken out, so the request does not go
    // out under an organisation that is no longer selected.
    if (orgId)
        options.headers.insert(QStringLiteral("organization_id"), *orgId);
    else
        options.headers.remove(QStringLiteral("organization_id"));
    // Filled in only when absent, so a request that already carries a generation stays tied to the
    // session it was made for. _handleUnauthorized compares it with the current one when a 401
    // comes back.
    if (!options.sessionGeneration)
        options.sessionGeneration = SessionContext::generation();
    co_return;
}

QCoro::Task<void> AppMetadataInterceptor::onRequest(RequestOptions &options)
{
    options.headers.insert(QStringLiteral("X-App-Platform"), QStringLiteral("desktop"));
    options.headers.insert(QStringLiteral("X-App-Version"),
                           VersionConfig::isInitialized() ? VersionConfig::fullVersion() : QStringLiteral("unknown"));
    options.headers.insert(QStringLiteral("X-App-Locale"),
                           activeLanguage() == AppLanguage::Arabic ? QStringLiteral("ar") : QStringLiteral("en"));
    // Before the version is initialised the patch header is left out altogether, while
    // X-App-Version is still sent with the text "unknown".
    if (VersionConfig::isInitialized())
        options.headers.insert(QStringLiteral("X-App-Patch"), VersionConfig::patchHeaderValue());
    else
        options.headers.remove(QStringLiteral("X-App-Patch"));
    co_return;
}

namespace {

// Matches parts of a name, ignoring case: "accessToken" is caught by "token" and "X-Api-Key" by
// "key". Harmless names such as "statusCode" are caught too, by "code". New entries must be in
// lower case, since only the name is lowered before the comparison.
bool isSecretName(const QString &name)
{
    static const char *const parts[] = {"password", "pin", "otp", "token", "secret", "key", "code", "authorization"};
    const QString lower = name.toLower();
    for (const char *p : parts) {
        if (lower.contains(QLatin1String(p)))
            return true;
    }
    return false;
}

} // namespace

bool LoggingInterceptor::enabled()
{
    return FlavorConfig::flavor() == QLatin1String("dev");
}

// Builds a masked copy and leaves the input as it was, so the real body can still be sent or
// decoded. Masking goes by key, at any depth: {"user":{"pin":"1234"},"token":null} becomes
// {"user":{"pin":"***"},"token":null}. Null stays visible, so the log shows that a value was
// missing.
nlohmann::ordered_json LoggingInterceptor::redact(const nlohmann::ordered_json &value)
{
    if (value.is_object()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            // A secret key hides its whole value, even an object or a list, without descending
            // into it.
            if (isSecretName(QString::fromStdString(it.key())) && !it->is_null())
                out[it.key()] = "***";
            else
                out[it.key()] = redact(it.value());
        }
        return out;
    }
    if (value.is_array()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto &e : value)
            out.push_back(redact(e));
        return out;
    }
    return value;
}

HttpHeaders LoggingInterceptor::redactHeaders(const HttpHeaders &headers)
{
    HttpHeaders out;
    for (auto it = headers.begin(); it != headers.end(); ++it)
        out.insert(it.key(), isSecretName(it.key()) ? QStringLiteral("***") : it.value());
    return out;
}

namespace {
QString headersText(const HttpHeaders &headers)
{
    QStringList parts;
    for (auto it = headers.begin(); it != headers.end(); ++it)
        parts << it.key() + QStringLiteral(": ") + it.value();
    return parts.join(QStringLiteral(", "));
}

// Masks first, while the keys can still be told apart, and only then turns the body into text and
// cuts it. A text of 2500 characters is printed as its first 2000 and an ellipsis.
QString bodyText(const nlohmann::ordered_json &body)
{
    QString text = JsonQt::dump(LoggingInterceptor::redact(body));
    if (text.size() > 2000)
        text = text.left(2000) + QStringLiteral("…");
    return text;
}
} // namespace

QCoro::Task<void> LoggingInterceptor::onRequest(RequestOptions &options)
{
    // The test comes before any text is built, so outside development builds neither the masking
    // nor the formatting costs anything.
    if (enabled()) {
        qInfo().noquote() << QStringLiteral("[HTTP] --> %1 %2 (connect %3 ms, send %4 ms, receive %5 ms)")
                                 .arg(options.method, options.url())
                                 .arg(options.connectTimeoutMs)
                                 .arg(options.sendTimeoutMs)
                                 .arg(options.receiveTimeoutMs);
        qInfo().noquote() << QStringLiteral("[HTTP] headers: ") + headersText(redactHeaders(options.headers));
        if (options.data)
            qInfo().noquote() << QStringLiteral("[HTTP] body: ") + bodyText(*options.data);
    }
    co_return;
}

QCoro::Task<void> LoggingInterceptor::onResponse(const RequestOptions &options, HttpResponse &response)
{
    // The status goes in first and the address with the last arg call, so a percent sequence in
    // the address is not taken for a place marker. The body is appended with + for the same
    // reason.
    if (enabled())
        qInfo().noquote() << QStringLiteral("[HTTP] <-- %1 %2 %3").arg(response.statusCode).arg(options.method, options.url())
                                 + QStringLiteral(" ") + bodyText(response.data);
    co_return;
}

QCoro::Task<void> LoggingInterceptor::onError(HttpError &error)
{
    if (enabled()) {
        // No response means that the request failed before an answer arrived; the status is then
        // printed as "-" and no body follows.
        const QString status = error.response ? QString::number(error.response->statusCode) : QStringLiteral("-");
        qInfo().noquote() << QStringLiteral("[HTTP] <-- error %1 %2 %3: %4")
                                 .arg(status, error.request.method, error.request.url(), error.message)
                                 + (error.response ? QStringLiteral(" ") + bodyText(error.response->data) : QString());
    }
    co_return;
}

// ---------------------------------------------------------------------------------------------
// The error stage of AuthInterceptor

bool AuthInterceptor::_forcingLogout = false;
std::optional<QDateTime> AuthInterceptor::_lastEmploymentNoticeAt;

// All three steps start out empty. The application assigns them through this reference, and the
// sign-out tests each one before it calls it.
AuthInterceptor::ForcedSignOutSteps &AuthInterceptor::forcedSignOutSteps()
{
    static ForcedSignOutSteps steps;
    return steps;
}

void AuthInterceptor::resetForTests()
{
    _forcingLogout = false;
    _lastEmploymentNoticeAt.reset();
}

namespace {

void logLine(const QString &line) { qInfo().noquote() << line; }

QString errorText(std::exception_ptr error) { return SessionTeardown::describe(error); }

// The id of the signed-in user as the session holds it.
std::optional<QString> signedInUserId()
{
    const std::optional<QString> id = SessionContext::userId();
    // An empty id counts as no id, so the upload queue is never recorded under a blank owner.
    if (!id || id->isEmpty())
        return std::nullopt;
    return id;
}

// Whether an account is signed in: its API token is stored.
bool someoneSignedIn()
{
    CacheController cache;
    // A missing token and an empty one both mean that nobody is signed in.
    return !cache.getString(CacheKeys::token).value_or(QString()).isEmpty();
}

// The page on top of the navigation stack while it is shown, else null.
QWidget *currentPage()
{
    QStackedWidget *stack = AppNavigator::stack();
    QWidget *page = stack ? stack->currentWidget() : nullptr;
    return page && page->isVisible() ? page : nullptr;
}

QString pathOf(const RequestOptions &request) { return QUrl(request.url()).path(); }

// Looks at the path alone, so a query value that happens to contain "auth/login" does not match. A
// part may stand anywhere in the path, which lets "/api/v1/auth/login" match whatever prefix the
// base address adds.
bool pathContainsAny(const RequestOptions &request, std::initializer_list<const char *> parts)
{
    const QString path = pathOf(request);
    for (const char *part : parts)
        if (path.contains(QLatin1String(part)))
            return true;
    return false;
}

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    return -1;
}

// The length of base's path when url lies under base: the same scheme, host and port, and a path
// equal to or below base's path. Nothing when it does not, or when base is not a usable address.
std::optional<int> depthUnder(const QUrl &url, const QString &baseText)
{
    const QString trimmed = baseText.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl base(trimmed);
    if (!base.isValid() || base.host().isEmpty() || !url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != base.scheme().toLower() || url.host().toLower() != base.host().toLower())
        return std::nullopt;
    if (url.port(defaultPort(scheme)) != base.port(defaultPort(scheme)))
        return std::nullopt;
    // Dot segments are resolved on both sides before the comparison, so "/sync/../v1" does not
    // count as lying under "/sync". Slashes at the end of the base are cut, which makes "/sync/"
    // and "/sync" the same base.
    QString basePath = base.adjusted(QUrl::NormalizePathSegments).path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    const QString path = url.adjusted(QUrl::NormalizePathSegments).path();
    // The added slash makes the match end at a segment border: "/sync/data" lies under "/sync",
    // "/synchro" does not. A base without a path holds every path on its host and has depth 0.
    if (!basePath.isEmpty() && path != basePath && !path.startsWith(basePath + QLatin1Char('/')))
        return std::nullopt;
    return int(basePath.size());
}

// The possible readings of a 401. Only syncToken and userApi lead to a sign-out; the other three
// are logged and left to the caller.
enum class UnauthorizedCase { invalidationRunning, syncService, syncToken, publicSignIn, userApi };

// The order of the tests decides. A running invalidation comes first, so that late 401s do not
// start another one, and the sync service is ruled out before the paths are looked at. Whatever
// matches none of the tests counts as a call of the signed-in user.
UnauthorizedCase classifyUnauthorized(const RequestOptions &request)
{
    if (sessionInvalidatingObs().get())
        return UnauthorizedCase::invalidationRunning;
    QString syncUrl;
    try {
        syncUrl = EnvConfig::powerSyncUrl();
    } catch (...) {
        syncUrl.clear(); // no readable sync address: nothing counts as a sync service request
    }
    if (AuthInterceptor::isSyncServiceRequest(request, syncUrl))
        return UnauthorizedCase::syncService;
    if (AuthInterceptor::isSyncTokenRequest(request))
        return UnauthorizedCase::syncToken;
    if (AuthInterceptor::isPublicSignInRequest(request))
        return UnauthorizedCase::publicSignIn;
    return UnauthorizedCase::userApi;
}

// The function is taken by value, so this coroutine keeps its own copy alive while the call is
// suspended, even if the installed step is replaced meanwhile.
QCoro::Task<void> runOptional(std::function<QCoro::Task<void>()> call)
{
    if (call)
        co_await call();
}


} // namespace

bool AuthInterceptor::isSyncServiceRequest(const RequestOptions &request, const QString &syncUrl)
{
    const QUrl url(request.url());
    const std::optional<int> sync = depthUnder(url, syncUrl);
    if (!sync)
        return false;
    QString restBase = request.baseUrl;
    // The request's own base address has priority; the configured one stands in only when that is
    // blank. If neither can be had, the sync match alone decides.
    if (restBase.trimmed().isEmpty()) {
        try {
            restBase = EnvConfig::apiBaseUrl();
        } catch (...) {
            restBase.clear();
        }
    }
    // Both addresses hold the request: the deeper one names the service; a tie is a REST call.
    const std::optional<int> rest = depthUnder(url, restBase);
    return !rest || *rest < *sync;
}

bool AuthInterceptor::isSyncTokenRequest(const RequestOptions &request)
{
    return pathContainsAny(request, {"powersync/token", "powersync-token"});
}

// A 401 from these addresses is an answer to what was submitted, not a sign that the stored
// session has expired, so it must not sign anyone out.
bool AuthInterceptor::isPublicSignInRequest(const RequestOptions &request)
{
    return pathContainsAny(request, {"auth/login", "auth/forgot-password", "auth/verify-otp", "auth/reset-password",
                                     "auth/session-release"});
}

// Status 503 alone is not enough, since an overloaded server can send it too: the body must be an
// object whose "code" is the text "maintenance_mode". The type is tested before the value is read,
// because reading a number as a string would throw.
bool AuthInterceptor::isMaintenanceAnswer(const HttpResponse &response)
{
    const nlohmann::ordered_json &body = response.data;
    if (!body.is_object())
        return false;
    const auto code = body.find("code");
    return code != body.end() && code->is_string() && code->get<std::string>() == "maintenance_mode";
}

QCoro::Task<void> AuthInterceptor::onError(HttpError &error)
{
    // Every case catches its own failures: the error received always goes on unchanged.
    if (!error.response)
        co_return;
    // At most one handler runs. A 503 without the maintenance code, or a 403 from an address other
    // than the sync token's, goes on to the caller with no reaction here.
    const int status = error.response->statusCode;
    if (status == 503 && isMaintenanceAnswer(*error.response))
        _handleMaintenance(*error.response);
    else if (status == 403 && isSyncTokenRequest(error.request))
        _employmentRevokedNotice(*error.response);
    else if (status == 401)
        co_await _handleUnauthorized(error.request);
}

void AuthInterceptor::_handleMaintenance(const HttpResponse &response)
{
    try {
        // The message stays unset when the body has none or holds something other than text; the
        // lock is requested either way.
        std::optional<QString> message;
        const auto text = response.data.find("message");
        if (text != response.data.end() && text->is_string())
            message = QString::fromStdString(text->get<std::string>());
        UiRequests::maintenanceLock(message);
    } catch (...) {
        logLine(QStringLiteral("Failed to handle maintenance 503: ") + errorText(std::current_exception()));
    }
}

void AuthInterceptor::_employmentRevokedNotice(const HttpResponse &response)
{
    try {
        const QDateTime now = Clock::now();
        // Holds back repeats for ten minutes: after a refusal at 10:00, one at 10:09 is dropped
        // and one at 10:10 is handled again. A negative difference, after the clock was set back,
        // does not hold the notice back.
        if (_lastEmploymentNoticeAt) {
            const qint64 elapsed = _lastEmploymentNoticeAt->msecsTo(now);
            if (elapsed >= 0 && elapsed < kEmploymentNoticeWindowMs)
                return;
        }
        // Set before the checks below, so a refusal that shows nothing also starts the window. A
        // repeat dropped above does not extend it.
        _lastEmploymentNoticeAt = now;
        const nlohmann::ordered_json &body = response.data;
        if (body.is_object()) {
            const auto reason = body.find("reason");
            if (reason != body.end() && reason->is_string() && reason->get<std::string>() == "students_disabled")
                return;
        }
        QWidget *context = currentPage();
        if (!context)
            return;
        const QString title =
            parseServerErrorMessage(body, tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"));
        UiRequests::snackBar(context, UiSnackKind::warning, title);
    } catch (...) {
        logLine(QStringLiteral("Failed to surface the employment-revoked 403: ") + errorText(std::current_exception()));
    }
}

// Takes the request by value, so the coroutine has its own copy across its suspensions. The two
// checks at the top keep a late 401 from an ended session, or one received while signed out, from
// ending a session it does not belong to.
QCoro::Task<void> AuthInterceptor::_handleUnauthorized(RequestOptions request)
{
    if (request.sessionGeneration && !SessionContext::isCurrent(*request.sessionGeneration)) {
        logLine(QStringLiteral("401 to a request of a session that has ended — its own failure, no sign-out"));
        co_return;
    }
    if (!someoneSignedIn()) {
        logLine(QStringLiteral("401 while nobody is signed in — the request's own failure, no sign-out"));
        co_return;
    }
    std::exception_ptr error;
    try {
        const UnauthorizedCase kind = classifyUnauthorized(request);
        switch (kind) {
        case UnauthorizedCase::invalidationRunning:
            logLine(QStringLiteral("401 ignored — session invalidation already in progress"));
            break;
        case UnauthorizedCase::syncService:
            logLine(QStringLiteral("PowerSync 401 detected - will be handled by PowerSync connector"));
            break;
        case UnauthorizedCase::publicSignIn:
            logLine(QStringLiteral("401 from public auth endpoint — business error, not a session expiry"));
            break;
        case UnauthorizedCase::syncToken:
        case UnauthorizedCase::userApi:
            break;
        }
        const bool signOut = kind == UnauthorizedCase::syncToken || kind == UnauthorizedCase::userApi;
        // Has to come before forceLogout: the user id is still available here, and the preserve
        // flag must be set by the time the sync teardown runs.
        if (signOut)
            co_await _preserveQueueForOwner();
        if (kind == UnauthorizedCase::syncToken)
            logLine(QStringLiteral("/powersync/token 401 — session is dead, forcing logout"));
        else if (kind == UnauthorizedCase::userApi)
            logLine(QStringLiteral("User API 401 detected - showing logout dialog"));
        if (signOut)
            co_await forceLogout();
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        AppErrors::report(errorText(error), QStringLiteral("AuthInterceptor.onError"));
}

// A failure here is logged and not passed on, so the sign-out goes ahead even when the owner could
// not be recorded.
QCoro::Task<void> AuthInterceptor::_preserveQueueForOwner()
{
    std::exception_ptr error;
    try {
        const std::optional<QString> owner = signedInUserId();
        if (!owner) {
            logLine(QStringLiteral("no current user id — upload queue will not be preserved"));
            co_return;
        }
        const std::string ownerText = owner->toStdString();
        CacheController cache;
        // The owner is written before the flag is raised. If the write throws, the flag stays as
        // it was, and no queue is marked for keeping without a recorded owner.
        co_await cache.setter(CacheKeys::preservedQueueOwnerId, ownerText);
        preserveUploadQueueOnTeardown = true;
        logLine(QStringLiteral("forced session end — preserving upload queue for owner ") + *owner);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logLine(QStringLiteral("preserve-queue setup failed: ") + errorText(error));
}

// Wraps the sign-out in the two shared flags. An exception is held until both are lowered and then
// thrown on; with them still raised, later 401s would be ignored and no further sign-out could
// start.
QCoro::Task<void> AuthInterceptor::forceLogout()
{
    // The second test also covers an invalidation begun elsewhere. There is no suspension between
    // this check and the two assignments below, so a call that comes in while the sign-out is
    // suspended finds them set and returns at once.
    if (_forcingLogout || sessionInvalidatingObs().get())
        co_return;
    _forcingLogout = true;
    sessionInvalidatingObs().set(true);
    std::exception_ptr error;
    try {
        co_await _runForcedLogout();
    } catch (...) {
        error = std::current_exception();
    }
    _forcingLogout = false;
    sessionInvalidatingObs().set(false);
    if (error)
        std::rethrow_exception(error);
}

// Gives no page while the splash route is current. The sign-out then skips the session-expired
// message and carries on with the remaining steps.
QWidget *AuthInterceptor::_shownContext()
{
    const QString route = currentRouteObs().get();
    if (route.contains(QLatin1String("SplashScreen")) || route.contains(QLatin1String("splash")))
        return nullptr;
    return currentPage();
}

QCoro::Task<void> AuthInterceptor::_runForcedLogout()
{
    // Read at the start because _clearLocalSignIn runs before the teardown that needs the id.
    const std::optional<QString> owner = signedInUserId();
    co_await runOptional(forcedSignOutSteps().captureUnsyncedChanges);
    // Looked up only after the capture, which may suspend for some time, so the message appears on
    // the page shown by then.
    QPointer<QWidget> context = _shownContext();
    if (context)
        co_await UiRequests::sessionExpired(context);
    co_await _clearLocalSignIn();
    // The sign-in page comes once the old session is torn down: a sign-in made while its teardown
    // still ran would get no database phase, and the teardown would then clear the drafts, the sync
    // token and the operator state of the session that followed.
    co_await _tearDownSync(owner);
    _goToSignIn();
}

QCoro::Task<void> AuthInterceptor::_clearLocalSignIn()
{
    // A copy of the step is kept in this coroutine for as long as it runs. When none is installed,
    // the line is logged and the sign-out continues.
    const auto clear = forcedSignOutSteps().clearLocalSignIn;
    if (!clear) {
        logLine(QStringLiteral("Error clearing auth: the auth service is not registered"));
        co_return;
    }
    co_await clear();
}

// By now the session is already gone, so a failed navigation is only logged and does not turn the
// finished sign-out into an error.
void AuthInterceptor::_goToSignIn()
{
    try {
        UiRequests::showSignIn();
        logLine(QStringLiteral("Navigated to login screen"));
    } catch (...) {
        logLine(QStringLiteral("Error navigating to login: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<void> AuthInterceptor::_tearDownSync(std::optional<QString> ownerId)
{
    const auto tearDown = forcedSignOutSteps().tearDownSync;
    if (!tearDown) {
        logLine(QStringLiteral("PowerSync cleanup failed during 401 logout: the auth controller is not registered"));
        co_return;
    }
    co_await tearDown(std::move(ownerId));
}
