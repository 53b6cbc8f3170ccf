#pragma once

#include <QCoroTask>
#include <QString>

// The employees of the selected pharmacy in the local database.
class EmployeesService {
public:
    EmployeesService() = default;

    // Whether the user's employee record in the pharmacy is active: true when there is none; any
    // error is reported and answers true.
    QCoro::Task<bool> isEmployeeActive(QString organizationId, QString userId);
};
