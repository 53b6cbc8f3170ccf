/*
 * Runs sales against a test database and checks when a product lands on the shortage list because
 * its stock fell to its reorder limit. The fixture seeds products, pharmacy rows and stock
 * movements; sell() then writes the outgoing movements and hands the same list to
 * ReorderLimitShortage::addCrossed inside one write transaction. The returned product ids and the
 * shortage_items rows are compared with what the case expects. Two tests look at the lookup SQL
 * itself: its text and chunking, and the query plan SQLite picks for it.
 */
#include "purchasing_fixture.h"

#include "services/shortages/reorder_limit_shortage.h"
#include "services/shortages/shortage_queries.h"

#include <syncdb/database.h>

namespace {

using Taken = ReorderLimitShortage::QuantitiesTaken;

const QString kOut = QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, "
                                   "organization_product_id, type, quantity) VALUES (uuid(), ?, ?, 'out', ?)");

class ReorderLimitTest : public PurchasingDbTest {
protected:
    // Writes the "out" movements of a sale and lists the crossed products in the same transaction.
    static QStringList sell(const Taken &taken, const QString &org = kOrg)
    {
        QStringList added;
        awaitTask(PowerSyncManager::db().writeTransaction([&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            for (const QPair<QString, double> &entry : taken)
                if (!entry.first.isEmpty() && entry.second > 0) {
                    // Quantities are bound as text with up to 12 significant digits, so 0.5 is
                    // stored as "0.5".
                    const QVariantList params{org, entry.first, QString::number(entry.second, 'g', 12)};
                    co_await tx.execute(kOut, params);
                }
            // Shares the transaction with the movements above, so a throw here undoes them too;
            // the failing-insert test depends on that.
            added = co_await ReorderLimitShortage::addCrossed(tx, org, taken);
        }));
        return added;
    }
};

} // namespace

TEST(ShortageQueriesTest, LookupStatementBindsThePharmacyAndEveryId)
{
    // The unary plus stops SQLite from using an index on organization_id for this term, which
    // leaves the id list to drive the search.
    EXPECT_EQ(ShortageQueries::productIdsForOrgProducts(3),
              "SELECT id, product_id FROM organization_products WHERE +organization_id = ? AND id IN (?, ?, ?)");
    QList<QStringList> chunks;
    QStringList ids;
    for (int i = 0; i < 2000; ++i)
        ids << QString::number(i);
    // With 1 as the second argument the first chunk holds 998 ids, so 2000 ids need three chunks:
    // 998 + 998 + 4.
    ShortageQueries::forEachChunk(ids, 1, [&](const QStringList &c) { chunks << c; });
    ASSERT_EQ(chunks.size(), 3);
    EXPECT_EQ(chunks[0].size(), 998);
    EXPECT_EQ(chunks[2].last(), "1999");
}

TEST_F(ReorderLimitTest, CrossingTheLimitFollowsTheEdgeCases)
{
    struct Case {
        const char *name;
        QString stock;
        QVariant limit;
        double sold;
        bool listed;
    };
    // A product is listed when the sale takes it from above the limit to the limit or below. 12 -
    // 2 = 10 counts, 10 - 1 = 9 does not because it started at the limit, and 13.0000005 - 3 =
    // 10.0000005 counts as reaching 10. A limit of 0 behaves like no limit: 12 - 12 = 0 lists
    // nothing.
    const QList<Case> cases{
        {"12 down to 10 at limit 10", "12", 10, 2, true},
        {"already at the limit", "10", 10, 1, false},
        {"within 1e-6 of the limit", "13.0000005", 10, 3, true},
        {"still above the limit", "15", 10, 2, false},
        {"no limit", "12", QVariant(), 5, false},
        {"limit 0", "12", 0, 12, false},
        {"negative limit", "12", -3, 12, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The first name is built before n++ runs in the second, so both get the same number. A
        // fresh product per case keeps earlier listings from blocking later ones.
        const QString p = QStringLiteral("p%1").arg(n), op = QStringLiteral("op%1").arg(n++);
        product(p);
        orgProduct(op, p, c.limit);
        movement(op, "in", c.stock);
        const QStringList added = sell({{op, c.sold}});
        EXPECT_EQ(added, c.listed ? QStringList{p} : QStringList{}) << c.name;
        EXPECT_EQ(count("shortage_items", "product_id = ?", {p}), c.listed ? 1 : 0) << c.name;
    }
    // Two cases were listed, p0 and p2; the checks below expect the same of either, so the row
    // order does not matter.
    const syncdb::Row row = rows("SELECT * FROM shortage_items").first();
    EXPECT_TRUE(row.value("quantity").isNull());
    EXPECT_TRUE(row.value("note").isNull());
    EXPECT_TRUE(row.value("created_by_employee_id").isNull());
    EXPECT_EQ(row.value("product_name").toString(), "Panadol");
    EXPECT_EQ(row.value("created_at"), row.value("updated_at"));
}

TEST_F(ReorderLimitTest, ListedProductsAreSkippedAndRemovedRowsDoNotBlock)
{
    product("p1");
    orgProduct("op1", "p1", 10);
    movement("op1", "in", "30");
    exec("INSERT INTO shortage_items (id, organization_id, product_id, deleted_at) VALUES ('s0', ?, 'p1', NULL)", {kOrg});
    // 30 - 25 = 5 crosses the limit of 10, but the live row s0 already lists p1.
    EXPECT_TRUE(sell({{"op1", 25}}).isEmpty());
    exec("UPDATE shortage_items SET deleted_at = '2026-01-02T00:00:00'");
    movement("op1", "in", "20"); // 25 on hand
    // 25 - 16 = 9 crosses again, and the soft-deleted s0 no longer counts as a listing. A new row
    // is added, leaving one live row beside the removed one.
    EXPECT_EQ(sell({{"op1", 16}}), QStringList{"p1"});
    EXPECT_EQ(count("shortage_items", "deleted_at IS NULL"), 1);
}

TEST_F(ReorderLimitTest, TwoRowsOfOneProductAreExaminedOnceWithTheirTotal)
{
    product("p1", QVariant());
    orgProduct("opA", "p1", 10);
    orgProduct("opB", "p1", QVariant()); // a duplicate row without a limit hides nothing
    movement("opA", "in", "8");
    movement("opB", "in", "7");
    // Stock and sales are summed over both rows: 8 + 7 = 15 before, 15 - 6 = 9 after, which
    // crosses 10. Neither row alone starts above the limit. The empty id, the zero quantity and
    // the unknown id must not disturb the result.
    EXPECT_EQ(sell({{"opB", 3}, {"opA", 3}, {"", 4}, {"opA", 0}, {"missing", 9}}), QStringList{"p1"});
    const syncdb::Rows listed = rows("SELECT organization_product_id, product_name FROM shortage_items");
    ASSERT_EQ(listed.size(), 1);
    // The stored row is opB, the first entry in the sold list, although the limit sits on opA.
    EXPECT_EQ(listed.first().value("organization_product_id").toString(), "opB");
    EXPECT_TRUE(listed.first().value("product_name").isNull());
}

TEST_F(ReorderLimitTest, NothingIsReadWithoutPharmacyOrEntriesAndOtherPharmaciesDoNotResolve)
{
    product("p1");
    orgProduct("op1", "p1", 10, kOtherOrg);
    movement("op1", "in", "11", kOtherOrg);
    // 11 - 2 = 9 would cross the limit of 10 if the row were resolved, so the empty result comes
    // from the pharmacy filter.
    EXPECT_TRUE(sell({{"op1", 2}}).isEmpty()); // the row belongs to another pharmacy
    EXPECT_TRUE(sell({{"op1", 2}}, "").isEmpty());
    EXPECT_TRUE(sell({}).isEmpty());
    EXPECT_EQ(count("shortage_items"), 0);
}

TEST_F(ReorderLimitTest, TheLookupOfASaleSizedListGoesByTheIdKey)
{
    // A sale's 20 rows are looked up by their ids, never by walking the pharmacy's rows.
    QVariantList params{kOrg};
    for (int i = 0; i < 20; ++i)
        params << QStringLiteral("op%1").arg(i);
    const QString text = queryPlan(ShortageQueries::productIdsForOrgProducts(20), params);
    // SQLite's plan text names the columns it searches by, so "(id=?)" shows a key lookup and
    // "organization_id=?" would show a walk through the pharmacy's rows.
    EXPECT_TRUE(text.contains(QLatin1String("(id=?)"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QLatin1String("organization_id=?"))) << qPrintable(text);
}

TEST_F(ReorderLimitTest, ThousandsOfRowsInOneCallResolveAcrossChunks)
{
    const QString kProduct = QStringLiteral("INSERT INTO products (id, name) VALUES (?, ?)");
    const QString kOrgProduct = QStringLiteral(
        "INSERT INTO organization_products (id, organization_id, product_id, reorder_limit) VALUES (?, ?, ?, 5)");
    const QString kStockIn = QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, "
                                            "organization_product_id, type, quantity) VALUES (uuid(), ?, ?, 'in', '6')");
    Taken taken;
    awaitTask(PowerSyncManager::db().writeTransaction([&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        // 1200 ids exceed one chunk of 998, so the lookup must join results from two. Stock is 6
        // and the limit 5: even rows end at 5.5 and stay off the list, odd rows end at 5 and are
        // listed, giving 600.
        for (int i = 0; i < 1200; ++i) {
            const QString p = QStringLiteral("p%1").arg(i), op = QStringLiteral("op%1").arg(i);
            const QVariantList productRow{p, p}, opRow{op, kOrg, p}, stockRow{kOrg, op};
            co_await tx.execute(kProduct, productRow);
            co_await tx.execute(kOrgProduct, opRow);
            co_await tx.execute(kStockIn, stockRow);
            taken << qMakePair(op, i % 2 ? 1.0 : 0.5); // odd rows reach 5
        }
    }));
    const QStringList added = sell(taken);
    ASSERT_EQ(added.size(), 600);
    // The result keeps the order of the sold list, across the chunk boundary too.
    EXPECT_EQ(added.first(), "p1");
    EXPECT_EQ(added.last(), "p1199");
    EXPECT_EQ(count("shortage_items"), 600);
}

TEST_F(ReorderLimitTest, AFailingInsertRollsBackTheCallersWholeWrite)
{
    product("p1");
    orgProduct("op1", "p1", 10);
    movement("op1", "in", "12");
    // A TEMP trigger exists only on the connection that created it, so this works as long as exec
    // and the sale's transaction use the same one.
    exec("CREATE TEMP TRIGGER refuse_shortage BEFORE INSERT ON main.shortage_items "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_ANY_THROW(sell({{"op1", 5}}));
    // The movement was written before the refused insert, so a count of 0 proves the rollback
    // reached it.
    EXPECT_EQ(count("organization_product_transactions", "type = 'out'"), 0);
    EXPECT_EQ(count("shortage_items"), 0);
}
