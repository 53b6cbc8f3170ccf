/*
 * Checks the cost of stock on hand from the arithmetic up to the database. The first tests hand
 * layers straight to the walk, the comparator and the row reader, without any database. The later
 * ones write ledger, stocktaking and return rows through the fixture and look at the layers,
 * averages and allocations the service makes of them. The last two rewrite the cost of a layer and
 * read the rows back, so they depend on the signed-in session and its rights.
 */
#include "cost_fixture.h"

#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/decimal_text.h"
#include "models/organization_products/cost_layer.h"
#include "models/organization_products/cost_layer_provenance.h"
#include "services/organization_products/organization_products_service.h"

#include <cmath>
#include <limits>

using namespace catalogue_test;

namespace {

// The second argument is the value of the whole layer, not a unit cost: receipt(10, 60, d) is ten
// pieces at 6 each.
CostLayer receipt(double qty, double value, const QString &date) { return CostLayer{qty, value, date, false}; }
CostLayer disposal(double qty, const QString &date) { return CostLayer{qty, 0, date, true}; }

// One row of the walk table. Each expected allocation reads as layer index, quantity on hand,
// value on hand and quantity returned.
struct WalkCase {
    const char *name;
    QList<CostLayer> layers;
    double onHand;
    // Empty means that no average exists, which is different from an average of 0.
    std::optional<double> average;
    QList<CostLayerAllocation> allocations;
};

} // namespace

TEST(CurrentStockCostTest, WalkTable)
{
    const QString d2 = "2026-03-02T10:00:00.000", d1 = "2026-03-01T10:00:00.000";
    // Worked example: with 12 on hand, the return of 4 uses up part of the newest receipt, leaving
    // 6 pieces at 6 = 36; the other 6 come from the older one at 5 = 30, and 66 / 12 = 5.5. A
    // return of 12 empties the newest receipt and takes 2 more from the next. If the layers cover
    // just 10 of 15 pieces, the average is taken over those 10: 50 / 10 = 5.
    const QList<WalkCase> cases = {
        {"worked example", {disposal(4, d2), receipt(10, 60, d2), receipt(10, 50, d1)}, 12, 5.5,
         {{1, 6, 36, 4}, {2, 6, 30, 0}}},
        {"return larger than its receipt", {disposal(12, d2), receipt(10, 60, d2), receipt(10, 50, d1)}, 5, 5.0,
         {{1, 0, 0, 10}, {2, 5, 25, 2}}},
        {"on hand 0", {receipt(10, 50, d1)}, 0, std::nullopt, {}},
        {"on hand below 0", {receipt(10, 50, d1)}, -3, std::nullopt, {}},
        {"layers cover less than on hand", {receipt(10, 50, d1)}, 15, 5.0, {{0, 10, 50, 0}}},
        {"walk ends once on hand is covered", {receipt(10, 60, d2), receipt(10, 50, d1)}, 4, 6.0, {{0, 4, 24, 0}}},
        {"only disposals", {disposal(3, d2)}, 5, std::nullopt, {}},
        {"empty and zero layers skipped", {receipt(0, 0, d2), disposal(0, d2), receipt(2, 8, d1)}, 2, 4.0, {{2, 2, 8, 0}}},
    };
    for (const WalkCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> avg = CurrentStockCost::averageForOnHand(c.layers, c.onHand);
        // Both must be present or both absent before either is dereferenced.
        ASSERT_EQ(avg.has_value(), c.average.has_value());
        if (avg)
            EXPECT_NEAR(*avg, *c.average, 1e-9);
        const QList<CostLayerAllocation> got = CurrentStockCost::allocateForOnHand(c.layers, c.onHand);
        ASSERT_EQ(got.size(), c.allocations.size());
        for (int i = 0; i < got.size(); ++i) {
            // The index points into the full input list, skipped layers included, so the last case
            // expects 2 and not 0.
            EXPECT_EQ(got[i].layerIndex, c.allocations[i].layerIndex);
            EXPECT_NEAR(got[i].onHandQty, c.allocations[i].onHandQty, 1e-9);
            EXPECT_NEAR(got[i].onHandValue, c.allocations[i].onHandValue, 1e-9);
            EXPECT_NEAR(got[i].returnedQty, c.allocations[i].returnedQty, 1e-9);
        }
    }
}

// The walk charges a return to the receipts that come after it in the list, so on equal dates the
// disposal has to sort in front of its receipt. The sign of the result gives the order, as with a
// three-way compare.
TEST(CurrentStockCostTest, NewestFirstWithTheDisposalFirstOnEqualDates)
{
    const CostLayer r = receipt(10, 60, "2026-03-02T10:00:00.000");
    const CostLayer d = disposal(4, "2026-03-02T10:00:00.000");
    const CostLayer older = receipt(1, 1, "2026-03-01T10:00:00.000");
    EXPECT_LT(CurrentStockCost::newestFirstComparator(d, r), 0);
    EXPECT_GT(CurrentStockCost::newestFirstComparator(r, d), 0);
    EXPECT_LT(CurrentStockCost::newestFirstComparator(r, older), 0);
    EXPECT_GT(CurrentStockCost::newestFirstComparator(older, d), 0);
    EXPECT_EQ(CurrentStockCost::newestFirstComparator(r, r), 0);
}

TEST(CostLayerProvenanceTest, FromRowBlankRuleAndClassification)
{
    // Numbers may arrive as text. Optional texts are trimmed, and an empty one or the word null in
    // any letter case reads as absent. The value of 99 must vanish, because a disposal carries no
    // value of its own.
    const QVariantMap row{{"layer_date", "2026-03-02T10:00:00"}, {"qty", "4"}, {"value", 99.0}, {"is_disposal", "1"},
                          {"group_kind", "return"}, {"group_key", "line-1"}, {"descr", "  NULL "},
                          {"doc_title", " R-7 "}, {"expire_date", ""}, {"restated_at", QVariant()},
                          {"restated_from", "  4.5 "}, {"chain_transfer_id", "null"}};
    const CostLayerProvenance p = CostLayerProvenance::fromRow(row, "op-1");
    EXPECT_TRUE(p.layer.isDisposal);
    EXPECT_EQ(p.layer.value, 0.0);
    EXPECT_EQ(p.layer.qty, 4.0);
    EXPECT_EQ(p.orgProductId, "op-1");
    EXPECT_EQ(p.groupKey, "line-1");
    EXPECT_EQ(p.source, CostLayerSource::supplierReturn);
    EXPECT_FALSE(p.description);
    EXPECT_EQ(p.docTitle, "R-7");
    EXPECT_FALSE(p.expireDate);
    EXPECT_FALSE(p.restatedAt);
    EXPECT_EQ(p.restatedFrom, 4.5);
    EXPECT_EQ(p.onHandQty, 0.0);

    // Missing and odd fields fall back: no kind becomes "ledger", a disposal flag of 2 is not
    // taken as true, and a restated cost that is no number is dropped.
    const CostLayerProvenance bare = CostLayerProvenance::fromRow({{"qty", 2}, {"value", 8}, {"is_disposal", 2},
                                                                   {"restated_from", "abc"}}, "op-1");
    EXPECT_EQ(bare.groupKind, "ledger");
    EXPECT_EQ(bare.groupKey, "");
    EXPECT_FALSE(bare.layer.isDisposal);
    EXPECT_EQ(bare.layer.value, 8.0);
    EXPECT_FALSE(bare.restatedFrom);
    EXPECT_EQ(bare.source, CostLayerSource::purchase);

    struct Case {
        QString kind;
        std::optional<QString> chain;
        std::optional<QString> descr;
        CostLayerSource expected;
    };
    // The order of the tests matters. The kind "return" wins over a chain transfer and a
    // description, and within the ledger a chain transfer wins over the description. The
    // description decides last: a refund with a full id is a customer return, while the row whose
    // id ends one digit short falls back to purchase.
    const QList<Case> cases = {
        {"return", "ct-1", "Stocktaking approval", CostLayerSource::supplierReturn},
        {"stocktaking", std::nullopt, std::nullopt, CostLayerSource::stocktaking},
        {"other-kind", std::nullopt, std::nullopt, CostLayerSource::other},
        {"ledger", "ct-1", "Stocktaking approval 5", CostLayerSource::chainTransfer},
        {"ledger", std::nullopt, "Stocktaking approval of March", CostLayerSource::stocktaking},
        {"ledger", std::nullopt, "Refund of 1A2B3C4D-AAAA-BBBB-CCCC-0123456789EF", CostLayerSource::customerReturn},
        {"ledger", std::nullopt, "Refund 1a2b3c4d-aaaa-bbbb-cccc-0123456789e", CostLayerSource::purchase},
        {"ledger", std::nullopt, "Purchase invoice 14", CostLayerSource::purchase},
        {"ledger", std::nullopt, std::nullopt, CostLayerSource::purchase},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CostLayerProvenance::classify(c.kind, c.chain, c.descr), c.expected) << c.kind.toStdString();
}

TEST(CostLayerProvenanceTest, FlagsAndWasRestatedTolerance)
{
    CostLayerProvenance p;
    // 5004 / 1000 is 5.004, which is 0.004 away from the old cost of 5 and passes as rounding;
    // 5.006 a few lines down does not.
    p.layer = receipt(1000, 5004, "d");
    p.restatedAt = "2026-03-05T10:00:00";
    p.restatedFrom = 5.0;
    EXPECT_FALSE(p.wasRestated()); // unit cost 5.004
    p.layer = receipt(1000, 5006, "d");
    EXPECT_TRUE(p.wasRestated());
    // Without an old cost to compare with, the restatement date alone decides; without the date,
    // the layer is never seen as restated.
    p.restatedFrom = std::nullopt;
    EXPECT_TRUE(p.wasRestated());
    p.restatedAt = std::nullopt;
    EXPECT_FALSE(p.wasRestated());

    CostLayerProvenance ten;
    ten.layer = receipt(10, 50, "d");
    // The arguments are the quantity on hand and the quantity returned. Nothing left of 10 means
    // sold through when none was returned, and fully returned when all 10 were.
    EXPECT_TRUE(ten.withAllocation(0, 10).isFullyReturned());
    EXPECT_FALSE(ten.withAllocation(0, 10).isSoldThrough());
    EXPECT_TRUE(ten.withAllocation(0, 0).isSoldThrough());
    EXPECT_FALSE(ten.withAllocation(3, 0).isSoldThrough());
    // A disposal is neither correctable nor sold through, whatever its quantities.
    ten.layer.isDisposal = true;
    EXPECT_FALSE(ten.isCorrectable());
    EXPECT_FALSE(ten.withAllocation(0, 0).isSoldThrough());
}

TEST(DecimalTextTest, ShortestFormThatReadsBack)
{
    // Whole numbers keep a ".0", large ones are written out without an exponent, and 0.1 + 0.2
    // needs all 17 digits to read back as the same double.
    const QList<std::pair<double, QString>> cases = {
        {12, "12.0"}, {12.5, "12.5"}, {0.1, "0.1"}, {0.1 + 0.2, "0.30000000000000004"}, {10.0 / 3, "3.3333333333333335"},
        {-4, "-4.0"}, {1e21, "1000000000000000000000.0"}, {0, "0.0"}};
    for (const auto &[v, text] : cases) {
        EXPECT_EQ(DecimalText::withPoint(v), text);
        EXPECT_EQ(DecimalText::withPoint(v).toDouble(), v);
    }
}


TEST_F(CostLayersDbTest, LedgerBranchRulesAndLastKnownCost)
{
    move("m-old", "in", "10", "5", "2026-01-01T09:00:00");
    // This receipt and the ones below that make no layer fail for different reasons: zero cost, a
    // quantity that is no number, a transfer_id, the direction "out" or a deletion mark.
    move("m-zero", "in", "10", "0", "2026-01-05T09:00:00");
    move("m-text", "in", "abc", "5", "2026-01-06T09:00:00");
    move("m-own", "in", "10", "9", "2026-01-07T09:00:00", {{"transfer_id", "tr-1"}});
    // A chain transfer does count as a receipt, unlike the row above with its transfer_id.
    move("m-chain", "in", "4", "7", "2026-01-08T09:00:00", {{"chain_transfer_id", "ct-1"}});
    move("m-out", "out", "3", "5", "2026-01-09T09:00:00");
    move("m-gone", "in", "3", "5", "2026-01-10T09:00:00", {{"deleted_at", "2026-01-11T00:00:00"}});
    // The newest receipt of all, but without a cost, so it must not hide the older known costs.
    move("m-new", "in", "2", "0", "2026-01-12T09:00:00");

    const QList<CostLayerProvenance> got = layers();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].groupKey, "m-chain");
    EXPECT_EQ(got[0].source, CostLayerSource::chainTransfer);
    EXPECT_EQ(got[0].layer.value, 28.0);
    EXPECT_EQ(got[1].groupKey, "m-old");
    EXPECT_EQ(got[1].source, CostLayerSource::purchase);

    // Zero-cost receipts are no layer: the last known cost is the chain receipt's.
    EXPECT_EQ(awaitTask(service.getLastKnownUnitCost("org-1", "p-1")), 7.0);
    // Six on hand take all 4 pieces at 7 and then 2 of the older ones at 5: 38 / 6, about 6.33.
    const std::optional<double> avg = awaitTask(service.getCurrentStockAvgCost("org-1", "p-1", 6));
    ASSERT_TRUE(avg);
    EXPECT_NEAR(*avg, (28 + 10) / 6.0, 1e-9);
    EXPECT_FALSE(awaitTask(service.getCurrentStockAvgCost("org-1", "p-1", 0)));
    // A blank product or organization id gives an empty answer, not an error.
    EXPECT_FALSE(awaitTask(service.getCurrentStockAvgCost("org-1", "", 5)));
    EXPECT_FALSE(awaitTask(service.getLastKnownUnitCost("", "p-1")));

    // A product without a row: no layers, no costs, no error.
    EXPECT_TRUE(awaitTask(service._costLayersWithProvenance("org-1", "p-none")).orgProductId.isEmpty());
    EXPECT_FALSE(awaitTask(service.getCurrentStockAvgCost("org-1", "p-none", 5)));
    EXPECT_FALSE(awaitTask(service.getLastKnownUnitCost("org-1", "p-none")));
    EXPECT_FALSE(awaitTask(service.costProvenance("org-1", "p-none", 5)));
}

TEST_F(CostLayersDbTest, StocktakingAndReturnBranches)
{
    sql("INSERT INTO stocktakings (id, organization_id, title) VALUES ('st-1', 'org-1', 'March count'), "
        "('st-2', 'org-1', 'No cost'), ('st-3', 'org-1', 'Shrinkage')");
    // The rows of one stocktaking fold into a single layer: 12 in less 2 out leaves 10 pieces
    // worth 50, dated by the later row. As text "9.50" would sort above "14.00", so the old costs
    // test a numeric comparison.
    move("s1-in", "in", "12", "5", "2026-03-01T09:00:00", {{"stocktaking_id", "st-1"}, {"restated_from", "9.50"}});
    move("s1-out", "out", "2", "5", "2026-03-01T09:00:01", {{"stocktaking_id", "st-1"}, {"restated_from", "14.00"}});
    // Neither of the next two counts makes a layer: st-2 has no cost, and st-3 nets to 2 - 3 = -1.
    move("s2-in", "in", "5", QVariant(), "2026-03-02T09:00:00", {{"stocktaking_id", "st-2"}});
    move("s3-in", "in", "2", "5", "2026-03-03T09:00:00", {{"stocktaking_id", "st-3"}});
    move("s3-out", "out", "3", "5", "2026-03-03T09:00:00", {{"stocktaking_id", "st-3"}});

    order("po-1", "purchase", "approved", "2026-02-01T10:00:00");
    order("ret-1", "return", "Approved", "2026-02-20T10:00:00", "po-1", "R-1");
    // A missing status still counts as a valid return; cancelled and rejected ones are left out,
    // whatever their letter case.
    order("ret-2", "return", QVariant(), "2026-02-21T10:00:00", QVariant(), "R-2");
    order("ret-c", "return", "CANCELLED", "2026-02-22T10:00:00");
    order("ret-r", "return", "Rejected", "2026-02-23T10:00:00");
    // The sign of the quantity is dropped before the bonus is added: 3 + 1 = 4 pieces went back,
    // not 2.
    item("i-1", "ret-1", -3, 1);
    item("i-2", "ret-2", 2, QVariant());
    item("i-c", "ret-c", 1, QVariant());
    item("i-r", "ret-r", 1, QVariant());

    const QList<CostLayerProvenance> got = layers();
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].groupKind, "stocktaking");
    EXPECT_EQ(got[0].groupKey, "st-1");
    EXPECT_EQ(got[0].layer.qty, 10.0);
    EXPECT_EQ(got[0].layer.value, 50.0);
    EXPECT_EQ(got[0].layer.layerDate, "2026-03-01T09:00:01");
    EXPECT_EQ(got[0].docTitle, "March count");
    EXPECT_EQ(got[0].restatedFrom, 14.0); // compared as numbers, not as texts
    EXPECT_EQ(got[1].groupKey, "i-2");     // dated by its own creation without a parent
    EXPECT_EQ(got[1].layer.layerDate, "2026-02-21T10:00:00");
    EXPECT_EQ(got[1].layer.qty, 2.0);
    EXPECT_EQ(got[2].groupKey, "i-1");     // dated by the purchase it returns against
    EXPECT_EQ(got[2].layer.layerDate, "2026-02-01T10:00:00");
    EXPECT_EQ(got[2].layer.qty, 4.0);
    EXPECT_TRUE(got[2].layer.isDisposal);
    EXPECT_EQ(got[2].docTitle, "R-1");
    EXPECT_EQ(got[2].source, CostLayerSource::supplierReturn);
}

// Rebuilds the worked example of the walk table from database rows. The return takes the date of
// po-2, the same moment as m-new, so it sorts first and is charged to that receipt.
TEST_F(CostLayersDbTest, ProvenanceAllocatesTheShelf)
{
    order("po-2", "purchase", "approved", "2026-02-02T10:00:00");
    order("ret-1", "return", "approved", "2026-02-10T10:00:00", "po-2");
    item("i-1", "ret-1", 4, QVariant());
    move("m-new", "in", "10", "6", "2026-02-02T10:00:00");
    move("m-old", "in", "10", "5", "2026-02-01T10:00:00", {{"restated_at", "2026-02-05T00:00:00"}, {"restated_from", "4"}});

    const std::optional<CostProvenance> p = awaitTask(service.costProvenance("org-1", "p-1", 12));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->loadFailed);
    EXPECT_EQ(p->onHand, 12.0);
    ASSERT_TRUE(p->averageCost);
    EXPECT_NEAR(*p->averageCost, 5.5, 1e-9);
    ASSERT_EQ(p->layers.size(), 3);
    EXPECT_TRUE(p->layers[0].layer.isDisposal);
    EXPECT_EQ(p->layers[1].onHandQty, 6.0);
    // Of the 10 received, 4 went back and 6 are on the shelf; the older receipt supplies the other
    // 6.
    EXPECT_EQ(p->layers[1].returnedQty, 4.0);
    EXPECT_EQ(p->layers[2].onHandQty, 6.0);
    EXPECT_TRUE(p->layers[2].wasRestated());

    // An empty shelf still lists its layers, with nothing allocated and no average. An empty
    // optional is kept for a blank id or a product without a row.
    const std::optional<CostProvenance> empty = awaitTask(service.costProvenance("org-1", "p-1", 0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->layers.size(), 3);
    EXPECT_FALSE(empty->averageCost);
    for (const CostLayerProvenance &l : empty->layers)
        EXPECT_EQ(l.onHandQty, 0.0);
    EXPECT_FALSE(awaitTask(service.costProvenance("", "p-1", 3)));
}

TEST_F(CostLayersDbTest, RestateRefusalsAndWrites)
{
    sql("INSERT INTO stocktakings (id, organization_id, title) VALUES ('st-1', 'org-1', 'March count')");
    move("s-in", "in", "12", "5", "2026-03-01T09:00:00", {{"stocktaking_id", "st-1"}});
    move("s-out", "out", "2", "5", "2026-03-01T09:00:00", {{"stocktaking_id", "st-1"}});
    move("m-1", "in", "10", "4", "2026-02-01T09:00:00");
    move("m-2", "in", "10", "4", "2026-01-01T09:00:00");
    // Newest first: the stocktaking, then m-1, then m-2. The indexes used below rely on this
    // order.
    const QList<CostLayerProvenance> got = layers();
    ASSERT_EQ(got.size(), 3);

    // Copies of a real ledger layer with one field spoilt, so that each is refused for that field
    // alone.
    CostLayerProvenance ret = got[1];
    ret.layer.isDisposal = true;
    CostLayerProvenance unresolved = got[1];
    unresolved.groupKey.clear();
    struct Refusal {
        CostLayerProvenance layer;
        double cost;
        QString message;
    };
    // NaN and infinity are listed because a plain "not above zero" test would let both through:
    // comparisons with NaN are false, and infinity is greater than zero.
    const QList<Refusal> refusals = {
        {ret, 5, "Cannot restate the cost of a supplier return."},
        {got[1], 0, "A corrected cost must be greater than zero."},
        {got[1], -2, "A corrected cost must be greater than zero."},
        {got[1], std::numeric_limits<double>::quiet_NaN(), "A corrected cost must be greater than zero."},
        {got[1], std::numeric_limits<double>::infinity(), "A corrected cost must be greater than zero."},
        {unresolved, 5, "Unresolved cost layer."},
    };
    for (const Refusal &r : refusals) {
        const Result<Unit> result = awaitTask(service.restateLayerCost(r.layer, r.cost));
        ASSERT_TRUE(result.isLeft());
        EXPECT_EQ(result.failure().message(), r.message);
    }
    // Still "4", so the refusals came before any write.
    EXPECT_EQ(costOf("m-1"), "4");

    // A stocktaking rewrites its "in" and "out" rows; a ledger layer its one row.
    ASSERT_EQ(got[0].groupKind, "stocktaking");
    // Both directions have to take the new cost, because the layer is worked out from the two
    // together: 12 less 2 at 6 each gives the 60 checked below.
    ASSERT_TRUE(awaitTask(service.restateLayerCost(got[0], 6)).isRight());
    EXPECT_EQ(costOf("s-in"), "6.0");
    EXPECT_EQ(costOf("s-out"), "6.0");
    ASSERT_TRUE(awaitTask(service.restateLayerCost(got[1], 4.25)).isRight());
    EXPECT_EQ(costOf("m-1"), "4.25");
    EXPECT_EQ(costOf("m-2"), "4");
    const QList<CostLayerProvenance> after = layers();
    EXPECT_EQ(after[0].layer.qty, 10.0);
    EXPECT_EQ(after[0].layer.value, 60.0);
    // The fixture leaves updated_at empty, so a value here comes from the restatement.
    EXPECT_FALSE(query("SELECT updated_at FROM organization_product_transactions WHERE id = 'm-1'").first().value("updated_at").isNull());

    // Another pharmacy's session touches nothing.
    SessionState other = SessionContext::current();
    other.organizationId = "org-2";
    SessionContext::publish(other);
    // The call succeeds although no row matched: success does not prove a write, so the stored
    // cost is read as well.
    ASSERT_TRUE(awaitTask(service.restateLayerCost(got[2], 9)).isRight());
    EXPECT_EQ(costOf("m-2"), "4");
}

TEST_F(CostLayersDbTest, RestateRequiresTheRightOfTheActingUser)
{
    move("m-1", "in", "10", "4", "2026-02-01T09:00:00");
    const CostLayerProvenance layer = layers().first();
    // The refusal text follows the active language, so it is fixed before the message is compared.
    // The fixture sets it back.
    activeLanguageObs().set(AppLanguage::English);
    SessionState employee = SessionContext::current();
    employee.roleType = "employee";
    // A permission, but not the one needed. The manager in the test above had none listed and was
    // still allowed, so the role counts too.
    employee.permissions = {"item_reports_export"};
    SessionContext::publish(employee);
    Result<Unit> r = awaitTask(service.restateLayerCost(layer, 5));
    ASSERT_TRUE(r.isLeft());
    EXPECT_EQ(r.failure().message(), "You do not have permission to correct costs.");

    SessionState student = employee;
    student.roleType = "student";
    // The right permission under a role that may not use it: the permission alone is not enough.
    student.permissions = {"cost_price_correct"};
    SessionContext::publish(student);
    EXPECT_TRUE(awaitTask(service.restateLayerCost(layer, 5)).isLeft());
    EXPECT_EQ(costOf("m-1"), "4");

    // The same employee now passes, which shows that the first refusal came from the missing
    // permission and not from the role.
    employee.permissions = {"cost_price_correct"};
    SessionContext::publish(employee);
    EXPECT_TRUE(awaitTask(service.restateLayerCost(layer, 5)).isRight());
    EXPECT_EQ(costOf("m-1"), "5.0");
}
