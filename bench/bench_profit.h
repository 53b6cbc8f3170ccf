#pragma once

// The profitability data set, written straight into the open local database: per pharmacy 10,000
// products, 110,000 orders over 2024 and 2025 (100,000 sales, 10,000 returns) with 300,000 lines
// (90 % with a stamped cost; the unpriced tenth on 100 products), about 1,000,000 stock movements
// (one product with 5,000, the 100 unpriced products with about 500 each), 5,000 supplier invoices,
// 20,000 payments, 200 approved stocktakings, 2,000 expenses and 700 cash counts; and, where asked,
// the other ledger rows of the two years. Ids of a second pharmacy carry a prefix.

#include "bench_database.h"
#include "bench_report.h"

#include "services/sync/power_sync_manager.h"

#include <syncdb/connection.h>

#include <QString>
#include <QVariantList>

#include <algorithm>

namespace bench_profit {

struct Sizes {
    int products, orders, lines, movements, hot, unpricedProducts, invoices, payments, counts, expenses, cashCounts;
    QString label() const
    {
        return QStringLiteral("%L1 products, %L2 orders, %L3 lines, %L4 movements, x2 pharmacies")
            .arg(products)
            .arg(orders)
            .arg(lines)
            .arg(movements);
    }
};

inline Sizes sizes()
{
    if (benchQuick())
        return {200, 1100, 3000, 10000, 500, 10, 50, 200, 4, 20, 10};
    // KAVELO_BENCH_DIVISOR=n writes a file n times smaller (the products, the FIFO product's 5,000 and
    // the 100 unpriced products stay), for machines where the full file takes too long to write.
    const int d = std::max(1, qEnvironmentVariableIntValue("KAVELO_BENCH_DIVISOR"));
    return {10000, 110000 / d, 300000 / d, 1000000 / d, 5000, 100, 5000 / d, 20000 / d, 200 / d, 2000 / d, 700 / d};
}

// Two years of seconds from 2024-01-01 spread over n rows.
inline QString spread(const QString &index, int n)
{
    return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (%1 * %2 / %3) || ' seconds')")
        .arg(index)
        .arg(63072000LL)
        .arg(n);
}

// n rows of INSERT … SELECT over the series (i from 0 to n − 1), %1 in the statement standing for
// row i's time of the two years.
inline void insertSpread(syncdb::Connection &c, int n, const QString &insertSelect, const QVariantList &params)
{
    c.exec(benchSeries(n) + insertSelect.arg(spread("i", n)), params);
}

// One pharmacy's rows, every id prefixed.
inline void seedPharmacy(syncdb::Connection &c, const Sizes &s, const QString &org, const QString &x)
{
    const QVariantList p{org, x};
    c.exec(benchSeries(s.products) + QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id, sell_price) "
                                               "SELECT ?2 || 'op' || i, ?1, 'p' || i, 12 FROM n"),
           p);
    // Every eleventh order a return; every tenth discounted; one in 500 cancelled.
    c.exec(benchSeries(s.orders) +
               QStringLiteral("INSERT INTO orders (id, organization_id, employee_id, customer_id, discount, total, type, status, "
                              "created_at) SELECT ?2 || 'o' || i, ?1, 'e' || (i % 3), 'c' || (i % 50), "
                              "CASE WHEN i % 10 = 4 THEN 2 ELSE 0 END, 30, CASE WHEN i % 11 = 10 THEN 'return' ELSE 'purchase' END, "
                              "CASE WHEN i % 500 = 7 THEN 'cancelled' ELSE 'completed' END, %1 FROM n")
                   .arg(spread("i", s.orders)),
           p);
    // Line i of order i * orders / lines; every tenth without a cost, on one of the unpriced products.
    const QString lineOrder = QStringLiteral("(i * %1 / %2)").arg(s.orders).arg(s.lines);
    const QString lineProduct = QStringLiteral("CASE WHEN i % 10 = 0 THEN %1 + (i / 10) % %2 ELSE (i * 7919) % %3 END")
                                    .arg(s.products / 100)
                                    .arg(s.unpricedProducts)
                                    .arg(s.products);
    c.exec(benchSeries(s.lines) +
               QStringLiteral("INSERT INTO order_items (id, order_id, organization_id, organization_product_id, total_quantity, total, "
                              "unit_cost, created_at) SELECT ?2 || 'li' || i, ?2 || 'o' || %1, ?1, ?2 || 'op' || (%2), "
                              "1 + i % 2, 10 * (1 + i % 2), CASE WHEN i % 10 = 0 THEN NULL ELSE 3 + i % 4 END, %3 FROM n")
                   .arg(lineOrder, lineProduct, spread(lineOrder, s.orders)),
           p);
    // The stock movement of every line: out for a sale, in for a return, naming the order.
    c.exec(QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, "
                          "quantity, cost_price, description, created_at) SELECT ?2 || 'ml' || oi.id, ?1, oi.organization_product_id, "
                          "CASE WHEN o.type = 'return' THEN 'in' ELSE 'out' END, CAST(oi.total_quantity AS TEXT), NULL, "
                          "o.id, oi.created_at FROM order_items oi JOIN orders o ON o.id = oi.order_id "
                          "WHERE o.organization_id = ?1"),
           p);
    // Purchases at a cost: the hot product's, the unpriced products' hundred more, the rest spread.
    const int extra = s.unpricedProducts * (s.hot / 50);
    const int rest = s.movements - s.lines - s.hot - extra - 2 * s.counts;
    const auto purchases = [&](int n, const QString &product, const QString &key) {
        c.exec(benchSeries(n) + QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, "
                                          "organization_product_id, type, quantity, cost_price, description, created_at) "
                                          "SELECT ?2 || '%1' || i, ?1, ?2 || 'op' || (%2), 'in', '3', CAST(3 + i % 5 AS TEXT), "
                                          "'Purchase invoice PI-' || i, %3 FROM n")
                               .arg(key, product, spread("i", n)),
               p);
    };
    purchases(s.hot, QStringLiteral("0"), QStringLiteral("mh"));
    purchases(extra, QStringLiteral("%1 + i % %2").arg(s.products / 100).arg(s.unpricedProducts), QStringLiteral("mu"));
    purchases(std::max(rest, 0), QStringLiteral("i % %1").arg(s.products), QStringLiteral("mp"));
    // Approved counts: a gain booked in and a smaller loss out, each at a cost.
    c.exec(benchSeries(s.counts) + QStringLiteral("INSERT INTO stocktakings (id, organization_id, type, status, difference_cost, "
                                             "created_at) SELECT ?2 || 'st' || i, ?1, 'custom', 'approved', 4 - i % 9, %1 FROM n")
                                  .arg(spread("i", s.counts)),
           p);
    c.exec(benchSeries(2 * s.counts) +
               QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, "
                              "quantity, cost_price, stocktaking_id, description, created_at) SELECT ?2 || 'ms' || i, ?1, "
                              "?2 || 'op' || ((i / 2) * 37 % %1), CASE WHEN i % 2 = 0 THEN 'in' ELSE 'out' END, "
                              "CASE WHEN i % 2 = 0 THEN '3' ELSE '1' END, '4', ?2 || 'st' || (i / 2), 'Stocktaking approval', %2 FROM n")
                   .arg(s.products)
                   .arg(spread("(i / 2)", s.counts)),
           p);
    insertSpread(c, s.invoices,
                 QStringLiteral("INSERT INTO order_requests (id, organization_id, supplier_id, type, status, discount, created_at) "
                                "SELECT ?2 || 'rq' || i, ?1, 's' || (i % 20), CASE WHEN i % 25 = 3 THEN 'return' ELSE 'purchase' END, "
                                "CASE WHEN i % 40 = 1 THEN 'rejected' ELSE 'approved' END, CAST(i % 7 AS TEXT), %1 FROM n"),
                 p);
    insertSpread(c, s.payments,
                 QStringLiteral("INSERT INTO payments (id, organization_id, supplier_id, customer_id, payment_type, direction, amount, "
                                "discount, created_at) SELECT ?2 || 'pm' || i, ?1, CASE WHEN i % 2 = 0 THEN 's' || (i % 20) END, "
                                "CASE WHEN i % 2 = 1 THEN 'c' || (i % 50) END, 'cash', 'payment', 100, i % 3, %1 FROM n"),
                 p);
    insertSpread(c, s.expenses,
                 QStringLiteral("INSERT INTO expenses (id, organization_id, name, total, type, from_date, to_date, created_at) "
                                "SELECT ?2 || 'ex' || i, ?1, 'Expense ' || (i % 12), 30 + i % 200, "
                                "CASE i % 5 WHEN 0 THEN 'daily' WHEN 1 THEN 'weekly' WHEN 2 THEN 'monthly' WHEN 3 THEN 'yearly' "
                                "ELSE 'custom' END, %1, CASE WHEN i % 5 = 4 THEN date(%1, '+20 days') END, %1 FROM n"),
                 p);
    insertSpread(c, s.cashCounts,
                 QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, amount, "
                                "created_at) SELECT ?2 || 'cc' || i, ?1, %1, 'count_adjustment', 'cash', "
                                "CASE WHEN i % 2 = 0 THEN 'in' ELSE 'out' END, 1 + i % 5, %1 FROM n"),
                 p);
}

// The products every pharmacy carries, and the three employees (with their users) of one pharmacy.
inline void seedCatalogue(syncdb::Connection &c, const Sizes &s, const QString &employer)
{
    c.exec(benchSeries(s.products) + QStringLiteral("INSERT INTO products (id, name, bar_code) SELECT 'p' || i, 'Product ' || i, "
                                                    "'629' || i FROM n"));
    c.exec(benchSeries(3) + QStringLiteral("INSERT INTO users (id, name) SELECT 'u' || i, 'Employee ' || i FROM n"));
    c.exec(benchSeries(3) + QStringLiteral("INSERT INTO employees (id, organization_id, user_id) SELECT 'e' || i, ?, 'u' || i FROM n"),
           {employer});
}

// n ledger rows of the pharmacy over the two years besides its cash counts: cash and bank legs of
// sales (most), supplier payments and expenses.
inline void seedLedger(syncdb::Connection &c, int n, const QString &org, const QString &x)
{
    insertSpread(c, n,
                 QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, amount, "
                                "user_id, created_at) SELECT ?2 || 'lg' || i, ?1, %1, CASE WHEN i % 10 < 7 THEN 'sale' "
                                "WHEN i % 10 < 9 THEN 'supplier_payment' ELSE 'expense' END, CASE WHEN i % 3 = 0 THEN 'bank' "
                                "ELSE 'cash' END, CASE WHEN i % 10 < 7 THEN 'in' ELSE 'out' END, 10 + i % 97, 'u1', %1 FROM n"),
                 {org, x});
}

} // namespace bench_profit
