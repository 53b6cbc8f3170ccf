#pragma once

#include "models/auth/user.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// One `customers` row: the pharmacy's own view of a person (type, phones, credit limit, allergies,
// activity dates). What the customer owes is never stored here: it is the sum of the ledger rows.
struct CustomerModel {
    QString id;
    QString userId;
    QString organizationId;
    QString type;
    std::optional<QString> phoneNum1;
    std::optional<QString> phoneNum2;
    std::optional<double> maxBalanceLimit;
    bool isActive = true;
    std::optional<QString> nickname;
    std::optional<QDateTime> lastTransactionAt;
    std::optional<QDateTime> lastPaymentAt;
    double lastPaymentAmount = 0;
    std::optional<QStringList> allergyIds;
    std::optional<QString> otherAllergyNames;
    std::optional<QString> createdBy;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    // Throws std::runtime_error for a malformed row (unreadable dates of creation or change, an
    // unreadable last payment amount).
    static CustomerModel fromMap(const QVariantMap &row);
    static std::optional<QStringList> _parseAllergyIds(const QVariant &value);
};

// One row of the customer list: the customer, the person and the name of who added the customer.
struct CustomerWithUser {
    CustomerModel customer;
    User user;
    std::optional<QString> createdByName;
    // The balance the list query computed with the row (positive: the customer owes).
    double calculatedBalance = 0;

    static CustomerWithUser fromMap(const QVariantMap &row);
};

// A user who created at least one live customer of the pharmacy.
struct CreatorOption {
    QString id;
    QString name;
    bool operator==(const CreatorOption &) const = default;
};

// What the add-customer dialog hands back to its opener.
struct NewCustomerResult {
    QString id;
    QString label; // name, blank, nickname in parentheses
};

// The user fields to write in an edit.
struct CustomerUserEdit {
    QString userId;
    QString name;
    std::optional<qint64> idNumber;
    std::optional<QString> dob;
    std::optional<QString> address;
    std::optional<QString> photo; // the new picture as Base64; none keeps the stored one
};
