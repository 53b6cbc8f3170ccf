#include "catalogue_fixture.h"

#include "services/organization_products/organization_products_service.h"
#include "services/organization_products/query_builders/org_product_queries.h"

using namespace catalogue_test;

namespace {

class PosSearchTest : public CatalogueDbTest {
protected:
    void SetUp() override
    {
        CatalogueDbTest::SetUp();
        sql("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) VALUES "
            "('s-main', 'org-1', 'Main', 1, 1), ('s-2', 'org-1', 'Fridge', 0, 1)");
    }
    void stock(const QString &op, const QVariant &storage, const QString &type, const QString &qty,
               const QVariant &expiry = QVariant())
    {
        sql("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, type, "
            "quantity, expire_date) VALUES (uuid(), 'org-1', ?, ?, ?, ?, ?)",
            {op, storage, type, qty, expiry});
    }
    void ingredient(const QString &id, const QString &name, const QString &productId)
    {
        sql("INSERT OR IGNORE INTO active_ingredients (id, name) VALUES (?, ?)", {id, name});
        sql("INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id, strength) VALUES (uuid(), ?, ?, '5')",
            {productId, id});
    }
    Result<PosCatalogSearchResult> search(const QString &term)
    {
        OrganizationProductsService service;
        return awaitTask(service.searchAllProductsForPosDetailed("org-1", term));
    }
    QStringList ids(const QString &term)
    {
        const Result<PosCatalogSearchResult> r = search(term);
        EXPECT_TRUE(r.isRight()) << term.toStdString();
        QStringList out;
        if (r.isRight())
            for (const OrganizationProductModel &p : r.value().products)
                out << p.productId;
        return out;
    }
};

} // namespace

TEST(PosCatalogQueryTest, IngredientListOnlyWhenThereAreIds)
{
    EXPECT_FALSE(OrgProductQueries::buildPosCatalogSearch(0).contains("?8"));
    const QString three = OrgProductQueries::buildPosCatalogSearch(3);
    EXPECT_TRUE(three.contains("IN (?8, ?9, ?10)"));
    EXPECT_FALSE(three.contains("?11"));
}

TEST_F(PosSearchTest, TiersMainStorageStockAndProductsNeverCarried)
{
    product("never", "Panadol never carried");
    product("zero", "Panadol zero");
    product("neg", "Panadol sold past zero");
    product("other", "Panadol in the fridge only");
    product("pos", "Panadol in stock");
    product("twice", "Panadol two rows");
    orgProduct("op-zero", "zero");
    orgProduct("op-neg", "neg", QVariant(), "2026-05-01", 12.5);
    orgProduct("op-other", "other");
    orgProduct("op-pos", "pos");
    orgProduct("op-tw-1", "twice");
    orgProduct("op-tw-2", "twice");
    stock("op-neg", "s-main", "out", "2");
    stock("op-other", "s-2", "in", "7");
    stock("op-pos", QVariant(), "in", "4", "2027-01-01"); // a movement without storage is the main storage's
    stock("op-tw-1", "s-main", "in", "1");
    stock("op-tw-2", "s-main", "in", "2");
    sql("INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date) VALUES "
        "('b1', 'op-pos', 'org-1', '2027-06-01'), ('b2', 'op-pos', 'org-1', '')");

    const Result<PosCatalogSearchResult> r = search("panadol");
    ASSERT_TRUE(r.isRight());
    QStringList order;
    for (const OrganizationProductModel &p : r.value().products)
        order << p.productId + "=" + QString::number(p.quantity.value_or(-99));
    // In stock by name, then below zero, then none (by name, the never-carried one among them);
    // two pharmacy rows of one product give it twice, each with the stock of both.
    EXPECT_EQ(order, QStringList({"pos=4", "twice=3", "twice=3", "neg=-2", "other=0", "never=0", "zero=0"}));
    const OrganizationProductModel &pos = r.value().products[0];
    EXPECT_EQ(pos.expireDate->date(), QDate(2027, 6, 1)); // the latest batch expiry first
    EXPECT_EQ(r.value().products[3].expireDate->date(), QDate(2026, 5, 1)); // the row's own
    EXPECT_EQ(*r.value().products[3].sellPrice, 12.5);
    EXPECT_EQ(pos.productStatus, std::nullopt); // the fixture's products carry no status
    const OrganizationProductModel &never = r.value().products[5];
    EXPECT_TRUE(never.id.isEmpty());
    EXPECT_FALSE(never.sellPrice);
    EXPECT_EQ(never.organizationId, "org-1");

    // One product in the same shape.
    OrganizationProductsService service;
    const auto one = awaitTask(service.getPosCatalogProductById("org-1", "twice"));
    ASSERT_TRUE(one.isRight() && one.value());
    EXPECT_EQ(*one.value()->quantity, 3);
    const auto uncarried = awaitTask(service.getPosCatalogProductById("org-1", "never"));
    ASSERT_TRUE(uncarried.value());
    EXPECT_TRUE(uncarried.value()->id.isEmpty());
    sql("UPDATE products SET deleted_at = '2026-02-01T00:00:00' WHERE id = 'zero'");
    EXPECT_FALSE(awaitTask(service.getPosCatalogProductById("org-1", "zero")).value());
}

TEST_F(PosSearchTest, IngredientsDigitsLinkedGtinsAndNothingToSearch)
{
    product("by-name", "Compound tablets");
    product("by-ingredient", "Brand X");
    product("linked", "Linked box");
    ingredient("ai-1", "Compound 1234567x", "by-ingredient");
    ingredient("ai-1", "Compound 1234567x", "by-name");
    sql("INSERT INTO product_identifiers (id, product_id, type, value) VALUES ('i1', 'linked', 'gtin', '06291041500213')");

    // Found by name and through the ingredient: once, with its ingredient names; by the ingredient only.
    const Result<PosCatalogSearchResult> r = search("compound");
    ASSERT_TRUE(r.isRight());
    EXPECT_EQ(ids("compound"), QStringList({"by-ingredient", "by-name"}));
    EXPECT_EQ(r.value().ingredientMatches.value("by-ingredient"), "compound 1234567x");
    EXPECT_EQ(r.value().ingredientMatches.value("by-name"), "compound 1234567x");

    // Six digits or more and nothing else is a code: no ingredient match; five digits, or digits
    // with letters, are matched against ingredient names.
    EXPECT_TRUE(ids("1234567").isEmpty());
    EXPECT_TRUE(ids("123456").isEmpty());
    EXPECT_EQ(ids("12345"), QStringList({"by-ingredient", "by-name"}));
    EXPECT_EQ(ids("234567x"), QStringList({"by-ingredient", "by-name"}));
    EXPECT_TRUE(search("12345").value().ingredientMatches.contains("by-ingredient"));

    // A full EAN-13 finds the product linked by its GTIN-14; a part of the identifier too.
    EXPECT_EQ(ids("6291041500213"), QStringList{"linked"});
    EXPECT_EQ(ids("629104150"), QStringList{"linked"});

    // Nothing to search: no database needed.
    EXPECT_TRUE(ids("   ").isEmpty());
    EXPECT_TRUE(ids(QString::fromUtf8("\u0640\u064E")).isEmpty());
    awaitTask(PowerSyncManager::resetForTests());
    EXPECT_TRUE(ids(" ").isEmpty());
    const Result<PosCatalogSearchResult> closed = search("compound");
    ASSERT_TRUE(closed.isLeft());
    EXPECT_EQ(closed.failure().message(), "PowerSync not initialized. Call PowerSyncManager.initialize() first.");
}
