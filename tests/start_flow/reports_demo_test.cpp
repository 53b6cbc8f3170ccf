// The demo manager's report data after the first download: the hub figures are the seeded counts and
// the cash box's money; the sales figures and bank slices are those of plain SQL over the synced file;
// the seeded discounts and annotated returns show, the cancelled sale and the reversal child nowhere.
#include "controllers/reports/reports_controller.h"
#include "controllers/reports/sales_movement_report_controller.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "views/reports/screens/categories/report_dashboard_screen.h"
#include "views/reports/screens/sales_reports/sales_reports_dashboard.h"
#include "views/reports/widgets/custom_report_card.h"
#include "services/money/cashbox_service.h"
#include "services/reports_service.h"
#include "start_fixture.h"

#include <syncdb/sync_client.h>

#include "crypto.h"

#include <QLabel>
#include <QSet>

#include <cmath>

namespace {
// Signs in through the start flow and reads what the hub shows on screen. Both helpers look the
// screen up at each call and give an empty result while it is absent, so they can be polled until
// it appears.
class ReportsDemo : public StartFlowTest {
protected:
    // The report family tiles of the dashboard shown, in their order.
    QStringList tiles() const
    {
        QStringList titles;
        if (auto *screen = window.findChild<ReportDashboardScreen *>())
            for (CustomReportCard *card : screen->findChildren<CustomReportCard *>())
                titles << card->report().title;
        return titles;
    }
    QString counter(int n) const
    {
        auto *screen = window.findChild<ReportDashboardScreen *>();
        QWidget *card = screen ? screen->findChild<QWidget *>(QStringLiteral("reportCounter_%1").arg(n)) : nullptr;
        // With no card the text is empty and toInt() gives 0, so a "greater than 0" wait simply
        // goes on.
        return card ? card->findChild<QLabel *>("kpiValue")->text() : QString();
    }
};

// Runs one query and gives the first column of its first row, or an invalid QVariant when there
// are no rows, which reads as 0 or as empty text. The lambda captures nothing and takes its values
// as parameters, so they live in the coroutine frame; the pointer to rows stays valid because
// waitFor blocks until the query is done.
QVariant first(const QString &sql, const QVariantList &params)
{
    std::optional<syncdb::Rows> rows;
    QCoro::waitFor([](std::optional<syncdb::Rows> *out, QString sql, QVariantList params) -> QCoro::Task<void> {
        *out = co_await PowerSyncManager::db().getAll(sql, params);
    }(&rows, sql, params));
    return rows->isEmpty() ? QVariant() : rows->first().first();
}

// Blocks until the task ends and hands back its result. The task is moved into the coroutine's own
// parameter, which keeps it alive across suspension.
template <typename T>
T waited(QCoro::Task<T> task)
{
    std::optional<T> out;
    QCoro::waitFor([](std::optional<T> *out, QCoro::Task<T> task) -> QCoro::Task<void> { out->emplace(co_await std::move(task)); }(
        &out, std::move(task)));
    return std::move(*out);
}

// The live, real sales or returns of the pharmacy.
const QString kReal = QStringLiteral(" FROM orders o WHERE o.organization_id = ? AND o.deleted_at IS NULL AND o.type = ? "
                                     "AND LOWER(COALESCE(o.status, '')) != 'cancelled' "
                                     "AND (o.parent_id IS NULL OR o.parent_id NOT IN (SELECT id FROM orders))");
} // namespace

TEST_F(ReportsDemo, HubAndSalesFiguresOfTheDemoPharmacy)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    // A fatal assertion inside the helper returns only from the helper, so the test has to stop
    // here itself.
    if (HasFatalFailure())
        return;
    const QString org = registry->get<AuthService>().getCurrentRole()->organization->id.value_or(QString());
    // A table name cannot be a bound parameter, so it is put into the text, while the organization
    // id is bound.
    const auto count = [&](const char *table) {
        return first(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE organization_id = ? AND deleted_at IS NULL").arg(table), {org})
            .toInt();
    };

    ASSERT_TRUE(registry->isControllerRegistered<ReportsController>());
    ReportsController &hub = registry->controller<ReportsController>();
    // Both conditions are needed: isLoading may also be false before the first load has begun.
    ASSERT_EVENTUALLY_WITHIN(hub.loadedOnce() && !hub.isLoading.get(), 10'000);
    EXPECT_TRUE(hub.errorMessage.get().isEmpty()) << hub.errorMessage.get().toStdString();
    EXPECT_EQ(hub.employeesCount.get(), count("employees"));
    EXPECT_EQ(hub.customersCount.get(), count("customers"));
    EXPECT_EQ(hub.suppliersCount.get(), count("suppliers"));
    EXPECT_EQ(hub.productsCount.get(), count("organization_products"));
    // Without this, the equal counts above could all be 0 on both sides.
    EXPECT_GT(hub.employeesCount.get(), 0);
    CashboxService cashbox;
    const double cash = waited(cashbox.expectedCash(org)) + waited(cashbox.expectedBank(org));
    // Money is summed in doubles, so figures are compared to within half a hundredth, not for
    // equality.
    EXPECT_LT(std::fabs(hub.cashBox.get() - cash), 0.005);

    const SalesMovementReportDataModel all = waited(ReportsService::getSalesMovementReport({}, {}, {}, false));
    // kReal starts at FROM, so each query supplies its own SELECT and binds the organization, then
    // the type. It leaves out orders whose parent is also in the table, but keeps one whose parent
    // id matches no row. There is no date bound, so the sums agree only if the report's empty
    // arguments leave it unbounded too.
    const double sales = first("SELECT COALESCE(SUM(o.total), 0)" + kReal, {org, "purchase"}).toDouble();
    const double returns = first("SELECT COALESCE(SUM(o.total), 0)" + kReal, {org, "return"}).toDouble();
    EXPECT_LT(std::fabs(all.summary.totalSalesValue - sales), 0.005);
    EXPECT_LT(std::fabs(all.summary.returnsValue - returns), 0.005);
    EXPECT_EQ(all.summary.invoicesCount, first("SELECT COUNT(*)" + kReal, {org, "purchase"}).toInt());
    // The bank money of the paid legs and legacy bank orders, split among the wallets.
    double sliced = 0;
    QSet<QString> keys;
    for (const SalesBankSliceModel &slice : all.bankSlices) {
        // The slices must add up to the bank total, so money lost between wallets or counted twice
        // shows as a difference.
        sliced += slice.amount;
        keys.insert(slice.key);
    }
    EXPECT_LT(std::fabs(sliced - all.paymentTotals.bankTotal), 0.005);
    EXPECT_TRUE(keys.contains(QString::fromStdString(standin::stableUuid("organization_bank:demo:palestine:main"))));
    EXPECT_TRUE(keys.contains(QString::fromStdString(standin::stableUuid("organization_bank:demo:palestine:salaries"))));
    // Bank money that belongs to no wallet still has a slice of its own, otherwise the sum above
    // could not reach the total.
    EXPECT_TRUE(keys.contains(SalesBankSliceModel::kUnattributedKey));

    // Neither the cancelled sale nor the reversal child is a row.
    QSet<QString> ids;
    for (const SalesMovementRowModel &row : all.rows)
        ids.insert(row.invoiceNumber);
    const QString cancelled = first("SELECT id FROM orders WHERE organization_id = ? AND LOWER(status) = 'cancelled'", {org}).toString();
    // The join finds an order whose parent exists in the same table, the very rows that kReal
    // excludes.
    const QString child = first("SELECT o.id FROM orders o JOIN orders p ON p.id = o.parent_id WHERE o.organization_id = ?", {org}).toString();
    // An empty id would be missing from the rows anyway and make the two absence checks pass
    // without proving anything.
    ASSERT_FALSE(cancelled.isEmpty());
    ASSERT_FALSE(child.isEmpty());
    EXPECT_FALSE(ids.contains(cancelled));
    EXPECT_FALSE(ids.contains(child));

    const SalesDiscountReportDataModel discounts = waited(ReportsService::getSalesDiscountReport({}, {}, {}));
    EXPECT_GE(discounts.rows.size(), 20);
    QSet<QString> givers;
    for (const SalesDiscountRowModel &row : discounts.rows) {
        // The bounds leave a tenth of a point on either side of 5 and 15 percent, for rates worked
        // out from rounded amounts.
        EXPECT_GE(row.discountPercentage, 4.9);
        EXPECT_LE(row.discountPercentage, 15.1);
        givers.insert(row.employeeName);
    }
    // The set keeps each name once, so the twenty or more rows must come from exactly three
    // employees.
    EXPECT_EQ(givers.size(), 3);
    const SalesReturnReportDataModel returned = waited(ReportsService::getSalesReturnReport({}, {}, {}));
    int annotated = 0;
    // Counts only returns that carry a reason; others may be present without changing the result.
    for (const SalesReturnRowModel &row : returned.rows)
        annotated += row.returnReason.isEmpty() ? 0 : 1;
    EXPECT_EQ(annotated, 5);

    // The manager may see the sales reports.
    EXPECT_TRUE(SalesReportControllerBase::hasSalesReportPermission());
}

TEST_F(ReportsDemo, TheManagerOpensReportsFromTheDrawerAndSalesListsTheSalesReports)
{
    activeLanguageObs().set(AppLanguage::English);
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    // The hub reads its counts when it opens: the demo pharmacy's rows are in before it does.
    ASSERT_EVENTUALLY_WITHIN(waited(ReportsService::getSuppliersCount()) > 0 && waited(ReportsService::getCustomersCount()) > 0 &&
                                 waited(ReportsService::getEmployeesCount()) > 0 && waited(ReportsService::getProductsCount()) > 0,
                             30'000);
    ASSERT_EVENTUALLY(find<QWidget>("drawer_item_/reports_dashboard_screen") != nullptr);
    click(find<QWidget>("drawer_item_/reports_dashboard_screen"));
    // The tiles are counted first, as they show that the hub is built; its figures may arrive
    // later and are waited for separately.
    ASSERT_EVENTUALLY(tiles().size() == 8);
    // The demo pharmacy's people, products and suppliers once the load has ended.
    ASSERT_EVENTUALLY(counter(1).toInt() > 10 && counter(2).toInt() > 0 && counter(3).toInt() > 0 && counter(4).toInt() > 0);
    // The fifth counter is an amount and not a count, so it is checked for its decimal point.
    EXPECT_TRUE(counter(5).contains('.')) << counter(5).toStdString();

    click(window.findChild<ReportDashboardScreen *>()->findChild<CustomReportCard *>("reportTile_/sales_report_dashboard_screen"));
    // The dashboard does not exist until the navigation has run, so it is looked up at each poll
    // and asked for visibility only once found.
    ASSERT_EVENTUALLY(window.findChild<SalesReportsDashboard *>() && window.findChild<SalesReportsDashboard *>()->isVisible());
}

TEST_F(ReportsDemo, TheReportsClerkSeesItemAndSalesReportsOnly)
{
    // Set before the hub is built, because the tile titles are compared below as English text.
    activeLanguageObs().set(AppLanguage::English);
    const QString org = signInPublishAndSync("reports@demo.kavelo.test");
    ASSERT_FALSE(org.isEmpty());
    // The jump runs on its own while the wait below polls for its effect. The lambda captures
    // nothing, so the coroutine does not depend on the temporary closure.
    startDetached([]() -> QCoro::Task<void> {
        co_await NavigationRoutes::jumpByRouteName(QStringLiteral("/reports_dashboard_screen"));
    }(), &window);
    // Comparing the whole list checks the order as well and rules out any further tile, where the
    // manager has eight.
    ASSERT_EVENTUALLY(tiles() == (QStringList{"Items Reports", "Sales"}));
}
