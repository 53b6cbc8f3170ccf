// The demo pharmacy's figures tell one story: over every month of the demo the income statement,
// the sales reports and the item profit agree on net sales; the slow items are worth no more than
// all items; the receivables and payables of the customer report, the balance sheet and zakat differ
// only by what each counts; the balance sheet's two sides meet but for what its rules leave; and every
// stocktaking has one status on every screen that shows it.
#include "start_fixture.h"

#include "controllers/reports/current_items_report_controller.h"
#include "services/financial_statements/balance_sheet_service.h"
#include "services/financial_statements/income_statement_service.h"
#include "services/money/expenses_service.h"
#include "services/money/money_db.h"
#include "services/reports/general_customer_report_service.h"
#include "services/reports/inventory_report_service.h"
#include "services/reports/per_item_profitability_report_service.h"
#include "services/reports/sales_reports_service.h"
#include "services/reports/stagnant_items_report_service.h"
#include "services/reports/top_selling_items_report_service.h"
#include "services/zakat/zakat_service.h"
#include "support/language_scope.h"
#include "views/financial_department/screens/statements/balance_sheet_v2_screen.h"
#include "views/inventory/widgets/inventory_card.h"
#include "views/reports/screens/inventory_reports/inventory_reports_screen.h"

#include <QLabel>

#include <cmath>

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

double sumOf(const QString &sql, const QVariantList &params)
{
    const syncdb::Rows rows = QCoro::waitFor(MoneyDb::getAll(nullptr, sql, params));
    return rows.isEmpty() ? 0.0 : rows.first().value(QStringLiteral("s")).toDouble();
}
} // namespace

TEST_F(DemoFiguresAgree, EveryMonthOneNetSalesACostOfGoodsThatCanBeAndAProfitWithinTheSales)
{
    if (HasFatalFailure())
        return;
    const QDate today = QDate::currentDate();
    int tradingMonths = 0;
    for (QDate first(2026, 1, 1); first <= today; first = first.addMonths(1)) {
        const QDate last = first.addMonths(1).addDays(-1);
        const std::string month = first.toString("yyyy-MM").toStdString();
        const IncomeStatementModel statement = QCoro::waitFor(
            IncomeStatementService().compute(demoOrganizationId, QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59))));
        const SalesMovementReportDataModel movement =
            QCoro::waitFor(_SalesReportsService::getSalesMovementReport(first, last, std::nullopt, false));
        const TopSellingItemsReportData top = QCoro::waitFor(_TopSellingItemsReportService::getReport(first, last));
        const PerItemProfitReportData items = QCoro::waitFor(_PerItemProfitabilityReportService::getReport(first, last));

        EXPECT_LE(statement.netProfit, statement.netSales + kCent) << month;
        // One net sales: the invoices less their returns, the same as the item lines less the invoice
        // discounts the item profit shows beside its revenue.
        EXPECT_NEAR(statement.netSales, movement.summary.netAmount(), kCent) << month;
        EXPECT_NEAR(items.summary.totalRevenue - items.summary.totalDiscount, movement.summary.netAmount(), kCent) << month;
        // The top selling items leave out what was only returned in the period, as their note says.
        double soldItemsNet = 0;
        for (const PerItemProfitRowModel &row : items.rows)
            if (row.soldQty > 0)
                soldItemsNet += row.netRevenue - row.allocatedDiscount;
        EXPECT_NEAR(top.summary.totalNetSales, soldItemsNet, kCent) << month;
        EXPECT_NEAR(items.summary.totalRevenue - items.summary.totalCost - items.summary.totalDiscount -
                        items.summary.revenueOutsideProfit,
                    items.summary.totalProfit, kCent)
            << month;
        if (std::fabs(statement.netSales) < kCent)
            continue;
        ++tradingMonths;
        // Every stock-in of a month that trades has the purchase or opening balance the statement counts.
        EXPECT_GE(statement.costOfGoodsSold, -kCent) << month;
    }
    EXPECT_GE(tradingMonths, 3);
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
    const LanguageScope english(AppLanguage::English);
    const QList<InventoryReportCardModel> cards = QCoro::waitFor(_InventoryReportService::getInventoryReportCards());
    ASSERT_GE(cards.size(), 4);
    bool rejectedShown = false;
    for (const InventoryReportCardModel &card : cards) {
        const std::string title = card.title.toStdString();
        EXPECT_EQ(InventoryCard::_statusLabel(card.status), InventoryReportsScreen::statusLabel(card.status)) << title;
        rejectedShown = rejectedShown || InventoryReportsScreen::statusLabel(card.status) == QStringLiteral("Rejected");
        if (std::fabs(card.quantity) < 0.0005)
            EXPECT_NEAR(card.differenceCost, 0, kCent) << title;
    }
    EXPECT_TRUE(rejectedShown);
}

TEST_F(DemoFiguresAgree, TheBalanceSheetMeetsButForWhatItsRulesLeaveOnEveryDateItOffers)
{
    if (HasFatalFailure())
        return;
    const QString org = demoOrganizationId;
    const syncdb::Rows pharmacy =
        QCoro::waitFor(MoneyDb::getAll(nullptr, QStringLiteral("SELECT created_at FROM organizations WHERE id = ?"), {org}));
    ASSERT_FALSE(pharmacy.isEmpty());
    const QDateTime created = QDateTime::fromString(pharmacy.first().value(QStringLiteral("created_at")).toString(), Qt::ISODate);
    ASSERT_TRUE(created.isValid());
    QList<QDateTime> dates;
    for (QDate first(2026, 1, 1); first <= QDate::currentDate(); first = first.addMonths(1))
        dates << QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59));
    dates << QDateTime::currentDateTime();
    for (const QDateTime &at : dates) {
        const std::string when = at.toString(Qt::ISODate).toStdString();
        const QString iso = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        const BalanceSheetModel sheet = QCoro::waitFor(BalanceSheetService().compute(at, org));
        // The demo runs no expense unpaid.
        EXPECT_NEAR(sheet.accruedExpenses, 0, kCent) << when;
        // Expenses paid for a period that has not ended are spread over their days by the result and
        // stand as no prepaid asset.
        const double paid = sumOf(QStringLiteral("SELECT COALESCE(SUM(CAST(total AS REAL)), 0) AS s FROM expenses WHERE organization_id = ? "
                                                 "AND deleted_at IS NULL AND posted_at <= ?"),
                                  {org, iso});
        const double spread = QCoro::waitFor(IncomeStatementService().compute(org, created, at)).expenses;
        // Advances, loans and partners' movements are taken at today's value whatever the date: what
        // moved after it is in them, not in the wallets.
        const double movedLater = sumOf(
            QStringLiteral("SELECT COALESCE(SUM(CASE WHEN direction = 'in' THEN CAST(amount AS REAL) ELSE -CAST(amount AS REAL) END), 0) AS s "
                           "FROM ledger_entries WHERE organization_id = ? AND deleted_at IS NULL AND occurred_at > ? AND kind IN "
                           "('employee_advance', 'loan_take', 'loan_repay', 'capital_contribution', 'capital_withdrawal', 'profit_withdrawal')"),
            {org, iso});
        // A discount on a payment lowers the party's balance but is no money and no line of the result.
        const double supplierDiscounts = sumOf(QStringLiteral("SELECT COALESCE(SUM(CAST(discount AS REAL)), 0) AS s FROM supplier_transactions "
                                                              "WHERE organization_id = ? AND deleted_at IS NULL AND transaction_type = 'debit' "
                                                              "AND created_at <= ?"),
                                               {org, iso});
        const double customerDiscounts = sumOf(QStringLiteral("SELECT COALESCE(SUM(CAST(discount AS REAL)), 0) AS s FROM customer_transactions "
                                                              "WHERE organization_id = ? AND deleted_at IS NULL AND transaction_type = 'credit' "
                                                              "AND created_at <= ?"),
                                               {org, iso});
        const double left = -(paid - spread) - movedLater + supplierDiscounts - customerDiscounts;
        // Every other movement has both its sides: the screen's own measure of a balanced sheet.
        EXPECT_LT(std::fabs(sheet.difference - left), 0.01) << when << " difference " << sheet.difference << " left by the rules " << left;
    }
    // A sheet that does not meet names those rules under its totals.
    const BalanceSheetModel today = QCoro::waitFor(BalanceSheetService().compute(QDateTime::currentDateTime(), org));
    ASSERT_GE(std::fabs(today.difference), 0.01);
    BalanceSheetV2Screen::_Body body(today, QStringLiteral("ILS"), {});
    auto *note = body.findChild<QLabel *>(QStringLiteral("difference_note_text"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), BalanceSheetV2Screen::_differenceNote());
}
