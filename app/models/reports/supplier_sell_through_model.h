#pragma once

#include "core/utils/report_sort.h"
#include "core/utils/supplier_purchase_gap.h"
#include "core/utils/supplier_settlement.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// One product of a supplier's sell-through: what came from the supplier in the period's deliveries and
// what became of it up to now.
struct SupplierSellThroughRowModel {
    QString itemName;
    QString barcode;
    double bought = 0;
    double sold = 0;
    double returnedToSupplier = 0;
    double otherOut = 0;
    double remaining = 0;   // 0 unless above 0.000001
    double boughtValue = 0; // of the bought quantity whose unit cost is known
    double soldValue = 0;

    // sold / bought, or 0 when nothing was bought.
    double soldShare() const;
    bool operator==(const SupplierSellThroughRowModel &) const = default;
};

struct SupplierSellThroughSummaryModel {
    double purchasesValue = 0;
    double soldValue = 0;
    int itemCount = 0;

    static const SupplierSellThroughSummaryModel zero;
    static SupplierSellThroughSummaryModel fromRows(const QList<SupplierSellThroughRowModel> &rows);
    bool operator==(const SupplierSellThroughSummaryModel &) const = default;
};

// The whole answer for one supplier and period.
struct SupplierSellThroughData {
    SupplierSellThroughSummaryModel summary;
    QList<SupplierSellThroughRowModel> rows;
    SupplierSettlement settlement;
    SupplierPurchaseGap purchaseGap;

    static const SupplierSellThroughData empty;
    // The same summary and rows with the settlement and purchase gap of the supplier's ledger and
    // purchase requests over the period.
    SupplierSellThroughData settled(const QList<QVariantMap> &ledgerRows, const std::optional<QDateTime> &from,
                                    const QList<QVariantMap> &requestRows, const std::optional<QDateTime> &to) const;
};

// Told the first rows of a load (a few products, the settlement and purchase gap already whole) while
// the rest are still read; the load's answer then holds every row.
using SupplierSellThroughFirstRows = std::function<void(const SupplierSellThroughData &)>;

enum class SupplierSellThroughSort { soldShareLow, soldShareHigh, remainingHigh, nameAsc };

class SupplierSellThroughSorts {
public:
    SupplierSellThroughSorts() = delete;
    using Comparator = std::function<int(const SupplierSellThroughRowModel &, const SupplierSellThroughRowModel &)>;

    static Comparator comparator(SupplierSellThroughSort sort);
    // The rows in the order, stable.
    static QList<SupplierSellThroughRowModel> apply(SupplierSellThroughSort sort, const QList<SupplierSellThroughRowModel> &rows);
    // The order's label in the active language.
    static QString label(SupplierSellThroughSort sort);
    // "SupplierSellThroughSort.soldShareLow" and so on.
    static QString toText(SupplierSellThroughSort sort);
};

// The first comparison when it decides, else the second, else the rows' item names.
template <typename Row>
int _then(int first, int second, const Row &a, const Row &b)
{
    if (first != 0)
        return first;
    if (second != 0)
        return second;
    return compareReportNames(a.itemName, b.itemName);
}

// A row matches a blank query, or one that its item name or barcode contains, case-blind.
template <typename Row>
bool matchesSellThroughSearch(const Row &row, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return true;
    return row.itemName.toLower().contains(q) || row.barcode.toLower().contains(q);
}
