#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

enum class SupplierPurchaseGapPart { invoiceDiscount, tax, returns, openingAndOther, other };

// The difference between a supplier's purchases (goods received at cost) and its invoices (the
// statement's net purchases), split into explained parts. All figures are whole cents.
struct SupplierPurchaseGap {
    qint64 purchasesCents = 0;
    qint64 invoicesCents = 0;
    qint64 invoiceDiscountCents = 0;
    qint64 taxCents = 0;
    qint64 returnsCents = 0;
    qint64 openingAndOtherCents = 0;

    // (purchases - invoices) in currency units.
    double gap() const { return static_cast<double>(purchasesCents - invoicesCents) / 100.0; }
    bool isShown() const { return purchasesCents != invoicesCents; }
    bool operator==(const SupplierPurchaseGap &) const = default;
    // The part's signed share of the gap; the shares always add up to purchases - invoices.
    qint64 signedCents(SupplierPurchaseGapPart part) const;
    // The parts whose signed share is not 0, in enumeration order.
    QList<SupplierPurchaseGapPart> visibleParts() const;

    static SupplierPurchaseGap compute(const std::optional<QDateTime> &from, const QList<QVariantMap> &ledgerRows,
                                       const QList<QVariantMap> &requestRows, const std::optional<QDateTime> &to,
                                       double invoices, double purchases);
};

// Texts of the purchase-gap sheet in the active language.
class SupplierPurchaseGapTexts {
public:
    SupplierPurchaseGapTexts() = delete;
    static QString title();
    static QString purchasesDefinition();
    static QString invoicesDefinition();
    static QString partLabel(SupplierPurchaseGapPart part);
    static QString totalLabel();
};
