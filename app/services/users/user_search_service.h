#pragma once

#include "core/error/result.h"
#include "models/auth/user.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class ApiConsumer;
class NetworkInfo;

// The user id to store in a customer or employee row, and the pending users row to insert before
// it (none when the account already exists).
struct ResolvedUser {
    QString userId;
    std::optional<QVariantMap> pendingUsersRow;
};

// The configuration values of account lookups. They have no built-in value; the registry reads them
// from the settings store ("pending_user_password_hash"). The guest account's e-mail is the system
// constant of core/config/guest_account.h.
struct UserSearchConfig {
    std::optional<QString> pendingPasswordHash;
};

// Finds user accounts on the server or in the local database, and prepares a pending local account
// for a new customer or employee whose account may not exist yet.
class UserSearchService {
public:
    UserSearchService(ApiConsumer &api, NetworkInfo &network);

    // Reads the configuration at each use; the registry installs a reader of the settings store.
    std::function<UserSearchConfig()> config;
    // The selected pharmacy's id (AuthService.getCurrentRole's organisation).
    std::function<std::optional<QString>()> currentOrganizationId;

    QCoro::Task<Result<QList<User>>> searchUsers(QString query);
    QCoro::Task<std::optional<User>> findExistingLocalUser(QString email);
    QCoro::Task<Result<User>> buildPendingNewUser(std::optional<QString> address = {}, std::optional<QString> dob = {},
                                                  std::optional<QString> email = {}, std::optional<QString> idNumber = {},
                                                  std::optional<QString> name = {}, std::optional<QString> photo = {});
    QCoro::Task<Result<ResolvedUser>> resolveUserForDependentRow(std::optional<QString> address, std::optional<QString> dob,
                                                                 std::optional<QString> email,
                                                                 std::optional<QString> idNumber,
                                                                 std::optional<QString> name, std::optional<QString> photo,
                                                                 std::optional<User> chosen);

    QCoro::Task<std::optional<Failure>> _findUserUniqueConflict(std::optional<QString> email);

private:
    UserSearchConfig currentConfig() const;

    ApiConsumer &api_;
    NetworkInfo &network_;
};
