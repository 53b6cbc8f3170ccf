#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string>

// A pharmacy that can receive a staff notice.
struct StaffNotificationTarget {
    QString id;
    QString name;
    int recipientsCount = 0;
    QSet<QString> recipientIds;

    static StaffNotificationTarget fromJson(const nlohmann::ordered_json &json);
    // The "data"."organizations" list of a body; records without an id are dropped.
    static QList<StaffNotificationTarget> listFromBody(const nlohmann::ordered_json &body);
};

// A staff notice already sent.
struct StaffNotificationHistoryItem {
    QString id;
    QString title;
    QString body;
    int recipientsCount = 0;
    QStringList organizations;
    std::optional<QDateTime> sentAt;

    static StaffNotificationHistoryItem fromJson(const nlohmann::ordered_json &json);
    static QList<StaffNotificationHistoryItem> listFromBody(const nlohmann::ordered_json &body);
};

// The outcome of sending a staff notice.
struct StaffNotificationSendResult {
    bool ok = false;
    int recipientsCount = 0;
    std::optional<QString> reason;  // "network", "unknown" or the server's reason
    std::optional<QString> message; // the server's message, trimmed

    static StaffNotificationSendResult fromBody(const nlohmann::ordered_json &body, int statusCode);
    static StaffNotificationSendResult failure(QString reason) { return {false, 0, std::move(reason), std::nullopt}; }
};

// A list request answered with an error status.
class StaffNotificationServerError : public std::exception {
public:
    explicit StaffNotificationServerError(int statusCode);
    const char *what() const noexcept override { return text_.c_str(); }
    QString toString() const { return QString::fromStdString(text_); }
    int statusCode;

private:
    std::string text_;
};
