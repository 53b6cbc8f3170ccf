#pragma once

#include "bindings/lifecycle.h"
#include "bindings/registry.h"
#include "core/error/failure.h"
#include "core/error/result.h"
#include "models/auth/user.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AuthService;
class Registry;

// The time limits of the teardown steps, in milliseconds (settable in tests).
struct TeardownLimits {
    int readDeviceTokenMs = 5000;
    int unsubscribeMs = 5000;
    int drainBeforeTeardownMs = 40000;
    int closeMs = 10000;
};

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

    // Leaving a pharmacy. Both run with the session-invalidating flag set, in named, time-limited
    // steps; a failed or slow step is skipped.
    QCoro::Task<bool> logout();
    QCoro::Task<bool> switchPharmacy();
    QCoro::Task<void> cleanupPowerSyncControllers();
    QCoro::Task<void> closePowerSync(std::optional<QString> ownerUserId = std::nullopt);

    static TeardownLimits &teardownLimits();

    // The data controllers that live from the database phase to the teardown, in the order they are
    // dropped. Each data controller adds itself when it is registered with the application.
    struct DataControllerEntry {
        QString name;
        std::function<void(Registry &)> tryDeleteAndReset;
    };
    static std::vector<DataControllerEntry> &dataControllers();
    template <typename T>
    static void addDataController(const QString &name)
    {
        for (const DataControllerEntry &entry : dataControllers())
            if (entry.name == name)
                return;
        dataControllers().push_back({name, [](Registry &r) { r.deleteAndReset<T>(); }});
    }

    // What else the sign-out empties once the server confirmed it (process-wide controllers that hold
    // the signed-in person's data), by name, in the order added.
    struct SignOutStep {
        QString name;
        std::function<void()> run;
    };
    static std::vector<SignOutStep> &signOutSteps();
    static void addSignOutStep(const QString &name, std::function<void()> run)
    {
        for (const SignOutStep &step : signOutSteps())
            if (step.name == name)
                return;
        signOutSteps().push_back({name, std::move(run)});
    }

    // The push services (installed by the notification services; skipped while not installed).
    std::function<QCoro::Task<std::optional<QString>>()> currentDeviceToken;
    std::function<QCoro::Task<void>()> unsubscribeAllTopics;          // all but "platform_" topics
    std::function<QCoro::Task<void>()> unsubscribeOrganizationTopics; // "org_" topics
    std::function<void()> clearNotifications;                         // when a NotificationsController exists
    // Closes the open operator session of a shared terminal before the queue is drained.
    std::function<QCoro::Task<void>()> closeTerminalSessionBeforeExit;
    // Replaced in tests; by default PowerSyncManager's own operations.
    std::function<QCoro::Task<void>()> drainBeforeTeardown;
    std::function<QCoro::Task<void>(std::optional<QString>)> clearOrgScopedData;
    std::function<bool()> isSyncDatabaseOpen;

    // The sign-in side effects (push token registration, the user's push topic); each is started
    // without waiting and its errors are ignored. Installed by the notification services.
    std::function<QCoro::Task<void>()> registerCurrentDeviceToken;
    std::function<QCoro::Task<void>(QString userId)> subscribeUser;

signals:
    void changed();

private:
    // Publishes the user, the selected role and the acting operator into SessionContext.
    void publishSession();
    void begin();
    bool fail(const QString &message);
    void signedIn(const User &user);
    template <typename T>
    QCoro::Task<bool> runOperation(QCoro::Task<Result<T>> call, std::function<void(const T &)> onValue,
                                   std::function<void(const Failure &)> onFailure = {});

    std::function<QCoro::Task<void>()> _drainStep();
    static QCoro::Task<void> _drain(std::function<QCoro::Task<void>()> closeTerminal,
                                    std::function<QCoro::Task<void>()> drain);
    static QCoro::Task<void> _runOptional(std::function<QCoro::Task<void>()> call);
    QCoro::Task<void> _readDeviceToken(std::shared_ptr<std::optional<QString>> into);
    QCoro::Task<bool> _runLogout();
    QCoro::Task<bool> _runSwitch();

    AuthService &service_;
};
