#include "services/financial_statements/income_statement_service.h"

#include "core/expense_accrual/expense_accrual.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "core/utils/settled_task.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {
const QString kReturn = QStringLiteral("return");

double numberOf(const QVariantMap &row, const char *column)
{
    const double v = RowValues::toDouble(row.value(QLatin1String(column)));
    return std::isfinite(v) ? v : 0.0;
}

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

    // Every figure's read runs side by side on the readers, the stock's (the longest) first; each is
    // awaited before the result is summed, so that none outlives the figures it fills.
    QCoro::Task<InventoryBounds> stockRead = _inventoryBounds(organizationId, fromIso, toIso);
    QCoro::Task<void> sales = _ordersRevenue(organizationId, fromIso, toIso, m);
    QCoro::Task<void> purchases = _orderRequestsPurchases(organizationId, fromIso, toIso, m);
    LedgerService::SumFilter other;
    other.kind = QStringLiteral("other_income");
    other.fromIso = fromIso;
    other.asOfIso = toIso;
    LedgerService ledger;
    QCoro::Task<double> otherRead = ledger.signedSum(organizationId, other);
    QCoro::Task<void> overAndShort = _ledgerDirectionSum(organizationId, fromIso, toIso, m);
    QCoro::Task<void> discounts = _paymentDiscounts(organizationId, fromIso, toIso, m);
    QCoro::Task<double> expenses = _proRatedExpenses(organizationId, periodFrom, periodTo);

    std::exception_ptr failure;
    const InventoryBounds stock = co_await settle(stockRead, failure);
    co_await settle(sales, failure);
    co_await settle(purchases, failure);
    const double otherSigned = co_await settle(otherRead, failure);
    co_await settle(overAndShort, failure);
    co_await settle(discounts, failure);
    m.expenses = co_await settle(expenses, failure);
    if (failure)
        std::rethrow_exception(failure);

    m.otherIncome = std::isfinite(otherSigned) ? std::fabs(otherSigned) : 0.0;
    m.openingInventory = stock.opening;
    m.openingCapitalStock = stock.capitalStock;
    m.closingInventory = stock.closing;
    m.stockCountDifference = stock.countDifference;
    m.costOfGoodsSold = m.openingInventory + m.netPurchases + m.openingCapitalStock - m.closingInventory + m.stockCountDifference;
    m.grossProfit = m.netSales - m.costOfGoodsSold;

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

QString IncomeStatementService::_openingPartyCondition(QVariantList &params)
{
    const QString arabic = QStringLiteral("رصيد افتتاحي");
    params << arabic << QStringLiteral("Opening credit") << QStringLiteral("Açılış kredisi") << arabic;
    return QStringLiteral("(description IN (?, ?, ?) OR (description LIKE '[%' AND INSTR(description, ?) > 0))");
}

QString IncomeStatementService::_openingPartyRows(QVariantList &params, bool opening)
{
    const QString condition = _openingPartyCondition(params);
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
    // Both ledgers side by side.
    QCoro::Task<double> earned = discounts(QStringLiteral("supplier_transactions"), QStringLiteral("debit"));
    QCoro::Task<double> granted = discounts(QStringLiteral("customer_transactions"), QStringLiteral("credit"));
    std::exception_ptr failure;
    m.discountsEarned = co_await settle(earned, failure);
    m.discountsGranted = co_await settle(granted, failure);
    if (failure)
        std::rethrow_exception(failure);
}

namespace {
// Of the pharmacy's movements, those created up to the start (?1), inside the period, after its end
// (?2) and at no time, each a range of the creation index.
enum MovementSpan { spanBefore, spanDuring, spanAfter, spanUntimed };
const QString kSpanCondition[] = {QStringLiteral("opt.created_at <= ?1"), QStringLiteral("opt.created_at > ?1 AND opt.created_at <= ?2"),
                                  QStringLiteral("opt.created_at > ?2"), QStringLiteral("opt.created_at IS NULL")};

// A figure's expression counted with the sign: added (1), taken away (-1) or not at all (0).
QString signedBy(int sign, const QString &expression)
{
    return sign == 0 ? QStringLiteral("0") : sign > 0 ? expression : QStringLiteral("-") + expression;
}

// How each span's movements count in the opening and closing stock and in the period's figures,
// read the given way: an end read up adds the movements before it, one read down takes the later
// ones from the kept totals; the period's figures are its own movements', or the kept totals' less
// those of the movements outside it.
struct SpanSigns {
    int opening = 0, closing = 0, period = 0;
    bool read() const { return opening != 0 || closing != 0 || period != 0; }
};

SpanSigns signsOf(MovementSpan span, const StockReads &reads)
{
    SpanSigns s;
    const bool upToStart = span == spanBefore, upToEnd = span == spanBefore || span == spanDuring;
    s.opening = reads.openingDown ? (upToStart ? 0 : -1) : (upToStart ? 1 : 0);
    s.closing = reads.closingDown ? (upToEnd ? 0 : -1) : (upToEnd ? 1 : 0);
    s.period = reads.periodFromKept ? (span == spanDuring ? 0 : -1) : (span == spanDuring ? 1 : 0);
    return s;
}

// The figures each per-product row gives, each a value of stock, in the order the rows give them.
const QString kFigures[] = {QStringLiteral("opening"), QStringLiteral("closing"), QStringLiteral("capital"), QStringLiteral("counted")};
} // namespace

std::pair<QString, QVariantList> IncomeStatementService::_inventoryBoundsStatement(const QString &organizationId, const QString &fromIso,
                                                                                 const QString &toIso, StockReads reads)
{
    // Each movement counts at the cost it carries, the cost it stood at when it was made: a purchase at
    // its price, a sale or a count at the cost then. A movement of no cost of their own (none or 0) is
    // valued at the last cost a movement of its product carried before it (nought when none did), so
    // that no later purchase revalues a month already closed. Capital stock: a primary stocktaking's
    // movements, a movement of no stocktaking and no transfer whose description is a bracketed note,
    // or goods received from or sent to another branch of the chain (no purchase nor sale of this
    // pharmacy). A count's difference: the movements of a stocktaking of another type. ?1 the start,
    // ?2 the end, ?3 the pharmacy, ?4 and ?5 the incoming and outgoing types, ?6 the primary
    // stocktaking's type. A start after the end is the end: no period.
    const QString quantity =
        QStringLiteral("(CASE WHEN opt.type = ?4 THEN CAST(opt.quantity AS REAL) WHEN opt.type = ?5 THEN -CAST(opt.quantity AS REAL) ELSE 0 END)");
    const QString primary = QStringLiteral("(SELECT st.id FROM stocktakings st WHERE st.deleted_at IS NULL AND st.type = ?6)");
    const QString counts = QStringLiteral("(SELECT st.id FROM stocktakings st WHERE st.deleted_at IS NULL AND COALESCE(st.type, '') <> ?6)");
    const QString capital = QStringLiteral(
        "(opt.stocktaking_id IN %1 OR (opt.stocktaking_id IS NULL AND opt.transfer_id IS NULL AND opt.chain_transfer_id IS NULL "
        "AND opt.description LIKE '[%' AND INSTR(opt.description, ']') > 0) OR (opt.stocktaking_id IS NULL AND opt.chain_transfer_id IS NOT NULL))")
                                .arg(primary);
    const QString counted = QStringLiteral("opt.stocktaking_id IN ") + counts;
    const QString ownCost = QStringLiteral("CAST(COALESCE(opt.cost_price, 0) AS REAL)");
    // The last cost of the product's movements before this one, read backwards in the index by
    // product and creation, which holds every column read here.
    const QString costBefore = QStringLiteral(
        "COALESCE((SELECT CAST(b.cost_price AS REAL) FROM organization_product_transactions b INDEXED BY opt_op_created "
        "WHERE b.organization_product_id = opt.organization_product_id AND b.created_at < opt.created_at AND b.deleted_at IS NULL "
        "AND b.organization_id = ?3 AND CAST(COALESCE(b.cost_price, 0) AS REAL) <> 0 ORDER BY b.created_at DESC LIMIT 1), 0)");
    const QString priced = QStringLiteral("(CASE WHEN %1 <> 0 THEN %2 * %1 ELSE 0 END)").arg(ownCost, quantity);
    const QString unpriced = QStringLiteral("(CASE WHEN %1 <> 0 OR %2 = 0 THEN 0 ELSE %2 * %3 END)").arg(ownCost, quantity, costBefore);
    const QString atCost = QStringLiteral("(CASE WHEN %1 <> 0 THEN %2 * %1 WHEN %2 = 0 THEN 0 ELSE %2 * %3 END)").arg(ownCost, quantity, costBefore);
    const auto of = [](const QString &condition, const QString &expression) {
        return QStringLiteral("(CASE WHEN %1 THEN %2 ELSE 0 END)").arg(condition, expression);
    };
    const QString afterStart = QStringLiteral("opt.created_at > ?1 AND ");
    const QString start = fromIso > toIso ? toIso : fromIso;
    QString perProduct;
    if (reads.wholePass || !(reads.openingDown || reads.closingDown || reads.periodFromKept)) {
        // Every movement up to the end, each figure the value of those its condition keeps: in product
        // order through the index by product and creation, which holds every column read here, or a
        // range of the pharmacy's movements by creation.
        const auto figure = [&](const QString &condition, const QString &name) {
            return QStringLiteral("SUM(%1) AS %2_value").arg(of(condition, atCost), name);
        };
        const QString index = reads.wholePass ? QStringLiteral("opt_op_created") : QStringLiteral("opt_org_created");
        perProduct = QStringLiteral("SELECT opt.organization_product_id AS product, %1, %2, %3, %4 FROM organization_product_transactions opt "
                                    "INDEXED BY %5 WHERE opt.organization_id = ?3 AND opt.deleted_at IS NULL AND opt.created_at <= ?2 "
                                    "GROUP BY opt.organization_product_id")
                         .arg(figure(QStringLiteral("opt.created_at <= ?1"), QStringLiteral("opening")),
                              figure(QStringLiteral("1"), QStringLiteral("closing")), figure(afterStart + capital, QStringLiteral("capital")),
                              figure(afterStart + counted, QStringLiteral("counted")), index);
    } else {
        // The kept totals of the movements at their own cost and those of the spans each figure needs,
        // and the movements of no cost of their own up to the end, read for the records that have any,
        // as rows of the four figures (kFigures), summed per product.
        const auto row = [](const QString &product, const QStringList &figures, const QString &from) {
            QStringList columns{product + QStringLiteral(" AS product")};
            for (int i = 0; i < 4; ++i)
                columns << figures.at(i) + QStringLiteral(" AS %1_value").arg(kFigures[i]);
            return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
        };
        const QString zero = QStringLiteral("0");
        QStringList parts;
        const int keptOpening = reads.openingDown ? 1 : 0, keptClosing = reads.closingDown ? 1 : 0;
        if (keptOpening || keptClosing)
            parts << row(QStringLiteral("k.organization_product_id"),
                         {signedBy(keptOpening, QStringLiteral("k.own_cost_value")), signedBy(keptClosing, QStringLiteral("k.own_cost_value")),
                          zero, zero},
                         QStringLiteral("product_movement_totals k WHERE k.organization_id = ?3"));
        if (reads.periodFromKept) {
            const QString isCapital = QStringLiteral("(c.stocktaking_id IS NULL OR c.stocktaking_id IN %1)").arg(primary);
            const QString isCounted = QStringLiteral("c.stocktaking_id IN ") + counts;
            const QString when = QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END");
            parts << row(QStringLiteral("c.organization_product_id"),
                         {zero, zero, when.arg(isCapital, QStringLiteral("c.own_cost_value")), when.arg(isCounted, QStringLiteral("c.own_cost_value"))},
                         QStringLiteral("product_capital_totals c WHERE c.organization_id = ?3"));
        }
        for (const MovementSpan span : {spanBefore, spanDuring, spanAfter, spanUntimed}) {
            const SpanSigns signs = signsOf(span, reads);
            if (!signs.read() || (span == spanDuring && start == toIso))
                continue;
            parts << row(QStringLiteral("opt.organization_product_id"),
                         {signedBy(signs.opening, priced), signedBy(signs.closing, priced), signedBy(signs.period, of(capital, priced)),
                          signedBy(signs.period, of(counted, priced))},
                         QStringLiteral("organization_product_transactions opt INDEXED BY opt_org_created WHERE opt.organization_id = ?3 "
                                        "AND opt.deleted_at IS NULL AND ") +
                             kSpanCondition[span]);
        }
        parts << row(QStringLiteral("opt.organization_product_id"),
                     {of(QStringLiteral("opt.created_at <= ?1"), unpriced), unpriced, of(afterStart + capital, unpriced),
                      of(afterStart + counted, unpriced)},
                     QStringLiteral("organization_product_transactions opt INDEXED BY opt_op_created WHERE opt.organization_product_id IN "
                                    "(SELECT u.organization_product_id FROM product_movement_totals u WHERE u.organization_id = ?3 "
                                    "AND u.unpriced_movements > 0) AND opt.organization_id = ?3 AND opt.deleted_at IS NULL "
                                    "AND opt.created_at <= ?2 AND ") +
                         ownCost + QStringLiteral(" = 0"));
        QStringList sums;
        for (const QString &f : kFigures)
            sums << QStringLiteral("SUM(m.%1_value) AS %1_value").arg(f);
        perProduct = QStringLiteral("SELECT m.product AS product, %1 FROM (%2) m GROUP BY m.product")
                         .arg(sums.join(QStringLiteral(", ")), parts.join(QStringLiteral(" UNION ALL ")));
    }
    const QString valued = QStringLiteral("COALESCE(SUM(g.%1_value), 0) AS %2");
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4 FROM (%5) g JOIN organization_products op ON op.id = g.product AND op.deleted_at IS NULL")
                            .arg(valued.arg(QStringLiteral("opening"), QStringLiteral("opening")),
                                 valued.arg(QStringLiteral("closing"), QStringLiteral("closing")),
                                 valued.arg(QStringLiteral("capital"), QStringLiteral("capital_stock")),
                                 valued.arg(QStringLiteral("counted"), QStringLiteral("count_difference")), perProduct);
    QVariantList params;
    params << start << toIso << organizationId << QStringLiteral("in") << QStringLiteral("out") << QStringLiteral("primary");
    // A way that reads no stocktaking binds no type: as many values as the statement names.
    while (!params.isEmpty() && !sql.contains(QStringLiteral("?%1").arg(params.size())))
        params.removeLast();
    return {sql, params};
}

std::pair<QString, QVariantList> IncomeStatementService::_movementSpansStatement(const QString &organizationId)
{
    // A creation time is a text (the column's affinity makes it one), every one of them at least '':
    // a range of the index that steps over the movements of no time, which come first.
    const QString first = QStringLiteral("(SELECT created_at FROM organization_product_transactions INDEXED BY opt_org_created WHERE "
                                         "organization_id = ?1 AND created_at >= '' ORDER BY created_at %1 LIMIT 1)");
    const QString counted = QStringLiteral("(SELECT COUNT(*) FROM (SELECT 1 FROM organization_product_transactions INDEXED BY "
                                           "opt_org_created WHERE organization_id = ?1 AND created_at %1 LIMIT ?2))");
    QVariantList params;
    params << organizationId << kSpanCountLimit;
    return {QStringLiteral("SELECT %1 AS first, %2 AS last, %3 AS timed, %4 AS untimed")
                .arg(first.arg(QStringLiteral("ASC")), first.arg(QStringLiteral("DESC")), counted.arg(QStringLiteral(">= ''")),
                     counted.arg(QStringLiteral("IS NULL"))),
            params};
}

MovementSpans IncomeStatementService::_movementSpans(const QString &firstIso, const QString &lastIso, double timed, double untimed,
                                                     const QString &fromIso, const QString &toIso)
{
    MovementSpans spans;
    spans.untimed = untimed;
    const auto dayOf = [](const QString &iso) { return QDate::fromString(iso.left(10), QStringLiteral("yyyy-MM-dd")); };
    const QDate first = dayOf(firstIso), last = dayOf(lastIso), from = dayOf(std::min(fromIso, toIso)), to = dayOf(toIso);
    if (!first.isValid() || !last.isValid() || !from.isValid() || !to.isValid() || timed <= 0) {
        spans.during = timed;
        return spans;
    }
    const double days = double(std::max<qint64>(1, first.daysTo(last) + 1));
    const double before = std::clamp(double(first.daysTo(from)), 0.0, days);
    const double after = std::clamp(double(to.daysTo(last)), 0.0, days - before);
    spans.before = timed * before / days;
    spans.after = timed * after / days;
    spans.during = timed - spans.before - spans.after;
    return spans;
}

StockReads IncomeStatementService::_cheapestStockReads(const MovementSpans &spans)
{
    const double counts[] = {spans.before, spans.during, spans.after, spans.untimed};
    // The whole pass reads every movement's index entry, at about half the cost of one read by
    // creation, which reads only the spans the way needs.
    StockReads best;
    best.wholePass = true;
    double least = spans.before + spans.during + spans.after + spans.untimed;
    for (int way = 0; way < 8; ++way) {
        StockReads reads;
        reads.openingDown = way & 1;
        reads.closingDown = way & 2;
        reads.periodFromKept = way & 4;
        double cost = 0;
        for (const MovementSpan span : {spanBefore, spanDuring, spanAfter, spanUntimed})
            cost += signsOf(span, reads).read() ? 2 * counts[span] : 0;
        if (cost < least || (cost == least && best.wholePass)) {
            least = cost;
            best = reads;
        }
    }
    return best;
}

QCoro::Task<InventoryBounds> IncomeStatementService::_inventoryBounds(QString organizationId, QString fromIso, QString toIso)
{
    // The cheapest way to the period's stock, told by about how many movements lie before, inside and
    // after the period and at no time.
    const auto [countSql, countParams] = _movementSpansStatement(organizationId);
    const syncdb::Rows counted = co_await MoneyDb::getAll(nullptr, countSql, countParams);
    MovementSpans spans;
    if (!counted.isEmpty()) {
        const QVariantMap &row = counted.first();
        spans = _movementSpans(RowValues::toText(row.value(QStringLiteral("first"))), RowValues::toText(row.value(QStringLiteral("last"))),
                               double(RowValues::toInt(row.value(QStringLiteral("timed")))),
                               double(RowValues::toInt(row.value(QStringLiteral("untimed")))), fromIso, toIso);
    }
    const auto [sql, params] = _inventoryBoundsStatement(organizationId, fromIso, toIso, _cheapestStockReads(spans));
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

void IncomeStatementService::_fromBooksOpening(QList<QVariantMap> &rows, const QDate &booksOpen)
{
    const QString fromDate = QStringLiteral("from_date"), toDate = QStringLiteral("to_date"), type = QStringLiteral("type");
    for (QVariantMap &row : rows) {
        std::optional<QDate> startDay = _parseDay(row.value(fromDate));
        if (!startDay)
            startDay = _parseDay(row.value(QStringLiteral("created_at")));
        if (!startDay || !(*startDay < booksOpen))
            continue;
        const ExpenseAccrualWindow window =
            expenseAccrualWindowOfDays(*startDay, _parseDay(row.value(toDate)), RowValues::toText(row.value(type)));
        const QDate end = std::max(window.end.date(), booksOpen);
        row.insert(fromDate, booksOpen.toString(Qt::ISODate));
        row.insert(toDate, end.toString(Qt::ISODate));
        row.insert(type, QStringLiteral("custom"));
    }
}

QCoro::Task<std::optional<QDateTime>> IncomeStatementService::_organizationCreatedAt(QString organizationId)
{
    QVariantList params;
    params << organizationId;
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr, QStringLiteral("SELECT created_at FROM organizations WHERE id = ? AND deleted_at IS NULL LIMIT 1"), params);
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return RowValues::parseIsoLocalValue(rows.first().value(QStringLiteral("created_at")));
}

namespace {
struct Spread {
    double paid = 0;  // Σ total of the rows
    double spread = 0; // the part of it the period recognises
};

// The expenses the query gives (total, type, from_date, to_date, created_at), each over the days of its
// window from the day the pharmacy's books open, spread over the period off the UI thread, where the
// rows are also let go: a pharmacy's years of expenses take tens of milliseconds.
QCoro::Task<Spread> spreadExpenses(QString sql, QVariantList params, std::optional<QDateTime> periodFrom, QDateTime periodTo,
                                   std::optional<QDate> booksOpen)
{
    syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, sql, params);
    QFuture<Spread> spreading = QtConcurrent::run([rows = std::move(rows), periodFrom, periodTo, booksOpen]() mutable {
        QList<QVariantMap> list;
        list.reserve(rows.size());
        Spread s;
        for (QVariantMap &row : rows) {
            s.paid += RowValues::toDouble(row.value(QStringLiteral("total")));
            list << std::move(row);
        }
        rows.clear();
        if (booksOpen)
            IncomeStatementService::_fromBooksOpening(list, *booksOpen);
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

const QString kExpenseColumns = QStringLiteral("SELECT id, name, total, type, from_date, to_date, created_at");
const QString kExpenseTable = QStringLiteral(" FROM expenses WHERE organization_id = ? AND deleted_at IS NULL");
const QString kExpenseRows = kExpenseColumns + kExpenseTable;
// Binds the instant.
const QString kPaidBy = QStringLiteral(" AND posted_at IS NOT NULL AND posted_at <= ?");

QCoro::Task<std::optional<QDate>> booksOpenDay(QString organizationId)
{
    const std::optional<QDateTime> created = co_await IncomeStatementService::_organizationCreatedAt(organizationId);
    co_return created ? std::optional<QDate>(created->date()) : std::nullopt;
}

} // namespace

QCoro::Task<double> IncomeStatementService::_proRatedExpenses(QString organizationId, QDateTime periodFrom, QDateTime periodTo)
{
    QVariantList params;
    params << organizationId;
    const std::optional<QDate> booksOpen = co_await booksOpenDay(organizationId);
    const Spread s = co_await spreadExpenses(kExpenseRows, params, periodFrom, periodTo, booksOpen);
    co_return s.spread;
}

double IncomeStatementService::_prepaidOf(const QList<PrepaidEntry> &entries)
{
    double ahead = 0;
    for (const PrepaidEntry &e : entries)
        ahead += e.ahead();
    return ahead > 0 ? ahead : 0.0;
}

namespace {
// Each paid row as the result spreads it (its window already from the day the books open) with its
// part ahead of the instant, the largest part first; only parts that are rounding alone are left out.
QList<IncomeStatementService::PrepaidEntry> prepaidEntriesOf(const QList<QVariantMap> &paid, const QDateTime &asOf)
{
    QList<IncomeStatementService::PrepaidEntry> entries;
    for (const QVariantMap &row : paid) {
        IncomeStatementService::PrepaidEntry e;
        e.id = RowValues::toText(row.value(QStringLiteral("id")));
        e.name = RowValues::toText(row.value(QStringLiteral("name")));
        e.total = RowValues::toDouble(row.value(QStringLiteral("total")));
        if (const std::optional<ExpenseAccrualWindow> window = expenseRowWindow(row)) {
            e.firstDay = window->start.date();
            e.lastDay = window->end.date();
        }
        e.recognised = proRatedExpenseTotal({row}, std::nullopt, asOf);
        if (std::isfinite(e.ahead()) && std::fabs(e.ahead()) > 1e-9 * std::max(1.0, std::fabs(e.total)))
            entries << std::move(e);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const IncomeStatementService::PrepaidEntry &a, const IncomeStatementService::PrepaidEntry &b) { return a.ahead() > b.ahead(); });
    return entries;
}
} // namespace

QCoro::Task<QList<IncomeStatementService::PrepaidEntry>> IncomeStatementService::_prepaidEntries(QString organizationId, QDateTime asOf)
{
    QVariantList params;
    params << organizationId << LocalIso::format(asOf);
    const std::optional<QDate> booksOpen = co_await booksOpenDay(organizationId);
    syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, kExpenseRows + kPaidBy, params);
    // Each row as the result spreads it (from the day the books open), off the UI thread.
    QFuture<QList<PrepaidEntry>> listing = QtConcurrent::run([rows = std::move(rows), asOf, booksOpen]() mutable {
        QList<QVariantMap> list = std::move(rows);
        if (booksOpen)
            _fromBooksOpening(list, *booksOpen);
        return prepaidEntriesOf(list, asOf);
    });
    co_return co_await listing;
}

QCoro::Task<IncomeStatementService::ExpensesAt> IncomeStatementService::_expensesAt(QString organizationId, QDateTime asOf,
                                                                                  std::optional<QDate> booksOpen)
{
    QVariantList params;
    params << organizationId;
    syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, kExpenseColumns + QStringLiteral(", posted_at") + kExpenseTable, params);
    // Paid by the instant (kPaidBy's rule) or not, each spread from the day the books open, off the UI thread.
    QFuture<ExpensesAt> splitting = QtConcurrent::run([rows = std::move(rows), asOf, booksOpen]() mutable {
        const QString at = LocalIso::format(asOf);
        QList<QVariantMap> paid, unpaid;
        for (QVariantMap &row : rows) {
            const QVariant posted = row.value(QStringLiteral("posted_at"));
            if (!RowValues::isNull(posted) && RowValues::toText(posted) <= at)
                paid << std::move(row);
            else
                unpaid << std::move(row);
        }
        rows.clear();
        if (booksOpen) {
            _fromBooksOpening(paid, *booksOpen);
            _fromBooksOpening(unpaid, *booksOpen);
        }
        ExpensesAt figures;
        figures.prepaid = prepaidEntriesOf(paid, asOf);
        const double accrued = proRatedExpenseTotal(unpaid, std::nullopt, asOf);
        figures.accrued = std::isfinite(accrued) ? accrued : 0.0;
        return figures;
    });
    co_return co_await splitting;
}

