#pragma once

#include "models/auth/user.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// A supplier of one pharmacy; its name, e-mail and identity live in its user row.
struct Supplier {
    std::optional<QString> id;
    QVariant organizationId;
    std::optional<QString> phoneNum1;
    std::optional<QString> phoneNum2;
    double maxBalanceLimit = 0;
    std::optional<QString> taxNumber;
    std::optional<QString> commercialType;
    std::optional<QString> supplyField;
    std::optional<QString> address;
    std::optional<QString> lat;
    std::optional<QString> lng;
    std::optional<QDateTime> lastTransactionAt;
    std::optional<QDateTime> lastPaymentAt;
    double lastPaymentAmount = 0;
    QDateTime createdAt;
};

struct SupplierModel : Supplier {
    // From one row of the supplier list. Strict: throws std::invalid_argument when a text column
    // holds a non-text value, "created_at" or "updated_at" is not an ISO-8601 text, "deleted_at" is
    // not a text or "is_synced" not an integer.
    static SupplierModel fromMap(const QVariantMap &row);
};

// A supplier with its user account and its balance from the supplier ledger (positive: owed to the
// supplier).
struct SupplierWithUser {
    SupplierModel supplier;
    User user;
    double calculatedBalance = 0;
};
