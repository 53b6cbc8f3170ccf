/*
 * Holds the signed-in user and the progress of the account operations, and mirrors the session
 * into SessionContext. The server operations for sign-in, password reset and session release go
 * through runOperation, which sets the loading flag and messages and emits changed() at the end.
 * changed() is also wired to publishSession, so a change to user reaches SessionContext with the
 * next changed(). The sync token has a path and an error field of its own, and ties its answer to
 * the session generation that asked for it.
 */
#include "controllers/auth/auth_controller.h"

#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "services/auth/auth_service.h"
#include "services/terminal/terminal_operator_state.h"

#include <QPointer>

// The three service hooks capture this, which is why the destructor has to remove them.
AuthController::AuthController(AuthService &service) : service_(service)
{
    service_.memoryToken = [this] { return token; };
    service_.clearMemoryToken = [this] { token.clear(); };
    service_.selectedRoleChanged = [this] { publishSession(); };
    // Qt calls slots in the order they were connected. Connecting here, in the constructor, puts
    // publishSession ahead of direct connections made later, so those slots find SessionContext
    // already up to date.
    connect(this, &AuthController::changed, this, &AuthController::publishSession);
    connect(&TerminalOperatorState::active(), &ObservableBase::changed, this, &AuthController::publishSession);
    publishSession();
}

// Builds the state from scratch on each call instead of patching the current one. Without a user,
// everything except sharedTerminal keeps its default, which is how a cleared user empties the
// published session.
void AuthController::publishSession()
{
    SessionState next;
    // This flag is not derived from the user or the role, so it has to be carried over from the
    // current state.
    next.sharedTerminal = SessionContext::current().sharedTerminal;
    if (user) {
        next.userId = user->id;
        next.userName = user->name;
        std::optional<Roles> role;
        // A role that cannot be read must not stop the publishing: the user then goes out with no
        // role, organization or permissions.
        try {
            role = TerminalOperatorState::applyTo(service_.getCurrentRole());
        } catch (...) {
        }
        if (role) {
            next.roleId = role->id;
            next.roleType = role->type;
            if (role->organization)
                next.organizationId = role->organization->id;
            next.permissions = role->permissions.value_or(QStringList{});
        }
        // The operator counts only if it belongs to the terminal account signed in now. One
        // recorded for terminal user A is left out when user B is signed in.
        if (const std::optional<TerminalOperator> &op = TerminalOperatorState::active().get();
            op && user->id && *user->id == op->terminalUserId) {
            next.operatorUserId = op->userId;
            next.operatorEmployeeId = op->employeeId;
            next.operatorName = op->name;
        }
    }
    SessionContext::publish(std::move(next));
}

// The hooks go first, so that the service cannot call into a destroyed controller; then the
// published session is cleared.
AuthController::~AuthController()
{
    service_.memoryToken = nullptr;
    service_.clearMemoryToken = nullptr;
    service_.selectedRoleChanged = nullptr;
    SessionContext::clear();
}

void AuthController::begin()
{
    isLoading = true;
    errorMessage.clear();
    successMessage.clear();
    emit changed();
}

// Ends an operation that begin() started. It always returns false, so a caller can return its
// result directly.
bool AuthController::fail(const QString &message)
{
    errorMessage = message;
    isLoading = false;
    emit changed();
    return false;
}

namespace {
void detach(QCoro::Task<void> task, QObject *context)
{
    QCoro::connect(std::move(task), context, [] {});
}
} // namespace

// Emits nothing itself: it runs inside onValue, and the changed() that runOperation sends
// afterwards publishes the new user.
void AuthController::signedIn(const User &signedInUser)
{
    user = signedInUser;
    isLoggedIn = true;
    successMessage = tx(u"تم تسجيل الدخول بنجاح", u"Login successful", u"Giriş başarılı");
    // The call is taken by value, so the coroutine keeps its own copy after signedIn has returned.
    // Swallowing the errors keeps a failed push registration from affecting the sign-in.
    auto guarded = [](std::function<QCoro::Task<void>()> call) -> QCoro::Task<void> {
        try {
            co_await call();
        } catch (...) {
        }
    };
    if (registerCurrentDeviceToken)
        detach(guarded(registerCurrentDeviceToken), this);
    if (subscribeUser && signedInUser.id) {
        // The hook and the id are copied because the subscription can outlast both this function
        // and the signedInUser reference.
        auto subscribe = subscribeUser;
        const QString id = *signedInUser.id;
        detach(guarded([subscribe, id] { return subscribe(id); }), this);
    }
}

// The common pattern of the server operations: loading on, messages emptied, the service call, then
// the failure's message or the value applied. onValue may throw; that error's text becomes the
// error message as well.
template <typename T>
QCoro::Task<bool> AuthController::runOperation(QCoro::Task<Result<T>> call, std::function<void(const T &)> onValue,
                                               std::function<void(const Failure &)> onFailure)
{
    // The callbacks passed in capture the controller's this, so neither may run after the await
    // unless self is still set.
    QPointer<AuthController> self(this);
    // QCoro tasks start eagerly, so the service call has already run up to its first suspension
    // when the loading state is set here.
    begin();
    try {
        const Result<T> result = co_await std::move(call);
        if (!self)
            co_return false;
        if (result.isLeft()) {
            // Runs before fail(), so that what it stores is in place when changed() goes out. The
            // login relies on this for alreadyLoggedInFailure.
            if (onFailure)
                onFailure(result.failure());
            co_return fail(result.failure().message());
        }
        // Applied before loading is switched off, so one changed() shows the new values and the
        // end of the operation together. An exception from here lands in the catch below and turns
        // the operation into a failure.
        onValue(result.value());
        isLoading = false;
        emit changed();
        co_return true;
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        co_return fail(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<bool> AuthController::login(QString email, QString password)
{
    // A conflict from an earlier attempt must not outlive a new one; onFailure sets it again if
    // the server still reports the account as signed in elsewhere.
    alreadyLoggedInFailure.reset();
    const std::function<void(const UserBaseResponse &)> onValue = [this](const UserBaseResponse &answer) {
        if (answer.data && answer.data->user)
            signedIn(*answer.data->user);
    };
    const std::function<void(const Failure &)> onFailure = [this](const Failure &failure) {
        if (failure.kind() == Failure::Kind::AlreadyLoggedIn)
            alreadyLoggedInFailure = failure;
    };
    co_return co_await runOperation<UserBaseResponse>(service_.login(email, password), onValue, onFailure);
}

QCoro::Task<bool> AuthController::confirmSessionRelease(QString email, QString otp, QString password)
{
    const std::function<void(const UserBaseResponse &)> onValue = [this](const UserBaseResponse &answer) {
        if (answer.data && answer.data->user)
            signedIn(*answer.data->user);
        // Reached only on success, so a failed confirmation keeps the conflict and the user can
        // try again.
        alreadyLoggedInFailure.reset();
    };
    co_return co_await runOperation<UserBaseResponse>(service_.confirmSessionRelease(email, otp, password), onValue);
}

QCoro::Task<bool> AuthController::forgetPassword(QString email)
{
    const std::function<void(const UserBaseResponse &)> onValue = [this](const UserBaseResponse &answer) {
        successMessage = answer.message.isEmpty() ? QStringLiteral("OTP sent to your email") : answer.message;
    };
    co_return co_await runOperation<UserBaseResponse>(service_.forgetPassword(email), onValue);
}

QCoro::Task<bool> AuthController::verifyOtp(QString email, QString otp)
{
    const std::function<void(const OtpBaseResponse &)> onValue = [this](const OtpBaseResponse &answer) {
        successMessage = answer.message && !answer.message->isEmpty() ? *answer.message
                                                                      : QStringLiteral("OTP verified successfully");
        // Without a reset token the code check cannot lead to a reset: a failure, never an empty
        // or "null" token passed on.
        const bool hasToken = answer.data && answer.data->resetToken && !answer.data->resetToken->trimmed().isEmpty() &&
                              *answer.data->resetToken != QLatin1String("null");
        // A missing token, "  " and "null" all end here. The success message set above has to be
        // emptied by hand, since fail() sets only errorMessage; the throw then carries the text
        // there through runOperation.
        if (!hasToken) {
            resetToken.reset();
            successMessage.clear();
            throw std::runtime_error(tx(u"تعذّر التحقق من الرمز، حاول مرة أخرى", u"The code could not be verified, please try again",
                                        u"Kod doğrulanamadı, lütfen tekrar deneyin")
                                         .toStdString());
        }
        // Emits changed() while isLoading is still true; runOperation sends a second one when the
        // operation is over.
        setResetToken(*answer.data->resetToken);
    };
    co_return co_await runOperation<OtpBaseResponse>(service_.verifyOtp(email, otp), onValue);
}

void AuthController::setResetToken(QString value)
{
    resetToken = std::move(value);
    emit changed();
}

// The token used is the argument, not the resetToken member, so the caller has to pass on the one
// verifyOtp stored.
QCoro::Task<bool> AuthController::resetPassword(QString email, QString password, QString passwordConfirmation,
                                                QString resetTokenValue)
{
    const std::function<void(const QString &)> onValue = [this](const QString &message) { successMessage = message; };
    co_return co_await runOperation<QString>(service_.resetPassword(email, password, passwordConfirmation, resetTokenValue),
                                             onValue);
}

QCoro::Task<bool> AuthController::requestSessionRelease(QString email, QString password)
{
    const std::function<void(const QString &)> onValue = [this](const QString &message) { successMessage = message; };
    co_return co_await runOperation<QString>(service_.requestSessionRelease(email, password), onValue);
}

void AuthController::clearAllMessages()
{
    errorMessage.clear();
    successMessage.clear();
    emit changed();
}

// Awaits nothing, so it finishes within the call: the stored user is shown at once while the token
// refresh continues detached. An error while reading the stored state counts as signed out.
QCoro::Task<void> AuthController::checkAuthStatus()
{
    try {
        isLoggedIn = service_.isLoggedIn();
        if (isLoggedIn) {
            user = service_.getCurrentUser();
            detach(service_.refreshToken(), this);
        }
    } catch (const std::exception &error) {
        isLoggedIn = false;
        user.reset();
        AppErrors::report(error, QStringLiteral("AuthController.checkAuthStatus"));
    }
    emit changed();
    co_return;
}

// A status that cannot be read counts as not opened.
bool AuthController::getOnBoardingStatus()
{
    try {
        return service_.isOnBoardingOpened();
    } catch (const std::exception &) {
        return false;
    }
}

// Also brings the user member up to date, but an empty store leaves it as it was. No changed() is
// sent, so bound screens and SessionContext follow at the next one.
std::optional<User> AuthController::getCurrentUser()
{
    try {
        std::optional<User> stored = service_.getCurrentUser();
        if (stored)
            user = stored;
        return stored;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QCoro::Task<void> AuthController::refreshToken() { co_await service_.refreshToken(); }

// The service reports only whether the refresh worked, so the user is read back from it. If that
// read throws, the previous user stays and the result is still true.
QCoro::Task<bool> AuthController::refreshProfile()
{
    QPointer<AuthController> self(this);
    const bool refreshed = co_await service_.refreshProfile();
    if (refreshed && self) {
        try {
            user = service_.getCurrentUser();
        } catch (const std::exception &) {
        }
        emit changed();
    }
    co_return refreshed;
}

std::optional<QString> AuthController::currentOrganizationId() const { return currentOrganizationIdFromCache(); }

std::optional<QString> AuthController::actingUserId() const
{
    if (!user)
        return std::nullopt;
    return TerminalOperatorState::actingUserIdFor(user->id);
}

std::optional<QString> AuthController::actingUserName() const
{
    if (!user)
        return std::nullopt;
    return TerminalOperatorState::actingUserNameFor(user->name, user->id);
}

// Reports through powerSyncError and leaves isLoading, errorMessage and changed() alone, so
// fetching the token does not disturb a screen showing another operation.
QCoro::Task<bool> AuthController::getPowerSyncJWTToken()
{
    QPointer<AuthController> self(this);
    powerSyncError.reset();
    // The answer belongs to the session that asked: one that ended meanwhile (a sign-out, another
    // user, another pharmacy) has it dropped, never stored for the next.
    const quint64 generation = SessionContext::generation();
    try {
        const Result<PowerSyncTokenModel> result = co_await service_.getJWTTokenOfPowerSync();
        if (!self)
            co_return false;
        // Tested before the result is looked at, so a late failure is also put down to the ended
        // session and not to the server's message.
        if (!SessionContext::isCurrent(generation)) {
            powerSyncError = QStringLiteral("The session ended while its sync token was requested");
            co_return false;
        }
        if (result.isLeft()) {
            powerSyncError = result.failure().message();
            co_return false;
        }
        const PowerSyncTokenModel &model = result.value();
        if (!model.powersyncToken) {
            powerSyncError = QStringLiteral("PowerSync token response was empty");
            co_return false;
        }
        co_await service_.savePowerSyncToken(*model.powersyncToken);
        // The URL is optional, unlike the token: without one an empty endpoint is saved and the
        // call still succeeds.
        co_await service_.savePowerSyncEndpoint(model.powersyncUrl.value_or(QString()));
        // The two saves can suspend, so the earlier generation check no longer proves anything
        // here.
        if (!SessionContext::isCurrent(generation)) {
            // The session ended while the answer was written: it goes with that session.
            co_await service_.savePowerSyncToken(QString());
            co_return false;
        }
        co_return true;
    } catch (const std::exception &error) {
        // The member needs a living controller, but the report below does not and is made either
        // way.
        if (self)
            powerSyncError = QString::fromUtf8(error.what());
        AppErrors::report(error, QStringLiteral("AuthController.getPowerSyncJWTToken"));
        co_return false;
    }
}
