// Against the stand-in: the stock reports over the demo pharmacy's synced rows, for its manager, and
// the cashier kept out of them.
#include "start_fixture.h"

#include <syncdb/sync_client.h>

#include "catalogue_generator.h"
#include "controllers/reports/current_items_report_controller.h"
#include "core/localization/access_texts.h"
#include "core/session/session_context.h"
#include "crypto.h"
#include "services/reports/current_item_report_service.h"
#include "services/reports/expired_items_report_service.h"
#include "services/reports/inventory_report_service.h"
#include "services/reports/item_movement_report_service.h"
#include "services/reports/stagnant_items_report_service.h"
#include "support/await_task.h"

#include <algorithm>
#include <cmath>

namespace {

class StockReportsDemo : public StartFlowTest {
protected:
    static QVariant scalar(const QString &sql, const QVariantList &params)
    {
        const syncdb::Rows rows = awaitTask(PowerSyncManager::db().getAll(sql, params));
        return rows.isEmpty() ? QVariant() : rows.first().first();
    }
    static QString catalogueProduct(int index) { return QString::fromStdString(standin::catalogueProductId(index)); }
};

} // namespace

TEST_F(StockReportsDemo, TheDemoManagerSeesTheSeededStockFigures)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    const QString org = registry->get<AuthService>().getCurrentRole()->organization->id.value_or(QString());
    ASSERT_FALSE(org.isEmpty());

    // Current items: the stock value equals the raw sum over the synced file.
    double value = 0;
    for (const CurrentItemReportModel &item : awaitTask(_CurrentItemReportService::getCurrentItems()))
        value += item.quantity * item.costPrice;
    const double raw = scalar(
        "SELECT SUM(COALESCE(q, 0) * COALESCE(op.avg_cost_price, op.cost_price, 0)) FROM organization_products op "
        "LEFT JOIN (SELECT organization_product_id AS id, SUM(CASE type WHEN 'in' THEN CAST(quantity AS REAL) "
        "WHEN 'out' THEN -CAST(quantity AS REAL) ELSE 0 END) AS q FROM organization_product_transactions "
        "WHERE deleted_at IS NULL GROUP BY organization_product_id) s ON s.id = op.id "
        "WHERE op.deleted_at IS NULL AND op.organization_id = ?",
        {org}).toDouble();
    EXPECT_GT(value, 0);
    EXPECT_LT(std::fabs(value - raw), 0.01) << value << " vs " << raw;

    // Expired and near-expiry batches of the catalogue.
    int expired = 0, near = 0;
    for (const ExpiredItemReportModel &row :
         awaitTask(_ExpiredItemsReportService::getExpiredAndNearExpiryItems(std::nullopt, ExpiryStatusFilter::all, std::nullopt))) {
        expired += row.status == ExpiryStatus::expired;
        near += row.status == ExpiryStatus::nearToExpire;
    }
    EXPECT_GT(expired, 0);
    EXPECT_GT(near, 0);

    // The idle products: last sold about 70 and 130 days ago, and one never sold received 100 days ago.
    const StagnantItemsReportData idle = awaitTask(_StagnantItemsReportService::getReport(std::nullopt, std::nullopt, std::nullopt));
    QMap<QString, int> idleDays;
    for (const StagnantItemRowModel &row : idle.rows)
        idleDays.insert(row.barCode, row.idleDays.value_or(-1));
    for (const auto &[index, days] : QList<std::pair<int, int>>{{69, 70}, {76, 130}, {83, 100}}) {
        const QString barCode = scalar("SELECT bar_code FROM products WHERE id = ?", {catalogueProduct(index)}).toString();
        ASSERT_TRUE(idleDays.contains(barCode)) << index;
        EXPECT_EQ(idleDays.value(barCode), days) << index;
    }

    // The opening count: +3, −2 and a trace of 0.0004, which is no difference in the totals.
    const QString opening = QString::fromStdString(standin::stableUuid("stocktaking:demo:opening"));
    QList<double> differences;
    bool secondStorage = false;
    for (const InventoryReportProductModel &line : awaitTask(_InventoryReportService::getInventoryReportProducts(opening))) {
        differences << line.difference;
        secondStorage = secondStorage || (line.storageName && line.difference == 1);
        EXPECT_NE(line.employeeNames, "-");
    }
    for (double d : {3.0, -2.0, 0.0004})
        EXPECT_TRUE(std::any_of(differences.begin(), differences.end(), [d](double x) { return std::fabs(x - d) < 1e-9; })) << d;
    EXPECT_TRUE(secondStorage);
    // The opening count and the seasonal one (two losses and a gain on three other products) are the
    // approved counts with lines; the opening's trace is left out of the products with a difference.
    const auto counted = std::count_if(differences.begin(), differences.end(), [](double d) { return std::fabs(d) > 0.0005; });
    const QString seasonal = QString::fromStdString(standin::stableUuid("stocktaking:demo:seasonal-approved"));
    QList<double> seasonalDifferences;
    for (const InventoryReportProductModel &line : awaitTask(_InventoryReportService::getInventoryReportProducts(seasonal)))
        seasonalDifferences << line.difference;
    std::sort(seasonalDifferences.begin(), seasonalDifferences.end());
    EXPECT_EQ(seasonalDifferences, (QList<double>{-2, -1, 1}));
    EXPECT_EQ(awaitTask(_InventoryReportService::getInventoryReportSummary()).itemsWithDifferences, double(counted + 3));

    // The ledger of the cost history's first product, and of a product sold and returned.
    QSet<QString> kinds;
    QStringList numbers;
    for (const auto &line : awaitTask(_ItemMovementReportService::getItemMovementTransactionsPage(catalogueProduct(10), org, {}, 200, 0))) {
        kinds.insert(line.transactionKind);
        numbers << line.invoiceNumber;
    }
    for (const char *kind : {"purchase", "purchase_return", "transfer_in", "transfer_out"})
        EXPECT_TRUE(kinds.contains(kind)) << kind;
    EXPECT_TRUE(numbers.contains("-"));   // the opening stock imported before the app
    EXPECT_TRUE(numbers.contains("CD-103"));
    // Twelve boxes on one invoice line, two of them free.
    bool bonus = false;
    for (const auto &line : awaitTask(_ItemMovementReportService::getItemMovementTransactionsPage(catalogueProduct(12), org,
                                                                                                 "purchase", 50, 0)))
        bonus = bonus || (line.invoiceNumber == "BN-301" && line.bonusQuantity == 2 && std::fabs(line.totalAmount - 35) < 1e-9);
    EXPECT_TRUE(bonus);
    const QString returned = scalar("SELECT op.product_id FROM organization_product_transactions t JOIN organization_products op "
                                    "ON op.id = t.organization_product_id WHERE t.description LIKE ? AND op.organization_id = ? LIMIT 1",
                                    {QStringLiteral("مردود - فاتورة %"), org})
                                 .toString();
    ASSERT_FALSE(returned.isEmpty());
    kinds.clear();
    for (const auto &line : awaitTask(_ItemMovementReportService::getItemMovementTransactionsPage(returned, org, {}, 500, 0)))
        kinds.insert(line.transactionKind);
    EXPECT_TRUE(kinds.contains("sales"));
    EXPECT_TRUE(kinds.contains("sales_return"));
}

TEST_F(StockReportsDemo, TheCashierIsKeptOutOfTheItemReports)
{
    ASSERT_TRUE(QCoro::waitFor(registry->get<AuthController>().login("employee@demo.kavelo.test", kDemoPassword)));
    const std::optional<User> user = registry->get<AuthService>().getCurrentUser();
    ASSERT_TRUE(user && user->roles && !user->roles->isEmpty());
    QCoro::waitFor(registry->get<AuthService>().saveSelectedRole(user->roles->first()));
    CurrentItemsReportController controller;
    awaitTask(controller.loadItems());
    EXPECT_EQ(controller.errorMessage.get(), AccessTexts::accessDeniedMessage());
    EXPECT_TRUE(controller.items.get().isEmpty());
}
