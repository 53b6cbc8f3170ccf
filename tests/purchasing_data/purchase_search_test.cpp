#include "purchasing_fixture.h"

#include "services/active_ingredients/active_ingredient_search_cache.h"
#include "services/products/product_code_index_service.h"
#include "services/products/product_search_index_service.h"
#include "services/products/product_search_mirror.h"
#include "services/purchasing_items/organization_products_mirror.h"
#include "services/purchasing_items/purchase_queries.h"
#include "core/utils/arabic_search.h"
#include "services/purchasing_items/purchasing_items_service.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class PurchaseSearchTest : public PurchasingDbTest {
protected:
    PurchasingItemsService service;

    static void catalogue(const QString &id, const QString &name, const QVariant &status = QStringLiteral("accepted"),
                          const QVariant &barcode = QVariant())
    {
        exec("INSERT INTO products (id, name, bar_code, status, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, '2026-01-01T00:00:00.000', '2026-01-01T00:00:00.000')",
             {id, name, barcode, status});
    }
    static void stock(const QString &productId, const QString &qty, const QString &org = kOrg)
    {
        orgProduct("op-" + productId + "-" + org, productId, QVariant(), org);
        if (!qty.isEmpty())
            movement("op-" + productId + "-" + org, "in", qty, org);
    }
    static void purchaseLine(const QString &id, const QString &productId, const QVariant &cost, const QString &createdAt,
                             const QString &org = kOrg)
    {
        exec("INSERT INTO order_request_items (id, organization_id, organization_product_id, product_id, cost_price, "
             "created_at) VALUES (?, ?, ?, ?, ?, ?)",
             {id, org, "op-" + productId + "-" + org, productId, cost, createdAt});
    }
    QStringList names(const QString &query, const QStringList &excluded = {})
    {
        QStringList out;
        for (const PurchaseSearchProductModel &m : awaitTask(service.searchPurchaseProducts(kOrg, query, excluded)))
            out << m.productName;
        return out;
    }
};

} // namespace

TEST_F(PurchaseSearchTest, RankingFollowsPrefixStockedOnHandLiveThenName)
{
    catalogue("p1", "Xpanadol", "accepted");          // no prefix
    catalogue("p2", "Panadol Night", "pending");      // prefix only
    catalogue("p3", "Panadol Extra", "pending");      // prefix, stocked, none on hand
    catalogue("p4", "Panadol Cold", QVariant());      // prefix, stocked, on hand, not live
    catalogue("p5", "Panadol Zero", "accepted");      // prefix, stocked, on hand, live
    catalogue("p6", "Panadol Advance", "accepted");   // prefix, live
    stock("p3", "");
    stock("p4", "5");
    stock("p5", "2");
    stock("p2", "9", kOtherOrg); // another pharmacy's stock counts for nothing here

    EXPECT_EQ(names("  PANAdol "),
              (QStringList{"Panadol Zero", "Panadol Cold", "Panadol Extra", "Panadol Advance", "Panadol Night",
                           "Xpanadol"}));
    const QList<PurchaseSearchProductModel> rows = awaitTask(service.searchPurchaseProducts(kOrg, "panadol z"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].currentQuantity, 2.0);
    EXPECT_TRUE(rows[0].hasOrganizationProduct());
    EXPECT_EQ(rows[0].latestOrderRequestCostPrice, std::nullopt);
    EXPECT_TRUE(names("   ").isEmpty());
}

// More matches than the 30 returned, spread over every group: the stock of each returned row is its
// own, and the cut falls where the full order puts it.
TEST_F(PurchaseSearchTest, MoreThanThirtyMatchesKeepTheFullOrderAndTheirStock)
{
    for (int i = 0; i < 12; ++i) { // prefix, stocked, half of them on hand
        const QString id = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0'));
        catalogue(id, QStringLiteral("Amox stocked %1").arg(i, 2, 10, QLatin1Char('0')), i % 3 ? "accepted" : "pending");
        stock(id, i % 2 ? QStringLiteral("%1").arg(i) : QString());
    }
    for (int i = 0; i < 15; ++i) // prefix, not stocked
        catalogue(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')),
                  QStringLiteral("Amox plain %1").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 0; i < 10; ++i) { // contains the term only, stocked and on hand
        const QString id = QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0'));
        catalogue(id, QStringLiteral("Co-amox %1").arg(i, 2, 10, QLatin1Char('0')));
        stock(id, QStringLiteral("4"));
    }
    const QList<PurchaseSearchProductModel> rows = awaitTask(service.searchPurchaseProducts(kOrg, "amox"));
    ASSERT_EQ(rows.size(), 30);
    QStringList expected;
    for (int i : {1, 5, 7, 11, 3, 9}) // on hand: live first, then by name
        expected << QStringLiteral("Amox stocked %1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i : {2, 4, 8, 10, 0, 6})
        expected << QStringLiteral("Amox stocked %1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < 15; ++i)
        expected << QStringLiteral("Amox plain %1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < 3; ++i)
        expected << QStringLiteral("Co-amox %1").arg(i, 2, 10, QLatin1Char('0'));
    QStringList got;
    for (const PurchaseSearchProductModel &m : rows)
        got << m.productName;
    EXPECT_EQ(got, expected);
    for (const PurchaseSearchProductModel &m : rows) {
        const int n = m.productName.right(2).toInt();
        const double want = m.productName.startsWith("Co-") ? 4.0 : m.productName.contains("stocked") && n % 2 ? n : 0.0;
        EXPECT_DOUBLE_EQ(m.currentQuantity, want) << m.productName.toStdString();
    }
}

// Thirty or more stocked products that begin with the term and have stock on hand fill the first 30
// by themselves; one excluded leaves 29, and the best of the rest completes the list as the full
// order says.
TEST_F(PurchaseSearchTest, ThirtyStockedOnHandThatBeginWithTheTermFillTheListInTheFullOrder)
{
    QStringList onHand;
    for (int i = 0; i < 36; ++i) {
        const QString id = QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("Amox %1").arg(i, 2, 10, QLatin1Char('0'));
        catalogue(id, name, i % 4 ? "accepted" : "pending");
        stock(id, i % 6 ? QStringLiteral("%1").arg(i) : QString());
        if (i % 6)
            onHand << name;
    }
    catalogue("gone", "Amox 00 gone");
    stock("gone", "50");
    exec("UPDATE products SET deleted_at = '2026-02-01T00:00:00.000' WHERE id = 'gone'");
    catalogue("inner", "Xamox");
    stock("inner", "70");
    const auto live = [](const QString &name) { return name.right(2).toInt() % 4 != 0; };
    std::stable_sort(onHand.begin(), onHand.end(), [&](const QString &a, const QString &b) { return live(a) && !live(b); });

    const QList<PurchaseSearchProductModel> rows = awaitTask(service.searchPurchaseProducts(kOrg, "amox"));
    QStringList got;
    for (const PurchaseSearchProductModel &m : rows) {
        got << m.productName;
        EXPECT_DOUBLE_EQ(m.currentQuantity, m.productName.right(2).toInt()) << m.productName.toStdString();
    }
    EXPECT_EQ(got, onHand);

    QStringList expected = onHand;
    expected.removeAll("Amox 01");
    expected << "Amox 06"; // the first live one of those without stock
    EXPECT_EQ(names("amox", {"a01"}), expected);
}

TEST_F(PurchaseSearchTest, WildcardsMatchThemselvesAndExclusionsAreDropped)
{
    catalogue("p1", "Zinc 50% cream");
    catalogue("p2", "Zinc 50 cream");
    catalogue("p3", "Vit_D drops");
    catalogue("p4", "VitaD drops");
    EXPECT_EQ(names("50%"), QStringList{"Zinc 50% cream"});
    EXPECT_EQ(names("t_d"), QStringList{"Vit_D drops"});
    EXPECT_EQ(names("zinc", {" p1 ", "  ", ""}), QStringList{"Zinc 50 cream"});
}

TEST_F(PurchaseSearchTest, AScannedEanFindsItsStoredGtinAndAnIngredientAloneMatches)
{
    catalogue("p1", "Brufen 400");
    exec("INSERT INTO product_identifiers (id, product_id, type, value) VALUES ('i1', 'p1', 'gtin', '06001234567892')");
    catalogue("p2", "Nurofen");
    exec("INSERT INTO active_ingredients (id, name) VALUES ('a1', 'Ibuprofen')");
    exec("INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id) VALUES ('l1', 'p2', 'a1')");
    EXPECT_EQ(names("6001234567892"), QStringList{"Brufen 400"});
    EXPECT_EQ(names("ibupro"), QStringList{"Nurofen"});
    EXPECT_TRUE(names("ibupro", {"p2"}).isEmpty());
}

TEST_F(PurchaseSearchTest, AnIngredientMatchingManyProductsStaysOneStatement)
{
    exec("INSERT INTO active_ingredients (id, name) VALUES ('a1', 'Paracetamol')");
    QList<QVariantList> products;
    for (int i = 0; i < 1200; ++i) {
        const QString id = QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'));
        exec("INSERT INTO products (id, name, status) VALUES (?, ?, 'accepted')", {id, "Brand " + id});
        exec("INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id) VALUES (?, ?, 'a1')",
             {"l" + id, id});
    }
    QStringList excluded;
    for (int i = 0; i < 1100; i += 2)
        excluded << QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'));
    const QStringList found = names("paracet", excluded);
    EXPECT_EQ(found.size(), PurchasingItemsService::kSearchLimit);
    for (const QString &name : found)
        EXPECT_FALSE(excluded.contains(name.mid(6))) << name.toStdString();
}

TEST_F(PurchaseSearchTest, ACodeWithTwoOwnersGivesTheOneNotOnTheInvoice)
{
    catalogue("p1", "Alpha", "accepted", "5000111");
    catalogue("p2", "Beta", "accepted");
    exec("UPDATE products SET alternative_barcodes = '[\"5000111\"]' WHERE id = 'p2'");
    stock("p2", "3");
    const std::optional<PurchaseSearchProductModel> best = awaitTask(service.getPurchaseProductByCode(" 5000111 ", {}, kOrg));
    ASSERT_TRUE(best);
    EXPECT_EQ(best->productId, "p1");
    const std::optional<PurchaseSearchProductModel> other =
        awaitTask(service.getPurchaseProductByCode("5000111", {"p1", " "}, kOrg));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->productId, "p2");
    EXPECT_EQ(other->currentQuantity, 3.0);
    EXPECT_FALSE(awaitTask(service.getPurchaseProductByCode("5000111", {"p1", "p2"}, kOrg)));
    EXPECT_FALSE(awaitTask(service.getPurchaseProductByCode("  ", {}, kOrg)));
}

TEST_F(PurchaseSearchTest, LatestPurchaseCostIgnoresOtherPharmaciesAndBlankCostsAndBreaksTiesById)
{
    catalogue("p1", "Augmentin");
    exec("UPDATE products SET price = 99 WHERE id = 'p1'");
    stock("p1", "");
    stock("p1", "", kOtherOrg);
    EXPECT_EQ(awaitTask(service.getPurchaseProductById(kOrg, "p1"))->latestOrderRequestCostPrice, std::nullopt);

    purchaseLine("l-a", "p1", "10", "2026-02-01T10:00:00.000");
    purchaseLine("l-c", "p1", " 12.5 ", "2026-03-01T10:00:00.000");
    purchaseLine("l-b", "p1", "11", "2026-03-01T10:00:00.000");
    purchaseLine("l-d", "p1", "  ", "2026-04-01T10:00:00.000");
    purchaseLine("l-e", "p1", "20", "2026-05-01T10:00:00.000", kOtherOrg);
    const std::optional<PurchaseSearchProductModel> row = awaitTask(service.getPurchaseProductById(kOrg, "p1"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->latestOrderRequestCostPrice, 12.5);
    EXPECT_EQ(row->resolvedCostPrice(), 12.5); // the pharmacy cost is unset
    EXPECT_EQ(awaitTask(service.getPurchaseProductByCode("p1-none", {}, kOrg)), std::nullopt);
    EXPECT_EQ(awaitTask(service.getPurchaseProductById(kOrg, "missing")), std::nullopt);

    const std::optional<PurchaseSearchProductModel> unstocked = awaitTask(service.getPurchaseProductById("org-3", "p1"));
    ASSERT_TRUE(unstocked);
    EXPECT_FALSE(unstocked->hasOrganizationProduct());
    EXPECT_EQ(unstocked->currentQuantity, 0.0);
    EXPECT_EQ(unstocked->latestOrderRequestCostPrice, std::nullopt);
}

namespace {

// What the database's own match gives: the union the in-memory match replaces.
QStringList databaseMatch(const QString &folded, const QString &code)
{
    QStringList ids;
    for (const syncdb::Row &r : LocalDbQueries::rows(
             "SELECT id FROM product_search_index WHERE ks_contains(folded, ?1) UNION SELECT product_id FROM "
             "product_identifiers WHERE deleted_at IS NULL AND (ks_contains_lower(value, ?1) OR value = ?2)",
             {folded, code.isEmpty() ? QVariant() : QVariant(code)}))
        ids << r.value("id").toString();
    ids.sort();
    return ids;
}

QStringList memoryMatch(const QString &folded, const QString &code)
{
    QStringList ids = awaitTask(ProductSearchMirror::matchingProductIds(folded, code));
    ids.sort();
    return ids;
}

} // namespace

// The in-memory match against the database's, term by term: a term across two texts, the wildcards
// as bytes, folded Arabic, codes lowered (non-ASCII too), deleted and valueless codes, the GTIN
// equality, and a code left empty, which no term matches.
TEST_F(PurchaseSearchTest, TheInMemoryMatchIsTheDatabaseMatch)
{
    catalogue("p1", "Xaw");
    catalogue("p2", "Wyx 50%");
    catalogue("p3", "Vit_D أقراص", "accepted", "ÉCLAIR-9");
    catalogue("p4", "Plain");
    catalogue("p5", "Other");
    exec("INSERT INTO product_identifiers (id, product_id, type, value) VALUES ('i1', 'p4', 'gtin', '06001234567892'), "
         "('i2', 'p4', 'code', 'ABC-Ünï'), ('i3', 'p5', 'code', 'GONE-77'), ('i4', 'p5', 'code', NULL), "
         "('i5', 'p1', 'code', '')");
    exec("UPDATE product_identifiers SET deleted_at = '2026-02-01T00:00:00.000' WHERE id = 'i3'");
    awaitTask(ProductSearchIndexService::ensureFresh(true));
    struct Case {
        const char *term;
        const char *code;
    };
    for (const Case &c : QList<Case>{{"ww", "x"}, {"aww", "x"}, {"50%", "x"}, {"t_d", "x"}, {"%", "x"}, {"_", "x"},
                                     {"اقراص", "x"}, {"éclair", "x"}, {"ünï", "x"}, {"abc-", "x"}, {"gone", "x"},
                                     {"6001234567892", "06001234567892"}, {"0600", "x"}, {"x", ""}, {"a", "x"},
                                     {"wyx 50% ", "x"}, {"nothing", "x"}}) {
        const QString folded = ArabicSearch::normalizeTerm(QString::fromUtf8(c.term));
        SCOPED_TRACE(c.term);
        EXPECT_EQ(memoryMatch(folded, QString::fromUtf8(c.code)), databaseMatch(folded, QString::fromUtf8(c.code)));
    }
    EXPECT_EQ(memoryMatch("ww", "x"), QStringList());
    EXPECT_EQ(memoryMatch("ünï", "x"), QStringList{"p4"});
    EXPECT_EQ(memoryMatch("zzz", ""), QStringList());
    EXPECT_EQ(names("zzz"), QStringList());
}

// Each committed change of the index or of the codes is seen by the next search: codes written,
// changed and deleted here, a product renamed (the index refreshed), and codes downloaded.
TEST_F(PurchaseSearchTest, TheInMemoryMatchFollowsEveryChange)
{
    catalogue("p1", "Brufen");
    catalogue("p2", "Nurofen");
    EXPECT_EQ(names("777123"), QStringList());
    const int loads = ProductSearchMirror::_loadCount();
    EXPECT_EQ(names("777123"), QStringList());
    EXPECT_EQ(ProductSearchMirror::_loadCount(), loads); // nothing changed, nothing read again

    exec("INSERT INTO product_identifiers (id, product_id, type, value) VALUES ('i1', 'p1', 'code', 'K-777123')");
    EXPECT_EQ(names("777123"), QStringList{"Brufen"});
    exec("UPDATE product_identifiers SET product_id = 'p2' WHERE id = 'i1'");
    EXPECT_EQ(names("777123"), QStringList{"Nurofen"});
    exec("UPDATE product_identifiers SET deleted_at = '2026-02-01T00:00:00.000' WHERE id = 'i1'");
    EXPECT_EQ(names("777123"), QStringList());
    exec("DELETE FROM product_identifiers WHERE id = 'i1'");
    EXPECT_EQ(names("777123"), QStringList());

    // The index's own page of changed rows is taken in place, without reading the index again.
    const int beforeRename = ProductSearchMirror::_loadCount();
    exec("UPDATE products SET name = 'Brufen Fizz', updated_at = '2026-03-01T00:00:00.000' WHERE id = 'p1'");
    awaitTask(ProductSearchIndexService::ensureFresh(true));
    EXPECT_EQ(names("fizz"), QStringList{"Brufen Fizz"});
    EXPECT_EQ(names("brufen"), QStringList{"Brufen Fizz"});
    EXPECT_EQ(ProductSearchMirror::_loadCount(), beforeRename);
    awaitTask(ProductSearchIndexService::ensureFresh(true)); // nothing new: the same copy serves
    EXPECT_EQ(names("fizz"), QStringList{"Brufen Fizz"});
    exec("UPDATE products SET deleted_at = '2026-03-02T00:00:00.000', updated_at = '2026-03-02T00:00:00.000' "
         "WHERE id = 'p1'");
    awaitTask(ProductSearchIndexService::ensureFresh(true));
    EXPECT_EQ(names("fizz"), QStringList());

    // A download: the queue was sent, then a checkpoint brings a code, applied with capture off.
    awaitTask(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.exec(QStringLiteral("DELETE FROM ps_crud"));
        c.exec(QStringLiteral("DELETE FROM ks_updated_rows"));
    }));
    const nlohmann::ordered_json put = {
        {"op_id", "1"}, {"op", "PUT"}, {"object_type", "product_identifiers"}, {"object_id", "i9"},
        {"data", {{"product_id", "p2"}, {"type", "gtin"}, {"value", "06290000000009"}}}, {"checksum", 7}};
    awaitTask(PowerSyncManager::db().stageData(
        {{"bucket", "org:1"}, {"after", "0"}, {"next_after", "0"}, {"has_more", false}, {"data", {put}}}));
    syncdb::Checkpoint checkpoint;
    checkpoint.lastOpId = 10;
    checkpoint.buckets.push_back({"org:1", 2, 7, 1});
    ASSERT_EQ(awaitTask(PowerSyncManager::db().applyCheckpoint(checkpoint)), syncdb::ApplyResult::Applied);
    EXPECT_EQ(names("6290000000009"), QStringList{"Nurofen"});
}

// The ranking over candidates matched in memory is the ranking the database's match gives: more
// than 30 over every group (a product the index has not reached, matched by its code alone; an
// ingredient; exclusions), one-letter and short terms, and ids of several lengths, Arabic among
// them, or one the bound list cannot carry.
TEST_F(PurchaseSearchTest, CandidatesMatchedInMemoryRankAsTheDatabaseMatchRanks)
{
    for (int i = 0; i < 14; ++i) {
        const QString id = i % 3 ? QStringLiteral("q%1").arg(i) : QStringLiteral("منتج-%1").arg(i);
        catalogue(id, QStringLiteral("Qz brand %1").arg(i, 2, 10, QLatin1Char('0')), i % 4 ? "accepted" : "pending");
        if (i % 2)
            stock(id, i % 5 ? QStringLiteral("%1").arg(i) : QString());
    }
    for (int i = 0; i < 25; ++i) {
        const QString id = QStringLiteral("inner-product-%1").arg(i);
        catalogue(id, QStringLiteral("Extra qz %1").arg(i, 2, 10, QLatin1Char('0')));
        if (i % 3 == 0)
            stock(id, "2");
    }
    exec("INSERT INTO active_ingredients (id, name) VALUES ('a1', 'Qzolam')");
    catalogue("ing", "Calmer");
    exec("INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id) VALUES ('l1', 'ing', 'a1')");
    awaitTask(ProductSearchIndexService::ensureFresh(true));
    catalogue("late", "Late arrival"); // not in the index yet
    exec("INSERT INTO product_identifiers (id, product_id, type, value) VALUES ('i1', 'late', 'code', 'QZ-1')");
    stock("late", "1");

    const int listed = PurchasingItemsService::listedCandidatesUpTo;
    const auto both = [&](const QString &term, const QStringList &excluded) {
        PurchasingItemsService::listedCandidatesUpTo = 0;
        const QStringList database = names(term, excluded);
        PurchasingItemsService::listedCandidatesUpTo = listed;
        return std::make_pair(database, names(term, excluded));
    };
    for (const char *term : {"qz", "q", "z", "qz brand 0", "extra", "qzol", "1", "ar", "-"}) {
        for (const QStringList &excluded : {QStringList(), QStringList{"q1", "inner-product-3", "late"}}) {
            SCOPED_TRACE(std::string(term) + (excluded.isEmpty() ? "" : ", with exclusions"));
            const auto [database, memory] = both(QString::fromUtf8(term), excluded);
            EXPECT_EQ(memory, database);
        }
    }
    EXPECT_EQ(both("qz", {}).second.size(), 30);

    catalogue(QStringLiteral("odd\x1f"), "Qz odd");
    awaitTask(ProductSearchIndexService::ensureFresh(true));
    EXPECT_EQ(PurchaseQueries::fixedWidthIdList({"a", QStringLiteral("odd\x1f")}), std::nullopt);
    const auto [database, memory] = both("qz odd", {});
    EXPECT_EQ(memory, QStringList{"Qz odd"});
    EXPECT_EQ(memory, database);
}

namespace {

// Many products in one statement: id, name, status, is_active.
void catalogueRows(const QList<QStringList> &rows)
{
    QStringList values;
    for (const QStringList &r : rows)
        values << QStringLiteral("('%1', '%2', %3, %4, '2026-01-01T00:00:00.000', '2026-01-01T00:00:00.000')")
                      .arg(r[0], r[1], r[2], r[3]);
    LocalDbQueries::exec("INSERT INTO products (id, name, status, is_active, created_at, updated_at) VALUES " +
                         values.join(", "));
}

// The pharmacy's rows (id, product id, organization) and one movement of each that has a quantity.
void stockRows(const QList<QStringList> &rows)
{
    QStringList ops;
    QStringList movements;
    for (const QStringList &r : rows) {
        ops << QStringLiteral("('%1', '%2', '%3')").arg(r[0], r[3], r[1]);
        if (!r[2].isEmpty())
            movements << QStringLiteral("(uuid(), '%1', '%2', '%3', '%4', '2026-01-01T10:00:00.000')")
                             .arg(r[3], r[0], r[2].startsWith('-') ? "out" : "in", r[2].mid(r[2].startsWith('-') ? 1 : 0));
    }
    LocalDbQueries::exec("INSERT INTO organization_products (id, product_id, organization_id) VALUES " + ops.join(", "));
    LocalDbQueries::exec("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                         "type, quantity, created_at) VALUES " + movements.join(", "));
}

} // namespace

// The names that begin with a short term, found among the pharmacy's products in memory, give what
// the database gives, row for row: over a table of terms (Latin and Arabic letters, longer
// prefixes, exclusions), for more than one block of rows to sum the stock of, for products of one
// name, two rows of one product, products the index has not reached, and after rows are added,
// renamed, made live or not, soft deleted and restored, stock moved, and another pharmacy chosen;
// and after changes of the pharmacy's rows alone (costs updated, rows added, soft deleted,
// restored, moved to another product or pharmacy), which are followed without reading them whole.
TEST_F(PurchaseSearchTest, NamesThatBeginWithTheTermFoundInMemoryRankAsTheDatabaseFindsThem)
{
    QList<QStringList> products;
    QList<QStringList> stocked;
    const auto two = [](int i) { return QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')); };
    for (int i = 0; i < 70; ++i) { // a, some of one name, live in three ways
        const QString id = "a" + two(i);
        products << QStringList{id, i % 10 == 0 ? QStringLiteral("Amo tie") : "Amo " + two(69 - i),
                                i % 3 == 0 ? "'pending'" : i % 5 == 0 ? "NULL" : "'accepted'", i % 5 == 0 ? "1" : "NULL"};
        if (i % 4 != 3)
            stocked << QStringList{"op-" + id, kOrg, i % 3 == 1 ? QString() : i % 7 == 0 ? "-2" : QString::number(i + 1), id};
    }
    for (int i = 0; i < 160; ++i) { // b: on hand only every fourth, so the stock is summed block after block
        const QString id = "b" + two(i);
        products << QStringList{id, "Bex " + two(i), i % 6 == 0 ? "'pending'" : "'accepted'", "NULL"};
        stocked << QStringList{"op-" + id, kOrg, i % 4 == 0 ? QString::number(i + 1) : "0", id};
        if (i % 2 == 0)
            stocked << QStringList{"op2-" + id, kOtherOrg, QString::number(i + 3), id};
    }
    for (int i = 0; i < 40; ++i) { // Arabic letters that fold to one
        const QString id = "ar" + two(i);
        products << QStringList{id, (i % 2 ? QStringLiteral("أموكسيل ") : QStringLiteral("اسبرين ")) + two(i),
                                i % 4 ? "'accepted'" : "NULL", "NULL"};
        stocked << QStringList{"op-" + id, kOrg, i % 5 ? QString::number(i + 1) : QString(), id};
    }
    catalogueRows(products);
    stockRows(stocked);
    stockRows({{"op-b-second", kOrg, "5", "b004"}}); // a second row of one product
    exec("UPDATE products SET deleted_at = '2026-01-15T00:00:00.000' WHERE id = 'b150'");
    exec("UPDATE organization_products SET deleted_at = '2026-02-01T00:00:00.000' WHERE id IN ('op-a001', 'op-b008')");
    awaitTask(ProductSearchIndexService::ensureFresh(true));
    catalogueRows({{"a900", "Amo late", "'accepted'", "NULL"}}); // not in the index yet
    stockRows({{"op-a900", kOrg, "9", "a900"}});

    const int listed = PurchasingItemsService::listedCandidatesUpTo;
    const auto search = [&](const QString &org, const QString &term, const QStringList &excluded, bool inMemory) {
        PurchasingItemsService::listedCandidatesUpTo = inMemory ? listed : 0;
        const QList<PurchaseSearchProductModel> rows = awaitTask(service.searchPurchaseProducts(org, term, excluded));
        PurchasingItemsService::listedCandidatesUpTo = listed;
        QStringList out;
        for (const PurchaseSearchProductModel &m : rows)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(m.productId, m.organizationProductId.value_or("-"), m.productName)
                       .arg(m.currentQuantity);
        return std::make_pair(out, rows);
    };
    const auto compare = [&](const QString &org, const char *step) {
        for (const char *term : {"a", "b", "A", "ا", "أ", "am", "amo t", "be", "bex 1", "z"}) {
            for (const QStringList &excluded : {QStringList(), QStringList{"a002", "b000", "b004", "ar01", "nothing"}}) {
                SCOPED_TRACE(std::string(step) + ", " + term + (excluded.isEmpty() ? "" : ", with exclusions"));
                const auto database = search(org, QString::fromUtf8(term), excluded, false);
                const auto memory = search(org, QString::fromUtf8(term), excluded, true);
                EXPECT_EQ(memory.first, database.first);
                EXPECT_TRUE(memory.second == database.second);
            }
        }
    };

    compare(kOrg, "as written");
    // Fewer than 30 of the live "b" rows are on hand: the pending ones complete the list.
    const QStringList b = search(kOrg, "b", {}, true).first;
    ASSERT_EQ(b.size(), 30);
    EXPECT_TRUE(b.contains("b004 op-b-second Bex 004 5"));
    EXPECT_EQ(b.last(), "b036 op-b036 Bex 036 37");
    for (const char *term : {"a", "ا"})
        EXPECT_EQ(search(kOrg, QString::fromUtf8(term), {}, true).first.size(), 30) << term;
    const int loads = OrganizationProductsMirror::_loadCount();
    EXPECT_GT(loads, 0);
    search(kOrg, "a", {}, true);
    EXPECT_EQ(OrganizationProductsMirror::_loadCount(), loads); // nothing changed, nothing read again

    // Changes of the pharmacy's rows alone: the copy is kept while the rows are the same, and
    // ordered again in memory when they differ, without reading the rows whole.
    const auto costs = [&](const char *at) {
        exec("UPDATE organization_products SET cost_price = 7.5, sell_price = 9, reorder_limit = 2, updated_at = ? "
             "WHERE id IN ('op-a000', 'op-b004', 'op-ar01')",
             {QString::fromLatin1(at)});
    };
    costs("2026-02-02T00:00:00.000"); // the row of a soft-deleted product, unknown to the copy, is looked up once
    compare(kOrg, "costs updated");
    const int orders = OrganizationProductsMirror::_orderCount();
    costs("2026-02-03T00:00:00.000");
    compare(kOrg, "costs updated again");
    EXPECT_EQ(OrganizationProductsMirror::_orderCount(), orders);
    stockRows({{"op-a003", kOrg, "4", "a003"}, {"op-late-b", kOrg, "8", "b001"}});
    compare(kOrg, "rows added");
    exec("UPDATE organization_products SET deleted_at = '2026-02-04T00:00:00.000' WHERE id = 'op-a010'");
    exec("UPDATE organization_products SET deleted_at = NULL WHERE id = 'op-a001'");
    compare(kOrg, "rows soft deleted and restored");
    exec("UPDATE organization_products SET product_id = 'b002' WHERE id = 'op-a020'");
    exec("UPDATE organization_products SET product_id = 'a007' WHERE id = 'op-ar02'"); // a product no row had
    exec("UPDATE organization_products SET organization_id = ? WHERE id = 'op-b006'", {kOtherOrg});
    stockRows({{"op-ghost", kOrg, "1", "no-such-product"}});
    compare(kOrg, "rows moved to other products and pharmacies");
    EXPECT_EQ(OrganizationProductsMirror::_loadCount(), loads);
    EXPECT_GT(OrganizationProductsMirror::_orderCount(), orders);
    exec("UPDATE products SET name = 'Bex 000 renamed' WHERE id = 'b003'");
    compare(kOrg, "a product renamed");
    EXPECT_GT(OrganizationProductsMirror::_loadCount(), loads); // a product changed: the rows are read whole
    exec("UPDATE products SET status = 'pending', is_active = 0 WHERE id IN ('a004', 'a008', 'b012')");
    exec("UPDATE products SET status = NULL, is_active = 1 WHERE id = 'a000'");
    compare(kOrg, "live changed");
    exec("UPDATE products SET name = 'Amo 000 first', updated_at = '2026-03-01T00:00:00.000' WHERE id = 'a040'");
    compare(kOrg, "renamed, index not refreshed");
    awaitTask(ProductSearchIndexService::ensureFresh(true));
    compare(kOrg, "renamed");
    exec("UPDATE organization_products SET deleted_at = '2026-03-02T00:00:00.000' WHERE id IN ('op-a002', 'op-b004')");
    exec("UPDATE products SET deleted_at = '2026-03-02T00:00:00.000' WHERE id IN ('a005', 'b016')");
    exec("UPDATE organization_products SET deleted_at = NULL WHERE id = 'op-b008'");
    compare(kOrg, "soft deleted and restored");
    movement("op-b000", "out", "1");
    movement("op-b001", "in", "3");
    compare(kOrg, "stock moved");
    stockRows({{QStringLiteral("op-a006\x1f"), kOrg, "6", "a006"}}); // a row id the bound list cannot carry
    compare(kOrg, "a row left to the database");
    exec("UPDATE products SET name = CAST('Amo blob' AS BLOB) WHERE id = 'a012'"); // a name that is no text
    compare(kOrg, "a name that is no text");
    const int beforeRowAdded = OrganizationProductsMirror::_loadCount();
    stockRows({{"op-a011", kOrg, "2", "a011"}});
    compare(kOrg, "a row added beside a name that is no text");
    EXPECT_GT(OrganizationProductsMirror::_loadCount(), beforeRowAdded);
    compare(kOtherOrg, "another pharmacy");
    compare(kOrg, "back to the first pharmacy");
}

TEST_F(PurchaseSearchTest, TheStockOfListedRowsIsReadByTheirKey)
{
    const auto listed = PurchaseQueries::fixedWidthIdList({"op-1", "op-2", "op-3"});
    ASSERT_TRUE(listed);
    const QString text = queryPlan(PurchaseQueries::stockedRowsOnHand(), {kOrg, listed->first, listed->second});
    EXPECT_TRUE(text.contains(QLatin1String("(id=?)"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QLatin1String("organization_id=?"))) << qPrintable(text);
}

TEST(PurchaseSearchProductModelTest, RowsReadTheirFieldsAndACountThatIsNoNumberFailsTheRow)
{
    const PurchaseSearchProductModel m = PurchaseSearchProductModel::fromMap(
        {{"product_id", "p1"}, {"product_name", "X"}, {"current_quantity", "4.5"}, {"organization_cost_price", 0},
         {"latest_order_request_cost_price", "7.25"}, {"organization_reorder_limit", 3.9},
         {"product_strips_count", 2}, {"matched_existing_product", 1}, {"reused_existing_organization_product", true}});
    EXPECT_EQ(m.currentQuantity, 4.5);
    EXPECT_EQ(m.organizationReorderLimit, 3);
    EXPECT_EQ(m.productPillsCount, 0);
    EXPECT_FALSE(m.matchedExistingProduct);
    EXPECT_TRUE(m.reusedExistingOrganizationProduct);
    EXPECT_EQ(m.resolvedCostPrice(), 7.25);
    EXPECT_EQ(PurchaseSearchProductModel::fromMap({{"current_quantity", "abc"}}).currentQuantity, 0.0);

    for (const char *key : {"product_strips_count", "product_pills_count", "organization_reorder_limit"})
        EXPECT_THROW(PurchaseSearchProductModel::fromMap({{key, "2"}}), std::invalid_argument) << key;

    PurchaseSearchProductModel::Changes changes;
    changes.latestOrderRequestCostPrice = std::optional<double>();
    changes.matchedExistingProduct = true;
    const PurchaseSearchProductModel copy = m.copyWith(changes);
    EXPECT_EQ(copy.latestOrderRequestCostPrice, std::nullopt);
    EXPECT_TRUE(copy.matchedExistingProduct);
    EXPECT_EQ(copy.productId, "p1");
}
