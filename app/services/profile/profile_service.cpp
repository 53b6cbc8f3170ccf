/*
 * Reads and changes the signed-in user's profile across three places: the server, the cached user
 * and the local database. A profile fetched online refreshes the cache, which then answers while
 * offline. A local save writes the database first and only afterwards brings the cached user into
 * line and tells the listener. The account deletion calls go to the server alone and fail at once
 * without a connection. Failures come back as Result values, or as none from the local read, after
 * being caught here.
 */
#include "services/profile/profile_service.h"

#include "bindings/registry.h"
#include "core/api_helper/api_consumer.h"
#include "core/api_helper/http_client.h"
#include "core/api_helper/network_info.h"
#include "core/cache/cache_controller.h"
#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/error/exceptions.h"
#include "core/utils/clock.h"
#include "core/localization/app_language.h"
#include "core/session/session_ticket.h"

namespace {

using Json = nlohmann::ordered_json;

QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// Lets a cleared field be stored as NULL instead of an empty text; textOf turns it back into an
// empty text on reading.
QVariant nullWhenEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

std::optional<LocalProfile> profileFrom(const syncdb::Rows &users, const syncdb::Rows &employees)
{
    // One of the two rows is enough: a user without an employee row still gives a profile, with
    // the phone numbers and employee id left at their defaults.
    if (users.isEmpty() && employees.isEmpty())
        return std::nullopt;
    LocalProfile p;
    if (!users.isEmpty()) {
        const syncdb::Row &u = users.first();
        p.name = textOf(u.value(QStringLiteral("name")));
        p.email = textOf(u.value(QStringLiteral("email")));
        p.address = textOf(u.value(QStringLiteral("address")));
    }
    if (!employees.isEmpty()) {
        const syncdb::Row &e = employees.first();
        const QVariant id = e.value(QStringLiteral("id"));
        // The id stays unset when null, so a later save can tell that there is no employee row to
        // update.
        if (!id.isNull())
            p.employeeId = id.toString();
        p.phoneNum1 = textOf(e.value(QStringLiteral("phone_num_1")));
        p.phoneNum2 = textOf(e.value(QStringLiteral("phone_num_2")));
    }
    return p;
}

// Wraps the cached user in the same response type the server answer has, so callers handle both
// alike; only the message marks it as cached.
UserBaseResponse offlineProfile(const Json &cached)
{
    UserBaseResponse r;
    r.status = true;
    r.message = QStringLiteral("Offline cached profile");
    Data data;
    data.user = User::fromJson(cached);
    r.data = data;
    return r;
}

} // namespace

ProfileService::ProfileService(ApiConsumer &api, CacheController &cache, NetworkInfo &network)
    : api_(api), cache_(cache), network_(network)
{
}

QMap<QString, QString> ProfileService::authorization() const
{
    QMap<QString, QString> headers;
    // A missing token still gives a header, with nothing after "Bearer ".
    headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + cache_.getString(CacheKeys::token).value_or(QString()));
    return headers;
}

QCoro::Task<Result<UserBaseResponse>> ProfileService::getProfile()
{
    // The answer is the session's that asked: once it has ended (a sign-out, another user, another
    // pharmacy) it is dropped, never stored as the user now signed in.
    const SessionTicket session;
    const bool online = co_await network_.isConnected();
    // Tested again after each wait before the cache is touched, because the session may end while
    // this coroutine is suspended.
    if (session.ended())
        co_return Result<UserBaseResponse>(SessionTicket::endedFailure());
    if (online) {
        try {
            const Json answer = co_await api_.get(QStringLiteral("auth/profile"));
            if (session.ended())
                co_return Result<UserBaseResponse>(SessionTicket::endedFailure());
            const UserBaseResponse response = UserBaseResponse::fromJson(answer);
            // An answer without a user leaves the cached one as it was and is still returned to
            // the caller.
            if (response.data && response.data->user) {
                const std::optional<Json> userJson = response.data->user->toJson();
                co_await cache_.setter(CacheKeys::user, userJson, true);
            }
            co_return Result<UserBaseResponse>(response);
        } catch (const std::exception &error) {
            // A failed request does not fall back to the cached user; that is served only when the
            // network check said offline.
            co_return Result<UserBaseResponse>(ServerFailure(messageFromException(error)));
        }
    }
    std::optional<Json> cached;
    try {
        cached = cache_.getter(CacheKeys::user, true);
    } catch (const std::exception &) {
        // An unreadable cache counts as an empty one, so the caller gets OfflineFailure instead of
        // an exception.
        cached.reset();
    }
    if (cached && cached->is_object())
        co_return Result<UserBaseResponse>(offlineProfile(*cached));
    co_return Result<UserBaseResponse>(OfflineFailure());
}

QCoro::Task<std::optional<LocalProfile>> ProfileService::loadLocalProfile(QString organizationId, QString userId)
{
    try {
        QVariantList userParams{userId};
        const syncdb::Rows users = co_await PowerSyncManager::execute(
            QStringLiteral("SELECT id, name, email, address, photo FROM users WHERE id = ?"), userParams);
        syncdb::Rows employees;
        // Without an organization the statement stays empty and the employee query is skipped, so
        // the profile comes from the users row alone.
        const QString employeeSql = organizationId.isEmpty()
                                        ? QString()
                                        : QStringLiteral("SELECT id, phone_num_1, phone_num_2 FROM employees WHERE user_id = ? "
                                                         "AND organization_id = ? AND deleted_at IS NULL LIMIT 1");
        QVariantList employeeParams{userId, organizationId};
        if (!employeeSql.isEmpty())
            employees = co_await PowerSyncManager::execute(employeeSql, employeeParams);
        std::optional<LocalProfile> profile = profileFrom(users, employees);
        co_return profile;
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("ProfileService.loadLocalProfile"));
        // None has two meanings for the caller: neither row was found, or the read failed. Only
        // the failure is reported.
        co_return std::nullopt;
    }
}

QCoro::Task<Result<Unit>> ProfileService::saveLocalProfile(QString address, std::optional<QString> employeeId, QString name,
                                                           QString phoneNum1, QString phoneNum2, QString userId)
{
    try {
        // Taken once for both updates, so the two rows carry the same updated_at. The text is
        // local time with milliseconds and no zone offset.
        const QString now = Clock::now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        const QString employee = employeeId.value_or(QString());
        // A coroutine lambda keeps its captures in the lambda object, not in its own frame. As a
        // named local, body outlives the awaited transaction; a temporary used beyond its full
        // expression would leave the captures dangling.
        auto body = [=](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            QVariantList userParams{name, nullWhenEmpty(address), now, userId};
            co_await tx.execute(QStringLiteral("UPDATE users SET name = ?, address = ?, updated_at = ? WHERE id = ?"), userParams);
            QVariantList employeeParams{nullWhenEmpty(phoneNum1), nullWhenEmpty(phoneNum2), now, employee};
            // Without an employee id only the users row is written and the phone numbers are not
            // stored.
            if (!employee.isEmpty())
                co_await tx.execute(
                    QStringLiteral("UPDATE employees SET phone_num_1 = ?, phone_num_2 = ?, updated_at = ? WHERE id = ?"),
                    employeeParams);
        };
        co_await PowerSyncManager::writeTransaction(body);
        // Runs only once the transaction has finished. The refresh catches its own exceptions, so
        // trouble with the cache does not make a completed save look failed.
        co_await _refreshCachedUser(address, name);
        co_return Result<Unit>(Unit{});
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("ProfileService.saveLocalProfile"));
        co_return Result<Unit>(UnexpectedFailure(QString::fromUtf8(error.what())));
    }
}

QCoro::Task<void> ProfileService::_refreshCachedUser(QString address, QString name)
{
    try {
        const std::optional<Json> cached = cache_.getter(CacheKeys::user, true);
        // With no cached user there is nothing to correct: no record is created from the name and
        // address alone, and the listener is not called.
        if (!cached || !cached->is_object())
            co_return;
        // Starts from the stored record and replaces two fields, so the others that User reads and
        // writes are carried over.
        User user = User::fromJson(*cached);
        user.name = name;
        user.address = address;
        const std::optional<Json> json = user.toJson();
        co_await cache_.setter(CacheKeys::user, json, true);
        // Called after the cache write, so a listener that reads the cache finds the new values.
        // The test is needed because calling an empty std::function throws.
        if (userRefreshed)
            userRefreshed(user);
    } catch (const std::exception &error) {
        AppErrors::report(error, QStringLiteral("ProfileService._refreshCachedUser"));
    }
}

QCoro::Task<Result<AccountBaseResponse>> ProfileService::getAccountDeletionReasons()
{
    const bool online = co_await network_.isConnected();
    // Checked before the request so that being offline is told apart from a server failure; this
    // list has no cached copy to fall back on.
    if (!online)
        co_return Result<AccountBaseResponse>(OfflineFailure());
    try {
        const Json answer = co_await api_.get(QStringLiteral("auth/account-deletion-reasons"), Json::object(), authorization());
        Result<AccountBaseResponse> result(AccountBaseResponse::fromJson(answer));
        co_return result;
    } catch (const std::exception &error) {
        co_return Result<AccountBaseResponse>(ServerFailure(messageFromException(error)));
    }
}

QCoro::Task<Result<std::optional<QString>>> ProfileService::deleteAccount(QString otherReason, int reasonId)
{
    const bool online = co_await network_.isConnected();
    if (!online)
        co_return Result<std::optional<QString>>(OfflineFailure());
    try {
        Json body = Json::object();
        body["reason_id"] = reasonId;
        body["other_reason"] = otherReason.toStdString();
        const std::optional<Json> data = body;
        const Json answer = co_await api_.post(QStringLiteral("auth/delete-account"), data, authorization());
        std::optional<QString> message;
        // A missing or null message still means success, with none as the value. One that is not
        // text is given as its JSON: {"message": ["a"]} yields ["a"]. Testing the kind first
        // matters because get<std::string> throws on anything but a string, which would turn a
        // completed deletion into a ServerFailure.
        if (answer.is_object() && answer.contains("message") && !answer["message"].is_null())
            message = QString::fromStdString(answer["message"].is_string() ? answer["message"].get<std::string>()
                                                                          : answer["message"].dump());
        co_return Result<std::optional<QString>>(message);
    } catch (const std::exception &error) {
        co_return Result<std::optional<QString>>(ServerFailure(messageFromException(error)));
    }
}
