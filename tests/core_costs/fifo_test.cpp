/*
 * Checks two first-in, first-out replays of stock movements with hand-worked quantities and costs.
 * FifoCogs takes events in list order and gives, for each reference, how many units had a known
 * cost and what they cost, plus a quote for the next unit. FifoSellThrough follows the goods of
 * one supplier and reports what was received, sold, returned or otherwise gone, from events, row
 * maps or a grid of cells. Order matters throughout: each event draws on the layers that earlier
 * ones left, and an issue without stock waits for a later acquisition.
 */
#include "core/utils/fifo_cogs.h"
#include "core/utils/fifo_sell_through.h"

#include <gtest/gtest.h>

#include <syncdb/connection.h>

#include <tuple>

namespace {

constexpr double tol = 0.005;
using E = StockEvent;

// The contains check tells a missing reference from an issue without cost, since value() on a
// missing key returns a default-built IssueCost. A failed ASSERT leaves this helper only; the
// calling test goes on.
void expectCost(const QHash<QString, IssueCost> &result, const QString &ref, double costed, double cost)
{
    ASSERT_TRUE(result.contains(ref)) << ref.toStdString();
    EXPECT_NEAR(result.value(ref).costedQuantity, costed, tol) << ref.toStdString();
    EXPECT_NEAR(result.value(ref).cost, cost, tol) << ref.toStdString();
}

// A takes 10 at 2.00 and 2 at 3.00, which is 26. R gives back the units taken last, 2 at 3.00, so
// 6. B then takes those 2 and 2 more at 3.00, which is 12, and leaves one unit at 3.00 for the
// quote.
const QList<StockEvent> workedExample{E::acquisition(2.0, 10), E::acquisition(3.0, 5), E::issue("A", 12),
                                      E::saleReturn("R", 2), E::issue("B", 4)};

TEST(FifoCogs, WorkedExampleAndQuote)
{
    const auto r = FifoCogs::replay(workedExample);
    // One entry each for A, R and B: an acquisition has no reference and gets no entry.
    EXPECT_EQ(r.size(), 3);
    expectCost(r, "A", 12, 26.0);
    expectCost(r, "R", 2, 6.0);
    expectCost(r, "B", 4, 12.0);
    const IssueCost quote = FifoCogs::quoteNext(workedExample);
    EXPECT_NEAR(quote.costedQuantity, 1, tol);
    EXPECT_NEAR(quote.cost, 3.0, tol);
}

TEST(FifoCogs, RefundRightAfterItsSaleCancelsItsCost)
{
    const auto r = FifoCogs::replay({E::acquisition(2.0, 3), E::acquisition(5.0, 3), E::issue("S", 4),
                                     E::saleReturn("R", 4), E::issue("T", 1)});
    // S takes 3 at 2.00 and 1 at 5.00, which is 11. Returning the same 4 units must give back the
    // same 11, so the sale and its refund cancel out.
    expectCost(r, "S", 4, 11.0);
    expectCost(r, "R", 4, 11.0);
    // The restored units leave again first, the earliest taken first: the 2.00 unit.
    expectCost(r, "T", 1, 2.0);
}

TEST(FifoCogs, WaitingIssueIsServedByLaterAcquisition)
{
    const QList<StockEvent> events{E::issue("S", 3), E::acquisition(4.0, 5)};
    const auto r = FifoCogs::replay(events);
    // S is issued from empty stock and gets its cost once the acquisition arrives: 3 at 4.00 is
    // 12.
    expectCost(r, "S", 3, 12.0);
    // Two units at 4.00 remain in the queue.
    auto more = events;
    more.append(E::issue("T", 5));
    const auto r2 = FifoCogs::replay(more);
    // T asks for 5 and finds 2. Only those are costed, 2 at 4.00 is 8; the missing 3 get neither a
    // cost nor an estimate.
    expectCost(r2, "T", 2, 8.0);
}

TEST(FifoCogs, UncostedUnitsKeepTheirPlaceAndAreNotRepriced)
{
    // An uncosted acquisition serves a waiting issue; the later costed one does not re-price it.
    const auto r = FifoCogs::replay({E::issue("S", 2), E::acquisition(std::nullopt, 2), E::acquisition(7.0, 3)});
    // S still has an entry, with 0 costed units: it was served, but by goods of unknown cost. The
    // 7.00 layer arrives after S is satisfied and must not reach back to it.
    expectCost(r, "S", 0, 0);

    // Units taken from an uncosted layer reduce stock without adding cost.
    const auto r2 = FifoCogs::replay({E::acquisition(std::nullopt, 2), E::acquisition(5.0, 2), E::issue("S", 3)});
    // The older uncosted layer gives 2 of the 3 units and the costed one gives the last, so 1 unit
    // at 5.00. Skipping the uncosted layer would wrongly cost 2 units at 5.00.
    expectCost(r2, "S", 1, 5.0);

    const IssueCost quote = FifoCogs::quoteNext({E::acquisition(std::nullopt, 4)});
    EXPECT_EQ(quote.costedQuantity, 0);
    EXPECT_EQ(quote.cost, 0);
    const IssueCost none = FifoCogs::quoteNext({});
    EXPECT_EQ(none.costedQuantity, 0);
}

TEST(FifoCogs, PartialQuoteAveragesWhatIsLeft)
{
    // With less than one unit left, the quote covers what there is: half a unit costs 3.00. To get
    // the unit price, divide the cost by the costed quantity, 3.00 / 0.5 = 6.00, after checking
    // that the quantity is not 0.
    const IssueCost quote = FifoCogs::quoteNext({E::acquisition(6.0, 0.5)});
    EXPECT_NEAR(quote.costedQuantity, 0.5, 1e-9);
    EXPECT_NEAR(quote.cost, 3.0, 1e-9);
}

TEST(FifoCogs, ReturnLargerThanEverythingConsumed)
{
    const auto r = FifoCogs::replay({E::acquisition(2.0, 3), E::issue("S", 2), E::saleReturn("R", 5),
                                     E::issue("T", 6)});
    // The whole history (2 at 2.00) comes back; 3 more units go in front without a cost.
    expectCost(r, "R", 2, 4.0);
    // T takes the 3 uncosted units first, then 2 restored at 2.00, then 1 of the remaining 1 at 2.00.
    expectCost(r, "T", 3, 6.0);
}

TEST(FifoCogs, EpsilonRemaindersAndTinyEventsVanish)
{
    // Quantities this small count as nothing: the issue does not even get an entry in the result.
    const auto r = FifoCogs::replay({E::acquisition(1.0, 0.0000005), E::issue("X", 0.0000005)});
    EXPECT_TRUE(r.isEmpty());
    // A remainder of 0.0000005 in a layer is dropped, so the next issue takes from the next layer.
    const auto r2 = FifoCogs::replay({E::acquisition(1.0, 2.0000005), E::acquisition(9.0, 1), E::issue("S", 2),
                                      E::issue("T", 1)});
    expectCost(r2, "T", 1, 9.0);
}

TEST(FifoCogs, NonSaleDeparturesAppearUnderTheEmptyReference)
{
    const auto r = FifoCogs::replay({E::acquisition(2.0, 5), E::issue(QString(), 2), E::issue("S", 1),
                                     E::issue(QString(), 1)});
    // Issues with an empty reference share one entry, and their amounts add up: 2 + 1 units at
    // 2.00 is 6. S, issued between them, keeps its own entry.
    expectCost(r, QString(), 3, 6.0);
    expectCost(r, "S", 1, 2.0);
}

// --- sell-through ---

QVariantMap mv(const QString &op, const QString &at, const QString &kind, double qty,
               QVariant cost = {}, const QString &source = {}, const QString &batch = {})
{
    // An empty QVariant as the cost stands for goods or movements without a unit cost. The op_id
    // groups rows into products: it is the key under which the tests look up each line.
    return {{"op_id", op}, {"at", at}, {"kind", kind}, {"qty", qty}, {"unit_cost", cost},
            {"source", source}, {"batch_id", batch}};
}

TEST(FifoSellThrough, SupplierReturnPrefersItsOwnDeliveries)
{
    const QList<QVariantMap> rows{
        mv("p", "2026-03-01 10:00:00", "acquisition", 5, 1.0, "B"),
        mv("p", "2026-03-02 10:00:00", "acquisition", 5, 2.0, "A"),
        mv("p", "2026-03-03 10:00:00", "supplier_return", 7, {}, "A"),
    };
    // The arguments after the rows are the first day, the supplier and the last day; an empty
    // optional leaves that end open. The return of 7 to A takes A's own 5 units first, although
    // B's delivery is older.
    const auto a = FifoSellThrough::replayRows(rows, std::nullopt, "A", std::nullopt).value("p");
    EXPECT_NEAR(a.receivedQty, 5, tol);
    EXPECT_NEAR(a.returnedToSupplierQty, 5, tol);
    const auto b = FifoSellThrough::replayRows(rows, std::nullopt, "B", std::nullopt).value("p");
    // Two units had to come from B's delivery: they count there as other departures, not as returns.
    EXPECT_NEAR(b.otherOutQty, 2, tol);
    EXPECT_NEAR(b.returnedToSupplierQty, 0, tol);
}

TEST(FifoSellThrough, BatchIsTakenFirstAndSalesAreCosted)
{
    const QList<QVariantMap> rows{
        mv("p", "2026-03-01 10:00:00", "acquisition", 4, 1.0, "A", "b1"),
        mv("p", "2026-03-02 10:00:00", "acquisition", 4, 3.0, "A", "b2"),
        mv("p", "2026-03-03 10:00:00", "sale", 3, {}, {}, "b2"),
    };
    const auto line = FifoSellThrough::replayRows(rows, std::nullopt, "A", std::nullopt).value("p");
    EXPECT_NEAR(line.receivedQty, 8, tol);
    EXPECT_NEAR(line.costedReceivedQty, 8, tol);
    // Both batches count as received: 4 at 1.00 and 4 at 3.00 is 16.
    EXPECT_NEAR(line.receivedCost, 16, tol);
    EXPECT_NEAR(line.soldQty, 3, tol);
    EXPECT_NEAR(line.soldCost, 9.0, tol); // from b2 at 3.00, not b1 at 1.00
}

TEST(FifoSellThrough, SaleBeforeAnyDeliveryWaitsAndReturnsRestore)
{
    QList<SellThroughEvent> events;
    // Builds events directly, without the row parsing that the other tests go through.
    const auto ev = [](const QString &at, SellThroughKind kind, double q, std::optional<double> cost = std::nullopt,
                       const QString &source = {}) {
        SellThroughEvent e;
        e.at = at;
        e.kind = kind;
        e.quantity = q;
        e.unitCost = cost;
        e.source = source;
        return e;
    };
    events << ev("2026-03-01 09:00:00", SellThroughKind::sale, 2)
           << ev("2026-03-01 10:00:00", SellThroughKind::acquisition, 5, 2.0, "A")
           << ev("2026-03-01 11:00:00", SellThroughKind::sale, 1);
    // The first sale waits an hour for A's delivery and is then served from it. With the later
    // sale that makes 3 units at 2.00, which is 6.
    auto line = FifoSellThrough::replay(events, std::nullopt, "A", std::nullopt);
    EXPECT_NEAR(line.soldQty, 3, tol);
    EXPECT_NEAR(line.soldCost, 6, tol);

    // A return larger than all sales: the rest is goods without origin, and later departures of
    // those goods count for nobody.
    events << ev("2026-03-02 10:00:00", SellThroughKind::saleReturn, 5)
           << ev("2026-03-03 10:00:00", SellThroughKind::otherIssue, 2);
    // Each call replays the whole list from the start. Of the 5 units returned, 3 undo the sales
    // and 2 have no origin. Those 2 stand in front, so the departure of 2 takes them and A's line
    // shows no other departure.
    line = FifoSellThrough::replay(events, std::nullopt, "A", std::nullopt);
    EXPECT_NEAR(line.soldQty, 0, tol);
    EXPECT_NEAR(line.soldCost, 0, tol);
    EXPECT_NEAR(line.otherOutQty, 0, tol);
    events << ev("2026-03-04 10:00:00", SellThroughKind::otherIssue, 1);
    line = FifoSellThrough::replay(events, std::nullopt, "A", std::nullopt);
    EXPECT_NEAR(line.otherOutQty, 1, tol); // the restored units of A's delivery leave after the orphans
}

TEST(FifoSellThrough, DayWindowAndEmptySupplier)
{
    // The last three rows must leave no trace: a quantity too small to count, an empty product id
    // and an unknown kind. That is why exactly one line, for p, is expected below.
    const QList<QVariantMap> rows{
        mv("p", "2026-02-28 10:00:00", "acquisition", 5, 1.0, "A"),
        mv("p", "2026-03-10 10:00:00", "acquisition", 5, 2.0, "A"),
        mv("p", "2026-03-11 10:00:00", "sale", 6),
        mv("q", "2026-03-11 10:00:00", "acquisition", 0.0000005, 2.0, "A"),
        mv("", "2026-03-11 10:00:00", "acquisition", 5, 2.0, "A"),
        mv("p", "2026-03-11 10:00:00", "unknown_kind", 5),
    };
    const auto lines = FifoSellThrough::replayRows(rows, QString("2026-03-01"), "A", QString("2026-03-31"));
    ASSERT_EQ(lines.size(), 1);
    const auto line = lines.value("p");
    // Only the March delivery counts, but the February units took part: 5 of the sale went to them.
    EXPECT_NEAR(line.receivedQty, 5, tol);
    // The window limits what is reported, not what is replayed. The sale of 6 uses up the 5
    // February units first, so 1 unit at 2.00 is left for the March delivery.
    EXPECT_NEAR(line.soldQty, 1, tol);
    EXPECT_NEAR(line.soldCost, 2.0, tol);
    // With an empty supplier the result is empty, even though the rows hold deliveries.
    EXPECT_TRUE(FifoSellThrough::replayRows(rows, std::nullopt, QString(), std::nullopt).isEmpty());
    EXPECT_TRUE(FifoSellThrough::replay({}, std::nullopt, QString(), std::nullopt).isEmpty());
}

TEST(FifoSellThrough, BackgroundReplayGivesTheSameLines)
{
    QList<QVariantMap> rows;
    for (int p = 0; p < 50; ++p) {
        // Each product has its own unit cost, so results mixed up between products would show as a
        // wrong sold cost: 4 x 1.50 = 6 for op0, 4 x 2.50 = 10 for op1.
        const QString op = QString("op%1").arg(p);
        rows << mv(op, "2026-03-01 10:00:00", "acquisition", 10, 1.5 + p, "A")
             << mv(op, "2026-03-02 10:00:00", "sale", 4) << mv(op, "2026-03-03 10:00:00", "supplier_return", 2, {}, "A");
    }
    const auto direct = FifoSellThrough::replayRows(rows, std::nullopt, "A", std::nullopt);
    // waitFor runs an event loop until the background task ends and then hands over its result.
    const auto background =
        QCoro::waitFor(FifoSellThrough::replayRowsInBackground(rows, std::nullopt, "A", std::nullopt));
    ASSERT_EQ(background.size(), 50);
    for (auto it = direct.cbegin(); it != direct.cend(); ++it) {
        EXPECT_NEAR(background.value(it.key()).soldCost, it.value().soldCost, 1e-9);
        EXPECT_NEAR(background.value(it.key()).returnedToSupplierQty, 2, tol);
    }
}

} // namespace

// A grid read replays as the same rows read as maps, whatever the order of its columns, with the
// products' rows interleaved and columns the replay does not read.
TEST(FifoSellThrough, AGridOfCellsReplaysAsItsRows)
{
    const QList<QVariantMap> rows{
        mv("p", "2026-03-01 10:00:00", "acquisition", 4, 1.0, "A", "b1"),
        mv("q", "2026-03-01 11:00:00", "acquisition", 3, 2.0, "A"),
        mv("p", "2026-03-02 10:00:00", "acquisition", 4, 3.0, "B", "b2"),
        mv("q", "2026-03-02 11:00:00", "sale", 1),
        mv("p", "2026-03-03 10:00:00", "sale", 3, {}, {}, "b2"),
        mv("p", "2026-03-04 10:00:00", "supplier_return", 2, {}, "A"),
        mv("q", "2026-03-05 10:00:00", "sale_return", 1),
        mv("", "2026-03-05 10:00:00", "acquisition", 5, 2.0, "A"),
        mv("p", "2026-03-06 10:00:00", "unknown_kind", 5),
    };
    // The grid is flat: the cells of one row follow each other in the order of the columns, then
    // comes the next row. The columns are shuffled here, so the replay has to find them by name.
    syncdb::RowGrid grid;
    grid.columns = QStringList{"batch_id", "extra", "source", "unit_cost", "qty", "kind", "at", "op_id"};
    // The fallback text lands only in "extra", because mv fills the other seven keys, if need be
    // with a null. A missing cost thus stays null in the grid too.
    for (const QVariantMap &row : rows)
        for (const QString &column : grid.columns)
            grid.cells << row.value(column, QStringLiteral("unread"));
    for (const QString &supplier : {QStringLiteral("A"), QStringLiteral("B")}) {
        const auto fromRows = FifoSellThrough::replayRows(rows, QString("2026-03-01"), supplier, std::nullopt);
        const auto fromGrid = FifoSellThrough::replayGrid(grid, QString("2026-03-01"), supplier, std::nullopt);
        ASSERT_EQ(fromGrid.keys(), fromRows.keys()) << supplier.toStdString();
        for (const QString &product : fromRows.keys()) {
            // std::tie compares the doubles exactly, without a tolerance: both ways must do the
            // same arithmetic in the same order.
            const SellThroughLine a = fromRows.value(product), b = fromGrid.value(product);
            EXPECT_EQ(std::tie(a.receivedQty, a.costedReceivedQty, a.receivedCost, a.soldQty, a.soldCost, a.returnedToSupplierQty,
                               a.otherOutQty),
                      std::tie(b.receivedQty, b.costedReceivedQty, b.receivedCost, b.soldQty, b.soldCost, b.returnedToSupplierQty,
                               b.otherOutQty))
                << product.toStdString();
        }
    }
    // Pins one real figure, since the comparison above would also hold if both replays gave the
    // same wrong or empty lines. The 2 units returned to A come from A's batch b1.
    EXPECT_NEAR(FifoSellThrough::replayGrid(grid, std::nullopt, "A", std::nullopt).value("p").returnedToSupplierQty, 2, tol);
}
