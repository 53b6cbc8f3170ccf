/*
 * Checks how chain transfer drafts survive storage: tabs are written as JSON text, come back
 * filled up to 20 with the selected index held in range, and unreadable text is dropped. Raw
 * values are put straight into AppStorage to reach inputs that saving would not produce. A bool
 * selects the send or the request draft and the organization id is part of the key, so the two
 * modes do not touch each other. The last test works on tabs in memory, covering what counts as
 * data and how loaded tabs are matched to current branches and products.
 */
#include "services/chain_transfer/chain_transfer_draft_service.h"
#include "storages_fixture.h"

using namespace storages_test;

namespace {

class DraftTest : public DatabaseTest {
protected:
    // Set in the constructor because that runs before SetUp; these tests issue no SQL.
    DraftTest() { openDatabase = false; }
    void store(const QString &key, Json value) { AppStorage::box().write(key, std::move(value)); }
    // Wraps the text in a JSON string, the form saveDraft writes: the stored value is a string
    // holding JSON, not an object.
    void storeText(bool request, const std::string &text) { store(ChainTransferDraftService::_key(request, "org-1"), Json(text)); }
};

} // namespace

TEST_F(DraftTest, RoundTripKeepsKeyOrderAndModesApart)
{
    QList<ChainTransferTabData> tabs(2);
    tabs[0].toBranchId = "org-2";
    tabs[0].qtyInput = "3";
    ChainTransferCartLine line;
    line.organizationProductId = "op-1";
    line.productName = "Panadol";
    line.quantity = 1.5;
    line.unitCost = 2.25;
    tabs[0].cart << line;
    ChainTransferDraftService::saveDraft(false, "org-1", 1, tabs);
    // The key is spelled out here and not built with _key(), so a change of the stored name, which
    // would orphan existing drafts, fails the test.
    const Json stored = *AppStorage::box().read("chain_transfer_send_draft:org-1");
    const Json parsed = Json::parse(stored.get<std::string>());
    // Json keeps keys in insertion order, so iterating shows the order in which the draft was
    // written.
    EXPECT_EQ(parsed.begin().key(), "selectedTabIndex");
    std::vector<std::string> keys;
    for (auto it = parsed["tabs"][0].begin(); it != parsed["tabs"][0].end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"toBranchId", "qtyInput", "stripsInput", "pillsInput", "retailExpanded",
                                              "notes", "pickerProductId", "pickerProductName", "pickerCatalogId", "cart"}));
    // A missing productId is written as null and not left out, and whole numbers keep their ".0"
    // because the fields are doubles.
    EXPECT_EQ(parsed["tabs"][0]["cart"][0].dump(),
              R"({"organizationProductId":"op-1","productId":null,"productName":"Panadol","quantity":1.5,"packs":0.0,"strips":0.0,"pills":0.0,"unitCost":2.25})");

    const auto draft = ChainTransferDraftService::loadDraft(false, "org-1");
    ASSERT_TRUE(draft.has_value());
    // Two tabs were saved; loading fills the list up to 20, so callers can index tabs without
    // checking the draft's length.
    EXPECT_EQ(draft->tabs.size(), 20);
    EXPECT_EQ(draft->selectedTabIndex, 1);
    EXPECT_EQ(draft->tabs[0].cart[0].unitCost, std::optional<double>(2.25));
    EXPECT_FALSE(ChainTransferDraftService::loadDraft(true, "org-1").has_value());
    ChainTransferDraftService::saveDraft(false, "", 0, tabs);
    EXPECT_FALSE(AppStorage::box().hasData("chain_transfer_send_draft:"));
}

TEST_F(DraftTest, ReadingRules)
{
    storeText(false, R"({"selectedTabIndex":25,"tabs":[{},{},{"cart":[{"quantity":3}]}]})");
    auto draft = ChainTransferDraftService::loadDraft(false, "org-1");
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(draft->tabs.size(), 20);
    // 25 is past the end and is pulled back to 19, the last of 20 tabs.
    EXPECT_EQ(draft->selectedTabIndex, 19);
    const ChainTransferCartLine &line = draft->tabs[2].cart[0];
    // A cart line holding just a quantity still loads: the name falls back to "-" and the cost
    // stays unset, which is different from a cost of 0.
    EXPECT_EQ(line.productName, "-");
    EXPECT_FALSE(line.unitCost.has_value());
    EXPECT_DOUBLE_EQ(line.quantity, 3.0);

    storeText(false, R"({"selectedTabIndex":-4})");
    // A negative index becomes 0, and a draft without a tabs key is still accepted.
    EXPECT_EQ(ChainTransferDraftService::loadDraft(false, "org-1")->selectedTabIndex, 0);

    // Unreadable drafts are removed and read as none.
    for (const std::string text : {R"({"tabs":[1]})", R"({"selectedTabIndex":2.5})", R"([1,2])",
                                   R"({"tabs":[{"qtyInput":3}]})", R"({"tabs":[{"retailExpanded":1}]})",
                                   R"({"tabs":[{"cart":[{"quantity":"3"}]}]})", "not json"}) {
        // Types are strict: 2.5 as an index, 3 as text, 1 as a flag or "3" as a quantity each
        // discard the whole draft, not just that field.
        storeText(true, text);
        EXPECT_FALSE(ChainTransferDraftService::loadDraft(true, "org-1").has_value()) << text;
        EXPECT_FALSE(AppStorage::box().hasData("chain_transfer_request_draft:org-1")) << text;
    }
}

TEST_F(DraftTest, TabCountAndClearAll)
{
    const auto countKey = ChainTransferDraftService::_tabCountKey(false, "org-1");
    // A count may be stored as text or as a number and is held between 1 and 20: "7" gives 7, 0
    // gives 1 and 35 gives 20. Text that is no number gives no value.
    const std::vector<std::pair<Json, std::optional<int>>> cases{
        {Json("7"), 7}, {Json(0), 1}, {Json(35), 20}, {Json("abc"), std::nullopt}, {Json(5), 5}};
    for (const auto &[value, expected] : cases) {
        store(countKey, value);
        EXPECT_EQ(ChainTransferDraftService::loadTabCount(false, "org-1"), expected) << value.dump();
    }
    ChainTransferDraftService::saveTabCount(50, false, "org-1");
    // Saving limits the count too, so the stored 50 is already 20 before loadTabCount sees it.
    EXPECT_EQ(AppStorage::box().read(countKey)->get<int>(), 20);

    ChainTransferDraftService::saveDraft(false, "org-1", 0, QList<ChainTransferTabData>(1));
    ChainTransferDraftService::saveDraft(true, "org-1", 0, QList<ChainTransferTabData>(1));
    ChainTransferDraftService::clearAll(false, "");
    EXPECT_TRUE(AppStorage::box().hasData("chain_transfer_send_draft:org-1"));
    ChainTransferDraftService::clearAll(false, "org-1");
    EXPECT_FALSE(AppStorage::box().hasData("chain_transfer_send_draft:org-1"));
    // Clearing the send draft leaves the request draft of the same organization and the saved tab
    // count in place.
    EXPECT_TRUE(AppStorage::box().hasData("chain_transfer_request_draft:org-1"));
    EXPECT_TRUE(AppStorage::box().hasData(countKey));
}

TEST_F(DraftTest, HasDataClearAndRehydrate)
{
    ChainTransferTabData tab;
    tab.toBranchId = "org-2";
    tab.retailExpanded = true;
    tab.notes = "   ";
    // A chosen branch, an expanded retail section and notes made of blanks do not count as data; a
    // picked product does.
    EXPECT_FALSE(tab.hasData());
    tab.pickerProductId = "op-1";
    EXPECT_TRUE(tab.hasData());
    tab.clear();
    EXPECT_FALSE(tab.hasData());
    // clear() also empties the branch, which hasData() ignores and so could not reveal.
    EXPECT_TRUE(tab.toBranchId.isEmpty());

    QList<ChainTransferTabData> tabs(2);
    tabs[0].toBranchId = "gone";
    tabs[1].toBranchId = "org-3";
    tabs[1].pickerProductId = "op-2";
    ChainTransferCartLine a;
    a.organizationProductId = "op-1";
    ChainTransferCartLine b;
    b.organizationProductId = "op-2";
    b.unitCost = 4;
    tabs[0].cart << a << b;
    OrganizationProductModel p1;
    p1.id = "op-1";
    p1.avgCostPrice = 0;
    p1.costPrice = 2.5;
    OrganizationProductModel p2;
    p2.id = "op-2";
    p2.avgCostPrice = 9;
    // The unknown branch "gone" is replaced by org-2, the first in the list, while org-3 is kept.
    // op-1 has no cost and an average of 0, so it takes the cost price 2.5; op-2 keeps its own 4
    // despite an average of 9.
    _rehydrateTabs(tabs, {{"org-2", "Beta"}, {"org-3", "Gamma"}}, {p1, p2});
    EXPECT_EQ(tabs[0].toBranchId, "org-2");
    EXPECT_EQ(tabs[1].toBranchId, "org-3");
    EXPECT_EQ(tabs[0].cart[0].unitCost, std::optional<double>(2.5));
    EXPECT_EQ(tabs[0].cart[1].unitCost, std::optional<double>(4));
    ASSERT_TRUE(tabs[1].pickerProduct.has_value());
    // With no branches left there is nothing to fall back on, so the selection is emptied.
    _rehydrateTabs(tabs, {}, {});
    EXPECT_TRUE(tabs[0].toBranchId.isEmpty());
}
