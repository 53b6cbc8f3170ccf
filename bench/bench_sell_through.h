#pragma once

// One supplier's sell-through story on a large pharmacy, written straight into the open local
// database: products p0… with their pharmacy products op0…, one purchase request of the supplier per
// product, and every product's stock movements — a delivery in ten, the rest sales of the orders whose
// ids sellThroughOrderId gives (the caller writes those orders). A product's deliveries stand in the
// second of its request line, so that the replay pairs them with the supplier.

#include "bench_database.h"

#include "services/reports/supplier_sell_through_report_service.h"

#include <QString>
#include <QVariantList>

#include <syncdb/connection.h>

#include <set>
#include <utility>
#include <vector>

// Order ids of 36 characters, as the movements' descriptions end with them ("i" their number).
inline QString sellThroughOrderId(const QString &number = QStringLiteral("i"))
{
    return QStringLiteral("printf('00000000-0000-0000-0000-%012d', ") + number + QLatin1Char(')');
}

// Inside a write: the supplier's requests and the movements of `products` products (which must
// exist), `movements` in all, their sales spread over `orders` orders.
inline void writeSellThroughBench(syncdb::Connection &c, const QString &org, const QString &supplier, int products, int movements,
                                  int orders)
{
    const QString at = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * 631) || ' seconds')");
    c.exec(benchSeries(products) + QStringLiteral("INSERT INTO order_requests (id, organization_id, supplier_id, type, status, created_at) "
                                             "SELECT 'stq' || i, ?, ?, 'purchase', 'completed', ") +
               at + QStringLiteral(" FROM n"),
           {org, supplier});
    c.exec(benchSeries(products) + QStringLiteral("INSERT INTO order_request_items (id, organization_id, order_request_id, "
                                             "organization_product_id, quantity, created_at) SELECT 'sti' || i, ?, 'stq' || i, "
                                             "'op' || i, 100, ") +
               at + QStringLiteral(" FROM n"),
           {org});
    // A delivery in ten movements, of every product in turn; sales of any product.
    const QString product = QStringLiteral("(CASE WHEN i % 10 = 0 THEN (i / 10) % ?2 ELSE i % ?2 END)");
    c.exec(benchSeries(movements) +
               QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, quantity, "
                              "cost_price, description, created_at) SELECT 'mv' || i, ?1, 'op' || ") + product +
               QStringLiteral(", CASE WHEN i % 10 = 0 THEN 'in' ELSE 'out' END, CASE WHEN i % 10 = 0 THEN '12' ELSE '1' END, '2.5', "
                              "CASE WHEN i % 10 = 0 THEN 'Purchase invoice' ELSE 'Sale ' || ") +
               sellThroughOrderId(QStringLiteral("i % ?3")) +
               QStringLiteral(" END, strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || "
                              "(CASE WHEN i % 10 = 0 THEN ") + product + QStringLiteral(" * 631 ELSE i * 97 END) || ' seconds') FROM n"),
           {org, products, orders});
}

// Every movement of products op0… (`products` of them) with its order, in replay order, written by
// hand in the parts the goods-movement report reads: with `firstRowsApart`, its first rows' products
// first, then the rest; the rest in parts shared evenly by the readers but one. Parameters bound: the
// pharmacy and the part's products.
inline std::vector<std::pair<QString, QVariantList>> sellThroughMovementsByHand(const QString &org, int products, bool firstRowsApart = true)
{
    QStringList ids;
    for (int i = 0; i < products; ++i)
        ids << QStringLiteral("op%1").arg(i);
    const int first = firstRowsApart ? _SupplierSellThroughReportService::kFirstRowsProducts : 0;
    QList<QStringList> parts = _SupplierSellThroughReportService::_batches(ids.mid(first), std::max(1, PowerSyncManager::db().readerCount() - 1));
    if (first > 0)
        parts.prepend(ids.mid(0, first));
    std::vector<std::pair<QString, QVariantList>> statements;
    for (const QStringList &part : parts) {
        if (part.isEmpty())
            continue;
        QVariantList params{org};
        QStringList marks;
        for (const QString &id : part) {
            params << id;
            marks << QStringLiteral("?");
        }
        statements.push_back({QStringLiteral("SELECT m.organization_product_id, m.type, CAST(m.quantity AS REAL), CAST(m.cost_price AS REAL), "
                                             "m.created_at, o.type FROM organization_product_transactions m LEFT JOIN orders o "
                                             "ON o.id = substr(m.description, -36) AND o.deleted_at IS NULL AND o.status != 'cancelled' "
                                             "WHERE m.organization_id = ? AND m.deleted_at IS NULL AND m.organization_product_id IN (") +
                                  marks.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY m.organization_product_id, m.created_at"),
                              params});
    }
    return statements;
}

// Of such movements: the products they move and the quantity delivered (every delivery of the story
// is the supplier's).
inline std::pair<long long, double> sellThroughDeliveredByHand(const std::vector<syncdb::RowGrid> &parts)
{
    std::set<QString> moved;
    double delivered = 0;
    for (const syncdb::RowGrid &grid : parts)
        for (qsizetype r = 0; r < grid.rowCount(); ++r) {
            moved.insert(grid.at(r, 0).toString());
            if (grid.at(r, 1).toString() == QLatin1String("in"))
                delivered += grid.at(r, 2).toDouble();
        }
    return {static_cast<long long>(moved.size()), delivered};
}
