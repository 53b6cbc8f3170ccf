#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// A master bank, or one of the pharmacy's accounts at it.
struct BankModel {
    QString id; // the master bank id
    QString title;
    bool acceptsVisa = false;
    std::optional<QString> organizationBankId;
    std::optional<QString> label;
    std::optional<QString> accountHolder;
    std::optional<QString> accountNumber;

    // Throws std::invalid_argument when id is not a text or created_at / updated_at are not date-times.
    static BankModel fromMap(const QVariantMap &row);
    bool operator==(const BankModel &) const = default;

    static inline const QString kOthersId = QStringLiteral("__others_no_bank__");
    static inline const QString kOthersTitle = QStringLiteral("Others");
};

// A bank or an account with its signed balance.
struct BankBalance {
    BankModel bank;
    double balance = 0;
};
