#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// One loan the pharmacy took from a bank or a person, as stored.
struct LoanModel {
    QString id;
    QString lender;
    double principal = 0;
    double outstanding = 0; // what is still owed; down to −0.005 after a last repayment
    std::optional<QDateTime> takenAt;
    std::optional<QString> notes;

    // Numbers as numbers or decimal texts (0 otherwise); the day of taken_at, none when unreadable.
    static LoanModel fromMap(const QVariantMap &row);
    bool operator==(const LoanModel &) const = default;
};
