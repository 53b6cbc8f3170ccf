#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class AppLocalizations;

// Every text of the party statement (screen, tables, export, document) in one language, chosen by
// the given localisations. The ledger and the item panel use two Arabic words for "Description".
struct StatementTexts {
    QString accountStatement, detailedAccountStatement, accountNo, customerName, supplierName, currency;
    QString simple, detailed, print, pdfFile, excelFile;
    QString allTime, today, thisWeek, thisMonth, custom, timePeriod, fromDate, toDate;
    QString openingBalance, closingBalance, noItemsFound, somethingWentWrong, retry;
    QString entryNumber, date, description, note, debit, credit, balance;
    QString itemDescription, unit, quantity, price, amount;
    QString invoiceDetails, total, discount, netAmount, debitBalance, creditBalance;
    QString page;         // "{current}" and "{total}"
    QString exportFailed; // "{error}"

    static const StatementTexts &of(const AppLocalizations &l10n);
    // The totals label of the ledger's description column.
    QString totalsLabel() const { return balance + QStringLiteral(" :"); }
};

// "dd/MM/yyyy", and the date in it ("-" without a date).
extern const QString statementDateFormat;
QString statementDate(const std::optional<QDateTime> &date);
QString statementDate(const QDateTime &date);
// Two decimals, no grouping and no currency symbol.
QString statementMoney(double amount);
// The card sign put before a card payment's description.
extern const QString statementCardSign;
