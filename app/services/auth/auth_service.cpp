/*
 * Handles the account from sign-in to sign-out, between the server and the local cache. Both
 * sign-in calls share one path: clear the old pharmacy, post, read the profile, store user and
 * token, then renew the HTTP client's default headers. Simpler calls go through a common post
 * helper. User, role and token are looked up again for each question, not kept in fields, but the
 * default headers are a snapshot, renewed only by refreshToken, clearPharmacySelection and
 * clearAuth. The permission questions at the end work on the current role.
 */
#include "services/auth/auth_service.h"

#include "core/api_helper/end_points.h"
#include "core/api_helper/http_client.h"
#include "core/error/app_errors.h"
#include "core/error/exceptions.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/session/session_context.h"
#include "core/utils/json_qt.h"
#include "services/terminal/terminal_operator_state.h"

#include <QUrl>

namespace {
using Json = nlohmann::ordered_json;

// The answer's "message" as text, or "".
QString messageOf(const Json &answer)
{
    if (!answer.is_object())
        return {};
    const auto it = answer.find("message");
    return it == answer.end() ? QString() : JsonQt::textForm(*it);
}

// A body that is not an object and a missing key both give "", so comparisons with an expected
// code just fail.
QString textOr(const Json &map, const char *key)
{
    if (!map.is_object())
        return {};
    const auto it = map.find(key);
    return it == map.end() ? QString() : JsonQt::textForm(*it);
}

std::optional<QString> optionalText(const Json &map, const char *key)
{
    if (!map.is_object())
        return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    return JsonQt::textForm(*it);
}

// Headers for one request that must carry a given token, whatever the client's default headers
// hold at that moment.
HttpHeaders bearer(const QString &token)
{
    HttpHeaders headers;
    headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    return headers;
}

// False without a role or without a type, so an unknown role passes for neither manager nor
// student.
bool isType(const std::optional<Roles> &role, const char *type)
{
    return role && role->type && *role->type == QLatin1String(type);
}
} // namespace

// A null client selects the shared one, so refreshToken can use the pointer without a test.
AuthService::AuthService(ApiConsumer &api, CacheController &cache, NetworkInfo &network, HttpClient *headersClient)
    : api_(api), cache_(cache), network_(network), headersClient_(headersClient ? headersClient : &HttpClient::shared())
{
}

// ---------------------------------------------------------------------------------------------
// Sign-in

QCoro::Task<std::optional<User>> AuthService::fetchProfile(QString token)
{
    try {
        // The token is handed over explicitly: during sign-in it is not stored yet, and the
        // default headers do not carry it.
        const Json answer = co_await api_.get(EndPoints::profile, Json::object(), bearer(token));
        const UserBaseResponse profile = UserBaseResponse::fromJson(answer);
        // Without a user in the profile, as after an error, the result is empty; signIn then keeps
        // the user from the sign-in answer.
        if (profile.data && profile.data->user)
            co_return profile.data->user;
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

// The common path of login and confirmSessionRelease. It succeeds only with a user, from the
// profile or from the answer itself; `detectAlreadyLoggedIn` decides whether a refusal for an
// account in use gets its own failure type.
QCoro::Task<Result<UserBaseResponse>> AuthService::signIn(QString path, Json body, bool detectAlreadyLoggedIn)
{
    if (!co_await network_.isConnected())
        co_return OfflineFailure();
    // A sign-in starts a session of its own, with no pharmacy until one is chosen: a pharmacy still
    // stored from the session before (whose sign-out never reached the disk, or was written back by a
    // late answer) must not go out with this user's sign-in, profile or first requests.
    co_await clearPharmacySelection();
    try {
        const Json answer = co_await api_.post(path, body);
        UserBaseResponse response = UserBaseResponse::fromJson(answer);
        // An empty token counts as none, so it is neither used for the profile nor stored.
        const std::optional<QString> token =
            response.data && response.data->token && !response.data->token->isEmpty() ? response.data->token : std::nullopt;
        if (token) {
            // The profile's user replaces the one in the answer, both in what is stored and in
            // what the caller receives.
            std::optional<User> fresh = co_await fetchProfile(*token);
            if (fresh) {
                if (!response.data)
                    response.data = Data{};
                response.data->user = std::move(fresh);
            }
        }
        if (!response.data || !response.data->user)
            co_return ServerFailure(response.message.isEmpty() ? QStringLiteral("Unexpected Error!, try again")
                                                               : response.message);
        // User and token are stored before refreshToken, which builds the default headers from
        // what getToken and getCurrentRole find. The other way round, the next requests would go
        // out without the new token.
        co_await saveAuth(*response.data->user);
        if (token)
            co_await saveToken(*token);
        co_await refreshToken();
        co_return response;
    } catch (const ServerException &error) {
        if (detectAlreadyLoggedIn && error.body.is_object() && textOr(error.body, "reason") == QLatin1String("already_logged_in")) {
            // The key is tested before it is read, since reading a missing key of a const JSON
            // object with [] is undefined behaviour.
            const Json data = error.body.contains("data") && error.body["data"].is_object() ? error.body["data"] : Json::object();
            // Only a real JSON true counts: the string "true" gives false. get<bool> on another
            // type would throw, and a throw inside this handler is not caught by the one beside
            // it.
            const bool canSelfRelease = data.contains("can_self_release") && data["can_self_release"].is_boolean()
                && data["can_self_release"].get<bool>();
            co_return AlreadyLoggedInFailure(textOr(error.body, "message"), textOr(data, "device_type"),
                                             textOr(data, "app_version"), textOr(data, "last_used_at"), canSelfRelease);
        }
        co_return ServerFailure(messageFromException(error));
    } catch (const std::exception &error) {
        co_return ServerFailure(messageFromException(error));
    }
}

// Asks signIn to recognise an account already in use, so the caller receives an
// AlreadyLoggedInFailure with the other device's details instead of a plain ServerFailure.
QCoro::Task<Result<UserBaseResponse>> AuthService::login(QString email, QString password)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    body["rememberMe"] = 1;
    co_return co_await signIn(EndPoints::login, std::move(body), true);
}

// Confirming the release also signs in: the answer is read as a sign-in answer, and its user and
// token are stored.
QCoro::Task<Result<UserBaseResponse>> AuthService::confirmSessionRelease(QString email, QString otp, QString password)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    body["otp"] = otp.toStdString();
    co_return co_await signIn(EndPoints::sessionReleaseConfirm, std::move(body), false);
}

// ---------------------------------------------------------------------------------------------
// Calls answered with a message or a record

namespace {
// Probes reachability, posts the body and reads the answer; offline gives OfflineFailure without a
// request, any error ServerFailure with the server's message.
template <typename T>
QCoro::Task<Result<T>> postAndRead(ApiConsumer &api, NetworkInfo &network, QString path, Json body,
                                   std::function<T(const Json &)> read)
{
    // Path and body are taken by value and live in the coroutine's frame, but the two services are
    // references and must outlive the call.
    if (!co_await network.isConnected())
        co_return OfflineFailure();
    try {
        const Json answer = co_await api.post(path, body);
        // Reading happens inside the try, so an answer the model cannot parse also ends as a
        // ServerFailure.
        co_return read(answer);
    } catch (const std::exception &error) {
        co_return ServerFailure(messageFromException(error));
    }
}

QCoro::Task<Result<QString>> postForMessage(ApiConsumer &api, NetworkInfo &network, QString path, Json body)
{
    // Not a coroutine itself: it moves path and body into postAndRead and passes its task on, so
    // nothing here has to last beyond the return.
    return postAndRead<QString>(api, network, std::move(path), std::move(body), &messageOf);
}
} // namespace

QCoro::Task<Result<QString>> AuthService::requestSessionRelease(QString email, QString password)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    co_return co_await postForMessage(api_, network_, EndPoints::sessionReleaseRequest, std::move(body));
}

QCoro::Task<Result<UserBaseResponse>> AuthService::forgetPassword(QString email)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    co_return co_await postAndRead<UserBaseResponse>(api_, network_, EndPoints::forgotPassword, std::move(body),
                                                     &UserBaseResponse::fromJson);
}

QCoro::Task<Result<OtpBaseResponse>> AuthService::verifyOtp(QString email, QString otp)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["otp"] = otp.toStdString();
    co_return co_await postAndRead<OtpBaseResponse>(api_, network_, EndPoints::verifyOtp, std::move(body),
                                                    &OtpBaseResponse::fromJson);
}

// The two passwords are not compared here; both are sent as given, together with the reset token.
QCoro::Task<Result<QString>> AuthService::resetPassword(QString email, QString password, QString passwordConfirmation,
                                                        QString resetToken)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["reset_token"] = resetToken.toStdString();
    body["password"] = password.toStdString();
    body["password_confirmation"] = passwordConfirmation.toStdString();
    const std::function<QString(const Json &)> read = [](const Json &answer) { return Status::fromJson(answer).message; };
    co_return co_await postAndRead<QString>(api_, network_, EndPoints::resetPassword, std::move(body), read);
}

// Takes the new password once and sends it as its own confirmation, so a comparison of two typed
// entries has to happen before this call.
QCoro::Task<Result<QString>> AuthService::changePassword(QString currentPassword, QString password)
{
    Json body = Json::object();
    body["current_password"] = currentPassword.toStdString();
    body["password"] = password.toStdString();
    body["password_confirmation"] = password.toStdString();
    co_return co_await postForMessage(api_, network_, EndPoints::changePassword, std::move(body));
}

QCoro::Task<Result<QString>> AuthService::requestEmailVerification()
{
    co_return co_await postForMessage(api_, network_, EndPoints::emailVerifyRequest, Json::object());
}

QCoro::Task<Result<QString>> AuthService::requestEmailChange(QString newEmail, QString password)
{
    Json body = Json::object();
    body["new_email"] = newEmail.toStdString();
    body["password"] = password.toStdString();
    co_return co_await postForMessage(api_, network_, EndPoints::emailChangeRequest, std::move(body));
}

// Returns the new address. An answer without one is still a success, with "" as its value, and
// leaves the stored user unchanged.
QCoro::Task<Result<QString>> AuthService::confirmEmailChange(QString otp)
{
    if (!co_await network_.isConnected())
        co_return OfflineFailure();
    try {
        Json body = Json::object();
        body["otp"] = otp.toStdString();
        const Json answer = co_await api_.post(EndPoints::emailChangeConfirm, body);
        // Falls back to a null value, for which textOr gives "".
        const Json data = answer.is_object() && answer.contains("data") ? answer["data"] : Json();
        const QString email = textOr(data, "email");
        if (data.is_object() && !email.isEmpty()) {
            // Updates the stored user in place, so getCurrentUser shows the new address without
            // another profile request. With no stored user there is nothing to update.
            if (std::optional<User> user = getCurrentUser()) {
                user->email = email;
                user->emailVerified = true;
                co_await saveAuth(*user);
            }
        }
        co_return email;
    } catch (const std::exception &error) {
        co_return ServerFailure(messageFromException(error));
    }
}

// ---------------------------------------------------------------------------------------------
// Sync-service token, profile, sign-out

QCoro::Task<Result<PowerSyncTokenModel>> AuthService::getJWTTokenOfPowerSync()
{
    // The pharmacy and the token are both checked before the request is made; each has its own
    // message when it is absent.
    std::optional<QString> organizationId;
    try {
        // A stored role that cannot be read ends up like no role at all, as the "no pharmacy"
        // failure below.
        const std::optional<Roles> role = getCurrentRole();
        if (role && role->organization)
            organizationId = role->organization->id;
    } catch (const std::exception &) {
    }
    if (!organizationId || organizationId->isEmpty())
        co_return ServerFailure(QString::fromUtf8("No pharmacy selected — cannot fetch PowerSync token"));
    // Without the sign-in's token the server could only refuse (and a refusal ends the session).
    const std::optional<QString> token = getToken();
    if (!token || token->isEmpty())
        co_return ServerFailure(QString::fromUtf8("Not signed in — cannot fetch PowerSync token"));
    // The exception is kept for later because co_await is not allowed inside a catch block, and
    // the failure path has to wait for the network probe.
    std::exception_ptr failure;
    try {
        Json body = Json::object();
        body["organization_id"] = organizationId->toStdString();
        const Json answer = co_await api_.post(EndPoints::powerSyncToken, body);
        co_return PowerSyncTokenModel::fromJson(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    // The network is probed only after a failure, to tell being offline from a refusal or an
    // unusable answer.
    if (!co_await network_.isConnected())
        co_return OfflineFailure();
    co_return ServerFailure(QStringLiteral("PowerSync token fetch failed: ") + messageFromException(failure));
}

QCoro::Task<bool> AuthService::refreshProfile()
{
    try {
        // The answer belongs to the session that asked: once it has ended (a sign-out, another user,
        // another pharmacy) it is dropped, never written over the next session's user or pharmacy.
        const quint64 generation = SessionContext::generation();
        const std::optional<QString> token = getToken();
        if (!token || token->isEmpty())
            co_return false;
        const std::optional<User> fresh = co_await fetchProfile(*token);
        // Checked after the wait and before the first write; a generation read at this point
        // instead would match by definition.
        if (!fresh || !SessionContext::isCurrent(generation))
            co_return false;
        // The user is stored first and stays stored even when the role handling below returns
        // false.
        co_await cache_.setter(CacheKeys::user, fresh->toJson(), true);
        const std::optional<Roles> role = getCurrentRole();
        const std::optional<QString> organizationId =
            role && role->organization ? role->organization->id : std::optional<QString>();
        // With no pharmacy selected there is no role to renew, and the refreshed user alone counts
        // as success.
        if (!organizationId)
            co_return true;
        if (fresh->roles) {
            for (const Roles &candidate : *fresh->roles) {
                // The fresh role for the same pharmacy replaces the stored one, so changed
                // permissions take effect. With "12" selected and roles for "7" and "12", the
                // second is stored.
                if (candidate.organization && candidate.organization->id == organizationId) {
                    co_await cache_.setter(CacheKeys::selectedRole, candidate.toJson(), true);
                    if (selectedRoleChanged)
                        selectedRoleChanged();
                    co_return true;
                }
            }
        }
        // The selected pharmacy is not among the profile's roles, or the profile lists none, so
        // the selection is removed. The false returned here means a lost selection, not a failed
        // request.
        co_await cache_.setter(CacheKeys::selectedRole, std::nullopt);
        if (selectedRoleChanged)
            selectedRoleChanged();
        co_return false;
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("AuthService.refreshProfile"));
        co_return false;
    }
}

QCoro::Task<Result<QString>> AuthService::signOut(std::optional<QString> devicePushToken)
{
    // Read up front, because clearAuth wipes it and the logout request needs it.
    const std::optional<QString> token = getToken();
    // The probe is made only when there is a token. Without one, or offline, the server call is
    // skipped and the sign-out is purely local.
    if (token && !token->isEmpty() && co_await network_.isConnected()) {
        try {
            std::optional<Json> body;
            // Without a push token `body` stays empty and the request goes out with no body.
            if (devicePushToken && !devicePushToken->isEmpty()) {
                body = Json::object();
                (*body)["token"] = devicePushToken->toStdString();
            }
            co_await api_.post(EndPoints::logout, body, bearer(*token));
        } catch (const ServerException &error) {
            // The server already treats this session as over, which is what a sign-out wants, so
            // local clearing goes ahead.
            const bool alreadyDead = error.body.is_object()
                && (textOr(error.body, "code") == QLatin1String("session_superseded")
                    || textOr(error.body, "message") == QLatin1String("Unauthenticated."));
            // Other refusals return before clearAuth, so the user stays signed in on this device
            // and can try again.
            if (!alreadyDead)
                co_return UnexpectedFailure(parseServerErrorMessage(error.body, QStringLiteral("Logout failed")));
        } catch (const std::exception &error) {
            co_return UnexpectedFailure(QString::fromUtf8(error.what()));
        }
    }
    // An error while clearing is reported, yet the caller still gets a success text, the shorter
    // of the two.
    try {
        co_await clearAuth();
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("AuthService.signOut"));
        co_return tx(u"تم تسجيل الخروج", u"You are logged out", u"Çıkış yaptınız");
    }
    co_return tx(u"تم تسجيل الخروج بنجاح", u"You have successfully logged out", u"Başarıyla çıkış yaptınız");
}

// ---------------------------------------------------------------------------------------------
// Local state

std::optional<QString> AuthService::getToken() const
{
    // A token held in memory goes before the stored one; an empty one falls through to the cache.
    // Hence clearAuth has to clear both.
    if (memoryToken) {
        const QString inMemory = memoryToken();
        if (!inMemory.isEmpty())
            return inMemory;
    }
    return cache_.getString(CacheKeys::token);
}

QCoro::Task<void> AuthService::saveToken(QString token)
{
    co_await cache_.setter(CacheKeys::token, Json(token.toStdString()));
}

QCoro::Task<void> AuthService::saveAuth(User user)
{
    // Besides the user, this sets the two flags that isLoggedIn requires together.
    co_await cache_.setter(CacheKeys::user, user.toJson(), true);
    co_await cache_.setter(CacheKeys::rememberMe, Json(1));
    co_await cache_.setter(CacheKeys::loggedIn, Json(true));
}

std::optional<User> AuthService::getCurrentUser() const
{
    const std::optional<Json> stored = cache_.getter(CacheKeys::user, true);
    if (!stored)
        return std::nullopt;
    return User::fromJson(*stored);
}

// The role as stored for the account, before TerminalOperatorState has a say in it.
std::optional<Roles> AuthService::getAccountRole() const
{
    const std::optional<Json> stored = cache_.getter(CacheKeys::selectedRole, true);
    if (!stored)
        return std::nullopt;
    return Roles::fromJson(*stored);
}

// The permission questions below use this role, so they follow what TerminalOperatorState makes of
// the stored one.
std::optional<Roles> AuthService::getCurrentRole() const { return TerminalOperatorState::applyTo(getAccountRole()); }

QCoro::Task<void> AuthService::saveSelectedRole(Roles role)
{
    // The role is stored before listeners are told, so one that asks for the current role finds
    // the new one. refreshToken comes last: it puts the new pharmacy in the default headers and
    // may start the sync.
    co_await cache_.setter(CacheKeys::selectedRole, role.toJson(), true);
    if (selectedRoleChanged)
        selectedRoleChanged();
    co_await refreshToken(true);
}

bool AuthService::isLoggedIn() const
{
    // Both flags must be set, and a missing one counts as not set, so an empty cache means signed
    // out.
    return cache_.getBool(CacheKeys::loggedIn).value_or(false) && cache_.getInt(CacheKeys::rememberMe).value_or(0) == 1;
}

bool AuthService::isOnBoardingOpened() const { return cache_.getBool(CacheKeys::onBoardingOpened).value_or(false); }

QCoro::Task<void> AuthService::savePowerSyncToken(QString token)
{
    co_await cache_.setter(CacheKeys::powerSyncToken, Json(token.toStdString()));
}

std::optional<QString> AuthService::getPowerSyncToken() const { return cache_.getString(CacheKeys::powerSyncToken); }

QCoro::Task<void> AuthService::savePowerSyncEndpoint(QString address)
{
    // Only an https address with a host is stored, with outer spaces removed. Anything else, such
    // as a plain http address, removes the stored endpoint instead of leaving the former one in
    // force.
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
        co_await cache_.setter(CacheKeys::powerSyncEndpoint, Json(trimmed.toStdString()));
    else
        co_await cache_.setter(CacheKeys::powerSyncEndpoint, std::nullopt);
}

// Builds the headers afresh from the current role, token and language; the caller must hand them
// to the client for them to take effect.
HttpHeaders AuthService::defaultHeaders() const
{
    std::optional<Roles> role;
    // A role that cannot be read costs only the organization header; the token and language are
    // still sent.
    try {
        role = getCurrentRole();
    } catch (const std::exception &) {
    }
    const std::optional<QString> token = getToken();
    HttpHeaders headers;
    if (token && !token->isEmpty())
        headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
    // The member hook of the same name hides the free function, so the latter needs the leading
    // `::`.
    const QString code = languageCode ? languageCode() : ::languageCode(activeLanguage());
    headers.insert(QStringLiteral("Accept-Language"), canonicalLanguageCode(code).toLower());
    headers.insert(QStringLiteral("Accept"), QStringLiteral("application/json"));
    if (role && role->organization && role->organization->id)
        headers.insert(QStringLiteral("organization_id"), *role->organization->id);
    return headers;
}

// Fetches no token: it renews the client's default headers from the stored state and, when asked,
// starts the sync.
QCoro::Task<void> AuthService::refreshToken(bool initialPowerSync)
{
    const std::optional<Roles> role = getCurrentRole();
    headersClient_->setDefaultHeaders(defaultHeaders());
    // A student not yet approved gets renewed headers but no sync, even when `initialPowerSync` is
    // true; other roles, and no role, do not hold it back.
    const bool waitingStudent = role && role->isStudent() && !role->isApprovedStudent();
    if (initialPowerSync && !waitingStudent && initPowerSync)
        co_await initPowerSync();
    // The upload watchdog's back-off is reset here once the watchdog exists.
}

// Forgets the pharmacy but keeps the user and token, unlike clearAuth.
QCoro::Task<void> AuthService::clearPharmacySelection()
{
    for (CacheKeys key : {CacheKeys::selectedRole, CacheKeys::powerSyncToken, CacheKeys::organizationId})
        co_await cache_.setter(key, std::nullopt);
    // Told after the keys are gone, so a listener that reads the stored role finds none.
    if (selectedRoleChanged)
        selectedRoleChanged();
    if (headersClient_) {
        HttpHeaders headers = defaultHeaders();
        // defaultHeaders takes the pharmacy from the role TerminalOperatorState returns, not
        // straight from the cleared key, so the header is removed by name whatever that role
        // holds.
        headers.remove(QStringLiteral("organization_id"));
        headersClient_->setDefaultHeaders(headers);
    }
}

QCoro::Task<void> AuthService::clearAuth()
{
    // Comes before the headers are rebuilt below: getToken prefers the token in memory and would
    // put it straight back into them.
    if (clearMemoryToken)
        clearMemoryToken();
    // Only keys tied to the account are removed; others, such as onBoardingOpened and
    // powerSyncEndpoint, outlast a sign-out.
    for (CacheKeys key : {CacheKeys::user, CacheKeys::token, CacheKeys::userId, CacheKeys::userName, CacheKeys::userEmail,
                          CacheKeys::organizationId, CacheKeys::selectedRole, CacheKeys::powerSyncToken})
        co_await cache_.setter(key, std::nullopt);
    // Switching off either flag is enough for isLoggedIn to answer false.
    co_await cache_.setter(CacheKeys::loggedIn, Json(false));
    co_await cache_.setter(CacheKeys::rememberMe, Json(0));
    // The client's default headers still carry the cleared token and pharmacy: without this, every
    // request after a sign-out (a student's join-code preview, the next user's sign-in) would send them.
    if (headersClient_)
        headersClient_->setDefaultHeaders(defaultHeaders());
    if (selectedRoleChanged)
        selectedRoleChanged();
    if (resetDrawer) {
        // By now the account data is cleared, so a failing drawer reset must not make the sign-out
        // look failed.
        try {
            resetDrawer();
        } catch (...) {
        }
    }
}

// With no stored user TerminalOperatorState is still asked, with an empty account id.
std::optional<QString> AuthService::getActingUserId() const
{
    const std::optional<User> user = getCurrentUser();
    return TerminalOperatorState::actingUserIdFor(user ? user->id : std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Permissions

bool AuthService::hasPermission(const QString &key) const
{
    const std::optional<Roles> role = getCurrentRole();
    if (!role)
        return false;
    // The order of the tests matters: a manager passes without a look at the list, and a student
    // is refused even if the list holds the key.
    if (isType(role, "manager"))
        return true;
    if (isType(role, "student"))
        return false;
    // A role without a permission list is refused.
    return role->permissions && role->permissions->contains(key);
}

// Report rights have two levels. The list ["reports"] alone grants each key asked for; ["reports",
// "reports_sales"] grants reports_sales but not reports_stock; ["reports_sales"] without "reports"
// grants nothing.
bool AuthService::hasReportPermission(const QString &key) const
{
    const std::optional<Roles> role = getCurrentRole();
    if (!role)
        return false;
    if (isType(role, "manager"))
        return true;
    if (!role->permissions)
        return false;
    const QStringList &list = *role->permissions;
    if (!list.contains(QStringLiteral("reports")))
        return false;
    // One entry starting with "reports_" is enough to switch from the general right to checking
    // the exact key.
    const bool granular = std::any_of(list.begin(), list.end(),
                                      [](const QString &p) { return p.startsWith(QLatin1String("reports_")); });
    return granular ? list.contains(key) : true;
}

// Works the other way round from hasPermission: the listed key takes the right away. So a missing
// role or a missing list means prices are shown, and only students and roles listing
// "hide_cost_prices" are refused.
bool AuthService::canViewCostPrices() const
{
    const std::optional<Roles> role = getCurrentRole();
    if (!role || isType(role, "manager"))
        return true;
    if (isType(role, "student"))
        return false;
    return !role->permissions || !role->permissions->contains(QStringLiteral("hide_cost_prices"));
}

bool AuthService::isManager() const { return isType(getCurrentRole(), "manager"); }

bool AuthService::isStudent() const { return isType(getCurrentRole(), "student"); }

bool AuthService::isApprovedStudent() const
{
    const std::optional<Roles> role = getCurrentRole();
    return role && role->isApprovedStudent();
}

bool AuthService::isStudentOfDisabledPharmacy() const
{
    const std::optional<Roles> role = getCurrentRole();
    // An unknown setting does not count as disabled: the answer is true only for a student whose
    // pharmacy explicitly has studentsEnabled set to false.
    if (!role || !role->isStudent() || !role->organization || !role->organization->studentsEnabled)
        return false;
    return !*role->organization->studentsEnabled;
}
