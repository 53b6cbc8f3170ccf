#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

// The sale and return save of the point of sale. For now it holds what the payment screens use of it.
class PosOrderService {
public:
    PosOrderService() = delete;

    // The id of the pharmacy's walk-in customer (the live customer whose user has the guest
    // account's e-mail), trimmed, or none. Fails when the local database is not open.
    static QCoro::Task<std::optional<QString>> getGuestCustomerId(QString organizationId);
    // Now when no day is chosen or the chosen day is today; else the chosen day at now's time of day.
    static QDateTime resolveInvoiceTimestamp(const QDateTime &now, const std::optional<QDateTime> &chosenDay);
};
