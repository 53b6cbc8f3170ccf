// The supplier purchase report's data: its records, the chart ranges and series, the supplier rows
// and the all-time summary.

#include "reports_fixture.h"

#include "core/utils/clock.h"
#include "services/reports/supplier_purchase_report_service.h"
#include "services/reports_service.h"

namespace {

using Service = _SupplierPurchaseReportService;

// Writes suppliers and ledger rows into the test database and pins the clock, after which the
// tests read the figures back through ReportsService or call the service's range and label helpers
// directly. Rows belong to kOrg unless a test names another pharmacy, and "today" matters only to
// the chart, whose ranges are counted from it.
class SupplierPurchaseTest : public ReportsTest {
protected:
    // The name goes only into the users row, so a report that shows it has to follow user_id from
    // suppliers to users. Passing another org makes a supplier that this pharmacy's reports must
    // leave out.
    static void supplier(const QString &id, const QString &name, const QString &org = kOrg)
    {
        insert("users", {{"id", "u-" + id}, {"name", name}});
        insert("suppliers", {{"id", id}, {"organization_id", org}, {"user_id", "u-" + id}});
    }
    // A supplier ledger row; amounts are stored as text.
    static void entry(const QString &id, const QString &supplierId, const QString &type, const QString &amount,
                      const QString &discount, const QString &at, const QVariantMap &extra = {})
    {
        // No pharmacy is named here. A test that needs a deleted row or another pharmacy's row
        // passes deleted_at or organization_id in extra.
        insertRow("supplier_transactions", {{"id", id}, {"supplier_id", supplierId}, {"transaction_type", type},
                                            {"amount", amount}, {"discount", discount}, {"created_at", at}},
                  extra);
    }
    static void setToday(const QDate &day)
    {
        // The day is captured by value because the clock keeps the function after this call
        // returns. The time is mid-afternoon, so a chart range that starts at midnight has to drop
        // the time of day.
        Clock::setNowForTesting([day] { return QDateTime(day, QTime(15, 30)); });
    }
};

} // namespace

TEST_F(SupplierPurchaseTest, RecordsReadNumbersNamesAndEnumTexts)
{
    // One row mixes the forms a query can return: numbers as text, a null, a native integer and a
    // name made of spaces. The text "150.5" must read as 150.5 and the null as 0.
    const QVariantMap row{{"supplier_id", "s-9"}, {"supplier_name", "  "}, {"number_of_invoices", "12"},
                          {"total_value", "150.5"}, {"discounts", QVariant()}, {"net_amount", 20}};
    const SupplierPurchaseListItemModel item = SupplierPurchaseListItemModel::fromMap(row);
    EXPECT_EQ(item.numberOfInvoices, 12.0);
    EXPECT_EQ(item.totalValue, 150.5);
    EXPECT_EQ(item.discounts, 0.0);
    EXPECT_EQ(item.netAmount, 20.0);
    EXPECT_EQ(SupplierPurchaseSummaryModel::fromMap({{"number_of_invoices", "12"}, {"total_purchase_value", "7"}}).numberOfInvoices, 12);
    // A map without any keys must equal the zero summary, so missing fields read as 0 and not as
    // an error.
    EXPECT_EQ(SupplierPurchaseSummaryModel::fromMap({}), SupplierPurchaseSummaryModel::zero);

    // A blank name shows the id and the avatar falls back to "S" only without any text.
    const SupplierPurchaseSearchModel blank = SupplierPurchaseSearchModel::fromListItem(item);
    EXPECT_EQ(blank.displayName(), "s-9");
    // This "S" is the first letter of the shown id "s-9", upper-cased. The one below is the real
    // fallback, since there the id is empty and the name is a single space.
    EXPECT_EQ(blank.avatarLetter(), "S");
    EXPECT_EQ((SupplierPurchaseSearchModel{"", " "}).avatarLetter(), "S");
    EXPECT_EQ((SupplierPurchaseSearchModel{"x", " nour "}).displayName(), "nour");
    EXPECT_EQ((SupplierPurchaseSearchModel{"x", " nour "}).avatarLetter(), "N");
    // A missing name becomes an empty text and the id is kept, so the record can still be shown by
    // its id.
    EXPECT_EQ(SupplierPurchaseSearchModel::fromMap({{"supplier_id", "s-1"}}), (SupplierPurchaseSearchModel{"s-1", ""}));

    EXPECT_EQ(toText(SupplierPurchaseChartPeriod::weekly), "SupplierPurchaseChartPeriod.weekly");
    EXPECT_EQ(toText(SupplierPurchaseFilterMode::supplier), "SupplierPurchaseFilterMode.supplier");
    EXPECT_EQ(toText(_SupplierPurchaseBucketType::monthly), "_SupplierPurchaseBucketType.monthly");
}

TEST_F(SupplierPurchaseTest, ChartRangesStartOnSaturdayAndCoverTheWholePeriod)
{
    // The end is the day after the last bucket: a week from 16 March has buckets 16 to 22 and ends
    // on the 23rd. An order at midnight on the end day therefore belongs to the next period.
    struct Case {
        SupplierPurchaseChartPeriod period;
        QDate today;
        QDate start;
        QDate end;
        int buckets;
    };
    // The two February rows differ only in the leap year, 29 buckets against 28, and the December
    // row checks that the end rolls over into the next year.
    const Case cases[] = {
        {SupplierPurchaseChartPeriod::daily, QDate(2024, 3, 13), QDate(2024, 3, 13), QDate(2024, 3, 14), 1},
        // 16 March 2024 is a Saturday: the week starts today; a Friday goes six days back.
        {SupplierPurchaseChartPeriod::weekly, QDate(2024, 3, 16), QDate(2024, 3, 16), QDate(2024, 3, 23), 7},
        {SupplierPurchaseChartPeriod::weekly, QDate(2024, 3, 22), QDate(2024, 3, 16), QDate(2024, 3, 23), 7},
        {SupplierPurchaseChartPeriod::weekly, QDate(2024, 3, 17), QDate(2024, 3, 16), QDate(2024, 3, 23), 7},
        {SupplierPurchaseChartPeriod::monthly, QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 3, 1), 29},
        {SupplierPurchaseChartPeriod::monthly, QDate(2023, 2, 10), QDate(2023, 2, 1), QDate(2023, 3, 1), 28},
        {SupplierPurchaseChartPeriod::monthly, QDate(2024, 12, 31), QDate(2024, 12, 1), QDate(2025, 1, 1), 31},
        {SupplierPurchaseChartPeriod::yearly, QDate(2024, 7, 4), QDate(2024, 1, 1), QDate(2025, 1, 1), 12},
    };
    for (const Case &c : cases) {
        const _SupplierPurchaseChartRange range = Service::_resolveSupplierPurchaseChartRange(c.period, c.today);
        // All cases share the same checks, so the trace names the period and the day of the one
        // that failed.
        SCOPED_TRACE(toText(c.period).toStdString() + " " + c.today.toString(Qt::ISODate).toStdString());
        // startOfDay gives the first valid moment of the day, which is not 00:00 in time zones
        // where a clock change skips midnight.
        EXPECT_EQ(range.start, c.start.startOfDay());
        EXPECT_EQ(range.end, c.end.startOfDay());
        // Stops here on a wrong count, because first() below needs a list that is not empty.
        ASSERT_EQ(range.bucketDates.size(), c.buckets);
        EXPECT_EQ(range.bucketDates.first(), c.start);
        EXPECT_EQ(range.bucketType, c.period == SupplierPurchaseChartPeriod::yearly ? _SupplierPurchaseBucketType::monthly
                                                                                    : _SupplierPurchaseBucketType::daily);
    }
}

TEST_F(SupplierPurchaseTest, LabelsAreEnglishWhateverTheLanguage)
{
    // Arabic is set before any label is made, so a label that followed the app language would not
    // match the English texts below.
    const LanguageScope arabic(AppLanguage::Arabic);
    const QDate day(2024, 3, 16);
    EXPECT_EQ(Service::_formatSupplierPurchaseChartLabel(day, SupplierPurchaseChartPeriod::daily), "16,Mar");
    EXPECT_EQ(Service::_formatSupplierPurchaseChartLabel(day, SupplierPurchaseChartPeriod::weekly), "Sat");
    EXPECT_EQ(Service::_formatSupplierPurchaseChartLabel(day, SupplierPurchaseChartPeriod::monthly), "16, Mar\n2024");
    EXPECT_EQ(Service::_formatSupplierPurchaseChartLabel(day, SupplierPurchaseChartPeriod::yearly), "Mar, 2024");
    // The monthly key drops the day, so 9 March and 16 March add up in one bucket "2024-03", while
    // the daily key keeps them apart.
    EXPECT_EQ(Service::_bucketKey(day, _SupplierPurchaseBucketType::monthly), "2024-03");
    EXPECT_EQ(Service::_bucketKey(day, _SupplierPurchaseBucketType::daily), "2024-03-16");
}

TEST_F(SupplierPurchaseTest, ChartSetsEveryLiveOrderAgainstExpensesAndSupplierPurchases)
{
    setToday(QDate(2024, 3, 13)); // a Wednesday: the week runs from Saturday 9 March
    order("sale", "purchase", 100, "2024-03-09T10:00:00.000");
    order("ret", "return", 30, "2024-03-09T11:00:00.000");                       // a return adds to the sales
    // A cancelled order still counts: its 5 is the whole of Sunday's sales below. The deleted
    // order and the other pharmacy's order on the same day carry 999, so letting either in would
    // show at once.
    order("cancelled", "purchase", 5, "2024-03-10T11:00:00.000", {{"status", "cancelled"}});
    order("gone", "purchase", 999, "2024-03-10T11:00:00.000", {{"deleted_at", "2024-03-11T00:00:00.000"}});
    order("other", "purchase", 999, "2024-03-10T11:00:00.000", {{"organization_id", "org-2"}});
    // Midnight on Saturday 16 March is the first moment after the week. The order stays out of the
    // weekly chart but counts in the yearly one.
    order("next-week", "purchase", 999, "2024-03-16T00:00:00.000");
    insert("expenses", {{"id", "x1"}, {"organization_id", kOrg}, {"total", 40}, {"created_at", "2024-03-09T12:00:00.000"}});
    entry("p1", "s1", "credit", "50", "0", "2024-03-09T13:00:00.000");
    entry("p2", "s1", "debit", "70", "0", "2024-03-09T13:00:00.000");               // a payment is no purchase
    entry("p3", " ", "credit", "80", "0", "2024-03-09T13:00:00.000");               // no supplier
    entry("p4", "s1", "CREDIT", "8", "0", "2024-03-09T13:00:00.000");               // types compared lower-cased

    const QList<SupplierPurchaseChartPointModel> week =
        awaitTask(ReportsService::getSupplierPurchaseChartPoints(SupplierPurchaseChartPeriod::weekly));
    ASSERT_EQ(week.size(), 7);
    // Sales are 100 + 30 = 130, expenses 40 and purchases 50 + 8 = 58, which leaves a net of 130 -
    // 40 - 58 = 32.
    EXPECT_EQ(week.at(0), (SupplierPurchaseChartPointModel{"Sat", 130, 40, 58, 32}));
    EXPECT_EQ(week.at(1), (SupplierPurchaseChartPointModel{"Sun", 5, 0, 0, 5}));
    // A day without any rows still gets its point, with zeros, so the chart keeps seven places.
    EXPECT_EQ(week.at(2), (SupplierPurchaseChartPointModel{"Mon", 0, 0, 0, 0}));

    const QList<SupplierPurchaseChartPointModel> year =
        awaitTask(ReportsService::getSupplierPurchaseChartPoints(SupplierPurchaseChartPeriod::yearly));
    ASSERT_EQ(year.size(), 12);
    EXPECT_EQ(year.at(2).label, "Mar, 2024");
    // March adds up 130 from Saturday, 5 from Sunday and the 999 of 16 March: 1134.
    EXPECT_MONEY(year.at(2).sales, 1134);
    EXPECT_MONEY(year.at(0).net, 0);
}

TEST_F(SupplierPurchaseTest, RowsBoundPurchasesButSubtractEveryPayment)
{
    // The suppliers are written out of alphabetical order, so the order of the rows below can only
    // come from sorting by name.
    supplier("s1", "Beta Pharma");
    supplier("s2", "Alpha Drugs");
    supplier("s3", "Gamma Supplies");
    supplier("s4", "Elsewhere", "org-2");
    entry("a1", "s1", "credit", "100", "5", "2024-03-01T09:00:00.000");
    entry("a2", "s1", "credit", "200", "10", "2024-04-10T09:00:00.000");
    entry("a3", "s1", "debit", "50", "2", "2024-05-20T09:00:00.000");                // after the range, still counted
    entry("a4", "s1", "CREDIT", "1000", "0", "2024-03-02T09:00:00.000");             // the rows match "credit" exactly
    entry("a5", "s1", "credit", "1000", "0", "2024-03-02T09:00:00.000", {{"deleted_at", "2024-03-03T00:00:00.000"}});
    // The payment alone gives this supplier a row, with no invoices and a net of -30.
    entry("b1", "s2", "debit", "30", "0", "2023-01-01T09:00:00.000");                // a supplier without purchases
    entry("c1", "s3", "credit", "40", "0", "2024-03-31T23:59:59.000");

    const QList<SupplierPurchaseListItemModel> all = awaitTask(ReportsService::getSupplierPurchaseRows());
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(0), (SupplierPurchaseListItemModel{"s2", "Alpha Drugs", 0, 0, 0, -30}));
    // Two purchases give 300 with discounts of 15. The net is 300 + 15 less the payment and its
    // discount, 50 + 2, so 315 - 52 = 263.
    EXPECT_EQ(all.at(1), (SupplierPurchaseListItemModel{"s1", "Beta Pharma", 2, 300, 15, 263}));
    EXPECT_EQ(all.at(2).supplierName, "Gamma Supplies");

    // Both bounds included, compared as the ISO texts of the date-times.
    const QList<SupplierPurchaseListItemModel> march = awaitTask(ReportsService::getSupplierPurchaseRows(
        QDateTime(QDate(2024, 3, 1), QTime(9, 0)), std::nullopt, QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59))));
    // The entries at exactly 09:00 on the 1st and 23:59:59 on the 31st sit on the bounds and stay
    // in. Only the April purchase drops out, and the supplier with nothing but a payment keeps its
    // row.
    ASSERT_EQ(march.size(), 3);
    // The payment of 20 May is subtracted although it lies after the range: 100 + 5 - 52 = 53.
    EXPECT_EQ(march.at(1), (SupplierPurchaseListItemModel{"s1", "Beta Pharma", 1, 100, 5, 53}));
    EXPECT_EQ(march.at(2).totalValue, 40.0);

    const QList<SupplierPurchaseListItemModel> one =
        awaitTask(ReportsService::getSupplierPurchaseRows(std::nullopt, QString(" s3 "), std::nullopt));
    // The id is passed as " s3 ", so it must be trimmed before it is compared.
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first(), (SupplierPurchaseListItemModel{"s3", "Gamma Supplies", 1, 40, 0, 40}));
    // A blank supplier id does not filter.
    EXPECT_EQ(awaitTask(ReportsService::getSupplierPurchaseRows(std::nullopt, QString("  "), std::nullopt)).size(), 3);

    const QList<SupplierPurchaseSearchModel> options = awaitTask(ReportsService::getSupplierPurchaseSearchOptions());
    // The options come in the same name order as the rows, again without the other pharmacy's
    // supplier.
    EXPECT_EQ(options, (QList<SupplierPurchaseSearchModel>{{"s2", "Alpha Drugs"}, {"s1", "Beta Pharma"}, {"s3", "Gamma Supplies"}}));
}

TEST_F(SupplierPurchaseTest, SummaryCountsEveryDateAndCapitalisedTypes)
{
    // An empty ledger gives the zero summary. This test writes no supplier records at all, so the
    // figures below come from the ledger rows alone.
    EXPECT_EQ(awaitTask(ReportsService::getSupplierPurchaseSummary()), SupplierPurchaseSummaryModel::zero);
    entry("a1", "s1", "credit", "100", "5", "2020-03-01T09:00:00.000");
    entry("a2", "s2", "CREDIT", "50", "1", "2024-03-01T09:00:00.000");
    entry("a3", "s1", "Debit", "70", "3", "2024-03-01T09:00:00.000");
    entry("a4", "s1", "credit", "70", "3", "2024-03-01T09:00:00.000", {{"organization_id", "org-2"}});
    // The purchases of 2020 and 2024 both count, whatever the case of their type: 2 invoices, 100
    // + 50 = 150 and discounts of 5 + 1 = 6. The other pharmacy's 70 is left out.
    EXPECT_EQ(awaitTask(ReportsService::getSupplierPurchaseSummary()), (SupplierPurchaseSummaryModel{2, 150, 6, 3}));
}

TEST_F(SupplierPurchaseTest, WithoutAPharmacyEveryAnswerIsEmptyAndNoQueryRuns)
{
    // The database goes first and the pharmacy second, so each call below must notice the missing
    // pharmacy before it starts a query; one that asked the database first would fail instead of
    // answering empty.
    awaitTask(PowerSyncManager::resetForTests()); // a query would now fail
    SessionContext::clear();
    EXPECT_TRUE(awaitTask(ReportsService::getSupplierPurchaseChartPoints(SupplierPurchaseChartPeriod::monthly)).isEmpty());
    EXPECT_TRUE(awaitTask(ReportsService::getSupplierPurchaseRows()).isEmpty());
    EXPECT_TRUE(awaitTask(ReportsService::getSupplierPurchaseSearchOptions()).isEmpty());
    EXPECT_EQ(awaitTask(ReportsService::getSupplierPurchaseSummary()), SupplierPurchaseSummaryModel::zero);
}
