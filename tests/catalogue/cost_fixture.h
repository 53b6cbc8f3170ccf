/*
 * Gives the cost tests a signed-in session, one stocked product and short writers for the ledger,
 * order and stocktaking rows that cost layers are built from. Tests write rows first, then read
 * them back through the service or straight from the table. The session and the language are
 * shared by the whole process, so they are reset after each test.
 */
#pragma once

#include "catalogue_fixture.h"

#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "services/organization_products/organization_products_service.h"

// A manager of org-1 signed in, product p-1 with its pharmacy row op-1, and writers of the rows
// behind its cost layers.
namespace catalogue_test {

class CostLayersDbTest : public CatalogueDbTest {
protected:
    OrganizationProductsService service;

    void SetUp() override
    {
        CatalogueDbTest::SetUp();
        product("p-1", "Panadol");
        orgProduct("op-1", "p-1");
        SessionState s;
        s.userId = "u-1";
        s.organizationId = "org-1";
        s.roleType = "manager";
        SessionContext::publish(s);
    }
    void TearDown() override
    {
        SessionContext::clear();
        activeLanguageObs().set(AppLanguage::Arabic);
        CatalogueDbTest::TearDown();
    }
    // Quantity and cost are variants so that a test can store text such as "abc" or NULL. A key
    // missing from extra is written as NULL, so a misspelt key goes unnoticed; "op" alone falls
    // back to op-1.
    void move(const QString &id, const QString &type, const QVariant &qty, const QVariant &cost, const QString &at,
              const QVariantMap &extra = {})
    {
        sql("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, type, "
            "quantity, cost_price, created_at, description, transfer_id, chain_transfer_id, stocktaking_id, "
            "cost_restated_at, cost_restated_from, deleted_at) VALUES (?, 'org-1', ?, 's-main', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, extra.value("op", "op-1"), type, qty, cost, at, extra.value("description"), extra.value("transfer_id"),
             extra.value("chain_transfer_id"), extra.value("stocktaking_id"), extra.value("restated_at"),
             extra.value("restated_from"), extra.value("deleted_at")});
    }
    // The status is a variant because an order without one is a case of its own.
    void order(const QString &id, const QString &type, const QVariant &status, const QString &at,
               const QVariant &parent = QVariant(), const QVariant &invoice = QVariant())
    {
        sql("INSERT INTO order_requests (id, organization_id, type, status, parent_id, invoice_number, created_at) "
            "VALUES (?, 'org-1', ?, ?, ?, ?, ?)",
            {id, type, status, parent, invoice, at});
    }
    void item(const QString &id, const QString &orderId, double qty, const QVariant &bonus)
    {
        sql("INSERT INTO order_request_items (id, organization_id, order_request_id, organization_product_id, quantity, bonus) "
            "VALUES (?, 'org-1', ?, 'op-1', ?, ?)",
            {id, orderId, qty, bonus});
    }
    QList<CostLayerProvenance> layers()
    {
        return awaitTask(service._costLayersWithProvenance("org-1", "p-1")).layers;
    }
    // Returns the stored text, so "4" and "4.0" stay distinct. The id must exist, since first()
    // needs a row.
    QString costOf(const QString &id)
    {
        return query("SELECT cost_price FROM organization_product_transactions WHERE id = ?", {id}).first().value("cost_price").toString();
    }
};

} // namespace catalogue_test
