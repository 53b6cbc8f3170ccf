/*
 * Exercises the catalogue's queries and caches against a test database: the SQL that the builder
 * composes, stock and statistics, the receipt writers, ingredient search and the live list. The
 * database tests share a fixture with one service; they write rows directly through product,
 * orgProduct, movement and sql, then read back through awaitTask or a watch. Rows must be written
 * before the read that expects them, except where a test checks that a live list or a cached copy
 * takes notice of a later write. The builder test runs no SQL at all and compares text and
 * arguments.
 */
#include "catalogue_fixture.h"

#include "core/database/following_live_query.h"
#include "core/error/exceptions.h"
#include "services/active_ingredients/active_ingredients_service.h"
#include "services/organization_products/organization_products_service.h"
#include "support/eventually.h"

using namespace catalogue_test;

namespace {

// GoogleTest builds a new fixture object for each test, so the service is not carried from one
// test to the next.
class CatalogueQueriesTest : public CatalogueDbTest {
protected:
    OrganizationProductsService service;
    // Reads one product of org-1. A failed or missing result is recorded as a test failure, but
    // the test goes on with a default model instead of dereferencing nothing.
    OrganizationProductModel byId(const QString &productId)
    {
        const Result<std::optional<OrganizationProductModel>> r = awaitTask(service.getProductById(productId, "org-1"));
        EXPECT_TRUE(r.isRight());
        // isRight is asked first, so value() is not taken from a failed result.
        EXPECT_TRUE(r.isRight() && r.value().has_value());
        return r.isRight() && r.value() ? *r.value() : OrganizationProductModel();
    }
};

} // namespace

// Values are bound by position, so the placeholders in the text and the argument list must agree
// in number and order; that is why both are compared.
TEST(QueryBuilderTest, ConditionsArgumentsAndSortKeys)
{
    OrganizationProductsQueryBuilder b;
    b.organizationId = "org";
    b.productIds = QStringList{"a", "b", "c"};
    // The text is folded to lower case, and its underscore, a LIKE wildcard, is escaped. The
    // argument becomes %pan\_%, which matches a real underscore and not just any character.
    b.searchText = "PAN_";
    // The key "price" stands for sell_price and false gives DESC. The id is added as a second sort
    // key, so rows with equal prices keep one order from page to page.
    b.sortBy("price", false).paginate(50);
    const QueryResult q = b.build();
    EXPECT_TRUE(q.sql.contains("WHERE op.organization_id = ? AND op.product_id IN (?,?,?) AND p.deleted_at IS NULL AND "
                               "op.deleted_at IS NULL AND p.id IN (SELECT id FROM product_search_index WHERE folded LIKE ? ESCAPE '\\')"));
    EXPECT_TRUE(q.sql.endsWith("\nORDER BY op.sell_price DESC, op.id ASC\nLIMIT ? OFFSET ?"));
    // Left to right as the placeholders stand: the organization, three ids, the pattern, the limit
    // and an offset of 0, seven values for seven question marks.
    EXPECT_EQ(q.arguments, QVariantList({"org", "a", "b", "c", "%pan\\_%", 50, 0}));

    OrganizationProductsQueryBuilder blank;
    // An empty list of ids becomes the constant condition 0, which no row passes, instead of an IN
    // without placeholders.
    blank.productIds = QStringList{};
    // Two blanks around a lone Arabic vowel mark. Folding leaves nothing to search for, so neither
    // a LIKE condition nor an argument is added.
    blank.searchText = QString::fromUtf8(" \u064E ");
    const QueryResult nothing = blank.build();
    EXPECT_TRUE(nothing.sql.contains("op.deleted_at IS NULL AND 0\nORDER BY p.name ASC"));
    EXPECT_FALSE(nothing.sql.contains("product_id IN"));
    EXPECT_TRUE(nothing.arguments.isEmpty());

    // The last pair shows that an unknown key sorts by name. The COALESCE forms give a product
    // without movements the quantity 0 and the expiry date of its own row.
    const std::pair<const char *, const char *> keys[] = {{"name", "p.name"},
                                                          {"quantity", "COALESCE(txn.qty, 0)"},
                                                          {"expiry", "COALESCE(txn.exp, op.expire_date)"},
                                                          {"created", "p.created_at"},
                                                          {"other", "p.name"}};
    for (auto [key, column] : keys) {
        OrganizationProductsQueryBuilder k;
        // endsWith also proves that no LIMIT follows when paginate was not called.
        EXPECT_TRUE(k.sortBy(key, true).build().sql.endsWith(QString("ORDER BY ") + column + " ASC, op.id ASC")) << key;
    }
}

// Quantity is worked out from the movements, "in" less "out" with deleted ones left out. The same
// figure then has to drive the order of a live list.
TEST_F(CatalogueQueriesTest, StockOnHandExpiryAndTheQuantitySortOfTheLiveList)
{
    product("p1", "Alpha");
    product("p2", "Beta");
    product("p3", "Gamma");
    orgProduct("op-1", "p1", QVariant(), "2026-05-05");
    orgProduct("op-2", "p2", QVariant(), "2026-05-05", 12.5);
    orgProduct("op-3", "p3");
    movement("op-2", "in", "10", "2026-01-01");
    movement("op-2", "out", "4", "2027-01-01");
    movement("op-2", "in", "5", QVariant(), "2026-02-01T00:00:00"); // deleted
    movement("op-3", "in", "2.5", "");
    EXPECT_EQ(byId("p1").quantity, 0.0);
    // op-1 has no movement yet, so the date on its own row is used.
    EXPECT_EQ(byId("p1").expireDate, QDateTime(QDate(2026, 5, 5), QTime(0, 0)));
    // 10 in less 4 out is 6; the deleted 5 does not count. These sums are exact in binary, so
    // plain equality is enough.
    EXPECT_EQ(byId("p2").quantity, 6.0);
    // The later date of the two remaining movements, taken ahead of the row's own 2026-05-05.
    EXPECT_EQ(byId("p2").expireDate, QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
    EXPECT_EQ(byId("p3").quantity, 2.5);

    QObject owner;
    // false sorts descending. The owner is also the context of the connection below, so the
    // connection ends with it.
    OrganizationProductsWatch *watch = service.watchOrganizationProducts("org-1", false, "quantity", &owner);
    QList<OrganizationProductModel> latest;
    QObject::connect(watch, &OrganizationProductsWatch::results, &owner,
                     [&latest](const QList<OrganizationProductModel> &l) { latest = l; });
    ASSERT_EVENTUALLY(latest.size() == 3);
    // Descending by quantity: 6 for op-2, 2.5 for op-3, then 0 for op-1.
    EXPECT_EQ(latest[0].id, "op-2");
    EXPECT_EQ(latest[1].id, "op-3");
    // A movement written later reaches the live list.
    movement("op-1", "in", "20");
    // 20 lifts op-1 from 0 past the 6 of op-2, so it goes from last to first. The test for an
    // empty list guards the index while the condition is polled.
    ASSERT_EVENTUALLY(!latest.isEmpty() && latest[0].id == "op-1");

    EXPECT_THROW(service.watchOrganizationProducts("", true, "name"), ValidationException);
    // Called again to read the code and message. Without a throw this block would pass unnoticed,
    // which the EXPECT_THROW before it rules out.
    try {
        service.watchOrganizationProducts("", true, "name");
    } catch (const ValidationException &e) {
        EXPECT_EQ(e.code, "INVALID_ORG_ID");
        EXPECT_EQ(e.message, "Organization ID cannot be empty");
    }
}

TEST_F(CatalogueQueriesTest, StatisticsEdgeCases)
{
    // The clock is pinned to the afternoon, so the 30-day window has known edges and a time
    // earlier on the same day can be told from a past day.
    useTestClock(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
    // Has to run before any row is written: an organization without products gives the empty
    // statistics, not a failure.
    EXPECT_EQ(awaitTask(service.getProductStatistics("org-1")).value(), ProductStatistics::empty());
    const QString today = "2026-03-10";
    // One product per row. A null qty means that no movement is written, which is how the stock of
    // 0 comes about here.
    struct Row {
        const char *id;
        QVariant reorder;
        const char *qty;
        QVariant expiry;
    };
    const Row rows[] = {
        {"a", 5, nullptr, QVariant()},        // stock 0 with a limit: low and out
        {"b", QVariant(), "3", QVariant()},   // no limit: neither
        {"c", QVariant(), "2", "2026-04-09"}, // exactly 30 days ahead: expiring
        {"d", QVariant(), "2", "2026-03-10T08:00:00"}, // earlier today: expiring
        {"e", QVariant(), nullptr, "2026-03-17"},      // stock 0: not expiring
        {"f", QVariant(), "1", "2026-04-10"},          // 31 days ahead
    };
    for (const Row &r : rows) {
        product(QString("p-") + r.id, r.id);
        orgProduct(QString("op-") + r.id, QString("p-") + r.id, r.reorder, r.expiry);
        if (r.qty)
            movement(QString("op-") + r.id, "in", r.qty);
    }
    Q_UNUSED(today);
    const Result<ProductStatistics> s = awaitTask(service.getProductStatistics("org-1"));
    ASSERT_TRUE(s.isRight());
    // Only "a" is low, 0 against a limit of 5. "a" and "e" are out of stock. "c" and "d" are
    // expiring, since 10 March plus 30 days is 9 April and the window takes in the whole of today.
    EXPECT_EQ(s.value().totalCount, 6);
    EXPECT_EQ(s.value().lowStockCount, 1);
    EXPECT_EQ(s.value().outOfStockCount, 2);
    EXPECT_EQ(s.value().expiringCount, 2);
    // "b", "c", "d" and "f" hold 8 units together, at 5.0 each 40.0; the two products without
    // stock add nothing.
    EXPECT_DOUBLE_EQ(s.value().totalValue, (3 + 2 + 2 + 1) * 5.0); // at average cost
}

// The steps build on each other: op-1 is kept and repriced, then serves as the row other
// pharmacies' ids resolve to, and last receives the movements.
TEST_F(CatalogueQueriesTest, EnsureResolveAndReceiptWriters)
{
    product("p1", "Alpha");
    orgProduct("op-1", "p1", 7, "2026-05-05", 10.0);
    // org-1 already has a row for p1, so its id comes back and no second row is made. Only the
    // last argument, the sell price, is given; each nullopt leaves its column as it was.
    const Result<QString> kept = awaitTask(service.ensureOrganizationProductWithoutQuantity(
        std::nullopt, "org-1", "p1", std::nullopt, std::nullopt, 12.0));
    ASSERT_TRUE(kept.isRight());
    EXPECT_EQ(kept.value(), "op-1");
    const syncdb::Row row = query("SELECT * FROM organization_products WHERE id = 'op-1'").first();
    // The price goes from 10 to 12, while cost, reorder limit and expiry keep their earlier
    // values.
    EXPECT_EQ(row.value("sell_price").toDouble(), 12.0);
    EXPECT_EQ(row.value("cost_price").toDouble(), 4.0);
    EXPECT_EQ(row.value("reorder_limit").toLongLong(), 7);
    EXPECT_EQ(row.value("expire_date").toString(), "2026-05-05");
    EXPECT_NE(row.value("updated_at").toString(), "2026-01-01T09:00:00");

    // Another pharmacy's row id with no product id: this pharmacy's row of the same product.
    orgProduct("op-x", "p1", QVariant(), QVariant(), QVariant(), "org-2");
    // The blanks around the id are trimmed. op-x belongs to org-2, so it only serves to find the
    // product p1, and org-1's own row of p1 is the answer.
    EXPECT_EQ(awaitTask(service.resolveOrganizationProductForOrg("org-1", " op-x ", "", 0, 0)), QString("op-1"));
    EXPECT_EQ(awaitTask(service.resolveOrganizationProductForOrg("org-1", "op-1", "", 0, 0)), QString("op-1"));
    // org-3 has no row of p1, so one is created, with the 3 as its cost price.
    const std::optional<QString> created = awaitTask(service.resolveOrganizationProductForOrg("org-3", "op-x", "", 3, 0));
    ASSERT_TRUE(created);
    EXPECT_EQ(query("SELECT cost_price, sell_price FROM organization_products WHERE id = ? AND organization_id = 'org-3'",
                    {*created}).first().value("cost_price").toDouble(), 3.0);
    EXPECT_FALSE(awaitTask(service.resolveOrganizationProductForOrg("", "op-1", "p1", 0, 0)));
    // Owning a row goes by the row's organization: org-2 stocks p1 too, but op-1 is not its row.
    EXPECT_FALSE(awaitTask(service.belongsToOrganization("org-2", "op-1")));

    // Receipts: quantity 0 writes nothing; no main storage fails with its text; then one "in" row.
    std::optional<Result<Unit>> zero, noMain, written;
    // Kept in a named variable because a coroutine lambda reads its captures through the lambda
    // object, which must outlive every suspension.
    std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        zero = co_await service.addOrganizationProductTransaction("Receipt", std::nullopt, "org-1", "op-1", 0, 2.5, tx);
        // The failure comes back as a value, not an exception, so the transaction body runs to its
        // end.
        noMain = co_await service.addOrganizationProductTransaction("Receipt", std::nullopt, "org-1", "op-1", 3, 2.5, tx);
    };
    awaitTask(PowerSyncManager::db().writeTransaction(body));
    EXPECT_TRUE(zero->isRight());
    ASSERT_TRUE(noMain->isLeft());
    EXPECT_EQ(noMain->failure().message(), "No Main Storage found for organization org-1");
    // Inserted only now, since the call above must meet an organization that has no main storage.
    sql("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) VALUES ('s-main', 'org-1', 'Main', 1, 1)");
    body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        written = co_await service.addOrganizationProductTransaction("Receipt", QDateTime(QDate(2027, 1, 1), QTime(0, 0)),
                                                                     "org-1", "op-1", -2, 2.5, tx);
    };
    awaitTask(PowerSyncManager::db().writeTransaction(body));
    EXPECT_TRUE(written->isRight());
    const syncdb::Rows moves = query("SELECT * FROM organization_product_transactions");
    // A single row proves that neither the zero quantity nor the failed call left anything behind.
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].value("type").toString(), "in");
    // The sign is kept as given: the type stays "in" and the quantity carries the minus, rather
    // than turning into an "out" of 2.
    EXPECT_EQ(moves[0].value("quantity").toString(), "-2");
    EXPECT_EQ(moves[0].value("cost_price").toString(), "2.5");
    EXPECT_EQ(moves[0].value("storage_id").toString(), "s-main");
    EXPECT_TRUE(moves[0].value("expire_date").toString().startsWith("2027-01-01T00:00:00"));

    // Goes through the ids in the order given. p9 is not stocked, so p1 is the first that counts.
    EXPECT_EQ(awaitTask(service.firstStockedProductId({"", "p9", "p1"}, "org-1")), QString("p1"));
    EXPECT_FALSE(awaitTask(service.firstStockedProductId({"p1"}, "")));
}

// The look-up of many ids and that of a single id must agree, so every id asked is put to both.
TEST_F(CatalogueQueriesTest, RowsOfOrganizationAgreeWithBelongsToOrganization)
{
    product("p1", "Alpha");
    orgProduct("op-1", "p1");
    orgProduct("op-2", "p1");
    orgProduct("op-gone", "p1");
    sql("UPDATE organization_products SET deleted_at = '2026-02-01T00:00:00' WHERE id = 'op-gone'");
    orgProduct("op-x", "p1", QVariant(), QVariant(), QVariant(), "org-2");
    // Mixes own rows with another organization's, a deleted, a repeated and an unknown id. Only
    // op-1 and op-2 may remain, op-1 once.
    const QStringList asked{"op-1", "op-x", "", "op-gone", "op-2", "op-1", "missing"};
    const QSet<QString> owned = awaitTask(service.rowsOfOrganization("org-1", asked));
    EXPECT_EQ(owned, (QSet<QString>{"op-1", "op-2"}));
    for (const QString &id : asked)
        EXPECT_EQ(owned.contains(id), awaitTask(service.belongsToOrganization("org-1", id))) << qPrintable(id);
    EXPECT_TRUE(awaitTask(service.rowsOfOrganization("", asked)).isEmpty());
    EXPECT_TRUE(awaitTask(service.rowsOfOrganization("org-1", {})).isEmpty());

    // More ids than one statement binds.
    QStringList many;
    // The one id that exists comes last, after 1,500 misses, so a look-up that stopped after its
    // first batch would not find it.
    for (int i = 0; i < 1500; ++i)
        many << QStringLiteral("none-%1").arg(i);
    many << "op-2";
    EXPECT_EQ(awaitTask(service.rowsOfOrganization("org-1", many)), (QSet<QString>{"op-2"}));
}

TEST_F(CatalogueQueriesTest, IngredientCacheCapsAndOneSharedLoad)
{
    // The numbers are padded, as in ai-007, so that sorting the ids as text equals sorting them by
    // number; the caps below depend on it. The name ends in U+0629, which folding turns into
    // U+0647.
    for (int i = 0; i < 100; ++i)
        sql("INSERT INTO active_ingredients (id, name) VALUES (?, ?)",
            {QString("ai-%1").arg(i, 3, 10, QChar('0')), QString::fromUtf8("Para\u0629 %1").arg(i)});
    // 1,000 products over the 100 ingredients: only the first 60 ingredients count, and of their 600
    // products only the first 500.
    for (int p = 0; p < 1000; ++p)
        sql("INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id) VALUES (uuid(), ?, ?)",
            {QString("prod-%1").arg(p, 3, 10, QChar('0')), QString("ai-%1").arg(p % 100, 3, 10, QChar('0'))});
    // Gives prod-000 a second ingredient, so that the joining of names can be seen.
    sql("INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id) VALUES (uuid(), 'prod-000', 'ai-001')");
    // A pattern made of the wildcard alone holds no term and matches nothing, rather than
    // everything.
    EXPECT_TRUE(awaitTask(ActiveIngredientSearchCache::matchFor("%")).isEmpty());

    // Two searches at once share one load.
    QCoro::Task<IngredientMatch> first =
        ActiveIngredientSearchCache::matchFor(*ProductSearchIndexService::likePattern(QString::fromUtf8("PARAة")));
    // A QCoro task starts running when it is created, so the first search is already under way
    // here. One term arrives as an escaped pattern and the other bare, yet both fold to the same
    // text.
    const IngredientMatch second = awaitTask(ActiveIngredientSearchCache::matchFor(QString::fromUtf8("para\u0647")));
    const IngredientMatch a = awaitTask(std::move(first));
    EXPECT_EQ(ActiveIngredientSearchCache::_loadCount(), 1);
    EXPECT_EQ(second.productIds.size(), 500);
    // prod-060 hangs on ai-060, the 61st ingredient, just past the cap of 60.
    EXPECT_FALSE(second.productIds.contains("prod-060"));
    EXPECT_EQ(a.productIds, second.productIds);
    // Names are kept folded and joined by a blank, in the order of the ingredients.
    EXPECT_EQ(second.namesByProduct.value("prod-000"), QString::fromUtf8("para\u0647 0 para\u0647 1"));

    // Trusted for five minutes, then reloaded.
    sql("DELETE FROM active_ingredients");
    EXPECT_EQ(awaitTask(ActiveIngredientSearchCache::matchFor(QString::fromUtf8("para\u0647"))).productIds.size(), 500);
    // One second past the 300 for which the loaded names are kept; the deletion shows only now.
    useTestClock(QDateTime::currentDateTime().addSecs(301));
    EXPECT_TRUE(awaitTask(ActiveIngredientSearchCache::matchFor(QString::fromUtf8("para\u0647"))).isEmpty());
    // The outer wildcards go and the escapes are undone: \% becomes %, \_ becomes _ and a doubled
    // backslash becomes one.
    EXPECT_EQ(ActiveIngredientSearchCache::_unwrapLikePattern("%50\\%\\_a\\\\b%"), "50%_a\\b");
    // The closing % is escaped and so belongs to the term; only the leading one is removed.
    EXPECT_EQ(ActiveIngredientSearchCache::_unwrapLikePattern("%ab\\%"), "ab%");
}

// The links matched in their copy give what the database gives, in its order (the ingredients by
// id, each one's links by row, a pair once, cut at the link and product caps), and a written link
// leaves the copy to be read again, the database answering meanwhile.
TEST_F(CatalogueQueriesTest, IngredientLinksFromTheirCopyMatchTheDatabase)
{
    // The ids run in another order than the names: ai-c is Cetirizine B and ai-m is Cetirizine A.
    // An answer sorted by name would therefore differ from one sorted by id.
    sql("INSERT INTO active_ingredients (id, name) VALUES ('ai-m', 'Cetirizine A'), ('ai-c', 'Cetirizine B'), "
        "('ai-x', 'Cetirizine C'), ('ai-z', 'Zinc'), ('ai-q', 'Quinine')");
    // 2,100 links over the three cetirizines in scrambled rows, 900 products with two or three each.
    sql("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2099) "
        "INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id) SELECT printf('l-%04d', i), "
        "printf('p-%04d', (i * 7919) % 900), CASE i % 3 WHEN 0 THEN 'ai-x' WHEN 1 THEN 'ai-m' ELSE 'ai-c' END FROM n");
    // A pair twice, a deleted link, links without a product or with an empty one.
    sql("INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id, deleted_at) VALUES "
        "('z1', 'p-0001', 'ai-z', NULL), ('z2', 'p-0001', 'ai-z', NULL), ('z3', 'p-0002', 'ai-z', '2026-01-01'), "
        "('z4', NULL, 'ai-z', NULL), ('z5', '', 'ai-z', NULL), ('z6', 'p-0003', 'ai-z', NULL), ('z7', 'p-0004', 'ai-q', NULL)");
    // Asks for a term with the copy switched off, then on, and compares both lists with their
    // order. Repeats of a product in the 2,100 links lie 900 rows apart, and 900 divides by 3, so
    // they name the same ingredient and test that a pair counts once.
    const auto sameBothWays = [](const QString &term) {
        ActiveIngredientSearchCache::linksFromMemory = false;
        const IngredientMatch fromDatabase = awaitTask(ActiveIngredientSearchCache::matchFor(term));
        ActiveIngredientSearchCache::linksFromMemory = true;
        // Until the copy is ready the database answers, and the comparison would set the database
        // against itself.
        ASSERT_EVENTUALLY(ActiveIngredientSearchCache::linksReady());
        const IngredientMatch fromCopy = awaitTask(ActiveIngredientSearchCache::matchFor(term));
        EXPECT_EQ(fromCopy.productIds, fromDatabase.productIds) << qPrintable(term);
        EXPECT_EQ(fromCopy.namesByProduct, fromDatabase.namesByProduct) << qPrintable(term);
    };
    for (const char *term : {"cetirizine", "cetirizine b", "i", "zinc", "in", "none"})
        sameBothWays(QString::fromLatin1(term));
    // p-0001 appears once despite its two links; the deleted link and those without a product are
    // left out.
    EXPECT_EQ(awaitTask(ActiveIngredientSearchCache::matchFor("zinc")).productIds, (QStringList{"p-0001", "p-0003"}));
    // All five names contain an "i", and the cetirizines alone reach 900 products, so the cap cuts
    // the list.
    EXPECT_EQ(awaitTask(ActiveIngredientSearchCache::matchFor("i")).productIds.size(), 500);

    sql("INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id) VALUES ('z8', 'p-new', 'ai-z')");
    // Checked right after the write, before a wait gives the copy time to be read again.
    EXPECT_FALSE(ActiveIngredientSearchCache::linksReady());
    // z8 is the last link by row, so the new product comes last.
    EXPECT_EQ(awaitTask(ActiveIngredientSearchCache::matchFor("zinc")).productIds, (QStringList{"p-0001", "p-0003", "p-new"}));
    sameBothWays("zinc");
    // One load served all the terms above and the second followed the write.
    EXPECT_EQ(ActiveIngredientSearchCache::_linkLoadCount(), 2);
    ActiveIngredientSearchCache::linksFromMemory = true;
}

TEST_F(CatalogueQueriesTest, IngredientsOfAProduct)
{
    // An ATC code of blanks is expected to read as no code.
    sql("INSERT INTO active_ingredients (id, name, ATCCode) VALUES ('a1', 'Zinc', ' '), ('a2', 'Caffeine', 'N06BC01'), "
        "('a3', 'Gone', NULL)");
    sql("UPDATE active_ingredients SET deleted_at = '2026-01-01' WHERE id = 'a3'");
    sql("INSERT INTO units (id, name, deleted_at) VALUES ('u1', 'mg', NULL), ('u2', 'ml', '2026-01-01')");
    sql("INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id, strength, unit_id) VALUES "
        "('l1', 'p1', 'a1', '10', 'u2'), ('l2', 'p1', 'a2', '65', 'u1'), ('l3', 'p1', 'a3', '1', 'u1')");
    // The deleted ingredient drops out although its link remains, while a deleted unit only leaves
    // the unit empty. The order is by name, so Caffeine precedes Zinc although its link was
    // written second.
    const QList<ActiveIngredient> list = awaitTask(ActiveIngredientsService::getForProduct("p1"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, QString("Caffeine"));
    EXPECT_EQ(list[0].unit, QString("mg"));
    EXPECT_EQ(list[1].name, QString("Zinc"));
    EXPECT_FALSE(list[1].unit);
    EXPECT_FALSE(list[1].atcCode);
    EXPECT_EQ(list[1].strength, QString("10"));
}

// The live list reads again only the products a local write touched, and what it delivers is the
// whole list as a fresh read gives it, row for row; writes it cannot follow in place read it whole.
TEST_F(CatalogueQueriesTest, TheLiveListFollowsWritesRowByRow)
{
    // Quantities run from 10 to 15 with the number in the name, so both sort orders start out
    // alike.
    for (int i = 0; i < 6; ++i) {
        product(QString("p%1").arg(i), QString("Product %1").arg(i));
        orgProduct(QString("op-%1").arg(i), QString("p%1").arg(i));
        movement(QString("op-%1").arg(i), "in", QString::number(10 + i), "2027-01-01");
    }
    // The round by quantity starts from what the round by name left behind: op-3 is gone, op-4 has
    // no stock and op-0 is down to 1.
    for (const char *sort : {"name", "quantity"}) {
        SCOPED_TRACE(sort);
        QObject owner;
        OrganizationProductsWatch *watch = service.watchOrganizationProducts("org-1", true, sort, &owner);
        int deliveries = 0;
        QList<OrganizationProductModel> latest;
        QObject::connect(watch, &OrganizationProductsWatch::results, &owner, [&](const QList<OrganizationProductModel> &l) {
            latest = l;
            ++deliveries;
        });
        ASSERT_EVENTUALLY(deliveries == 1);
        // The yardstick: the same conditions and order as the watch, built separately and run
        // directly after each write.
        OrganizationProductsQueryBuilder whole;
        whole.organizationId = "org-1";
        whole.sortBy(sort, true);
        const QueryResult fresh = whole.build();
        const bool byName = QString(sort) == "name";

        // inPlace tells which of the two read counters must grow after the write; the other must
        // stand still.
        struct Case {
            const char *what;
            std::function<void()> write;
            bool inPlace; // read again by the touched products alone
        };
        const std::vector<Case> cases = {
            // A movement changes the quantity: in place by name, a move in the quantity order.
            {"one movement", [&] { movement("op-2", "out", "3"); }, byName},
            {"a movement deleted", [&] { sql("UPDATE organization_product_transactions SET deleted_at = '2026-02-01' "
                                             "WHERE organization_product_id = ?", {byName ? "op-4" : "op-0"}); }, byName},
            {"a price", [&] { sql("UPDATE organization_products SET sell_price = 9 WHERE id = 'op-1'"); }, true},
            {"a rename that moves the row", [&] { sql("UPDATE products SET name = 'AAA' WHERE id = 'p5'"); }, !byName},
            {"a product that leaves the pharmacy", [&] { sql("UPDATE organization_products SET deleted_at = '2026-02-01' WHERE id = 'op-3'"); }, true},
            {"a product that joins it", [&] {
                 // The sort key is part of the ids, so the second round can insert its rows
                 // without clashing with the first.
                 product("p9-" + QString(sort), "Product 9");
                 orgProduct("op-9-" + QString(sort), "p9-" + QString(sort));
             }, false},
            {"a movement of another pharmacy's product", [&] {
                 // The row is org-2's, but its product p1 is also in org-1's list. Following goes
                 // by product, so p1 is read again although its row comes out the same.
                 orgProduct("op-x-" + QString(sort), "p1", QVariant(), QVariant(), QVariant(), "org-2");
                 movement("op-x-" + QString(sort), "in", "4");
             }, true},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            FollowingLiveQuery *live = watch->live();
            // Taken before the write, since only the growth of the counters says how the list was
            // read.
            const int keyed = live->keyedReads(), wholeReads = live->wholeReads(), before = deliveries;
            c.write();
            const syncdb::Rows expected = query(fresh.sql, fresh.arguments);
            // A delivery alone could still carry an older state, so the rows must match as well.
            ASSERT_EVENTUALLY(deliveries > before && live->rows() == expected);
            EXPECT_EQ(live->keyedReads() > keyed, c.inPlace);
            EXPECT_EQ(live->wholeReads() > wholeReads, !c.inPlace);
            ASSERT_EQ(latest.size(), expected.size());
            // The products made again for the rows read again, the others kept.
            for (qsizetype i = 0; i < latest.size(); ++i) {
                EXPECT_EQ(latest[i].id, expected[i].value("op_id").toString()) << i;
                EXPECT_EQ(latest[i].quantity, expected[i].value("product_quantity").toDouble()) << i;
                const QVariant price = expected[i].value("sell_price");
                EXPECT_EQ(latest[i].sellPrice, price.isNull() ? std::nullopt : std::optional<double>(price.toDouble())) << i;
            }
        }
        // A write it cannot follow row by row (as a download) reads it whole.
        const int wholeReads = watch->live()->wholeReads();
        awaitTask(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
            c.exec("UPDATE organization_product_transactions SET quantity = '1' WHERE organization_product_id = 'op-0'");
        }));
        ASSERT_EVENTUALLY(watch->live()->wholeReads() > wholeReads);
        EXPECT_EQ(watch->live()->rows(), query(fresh.sql, fresh.arguments));
        // The handler refers to this round's latest and deliveries, so the watch is ended before
        // they go out of scope.
        watch->cancel();
    }
}
