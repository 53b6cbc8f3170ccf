// The demo manager walks the supplier reports: Reports → "Suppliers Reports" lists the demo
// suppliers with their chart and balances and exports "supplier_report"; the first supplier's card
// opens its page, whose goods-movement tab shows the demo deliveries and the payments strip.
#include "core/routers/app_navigator.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "start_fixture.h"
#include "views/reports/screens/categories/report_dashboard_screen.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/screens/supplier_reports/general_supplier_report_screen.h"
#include "views/reports/screens/supplier_reports/supplier_page_screen.h"
#include "views/reports/screens/supplier_reports/supplier_sell_through_tab.h"
#include "views/reports/widgets/custom_report_card.h"

#include <syncdb/sync_client.h>

#include "crypto.h"

#include <QTabWidget>
#include <QTest>

namespace {
// Routes exports into a hook that outlives a single test, so the fixture has to empty it again
// whatever the test did.
class SupplierReportsDemo : public StartFlowTest {
protected:
    void TearDown() override
    {
        // The stub installed by the test captures a local list by reference. Clearing the hook
        // here keeps a later export from writing into a list that no longer exists.
        SalesPeriodReportParts::exporterForTests() = nullptr;
        StartFlowTest::TearDown();
    }
};
} // namespace

TEST_F(SupplierReportsDemo, TheManagerSeesSuppliersExportsAndOpensASupplierPage)
{
    activeLanguageObs().set(AppLanguage::English);
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    // A fatal assertion inside the sign-in helper returns from the helper only, so the test has to
    // stop itself before it walks an app that never synced.
    if (HasFatalFailure())
        return;
    QList<std::pair<QString, QString>> exports;
    // Stands in for the file writer: it notes the kind and base name and reports success only when
    // there were rows to export.
    SalesPeriodReportParts::exporterForTests() = [&exports](QString kind, QString base, QStringList, QList<QStringList> rows,
                                                            QString) -> QCoro::Task<ExportResult> {
        exports.append({kind, base});
        const bool any = !rows.isEmpty();
        co_return ExportResult{any, false, std::nullopt};
    };

    // The jump is not awaited; the waits below watch for its effect instead. The lambda captures
    // nothing, so its coroutine does not depend on the closure object, which dies at the end of
    // this statement.
    startDetached([]() -> QCoro::Task<void> { co_await NavigationRoutes::jumpByRouteName(QStringLiteral("/reports_dashboard_screen")); }(),
                  &window);
    // The next wait calls findChild on this screen, so the screen has to exist before its tile is
    // looked for.
    ASSERT_EVENTUALLY(window.findChild<ReportDashboardScreen *>() != nullptr);
    ASSERT_EVENTUALLY(window.findChild<ReportDashboardScreen *>()->findChild<CustomReportCard *>("reportTile_/general_supplier_report_screen"));
    click(window.findChild<ReportDashboardScreen *>()->findChild<CustomReportCard *>("reportTile_/general_supplier_report_screen"));
    ASSERT_EVENTUALLY(find<GeneralSupplierReportScreen>("GeneralSupplierReportScreen") != nullptr);
    auto *report = find<GeneralSupplierReportScreen>("GeneralSupplierReportScreen");
    // "First" means the supplier with this derived id, not the one at the top of the list.
    const QString first = QString::fromStdString(standin::stableUuid("supplier:0"));
    // Reads the observable afresh on each call, so the wait below sees rows that arrive between
    // two polls.
    const auto firstSupplier = [&]() -> std::optional<SupplierListItemModel> {
        for (const SupplierListItemModel &s : report->controller()->suppliers.get())
            if (s.supplierId == first)
                return s;
        return std::nullopt;
    };
    // An idle controller is not enough: the seeded supplier has to be in its list too, or the
    // checks below could run on an empty report.
    ASSERT_EVENTUALLY_WITHIN(!report->controller()->isLoading.get() && firstSupplier().has_value(), 30'000);
    EXPECT_TRUE(report->controller()->error.get().isEmpty());
    EXPECT_GE(report->controller()->suppliers.get().size(), 3);
    EXPECT_GT(report->controller()->summaryA.get().totalPurchaseValue, 0);
    ASSERT_EVENTUALLY(find<QWidget>("supplierChart") != nullptr && report->cardGrid() != nullptr);
    // Balances: the demo's suppliers owe and are owed.
    bool owed = false;
    // The threshold is half a hundredth, so a rounding residue such as 0.004 does not count as a
    // balance.
    for (const SupplierListItemModel &s : report->controller()->suppliers.get())
        owed = owed || s.balance > 0.005;
    EXPECT_TRUE(owed);

    QCoro::waitFor(report->_handleExport("pdf"));
    ASSERT_EQ(exports.size(), 1);
    EXPECT_EQ(exports.last(), (std::pair<QString, QString>{"pdf", "supplier_report"}));

    // The first supplier's card opens its page; the goods movement shows its deliveries and the strip.
    ASSERT_EVENTUALLY(report->cardGrid() != nullptr && report->cardGrid()->count() > 0);
    SupplierCardGrid *grid = report->cardGrid();
    // The position is searched for in the grid itself, because its order need not be that of the
    // controller's list. If the supplier has no card, -1 remains and the assertion stops the test
    // before cardRect is asked for it.
    int index = -1;
    for (int i = 0; i < grid->count(); ++i)
        if (grid->supplierAt(i).supplierId == first)
            index = i;
    ASSERT_GE(index, 0);
    // The click goes to the grid widget at a point inside the card's rectangle, so that rectangle
    // must be in the grid's own coordinates.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cardRect(index).center());
    // The cast gives null for a page of another type, so this waits until the supplier page is
    // really on top.
    ASSERT_EVENTUALLY(qobject_cast<SupplierPageScreen *>(AppNavigator::topPage()) != nullptr);
    auto *page = qobject_cast<SupplierPageScreen *>(AppNavigator::topPage());
    EXPECT_EQ(page->supplierId(), first);
    page->tabs()->setCurrentIndex(1);
    auto *tab = page->findChild<SupplierSellThroughTab *>();
    ASSERT_TRUE(tab);
    ASSERT_EVENTUALLY_WITHIN(!tab->controller()->isLoading.get() && !tab->controller()->rows.get().isEmpty(), 30'000);
    EXPECT_TRUE(tab->controller()->error.get().isEmpty());
    EXPECT_GT(tab->controller()->settlement.get().windowPurchases, 0);
    ASSERT_EVENTUALLY(page->findChild<QWidget *>("SupplierPaymentsStrip") != nullptr);
}
