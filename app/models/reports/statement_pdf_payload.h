#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the statement screen hands to the PDF build: texts, flags and lists of texts only, so that the
// background worker gets a copy and shares nothing. Amounts are formatted already.

struct StatementPdfItem {
    QString name;
    QString unit;
    QString quantity;
    QString price;
    QString amount;

    bool operator==(const StatementPdfItem &) const = default;
};

struct StatementPdfSubtotal {
    QString total;
    std::optional<QString> discount; // absent when the items carry no discount
    QString net;

    bool operator==(const StatementPdfSubtotal &) const = default;
};

struct StatementPdfRow {
    QString number;
    QString date;
    QString description;
    QString debit;
    QString credit;
    QString balance;
    QString note;
    QList<StatementPdfItem> items;
    std::optional<StatementPdfSubtotal> subtotal; // absent for a row without items

    bool operator==(const StatementPdfRow &) const = default;
};

struct StatementPdfLabels {
    QString entryNumber;
    QString date;
    QString description;
    QString note;
    QString debit;
    QString credit;
    QString balance;
    QString invoiceDetails;
    QString itemDescription;
    QString unit;
    QString quantity;
    QString price;
    QString amount;
    QString total;
    QString discount;
    QString netAmount;
    QString opening;
    QString accountNo;
    QString accountName;
    QString currency;
    QString noItems;
    QString page; // "{current}" and "{total}" stand for the page number and the page count

    QString pageText(int current, int total) const;
    bool operator==(const StatementPdfLabels &) const = default;
};

struct StatementPdfPayload {
    bool detailed = false;
    bool hasNotes = false;
    QString title;
    StatementPdfLabels labels;
    QString accountNumber; // "-" is printed when empty
    QString accountName;
    QString currency;
    QString periodLine;
    QString openingBalance;
    QList<StatementPdfRow> rows;
    QString totalDebit;
    QString totalCredit;
    QString closingBalance;
    QString closingSide;
    QString closingAmount;
    bool closingIsDebit = true;
    QString fileBase;

    // The row printed before the first movement: the opening label and the opening balance.
    StatementPdfRow openingRow() const;
    bool operator==(const StatementPdfPayload &) const = default;
};
