#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The money of one invoice by payment bucket.
struct InvoiceMoneySplit {
    double cash = 0;
    double bank = 0;
    double check = 0;
    double debt = 0;

    // legsExist: whether live payment legs exist (absent when the caller cannot say).
    static InvoiceMoneySplit of(std::optional<bool> legsExist, std::optional<double> paidAmount,
                                const QVariant &paymentMethod, const QVariant &paymentStatus, double paidBank,
                                double paidCash, double paidCheck, double total);
};

// The payment buckets "cash", "bank", "check" and "debt" of an invoice, as SQL over `orders` and as
// functions over an in-memory invoice row; both give the same answer for the same invoice.
// Aliases passed to the SQL builders come from code, never from input.
class PaymentMethodMatch {
public:
    // A condition true for orders paid by any selected method; nullopt when nothing usable is selected.
    static std::optional<QString> filterSql(const QString &alias, const std::optional<QStringList> &tokens);
    static QString cashAmountSql(const QString &alias);
    static QString bankAmountSql(const QString &alias);
    static QString checkAmountSql(const QString &alias);
    static QString debtAmountSql(const QString &alias);
    // The signed sum of the order's live legs, of the given payment types when given.
    static QString paidSql(const QString &alias, const std::optional<QStringList> &types = std::nullopt);
    // The comma token list of the order's buckets (orders alias "o"), e.g. "cash,debt".
    static QString bucketsTokenSql();

    static QStringList tokensOf(const QVariant &value);
    static std::optional<QString> bucketOf(const QVariant &paymentMethod);
    static InvoiceMoneySplit splitOfRow(const QVariantMap &row);
    static QSet<QString> bucketsOf(const InvoiceMoneySplit &split);
    static QSet<QString> bucketsOfRow(const QVariantMap &row);
    static bool matchesRow(const QVariantMap &row, const QStringList &selected);

    static inline const QString kTolerance = QStringLiteral("0.005");

private:
    enum class _Legacy { cash, bank };
    static QString _legacySettledSql(const QString &alias, _Legacy kind);
};
