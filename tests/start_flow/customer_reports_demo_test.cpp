// The demo manager opens the supplier purchase and customer reports of the demo pharmacy by their
// routes: the supplier menu's purchase tile filtered to one supplier, the customer receivables with
// each ageing bucket seeded, a card opening its statement, and a customer found by part of the name
// whose orders are exported.
#include "core/routers/app_navigator.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "core/widgets/my_text_field.h"
#include "services/sync/power_sync_manager.h"
#include "start_fixture.h"
#include "views/reports/screens/customer_reports/customer_movement_reports_screen.h"
#include "views/reports/screens/customer_reports/customer_reports_dashboard.h"
#include "views/reports/screens/customer_reports/general_customer_report_screen.h"
#include "views/reports/screens/sales_reports/sales_period_report_parts.h"
#include "views/reports/screens/statement/party_statement_screen.h"
#include "views/reports/screens/supplier_reports/supplier_page_screen.h"
#include "views/reports/screens/supplier_reports/supplier_purchase_reports_screen.h"
#include "views/reports/widgets/party_search_results.h"

#include <syncdb/sync_client.h>

#include "crypto.h"

#include <QTest>

namespace {
// Owns no screens or data itself; it exists so that the process-wide export hook set by the test
// is taken out again before the shared fixture shuts down.
class CustomerReportsDemo : public StartFlowTest {
protected:
    void TearDown() override
    {
        // The hook captures a list local to the test body by reference, and that list is gone by
        // the time TearDown runs. Clearing it here also covers a body that an ASSERT ended early.
        SalesPeriodReportParts::exporterForTests() = nullptr;
        StartFlowTest::TearDown();
    }
};

// Takes the route by value so the coroutine's own frame holds the string while it runs detached.
// Callers don't await it; they poll for the page it should bring up.
QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route, {});
}

QString stable(const std::string &key)
{
    return QString::fromStdString(standin::stableUuid(key));
}
} // namespace

TEST_F(CustomerReportsDemo, TheManagerSeesPurchasesReceivablesAndAMovementExport)
{
    // Held by the test body, so it outlasts every wait below and is destroyed before TearDown.
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    // A fatal assertion inside the helper returns only from the helper, so the test has to stop
    // itself.
    if (HasFatalFailure())
        return;
    const QString oldest = stable("customer:ageing:120");
    // True once the local database has at least one transaction of that customer. waitFor blocks
    // until the query is done, which keeps the pointer to the local flag valid.
    const auto synced = [&oldest] {
        bool found = false;
        QCoro::waitFor([](QString id, bool *found) -> QCoro::Task<void> {
            QVariantList params;
            params << id;
            const syncdb::Rows r = co_await PowerSyncManager::execute("SELECT id FROM customer_transactions WHERE customer_id = ?", params);
            *found = !r.isEmpty();
        }(oldest, &found));
        return found;
    };
    ASSERT_EVENTUALLY_WITHIN(synced(), 30'000);
    QList<std::pair<QString, QString>> exports;
    // Takes the exporter's place: it notes the kind and base name, writes no file, and sets the
    // result's first field only when rows were handed over.
    SalesPeriodReportParts::exporterForTests() = [&exports](QString kind, QString base, QStringList, QList<QStringList> rows,
                                                            QString) -> QCoro::Task<ExportResult> {
        exports.append({kind, base});
        const bool any = !rows.isEmpty();
        co_return ExportResult{any, false, std::nullopt};
    };

    // The supplier menu's purchase tile, filtered to one demo supplier.
    startDetached(openRoute("/supplier_report_dashboard"));
    ASSERT_EVENTUALLY(find<SupplierReportDashboard>("SupplierReportDashboard") != nullptr);
    ASSERT_EVENTUALLY(find<QWidget>("department_card") != nullptr);
    click(find<QWidget>("department_card"));
    ASSERT_EVENTUALLY(find<SupplierPurchaseReportsScreen>("SupplierPurchaseReportsScreen") != nullptr);
    auto *purchases = find<SupplierPurchaseReportsScreen>("SupplierPurchaseReportsScreen");
    // The supplier options are read only after loading has ended; the first one is then copied, so
    // the filter works on a value of its own.
    ASSERT_EVENTUALLY(!purchases->controller()->isLoading.get());
    ASSERT_FALSE(purchases->controller()->supplierOptions.get().isEmpty());
    const SupplierPurchaseSearchModel supplier = purchases->controller()->supplierOptions.get().first();
    // Waiting for the filter to finish lets the next lines read the filtered rows at once: a
    // single row, belonging to the chosen supplier.
    EXPECT_TRUE(QCoro::waitFor(purchases->_applyFilter(0, supplier)));
    ASSERT_EQ(purchases->controller()->visibleRows.get().size(), 1);
    EXPECT_EQ(purchases->controller()->visibleRows.get().first().supplierId, supplier.supplierId);

    // The customer receivables: every ageing bucket holds a seeded debtor; a card opens its statement.
    startDetached(openRoute("/customers_dashboard_report_screen"));
    ASSERT_EVENTUALLY(find<CustomerReportsDashboard>("CustomerReportsDashboard") != nullptr);
    startDetached(openRoute("/general_customer_report_screen"));
    ASSERT_EVENTUALLY(find<GeneralCustomerReportScreen>("GeneralCustomerReportScreen") != nullptr);
    auto *customers = find<GeneralCustomerReportScreen>("GeneralCustomerReportScreen");
    // Both conditions matter, since a load that ended with no customers would satisfy the first
    // alone.
    ASSERT_EVENTUALLY(!customers->controller()->isLoading.get() && !customers->controller()->customers.get().isEmpty());
    EXPECT_TRUE(customers->controller()->error.get().isEmpty());
    const CustomerAgingBuckets aging = customers->controller()->aging();
    EXPECT_GT(aging.upTo30Days, 0);
    EXPECT_GT(aging.days31To60, 0);
    EXPECT_GT(aging.days61To90, 0);
    EXPECT_GT(aging.over90Days, 0);
    // Taken before either toggle, as the baseline for the comparison after both are on.
    const double receivable = customers->controller()->totalReceivable();
    EXPECT_GT(receivable, 0);
    const int all = int(customers->controller()->filteredCustomers().size());
    customers->controller()->toggleOnlyDebtors();
    // Strictly fewer, so the unfiltered list must hold at least one customer who owes nothing.
    EXPECT_LT(customers->controller()->filteredCustomers().size(), all);
    customers->controller()->toggleHideGuest();
    EXPECT_DOUBLE_EQ(customers->controller()->totalReceivable(), receivable); // the guest's balance is left out
    ASSERT_EVENTUALLY(find<QWidget>("customerCard") != nullptr);
    click(find<QWidget>("customerCard"));
    // The cast gives null for a page of another type, so this passes only when the statement is on
    // top, not merely created.
    ASSERT_EVENTUALLY(qobject_cast<PartyStatementScreen *>(AppNavigator::topPage()) != nullptr);
    ASSERT_EVENTUALLY(customers->controller()->statementCustomerId().has_value());

    // A customer found by part of the name, its orders exported.
    startDetached(openRoute("/customer_movement_report_screen"));
    ASSERT_EVENTUALLY(find<CustomerMovementReportsScreen>("CustomerMovementReportsScreen") != nullptr);
    auto *movement = find<CustomerMovementReportsScreen>("CustomerMovementReportsScreen");
    ASSERT_EVENTUALLY(movement->searchField()->isVisible());
    movement->searchField()->setText("Customer 1");
    ASSERT_EVENTUALLY(find<PartySearchResults>("movementSearchResults") != nullptr);
    // Several names may contain the typed text; the first result is taken, and it must have orders
    // for the next wait to end.
    find<PartySearchResults>("movementSearchResults")->tap(0);
    ASSERT_EVENTUALLY(!movement->controller()->isLoading.get() && !movement->controller()->orders.get().isEmpty());
    // Runs the export to its end, so the hook has already added its entry when the list is
    // counted.
    QCoro::waitFor(movement->_handleExport("excel"));
    ASSERT_EQ(exports.size(), 1);
    EXPECT_EQ(exports.last(), (std::pair<QString, QString>{"excel", "customer_movement_report"}));
}
