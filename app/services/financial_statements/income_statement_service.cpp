#include "services/financial_statements/income_statement_service.h"

#include "core/expense_accrual/expense_accrual.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {
const QString kReturn = QStringLiteral("return");

double numberOf(const QVariantMap &row, const char *column)
{
    const double v = RowValues::toDouble(row.value(QLatin1String(column)));
    return std::isfinite(v) ? v : 0.0;
}

// The product's current cost: its average cost, else its cost price, else 0.
const QString kProductCost = QStringLiteral("COALESCE(op.avg_cost_price, op.cost_price, 0)");
const QString kSignedQuantity = QStringLiteral(
    "(CASE WHEN opt.type = ? THEN CAST(opt.quantity AS REAL) WHEN opt.type = ? THEN -CAST(opt.quantity AS REAL) ELSE 0 END)");

// Totals of a table with a type column: everything that is not a return, the returns, and the net.
const QString kTypedTotals = QStringLiteral(
    "SELECT COALESCE(SUM(CASE WHEN LOWER(COALESCE(t.type, '')) <> ? THEN COALESCE(CAST(t.total AS REAL), 0) ELSE 0 END), 0) AS gross, "
    "COALESCE(SUM(CASE WHEN LOWER(COALESCE(t.type, '')) = ? THEN COALESCE(CAST(t.total AS REAL), 0) ELSE 0 END), 0) AS returns ");
// Gross (not returns) and returns of the rows the clause keeps; the clause's values follow the two types.
QCoro::Task<std::pair<double, double>> typedTotals(QString fromWhere, QVariantList filter)
{
    QVariantList params;
    params << kReturn << kReturn << filter;
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, kTypedTotals + fromWhere, params);
    if (rows.isEmpty())
        co_return std::pair<double, double>(0.0, 0.0);
    co_return std::pair<double, double>(numberOf(rows.first(), "gross"), numberOf(rows.first(), "returns"));
}
} // namespace

QCoro::Task<IncomeStatementModel> IncomeStatementService::compute(QString organizationId, QDateTime periodFrom, QDateTime periodTo)
{
    MoneyDb::open();
    IncomeStatementModel m;
    m.periodFrom = periodFrom;
    m.periodTo = periodTo;
    const QString fromIso = LocalIso::format(periodFrom);
    const QString toIso = LocalIso::format(periodTo);

    co_await _ordersRevenue(organizationId, fromIso, toIso, m);
    co_await _orderRequestsPurchases(organizationId, fromIso, toIso, m);

    LedgerService::SumFilter other;
    other.kind = QStringLiteral("other_income");
    other.fromIso = fromIso;
    other.asOfIso = toIso;
    const double otherSigned = co_await LedgerService().signedSum(organizationId, other);
    m.otherIncome = std::isfinite(otherSigned) ? std::fabs(otherSigned) : 0.0;

    co_await _ledgerDirectionSum(organizationId, fromIso, toIso, m);

    const InventoryBounds stock = co_await _inventoryBounds(organizationId, fromIso, toIso);
    m.openingInventory = stock.opening;
    m.openingCapitalStock = stock.capitalStock;
    m.closingInventory = stock.closing;
    m.costOfGoodsSold = m.openingInventory + m.netPurchases + m.openingCapitalStock - m.closingInventory;
    m.grossProfit = m.netSales - m.costOfGoodsSold;

    m.expenses = co_await _proRatedExpenses(organizationId, periodFrom, periodTo);
    m.netProfit = m.netSales - m.costOfGoodsSold;
    m.netProfit += m.otherIncome;
    m.netProfit += m.cashOver - m.cashShort;
    m.netProfit -= m.expenses;
    co_return m;
}

QCoro::Task<std::optional<QString>> IncomeStatementService::pharmacyTimeZone(QString organizationId)
{
    QVariantList params;
    params << organizationId;
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr, QStringLiteral("SELECT timezone FROM organizations WHERE id = ? AND deleted_at IS NULL LIMIT 1"), params);
    const QString zone = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("timezone")).toString().trimmed();
    if (zone.isEmpty())
        co_return std::nullopt;
    co_return zone;
}

QCoro::Task<void> IncomeStatementService::_ordersRevenue(QString organizationId, QString fromIso, QString toIso, IncomeStatementModel &m)
{
    QVariantList filter;
    filter << organizationId << fromIso << toIso;
    const QString fromWhere = QStringLiteral("FROM orders t WHERE t.organization_id = ? AND t.deleted_at IS NULL "
                                             "AND t.created_at >= ? AND t.created_at <= ?") +
                              ReportRowGuards::realOrders(QStringLiteral("t"));
    std::tie(m.grossSales, m.salesReturns) = co_await typedTotals(fromWhere, filter);
    m.netSales = m.grossSales - m.salesReturns;
}

QCoro::Task<void> IncomeStatementService::_orderRequestsPurchases(QString organizationId, QString fromIso, QString toIso,
                                                                   IncomeStatementModel &m)
{
    const QString cancelled = QStringLiteral("cancelled");
    QVariantList filter;
    filter << organizationId << fromIso << toIso << cancelled << QStringLiteral("rejected") << cancelled;
    const QString fromWhere = QStringLiteral("FROM order_requests t WHERE t.organization_id = ? AND t.deleted_at IS NULL "
                                             "AND t.created_at >= ? AND t.created_at <= ? "
                                             "AND LOWER(COALESCE(t.status, '')) NOT IN (?, ?) "
                                             "AND NOT EXISTS (SELECT 1 FROM order_requests parent WHERE parent.id = t.parent_id "
                                             "AND LOWER(COALESCE(parent.status, '')) = ?)");
    std::tie(m.grossPurchases, m.purchaseReturns) = co_await typedTotals(fromWhere, filter);
    m.netPurchases = m.grossPurchases - m.purchaseReturns;
}

QCoro::Task<void> IncomeStatementService::_ledgerDirectionSum(QString organizationId, QString fromIso, QString toIso,
                                                               IncomeStatementModel &m)
{
    QVariantList params;
    params << QStringLiteral("in") << QStringLiteral("out") << organizationId << QStringLiteral("count_adjustment") << fromIso << toIso;
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN direction = ? THEN CAST(amount AS REAL) ELSE 0 END), 0) AS over_amount, "
                       "COALESCE(SUM(CASE WHEN direction = ? THEN CAST(amount AS REAL) ELSE 0 END), 0) AS short_amount "
                       "FROM ledger_entries WHERE organization_id = ? AND deleted_at IS NULL AND kind = ? "
                       "AND occurred_at >= ? AND occurred_at <= ?"),
        params);
    if (!rows.isEmpty()) {
        m.cashOver = numberOf(rows.first(), "over_amount");
        m.cashShort = numberOf(rows.first(), "short_amount");
    }
}

QCoro::Task<InventoryBounds> IncomeStatementService::_inventoryBounds(QString organizationId, QString fromIso, QString toIso)
{
    // One pass over the movements, summed per product first and then valued at each product's cost,
    // so that the product is read once rather than once per movement. Capital stock: a primary
    // stocktaking's movements, or a movement of no stocktaking and no transfer whose description is a
    // bracketed note; valued at its own cost when it has one, else at the product's.
    const QString capital = QStringLiteral(
        "opt.created_at > ? AND (opt.stocktaking_id IN (SELECT st.id FROM stocktakings st WHERE st.deleted_at IS NULL AND st.type = ?) "
        "OR (opt.stocktaking_id IS NULL AND opt.transfer_id IS NULL AND opt.chain_transfer_id IS NULL AND opt.description LIKE '[%' "
        "AND INSTR(opt.description, ']') > 0))");
    const QString ownCost = QStringLiteral("CAST(COALESCE(opt.cost_price, 0) AS REAL)");
    const QString sql =
        QStringLiteral("SELECT COALESCE(SUM(g.opening_quantity * ") + kProductCost + QStringLiteral("), 0) AS opening, "
                       "COALESCE(SUM(g.closing_quantity * ") + kProductCost + QStringLiteral("), 0) AS closing, "
                       "COALESCE(SUM(g.capital_at_own_cost + g.capital_quantity * ") + kProductCost + QStringLiteral("), 0) AS capital_stock "
                       "FROM (SELECT opt.organization_product_id AS product, "
                       "SUM(CASE WHEN opt.created_at <= ? THEN ") + kSignedQuantity + QStringLiteral(" ELSE 0 END) AS opening_quantity, "
                       "SUM(") + kSignedQuantity + QStringLiteral(") AS closing_quantity, "
                       "SUM(CASE WHEN ") + capital + QStringLiteral(" AND ") + ownCost + QStringLiteral(" <> 0 THEN ") + kSignedQuantity +
        QStringLiteral(" * ") + ownCost + QStringLiteral(" ELSE 0 END) AS capital_at_own_cost, "
                       "SUM(CASE WHEN ") + capital + QStringLiteral(" AND ") + ownCost + QStringLiteral(" = 0 THEN ") + kSignedQuantity +
        QStringLiteral(" ELSE 0 END) AS capital_quantity "
                       "FROM organization_product_transactions opt "
                       "WHERE opt.organization_id = ? AND opt.deleted_at IS NULL AND opt.created_at <= ? "
                       "GROUP BY opt.organization_product_id) g "
                       "JOIN organization_products op ON op.id = g.product AND op.deleted_at IS NULL");
    // In the order of the placeholders: opening, closing, the two capital sums, then the filter.
    const QString in = QStringLiteral("in");
    const QString out = QStringLiteral("out");
    const QString primary = QStringLiteral("primary");
    QVariantList params;
    params << fromIso << in << out << in << out << fromIso << primary << in << out << fromIso << primary << in << out << organizationId
           << toIso;
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
    InventoryBounds bounds;
    if (!rows.isEmpty()) {
        bounds.opening = numberOf(rows.first(), "opening");
        bounds.closing = numberOf(rows.first(), "closing");
        bounds.capitalStock = numberOf(rows.first(), "capital_stock");
    }
    co_return bounds;
}

QCoro::Task<double> IncomeStatementService::_inventoryValueAt(QString organizationId, QString asOfIso)
{
    const InventoryBounds bounds = co_await _inventoryBounds(organizationId, asOfIso, asOfIso);
    co_return bounds.closing;
}

QCoro::Task<double> IncomeStatementService::_proRatedExpenses(QString organizationId, QDateTime periodFrom, QDateTime periodTo)
{
    QVariantList params;
    params << organizationId;
    syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT total, type, from_date, to_date, created_at FROM expenses WHERE organization_id = ? AND deleted_at IS NULL"),
        params);
    // Spread over the period off the UI thread, where the rows are also let go: a pharmacy's years of
    // expenses take tens of milliseconds.
    QFuture<double> spreading = QtConcurrent::run([rows = std::move(rows), periodFrom, periodTo]() mutable {
        QList<QVariantMap> list;
        list.reserve(rows.size());
        for (QVariantMap &row : rows)
            list << std::move(row);
        rows.clear();
        return proRatedExpenseTotal(list, periodFrom, periodTo);
    });
    const double total = co_await spreading;
    co_return std::isfinite(total) ? total : 0.0;
}
