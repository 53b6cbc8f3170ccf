#pragma once

#include <QString>

#include <optional>

// One new row of a customer's account.
struct CustomerTransaction {
    QString id;
    QString organizationId;
    QString customerId;
    double amount = 0;
    QString transactionType; // "debit" or "credit"
    std::optional<QString> description;
    double discount = 0;
    std::optional<QString> employeeId;
    bool isVisa = false;
    QString createdAt;
    QString updatedAt;
};

// One new row of a supplier's account.
struct SupplierTransaction {
    QString id;
    QString organizationId;
    QString supplierId;
    double amount = 0;
    QString transactionType;
    std::optional<QString> description;
    std::optional<double> discount;
    std::optional<QString> employeeId;
    bool isVisa = false;
    QString createdAt;
    QString updatedAt;
};

// One new row of an employee's account.
struct EmployeeTransaction {
    QString id;
    QString organizationId;
    QString employeeId;
    double amount = 0;
    QString transactionType;
    std::optional<QString> description;
    double discount = 0;
    QString createdAt;
    QString updatedAt;
};
