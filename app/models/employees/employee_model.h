#pragma once

#include "models/auth/user.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// One `employees` row: a person's place in one pharmacy, with pay, limit, suspension and the
// permission keys. Times are kept as the stored texts.
struct EmployeeModel {
    std::optional<QString> id;
    QString organizationId;
    QString userId;
    std::optional<QString> type;
    std::optional<QString> phoneNum1;
    std::optional<QString> phoneNum2;
    double salaryAmount = 0;
    double maxBalanceLimit = 0;
    std::optional<QString> lastTransactionAt;
    std::optional<QString> lastPaymentAt;
    double lastPaymentAmount = 0;
    std::optional<QString> suspendedAt;
    std::optional<QString> suspendedBy;
    std::optional<QStringList> permissions;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<QString> deletedAt;

    // A new employee: both times are the creation time.
    static EmployeeModel create(QString id, QString organizationId, QString userId, std::optional<QString> phoneNum1,
                                std::optional<QString> phoneNum2, double salaryAmount, double maxBalanceLimit,
                                double lastPaymentAmount, QString createdAt);
    static EmployeeModel fromMap(const QVariantMap &row);

    // The stored permission list: a list as it is, a JSON array text, anything else none. The text
    // form of each element is kept; never fails.
    static std::optional<QStringList> _parsePermissions(const QVariant &value);

    bool operator==(const EmployeeModel &) const = default;
};

// One row of the staff list: the employee and the person's account.
struct EmployeeWithUser {
    EmployeeModel employee;
    User user;

    // From one joined row: the person's id is the row's user_id.
    static EmployeeWithUser fromMap(const QVariantMap &row);
};
