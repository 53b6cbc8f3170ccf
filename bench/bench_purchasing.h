#pragma once

// The pharmacy of the purchase benchmarks: its rows, and the bench manager signed in on it.

#include "core/cache/cache_controller.h"
#include "core/session/session_context.h"

#include <syncdb/connection.h>

#include <QCoroTask>
#include <QString>
#include <QVariant>

// Written on the raw writer connection inside the caller's transaction: products "p<i>" each with
// its record "op<i>", stock movements spread over them in turn, supplier "sup" and main storage "main".
inline void seedPurchasingPharmacy(syncdb::Connection &c, const QString &organizationId, int products, int movements)
{
    for (int i = 0; i < products; ++i) {
        c.exec(QStringLiteral("INSERT INTO products (id, name) VALUES (?, ?)"),
               {QStringLiteral("p%1").arg(i), QStringLiteral("Product %1").arg(i)});
        c.exec(QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id) VALUES (?, ?, ?)"),
               {QStringLiteral("op%1").arg(i), organizationId, QStringLiteral("p%1").arg(i)});
    }
    c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                          "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                          "type, quantity, cost_price, created_at) SELECT 'm' || i, ?, 'op' || (i % ?), "
                          "CASE WHEN i % 5 THEN 'in' ELSE 'out' END, '3', '4', "
                          "printf('2025-%02d-%02dT10:%02d:00.000', 1 + i % 12, 1 + i % 28, i % 60) FROM n"),
           {movements, organizationId, products});
    c.exec(QStringLiteral("INSERT INTO users (id, name) VALUES ('su', 'Supplier')"));
    c.exec(QStringLiteral("INSERT INTO suppliers (id, user_id, organization_id) VALUES ('sup', 'su', ?)"), {organizationId});
    c.exec(QStringLiteral("INSERT INTO organization_storages (id, organization_id, is_main) VALUES ('main', ?, 1)"),
           {organizationId});
}
