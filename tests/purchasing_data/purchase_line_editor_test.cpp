/*
 * Drives the purchase workspace controller as its screen would: choose a product, set the field
 * values, add the line, then inspect the active tab and the draft stored in the cache. The fixture
 * publishes a session, replaces the product search with a counting fake and shortens the delays,
 * so debounced searches and saves can be watched within milliseconds. Controllers opened in one
 * test share the same cache, so stored drafts are cleared wherever a case must start from an empty
 * tab.
 */
#include "purchasing_fixture.h"

#include "controllers/purchasing_items/purchase_workspace_controller.h"
#include "core/cache/storage_box.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "services/storages/storages_service.h"

#include "support/eventually.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTimer>

namespace {

// The id doubles as the name. The preset cost keeps the choice from going to the database, where
// these products do not exist; tests that need another cost set the field after choosing.
PurchaseSearchProductModel productModel(const QString &id, int strips = 0, int pills = 0)
{
    PurchaseSearchProductModel p;
    p.productId = id;
    p.productName = id;
    p.productStripsCount = strips;
    p.productPillsCount = pills;
    p.latestOrderRequestCostPrice = 1; // no reload by id
    return p;
}

// Switches the active language for one scope. The previous language is read before the new one is
// set and comes back in the destructor, even when a failed ASSERT leaves the test early.
struct Language {
    explicit Language(AppLanguage l) : before(activeLanguage()) { activeLanguageObs().set(l); }
    ~Language() { activeLanguageObs().set(before); }
    AppLanguage before;
};

// The counter and the terms are filled by the fake search and run on across all controllers opened
// in a test, so a test that opens a second one resets what it compares.
class LineEditorTest : public PurchasingDbTest {
protected:
    CacheController cache;
    int searches = 0;
    QStringList searchedTerms;

    void SetUp() override
    {
        PurchasingDbTest::SetUp();
        StoragesService::invalidate(kOrg);
        SessionState session;
        session.userId = "user-1";
        session.organizationId = kOrg;
        session.roleType = "manager";
        // The session has to be in place before a controller opens, since the drafts are stored
        // under a key that includes its organization.
        SessionContext::publish(session);
        clearStored();
        PurchaseWorkspaceController::lastProfileRefresh() = Clock::now();
    }
    // The prefix covers both the purchase and the return drafts, with or without an organization
    // in the key.
    void clearStored()
    {
        StorageBox box = cache.box();
        for (const QString &k : box.keys())
            if (k.startsWith("purchase"))
                box.remove(k);
    }
    void TearDown() override
    {
        SessionContext::clear();
        PurchasingDbTest::TearDown();
    }

    // Builds a loaded controller whose searches answer with one product named after the term,
    // after the given delay. The delays are set before onInit so that they already hold for the
    // first actions.
    std::unique_ptr<PurchaseWorkspaceController> open(int answerDelayMs = 0)
    {
        PurchaseWorkspaceController::Options options;
        options.cache = &cache;
        // The term is taken by value, so it stays alive in the coroutine during the wait. The
        // captures are reached through the lambda object, which therefore has to outlive the
        // answer.
        options.searchProducts = [this, answerDelayMs](QString, QString term) -> QCoro::Task<QList<PurchaseSearchProductModel>> {
            ++searches;
            searchedTerms << term;
            if (answerDelayMs > 0) {
                QTimer wait;
                wait.setSingleShot(true);
                wait.start(answerDelayMs);
                co_await wait;
            }
            co_return QList<PurchaseSearchProductModel>{productModel("found-" + term)};
        };
        auto c = std::make_unique<PurchaseWorkspaceController>(options);
        c->searchDelayMs = 20;
        c->draftSaveDelayMs = 140;
        c->onInit();
        // EXPECT is used because ASSERT cannot return from a function that has a result. A
        // controller that fails to load is still returned, with the failure recorded.
        EXPECT_TRUE(eventually([&] { return c->isLoaded(); }));
        return c;
    }
    static void choose(PurchaseWorkspaceController &c, const PurchaseSearchProductModel &p)
    {
        awaitTask(c.selectProduct(p));
    }
};

// One row of typed fields and the expected figures. The letters k, s, l, b, u and d go to packs,
// strips, pills, bonus, cost price and discount percent. The priced quantity leaves out the bonus
// and the total includes it.
struct LineCase {
    const char *name;
    int strips, pills;
    QString k, s, l, b, u, d, expiry, reorder;
    bool ok;
    double priced, total, lineTotal, cost;
    QString discountAmount;
    std::optional<int> reorderLimit;
};

TEST_F(LineEditorTest, LineFiguresAndTheirStoredForm)
{
    // In the first case 5 of 10 strips and 15 of 30 pills are half a pack each, so 2 + 0.5 + 0.5 =
    // 3. In the second, 2 * 10 = 20 less 10 % gives a discount of 2 and a line total of 18, and
    // spreading that over 3 packs with the bonus gives a cost of 6. A typed zero for strips is
    // accepted on a product without strips, and a reorder limit of 7.5 is dropped without refusing
    // the line.
    const QList<LineCase> cases = {
        {"boxes strips and pills", 10, 30, "2", "5", "15", "", "1", "", "", "", true, 3, 3, 3, 1, "", std::nullopt},
        {"bonus and discount", 0, 0, "2", "", "", "1", "10", "10", "", "", true, 2, 3, 18, 6, "2", std::nullopt},
        {"strips zero on a product without strips", 0, 0, "1", "0", "", "", "4", "", "31/12/2030", "5", true, 1, 1, 4, 4, "", 5},
        {"fractional reorder limit", 0, 0, "1", "", "", "", "4", "", "", "7.5", true, 1, 1, 4, 4, "", std::nullopt},
    };
    for (const LineCase &lc : cases) {
        SCOPED_TRACE(lc.name);
        // Without this the new controller would restore the line that the previous case stored.
        clearStored();
        auto c = open();
        choose(*c, productModel("P", lc.strips, lc.pills));
        c->packsField.set(lc.k);
        c->stripsField.set(lc.s);
        c->pillsField.set(lc.l);
        c->bonusField.set(lc.b);
        c->costPriceField.set(lc.u);
        c->discountPercentField.set(lc.d);
        c->expireDateField.set(lc.expiry);
        c->reorderLimitField.set(lc.reorder);
        EXPECT_NEAR(c->itemPricedQuantity(), lc.priced, 1e-9);
        EXPECT_EQ(c->discountAmountField.get(), lc.discountAmount);
        ASSERT_EQ(c->addOrUpdateCurrentItem(), lc.ok) << c->errorMessage.toStdString();
        const PurchaseDraftItem line = c->activeSlot().items.first();
        EXPECT_NEAR(line.quantity, lc.priced, 1e-9);
        EXPECT_NEAR(line.totalQuantity, lc.total, 1e-9);
        EXPECT_NEAR(line.lineTotal, lc.lineTotal, 1e-9);
        EXPECT_NEAR(line.costPrice, lc.cost, 1e-9);
        EXPECT_EQ(line.reorderLimit, lc.reorderLimit);
        // Only one case types an expiry, so the expected ISO date can be fixed here.
        EXPECT_EQ(line.expireDate, lc.expiry.isEmpty() ? QString() : QStringLiteral("2030-12-31"));
        // The editor is empty again and the tab was written at once.
        EXPECT_FALSE(c->selectedProduct);
        EXPECT_TRUE(c->packsField.get().isEmpty());
        // Read straight from the cache with no waiting, so a line that went through the delayed
        // draft save would not be there yet.
        EXPECT_EQ(PurchaseDraftState::fromMap(*cache.getterRaw(c->draftsCacheKeyFor(false, kOrg), true))
                      .draftSlots.first()
                      .items.size(),
                  1);
    }
}

TEST_F(LineEditorTest, EachRefusalInTheThreeLanguages)
{
    // The texts must stand in the same order as the languages list below, since both are read with
    // one index.
    struct Refusal {
        const char *name;
        bool product;
        int strips, pills;
        QString k, s, l, b, u, expiry;
        QStringList texts; // Arabic, English, Turkish
    };
    // The upper year moves with the current date, so the expected texts are built at run time to
    // match the limit in the message.
    const int high = QDate::currentDate().year() + 20;
    const QList<Refusal> refusals = {
        {"no product", false, 0, 0, "1", "", "", "", "5", "",
         {"الصنف مطلوب", "Item required", "Öğe gerekli"}},
        {"no cost", true, 0, 0, "1", "", "", "", "0", "",
         {"تكلفة الفارق(المفقود)", "Missing Cost", "Eksik Maliyet"}},
        {"strips undefined", true, 0, 0, "1", "5", "", "", "5", "",
         {"لم يُحدَّد عدد الأشرطة في العلبة لهذا الصنف", "Strips per box is not defined for this item",
          "Bu ürün için kutudaki şerit sayısı tanımlanmamış"}},
        {"pills undefined", true, 0, 0, "1", "", "5", "", "5", "",
         {"لم يُحدَّد عدد الحبوب في العلبة لهذا الصنف", "Pills per box is not defined for this item",
          "Bu ürün için kutudaki tablet sayısı tanımlanmamış"}},
        {"bonus only", true, 0, 0, "0", "", "", "3", "5", "",
         {"أدخل الكمية", "Enter quantity", "Miktar girin"}},
        {"31 February", true, 0, 0, "1", "", "", "", "5", "31/02/2030",
         {"أدخل تاريخاً كاملاً — DD/MM/YYYY", "Enter a full date — DD/MM/YYYY", "Tam bir tarih girin — GG/AA/YYYY"}},
        {"1999", true, 0, 0, "1", "", "", "", "5", "01/01/1999",
         {QStringLiteral("تأكّد من السنة: تاريخ الانتهاء لازم يكون بين 2000 و%1").arg(high),
          QStringLiteral("Check the year: expiry must be between 2000 and %1").arg(high),
          QStringLiteral("Yılı kontrol edin: son kullanma tarihi 2000 ile %1 arasında olmalı").arg(high)}},
    };
    const QList<AppLanguage> languages = {AppLanguage::Arabic, AppLanguage::English, AppLanguage::Turkish};
    auto c = open();
    // One controller serves all cases, so every field is set again each time, including the empty
    // ones. Otherwise a value from the previous refusal could cause the next one.
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        if (r.product)
            choose(*c, productModel("P", r.strips, r.pills));
        else
            c->_resetEditor();
        c->packsField.set(r.k);
        c->stripsField.set(r.s);
        c->pillsField.set(r.l);
        c->bonusField.set(r.b);
        c->costPriceField.set(r.u);
        c->expireDateField.set(r.expiry);
        for (int i = 0; i < languages.size(); ++i) {
            // The same input is refused once per language, which works because a refusal leaves
            // the editor unchanged. The error text is made at the moment of the refusal, so the
            // language must be set before the call.
            Language language(languages.at(i));
            EXPECT_FALSE(c->addOrUpdateCurrentItem());
            EXPECT_EQ(c->errorMessage, r.texts.at(i));
        }
        EXPECT_TRUE(c->activeSlot().items.isEmpty());
        EXPECT_EQ(c->costPriceField.get(), r.u); // the fields keep what was typed
    }
}

TEST_F(LineEditorTest, PerItemModeAddsTheInvoicePercentAndEditingReplacesInPlace)
{
    auto c = open();
    choose(*c, productModel("first"));
    c->packsField.set("1");
    c->costPriceField.set("10");
    ASSERT_TRUE(c->addOrUpdateCurrentItem());
    c->orderDiscountPercentField.set("5");
    c->setDiscountMode("per_item");
    choose(*c, productModel("second"));
    c->packsField.set("2");
    c->costPriceField.set("10");
    c->discountPercentField.set("10");
    ASSERT_TRUE(c->addOrUpdateCurrentItem());
    const PurchaseDraftItem top = c->activeSlot().items.first();
    EXPECT_EQ(top.productId, "second"); // a new line goes to the front
    // The line's own 10 % and the invoice's 5 % are added, not compounded: 2 * 10 = 20 less 15 %
    // is 17. The base percent keeps the typed 10 apart.
    EXPECT_DOUBLE_EQ(top.discountPercent, 15);
    EXPECT_DOUBLE_EQ(top.baseDiscountPercent, 10);
    EXPECT_DOUBLE_EQ(top.lineTotal, 17);
    EXPECT_TRUE(c->orderDiscountAmountField.get().isEmpty());

    c->loadItemIntoEditor(top);
    // The editor must show the base 10, not the combined 15; otherwise saving the line again would
    // add the invoice percent twice.
    EXPECT_EQ(c->discountPercentField.get(), "10");
    EXPECT_EQ(c->costPriceField.get(), "10.00");
    EXPECT_TRUE(c->isEditingExistingItem());
    c->packsField.set("4");
    ASSERT_TRUE(c->addOrUpdateCurrentItem());
    ASSERT_EQ(c->activeSlot().items.size(), 2);
    // The kept id and the unchanged count of two show a replacement, not a removal followed by a
    // new line.
    EXPECT_EQ(c->activeSlot().items.first().localItemId, top.localItemId);
    EXPECT_DOUBLE_EQ(c->activeSlot().items.first().quantity, 4);
    EXPECT_FALSE(c->isEditingExistingItem());
}

TEST_F(LineEditorTest, TheOrderDiscountFollowsTheSubtotalFromWhicheverLeads)
{
    // The second line raises the subtotal from 100 to 200. With the percent leading, 10 % becomes
    // an amount of 20; with the amount leading, a fixed 10 becomes 5 %. The field that was typed
    // stays as it is and the other one follows.
    for (const bool percentLeads : {true, false}) {
        SCOPED_TRACE(percentLeads ? "percent" : "amount");
        clearStored();
        auto c = open();
        choose(*c, productModel("A"));
        c->packsField.set("1");
        c->costPriceField.set("100");
        ASSERT_TRUE(c->addOrUpdateCurrentItem());
        if (percentLeads)
            c->orderDiscountPercentField.set("10");
        else
            c->orderDiscountAmountField.set("10");
        choose(*c, productModel("B"));
        c->packsField.set("1");
        c->costPriceField.set("100");
        ASSERT_TRUE(c->addOrUpdateCurrentItem());
        if (percentLeads)
            EXPECT_EQ(c->orderDiscountAmountField.get(), "20");
        else
            EXPECT_EQ(c->orderDiscountPercentField.get(), "5");
    }
}

TEST_F(LineEditorTest, FiveKeystrokesWithinTheWaitWriteOnce)
{
    auto c = open();
    choose(*c, productModel("A"));
    // Lets events left over from choosing the product run before the spy starts counting.
    QCoreApplication::processEvents();
    QSignalSpy spy(c.get(), &PurchaseWorkspaceController::refresh);
    for (const QString &text : {"1", "12", "123", "1234", "12345"})
        c->costPriceField.set(text);
    const auto writes = [&] {
        int n = 0;
        // The first argument of the refresh signal tells which section changed; only those for the
        // tabs count as a write.
        for (const QList<QVariant> &args : spy)
            n += args.at(0).toUInt() == PurchaseSection::tabs;
        return n;
    };
    ASSERT_EVENTUALLY(writes() >= 1);
    // Waiting longer than the 140 ms save delay gives a second write the time to show up.
    QTest::qWait(200);
    EXPECT_EQ(writes(), 1);
    const PurchaseDraftState stored =
        PurchaseDraftState::fromMap(*cache.getterRaw(c->draftsCacheKeyFor(false, kOrg), true));
    EXPECT_DOUBLE_EQ(stored.draftSlots.first().editor.unitPrice, 12345);
    EXPECT_EQ(stored.draftSlots.first().editor.selectedProductId, "A");
}

TEST_F(LineEditorTest, TypingSearchesOnceForTheFullTextAndALateAnswerIsDropped)
{
    {
        auto c = open();
        for (const QString &text : {"p", "pa", "pan", "pana", "panad"})
            c->onSearchChanged(text);
        // The flag is up from the first keystroke, before the delayed search has even started.
        EXPECT_TRUE(c->isSearching);
        ASSERT_EVENTUALLY(!c->isSearching);
        EXPECT_EQ(searchedTerms, QStringList{"panad"});
        ASSERT_EQ(c->searchResults.size(), 1);
        c->onSearchChanged("");
        EXPECT_TRUE(c->searchResults.isEmpty());
        c->onSearchChanged("x", false);
        // Three times the 20 ms search delay, so a search wrongly scheduled by either call would
        // have been counted.
        QTest::qWait(60);
        EXPECT_EQ(searches, 1); // neither the empty text nor runSearch false searched
    }
    searches = 0;
    // The answer takes 150 ms, which leaves time to choose a product while the search is still
    // running. The 300 ms wait below outlasts it, so the late answer has arrived and been ignored
    // by the time of the checks.
    auto c = open(150);
    c->onSearchChanged("pan");
    ASSERT_EVENTUALLY(searches == 1);
    choose(*c, productModel("chosen"));
    QTest::qWait(300);
    EXPECT_TRUE(c->searchResults.isEmpty());
    EXPECT_FALSE(c->isSearching);
    EXPECT_EQ(c->selectedProduct->productId, "chosen");
}

TEST_F(LineEditorTest, ChoosingAProductFillsTheEditorFromTheDatabase)
{
    product("P1");
    exec("INSERT INTO organization_products (id, organization_id, product_id, cost_price, sell_price, reorder_limit, "
         "expire_date) VALUES ('op-1', ?, 'P1', '0', '20', 4, '2031-05-01')",
         {kOrg});
    // The organization record has a cost of 0, so the 12.50 expected in the editor can only come
    // from this earlier invoice line.
    exec("INSERT INTO order_request_items (id, organization_id, organization_product_id, product_id, cost_price, "
         "created_at) VALUES ('ori-1', ?, 'op-1', 'P1', '12.5', '2025-01-01T10:00:00')",
         {kOrg});
    auto c = open();
    PurchaseSearchProductModel p;
    p.productId = "P1";
    p.productName = "Panadol";
    p.organizationProductId = "op-1";
    p.organizationCostPrice = 0;
    p.organizationSellPrice = 20;
    p.organizationReorderLimit = 4;
    p.organizationExpireDate = "2031-05-01";
    choose(*c, p); // no latest cost known: reloaded by id
    EXPECT_EQ(c->costPriceField.get(), "12.50");
    EXPECT_EQ(c->sellPriceField.get(), "20.00");
    EXPECT_EQ(c->reorderLimitField.get(), "4");
    EXPECT_EQ(c->expireDateField.get(), "01/05/2031");

    // Typing another text drops the product but keeps the text; its own name changes nothing.
    c->onSearchChanged("Panadol");
    EXPECT_TRUE(c->selectedProduct);
    c->onSearchChanged("Panado");
    // One letter less no longer matches the chosen name, so the values filled in from the product
    // are cleared along with it.
    EXPECT_FALSE(c->selectedProduct);
    EXPECT_EQ(c->searchField.get(), "Panado");
    EXPECT_TRUE(c->costPriceField.get().isEmpty());

    // A scanned code of a product that has a line in the tab chooses nothing.
    choose(*c, p);
    c->packsField.set("1");
    ASSERT_TRUE(c->addOrUpdateCurrentItem());
    // The error text depends on the active language, so it is fixed before the scan.
    Language english(AppLanguage::English);
    EXPECT_FALSE(awaitTask(c->selectScannedCode("P1-code")));
    EXPECT_EQ(c->errorMessage, "Product already added");
    EXPECT_FALSE(c->selectedProduct);
}

TEST_F(LineEditorTest, RestoringAndStorages)
{
    // A tab restored with a line id but no product forgets the id; a storage the pharmacy no
    // longer has gives way to the main storage.
    PurchaseDraftState state = PurchaseDraftState::empty();
    state.draftSlots[0].editor.editingLocalItemId = "line-1";
    state.draftSlots[0].header.defaultStorageId = "gone";
    state.draftSlots[0].header.supplierId = "sup";
    // The draft is stored under the key the controller will look for, and before it opens, because
    // restoring happens while it loads.
    awaitTask(cache.setterRaw(PurchaseWorkspaceController::draftsCacheKeyFor(false, kOrg), state.toMap(), true));
    auto c = open();
    EXPECT_FALSE(c->activeSlot().editor.editingLocalItemId);
    OrganizationStorageModel side;
    side.id = "side";
    side.name = "Side";
    OrganizationStorageModel main;
    main.id = "main";
    main.name = "Main";
    main.isMain = true;
    c->setStorages({});
    EXPECT_EQ(c->selectedStorageId, "gone"); // an empty list changes nothing
    c->setStorages({side, main});
    // The side storage comes first in the list, so this shows that the main flag decides and not
    // the position.
    EXPECT_EQ(c->selectedStorageId, "main");
    EXPECT_EQ(c->selectedStorageName, "Main");
    c->selectDefaultStorage("side");
    EXPECT_EQ(c->selectedStorageName, "Side");
    // Cancel empties the invoice; the chosen storage stays, in the tab's stored header too.
    c->invoiceNumberField.set("INV-7");
    c->onSearchChanged("Pan", false);
    c->clearActiveSlot();
    EXPECT_EQ(c->invoiceNumberField.get(), "");
    EXPECT_EQ(c->searchField.get(), "");
    EXPECT_EQ(c->selectedStorageId, "side");
    EXPECT_EQ(c->selectedStorageName, "Side");
    EXPECT_EQ(c->activeSlot().header.defaultStorageId, "side");
    // An id that is not in the list is replaced at the next setStorages. With no main storage to
    // fall back on, the selection becomes empty instead of taking the only storage there is.
    c->selectDefaultStorage("gone-too");
    c->setStorages({side});
    EXPECT_FALSE(c->selectedStorageId); // no main storage: none
    // The key texts are pinned because drafts already stored are found by them; changing one would
    // leave those drafts behind. Without an organization the key has no suffix.
    EXPECT_EQ(PurchaseWorkspaceController::draftsCacheKeyFor(true, kOrg), "purchaseReturnDrafts_org-1");
    EXPECT_EQ(PurchaseWorkspaceController::draftsCacheKeyFor(false, std::nullopt), "purchaseDrafts");
}

} // namespace
