#pragma once

#include "core/api_helper/http_client.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The outcome of one approval request; never an error.
struct StocktakingApprovalResult {
    bool ok = false;
    std::optional<QString> reason; // none when ok; "network" without an answer; "unknown" otherwise
    std::optional<QString> message;
    nlohmann::ordered_json meta = nlohmann::ordered_json::object();

    static StocktakingApprovalResult _fromBody(const nlohmann::ordered_json &body, int statusCode);
};

// The longest time-out a request to the server's stocktaking endpoints waits, when set (tests shorten
// them with it); unset, every request keeps its own.
std::optional<int> &stocktakingRequestTimeoutCapMs();
// Applies that cap to the request's connect, send and receive time-outs.
void capStocktakingRequestTimeouts(RequestOptions &options);

// POST "v1/stocktakings/<id>/approve" with the live line ids: the server posts the stock adjustments
// and sets the stocktaking approved; the device receives the rows through sync.
class StocktakingApprovalApi {
public:
    explicit StocktakingApprovalApi(HttpClient &client) : client_(client) {}
    // Never throws.
    QCoro::Task<StocktakingApprovalResult> approve(QStringList lineIds, QString stocktakingId);
    static QString _endpoint(const QString &stocktakingId);
    // Send and receive time-out in seconds for that many lines: 60 s plus 0.15 s per line, at most 300 s.
    static int timeoutSeconds(int lines);
    // Connect 15 s; send and receive by timeoutSeconds.
    RequestOptions _options(const QStringList &lineIds, const QString &stocktakingId) const;

private:
    HttpClient &client_;
};
