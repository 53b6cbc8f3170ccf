// Shared purchase drafts against the stand-in: the manager of the demo pharmacy opens a draft the
// cashier shared and saves it from the workspace; the stand-in receives the purchase as one upload
// transaction with the draft finalized. With two devices, the cashier's terminal shares the tab, the
// manager's inbox lists it after sync, and both devices end with the draft finalized and out of the
// inbox.
#include "controllers/purchasing_items/purchase_workspace_controller.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/purchasing_items/shared_drafts_watch.h"
#include "views/purchasing_items/widgets/purchase_drafts_inbox_sheet.h"
#include "purchasing_standin_fixture.h"

#include <QTemporaryDir>
#include <QUuid>
#include <QToolButton>

namespace {

using PurchaseSaveStandinTest = PurchasingStandinTest;

// The inbox card of the draft, if the sheet lists it.
QWidget *inboxCard(PurchaseDraftsInboxSheet &sheet, const QString &draftId)
{
    // Searches the sheet afresh on each call, so a wait can poll it until the card appears or
    // disappears. The result is null when no card carries the id.
    for (QWidget *card : sheet.findChildren<QWidget *>("inbox_draft_card"))
        if (card->property("draftId").toString() == draftId)
            return card;
    return nullptr;
}

// A text column of the stand-in's row; empty while the row is missing.
std::string serverText(standin::Server &server, const std::string &table, const QString &id, const char *column)
{
    // A missing row, a missing column and a value that is not text, null included, all give an
    // empty string. A wait on this can therefore keep polling until the row arrives.
    const Json row = server.row(table, id.toStdString());
    if (!row.is_object() || !row.contains(column) || !row[column].is_string())
        return {};
    return row[column].get<std::string>();
}

} // namespace

TEST_F(PurchaseSaveStandinTest, TheManagerSavesASharedDraftAndTheServerHoldsItWhole)
{
    signInDemoManagerAndSync();
    // A fatal assertion inside a helper only returns from that helper, so the test has to check
    // for it and stop here itself.
    ASSERT_FALSE(HasFatalFailure());
    const QString org = demoOrganizationId;

    PurchaseWorkspaceController::Options options;
    PurchaseWorkspaceController workspace(options);
    workspace.onInit();
    // The workspace must finish loading before a draft is opened in it.
    ASSERT_EVENTUALLY_WITHIN(workspace.isLoaded(), 10000);

    QList<SharedPurchaseDraft> drafts;
    SharedDraftsWatch *feed = PurchasingItemsService().watchSubmittedDrafts(org);
    // Each result replaces the whole list. The feed is also the context object, so deleting it
    // ends the connection that writes to the local list.
    QObject::connect(feed, &SharedDraftsWatch::results, feed, [&](const QList<SharedPurchaseDraft> &list) { drafts = list; });
    ASSERT_EVENTUALLY_WITHIN(!drafts.isEmpty(), 10000);
    // The feed can carry return drafts as well; the first purchase draft is taken.
    const auto purchase = std::find_if(drafts.begin(), drafts.end(), [](const SharedPurchaseDraft &d) { return !d.isReturnMode; });
    ASSERT_NE(purchase, drafts.end());
    // Copied by value, because the next feed result replaces the list and would leave the iterator
    // dangling.
    const SharedPurchaseDraft draft = *purchase;

    // False does not mean that nothing was opened: the next two checks find the draft and its
    // supplier in the workspace.
    EXPECT_FALSE(workspace.openSharedDraft(draft));
    EXPECT_EQ(workspace.activeSlot().sourceSharedDraftId, draft.id);
    EXPECT_EQ(workspace.selectedSupplierId, draft.slot.header.supplierId);

    // While disconnected, the rows written by the save stay in the local upload queue, where the
    // test can inspect them.
    awaitTask(PowerSyncManager::disconnect());
    // Empties the upload queue, so the first transaction found later is the save and not a
    // leftover.
    awaitTask(PowerSyncManager::db().execute("DELETE FROM ps_crud"));
    ASSERT_TRUE(awaitTask(workspace.saveInvoice())) << workspace.errorMessage.toStdString();
    // The finalisation may land after saveInvoice has returned, hence the wait. Either a finalized
    // row or no local row is accepted, and the emptiness test comes first so that first() is not
    // called on an empty result.
    ASSERT_EVENTUALLY_WITHIN(rowsOf("SELECT status FROM purchase_drafts WHERE id = ?", {draft.id}).isEmpty() ||
                                 rowsOf("SELECT status FROM purchase_drafts WHERE id = ?", {draft.id}).first().value("status") ==
                                     "finalized",
                             10000);

    // The save is the first upload transaction, whole; the finalisation comes after it.
    const std::optional<syncdb::CrudTransaction> first = awaitTask(PowerSyncManager::db().getNextCrudTransaction());
    ASSERT_TRUE(first.has_value());
    QSet<QString> tables;
    QString orderId;
    // Collects the tables touched and remembers the id of the order request, which is needed to
    // find the purchase on the server.
    for (const syncdb::CrudEntry &e : first->crud) {
        tables << e.table;
        if (e.table == "order_requests")
            orderId = e.id;
    }
    EXPECT_TRUE(tables.contains("order_requests"));
    EXPECT_TRUE(tables.contains("order_request_items"));
    EXPECT_TRUE(tables.contains("organization_product_transactions"));
    EXPECT_TRUE(tables.contains("supplier_transactions"));
    // The draft's own change must not be part of the save's transaction.
    EXPECT_FALSE(tables.contains("purchase_drafts"));
    ASSERT_FALSE(orderId.isEmpty());

    awaitTask(PowerSyncManager::resumeConnection());
    // An empty queue shows that the uploads have left the device. The server's rows are then
    // checked separately.
    ASSERT_EVENTUALLY_WITHIN(rowsOf("SELECT COUNT(*) AS n FROM ps_crud").first().value("n").toInt() == 0, 30000);
    ASSERT_EVENTUALLY_WITHIN(!server->row("order_requests", orderId.toStdString()).is_null(), 10000);
    EXPECT_EQ(server->row("order_requests", orderId.toStdString())["status"], "approved");
    ASSERT_EVENTUALLY_WITHIN(server->row("purchase_drafts", draft.id.toStdString())["status"] == "finalized", 10000);
    // A finalized draft is also soft-deleted on the server, not just given a new status.
    EXPECT_FALSE(server->row("purchase_drafts", draft.id.toStdString())["deleted_at"].is_null());
    // This feed was created without an owner, so the test deletes it.
    delete feed;
}

TEST_F(PurchaseSaveStandinTest, ATabTheCashierSharesIsSavedByTheManagerAndFinalizedOnBothDevices)
{
    signInDemoManagerAndSync();
    ASSERT_FALSE(HasFatalFailure());
    const QString org = demoOrganizationId;

    // The cashier's terminal, signed in with the cashier's own tokens.
    QTemporaryDir deviceDir;
    syncdb::Database device;
    syncdb::SyncClient client(&device);
    // The second device uploads through its own connector, with the cashier's token, so its writes
    // do not reach the server under the manager's sign-in.
    auto connector = std::make_shared<UploadingDeviceConnector>();
    connector->organizationId = org;
    connector->apiToken = QString::fromStdString(demoApiToken(server->restPort(), kDemoCashier));
    syncSecondDevice(device, client, deviceDir.filePath("cashier.db"), kDemoCashier, connector);
    ASSERT_FALSE(HasFatalFailure());
    // Queries the cashier's database; rowsOf reads the manager's. Keeping the two apart is what
    // shows that data really travelled through the server.
    const auto onDevice = [&device](const QString &sql, const QVariantList &params = {}) {
        return awaitTask(device.getAll(sql, params));
    };

    // The cashier shares a tab of two lines.
    const syncdb::Rows cashier = onDevice("SELECT e.id FROM employees e JOIN users u ON u.id = e.user_id "
                                          "WHERE u.email = ? AND e.organization_id = ? AND e.deleted_at IS NULL",
                                          {kDemoCashier, org});
    ASSERT_EQ(cashier.size(), 1);
    // Ordering by id before the limit keeps the choice of supplier, and of the products below, the
    // same for the same data.
    const syncdb::Rows supplier = onDevice("SELECT s.id, u.name FROM suppliers s JOIN users u ON u.id = s.user_id "
                                           "WHERE s.organization_id = ? AND s.deleted_at IS NULL ORDER BY s.id LIMIT 1",
                                           {org});
    const syncdb::Rows products = onDevice("SELECT op.id, op.product_id, p.name FROM organization_products op "
                                           "JOIN products p ON p.id = op.product_id WHERE op.organization_id = ? "
                                           "AND op.deleted_at IS NULL ORDER BY op.id LIMIT 2",
                                           {org});
    ASSERT_EQ(supplier.size(), 1);
    ASSERT_EQ(products.size(), 2);
    PurchaseDraftSlot tab;
    tab.header.supplierId = supplier.first().value("id").toString();
    tab.header.supplierName = supplier.first().value("name").toString();
    tab.header.invoiceNumber = QStringLiteral("SHARED-2");
    for (const syncdb::Row &p : products) {
        PurchaseDraftItem line;
        // A fresh id for each line keeps the two lines distinct in the tab.
        line.localItemId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        line.productId = p.value("product_id").toString();
        line.organizationProductId = p.value("id").toString();
        line.productName = p.value("name").toString();
        // The figures agree with each other: 4 packs at 2.5 make the line total of 10, so the two
        // lines come to 20.
        line.packsQuantity = line.quantity = line.totalQuantity = 4;
        line.unitPrice = line.costPrice = 2.5;
        line.lineTotal = 10;
        line.expireDate = QStringLiteral("2031-06-30");
        tab.items << line;
    }
    // The database is passed in explicitly, so the draft is written on the cashier's device and
    // has to reach the manager by sync.
    const Result<Unit> shared = awaitTask(PurchasingItemsService::_submitDraftForApproval(
        device, cashier.first().value("id").toString(), false, QStringLiteral("please check"), org, tab));
    ASSERT_TRUE(shared.isRight()) << shared.failure().message().toStdString();
    // Submitting returns no id, so the draft is found by its supplier name, status and note.
    // Exactly one match is required, since the rest of the test follows that id.
    const syncdb::Rows draftRows = onDevice("SELECT id FROM purchase_drafts WHERE summary_supplier_name = ? "
                                            "AND status = 'submitted' AND note_to_manager = 'please check'",
                                            {tab.header.supplierName.value_or(QString())});
    ASSERT_EQ(draftRows.size(), 1);
    const QString draftId = draftRows.first().value("id").toString();
    // First the cashier's queue must drain, then the server must hold the draft as submitted. Only
    // after that can the manager's side be expected to see it.
    ASSERT_EVENTUALLY_WITHIN(onDevice("SELECT COUNT(*) AS n FROM ps_crud").first().value("n").toInt() == 0, 30000);
    ASSERT_EVENTUALLY_WITHIN(serverText(*server, "purchase_drafts", draftId, "status") == "submitted", 10000);

    // After sync the manager's inbox lists it; the manager opens it from there.
    PurchaseWorkspaceController::Options options;
    PurchaseWorkspaceController workspace(options);
    workspace.onInit();
    ASSERT_EVENTUALLY_WITHIN(workspace.isLoaded(), 10000);
    // Declared before the inbox, so it is destroyed after it and the feed's owner outlives the
    // sheet that uses the feed.
    QObject feedOwner;
    SharedDraftsWatch *feed = PurchasingItemsService().watchSubmittedDrafts(org, &feedOwner);
    PurchaseDraftsInboxSheet::Args args;
    // The sheet only reports which draft was chosen; this callback opens it in the workspace,
    // which it holds by reference.
    args.onOpen = [&workspace](const SharedPurchaseDraft &d) { workspace.openSharedDraft(d); };
    PurchaseDraftsInboxSheet inbox(feed, args);
    // The longer limit covers the draft's way down to the manager's database and from there
    // through the feed to the sheet.
    ASSERT_EVENTUALLY_WITHIN(inboxCard(inbox, draftId) != nullptr, 30000);
    QToolButton *open = inboxCard(inbox, draftId)->findChild<QToolButton *>("inbox_open");
    ASSERT_NE(open, nullptr);
    // The checks that follow do not wait, so the click itself has to finish opening the draft.
    open->click();
    ASSERT_EQ(workspace.activeSlot().sourceSharedDraftId, draftId);
    ASSERT_EQ(workspace.activeSlot().items.size(), 2);
    EXPECT_EQ(workspace.activeSlot().header.invoiceNumber, "SHARED-2");

    // The save is queued whole as the first upload transaction; the finalisation follows it.
    awaitTask(PowerSyncManager::disconnect());
    awaitTask(PowerSyncManager::db().execute("DELETE FROM ps_crud"));
    ASSERT_TRUE(awaitTask(workspace.saveInvoice())) << workspace.errorMessage.toStdString();
    // Here the row has to be present and finalized. value(0) gives an empty row when there is
    // none, so the wait goes on instead of failing on an empty list.
    ASSERT_EVENTUALLY_WITHIN(rowsOf("SELECT status FROM purchase_drafts WHERE id = ?", {draftId}).value(0).value("status") ==
                                 "finalized",
                             10000);
    const std::optional<syncdb::CrudTransaction> save = awaitTask(PowerSyncManager::db().getNextCrudTransaction());
    ASSERT_TRUE(save.has_value());
    // Ids are grouped by table so that the transaction can be counted now and each row looked up
    // on the server later.
    QMap<QString, QStringList> idsOf;
    for (const syncdb::CrudEntry &e : save->crud)
        idsOf[e.table] << e.id;
    // The two-line tab must give one order request, two items, two product transactions, one for
    // each line, and a single supplier transaction. The order count is fatal because its id is
    // taken with first() below.
    ASSERT_EQ(idsOf.value("order_requests").size(), 1);
    EXPECT_EQ(idsOf.value("order_request_items").size(), 2);
    EXPECT_EQ(idsOf.value("organization_product_transactions").size(), 2);
    EXPECT_EQ(idsOf.value("supplier_transactions").size(), 1);
    EXPECT_FALSE(idsOf.contains("purchase_drafts"));
    const QString orderId = idsOf.value("order_requests").first();

    // On the stand-in: the order request with every row of the transaction, and the draft finalized.
    awaitTask(PowerSyncManager::resumeConnection());
    ASSERT_EVENTUALLY_WITHIN(rowsOf("SELECT COUNT(*) AS n FROM ps_crud").first().value("n").toInt() == 0, 30000);
    ASSERT_EVENTUALLY_WITHIN(serverText(*server, "purchase_drafts", draftId, "status") == "finalized", 10000);
    EXPECT_EQ(serverText(*server, "order_requests", orderId, "status"), "approved");
    EXPECT_EQ(serverText(*server, "order_requests", orderId, "type"), "purchase");
    EXPECT_EQ(serverText(*server, "order_requests", orderId, "invoice_number"), "SHARED-2");
    // Every id of the local transaction is looked up on the server, so a partly applied upload
    // fails and names the table and row.
    for (auto it = idsOf.cbegin(); it != idsOf.cend(); ++it)
        for (const QString &id : it.value()) {
            const Json row = server->row(it.key().toStdString(), id.toStdString());
            EXPECT_TRUE(row.is_object() && !row.empty()) << it.key().toStdString() << " " << id.toStdString();
        }
    // The items must also point to this order; their mere presence would not show that.
    for (const QString &id : idsOf.value("order_request_items"))
        EXPECT_EQ(serverText(*server, "order_request_items", id, "order_request_id"), orderId.toStdString());
    EXPECT_FALSE(server->row("purchase_drafts", draftId.toStdString())["deleted_at"].is_null());

    // Gone from the manager's inbox, and on the cashier's terminal finalized with the purchase beside it.
    ASSERT_EVENTUALLY_WITHIN(inboxCard(inbox, draftId) == nullptr, 10000);
    // The cashier's device keeps the row, now finalized and with its deletion time set, so the
    // query asks for the deleted row explicitly.
    ASSERT_EVENTUALLY_WITHIN(onDevice("SELECT status FROM purchase_drafts WHERE id = ? AND deleted_at IS NOT NULL", {draftId})
                                     .value(0)
                                     .value("status") == "finalized",
                             30000);
    EXPECT_TRUE(onDevice("SELECT id FROM purchase_drafts WHERE organization_id = ? AND deleted_at IS NULL "
                         "AND status = 'submitted' AND id = ?",
                         {org, draftId})
                    .isEmpty());
    // The cashier's device did not write these items; they can only arrive by sync. They get a
    // wait of their own, as they need not arrive together with the draft.
    ASSERT_EVENTUALLY_WITHIN(onDevice("SELECT id FROM order_request_items WHERE order_request_id = ?", {orderId}).size() == 2,
                             30000);
    // The client works on this database, so it is disconnected before the database is closed.
    client.disconnect();
    awaitTask(device.close());
}
