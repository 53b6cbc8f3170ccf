#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// The chart period of the supplier purchase report.
enum class SupplierPurchaseChartPeriod { daily, weekly, monthly, yearly };
// The report's supplier filter: every supplier, or one chosen supplier.
enum class SupplierPurchaseFilterMode { suppliers, supplier };

// "SupplierPurchaseChartPeriod.daily" and so on.
QString toText(SupplierPurchaseChartPeriod period);
QString toText(SupplierPurchaseFilterMode mode);

// One supplier's purchase totals: the purchase entries inside the bounds, their value and discounts,
// and what remains after every payment the supplier was ever given.
struct SupplierPurchaseListItemModel {
    QString supplierId;
    QString supplierName;
    double numberOfInvoices = 0; // shown without decimals
    double totalValue = 0;
    double discounts = 0;
    double netAmount = 0;

    static SupplierPurchaseListItemModel fromMap(const QVariantMap &row);
    bool operator==(const SupplierPurchaseListItemModel &) const = default;
};

// All-time totals over every supplier of the pharmacy.
struct SupplierPurchaseSummaryModel {
    qint64 numberOfInvoices = 0;
    double totalPurchaseValue = 0;
    double invoiceDiscounts = 0;
    double paymentDiscounts = 0;

    static const SupplierPurchaseSummaryModel zero;
    static SupplierPurchaseSummaryModel fromMap(const QVariantMap &row);
    bool operator==(const SupplierPurchaseSummaryModel &) const = default;
};

// A supplier offered by the search and the filter dialog.
struct SupplierPurchaseSearchModel {
    QString supplierId;
    QString supplierName;

    // The trimmed name, or the id when the name is blank.
    QString displayName() const;
    // The first character of the display name in upper case; "S" when there is none.
    QString avatarLetter() const;

    static SupplierPurchaseSearchModel fromMap(const QVariantMap &row);
    static SupplierPurchaseSearchModel fromListItem(const SupplierPurchaseListItemModel &item);
    bool operator==(const SupplierPurchaseSearchModel &) const = default;
};

// One bucket of the chart: sales against expenses and purchases.
struct SupplierPurchaseChartPointModel {
    QString label;
    double sales = 0;
    double expenses = 0;
    double purchases = 0;
    double net = 0; // sales - (expenses + purchases)

    bool operator==(const SupplierPurchaseChartPointModel &) const = default;
};
