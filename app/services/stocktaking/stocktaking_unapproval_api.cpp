#include "services/stocktaking/stocktaking_unapproval_api.h"

#include "core/api_helper/end_points.h"
#include "core/error/app_errors.h"

#include <algorithm>
#include <cmath>

StocktakingUnapprovalResult StocktakingUnapprovalResult::_fromBody(const nlohmann::ordered_json &body, int statusCode)
{
    const nlohmann::ordered_json object = body.is_object() ? body : nlohmann::ordered_json::object();
    const auto dataIt = object.find("data");
    const nlohmann::ordered_json data =
        dataIt != object.end() && dataIt->is_object() ? *dataIt : nlohmann::ordered_json::object();
    const auto text = [&object](const char *key) -> std::optional<QString> {
        const auto it = object.find(key);
        if (it == object.end() || it->is_null())
            return std::nullopt;
        return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    };
    StocktakingUnapprovalResult result;
    result.ok = statusCode >= 200 && statusCode <= 299 && text("status") == QStringLiteral("success");
    const auto reversals = data.find("reversals");
    if (reversals != data.end() && reversals->is_number())
        result.reversals = static_cast<int>(std::trunc(reversals->get<double>()));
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
    const int seconds = std::min(300, 60 + std::max(0, lines) * 150 / 1000);
    options.connectTimeoutMs = 15000;
    options.sendTimeoutMs = seconds * 1000;
    options.receiveTimeoutMs = seconds * 1000;
    return options;
}

QCoro::Task<StocktakingUnapprovalResult> StocktakingUnapprovalApi::unapprove(int lines, QString stocktakingId)
{
    try {
        const HttpResponse response = co_await client_.fetch(_options(lines, stocktakingId));
        co_return StocktakingUnapprovalResult::_fromBody(response.data,
                                                         response.statusCode == 0 ? 200 : response.statusCode);
    } catch (const HttpError &e) {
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
