/*
 * Sends staff notices and fetches their targets and history over HTTP. Both list calls share
 * fetchList, which separates a parsed list, an empty optional and a thrown server error, while
 * send folds its outcomes into a result object. Requests are built by _options and go through
 * http(), which prefers the client set through client() over the shared one.
 */
#include "services/notifications/staff_notification_api.h"

#include "core/utils/session_teardown.h"

#include "core/api_helper/http_client.h"
#include "core/error/app_errors.h"
#include "core/session/session_ticket.h"

namespace {

using Json = nlohmann::ordered_json;

const QString kSends = QStringLiteral("v1/staff-notifications");
const QString kTargets = QStringLiteral("v1/staff-notifications/organizations");

// The choice is made anew on each call, so a client set later takes effect with the next request.
HttpClient &http() { return StaffNotificationApi::client() ? *StaffNotificationApi::client() : HttpClient::shared(); }

RequestOptions _options(const QString &method, const QString &path)
{
    RequestOptions o = http().prepare(method, path);
    o.connectTimeoutMs = 15000;
    o.sendTimeoutMs = 30000;
    o.receiveTimeoutMs = 30000;
    return o;
}

QString describe(std::exception_ptr error) { return SessionTeardown::describe(error); }

// A GET whose body is parsed into a list; the three outcomes of the list calls.
template <typename T>
QCoro::Task<std::optional<QList<T>>> fetchList(QString path, QString context)
{
    std::exception_ptr other;
    // The lists are the asking manager's: once the session has ended they are given to no one.
    const SessionTicket session;
    try {
        const HttpResponse response = co_await http().fetch(_options(QStringLiteral("GET"), path));
        // Checked after the wait and before parsing, and again in the error handler, so a late
        // failure isn't passed on either.
        if (session.ended())
            co_return std::nullopt;
        co_return T::listFromBody(response.data);
    } catch (const HttpError &error) {
        if (session.ended())
            co_return std::nullopt;
        // An answer with a status, such as 403, leaves the coroutine as an exception: the
        // catch-all below belongs to the same try and doesn't catch it. No answer or status 0
        // gives an empty optional without a report.
        if (error.response && error.response->statusCode != 0)
            throw StaffNotificationServerError(error.response->statusCode);
        co_return std::nullopt;
    } catch (...) {
        other = std::current_exception();
    }
    AppErrors::report(describe(other), context);
    co_return std::nullopt;
}

} // namespace

// Returns a reference to the pointer so that callers can assign it. The pointer is never deleted
// here, so the client must outlive its use.
HttpClient *&StaffNotificationApi::client()
{
    static HttpClient *c = nullptr;
    return c;
}

QCoro::Task<std::optional<QList<StaffNotificationTarget>>> StaffNotificationApi::fetchTargets()
{
    // The task of fetchList is handed on unawaited, so its exceptions surface where the caller
    // awaits it.
    return fetchList<StaffNotificationTarget>(kTargets, QStringLiteral("StaffNotificationApi.fetchTargets"));
}

QCoro::Task<std::optional<QList<StaffNotificationHistoryItem>>> StaffNotificationApi::fetchHistory()
{
    return fetchList<StaffNotificationHistoryItem>(kSends, QStringLiteral("StaffNotificationApi.fetchHistory"));
}

QCoro::Task<StaffNotificationSendResult> StaffNotificationApi::send(QString title, QString body, QStringList organizationIds)
{
    std::exception_ptr other;
    try {
        RequestOptions options = _options(QStringLiteral("POST"), kSends);
        Json ids = Json::array();
        for (const QString &id : organizationIds)
            ids.push_back(id.toStdString());
        Json request = Json::object();
        request["title"] = title.trimmed().toStdString();
        request["body"] = body.trimmed().toStdString();
        request["organization_ids"] = ids;
        options.data = request;
        const HttpResponse response = co_await http().fetch(std::move(options));
        // A status of 0 on a successful fetch is passed on as 200; any other status is kept.
        co_return StaffNotificationSendResult::fromBody(response.data, response.statusCode ? response.statusCode : 200);
    } catch (const HttpError &error) {
        // Time-outs and refused connections carry no answer: nothing is known of the notice.
        if (!error.response)
            co_return StaffNotificationSendResult::failure(QStringLiteral("network"));
        // An error answer is parsed like a successful one, with its own status, so the body's
        // details reach the caller.
        co_return StaffNotificationSendResult::fromBody(error.response->data, error.response->statusCode);
    } catch (...) {
        other = std::current_exception();
    }
    AppErrors::report(describe(other), QStringLiteral("StaffNotificationApi.send"));
    co_return StaffNotificationSendResult::failure(QStringLiteral("unknown"));
}
