// The first-in first-out cost of the pharmacy's products over their stock movements.

#include "reports_fixture.h"

#include "services/fifo_cogs_service/fifo_cogs_service.h"

#include <functional>

// Writes stock movements and orders to the test database and checks which unit cost the service
// quotes next and what cost it gives each sale. Intakes form layers that departures use up from
// the oldest on, so the day passed to at() decides the outcome of a case. quote() asks for the
// cost of the next unit, replayProducts() for the cost of past departures by order id, and
// eventRows() shows the ordered events of the underlying query. Orders matter as well: their type
// and status decide whether an intake is a refund or a new layer.
class FifoCostTest : public ReportsTest {
protected:
    // Shared by all tests of the process and never reset, so that no two movements get the same
    // id.
    static inline int seq = 0;

    // A stock movement of a product; more columns in extra.
    static void movement(const QString &op, const QString &type, double qty, const QVariant &cost, const QString &at, QVariantMap extra = {})
    {
        extra.insert("id", QStringLiteral("m%1").arg(++seq));
        // An organization given in extra wins over the default, which lets a case add a movement
        // of another pharmacy.
        extra.insert("organization_id", extra.value("organization_id", QStringLiteral("org-1")));
        extra.insert("organization_product_id", op);
        extra.insert("type", type);
        extra.insert("quantity", QString::number(qty)); // stored as text, as the sync layer does
        // A null cost stays null, meaning no price, and does not become an empty text; a cost of 0
        // is stored as the text "0".
        extra.insert("cost_price", cost.isNull() ? QVariant() : QVariant(cost.toString()));
        extra.insert("created_at", at);
        insert("organization_product_transactions", extra);
    }
    static QString at(int day, const QString &time = "10:00:00.000")
    {
        // Day 3 gives 2024-03-03T10:00:00.000; the padding to two digits keeps text order and date
        // order the same.
        return QStringLiteral("2024-03-%1T%2").arg(day, 2, 10, QLatin1Char('0')).arg(time);
    }
    // A movement of an order names it by the last 36 characters of its description.
    static QVariantMap about(const QString &orderId)
    {
        return {{"description", orderId}};
    }
    // Exactly 36 characters long, so it can be found at the end of a longer description such as
    // "Refund of ...". Short ids like s1 work only when they are the whole description.
    static inline const QString kRefund = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

    static std::optional<double> quote(const QString &op = "op") { return awaitTask(FifoCogsService::quoteUnitCost(op)); }
    // The rows of the event query of product "op", in its order.
    static syncdb::Rows eventRows()
    {
        // The query binds the pharmacy once on its own and then uses the given filter twice, so
        // the filter's values are added two times: five values in all.
        QVariantList params{kOrg};
        for (int i = 0; i < 2; ++i)
            params << kOrg << "op";
        return awaitTask(PowerSyncManager::db().getAll(
            FifoCogsQueries::buildStockEvents(" AND opt.organization_id = ? AND opt.organization_product_id = ?"), params));
    }
    // Two layers: 1 at 10 (1 March), 1 at 12 (2 March); sale s1 of one unit (3 March).
    static void twoLayersOneSold()
    {
        movement("op", "in", 1, 10, at(1));
        movement("op", "in", 1, 12, at(2));
        order("s1", "purchase", 30, at(3));
        movement("op", "out", 1, QVariant(), at(3), about("s1"));
    }
};

TEST_F(FifoCostTest, QuotesTheOldestRemainingLayer)
{
    // An empty expected value means that no cost can be quoted; the name is printed when a case
    // fails.
    struct Case {
        const char *name;
        std::function<void()> setup;
        std::optional<double> expected;
    };
    const std::vector<Case> cases = {
        {"no movements", [] {}, std::nullopt},
        {"the older layer sold", [] { twoLayersOneSold(); }, 12},
        {"the sale refunded in full",
         [] {
             twoLayersOneSold();
             order(kRefund, "return", 30, at(4));
             // The refunded unit goes back to the layer it was sold from, so the quote is 10 again
             // and not the 11 written on the movement.
             movement("op", "in", 1, 11, at(4), {{"description", "Refund of " + kRefund}});
         },
         10},
        {"a refund of a cancelled return is a fresh layer",
         [] {
             twoLayersOneSold();
             order("r1", "return", 30, at(4), {{"status", "cancelled"}});
             // As the return is cancelled, the unit does not go back to its old layer but forms a
             // new one at 11, behind the remaining unit at 12.
             movement("op", "in", 1, 11, at(4), about("r1"));
         },
         12},
        {"an intake naming no order is a layer",
         [] {
             movement("op", "in", 1, 15, at(1), {{"description", "Opening stock"}});
             movement("op", "in", 1, 12, at(2));
         },
         15},
        {"an unpriced oldest layer", [] {
             // The oldest layer is still the next to be sold, so its missing price gives no quote;
             // the service must not skip ahead to the 12.
             movement("op", "in", 1, QVariant(), at(1));
             movement("op", "in", 1, 12, at(2));
         },
         std::nullopt},
        {"a zero cost is no cost", [] { movement("op", "in", 2, 0, at(1)); }, std::nullopt},
        {"stock used up",
         [] {
             movement("op", "in", 1, 10, at(1));
             // Two units leave but only one came in; running short leaves nothing to quote and is
             // not an error.
             movement("op", "out", 2, QVariant(), at(2));
         },
         std::nullopt},
        {"a count approved then withdrawn",
         [] {
             movement("op", "in", 3, 9, at(1), {{"stocktaking_id", "st1"}});
             movement("op", "in", 1, 12, at(2));
             // The movements of one count are taken together: 3 in and 3 out net to nothing, which
             // leaves the unit at 12.
             movement("op", "out", 3, 9, at(3), {{"stocktaking_id", "st1"}});
         },
         12},
        {"a count netting +3 at value 0",
         [] {
             // The net of 5 - 2 = 3 units forms the oldest layer, and with a value of 0 it has no
             // cost, so the later 12 is not quoted.
             movement("op", "in", 5, 0, at(1), {{"stocktaking_id", "st1"}});
             movement("op", "out", 2, 0, at(1), {{"stocktaking_id", "st1"}});
             movement("op", "in", 1, 12, at(2));
         },
         std::nullopt},
        {"a count netting +2 at value 18",
         [] { movement("op", "in", 2, 9, at(1), {{"stocktaking_id", "st1"}}); },
         9},
        {"a count's shrinkage uses up a layer",
         [] {
             movement("op", "in", 1, 10, at(1));
             movement("op", "in", 1, 12, at(2));
             // A count that nets below zero takes from the oldest layer like a sale, here the unit
             // at 10.
             movement("op", "out", 1, 10, at(3), {{"stocktaking_id", "st1"}});
         },
         12},
        {"moves between storages change nothing",
         [] {
             movement("op", "in", 1, 10, at(1));
             movement("op", "out", 1, QVariant(), at(2), {{"transfer_id", "t1"}});
             // If the two movements of the transfer counted, the first would use up the layer at
             // 10 and the quote would be 20.
             movement("op", "in", 1, 20, at(2), {{"transfer_id", "t1"}});
         },
         10},
        {"another pharmacy's and deleted rows change nothing",
         [] {
             // This row and the deleted one are older than the valid intake, so either would set
             // the quote if it were not filtered out.
             movement("op", "in", 1, 5, at(1), {{"organization_id", "org-2"}});
             movement("op", "in", 1, 6, at(1), {{"deleted_at", at(2)}});
             movement("op", "in", 1, 10, at(2));
         },
         10},
    };
    for (const Case &c : cases) {
        // All cases use the same product in one database, so movements and orders of the case
        // before must go first.
        exec("DELETE FROM organization_product_transactions");
        exec("DELETE FROM orders");
        c.setup();
        EXPECT_EQ(quote(), c.expected) << c.name;
    }
}

TEST_F(FifoCostTest, AnIntakeReplaysBeforeADepartureOfTheSameSecond)
{
    // The sale is stamped 400 ms before the intake, within the same second.
    order("s1", "purchase", 10, at(1));
    movement("op", "out", 1, QVariant(), at(1, "10:00:00.100"), about("s1"));
    movement("op", "in", 1, 10, at(1, "10:00:00.500"));
    const syncdb::Rows rows = eventRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).value("kind"), "acquisition");
    // The event's time is cut to the second, with a blank between date and time; this makes both
    // events equal in time, and the intake then goes first.
    EXPECT_EQ(rows.at(0).value("at"), "2024-03-01 10:00:00");
    EXPECT_EQ(rows.at(1).value("kind"), "issue");
    EXPECT_EQ(rows.at(1).value("ref"), "s1");
    // The sale finds the unit of the intake and uses it up, so nothing is left to quote.
    EXPECT_EQ(quote(), std::nullopt);
}

TEST_F(FifoCostTest, StampsOfEitherFormAndAnyLengthOrderByTheirSecond)
{
    // By the stored texts the blank-separated intake would come first; by its second it comes second,
    // and before the sale of that second.
    order("s1", "purchase", 10, at(1));
    // A blank sorts before the letter T, so comparing the raw texts would put this intake ahead of
    // the one two seconds earlier.
    movement("op", "in", 1, 10, "2024-03-01 10:00:05");
    movement("op", "out", 1, QVariant(), "2024-03-01T10:00:05.100", about("s1"));
    movement("op", "in", 1, 12, "2024-03-01T10:00:03.999+03:00");
    const syncdb::Rows rows = eventRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).value("unit_cost"), 12);
    EXPECT_EQ(rows.at(1).value("unit_cost"), 10);
    EXPECT_EQ(rows.at(2).value("ref"), "s1");
    // The sale takes the unit at 12: the next unit is the one at 10, in the quote and in the replay.
    EXPECT_EQ(quote(), 10);
    EXPECT_EQ(awaitTask(FifoCogsService::replayProducts({"op"})).value("op").value("s1").cost, 12);
}

TEST_F(FifoCostTest, ReplaysNameTheSalesTheirReturnsAndOtherDepartures)
{
    twoLayersOneSold();
    // It uses up the second layer, at 12, after s1 took the one at 10.
    order("o1", "transfer", 12, at(4)); // an order of an unexpected type still counts as a sale
    movement("op", "out", 1, QVariant(), at(4), about("o1"));
    movement("op", "in", 3, 14, at(5));
    // The description names no order, so the cost of this departure is found under the empty key;
    // by now the oldest layer is the one at 14.
    movement("op", "out", 1, QVariant(), at(6), {{"description", "Returned to the supplier"}});
    // The empty id is dropped and the repeated one replayed once, which leaves a single product in
    // the result.
    const FifoCogsService::Replays replays = awaitTask(FifoCogsService::replayProducts({"op", "", "op"}));
    ASSERT_EQ(replays.size(), 1);
    const QHash<QString, IssueCost> op = replays.value("op");
    EXPECT_EQ(op.value("s1").cost, 10);
    EXPECT_EQ(op.value("o1").cost, 12);
    EXPECT_EQ(op.value("").cost, 14);
    EXPECT_EQ(op.value("").costedQuantity, 1);
}

TEST_F(FifoCostTest, ManyProductsReplayAsEachAlone)
{
    QStringList ids;
    for (int i = 0; i < 150; ++i) {
        const QString op = QStringLiteral("op%1").arg(i);
        ids << op;
        const QString sale = QStringLiteral("s%1").arg(i);
        // The two layers differ in cost, and the costs differ between products, so a mix-up
        // between products would show in the sums. For i = 1 the layers are 1 at 2 and 2 at 3, and
        // the sale of 2 takes a unit from each.
        movement(op, "in", 1, i + 1, at(1));
        movement(op, "in", 2, i + 2, at(2));
        if (i % 3 == 0)
            continue; // a product that never sold still replays its layers
        order(sale, "purchase", 50, at(3));
        // At most 3 units are sold, exactly what came in, so no sale runs short.
        movement(op, "out", i % 2 ? 2 : 3, QVariant(), at(3), about(sale));
    }
    ids << "no-movements";
    const FifoCogsService::Replays all = awaitTask(FifoCogsService::replayProducts(ids));
    // A product without movements has no entry at all, not an empty one.
    EXPECT_FALSE(all.contains("no-movements"));
    int compared = 0;
    for (const QString &id : std::as_const(ids)) {
        const FifoCogsService::Replays alone = awaitTask(FifoCogsService::replayProducts({id}));
        // The keys are compared first, since the loop below walks only the orders of the single
        // replay and would miss extra ones in the large replay.
        EXPECT_EQ(all.value(id).keys(), alone.value(id).keys()) << id.toStdString();
        for (auto it = alone.value(id).cbegin(); it != alone.value(id).cend(); ++it, ++compared) {
            EXPECT_EQ(all.value(id).value(it.key()).cost, it->cost) << id.toStdString();
            EXPECT_EQ(all.value(id).value(it.key()).costedQuantity, it->costedQuantity) << id.toStdString();
        }
    }
    // Guards against a comparison loop that never ran, which would let the test pass without
    // checking a cost.
    EXPECT_GT(compared, 0);
}

// A replay of many products reads no movement's row: every column of the events, the pharmacy and
// the cost included, is in the movements' creation index.
TEST_F(FifoCostTest, TheEventsAreReadFromTheMovementsIndexAlone)
{
    // The pharmacy once, then the pharmacy and both products for each of the two uses of the
    // filter.
    const QVariantList params{kOrg, kOrg, "a", "b", kOrg, "a", "b"};
    QStringList plan;
    // The plus sign before organization_id keeps SQLite from using that condition to choose an
    // index, so the search goes by product.
    for (const syncdb::Row &row : awaitTask(PowerSyncManager::db().getAll(
             "EXPLAIN QUERY PLAN " + FifoCogsQueries::buildStockEvents(" AND +opt.organization_id = ? AND opt.organization_product_id IN (?, ?)"),
             params)))
        plan << row.value("detail").toString();
    int steps = 0;
    for (const QString &step : std::as_const(plan))
        if (step.contains("organization_product_transactions")) {
            ++steps;
            // COVERING INDEX in the plan means that SQLite takes every column from the index and
            // does not look up the table row.
            EXPECT_TRUE(step.contains("COVERING INDEX opt_op_created")) << step.toStdString();
        }
    // The query reads the movements in two places; the exact count also fails the test if no step
    // matched the name above.
    EXPECT_EQ(steps, 2) << plan.join('\n').toStdString();
}

TEST_F(FifoCostTest, WithoutAPharmacyOrADatabase)
{
    movement("op", "in", 1, 10, at(1));
    // Without a pharmacy in the session the service answers with nothing and does not throw, even
    // though the product has stock.
    SessionContext::clear();
    EXPECT_EQ(quote(), std::nullopt);
    EXPECT_TRUE(awaitTask(FifoCogsService::replayProducts({"op"})).isEmpty());
    SessionState session;
    session.organizationId = kOrg;
    // The pharmacy stays published from here on, so the exceptions below come from the missing
    // database and not from the session.
    SessionContext::publish(session);
    EXPECT_EQ(quote(), 10);
    awaitTask(PowerSyncManager::resetForTests());
    // Empty ids are answered before the database is needed, so they still give an empty result; a
    // real id has to throw, so that a failure is not taken for a product without cost.
    EXPECT_EQ(quote(QString()), std::nullopt);
    EXPECT_TRUE(awaitTask(FifoCogsService::replayProducts({""})).isEmpty());
    EXPECT_THROW(quote(), std::runtime_error);
    EXPECT_THROW(awaitTask(FifoCogsService::replayProducts({"op"})), std::runtime_error);
}
