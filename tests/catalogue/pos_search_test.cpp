#include "catalogue_fixture.h"

#include "services/organization_products/organization_products_service.h"
#include "services/organization_products/query_builders/org_product_queries.h"
#include "services/products/product_search_mirror.h"
#include "services/products/products_service.h"
#include "services/purchasing_items/organization_products_mirror.h"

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

namespace {

// Every field of a row of the point of sale's shape, so that two searches compare row for row.
QString wholeRow(const OrganizationProductModel &p)
{
    const auto num = [](const auto &v) { return v ? QString::number(double(*v), 'g', 15) : QStringLiteral("-"); };
    const auto text = [](const std::optional<QString> &v) { return v ? *v : QStringLiteral("-"); };
    const auto date = [](const std::optional<QDateTime> &v) { return v ? v->toString(Qt::ISODate) : QStringLiteral("-"); };
    return QStringList{p.id, p.organizationId, p.productId, num(p.costPrice), num(p.lastPurchaseCost), num(p.avgCostPrice),
                       num(p.sellPrice), num(p.reorderLimit), date(p.expireDate), p.name, text(p.description), text(p.image),
                       num(p.quantity), num(p.productStripsCount), num(p.productPillsCount), text(p.barCode), text(p.qrCode),
                       p.alternativeBarcodes ? p.alternativeBarcodes->join(',') : QStringLiteral("-"), text(p.productStatus),
                       num(p.productIsActive), p.createdAt.toString(Qt::ISODate), p.updatedAt.toString(Qt::ISODate)}
        .join(QStringLiteral(" | "));
}

class PosSearchFromMemoryTest : public PosSearchTest {
protected:
    void TearDown() override
    {
        OrganizationProductsMirror::servesSearches = true;
        OrganizationProductsMirror::resetForTests();
        ProductSearchMirror::resetForTests();
        PosSearchTest::TearDown();
    }
    QStringList rowsOf(const QString &term, bool fromMemory)
    {
        OrganizationProductsMirror::servesSearches = fromMemory;
        const Result<PosCatalogSearchResult> r = search(term);
        OrganizationProductsMirror::servesSearches = true;
        EXPECT_TRUE(r.isRight()) << term.toStdString();
        QStringList out;
        if (r.isLeft())
            return out;
        for (const OrganizationProductModel &p : r.value().products)
            out << wholeRow(p) + " / " + r.value().ingredientMatches.value(p.productId);
        return out;
    }
    // The catalogue picker's search: its products by id and name, in order.
    QStringList pickerRows(const QString &term, bool fromMemory)
    {
        OrganizationProductsMirror::servesSearches = fromMemory;
        ProductsService products;
        const QList<ProductModel> found = awaitTask(products.searchProductsWithFallback(term));
        OrganizationProductsMirror::servesSearches = true;
        QStringList out;
        for (const ProductModel &p : found)
            out << p.id.value_or("-") + "=" + p.name;
        return out;
    }
    // Every term answers the same rows from memory as from the database, and the copy served them.
    void expectSameRows(const char *step)
    {
        const QStringList terms{
            "pan", "PANADOL", "ol", "a", "500", "0", // Latin and digits: names, strengths, ties on one name
            QString::fromUtf8("\u0623\u0645\u0648"), QString::fromUtf8("\u0627\u0645\u0648"), // hamza forms fold to alef
            QString::fromUtf8("\u0634\u0631\u0627\u0628"), QString::fromUtf8("\u0629"), QString::fromUtf8("\u064A"),
            "paracetamol", "ibu",                 // ingredients
            "6291041500213", "629104", "6290000", // a GTIN of an identifier, a part of it, bar codes
            "zz-nothing",
            // Nothing in the index: the picker looks for the lowered term in the names and codes.
            QString::fromUtf8("\u064E"), "alt-77", "lt-7", "SPA",
        };
        const int loads = OrganizationProductsMirror::_posLoadCount();
        // The first use after a change it cannot follow row by row reads the copy whole; meanwhile the
        // database answers. Once read, the copy answers.
        const std::optional<QList<OrganizationProductsMirror::PosRow>> served =
            awaitTask(OrganizationProductsMirror::rankedForPos("org-1", mainStorage(), QStringList{"p-pan-1"}, 100));
        EXPECT_TRUE(served.has_value()) << step;
        EXPECT_TRUE(OrganizationProductsMirror::readyForPos("org-1", mainStorage())) << step;
        for (const QString &term : terms) {
            EXPECT_EQ(rowsOf(term, true), rowsOf(term, false)) << step << ": " << term.toStdString();
            EXPECT_EQ(pickerRows(term, true), pickerRows(term, false)) << step << ": " << term.toStdString();
        }
        lastLoads = OrganizationProductsMirror::_posLoadCount() - loads;
    }
    static QString mainStorage() { return awaitTask(StoragesService::getMainStorageId("org-1")); }
    int lastLoads = 0;
};

} // namespace

TEST_F(PosSearchFromMemoryTest, TheCopyAnswersAsTheDatabaseDoesThroughRenamesDeletesAndStockMoves)
{
    product("p-pan-1", "Panadol 500 mg", "2026-01-01T09:00:00", "6290000000011");
    product("p-pan-2", "Panadol 500 mg", "2026-01-02T09:00:00", "6290000000028"); // the same name: by id
    product("p-pan-3", "Panadol Extra", "2026-01-03T09:00:00");
    product("p-sol", "Solpadeine");
    product("p-amo", QString::fromUtf8("\u0623\u0645\u0648\u0643\u0633\u064A\u0644 \u0634\u0631\u0627\u0628"));
    product("p-amo2", QString::fromUtf8("\u0625\u0645\u0648\u0643\u0633\u0649 \u0634\u0631\u0627\u0628\u0629"));
    product("p-none", QVariant()); // a product without a name ranks first among its tier
    product("p-link", "Linked box");
    product("p-ibu", "Brufen 400");
    product("p-dia", QString::fromUtf8("\u062F\u0648\u0627\u0621\u064E"), "2026-01-01T09:00:00", "SPA-1", "[\"ALT-77\"]");
    product("p-dia2", QString::fromUtf8("\u0628\u064E\u0646\u062F\u0648\u0644"), "2026-01-01T09:00:00", QVariant(),
            "[\"X-ALT-7\"]");
    product("p-gone", "Panadol old", "2026-01-01T09:00:00");
    sql("UPDATE products SET deleted_at = '2026-01-05T00:00:00' WHERE id = 'p-gone'");
    sql("INSERT INTO product_identifiers (id, product_id, type, value) VALUES ('i1', 'p-link', 'gtin', '06291041500213'), "
        "('i2', 'p-none', 'gtin', '0629000000999'), ('i3', 'p-sol', 'code', '')");
    ingredient("ai-para", "Paracetamol", "p-pan-1");
    ingredient("ai-para", "Paracetamol", "p-sol");
    ingredient("ai-ibu", "Ibuprofen", "p-ibu");
    orgProduct("op-pan-1", "p-pan-1", QVariant(), "2026-09-01", 12.5);
    orgProduct("op-pan-2a", "p-pan-2");
    orgProduct("op-pan-2b", "p-pan-2"); // two rows of one product: both, each with the stock of both
    orgProduct("op-sol", "p-sol");
    orgProduct("op-amo", "p-amo");
    orgProduct("op-ibu", "p-ibu");
    orgProduct("op-other-org", "p-pan-3", QVariant(), QVariant(), 3.0, "org-2");
    stock("op-pan-1", "s-main", "in", "5", "2027-01-01");
    stock("op-pan-2a", "s-main", "in", "1");
    stock("op-pan-2b", "s-main", "out", "3"); // the product below zero
    stock("op-sol", "s-2", "in", "9");        // another storage: none on hand
    stock("op-amo", QVariant(), "in", "2");  // no storage: the main one's
    stock("op-ibu", "s-main", "out", "1");
    stock("op-other-org", "s-main", "in", "4");
    expectSameRows("at first");
    // Found by the picker's look in the raw texts, from the copy: by name bytes, then in row order.
    EXPECT_EQ(pickerRows(QString::fromUtf8("\u064E"), true),
              (QStringList{QString::fromUtf8("p-dia2=\u0628\u064E\u0646\u062F\u0648\u0644"),
                           QString::fromUtf8("p-dia=\u062F\u0648\u0627\u0621\u064E")}));
    EXPECT_EQ(pickerRows("lt-7", true), (QStringList{QString::fromUtf8("p-dia2=\u0628\u064E\u0646\u062F\u0648\u0644"),
                                                     QString::fromUtf8("p-dia=\u062F\u0648\u0627\u0621\u064E")}));

    // Local writes: the touched rows are read again, nothing whole.
    const std::vector<std::pair<const char *, QString>> steps{
        {"a sale takes the last packs", "INSERT INTO organization_product_transactions (id, organization_id, "
                                        "organization_product_id, storage_id, type, quantity) VALUES ('t-sale', 'org-1', "
                                        "'op-pan-1', 's-main', 'out', '5')"},
        {"a purchase brings stock", "INSERT INTO organization_product_transactions (id, organization_id, "
                                    "organization_product_id, storage_id, type, quantity) VALUES ('t-buy', 'org-1', "
                                    "'op-ibu', NULL, 'in', '7')"},
        {"a movement voided", "UPDATE organization_product_transactions SET deleted_at = '2026-02-01' WHERE id = 't-buy'"},
        {"a movement of another storage", "INSERT INTO organization_product_transactions (id, organization_id, "
                                          "organization_product_id, storage_id, type, quantity) VALUES ('t-away', 'org-1', "
                                          "'op-pan-1', 's-other', 'in', '4')"},
        {"a movement written voided", "INSERT INTO organization_product_transactions (id, organization_id, "
                                      "organization_product_id, storage_id, type, quantity, deleted_at) VALUES ('t-void', "
                                      "'org-1', 'op-amo', 's-main', 'in', '3', '2026-02-01')"},
        {"a purchase of a later expiry", "INSERT INTO organization_product_transactions (id, organization_id, "
                                         "organization_product_id, storage_id, type, quantity, expire_date) VALUES "
                                         "('t-late', 'org-1', 'op-amo', 's-main', 'in', '2', '2031-06-01')"},
        {"a movement of another pharmacy", "INSERT INTO organization_product_transactions (id, organization_id, "
                                           "organization_product_id, storage_id, type, quantity) VALUES ('t-org2', 'org-2', "
                                           "'op-other-org', NULL, 'in', '6')"},
        {"a new row of the pharmacy", "INSERT INTO organization_products (id, organization_id, product_id, sell_price) "
                                      "VALUES ('op-link', 'org-1', 'p-link', 8)"},
        {"a row of the pharmacy removed", "UPDATE organization_products SET deleted_at = '2026-02-01' WHERE id = 'op-pan-2b'"},
        {"a row moved to another pharmacy", "UPDATE organization_products SET organization_id = 'org-2' WHERE id = 'op-sol'"},
    };
    for (const auto &[step, statement] : steps) {
        sql(statement);
        const int rowReads = OrganizationProductsMirror::_posRowReadCount();
        expectSameRows(step);
        EXPECT_EQ(lastLoads, 0) << step;
        EXPECT_GT(OrganizationProductsMirror::_posRowReadCount(), rowReads) << step;
    }

    // Renames and deletes of products, a movement deleted outright and a write the copy cannot follow
    // row by row: read again, still the same rows.
    const std::vector<std::pair<const char *, QString>> wider{
        {"a rename moves a product", "UPDATE products SET name = 'Aaa Panadol', updated_at = '2026-03-01T00:00:00' "
                                     "WHERE id = 'p-pan-3'"},
        {"a product deleted", "UPDATE products SET deleted_at = '2026-03-02T00:00:00' WHERE id = 'p-pan-2'"},
        {"a movement deleted outright", "DELETE FROM organization_product_transactions WHERE id = 't-sale'"},
    };
    for (const auto &[step, statement] : wider) {
        sql(statement);
        expectSameRows(step);
        EXPECT_GT(lastLoads, 0) << step;
    }
    awaitTask(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.exec(QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                              "storage_id, type, quantity) VALUES ('t-raw', 'org-1', 'op-amo', 's-main', 'out', '9')"));
    }));
    expectSameRows("a write followed table by table");
    EXPECT_GT(lastLoads, 0);
}
