// The purchasing service against the stand-in after the demo pharmacy's first sync: the seeded
// purchase history gives the latest costs and expiries, the cashier's two drafts wait in the feed,
// and the server's code probe keeps a taken code from becoming a second product.
#include "controllers/network/network_controller.h"
#include "models/products/code_owner.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/purchasing_items/shared_drafts_watch.h"
#include "start_flow/start_fixture.h"
#include "support/await_task.h"

namespace {

class PurchaseHistoryStandinTest : public StartFlowTest {
protected:
    syncdb::Rows rowsOf(const QString &sql, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().getAll(sql, params));
    }
};

} // namespace

TEST_F(PurchaseHistoryStandinTest, SeededCostsExpiriesAndTheCashiersDraftsReadThroughTheService)
{
    signInDemoManagerAndSync();
    ASSERT_FALSE(HasFatalFailure());
    PurchasingItemsService service;
    const QString org = demoOrganizationId;

    const syncdb::Rows invoices = rowsOf(
        "SELECT type, COUNT(*) AS n FROM order_requests WHERE organization_id = ? AND status = 'approved' "
        "AND (invoice_number LIKE 'SI-%' OR invoice_number LIKE 'RT-%') GROUP BY type ORDER BY type",
        {org});
    ASSERT_EQ(invoices.size(), 2);
    EXPECT_EQ(invoices[0].value("n").toInt(), 30); // purchase
    EXPECT_EQ(invoices[1].value("n").toInt(), 3);  // return (one of them in the current week, on the first supplier's last invoice)

    // The product bought most recently: its latest line's cost and its furthest batch.
    const syncdb::Row newest = rowsOf(
        "SELECT ori.product_id, ori.cost_price FROM order_request_items ori JOIN order_requests o "
        "ON o.id = ori.order_request_id WHERE o.type = 'purchase' AND o.invoice_number LIKE 'SI-%' "
        "ORDER BY ori.created_at DESC, ori.id DESC LIMIT 1").first();
    const QString productId = newest.value("product_id").toString();
    const std::optional<PurchaseSearchProductModel> row = awaitTask(service.getPurchaseProductById(org, productId));
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->latestOrderRequestCostPrice);
    EXPECT_NEAR(*row->latestOrderRequestCostPrice, newest.value("cost_price").toDouble(), 1e-9);
    const QString furthest = rowsOf("SELECT MAX(b.expire_date) AS e FROM product_batches b JOIN organization_products op "
                                    "ON op.id = b.organization_product_id WHERE op.product_id = ? AND op.organization_id = ?",
                                    {productId, org}).first().value("e").toString();
    EXPECT_FALSE(furthest.isEmpty());
    EXPECT_EQ(awaitTask(service.getLatestKnownExpiry(org, productId)), furthest);

    QList<SharedPurchaseDraft> drafts;
    bool arrived = false;
    SharedDraftsWatch *watch = service.watchSubmittedDrafts(org);
    QObject::connect(watch, &SharedDraftsWatch::results, watch, [&](const QList<SharedPurchaseDraft> &list) {
        drafts = list;
        arrived = true;
    });
    ASSERT_EVENTUALLY_WITHIN(arrived, 10000);
    ASSERT_EQ(drafts.size(), 2);
    EXPECT_TRUE(drafts[0].isReturnMode); // the newer one
    EXPECT_FALSE(drafts[1].isReturnMode);
    for (const SharedPurchaseDraft &d : drafts) {
        EXPECT_EQ(d.creatorName, "Demo Cashier");
        EXPECT_TRUE(d.noteToManager);
        EXPECT_EQ(d.slot.items.size(), d.summaryItemCount);
        EXPECT_EQ(d.slot.header.supplierName, d.summarySupplierName);
    }
    EXPECT_TRUE(drafts[0].slot.header.parentOrderRequestId);
    delete watch;

    // The pharmacy's own pending product is found by the purchase search.
    const QList<PurchaseSearchProductModel> found = awaitTask(service.searchPurchaseProducts(org, "Vitamin D3 2000"));
    ASSERT_FALSE(found.isEmpty());
    EXPECT_TRUE(found.first().hasOrganizationProduct());
}

TEST_F(PurchaseHistoryStandinTest, ACodeTheServerKnowsElsewhereCreatesNothing)
{
    signInDemoManagerAndSync();
    ASSERT_FALSE(HasFatalFailure());
    registry->get<NetworkController>().isOnline.set(true);
    PurchasingItemsService service;
    const int before = rowsOf("SELECT COUNT(*) AS n FROM products").first().value("n").toInt();
    CreatePendingProductInput in;
    in.name = QStringLiteral("Copy of the drops");
    in.barcode = QStringLiteral("6299990000990"); // held by another branch's product under review
    in.costPrice = 5;
    try {
        awaitTask(service.createPendingProductForPurchase(in, demoOrganizationId));
        FAIL() << "expected the server's owner";
    } catch (const DuplicateProductCodeException &e) {
        EXPECT_TRUE(e.owner.notBindableHere);
    }
    EXPECT_EQ(rowsOf("SELECT COUNT(*) AS n FROM products").first().value("n").toInt(), before);
    EXPECT_EQ(rowsOf("SELECT COUNT(*) AS n FROM ps_crud").first().value("n").toInt(), 0);
}
