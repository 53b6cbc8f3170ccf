/*
 * Exercises editing a catalogue product from one pharmacy: loading the form, saving it, and
 * reading back the proposals that wait for review. A save splits the form in two. The pharmacy's
 * own values, such as sell price and reorder limit, go straight to its organization_products row,
 * while changed catalogue fields become a pending row in product_change_requests and leave
 * products as it was. The last test covers the value comparison and the ingredient encoding by
 * themselves, without a database.
 */
#include "purchasing_fixture.h"

#include "services/purchasing_items/purchasing_items_service.h"

#include <gtest/gtest.h>

namespace {

class ProductEditsTest : public PurchasingDbTest {
protected:
    PurchasingItemsService service;

    // The seed holds values that need normalising: spaces around the description, an alternative
    // barcode that repeats the main one, and ingredient a2 linked a day before a1. Product p2 owns
    // the codes that p1 later collides with.
    void SetUp() override
    {
        PurchasingDbTest::SetUp();
        exec("INSERT INTO products (id, name, description, category_id, product_strips_count, product_pills_count, "
             "bar_code, alternative_barcodes, status) VALUES ('p1', 'Panadol', ' Pain relief ', 'c1', 2, 10, "
             "'6001', '[\"ALT-1\", \"6001\"]', 'accepted')");
        exec("INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id, strength, unit_id, created_at) "
             "VALUES ('l1', 'p1', 'a2', '250', 'u1', '2026-01-01'), ('l2', 'p1', 'a1', '500', NULL, '2026-01-02')");
        exec("INSERT INTO organization_products (id, organization_id, product_id, cost_price, sell_price, reorder_limit, "
             "expire_date) VALUES ('op1', ?, 'p1', 4, 6, 3, '2027-01-31')", {kOrg});
        exec("INSERT INTO products (id, name, bar_code, qr_code) VALUES ('p2', 'Other', '7002', 'QR-2')");
    }
    // Dereferences the result unchecked, so p1 must exist when this is called.
    CreatePendingProductInput loaded() { return *awaitTask(service.getProductForEdit(kOrg, "p1")); }
    // The second argument is the form as it was first loaded. The service needs it to tell what
    // the user changed from what merely differs from the catalogue.
    Result<ProductEditOutcome> save(const CreatePendingProductInput &edited, const CreatePendingProductInput &from,
                                    const QString &productId = QStringLiteral("p1"))
    {
        return awaitTask(service.updatePendingProduct(edited, from, kOrg, productId));
    }
};

} // namespace

TEST_F(ProductEditsTest, TheFormStartsFromTheCatalogueAndThePharmacyRow)
{
    const CreatePendingProductInput in = loaded();
    EXPECT_EQ(in.name, "Panadol");
    // The stored text is ' Pain relief ', so loading trims it.
    EXPECT_EQ(in.description, "Pain relief");
    EXPECT_EQ(in.categoryId, "c1");
    EXPECT_EQ(in.dosageFormId, std::nullopt);
    EXPECT_EQ(in.stripsCount, 2);
    EXPECT_EQ(in.costPrice, 4);
    EXPECT_EQ(in.sellPrice, 6.0);
    EXPECT_EQ(in.reorderLimit, 3);
    EXPECT_EQ(in.expiryDate, "2027-01-31");
    EXPECT_EQ(in.alternativeBarcodes, (QStringList{"ALT-1", "6001"}));
    ASSERT_EQ(in.activeIngredients.size(), 2);
    // Ingredients come in the order they were linked, not by id: l1 with a2 is dated 2026-01-01
    // and l2 with a1 a day later. The single activeIngredientId then matches the first entry.
    EXPECT_EQ(in.activeIngredients[0], (ActiveIngredientEntry{"a2", QStringLiteral("250"), QStringLiteral("u1")}));
    EXPECT_EQ(in.activeIngredientId, "a2");
    EXPECT_EQ(in.existingProductId, std::nullopt);
    EXPECT_EQ(awaitTask(service.getProductForEdit(kOrg, "missing")), std::nullopt);

    // A pharmacy without its own row still gets the catalogue fields. The cost falls back to 0,
    // while the sell price and reorder limit stay unset.
    const CreatePendingProductInput unstocked = *awaitTask(service.getProductForEdit(kOtherOrg, "p1"));
    EXPECT_EQ(unstocked.costPrice, 0);
    EXPECT_EQ(unstocked.sellPrice, std::nullopt);
    EXPECT_EQ(unstocked.reorderLimit, std::nullopt);
}

TEST_F(ProductEditsTest, ProposalsHoldOnlyTheFieldsTheUserChangedThatTheCatalogueLacks)
{
    struct Case {
        const char *name;
        std::function<void(CreatePendingProductInput &edited, CreatePendingProductInput &from)> edit;
        QStringList proposed;
    };
    // A field is proposed when it differs both from the loaded form and from the catalogue.
    // Changing "Panadol Old" to "Panadol" proposes nothing because the catalogue already says so,
    // and a strips count of 5 in both forms proposes nothing although the catalogue has 2.
    const QList<Case> cases = {
        {"own values only",
         [](CreatePendingProductInput &e, CreatePendingProductInput &) {
             e.sellPrice = 9;
             e.reorderLimit = 8;
             e.expiryDate = "2028-02-01";
         },
         {}},
        {"name", [](CreatePendingProductInput &e, CreatePendingProductInput &) { e.name = "Panadol Extra"; }, {"name"}},
        {"surrounding spaces", [](CreatePendingProductInput &e, CreatePendingProductInput &) { e.name = "  Panadol "; }, {}},
        {"already in the catalogue",
         [](CreatePendingProductInput &e, CreatePendingProductInput &f) {
             f.name = "Panadol Old";
             e.name = "Panadol";
         },
         {}},
        {"catalogue differs, untouched",
         [](CreatePendingProductInput &e, CreatePendingProductInput &f) {
             f.stripsCount = 5;
             e.stripsCount = 5;
         },
         {}},
        {"ingredients reordered and 500.0",
         [](CreatePendingProductInput &e, CreatePendingProductInput &) {
             // The swap puts a1 first, so the next line rewrites its 500 as 500.0. Neither the
             // order nor the spelling of a strength counts as a change.
             std::swap(e.activeIngredients[0], e.activeIngredients[1]);
             e.activeIngredients[0].strength = "500.0";
         },
         {}},
        {"strength changed",
         [](CreatePendingProductInput &e, CreatePendingProductInput &) { e.activeIngredients[1].strength = "250"; },
         {"active_ingredients"}},
        {"alternative codes by repeats and blanks",
         [](CreatePendingProductInput &e, CreatePendingProductInput &) {
             // The blank entry and the repeat that differs only in case add nothing to the stored
             // list.
             e.alternativeBarcodes = {" ", "ALT-1", "6001", "alt-1"};
         },
         {}},
        {"strips and description",
         [](CreatePendingProductInput &e, CreatePendingProductInput &) {
             // Strips are set first here, yet the expected keys name the description first: the
             // order of the proposal does not follow the order of the edits.
             e.stripsCount = 3;
             e.description = "For fever";
         },
         {"description", "product_strips_count"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects zero requests or exactly one, so rows from the case before must go.
        exec("DELETE FROM product_change_requests");
        // Loaded afresh for each case, because earlier saves have changed the pharmacy row. The
        // edit receives both forms and may alter the starting one too.
        CreatePendingProductInput from = loaded();
        CreatePendingProductInput edited = from;
        c.edit(edited, from);
        const Result<ProductEditOutcome> r = save(edited, from);
        ASSERT_TRUE(r.isRight());
        EXPECT_EQ(r.value(), c.proposed.isEmpty() ? ProductEditOutcome::savedOutright : ProductEditOutcome::queuedForReview);
        const syncdb::Rows requests = rows("SELECT * FROM product_change_requests");
        if (c.proposed.isEmpty()) {
            EXPECT_TRUE(requests.isEmpty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1);
        const auto changed = nlohmann::ordered_json::parse(requests[0].value("changed_fields").toString().toStdString());
        QStringList keys;
        for (const auto &k : changed)
            keys << QString::fromStdString(k.get<std::string>());
        EXPECT_EQ(keys, c.proposed);
        EXPECT_EQ(requests[0].value("kind").toString(), "update");
        EXPECT_EQ(requests[0].value("status").toString(), "pending");
        EXPECT_EQ(requests[0].value("organization_id").toString(), kOrg);
    }
    // Queued proposals must not touch the catalogue, so the seeded name and strips count are still
    // there after all cases.
    EXPECT_EQ(value("SELECT name FROM products WHERE id = 'p1'").toString(), "Panadol");
    EXPECT_EQ(value("SELECT product_strips_count FROM products WHERE id = 'p1'").toInt(), 2);
}

TEST_F(ProductEditsTest, ThePayloadAndThePharmacyRowAfterASave)
{
    CreatePendingProductInput from = loaded();
    CreatePendingProductInput edited = from;
    edited.name = "Panadol Extra";
    // Entry 0 is a2, the ingredient linked first, so the payload below shows 125.00 against a2.
    edited.activeIngredients[0].strength = "125";
    // The two ways of clearing differ: a reset sell price is written as NULL, while an empty
    // expiry leaves the stored 2027-01-31 alone.
    edited.sellPrice.reset();
    edited.expiryDate = "";
    ASSERT_TRUE(save(edited, from).isRight());
    // The payload carries just the proposed fields. The ingredient list is JSON text inside the
    // JSON, sorted by ingredient id with two-decimal strengths, hence a1 before a2 and 500 as
    // 500.00.
    EXPECT_EQ(value("SELECT after_payload FROM product_change_requests").toString(),
              R"({"name":"Panadol Extra","active_ingredients":"[{\"active_ingredient_id\":\"a1\",\"strength\":500.00,)"
              R"(\"unit_id\":null},{\"active_ingredient_id\":\"a2\",\"strength\":125.00,\"unit_id\":\"u1\"}]"})");
    const syncdb::Row op = rows("SELECT * FROM organization_products WHERE id = 'op1'").first();
    EXPECT_TRUE(op.value("sell_price").isNull());
    EXPECT_EQ(op.value("expire_date").toString(), "2027-01-31");
    EXPECT_EQ(op.value("reorder_limit").toInt(), 3);

    // A product this pharmacy does not stock gets its row, without a cost.
    ASSERT_TRUE(awaitTask(service.updatePendingProduct(edited, from, kOtherOrg, "p1")).isRight());
    // The form carried a cost of 4 from the first pharmacy, yet the new row has none, while the
    // reorder limit of 3 is taken over.
    const syncdb::Row other = rows("SELECT * FROM organization_products WHERE organization_id = ?", {kOtherOrg}).first();
    EXPECT_TRUE(other.value("cost_price").isNull());
    EXPECT_EQ(other.value("reorder_limit").toInt(), 3);

    const std::optional<PendingProductEdit> pending = awaitTask(service.pendingEditFor(kOrg, "p1"));
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->values["name"], "Panadol Extra");
    EXPECT_EQ(awaitTask(service.productIdsAwaitingReview(kOrg)), QSet<QString>{"p1"});
}

TEST_F(ProductEditsTest, ACodeTakenByAnotherProductFailsOnlyWhenItIsChanged)
{
    exec("UPDATE products SET bar_code = '7002' WHERE id = 'p1'");
    CreatePendingProductInput from = loaded();
    CreatePendingProductInput edited = from;
    edited.sellPrice = 11;
    ASSERT_TRUE(save(edited, from).isRight()); // the unchanged shared barcode is not looked up

    // The code is trimmed before the lookup, as the message shows QR-2 without spaces, followed by
    // the name of the product that holds it.
    edited.qrCode = " QR-2 ";
    edited.name = "Renamed";
    const Result<ProductEditOutcome> r = save(edited, from);
    ASSERT_FALSE(r.isRight());
    EXPECT_EQ(r.failure().message(), "DuplicateProductCodeException(QR-2 → Other)");
    // The refused save queues nothing, not even the valid rename. The price of 11 comes from the
    // first save.
    EXPECT_EQ(count("product_change_requests"), 0);
    EXPECT_EQ(value("SELECT sell_price FROM organization_products WHERE id = 'op1'").toDouble(), 11);
}

TEST_F(ProductEditsTest, TheNewestPendingProposalAndEachProductOnce)
{
    // For p1, r2 is the newer of two pending proposals. For p2, r3 has an array where an object
    // belongs, and r4 is newer but already rejected and from the other pharmacy.
    exec("INSERT INTO product_change_requests (id, product_id, organization_id, kind, after_payload, status, created_at) "
         "VALUES ('r1', 'p1', ?, 'update', '{\"name\":\"Old\"}', 'pending', '2026-01-01'), "
         "('r2', 'p1', ?, 'update', '{\"name\":\"New\"}', 'pending', '2026-02-01'), "
         "('r3', 'p2', ?, 'update', '[]', 'pending', '2026-02-01'), "
         "('r4', 'p2', ?, 'update', '{}', 'rejected', '2026-03-01')",
         {kOrg, kOrg, kOrg, kOtherOrg});
    EXPECT_EQ(awaitTask(service.pendingEditFor(kOrg, "p1"))->values["name"], "New");
    // An unusable payload gives a proposal without values, not a missing one, so p2 still counts
    // as awaiting review.
    EXPECT_TRUE(awaitTask(service.pendingEditFor(kOrg, "p2"))->isEmpty());
    EXPECT_EQ(awaitTask(service.pendingEditFor(kOtherOrg, "p2")), std::nullopt);
    EXPECT_EQ(awaitTask(service.productIdsAwaitingReview(kOrg)), (QSet<QString>{"p1", "p2"}));
    EXPECT_TRUE(awaitTask(service.productIdsAwaitingReview(kOtherOrg)).isEmpty());
}

TEST(CatalogValuesTest, NormalFormsOfTheComparison)
{
    struct Case {
        QVariant a, b;
        bool same;
    };
    // Null equals blank text, and the number 7 equals "007". The integer 2 does not match "2.0",
    // although "2.0" and "2.00" match each other. JSON lists compare by content, whether given as
    // text or as a string list, and text that fails to parse as JSON is compared as it stands.
    const QList<Case> cases = {
        {QVariant(), QStringLiteral("  "), true},
        {7, QStringLiteral("007"), true},
        {2, QStringLiteral("2.0"), false},
        {QStringLiteral("2.0"), QStringLiteral("2.00"), true},
        {true, QStringLiteral("1"), true},
        {QStringLiteral("[\"a\", \"b\"]"), QStringLiteral("[\"a\",\"b\"]"), true},
        {QStringList{"a", "b"}, QStringLiteral("[\"a\",\"b\"]"), true},
        {QStringLiteral(" x "), QStringLiteral("x"), true},
        {QStringLiteral("[not json"), QStringLiteral("[not json"), true},
        {QStringLiteral("abc"), QStringLiteral("abd"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PurchasingItemsService::sameCatalogValue(c.a, c.b), c.same)
            << c.a.toString().toStdString() << " / " << c.b.toString().toStdString();

    // Ids are trimmed, the entry with a blank id is dropped and the rest are sorted by id. A
    // missing strength becomes 0.00 and a blank unit becomes null.
    EXPECT_EQ(PurchasingItemsService::encodeActiveIngredients(
                  {{" b ", QStringLiteral("2.5"), QStringLiteral(" ")}, {"", QStringLiteral("1"), {}},
                   {"a", std::nullopt, QStringLiteral("u")}}),
              R"([{"active_ingredient_id":"a","strength":0.00,"unit_id":"u"},)"
              R"({"active_ingredient_id":"b","strength":2.50,"unit_id":null}])");
}
