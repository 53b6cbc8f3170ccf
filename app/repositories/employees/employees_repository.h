#pragma once

#include <QCoroTask>

// The selected pharmacy's employees as the reports read them.
class EmployeesRepository {
public:
    // The live employees of the selected pharmacy; 0 when none is selected. Throws when the database
    // is not open.
    QCoro::Task<int> count();
};
