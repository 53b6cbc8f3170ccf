#pragma once

#include "models/reports/general_employee_report_model.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// The period condition of the employee statements on orders under the alias "o", with its values.
struct EmployeeOrdersDateFilter {
    QString sql; // empty without dates
    QVariantList values;
};

// The statements of the general employee report. An employee's orders and ledger rows are those whose
// `employee_id` holds the employee's id or its user id; every table is read for the one pharmacy.
class GeneralEmployeeReportQueries {
public:
    GeneralEmployeeReportQueries() = delete;

    // Every live employee with the orders of the period; parameters: the pharmacy twice, with `half`
    // 0 or 1 (the orders of even or odd row number only), the filter's values. The balance is read
    // apart (below) over every date.
    static QString buildReports(const QString &dateFilter, bool half = false);
    // The employees of the first half with the second half's orders added: invoices, purchases,
    // returns and net sales.
    static QList<GeneralEmployeeReportModel> joinHalves(const QList<GeneralEmployeeReportModel> &first,
                                                        const QList<GeneralEmployeeReportModel> &second);
    // Each ledger's balance per recording key (`k`, `v`): a customer row's debit adds its amount less
    // the discount and its credit takes off both; a supplier row the other way, each with the
    // discount. Parameter: the pharmacy.
    static QString buildCustomerBalances();
    static QString buildSupplierBalances();
    // Parameters: the two employee keys, the pharmacy, the filter's values.
    static QString buildEmployeeMonthlyTrend(const QString &dateFilter);
};

// The general employee report of the selected pharmacy; without one, no rows and no statement.
class _GeneralEmployeeReportService {
public:
    _GeneralEmployeeReportService() = delete;
    using Day = std::optional<QDate>;

    // Every live employee by name, then id; the end day counts whole.
    static QCoro::Task<QList<GeneralEmployeeReportModel>> getGeneralEmployeeReports(Day from = std::nullopt, Day to = std::nullopt);
    // The employee's net sales per month, oldest first; an empty user id matches the employee id only.
    static QCoro::Task<QList<EmployeeMonthlyPoint>> getEmployeeMonthlyTrend(QString employeeId, Day from, Day to, QString userId);

    static EmployeeOrdersDateFilter _buildOrdersDateFilter(const Day &from, const Day &to);
};
