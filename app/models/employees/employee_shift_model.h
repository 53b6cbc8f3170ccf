#pragma once

#include "models/auth/user.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// One period of the weekly schedule: an employee works it on a weekday key ("Saturday" to
// "Friday"), of a shift type key, from start to end as "HH:MM" (an end at or before the start lies
// on the next day).
struct EmployeeShiftModel {
    QString id;
    std::optional<QString> organizationId;
    QString employeeId;
    QString type;
    QString startTime;
    QString endTime;
    QString day;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> deletedAt;

    // Every value in its text form; the id falls back to "uuid".
    static EmployeeShiftModel fromMap(const QVariantMap &row);

    bool operator==(const EmployeeShiftModel &) const = default;
};

// One shift of the schedule with its person (only the user id and the name are filled in).
struct EmployeeShiftUserEntity {
    User user;
    EmployeeShiftModel shift;

    bool operator==(const EmployeeShiftUserEntity &) const = default;
};

// The hours of one employee over the week and the month projected from them.
struct EmployeeShiftTotals {
    QString employeeName;
    double weeklyHours = 0;
    double monthlyHours = 0;

    bool operator==(const EmployeeShiftTotals &) const = default;
};
