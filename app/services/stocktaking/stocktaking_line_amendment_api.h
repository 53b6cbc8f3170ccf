#pragma once

#include "core/api_helper/http_client.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// One warning of an amendment preview.
struct StocktakingAmendmentWarning {
    QString code;
    QString message; // trimmed, never empty

    // None unless the element is an object with a non-blank "message".
    static std::optional<StocktakingAmendmentWarning> _from(const nlohmann::ordered_json &element);
};

// What correcting an approved line would do, as the server's preview tells it.
struct StocktakingLineAmendmentPreview {
    bool answered = false;
    bool blocked = false;
    std::optional<QString> blockMessage;
    std::optional<QString> reason;
    QString productName;
    double countedOld = 0;
    double countedNew = 0;
    double delta = 0;
    double onHandBefore = 0;
    double onHandAfter = 0;
    QList<StocktakingAmendmentWarning> warnings;
    int openCountingLines = 0;
    QStringList openCountingSessions;

    bool hasWarnings() const { return !warnings.isEmpty(); }
    bool movesNoStock() const;
    bool goesNegative() const;

    static StocktakingLineAmendmentPreview network();
    static StocktakingLineAmendmentPreview genericFailure();
    static StocktakingLineAmendmentPreview _fromBody(const nlohmann::ordered_json &body, int statusCode);
};

// The server's answer to applying a correction.
struct StocktakingLineAmendmentResult {
    bool amended = false;
    std::optional<QString> message;
    std::optional<QString> reason;

    bool outcomeUnknown() const { return reason == QStringLiteral("interrupted"); }

    static StocktakingLineAmendmentResult interrupted();
    static StocktakingLineAmendmentResult genericFailure();
    static StocktakingLineAmendmentResult _fromBody(const nlohmann::ordered_json &body, int statusCode);
};

// The two requests that correct one line of an approved stocktaking on the server. Neither throws.
class StocktakingLineAmendmentApi {
public:
    explicit StocktakingLineAmendmentApi(HttpClient &client) : client_(client) {}

    // POST "v1/stocktakings/<id>/products/<line>/amend-preview": the client's default time-outs.
    QCoro::Task<StocktakingLineAmendmentPreview> preview(QString lineId, QString stocktakingId,
                                                         nlohmann::ordered_json body);
    // POST "v1/stocktakings/<id>/products/<line>/amend": connect 15 s, send and receive 60 s.
    QCoro::Task<StocktakingLineAmendmentResult> amend(QString lineId, QString stocktakingId,
                                                      nlohmann::ordered_json body);
    static QString _previewEndpoint(const QString &stocktakingId, const QString &lineId);
    static QString _endpoint(const QString &stocktakingId, const QString &lineId);
    RequestOptions _options(const QString &stocktakingId, const QString &lineId) const;

    // The request body, keys in the order the server reads them; counts rounded halves away from zero.
    static nlohmann::ordered_json body(double countedQuantity, double boxes, std::optional<double> strips,
                                       std::optional<double> pills, std::optional<double> costPrice,
                                       std::optional<double> sellPrice);

private:
    HttpClient &client_;
};
