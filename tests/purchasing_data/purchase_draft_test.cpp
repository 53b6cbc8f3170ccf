/*
 * Pins down how purchase drafts are turned into JSON and read back, what counts as entered data,
 * and how shared draft rows and cached drafts are loaded. Most tests start from one filled slot,
 * which is written, parsed and compared as a whole. Reading is lenient about some values and
 * throws on others; the callers that load stored rows or cache entries turn such failures into an
 * empty draft. The stored text must match the library's own dump exactly, so key order and number
 * types matter as much as the values.
 */
#include "purchasing_fixture.h"

#include "controllers/purchasing_items/purchase_workspace_controller.h"
#include "models/purchasing_items/purchase_draft.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Json = PurchaseDraftJson;

Json parse(const char *text) { return Json::parse(text); }

// Builds a slot whose figures agree with each other, with some optional fields left unset so that
// nulls get written too. The Arabic product name takes non-ASCII text through each round trip.
PurchaseDraftSlot filledSlot()
{
    PurchaseDraftSlot s;
    s.header.supplierId = QStringLiteral("sup-1");
    s.header.supplierName = QStringLiteral("Al Noor");
    s.header.invoiceNumber = QStringLiteral("INV-7");
    s.header.orderDiscount = 2.5;
    s.header.discountMode = QStringLiteral("per_item");
    s.header.perItemDiscountPercent = 3;
    s.header.invoiceDate = QStringLiteral("2026-03-01");
    s.editor.selectedProductId = QStringLiteral("p9");
    s.editor.reorderLimit = 4;
    s.editor.stripsPerBox = 2;
    s.editor.unitPrice = 10;
    s.editor.hasExistingOrganizationProduct = true;
    PurchaseDraftItem line;
    line.localItemId = QStringLiteral("l-1");
    line.productId = QStringLiteral("p1");
    line.productName = QStringLiteral("بانادول");
    line.quantity = 3;
    line.totalQuantity = 4;
    line.unitPrice = 10;
    // The line's 13 percent is its base 10 plus the header's per-item 3.
    line.discountPercent = 13;
    line.baseDiscountPercent = 10;
    // The first argument is the discount percent and the second the gross amount, 3 times 10. That
    // gives 26.1, and spread over the total quantity of 4 the cost is 6.525.
    line.lineTotal = PurchaseMath::lineTotal(13, 30);
    line.costPrice = line.lineTotal / 4;
    line.pillsPerStrip = 20;
    line.storageId = QStringLiteral("st-1");
    s.items = {line};
    s.sourceSharedDraftId = QStringLiteral("shared-1");
    return s;
}

// Lists keys in iteration order. The ordered JSON type keeps insertion order, so comparing the
// list also checks the order in which fields are written.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

} // namespace

TEST(PurchaseDraftTest, TheStoredFormKeepsKeyOrderIntegersAndNullsAndReadsBackEqual)
{
    PurchaseDraftState state = PurchaseDraftState::empty();
    state.activeSlot = 3;
    state.draftSlots[3] = filledSlot();
    const Json doc = state.toMap();

    EXPECT_EQ(keysOf(doc), (QStringList{"activeSlot", "slots"}));
    // All 20 slots are written, including the empty ones, so a slot's index in the array is its
    // tab number.
    ASSERT_EQ(doc["slots"].size(), 20u);
    const Json &slot = doc["slots"][3];
    EXPECT_EQ(keysOf(slot), (QStringList{"header", "editor", "items", "sourceSharedDraftId"}));
    EXPECT_EQ(keysOf(slot["header"]),
              (QStringList{"supplierId", "supplierName", "parentOrderRequestId", "invoiceNumber", "orderDiscount",
                           "taxPercentage", "note", "defaultStorageId", "defaultStorageName", "discountMode",
                           "perItemDiscountPercent", "invoiceDate", "parentInvoiceDate"}));
    EXPECT_EQ(keysOf(slot["editor"]).size(), 23);
    EXPECT_EQ(keysOf(slot["editor"]).first(), "selectedProductId");
    EXPECT_EQ(keysOf(slot["editor"]).last(), "editingLocalItemId");
    EXPECT_EQ(keysOf(slot["items"][0]).size(), 25);
    EXPECT_EQ(keysOf(slot["items"][0]).last(), "storageName");
    // Integer fields must stay JSON integers: held as a double, 3 would be dumped as 3.0 and the
    // stored text would change.
    EXPECT_TRUE(doc["activeSlot"].is_number_integer());
    EXPECT_TRUE(slot["editor"]["reorderLimit"].is_number_integer());
    EXPECT_TRUE(slot["editor"]["stripsPerBox"].is_number_integer());
    EXPECT_TRUE(slot["items"][0]["pillsPerStrip"].is_number_integer());
    // An unset value is written as an explicit null, not left out, which keeps the key counts
    // above constant.
    EXPECT_TRUE(slot["items"][0]["reorderLimit"].is_null());
    EXPECT_TRUE(slot["editor"]["hasExistingOrganizationProduct"].is_boolean());
    EXPECT_TRUE(doc["slots"][0]["header"]["supplierId"].is_null());

    // Goes through text, not just the JSON value, so that number formatting and escaping are
    // covered as well.
    EXPECT_EQ(PurchaseDraftState::fromMap(Json::parse(doc.dump())), state);
    EXPECT_TRUE(state.draftSlots[3].hasData());
    EXPECT_FALSE(state.draftSlots[0].hasData());
}

// The text written straight is the ordered_json value's compact dump, byte for byte: escapes, the
// text Qt makes of a lone surrogate, whole and odd numbers, what is not finite, nulls and integers.
TEST(PurchaseDraftTest, TheWrittenTextIsTheDumpOfTheStoredForm)
{
    PurchaseDraftState state = PurchaseDraftState::empty();
    state.activeSlot = 7;
    state.draftSlots[0] = filledSlot();
    PurchaseDraftSlot &odd = state.draftSlots[7];
    odd = filledSlot();
    odd.header.note = QStringLiteral("quote \" back \\ slash / tab\t nl\n cr\r ff\f bs\b bell\x07 us\x1f del\x7f");
    // Text passed on as a C string would end at this leading null character.
    odd.header.supplierName = QString(QChar(0)) + QStringLiteral("nul");
    // The emoji is a valid surrogate pair. The two halves after it are kept apart by text, so
    // neither finds a partner.
    odd.header.invoiceNumber = QStringLiteral("💊 ") + QChar(0xD83D) + QStringLiteral(" lone ") + QChar(0xDC8A);
    // Negative zero keeps its sign in the dump, which a plain test for zero would lose.
    odd.header.orderDiscount = -0.0;
    // The sum is 0.30000000000000004, which needs 17 significant digits to read back unchanged.
    odd.header.taxPercentage = 0.1 + 0.2;
    odd.header.perItemDiscountPercent = 1e21;
    odd.editor.costPrice = 1e-7;
    // JSON has no form for NaN or infinity, and the library dumps both as null.
    odd.editor.unitPrice = std::numeric_limits<double>::quiet_NaN();
    odd.editor.sellPrice = -std::numeric_limits<double>::infinity();
    odd.editor.systemQuantity = 123456789012345678.0;
    odd.editor.lineTotal = -2.5e-300;
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest value
    // cannot be spelled as one int literal.
    odd.editor.reorderLimit = -2147483647 - 1;
    odd.editor.stripsPerBox = 2147483647;
    odd.editor.searchText = QStringLiteral("بانادول Extra");
    odd.items[0].pillsPerStrip = -3;
    odd.items[0].bonus = 1.0 / 3;
    odd.items[0].reorderLimit = 0;
    // A default item adds a line with its optional fields unset.
    odd.items << PurchaseDraftItem();

    const Json doc = state.toMap();
    EXPECT_EQ(state.toJsonText(), doc.dump());
    // The strict dump throws on invalid UTF-8 and this one replaces it. Both giving the same text
    // shows that the strings are already valid by the time they reach the JSON value.
    EXPECT_EQ(state.toJsonText(), doc.dump(-1, ' ', false, Json::error_handler_t::replace));
    EXPECT_EQ(PurchaseDraftState::empty().toJsonText(), PurchaseDraftState::empty().toMap().dump());
    EXPECT_EQ(odd.toJsonText(), odd.toMap().dump());
    EXPECT_EQ(odd.items[0].toJsonText(), odd.items[0].toMap().dump());

    // A document can also be joined from slot texts produced one by one, and the result must not
    // differ from writing it in one go.
    std::vector<std::string> texts;
    for (const PurchaseDraftSlot &slot : state.draftSlots)
        texts.push_back(slot.toJsonText());
    EXPECT_EQ(PurchaseDraftState::documentText(state.activeSlot, texts), doc.dump());
    // Slot 0 is compared because slot 7 cannot come back equal: its NaN was written as null, and
    // NaN is not equal even to itself.
    EXPECT_EQ(PurchaseDraftState::fromMap(Json::parse(state.toJsonText())).draftSlots[0], filledSlot());
}

TEST(PurchaseDraftTest, TheReadingRules)
{
    struct Case {
        const char *name;
        const char *document;
        std::function<void(const PurchaseDraftState &)> check;
    };
    // The active slot is clamped to 0 through 19, so 25 becomes 19 and -3.7 becomes 0. Amounts
    // accept numeric text, with 0 for text that is not a number.
    const QList<Case> cases = {
        {"tab count padded", R"({"activeSlot": 1, "slots": [{}, {}, {}]})",
         [](const PurchaseDraftState &s) {
             EXPECT_EQ(s.draftSlots.size(), 20);
             EXPECT_EQ(s.activeSlot, 1);
         }},
        {"active slot above", R"({"activeSlot": 25})", [](const PurchaseDraftState &s) { EXPECT_EQ(s.activeSlot, 19); }},
        {"active slot below", R"({"activeSlot": -3.7})", [](const PurchaseDraftState &s) { EXPECT_EQ(s.activeSlot, 0); }},
        {"text numbers",
         R"({"slots": [{"header": {"orderDiscount": "12.5", "taxPercentage": "abc", "invoiceNumber": 42,
             "discountMode": "PER_ITEM"}, "editor": null}]})",
         [](const PurchaseDraftState &s) {
             EXPECT_EQ(s.draftSlots[0].header.orderDiscount, 12.5);
             EXPECT_EQ(s.draftSlots[0].header.taxPercentage, 0);
             EXPECT_EQ(s.draftSlots[0].header.invoiceNumber, "42");
             // The mode is matched with case, so "PER_ITEM" is not recognised and falls back to
             // "total".
             EXPECT_EQ(s.draftSlots[0].header.discountMode, "total");
             EXPECT_EQ(s.draftSlots[0].editor, PurchaseDraftEditor());
         }},
        {"missing base discount",
         R"({"slots": [{"items": [{"discountPercent": 7, "reorderLimit": 3.9},
                                  {"discountPercent": 7, "baseDiscountPercent": 2}]}]})",
         [](const PurchaseDraftState &s) {
             // A line without a base discount takes its full discount as the base, here 7. The
             // reorder limit of 3.9 is cut to 3, not rounded.
             EXPECT_EQ(s.draftSlots[0].items[0].baseDiscountPercent, 7);
             EXPECT_EQ(s.draftSlots[0].items[0].reorderLimit, 3);
             EXPECT_EQ(s.draftSlots[0].items[1].baseDiscountPercent, 2);
         }},
        {"flag only when boolean true", R"({"slots": [{"editor": {"hasExistingOrganizationProduct": 1}}]})",
         [](const PurchaseDraftState &s) { EXPECT_FALSE(s.draftSlots[0].editor.hasExistingOrganizationProduct); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(PurchaseDraftState::fromMap(parse(c.document)));
    }

    // Of 25 slots the first 20 are kept, so the last one holds invoice number 19 and the rest are
    // dropped.
    Json many = Json::object();
    many["slots"] = Json::array();
    for (int i = 0; i < 25; ++i)
        many["slots"].push_back({{"header", {{"invoiceNumber", std::to_string(i)}}}});
    const PurchaseDraftState kept = PurchaseDraftState::fromMap(many);
    EXPECT_EQ(kept.draftSlots.size(), 20);
    EXPECT_EQ(kept.draftSlots[19].header.invoiceNumber, "19");

    // These shapes are refused, not repaired. An integer field such as stripsPerBox rejects the
    // text "2", unlike the discount amounts above, and a header, item, slot or document of the
    // wrong JSON type throws as well.
    for (const char *unreadable :
         {R"({"slots": [{"editor": {"stripsPerBox": "2"}}]})", R"({"slots": [{"header": []}]})",
          R"({"slots": [{"items": [3]}]})", R"({"slots": [7]})", R"({"activeSlot": "1"})", R"([])"})
        EXPECT_THROW(PurchaseDraftState::fromMap(parse(unreadable)), std::invalid_argument) << unreadable;
}

TEST(PurchaseDraftTest, WhatCountsAsDataAndTheLineTotal)
{
    // Tax and the default storage do not make a header count as filled in, and neither does a note
    // of spaces. Choosing per-item discount does, even with no percentage.
    PurchaseDraftHeader taxOnly;
    taxOnly.taxPercentage = 15;
    taxOnly.defaultStorageId = QStringLiteral("st");
    EXPECT_FALSE(taxOnly.hasData());
    PurchaseDraftHeader perItem;
    perItem.discountMode = QStringLiteral("per_item");
    EXPECT_TRUE(perItem.hasData());
    PurchaseDraftHeader blankNote;
    blankNote.note = QStringLiteral("   ");
    EXPECT_FALSE(blankNote.hasData());

    PurchaseDraftEditor editor;
    // System quantity, lot number and reorder limit do not count as input either, but a bonus
    // does.
    editor.systemQuantity = 9;
    editor.lotNumber = QStringLiteral("L1");
    editor.reorderLimit = 2;
    EXPECT_FALSE(editor.hasData());
    editor.bonus = 1;
    EXPECT_TRUE(editor.hasData());

    PurchaseDraftSlot shared;
    shared.sourceSharedDraftId = QStringLiteral("x");
    EXPECT_FALSE(shared.hasData());
    // Fields left unset in the changes keep their old value, so the shared draft id survives. One
    // line is enough to count as data, even a default one.
    PurchaseDraftSlot::Changes keep;
    keep.items = QList<PurchaseDraftItem>{PurchaseDraftItem()};
    const PurchaseDraftSlot copied = shared.copyWith(keep);
    EXPECT_EQ(copied.sourceSharedDraftId, "x");
    EXPECT_TRUE(copied.hasData());

    const PurchaseDraftEditor edited = editor.copyWith(QStringLiteral("l-1"));
    EXPECT_EQ(edited.editingLocalItemId, "l-1");
    // The second argument clears the editing id.
    EXPECT_EQ(edited.copyWith(std::nullopt, true).editingLocalItemId, std::nullopt);

    EXPECT_EQ(PurchaseMath::lineTotal(10, 200), 180);
    EXPECT_EQ(PurchaseMath::lineTotal(0, 200), 200);
}

TEST(PurchaseDraftTest, SharedDraftRowsAndTheTruthValues)
{
    const QString payload = QString::fromStdString(filledSlot().toMap().dump());
    // The creator's name keeps its spaces, while a note made up of spaces becomes no note. The
    // total arrives as the text "26.10" and is read as 26.1.
    const SharedPurchaseDraft d = SharedPurchaseDraft::fromRow(
        {{"id", "d1"}, {"creator_name", "  Sara  "}, {"is_return_mode", 1}, {"payload", payload},
         {"summary_supplier_name", "Al Noor"}, {"summary_item_count", 1}, {"summary_total", "26.10"},
         {"note_to_manager", "   "}});
    EXPECT_EQ(d.id, "d1");
    EXPECT_EQ(d.creatorName, "  Sara  ");
    EXPECT_TRUE(d.isReturnMode);
    EXPECT_EQ(d.slot, filledSlot());
    EXPECT_EQ(d.summaryTotal, 26.1);
    EXPECT_EQ(d.noteToManager, std::nullopt);

    // An array, a null, broken JSON and a wrongly typed field each give an empty slot without
    // throwing. The summary columns are still read, so the draft can be listed although its
    // content cannot be opened.
    for (const QVariant &bad : {QVariant(QStringLiteral("[1, 2]")), QVariant(), QVariant(QStringLiteral("{broken")),
                                QVariant(QStringLiteral(R"({"editor": {"pillsPerStrip": "x"}})"))}) {
        const SharedPurchaseDraft e = SharedPurchaseDraft::fromRow(
            {{"id", "d2"}, {"creator_name", "   "}, {"payload", bad}, {"summary_supplier_name", "S"},
             {"summary_item_count", 4}});
        EXPECT_EQ(e.slot, PurchaseDraftSlot::empty());
        EXPECT_EQ(e.creatorName, std::nullopt);
        EXPECT_EQ(e.summarySupplierName, "S");
        EXPECT_EQ(e.summaryItemCount, 4);
        EXPECT_EQ(e.summaryTotal, 0);
    }

    struct Truth {
        QVariant value;
        bool expected;
    };
    // Numbers are true when not zero, so 2 counts. Text must be "1" or "true" in any case, and it
    // is not trimmed: " true" is false.
    for (const Truth &t : QList<Truth>{{QStringLiteral("TRUE"), true}, {2, true}, {true, true}, {QStringLiteral("1"), true},
                                       {QStringLiteral("yes"), false}, {0, false}, {QVariant(), false},
                                       {QStringLiteral(" true"), false}, {false, false}})
        EXPECT_EQ(SharedPurchaseDraft::_toBool(t.value), t.expected) << t.value.toString().toStdString();
}

class PurchaseDraftKeysTest : public PurchasingDbTest {};

TEST_F(PurchaseDraftKeysTest, KeysWithAndWithoutAPharmacyAndThePeek)
{
    // Purchases and returns have separate keys, followed by the pharmacy id. An empty id and a
    // missing one both give the bare key.
    EXPECT_EQ(PurchaseWorkspaceController::draftsCacheKeyFor(false, QStringLiteral("org-1")), "purchaseDrafts_org-1");
    EXPECT_EQ(PurchaseWorkspaceController::draftsCacheKeyFor(true, QStringLiteral("org-1")), "purchaseReturnDrafts_org-1");
    EXPECT_EQ(PurchaseWorkspaceController::draftsCacheKeyFor(false, QString()), "purchaseDrafts");
    EXPECT_EQ(PurchaseWorkspaceController::draftsCacheKeyFor(true, std::nullopt), "purchaseReturnDrafts");

    CacheController cache;
    // With nothing cached the peek gives the empty state.
    EXPECT_EQ(PurchaseWorkspaceController::peekDraftState(cache, kOrg), PurchaseDraftState::empty());
    PurchaseDraftState state;
    state.activeSlot = 2;
    state.draftSlots[2] = filledSlot();
    awaitTask(cache.setterRaw("purchaseDrafts_org-1", state.toMap(), true));
    EXPECT_EQ(PurchaseWorkspaceController::peekDraftState(cache, kOrg), state);
    // The return tabs and other pharmacies are not the purchase tabs of this one.
    EXPECT_EQ(PurchaseWorkspaceController::peekDraftState(cache, kOtherOrg), PurchaseDraftState::empty());

    // Neither a stored string nor a document that fromMap refuses may reach the caller as an
    // exception: the peek gives the empty state for both.
    awaitTask(cache.setterRaw("purchaseDrafts_org-2", Json("not json {"), false));
    EXPECT_EQ(PurchaseWorkspaceController::peekDraftState(cache, kOtherOrg), PurchaseDraftState::empty());
    awaitTask(cache.setterRaw("purchaseDrafts_org-2", parse(R"({"slots": [{"header": 5}]})"), true));
    EXPECT_EQ(PurchaseWorkspaceController::peekDraftState(cache, kOtherOrg), PurchaseDraftState::empty());
}
