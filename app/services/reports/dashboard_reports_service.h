#pragma once

#include <QCoroTask>

class QObject;
namespace syncdb {
class Watch;
}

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
    // The expected cash plus the expected bank money: the cashbox screen's two figures, read by
    // its own reader.
    static QCoro::Task<double> getCashBox();
    // A watch that answers whenever a table behind getCashBox changes (the cashbox screen's), owned
    // by the parent; null without a selected pharmacy.
    static syncdb::Watch *watchCashBox(QObject *parent);
    // A watch that answers at once and whenever a table behind any hub figure changes (the counts,
    // the cash box, the expenses), owned by the parent; null without a selected pharmacy or an open
    // database.
    static syncdb::Watch *watchFigures(QObject *parent);
    // All live expenses, all time.
    static QCoro::Task<double> getTotalExpenses();
};
