/*
 * Searches accounts on the server and resolves the account a new customer or employee row will
 * point to. resolveUserForDependentRow takes the chosen user if there is one, else has
 * buildPendingNewUser prepare a pending account, and falls back to an existing local account when
 * the e-mail is taken. The local database is only read here: a pending account is returned as a
 * map of users columns, for the caller to insert before the dependent row. The configuration and
 * the selected pharmacy come from functions that are asked at each use and may be unset.
 */
#include "services/users/user_search_service.h"

#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/config/guest_account.h"
#include "services/sync/power_sync_manager.h"
#include "core/error/exceptions.h"
#include "core/utils/clock.h"
#include "core/utils/email_helpers.h"
#include "core/utils/local_iso.h"

#include <QUuid>

namespace {

using Json = nlohmann::ordered_json;

std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// An invalid QVariant stands for SQL NULL, so absent text is stored as NULL and not as an empty
// string.
QVariant orNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

Result<QList<User>> readSearchAnswer(const Json &answer)
{
    // The answer is const, and reading an absent key of a const JSON object is undefined, so
    // contains must come before each lookup.
    const bool success = answer.is_object() && answer.contains("status") && answer["status"].is_string() &&
                         answer["status"].get<std::string>() == "success";
    if (!success) {
        QString message = QStringLiteral("Search failed");
        if (answer.is_object() && answer.contains("message") && answer["message"].is_string())
            message = QString::fromStdString(answer["message"].get<std::string>());
        return ServerFailure(message);
    }
    QList<User> users;
    // A successful answer without a "data" array is an empty result, not a failure.
    if (answer.contains("data") && answer["data"].is_array()) {
        for (const Json &item : answer["data"]) {
            User user = User::fromJson(item);
            // The shared guest account is never offered as a search result.
            if (user.email && *user.email == QLatin1String(kGuestAccountEmail))
                continue;
            users << user;
        }
    }
    return users;
}

struct PendingInput {
    std::optional<QString> address, dob, email, idNumber, name, photo;
};

// Makes the account twice over: as a User for the program and as the row to insert, both with the
// same id, e-mail and timestamps. The row travels inside the User as pendingRow, which is how it
// reaches resolveUserForDependentRow.
Result<User> buildPending(const PendingInput &in, const QVariant &countryId, const QString &passwordHash)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDateTime now = Clock::now();
    const QString nowText = LocalIso::format(now);
    const std::optional<QString> idNumber = trimmedOrNone(in.idNumber);
    const std::optional<QString> email = trimmedOrNone(in.email);
    // An account needs an e-mail, so one is generated from the name when none was entered.
    const QString finalEmail = email ? *email : generateEmailFromName(in.name.value_or(QString()));

    QVariantMap row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("name"), in.name.value_or(QString()));
    if (idNumber) {
        bool ok = false;
        const qlonglong n = idNumber->toLongLong(&ok);
        // The column takes a number: "00123" is stored as 123 and text that does not parse as 0,
        // while a blank entry is NULL. The User keeps the trimmed text as entered.
        row.insert(QStringLiteral("id_number"), ok ? n : 0);
    } else {
        row.insert(QStringLiteral("id_number"), QVariant());
    }
    row.insert(QStringLiteral("email"), finalEmail);
    row.insert(QStringLiteral("password"), passwordHash);
    row.insert(QStringLiteral("is_active"), 1);
    row.insert(QStringLiteral("country_id"), countryId);
    row.insert(QStringLiteral("dob"), orNull(trimmedOrNone(in.dob)));
    row.insert(QStringLiteral("address"), orNull(trimmedOrNone(in.address)));
    // Trimming only decides whether there is a photo; the value is stored as it came.
    const bool hasPhoto = in.photo && !in.photo->trimmed().isEmpty();
    row.insert(QStringLiteral("photo"), hasPhoto ? QVariant(*in.photo) : QVariant());
    row.insert(QStringLiteral("created_at"), nowText);
    row.insert(QStringLiteral("updated_at"), nowText);
    row.insert(QStringLiteral("status"), QStringLiteral("pending"));

    User user;
    user.id = id;
    user.idNumber = idNumber;
    user.name = in.name;
    user.email = finalEmail;
    user.isActive = true;
    user.createdAt = now;
    user.updatedAt = now;
    user.pendingRow = row;
    return user;
}

} // namespace

UserSearchService::UserSearchService(ApiConsumer &api, NetworkInfo &network) : api_(api), network_(network) {}

UserSearchConfig UserSearchService::currentConfig() const
{
    // Without a reader the configuration is empty, and buildPendingNewUser then refuses to build
    // an account for want of a password hash.
    return config ? config() : UserSearchConfig{};
}

QCoro::Task<Result<QList<User>>> UserSearchService::searchUsers(QString query)
{
    const bool online = co_await network_.isConnected();
    if (!online)
        co_return Result<QList<User>>(OfflineFailure());
    try {
        Json params = Json::object();
        params["query"] = query.toStdString();
        const Json answer = co_await api_.get(QStringLiteral("v1/users/search"), params);
        Result<QList<User>> result = readSearchAnswer(answer);
        co_return result;
    } catch (const std::exception &error) {
        co_return Result<QList<User>>(ServerFailure(messageFromException(error)));
    }
}

QCoro::Task<std::optional<User>> UserSearchService::findExistingLocalUser(QString email)
{
    const QString trimmed = email.trimmed();
    // Blank text must not reach the query, where it could match a row with an empty e-mail.
    // resolveUserForDependentRow relies on this when it passes an empty string to mean no reuse.
    if (trimmed.isEmpty())
        co_return std::nullopt;
    QVariantList params{trimmed};
    const syncdb::Rows rows = co_await PowerSyncManager::execute(QStringLiteral("SELECT * FROM users WHERE email = ?"), params);
    if (rows.isEmpty())
        co_return std::nullopt;
    std::optional<User> user = User::fromMap(rows.first());
    co_return user;
}

QCoro::Task<std::optional<Failure>> UserSearchService::_findUserUniqueConflict(std::optional<QString> email)
{
    const std::optional<QString> trimmed = trimmedOrNone(email);
    // Without an entered e-mail there is nothing to compare, so no conflict is reported.
    if (!trimmed)
        co_return std::nullopt;
    QVariantList params{*trimmed};
    const syncdb::Rows rows =
        co_await PowerSyncManager::execute(QStringLiteral("SELECT * FROM users WHERE email = ?"), params);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return std::optional<Failure>(EmailAlreadyExistsFailure());
}

QCoro::Task<Result<User>> UserSearchService::buildPendingNewUser(std::optional<QString> address, std::optional<QString> dob,
                                                                 std::optional<QString> email,
                                                                 std::optional<QString> idNumber,
                                                                 std::optional<QString> name, std::optional<QString> photo)
{
    const PendingInput input{address, dob, email, idNumber, name, photo};
    try {
        // The conflict check comes before the password hash is needed, so a taken e-mail is
        // reported as such even when no hash is configured, and the existing account can still be
        // reused.
        const std::optional<Failure> conflict = co_await _findUserUniqueConflict(email);
        if (conflict)
            co_return Result<User>(*conflict);
        // Stays NULL when no pharmacy is selected or its row is not in the local database; neither
        // stops the account from being built.
        QVariant countryId;
        const std::optional<QString> organizationId = currentOrganizationId ? currentOrganizationId() : std::nullopt;
        if (organizationId && !organizationId->isEmpty()) {
            QVariantList params{*organizationId};
            const syncdb::Rows rows =
                co_await PowerSyncManager::execute(QStringLiteral("SELECT country_id FROM organizations WHERE id = ?"), params);
            if (!rows.isEmpty())
                countryId = rows.first().value(QStringLiteral("country_id"));
        }
        const std::optional<QString> hash = currentConfig().pendingPasswordHash;
        if (!hash || hash->isEmpty())
            co_return Result<User>(UnexpectedFailure(QStringLiteral("The password hash of pending accounts is not configured")));
        Result<User> built = buildPending(input, countryId, *hash);
        co_return built;
    } catch (const std::exception &error) {
        co_return Result<User>(UnexpectedFailure(QString::fromUtf8(error.what())));
    }
}

QCoro::Task<Result<ResolvedUser>> UserSearchService::resolveUserForDependentRow(
    std::optional<QString> address, std::optional<QString> dob, std::optional<QString> email,
    std::optional<QString> idNumber, std::optional<QString> name, std::optional<QString> photo, std::optional<User> chosen)
{
    if (chosen) {
        if (!chosen->id || chosen->id->isEmpty())
            co_return Result<ResolvedUser>(ServerFailure(QStringLiteral("Selected user has no id")));
        // The pending row goes along with the chosen user: one made by buildPendingNewUser still
        // gets its row inserted, and one without a pending row needs no insert.
        co_return Result<ResolvedUser>(ResolvedUser{*chosen->id, chosen->pendingRow});
    }
    const Result<User> built = co_await buildPendingNewUser(address, dob, email, idNumber, name, photo);
    if (built.isRight()) {
        const User &user = built.value();
        if (!user.id || user.id->isEmpty())
            co_return Result<ResolvedUser>(ServerFailure(QStringLiteral("Built user has no id")));
        co_return Result<ResolvedUser>(ResolvedUser{*user.id, user.pendingRow});
    }
    const std::optional<Failure> pending = built.failure();
    // Only a taken e-mail may lead to reuse. After any other failure, such as a missing hash, the
    // lookup text is empty, findExistingLocalUser returns none, and the failure itself is passed
    // on.
    const bool taken = built.failure().kind() == Failure::Kind::EmailAlreadyExists;
    const QString lookup = taken ? email.value_or(QString()) : QString();
    // An e-mail a local account already has: that account is reused and no users row is written.
    const std::optional<User> existing = co_await findExistingLocalUser(lookup);
    if (existing && existing->id && !existing->id->isEmpty())
        co_return Result<ResolvedUser>(ResolvedUser{*existing->id, std::nullopt});
    co_return Result<ResolvedUser>(pending.value_or(ServerFailure(QStringLiteral("Could not resolve user"))));
}
