// The demo pharmacy's figures tell one story: over every month of the demo the income statement,
// the sales reports and the item profit agree on net sales; the slow items are worth no more than
// all items; the receivables and payables of the customer report, the balance sheet and zakat differ
// only by what each counts; the balance sheet's two sides meet on every date it offers; and every
// stocktaking has one status on every screen that shows it.
#include "start_fixture.h"

#include "controllers/reports/current_items_report_controller.h"
#include "services/financial_statements/balance_sheet_service.h"
#include "services/financial_statements/income_statement_service.h"
#include "services/money/expenses_service.h"
#include "services/reports/general_customer_report_service.h"
#include "services/reports/inventory_report_service.h"
#include "services/reports/per_item_profitability_report_service.h"
#include "services/reports/sales_reports_service.h"
#include "services/reports/stagnant_items_report_service.h"
#include "services/reports/top_selling_items_report_service.h"
#include "services/zakat/zakat_service.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "views/financial_department/screens/statements/balance_sheet_v2_screen.h"
#include "views/inventory/widgets/inventory_card.h"
#include "views/reports/screens/inventory_reports/inventory_reports_screen.h"

#include <QLabel>

#include <cmath>
#include <map>

namespace {
class DemoFiguresAgree : public StartFlowTest {
protected:
    void SetUp() override
    {
        StartFlowTest::SetUp();
        signInDemoManagerAndSync();
        if (HasFatalFailure())
            return;
        SessionState session;
        session.organizationId = demoOrganizationId;
        SessionContext::publish(session);
    }
};

constexpr double kCent = 0.005;

// The month's figures worked out here from the seed's order lines: the real sales of the month
// (live, not cancelled, sales and returns whose parent is not on file), a return's figures taken
// away, each invoice's discount spread over its lines in proportion to their totals.
struct LineSums {
    double soldItemsNet = 0; // net revenue less discount of the records sold in the month
    double profit = 0;       // revenue less the stamped cost of the costed lines, less the discount
};

LineSums lineSumsOf(const QString &organizationId, const QDate &first, const QDate &next)
{
    const syncdb::Rows lines = awaitTask(PowerSyncManager::db().getAll(
        "SELECT COALESCE(oi.organization_product_id, '') AS record, LOWER(o.type) AS type, CAST(COALESCE(o.discount, 0) AS REAL) AS discount, "
        "(SELECT TOTAL(CAST(x.total AS REAL)) FROM order_items x WHERE x.order_id = o.id AND x.deleted_at IS NULL) AS base, "
        "CAST(COALESCE(oi.total, 0) AS REAL) AS total, CAST(COALESCE(oi.total_quantity, 0) AS REAL) AS qty, oi.unit_cost AS unit_cost "
        "FROM orders o JOIN order_items oi ON oi.order_id = o.id AND oi.deleted_at IS NULL "
        "WHERE o.organization_id = ? AND o.deleted_at IS NULL AND LOWER(COALESCE(o.status, '')) != 'cancelled' "
        "AND LOWER(o.type) IN ('purchase', 'return') AND NOT EXISTS (SELECT 1 FROM orders p WHERE p.id = o.parent_id) "
        "AND o.created_at >= ? AND o.created_at < ?",
        {organizationId, first.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"), next.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000")}));
    std::map<QString, std::pair<double, double>> perRecord; // sold quantity, net revenue less discount
    LineSums sums;
    for (const syncdb::Row &line : lines) {
        const bool sale = line.value("type").toString() == QLatin1String("purchase");
        const double sign = sale ? 1 : -1, total = line.value("total").toDouble(), base = line.value("base").toDouble();
        const double discount = base > 0 ? sign * line.value("discount").toDouble() * total / base : 0;
        auto &[sold, net] = perRecord[line.value("record").toString()];
        sold += sale ? line.value("qty").toDouble() : 0;
        net += sign * total - discount;
        if (!line.value("unit_cost").isNull())
            sums.profit += sign * (total - line.value("unit_cost").toDouble() * line.value("qty").toDouble());
        sums.profit -= discount;
    }
    for (const auto &[record, figures] : perRecord)
        if (figures.first > 0)
            sums.soldItemsNet += figures.second;
    return sums;
}
} // namespace

TEST_F(DemoFiguresAgree, EveryMonthOneNetSalesACostOfGoodsThatCanBeAndAProfitWithinTheSales)
{
    if (HasFatalFailure())
        return;
    const QDate today = QDate::currentDate();
    int tradingMonths = 0;
    bool countedApart = false;
    for (QDate first(2026, 1, 1); first <= today; first = first.addMonths(1)) {
        const QDate last = first.addMonths(1).addDays(-1);
        const std::string month = first.toString("yyyy-MM").toStdString();
        const IncomeStatementModel statement = QCoro::waitFor(
            IncomeStatementService().compute(demoOrganizationId, QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59))));
        const SalesMovementReportDataModel movement =
            QCoro::waitFor(_SalesReportsService::getSalesMovementReport(first, last, std::nullopt, false));
        const TopSellingItemsReportData top = QCoro::waitFor(_TopSellingItemsReportService::getReport(first, last));
        const PerItemProfitReportData items = QCoro::waitFor(_PerItemProfitabilityReportService::getReport(first, last));

        // Every stock movement has the purchase, transfer, count or opening balance that brought it.
        EXPECT_GE(statement.costOfGoodsSold, -kCent) << month;
        EXPECT_LE(statement.netProfit, statement.netSales + kCent) << month;
        countedApart = countedApart || std::fabs(statement.stockCountDifference) > kCent;
        // One net sales: the invoices less their returns, the same as the item lines less the invoice
        // discounts the item profit shows beside its revenue.
        EXPECT_NEAR(statement.netSales, movement.summary.netAmount(), kCent) << month;
        EXPECT_NEAR(items.summary.totalRevenue - items.summary.totalDiscount, movement.summary.netAmount(), kCent) << month;
        // The top selling items leave out what was only returned in the period, as their note says;
        // the item profit is what the costed lines earned less the discounts.
        const LineSums lines = lineSumsOf(demoOrganizationId, first, first.addMonths(1));
        EXPECT_NEAR(top.summary.totalNetSales, lines.soldItemsNet, kCent) << month;
        EXPECT_NEAR(items.summary.totalProfit, lines.profit, kCent) << month;
        if (std::fabs(statement.netSales) < kCent)
            continue;
        ++tradingMonths;
    }
    EXPECT_GE(tradingMonths, 3);
    // The demo's counts found stock over or short, which the result shows on its own line.
    EXPECT_TRUE(countedApart);
}

TEST_F(DemoFiguresAgree, TheSlowItemsAreWorthNoMoreThanAllItems)
{
    if (HasFatalFailure())
        return;
    CurrentItemsReportController current;
    current.canViewReport = [] { return true; };
    QCoro::waitFor(current.loadItems(true));
    ASSERT_FALSE(current.items.get().isEmpty());
    const StagnantItemsReportData slow =
        QCoro::waitFor(_StagnantItemsReportService::getReport(std::nullopt, std::nullopt, std::nullopt));
    EXPECT_GT(slow.summary.stockValue, 0);
    EXPECT_LE(slow.summary.stockValue, current.totalValue() + kCent);
}

TEST_F(DemoFiguresAgree, ReceivablesAndPayablesDifferOnlyByWhatEachFigureCounts)
{
    if (HasFatalFailure())
        return;
    const QList<GeneralCustomerReportModel> customers = QCoro::waitFor(_GeneralCustomerReportService::getGeneralCustomerReports());
    const std::optional<QString> guest = QCoro::waitFor(_GeneralCustomerReportService::getGuestCustomerId());
    double owing = 0, everyone = 0;
    for (const GeneralCustomerReportModel &c : customers) {
        everyone += c.balance;
        if (c.balance > 0 && !(guest && c.customerId == *guest))
            owing += c.balance;
    }
    ExpensesService expenses;
    ZakatService zakat(expenses);
    const ZakatBranchFigures z = QCoro::waitFor(zakat.loadBranchFigures(demoOrganizationId, QDateTime::currentDateTime()));
    double zakatDebts = 0;
    for (const ZakatCustomerDebt &d : z.customerDebts)
        zakatDebts += d.balance;
    const BalanceSheetModel sheet = QCoro::waitFor(BalanceSheetService().compute(QDateTime::currentDateTime(), demoOrganizationId));

    // The customer report and zakat: those who owe, the walk-in customer left out.
    EXPECT_GT(owing, 0);
    EXPECT_NEAR(zakatDebts, owing, kCent);
    // The balance sheet: every customer's net balance, the walk-in customer and credits included.
    EXPECT_NEAR(sheet.customerReceivables, std::max(0.0, everyone), kCent);
    EXPECT_FALSE(BalanceSheetV2Screen::_receivablesNote().isEmpty());
    // Payables: zakat's dues less what suppliers hold of the pharmacy's money is the balance sheet's net.
    EXPECT_GT(z.supplierDues, 0);
    EXPECT_NEAR(sheet.supplierPayables, std::max(0.0, z.supplierDues - z.supplierDebits), kCent);
}

TEST_F(DemoFiguresAgree, EveryStocktakingHasOneStatusAndADifferenceBehindItsCost)
{
    if (HasFatalFailure())
        return;
    const QList<InventoryReportCardModel> cards = QCoro::waitFor(_InventoryReportService::getInventoryReportCards());
    ASSERT_GE(cards.size(), 4);
    const struct {
        AppLanguage language;
        const char *rejected;
    } languages[] = {{AppLanguage::Arabic, "تم الرفض"}, {AppLanguage::English, "Rejected"}, {AppLanguage::Turkish, "Reddedildi"}};
    for (const auto &l : languages) {
        const LanguageScope language(l.language);
        bool rejectedShown = false;
        for (const InventoryReportCardModel &card : cards) {
            const std::string title = card.title.toStdString();
            EXPECT_EQ(InventoryCard::_statusLabel(card.status), InventoryReportsScreen::statusLabel(card.status)) << title << " " << l.rejected;
            rejectedShown = rejectedShown || InventoryReportsScreen::statusLabel(card.status) == QString::fromUtf8(l.rejected);
        }
        EXPECT_TRUE(rejectedShown) << l.rejected;
    }
    for (const InventoryReportCardModel &card : cards)
        if (std::fabs(card.quantity) < 0.0005)
            EXPECT_NEAR(card.differenceCost, 0, kCent) << card.title.toStdString();
}

TEST_F(DemoFiguresAgree, TheBalanceSheetMeetsOnEveryDateItOffers)
{
    if (HasFatalFailure())
        return;
    const QString org = demoOrganizationId;
    QList<QDateTime> dates;
    for (QDate first(2026, 1, 1); first <= QDate::currentDate(); first = first.addMonths(1))
        dates << QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59));
    dates << QDateTime::currentDateTime();
    bool prepaidShown = false, loanShown = false, loanBefore = false;
    for (const QDateTime &at : dates) {
        const std::string when = at.toString(Qt::ISODate).toStdString();
        const BalanceSheetModel sheet = QCoro::waitFor(BalanceSheetService().compute(at, org));
        // The demo runs no expense unpaid.
        EXPECT_NEAR(sheet.accruedExpenses, 0, kCent) << when;
        EXPECT_LT(std::fabs(sheet.difference), 0.01) << when << " difference " << sheet.difference;
        prepaidShown = prepaidShown || sheet.prepaidExpenses > kCent;
        loanShown = loanShown || sheet.loans > kCent;
        loanBefore = loanBefore || (at.date() < QDate(2026, 3, 1) && sheet.loans > kCent);
    }
    // Expenses paid ahead stand as an asset; the March loan is owed from March on, not before.
    EXPECT_TRUE(prepaidShown);
    EXPECT_TRUE(loanShown);
    EXPECT_FALSE(loanBefore);

    // A sheet that does not meet says what can leave a difference under its totals.
    BalanceSheetModel unbalanced;
    unbalanced.cash = 100;
    unbalanced.totalAssets = 100;
    unbalanced.difference = 100;
    BalanceSheetV2Screen::_Body body(unbalanced, QStringLiteral("ILS"), {});
    auto *note = body.findChild<QLabel *>(QStringLiteral("difference_note_text"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), BalanceSheetV2Screen::_differenceNote());
    const BalanceSheetModel today = QCoro::waitFor(BalanceSheetService().compute(QDateTime::currentDateTime(), org));
    BalanceSheetV2Screen::_Body balanced(today, QStringLiteral("ILS"), {});
    EXPECT_EQ(balanced.findChild<QLabel *>(QStringLiteral("difference_note_text")), nullptr);
}
