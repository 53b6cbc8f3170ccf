#pragma once

#include "models/reports/party_date_range.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// One employee of the general employee report: personal details, the invoices of the period and the
// balance of every ledger movement the employee recorded.
struct GeneralEmployeeReportModel {
    QString employeeId;
    QString userId;
    QString employeeName;
    QString idNumber;
    QString email;
    QString address;
    QString employeeType;
    QString phone1;
    QString phone2;
    std::optional<QDateTime> birthDate;
    std::optional<QDateTime> lastTransactionAt;
    std::optional<QDateTime> lastPaymentAt;
    double lastPaymentAmount = 0;
    double salaryAmount = 0;
    double maxBalanceLimit = 0;
    double totalBalance = 0;
    bool isActive = false; // only an `is_active` reading exactly 1
    qint64 totalInvoices = 0;
    double totalPurchases = 0; // sales value of the period
    double totalReturns = 0;
    double totalSales = 0;     // net: sales less returns

    // The trimmed name, or the id when the name is blank.
    QString displayName() const;
    // The first character of the display name in upper case; "E" when there is none.
    QString avatarLetter() const;

    static GeneralEmployeeReportModel fromMap(const QVariantMap &row);
    bool operator==(const GeneralEmployeeReportModel &) const = default;
};

// A period of the general employee report; its weeks start on Sunday (the controller's presets).
using EmployeeDateRange = PartyDateRange;

// One bar of the employee charts: the display name and the net sales.
struct EmployeeSalesPoint {
    QString name;
    double netSales = 0;

    bool operator==(const EmployeeSalesPoint &) const = default;
};

// One employee of the two-period chart: the net sales of period 1 (A) and of period 2 (B).
struct EmployeeComparePoint {
    QString employeeId;
    QString employeeName; // trimmed, or the id when blank
    double netSalesA = 0;
    double netSalesB = 0;

    bool operator==(const EmployeeComparePoint &) const = default;
};

// One month of an employee's net sales ("yyyy-MM").
struct EmployeeMonthlyPoint {
    QString yearMonth;
    double netSales = 0;

    bool operator==(const EmployeeMonthlyPoint &) const = default;
};
