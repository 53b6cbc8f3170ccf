// The slow-moving items report: the last sale and receipt per record, the windows, the totals and
// the controller's filters and chart pages.

#include "clock_change_times.h"
#include "support/eventually.h"
#include "stock_reports_fixture.h"

#include "controllers/reports/stagnant_items_report_controller.h"
#include "core/utils/local_day_offsets.h"
#include "services/reports/stagnant_items_report_service.h"
#include "models/reports/report_entity.h"
#include "views/reports/screens/slow_moving_items_report_screen.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"

namespace {
// Every field of a report row as expected.
void expectSameRow(const StagnantItemRowModel &a, const StagnantItemRowModel &e, const std::string &at)
{
    EXPECT_EQ(a.productName, e.productName) << at;
    EXPECT_EQ(a.barCode, e.barCode) << at;
    EXPECT_EQ(a.quantity, e.quantity) << at;
    EXPECT_EQ(a.unitCost, e.unitCost) << at;
    EXPECT_EQ(a.lastSaleAt, e.lastSaleAt) << at;
    EXPECT_EQ(a.lastStockInAt, e.lastStockInAt) << at;
    EXPECT_EQ(a.idleDays, e.idleDays) << at;
    EXPECT_EQ(a.storageDays, e.storageDays) << at;
}

QString daysAgo(int days)
{
    return QDateTime(QDate(2025, 6, 30).addDays(-days), QTime(10, 0)).toString("yyyy-MM-ddTHH:mm:ss.zzz");
}
} // namespace

class StagnantItemsTest : public StockReportsTest {
protected:
    void SetUp() override
    {
        StockReportsTest::SetUp();
        setNow(QDateTime(QDate(2025, 6, 30), QTime(12, 0)));
    }
    static void soldAgo(const QString &recordId, int days, const QString &type = "purchase", QVariantMap extra = {})
    {
        const QString orderId = QStringLiteral("o-%1-%2").arg(recordId).arg(days);
        order(orderId, type, 10, daysAgo(days), extra);
        insert("order_items", {{"id", "l-" + orderId}, {"order_id", orderId}, {"organization_product_id", recordId},
                               {"total_quantity", 1}, {"created_at", daysAgo(days)}});
    }
    static StagnantItemsReportData report(std::optional<int> days = std::nullopt, std::optional<QDateTime> from = std::nullopt,
                                          std::optional<QDateTime> to = std::nullopt)
    {
        return awaitTask(_StagnantItemsReportService::getReport(from, days, to));
    }
    static std::optional<int> idleOf(const StagnantItemsReportData &data, const QString &name)
    {
        for (const auto &r : data.rows)
            if (r.productName == name)
                return r.idleDays;
        return -1;
    }
};

TEST_F(StagnantItemsTest, LastSalesAndReceiptsDecideTheIdleDays)
{
    record("recent", "Recent");
    move("i1", "recent", "in", 5, daysAgo(200));
    soldAgo("recent", 10);
    soldAgo("recent", 3, "purchase", {{"status", "Cancelled"}}); // not a real sale
    record("older", "Older");
    move("i2", "older", "in", 5, daysAgo(200));
    soldAgo("older", 45);
    record("never", "Never");
    move("i3", "never", "in", 5, daysAgo(100));
    record("moved", "Moved", {{"created_at", daysAgo(300)}});
    move("i4", "moved", "in", 5, daysAgo(20), {{"transfer_id", "t1"}});
    record("returned", "Returned");
    move("i5", "returned", "in", 5, daysAgo(150));
    const QString returnId = QStringLiteral("9f1d7c52-3a4b-4c6d-8e9f-0a1b2c3d4e5f");
    order(returnId, "return", 5, daysAgo(5));
    move("i6", "returned", "in", 1, daysAgo(5), {{"description", "Return - invoice " + returnId}});
    record("chain", "Chain");
    move("i7", "chain", "in", 5, daysAgo(7), {{"chain_transfer_id", "c1"}});
    record("empty", "Empty");
    move("i8", "empty", "in", 1, daysAgo(7));
    move("i9", "empty", "out", 1, daysAgo(6));
    // Decimals that add up to nothing leave no stock (summed as doubles they leave 5.6e-17).
    record("decimals", "Decimals");
    move("i11", "decimals", "in", 0.1, daysAgo(9));
    move("i12", "decimals", "in", 0.2, daysAgo(8));
    move("i13", "decimals", "out", 0.3, daysAgo(7));
    record("far", "Far", {}, kOtherOrg);
    move("i10", "far", "in", 1, daysAgo(7), {}, kOtherOrg);
    record("twice", "Twice");
    move("i14", "twice", "in", 5, daysAgo(200));
    soldAgo("twice", 80);
    soldAgo("twice", 5);

    // Every item with stock, idle 0 days or more.
    const StagnantItemsReportData all = report(0);
    ASSERT_EQ(all.rows.size(), 7);
    EXPECT_EQ(all.rows.first().productName, "Moved"); // most idle first
    EXPECT_EQ(idleOf(all, "Moved"), 300);
    EXPECT_EQ(idleOf(all, "Returned"), 150);
    EXPECT_EQ(idleOf(all, "Never"), 100);
    EXPECT_EQ(idleOf(all, "Recent"), 10);
    EXPECT_EQ(idleOf(all, "Chain"), 7);
    EXPECT_EQ(idleOf(all, "Twice"), 5);
    EXPECT_EQ(idleOf(all, "Empty"), -1);

    // Slow for 30 days: idle 30 days or more; an item sold ten days ago is not.
    EXPECT_EQ(idleOf(report(30), "Recent"), -1);
    EXPECT_EQ(idleOf(report(30), "Older"), 45);
    EXPECT_EQ(idleOf(report(60), "Older"), -1);
    // A custom range of days, by the same rule: an item sold within it is not slow (Older, on its last
    // day; Twice, last sold after it and once within), nor one never sold but stocked within or after
    // it (Never, on its first day; Chain); one last active before it is (Moved, Returned), and so is
    // one sold only after it (Recent).
    const auto range = report(std::nullopt, QDateTime(QDate(2025, 3, 22), QTime(23, 0)), QDateTime(QDate(2025, 5, 16), QTime(0, 0)));
    QStringList names;
    for (const StagnantItemRowModel &row : range.rows)
        names << row.productName;
    EXPECT_EQ(names, (QStringList{"Moved", "Returned", "Recent"}));
}

// The first rows of all time, read from the records least lately sold, are the whole report's
// first rows in its order, whatever the count: records never sold, without a receipt or with none at
// all, sold in another form of time text or near the day's edges, with a cancelled or a parent's sale
// or a return's restock, without stock, stocked in several storages, of another pharmacy.
TEST_F(StagnantItemsTest, FirstRowsOfAllTimeAreTheWholeReportsFirstRows)
{
    const QString returnId = QStringLiteral("9f1d7c52-3a4b-4c6d-8e9f-0a1b2c3d4e5f");
    order(returnId, "return", 5, daysAgo(4));
    order("parent", "purchase", 5, daysAgo(2));
    for (int i = 0; i < 24; ++i) {
        const QString id = QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0'));
        // Names out of the records' order, some of them the same but for their case.
        record(id, i % 5 == 0 ? QVariant(QStringLiteral("name %1").arg(i % 3)) : QVariant(QStringLiteral("Item %1").arg(23 - i)),
               {{"created_at", daysAgo(400 + i)}});
        const QVariantMap storage{{"storage_id", i % 2 ? "s1" : "s2"}};
        switch (i % 8) {
        case 0: // never sold, received
            move("in-" + id, id, "in", 3, daysAgo(30 + i * 7), storage);
            break;
        case 1: // never sold, no receipt: stock from a transfer
            move("in-" + id, id, "in", 2, daysAgo(5), {{"transfer_id", "t1"}});
            break;
        case 2: // sold, in two storages
            move("in-" + id, id, "in", 4, daysAgo(200), {{"storage_id", "s1"}});
            move("in2-" + id, id, "in", 1, daysAgo(150), {{"storage_id", "s2"}});
            soldAgo(id, 10 + i * 5);
            break;
        case 3: // sold with a text time of a blank, late in the day
            move("in-" + id, id, "in", 4, daysAgo(90));
            order("o-" + id, "purchase", 5, QDate(2025, 6, 30).addDays(-(i * 4)).toString("yyyy-MM-dd") + " 23:30:00");
            insert("order_items", {{"id", "l-" + id}, {"order_id", "o-" + id}, {"organization_product_id", id}, {"total_quantity", 1}});
            break;
        case 4: // its latest sale cancelled, its later one a child of an order on file, restocked by a return
            move("in-" + id, id, "in", 4, daysAgo(300));
            soldAgo(id, 60 + i);
            soldAgo(id, 3, "purchase", {{"status", "cancelled"}});
            soldAgo(id, 1, "purchase", {{"parent_id", "parent"}});
            move("back-" + id, id, "in", 1, daysAgo(4), {{"description", "Return - invoice " + returnId}});
            break;
        case 5: // sold out: no stock
            move("in-" + id, id, "in", 1, daysAgo(100));
            move("out-" + id, id, "out", 1, daysAgo(99));
            soldAgo(id, 99);
            break;
        case 6: // sold long ago, received since
            move("in-" + id, id, "in", 2, daysAgo(20 + i));
            soldAgo(id, 250 + i);
            break;
        default: // sold the same day as others
            move("in-" + id, id, "in", 2, daysAgo(40));
            soldAgo(id, 45);
        }
    }
    record("far", "Far", {}, kOtherOrg);
    move("far-in", "far", "in", 1, daysAgo(900), {}, kOtherOrg);
    // Ten sold on one day, and one sold at a time of its own zone whose text names the next day (its
    // kept day), locally the same day as theirs: its name comes first among them.
    ZoneScope zone("America/New_York");
    for (int i = 0; i < 10; ++i) {
        const QString id = QStringLiteral("c%1").arg(i);
        record(id, QStringLiteral("Cluster %1").arg(i));
        move("in-" + id, id, "in", 1, daysAgo(300));
        soldAgo(id, 265);
    }
    record("zulu", "A Zulu");
    move("in-zulu", "zulu", "in", 1, daysAgo(300));
    order("o-zulu", "purchase", 5, QDate(2025, 6, 30).addDays(-264).toString("yyyy-MM-dd") + "T02:00:00Z");
    insert("order_items", {{"id", "l-zulu"}, {"order_id", "o-zulu"}, {"organization_product_id", "zulu"}, {"total_quantity", 1}});

    // Those in stock less those idle fewer than the default days, which are not slow.
    const QList<StagnantItemRowModel> whole = report().rows;
    ASSERT_EQ(whole.size(), 30);
    EXPECT_EQ(whole.at(4).productName, "A Zulu");
    for (int count : {1, 2, 3, 5, 8, 13, 21, 32, 40}) {
        const QList<StagnantItemRowModel> first = awaitTask(_StagnantItemsReportService::getFirstRows(count));
        ASSERT_EQ(first.size(), std::min<qsizetype>(count, whole.size())) << count;
        for (qsizetype i = 0; i < first.size(); ++i) {
            expectSameRow(first.at(i), whole.at(i), std::to_string(count) + " " + whole.at(i).productName.toStdString());
        }
    }
}

// Over all time the controller shows the first rows with the totals not yet known, then the whole
// with its totals, the chart page chosen meanwhile kept; a window reads the whole alone.
TEST_F(StagnantItemsTest, FirstRowsShowBeforeTheWholeWithTheTotalsUnknown)
{
    StagnantItemsReportController controller;
    controller.canViewReport = [] { return true; };
    GatedLoader<StagnantItemsReportData> whole;
    QList<int> firstCounts;
    controller.firstRowsLoader = [&firstCounts](int count) -> QCoro::Task<QList<StagnantItemRowModel>> {
        firstCounts.append(count);
        QList<StagnantItemRowModel> rows;
        for (int i = 0; i < 12; ++i)
            rows.append({QStringLiteral("r%1").arg(i)});
        co_return rows;
    };
    const auto wholeLoader = whole.fn();
    controller.loader = [&wholeLoader](auto, auto, auto) { return wholeLoader(); };
    bool done = false;
    QCoro::connect(controller.load(), &controller, [&done] { done = true; });
    ASSERT_EVENTUALLY(whole.calls == 1);
    EXPECT_EQ(firstCounts, QList<int>{StagnantItemsReportController::kFirstRows});
    EXPECT_TRUE(controller.isFilling.get());
    EXPECT_FALSE(controller.isLoading.get());
    EXPECT_EQ(controller.rows.get().size(), 12);
    EXPECT_EQ(SlowMovingItemsReport::summaryCards(controller.summary.get(), true, !controller.isFilling.get()).at(0).value, "…");
    controller.nextChartPage();
    StagnantItemsReportData all;
    for (int i = 0; i < 40; ++i)
        all.rows.append({QStringLiteral("r%1").arg(i), {}, 1, 2});
    all.summary = StagnantItemsSummaryModel::fromRows(all.rows);
    whole.complete(0, all);
    ASSERT_EVENTUALLY(done);
    EXPECT_FALSE(controller.isFilling.get());
    EXPECT_EQ(controller.rows.get().size(), 40);
    EXPECT_EQ(controller.summary.get().itemCount, 40);
    EXPECT_EQ(controller.chartPage.get(), 1);

    QCoro::connect(controller.applyPreset(30), &controller, [] {});
    ASSERT_EVENTUALLY(whole.calls == 2);
    EXPECT_EQ(firstCounts.size(), 1);
    EXPECT_FALSE(controller.isFilling.get());
    whole.complete(1, all);
    ASSERT_EVENTUALLY(!controller.isLoading.get());
}

// The chart names each item in full and lets the chart fit the name into its slot: a name that
// fits over two lines of a fifth of a narrow window is shown whole, never cut to nine letters.
TEST(StagnantItemsChart, NamesTheItemsInFull)
{
    for (const QString name : {"Acetylsalicylic Acid 100mg", "Cetirizine 10mg"}) {
        EXPECT_EQ(SlowMovingItemsReport::chartLabel(" " + name + " "), name);
        QFont font;
        font.setPixelSize(10);
        bool cut = true;
        EXPECT_EQ(CustomBarChart::fittedTitle(SlowMovingItemsReport::chartLabel(name), font, 180, 2, &cut), name);
        EXPECT_FALSE(cut) << name.toStdString();
    }
    EXPECT_EQ(SlowMovingItemsReport::chartLabel("  "), "-");
}

TEST(StagnantItemsFold, TotalsAndChartPages)
{
    const QDateTime now(QDate(2025, 6, 30), QTime(12, 0));
    const syncdb::Rows three{{{"product_name", "a"}, {"quantity", 10}, {"unit_cost", 2.5}},
                             {{"product_name", "b"}, {"quantity", 4}, {"unit_cost", 0}},
                             {{"product_name", "c"}, {"quantity", 1}, {"unit_cost", 100}}};
    const StagnantItemsReportData data = _StagnantItemsReportService::fold(three, now, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(data.summary, (StagnantItemsSummaryModel{3, 125}));
    // None of the three has a day of activity: nothing shows them moving in any window.
    EXPECT_EQ(_StagnantItemsReportService::fold(three, now, std::nullopt, 5, std::nullopt).summary.itemCount, 3);
}

TEST(StagnantItemsFold, AnItemSoldWithinTheChosenDaysIsNotSlow)
{
    const QDateTime now(QDate(2025, 6, 30), QTime(12, 0));
    const syncdb::Rows rows{
        {{"product_name", "sold today"}, {"quantity", 5}, {"unit_cost", 1}, {"last_sale_at", "2025-06-30T09:00:00.000"},
         {"last_stock_in_at", "2025-01-10T09:00:00.000"}},
        {{"product_name", "sold in March"}, {"quantity", 2}, {"unit_cost", 3}, {"last_sale_at", "2025-03-01T09:00:00.000"},
         {"last_stock_in_at", "2025-01-10T09:00:00.000"}},
        {{"product_name", "never sold"}, {"quantity", 1}, {"unit_cost", 10}, {"last_stock_in_at", "2024-06-30T09:00:00.000"}},
        {{"product_name", "stocked last week"}, {"quantity", 1}, {"unit_cost", 7}, {"last_stock_in_at", "2025-06-23T09:00:00.000"}}};
    const struct {
        int days;
        QStringList slow;
    } cases[] = {{30, {"never sold", "sold in March"}}, {365, {"never sold"}}, {1, {"never sold", "sold in March", "stocked last week"}}};
    for (const auto &c : cases) {
        const StagnantItemsReportData data = _StagnantItemsReportService::fold(rows, now, std::nullopt, c.days, std::nullopt);
        QStringList names;
        for (const StagnantItemRowModel &row : data.rows)
            names << row.productName;
        EXPECT_EQ(names, c.slow) << c.days;
        EXPECT_EQ(data.summary.itemCount, c.slow.size()) << c.days;
    }
}

// The same moment, or on a day with a clock change (both read it by the full conversion, whose choice
// in a repeated hour follows the C library's earlier calls) the same local date and time.
static bool sameLocalTime(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (!a || !b)
        return !a && !b;
    if (!LocalDayOffsets().of(b->date()))
        return a->date() == b->date() && a->time() == b->time();
    return *a == *b;
}

// The fold reads every row's times with a day's offset worked out once; each row must come out as the
// one-row reader (each time converted in full) gives it, in zones with and without clock changes.
TEST(StagnantItemsFold, RowsReadAsTheOneRowReaderReadsThemAcrossClockChanges)
{
    ZoneScope zones;
    QStringList texts{"", " ", "garbage", "2024-02-30T10:00:00.000", "2024-03-31T10:00:00+03:00", "2024-10-27T00:30:00Z",
                      "2024-03-31 02:30:00", "2018-11-04T00:30:00.000", "2019-02-16T23:30:00.000"};
    texts << clockChangeTimes();
    for (const char *zone : kClockChangeZones) {
        zones.set(zone);
        const QDateTime now(QDate(2024, 10, 27), QTime(12, 0));
        const QDateTime from(QDate(2024, 3, 31), QTime(1, 0)), to(QDate(2024, 10, 26), QTime(23, 0));
        syncdb::Rows rows;
        for (qsizetype i = 0; i < texts.size(); ++i)
            rows.append({{"product_name", QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0'))},
                         {"last_sale_at", i % 3 == 0 ? QVariant() : QVariant(texts.at(i))},
                         {"last_stock_in_at", i % 3 == 1 ? QVariant() : QVariant(texts.at(texts.size() - 1 - i))},
                         {"product_created_at", texts.at(i)}});
        for (const auto &[days, windowFrom, windowTo] :
             {std::tuple<std::optional<int>, std::optional<QDateTime>, std::optional<QDateTime>>{std::nullopt, std::nullopt, std::nullopt},
              {200, std::nullopt, std::nullopt},
              {std::nullopt, from, to},
              {std::nullopt, std::nullopt, to}}) {
            QList<StagnantItemRowModel> expected;
            for (const syncdb::Row &row : rows) {
                StagnantItemRowModel one = StagnantItems::fromSqlRow(row, now);
                // The Part's reader: each time converted to local time in full.
                one.lastSaleAt = StagnantItems::parseAt(row.value("last_sale_at"));
                one.lastStockInAt = StagnantItems::parseAt(row.value("last_stock_in_at"));
                if (!one.lastStockInAt)
                    one.lastStockInAt = StagnantItems::parseAt(row.value("product_created_at"));
                one.storageDays = StagnantItems::daysSince(one.lastStockInAt, now);
                one.idleDays = StagnantItems::daysSince(one.lastSaleAt ? one.lastSaleAt : one.lastStockInAt, now);
                if (StagnantItems::matchesWindow(one, windowFrom, days, windowTo, now))
                    expected.append(one);
            }
            expected = StagnantItems::sortMostStagnant(expected);
            const StagnantItemsReportData data = _StagnantItemsReportService::fold(rows, now, windowFrom, days, windowTo);
            ASSERT_EQ(data.rows.size(), expected.size()) << zone;
            for (qsizetype i = 0; i < expected.size(); ++i) {
                const StagnantItemRowModel &a = data.rows.at(i), &e = expected.at(i);
                const std::string at = std::string(zone) + " " + e.productName.toStdString();
                ASSERT_EQ(a.productName, e.productName) << at;
                ASSERT_TRUE(sameLocalTime(a.lastSaleAt, e.lastSaleAt)) << at;
                ASSERT_TRUE(sameLocalTime(a.lastStockInAt, e.lastStockInAt)) << at;
                ASSERT_EQ(StagnantItems::formatDate(a.lastSaleAt), StagnantItems::formatDate(e.lastSaleAt)) << at;
                ASSERT_EQ(StagnantItems::formatDate(a.lastStockInAt), StagnantItems::formatDate(e.lastStockInAt)) << at;
                ASSERT_EQ(a.idleDays, e.idleDays) << at;
                ASSERT_EQ(a.storageDays, e.storageDays) << at;
            }
        }
    }
}

// The records' grid and the receipts' grid, each read on its own as it comes and then put together,
// give the rows and totals of the one-pass fold of the same rows with each one's receipt beside it:
// names equal but for case, equal names, no name, records without a receipt, receipts of records
// not listed, unreadable times, equal idle days, every window.
TEST(StagnantItemsFold, RecordsAndReceiptsReadApartFoldAsTheRowsWithTheirReceipts)
{
    const QDateTime now(QDate(2025, 6, 30), QTime(12, 0));
    struct Case {
        const char *id, *name, *sale, *created, *receipt;
        double quantity, cost;
    };
    const QList<Case> cases{
        {"r1", "beta", "2025-06-01T10:00:00.000", "2024-01-01T00:00:00.000", "2025-05-01T10:00:00.000", 2, 1.5},
        {"r2", "Beta", "2025-06-01T10:00:00.000", "2024-01-01T00:00:00.000", nullptr, 1, 2},
        {"r3", "alpha", nullptr, "2024-01-01T00:00:00.000", "2025-03-01T08:00:00.000", 4, 0},
        {"r4", "alpha", nullptr, "2024-01-01T00:00:00.000", "2025-03-01T08:00:00.000", 3, 1},
        {"r5", "", nullptr, "2023-05-05T00:00:00.000", nullptr, 1, 10},
        {"r6", "Gamma", "junk", "", "2025-06-29 23:30:00", 7, 0.25},
        {"r7", "delta", nullptr, "", "", 1, 1},
        {"r8", "Épice", "2024-12-31T23:59:59.999", "2024-01-01T00:00:00.000", "2025-01-01T00:00:00+03:00", 5, 3},
        {"r9", "épice", "2024-12-31T23:59:59.999", "2024-01-01T00:00:00.000", nullptr, 5, 3},
    };
    const auto text = [](const char *v) { return v ? QVariant(QString::fromUtf8(v)) : QVariant(); };
    syncdb::RowGrid records, receipts;
    records.columns = QStringList{"organization_product_id", "product_name", "bar_code", "quantity", "unit_cost", "last_sale_at",
                                  "product_created_at"};
    receipts.columns = QStringList{"organization_product_id", "created_at"};
    syncdb::Rows withReceipts;
    for (const Case &c : cases) {
        records.cells << QString::fromUtf8(c.id) << QString::fromUtf8(c.name) << QStringLiteral("bc-") + c.id << c.quantity << c.cost
                      << text(c.sale) << text(c.created);
        if (c.receipt)
            receipts.cells << QString::fromUtf8(c.id) << text(c.receipt);
        withReceipts.append({{"product_name", QString::fromUtf8(c.name)}, {"bar_code", QStringLiteral("bc-") + c.id},
                             {"quantity", c.quantity}, {"unit_cost", c.cost}, {"last_sale_at", text(c.sale)},
                             {"product_created_at", text(c.created)}, {"last_stock_in_at", text(c.receipt)}});
    }
    receipts.cells << QStringLiteral("not-listed") << QStringLiteral("2025-06-30T00:00:00.000");
    const QDateTime from(QDate(2025, 3, 1), QTime(0, 0)), to(QDate(2025, 6, 1), QTime(0, 0));
    for (const auto &[days, windowFrom, windowTo] :
         {std::tuple<std::optional<int>, std::optional<QDateTime>, std::optional<QDateTime>>{std::nullopt, std::nullopt, std::nullopt},
          {30, std::nullopt, std::nullopt},
          {std::nullopt, from, to},
          {std::nullopt, std::nullopt, to}}) {
        const StagnantItemsReportData expected = _StagnantItemsReportService::fold(withReceipts, now, windowFrom, days, windowTo);
        const StagnantItemsReportData got = _StagnantItemsReportService::fold(records, receipts, now, windowFrom, days, windowTo);
        const std::string window = std::to_string(days.value_or(-1)) + (windowFrom ? " from" : "") + (windowTo ? " to" : "");
        EXPECT_EQ(got.summary, expected.summary) << window;
        ASSERT_EQ(got.rows.size(), expected.rows.size()) << window;
        for (qsizetype i = 0; i < expected.rows.size(); ++i) {
            expectSameRow(got.rows.at(i), expected.rows.at(i), window + " #" + std::to_string(i) + " " + expected.rows.at(i).barCode.toStdString());
        }
    }
    // The order itself: most idle first, then by name case-blind, then exactly, then as read.
    const auto orderOf = [&](std::optional<int> days) {
        QStringList order;
        for (const StagnantItemRowModel &row : _StagnantItemsReportService::fold(records, receipts, now, std::nullopt, days, std::nullopt).rows)
            order << row.barCode;
        return order;
    };
    EXPECT_EQ(orderOf(0), (QStringList{"bc-r5", "bc-r8", "bc-r9", "bc-r3", "bc-r4", "bc-r2", "bc-r1", "bc-r6", "bc-r7"}));
    // With no window chosen, the default idle days: the three idle less long are not slow; the one
    // of no known activity is slow in every window (last).
    EXPECT_EQ(orderOf(std::nullopt), (QStringList{"bc-r5", "bc-r8", "bc-r9", "bc-r3", "bc-r4", "bc-r7"}));
}

TEST_F(StagnantItemsTest, EachRecordGetsItsLatestReceiptWhateverTheSeparator)
{
    for (const QString &id : {"a", "b", "c"})
        record(id, id.toUpper());
    move("a1", "a", "in", 1, "2025-06-20T01:00:00.000");
    move("a2", "a", "in", 1, "2025-06-20 23:00:00");
    move("a3", "a", "in", 1, "2025-06-01T09:00:00.000");
    move("a4", "a", "in", 1, "2025-06-20T23:00:00.500");
    move("a5", "a", "in", 1, "2025-06-25T00:00:00.000", {{"transfer_id", "t1"}}); // not a receipt
    insert("organization_product_transactions", {{"id", "b1"}, {"organization_id", kOrg}, {"organization_product_id", "b"},
                                                 {"type", "in"}, {"quantity", "1"}, {"created_at", QVariant()}});
    move("b2", "b", "in", 1, "2025-05-02T08:00:00.000");
    move("c1", "c", "out", 1, "2025-06-29T08:00:00.000"); // no receipt at all
    const syncdb::RowGrid receipts = awaitTask(PowerSyncManager::db().getGrid(StagnantItemsReportQueries::buildLastReceipts()));
    const QHash<QString, QVariant> received = _StagnantItemsReportService::lastReceiptsByRecord(receipts);
    // Of two times equal in their first 19 characters, the first in the record's time order.
    EXPECT_EQ(received.value("a"), QVariant("2025-06-20 23:00:00"));
    EXPECT_EQ(received.value("b"), QVariant("2025-05-02T08:00:00.000"));
    for (const char *id : {"c", "none"})
        EXPECT_FALSE(received.value(id).isValid()) << id;
}

TEST_F(StagnantItemsTest, OneFilterAtATimeAndFivesOnTheChart)
{
    StagnantItemsReportController controller;
    controller.canViewReport = [] { return true; };
    struct Call {
        std::optional<QDateTime> from, to;
        std::optional<int> days;
    };
    QList<Call> calls;
    controller.loader = [&calls](auto from, auto to, auto days) -> QCoro::Task<StagnantItemsReportData> {
        calls.append({from, to, days});
        StagnantItemsReportData data;
        for (int i = 0; i < 12; ++i)
            data.rows.append({QStringLiteral("r%1").arg(i)});
        co_return data;
    };
    awaitTask(controller.load());
    EXPECT_TRUE(controller.isUnfiltered());
    QList<int> pages;
    pages << int(controller.chartRows().size());
    controller.nextChartPage();
    pages << int(controller.chartRows().size());
    controller.nextChartPage();
    pages << int(controller.chartRows().size());
    EXPECT_EQ(pages, (QList<int>{5, 5, 2}));
    EXPECT_FALSE(controller.hasNextChartPage());
    controller.nextChartPage();
    EXPECT_EQ(controller.chartPage.get(), 2);
    EXPECT_TRUE(controller.hasPreviousChartPage());

    const QDateTime may1(QDate(2025, 5, 1), QTime(0, 0));
    const QDateTime may31(QDate(2025, 5, 31), QTime(0, 0));
    awaitTask(controller.applyCustomRange(may31, may1));
    EXPECT_EQ(controller.customFrom.get(), may1);
    EXPECT_EQ(calls.last().from, may1);
    EXPECT_EQ(controller.chartPage.get(), 0);
    awaitTask(controller.applyPreset(30));
    EXPECT_FALSE(controller.isCustom());
    EXPECT_EQ(calls.last().days, 30);
    EXPECT_FALSE(calls.last().from);
    awaitTask(controller.applyCustomRange(std::nullopt, std::nullopt));
    EXPECT_TRUE(controller.isUnfiltered());
}
