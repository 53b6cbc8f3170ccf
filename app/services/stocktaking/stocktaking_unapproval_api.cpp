/*
 * Asks the server to take back a stocktaking's approval, or to preview what that would do, and
 * turns the outcomes it handles into result values instead of exceptions. Both calls prepare a
 * request, fetch it and give body and status to a _fromBody reader. An HttpError that carries a
 * response goes through the same reader, so the server's reason for a refusal is kept; one without
 * a response becomes "network". Other standard exceptions are reported and become "unknown". The
 * two calls share no state beyond the client.
 */
#include "services/stocktaking/stocktaking_unapproval_api.h"

#include "core/api_helper/end_points.h"
#include "core/error/app_errors.h"
#include "services/stocktaking/stocktaking_approval_api.h"
#include "services/stocktaking/stocktaking_json.h"

#include <algorithm>
#include <cmath>

using Json = nlohmann::ordered_json;
using stocktaking_json::dataOf;
using stocktaking_json::objectOf;
using stocktaking_json::succeeded;
using stocktaking_json::text;

StocktakingUnapprovalResult StocktakingUnapprovalResult::_fromBody(const nlohmann::ordered_json &body, int statusCode)
{
    const Json object = objectOf(body);
    const Json data = dataOf(object);
    // Binds the lookup to this response's object. It hides the imported text function inside this
    // method, hence the qualified name in its body.
    const auto text = [&object](const char *key) { return stocktaking_json::text(object, key); };
    StocktakingUnapprovalResult result;
    result.ok = succeeded(object, statusCode);
    const auto reversals = data.find("reversals");
    // A missing or non-numeric count is passed over and leaves the field at its default, so it
    // cannot turn a completed unapproval into a failure. A fraction is cut off: 3.9 gives 3.
    if (reversals != data.end() && reversals->is_number())
        result.reversals = static_cast<int>(std::trunc(reversals->get<double>()));
    // The reason is filled in on failure only, and "unknown" stands in when the server names none.
    if (!result.ok)
        result.reason = text("reason").value_or(QStringLiteral("unknown"));
    result.message = text("message");
    return result;
}

QString StocktakingUnapprovalApi::_endpoint(const QString &stocktakingId)
{
    return EndPoints::stocktakingUnapprove(stocktakingId);
}

RequestOptions StocktakingUnapprovalApi::_options(int lines, const QString &stocktakingId) const
{
    RequestOptions options = client_.prepare(QStringLiteral("POST"), _endpoint(stocktakingId));
    // The time allowed for sending and receiving follows the number of lines, by the same rule as
    // approval. The rule gives seconds and the options take milliseconds: 90 seconds would become
    // 90000.
    const int seconds = StocktakingApprovalApi::timeoutSeconds(lines);
    options.connectTimeoutMs = 15000;
    options.sendTimeoutMs = seconds * 1000;
    options.receiveTimeoutMs = seconds * 1000;
    // Comes after the three timeouts are set, as it works on the values already in the options.
    capStocktakingRequestTimeouts(options);
    return options;
}

QCoro::Task<StocktakingUnapprovalResult> StocktakingUnapprovalApi::unapprove(int lines, QString stocktakingId)
{
    try {
        const HttpResponse response = co_await client_.fetch(_options(lines, stocktakingId));
        // A status of 0 is passed on as 200, so a reply that arrived without a status is not
        // judged by the zero.
        co_return StocktakingUnapprovalResult::_fromBody(response.data,
                                                         response.statusCode == 0 ? 200 : response.statusCode);
    } catch (const HttpError &e) {
        // A response means the server was reached and answered, so its body is read for a reason.
        // Without one nothing is known about whether the request was carried out.
        if (e.response)
            co_return StocktakingUnapprovalResult::_fromBody(e.response->data, e.response->statusCode);
        StocktakingUnapprovalResult network;
        network.reason = QStringLiteral("network");
        co_return network;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingUnapprovalApi.unapprove"));
    }
    StocktakingUnapprovalResult unknown;
    unknown.reason = QStringLiteral("unknown");
    co_return unknown;
}

StocktakingUnapprovalPreview StocktakingUnapprovalPreview::failed(const QString &reason, std::optional<QString> message)
{
    StocktakingUnapprovalPreview preview;
    // A failed preview has the mode "blocked", so code that looks at the mode alone does not take
    // it for one that may go ahead.
    preview.mode = QStringLiteral("blocked");
    preview.reason = reason;
    preview.message = std::move(message);
    return preview;
}

namespace {

StocktakingUnapprovalPreview readPreview(const Json &body, int statusCode)
{
    using Preview = StocktakingUnapprovalPreview;
    const Json object = objectOf(body);
    const std::optional<QString> message = text(object, "message");
    if (!succeeded(object, statusCode))
        return Preview::failed(text(object, "reason").value_or(QStringLiteral("unknown")), message);
    const Json data = dataOf(object);
    // A missing or null count is 0, but any other non-number throws and makes the whole preview
    // fail in _fromBody. This is stricter than the reversals count of the unapproval: a wrong type
    // is not shown to the user as 0.
    const auto count = [&data](const char *key) {
        const auto it = data.find(key);
        if (it == data.end() || it->is_null())
            return 0;
        if (!it->is_number())
            throw std::runtime_error(std::string("preview count is not a number: ") + key);
        return static_cast<int>(std::trunc(it->get<double>()));
    };
    Preview preview;
    preview.ok = true;
    preview.message = message;
    // Only the JSON value true counts. A missing field, null, 1 or the string "true" all give
    // false.
    preview.blocked = data.value("blocked", Json()) == Json(true);
    preview.blockReason = text(data, "block_reason");
    preview.alreadyUnapproved = data.value("already_unapproved", Json()) == Json(true);
    preview.mode = text(data, "mode").value_or(QStringLiteral("fk"));
    preview.reversalCount = count("reversal_count");
    preview.restorableCount = count("restorable_count");
    preview.negativeCount = count("negative_count");
    preview.zeroedCount = count("zeroed_count");
    preview.sellableBefore = count("sellable_before");
    preview.sellableAfter = count("sellable_after");
    preview.restatementCount = count("restatement_count");
    preview.openCountingLines = count("open_counting_lines");
    const auto sessions = data.find("open_counting_sessions");
    if (sessions != data.end() && !sessions->is_null()) {
        if (!sessions->is_array())
            throw std::runtime_error("preview open_counting_sessions is not a list");
        for (const Json &entry : *sessions) {
            if (entry.is_null())
                continue;
            // Strings are taken as they are, and other values as their JSON text, so a session
            // given as the number 17 becomes "17". Null entries and empty strings are skipped.
            const QString session =
                entry.is_string() ? QString::fromStdString(entry.get<std::string>()) : QString::fromStdString(entry.dump());
            if (!session.isEmpty())
                preview.openCountingSessions << session;
        }
    }
    return preview;
}

} // namespace

StocktakingUnapprovalPreview StocktakingUnapprovalPreview::_fromBody(const nlohmann::ordered_json &body, int statusCode)
{
    try {
        return readPreview(body, statusCode);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingUnapprovalApi.preview"));
    }
    return failed(QStringLiteral("unknown"));
}

QString StocktakingUnapprovalApi::_previewEndpoint(const QString &stocktakingId)
{
    return EndPoints::stocktakingUnapprovePreview(stocktakingId);
}

QCoro::Task<StocktakingUnapprovalPreview> StocktakingUnapprovalApi::preview(QString stocktakingId)
{
    try {
        RequestOptions options = client_.prepare(QStringLiteral("GET"), _previewEndpoint(stocktakingId));
        options.connectTimeoutMs = 15000;
        // A fixed limit, unlike that of the unapproval, which grows with the number of lines.
        options.receiveTimeoutMs = 60000;
        capStocktakingRequestTimeouts(options);
        const HttpResponse response = co_await client_.fetch(options);
        co_return StocktakingUnapprovalPreview::_fromBody(response.data,
                                                          response.statusCode == 0 ? 200 : response.statusCode);
    } catch (const HttpError &e) {
        if (!e.response)
            co_return StocktakingUnapprovalPreview::failed(QStringLiteral("network"));
        co_return StocktakingUnapprovalPreview::_fromBody(e.response->data, e.response->statusCode);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingUnapprovalApi.preview"));
    }
    co_return StocktakingUnapprovalPreview::failed(QStringLiteral("unknown"));
}
