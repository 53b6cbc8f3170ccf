#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The employee account statement: the customer and supplier movements one employee recorded.

enum class AccountStatementEntityType { employee };

// "AccountStatementEntityType." followed by the member name.
QString accountStatementEntityTypeName(AccountStatementEntityType type);

struct AccountStatementRow {
    std::optional<QDateTime> date; // absent when the stored time does not parse
    QString description;           // cleaned, may be empty
    double debit = 0;
    double credit = 0;
    double balance = 0; // running balance after this line
    bool paidByCard = false;

    bool operator==(const AccountStatementRow &) const = default;
};

struct AccountStatementData {
    double openingBalance = 0;
    QList<AccountStatementRow> rows; // in time order
    double totalDebit = 0;
    double totalCredit = 0;
    double closingBalance = 0;

    static const AccountStatementData empty;
    bool operator==(const AccountStatementData &) const = default;
};
