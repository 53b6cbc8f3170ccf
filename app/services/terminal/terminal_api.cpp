/*
 * Sends the terminal's PIN enrolment and manager grant requests and turns each outcome into a
 * TerminalApiResult. Both calls build a JSON body and go through post, which hands server answers
 * to fromResponse and gives a missing answer the code "network". The typed accessors read the kept
 * body on demand and return nothing for absent or unusable fields.
 */
#include "services/terminal/terminal_api.h"

#include "core/api_helper/http_client.h"

#include <cmath>

namespace {
std::optional<QString> textOf(const nlohmann::ordered_json &body, const char *key)
{
    // The presence test must come before the lookup, because operator[] on a const JSON object
    // requires the key to exist. An explicit null is treated like a missing field.
    if (!body.is_object() || !body.contains(key) || body[key].is_null())
        return std::nullopt;
    const auto &v = body[key];
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    // Other JSON types are returned as their JSON text, so the number 42 becomes "42".
    return QString::fromStdString(v.dump());
}
} // namespace

std::optional<QString> TerminalApiResult::type() const { return textOf(body, "type"); }
std::optional<QString> TerminalApiResult::grantId() const { return textOf(body, "grant_id"); }

std::optional<QDateTime> TerminalApiResult::expiresAt() const
{
    const std::optional<QString> text = textOf(body, "expires_at");
    if (!text)
        return std::nullopt;
    QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
    // A second attempt for text that the format with milliseconds does not accept.
    if (!at.isValid())
        at = QDateTime::fromString(*text, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

std::optional<std::chrono::seconds> TerminalApiResult::retryAfter() const
{
    if (!body.contains("retry_after"))
        return std::nullopt;
    const auto &v = body["retry_after"];
    std::optional<qint64> seconds;
    if (v.is_number()) {
        const double d = v.get<double>();
        // Fractions are cut towards zero, so 2.9 gives 2 seconds.
        if (std::isfinite(d))
            seconds = qint64(std::trunc(d));
    } else if (!v.is_null()) {
        bool ok = false;
        const QString text = v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
        // Text must be a whole number apart from surrounding spaces: " 30 " gives 30, while "1.5"
        // or "soon" gives nothing.
        const qint64 parsed = text.trimmed().toLongLong(&ok);
        if (ok)
            seconds = parsed;
    }
    if (!seconds || *seconds < 0)
        return std::nullopt;
    return std::chrono::seconds(*seconds);
}

TerminalApiResult TerminalApiResult::fromResponse(std::optional<int> statusCode, const Json &data)
{
    TerminalApiResult r;
    r.statusCode = statusCode;
    // An answer that is not an object, such as an array or plain text, is replaced by {}, so the
    // accessors can rely on an object.
    r.body = data.is_object() ? data : Json::object();
    if (statusCode && *statusCode >= 200 && *statusCode <= 299) {
        r.ok = true;
        return r;
    }
    r.ok = false;
    const std::optional<QString> code = textOf(r.body, "code");
    // The status 429 outranks the body's own code, and "too_many_attempts" maps to the same value
    // under any other failing status. So callers test "locked_out" alone. Other codes pass
    // unchanged, and a missing one becomes "unknown".
    if (statusCode && *statusCode == 429)
        r.code = QStringLiteral("locked_out");
    else if (code == QStringLiteral("too_many_attempts"))
        r.code = QStringLiteral("locked_out");
    else if (code)
        r.code = code;
    else
        r.code = QStringLiteral("unknown");
    return r;
}

QCoro::Task<TerminalApiResult> TerminalApi::enroll(QString employeeId, QString organizationId, QString password,
                                                   QString pin)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["organization_id"] = organizationId.toStdString();
    body["employee_id"] = employeeId.toStdString();
    body["password"] = password.toStdString();
    body["pin"] = pin.toStdString();
    TerminalApiResult result = co_await post(QStringLiteral("terminal/enroll"), std::move(body));
    co_return result;
}

QCoro::Task<TerminalApiResult> TerminalApi::managerGrant(QString employeeId, QString organizationId, QString pin,
                                                         QString purpose)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["organization_id"] = organizationId.toStdString();
    body["employee_id"] = employeeId.toStdString();
    body["pin"] = pin.toStdString();
    body["purpose"] = purpose.toStdString();
    TerminalApiResult result = co_await post(QStringLiteral("terminal/manager-grant"), std::move(body));
    co_return result;
}

QCoro::Task<TerminalApiResult> TerminalApi::post(QString path, nlohmann::ordered_json body)
{
    RequestOptions options = client_->prepare(QStringLiteral("POST"), path);
    options.data = std::move(body);
    options.sendTimeoutMs = 30000;
    options.receiveTimeoutMs = 30000;
    options.connectTimeoutMs = 15000;
    // Filled by exactly one path below: an answer, an HttpError carrying an answer, or an
    // HttpError without one. Other exceptions leave the function before it is read.
    std::optional<TerminalApiResult> result;
    try {
        HttpResponse response = co_await client_->fetch(std::move(options));
        result = TerminalApiResult::fromResponse(response.statusCode, response.data);
    } catch (const HttpError &error) {
        if (error.response) {
            result = TerminalApiResult::fromResponse(error.response->statusCode, error.response->data);
        } else {
            // No answer arrived: no connection, a refused connection or a time-out.
            TerminalApiResult network;
            // The status stays empty and the body {}, which tells this case apart from a refusal
            // by the server.
            network.code = QStringLiteral("network");
            result = network;
        }
    }
    TerminalApiResult out = *result;
    co_return out;
}
