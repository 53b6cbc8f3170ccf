// The demo pharmacy's figures tell one story: over every month of the demo the income statement,
// the sales reports and the item profit agree on net sales; the slow items are worth no more than
// all items; the receivables and payables of the customer report, the balance sheet and zakat differ
// only by what each counts; the balance sheet's two sides meet on every date it offers, its opening
// capital the same on each; the cost of goods sold and the stock stand apart only where each screen
// says how it reaches them; and every stocktaking has one status on every screen that shows it.
#include "start_fixture.h"

#include "controllers/reports/current_items_report_controller.h"
#include "controllers/reports/expense_report_controller.h"
#include "controllers/reports/general_customer_report_controller.h"
#include "controllers/reports/per_item_profitability_report_controller.h"
#include "controllers/reports/reorder_point_report_controller.h"
#include "controllers/reports/reports_controller.h"
#include "controllers/reports/stagnant_items_report_controller.h"
#include "core/utils/local_iso.h"
#include "core/utils/money.h"
#include "services/money/cashbox_service.h"
#include "services/money/receivables_count.h"
#include "services/pos/pos_order_service.h"
#include "services/reports_service.h"
#include "services/financial_statements/balance_sheet_service.h"
#include "services/financial_statements/income_statement_service.h"
#include "services/money/expenses_service.h"
#include "services/reports/general_customer_report_service.h"
#include "services/reports/inventory_report_service.h"
#include "services/reports/per_item_profitability_report_service.h"
#include "services/reports/sales_reports_service.h"
#include "services/reports/stagnant_items_report_service.h"
#include "services/reports/figure_bases.h"
#include "services/reports/profitability_report_service.h"
#include "services/reports/top_selling_items_report_service.h"
#include "services/zakat/zakat_service.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "support/shown_amount.h"
#include "views/financial_department/screens/cashbox/cashbox_screen.h"
#include "views/financial_department/screens/statements/balance_sheet_v2_screen.h"
#include "views/financial_department/screens/statements/income_statement_screen.h"
#include "views/financial_department/screens/statements/statement_cents.h"
#include "views/reports/screens/categories/reorder_point_items_report.h"
#include "views/reports/screens/categories/report_dashboard_screen.h"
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
        // discounts the item profit shows beside its revenue, and as worked out here from the month's
        // real invoices (their lines less their discounts, a return's taken away).
        const double ownNetSales =
            awaitTask(PowerSyncManager::db().getAll("SELECT TOTAL(CASE WHEN LOWER(o.type) = 'return' THEN -1 ELSE 1 END * (b.base - CASE WHEN b.base > 0 THEN "
                     "CAST(COALESCE(o.discount, 0) AS REAL) ELSE 0 END)) AS net FROM orders o JOIN (SELECT x.order_id, "
                     "TOTAL(CAST(x.total AS REAL)) AS base FROM order_items x WHERE x.deleted_at IS NULL GROUP BY x.order_id) b "
                     "ON b.order_id = o.id WHERE o.organization_id = ? AND o.deleted_at IS NULL AND LOWER(COALESCE(o.status, '')) "
                     "!= 'cancelled' AND LOWER(o.type) IN ('purchase', 'return') AND NOT EXISTS (SELECT 1 FROM orders p "
                     "WHERE p.id = o.parent_id) AND o.created_at >= ? AND o.created_at < ?",
                     {demoOrganizationId, first.toString(Qt::ISODate) + "T00:00:00.000",
                      first.addMonths(1).toString(Qt::ISODate) + "T00:00:00.000"}))
                .first()
                .value("net")
                .toDouble();
        EXPECT_NEAR(statement.netSales, ownNetSales, kCent) << month;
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
    // Each stored status word as both screens must show it: approved, turned down (under any of the
    // words the server and older rows use), else pending.
    const struct {
        AppLanguage language;
        const char *approved, *rejected, *pending;
    } languages[] = {{AppLanguage::Arabic, "معتمد", "تم الرفض", "قيد الانتظار"},
                     {AppLanguage::English, "Approved", "Rejected", "Pending"},
                     {AppLanguage::Turkish, "Onaylandı", "Reddedildi", "Beklemede"}};
    for (const auto &l : languages) {
        const LanguageScope language(l.language);
        bool rejectedShown = false;
        for (const InventoryReportCardModel &card : cards) {
            const std::string title = card.title.toStdString();
            const QString word = card.status.trimmed().toLower();
            const QString expected = QString::fromUtf8(word == "approved" ? l.approved
                                                       : word == "rejected" || word == "canceled" || word == "cancelled" ? l.rejected
                                                                                                                          : l.pending);
            EXPECT_EQ(InventoryCard::_statusLabel(card.status), expected) << title << " (" << card.status.toStdString() << ")";
            EXPECT_EQ(InventoryReportsScreen::statusLabel(card.status), expected) << title << " (" << card.status.toStdString() << ")";
            rejectedShown = rejectedShown || expected == QString::fromUtf8(l.rejected);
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

namespace {

syncdb::Rows demoRows(const QString &sql, const QVariantList &params)
{
    return QCoro::waitFor(PowerSyncManager::db().getAll(sql, params));
}

QList<std::pair<QDate, QDate>> demoMonths()
{
    QList<std::pair<QDate, QDate>> months;
    for (QDate first(2026, 1, 1); first <= QDate::currentDate(); first = first.addMonths(1))
        months << std::pair{first, first.addMonths(1).addDays(-1)};
    return months;
}

} // namespace

TEST_F(DemoFiguresAgree, TheHubsCashBoxCardTakesASaleAsTheCashboxDoes)
{
    if (HasFatalFailure())
        return;
    ReportsController &hub = Registry::instance().get<ReportsController>();
    auto *screen = new ReportDashboardScreen;
    screen->show();
    CashboxService cashbox;
    const double before =
        QCoro::waitFor(cashbox.expectedCash(demoOrganizationId)) + QCoro::waitFor(cashbox.expectedBank(demoOrganizationId));
    ASSERT_EVENTUALLY(!hub.isLoading.get() && std::fabs(hub.cashBox.get() - before) < kCent);
    // The cash wallet is the signed sum of its ledger rows.
    const syncdb::Rows cashRows = demoRows(
        "SELECT TOTAL(CASE WHEN direction = 'in' THEN CAST(amount AS REAL) ELSE -CAST(amount AS REAL) END) AS s "
        "FROM ledger_entries WHERE organization_id = ? AND deleted_at IS NULL AND wallet_kind = 'cash'",
        {demoOrganizationId});
    EXPECT_NEAR(QCoro::waitFor(cashbox.expectedCash(demoOrganizationId)), cashRows.first().value("s").toDouble(), kCent);

    // A cash sale of 218.00 at the point of sale, the hub left open.
    const syncdb::Rows stocked = demoRows("SELECT t.organization_product_id AS op FROM product_movement_totals t "
                                          "JOIN organization_products p ON p.id = t.organization_product_id "
                                          "WHERE p.organization_id = ? AND p.deleted_at IS NULL AND t.balance >= 2 LIMIT 1",
                                          {demoOrganizationId});
    ASSERT_FALSE(stocked.isEmpty());
    const std::optional<QString> guest = QCoro::waitFor(PosOrderService::getGuestCustomerId(demoOrganizationId));
    ASSERT_TRUE(guest);
    PosInvoiceItem item;
    item.organizationProductId = stocked.first().value("op").toString();
    item.boxes = 1;
    item.totalQuantity = 1;
    item.unitPrice = 218;
    item.amount = 218;
    const syncdb::Rows cashier =
        demoRows("SELECT id FROM employees WHERE organization_id = ? AND deleted_at IS NULL LIMIT 1", {demoOrganizationId});
    ASSERT_FALSE(cashier.isEmpty());
    PosInvoiceSave sale;
    sale.employeeId = cashier.first().value("id").toString();
    sale.customerId = *guest;
    sale.organizationId = demoOrganizationId;
    sale.paymentMethod = PosPaymentMethod::cash;
    sale.paymentAmount = 218;
    sale.subTotal = 218;
    sale.total = 218;
    sale.items = {item};
    QCoro::waitFor(PosOrderService::saveInvoice(sale));

    // The cashbox's reader takes the sale; the card follows it while it stands, and says what the
    // cashbox screen says.
    const double after =
        QCoro::waitFor(cashbox.expectedCash(demoOrganizationId)) + QCoro::waitFor(cashbox.expectedBank(demoOrganizationId));
    EXPECT_NEAR(after, before + 218, kCent);
    ASSERT_EVENTUALLY(std::fabs(hub.cashBox.get() - after) < kCent);
    auto *cashboxScreen = new CashboxScreen;
    ASSERT_EVENTUALLY(cashboxScreen->findChild<QLabel *>("cashbox_total_amount") != nullptr &&
                      std::fabs(shownAmountOf(cashboxScreen->findChild<QLabel *>("cashbox_total_amount")->text()) - hub.cashBox.get()) < kCent);
    delete cashboxScreen;
    delete screen;
}

TEST_F(DemoFiguresAgree, EveryItemProfitRowIsItsRevenueLessItsSalesWithoutCostAndItsCost)
{
    if (HasFatalFailure())
        return;
    PerItemProfitabilityReportController items;
    items.canView = [] { return true; };
    int rowsWithoutCost = 0;
    for (const auto &[first, last] : demoMonths()) {
        const std::string month = first.toString("yyyy-MM").toStdString();
        QCoro::waitFor(items.applyDateFilter(first, last));
        // Per item, from the month's sale lines themselves (returns taken off): the net revenue, the cost
        // of the lines with a cost, and the revenue of those without one, which earns no profit.
        const syncdb::Rows lines = demoRows(
            "SELECT oi.organization_product_id AS op, TOTAL(CASE WHEN LOWER(o.type) = 'return' THEN -1 ELSE 1 END * "
            "CAST(oi.total AS REAL)) AS revenue, TOTAL(CASE WHEN oi.unit_cost IS NOT NULL THEN (CASE WHEN LOWER(o.type) = 'return' "
            "THEN -1 ELSE 1 END) * CAST(oi.unit_cost AS REAL) * CAST(oi.total_quantity AS REAL) END) AS cost, "
            "TOTAL(CASE WHEN oi.unit_cost IS NULL THEN (CASE WHEN LOWER(o.type) = 'return' THEN -1 ELSE 1 END) * "
            "CAST(oi.total AS REAL) END) AS unpriced FROM orders o JOIN order_items oi ON oi.order_id = o.id AND oi.deleted_at IS NULL "
            "WHERE o.organization_id = ? AND o.deleted_at IS NULL AND LOWER(o.type) IN ('purchase', 'return') "
            "AND LOWER(COALESCE(o.status, '')) != 'cancelled' AND substr(o.created_at, 1, 10) >= ? "
            "AND substr(o.created_at, 1, 10) <= ? GROUP BY oi.organization_product_id",
            {demoOrganizationId, first.toString(Qt::ISODate), last.toString(Qt::ISODate)});
        struct Sums {
            double revenue = 0, cost = 0, unpriced = 0;
        };
        QHash<QString, Sums> byItem;
        for (const syncdb::Row &r : lines)
            byItem.insert(r.value("op").toString(), {r.value("revenue").toDouble(), r.value("cost").toDouble(), r.value("unpriced").toDouble()});
        for (const PerItemProfitRowModel &row : items.allRows.get()) {
            const std::string what = month + " " + row.productName.toStdString();
            const Sums own = byItem.value(row.opId);
            EXPECT_NEAR(row.netRevenue, own.revenue, kCent) << what;
            EXPECT_NEAR(row.netCost, own.cost, kCent) << what;
            EXPECT_NEAR(row.grossProfit, own.revenue - own.unpriced - own.cost, kCent) << what;
            EXPECT_NEAR(row.revenueOutsideProfit(), own.unpriced, kCent) << what;
            rowsWithoutCost += std::fabs(own.unpriced) > kCent;
        }
    }
    EXPECT_GT(rowsWithoutCost, 0);
}

TEST_F(DemoFiguresAgree, EveryDayOfAMonthHasTheNetProfitOfThatDayAlone)
{
    if (HasFatalFailure())
        return;
    int days = 0;
    for (const auto &[first, last] : demoMonths()) {
        const ProfitBreakdownData month = QCoro::waitFor(ReportsService::getProfitBundle(first, last, ProfitGrain::monthly));
        double expenses = 0;
        for (const DailyProfitRow &row : month.days) {
            expenses += row.expensesShare;
            if (row.invoiceCount == 0)
                continue;
            const QDate day = QDate::fromString(row.key, Qt::ISODate);
            // The first and the last trading day of each month, against the report of that day alone.
            if (days > 0 && row.key != month.days.first().key && day != last && row.invoiceCount < 3)
                continue;
            const ProfitBreakdownData alone = QCoro::waitFor(ReportsService::getProfitBundle(day, day, ProfitGrain::monthly));
            EXPECT_NEAR(row.netProfit(), alone.summary.finalNetProfit, kCent) << row.key.toStdString();
            const syncdb::Rows sales = demoRows(
                "SELECT COUNT(*) AS n FROM orders o WHERE o.organization_id = ? AND o.deleted_at IS NULL AND LOWER(o.type) = 'purchase' "
                "AND LOWER(COALESCE(o.status, '')) != 'cancelled' AND NOT EXISTS (SELECT 1 FROM orders r WHERE r.id = o.parent_id) "
                "AND substr(o.created_at, 1, 10) = ?",
                {demoOrganizationId, row.key});
            EXPECT_EQ(row.invoiceCount, sales.first().value("n").toInt()) << row.key.toStdString();
            ++days;
        }
        // The days' expenses are the month's.
        EXPECT_NEAR(expenses, month.summary.expenses, kCent) << first.toString("yyyy-MM").toStdString();
    }
    EXPECT_GT(days, 3);
}

TEST_F(DemoFiguresAgree, ReceivablesSayWhatTheyCountOnEveryScreenThatShowsThem)
{
    if (HasFatalFailure())
        return;
    const LanguageScope english(AppLanguage::English);
    // The customers' balances worked out from their ledger rows.
    const syncdb::Rows balances = demoRows(
        "SELECT t.customer_id AS id, TOTAL(CASE WHEN t.transaction_type = 'debit' THEN CAST(t.amount AS REAL) - "
        "COALESCE(CAST(t.discount AS REAL), 0) ELSE -(CAST(t.amount AS REAL) + COALESCE(CAST(t.discount AS REAL), 0)) END) AS b "
        "FROM customer_transactions t WHERE t.organization_id = ? AND t.deleted_at IS NULL GROUP BY t.customer_id",
        {demoOrganizationId});
    const std::optional<QString> guest = QCoro::waitFor(_GeneralCustomerReportService::getGuestCustomerId());
    double net = 0, owed = 0;
    for (const syncdb::Row &r : balances) {
        const double b = r.value("b").toDouble();
        net += b;
        if (b > Money::kTolerance && !(guest && r.value("id").toString() == *guest))
            owed += b;
    }
    GeneralCustomerReportController report;
    report.canView = [] { return true; };
    QCoro::waitFor(report.loadAll());
    CashboxService cashbox;
    EXPECT_NEAR(QCoro::waitFor(cashbox.customerReceivables(demoOrganizationId)), std::max(0.0, net), kCent);
    EXPECT_NEAR(report.totalReceivable(), owed, kCent);
    EXPECT_EQ(CashboxService::kReceivablesCount, ReceivablesCount::netOfEveryCustomer);
    EXPECT_EQ(GeneralCustomerReportController::kReceivablesCount, ReceivablesCount::owedWithoutWalkIn);
    EXPECT_EQ(ZakatService::kReceivablesCount, ReceivablesCount::owedWithoutWalkIn);
    // Two figures for one name: each screen names what it counts.
    EXPECT_GT(std::fabs(net - owed), kCent);
    EXPECT_EQ(BalanceSheetV2Screen::_receivablesNote(), Receivables::note(ReceivablesCount::netOfEveryCustomer));
    EXPECT_NE(Receivables::note(ReceivablesCount::netOfEveryCustomer), Receivables::note(ReceivablesCount::owedWithoutWalkIn));
}

TEST_F(DemoFiguresAgree, AnItemSoldIsNeverShownAsNeverSold)
{
    if (HasFatalFailure())
        return;
    StagnantItemsReportController slow;
    slow.canViewReport = [] { return true; };
    QCoro::waitFor(slow.load());
    ASSERT_FALSE(slow.rows.get().isEmpty());
    // Each record's last real sale, from the orders, by the record's barcode and name.
    const syncdb::Rows sold = demoRows(
        "SELECT COALESCE(p.bar_code, '') || '|' || COALESCE(p.name, '') AS k, MAX(o.created_at) AS at FROM orders o "
        "JOIN order_items oi ON oi.order_id = o.id AND oi.deleted_at IS NULL "
        "JOIN organization_products op ON op.id = oi.organization_product_id LEFT JOIN products p ON p.id = op.product_id "
        "WHERE o.organization_id = ? AND o.deleted_at IS NULL AND LOWER(o.type) = 'purchase' "
        "AND LOWER(COALESCE(o.status, '')) != 'cancelled' AND NOT EXISTS (SELECT 1 FROM orders r WHERE r.id = o.parent_id) "
        "GROUP BY op.id",
        {demoOrganizationId});
    QHash<QString, QString> lastSale;
    for (const syncdb::Row &r : sold)
        lastSale.insert(r.value("k").toString(), std::max(lastSale.value(r.value("k").toString()), r.value("at").toString()));
    int neverSold = 0;
    for (const StagnantItemRowModel &row : slow.rows.get()) {
        const QString key = row.barCode + '|' + row.productName;
        const std::string name = row.productName.toStdString();
        EXPECT_EQ(row.lastSaleAt.has_value(), lastSale.contains(key)) << name;
        if (row.lastSaleAt && lastSale.contains(key)) {
            EXPECT_EQ(row.lastSaleAt->toString("yyyy-MM-dd"), lastSale.value(key).left(10)) << name;
        }
        neverSold += !row.lastSaleAt;
    }
    // Most of the demo's items sell.
    EXPECT_LT(neverSold, int(slow.rows.get().size()) / 2);

    // Slow for 30 days: none of them sold in the last 30 days, nor, never sold, stocked in them.
    QCoro::waitFor(slow.applyPreset(30));
    const QString since = QDate::currentDate().addDays(-29).toString(Qt::ISODate);
    int soldLately = 0;
    for (const QString &at : lastSale)
        soldLately += at.left(10) >= since;
    EXPECT_GT(soldLately, 0);
    for (const StagnantItemRowModel &row : slow.rows.get()) {
        const QString at = lastSale.value(row.barCode + '|' + row.productName);
        EXPECT_TRUE(at.isEmpty() || at.left(10) < since) << row.productName.toStdString();
        EXPECT_GE(row.idleDays.value_or(-1), 30) << row.productName.toStdString();
    }
}

TEST_F(DemoFiguresAgree, EveryMonthsRunRateIsWhatItsExpensesSpendPerThirtyDays)
{
    if (HasFatalFailure())
        return;
    ExpenseReportController expenses;
    expenses.canView = [] { return true; };
    int months = 0;
    for (const auto &[first, last] : demoMonths()) {
        const std::string month = first.toString("yyyy-MM").toStdString();
        QCoro::waitFor(expenses.applyFilters(QString(), first, last));
        // The month's recorded expenses, each spread over its own window, worked out from the rows.
        const syncdb::Rows rows = demoRows("SELECT total, type, from_date, to_date, created_at FROM expenses WHERE organization_id = ? "
                                           "AND deleted_at IS NULL AND substr(created_at, 1, 10) >= ? AND substr(created_at, 1, 10) <= ?",
                                           {demoOrganizationId, first.toString(Qt::ISODate), last.toString(Qt::ISODate)});
        double spent = 0, inside = 0;
        for (const syncdb::Row &r : rows) {
            const double total = r.value("total").toDouble();
            spent += total;
            const QString type = r.value("type").toString().trimmed().toLower();
            const QString startText = r.value("from_date").isNull() ? r.value("created_at").toString() : r.value("from_date").toString();
            const QDate start = QDate::fromString(startText.left(10), Qt::ISODate);
            QDate end = start;
            if (type == "weekly")
                end = start.addDays(6);
            else if (type == "monthly")
                end = start.addMonths(1).addDays(-1);
            else if (type == "yearly")
                end = start.addMonths(12).addDays(-1);
            else if (type == "custom" && !r.value("to_date").isNull())
                end = std::max(start, QDate::fromString(r.value("to_date").toString().left(10), Qt::ISODate));
            const QDate a = std::max(first, start), b = std::min(last, end);
            if (a <= b)
                inside += total * double(a.daysTo(b) + 1) / double(start.daysTo(end) + 1);
        }
        EXPECT_NEAR(expenses.summary.get().totalAmountSpent, spent, kCent) << month;
        const double rate = expenses.monthlyRunRate();
        EXPECT_NEAR(rate, inside / double(first.daysTo(last) + 1) * 30, kCent) << month;
        EXPECT_LE(rate * double(first.daysTo(last) + 1) / 30, spent + kCent) << month;
        months += spent > kCent;
    }
    EXPECT_GE(months, 3);
}

TEST_F(DemoFiguresAgree, TheReorderCardsCountTheListsRecordsAndSaySo)
{
    if (HasFatalFailure())
        return;
    const LanguageScope english(AppLanguage::English);
    ReorderPointReportController reorder;
    reorder.canViewReport = [] { return true; };
    QCoro::waitFor(reorder.load());
    const syncdb::Rows records = demoRows("SELECT COUNT(*) AS n FROM organization_products WHERE organization_id = ? AND deleted_at IS NULL",
                                          {demoOrganizationId});
    EXPECT_EQ(int(reorder.items.get().size()), records.first().value("n").toInt());
    int atOrBelow = 0, out = 0;
    for (const ReorderPointReportModel &row : reorder.items.get()) {
        atOrBelow += row.currentQuantity <= row.reorderLimit;
        out += row.status == ReorderStatus::outOfStock;
    }
    EXPECT_EQ(reorder.reorderCount.get(), atOrBelow);
    EXPECT_EQ(reorder.outOfStockCount.get(), out);
    EXPECT_LT(atOrBelow, int(reorder.items.get().size()));
    EXPECT_TRUE(ReorderPointItemsReport::_reorderCardNote().contains("out-of-stock ones included"));
    EXPECT_TRUE(ReorderPointItemsReport::_listNote(int(reorder.items.get().size()), int(reorder.allItems.size())).contains("every item"));
}

TEST_F(DemoFiguresAgree, EveryStatementTotalIsTheSumOfItsShownLines)
{
    if (HasFatalFailure())
        return;
    for (const auto &[first, last] : demoMonths()) {
        const std::string month = first.toString("yyyy-MM").toStdString();
        const IncomeStatementModel exact = QCoro::waitFor(
            IncomeStatementService().compute(demoOrganizationId, QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59))));
        const IncomeStatementModel m = StatementCents::shown(exact);
        const auto c = [](double v) { return std::round(v * 100) / 100; };
        EXPECT_NEAR(m.netSales, c(exact.grossSales) - c(exact.salesReturns), 1e-6) << month;
        EXPECT_NEAR(m.netPurchases, c(exact.grossPurchases) - c(exact.purchaseReturns), 1e-6) << month;
        EXPECT_NEAR(m.costOfGoodsSold,
                    c(exact.openingInventory) + m.netPurchases + c(exact.openingCapitalStock) - c(exact.closingInventory) +
                        c(exact.stockCountDifference),
                    1e-6)
            << month;
        EXPECT_NEAR(m.netProfit, exact.netProfit, 0.05) << month;
        const BalanceSheetModel sheet = StatementCents::shown(
            QCoro::waitFor(BalanceSheetService().compute(QDateTime(last, QTime(23, 59, 59)), demoOrganizationId)));
        EXPECT_NEAR(sheet.totalAssets,
                    c(sheet.cash) + c(sheet.bank) + c(sheet.customerReceivables) + c(sheet.employeeAdvances) + c(sheet.chequesReceivable) +
                        c(sheet.inventoryValue) + c(sheet.prepaidExpenses) + c(sheet.fixedAssets),
                    1e-6)
            << month;
        EXPECT_NEAR(sheet.totalLiabilities + sheet.totalEquity, sheet.totalAssets, 1e-6) << month;
        double partners = sheet.partnerEquity.unallocated;
        for (const PartnerEquityLine &line : sheet.partnerEquity.lines)
            partners += line.equity;
        if (!sheet.partnerEquity.lines.isEmpty()) {
            EXPECT_NEAR(partners, sheet.totalEquity, 1e-6) << month;
        }
    }
}

namespace {
const QString kMonthStart = QStringLiteral("T00:00:00.000");
// The value of a movement: its quantity at the cost it carried, else at the product's cost today.
const QString kMovementValue = QStringLiteral(
    "CASE opt.type WHEN 'in' THEN 1 WHEN 'out' THEN -1 ELSE 0 END * CAST(opt.quantity AS REAL) * CASE WHEN "
    "CAST(COALESCE(opt.cost_price, 0) AS REAL) <> 0 THEN CAST(opt.cost_price AS REAL) ELSE COALESCE((SELECT CAST(b.cost_price AS REAL) FROM "
    "organization_product_transactions b WHERE b.organization_product_id = opt.organization_product_id AND b.organization_id = "
    "opt.organization_id AND b.deleted_at IS NULL AND CAST(COALESCE(b.cost_price, 0) AS REAL) <> 0 AND b.created_at < opt.created_at "
    "ORDER BY b.created_at DESC LIMIT 1), 0) END");
// A movement that brings stock in as capital: of an opening count, an opening note, or a branch's transfer.
const QString kCapitalMovement = QStringLiteral(
    "(opt.stocktaking_id IN (SELECT id FROM stocktakings WHERE deleted_at IS NULL AND type = 'primary') OR (opt.stocktaking_id IS NULL "
    "AND opt.transfer_id IS NULL AND opt.chain_transfer_id IS NULL AND opt.description LIKE '[%' AND INSTR(opt.description, ']') > 0) "
    "OR (opt.stocktaking_id IS NULL AND opt.chain_transfer_id IS NOT NULL))");
} // namespace

TEST_F(DemoFiguresAgree, EveryMonthsCostOfGoodsIsReachedAsItsScreenSays)
{
    if (HasFatalFailure())
        return;
    int apart = 0, alike = 0;
    // Every month, and the days of the two weeks up to the seed's day: whether a month bought nothing depends on the
    // day the demo was seeded, while some of those days always sold without buying or counting.
    QList<std::pair<QDate, QDate>> periods = demoMonths();
    for (int back = 13; back >= 0; --back) {
        const QDate day = seededOn.addDays(-back);
        periods << std::pair{day, day};
    }
    for (const auto &[first, last] : periods) {
        const std::string month = first == last ? first.toString(Qt::ISODate).toStdString() : first.toString("yyyy-MM").toStdString();
        const QString from = first.toString(Qt::ISODate) + kMonthStart, next = last.addDays(1).toString(Qt::ISODate) + kMonthStart;
        const ProfitBreakdownData profit = QCoro::waitFor(ReportsService::getProfitBundle(first, last, ProfitGrain::monthly));
        const IncomeStatementModel statement = QCoro::waitFor(
            IncomeStatementService().compute(demoOrganizationId, QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59))));
        // The profitability report: the cost stamped on the month's sale lines, returns taken back.
        const syncdb::Rows stamped = demoRows(
            "SELECT TOTAL(CASE WHEN LOWER(o.type) = 'return' THEN -1 ELSE 1 END * CAST(oi.unit_cost AS REAL) * CAST(oi.total_quantity AS REAL)) "
            "AS c, TOTAL(CASE WHEN oi.unit_cost IS NULL THEN 1 ELSE 0 END) AS unpriced FROM orders o JOIN order_items oi ON oi.order_id = o.id "
            "AND oi.deleted_at IS NULL WHERE o.deleted_at IS NULL AND LOWER(COALESCE(o.status, '')) != 'cancelled' "
            "AND NOT EXISTS (SELECT 1 FROM orders p WHERE p.id = o.parent_id) AND o.created_at >= ? AND o.created_at < ?",
            {from, next});
        EXPECT_NEAR(profit.summary.costOfGoods, stamped.first().value("c").toDouble(), kCent) << month;
        // The income statement: the month's net purchases less what its stock movements other than
        // counts and capital brought in (their value at the cost they carried).
        const syncdb::Rows purchases = demoRows(
            "SELECT TOTAL(CASE WHEN LOWER(COALESCE(t.type, '')) = 'return' THEN -1 ELSE 1 END * CAST(t.total AS REAL)) AS n FROM order_requests t "
            "WHERE t.organization_id = ? AND t.deleted_at IS NULL AND LOWER(COALESCE(t.status, '')) NOT IN ('cancelled', 'rejected') "
            "AND NOT EXISTS (SELECT 1 FROM order_requests p WHERE p.id = t.parent_id AND LOWER(COALESCE(p.status, '')) = 'cancelled') "
            "AND t.created_at >= ? AND t.created_at < ?",
            {demoOrganizationId, from, next});
        const syncdb::Rows moved = demoRows(
            "SELECT TOTAL(" + kMovementValue + ") AS v FROM organization_product_transactions opt JOIN organization_products op ON "
            "op.id = opt.organization_product_id AND op.deleted_at IS NULL WHERE opt.organization_id = ? AND opt.deleted_at IS NULL "
            "AND opt.created_at >= ? AND opt.created_at < ? AND NOT COALESCE(" + kCapitalMovement + ", 0) AND NOT COALESCE(opt.stocktaking_id IN "
            "(SELECT id FROM stocktakings WHERE deleted_at IS NULL AND COALESCE(type, '') <> 'primary'), 0)",
            {demoOrganizationId, from, next});
        EXPECT_NEAR(statement.costOfGoodsSold, purchases.first().value("n").toDouble() - moved.first().value("v").toDouble(), 0.01) << month;
        // A period of sales that all carry a cost, that bought nothing, counted nothing and moved no
        // stock but by its sales (no write-off, no transfer) has one cost of goods and one net profit
        // on both screens.
        const double salesCost = stamped.first().value("c").toDouble();
        const bool plain = stamped.first().value("unpriced").toDouble() == 0 && std::fabs(statement.netPurchases) < kCent &&
                           std::fabs(statement.stockCountDifference) < kCent && std::fabs(statement.netSales) > kCent &&
                           std::fabs(moved.first().value("v").toDouble() + salesCost) < kCent;
        if (plain) {
            EXPECT_NEAR(profit.summary.costOfGoods, statement.costOfGoodsSold, kCent) << month;
            EXPECT_NEAR(profit.summary.finalNetProfit, statement.netProfit, kCent) << month;
            ++alike;
        }
        apart += std::fabs(profit.summary.costOfGoods - statement.costOfGoodsSold) > kCent;
    }
    EXPECT_GT(alike, 0);
    // Where they stand apart, each screen says how it reaches its figure.
    EXPECT_GT(apart, 0);
    EXPECT_NE(_ProfitabilityReportService::kCostOfGoodsBasis, IncomeStatementService::kCostOfGoodsBasis);
    EXPECT_EQ(IncomeStatementScreen::_costOfGoodsNote(), FigureBases::note(IncomeStatementService::kCostOfGoodsBasis));
    EXPECT_NE(FigureBases::note(CostOfGoodsBasis::saleLines), FigureBases::note(CostOfGoodsBasis::periodValuation));
}

TEST_F(DemoFiguresAgree, TheStockIsValuedOnEachScreenAsItSays)
{
    if (HasFatalFailure())
        return;
    // The statements: every movement up to the instant at the cost it carried, the same on the
    // balance sheet and at the month's close.
    for (const auto &[first, last] : demoMonths()) {
        const std::string month = first.toString("yyyy-MM").toStdString();
        const QDateTime end(last, QTime(23, 59, 59));
        const IncomeStatementModel statement =
            QCoro::waitFor(IncomeStatementService().compute(demoOrganizationId, QDateTime(first, QTime(0, 0)), end));
        const BalanceSheetModel sheet = QCoro::waitFor(BalanceSheetService().compute(end, demoOrganizationId));
        const syncdb::Rows books = demoRows(
            "SELECT TOTAL(" + kMovementValue + ") AS v FROM organization_product_transactions opt JOIN organization_products op ON "
            "op.id = opt.organization_product_id AND op.deleted_at IS NULL WHERE opt.organization_id = ? AND opt.deleted_at IS NULL "
            "AND opt.created_at <= ?",
            {demoOrganizationId, LocalIso::format(end)});
        EXPECT_NEAR(sheet.inventoryValue, books.first().value("v").toDouble(), 0.01) << month;
        EXPECT_NEAR(sheet.inventoryValue, statement.closingInventory, kCent) << month;
    }
    // The current items report: each item's quantity today at today's average cost.
    CurrentItemsReportController current;
    current.canViewReport = [] { return true; };
    QCoro::waitFor(current.loadItems(true));
    const syncdb::Rows shelf = demoRows(
        "SELECT TOTAL(CASE WHEN q > 0 THEN q * c ELSE 0 END) AS v FROM (SELECT COALESCE(op.avg_cost_price, op.cost_price, 0) AS c, "
        "(SELECT TOTAL(CASE opt.type WHEN 'in' THEN 1 WHEN 'out' THEN -1 ELSE 0 END * CAST(opt.quantity AS REAL)) FROM "
        "organization_product_transactions opt WHERE opt.organization_product_id = op.id AND opt.deleted_at IS NULL) AS q "
        "FROM organization_products op WHERE op.organization_id = ? AND op.deleted_at IS NULL)",
        {demoOrganizationId});
    EXPECT_NEAR(current.totalValue(), shelf.first().value("v").toDouble(), 0.01);
    // The two stand apart, and each screen names what it counts.
    const BalanceSheetModel now = QCoro::waitFor(BalanceSheetService().compute(QDateTime::currentDateTime(), demoOrganizationId));
    EXPECT_GT(std::fabs(current.totalValue() - now.inventoryValue), kCent);
    EXPECT_EQ(CurrentItemsReportController::kStockValuation, StockValuation::todaysAverageCost);
    EXPECT_EQ(BalanceSheetService::kStockValuation, StockValuation::eachMovementsOwnCost);
    EXPECT_EQ(IncomeStatementService::kStockValuation, StockValuation::eachMovementsOwnCost);
    EXPECT_EQ(BalanceSheetV2Screen::_inventoryNote(), FigureBases::note(StockValuation::eachMovementsOwnCost));
    EXPECT_EQ(IncomeStatementScreen::_closingStockNote(), BalanceSheetV2Screen::_inventoryNote());
}

TEST_F(DemoFiguresAgree, WhatOpenedTheBooksIsOneFigureOnEveryDateOfTheSheet)
{
    if (HasFatalFailure())
        return;
    // What stood by the end of the books' first day, from the rows: the stock at the cost its
    // movements carried, the wallets' opening entries, the parties' opening balances and the fixed assets.
    const syncdb::Rows created = demoRows("SELECT created_at FROM organizations WHERE id = ?", {demoOrganizationId});
    const QString dayEnd = created.first().value("created_at").toString().left(10) + QStringLiteral("T23:59:59.999");
    const QString opening = QStringLiteral("(description IN ('رصيد افتتاحي', 'Opening credit', 'Açılış kredisi') OR "
                                           "(description LIKE '[%' AND INSTR(description, 'رصيد افتتاحي') > 0))");
    const auto one = [&](const QString &sql) { return demoRows(sql, {demoOrganizationId, dayEnd}).first().value("v").toDouble(); };
    // The stock: what stood at the creation and what came in as capital that day (a count's
    // difference that day is a result, not an opening).
    const double stock = demoRows("SELECT TOTAL(" + kMovementValue + ") AS v FROM organization_product_transactions opt JOIN "
                                  "organization_products op ON op.id = opt.organization_product_id AND op.deleted_at IS NULL WHERE "
                                  "opt.organization_id = ? AND opt.deleted_at IS NULL AND (opt.created_at <= ? OR (opt.created_at <= ? AND "
                                  "COALESCE(" + kCapitalMovement + ", 0)))",
                                  {demoOrganizationId, created.first().value("created_at"), dayEnd})
                             .first()
                             .value("v")
                             .toDouble();
    const double cash = one("SELECT TOTAL(CASE WHEN direction = 'in' THEN CAST(amount AS REAL) ELSE -CAST(amount AS REAL) END) AS v FROM "
                            "ledger_entries WHERE organization_id = ? AND deleted_at IS NULL AND kind = 'opening_balance' "
                            "AND wallet_kind IN ('cash', 'bank') AND occurred_at <= ?");
    const double customers = one("SELECT TOTAL(CASE WHEN transaction_type = 'debit' THEN CAST(amount AS REAL) - COALESCE(CAST(discount AS REAL), 0) "
                                 "ELSE -(CAST(amount AS REAL) + COALESCE(CAST(discount AS REAL), 0)) END) AS v FROM customer_transactions "
                                 "WHERE organization_id = ? AND deleted_at IS NULL AND created_at <= ? AND " + opening);
    const double suppliers = one("SELECT TOTAL(CASE WHEN transaction_type = 'credit' THEN 1 ELSE -1 END * (CAST(amount AS REAL) + "
                                 "COALESCE(CAST(discount AS REAL), 0))) AS v FROM supplier_transactions WHERE organization_id = ? "
                                 "AND deleted_at IS NULL AND created_at <= ? AND " + opening);
    const double fixed = demoRows("SELECT TOTAL(CAST(value AS REAL)) AS v FROM fixed_assets WHERE organization_id = ? AND deleted_at IS NULL",
                                  {demoOrganizationId}).first().value("v").toDouble();
    const double books = stock + cash + customers - suppliers + fixed;

    QList<QDateTime> dates;
    for (const auto &[first, last] : demoMonths())
        dates << QDateTime(last, QTime(23, 59, 59));
    dates << QDateTime(QDate(2026, 12, 8), QTime(23, 59, 59)) << QDateTime::currentDateTime();
    bool laterShown = false;
    for (const QDateTime &at : dates) {
        const std::string when = at.toString(Qt::ISODate).toStdString();
        const BalanceSheetModel sheet = QCoro::waitFor(BalanceSheetService().compute(at, demoOrganizationId));
        EXPECT_NEAR(sheet.openingCapital, books, 0.01) << when;
        EXPECT_NEAR(sheet.capital, sheet.openingCapital + sheet.laterOpenings + sheet.contributed - sheet.capitalWithdrawn, kCent) << when;
        EXPECT_LT(std::fabs(sheet.difference), 0.01) << when;
        laterShown = laterShown || std::fabs(sheet.laterOpenings) > kCent;
    }
    // The demo adds parties with their balances after the books opened: they stand on a line of their own.
    EXPECT_TRUE(laterShown);
    EXPECT_FALSE(BalanceSheetV2Screen::_laterOpeningsNote().isEmpty());
}

// "As of today" is the end of today on every screen that reads it: the sheet of today holds the
// cash box's drawer and the income statement's closing stock of the month so far, the sheet's screen
// opens on that instant, and the retained result grows from the last month's close by what the
// statement of the days between gives.
TEST_F(DemoFiguresAgree, TheSheetOfTodayIsTheCashBoxAndTheStatementsClosingStock)
{
    if (HasFatalFailure())
        return;
    const QDateTime today = LocalIso::todayEnd();
    const QDate first(today.date().year(), today.date().month(), 1);
    const BalanceSheetModel sheet = QCoro::waitFor(BalanceSheetService().compute(today, demoOrganizationId));
    EXPECT_NEAR(sheet.cash, QCoro::waitFor(CashboxService().expectedCash(demoOrganizationId)), kCent);
    const IncomeStatementModel month =
        QCoro::waitFor(IncomeStatementService().compute(demoOrganizationId, QDateTime(first, QTime(0, 0)), today));
    EXPECT_NEAR(sheet.inventoryValue, month.closingInventory, kCent);
    const BalanceSheetModel lastClose = QCoro::waitFor(BalanceSheetService().compute(LocalIso::dayEnd(first.addDays(-1)), demoOrganizationId));
    EXPECT_NEAR(sheet.retainedEarnings - lastClose.retainedEarnings, month.netProfit, 0.01);
    BalanceSheetV2Screen screen;
    EXPECT_EQ(screen.asOf(), today);
}

// Profitability's "Profit by employee" stands on its cards' basis in every month of the demo: the
// rows' profit from invoices adds to the card's total (the sales discount taken away beside both),
// and their invoices to the day rows' count, which is the sales movement's.
TEST_F(DemoFiguresAgree, ProfitByEmployeeAddsToTheCardAndCountsTheDaysInvoices)
{
    if (HasFatalFailure())
        return;
    bool discounted = false;
    for (const auto &[first, last] : demoMonths()) {
        const std::string month = first.toString("yyyy-MM").toStdString();
        const ProfitBreakdownData profit = QCoro::waitFor(ReportsService::getProfitBundle(first, last, ProfitGrain::monthly));
        double rows = 0;
        int invoices = 0, days = 0;
        for (const EmployeeProfitRow &employee : profit.employees) {
            rows += employee.profitFromInvoices();
            invoices += employee.invoiceCount;
        }
        for (const DailyProfitRow &day : profit.days)
            days += day.invoiceCount;
        EXPECT_NEAR(rows, profit.summary.profitFromInvoices, 0.01) << month;
        EXPECT_EQ(invoices, days) << month;
        discounted = discounted || profit.summary.salesDiscount > kCent;
    }
    // A month with a sales discount is among them: the two bases would part there.
    EXPECT_TRUE(discounted);
}

// One ageing of a debt: every debtor's buckets on the Customer Report are zakat's of the same
// customer (zakat's 91-120 and over 120 days in the report's "+90"), Customers 3, 4 and 5 among them,
// also after a credit sale of today.
TEST_F(DemoFiguresAgree, TheCustomerReportAgesEachDebtAsZakatDoes)
{
    if (HasFatalFailure())
        return;
    const auto agree = [this](const char *when) {
        GeneralCustomerReportController report;
        report.canView = [] { return true; };
        QCoro::waitFor(report.loadAll());
        const QList<ZakatCustomerDebt> zakat = QCoro::waitFor(ZakatService::loadCustomerDebts(demoOrganizationId, LocalIso::todayEnd()));
        QHash<QString, ZakatCustomerDebt> byId;
        for (const ZakatCustomerDebt &d : zakat)
            byId.insert(d.customerId, d);
        int compared = 0;
        bool older = false;
        for (const GeneralCustomerReportModel &c : report.customers.get()) {
            const CustomerAgingBuckets shown = report.agingOf(c);
            if (!byId.contains(c.customerId))
                continue;
            const ZakatCustomerDebt debt = byId.value(c.customerId);
            const std::array<double, 5> z = debt.aging.buckets();
            const std::string who = when + (" " + c.customerName).toStdString();
            EXPECT_NEAR(shown.upTo30Days, z[0], kCent) << who;
            EXPECT_NEAR(shown.days31To60, z[1], kCent) << who;
            EXPECT_NEAR(shown.days61To90, z[2], kCent) << who;
            EXPECT_NEAR(shown.over90Days, z[3] + z[4], kCent) << who;
            older = older || z[1] > kCent;
            ++compared;
        }
        EXPECT_GT(compared, 3) << when;
        EXPECT_TRUE(older) << when;
    };
    agree("as seeded");
    // A credit sale of 23.00 today to a customer who owes.
    const syncdb::Rows debtor = demoRows("SELECT customer_id FROM customer_transactions WHERE organization_id = ? AND deleted_at IS NULL "
                                         "AND transaction_type = 'debit' GROUP BY customer_id LIMIT 1",
                                         {demoOrganizationId});
    ASSERT_FALSE(debtor.isEmpty());
    const QString now = LocalIso::now();
    QCoro::waitFor(PowerSyncManager::db().execute(
        "INSERT INTO customer_transactions (id, organization_id, customer_id, transaction_type, amount, discount, description, "
        "created_at, updated_at) VALUES (uuid(), ?, ?, 'debit', '23.00', '0', 'Sale', ?, ?)",
        {demoOrganizationId, debtor.first().value("customer_id"), now, now}));
    agree("after a credit sale of today");
}
