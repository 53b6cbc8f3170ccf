#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

class HttpClient;

// The outcome of one terminal call: success, or the error code with the server's answer.
struct TerminalApiResult {
    using Json = nlohmann::ordered_json;

    bool ok = false;
    std::optional<QString> code;
    std::optional<int> statusCode;
    Json body = Json::object();

    std::optional<QString> type() const;
    std::optional<QString> grantId() const;
    std::optional<QDateTime> expiresAt() const;
    std::optional<std::chrono::seconds> retryAfter() const;

    static TerminalApiResult fromResponse(std::optional<int> statusCode, const Json &data);
};

// PIN enrolment and manager grants, over the shared HTTP client. Never throws for a server answer
// or a transport failure.
class TerminalApi {
public:
    explicit TerminalApi(HttpClient &client) : client_(&client) {}

    QCoro::Task<TerminalApiResult> enroll(QString employeeId, QString organizationId, QString password, QString pin);
    QCoro::Task<TerminalApiResult> managerGrant(QString employeeId, QString organizationId, QString pin, QString purpose);

private:
    QCoro::Task<TerminalApiResult> post(QString path, nlohmann::ordered_json body);
    HttpClient *client_;
};
