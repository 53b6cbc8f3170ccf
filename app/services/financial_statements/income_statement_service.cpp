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
    co_await _paymentDiscounts(organizationId, fromIso, toIso, m);

    const InventoryBounds stock = co_await _inventoryBounds(organizationId, fromIso, toIso);
    m.openingInventory = stock.opening;
    m.openingCapitalStock = stock.capitalStock;
    m.closingInventory = stock.closing;
    m.stockCountDifference = stock.countDifference;
    m.costOfGoodsSold = m.openingInventory + m.netPurchases + m.openingCapitalStock - m.closingInventory + m.stockCountDifference;
    m.grossProfit = m.netSales - m.costOfGoodsSold;

    m.expenses = co_await _proRatedExpenses(organizationId, periodFrom, periodTo);
    m.netProfit = m.netSales - m.costOfGoodsSold;
    m.netProfit += m.stockCountDifference;
    m.netProfit += m.otherIncome;
    m.netProfit += m.cashOver - m.cashShort;
    m.netProfit += m.discountsEarned - m.discountsGranted;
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

QString IncomeStatementService::_openingPartyRows(QVariantList &params, bool opening)
{
    const QString arabic = QStringLiteral("رصيد افتتاحي");
    params << arabic << QStringLiteral("Opening credit") << QStringLiteral("Açılış kredisi") << arabic;
    const QString condition = QStringLiteral("(description IN (?, ?, ?) OR (description LIKE '[%' AND INSTR(description, ?) > 0))");
    return opening ? QStringLiteral(" AND ") + condition
                   : QStringLiteral(" AND NOT COALESCE(") + condition + QStringLiteral(", 0)");
}

QCoro::Task<void> IncomeStatementService::_paymentDiscounts(QString organizationId, QString fromIso, QString toIso,
                                                            IncomeStatementModel &m)
{
    // A payment's discount: a supplier's debit row, a customer's credit row. An opening balance's
    // discount is part of the opening position, not of a period's result.
    const auto discounts = [&](const QString &table, const QString &paymentType) -> QCoro::Task<double> {
        QVariantList params;
        params << organizationId << paymentType << fromIso << toIso;
        const QString notOpening = _openingPartyRows(params, false);
        // The table name comes from code, never from input.
        const syncdb::Rows rows = co_await MoneyDb::getAll(
            nullptr,
            QStringLiteral("SELECT COALESCE(SUM(COALESCE(CAST(discount AS REAL), 0)), 0) AS s FROM ") + table +
                QStringLiteral(" WHERE organization_id = ? AND deleted_at IS NULL AND transaction_type = ? "
                               "AND created_at >= ? AND created_at <= ?") +
                notOpening,
            params);
        co_return rows.isEmpty() ? 0.0 : numberOf(rows.first(), "s");
    };
    m.discountsEarned = co_await discounts(QStringLiteral("supplier_transactions"), QStringLiteral("debit"));
    m.discountsGranted = co_await discounts(QStringLiteral("customer_transactions"), QStringLiteral("credit"));
}

std::pair<QString, QVariantList> IncomeStatementService::_inventoryBoundsStatement(const QString &organizationId, const QString &fromIso,
                                                                                 const QString &toIso, bool fromKeptBalances)
{
    // Each product's quantities are summed first and then valued once, at its current cost. From the
    // kept balances: a product's stock at the end is the balance the database keeps of its live
    // movements (product_movement_totals) less the movements after the end or of no time, and at the
    // start that less the movements of the period, so only the movements after the start are read,
    // through the pharmacy's movements by creation. Else one pass over every movement up to the end,
    // walked in product order in their creation index, which holds every column read here. Capital
    // stock: a primary stocktaking's movements, a movement of no stocktaking and no transfer whose
    // description is a bracketed note, or goods received from or sent to another branch of the chain
    // (no purchase nor sale of this pharmacy); valued at its own cost when it has one, else at the
    // product's. A count's difference: the movements of a stocktaking of another type, at the
    // product's cost. ?1 the start, ?2 the end, ?3 the pharmacy, ?4 and ?5 the incoming and outgoing
    // types, ?6 the primary stocktaking's type.
    const QString quantity =
        QStringLiteral("(CASE WHEN opt.type = ?4 THEN CAST(opt.quantity AS REAL) WHEN opt.type = ?5 THEN -CAST(opt.quantity AS REAL) ELSE 0 END)");
    const QString capital = QStringLiteral(
        "(opt.stocktaking_id IN (SELECT st.id FROM stocktakings st WHERE st.deleted_at IS NULL AND st.type = ?6) "
        "OR (opt.stocktaking_id IS NULL AND opt.transfer_id IS NULL AND opt.chain_transfer_id IS NULL AND opt.description LIKE '[%' "
        "AND INSTR(opt.description, ']') > 0) OR (opt.stocktaking_id IS NULL AND opt.chain_transfer_id IS NOT NULL))");
    const QString counted = QStringLiteral(
        "opt.stocktaking_id IN (SELECT st.id FROM stocktakings st WHERE st.deleted_at IS NULL AND COALESCE(st.type, '') <> ?6)");
    const QString ownCost = QStringLiteral("CAST(COALESCE(opt.cost_price, 0) AS REAL)");
    // Of the movements read, those of the period (start, end].
    const QString period = fromKeptBalances ? QStringLiteral("opt.created_at <= ?2") : QStringLiteral("opt.created_at > ?1");
    // A movement's part of the period's capital stock (at its own cost, or as a quantity at the
    // product's) and of its counts' differences.
    const QString periodFigures =
        QStringLiteral("(CASE WHEN %1 AND %2 AND %3 <> 0 THEN %4 * %3 ELSE 0 END) AS capital_at_own_cost, "
                       "(CASE WHEN %1 AND %2 AND %3 = 0 THEN %4 ELSE 0 END) AS capital_quantity, "
                       "(CASE WHEN %1 AND %5 THEN %4 ELSE 0 END) AS counted_quantity")
            .arg(period, capital, ownCost, quantity, counted);
    QString perProduct;
    if (fromKeptBalances) {
        perProduct =
            QStringLiteral("SELECT k.organization_product_id AS product, "
                           "k.balance - COALESCE(t.after_end, 0) - COALESCE(t.in_period, 0) AS opening_quantity, "
                           "k.balance - COALESCE(t.after_end, 0) AS closing_quantity, COALESCE(t.capital_at_own_cost, 0) AS capital_at_own_cost, "
                           "COALESCE(t.capital_quantity, 0) AS capital_quantity, COALESCE(t.counted_quantity, 0) AS counted_quantity "
                           "FROM product_movement_totals k LEFT JOIN ("
                           "SELECT m.product AS product, SUM(m.after_end) AS after_end, SUM(m.in_period) AS in_period, "
                           "SUM(m.capital_at_own_cost) AS capital_at_own_cost, SUM(m.capital_quantity) AS capital_quantity, "
                           "SUM(m.counted_quantity) AS counted_quantity FROM ("
                           "SELECT opt.organization_product_id AS product, CASE WHEN %1 THEN 0 ELSE %2 END AS after_end, "
                           "CASE WHEN %1 THEN %2 ELSE 0 END AS in_period, %3 "
                           "FROM organization_product_transactions opt INDEXED BY opt_org_created "
                           "WHERE opt.organization_id = ?3 AND opt.deleted_at IS NULL AND opt.created_at > ?1 "
                           "UNION ALL SELECT opt.organization_product_id, %2, 0, 0, 0, 0 "
                           "FROM organization_product_transactions opt INDEXED BY opt_org_created "
                           "WHERE opt.organization_id = ?3 AND opt.deleted_at IS NULL AND opt.created_at IS NULL) m "
                           "GROUP BY m.product) t ON t.product = k.organization_product_id WHERE k.organization_id = ?3")
                .arg(period, quantity, periodFigures);
    } else {
        perProduct = QStringLiteral("SELECT m.product AS product, SUM(m.opening_quantity) AS opening_quantity, SUM(m.closing_quantity) "
                                    "AS closing_quantity, SUM(m.capital_at_own_cost) AS capital_at_own_cost, SUM(m.capital_quantity) "
                                    "AS capital_quantity, SUM(m.counted_quantity) AS counted_quantity FROM ("
                                    "SELECT opt.organization_product_id AS product, CASE WHEN %1 THEN 0 ELSE %2 END AS opening_quantity, "
                                    "%2 AS closing_quantity, %3 FROM organization_product_transactions opt INDEXED BY opt_op_created "
                                    "WHERE opt.organization_id = ?3 AND opt.deleted_at IS NULL AND opt.created_at <= ?2) m "
                                    "GROUP BY m.product")
                         .arg(period, quantity, periodFigures);
    }
    const QString sql = QStringLiteral("SELECT COALESCE(SUM(g.opening_quantity * %1), 0) AS opening, "
                                       "COALESCE(SUM(g.closing_quantity * %1), 0) AS closing, "
                                       "COALESCE(SUM(g.capital_at_own_cost + g.capital_quantity * %1), 0) AS capital_stock, "
                                       "COALESCE(SUM(g.counted_quantity * %1), 0) AS count_difference FROM (%2) g "
                                       "JOIN organization_products op ON op.id = g.product AND op.deleted_at IS NULL")
                            .arg(kProductCost, perProduct);
    QVariantList params;
    params << fromIso << toIso << organizationId << QStringLiteral("in") << QStringLiteral("out") << QStringLiteral("primary");
    return {sql, params};
}

bool IncomeStatementService::_stockFromKeptBalances(const QString &firstMovementIso, const QString &lastMovementIso, const QString &fromIso,
                                                    const QString &toIso)
{
    const auto dayOf = [](const QString &iso) { return QDate::fromString(iso.left(10), QStringLiteral("yyyy-MM-dd")); };
    const QDate first = dayOf(firstMovementIso), last = dayOf(lastMovementIso), from = dayOf(fromIso), to = dayOf(toIso);
    if (!first.isValid() || !last.isValid() || !from.isValid() || !to.isValid())
        return true;
    // A movement read through the pharmacy's movements by creation costs about twice one of the pass,
    // which reads its creation index alone.
    return 2 * from.daysTo(last) < first.daysTo(to);
}

QCoro::Task<InventoryBounds> IncomeStatementService::_inventoryBounds(QString organizationId, QString fromIso, QString toIso)
{
    // The shorter way to the period's stock: down from the kept balances over the movements after its
    // start, or up over those before its end; told apart by the span of the pharmacy's movements.
    QVariantList pharmacy;
    pharmacy << organizationId;
    const syncdb::Rows span = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT (SELECT created_at FROM organization_product_transactions INDEXED BY opt_org_created WHERE organization_id = ?1 "
                       "AND created_at IS NOT NULL ORDER BY created_at LIMIT 1) AS first, (SELECT created_at FROM "
                       "organization_product_transactions INDEXED BY opt_org_created WHERE organization_id = ?1 AND created_at IS NOT NULL "
                       "ORDER BY created_at DESC LIMIT 1) AS last"),
        pharmacy);
    const bool fromKept = span.isEmpty() || _stockFromKeptBalances(RowValues::toText(span.first().value(QStringLiteral("first"))),
                                                                   RowValues::toText(span.first().value(QStringLiteral("last"))),
                                                                   fromIso, toIso);
    const auto [sql, params] = _inventoryBoundsStatement(organizationId, fromIso, toIso, fromKept);
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
    InventoryBounds bounds;
    if (!rows.isEmpty()) {
        bounds.opening = numberOf(rows.first(), "opening");
        bounds.closing = numberOf(rows.first(), "closing");
        bounds.capitalStock = numberOf(rows.first(), "capital_stock");
        bounds.countDifference = numberOf(rows.first(), "count_difference");
    }
    co_return bounds;
}

QCoro::Task<double> IncomeStatementService::_inventoryValueAt(QString organizationId, QString asOfIso)
{
    const InventoryBounds bounds = co_await _inventoryBounds(organizationId, asOfIso, asOfIso);
    co_return bounds.closing;
}

namespace {
struct Spread {
    double paid = 0;  // Σ total of the rows
    double spread = 0; // the part of it the period recognises
};

// The expenses the query gives (total, type, from_date, to_date, created_at), spread over the period off
// the UI thread, where the rows are also let go: a pharmacy's years of expenses take tens of milliseconds.
QCoro::Task<Spread> spreadExpenses(QString sql, QVariantList params, std::optional<QDateTime> periodFrom, QDateTime periodTo)
{
    syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
    QFuture<Spread> spreading = QtConcurrent::run([rows = std::move(rows), periodFrom, periodTo]() mutable {
        QList<QVariantMap> list;
        list.reserve(rows.size());
        Spread s;
        for (QVariantMap &row : rows) {
            s.paid += RowValues::toDouble(row.value(QStringLiteral("total")));
            list << std::move(row);
        }
        rows.clear();
        s.spread = proRatedExpenseTotal(list, periodFrom, periodTo);
        return s;
    });
    Spread s = co_await spreading;
    if (!std::isfinite(s.paid))
        s.paid = 0;
    if (!std::isfinite(s.spread))
        s.spread = 0;
    co_return s;
}

const QString kExpenseRows =
    QStringLiteral("SELECT total, type, from_date, to_date, created_at FROM expenses WHERE organization_id = ? AND deleted_at IS NULL");
} // namespace

QCoro::Task<double> IncomeStatementService::_proRatedExpenses(QString organizationId, QDateTime periodFrom, QDateTime periodTo)
{
    QVariantList params;
    params << organizationId;
    const Spread s = co_await spreadExpenses(kExpenseRows, params, periodFrom, periodTo);
    co_return s.spread;
}

QCoro::Task<double> IncomeStatementService::_prepaidExpenses(QString organizationId, QDateTime asOf)
{
    QVariantList params;
    params << organizationId << LocalIso::format(asOf);
    const Spread s = co_await spreadExpenses(kExpenseRows + QStringLiteral(" AND posted_at IS NOT NULL AND posted_at <= ?"), params,
                                             std::nullopt, asOf);
    const double ahead = s.paid - s.spread;
    co_return ahead > 0 ? ahead : 0.0;
}
