#pragma once

// The suppliers, customers and their ledgers of a large pharmacy, written straight into the open local
// database: suppliers with order requests of ten lines and supplier ledger rows, customers with orders
// of three lines and customer ledger rows, their payments, and the rows of one person in another
// pharmacy. The first customer (c0) and the first supplier (s0) hold the party statement's rows.

#include "bench_database.h"

#include "services/sync/power_sync_manager.h"

#include <QString>

#include <syncdb/connection.h>

struct PartyBenchSizes {
    int suppliers, requests, requestLines, customers, orders, customerRows, supplierRows;
    // c0's ledger rows (the debits of half as many orders and a payment after each), s0's ledger
    // rows, and the rows the employee e0 recorded at most.
    int partyCustomerRows, partySupplierRows, employeeRows;
    // The seconds between two orders, and between two customer ledger rows of the other customers.
    int orderSeconds = 311;
    int ledgerSeconds = 157;
};

// A time i seconds-steps into 2024 as stored text.
inline QString partyBenchTime(const QString &seconds)
{
    return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S.000', '2024-01-01', '+' || (") + seconds + QStringLiteral(") || ' seconds')");
}

inline void seedPartyBench(const PartyBenchSizes &s, const QString &org, const QString &otherOrg)
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([s, org, otherOrg](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(benchSeries(2000) + QStringLiteral("INSERT INTO products (id, name) SELECT 'p' || i, 'Product ' || i FROM n"));
        c.exec(benchSeries(2000) + QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id) "
                                             "SELECT 'op' || i, ?, 'p' || i FROM n"),
               {org});
        c.exec(benchSeries(s.suppliers + s.customers + 2) +
               QStringLiteral("INSERT INTO users (id, name) SELECT 'u' || i, 'Party ' || i FROM n"));
        c.exec(benchSeries(s.suppliers) + QStringLiteral("INSERT INTO suppliers (id, organization_id, user_id) SELECT 's' || i, ?, 'u' || i FROM n"),
               {org});
        c.exec(benchSeries(s.customers) + QStringLiteral("INSERT INTO customers (id, organization_id, user_id) "
                                                    "SELECT 'c' || i, ?, 'u' || (? + i) FROM n"),
               {org, s.suppliers});
        // Order requests: supplier s0 has the first partySupplierRows / 2; one in 10 a return, one in
        // 50 cancelled, one in 70 rejected; ten lines each.
        const int s0Requests = s.partySupplierRows / 2;
        c.exec(benchSeries(s.requests) +
                   QStringLiteral("INSERT INTO order_requests (id, organization_id, supplier_id, employee_id, type, status, "
                                  "invoice_number, total, discount, notes, created_at) SELECT 'r' || i, ?, "
                                  "CASE WHEN i < ? THEN 's0' ELSE 's' || (i % ?) END, 'e' || (i % 3), "
                                  "CASE WHEN i % 10 = 9 THEN 'return' ELSE 'purchase' END, "
                                  "CASE WHEN i % 50 = 7 THEN 'cancelled' WHEN i % 70 = 3 THEN 'rejected' ELSE 'pending' END, "
                                  "'INV-' || i, CAST(100 + i % 400 AS TEXT), CAST(i % 7 AS TEXT), "
                                  "CASE WHEN i % 9 = 0 THEN 'note ' || i END, ") +
                   partyBenchTime(QStringLiteral("i * 1571")) + QStringLiteral(" FROM n"),
               {org, s0Requests, s.suppliers});
        c.exec(benchSeries(s.requestLines) +
                   QStringLiteral("INSERT INTO order_request_items (id, organization_id, order_request_id, organization_product_id, "
                                  "quantity, unit_price, cost_price, discount, created_at) SELECT 'ri' || i, ?, 'r' || (i / 10), "
                                  "'op' || (i % 2000), 1 + i % 9, CASE WHEN i % 5 = 0 THEN '0' ELSE '12.5' END, '9.75', '0', ") +
                   partyBenchTime(QStringLiteral("(i / 10) * 1571")) + QStringLiteral(" FROM n"),
               {org});
        // Supplier ledger: s0's rows are the credits of its invoices (same second) and their payments.
        c.exec(benchSeries(s.supplierRows) +
                   QStringLiteral("INSERT INTO supplier_transactions (id, organization_id, supplier_id, employee_id, amount, discount, "
                                  "transaction_type, description, is_visa, created_at) SELECT 'st' || i, ?, "
                                  "CASE WHEN i < ? THEN 's0' ELSE 's' || (i % ?) END, "
                                  "CASE WHEN i % 6 = 0 THEN 'e0' ELSE 'e1' END, CAST(50 + i % 300 AS TEXT), CAST(i % 3 AS TEXT), "
                                  "CASE WHEN i % 2 = 0 THEN 'credit' ELSE 'debit' END, "
                                  "CASE WHEN i % 2 = 0 THEN 'INV-' || (i / 2) ELSE 'Payment' END, 0, ") +
                   partyBenchTime(QStringLiteral("CASE WHEN i < ") + QString::number(s.partySupplierRows) +
                          QStringLiteral(" THEN (i / 2) * 1571 + (i % 2) * 60 ELSE i * 313 END")) +
                   QStringLiteral(" FROM n"),
               {org, s.partySupplierRows, s.suppliers});
        // Orders: c0 has the first partyCustomerRows / 2, three lines each.
        const int c0Orders = s.partyCustomerRows / 2;
        c.exec(benchSeries(s.orders) +
                   QStringLiteral("INSERT INTO orders (id, organization_id, customer_id, employee_id, total, discount, type, status, "
                                  "notes, created_at) SELECT printf('%08d-0000-4000-8000-%012d', i, i), ?, "
                                  "CASE WHEN i < ? THEN 'c0' ELSE 'c' || (i % ?) END, 'e' || (i % 3), 30 + i % 90, 0, "
                                  "CASE WHEN i % 20 = 19 THEN 'return' ELSE 'purchase' END, "
                                  "CASE WHEN i % 500 = 7 THEN 'cancelled' ELSE 'completed' END, "
                                  "CASE WHEN i % 11 = 0 THEN 'note ' || i END, ") +
                   partyBenchTime(QStringLiteral("i * %1").arg(s.orderSeconds)) + QStringLiteral(" FROM n"),
               {org, c0Orders, s.customers});
        c.exec(benchSeries(s.orders * 3) +
                   QStringLiteral("INSERT INTO order_items (id, order_id, organization_id, organization_product_id, packs_quantity, "
                                  "strips_quantity, unit_price, total, discount, created_at) SELECT 'li' || i, "
                                  "printf('%08d-0000-4000-8000-%012d', i / 3, i / 3), ?, 'op' || (i % 2000), 1 + i % 2, i % 3, "
                                  "10, 10 * (1 + i % 2), '0.5', ") +
                   partyBenchTime(QStringLiteral("(i / 3) * %1").arg(s.orderSeconds)) + QStringLiteral(" FROM n"),
               {org});
        // Customer ledger: c0's rows are the debits of its orders and a payment after each; the
        // employee e0 recorded every sixth row of both ledgers, and up to employeeRows in all.
        c.exec(benchSeries(s.customerRows) +
                   QStringLiteral("INSERT INTO customer_transactions (id, organization_id, customer_id, employee_id, amount, discount, "
                                  "transaction_type, description, is_visa, created_at) SELECT 'ct' || i, ?, "
                                  "CASE WHEN i < ? THEN 'c0' ELSE 'c' || (i % ?) END, "
                                  "CASE WHEN i % 6 = 0 THEN 'e0' ELSE 'e1' END, CAST(20 + i % 200 AS TEXT), CAST(i % 2 AS TEXT), "
                                  "CASE WHEN i % 2 = 0 THEN 'debit' ELSE 'credit' END, "
                                  "CASE WHEN i % 2 = 0 THEN 'Bill of sale ' || printf('%08d-0000-4000-8000-%012d', i / 2, i / 2) "
                                  "ELSE 'Payment' END, i % 4 = 1, ") +
                   partyBenchTime(QStringLiteral("CASE WHEN i < ") + QString::number(s.partyCustomerRows) +
                          QStringLiteral(" THEN (i / 2) * %1 + (i % 2) * 30 ELSE i * %2 END").arg(s.orderSeconds).arg(s.ledgerSeconds)) +
                   QStringLiteral(" FROM n"),
               {org, s.partyCustomerRows, s.customers});
        // The same person's rows in another pharmacy, which the statement never reads.
        c.exec(benchSeries(s.employeeRows / 5) +
                   QStringLiteral("INSERT INTO customer_transactions (id, organization_id, customer_id, employee_id, amount, discount, "
                                  "transaction_type, created_at) SELECT 'xo' || i, ?, 'cx', 'e0', '10', '0', 'debit', ") +
                   partyBenchTime(QStringLiteral("i * 157")) + QStringLiteral(" FROM n"),
               {otherOrg});
        c.exec(benchSeries(s.suppliers) +
                   QStringLiteral("INSERT INTO payments (id, organization_id, supplier_id, direction, amount, discount, created_at) "
                                  "SELECT 'sp' || i, ?, 's' || i, CASE WHEN i % 9 = 0 THEN 'return' ELSE 'payment' END, 100, 1, ") +
                   partyBenchTime(QStringLiteral("i * 7919")) + QStringLiteral(" FROM n"),
               {org});
        c.exec(benchSeries(s.partyCustomerRows / 2) +
                   QStringLiteral("INSERT INTO payments (id, organization_id, customer_id, direction, amount, notes, created_at) "
                                  "SELECT 'cp' || i, ?, 'c0', 'payment', 20, CASE WHEN i % 4 = 0 THEN 'paid ' || i END, ") +
                   partyBenchTime(QStringLiteral("i * %1 + 30").arg(s.orderSeconds)) + QStringLiteral(" FROM n"),
               {org});
        c.execScript(QStringLiteral("COMMIT"));
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}
