/*
 * Exercises the product catalogue service against a test database: text search, paging, ranking
 * the owners of a scanned code, and linking GTINs to products. The fixture's helpers write rows
 * straight through SQL, and the tests then await the service's coroutines and compare ids, names
 * or stored rows. Scans and GTIN lookups go through a code index, so it is refreshed after rows
 * are written and before the lookup.
 */
#include "catalogue_fixture.h"

#include "services/products/products_service.h"

using namespace catalogue_test;

namespace {

class ProductsServiceTest : public CatalogueDbTest {
protected:
    // A null barCode makes a product without a main barcode, one that can own a code only through
    // an identifier row.
    void item(const QString &id, const QString &name, const QVariant &barCode, const QVariant &status = "accepted",
              int active = 1)
    {
        sql("INSERT INTO products (id, name, bar_code, status, is_active, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, '2026-01-01T09:00:00', '2026-01-01T09:00:00')",
            {id, name, barCode, status, active});
    }
    // Without a stock argument the pharmacy lists the product but has no movement for it, so
    // carried and in stock can be set up separately.
    void carried(const QString &op, const QString &productId, const QString &stock = QString())
    {
        orgProduct(op, productId);
        if (!stock.isEmpty())
            movement(op, "in", stock);
    }
    // Stores the value exactly as given, with no padding to 14 digits, so the caller passes the
    // form the test needs.
    void identifier(const QString &productId, const QString &value)
    {
        sql("INSERT INTO product_identifiers (id, product_id, type, value) VALUES (uuid(), ?, 'gtin', ?)", {productId, value});
    }
    QStringList names(const QList<ProductModel> &products)
    {
        QStringList out;
        for (const ProductModel &p : products)
            out << p.name;
        return out;
    }
    QStringList search(const QString &term) { return names(awaitTask(service.searchProductsWithFallback(term))); }
    std::optional<ScannedCodeResolution> resolve(const QString &code)
    {
        awaitTask(ProductCodeIndexService::ensureFresh(true));
        return awaitTask(service.resolveScannedCode(code, "org-1"));
    }
    ProductsService service;
};

} // namespace

TEST_F(ProductsServiceTest, SearchUsesTheIndexEscapesPatternsAndFallsBackToRawText)
{
    item("p1", "Vitamin A_B", "111");
    item("p2", "Vitamin AxB", "222");
    item("p3", QString::fromUtf8("دواءَ"), "333");
    sql("INSERT INTO products (id, name, alternative_barcodes, created_at, updated_at) VALUES "
        "('p4', 'Zinc', '[\"ALT-9\"]', '2026-01-01T09:00:00', '2026-01-01T09:00:00')");
    // What makes this row unreadable is the missing updated_at: p4 also has no barcode or status,
    // yet it is found.
    sql("INSERT INTO products (id, name, created_at) VALUES ('bad', 'Vitamin broken', '2026-01-01T09:00:00')");
    // An unescaped underscore in LIKE matches any one character, so "Vitamin AxB" would come back
    // too.
    EXPECT_EQ(search("a_b"), QStringList{"Vitamin A_B"});
    EXPECT_EQ(search("vitamin"), (QStringList{"Vitamin A_B", "Vitamin AxB"})); // the unreadable row is skipped
    EXPECT_EQ(search("alt-9"), QStringList{"Zinc"});
    // Only a diacritic: nothing to fold, so the raw lower-cased term is looked for.
    EXPECT_EQ(search(QString::fromUtf8("َ")), QStringList{QString::fromUtf8("دواءَ")});
    EXPECT_EQ(search("   "), QStringList{});

    const QList<ProductModel> page = awaitTask(service.getProductsPage(1));
    // The argument counts rows to skip, not pages: in name order "Vitamin A_B" is passed over, and
    // the unreadable row is dropped from the rest.
    EXPECT_EQ(names(page), (QStringList{"Vitamin AxB", "Zinc", QString::fromUtf8("دواءَ")}));
    EXPECT_EQ(ProductsService::_likeEscape(R"(a\b%c_d)"), QString(R"(a\\b\%c\_d)"));
}

TEST_F(ProductsServiceTest, ScanRanksByCodeTypeThenPharmacyStockAndAcceptanceWithARunnerUpOnATie)
{
    item("a", "Alpha", "6291041500213");
    item("b", "Beta", "6291041500213");
    carried("op-a", "a", "5");
    carried("op-b", "b", "3");
    std::optional<ScannedCodeResolution> r = resolve("6291041500213");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->best.id, "a");
    // Stock of 5 against 3 does not settle it: both are main-barcode owners, accepted and in
    // stock, so the second is reported as well.
    ASSERT_TRUE(r->runnerUp);
    EXPECT_EQ(r->runnerUp->id, "b");

    // 3 in less 3 out leaves Beta with nothing on hand, which ends the tie.
    movement("op-b", "out", "3");
    r = resolve("6291041500213");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->best.id, "a");
    EXPECT_FALSE(r->runnerUp);

    // A main-barcode owner beats an identifier owner that only the pharmacy carries.
    item("main", "Main owner", "036000291452", "pending", 0);
    item("linked", "Linked owner", QVariant());
    // This is the 12-digit code scanned below with two zeros in front, so both products own it and
    // the ranking has to choose.
    identifier("linked", "00036000291452");
    carried("op-l", "linked", "9");
    r = resolve("036000291452");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->best.id, "main");
    EXPECT_FALSE(r->runnerUp);
    EXPECT_FALSE(resolve("nobody-has-it"));
    EXPECT_FALSE(resolve("  "));
}

TEST_F(ProductsServiceTest, AttachGtinOutcomes)
{
    useTestClock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890)));
    item("own", "Own", "6291041500213");
    item("other", "Other", "036000291452");
    item("target", "Target", QVariant());
    const auto identifiers = [this] { return query("SELECT product_id, value, created_at, updated_at, is_primary FROM product_identifiers"); };

    // The first twelve digits give a weighted sum of 57, so the check digit must be 3; ending in
    // 4, the code is refused and no row is written.
    EXPECT_EQ(awaitTask(service.attachGtin("own", "6291041500214")), GtinAttachOutcome::invalid());
    EXPECT_TRUE(identifiers().isEmpty());

    // The product's own bar_code does not count as a link: a row is still created, with the 13
    // digits padded to 14.
    const GtinAttachOutcome created = awaitTask(service.attachGtin("own", "6291041500213"));
    EXPECT_EQ(created, (GtinAttachOutcome{GtinAttachStatus::created, QString("06291041500213"), std::nullopt, std::nullopt}));
    const syncdb::Rows rows = identifiers();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("product_id").toString(), "own");
    EXPECT_EQ(rows[0].value("value").toString(), "06291041500213");
    // The clock's 890 milliseconds are dropped, and date and time are separated by a space.
    EXPECT_EQ(rows[0].value("created_at").toString(), "2026-03-04 05:06:07");
    EXPECT_EQ(rows[0].value("updated_at").toString(), "2026-03-04 05:06:07");
    EXPECT_EQ(rows[0].value("is_primary").toInt(), 0);

    EXPECT_EQ(awaitTask(service.attachGtin("own", "06291041500213")).status, GtinAttachStatus::alreadyLinked);
    EXPECT_EQ(awaitTask(service.attachGtin("target", "6291041500213")),
              (GtinAttachOutcome{GtinAttachStatus::conflict, QString("06291041500213"), QString("own"), QString("Own")}));
    // No identifier row exists for this code; the other product's bar_code alone is enough for a
    // conflict.
    EXPECT_EQ(awaitTask(service.attachGtin("target", "036000291452")),
              (GtinAttachOutcome{GtinAttachStatus::conflict, QString("00036000291452"), QString("other"), QString("Other")}));
    EXPECT_EQ(identifiers().size(), 1);

    // Two links of one code under way at once, to one product and to two: one row, the other call
    // sees it.
    item("twin", "Twin", QVariant());
    item("rival", "Rival", QVariant());
    const struct {
        QString second;
        GtinAttachStatus secondStatus;
    } racing[] = {{"twin", GtinAttachStatus::alreadyLinked}, {"rival", GtinAttachStatus::conflict}};
    for (const auto &c : racing) {
        // Without this the second round would start with twin already linked, and its first call
        // could not report created.
        sql("DELETE FROM product_identifiers WHERE product_id IN ('twin', 'rival')");
        // A QCoro task starts running when it is called, so both links are under way before either
        // is awaited.
        QCoro::Task<GtinAttachOutcome> first = service.attachGtin("twin", "96385074");
        QCoro::Task<GtinAttachOutcome> second = service.attachGtin(c.second, "96385074");
        EXPECT_EQ(awaitTask(std::move(first)).status, GtinAttachStatus::created) << c.second.toStdString();
        EXPECT_EQ(awaitTask(std::move(second)).status, c.secondStatus) << c.second.toStdString();
        EXPECT_EQ(query("SELECT id FROM product_identifiers WHERE value = '00000096385074'").size(), 1) << c.second.toStdString();
    }
}

TEST_F(ProductsServiceTest, ProductOfAGtinFindsOtherWrittenForms)
{
    // Thirteen digits, the 8-digit code behind five zeros, so the lookup must match across written
    // forms.
    item("ean8", "Eight", "0000096385074");
    awaitTask(ProductCodeIndexService::ensureFresh(true));
    EXPECT_EQ(awaitTask(service.findProductIdByGtin("96385074")), std::optional<QString>("ean8"));
    // This one has a wrong check digit; the next is a valid code that no product has. Both give no
    // id.
    EXPECT_EQ(awaitTask(service.findProductIdByGtin("96385075")), std::nullopt);
    EXPECT_EQ(awaitTask(service.findProductIdByGtin("036000291452")), std::nullopt);
}

TEST_F(ProductsServiceTest, ErrorsGiveTheEmptyAnswers)
{
    awaitTask(PowerSyncManager::resetForTests());
    EXPECT_TRUE(awaitTask(service.searchProductsWithFallback("abc")).isEmpty());
    EXPECT_TRUE(awaitTask(service.getProductsPage(0)).isEmpty());
    EXPECT_FALSE(awaitTask(service.resolveScannedCode("6291041500213", "org-1")));
    // The code itself is valid here, so invalid also stands for a link that failed on an error.
    EXPECT_EQ(awaitTask(service.attachGtin("x", "6291041500213")), GtinAttachOutcome::invalid());
    EXPECT_EQ(awaitTask(service.findProductIdByGtin("6291041500213")), std::nullopt);
}
