/*
 * Writes suppliers, invoices, returns, their lines and catalogue products into the test database
 * with SQL, so a test states just the columns it cares about. Order and Line are aggregates filled
 * by position, and their defaults stand for the rest. Rows refer to one another by text ids: a
 * line names its order and product, a return its parent invoice. Rows go to kOrg unless another
 * organization is given, but catalogue() takes no organization and uses kOrg.
 */
#pragma once

// A local database with a pharmacy's purchase invoices, returns, their lines, suppliers and
// products, for the purchase history's reads, screen and document.

#include "purchasing_data/purchasing_fixture.h"

#include <QVariant>

class PurchaseHistoryDbTest : public PurchasingDbTest {
protected:
    static void supplier(const QString &id, const QString &name, const QString &org = kOrg)
    {
        // The name is stored on a users row with a derived id: supplier "sup-1" gets user
        // "user-sup-1".
        exec("INSERT INTO users (id, name) VALUES (?, ?)", {"user-" + id, name});
        exec("INSERT INTO suppliers (id, user_id, organization_id) VALUES (?, ?, ?)", {id, "user-" + id, org});
    }
    // Tests fill this by position, so a new field belongs at the end; one put in between would
    // shift the values already passed.
    struct Order {
        QString id;
        QVariant number;
        QVariant supplierId;
        QString type = QStringLiteral("purchase");
        QVariant parentId;
        QString createdAt = QStringLiteral("2026-03-07T09:05:00.000");
        QVariant total = QStringLiteral("100.0");
        QString org = kOrg;
        QVariant notes;
        QVariant deletedAt;
    };
    static void order(const Order &o)
    {
        // o.total is bound twice, as sub_total and as total. Discount and tax are fixed text that
        // fits the default total: (100 - 4) * 16% = 15.36.
        exec("INSERT INTO order_requests (id, organization_id, supplier_id, type, parent_id, invoice_number, sub_total, "
             "discount, tax_percentage, tax, total, status, notes, created_at, deleted_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, '4.0', '16.0', '15.36', ?, 'approved', ?, ?, ?)",
             {o.id, o.org, o.supplierId, o.type, o.parentId, o.number, o.total, o.total, o.notes, o.createdAt, o.deletedAt});
    }
    struct Line {
        QString id;
        QString orderId;
        QVariant productId;
        QVariant orgProductId;
        QVariant quantity = 2.0;
        // Null by default, so a plain line exercises the fallback to quantity.
        QVariant packs = QVariant();
        QVariant strips = 0.0;
        QVariant pills = 0.0;
        QVariant unitPrice = QStringLiteral("10.0");
        QVariant costPrice = QStringLiteral("9.0");
        QVariant bonus = 0;
        QVariant discount = QStringLiteral("0");
        QString createdAt = QStringLiteral("2026-03-07T09:05:00.000");
        QString org = kOrg;
        QVariant expiry = QStringLiteral("2027-01-31");
    };
    static void line(const Line &l)
    {
        // organization_product_id is bound before product_id, the reverse of the order of Line's
        // fields.
        exec("INSERT INTO order_request_items (id, organization_id, order_request_id, organization_product_id, product_id, "
             "quantity, packs_quantity, strips_quantity, pills_quantity, unit_price, cost_price, bonus, discount, "
             "expire_date, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {l.id, l.org, l.orderId, l.orgProductId, l.productId, l.quantity, l.packs, l.strips, l.pills, l.unitPrice,
              l.costPrice, l.bonus, l.discount, l.expiry, l.createdAt});
    }
    static void catalogue(const QString &productId, const QString &name, int strips, const QString &orgProductId,
                          const QVariant &sellPrice, const QVariant &avgCost = QVariant())
    {
        exec("INSERT INTO products (id, name, product_strips_count, product_pills_count) VALUES (?, ?, ?, 1)",
             {productId, name, strips});
        exec("INSERT INTO organization_products (id, organization_id, product_id, sell_price, avg_cost_price) "
             "VALUES (?, ?, ?, ?, ?)",
             {orgProductId, kOrg, productId, sellPrice, avgCost});
    }
};
