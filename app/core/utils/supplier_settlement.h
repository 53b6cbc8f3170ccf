#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Kinds of the supplier ledger rows of the sell-through report, with their row texts.
enum class SupplierLedgerKind { purchase, purchaseReturn, payment, paymentRefund };
QString supplierLedgerKindText(SupplierLedgerKind kind);
std::optional<SupplierLedgerKind> supplierLedgerKindOf(const QString &text);

enum class SupplierWindowPlace { before, inside, after };

// The report's day window: from local midnight of the from day to local midnight after the to day.
class SupplierWindow {
public:
    SupplierWindow(const std::optional<QDateTime> &from, const std::optional<QDateTime> &to);

    // Where a ledger date (its text parsed as ISO-8601) falls.
    SupplierWindowPlace place(const QVariant &date) const;

    const std::optional<QDateTime> &start() const { return start_; }
    const std::optional<QDateTime> &end() const { return end_; }

private:
    std::optional<QDateTime> start_;
    std::optional<QDateTime> end_;
};

// Window purchases, the payments applied to them, and the outstanding amounts.
struct SupplierSettlement {
    double windowPurchases = 0;
    double appliedPayments = 0;
    double soldValue = 0;

    double outstanding() const;
    double soldOutstanding() const;
    bool operator==(const SupplierSettlement &) const = default;

    static SupplierSettlement compute(const QList<QVariantMap> &ledgerRows, const std::optional<QDateTime> &from,
                                      const std::optional<QDateTime> &to, double soldValue);

    // An amount whose absolute value is below 0.005 becomes 0.
    static double _clean(double amount);
};
