#pragma once

#include "models/notifications/staff_notification.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <optional>

class HttpClient;

// The client of the staff-notice endpoints: the pharmacies that can receive a notice, the notices
// sent, and sending one. Without state.
class StaffNotificationApi {
public:
    StaffNotificationApi() = delete;

    // None when the server did not answer; StaffNotificationServerError for an error status.
    static QCoro::Task<std::optional<QList<StaffNotificationTarget>>> fetchTargets();
    static QCoro::Task<std::optional<QList<StaffNotificationHistoryItem>>> fetchHistory();
    // Never throws.
    static QCoro::Task<StaffNotificationSendResult> send(QString title, QString body, QStringList organizationIds);

    // The REST client used (the shared one unless a test sets its own).
    static HttpClient *&client();
};
