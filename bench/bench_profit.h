#pragma once

// The sales, stock, purchase and expense rows of a pharmacy for the profitability and expense
// report benches, written straight into the local database in one raw connection's transaction.

#include "bench_database.h"
#include "bench_report.h"

#include <syncdb/connection.h>

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <QVariantList>

#include <algorithm>

// How many rows of each kind a pharmacy gets (hot: the purchases of the one product with a long
// history; unpricedProducts: the products of the tenth of the lines without a stamped cost).
struct BenchProfitSizes {
    int products, orders, lines, movements, hot, unpricedProducts, invoices, payments, counts, expenses, cashCounts;
    QString label(int pharmacies = 2) const
    {
        return QStringLiteral("%L1 products, %L2 orders, %L3 lines, %L4 movements")
                   .arg(products)
                   .arg(orders)
                   .arg(lines)
                   .arg(movements)
               + (pharmacies > 1 ? QStringLiteral(", x%1 pharmacies").arg(pharmacies) : QString());
    }
};

// The products the pharmacies carry (named "Product i", barcode "629i") and three employees of org.
inline void benchSeedProfitCatalogue(syncdb::Connection &c, const BenchProfitSizes &s, const QString &org)
{
    c.exec(benchSeries(s.products) + QStringLiteral("INSERT INTO products (id, name, bar_code) SELECT 'p' || i, 'Product ' || i, "
                                               "'629' || i FROM n"));
    c.exec(benchSeries(3) + QStringLiteral("INSERT INTO users (id, name) SELECT 'u' || i, 'Employee ' || i FROM n"));
    c.exec(benchSeries(3) + QStringLiteral("INSERT INTO employees (id, organization_id, user_id) SELECT 'e' || i, ?, 'u' || i FROM n"),
           {org});
}

// Two years of seconds from 2024-01-01 spread over n rows.
inline QString benchSpread(const QString &index, int n)
{
    return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (%1 * %2 / %3) || ' seconds')")
        .arg(index)
        .arg(63072000LL)
        .arg(n);
}

// One pharmacy's rows, every id prefixed.
inline void benchSeedProfitPharmacy(syncdb::Connection &c, const BenchProfitSizes &s, const QString &org, const QString &x)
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
                   .arg(benchSpread("i", s.orders)),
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
                   .arg(lineOrder, lineProduct, benchSpread(lineOrder, s.orders)),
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
                               .arg(key, product, benchSpread("i", n)),
               p);
    };
    purchases(s.hot, QStringLiteral("0"), QStringLiteral("mh"));
    purchases(extra, QStringLiteral("%1 + i % %2").arg(s.products / 100).arg(s.unpricedProducts), QStringLiteral("mu"));
    purchases(std::max(rest, 0), QStringLiteral("i % %1").arg(s.products), QStringLiteral("mp"));
    // Approved counts: a gain booked in and a smaller loss out, each at a cost.
    c.exec(benchSeries(s.counts) + QStringLiteral("INSERT INTO stocktakings (id, organization_id, type, status, difference_cost, "
                                             "created_at) SELECT ?2 || 'st' || i, ?1, 'custom', 'approved', 4 - i % 9, %1 FROM n")
                                  .arg(benchSpread("i", s.counts)),
           p);
    c.exec(benchSeries(2 * s.counts) +
               QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, "
                              "quantity, cost_price, stocktaking_id, description, created_at) SELECT ?2 || 'ms' || i, ?1, "
                              "?2 || 'op' || ((i / 2) * 37 % %1), CASE WHEN i % 2 = 0 THEN 'in' ELSE 'out' END, "
                              "CASE WHEN i % 2 = 0 THEN '3' ELSE '1' END, '4', ?2 || 'st' || (i / 2), 'Stocktaking approval', %2 FROM n")
                   .arg(s.products)
                   .arg(benchSpread("(i / 2)", s.counts)),
           p);
    c.exec(benchSeries(s.invoices) + QStringLiteral("INSERT INTO order_requests (id, organization_id, supplier_id, type, status, discount, "
                                               "created_at) SELECT ?2 || 'rq' || i, ?1, 's' || (i % 20), "
                                               "CASE WHEN i % 25 = 3 THEN 'return' ELSE 'purchase' END, "
                                               "CASE WHEN i % 40 = 1 THEN 'rejected' ELSE 'approved' END, "
                                               "CAST(i % 7 AS TEXT), %1 FROM n")
                                    .arg(benchSpread("i", s.invoices)),
           p);
    c.exec(benchSeries(s.payments) +
               QStringLiteral("INSERT INTO payments (id, organization_id, supplier_id, customer_id, payment_type, direction, amount, "
                              "discount, created_at) SELECT ?2 || 'pm' || i, ?1, CASE WHEN i % 2 = 0 THEN 's' || (i % 20) END, "
                              "CASE WHEN i % 2 = 1 THEN 'c' || (i % 50) END, 'cash', 'payment', 100, i % 3, %1 FROM n")
                   .arg(benchSpread("i", s.payments)),
           p);
    c.exec(benchSeries(s.expenses) +
               QStringLiteral("INSERT INTO expenses (id, organization_id, name, total, type, from_date, to_date, created_at) "
                              "SELECT ?2 || 'ex' || i, ?1, 'Expense ' || (i % 12), 30 + i % 200, "
                              "CASE i % 5 WHEN 0 THEN 'daily' WHEN 1 THEN 'weekly' WHEN 2 THEN 'monthly' WHEN 3 THEN 'yearly' "
                              "ELSE 'custom' END, %1, CASE WHEN i % 5 = 4 THEN date(%1, '+20 days') END, %1 FROM n")
                   .arg(benchSpread("i", s.expenses)),
           p);
    c.exec(benchSeries(s.cashCounts) +
               QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, amount, "
                              "created_at) SELECT ?2 || 'cc' || i, ?1, %1, 'count_adjustment', 'cash', "
                              "CASE WHEN i % 2 = 0 THEN 'in' ELSE 'out' END, 1 + i % 5, %1 FROM n")
                   .arg(benchSpread("i", s.cashCounts)),
           p);
}


// The sizes of the profitability data set: per pharmacy 10,000 products, 110,000 orders over
// 2024 and 2025 with 300,000 lines and about 1,000,000 movements; KAVELO_BENCH_DIVISOR=n writes a file
// n times smaller (the products, the FIFO product's 5,000 and the 100 unpriced products stay).
inline BenchProfitSizes benchProfitSizes()
{
    if (benchQuick())
        return {200, 1100, 3000, 10000, 500, 10, 50, 200, 4, 20, 10};
    const int d = std::max(1, qEnvironmentVariableIntValue("KAVELO_BENCH_DIVISOR"));
    return {10000, 110000 / d, 300000 / d, 1000000 / d, 5000, 100, 5000 / d, 20000 / d, 200 / d, 2000 / d, 700 / d};
}

// n ledger rows of the pharmacy over the two years besides its cash counts: cash and bank legs of
// sales (most), supplier payments and expenses.
inline void benchSeedProfitLedger(syncdb::Connection &c, int n, const QString &org, const QString &x)
{
    c.exec(benchSeries(n) +
               QStringLiteral("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, direction, amount, "
                              "user_id, created_at) SELECT ?2 || 'lg' || i, ?1, %1, CASE WHEN i % 10 < 7 THEN 'sale' "
                              "WHEN i % 10 < 9 THEN 'supplier_payment' ELSE 'expense' END, CASE WHEN i % 3 = 0 THEN 'bank' "
                              "ELSE 'cash' END, CASE WHEN i % 10 < 7 THEN 'in' ELSE 'out' END, 10 + i % 97, 'u1', %1 FROM n")
                   .arg(benchSpread("i", n)),
           {org, x});
}

// The receipt picture of expense i as its attachment text: a PNG of noise (so that it does not
// compress) whose Base64 text stays within maxChars, each one different; every other one a data URL.
inline QString benchExpensePicture(int i, int maxChars)
{
    QRandomGenerator random(quint32(i) * 2654435761u + 1);
    // About four Base64 characters a pixel.
    int side = 24 + int((quint32(i) * 7919u) % 200u);
    for (;;) {
        QImage image(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < side; ++x)
                line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QString text = (i % 2 ? QStringLiteral("data:image/png;base64,") : QString()) + QString::fromLatin1(bytes.toBase64());
        if (text.size() <= maxChars || side <= 8)
            return text;
        side = side * 9 / 10;
    }
}

// Gives `count` of the pharmacy's `expenses` expenses (ids prefixed x, spread evenly) a receipt
// picture of up to maxChars of Base64.
inline void benchAttachExpensePictures(syncdb::Connection &c, const QString &x, int expenses, int count, int maxChars)
{
    const int step = std::max(1, expenses / std::max(1, count));
    for (int k = 0; k < count; ++k)
        c.exec(QStringLiteral("UPDATE expenses SET image = ? WHERE id = ?"),
               {benchExpensePicture(k, maxChars), x + QStringLiteral("ex") + QString::number(k * step)});
}
