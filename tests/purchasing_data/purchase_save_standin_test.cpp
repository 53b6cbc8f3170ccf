// The manager of the demo pharmacy opens a draft the cashier shared, saves it from the workspace,
// and the stand-in receives the purchase as one upload transaction with the draft finalized.
#include "controllers/purchasing_items/purchase_workspace_controller.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/purchasing_items/shared_drafts_watch.h"
#include "start_flow/start_fixture.h"
#include "support/await_task.h"

#include <syncdb/database.h>

namespace {

class PurchaseSaveStandinTest : public StartFlowTest {
protected:
    syncdb::Rows rowsOf(const QString &sql, const QVariantList &params = {})
    {
        return awaitTask(PowerSyncManager::db().getAll(sql, params));
    }
};

} // namespace

TEST_F(PurchaseSaveStandinTest, TheManagerSavesASharedDraftAndTheServerHoldsItWhole)
{
    signInDemoManagerAndSync();
    ASSERT_FALSE(HasFatalFailure());
    const QString org = demoOrganizationId;

    PurchaseWorkspaceController::Options options;
    PurchaseWorkspaceController workspace(options);
    workspace.onInit();
    ASSERT_EVENTUALLY_WITHIN(workspace.isLoaded(), 10000);

    QList<SharedPurchaseDraft> drafts;
    SharedDraftsWatch *feed = PurchasingItemsService().watchSubmittedDrafts(org);
    QObject::connect(feed, &SharedDraftsWatch::results, feed, [&](const QList<SharedPurchaseDraft> &list) { drafts = list; });
    ASSERT_EVENTUALLY_WITHIN(!drafts.isEmpty(), 10000);
    const auto purchase = std::find_if(drafts.begin(), drafts.end(), [](const SharedPurchaseDraft &d) { return !d.isReturnMode; });
    ASSERT_NE(purchase, drafts.end());
    const SharedPurchaseDraft draft = *purchase;

    EXPECT_FALSE(workspace.openSharedDraft(draft));
    EXPECT_EQ(workspace.activeSlot().sourceSharedDraftId, draft.id);
    EXPECT_EQ(workspace.selectedSupplierId, draft.slot.header.supplierId);

    awaitTask(PowerSyncManager::disconnect());
    awaitTask(PowerSyncManager::db().execute("DELETE FROM ps_crud"));
    ASSERT_TRUE(awaitTask(workspace.saveInvoice())) << workspace.errorMessage.toStdString();
    ASSERT_EVENTUALLY_WITHIN(rowsOf("SELECT status FROM purchase_drafts WHERE id = ?", {draft.id}).isEmpty() ||
                                 rowsOf("SELECT status FROM purchase_drafts WHERE id = ?", {draft.id}).first().value("status") ==
                                     "finalized",
                             10000);

    // The save is the first upload transaction, whole; the finalisation comes after it.
    const std::optional<syncdb::CrudTransaction> first = awaitTask(PowerSyncManager::db().getNextCrudTransaction());
    ASSERT_TRUE(first.has_value());
    QSet<QString> tables;
    QString orderId;
    for (const syncdb::CrudEntry &e : first->crud) {
        tables << e.table;
        if (e.table == "order_requests")
            orderId = e.id;
    }
    EXPECT_TRUE(tables.contains("order_requests"));
    EXPECT_TRUE(tables.contains("order_request_items"));
    EXPECT_TRUE(tables.contains("organization_product_transactions"));
    EXPECT_TRUE(tables.contains("supplier_transactions"));
    EXPECT_FALSE(tables.contains("purchase_drafts"));
    ASSERT_FALSE(orderId.isEmpty());

    awaitTask(PowerSyncManager::resumeConnection());
    ASSERT_EVENTUALLY_WITHIN(rowsOf("SELECT COUNT(*) AS n FROM ps_crud").first().value("n").toInt() == 0, 30000);
    ASSERT_EVENTUALLY_WITHIN(!server->row("order_requests", orderId.toStdString()).is_null(), 10000);
    EXPECT_EQ(server->row("order_requests", orderId.toStdString())["status"], "approved");
    ASSERT_EVENTUALLY_WITHIN(server->row("purchase_drafts", draft.id.toStdString())["status"] == "finalized", 10000);
    EXPECT_FALSE(server->row("purchase_drafts", draft.id.toStdString())["deleted_at"].is_null());
    delete feed;
}
