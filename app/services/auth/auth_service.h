#pragma once

#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/cache/cache_controller.h"
#include "core/error/result.h"
#include "models/auth/auth_responses.h"
#include "models/auth/roles.h"
#include "models/auth/user.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class HttpClient;

// Talks to the server about the account and keeps the signed-in state in the settings store: sign-in,
// login release, password recovery, password and e-mail change, sign-out, the default request
// headers, the sync-service token, the profile refresh, the stored user and role, and the permission
// checks of every feature.
class AuthService {
public:
    using Json = nlohmann::ordered_json;

    AuthService(ApiConsumer &api, CacheController &cache, NetworkInfo &network, HttpClient *headersClient = nullptr);

    // Online operations.
    QCoro::Task<Result<UserBaseResponse>> login(QString email, QString password);
    QCoro::Task<Result<QString>> requestSessionRelease(QString email, QString password);
    QCoro::Task<Result<UserBaseResponse>> confirmSessionRelease(QString email, QString otp, QString password);
    QCoro::Task<Result<UserBaseResponse>> forgetPassword(QString email);
    QCoro::Task<Result<OtpBaseResponse>> verifyOtp(QString email, QString otp);
    QCoro::Task<Result<QString>> resetPassword(QString email, QString password, QString passwordConfirmation,
                                               QString resetToken);
    QCoro::Task<Result<QString>> changePassword(QString currentPassword, QString password);
    QCoro::Task<Result<QString>> requestEmailVerification();
    QCoro::Task<Result<QString>> requestEmailChange(QString newEmail, QString password);
    QCoro::Task<Result<QString>> confirmEmailChange(QString otp);
    QCoro::Task<Result<PowerSyncTokenModel>> getJWTTokenOfPowerSync();
    QCoro::Task<Result<QString>> signOut(std::optional<QString> devicePushToken = std::nullopt);
    QCoro::Task<bool> refreshProfile();

    // Local operations.
    std::optional<QString> getToken() const;
    QCoro::Task<void> saveToken(QString token);
    QCoro::Task<void> saveAuth(User user);
    std::optional<User> getCurrentUser() const;
    std::optional<Roles> getAccountRole() const;
    std::optional<Roles> getCurrentRole() const;
    QCoro::Task<void> saveSelectedRole(Roles role);
    bool isLoggedIn() const;
    bool isOnBoardingOpened() const;
    QCoro::Task<void> savePowerSyncToken(QString token);
    std::optional<QString> getPowerSyncToken() const;
    QCoro::Task<void> savePowerSyncEndpoint(QString address);
    QCoro::Task<void> refreshToken(bool initialPowerSync = false);
    QCoro::Task<void> clearAuth();
    // Leaving a pharmacy: empties "selectedRole", "powerSyncToken" and "organizationId" in this order
    // and drops "organization_id" from the HTTP client's default headers. The user stays signed in.
    QCoro::Task<void> clearPharmacySelection();
    std::optional<QString> getActingUserId() const;

    // Permission checks, on the current role at the moment of the call.
    bool hasPermission(const QString &key) const;
    bool hasReportPermission(const QString &key) const;
    bool canViewCostPrices() const;
    bool canExportReports() const { return hasPermission(QStringLiteral("item_reports_export")); }
    bool canEditCustomers() const { return hasPermission(QStringLiteral("customers_edit")); }
    bool isManager() const;
    bool isStudent() const;
    bool isApprovedStudent() const;
    bool isStudentOfDisabledPharmacy() const;

    // Where the in-memory token of the authentication controller is read and emptied.
    std::function<QString()> memoryToken;
    std::function<void()> clearMemoryToken;
    // Called after the stored role (the selected pharmacy) was written or cleared.
    std::function<void()> selectedRoleChanged;
    // Opens the database phase for a pharmacy selection; installed by the application shell.
    std::function<QCoro::Task<void>()> initPowerSync;
    // Selects the first section of the drawer when it is registered.
    std::function<void()> resetDrawer;
    // The language code of the interface, for the "Accept-Language" header.
    std::function<QString()> languageCode;

    // The default headers a refreshToken would install now.
    HttpHeaders defaultHeaders() const;

private:
    QCoro::Task<Result<UserBaseResponse>> signIn(QString path, Json body, bool detectAlreadyLoggedIn);
    QCoro::Task<std::optional<User>> fetchProfile(QString token);

    ApiConsumer &api_;
    CacheController &cache_;
    NetworkInfo &network_;
    HttpClient *headersClient_;
};
