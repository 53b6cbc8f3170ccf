#pragma once

// The stock report data of one large pharmacy written straight into the open local database, inside
// the caller's transaction with capture off: catalogue products with one record each ("p" / "op" and
// the number, bar code "629" and the number), movements over two years across the records but the
// first, sale orders with three lines each, supplier invoices of four lines, stocktakings of 100
// lines, and the first record ("op0", product "p0") as a busy one: half its movements issue a sale
// line of their own, half receive a supplier invoice line one second after the invoice.
#include "bench_database.h"

#include <syncdb/connection.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <functional>

struct BenchStockSizes {
    int records = 100000;
    int movements = 1000000;
    int orders = 100000;
    int purchaseLines = 20000;
    int stocktakings = 200;
    int ledgerMovements = 5000;
};

inline void benchSeedStock(syncdb::Connection &c, const BenchStockSizes &s, const QString &org)
{
    c.exec(benchSeries(s.records) + QStringLiteral("INSERT INTO products (id, name, bar_code) SELECT 'p' || i, 'Product ' || i, "
                                             "'629' || i FROM n"));
    c.exec(benchSeries(s.records) + QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id, sell_price, "
                                             "cost_price, avg_cost_price, last_purchase_cost, reorder_limit, created_at) "
                                             "SELECT 'op' || i, ?, 'p' || i, 5 + i % 7, 3 + i % 5, "
                                             "CASE WHEN i % 4 = 0 THEN NULL ELSE 3.5 + i % 5 END, 4, i % 12, "
                                             "'2024-01-01T08:00:00.000' FROM n"),
           {org});
    // Movements over two years: "in" receipts with an expiry, "out" sales, across the records.
    c.exec(benchSeries(s.movements) +
               QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                              "type, quantity, cost_price, expire_date, description, created_at) SELECT 'm' || i, ?, "
                              "'op' || (1 + (i * 7919) % (? - 1)), CASE WHEN i % 3 = 0 THEN 'out' ELSE 'in' END, "
                              "CAST(1 + i % 9 AS TEXT), '3.5', "
                              "date('2024-06-01', '+' || (i % 900) || ' days'), 'Purchase invoice ' || (i % 5000), "
                              "strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * 63) || ' seconds') FROM n"),
           {org, s.records});
    c.exec(benchSeries(s.orders) +
               QStringLiteral("INSERT INTO orders (id, organization_id, employee_id, total, type, status, created_at) "
                              "SELECT 'o' || i, ?, 'e' || (i % 3), 30, CASE WHEN i % 20 = 19 THEN 'return' ELSE 'purchase' END, "
                              "'completed', strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * 631) || ' seconds') FROM n"),
           {org});
    c.exec(benchSeries(s.orders * 3) +
               QStringLiteral("INSERT INTO order_items (id, order_id, organization_id, organization_product_id, total_quantity, "
                              "unit_price, total, discount, created_at) SELECT 'li' || i, 'o' || (i / 3), ?, "
                              "'op' || (1 + (i * 7919) % (? - 1)), 2, 10, 20, '0', "
                              "strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || ((i / 3) * 631) || ' seconds') FROM n"),
           {org, s.records});
    c.exec(benchSeries(s.purchaseLines / 4) +
               QStringLiteral("INSERT INTO order_requests (id, organization_id, type, status, invoice_number, created_at) "
                              "SELECT 'r' || i, ?, CASE WHEN i % 10 = 9 THEN 'return' ELSE 'purchase' END, 'approved', "
                              "'INV-' || i, strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * 12600) || ' seconds') "
                              "FROM n"),
           {org});
    c.exec(benchSeries(s.purchaseLines) +
               QStringLiteral("INSERT INTO order_request_items (id, organization_id, order_request_id, organization_product_id, "
                              "quantity, cost_price, discount) SELECT 'ri' || i, ?, 'r' || (i / 4), "
                              "'op' || (1 + (i * 104729) % (? - 1)), 10, '3.5', '0' FROM n"),
           {org, s.records});
    // The ledger's product: half its movements issue a sale line of its own, half receive a
    // supplier invoice line one second after the invoice.
    const int half = s.ledgerMovements / 2;
    c.exec(benchSeries(half) + QStringLiteral("INSERT INTO order_items (id, order_id, organization_id, organization_product_id, "
                                         "total_quantity, unit_price, total, discount, created_at) SELECT 'lx' || i, "
                                         "'o' || (i % ?), ?, 'op0', 1, 10, 10, '0', '2024-01-01T00:00:00.000' FROM n"),
           {s.orders, org});
    c.exec(benchSeries(half) + QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, "
                                         "organization_product_id, type, quantity, cost_price, description, created_at) "
                                         "SELECT 'mx' || i, ?, 'op0', 'out', '1', '3.5', 'Sale - invoice o' || (i % ?), "
                                         "strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * 9000) || ' seconds') FROM n"),
           {org, s.orders});
    c.exec(benchSeries(half) + QStringLiteral("INSERT INTO order_requests (id, organization_id, type, status, created_at) "
                                         "SELECT 'rx' || i, ?, 'purchase', 'approved', "
                                         "strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * 9000 + 4000) || ' seconds') "
                                         "FROM n"),
           {org});
    c.exec(benchSeries(half) + QStringLiteral("INSERT INTO order_request_items (id, organization_id, order_request_id, "
                                         "organization_product_id, quantity, cost_price) SELECT 'rix' || i, ?, 'rx' || i, "
                                         "'op0', 2, '3.5' FROM n"),
           {org});
    c.exec(benchSeries(half) + QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, "
                                         "organization_product_id, type, quantity, cost_price, created_at) "
                                         "SELECT 'my' || i, ?, 'op0', 'in', '2', '3.5', "
                                         "strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (i * 9000 + 4001) || ' seconds') "
                                         "FROM n"),
           {org});
    c.exec(benchSeries(s.stocktakings) +
               QStringLiteral("INSERT INTO stocktakings (id, organization_id, title, status, difference, difference_cost, "
                              "created_at) SELECT 's' || i, ?, 'Count ' || i, CASE WHEN i % 2 = 0 THEN 'approved' ELSE "
                              "'pending' END, i % 7 - 3, (i % 7 - 3) * 3.5, "
                              "strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || i || ' days') FROM n"),
           {org});
    c.exec(benchSeries(s.stocktakings * 100) +
               QStringLiteral("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, organization_product_id, "
                              "product_id, cost_price, products_count, products_count_in_stock, difference, difference_cost, "
                              "created_at) SELECT 'sp' || i, 's' || (i / 100), ?, 'op' || (i % ?), 'p' || (i % ?), 3.5, 10, "
                              "10 + i % 3 - 1, i % 3 - 1, (i % 3 - 1) * 3.5, '2024-01-01T00:00:00.000' FROM n"),
           {org, s.records, s.records});
}

// KAVELO_BENCH_KEEP=<folder>: the bench's home lives there rather than in its temporary folder, and a
// database seeded there by an earlier run is read again rather than written anew. Made after
// useBenchHome and before the application, whose paths follow the home.
class BenchKeptHome {
public:
    BenchKeptHome() : folder_(qEnvironmentVariable("KAVELO_BENCH_KEEP"))
    {
        if (folder_.isEmpty())
            return;
        QDir().mkpath(folder_);
        qputenv("HOME", folder_.toUtf8());
        qputenv("XDG_DATA_HOME", (folder_ + "/.local/share").toUtf8());
        qputenv("XDG_CONFIG_HOME", (folder_ + "/.config").toUtf8());
    }

    // Seeds (timed) unless the kept database was seeded by an earlier run.
    void seed(const std::function<void()> &seed) const
    {
        const QString mark = folder_ + QStringLiteral("/seeded");
        if (!folder_.isEmpty() && QFile::exists(mark))
            return;
        seedTimed(seed);
        if (!folder_.isEmpty())
            QFile(mark).open(QIODevice::WriteOnly);
    }

private:
    QString folder_;
};
