#pragma once

#include <QString>
#include <QVariantMap>

// The records of the general supplier report: the totals of a range, one supplier of the list, one
// bar of the purchases chart and one line of a purchase invoice in the detailed supplier statement.

struct GeneralSupplierSummaryModel {
    double totalPurchaseValue = 0; // purchases net of purchase returns
    double totalPayments = 0;      // payments to suppliers net of refunds
    double totalReturnsValue = 0;
    double totalDiscounts = 0;     // request discounts plus payment discounts

    static const GeneralSupplierSummaryModel zero;
    static GeneralSupplierSummaryModel fromMap(const QVariantMap &row);
    bool operator==(const GeneralSupplierSummaryModel &) const = default;
};

// The supplier's name trimmed, or its id when the name is blank.
QString supplierDisplayName(const QString &supplierId, const QString &supplierName);

struct SupplierListItemModel {
    QString supplierId;
    QString supplierName;
    double netPurchases = 0; // in the report range, may be negative
    double balance = 0;      // over all time; above 0 the pharmacy owes the supplier

    QString displayName() const { return supplierDisplayName(supplierId, supplierName); }
    QString avatarLetter() const;
    bool operator==(const SupplierListItemModel &) const = default;
};

struct SupplierPurchasePointModel {
    QString supplierId;
    QString supplierName;
    double netPurchases = 0;

    QString displayName() const { return supplierDisplayName(supplierId, supplierName); }
    bool operator==(const SupplierPurchasePointModel &) const = default;
};

struct GeneralSupplierInvoiceItemModel {
    QString itemName;
    double quantity = 0;
    double unitPrice = 0;
    double costPrice = 0;
    double discount = 0;

    static GeneralSupplierInvoiceItemModel fromMap(const QVariantMap &row);
    bool operator==(const GeneralSupplierInvoiceItemModel &) const = default;
};
