#pragma once

#include <QHash>
#include <QString>
#include <QVariantMap>

// In stock, at or below the reorder limit, or out of stock (one unit or less).
enum class ReorderStatus { ok, reorder, outOfStock };

// One product record of the reorder point report.
struct ReorderPointReportModel {
    QString productName;
    double reorderLimit = 0;
    double currentQuantity = 0;
    ReorderStatus status = ReorderStatus::ok;

    static ReorderPointReportModel fromMap(const QVariantMap &row);
    // outOfStock when q ≤ 1, else reorder when q ≤ L, else ok.
    static ReorderStatus statusOf(double quantity, double reorderLimit);
    bool operator==(const ReorderPointReportModel &o) const { return productName == o.productName; }
};

inline size_t qHash(const ReorderPointReportModel &m, size_t seed = 0)
{
    return qHash(m.productName, seed);
}
