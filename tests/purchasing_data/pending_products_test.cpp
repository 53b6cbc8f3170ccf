/*
 * Checks PurchasingItemsService, which supplies pick lists and turns a product typed in during a
 * purchase into database rows. Creating a product either writes a pending product with its
 * ingredients and a pharmacy row, or, when an existing product id is given, binds that product to
 * the pharmacy. The tests pass untidy input with padded codes, blanks and repeats, then compare
 * both the returned model and the stored rows. Conflicts over a code arrive as exceptions, after
 * which the tables are counted to show that nothing was written. The last test calls the barcode
 * clean-up directly, without the database fixture.
 */
#include "purchasing_fixture.h"

#include "models/products/code_owner.h"
#include "services/purchasing_items/purchasing_items_service.h"

#include <gtest/gtest.h>

namespace {

class PendingProductsTest : public PurchasingDbTest {
protected:
    PurchasingItemsService service;

    // Gives a valid input whose barcode is padded with spaces and whose date is in day/month/year
    // form, so tests that leave them alone also exercise trimming and date conversion:
    // "15/08/2027" is stored as "2027-08-15".
    static CreatePendingProductInput input(const QString &name = QStringLiteral("Novamol 500"))
    {
        CreatePendingProductInput in;
        in.name = name;
        in.categoryId = QStringLiteral("cat-1");
        in.stripsCount = 2;
        in.pillsCount = 10;
        in.costPrice = 12.5;
        in.expiryDate = QStringLiteral("15/08/2027");
        in.barcode = QStringLiteral(" 6001234567890 ");
        return in;
    }
    PurchaseSearchProductModel create(const CreatePendingProductInput &in)
    {
        return awaitTask(service.createPendingProductForPurchase(in, kOrg));
    }
};

} // namespace

TEST_F(PendingProductsTest, PickListsAreLiveSortedAndSkipEmptyIdsOrNames)
{
    exec("INSERT INTO categories (id, name) VALUES ('c2', 'Vitamins'), ('c1', 'Analgesics'), ('c3', ''), "
         "('c4', 'Antibiotics')");
    exec("UPDATE categories SET deleted_at = '2026-01-01' WHERE id = 'c4'");
    exec("INSERT INTO units (id, name) VALUES ('u1', 'mg'), ('u2', NULL)");
    exec("INSERT INTO dosage_forms (id, name) VALUES ('d1', 'Tablet')");
    exec("INSERT INTO active_ingredients (id, name) VALUES ('a1', 'Paracetamol')");

    const QList<ProductLookupOption> categories = awaitTask(service.getProductCategories());
    // Of four categories, "c3" is skipped for its empty name and "c4" for its deletion. The other
    // two are sorted by name, which puts "c1" (Analgesics) ahead of "c2" (Vitamins) although it
    // was inserted second.
    ASSERT_EQ(categories.size(), 2);
    EXPECT_EQ(categories[0], (ProductLookupOption{"c1", "Analgesics"}));
    EXPECT_EQ(categories[1].id, "c2");
    EXPECT_EQ(awaitTask(service.getUnits()), (QList<ProductLookupOption>{{"u1", "mg"}}));
    EXPECT_EQ(awaitTask(service.getDosageForms()).size(), 1);
    EXPECT_EQ(awaitTask(service.getActiveIngredients()).size(), 1);
}

TEST_F(PendingProductsTest, CreatingAnIngredientReusesOneThatDiffersOnlyInCase)
{
    exec("INSERT INTO active_ingredients (id, name) VALUES ('a1', 'Paracetamol')");
    // The name is trimmed and matched without regard to case, and the result carries the stored
    // spelling, not the typed one.
    EXPECT_EQ(awaitTask(service.createActiveIngredient(QStringLiteral("  PARACETAMOL "))),
              (ProductLookupOption{"a1", "Paracetamol"}));
    // A name that is blank after trimming gives no option and no row, which the count of 2 at the
    // end confirms.
    EXPECT_EQ(awaitTask(service.createActiveIngredient(QStringLiteral("   "))), std::nullopt);

    const std::optional<ProductLookupOption> made = awaitTask(service.createActiveIngredient(QStringLiteral(" Ibuprofen ")));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Ibuprofen");
    EXPECT_EQ(value("SELECT name FROM active_ingredients WHERE id = ?", {made->id}).toString(), "Ibuprofen");
    EXPECT_EQ(count("active_ingredients"), 2);
}

TEST_F(PendingProductsTest, ANewProductIsPendingWithItsIngredientsAndPharmacyRowInOneUpload)
{
    // Fixes the clock so that the created_at text can be compared exactly.
    setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
    CreatePendingProductInput in = input();
    // With main code 6001234567890, "ABC-1" is kept after trimming, "abc-1" repeats it, the third
    // entry repeats the main code and the empty one is dropped. That leaves "ABC-1" and "Abc-2",
    // in the order given.
    in.alternativeBarcodes = {" ABC-1 ", "abc-1", "6001234567890", "", "Abc-2"};
    // The entry with a blank id is dropped. "a1" has no strength and a blank unit, stored as "0"
    // and NULL, while " 500 " for "a2" is trimmed to "500".
    in.activeIngredients = {{"a1", std::nullopt, QStringLiteral(" ")}, {"  ", QStringLiteral("5"), std::nullopt},
                            {"a2", QStringLiteral(" 500 "), QStringLiteral("u1")}};
    in.sellPrice = 20;
    // Entries written in one local transaction share a tx_id, so counting distinct values counts
    // uploads. The final check expects exactly one more, which means that the product, its
    // ingredients and the pharmacy row were committed together.
    const int uploadsBefore = value("SELECT COUNT(DISTINCT tx_id) FROM ps_crud").toInt();

    const PurchaseSearchProductModel made = create(in);
    EXPECT_FALSE(made.matchedExistingProduct);
    EXPECT_FALSE(made.reusedExistingOrganizationProduct);
    EXPECT_EQ(made.productName, "Novamol 500");
    EXPECT_TRUE(made.hasOrganizationProduct());
    EXPECT_EQ(made.organizationCostPrice, 12.5);
    EXPECT_EQ(made.organizationSellPrice, 20.0);
    EXPECT_EQ(made.productStripsCount, 2);

    const syncdb::Row p = rows("SELECT * FROM products WHERE id = ?", {made.productId}).first();
    EXPECT_EQ(p.value("status").toString(), "pending");
    EXPECT_EQ(p.value("is_active").toInt(), 0);
    EXPECT_EQ(p.value("bar_code").toString(), "6001234567890");
    EXPECT_TRUE(p.value("qr_code").isNull());
    EXPECT_EQ(p.value("alternative_barcodes").toString(), R"(["ABC-1","Abc-2"])");
    EXPECT_EQ(p.value("created_at").toString(), "2026-03-01T09:30:00.000");

    const syncdb::Rows ingredients =
        rows("SELECT active_ingredient_id, strength, unit_id FROM product_active_ingredients WHERE product_id = ? "
             "ORDER BY active_ingredient_id", {made.productId});
    ASSERT_EQ(ingredients.size(), 2);
    EXPECT_EQ(ingredients[0].value("strength").toString(), "0");
    EXPECT_TRUE(ingredients[0].value("unit_id").isNull());
    EXPECT_EQ(ingredients[1].value("strength").toString(), "500");

    const syncdb::Row op = rows("SELECT * FROM organization_products WHERE product_id = ?", {made.productId}).first();
    EXPECT_EQ(op.value("organization_id").toString(), kOrg);
    EXPECT_EQ(op.value("expire_date").toString(), "2027-08-15");
    EXPECT_EQ(op.value("id").toString(), *made.organizationProductId);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT tx_id) FROM ps_crud").toInt(), uploadsBefore + 1);
}

TEST_F(PendingProductsTest, PlainIngredientIdsAreStoredOncePerDistinctTrimmedId)
{
    CreatePendingProductInput in = input();
    in.barcode.reset();
    // An unreadable date does not stop the creation; expire_date is stored as NULL.
    in.expiryDate = QStringLiteral("not a date");
    // This list holds bare ids without strength or unit. " a1 " equals "a1" once trimmed and the
    // blank is dropped, so two rows remain.
    in.activeIngredientIds = {"a1", " a1 ", "", "a2"};
    const PurchaseSearchProductModel made = create(in);
    EXPECT_EQ(count("product_active_ingredients", "product_id = ?", {made.productId}), 2);
    // With no alternative codes the column is NULL, not an empty JSON list.
    EXPECT_TRUE(value("SELECT alternative_barcodes FROM products WHERE id = ?", {made.productId}).isNull());
    EXPECT_TRUE(value("SELECT expire_date FROM organization_products WHERE product_id = ?", {made.productId}).isNull());
}

TEST_F(PendingProductsTest, ACodeOwnedLocallyRefusesTheProductAndWritesNothing)
{
    exec("INSERT INTO products (id, name, bar_code, status) VALUES ('p-old', 'Old Panadol', '6001234567890', 'accepted')");
    // The padded barcode matches the stored code of "p-old" once trimmed, and that is what
    // triggers the refusal.
    CreatePendingProductInput in = input();
    try {
        create(in);
        // Reached just when no exception was thrown; it ends the test, so the counts below are not
        // checked after a wrong success.
        FAIL() << "expected a duplicate code";
    } catch (const DuplicateProductCodeException &e) {
        EXPECT_EQ(e.owner.id, "p-old");
        EXPECT_EQ(e.owner.name, "Old Panadol");
    }
    // The one product is the seeded "p-old". The pharmacy row and ingredient counts show that the
    // refusal leaves no partial write behind.
    EXPECT_EQ(count("products"), 1);
    EXPECT_EQ(count("organization_products"), 0);
    EXPECT_EQ(count("product_active_ingredients"), 0);
}

TEST_F(PendingProductsTest, BindingReusesTheStockedRowUnchangedOrWritesOneNewRow)
{
    exec("INSERT INTO products (id, name, bar_code, status, product_strips_count) "
         "VALUES ('p1', 'Panadol', '111222333', 'accepted', 3)");
    exec("INSERT INTO organization_products (id, organization_id, product_id, cost_price, sell_price, expire_date) "
         "VALUES ('op1', ?, 'p1', 4, 6, '2027-01-01')", {kOrg});

    // The pharmacy already stocks "p1", so the date and prices passed here are ignored. The model
    // reports the stored cost of 4 and the stored date 2027-01-01.
    const PurchaseSearchProductModel reused = awaitTask(service.bindExistingProductToOrganization(
        "2030-01-01", kOrg, "p1", 5, 9.0, 7.0, QStringLiteral("111222333")));
    EXPECT_TRUE(reused.matchedExistingProduct);
    EXPECT_TRUE(reused.reusedExistingOrganizationProduct);
    EXPECT_EQ(reused.organizationProductId, "op1");
    EXPECT_EQ(reused.organizationCostPrice, 4.0);
    EXPECT_EQ(reused.organizationExpireDate, "2027-01-01");
    EXPECT_EQ(count("organization_products"), 1);

    // Through the create operation, the other pharmacy, with a sell price of 0 and no code at all.
    CreatePendingProductInput in = input();
    // A padded existing id sends the create operation down the binding path. The name "Novamol
    // 500" from the input is then not used, and the result carries "Panadol" and its strip count
    // of 3.
    in.existingProductId = QStringLiteral(" p1 ");
    in.barcode.reset();
    in.sellPrice = 0;
    in.expiryDate = QStringLiteral("2028-05-31");
    const PurchaseSearchProductModel bound = awaitTask(service.createPendingProductForPurchase(in, kOtherOrg));
    EXPECT_TRUE(bound.matchedExistingProduct);
    EXPECT_FALSE(bound.reusedExistingOrganizationProduct);
    EXPECT_EQ(bound.productName, "Panadol");
    EXPECT_EQ(bound.productStripsCount, 3);
    const syncdb::Row op = rows("SELECT * FROM organization_products WHERE organization_id = ?", {kOtherOrg}).first();
    // A sell price of 0 is stored as NULL, that is, as no price.
    EXPECT_TRUE(op.value("sell_price").isNull());
    EXPECT_EQ(op.value("cost_price").toDouble(), 12.5);
    EXPECT_EQ(op.value("expire_date").toString(), "2028-05-31");
    // Binding must not turn an accepted product back into a pending one.
    EXPECT_EQ(value("SELECT status FROM products WHERE id = 'p1'").toString(), "accepted");
}

TEST_F(PendingProductsTest, BindingRefusesWhenTheCodeChangedOwner)
{
    exec("INSERT INTO products (id, name, bar_code) VALUES ('p1', 'Panadol', '111'), ('p2', 'Other', '999888777')");
    try {
        // The code belongs to "p2" while the call binds "p1", so the two disagree about the owner
        // and the binding has to stop before it writes a pharmacy row.
        awaitTask(service.bindExistingProductToOrganization("", kOrg, "p1", std::nullopt, std::nullopt, 1.0,
                                                            QStringLiteral("999888777")));
        FAIL() << "expected code_owner_changed";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "code_owner_changed");
    }
    EXPECT_EQ(count("organization_products"), 0);
}

TEST(PurchasingAltBarcodes, RepeatsOfTheMainCodesAndOfEachOtherAreDroppedKeepingFirstCase)
{
    struct Case {
        QStringList alternatives;
        std::optional<QString> barcode, qr;
        // An unset value is expected when no code survives the clean-up, and it is distinct from
        // an empty list.
        std::optional<QStringList> expected;
    };
    // In the first case "AbC" wins over the later "abc", and " x1 " is kept as "x1". In the
    // second, " MAIN " and "qr-1" are matched after trimming and without regard to case, so just
    // "other" is left.
    const QList<Case> cases = {
        {{"AbC", "abc", " x1 ", "X1", "", "  "}, std::nullopt, std::nullopt, QStringList{"AbC", "x1"}},
        {{"main", "QR-1", "other"}, QStringLiteral(" MAIN "), QStringLiteral("qr-1"), QStringList{"other"}},
        {{"main", " "}, QStringLiteral("main"), std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PurchasingItemsService::_normalizeAltBarcodes(c.alternatives, c.barcode, c.qr), c.expected)
            << c.alternatives.join(',').toStdString();
}
