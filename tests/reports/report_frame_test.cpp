// The shared report frame: the real-order guard, the hub figures and when ReportsController loads them.

#include "reports_fixture.h"

#include "controllers/reports/reports_controller.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/reports_service.h"

#include <QSet>

TEST(RealOrderGuard, TextsAreTheGuardCondition)
{
    // COALESCE lets an order with a null status through, as comparing null with != would drop it.
    // LOWER catches any letter case. The subquery asks just whether the parent row exists, so a
    // parent marked as deleted still excludes its child, while a null parent_id matches nothing
    // and the order stays.
    const QString expected = QStringLiteral("AND LOWER(COALESCE(o.status, '')) != 'cancelled' AND NOT EXISTS "
                                            "(SELECT 1 FROM orders __rp WHERE __rp.id = o.parent_id)");
    EXPECT_EQ(realOrdersAnd(QStringLiteral("o")), expected);
    // The row guard is the same text with a space at each end, so it can be joined into a query
    // without running into its neighbours.
    EXPECT_EQ(ReportRowGuards::realOrders(QStringLiteral("o")), QLatin1Char(' ') + expected + QLatin1Char(' '));
}

TEST_F(ReportsTest, GuardLeavesOutCancelledAndReversalChildrenOnly)
{
    marchSales();
    // K needs the LOWER in the guard to be left out, and N needs the COALESCE to be kept.
    order("K", "purchase", 5, "2024-03-23T12:00:00.000", {{"status", "CANCELLED"}});
    order("N", "purchase", 5, "2024-03-24T12:00:00.000", {{"status", QVariant()}});
    QSet<QString> kept;
    // The guard begins with AND, so the query needs a condition before it; 1 = 1 serves as a
    // neutral one. No order is requested, hence the comparison as sets.
    for (const syncdb::Row &row : rows("SELECT id FROM orders o WHERE 1 = 1 " + realOrdersAnd("o")))
        kept.insert(row.value("id").toString());
    // C and K are cancelled, D's parent is live, G's parent is deleted; F's parent names no row.
    EXPECT_EQ(kept, (QSet<QString>{"A", "B", "E", "F", "X", "N"}));
}

TEST_F(ReportsTest, HubFiguresAreThePharmacysLiveRows)
{
    employee("e1", "Salma");
    employee("e2", "Omar");
    // Neither a row with deleted_at set nor one of another pharmacy may count, so the four
    // employees give 2.
    insert("employees", {{"id", "e-gone"}, {"organization_id", kOrg}, {"deleted_at", "2024-01-01"}});
    insert("employees", {{"id", "e-other"}, {"organization_id", kOtherOrg}});
    product("op1", "Panadol");
    insert("organization_products", {{"id", "op-gone"}, {"organization_id", kOrg}, {"deleted_at", "2024-01-01"}});
    insert("expenses", {{"id", "x1"}, {"organization_id", kOrg}, {"total", 40.5}});
    insert("expenses", {{"id", "x2"}, {"organization_id", kOrg}, {"total", 9.5}});
    ledgerRow("cash", QVariant(), QVariant(), "in", 120);
    ledgerRow("cash", QVariant(), QVariant(), "out", 20);
    EXPECT_EQ(awaitTask(ReportsService::getEmployeesCount()), 2);
    EXPECT_EQ(awaitTask(ReportsService::getProductsCount()), 1);
    EXPECT_DOUBLE_EQ(awaitTask(ReportsService::getTotalExpenses()), 50.0);
    // Comparing with the cash box service shows that the hub agrees with it; the fixed 100 below,
    // from 120 in less 20 out, keeps both from being wrong in the same way.
    const double expected = awaitTask(CashboxService().expectedCash(kOrg)) + awaitTask(CashboxService().expectedBank(kOrg));
    EXPECT_MONEY(awaitTask(ReportsService::getCashBox()), expected);
    EXPECT_MONEY(expected, 100);
}

TEST_F(ReportsTest, WithoutAPharmacyEveryFigureIsZeroAndNoQueryRuns)
{
    awaitTask(PowerSyncManager::resetForTests()); // a query would now fail
    SessionContext::clear();
    EXPECT_EQ(awaitTask(ReportsService::getSuppliersCount()), 0);
    EXPECT_EQ(awaitTask(ReportsService::getCustomersCount()), 0);
    EXPECT_EQ(awaitTask(ReportsService::getEmployeesCount()), 0);
    EXPECT_EQ(awaitTask(ReportsService::getProductsCount()), 0);
    EXPECT_EQ(awaitTask(ReportsService::getCashBox()), 0.0);
    EXPECT_EQ(awaitTask(ReportsService::getTotalExpenses()), 0.0);
    const SalesMovementReportDataModel movement = awaitTask(ReportsService::getSalesMovementReport({}, {}, {}));
    EXPECT_EQ(movement.summary, SalesMovementSummaryModel{});
    EXPECT_TRUE(movement.rows.isEmpty());
    EXPECT_TRUE(awaitTask(ReportsService::getSalesReturnReport({}, {}, {})).rows.isEmpty());
    // With no sales to rank, the name is a dash rather than an empty text.
    EXPECT_EQ(awaitTask(ReportsService::getSalesDiscountReport({}, {}, {})).summary.topDiscountEmployeeName, "-");
}

TEST_F(ReportsTest, HubLoadsOnceAtTheFirstConnectedStatusOfEachOpenDatabase)
{
    employee("e1", "Salma");
    PowerSyncManager::isInitializedNotifier().set(true); // as the database phase leaves it
    ReportsController controller;
    controller.onInit();
    syncdb::SyncStatus status;
    status.connecting = true;
    PowerSyncManager::db().setStatus(status);
    // Lets the event loop run, so that a load wrongly started by the connecting status would have
    // time to show.
    QTest::qWait(50);
    EXPECT_FALSE(controller.loadedOnce());
    EXPECT_EQ(controller.employeesCount.get(), 0);

    status.connecting = false;
    status.connected = true;
    PowerSyncManager::db().setStatus(status);
    // Waits for the loading flag too, as the count alone could change while the rest of the load
    // is still running.
    ASSERT_EVENTUALLY(controller.employeesCount.get() == 1 && !controller.isLoading.get());

    // A reconnection does not load again.
    employee("e2", "Omar");
    status.connected = false;
    PowerSyncManager::db().setStatus(status);
    status.connected = true;
    PowerSyncManager::db().setStatus(status);
    QTest::qWait(100);
    EXPECT_EQ(controller.employeesCount.get(), 1);

    // The database closed and opened again (a pharmacy switch) loads once more.
    awaitTask(PowerSyncManager::resetForTests());
    // Closing the database is what re-arms the load; the same controller is used throughout.
    EXPECT_FALSE(controller.loadedOnce());
    awaitTask(PowerSyncManager::initialize());
    PowerSyncManager::isInitializedNotifier().set(true);
    // The status still says connected from the step above, but the newly opened database has to be
    // given it before the hub loads.
    PowerSyncManager::db().setStatus(status);
    // The count of 2 includes the employee added before the reset, so the rows outlive the
    // reopening.
    ASSERT_EVENTUALLY(controller.employeesCount.get() == 2);
    controller.onClose();
}

TEST_F(ReportsTest, AFailingCashBoxKeepsTheCountsAlreadyRead)
{
    employee("e1", "Salma");
    // The exception comes from creating the service, and its text is expected unchanged in
    // errorMessage.
    registry.lazy<CashboxService>([](Registry &) -> std::unique_ptr<CashboxService> { throw std::runtime_error("cash box down"); });
    ReportsController controller;
    // Seeded with values other than zero, so a figure left alone can be told from one reset. With
    // no expense rows, reading the total would have given 0 instead of 3.
    controller.cashBox.set(7);
    controller.totalExpenses.set(3);
    awaitTask(controller.loadReports());
    EXPECT_EQ(controller.employeesCount.get(), 1);
    EXPECT_EQ(controller.cashBox.get(), 7);
    EXPECT_EQ(controller.totalExpenses.get(), 3);
    EXPECT_EQ(controller.errorMessage.get(), "cash box down");
    // The loading flag must fall on the failure path as well.
    EXPECT_FALSE(controller.isLoading.get());
}

TEST_F(ReportsTest, PeriodOptionsAndPlaceholderChart)
{
    // The labels compared below are the English ones, so the language is fixed for this test.
    LanguageScope english{AppLanguage::English};
    ReportsController controller;
    EXPECT_EQ(controller.options(), (QStringList{"Daily", "Weekly", "Monthly", "Yearly"}));
    EXPECT_EQ(controller.reposts(), controller.options());
    controller.changeIndex(2);
    EXPECT_EQ(controller.selectedPeriod.get(), "Monthly");
    // An index outside the list is stored as it is, but the period keeps its last valid text, here
    // "Monthly" from index 2.
    controller.changeIndex(-1);
    EXPECT_EQ(controller.selectedIndex.get(), -1);
    EXPECT_EQ(controller.selectedPeriod.get(), "Monthly");
    const QList<BarChartGroupData> groups = controller.singleGroupChartData();
    ASSERT_EQ(groups.size(), 1);
    ASSERT_EQ(groups.first().bars.size(), 3);
    EXPECT_EQ(groups.first().bars.at(1).value, 3000);
    // fromRgba reads the number as alpha, red, green, blue, so the leading FF makes the colour
    // fully opaque.
    EXPECT_EQ(groups.first().bars.at(2).color, QColor::fromRgba(0xFFFF928A));
    EXPECT_EQ(controller.legendData().at(2).label, "Net Profit");
}
