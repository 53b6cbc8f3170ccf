#include "catalogue_fixture.h"

#include "services/organization_products/organization_products_service.h"
#include "services/products/scanned_code_lookup.h"
#include "support/eventually.h"
#include "support/slow_query.h"

using namespace catalogue_test;

namespace {

const QString kEan = "6291041500213";      // a valid EAN-13
const QString kGtin = "06291041500213";    // its GTIN-14
const QString kUpc = "036000291452";       // a valid UPC-A
const QString kUpcGtin = "00036000291452"; // its GTIN-14

class ScanTest : public CatalogueDbTest {
protected:
    void SetUp() override
    {
        CatalogueDbTest::SetUp();
        sql("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) VALUES "
            "('s-main', 'org-1', 'Main', 1, 1), ('s-2', 'org-1', 'Fridge', 0, 1)");
    }
    void item(const QString &id, const QString &name, const QVariant &barCode, const QVariant &alternatives = QVariant(),
              const QVariant &status = "accepted", int active = 1, const QVariant &qr = QVariant())
    {
        sql("INSERT INTO products (id, name, bar_code, qr_code, alternative_barcodes, status, is_active, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, '2026-01-01T09:00:00', '2026-01-01T09:00:00')",
            {id, name, barCode, qr, alternatives, status, active});
    }
    void stock(const QString &op, const QVariant &storage, const QString &type, const QString &qty,
               const QVariant &batch = QVariant(), const QVariant &expiry = QVariant())
    {
        sql("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, batch_id, "
            "type, quantity, expire_date) VALUES (uuid(), 'org-1', ?, ?, ?, ?, ?, ?)",
            {op, storage, batch, type, qty, expiry});
    }
    void batch(const QString &id, const QString &op, const QString &gtin, const QString &expiry,
               const QString &updatedAt = "2026-01-01T09:00:00")
    {
        sql("INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date, gtin, updated_at) "
            "VALUES (?, ?, 'org-1', ?, ?, ?)",
            {id, op, expiry, gtin, updatedAt});
    }
    void index() { awaitTask(ProductCodeIndexService::ensureFresh(true)); }
    QList<CodeOwnerRank> owners(const QString &code) { return awaitTask(ScannedCodeLookup::rankedOwnersForCode(code)); }
    Result<PosScanResolution> scan(const QString &code, const QString &org = "org-1")
    {
        OrganizationProductsService service;
        return awaitTask(service.resolveScannedCodeForPos(org, code));
    }
    QStringList idsOf(const QList<OrganizationProductModel> &products)
    {
        QStringList ids;
        for (const OrganizationProductModel &p : products)
            ids << p.productId;
        return ids;
    }
};

} // namespace

TEST_F(ScanTest, OwnersRankedByWhereTheyCarryTheCodeAndEachFallback)
{
    item("b-alt", "Alpha", QVariant(), QString(R"(["%1"])").arg(kEan));
    item("a-main", "Zulu", kEan);
    item("c-gtin14", "Stored as GTIN-14", kUpcGtin);
    index();
    const QList<CodeOwnerRank> both{{2, "a-main"}, {0, "b-alt"}};
    EXPECT_EQ(owners(kEan), both);
    EXPECT_EQ(owners("  " + kGtin + " "), both);
    // Every written form of a stored GTIN-14.
    EXPECT_EQ(owners(kUpc), (QList<CodeOwnerRank>{{2, "c-gtin14"}}));
    EXPECT_EQ(owners("0" + kUpc), (QList<CodeOwnerRank>{{2, "c-gtin14"}}));
    EXPECT_EQ(awaitTask(ScannedCodeLookup::productIdsForCode(kEan)), QStringList({"a-main", "b-alt"}));
    // A GS1 string finds the GTIN it carries, in both written forms.
    EXPECT_EQ(owners("(01)" + kGtin + "(17)270131(10)LOT1"), both);
    EXPECT_EQ(owners("01" + kGtin + "17270131" + "10LOT1"), both);
    EXPECT_TRUE(owners("   ").isEmpty());
    EXPECT_TRUE(owners("no-such-code").isEmpty());

    // Products written after the last refresh (the index is not refreshed again within 30 s): the
    // exact barcode through the direct query, a whole alternative element through the lower-cased
    // test, never a part of one; "%" and "_" in a scan match only themselves.
    item("d-new", "New", "777888");
    item("e-new", "New alt", QVariant(), R"(["ALT-5566", "X_Y"])");
    item("f-new", "Linked", QVariant());
    sql("INSERT INTO product_identifiers (id, product_id, type, value) VALUES ('i1', 'f-new', 'gtin', '55667788')");
    EXPECT_EQ(owners("777888"), (QList<CodeOwnerRank>{{0, "d-new"}}));
    EXPECT_EQ(owners("55667788"), (QList<CodeOwnerRank>{{0, "f-new"}}));
    EXPECT_EQ(owners("alt-5566"), (QList<CodeOwnerRank>{{0, "e-new"}}));
    EXPECT_TRUE(owners("ALT-55").isEmpty());
    EXPECT_TRUE(owners("ALT%").isEmpty());
    EXPECT_TRUE(owners("X%Y").isEmpty());
    EXPECT_EQ(owners("x_y"), (QList<CodeOwnerRank>{{0, "e-new"}}));
    // A deleted product owns nothing.
    sql("UPDATE products SET deleted_at = '2026-02-01T00:00:00' WHERE id = 'a-main'");
    EXPECT_EQ(owners(kEan), (QList<CodeOwnerRank>{{0, "b-alt"}}));
}

TEST(PickByOrderTest, FirstRankedIdWithARowElseTheFirstRow)
{
    const auto key = [](const QVariantMap &row) -> std::optional<QString> {
        if (!row.contains("product_id"))
            return std::nullopt;
        return row.value("product_id").toString();
    };
    const QList<QVariantMap> rows{{{"product_id", "c"}, {"n", 1}}, {{"n", 2}}, {{"product_id", "b"}, {"n", 3}},
                                  {{"product_id", "b"}, {"n", 4}}};
    EXPECT_EQ(ScannedCodeLookup::pickByOrder(rows, {"a", "b", "c"}, key)->value("n"), 3);
    EXPECT_EQ(ScannedCodeLookup::pickByOrder(rows, {"x", "y"}, key)->value("n"), 1);
    EXPECT_FALSE(ScannedCodeLookup::pickByOrder({}, {"a"}, key));
}

TEST_F(ScanTest, PointOfSaleRanksCarriedThenMainStorageStockThenAccepted)
{
    // Carried before not carried, whatever the names.
    item("n1", "A not carried", "1111");
    item("n2", "B carried", "1111");
    orgProduct("op-n2", "n2");
    // Of two carried ones, stock in the main storage (or without storage) first; stock elsewhere
    // does not count.
    item("s1", "A other storage", "2222");
    item("s2", "B main storage", "2222");
    orgProduct("op-s1", "s1");
    orgProduct("op-s2", "s2");
    stock("op-s1", "s-2", "in", "9");
    stock("op-s2", QVariant(), "in", "2");
    // Then accepted or active ones.
    item("t1", "A pending", "3333", QVariant(), "pending", 0);
    item("t2", "B accepted", "3333", QVariant(), "accepted", 0);
    // A main barcode before an alternative code.
    item("u1", "A alternative", QVariant(), R"(["4444"])");
    item("u2", "B main", "4444");
    orgProduct("op-u1", "u1");
    index();

    const Result<PosScanResolution> carried = scan("1111");
    ASSERT_TRUE(carried.isRight());
    EXPECT_TRUE(carried.value().matchedByCode);
    EXPECT_EQ(idsOf(carried.value().products), QStringList({"n2", "n1"}));
    EXPECT_EQ(carried.value().codeTypes, (QList<int>{2, 2}));
    // The one not carried comes back without pharmacy prices and with nothing on hand.
    const OrganizationProductModel &uncarried = carried.value().products[1];
    EXPECT_TRUE(uncarried.id.isEmpty());
    EXPECT_FALSE(uncarried.sellPrice);
    EXPECT_EQ(uncarried.quantity.value_or(-1), 0);

    const Result<PosScanResolution> stocked = scan("2222");
    EXPECT_EQ(idsOf(stocked.value().products), QStringList({"s2", "s1"}));
    EXPECT_EQ(*stocked.value().products[0].quantity, 2);
    EXPECT_EQ(*stocked.value().products[1].quantity, 0);
    EXPECT_EQ(idsOf(scan("3333").value().products), QStringList({"t2", "t1"}));
    EXPECT_EQ(idsOf(scan("4444").value().products), QStringList({"u2", "u1"}));
    EXPECT_EQ(scan("4444").value().codeTypes, (QList<int>{2, 0}));

    // Two live pharmacy rows of one product: the product once.
    orgProduct("op-n2-b", "n2");
    EXPECT_EQ(idsOf(scan("1111").value().products), QStringList({"n2", "n1"}));

    // No owner: the typed search, not matched by code.
    const Result<PosScanResolution> miss = scan("B main");
    ASSERT_TRUE(miss.isRight());
    EXPECT_FALSE(miss.value().matchedByCode);
    EXPECT_TRUE(miss.value().codeTypes.isEmpty());
    EXPECT_EQ(idsOf(miss.value().products), QStringList({"s2", "u2"})); // in stock first
    EXPECT_TRUE(scan("nothing-here").value().isEmpty());
    EXPECT_TRUE(scan("  ").value().isEmpty());

    // A pharmacy without a main storage fails every scan with the storage's own error.
    const Result<PosScanResolution> noStorage = scan("1111", "org-none");
    ASSERT_TRUE(noStorage.isLeft());
    EXPECT_EQ(noStorage.failure().message(), "No Main Storage found for organization org-none");
}

TEST_F(ScanTest, ScannedExpiryChoices)
{
    item("p1", "Pack", kEan);
    orgProduct("op-1", "p1");
    batch("b-early", "op-1", kGtin, "2026-03-01", "2026-01-02T09:00:00");
    batch("b-late", "op-1", kGtin, "2026-09-01", "2026-01-01 09:00:00");
    batch("b-bad", "op-1", kGtin, "not a date", "2026-06-01T09:00:00");
    stock("op-1", "s-main", "in", "5", "b-early");
    stock("op-1", "s-main", "out", "5", "b-early"); // sold out
    stock("op-1", "s-main", "in", "3", "b-late");
    OrganizationProductsService service;
    auto expiry = [&service](const QString &product, const QString &code) {
        return awaitTask(service.scannedCodeExpiry("org-1", product, code));
    };
    // The earliest batch in stock, found by any written form of the GTIN.
    EXPECT_EQ(expiry("p1", kEan), QDateTime(QDate(2026, 9, 1), QTime(0, 0)));
    EXPECT_EQ(expiry("p1", kGtin), QDateTime(QDate(2026, 9, 1), QTime(0, 0)));
    // A GS1 string's own expiry wins over every batch; without expiry its GTIN is looked up.
    EXPECT_EQ(expiry("p1", "(01)" + kGtin + "(17)270131(10)LOT9"), QDateTime(QDate(2027, 1, 31), QTime(0, 0)));
    EXPECT_EQ(expiry("p1", "(01)" + kGtin + "(10)LOT9"), QDateTime(QDate(2026, 9, 1), QTime(0, 0)));
    // All sold out: the batch updated last ("T" or a space in its time).
    stock("op-1", "s-main", "out", "3", "b-late");
    EXPECT_EQ(expiry("p1", kEan), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    // Nothing to go on.
    EXPECT_FALSE(expiry("p1", "not a code"));
    EXPECT_FALSE(expiry("", kEan));
    EXPECT_FALSE(expiry("p1", "  "));
    EXPECT_FALSE(expiry("other", kEan));
}

TEST_F(ScanTest, CatalogueScanReturnsOnlyCarriedProducts)
{
    item("a", "Main owner, not carried", "5555");
    item("b", "Alternative owner, carried", QVariant(), R"(["5555"])");
    item("c", "Only owner, not carried", "6666");
    orgProduct("op-b", "b");
    index();
    OrganizationProductsService service;
    const Result<std::optional<OrganizationProductModel>> found = awaitTask(service.getProductByBarcode("org-1", "5555"));
    ASSERT_TRUE(found.isRight());
    ASSERT_TRUE(found.value());
    EXPECT_EQ(found.value()->productId, "b");
    EXPECT_FALSE(awaitTask(service.getProductByBarcode("org-1", "6666")).value());
    EXPECT_FALSE(awaitTask(service.getProductByBarcode("org-1", " ")).value());
}

// A scan reads on the lookup reader, which live lists never hold: it is answered while long live
// queries keep every other reader busy.
TEST_F(ScanTest, AScanIsAnsweredWhileLongLiveQueriesHoldTheOtherReaders)
{
    item("p1", "Panadol", kEan);
    orgProduct("op-1", "p1");
    stock("op-1", "s-main", "in", "5");
    index();
    ASSERT_TRUE(scan(kEan).isRight()); // the index checked and the main storage known once
    syncdb::Database &db = PowerSyncManager::db();
    ASSERT_EQ(db.readerCount(), syncdb::Database::kDefaultReaders);
    const QString slow = slowQuery(db, 2000);
    QObject owner;
    int delivered = 0;
    for (int i = 1; i < db.readerCount(); ++i) {
        syncdb::Watch *live = db.watch(slow, {}, {QStringList{QStringLiteral("products")}, 0}, &owner);
        QObject::connect(live, &syncdb::Watch::results, &owner, [&delivered](const syncdb::Rows &) { ++delivered; });
    }
    QCoreApplication::processEvents();
    QTest::qWait(50);
    ASSERT_EQ(delivered, 0);

    const Result<PosScanResolution> found = scan(kEan);
    EXPECT_EQ(delivered, 0) << "the scan waited for a live query";
    ASSERT_TRUE(found.isRight());
    EXPECT_EQ(idsOf(found.value().products), QStringList({"p1"}));
    ASSERT_EVENTUALLY(delivered == db.readerCount() - 1);
}
