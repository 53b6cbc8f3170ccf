/*
 * Writes the rows a shortage test needs and starts a controller over them. stocked() and entry()
 * insert straight into the database and agree on the id "op-<product id>", so an entry points at
 * its pharmacy row when both get the same product id. controller() comes last in the chain: it
 * wires the two service members into a ShortagesController and starts it.
 */
#pragma once

// The shortage list on a fresh local database: products, the pharmacy's rows of them, stock and
// shortage entries, and a controller over the real services.

#include "purchasing_data/purchasing_fixture.h"

#include "controllers/shortages/shortages_controller.h"
#include "core/session/session_context.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/shortages_service/shortages_service.h"

class ShortagesTest : public PurchasingDbTest {
protected:
    PurchasingItemsService purchasing;
    // Built from purchasing, so it has to stay declared after it: members are constructed in
    // declaration order.
    ShortagesService service{purchasing};

    void TearDown() override
    {
        SessionContext::clear();
        PurchasingDbTest::TearDown();
    }

    // A catalogue product with the pharmacy's row "op-<id>" (cost, sell price, reorder limit) and stock.
    static void stocked(const QString &id, const QString &name, const QVariant &cost, const QVariant &sell,
                        const QVariant &limit, const QString &stock = QString())
    {
        product(id, name);
        exec("INSERT INTO organization_products (id, organization_id, product_id, cost_price, sell_price, reorder_limit) "
             "VALUES (?, ?, ?, ?, ?, ?)",
             {"op-" + id, kOrg, id, cost, sell, limit});
        // Without a stock argument no movement is written, so the row has no stock history.
        if (!stock.isEmpty())
            movement("op-" + id, "in", stock);
    }
    // A live shortage entry.
    static void entry(const QString &id, const QString &productId, const QVariant &quantity = QVariant(),
                      const QVariant &note = QVariant(), const QString &createdAt = QStringLiteral("2026-03-01T09:00:00.000"))
    {
        // The stored name is fixed as 'Stored', so a test that reads "Panadol" on a row has seen
        // the catalogue's name and not the entry's.
        exec("INSERT INTO shortage_items (id, organization_id, product_id, organization_product_id, product_name, "
             "quantity, note, created_at, updated_at) VALUES (?, ?, ?, ?, 'Stored', ?, ?, ?, ?)",
             {id, kOrg, productId, "op-" + productId, quantity, note, createdAt, createdAt});
    }
    static ShortageItemModel model(const QString &id, const QString &productId, std::optional<double> quantity = {},
                                   const QString &name = QStringLiteral("Item"))
    {
        ShortageItemModel m;
        m.id = id;
        m.productId = productId;
        m.productName = name;
        m.quantity = quantity;
        return m;
    }
    std::unique_ptr<ShortagesController> controller()
    {
        auto c = std::make_unique<ShortagesController>(nullptr, purchasing, service);
        // Set before onInit() because the auth controller above is null; the controller starts
        // with no user id.
        c->currentUserId = [] { return std::optional<QString>(); };
        c->onInit();
        return c;
    }
};
