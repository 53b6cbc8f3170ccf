#include "controllers/auth/auth_controller.h"

#include "core/error/app_errors.h"
#include "services/auth/auth_service.h"
#include "services/terminal/terminal_operator_state.h"

#include <QPointer>

AuthController::AuthController(AuthService &service) : service_(service)
{
    service_.memoryToken = [this] { return token; };
    service_.clearMemoryToken = [this] { token.clear(); };
}

void AuthController::begin()
{
    isLoading = true;
    errorMessage.clear();
    successMessage.clear();
    emit changed();
}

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

void AuthController::signedIn(const User &signedInUser)
{
    user = signedInUser;
    isLoggedIn = true;
    successMessage = QStringLiteral("Login successful");
    auto guarded = [](std::function<QCoro::Task<void>()> call) -> QCoro::Task<void> {
        try {
            co_await call();
        } catch (...) {
        }
    };
    if (registerCurrentDeviceToken)
        detach(guarded(registerCurrentDeviceToken), this);
    if (subscribeUser && signedInUser.id) {
        auto subscribe = subscribeUser;
        const QString id = *signedInUser.id;
        detach(guarded([subscribe, id] { return subscribe(id); }), this);
    }
}

QCoro::Task<bool> AuthController::login(QString email, QString password)
{
    QPointer<AuthController> self(this);
    alreadyLoggedInFailure.reset();
    begin();
    try {
        const Result<UserBaseResponse> result = co_await service_.login(email, password);
        if (!self)
            co_return false;
        if (result.isLeft()) {
            if (result.failure().kind() == Failure::Kind::AlreadyLoggedIn)
                alreadyLoggedInFailure = result.failure();
            co_return fail(result.failure().message());
        }
        if (result.value().data && result.value().data->user)
            signedIn(*result.value().data->user);
        isLoading = false;
        emit changed();
        co_return true;
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        co_return fail(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<bool> AuthController::confirmSessionRelease(QString email, QString otp, QString password)
{
    QPointer<AuthController> self(this);
    begin();
    const Result<UserBaseResponse> result = co_await service_.confirmSessionRelease(email, otp, password);
    if (!self)
        co_return false;
    if (result.isLeft())
        co_return fail(result.failure().message());
    if (result.value().data && result.value().data->user)
        signedIn(*result.value().data->user);
    alreadyLoggedInFailure.reset();
    isLoading = false;
    emit changed();
    co_return true;
}

QCoro::Task<bool> AuthController::forgetPassword(QString email)
{
    QPointer<AuthController> self(this);
    begin();
    try {
        const Result<UserBaseResponse> result = co_await service_.forgetPassword(email);
        if (!self)
            co_return false;
        if (result.isLeft())
            co_return fail(result.failure().message());
        const QString message = result.value().message;
        successMessage = message.isEmpty() ? QStringLiteral("OTP sent to your email") : message;
        isLoading = false;
        emit changed();
        co_return true;
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        co_return fail(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<bool> AuthController::verifyOtp(QString email, QString otp)
{
    QPointer<AuthController> self(this);
    begin();
    try {
        const Result<OtpBaseResponse> result = co_await service_.verifyOtp(email, otp);
        if (!self)
            co_return false;
        if (result.isLeft())
            co_return fail(result.failure().message());
        const OtpBaseResponse &answer = result.value();
        successMessage = answer.message && !answer.message->isEmpty() ? *answer.message
                                                                      : QStringLiteral("OTP verified successfully");
        if (!answer.data)
            throw std::runtime_error("The code check answered without data");
        // A missing reset token is passed on as empty; the reset request then fails at the server.
        setResetToken(answer.data->resetToken.value_or(QString()));
        isLoading = false;
        emit changed();
        co_return true;
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        co_return fail(QString::fromUtf8(error.what()));
    }
}

void AuthController::setResetToken(QString value)
{
    resetToken = std::move(value);
    emit changed();
}

QCoro::Task<bool> AuthController::resetPassword(QString email, QString password, QString passwordConfirmation,
                                                QString resetTokenValue)
{
    QPointer<AuthController> self(this);
    begin();
    try {
        const Result<QString> result = co_await service_.resetPassword(email, password, passwordConfirmation, resetTokenValue);
        if (!self)
            co_return false;
        if (result.isLeft())
            co_return fail(result.failure().message());
        successMessage = result.value();
        isLoading = false;
        emit changed();
        co_return true;
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        co_return fail(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<bool> AuthController::requestSessionRelease(QString email, QString password)
{
    QPointer<AuthController> self(this);
    begin();
    const Result<QString> result = co_await service_.requestSessionRelease(email, password);
    if (!self)
        co_return false;
    if (result.isLeft())
        co_return fail(result.failure().message());
    successMessage = result.value();
    isLoading = false;
    emit changed();
    co_return true;
}

void AuthController::clearAllMessages()
{
    errorMessage.clear();
    successMessage.clear();
    emit changed();
}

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

bool AuthController::getOnBoardingStatus()
{
    try {
        return service_.isOnBoardingOpened();
    } catch (const std::exception &) {
        return false;
    }
}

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

std::optional<QString> AuthController::currentOrganizationId() const
{
    const std::optional<Roles> role = service_.getCurrentRole();
    if (!role || !role->organization)
        return std::nullopt;
    return role->organization->id;
}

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

QCoro::Task<bool> AuthController::getPowerSyncJWTToken()
{
    QPointer<AuthController> self(this);
    powerSyncError.reset();
    try {
        const Result<PowerSyncTokenModel> result = co_await service_.getJWTTokenOfPowerSync();
        if (!self)
            co_return false;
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
        co_await service_.savePowerSyncEndpoint(model.powersyncUrl.value_or(QString()));
        co_return true;
    } catch (const std::exception &error) {
        if (self)
            powerSyncError = QString::fromUtf8(error.what());
        AppErrors::report(error, QStringLiteral("AuthController.getPowerSyncJWTToken"));
        co_return false;
    }
}
