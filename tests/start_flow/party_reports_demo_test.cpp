// The demo manager's supplier, customer and employee report data after the first sync: the first
// supplier's sell-through over its deliveries, its purchase rows against plain SQL over the synced
// file, a customer found by identity number with its orders, and the employees' net sales against
// the sales report's per-employee figures.
#include "services/reports_service.h"
#include "services/sync/power_sync_manager.h"
#include "start_fixture.h"

#include "catalogue_generator.h"
#include "crypto.h"

#include <QHash>

namespace {

class PartyReportsDemo : public StartFlowTest {};

template <typename T>
T valueOf(QCoro::Task<T> task)
{
    std::optional<T> out;
    QCoro::waitFor([](QCoro::Task<T> t, std::optional<T> *out) -> QCoro::Task<void> { out->emplace(co_await std::move(t)); }(
        std::move(task), &out));
    return std::move(*out);
}

syncdb::Rows rows(const QString &sql, const QVariantList &params)
{
    return valueOf(PowerSyncManager::execute(sql, params));
}

QString stable(const std::string &key)
{
    return QString::fromStdString(standin::stableUuid(key));
}

} // namespace

TEST_F(PartyReportsDemo, TheFirstSupplierCustomersAndEmployeesMatchTheSyncedFile)
{
    const QString org = signInPublishAndSync(kDemoManager);
    ASSERT_FALSE(org.isEmpty());
    const QVariantList orgParam{org};
    const QString cancelledOut = stable("sell_through:movement:cancelled:out");
    ASSERT_EVENTUALLY_WITHIN(!rows("SELECT id FROM organization_product_transactions WHERE id = ?", {cancelledOut}).isEmpty(), 30'000);

    // The sell-through of the first supplier: its seeded deliveries, and the cancelled purchase's product left out.
    const QString supplier = stable("supplier:0");
    const SupplierSellThroughData sell = valueOf(ReportsService::getSupplierSellThrough(std::nullopt, supplier, std::nullopt));
    QHash<QString, SupplierSellThroughRowModel> byName;
    double sold = 0;
    for (const SupplierSellThroughRowModel &r : sell.rows) {
        byName.insert(r.itemName, r);
        sold += r.sold;
        EXPECT_LE(r.sold + r.returnedToSupplier + r.otherOut, r.bought + 0.000001) << r.itemName.toStdString();
    }
    EXPECT_GT(sold, 0);
    standin::CatalogueShape shape;
    shape.products = 300;
    shape.organizationId = org.toStdString();
    QStringList seeded;
    for (int i = 210; i < 300 && seeded.size() < 4; ++i)
        if (standin::catalogueCarries(shape, i))
            seeded << QString::fromStdString(standin::catalogueOrganizationProductId(shape.organizationId, i));
    ASSERT_EQ(seeded.size(), 4);
    const auto nameOf = [](const QString &op) {
        const syncdb::Rows r =
            rows("SELECT p.name FROM organization_products op JOIN products p ON p.id = op.product_id WHERE op.id = ?", {op});
        return r.isEmpty() ? QString() : r.first().value("name").toString();
    };
    const double bought[] = {20, 12, 10};
    for (int k = 0; k < 3; ++k) {
        const QString name = nameOf(seeded[k]);
        ASSERT_TRUE(byName.contains(name)) << name.toStdString();
        EXPECT_DOUBLE_EQ(byName[name].bought, bought[k]) << name.toStdString();
    }
    EXPECT_DOUBLE_EQ(byName[nameOf(seeded[2])].returnedToSupplier, 2);
    EXPECT_FALSE(byName.contains(nameOf(seeded[3])));
    EXPECT_GT(sell.settlement.windowPurchases, 0);

    // The purchase rows against plain SQL of the same ledger.
    QHash<QString, QList<double>> raw;
    for (const syncdb::Row &r : rows("SELECT supplier_id, transaction_type AS t, CAST(amount AS REAL) AS a, "
                                     "CAST(COALESCE(discount, 0) AS REAL) AS d FROM supplier_transactions "
                                     "WHERE organization_id = ? AND deleted_at IS NULL",
                                     orgParam)) {
        QList<double> &f = raw[r.value("supplier_id").toString()];
        f.resize(4);
        const double a = r.value("a").toDouble(), d = r.value("d").toDouble();
        if (r.value("t").toString() == "credit") {
            f[0] += 1;
            f[1] += a;
            f[2] += d;
            f[3] += a + d;
        } else if (r.value("t").toString() == "debit") {
            f[3] -= a + d;
        }
    }
    const QList<SupplierPurchaseListItemModel> purchaseRows = valueOf(ReportsService::getSupplierPurchaseRows());
    ASSERT_FALSE(purchaseRows.isEmpty());
    for (const SupplierPurchaseListItemModel &r : purchaseRows) {
        const QList<double> f = raw.value(r.supplierId, QList<double>(4, 0.0));
        SCOPED_TRACE(r.supplierName.toStdString());
        EXPECT_DOUBLE_EQ(r.numberOfInvoices, f[0]);
        EXPECT_NEAR(r.totalValue, f[1], 0.001);
        EXPECT_NEAR(r.discounts, f[2], 0.001);
        EXPECT_NEAR(r.netAmount, f[3], 0.001);
    }

    // A customer found by its identity number comes first, with its orders.
    const QString customer = stable("customer:0");
    const QList<CustomerMovementSearchModel> found = valueOf(ReportsService::searchCustomersForMovementReport("2000000001"));
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.first().customerId, customer);
    const CustomerMovementReportData movement = valueOf(ReportsService::getCustomerMovementReport(customer));
    const syncdb::Rows count =
        rows("SELECT COUNT(*) AS n FROM orders WHERE customer_id = ? AND organization_id = ? AND deleted_at IS NULL", {customer, org});
    EXPECT_GT(movement.orders.size(), 0);
    EXPECT_EQ(movement.orders.size(), count.first().value("n").toInt());

    // Each employee's net sales: the sales report's figure under the employee's name, which also holds the
    // orders that name the employee's user instead (no bar is labelled with an id).
    const SalesMovementReportDataModel sales = valueOf(ReportsService::getSalesMovementReport(std::nullopt, std::nullopt, std::nullopt, false));
    QHash<QString, double> chart;
    for (const SalesChartPointModel &p : sales.employeeChart)
        chart.insert(p.label, p.value);
    const QList<GeneralEmployeeReportModel> employees = valueOf(ReportsService::getGeneralEmployeeReports());
    ASSERT_FALSE(employees.isEmpty());
    bool cashierSeen = false;
    for (const GeneralEmployeeReportModel &e : employees) {
        SCOPED_TRACE(e.employeeName.toStdString());
        EXPECT_NEAR(e.totalSales, chart.value(e.employeeName) + chart.value(e.userId), 0.001);
        if (e.userId == stable("user:employee")) {
            cashierSeen = true;
            EXPECT_FALSE(chart.contains(e.userId));
            EXPECT_GT(chart.value(e.employeeName), 0); // with the seeded sale under the cashier's user id
            EXPECT_GT(e.totalInvoices, 0);
        }
    }
    EXPECT_TRUE(cashierSeen);
}
