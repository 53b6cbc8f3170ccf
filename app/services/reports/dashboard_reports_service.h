#pragma once

#include <QCoroTask>

// The figures of the report hub for the selected pharmacy. No state; every figure is 0 without a
// selected pharmacy. The two statements of its own, and the registry's repositories, fail with the
// database handle's failure when the database is not open.
class _DashboardReportsService {
public:
    _DashboardReportsService() = delete;

    static QCoro::Task<int> getSuppliersCount();
    static QCoro::Task<int> getCustomersCount();
    static QCoro::Task<int> getEmployeesCount();
    // Live pharmacy products.
    static QCoro::Task<int> getProductsCount();
    // The expected cash plus the expected bank money.
    static QCoro::Task<double> getCashBox();
    // All live expenses, all time.
    static QCoro::Task<double> getTotalExpenses();
};
