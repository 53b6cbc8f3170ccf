#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The purchase order requests of the pharmacy. For now it holds the employee lookup that every
// writer of employee-stamped rows shares.
class OrderRequestsService {
public:
    OrderRequestsService() = delete;

    // The active terminal operator's employee when the user is the shared terminal with an operator
    // of that pharmacy, else the id of the user's live employees row in the pharmacy, else none. A
    // failure is reported under the given reason and gives none.
    static QCoro::Task<std::optional<QString>> getEmployeeIdByUserAndOrganization(
        QString userId, QString organizationId,
        QString reportReason = QStringLiteral("OrderRequestsService.getEmployeeIdByUserAndOrganization"));
};
