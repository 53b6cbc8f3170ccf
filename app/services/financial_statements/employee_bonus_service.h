#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>

// One employee the bonus can go to.
struct BonusEmployeeChoice {
    QString employeeId;
    bool isActive = false;
    QString name;   // "—" without a named user
    QString userId; // empty without a user
};

// Net sales of an employee over a period, and the suggested bonus on them. No state.
class EmployeeBonusService {
public:
    // The sum of the employee's orders in [from, end): returns subtract; cancelled orders and reversal
    // children do not count.
    static const QString netSalesSql;

    // Live employees of the pharmacy, active ones first, then by name.
    QCoro::Task<QList<BonusEmployeeChoice>> listEmployees(QString organizationId);
    QCoro::Task<double> netSales(QString employeeId, QString fromIso, QString organizationId, QString toIso, QString userId);
    // netSales × percentage ÷ 100 rounded to cents when both are above 0, else 0.
    static double bonusFor(double netSales, double percentage);
    static bool _asBool(const QVariant &value);
};
