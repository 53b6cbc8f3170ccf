#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

// One wallet to count: the cash box or one bank wallet, with what the ledger expects it to hold.
struct CashboxBox {
    QString walletKind; // "cash" or "bank"
    std::optional<QString> bankId;
    std::optional<QString> organizationBankId;
    QString label;
    std::optional<QString> subtitle;
    QString emoji;
    double expected = 0;

    // The wallet kind, ":" and the account id, else the bank id, else "_cash_". Counted amounts,
    // prefill values and line ids are keyed by it.
    QString key() const;
    bool isCash() const { return walletKind == QLatin1String("cash"); }

    static inline const QString kCashLabel = QStringLiteral("كاش");
};

// Counted amounts by box key.
using CashboxAmounts = QHash<QString, double>;

// A cashbox_counts row.
struct CashboxCountModel {
    std::optional<QString> id;
    std::optional<QString> organizationId;
    bool isPrimary = false;
    QDateTime countedAt;
    std::optional<QString> countedBy;
    double totalVariance = 0;
    std::optional<QString> notes;
    std::optional<QString> status;
    QDateTime createdAt;
    QDateTime updatedAt;

    static CashboxCountModel fromMap(const QVariantMap &row);
};

// A cashbox_count_lines row, with the wallet's name computed by the reading query.
struct CashboxCountLineModel {
    std::optional<QString> id;
    std::optional<QString> cashboxCountId;
    std::optional<QString> organizationId;
    QString walletKind; // empty when NULL
    std::optional<QString> bankId;
    std::optional<QString> organizationBankId;
    double expectedAmount = 0;
    double countedAmount = 0;
    double variance = 0;
    std::optional<QString> ledgerEntryId;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> displayLabel; // absent when NULL or blank

    static CashboxCountLineModel fromMap(const QVariantMap &row);
};

struct CashboxCountWithLines {
    CashboxCountModel count;
    QList<CashboxCountLineModel> lines;
};

// A wallet's balance moved between resolving the boxes and saving the count; nothing was written.
class CashboxExpectedMovedError : public std::runtime_error {
public:
    CashboxExpectedMovedError(QString label, double expected, double current);
    QString label;
    double expected;
    double current;
    // "CashboxExpectedMovedError(" label ": " expected " → " current ")"
    QString toString() const;
};

// The lenient readers the count records are built with.
class CashboxCountValues {
public:
    CashboxCountValues() = delete;
    // Absent is 0; a number as a double; anything else parsed as text, 0 when unparseable.
    static double _asDouble(const QVariant &value);
    // The value's text as a date-time; absent or unparseable gives the current local time.
    static QDateTime _asDate(const QVariant &value);
    // Absent is false; a number is true when non-zero; a text when it is "1", "true" or "t".
    static bool _asBool(const QVariant &value);
};
