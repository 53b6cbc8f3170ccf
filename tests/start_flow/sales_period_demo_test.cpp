// The demo manager opens the sales-by-hour report up to yesterday: the demo sales fill the hours from
// 8:00 to 20:00 and both peaks are named; "Net Sales" redraws the bars without a reload. The top
// selling items report ranks the demo products, its search finds one by barcode keeping its rank, and
// "Name: A to Z" reorders. The reports clerk sees both reports without an export menu.
#include "core/routers/navigation_routes.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/widgets/my_text_field.h"
#include "start_fixture.h"
#include "views/reports/screens/sales_reports/sales_by_hour_report_screen.h"
#include "views/reports/screens/sales_reports/top_selling_items_reports_screen.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"
#include "views/reports/widgets/custom_report_header.h"
#include "views/reports/widgets/report_layout.h"

#include <syncdb/sync_client.h>

#include <QTest>

namespace {
class SalesPeriodDemo : public StartFlowTest {
protected:
    // No export right, and no export menu on the table's header where the screen has one.
    static bool withoutExport(const SalesPeriodReportScreen *screen)
    {
        for (const CustomReportMovementLowerSection *section : screen->findChildren<CustomReportMovementLowerSection *>())
            if (section->header()->exportMenu())
                return false;
        return !screen->canExport();
    }
};

QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route, {});
}
} // namespace

TEST_F(SalesPeriodDemo, HoursOfTheDemoSalesAndTheRankedProducts)
{
    activeLanguageObs().set(AppLanguage::English);
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;

    startDetached(openRoute(QStringLiteral("/salesByHourReport")));
    ASSERT_EVENTUALLY(find<SalesByHourReportScreen>("SalesByHourReportScreen") != nullptr);
    auto *hours = find<SalesByHourReportScreen>("SalesByHourReportScreen");
    ASSERT_EVENTUALLY_WITHIN(!hours->controller()->isLoading.get() && !hours->controller()->report.get().isEmpty(), 30'000);
    // Up to yesterday: today's demo invoices are of the hours before the stand-in started.
    const QDate yesterday = seededOn.addDays(-1);
    startDetached(hours->controller()->applyCustomRange(std::nullopt, yesterday));
    ASSERT_EVENTUALLY(hours->controller()->toDate.get() == std::optional<QDate>(yesterday) && !hours->controller()->isLoading.get() &&
                      !hours->controller()->report.get().isEmpty());
    const SalesByHourReportData data = hours->controller()->report.get();
    QList<int> active;
    for (const SalesByHourBucket &b : data.activeBuckets())
        if (b.invoiceCount > 0)
            active << b.hour;
    ASSERT_FALSE(active.isEmpty());
    EXPECT_GE(active.first(), 8);
    EXPECT_LE(active.last(), 20);
    ASSERT_TRUE(data.peakByInvoices().has_value());
    ASSERT_TRUE(data.peakByNetSales().has_value());
    EXPECT_NE(salesByHourPeakInvoicesText(AppLanguage::English, data), "-");
    EXPECT_NE(salesByHourPeakNetText(AppLanguage::English, data), "-");
    EXPECT_FALSE(withoutExport(hours)) << "the manager may export";
    // The screen draws the report's figures and their switch after the controller has them.
    ASSERT_EVENTUALLY(hours->findChild<QWidget *>(QStringLiteral("metric_net")) != nullptr);
    click(hours->findChild<QWidget *>(QStringLiteral("metric_net")));
    ASSERT_EVENTUALLY(hours->showNetSales() && hours->chart() != nullptr);
    EXPECT_FALSE(hours->controller()->isLoading.get());

    startDetached(openRoute(QStringLiteral("/topSellingItemsReport")));
    ASSERT_EVENTUALLY(find<TopSellingItemsReportsScreen>("TopSellingItemsReportsScreen") != nullptr);
    auto *top = find<TopSellingItemsReportsScreen>("TopSellingItemsReportsScreen");
    ASSERT_EVENTUALLY_WITHIN(!top->controller()->isLoading.get() && top->shownRows().size() > 2, 30'000);
    const QList<RankedTopSellingItem> ranked = top->shownRows();
    for (int i = 0; i < ranked.size(); ++i)
        EXPECT_EQ(ranked.at(i).rank, i + 1);
    // The third product by barcode: found alone, with its rank.
    const RankedTopSellingItem third = ranked.at(2);
    ASSERT_FALSE(third.row.barCode.isEmpty());
    top->searchField()->setFocus();
    QTest::keyClicks(top->searchField(), third.row.barCode);
    ASSERT_EVENTUALLY(!top->shownRows().isEmpty());
    bool found = false;
    for (const RankedTopSellingItem &r : top->shownRows())
        found = found || (r.row.barCode == third.row.barCode && r.rank == 3);
    EXPECT_TRUE(found);
    top->searchField()->clear();
    top->setSort(TopSellingItemsSort::nameAsc);
    ASSERT_EVENTUALLY(top->shownRows().size() == ranked.size());
    QStringList names;
    for (const RankedTopSellingItem &r : top->shownRows())
        names << r.row.productName;
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
}

TEST_F(SalesPeriodDemo, TheReportsClerkSeesBothReportsWithoutAnExportMenu)
{
    activeLanguageObs().set(AppLanguage::English);
    const QString org = signInPublishAndSync("reports@demo.kavelo.test");
    ASSERT_FALSE(org.isEmpty());
    startDetached(openRoute(QStringLiteral("/salesByHourReport")));
    ASSERT_EVENTUALLY(find<SalesByHourReportScreen>("SalesByHourReportScreen") != nullptr);
    auto *hours = find<SalesByHourReportScreen>("SalesByHourReportScreen");
    ASSERT_EVENTUALLY_WITHIN(!hours->controller()->isLoading.get() && !hours->controller()->report.get().isEmpty(), 30'000);
    EXPECT_TRUE(hours->controller()->errorMessage.get().isEmpty());
    EXPECT_TRUE(withoutExport(hours));

    startDetached(openRoute(QStringLiteral("/topSellingItemsReport")));
    ASSERT_EVENTUALLY(find<TopSellingItemsReportsScreen>("TopSellingItemsReportsScreen") != nullptr);
    auto *top = find<TopSellingItemsReportsScreen>("TopSellingItemsReportsScreen");
    ASSERT_EVENTUALLY_WITHIN(!top->controller()->isLoading.get() && !top->shownRows().isEmpty(), 30'000);
    EXPECT_TRUE(withoutExport(top));
}
