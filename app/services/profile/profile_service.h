#pragma once

#include <functional>

#include "core/error/result.h"
#include "models/auth/auth_responses.h"
#include "models/profile/account_responses.h"

#include <QCoroTask>

#include <optional>

class ApiConsumer;
class CacheController;
class NetworkInfo;

// The signed-in user's profile: from the server (or the cached user while offline), the local
// profile rows, and the two calls of account deletion.
class ProfileService {
public:
    ProfileService(ApiConsumer &api, CacheController &cache, NetworkInfo &network);

    QCoro::Task<Result<UserBaseResponse>> getProfile();
    QCoro::Task<std::optional<LocalProfile>> loadLocalProfile(QString organizationId, QString userId);
    QCoro::Task<Result<Unit>> saveLocalProfile(QString address, std::optional<QString> employeeId, QString name,
                                               QString phoneNum1, QString phoneNum2, QString userId);
    QCoro::Task<Result<AccountBaseResponse>> getAccountDeletionReasons();
    QCoro::Task<Result<std::optional<QString>>> deleteAccount(QString otherReason, int reasonId);

    // Told the user record after a local profile save rewrote the stored user (the signed-in
    // session then shows the new name); installed by the application.
    std::function<void(const User &)> userRefreshed;

private:
    QCoro::Task<void> _refreshCachedUser(QString address, QString name);
    QMap<QString, QString> authorization() const;

    ApiConsumer &api_;
    CacheController &cache_;
    NetworkInfo &network_;
};
