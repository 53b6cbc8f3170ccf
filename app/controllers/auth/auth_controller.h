#pragma once

#include "bindings/lifecycle.h"
#include "core/error/failure.h"
#include "core/error/result.h"
#include "models/auth/user.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AuthService;

// The observable session state that screens bind to, and every account operation a screen starts.
// changed() is the notification after which bound screens re-render.
class AuthController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit AuthController(AuthService &service);
    ~AuthController() override;

    AuthService &service() { return service_; }

    std::optional<User> user;
    bool isLoading = false;
    bool isLoggedIn = false;
    QString errorMessage;
    QString successMessage;
    QString token; // in-memory copy of the API token; no operation here fills it
    std::optional<QString> resetToken;
    std::optional<QString> powerSyncError;
    std::optional<Failure> alreadyLoggedInFailure;

    QCoro::Task<bool> login(QString email, QString password);
    QCoro::Task<void> checkAuthStatus();
    bool getOnBoardingStatus();
    std::optional<User> getCurrentUser();
    QCoro::Task<void> refreshToken();
    QCoro::Task<bool> refreshProfile();

    std::optional<QString> currentOrganizationId() const;
    std::optional<QString> actingUserId() const;
    std::optional<QString> actingUserName() const;

    QCoro::Task<bool> getPowerSyncJWTToken();
    QCoro::Task<bool> forgetPassword(QString email);
    QCoro::Task<bool> verifyOtp(QString email, QString otp);
    void setResetToken(QString value);
    QCoro::Task<bool> resetPassword(QString email, QString password, QString passwordConfirmation, QString resetToken);
    QCoro::Task<bool> requestSessionRelease(QString email, QString password);
    QCoro::Task<bool> confirmSessionRelease(QString email, QString otp, QString password);
    void clearAllMessages();

    // The sign-in side effects (push token registration, the user's push topic); each is started
    // without waiting and its errors are ignored. Installed by the notification services.
    std::function<QCoro::Task<void>()> registerCurrentDeviceToken;
    std::function<QCoro::Task<void>(QString userId)> subscribeUser;

signals:
    void changed();

private:
    void begin();
    bool fail(const QString &message);
    void signedIn(const User &user);
    template <typename T>
    QCoro::Task<bool> runOperation(QCoro::Task<Result<T>> call, std::function<void(const T &)> onValue,
                                   std::function<void(const Failure &)> onFailure = {});

    AuthService &service_;
};
