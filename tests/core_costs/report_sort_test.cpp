/*
 * Pins down the sort orders of the item reports, the rules for slow-moving items and the folding
 * of sales into hours of the day. Sort cases pass plain structs with a set of key functions, and
 * the results are compared as lists of ids or ranked names. Slow-moving cases go from query rows
 * to idle days, then to windows and chart pages. Hour cases fold query rows into 24 buckets, from
 * which the peaks are picked.
 */
#include "core/localization/app_language.h"
#include "core/utils/item_report_sorts.h"
#include "models/reports/sales_by_hour.h"
#include "core/utils/stagnant_items.h"
#include "core/utils/top_selling_items_sort.h"

#include <gtest/gtest.h>

namespace {

// The tests fill rows by position, so the field order matters: id, name, quantity, expiry,
// outgoing, incoming, balance.
struct Item {
    QString id;
    QString name;
    double quantity = 0;
    std::optional<QDateTime> expiry;
    double outgoing = 0, incoming = 0, balance = 0;
};

ItemSortKeys<Item> itemKeys()
{
    ItemSortKeys<Item> k;
    k.name = [](const Item &r) { return r.name; };
    k.quantity = [](const Item &r) { return r.quantity; };
    k.expiry = [](const Item &r) { return r.expiry; };
    k.outgoing = [](const Item &r) { return r.outgoing; };
    k.incoming = [](const Item &r) { return r.incoming; };
    k.balance = [](const Item &r) { return r.balance; };
    k.productId = [](const Item &r) { return r.id; };
    return k;
}

QStringList idsOf(const QList<Item> &rows)
{
    QStringList ids;
    for (const Item &r : rows)
        ids << r.id;
    return ids;
}

QDateTime at(int month, int day, int hour = 12) { return QDateTime(QDate(2026, month, day), QTime(hour, 0)); }

TEST(ReportSort, NamesCaseBlindThenExactThenArrival)
{
    EXPECT_EQ(compareReportNames("aspirin", "Aspirin") > 0, true); // capital first by code units
    EXPECT_LT(compareReportNames("Aspirin", "beta"), 0);
    EXPECT_EQ(compareReportNames("x", "x"), 0);
    // Ignoring case, alpha precedes the three aspirins, and Beta follows them. Aspirin (3) then
    // goes first by exact spelling, while rows 1 and 4 are spelled alike and keep the order they
    // came in.
    const QList<Item> rows{{"1", "aspirin"}, {"2", "Beta"}, {"3", "Aspirin"}, {"4", "aspirin"}, {"5", "alpha"}};
    EXPECT_EQ(idsOf(ExpiredItemsSort(ExpiredItemsSort::nameAsc).apply(rows, itemKeys())),
              (QStringList{"5", "3", "1", "4", "2"}));
    std::function<int(const Item &, const Item &)> none;
    // An empty comparator means no sorting: the rows come back as they arrived.
    EXPECT_EQ(idsOf(sortReportRows(none, rows)), idsOf(rows));
}

TEST(ReportSort, OrdersGiveWhatSortingByTheirComparisonGives)
{
    // Names whose lower-cased forms tie, differ only in case, are outside Latin or change length
    // when lower-cased, with ties in every key.
    const QStringList names{"aspirin", "Aspirin", "ASPIRIN", "İlaç", "ilaç", "Ωmega", "ωmega", "بنادول", "باراسيتامول", "", "ß", "SS", "Zinc"};
    QList<Item> rows;
    // 7 and 13 share no factor, so i * 7 % 13 visits all 13 names before repeating. Rows 0 and 52
    // agree in both name and quantity, so a sort on those two needs a further rule to place them.
    for (int i = 0; i < 60; ++i)
        rows << Item{QString::number(59 - i % 7), names.at(i * 7 % names.size()), double(i % 4), at(1 + i % 3, 1 + i % 2),
                     double(i % 5), double(i % 3), double(i % 6)};
    rows[3].expiry.reset();
    // Through ranks kept between sorts as well: ranked at the first sort of the rows, again for other rows.
    ItemNameRanks<Item> ranks;
    QList<Item> reversed(rows.rbegin(), rows.rend());
    // The reference is a sort by the order's own comparator; apply() has to match it without
    // ranks, with ranks, and with ranks after the rows change. One ranks object goes back and
    // forth between rows and reversed, so stale ranks would show up as a wrong order.
    const auto check = [&](const auto &order) {
        const QStringList expected = idsOf(sortReportRows(order.comparator(itemKeys()), rows));
        EXPECT_EQ(idsOf(order.apply(rows, itemKeys())), expected) << order.label().toStdString();
        EXPECT_EQ(idsOf(order.apply(rows, itemKeys(), &ranks)), expected) << order.label().toStdString();
        EXPECT_EQ(idsOf(order.apply(reversed, itemKeys(), &ranks)), idsOf(sortReportRows(order.comparator(itemKeys()), reversed)))
            << order.label().toStdString();
    };
    for (const auto &o : CurrentItemsSort::values())
        check(o);
    for (const auto &o : ItemMovementSort::values())
        check(o);
    for (const auto &o : ExpiredItemsSort::values())
        check(o);
    for (const auto &o : ReorderPointSort::values())
        check(o);
}

TEST(ReportSort, NumbersAndDates)
{
    EXPECT_LT(compareReportNumbers(1, 2), 0);
    EXPECT_GT(compareReportNumbers(1, 2, true), 0);
    EXPECT_EQ(compareReportDates(std::nullopt, std::nullopt), 0);
    // A missing date sorts last in both directions: the descending flag swaps known dates but does
    // not bring the missing one to the front.
    EXPECT_GT(compareReportDates(std::nullopt, at(1, 1)), 0);
    EXPECT_GT(compareReportDates(std::nullopt, at(1, 1), true), 0);
    EXPECT_EQ(compareReportDates(at(3, 3, 1), at(3, 3, 23)), 0);
    EXPECT_LT(compareReportDates(at(3, 3), at(3, 4)), 0);
    EXPECT_GT(compareReportDates(at(3, 3), at(3, 4), true), 0);
}

TEST(ItemReportSorts, OrdersOfTheItemReports)
{
    // Rows 1 and 3 tie on quantity 5 and on the expiry day 1 May, which brings in the name: Beta
    // (3) before Zinc (1).
    const QList<Item> rows{{"1", "Zinc", 5, at(5, 1, 8)},  {"2", "Amox", 9, std::nullopt}, {"3", "Beta", 5, at(5, 1, 20)},
                           {"4", "Cal", 1, at(2, 1)}};
    const auto keys = itemKeys();
    // The nameAsc cases here and the expiryOldest case of ExpiredItemsSort expect 1, 2, 3, 4,
    // which is arrival order, not a sort: by name Amox (2) would lead, by expiry Cal (4). Those
    // orders rely on rows that already arrive in the wanted order.
    struct Case {
        QList<Item> sorted;
        QStringList expected;
    } cases[] = {
        {CurrentItemsSort(CurrentItemsSort::nameAsc).apply(rows, keys), {"1", "2", "3", "4"}},
        {CurrentItemsSort(CurrentItemsSort::quantityHigh).apply(rows, keys), {"2", "3", "1", "4"}},
        {CurrentItemsSort(CurrentItemsSort::quantityLow).apply(rows, keys), {"4", "3", "1", "2"}},
        // Same expiry day at different hours falls back to the name; no date sorts last.
        {CurrentItemsSort(CurrentItemsSort::expiryOldest).apply(rows, keys), {"4", "3", "1", "2"}},
        {ExpiredItemsSort(ExpiredItemsSort::expiryOldest).apply(rows, keys), {"1", "2", "3", "4"}},
        {ExpiredItemsSort(ExpiredItemsSort::expiryNewest).apply(rows, keys), {"3", "1", "4", "2"}},
        {ExpiredItemsSort(ExpiredItemsSort::quantityHigh).apply(rows, keys), {"2", "3", "1", "4"}},
        {ReorderPointSort(ReorderPointSort::nameAsc).apply(rows, keys), {"1", "2", "3", "4"}},
        {ReorderPointSort(ReorderPointSort::quantityLow).apply(rows, keys), {"4", "3", "1", "2"}},
        {ReorderPointSort(ReorderPointSort::quantityHigh).apply(rows, keys), {"2", "3", "1", "4"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idsOf(c.sorted), c.expected);

    // By outgoing, a and b tie at 5 and in name, so the id puts a first. By incoming, a and c tie
    // at 9, and Other precedes Same. By balance, -2 comes before the two at 3. nameAsc keeps
    // arrival order, so Other stays last.
    const QList<Item> movement{{"b", "Same", 0, {}, 5, 1, 3}, {"a", "Same", 0, {}, 5, 9, -2}, {"c", "Other", 0, {}, 2, 9, 3}};
    EXPECT_EQ(idsOf(ItemMovementSort(ItemMovementSort::outgoingHigh).apply(movement, keys)), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(idsOf(ItemMovementSort(ItemMovementSort::incomingHigh).apply(movement, keys)), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(idsOf(ItemMovementSort(ItemMovementSort::balanceLow).apply(movement, keys)), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(idsOf(ItemMovementSort(ItemMovementSort::nameAsc).apply(movement, keys)), (QStringList{"b", "a", "c"}));
}

struct Seller {
    QString name;
    double qty;
    double value;
};

TEST(TopSellingItemsSort, OrdersAndRanks)
{
    TopSellingSortKeys<Seller> keys{[](const Seller &s) { return s.name; }, [](const Seller &s) { return s.qty; },
                                    [](const Seller &s) { return s.value; }};
    const QList<Seller> rows{{"b", 5, 100}, {"a", 5, 100}, {"c", 9, 100}, {"d", 5, 300}};
    const auto names = [&](TopSellingItemsSort order) {
        QStringList out;
        for (const auto &ranked : rankTopSellingItems(rows, order, keys))
            out << QString::number(ranked.rank) + ranked.row.name;
        return out;
    };
    // c leads with 9. Of the three at 5, d has the higher value, and a and b differ only in name,
    // yet they get ranks 3 and 4, not a shared one.
    EXPECT_EQ(names(TopSellingItemsSort::quantityHigh), (QStringList{"1c", "2d", "3a", "4b"}));
    EXPECT_EQ(names(TopSellingItemsSort::quantityLow), (QStringList{"1a", "2b", "3d", "4c"}));
    // Equal net value: the higher net quantity first.
    EXPECT_EQ(names(TopSellingItemsSort::valueHigh), (QStringList{"1d", "2c", "3a", "4b"}));
    EXPECT_EQ(names(TopSellingItemsSort::nameAsc), (QStringList{"1a", "2b", "3c", "4d"}));
    EXPECT_TRUE(rankTopSellingItems(QList<Seller>{}, TopSellingItemsSort::quantityHigh, keys).isEmpty());
}

TEST(ReportSortLabels, ThreeLanguages)
{
    // The language is state shared with the label code, so it has to be set before each group of
    // labels is read.
    activeLanguageObs().set(AppLanguage::English);
    EXPECT_EQ(TopSellingItemsSort(TopSellingItemsSort::valueHigh).label(), "Sales value: highest first");
    EXPECT_EQ(ItemMovementSort(ItemMovementSort::balanceLow).label(), "Balance: lowest first");
    activeLanguageObs().set(AppLanguage::Turkish);
    EXPECT_EQ(CurrentItemsSort(CurrentItemsSort::nameAsc).label(), "Ad: A'dan Z'ye");
    EXPECT_EQ(ExpiredItemsSort(ExpiredItemsSort::expiryNewest).label(), "Son kullanma: en yeni önce");
    activeLanguageObs().set(AppLanguage::Arabic);
    EXPECT_EQ(ReorderPointSort(ReorderPointSort::quantityLow).label(), QString::fromUtf8("الكمية: الأقل أولاً"));
}

// --- slow-moving items ---

const QDateTime asOf(QDate(2026, 4, 15), QTime(10, 0));

TEST(StagnantItems, RowsFromQuery)
{
    // Idle days count from the last sale: 5 to 15 April is 10. The stock-in of 16 March only gives
    // the 30 storage days. Numeric text and both date forms, with a T or a space, are accepted.
    const auto sold = StagnantItems::fromSqlRow({{"product_name", "Zinc"}, {"bar_code", "123"}, {"quantity", "4.5"},
                                                 {"unit_cost", 2}, {"last_sale_at", "2026-04-05T10:00:00"},
                                                 {"last_stock_in_at", "2026-03-16 08:00:00"}},
                                                asOf);
    EXPECT_EQ(sold.idleDays, 10);
    EXPECT_EQ(sold.storageDays, 30);
    EXPECT_DOUBLE_EQ(sold.quantity, 4.5);
    EXPECT_DOUBLE_EQ(sold.unitCost, 2);

    // With no sale and a blank stock-in, idle time counts from the product's creation: 1 to 15
    // April is 14 days.
    const auto neverSold = StagnantItems::fromSqlRow({{"product_created_at", "2026-04-01T00:00:00"}, {"last_stock_in_at", " "}}, asOf);
    EXPECT_EQ(neverSold.idleDays, 14);
    EXPECT_EQ(neverSold.productName, "");

    // A sale dated after asOf gives 0 idle days, not a negative number.
    const auto tomorrow = StagnantItems::fromSqlRow({{"last_sale_at", "2026-04-16T09:00:00"}}, asOf);
    EXPECT_EQ(tomorrow.idleDays, 0);

    // Unreadable text counts as no date, and with no date left the idle days stay unset instead of
    // becoming 0. Such a row sorts last below.
    const auto nothing = StagnantItems::fromSqlRow({{"product_name", "Alpha"}, {"last_sale_at", "junk"}}, asOf);
    EXPECT_FALSE(nothing.idleDays.has_value());

    const auto sorted = StagnantItems::sortMostStagnant({nothing, sold, neverSold, tomorrow});
    EXPECT_EQ(sorted[0].idleDays, 14);
    EXPECT_EQ(sorted[1].idleDays, 10);
    EXPECT_EQ(sorted[2].idleDays, 0);
    EXPECT_FALSE(sorted[3].idleDays.has_value());
}

TEST(StagnantItems, WindowPagesAndDates)
{
    // One rule for every window: slow when nothing moved the item in the window's days. "Today" is
    // 30 March 2026; a window of days is that many days up to today, no window the default days.
    const QDateTime now = at(3, 30);
    // soldInWindow carries what lastSaleAt cannot show: a sale inside the dates when the latest
    // one falls after them.
    const auto sold = [](std::optional<QDateTime> sale, std::optional<QDateTime> stockIn, bool soldInWindow = false) {
        StagnantItemRowModel r;
        r.lastSaleAt = sale;
        r.lastStockInAt = stockIn;
        r.soldInWindow = soldInWindow;
        return r;
    };
    using When = std::optional<QDateTime>;
    const std::optional<int> none;
    const When open;
    // An item is slow in an N-day window once its last activity is N or more days old. With the
    // default of 30, a sale on 1 March is 29 days old and still counts, while one on 28 February
    // does not. Stock from 10 March is slow for 20 days but not for 21. For an item never sold the
    // stock-in is the activity, and an item with no known date is slow in each window tried. A
    // window of 0 days makes even a future sale slow.
    const struct {
        const char *what;
        StagnantItemRowModel row;
        // Bounds are whole days: 23:30 to 01:00 on 10 March still takes in a sale at 23:00. After
        // the end date the two kinds of activity differ: a first stock-in there is not slow, but a
        // last sale there is, unless soldInWindow is set.
        When from;
        std::optional<int> days;
        When to;
        bool slow;
    } cases[] = {
        {"sold today, no window", sold(at(3, 30, 9), at(1, 1)), open, none, open, false},
        {"sold 29 days ago, no window", sold(at(3, 1), at(1, 1)), open, none, open, false},
        {"sold 30 days ago, no window", sold(at(2, 28), at(1, 1)), open, none, open, true},
        {"never sold, stocked 400 days ago", sold(std::nullopt, QDateTime(QDate(2025, 2, 23), QTime(9, 0))), open, none, open, true},
        {"no known activity, no window", StagnantItemRowModel{}, open, none, open, true},
        {"no known activity, 5 days", StagnantItemRowModel{}, open, 5, open, true},
        {"no known activity, dates", StagnantItemRowModel{}, at(1, 1), none, at(2, 1), true},
        {"stocked 20 days ago, 20 days", sold(std::nullopt, at(3, 10, 23)), open, 20, open, true},
        {"stocked 20 days ago, 19 days", sold(std::nullopt, at(3, 10, 23)), open, 19, open, true},
        {"stocked 20 days ago, 21 days", sold(std::nullopt, at(3, 10, 23)), open, 21, open, false},
        {"sold ahead of the clock, 0 days", sold(at(3, 31), at(1, 1)), open, 0, open, true},
        // Dates: a sale within them is activity, whatever the time of day of either bound.
        {"sold within the dates", sold(at(3, 10, 23), at(1, 1)), QDateTime(QDate(2026, 3, 10), QTime(23, 30)), none,
         QDateTime(QDate(2026, 3, 10), QTime(1, 0)), false},
        {"sold before the dates", sold(at(3, 10, 23), at(1, 1)), at(3, 11, 0), none, open, true},
        {"sold before the dates' end only", sold(at(3, 10), at(1, 1)), open, none, at(3, 15), false},
        {"last sold after the dates, once within", sold(at(3, 20), at(1, 1), true), at(3, 1), none, at(3, 15), false},
        {"last sold after the dates, not within", sold(at(3, 20), at(1, 1)), at(3, 1), none, at(3, 15), true},
        {"never sold, stocked within the dates", sold(std::nullopt, at(3, 5)), at(3, 1), none, at(3, 15), false},
        {"never sold, stocked before the dates", sold(std::nullopt, at(2, 5)), at(3, 1), none, at(3, 15), true},
        {"never sold, stocked after the dates", sold(std::nullopt, at(3, 20)), at(3, 1), none, at(3, 15), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StagnantItems::matchesWindow(c.row, c.from, c.days, c.to, now), c.slow) << c.what;

    QList<StagnantItemRowModel> rows;
    for (int i = 1; i <= 12; ++i) {
        StagnantItemRowModel r;
        r.productName = QString::number(i);
        rows << r;
    }
    // A page holds ten rows. 7 is past the end and falls back to the last page, items 11 and 12;
    // -1 falls back to the first.
    const auto page = StagnantItems::chartPage(rows, 7);
    ASSERT_EQ(page.size(), 2);
    EXPECT_EQ(page[0].productName, "11");
    EXPECT_EQ(StagnantItems::chartPage(rows, -1).first().productName, "1");
    EXPECT_TRUE(StagnantItems::chartPage({}, 0).isEmpty());
    // With 12 rows another page follows 1 but not 2, which fits pages counted from 1.
    EXPECT_TRUE(StagnantItems::hasNextChartPage(12, 1));
    EXPECT_FALSE(StagnantItems::hasNextChartPage(12, 2));
    EXPECT_FALSE(StagnantItems::hasNextChartPage(0, 0));

    EXPECT_EQ(StagnantItems::formatDate(std::nullopt), "-");
    EXPECT_EQ(StagnantItems::formatDate(QDateTime(QDate(2026, 3, 7), QTime(1, 0))), "07-03-2026");
}

// --- sales by hour ---

QVariantMap hourRow(QVariant key, QVariant count, QVariant amount, const QString &kind = "sale")
{
    return {{"hour_key", key}, {"orders_count", count}, {"amount", amount}, {"kind", kind}};
}

TEST(SalesByHour, FoldIntoLocalHours)
{
    // Rows are placed by local hour whatever their date, so December and June share the same 24
    // buckets. A key with a zone is converted first, which is why the expected hours need Berlin
    // as the local time zone.
    const auto data = SalesByHour::fold({
        hourRow("2026-12-21T13:05:00Z", 2, 100.0),      // 14 in Berlin winter time
        hourRow("2026-06-21T13:05:00.123Z", "3", "50.5"), // 15 in Berlin summer time
        hourRow("2026-06-21 13:40:00", 1.9, 10),        // no zone: local hour 13; count truncated
        hourRow("2026-06-21T13:00:00+03:00", 1, 1),     // 10:00 UTC, 12 in Berlin
        hourRow("2026-06-21 13:10:00", 1, 30, "return"),
        hourRow("", 5, 5), hourRow("yesterday", 5, 5), hourRow(QVariant(), 5, 5),
    });
    const auto &b = data.buckets();
    ASSERT_EQ(b.size(), 24);
    EXPECT_EQ(b[14].invoiceCount, 2);
    EXPECT_NEAR(b[14].salesValue, 100, 0.005);
    EXPECT_EQ(b[15].invoiceCount, 3);
    EXPECT_NEAR(b[15].salesValue, 50.5, 0.005);
    EXPECT_EQ(b[13].invoiceCount, 1);
    EXPECT_EQ(b[13].returnCount, 1);
    // Returns keep their own count and value: 10 sold minus 30 returned is -20, while invoiceCount
    // stays 1.
    EXPECT_NEAR(b[13].netSales(), -20, 0.005);
    EXPECT_EQ(b[12].invoiceCount, 1);
    int total = 0;
    for (const auto &bucket : b)
        total += bucket.invoiceCount;
    // 2 + 3 + 1 + 1: the rows with an empty, unreadable or null key are dropped, not put into hour
    // 0.
    EXPECT_EQ(total, 7);
    EXPECT_EQ(SalesByHourReportData::empty().buckets().size(), 24);

    // On the day the clocks go forward, instants on both sides of the change.
    const auto spring = SalesByHour::fold({hourRow("2026-03-29T00:30:00Z", 1, 1), hourRow("2026-03-29T01:30:00Z", 2, 1),
                                           hourRow("2026-03-28T23:59:00Z", 4, 1)});
    // Berlin clocks jump from 02:00 to 03:00 at 01:00 UTC, so 00:30 UTC is 01:30 local but 01:30
    // UTC is 03:30. 23:59 UTC the day before is already 00:59. A single offset for the whole day
    // would misplace a row.
    EXPECT_EQ(spring.buckets()[1].invoiceCount, 1);
    EXPECT_EQ(spring.buckets()[3].invoiceCount, 2);
    EXPECT_EQ(spring.buckets()[0].invoiceCount, 4);
    EXPECT_EQ(SalesByHourReportData::empty().buckets()[23].hour, 23);
}

TEST(SalesByHour, RangeLabels)
{
    // AM or PM is written once when both ends share it, and at both ends when the range reaches
    // noon or midnight, as for 11 and 23. Hours 0 and 12 both show as 12.
    struct Case {
        int hour;
        const char *label;
    } cases[] = {{9, "9:00 - 10:00 AM"},  {11, "11:00 AM - 12:00 PM"}, {23, "11:00 PM - 12:00 AM"},
                 {0, "12:00 - 1:00 AM"}, {12, "12:00 - 1:00 PM"},     {13, "1:00 - 2:00 PM"}};
    for (const Case &c : cases)
        EXPECT_EQ(SalesByHour::rangeLabel(c.hour, "AM", "PM"), c.label) << c.hour;
}

TEST(SalesByHour, Peaks)
{
    // auto takes a copy, which is needed to edit the buckets and because the report data is a
    // temporary. With nothing filled in there is no peak, rather than hour 0.
    auto buckets = SalesByHourReportData::empty().buckets();
    EXPECT_FALSE(SalesByHour::peakByNetSales(buckets).has_value());
    EXPECT_FALSE(SalesByHour::peakByInvoices(buckets).has_value());

    buckets[3].returnCount = 4; // only returns: never the peak by invoices
    buckets[3].returnValue = 10;
    buckets[8].invoiceCount = 2;
    buckets[8].salesValue = 100.000;
    buckets[10].invoiceCount = 2;
    buckets[10].salesValue = 100.004;
    // Net sales only 0.004 apart count as a tie, and on a tie the earlier hour wins. The equal
    // invoice counts are settled the same way.
    EXPECT_EQ(SalesByHour::peakByNetSales(buckets)->hour, 8);
    EXPECT_EQ(SalesByHour::peakByInvoices(buckets)->hour, 8);
    // A gap of 0.010 is large enough to count, and 3 invoices beat 2, so both peaks move to hour
    // 10.
    buckets[10].salesValue = 100.010;
    buckets[10].invoiceCount = 3;
    EXPECT_EQ(SalesByHour::peakByNetSales(buckets)->hour, 10);
    EXPECT_EQ(SalesByHour::peakByInvoices(buckets)->hour, 10);
    // Returns reduce net sales.
    buckets[10].returnValue = 50;
    // Hour 10 is down to 100.01 - 50 = 50.01, below the 100 of hour 8.
    EXPECT_EQ(SalesByHour::peakByNetSales(buckets)->hour, 8);
}

} // namespace
