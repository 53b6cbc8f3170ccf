#pragma once

#include "core/api_helper/http_client.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The outcome of one withdrawal request.
struct StocktakingUnapprovalResult {
    bool ok = false;
    std::optional<int> reversals;
    std::optional<QString> reason; // none when ok; "network" without an answer; "unknown" otherwise
    std::optional<QString> message;

    static StocktakingUnapprovalResult _fromBody(const nlohmann::ordered_json &body, int statusCode);
};

// POST "v1/stocktakings/<id>/unapprove": the server reverses the approval's adjustments and sets the
// stocktaking back to pending; the device receives the rows through sync.
class StocktakingUnapprovalApi {
public:
    explicit StocktakingUnapprovalApi(HttpClient &client) : client_(client) {}
    // Never throws.
    QCoro::Task<StocktakingUnapprovalResult> unapprove(int lines, QString stocktakingId);
    static QString _endpoint(const QString &stocktakingId);
    // Connect 15 s; send and receive 60 s plus 0.15 s per live line, at most 300 s.
    RequestOptions _options(int lines, const QString &stocktakingId) const;

private:
    HttpClient &client_;
};
