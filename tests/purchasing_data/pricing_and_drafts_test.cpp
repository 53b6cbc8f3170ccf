/*
 * Checks the purchasing service's suggested sell price, latest known expiry and feed of submitted
 * shared drafts against real database rows. Each test seeds its tables with SQL, awaits the
 * service call and compares the answer. Rows for a second pharmacy are mixed in where a result
 * must stay within one. The feed test keeps a watch open while rows change, so it waits for
 * emissions instead of reading once.
 */
#include "purchasing_fixture.h"

#include "services/purchasing_items/purchasing_items_service.h"
#include "services/purchasing_items/shared_drafts_watch.h"

#include <gtest/gtest.h>

namespace {

class PricingAndDraftsTest : public PurchasingDbTest {
protected:
    PurchasingItemsService service;

    // Adds the catalogue product and kOrg's own row for it. A null QVariant is stored as NULL,
    // which the cases use for a price that was not set.
    static void priced(const QString &productId, const QVariant &sell, const QVariant &cost, const QVariant &avg,
                       const QVariant &reference)
    {
        exec("INSERT INTO products (id, name, reference_sell_price) VALUES (?, 'X', ?)", {productId, reference});
        exec("INSERT INTO organization_products (id, organization_id, product_id, sell_price, cost_price, avg_cost_price) "
             "VALUES (?, ?, ?, ?, ?, ?)",
             {"op-" + productId, kOrg, productId, sell, cost, avg});
    }
    std::optional<double> suggestion(const QString &productId)
    {
        const std::optional<SellPriceSuggestion> s = awaitTask(service.sellPriceSuggestionFor(kOrg, productId));
        return s ? std::optional<double>(s->suggestedSellPrice) : std::nullopt;
    }
    static void draft(const QString &id, const QString &createdAt, const QVariant &employee,
                      const QString &status = QStringLiteral("submitted"), const QString &org = kOrg)
    {
        exec("INSERT INTO purchase_drafts (id, organization_id, created_by_employee_id, is_return_mode, status, payload, "
             "summary_supplier_name, summary_item_count, summary_total, created_at) "
             "VALUES (?, ?, ?, 0, ?, '{}', 'Al Noor', 2, '15.5', ?)",
             {id, org, employee, status, createdAt});
    }
};

} // namespace

TEST_F(PricingAndDraftsTest, TheSuggestionBoundAtSeveralCosts)
{
    struct Case {
        const char *id;
        QVariant sell, cost, avg, reference;
        std::optional<double> expected;
    };
    // A suggestion needs a reference price of at least 1.05 times the cost: cost 10 puts the bound
    // at 10.5, so 10.49 yields nothing. The odd costs land exactly on it (3.3 gives 3.465), where
    // floating-point error could tip the comparison. An average cost goes before the cost price:
    // with 10 and 5, 10.4 is refused although it clears 5.25. A sell price of 0 counts as unset.
    const QList<Case> cases = {
        {"zero-sell", 0, 10, QVariant(), 20, 20.0},
        {"below", QVariant(), 10, QVariant(), 10.49, std::nullopt},
        {"at-bound", QVariant(), 10, QVariant(), 10.5, 10.5},
        {"at-bound-odd-cost", QVariant(), 3.3, QVariant(), 3.465, 3.465},
        {"at-bound-large", QVariant(), 1234.56, QVariant(), 1296.288, 1296.288},
        {"no-cost", QVariant(), QVariant(), QVariant(), 0.5, 0.5},
        {"zero-cost", QVariant(), 0, QVariant(), 1, 1.0},
        {"avg-first", QVariant(), 5, 10, 10.4, std::nullopt},
        {"priced", 12, 5, QVariant(), 30, std::nullopt},
        {"no-reference", QVariant(), 5, QVariant(), QVariant(), std::nullopt},
    };
    for (const Case &c : cases) {
        priced(c.id, c.sell, c.cost, c.avg, c.reference);
        EXPECT_EQ(suggestion(c.id), c.expected) << c.id;
    }
    // Without an organization_products row there is no suggestion, even with a reference price of
    // 20.
    exec("INSERT INTO products (id, name, reference_sell_price) VALUES ('unstocked', 'Y', 20)");
    EXPECT_EQ(suggestion("unstocked"), std::nullopt);

    // The context is returned although "below" has no suggestion at its stored cost. With a live
    // cost of 9 the bound falls to 9.45, so 10.49 qualifies.
    const std::optional<OrganizationProduct> context = awaitTask(service.sellPriceSuggestionContextFor(kOrg, "below"));
    ASSERT_TRUE(context);
    EXPECT_EQ(context->productId, "below");
    EXPECT_EQ(SellPriceSuggestion::fromOrganizationProductWithLiveCost(*context, 9.0)->suggestedSellPrice, 10.49);
}

TEST_F(PricingAndDraftsTest, TheLatestExpiryComesFromBatchesThenMovementsThenThePharmacyRow)
{
    exec("INSERT INTO products (id, name) VALUES ('p1', 'A')");
    exec("INSERT INTO organization_products (id, organization_id, product_id, expire_date, updated_at) "
         "VALUES ('op1', ?, 'p1', '2026-06-30', '2026-01-01'), ('op-x', ?, 'p1', '2031-01-01', '2026-01-01')",
         {kOrg, kOtherOrg});
    EXPECT_EQ(awaitTask(service.getLatestKnownExpiry(kOrg, "p1")), "2026-06-30");

    // Movements outrank the pharmacy row. The blank date in m2 and the other pharmacy's 2030 date
    // in m3 are passed over.
    exec("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, type, quantity, "
         "expire_date) VALUES ('m1', ?, 'op1', 'in', '5', '2027-03-31'), ('m2', ?, 'op1', 'in', '5', ''), "
         "('m3', ?, 'op-x', 'in', '5', '2030-01-01')",
         {kOrg, kOrg, kOtherOrg});
    EXPECT_EQ(awaitTask(service.getLatestKnownExpiry(kOrg, "p1")), "2027-03-31");

    // Batches outrank movements even when they expire sooner: the latest batch date, 2027-01-31,
    // replaces 2027-03-31.
    exec("INSERT INTO product_batches (id, organization_id, organization_product_id, expire_date) "
         "VALUES ('b1', ?, 'op1', '2027-01-31'), ('b2', ?, 'op1', '2026-12-31'), ('b3', ?, 'op1', '')",
         {kOrg, kOrg, kOrg});
    EXPECT_EQ(awaitTask(service.getLatestKnownExpiry(kOrg, "p1")), "2027-01-31");

    EXPECT_EQ(awaitTask(service.getLatestKnownExpiry(kOrg, "")), std::nullopt);
    EXPECT_EQ(awaitTask(service.getLatestKnownExpiry(kOrg, "none")), std::nullopt);
}

TEST_F(PricingAndDraftsTest, TheFeedListsWaitingDraftsNewestFirstAndDropsFinalisedAndDiscarded)
{
    exec("INSERT INTO users (id, name) VALUES ('u1', 'Sara')");
    exec("INSERT INTO employees (id, organization_id, user_id) VALUES ('e1', ?, 'u1')", {kOrg});
    draft("d1", "2026-03-01T09:00:00.000", "e1");
    // No employees row has this id, so the draft must still be listed, without a creator name.
    draft("d2", "2026-03-02T09:00:00.000", "gone-employee");
    draft("d3", "2026-03-03T09:00:00.000", "e1", "finalized");
    draft("d4", "2026-03-04T09:00:00.000", "e1", "submitted", kOtherOrg);

    QList<SharedPurchaseDraft> last;
    int emissions = 0;
    SharedDraftsWatch *watch = service.watchSubmittedDrafts(kOrg);
    // The lambda writes to locals by reference. With watch as the context object, the connection
    // ends when watch is deleted.
    QObject::connect(watch, &SharedDraftsWatch::results, watch, [&](const QList<SharedPurchaseDraft> &drafts) {
        last = drafts;
        ++emissions;
    });
    ASSERT_TRUE(eventually([&] { return emissions > 0; }));
    ASSERT_EQ(last.size(), 2);
    EXPECT_EQ(last[0].id, "d2");
    EXPECT_EQ(last[0].creatorName, std::nullopt);
    EXPECT_EQ(last[1].creatorName, "Sara");
    EXPECT_EQ(last[1].summaryTotal, 15.5);

    // The row is changed by plain SQL, not through the service, and the open watch must still
    // notice it.
    exec("UPDATE purchase_drafts SET status = 'finalized', deleted_at = '2026-03-05' WHERE id = 'd1'");
    EXPECT_TRUE(eventually([&] { return last.size() == 1; }));

    // Only the selected pharmacy's drafts can be discarded.
    awaitTask(service.deleteSharedDraft("d4"));
    EXPECT_TRUE(value("SELECT deleted_at FROM purchase_drafts WHERE id = 'd4'").isNull());
    // Setting the clock gives deleted_at an exact value to compare with.
    setNow(QDateTime(QDate(2026, 3, 6), QTime(8, 0)));
    awaitTask(service.deleteSharedDraft("d2"));
    EXPECT_TRUE(eventually([&] { return last.isEmpty(); }));
    EXPECT_EQ(value("SELECT deleted_at FROM purchase_drafts WHERE id = 'd2'").toString(), "2026-03-06T08:00:00.000");
    awaitTask(service.deleteSharedDraft("d2"));
    EXPECT_EQ(value("SELECT deleted_at FROM purchase_drafts WHERE id = 'd2'").toString(), "2026-03-06T08:00:00.000");
    delete watch;
}
