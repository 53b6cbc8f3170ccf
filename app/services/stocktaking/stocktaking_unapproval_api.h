#pragma once

#include "core/api_helper/http_client.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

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

// What withdrawing an approval would do, as the server's preview tells it.
struct StocktakingUnapprovalPreview {
    bool ok = false;
    bool blocked = false;
    std::optional<QString> blockReason;
    bool alreadyUnapproved = false;
    QString mode = QStringLiteral("fk");
    int reversalCount = 0;
    int restorableCount = 0;
    int negativeCount = 0;
    int zeroedCount = 0;
    int sellableBefore = 0;
    int sellableAfter = 0;
    int restatementCount = 0;
    int openCountingLines = 0;
    QStringList openCountingSessions;
    std::optional<QString> reason; // none when ok; "network" without an answer; "unknown" otherwise
    std::optional<QString> message;

    // A preview that did not succeed, with that reason and message.
    static StocktakingUnapprovalPreview failed(const QString &reason, std::optional<QString> message = std::nullopt);
    // A count that is not a number, or sessions that are not a list, make it one that did not
    // succeed with the reason "unknown" (reported).
    static StocktakingUnapprovalPreview _fromBody(const nlohmann::ordered_json &body, int statusCode);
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

    // GET "v1/stocktakings/<id>/unapprove-preview": connect 15 s, receive 60 s. Never throws.
    QCoro::Task<StocktakingUnapprovalPreview> preview(QString stocktakingId);
    static QString _previewEndpoint(const QString &stocktakingId);

private:
    HttpClient &client_;
};
