#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One movement as the general log exports it.
struct GeneralLogExportRow {
    QDateTime occurredAt;
    QString wallet;
    QString kindLabel;
    QString description;
    bool isIn = false;
    double amount = 0;
    std::optional<double> balanceBefore;
    std::optional<double> balanceAfter;
};

// The texts of the general log's documents: headers, rows, totals and title. Amounts use the ASCII "-".
class GeneralLogExport {
public:
    GeneralLogExport() = delete;
    static QStringList headers();
    static QList<QStringList> rows(const QList<GeneralLogExportRow> &records);
    static QList<QStringList> withTotals(const QStringList &headers, const QList<QStringList> &rows, double inSum, double outSum);
    // "حركة الصندوق", the wallet, and the first and last day of the range, joined by " — ".
    static QString documentTitle(const std::optional<QDateTime> &from, const std::optional<QDateTime> &toExclusive,
                                 const std::optional<QString> &walletTitle);

    static QString _date(const QDate &date);
    static QString _dateTime(const QDateTime &at);
    static QString _balance(const std::optional<double> &balance);
    static QString _signed(double value);
};
