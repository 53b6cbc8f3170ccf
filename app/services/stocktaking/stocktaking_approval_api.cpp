/*
 * Sends the approval of a stocktaking and turns every way it can end into a
 * StocktakingApprovalResult. approve builds the request with _options, which sets time-outs by the
 * number of lines and then applies the shared cap, and _fromBody reads the server's answer whether
 * it came as a normal response or inside an HttpError.
 */
#include "services/stocktaking/stocktaking_approval_api.h"

#include "core/api_helper/end_points.h"
#include "core/error/app_errors.h"
#include "services/stocktaking/stocktaking_json.h"

#include <algorithm>

StocktakingApprovalResult StocktakingApprovalResult::_fromBody(const nlohmann::ordered_json &body, int statusCode)
{
    using namespace stocktaking_json;
    const Json object = objectOf(body);
    StocktakingApprovalResult result;
    result.ok = succeeded(object, statusCode);
    if (!result.ok)
        result.reason = text(object, "reason").value_or(QStringLiteral("unknown"));
    result.message = text(object, "message");
    // Anything but an object is ignored, so meta stays an empty object and callers can look up
    // keys without checking its type.
    const auto meta = object.find("meta");
    if (meta != object.end() && meta->is_object())
        result.meta = *meta;
    return result;
}

// Returns a reference to one value shared by the whole process, so a caller sets or clears the cap
// by assigning to it.
std::optional<int> &stocktakingRequestTimeoutCapMs()
{
    static std::optional<int> cap;
    return cap;
}

void capStocktakingRequestTimeouts(RequestOptions &options)
{
    const std::optional<int> cap = stocktakingRequestTimeoutCapMs();
    if (!cap)
        return;
    // The cap can only shorten: with a cap of 200 a limit of 15000 becomes 200, while one of 100
    // stays.
    options.connectTimeoutMs = std::min(options.connectTimeoutMs, *cap);
    options.sendTimeoutMs = std::min(options.sendTimeoutMs, *cap);
    options.receiveTimeoutMs = std::min(options.receiveTimeoutMs, *cap);
}

QString StocktakingApprovalApi::_endpoint(const QString &stocktakingId)
{
    return EndPoints::stocktakingApprove(stocktakingId);
}

// Multiplies before the whole-number division, since 150 / 1000 alone would be 0. So 7 lines give
// 61 s, 100 give 75 s, and 1600 or more reach 300 s; a negative count is treated as 0.
int StocktakingApprovalApi::timeoutSeconds(int lines)
{
    return std::clamp(60 + std::max(0, lines) * 150 / 1000, 60, 300);
}

RequestOptions StocktakingApprovalApi::_options(const QStringList &lineIds, const QString &stocktakingId) const
{
    RequestOptions options = client_.prepare(QStringLiteral("POST"), _endpoint(stocktakingId));
    // Made an array explicitly, so an empty list is sent as [] and not as null.
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (const QString &id : lineIds)
        ids.push_back(id.toStdString());
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["line_ids"] = ids;
    options.data = body;
    const int seconds = timeoutSeconds(int(lineIds.size()));
    options.connectTimeoutMs = 15000;
    options.sendTimeoutMs = seconds * 1000;
    options.receiveTimeoutMs = seconds * 1000;
    // Must come after the three time-outs are set, or they would overwrite the capped values.
    capStocktakingRequestTimeouts(options);
    return options;
}

QCoro::Task<StocktakingApprovalResult> StocktakingApprovalApi::approve(QStringList lineIds, QString stocktakingId)
{
    try {
        const RequestOptions options = _options(lineIds, stocktakingId);
        const HttpResponse response = co_await client_.fetch(options);
        // A response with status 0 is judged as if it were 200.
        co_return StocktakingApprovalResult::_fromBody(response.data,
                                                       response.statusCode == 0 ? 200 : response.statusCode);
    } catch (const HttpError &e) {
        // An error that carries a response is read like any other answer, which keeps the server's
        // own reason and message; without one the reason is "network".
        if (e.response)
            co_return StocktakingApprovalResult::_fromBody(e.response->data, e.response->statusCode);
        StocktakingApprovalResult network;
        network.reason = QStringLiteral("network");
        co_return network;
    } catch (const std::exception &e) {
        // Reports the exception and then falls through to the "unknown" result below.
        AppErrors::report(e, QStringLiteral("StocktakingApprovalApi.approve"));
    }
    StocktakingApprovalResult unknown;
    unknown.reason = QStringLiteral("unknown");
    co_return unknown;
}
