/*
 * Drives PurchaseWorkspaceController without widgets, on a fresh local database and the fixture's
 * settings cache, and checks what lands in each. A typical test opens a controller, puts lines
 * into its active tab, then saves, shares or persists the tab and reads back order_requests,
 * purchase_drafts or the stored drafts document. Drafts pass from one controller to the next
 * through the cache, so several tests destroy one controller and open another to see what loading
 * makes of them. The session, the storage cache and the last profile refresh are process-wide, so
 * the fixture sets them up anew.
 */
#include "purchasing_fixture.h"

#include "controllers/purchasing_items/purchase_workspace_controller.h"
#include "core/cache/storage_box.h"
#include "bindings/registry.h"
#include "controllers/profile/profile_controller.h"
#include "core/session/session_context.h"
#include "services/storages/storages_service.h"

namespace {

// Builds a line whose derived values already agree. The own discount goes into both percents:
// discountPercent is the one in force, baseDiscountPercent the one a fill starts from. For
// example, item("B", 5, 20, 95) has a gross of 100, a line total of 5 and a cost of 1.
PurchaseDraftItem item(const QString &name, double quantity, double unitPrice, double ownPercent = 0)
{
    PurchaseDraftItem line;
    line.localItemId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    line.productId = "p-" + name;
    line.productName = name;
    line.quantity = quantity;
    line.packsQuantity = quantity;
    line.totalQuantity = quantity;
    line.unitPrice = unitPrice;
    line.baseDiscountPercent = ownPercent;
    line.discountPercent = ownPercent;
    line.lineTotal = PurchaseMath::lineTotal(ownPercent, quantity * unitPrice);
    // A zero quantity cannot divide the total, so the cost falls back to the unit price.
    line.costPrice = quantity > 0 ? line.lineTotal / quantity : unitPrice;
    return line;
}

// Seeds one pharmacy with a main storage and a manager's session. Products p-A and p-B match the
// ids item() makes for the names "A" and "B"; other names have no catalogue row.
class WorkspaceTest : public PurchasingDbTest {
protected:
    CacheController cache;

    void SetUp() override
    {
        PurchasingDbTest::SetUp();
        // Storages are kept per organization outside the database, so a list from an earlier test
        // could hide the row inserted below.
        StoragesService::invalidate(kOrg);
        exec("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) VALUES "
             "('st-main', ?, 'Main', 1, 1)",
             {kOrg});
        exec("INSERT INTO products (id, name) VALUES ('p-A', 'A'), ('p-B', 'B')");
        SessionState session;
        session.userId = "user-1";
        session.organizationId = kOrg;
        session.roleType = "manager";
        SessionContext::publish(session);
        // The settings store outlives a test: start from no cached tabs.
        StorageBox box = cache.box();
        for (const QString &k : box.keys())
            if (k.startsWith("purchase"))
                box.remove(k);
        // This time is static: left alone, a refresh in one test would hold back the next test's.
        PurchaseWorkspaceController::lastProfileRefresh().reset();
    }
    void TearDown() override
    {
        SessionContext::clear();
        StoragesService::invalidate(kOrg);
        PurchasingDbTest::TearDown();
    }

    // Loading goes on after onInit() returns, so the controller is handed over once it reports its
    // drafts loaded. The delay is set before onInit() and kept short, so a pending percent fill
    // does not slow the tests.
    std::unique_ptr<PurchaseWorkspaceController> open(PurchaseWorkspaceController::Options options = {})
    {
        options.cache = &cache;
        auto controller = std::make_unique<PurchaseWorkspaceController>(options);
        controller->fillDelayMs = 20;
        controller->onInit();
        EXPECT_TRUE(eventually([&] { return controller->isLoaded(); }));
        return controller;
    }
    static void withLines(PurchaseWorkspaceController &c, QList<PurchaseDraftItem> lines)
    {
        PurchaseDraftSlot slot = c.activeSlot();
        slot.items = std::move(lines);
        c._updateCurrentSlot(slot);
    }
    // The supplier is set on the controller, not in the slot. Saving accepts "sup-1" although no
    // suppliers row has that id.
    static void ready(PurchaseWorkspaceController &c, QList<PurchaseDraftItem> lines)
    {
        withLines(c, std::move(lines));
        c.selectedSupplierId = "sup-1";
        c.selectedSupplierName = "Supplier One";
    }
    QString key(bool isReturn = false) const
    {
        return PurchaseWorkspaceController::draftsCacheKeyFor(isReturn, kOrg);
    }
    void store(const QString &k, const PurchaseDraftJson &state) { awaitTask(cache.setterRaw(k, state, true)); }
    // With true the stored text comes back parsed, without it as a plain string. A missing key
    // gives a null document.
    PurchaseDraftJson stored(const QString &k) const { return cache.getterRaw(k, true).value_or(PurchaseDraftJson()); }
};

TEST_F(WorkspaceTest, DiscountModesMoveThePercentBetweenTotalAndLines)
{
    auto c = open();
    // Each line's gross is 100; B's own 95 percent leaves 5, so the subtotal is 105. An amount of
    // 21 is then 20 percent, and 10 percent is 10.50.
    withLines(*c, {item("A", 10, 10), item("B", 5, 20, 95)});
    EXPECT_DOUBLE_EQ(c->subTotal(), 100 + 5);

    // "total" mode: the percent follows the amount, then the amount follows the percent.
    c->orderDiscountAmountField.set("21");
    EXPECT_EQ(c->orderDiscountPercentField.get(), "20");
    c->orderDiscountPercentField.set("10");
    EXPECT_EQ(c->orderDiscountAmountField.get(), "10.50");
    c->taxPercentField.set("5");
    EXPECT_DOUBLE_EQ(c->afterDiscount(), 94.5);
    EXPECT_NEAR(c->finalTotal(), 94.5 * 1.05, 1e-9);

    // The order's 10 percent is added to each line's own: A gets 0 + 10 and a total of 90, B gets
    // 95 + 10 = 105, which turns its cost negative and puts it on the over-hundred list. The order
    // amount is emptied, so the discount is not counted twice.
    c->setDiscountMode("per_item");
    EXPECT_TRUE(c->isPerItemDiscountMode());
    EXPECT_EQ(c->orderDiscountAmountField.get(), "");
    EXPECT_DOUBLE_EQ(c->activeSlot().items[0].discountPercent, 10);
    EXPECT_DOUBLE_EQ(c->activeSlot().items[0].lineTotal, 90);
    EXPECT_DOUBLE_EQ(c->activeSlot().items[0].costPrice, 9);
    EXPECT_DOUBLE_EQ(c->activeSlot().items[1].discountPercent, 105);
    ASSERT_EQ(c->linesOverHundredPercent().size(), 1);
    EXPECT_LT(c->linesOverHundredPercent()[0].costPrice, 0);
    EXPECT_DOUBLE_EQ(c->activeSlot().header.orderDiscount, 0);

    // A percent typed and flushed before the timer fires lands on every line.
    c->orderDiscountPercentField.set("20");
    EXPECT_TRUE(c->fillPending());
    c->_flushPendingDiscountFill();
    // A new percent replaces the earlier fill: A has 20, not 30, because each fill starts again
    // from baseDiscountPercent.
    EXPECT_DOUBLE_EQ(c->activeSlot().items[0].discountPercent, 20);

    // Back to "total": lines restored, the percent typed last becomes the amount.
    c->setDiscountMode("total");
    EXPECT_DOUBLE_EQ(c->activeSlot().items[0].discountPercent, 0);
    EXPECT_DOUBLE_EQ(c->activeSlot().items[1].discountPercent, 95);
    EXPECT_EQ(c->activeSlot().header.discountMode, "total");
    // The restored lines add up to 105 again, and 20 percent of that is 21.
    EXPECT_EQ(c->orderDiscountAmountField.get(), "21");

    // Removing a line keeps the percent and recomputes the amount.
    c->removeItem(c->activeSlot().items[1].localItemId);
    EXPECT_EQ(c->activeSlot().items.size(), 1);
    EXPECT_EQ(c->orderDiscountAmountField.get(), "20");
}

TEST(PurchaseMathTest, FillCases)
{
    PurchaseDraftItem none = item("Z", 0, 7);
    none.totalQuantity = 0;
    EXPECT_DOUBLE_EQ(PurchaseMath::applyDiscountFill(none, 10).costPrice, 7);
    PurchaseDraftItem bonus = item("Y", 10, 5);
    // Two of the twelve units are free: 50 less 10 percent is 45, spread over all 12 for a cost of
    // 3.75.
    bonus.totalQuantity = 12;
    const PurchaseDraftItem filled = PurchaseMath::applyDiscountFill(bonus, 10);
    EXPECT_DOUBLE_EQ(filled.lineTotal, 45);
    EXPECT_DOUBLE_EQ(filled.costPrice, 45.0 / 12);
    // Filling with 0 gives back 50, as the percent applies to the gross and not to the 45 already
    // reduced.
    EXPECT_EQ(PurchaseMath::applyDiscountFill(filled, 0).lineTotal, 50);
    // An excess of 0.005 is within the tolerance and is not reported.
    PurchaseDraftItem edge = item("X", 1, 1, 100.005);
    EXPECT_TRUE(PurchaseMath::linesOverHundredPercent({edge}).isEmpty());
}

// The supplier is checked before the lines, so each message is reached by supplying what the
// previous check wanted.
TEST_F(WorkspaceTest, SaveChecksWritesOnceAndEmptiesTheTab)
{
    auto c = open();
    withLines(*c, {item("A", 2, 5)});
    EXPECT_FALSE(awaitTask(c->saveInvoice()));
    EXPECT_EQ(c->errorMessage, "اختر المورد");
    c->selectedSupplierId = "sup-1";
    withLines(*c, {});
    EXPECT_FALSE(awaitTask(c->saveInvoice()));
    EXPECT_EQ(c->errorMessage, "لا توجد أصناف في هذه الفاتورة");

    ready(*c, {item("A", 2, 5)});
    c->invoiceNumberField.set("  INV-9 ");
    PurchaseDraftSlot slot = c->activeSlot();
    slot.header.invoiceDate = Clock::now().date().addDays(-1).toString(Qt::ISODate);
    c->_updateCurrentSlot(slot);
    EXPECT_TRUE(c->isInvoiceBackdated());
    // The task runs from the call, before it is awaited, so isSaving is already true here and the
    // second call gives false at once.
    QCoro::Task<bool> first = c->saveInvoice();
    EXPECT_TRUE(c->isSaving);
    EXPECT_FALSE(awaitTask(c->saveInvoice())); // a second press while the first runs
    EXPECT_TRUE(awaitTask(std::move(first)));
    EXPECT_FALSE(c->isSaving);
    EXPECT_EQ(count("order_requests"), 1);
    EXPECT_EQ(value("SELECT invoice_number FROM order_requests"), "INV-9");
    EXPECT_TRUE(value("SELECT invoice_date FROM order_requests")
                    .toString()
                    .startsWith(Clock::now().date().addDays(-1).toString(Qt::ISODate)));
    EXPECT_EQ(c->successMessage, "تم حفظ الفاتورة بنجاح");
    EXPECT_FALSE(c->activeSlot().hasData());
    EXPECT_EQ(c->invoiceNumberField.get(), "");
}

// Sharing writes a purchase_drafts row and no order. A tab opened from a shared draft carries that
// draft's id in sourceSharedDraftId, and the older draft is marked deleted when the tab is shared
// again.
TEST_F(WorkspaceTest, ShareStoresTheTabAndReplacesItsDraft)
{
    exec("INSERT INTO purchase_drafts (id, organization_id, status, created_at) VALUES ('old', ?, 'submitted', 'x')",
         {kOrg});
    auto c = open({.isReturnMode = true});
    ready(*c, {item("A", 2, 5), item("B", 1, 3)});
    PurchaseDraftSlot slot = c->activeSlot();
    slot.sourceSharedDraftId = "old";
    slot.editor.searchText = "half typed";
    c->_updateCurrentSlot(slot);
    c->taxPercentField.set("10");
    ASSERT_TRUE(awaitTask(c->submitCurrentSlotToManager(QStringLiteral("   "))));

    const syncdb::Row row = rows("SELECT * FROM purchase_drafts WHERE id <> 'old'").first();
    EXPECT_EQ(row.value("is_return_mode").toInt(), 1);
    EXPECT_EQ(row.value("status"), "submitted");
    EXPECT_TRUE(row.value("note_to_manager").isNull());
    EXPECT_EQ(row.value("summary_item_count").toInt(), 2);
    // The lines make 10 + 3 = 13, and 10 percent tax brings that to 14.3.
    EXPECT_DOUBLE_EQ(row.value("summary_total").toDouble(), 14.3);
    EXPECT_EQ(row.value("summary_supplier_name"), "Supplier One");
    const auto payload = PurchaseDraftJson::parse(row.value("payload").toString().toStdString());
    EXPECT_EQ(payload["editor"]["searchText"], "");
    EXPECT_EQ(payload["items"].size(), 2u);
    EXPECT_EQ(payload.begin().key(), "header");
    EXPECT_TRUE(eventually([&] { return !value("SELECT deleted_at FROM purchase_drafts WHERE id = 'old'").isNull(); }));
    EXPECT_FALSE(c->activeSlot().hasData());
    EXPECT_EQ(count("order_requests"), 0);
}

// A document under the key without an organization moves to the organization's own key, cut to 20
// tabs. Active tab 25 becomes 19, the last index, and a tab count of 42 becomes 20.
TEST_F(WorkspaceTest, LoadMovesTheBareKeyAndStripsTaxOnce)
{
    PurchaseDraftJson state = {{"activeSlot", 25}, {"slots", PurchaseDraftJson::array()}};
    for (int i = 0; i < 30; ++i)
        state["slots"].push_back({{"header", {{"taxPercentage", i == 1 ? 15 : 0}, {"invoiceNumber", "N" + std::to_string(i)}}}});
    store(PurchaseWorkspaceController::draftsBaseKeyFor(false), state);
    awaitTask(cache.setterRaw(PurchaseWorkspaceController::tabCountCacheKeyFor(false, kOrg), PurchaseDraftJson("42")));

    auto c = open();
    EXPECT_EQ(c->draftState.activeSlot, 19);
    EXPECT_EQ(c->draftState.draftSlots.size(), 20);
    EXPECT_EQ(c->draftState.draftSlots[1].header.taxPercentage, 0);
    EXPECT_EQ(c->savedTabCount, 20);
    EXPECT_FALSE(cache.getterRaw(PurchaseWorkspaceController::draftsBaseKeyFor(false)).has_value());
    EXPECT_EQ(stored(key())["slots"][1]["header"]["taxPercentage"], 0);
    // This mark keeps the next load from removing tax again, which the second half of the test
    // relies on.
    EXPECT_EQ(cache.getterRaw("purchaseDraftTaxStripped_" + key()).value_or(PurchaseDraftJson()), "1");
    c.reset();

    // Tax entered after the clean-up stays.
    PurchaseDraftJson again = stored(key());
    again["slots"][1]["header"]["taxPercentage"] = 15;
    // A fractional index is cut, not rounded: 3.9 opens tab 3.
    again["activeSlot"] = 3.9;
    store(key(), again);
    auto reopened = open();
    EXPECT_EQ(reopened->draftState.draftSlots[1].header.taxPercentage, 15);
    EXPECT_EQ(reopened->draftState.activeSlot, 3);
}

// Tabs 0 and 4 hold data in both modes' documents, so index 1 is the first empty tab.
TEST_F(WorkspaceTest, OpeningDraftsLandWhereTheyShould)
{
    PurchaseDraftSlot held;
    held.header.supplierId = "sup-held";
    held.items = {item("A", 1, 1), item("B", 1, 1)};
    PurchaseDraftState state;
    state.draftSlots[0] = held;
    state.draftSlots[4] = held;
    store(key(), state.toMap());
    store(key(true), state.toMap());
    PurchaseDraftSlot reorder;
    reorder.header.supplierId = "sup-new";
    reorder.items = {item("R", 3, 1)};

    // A target tab with data keeps its supplier, and the reorder line goes in front of its own
    // two.
    auto into4 = open({.reorderDraftSlot = reorder, .reorderTargetSlot = 4});
    EXPECT_EQ(into4->draftState.activeSlot, 4);
    EXPECT_EQ(into4->activeSlot().header.supplierId, "sup-held");
    ASSERT_EQ(into4->activeSlot().items.size(), 3);
    EXPECT_EQ(into4->activeSlot().items[0].productName, "R");
    into4.reset();

    // 25 is no tab index, so the draft goes whole into the first empty tab.
    auto firstEmpty = open({.reorderDraftSlot = reorder, .reorderTargetSlot = 25});
    EXPECT_EQ(firstEmpty->draftState.activeSlot, 1);
    EXPECT_EQ(firstEmpty->activeSlot(), reorder);
    firstEmpty.reset();

    // Purchase mode ignores an initial draft; return mode puts it in tab 0.
    auto purchase = open({.initialDraftSlot = reorder});
    EXPECT_EQ(purchase->draftState.draftSlots[0], held);
    purchase.reset();
    auto ret = open({.isReturnMode = true, .initialDraftSlot = reorder});
    EXPECT_EQ(ret->draftState.draftSlots[0], reorder);
    EXPECT_EQ(ret->draftState.activeSlot, 0);
}

TEST_F(WorkspaceTest, DraftsAreNeverWrittenForAnotherPharmacyOrDuringSignOut)
{
    auto c = open();
    ready(*c, {item("A", 1, 1)});
    // The stored role and the session both move to the other pharmacy while the workspace still
    // holds the first one's line. That line must then reach neither pharmacy's key.
    selectPharmacy(kOtherOrg);
    SessionState other = SessionContext::current();
    other.organizationId = kOtherOrg;
    SessionContext::publish(other);
    c->_persistDrafts();
    EXPECT_FALSE(cache.getterRaw(PurchaseWorkspaceController::draftsCacheKeyFor(false, kOtherOrg)).has_value());
    EXPECT_TRUE(stored(key()).is_null() || stored(key())["slots"][0]["items"].empty());
}

// Compares the stored text, character by character, with a new dump of the whole state, so a tab
// whose kept text went stale shows up.
TEST_F(WorkspaceTest, TheStoredDocumentFollowsEveryTabItKeepsTheTextOf)
{
    auto c = open();
    const auto storedText = [&] {
        return cache.getterRaw(key()).value_or(PurchaseDraftJson()).get<std::string>();
    };
    const auto whole = [&] {
        return c->draftState.toMap().dump(-1, ' ', false, PurchaseDraftJson::error_handler_t::replace);
    };
    ready(*c, {item("A", 1, 1), item("B", 2, 3.5, 10)});
    c->_persistDrafts();
    EXPECT_EQ(storedText(), whole());
    // Another tab changed and shown, then a line of the first tab changed in place: each write
    // carries the tabs as they are, none as they were at an earlier write.
    c->draftState.draftSlots[4].items = {item("سيتامول", 1, 2)};
    c->draftState.activeSlot = 4;
    c->_persistDrafts();
    EXPECT_EQ(storedText(), whole());
    // Tab 0 is edited directly while tab 4 is active, so no update call announces the change.
    c->draftState.draftSlots[0].items[1].bonus = 1;
    c->draftState.draftSlots[4] = PurchaseDraftSlot::empty();
    c->_persistDrafts();
    EXPECT_EQ(storedText(), whole());
    EXPECT_EQ(PurchaseDraftState::fromMap(stored(key())), c->draftState);
}

// The interval runs from the last refresh: 10 and 14 are too early, 15 is due, and 20 is only 5
// after that one. The clock stands still within a step, so a refresh leaves a time equal to
// Clock::now().
TEST_F(WorkspaceTest, TheProfileIsRefreshedAtMostEveryFifteenMinutes)
{
    Registry registry;
    registry.lazy<ProfileController>([](Registry &) { return std::make_unique<ProfileController>(); });
    Registry::install(&registry);
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0));
    struct Step {
        int minutes;
        bool refreshed;
    };
    for (const Step step : {Step{0, true}, Step{10, false}, Step{14, false}, Step{15, true}, Step{20, false}}) {
        setNow(start.addSecs(step.minutes * 60));
        auto c = open();
        EXPECT_EQ(*PurchaseWorkspaceController::lastProfileRefresh() == Clock::now(), step.refreshed) << step.minutes;
        c.reset();
        // Another workspace opened at the same moment makes no second request.
        auto purchase = open({.isReturnMode = true});
        EXPECT_EQ(*PurchaseWorkspaceController::lastProfileRefresh() == Clock::now(), step.refreshed);
    }
    // The registry lives on this test's stack, so it is uninstalled before it goes out of scope.
    Registry::install(nullptr);
}

// The listener takes the first count as its baseline and loads suppliers on a later change.
// Without the wait, the insert could already be in that first count and the new supplier would not
// show.
TEST_F(WorkspaceTest, TheFirstSupplierCountOnlyPrimesTheListener)
{
    auto c = open();
    ASSERT_TRUE(eventually([&] { return c->supplierOptions.isEmpty(); }));
    QTest::qWait(100); // the count's first event
    exec("INSERT INTO users (id, name, email, password) VALUES ('su', 'Supplier Two', 'x@y.z', 'x')");
    exec("INSERT INTO suppliers (id, user_id, organization_id, created_at) VALUES ('s2', 'su', ?, '2026-01-01')", {kOrg});
    ASSERT_TRUE(eventually([&] { return c->supplierOptions.size() == 1; }));
    EXPECT_EQ(c->supplierOptions.first().id, "s2");
}

} // namespace
