#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

// The cash-box counts of a pharmacy.
class CashboxCountsService {
public:
    // When the pharmacy's opening (primary) count was taken: the earliest counted_at of its live
    // primary counts, or none when there is none or the value is not a date. Throws when the local
    // database is not open.
    QCoro::Task<std::optional<QDateTime>> primaryCompletedAt(QString organizationId);
};
