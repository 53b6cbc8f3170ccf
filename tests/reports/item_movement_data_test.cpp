// The items movement report data: movements with their running balance, totals, cards, a product's
// ledger and detail, and the document distribution.

#include "clock_change_times.h"
#include "stock_reports_fixture.h"

#include "controllers/reports/item_movement_report_controller.h"
#include "core/utils/clock.h"
#include "core/utils/local_day_offsets.h"
#include "core/utils/model_utils.h"
#include "core/utils/row_values.h"
#include "services/reports/item_movement_report_service.h"

#include <QTimeZone>

#include <algorithm>
#include <ctime>
#include <tuple>

// Fixture for the tests that go through the service and a database. Its two helpers shorten the
// ledger tests, which look at one product, p-a, and mostly at the order of the kinds.
class ItemMovementDataTest : public StockReportsTest {
protected:
    // An empty kind asks for all kinds, and the default limit of 50 is well above what these tests
    // store, so a plain call returns the whole ledger.
    static QList<ItemMovementTransactionDetailModel> ledger(const QString &kind = QString(), int limit = 50, int offset = 0)
    {
        return awaitTask(_ItemMovementReportService::getItemMovementTransactionsPage("p-a", kOrg, kind, limit, offset));
    }
    static QStringList kinds(const QList<ItemMovementTransactionDetailModel> &lines)
    {
        QStringList out;
        for (const auto &l : lines)
            out << l.transactionKind;
        return out;
    }
};

// A balance runs per stock record, and movements of one record at the same time all show the
// balance after the last of them. Movements that are deleted or belong to another pharmacy must
// change neither the rows nor the totals.
TEST_F(ItemMovementDataTest, BalancesRunPerRecordAndShareOneTime)
{
    record("a", "Amoxil");
    record("b", "Brufen");
    move("m1", "a", "in", 20, "2024-03-01T09:00:00.000");
    move("m2", "a", "out", 6, "2024-03-02T09:00:00.000");
    move("m3", "a", "out", 4, "2024-03-02T09:00:00.000"); // one sale line from two batches
    move("m4", "b", "in", 5, "2024-03-01T10:00:00.000");
    move("m5", "lost", "in", 2, "2024-03-01T11:00:00.000"); // its record has not arrived yet
    move("m6", "a", "in", 99, "2024-03-01T11:00:00.000", {}, kOtherOrg);
    move("m7", "a", "in", 99, "2024-03-01T11:00:00.000", {{"deleted_at", "2024-03-02T00:00:00.000"}});

    const QList<ItemMovementReportModel> rows = awaitTask(_ItemMovementReportService::getItemMovements(std::nullopt, std::nullopt));
    ASSERT_EQ(rows.size(), 5);
    // The rows come newest first. Both halves of the sale show 20 - 6 - 4 = 10, and neither shows
    // the 14 in between, which was never a stock level at any moment.
    EXPECT_EQ(rows.at(0).balance, 10);
    EXPECT_EQ(rows.at(1).balance, 10);
    EXPECT_EQ(rows.at(0).outgoingQuantity + rows.at(1).outgoingQuantity, 10);
    EXPECT_EQ(rows.at(2).productName, QString()); // 11:00, the lagging record
    // The balance is kept by the movement's record id, so it runs even though the record itself
    // can't be found; what is lacking is the name.
    EXPECT_EQ(rows.at(2).balance, 2);
    EXPECT_EQ(rows.at(3).productName, "Brufen");
    EXPECT_EQ(rows.at(4).balance, 20);
    EXPECT_EQ(rows.at(4).incomingQuantity, 20);

    const QList<ItemMovementSummaryModel> totals =
        awaitTask(_ItemMovementReportService::getItemMovementSummary(std::nullopt, std::nullopt));
    // The same five movements give three groups: the blank one for m5, then p-a and p-b. Unlike
    // the totals, the cards below have no blank entry.
    ASSERT_EQ(totals.size(), 3);
    EXPECT_EQ(totals.at(0).productId, QString()); // the movements without a product, in one group
    EXPECT_EQ(totals.at(1).productId, "p-a");
    EXPECT_EQ(totals.at(1).totalIncoming, 20);
    EXPECT_EQ(totals.at(1).totalOutgoing, 10);
    EXPECT_EQ(totals.at(1).balance, 10);

    const QList<ItemMovementCardModel> cards = awaitTask(_ItemMovementReportService::getItemMovementCards());
    ASSERT_EQ(cards.size(), 2); // a card needs its product record
    EXPECT_EQ(cards.at(0).productName, "Amoxil");
    EXPECT_EQ(cards.at(1).balance, 5);
}

// The order, and with it the running balance, follows the stored text and not the moment it stands
// for. A blank sorts before "T", so m2 at 10:00 comes before the 09:00 movements of the same day.
TEST_F(ItemMovementDataTest, TimesInOtherFormsAreOrderedByTheirText)
{
    record("a", "Amoxil");
    record("b", "Brufen");
    move("m1", "a", "in", 5, "2024-03-01T09:00:00.000");
    move("m2", "a", "out", 1, "2024-03-01 10:00:00"); // another form: its text sorts before "2024-03-01T…"
    move("m3", "b", "in", 7, "2024-03-01T09:00:00.000");
    move("m4", "b", "out", 2, "2024-03-02T09:00:00.000");
    move("m5", "a", "in", 3, "2024-03-01T09:00:00.000");

    const QList<ItemMovementReportModel> rows = awaitTask(_ItemMovementReportService::getItemMovements(std::nullopt, std::nullopt));
    ASSERT_EQ(rows.size(), 5);
    // By text, newest first; one record's rows of one time share their balance; ties keep the record order.
    const QList<std::tuple<QString, double, double>> expected{
        {"Brufen", 5, 2}, {"Amoxil", 7, 0}, {"Amoxil", 7, 0}, {"Brufen", 7, 0}, {"Amoxil", -1, 1}}; // name, balance, out
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows.at(i).productName, std::get<0>(expected.at(i))) << i;
        EXPECT_EQ(rows.at(i).balance, std::get<1>(expected.at(i))) << i;
        EXPECT_EQ(rows.at(i).outgoingQuantity, std::get<2>(expected.at(i))) << i;
    }
    // The time itself is still read correctly as 10:00; it is merely its place in the list that
    // follows the text.
    EXPECT_EQ(rows.at(4).createdAt, QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
}

// The two ends of a range differ: the end is widened to the whole of its day, while the start is
// taken to the second.
TEST_F(ItemMovementDataTest, AnEndDayIsIncludedWhole)
{
    record("a", "Amoxil");
    move("early", "a", "in", 1, "2024-03-01T00:00:00.000");
    move("late", "a", "in", 2, "2024-03-31T23:59:00.000");
    move("next", "a", "in", 4, "2024-04-01T00:00:00.000");
    struct Case {
        std::optional<QDateTime> from;
        std::optional<QDateTime> to;
        double incoming;
    };
    // An end at noon on 31 March still takes the movement of 23:59, so 1 + 2 = 3. A start one
    // second after midnight leaves out the first movement, so 2 + 4 = 6. A start after the last
    // movement gives no rows at all.
    const QList<Case> cases{
        {std::nullopt, QDateTime(QDate(2024, 3, 31), QTime(12, 0)), 3},
        {QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1)), std::nullopt, 6},
        {std::nullopt, std::nullopt, 7},
        {QDateTime(QDate(2024, 4, 2), QTime(0, 0)), std::nullopt, 0},
    };
    for (const Case &c : cases) {
        double incoming = 0;
        for (const auto &m : awaitTask(_ItemMovementReportService::getItemMovements(c.from, c.to)))
            incoming += m.incomingQuantity;
        EXPECT_EQ(incoming, c.incoming);
        const auto totals = awaitTask(_ItemMovementReportService::getItemMovementSummary(c.from, c.to));
        // The summary must agree with the rows for the same range. There is one product, so its
        // first entry is the whole total, and an empty summary stands for zero.
        EXPECT_EQ(totals.isEmpty() ? 0 : totals.first().totalIncoming, c.incoming);
    }
}

// The reference is what follows a known opening in Arabic or English, with the blanks around it
// removed. Where the text goes on after a full id, as with " (2)", the id alone is taken. The
// openings are matched with their case, so "sale - invoice" gives no reference.
TEST(SaleReferences, FollowTheInvoicePrefixes)
{
    // The id has the full UUID form because it is cut out of a longer text, where a short id such
    // as "ord-1" would not show that its end is found.
    const QString id = QStringLiteral("0b5c1a9e-55d3-4c5e-9d0f-6c2e1c7f0a11");
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("بيع - فاتورة  ord-1 "), "ord-1"},
        {QStringLiteral("Sale - invoice ord-2"), "ord-2"},
        {QStringLiteral("مردود - فاتورة ord-3"), "ord-3"},
        {QStringLiteral("Return - invoice  ord-4"), "ord-4"},
        {QStringLiteral("مردود بيع ") + id + QStringLiteral(" (2)"), id},
        {QStringLiteral("Stocktaking approval"), QString()},
        {QStringLiteral("sale - invoice ord-5"), QString()},
    };
    for (const auto &[description, ref] : cases)
        EXPECT_EQ(_ItemMovementReportService::_saleReference(description), ref) << description.toStdString();
}

TEST_F(ItemMovementDataTest, TheLedgerTiesMovementsToTheirDocuments)
{
    record("a", "Amoxil");
    record("a2", QVariant(), {{"product_id", "p-a"}, {"created_at", "2024-02-01T08:00:00.000"}}); // a second batch record
    customer("c1", "Huda");
    employee("e1", "Omar");
    // A sale line of 10 units taken from two batches.
    order("s1", "purchase", 95, "2024-03-05T10:00:00.000", {{"customer_id", "c1"}, {"employee_id", "e1"}});
    // The line's own figures agree, 10 times 10 less 5 is 95, and its quantity equals the two
    // movements together, 6 + 4.
    insert("order_items", {{"id", "l1"}, {"order_id", "s1"}, {"organization_product_id", "a"}, {"total_quantity", 10},
                           {"unit_price", 10}, {"total", 95}, {"discount", "5"}});
    move("m1", "a", "out", 6, "2024-03-05T10:00:01.000", {{"description", "Sale - invoice s1"}});
    move("m2", "a", "out", 4, "2024-03-05T10:00:01.000", {{"description", "Sale - invoice s1"}});
    // Three of them come back.
    move("m3", "a", "in", 3, "2024-03-06T10:00:00.000", {{"description", "Return - invoice s1"}});
    // A purchase line of 12 with 2 free units at a cost of 5.
    insert("order_requests", {{"id", "r1"}, {"organization_id", kOrg}, {"type", "purchase"}, {"invoice_number", " INV-7 "},
                              {"invoice_date", "2024-03-01"}, {"created_at", "2024-03-01T12:00:00.000"}});
    // Nothing in the purchase movement names this request. The two are brought together by the
    // stock record and by times that lie close to each other.
    insert("order_request_items", {{"id", "ri1"}, {"order_request_id", "r1"}, {"organization_product_id", "a"},
                                   {"quantity", 12}, {"cost_price", "5"}, {"discount", "1.5"}});
    // One and a half seconds after the request was made is still near enough to be its purchase.
    // The 12 includes the 2 free units, so 10 are paid for.
    move("m4", "a", "in", 12, "2024-03-01T12:00:01.500", {{"bonus_quantity", "2"}, {"cost_price", "5"}});
    // Stock in three seconds away from the purchase: a count correction.
    move("m5", "a", "in", 1, "2024-03-01T12:00:03.500", {{"cost_price", "4"}, {"description", "count fix"}});
    // It belongs to the product's second record, a2, and must still appear in the ledger of p-a.
    // Its description begins with a bracket, and the ledger shows "-" for it where "count fix" is
    // shown as it stands.
    move("m6", "a2", "in", 7, "2024-01-01T08:00:00.000", {{"description", "[opening] stock"}, {"cost_price", "2"}});
    move("m7", "a", "out", 2, "2024-03-07T08:00:00.000", {{"transfer_id", "t1"}, {"description", "to storage B"}});
    move("m8", "a", "in", 2, "2024-03-07T09:00:00.000", {{"chain_transfer_id", "ct1"}});
    // A movement of nothing must leave no line in the ledger.
    move("m9", "a", "in", 0, "2024-03-07T09:00:00.000");

    // Nine movements become seven lines: m1 and m2 are joined into one sale, and the empty m9 is
    // left out. The newest comes first, by the date each line shows.
    const QList<ItemMovementTransactionDetailModel> lines = ledger();
    EXPECT_EQ(kinds(lines), (QStringList{"chain_in", "transfer_out", "sales", "sales_return", "stocktaking_in", "purchase",
                                         "stocktaking_in"}));
    const auto &sale = lines.at(2);
    // The joined line carries the id of the first movement, the quantity of both, and the amount
    // and discount of the order line taken once rather than once for each movement.
    EXPECT_EQ(sale.transactionId, "m1");
    EXPECT_EQ(sale.quantity, 10);
    EXPECT_EQ(sale.totalAmount, 95);
    EXPECT_EQ(sale.discount, 5);
    EXPECT_EQ(sale.invoiceNumber, "s1");
    EXPECT_EQ(sale.customerName, "Huda");
    EXPECT_EQ(sale.employeeName, "Omar");
    const auto &back = lines.at(3); // dated by its order, like the sale
    // Three units come back at the unit price of 10. The discount given on the sale is not spread
    // over them, so it is 0 here.
    EXPECT_EQ(back.totalAmount, 30);
    EXPECT_EQ(back.discount, 0);
    const auto &bought = lines.at(5);
    // Ten paid units at 5 make 50. The discount of 1.5 is reported beside the amount and not taken
    // off it.
    EXPECT_EQ(bought.totalAmount, 50);
    EXPECT_EQ(bought.discount, 1.5);
    EXPECT_EQ(bought.invoiceNumber, "INV-7");
    // The invoice's date comes before the time of both the request and the movement. At midnight
    // on 1 March it puts the purchase below the correction made at noon of the same day.
    EXPECT_EQ(bought.transactionDate, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(bought.customerName, "-");
    EXPECT_EQ(lines.at(4).totalAmount, 4);
    EXPECT_EQ(lines.at(4).invoiceNumber, "count fix");
    EXPECT_EQ(lines.at(6).invoiceNumber, "-");
    // 7 units at a cost of 2, the price coming from the movement itself because no document
    // belongs to it.
    EXPECT_EQ(lines.at(6).totalAmount, 14);

    EXPECT_EQ(kinds(ledger("transfer_out")), QStringList{"transfer_out"});
    // Limit and offset count finished lines. Skipping two passes over the transfers and gives the
    // sale and its return, with the sale's two movements taking one place and not two.
    EXPECT_EQ(kinds(ledger(QString(), 2, 2)), (QStringList{"sales", "sales_return"}));
    EXPECT_TRUE(awaitTask(_ItemMovementReportService::getItemMovementTransactionsPage("p-a", kOtherOrg, {}, 50, 0)).isEmpty());
}

// One product id is used by two pharmacies, so filtering by product is not enough. Each pharmacy
// must get its own single movement, and the deleted one must reach neither.
TEST_F(ItemMovementDataTest, APageLeavesOutDeletedMovementsAndThoseOfAnotherPharmacy)
{
    record("a", "Amoxil");
    record("x", QVariant(), {{"product_id", "p-a"}}, kOtherOrg); // the same product in another pharmacy
    move("m1", "a", "in", 10, "2024-03-01T09:00:00.000");
    move("m2", "a", "out", 1, "2024-03-02T09:00:00.000", {{"deleted_at", "2024-03-03T09:00:00.000"}});
    move("m3", "x", "in", 99, "2024-03-04T09:00:00.000", {}, kOtherOrg);
    const QList<ItemMovementTransactionDetailModel> lines = ledger();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().transactionId, "m1");
    EXPECT_EQ(lines.first().quantity, 10);
    const QList<ItemMovementTransactionDetailModel> theirs =
        awaitTask(_ItemMovementReportService::getItemMovementTransactionsPage("p-a", kOtherOrg, {}, 50, 0));
    ASSERT_EQ(theirs.size(), 1);
    EXPECT_EQ(theirs.first().transactionId, "m3");
}

// Pages are cut from a ledger kept in memory, and a write to the database makes that copy out of
// date. Both halves matter: without the first each page would read everything again, and without
// the second a page would show old data.
TEST_F(ItemMovementDataTest, PagesAfterTheFirstAreCutFromTheLedgerReadUntilTheDatabaseWrites)
{
    record("a", "Amoxil");
    for (int i = 0; i < 5; ++i)
        move(QString("m%1").arg(i), "a", "in", 1, QString("2024-03-0%1T09:00:00.000").arg(i + 1));
    EXPECT_EQ(ledger(QString(), 2, 0).size(), 2);
    // Four of the five lines are skipped, which leaves a last page shorter than its limit.
    EXPECT_EQ(ledger(QString(), 2, 4).size(), 1);
    // Every later page reads the one kept ledger, not only the next.
    const auto kept = awaitTask(_ItemMovementReportService::_ledger("p-a", kOrg));
    // The addresses are compared, not the contents, since a ledger read again would hold equal
    // lines and hide the repeated read.
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(awaitTask(_ItemMovementReportService::_ledger("p-a", kOrg)).get(), kept.get()) << page;
    // A movement written meanwhile is in the next page read, at its place.
    move("m9", "a", "out", 1, "2024-03-09T09:00:00.000");
    const QList<ItemMovementTransactionDetailModel> first = ledger(QString(), 2, 0);
    ASSERT_EQ(first.size(), 2);
    // The new movement is the latest by date, so it heads the first page; the full read below then
    // has 5 + 1 lines.
    EXPECT_EQ(first.first().transactionId, "m9");
    EXPECT_EQ(ledger(QString(), 10, 0).size(), 6);
    // Another product is read afresh.
    record("b", "Brufen");
    // This product has no movements, so any line in its page could only have come from the ledger
    // kept for p-a.
    EXPECT_TRUE(awaitTask(_ItemMovementReportService::getItemMovementTransactionsPage("p-b", kOrg, {}, 10, 0)).isEmpty());
}

// A read may be begun before its page is asked for, and the page then waits for that read instead
// of starting its own. This is right as long as nothing was written in between and the product and
// pharmacy are the same.
TEST_F(ItemMovementDataTest, APageJoinsTheLedgerReadBegunForItUnlessTheDatabaseWroteSince)
{
    record("a", "Amoxil");
    move("m1", "a", "in", 1, "2024-03-01T09:00:00.000");
    // The kept ledger is dropped first, otherwise the prefetch could find its answer already there
    // and there would be no read to join.
    _ItemMovementReportService::forgetLedger();
    _ItemMovementReportService::prefetchLedger("p-a", kOrg);
    ASSERT_EQ(ledger().size(), 1);
    // A read begun before a write is not what a page asked for after it is given.
    _ItemMovementReportService::forgetLedger();
    _ItemMovementReportService::prefetchLedger("p-a", kOrg);
    // The write falls between the start of the read and the request for the page. The read may
    // have missed m2, so the page must show both movements whichever of the two got to the
    // database first.
    move("m2", "a", "out", 1, "2024-03-02T09:00:00.000");
    const QList<ItemMovementTransactionDetailModel> lines = ledger();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.first().transactionId, "m2");
    // Another pharmacy's page never joins this pharmacy's read.
    _ItemMovementReportService::prefetchLedger("p-a", kOrg);
    EXPECT_TRUE(awaitTask(_ItemMovementReportService::getItemMovementTransactionsPage("p-a", kOtherOrg, {}, 50, 0)).isEmpty());
}

// Checks the quick way of turning stored times into milliseconds against the full reader, text by
// text, for ordinary, unreadable and zoned times and for those around clock changes.
TEST(LedgerTimes, ReadAsTheLocalDateTimeReaderReadsThemAcrossClockChanges)
{
    ZoneScope zones;
    for (const char *zone : kClockChangeZones) {
        zones.set(zone);
        // A new reader is made for each zone: the offsets it works out hold for the zone in force
        // at that moment and would be wrong after the next change.
        _ItemMovementReportService::LocalMsecs msecs;
        // The last two times are special in Sao Paulo: half past midnight on 4 November 2018 was
        // skipped by the clock, and 23:30 on 16 February 2019 happened twice.
        QStringList texts{"", "garbage", "2024-02-30T10:00:00.000", "2024-03-01T25:00:00", "2024-03-31T10:00:00+03:00",
                          "2024-03-31T10:00:00Z", "2018-11-04T00:30:00.000", "2019-02-16T23:30:00.000"};
        texts << clockChangeTimes();
        for (const QString &text : texts) {
            const std::optional<QDateTime> read = RowValues::parseIsoLocal(QStringView(text));
            // A text that can't be read is marked by the lowest 64-bit value, since zero would be
            // a real moment, the start of 1970.
            const qint64 expected = read ? read->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
            ASSERT_EQ(msecs.of(text), expected) << zone << " " << text.toStdString();
        }
    }
}

// The all-time movements read their times with a day's offset worked out once, and the chart places
// them on local days the same way: each must give the moment and the local day the full conversion
// gives.
TEST(MovementTimes, ReadAndPlacedOnDaysAsTheFullConversionDoesAcrossClockChanges)
{
    ZoneScope zones;
    // Rows with unreadable times are given the current moment. The clock is held still so that the
    // service and the expectation below work with the same one.
    const QDateTime fixedNow(QDate(2025, 1, 1), QTime(12, 0), QTimeZone::utc());
    Clock::setNowForTesting([fixedNow] { return fixedNow; });
    QStringList texts{"", "garbage", "2024-02-30T10:00:00.000", "2024-03-31", "2024-03-31T10:00:00+03:00",
                      "2024-10-27T00:30:00Z", "2024-03-31 02:30:00", "2024-03-31T02:30:00.000", "2018-11-04T00:30:00.000"};
    texts << clockChangeTimes();
    for (const char *zone : kClockChangeZones) {
        zones.set(zone);
        syncdb::RowGrid grid;
        grid.columns = QStringList{"organization_product_id", "created_at", "signed_quantity", "type", "quantity", "product_name"};
        // Each text gets a record of its own and the quantity 1. The row's number travels in the
        // product name, because the rows come back in another order and have to be matched with
        // their texts again.
        for (qsizetype i = 0; i < texts.size(); ++i)
            grid.cells << QStringLiteral("r%1").arg(i) << texts.at(i) << 1 << (i % 2 ? "in" : "out") << 1 << QString::number(i);
        const QList<ItemMovementReportModel> rows = _ItemMovementReportService::_withBalances(grid);
        ASSERT_EQ(rows.size(), texts.size()) << zone;
        QList<QDate> days;
        for (const ItemMovementReportModel &row : rows) {
            const QString &text = texts.at(row.productName.toInt());
            // The expected time comes from the full conversion, with the current moment in place
            // of a text that can't be read.
            const QDateTime full = ModelUtils::parseDate(QVariant(text)).value_or(Clock::now());
            // On a day with a clock change both read the text by the full conversion, whose choice in a
            // repeated hour follows the C library's earlier calls: the same local date and time.
            if (LocalDayOffsets().of(full.date()))
                ASSERT_EQ(row.createdAt, full) << zone << " " << text.toStdString();
            else
                ASSERT_EQ(row.createdAt.toLocalTime().toString(Qt::ISODateWithMs), full.toLocalTime().toString(Qt::ISODateWithMs))
                    << zone << " " << text.toStdString();
            // The days are gathered in the order of the returned rows, which is the order in which
            // the placing below meets them.
            days << full.toLocalTime().date();
        }
        const ItemMovementReportController::DayQuantities placed = ItemMovementReportController::_dayQuantities(rows);
        // The placed days must come in the order they were first met, so the expected list is
        // built without repeats and without sorting. For days 5, 3, 5 it would be 5, 3.
        QList<QDate> firstSeen;
        for (const QDate &d : days)
            if (!firstSeen.contains(d))
                firstSeen << d;
        ASSERT_EQ(qsizetype(placed.size()), firstSeen.size()) << zone;
        for (qsizetype i = 0; i < firstSeen.size(); ++i) {
            ASSERT_EQ(placed.at(size_t(i)).day, firstSeen.at(i).toJulianDay()) << zone;
            // Each row moves a quantity of 1 either in or out, so the two sums of a day together
            // equal the number of rows placed on it.
            ASSERT_EQ(placed.at(size_t(i)).incoming + placed.at(size_t(i)).outgoing, double(days.count(firstSeen.at(i)))) << zone;
        }
    }
    // The replaced clock is shared by the whole process, so it is put back for the tests that
    // follow.
    Clock::setNowForTesting(nullptr);
}

// The chart's days of a read are gathered a part of the rows per worker, stored local times placed
// without their records: in every zone they must be the days the rows' records are placed on, with
// the same quantities and as many movements, rows of every part counted once.
TEST(MovementTimes, TheChartDaysOfAGridAreThoseItsRecordsArePlacedOnInEveryPart)
{
    ZoneScope zones;
    const QDateTime fixedNow(QDate(2025, 1, 1), QTime(12, 0), QTimeZone::utc());
    Clock::setNowForTesting([fixedNow] { return fixedNow; });
    QStringList texts{"", "garbage", "2024-02-30T10:00:00.000", "2024-03-01T24:00:00.000", "2024-03-31", "2024-03-31T10:00:00+03:00",
                      "2024-10-27T00:30:00Z", "2024-03-31 02:30:00", "2024-03-31T02:30:00.000", "2024-03-01T09:00:00.000",
                      "2024-03-02T23:59:59.999"};
    texts << clockChangeTimes();
    // The types mix lower case, capitals and a transfer. Seven of them against thirteen quantities
    // keeps the same pairs from coming back every few rows.
    const QStringList types{"in", "out", "OUT", "transfer", "in", "out", "In"};
    // That is 131079 rows: twice 65536 and seven more. A division into parts of that size leaves a
    // short last part, whose rows must be counted as well.
    const qsizetype rowsRead = 2 * 65536 + 7;
    for (const char *zone : kClockChangeZones) {
        zones.set(zone);
        syncdb::RowGrid grid;
        grid.columns = QStringList{"organization_product_id", "created_at", "signed_quantity", "type", "quantity"};
        // The quantities run from 0 to 3 in quarters, which a double holds exactly, so the sums
        // don't depend on which part is added first. The rows go round 97 records, so each record
        // meets many different times and its rows are spread over all the parts.
        for (qsizetype i = 0; i < rowsRead; ++i)
            grid.cells << QStringLiteral("r%1").arg(i % 97) << texts.at(i % texts.size()) << 0 << types.at(i % types.size())
                       << QString::number(0.25 * double(i % 13));
        const auto byDay = [](ItemMovementReportController::DayQuantities days) {
            std::sort(days.begin(), days.end(), [](const auto &x, const auto &y) { return x.day < y.day; });
            return days;
        };
        const ItemMovementReportController::DayQuantities placed = byDay(ItemMovementDays::ofGrid(grid));
        // The expected days take the long way, through full records with balances. That path
        // doesn't divide the rows as ofGrid does, so a row lost or counted twice at the edge of a
        // part would show up here.
        const ItemMovementReportController::DayQuantities expected =
            byDay(ItemMovementReportController::_dayQuantities(_ItemMovementReportService::_withBalances(grid)));
        ASSERT_EQ(placed.size(), expected.size()) << zone;
        qint64 counted = 0;
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed.at(i).day, expected.at(i).day) << zone;
            EXPECT_EQ(placed.at(i).movements, expected.at(i).movements) << zone;
            EXPECT_DOUBLE_EQ(placed.at(i).incoming, expected.at(i).incoming) << zone;
            EXPECT_DOUBLE_EQ(placed.at(i).outgoing, expected.at(i).outgoing) << zone;
            counted += placed.at(i).movements;
        }
        // Comparing the two ways would miss a row that both leave out. The total is therefore held
        // against the rows put in, which include transfers and rows with the quantity 0.
        EXPECT_EQ(counted, rowsRead) << zone;
    }
    Clock::setNowForTesting(nullptr);
}

TEST(LocalDateTimes, ReadStoredTimesAsTheLocalDateTimeReaderDoesAcrossClockChanges)
{
    ZoneScope zones;
    for (const char *zone : kClockChangeZones) {
        zones.set(zone);
        // As with the milliseconds, the reader is made anew after each change of zone so that
        // nothing worked out for the last zone is used again.
        LocalDateTimes times;
        QStringList texts{"", "garbage", "2024-02-30T10:00:00.000", "2024-03-01T25:00:00", "2024-03-31T10:00:00+03:00",
                          "2024-03-31T10:00:00Z", "2018-11-04T00:30:00.000", "2019-02-16T23:30:00.000"};
        texts << clockChangeTimes();
        for (const QString &text : texts) {
            const std::optional<QDateTime> expected = RowValues::parseIsoLocal(QStringView(text));
            // Both must agree on which texts can be read at all before their values are compared.
            const std::optional<QDateTime> read = times.parse(QStringView(text));
            ASSERT_EQ(read.has_value(), expected.has_value()) << zone << " " << text.toStdString();
            if (!read)
                continue;
            // The moment, the date and the clock time are compared separately, since two QDateTime
            // values can stand for one moment and still show different local times.
            ASSERT_EQ(read->toMSecsSinceEpoch(), expected->toMSecsSinceEpoch()) << zone << " " << text.toStdString();
            ASSERT_EQ(read->date(), expected->date()) << zone << " " << text.toStdString();
            ASSERT_EQ(read->time(), expected->time()) << zone << " " << text.toStdString();
        }
    }
}

// Cancelling a purchase takes the stock out again. The movement is tied to its request by the id
// at the end of its description and becomes a line of its own, leaving the purchase line as it
// was.
TEST_F(ItemMovementDataTest, ACancelledPurchaseIsAReturnOfItsLine)
{
    record("a", "Amoxil");
    const QString request = QStringLiteral("7d0c2a54-90a1-4f7c-8f2e-2b1b8c1d9e30");
    insert("order_requests", {{"id", request}, {"organization_id", kOrg}, {"type", "purchase"},
                              {"created_at", "2024-03-01T12:00:00.000"}});
    insert("order_request_items", {{"id", "ri1"}, {"order_request_id", request}, {"organization_product_id", "a"},
                                   {"unit_price", "3"}, {"discount", "2"}});
    // This movement has no description and is tied to the request by its time, which is exactly
    // the request's own.
    move("m1", "a", "in", 4, "2024-03-01T12:00:00.000");
    move("m2", "a", "out", 4, "2024-03-09T12:00:00.000", {{"description", "Cancel of order request " + request}});
    const QList<ItemMovementTransactionDetailModel> lines = ledger();
    EXPECT_EQ(kinds(lines), (QStringList{"purchase_return", "purchase"}));
    EXPECT_EQ(lines.at(0).transactionDate, QDateTime(QDate(2024, 3, 9), QTime(12, 0))); // a cancellation keeps its own time
    EXPECT_EQ(lines.at(0).discount, 0);
    // No cost price is stored, so the line's unit price is used: 4 units at 3 make 12. The
    // discount of 2 stays with the purchase and is not given again on the return.
    EXPECT_EQ(lines.at(0).totalAmount, 12);
    EXPECT_EQ(lines.at(1).discount, 2);
}

// The quantity is added up over all the pharmacy's records of the product, while the prices come
// from one of them, the latest.
TEST_F(ItemMovementDataTest, TheProductDetailSumsEveryRecordOfThePharmacy)
{
    record("a", "Amoxil", {{"avg_cost_price", QVariant()}, {"cost_price", 3}, {"sell_price", 5}, {"reorder_limit", 4}});
    record("a2", QVariant(), {{"product_id", "p-a"}, {"created_at", "2024-05-01T08:00:00.000"}, {"cost_price", 7}});
    record("far", QVariant(), {{"product_id", "p-a"}}, kOtherOrg);
    move("m1", "a", "in", 5, "2024-03-01T09:00:00.000");
    move("m2", "a2", "in", 2, "2024-05-01T09:00:00.000");
    move("m3", "far", "in", 50, "2024-05-01T09:00:00.000");
    const std::optional<CurrentItemReportModel> detail =
        awaitTask(_ItemMovementReportService::getItemMovementProductDetail("p-a", kOrg));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->name, "Amoxil");
    // 5 from the first record and 2 from the second; the 50 of the other pharmacy's record stay
    // out.
    EXPECT_EQ(detail->quantity, 7);
    EXPECT_EQ(detail->costPrice, 7); // the latest record
    EXPECT_EQ(detail->displayCostPrice, 7);
    // The latest record has no selling price, and the 5 of the older record is not borrowed to
    // fill the gap.
    EXPECT_EQ(detail->sellPrice, 0);
    // A product without a record gives no detail at all, not one filled with zeros.
    EXPECT_FALSE(awaitTask(_ItemMovementReportService::getItemMovementProductDetail("p-none", kOrg)));
}

// Orders of the type "purchase" are counted as sales, while requests of the same type are counted
// as purchases. Cancelled and rejected documents are left out whatever the case of their status.
TEST_F(ItemMovementDataTest, TheDistributionCountsRealDocumentsOnly)
{
    order("s1", "purchase", 10, "2024-03-01T09:00:00.000");
    order("s2", "purchase", 10, "2024-03-01T09:00:00.000", {{"status", "CANCELLED"}});
    // An order that has a parent is not counted as a document of its own, so the sales stay at
    // one.
    order("s3", "purchase", 10, "2024-03-01T09:00:00.000", {{"parent_id", "s1"}});
    order("s4", "return", 10, "2024-03-01T09:00:00.000");
    order("s5", "purchase", 10, "2024-03-01T09:00:00.000", {{"organization_id", kOtherOrg}});
    insert("order_requests", {{"id", "r1"}, {"organization_id", kOrg}, {"type", "purchase"}, {"status", "approved"}});
    insert("order_requests", {{"id", "r2"}, {"organization_id", kOrg}, {"type", "return"}, {"parent_id", "r1"}});
    insert("order_requests", {{"id", "r3"}, {"organization_id", kOrg}, {"type", "purchase"}, {"status", "Cancelled"}});
    // The two purchase returns differ in their parents, r1 being approved and r3 cancelled, and
    // just one of them is counted.
    insert("order_requests", {{"id", "r4"}, {"organization_id", kOrg}, {"type", "return"}, {"parent_id", "r3"}});
    insert("order_requests", {{"id", "r5"}, {"organization_id", kOrg}, {"status", "rejected"}});
    const QMap<QString, double> counts = awaitTask(_TransactionDistributionReportService::getTransactionTypeDistribution());
    EXPECT_EQ(counts, (QMap<QString, double>{{"sales", 1}, {"sales_return", 1}, {"purchase", 1}, {"purchase_return", 1}}));
    SessionContext::clear();
    // The fallback of -1 proves that the "sales" entry is there with the value 0 when no one is
    // signed in; an empty map would give -1.
    EXPECT_EQ(awaitTask(_TransactionDistributionReportService::getTransactionTypeDistribution()).value("sales", -1), 0);
}

// Over all time the first screen of products' totals, read by walking the products by name, is the
// first rows of every product's totals, in their order: two storages' records of one product, names
// equal but for case and equal names (by id), a product without a name, records of another
// pharmacy, movements of another pharmacy, returns and transfers, deleted movements, records and
// products, movements without a time, blank and non-numeric quantities, and the row without a
// product (records or products not on file), which comes first while there is one.
TEST_F(ItemMovementDataTest, FirstTotalsOfAllTimeAreTheWholeTotalsFirstRows)
{
    // All dated movements share one time, so nothing in the order of the totals can come from
    // their dates.
    const QString at = QStringLiteral("2024-03-01T09:00:00.000");
    record("a1", "Beta");
    record("a2", "Beta", {{"product_id", "p-a1"}}); // a second storage's record of the same product
    move("a1-in", "a1", "in", 10.25, at);
    move("a2-in", "a2", "in", 3, at);
    move("a2-out", "a2", "out", 1.5, at);
    record("b", "alpha");
    move("b-in", "b", "in", 7, at);
    move("b-back", "b", "in", 2, at, {{"description", "Return - invoice o-1"}});
    move("b-moved", "b", "out", 4, at, {{"transfer_id", "t-1"}});
    record("c", "Alpha");
    move("c-in", "c", "in", 1, at);
    // The record with the higher id is stored first, so a tie between equal names that followed
    // the order of storing would put d2 before d1 and fail.
    record("d2", "Gamma");
    record("d1", "Gamma");
    move("d2-in", "d2", "in", 2, at);
    move("d1-in", "d1", "in", 5, at);
    insert("products", {{"id", "p-nameless"}, {"name", QVariant()}});
    record("e", QVariant(), {{"product_id", "p-nameless"}});
    move("e-in", "e", "in", 6, at);
    record("f", "Delta", {}, kOtherOrg); // another pharmacy's record moved in this one
    move("f-in", "f", "in", 8, at);
    record("g", "Epsilon");
    move("g-in", "g", "in", 9, at, {}, kOtherOrg); // another pharmacy's movement only
    record("h", "Eta");
    move("h-in", "h", "in", 4, at);
    move("h-gone", "h", "in", 40, at, {{"deleted_at", at}});
    record("i", "Iota", {{"deleted_at", at}});
    move("i-in", "i", "in", 3, at);
    record("j", "Kappa");
    exec("UPDATE products SET deleted_at = ? WHERE id = 'p-j'", {at});
    move("j-in", "j", "in", 3, at);
    record("k", "Lambda");
    move("k-timeless", "k", "in", 2, QString(), {{"created_at", QVariant()}});
    // These two rows are inserted directly because their quantities are texts that hold no number,
    // which the helper's numeric quantity can't express.
    insert("organization_product_transactions", {{"id", "k-blank"}, {"organization_id", kOrg}, {"organization_product_id", "k"},
                                                 {"type", "in"}, {"quantity", ""}, {"created_at", at}});
    insert("organization_product_transactions", {{"id", "k-word"}, {"organization_id", kOrg}, {"organization_product_id", "k"},
                                                 {"type", "out"}, {"quantity", "abc"}, {"created_at", at}});
    // Twelve records share five names, so "Item 0" stands for n00, n05 and n10. The groups of
    // equal names are larger than the small counts tried below, and a list cut in the middle of
    // one must still follow the ids. The ids are padded to two digits so that their text order is
    // their numeric order.
    for (int n = 0; n < 12; ++n) {
        const QString id = QStringLiteral("n%1").arg(n, 2, 10, QLatin1Char('0'));
        record(id, QStringLiteral("Item %1").arg(n % 5));
        move(id + "-in", id, "in", 1 + n, at);
    }
    move("ghost-in", "ghost", "in", 5, at);   // a record not on file
    record("orphan", QVariant());              // a record whose product is not on file
    move("orphan-in", "orphan", "in", 2.5, at);
    move("orphan-out", "orphan", "out", 1, at);

    // The first pass has the row without a product and the second has not. Deleting its movements
    // between the passes shows that the row disappears, rather than staying with zeros, and that
    // the named products then move up by one place.
    for (const bool unnamed : {true, false}) {
        if (!unnamed)
            exec("UPDATE organization_product_transactions SET deleted_at = ? WHERE id IN ('ghost-in', 'orphan-in', 'orphan-out')", {at});
        const QList<ItemMovementSummaryModel> whole =
            awaitTask(_ItemMovementReportService::getItemMovementSummary(std::nullopt, std::nullopt));
        // The movements of the missing record and of the missing product share one row, so
        // deleting all three takes a single row away, from 22 to 21.
        ASSERT_EQ(whole.size(), unnamed ? 22 : 21);
        EXPECT_EQ(whole.first().productId.isEmpty(), unnamed);
        // The small counts cut the list inside groups of equal names. 21 and 22 meet its exact
        // length in one pass or the other, and 40 asks for more than there is and must give just
        // what exists.
        for (int count : {1, 2, 3, 5, 8, 13, 21, 22, 40}) {
            const QList<ItemMovementSummaryModel> first = awaitTask(_ItemMovementReportService::getItemMovementFirstSummaries(count));
            ASSERT_EQ(first.size(), std::min<qsizetype>(count, whole.size())) << count;
            for (qsizetype i = 0; i < first.size(); ++i) {
                const ItemMovementSummaryModel &a = first.at(i), &e = whole.at(i);
                // Names the count, the position and the expected product in a failure, which the
                // many nested comparisons would otherwise not reveal.
                const std::string row = std::to_string(count) + " #" + std::to_string(i) + " " + e.productId.toStdString();
                EXPECT_EQ(a.productId, e.productId) << row;
                EXPECT_EQ(a.productName, e.productName) << row;
                EXPECT_DOUBLE_EQ(a.totalIncoming, e.totalIncoming) << row;
                EXPECT_DOUBLE_EQ(a.totalOutgoing, e.totalOutgoing) << row;
                EXPECT_DOUBLE_EQ(a.balance, e.balance) << row;
            }
        }
    }
    // Asking for no rows is a valid request and gives an empty list, not the whole one.
    EXPECT_TRUE(awaitTask(_ItemMovementReportService::getItemMovementFirstSummaries(0)).isEmpty());
}
