/*
 * Pins down how unfinished invoice tabs are filled, measured, stored and read back. Tabs, tab
 * counts, quantities and cart rows are examined on their own first, because a stored draft is
 * built from the tabs' JSON form. The draft cases then send tabs through the draft service and
 * compare what returns with what went in. Cases that touch storage use a fixture that prepares
 * local settings beforehand and can place raw values beneath the service, so damaged documents can
 * be tried too. The active language is shared state, so cases that change it do so through a scope
 * that puts it back.
 */
#include "core/cache/app_storage.h"
#include "core/localization/app_language.h"
#include "models/pos/cart_row.h"
#include "models/pos/invoice_tab_data.h"
#include "models/pos/pos_invoice_math.h"
#include "services/pos/pos_draft_service.h"
#include "support/local_settings_setup.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>

using Json = nlohmann::ordered_json;

namespace {

// Holds a language for one scope. The old language is read in the initializer list, before the
// body sets the new one; reading it later would save the new language, and the destructor would
// restore the wrong one.
struct LanguageSwitch {
    explicit LanguageSwitch(AppLanguage l) : before(activeLanguage()) { activeLanguageObs().set(l); }
    ~LanguageSwitch() { activeLanguageObs().set(before); }
    AppLanguage before;
};

class PosDraftTest : public TempHomeTest {
protected:
    void SetUp() override { prepareLocalSettings(home); }
    // Writes straight to the box, bypassing the service, so a case can plant values that the
    // service's own save calls would not produce.
    static void store(const QString &key, Json value) { AppStorage::box().write(key, std::move(value)); }
    // Json(text) wraps the text as one JSON string and does not parse it. That is why broken text
    // such as "{oops" can be stored here and only fails when the draft is loaded.
    static void storeText(bool refund, const std::string &text) { store(PosDraftService::_key(refund, "org-1"), Json(text)); }
    static bool stored(const QString &key) { return AppStorage::box().hasData(key); }
};

// Several cases depend on these exact values: the golden text spells them out, and others check
// the date, the box count and the single row. A field changed here has to be changed there as
// well.
InvoiceTabData sampleTab()
{
    InvoiceTabData tab;
    tab.selectedItem = "Panadol";
    tab.boxCount = "1";
    tab.stripCount = "5";
    tab.unitPrice = "12.5";
    tab.invoiceDate = "2026-03-05";
    tab.isExpired = true;
    tab.invoiceItems << CartRow{{"Item", "Panadol"}, {"__product_id__", "p-1"}};
    return tab;
}

} // namespace

// A tab has data once an item, a box, strip or pill count, or an invoice line is present. Price,
// discount, tax, date and flags do not count, so a tab holding only those is still treated as
// empty.
TEST(InvoiceTabDataTest, HasDataCountsItemCountsAndLinesOnly)
{
    struct Case {
        const char *what;
        std::function<void(InvoiceTabData &)> fill;
        bool expected;
    };
    const Case cases[] = {
        {"empty", [](InvoiceTabData &) {}, false},
        {"price only", [](InvoiceTabData &t) { t.unitPrice = "3"; }, false},
        {"discount, tax, date and flags", [](InvoiceTabData &t) { t.discount = "1"; t.tax = "5"; t.invoiceDate = "2026-01-01"; t.isExpired = true; }, false},
        {"item", [](InvoiceTabData &t) { t.selectedItem = "X"; }, true},
        {"boxes", [](InvoiceTabData &t) { t.boxCount = "1"; }, true},
        {"strips", [](InvoiceTabData &t) { t.stripCount = "1"; }, true},
        {"pills", [](InvoiceTabData &t) { t.pillCount = "1"; }, true},
        {"a line", [](InvoiceTabData &t) { t.invoiceItems << CartRow{}; }, true},
    };
    for (const Case &c : cases) {
        InvoiceTabData tab;
        c.fill(tab);
        EXPECT_EQ(tab.hasData(), c.expected) << c.what;
    }
}

TEST(InvoiceTabDataTest, CloneIsIndependentAndClearEmptiesEverything)
{
    InvoiceTabData source = sampleTab();
    InvoiceTabData copy = source.cloneContent();
    // Two levels of sharing are tried. If the copy shared its rows, the source cell would read
    // "Changed"; if it shared the list, removing the row would leave the source with size 0
    // instead of 1.
    copy.invoiceItems[0][0].value = "Changed";
    copy.invoiceItems.removeLast();
    EXPECT_EQ(source.invoiceItems.size(), 1);
    EXPECT_EQ(source.invoiceItems[0][0].value, "Panadol");
    EXPECT_EQ(copy.invoiceDate, "2026-03-05");
    // hasData() ignores the date and the flags, so a false result alone would not prove they were
    // reset. Both are therefore checked separately.
    source.clear();
    EXPECT_FALSE(source.hasData());
    EXPECT_TRUE(source.invoiceDate.isEmpty());
    EXPECT_FALSE(source.isExpired);
}

TEST(InvoiceTabDataTest, StoredFormMatchesTheGoldenText)
{
    // The comparison is on text, so key order counts as well as names and values; ordered_json
    // keeps keys in the order they were inserted. Unset text fields are written as "", while the
    // two product ids are written as null.
    EXPECT_EQ(sampleTab().toJson().dump(),
              R"({"selectedItem":"Panadol","currentQty":"","expireDate":"","publicPrice":"","costPrice":"","boxCount":"1",)"
              R"("stripCount":"5","pillCount":"","totalQty":"","unitPrice":"12.5","total":"","discount":"","discountPercent":"",)"
              R"("tax":"","invoiceDate":"2026-03-05","isNearExpiry":false,"isExpired":true,"isOutOfStock":false,)"
              R"("selectedProductId":null,"selectedProductGlobalId":null,)"
              R"("invoiceItems":[[{"label":"Item","value":"Panadol"},{"label":"__product_id__","value":"p-1"}]]})");
    // With a product selected, both ids come from it: its id goes under "selectedProductId" and
    // its productId under "selectedProductGlobalId". Only the second survives a read.
    InvoiceTabData withProduct;
    OrganizationProductModel product;
    product.id = "op-1";
    product.productId = "p-1";
    withProduct.selectedProduct = product;
    const Json json = withProduct.toJson();
    EXPECT_EQ(json["selectedProductId"], "op-1");
    EXPECT_EQ(json["selectedProductGlobalId"], "p-1");
    const InvoiceTabData back = InvoiceTabData::fromJson(json);
    EXPECT_FALSE(back.selectedProduct.has_value()); // "selectedProductId" is not read back
    EXPECT_EQ(back.selectedProductGlobalId, "p-1");
}

// The starting count is the saved one, or else 15 on desktop and 9 elsewhere. It is raised to
// reach the selected tab and the last tab with data, then kept within 1 to 20. With 3 saved and
// index 4 selected, the fifth tab must show, so the result is 5.
TEST(InvoiceTabCountTest, Resolve)
{
    QList<bool> none(20, false);
    QList<bool> tab18 = none;
    // Index 17 is the eighteenth tab, so data there lifts the desktop default of 15 to 18.
    tab18[17] = true;
    struct Case {
        int selected;
        bool desktop;
        QList<bool> data;
        std::optional<int> saved;
        int expected;
    };
    const Case cases[] = {
        {0, true, none, std::nullopt, 15},
        {0, false, none, std::nullopt, 9},
        {0, true, tab18, std::nullopt, 18},
        {4, true, none, 3, 5},
        {0, true, none, 3, 3},
        {19, false, none, std::nullopt, 20},
        {0, true, none, 40, 20},
        {0, true, none, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InvoiceTabCount::resolve(c.selected, c.desktop, c.data, c.saved), c.expected)
            << c.selected << " " << c.desktop << " " << c.saved.value_or(-1);
}

// Quantities are expressed in boxes: boxes + strips / stripsPerBox + pills / pillsPerBox, where a
// part whose divisor is 0 is left out. One box and 5 strips at 10 per box give 1 + 0.5 = "1.5".
// Pills are divided by the box, not the strip, so 2 pills at 3 per box give "0.667". The text has
// at most three decimals and drops trailing zeros; negative quantities keep their sign.
TEST(PosInvoiceMathTest, LineQuantityText)
{
    struct Case {
        double boxes, strips, pills, stripsPerBox, pillsPerBox;
        const char *expected;
    };
    const Case cases[] = {
        {1, 5, 0, 10, 0, "1.5"}, {0, 0, 2, 0, 3, "0.667"}, {0, 0, 1, 0, 30, "0.033"}, {2, 0, 0, 0, 0, "2"},
        {0, 4, 0, 0, 10, "0"},   // strips without a strips-per-box count add nothing
        {0, 0, 0, 0, 0, "0"},    {-1, 0, 0, 0, 0, "-1"}, {1, 1, 0, 4, 0, "1.25"}, {0, 0, 1, 0, 3, "0.333"},
        {0.0005, 0, 0, 0, 0, "0.001"}, // halves away from zero
    };
    for (const Case &c : cases)
        EXPECT_EQ(PosInvoiceMath::lineQuantityText(
                      PosInvoiceMath::lineQuantity(c.boxes, c.strips, c.pills, c.stripsPerBox, c.pillsPerBox)),
                  c.expected);
    // The unrounded quantity is what gets multiplied by the price: 12.5 * 1.5 = 18.75.
    EXPECT_EQ(QString::number(12.5 * PosInvoiceMath::lineQuantity(1, 5, 0, 10, 0), 'f', 2), "18.75");
}

// Rows keep the column titles of the language they were written in, so a reader has to recognise a
// label in each supported language, whichever is active. Numbers tolerate surrounding spaces, as "
// 7.5 " shows.
TEST(PosCartRowTest, ReadersFindCellsWrittenInAnyLanguage)
{
    CartRow english{{"Item", "Panadol"}, {"Actual Total", "1.5"}, {"Amount", "18.75"}, {"__strips_per_box__", "10"}};
    CartRow arabic{{"الصنف", "بنادول"}, {"المبلغ", " 7.5 "}};
    CartRow turkish{{"Tutar", "abc"}};
    CartRow prefilled{{"Item", "X"}};
    for (AppLanguage language : {AppLanguage::Arabic, AppLanguage::English, AppLanguage::Turkish}) {
        // The object needs a name: an unnamed temporary would be destroyed at the end of this
        // statement, and the checks below would run in the previous language.
        LanguageSwitch scope(language);
        EXPECT_EQ(PosCartRow::text(english, PosCartRow::Column::item), "Panadol");
        EXPECT_DOUBLE_EQ(PosCartRow::number(english, PosCartRow::Column::amount), 18.75);
        EXPECT_DOUBLE_EQ(PosCartRow::number(english, PosCartRow::Column::actualTotal), 1.5);
        EXPECT_DOUBLE_EQ(PosCartRow::number(arabic, PosCartRow::Column::amount), 7.5);
        EXPECT_EQ(PosCartRow::text(arabic, PosCartRow::Column::item), "بنادول");
        EXPECT_DOUBLE_EQ(PosCartRow::number(turkish, PosCartRow::Column::amount), 0); // unreadable
        EXPECT_EQ(PosCartRow::text(prefilled, PosCartRow::Column::price), "");      // missing
        EXPECT_EQ(PosCartRow::hidden(prefilled, PosCartRow::kStripsPerBox), "");
        EXPECT_EQ(PosCartRow::hidden(english, PosCartRow::kStripsPerBox), "10");
    }
    // Unlike the readers, the titles follow the active language, so this switch stays in force
    // until the test ends.
    LanguageSwitch turkishScope(AppLanguage::Turkish);
    EXPECT_EQ(PosCartRow::titles().first(), "Ürün");
    EXPECT_EQ(PosCartRow::cardTitles().size(), 7);
}

TEST_F(PosDraftTest, SavedDraftReadsBackAsTwentyTabs)
{
    // Three tabs are saved and twenty come back, the rest being filled in on loading. Callers can
    // therefore index any of the twenty tabs whatever the length of the saved list.
    QList<InvoiceTabData> tabs{sampleTab(), InvoiceTabData{}, InvoiceTabData{}};
    PosDraftService::saveDraft(false, "org-1", 0, tabs);
    const auto draft = PosDraftService::loadDraft(false, "org-1");
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->tabs.size(), 20);
    EXPECT_EQ(draft->tabs[0].toJson(), sampleTab().toJson());
    EXPECT_FALSE(PosDraftService::loadDraft(true, "org-1")); // returns have their own key
    EXPECT_FALSE(PosDraftService::loadDraft(false, "org-2"));
    PosDraftService::saveDraft(false, "", 0, tabs); // no pharmacy: nothing stored
    EXPECT_FALSE(stored(PosDraftService::_key(false, "")));
}

// The document is put together from each tab's kept text: every change to a tab's stored form, made
// in place on the same rows, on a copy or on a tab read back, shows in the next document.
TEST(PosDraftEncodeTest, EveryChangedTabIsWrittenAgain)
{
    // Builds the expected document from nothing on each call, so it cannot carry stale text. Keys
    // must be inserted in the same order as in encode(), since the two results are compared as
    // strings.
    const auto fresh = [](int selected, const QList<InvoiceTabData> &tabs) {
        Json list = Json::array();
        for (const InvoiceTabData &tab : tabs)
            list.push_back(tab.toJson());
        Json document = Json::object();
        document["selectedTabIndex"] = selected;
        document["tabs"] = std::move(list);
        return document.dump();
    };
    QList<InvoiceTabData> tabs{sampleTab(), InvoiceTabData{}, sampleTab()};
    // This first call also gives every tab a kept text before anything changes, so the first
    // change below already has an outdated text to replace.
    EXPECT_EQ(PosDraftService::encode(2, tabs), fresh(2, tabs));
    // The changes build up on one tab, so their order matters: "Aspirin" needs a row to edit,
    // which is there only because clear() comes last.
    const std::vector<std::function<void(InvoiceTabData &)>> changes = {
        [](InvoiceTabData &t) { t.invoiceItems[0][0].value = "Brufen"; },
        [](InvoiceTabData &t) { t.invoiceItems << CartRow{{"Item", "Zinc"}}; },
        [](InvoiceTabData &t) { t.invoiceDate.clear(); },
        [](InvoiceTabData &t) { t.tax = "3"; },
        [](InvoiceTabData &t) { t.isOutOfStock = true; },
        [](InvoiceTabData &t) { t.savingOrderId = QStringLiteral("order-9"); },
        [](InvoiceTabData &t) { t.selectedProductGlobalId = "p-9"; },
        [](InvoiceTabData &t) {
            OrganizationProductModel product;
            product.id = "op-9";
            t.selectedProduct = product;
        },
        // The same tab read back from its stored form (rows of its own), then changed in place.
        [](InvoiceTabData &t) { t = InvoiceTabData::fromJson(t.toJson()); },
        [](InvoiceTabData &t) { t.invoiceItems[0][0].value = "Aspirin"; },
        [](InvoiceTabData &t) { t.clear(); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        changes[i](tabs[2]);
        // Encoding after every change leaves the previous step's text as the one that could
        // wrongly be reused in the next. The untouched tabs must keep coming out the same.
        EXPECT_EQ(PosDraftService::encode(1, tabs), fresh(1, tabs));
    }
    // The document follows the list it is given: a removed tab disappears, and an empty list gives
    // an empty "tabs" array. Encoding adds no filler tabs; that happens on loading.
    tabs.removeLast();
    EXPECT_EQ(PosDraftService::encode(0, tabs), fresh(0, tabs));
    EXPECT_EQ(PosDraftService::encode(0, {}), fresh(0, {}));
}

// Absent or null keys fall back to defaults, but one value of the wrong type discards the whole
// draft, not just its tab. The index is limited to 0 to 19 after filling: 25 becomes 19, -3
// becomes 0, and 7 stays 7 even with no tabs stored.
TEST_F(PosDraftTest, ReadingRules)
{
    struct Case {
        const char *what;
        std::string text;
        std::optional<int> selected; // none: the document is discarded
    };
    const Case cases[] = {
        {"index beyond the tabs", R"({"selectedTabIndex":25,"tabs":[{},{},{}]})", 19},
        {"negative index", R"({"selectedTabIndex":-3,"tabs":[]})", 0},
        {"no tabs", R"({"selectedTabIndex":7})", 7},
        {"no index", R"({"tabs":[{"boxCount":"2"}]})", 0},
        {"null text keys read as empty", R"({"tabs":[{"boxCount":null,"isExpired":null,"invoiceItems":null}]})", 0},
        {"number instead of a string", R"({"tabs":[{"boxCount":2}]})", std::nullopt},
        {"string flag", R"({"tabs":[{"isExpired":"true"}]})", std::nullopt},
        {"cell value not text", R"({"tabs":[{"invoiceItems":[[{"label":"Item","value":3}]]}]})", std::nullopt},
        {"tab not an object", R"({"tabs":[1]})", std::nullopt},
        {"index not an integer", R"({"selectedTabIndex":"2"})", std::nullopt},
        {"not JSON", "{oops", std::nullopt},
        {"not an object", "[1,2]", std::nullopt},
    };
    for (const Case &c : cases) {
        storeText(false, c.text);
        // Created anew for each case and before the load, so the message looked for below belongs
        // to this document and not to an earlier one.
        LogCapture log;
        const auto draft = PosDraftService::loadDraft(false, "org-1");
        if (c.selected) {
            ASSERT_TRUE(draft) << c.what;
            EXPECT_EQ(draft->selectedTabIndex, *c.selected) << c.what;
            EXPECT_EQ(draft->tabs.size(), 20) << c.what;
            // A successful read leaves the stored text in place, whereas a corrupt one is deleted,
            // so the same bad document is not met again on the next load.
            EXPECT_TRUE(stored(PosDraftService::_key(false, "org-1"))) << c.what;
        } else {
            EXPECT_FALSE(draft) << c.what;
            EXPECT_FALSE(stored(PosDraftService::_key(false, "org-1"))) << c.what;
            EXPECT_TRUE(log.contains("PosDraftService.load(corrupt)")) << c.what;
        }
    }
    storeText(false, "");
    EXPECT_FALSE(PosDraftService::loadDraft(false, "org-1"));
}

TEST_F(PosDraftTest, LegacyDraftIsRemovedUnread)
{
    // The box count "9" is a marker: had this old document been used, the first tab would show 9
    // instead of the "1" saved below.
    store("pos_draft_state", Json(R"({"tabs":[{"boxCount":"9"}]})"));
    store("pos_refund_draft_state", Json("x"));
    // Only one tab is saved, with index 2 selected. Clamping against that single tab would give 0,
    // so getting 2 back depends on the order of filling and clamping.
    PosDraftService::saveDraft(false, "org-1", 2, {sampleTab()});
    const auto draft = PosDraftService::loadDraft(false, "org-1");
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->selectedTabIndex, 2); // filled to twenty tabs before the index is clamped
    EXPECT_EQ(draft->tabs[0].boxCount, "1");
    EXPECT_FALSE(stored("pos_draft_state"));
    EXPECT_TRUE(stored("pos_refund_draft_state")); // the other mode's legacy key waits for its own read
}

TEST_F(PosDraftTest, TabCountAndClearing)
{
    const QString key = PosDraftService::_tabCountKey(false, "org-1");
    struct Case {
        Json value;
        std::optional<int> expected;
    };
    // A stored count may be a number or numeric text and is brought into 1 to 20, so 0 gives 1 and
    // 33 gives 20. Unreadable text and null give no count at all, which differs from a count of 1.
    const Case cases[] = {{Json(7), 7}, {Json("7"), 7}, {Json("abc"), std::nullopt}, {Json(0), 1}, {Json(33), 20}, {Json(nullptr), std::nullopt}};
    for (const Case &c : cases) {
        // The raw value is written directly, so the limits seen here are applied by loadTabCount()
        // itself and do not depend on saveTabCount().
        store(key, c.value);
        EXPECT_EQ(PosDraftService::loadTabCount(false, "org-1"), c.expected) << c.value.dump();
    }
    PosDraftService::saveTabCount(25, true, "org-1");
    EXPECT_EQ(PosDraftService::loadTabCount(true, "org-1"), 20);
    EXPECT_EQ(PosDraftService::loadTabCount(true, ""), std::nullopt);

    QList<InvoiceTabData> tabs{sampleTab(), sampleTab()};
    // The fourth argument picks the tab to clear, here 0. The call empties it in the caller's list
    // and also saves the whole list: no draft was saved earlier in this test, so the second tab's
    // data found below was written by this call.
    PosDraftService::clearTab(false, "org-1", 1, 0, tabs);
    EXPECT_FALSE(tabs[0].hasData());
    EXPECT_FALSE(PosDraftService::loadDraft(false, "org-1")->tabs[0].hasData());
    EXPECT_TRUE(PosDraftService::loadDraft(false, "org-1")->tabs[1].hasData());
    PosDraftService::clearTab(false, "org-1", 1, 7, tabs); // outside the list: only saves
    PosDraftService::clearAll(false, "org-1");
    // Clearing everything removes the key itself instead of storing a draft of empty tabs.
    EXPECT_FALSE(stored(PosDraftService::_key(false, "org-1")));
    EXPECT_EQ(PosDraftService::loadTabCount(true, "org-1"), 20); // counts stay
}
