// The current items report: its records, the stock-level chips, the query and the controller.

#include "clock_change_times.h"
#include "stock_reports_fixture.h"

#include "controllers/reports/current_items_report_controller.h"
#include "core/localization/access_texts.h"
#include "models/reports/expired_items_report_models.h"
#include "services/reports/current_item_report_service.h"
#include "services/reports/report_rows.h"
#include "services/reports/stagnant_items_report_service.h"

#include <QCoroFuture>

TEST(StockLevelFilters, EachRecordMatchesItsOwnChipOnly)
{
    struct Case {
        double quantity;
        double limit;
        StockLevelFilter only;
    };
    // Zero with a limit of 0 and 5 with a limit of 5 are the borderline cases. The first counts as
    // zero and not as at its reorder limit, the second as at its limit and not as available.
    const QList<Case> cases{{0, 0, StockLevelFilter::zero},
                            {3, 0, StockLevelFilter::available},
                            {5, 5, StockLevelFilter::reorderLimit},
                            {-2, 0, StockLevelFilter::negative}};
    const QList<StockLevelFilter> all{StockLevelFilter::negative, StockLevelFilter::zero, StockLevelFilter::reorderLimit,
                                      StockLevelFilter::available};
    for (const Case &c : cases)
        for (StockLevelFilter f : all)
            EXPECT_EQ(StockLevels::matches(f, c.quantity, c.limit), f == c.only) << c.quantity << "/" << c.limit << " " << int(f);
    // Comparisons with NaN are false, so a quantity that is not a number must not slip in through
    // either chip.
    EXPECT_FALSE(StockLevels::matchesAny({StockLevelFilter::available, StockLevelFilter::zero}, std::nan(""), 0));
}

TEST(CurrentItemRecords, EqualByNameAndCodesAndDisplayCostFallsBackToTheCostPrice)
{
    const CurrentItemReportModel a = CurrentItemReportModel::fromMap(
        {{"name", "Panadol"}, {"bar_code", "1"}, {"quantity", "4"}, {"cost_price", 2.5}, {"reorder_limit", 7.9}});
    CurrentItemReportModel b = a;
    // Quantity takes no part in equality, so the copy stays equal and must keep the same hash, or
    // hashed containers would treat equal records as different. A changed bar code does separate
    // them.
    b.quantity = 99;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.barCode = QStringLiteral("2");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.displayCostPrice, 2.5); // the row has no display cost column
    EXPECT_EQ(a.reorderLimit, 7);
    // A display cost column that is present but null reads as 0. The fall back to the cost price
    // is for a row that lacks the column altogether.
    EXPECT_EQ(CurrentItemReportModel::fromMap({{"cost_price", 2.5}, {"display_cost_price", QVariant()}}).displayCostPrice, 0);
}

// The current and expired items reports read their records from one grid with each day's offset
// from UTC worked out once: every expiry reads as the one-row reader (each time converted in full)
// reads it, in zones with and without clock changes.
TEST(ItemReportRecords, AGridReadsEachExpiryAsTheOneRowReaderAcrossClockChanges)
{
    // Remembers the process's zone before the loop changes it. The destructor puts it back even
    // when an ASSERT leaves the test early.
    ZoneScope zones;
    // Covers texts that give no date, such as 30 February, texts with their own offset, and local
    // times that do not exist: 02:30 on 31 March 2024 is skipped in Berlin, and 00:30 on 4
    // November 2018 in São Paulo.
    QStringList texts{"", " ", "garbage", "2024-02-30T10:00:00.000", "2024-03-31T10:00:00+03:00", "2024-10-27T00:30:00Z",
                      "2024-03-31 02:30:00", "2024-03-31", "2018-11-04T00:30:00.000"};
    texts << clockChangeTimes();
    // Equality of two QDateTime values compares the instant, so the date and the time are compared
    // as well to catch a different local reading. A failed ASSERT leaves just this lambda, and the
    // loop goes on with the next text.
    const auto sameExpiry = [](const std::optional<QDateTime> &got, const std::optional<QDateTime> &want, const QString &text) {
        ASSERT_EQ(got.has_value(), want.has_value()) << qPrintable(text);
        if (got)
            EXPECT_TRUE(*got == *want && got->date() == want->date() && got->time() == want->time())
                << qPrintable(text) << " " << qPrintable(got->toString(Qt::ISODateWithMs)) << " "
                << qPrintable(want->toString(Qt::ISODateWithMs));
    };
    for (const char *zone : kClockChangeZones) {
        // The zone must be set before the grids are mapped, because local times are converted with
        // the zone in force at that moment.
        zones.set(zone);
        syncdb::RowGrid current{{"name", "expire_date"}, {}}, expired{{"name", "expiry_date"}, {}};
        for (const QString &text : std::as_const(texts)) {
            // Cells lie in one flat list, row after row, so each text adds two: the name and then
            // the date, in the order of the columns above.
            current.cells << QVariant(text) << QVariant(text);
            expired.cells << QVariant(text) << QVariant(text);
        }
        const QList<CurrentItemReportModel> items = mappedDatedGrid<CurrentItemReportModel>(current);
        const QList<ExpiredItemReportModel> expiring = mappedDatedGrid<ExpiredItemReportModel>(expired);
        ASSERT_EQ(items.size(), texts.size());
        ASSERT_EQ(expiring.size(), texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            sameExpiry(items.at(i).expireDate, CurrentItemReportModel::fromMap({{"expire_date", texts.at(i)}}).expireDate, texts.at(i));
            sameExpiry(expiring.at(i).expiryDate, ExpiredItemReportModel::fromMap({{"expiry_date", texts.at(i)}}).expiryDate,
                       texts.at(i));
        }
    }
}

class CurrentItemsTest : public StockReportsTest {};

TEST_F(CurrentItemsTest, ListsTheRecordsOfThePharmacyWithStockCostsAndIngredients)
{
    // The three priced records cover the cost rules. Amoxil has a cost of 0 and a last purchase of
    // 12.5, so just its display cost is 12.5. Brufen has no cost to fall back on and shows 0.
    // Cetal's average of 4 goes before its 6 and 7.
    record("a", "Amoxil", {{"cost_price", 0}, {"last_purchase_cost", 12.5}, {"reorder_limit", 3}});
    record("b", "Brufen", {{"avg_cost_price", 0}, {"cost_price", 0}});
    record("c", "Cetal", {{"avg_cost_price", 4}, {"cost_price", 6}, {"last_purchase_cost", 7}});
    record("lag", QVariant());                       // its catalogue product has not arrived yet
    // A deleted record and one of another pharmacy must both stay out, which leaves four of the
    // six.
    record("gone", "Gone", {{"deleted_at", "2024-02-01T00:00:00.000"}});
    record("far", "Far", {}, kOtherOrg);
    // Amoxil's stock is 10 - 2.5 = 7.5. The deleted movement m3 and the other pharmacy's m4 would
    // change that figure if they were counted. Cetal has just a sale of 2 and so stands at -2.
    move("m1", "a", "in", 10, "2024-03-01T09:00:00.000");
    move("m2", "a", "out", 2.5, "2024-03-02T09:00:00.000");
    move("m3", "a", "out", 1, "2024-03-03T09:00:00.000", {{"deleted_at", "2024-03-04T00:00:00.000"}});
    move("m4", "a", "in", 100, "2024-03-03T09:00:00.000", {}, kOtherOrg); // another pharmacy's row
    move("m5", "c", "out", 2, "2024-03-03T09:00:00.000");
    insert("active_ingredients", {{"id", "ing-1"}, {"name", "Amoxicillin"}});
    insert("units", {{"id", "u-mg"}, {"name", "mg"}});
    insert("product_active_ingredients", {{"id", "pai-1"}, {"product_id", "p-a"}, {"active_ingredient_id", "ing-1"},
                                          {"strength", "500"}, {"unit_id", "u-mg"}});
    // A second link to the same ingredient, without strength or unit. The expected text still
    // names the ingredient once, with its 500 mg.
    insert("product_active_ingredients", {{"id", "pai-2"}, {"product_id", "p-a"}, {"active_ingredient_id", "ing-1"}});

    const QList<CurrentItemReportModel> items = awaitTask(_CurrentItemReportService::getCurrentItems());
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(0).name, QString()); // the lagging record first
    EXPECT_EQ(items.at(1).name, "Amoxil");
    EXPECT_DOUBLE_EQ(items.at(1).quantity, 7.5);
    EXPECT_EQ(items.at(1).costPrice, 0);
    EXPECT_EQ(items.at(1).displayCostPrice, 12.5);
    EXPECT_EQ(items.at(1).activeIngredientName, QString("Amoxicillin 500 mg"));
    EXPECT_EQ(items.at(2).name, "Brufen");
    EXPECT_EQ(items.at(2).displayCostPrice, 0);
    EXPECT_EQ(items.at(3).costPrice, 4); // the average cost before the plain cost price
    EXPECT_EQ(items.at(3).quantity, -2);

    // Without a session there is no pharmacy to read for, so the list is empty although the
    // records are still stored.
    SessionContext::clear();
    EXPECT_TRUE(awaitTask(_CurrentItemReportService::getCurrentItems()).isEmpty());
}

// The records are read in two halves side by side and merged: the list is the one statement's, by
// name in SQLite's order (their UTF-8 bytes: capitals first, a character beyond U+FFFF after
// U+E000 to U+FFFF), whichever half each record falls in.
TEST_F(CurrentItemsTest, TheRecordsReadInTwoHalvesListInTheOneStatementsOrderByName)
{
    // The list mixes capitals, accents, Arabic, a repeated name and an empty one. The emoji tells
    // the two orders apart: by UTF-16 units its surrogate pair would sort before U+E000, by UTF-8
    // bytes it sorts after U+FF21.
    const QStringList names{"b", "B", "a", "Amoxil", "amoxil", "Amoxil", "", "\u00c9clair", "Ezetrol", "\u0628\u0627\u0646\u0627\u062f\u0648\u0644",
                            "\u0623\u0645\u0648\u0643\u0633\u064a\u0644", "\U0001F600 smile", "\uFF21 wide", "\uE000 private", "z", "Zyrtec",
                            "10 mg", "9 mg", "\u00e7ay", "Panadol Extra", "Panadol"};
    for (int i = 0; i < names.size(); ++i)
        record(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')), names.at(i));
    record("lag", QVariant());
    for (int i = 0; i < 12; ++i) // more of one name than of the others, in both halves
        record(QStringLiteral("dup%1").arg(i), "Same");

    const QList<CurrentItemReportModel> items = awaitTask(_CurrentItemReportService::getCurrentItems());
    // The expected order comes from the database itself, by running the single statement on the
    // same records, so no sorting rule is repeated in the test.
    const syncdb::Rows whole = awaitTask(PowerSyncManager::db().getAll(_CurrentItemReportService::buildCurrentItemsQuery(), {kOrg, kOrg}));
    ASSERT_EQ(items.size(), whole.size());
    QStringList got, want, gotCodes, wantCodes;
    for (const CurrentItemReportModel &item : items) {
        got << item.name;
        gotCodes << item.barCode.value_or(QString());
    }
    for (const syncdb::Row &row : whole) {
        want << row.value("name").toString();
        wantCodes << row.value("bar_code").toString();
    }
    EXPECT_EQ(got, want);
    // The name does not settle the order among records that share it, so the bar codes are
    // compared sorted. This still shows whether the merge kept the same records.
    gotCodes.sort();
    wantCodes.sort();
    EXPECT_EQ(gotCodes, wantCodes);
}

namespace {
// Makes one row per quantity at a cost of 2, so a list is worth twice the sum of its quantities.
// Names count from 0 in every call, so rows from separate calls can be equal as records.
QList<CurrentItemReportModel> rowsOf(std::initializer_list<double> quantities)
{
    QList<CurrentItemReportModel> rows;
    for (double q : quantities) {
        CurrentItemReportModel m;
        m.name = QStringLiteral("item %1").arg(rows.size());
        m.quantity = q;
        m.costPrice = 2;
        rows.append(m);
    }
    return rows;
}
} // namespace

TEST_F(CurrentItemsTest, UnforcedLoadsShareOneQueryAndOnlyTheNewestLoadWins)
{
    GatedLoader<QList<CurrentItemReportModel>> gate;
    CurrentItemsReportController controller;
    controller.canViewReport = [] { return true; };
    controller.loader = gate.fn();
    bool firstDone = false;
    bool secondDone = false;
    // Two unforced loads start while nothing has finished. The second must join the first, so the
    // loader is called once, while the forced load below starts a second query.
    QCoro::connect(controller.loadItems(), &controller, [&] { firstDone = true; });
    QCoro::connect(controller.loadItems(), &controller, [&] { secondDone = true; });
    ASSERT_EVENTUALLY(gate.calls == 1);
    EXPECT_TRUE(controller.isLoading.get());
    QCoro::connect(controller.loadItems(true), &controller, [] {});
    ASSERT_EVENTUALLY(gate.calls == 2);

    // The newer query is answered first. Loading ends with it, even though the older one is still
    // open.
    gate.complete(1, rowsOf({5, 6}));
    ASSERT_EVENTUALLY(controller.items.get().size() == 2);
    EXPECT_FALSE(controller.isLoading.get());
    gate.complete(0, rowsOf({1, 2, 3})); // the older load ends later: its rows are dropped
    // Both early callers must still be released although their rows are dropped. The total stays
    // that of the newer rows: (5 + 6) × 2 = 22.
    ASSERT_EVENTUALLY(firstDone && secondDone);
    EXPECT_EQ(controller.items.get().size(), 2);
    EXPECT_EQ(gate.calls, 2);
    EXPECT_DOUBLE_EQ(controller.totalValue(), 22);
}

TEST_F(CurrentItemsTest, ChipsAreOredDebouncedAndClampThePage)
{
    CurrentItemsReportController controller;
    controller.canViewReport = [] { return true; };
    QList<CurrentItemReportModel> rows = rowsOf({-1, 0, -3});
    for (int i = 0; i < 47; ++i)
        rows += rowsOf({10});
    // A lambda's captures live in the lambda and not in the coroutine it starts. Storing it in the
    // controller keeps the rows alive for both loads of this test.
    controller.loader = [rows]() -> QCoro::Task<QList<CurrentItemReportModel>> { co_return rows; };
    awaitTask(controller.loadItems());
    ASSERT_EQ(controller.items.get().size(), 50);
    controller.currentPage.set(10);
    int refilters = 0;
    // Counting begins after the first load, so the number covers the filtering alone. Two toggles
    // within one pause must lead to a single pass.
    QObject::connect(&controller.items, &ObservableBase::changed, [&] { ++refilters; });
    controller.toggleStockFilter(StockLevelFilter::negative, true);
    controller.toggleStockFilter(StockLevelFilter::zero, true);
    EXPECT_EQ(controller.items.get().size(), 50); // nothing before the pause
    // The chips widen each other: negative keeps -1 and -3, zero adds 0, which makes three rows.
    // This pass also sends the page back to 0.
    ASSERT_EVENTUALLY(controller.items.get().size() == 3);
    EXPECT_EQ(refilters, 1);
    EXPECT_TRUE(controller.hasActiveFilters);
    EXPECT_EQ(controller.currentPage.get(), 0);
    // Set far out of range again to tell the two paths apart: a changed filter returns to page 0,
    // while a reload brings the page down to the last allowed, 2 here.
    controller.currentPage.set(10);
    awaitTask(controller.loadItems(true)); // a reload re-filters at once and clamps the page
    EXPECT_EQ(controller.items.get().size(), 3);
    EXPECT_EQ(controller.currentPage.get(), 2);
}

TEST_F(CurrentItemsTest, WithoutTheItemReportsRightNoQueryRuns)
{
    GatedLoader<QList<CurrentItemReportModel>> gate;
    CurrentItemsReportController controller;
    controller.loader = gate.fn();
    controller.canViewReport = [] { return false; };
    // Nothing in this test completes the gate, so the load has to end by itself before it reaches
    // the loader. It leaves the access message and no loading state behind.
    awaitTask(controller.loadItems());
    EXPECT_EQ(gate.calls, 0);
    EXPECT_EQ(controller.errorMessage.get(), AccessTexts::accessDeniedMessage());
    EXPECT_FALSE(controller.isLoading.get());
}

TEST_F(CurrentItemsTest, AProductBelowZeroIsWorthNothingSoTheSlowItemsNeverExceedTheWhole)
{
    record("held", "Held", {{"avg_cost_price", 4.0}});
    move("h1", "held", "in", 5, "2024-02-01T08:00:00.000");
    record("short", "Short", {{"cost_price", 10.0}});
    move("s1", "short", "out", 3, "2024-02-01T08:00:00.000"); // sold before it was counted in
    record("gone", "Gone", {{"cost_price", 7.0}});
    move("g1", "gone", "in", 2, "2024-02-01T08:00:00.000");
    move("g2", "gone", "out", 2, "2024-02-02T08:00:00.000");

    // No loader is set here, so the rows come from the records stored above.
    CurrentItemsReportController controller;
    controller.canViewReport = [] { return true; };
    awaitTask(controller.loadItems(true));
    ASSERT_EQ(controller.items.get().size(), 3);
    QHash<QString, double> worth;
    for (const CurrentItemReportModel &row : controller.items.get())
        worth.insert(row.name, row.stockValue());
    // Held is worth 5 × 4 = 20. Short stands at -3 and would take 30 off the total at its cost of
    // 10, so it counts as 0. Gone has 2 in and 2 out and is worth nothing.
    EXPECT_EQ(worth, (QHash<QString, double>{{"Held", 20.0}, {"Short", 0.0}, {"Gone", 0.0}}));
    EXPECT_DOUBLE_EQ(controller.totalValue(), 20);

    // The slow items are summed by a separate service from the same movements. Had the current
    // items let Short pull their total down to -10, this part would exceed the whole.
    const StagnantItemsReportData slow = awaitTask(_StagnantItemsReportService::getReport(std::nullopt, std::nullopt, std::nullopt));
    EXPECT_DOUBLE_EQ(slow.summary.stockValue, 20);
    EXPECT_LE(slow.summary.stockValue, controller.totalValue());
}
