#pragma once

// The income statement's and the balance sheet's figures written by hand, statement by statement on
// the database's readers one after the other, for the benches that set them beside the services' and
// the screens' loads.
#include "bench_database.h"

#include "core/expense_accrual/expense_accrual.h"
#include "core/utils/local_iso.h"
#include "services/financial_statements/balance_sheet_service.h"
#include "services/financial_statements/income_statement_service.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace statements_by_hand {
inline double number(const syncdb::Row &row, const char *column)
{
    const double v = row.value(QLatin1String(column)).toDouble();
    return std::isfinite(v) ? v : 0.0;
}

inline syncdb::Rows raw(const QString &sql, const QVariantList &params)
{
    QElapsedTimer t;
    t.start();
    syncdb::Rows r = wait(PowerSyncManager::db().getAll(sql, params));
    if (qEnvironmentVariableIsSet("KAVELO_BENCH_PARTS"))
        std::fprintf(stderr, "  by hand %8.1f ms: %s\n", t.nsecsElapsed() / 1e6, qPrintable(sql.simplified().left(110)));
    return r;
}

// The same read as a task of its own, started at once, so that reads the app runs side by side run
// side by side here too, on the same readers.
inline QCoro::Task<syncdb::Rows> started(QString sql, QVariantList params)
{
    QElapsedTimer t;
    t.start();
    syncdb::Rows r = co_await PowerSyncManager::db().getAll(sql, params);
    if (qEnvironmentVariableIsSet("KAVELO_BENCH_PARTS"))
        std::fprintf(stderr, "  by hand %8.1f ms: %s\n", t.nsecsElapsed() / 1e6, qPrintable(sql.simplified().left(110)));
    co_return r;
}

inline syncdb::Row firstOf(const syncdb::Rows &rows)
{
    return rows.isEmpty() ? syncdb::Row() : rows.first();
}

inline const QString kQuantity = QStringLiteral("(CASE WHEN opt.type = 'in' THEN CAST(opt.quantity AS REAL) WHEN opt.type = 'out' THEN "
                                         "-CAST(opt.quantity AS REAL) ELSE 0 END)");
inline const QString kCost = QStringLiteral("COALESCE(op.avg_cost_price, op.cost_price, 0)");
// A capital movement: a primary stocktaking's, a bracketed note of no stocktaking nor transfer, or
// goods from or to another branch of the chain.
inline const QString kCapitalMark = QStringLiteral(
    "(opt.stocktaking_id IN (SELECT id FROM stocktakings WHERE deleted_at IS NULL AND type = 'primary') "
    "OR (opt.stocktaking_id IS NULL AND opt.transfer_id IS NULL AND opt.chain_transfer_id IS NULL AND opt.description LIKE '[%' "
    "AND INSTR(opt.description, ']') > 0) OR (opt.stocktaking_id IS NULL AND opt.chain_transfer_id IS NOT NULL))");
// A capital movement of the period (after ?1).
inline const QString kCapital = QStringLiteral("opt.created_at > ?1 AND ") + kCapitalMark;
// A count's movement: a stocktaking of another type than the primary one.
inline const QString kCounted =
    QStringLiteral("opt.stocktaking_id IN (SELECT id FROM stocktakings WHERE deleted_at IS NULL AND COALESCE(type, '') <> 'primary')");

// The stock's opening, closing, capital and counts' figures in one pass (?1 the start, ?2 the pharmacy,
// ?3 the end): each movement at the cost it carries, those of none summed per product as a quantity
// valued at the product's cost.
inline QString rawStockSql()
{
    const QString own = QStringLiteral("CAST(COALESCE(opt.cost_price, 0) AS REAL)");
    const auto sums = [&](const QString &condition, const QString &name) {
        return QStringLiteral("SUM(CASE WHEN %1 AND %2 <> 0 THEN %3 * %2 ELSE 0 END) AS %4v, SUM(CASE WHEN %1 AND %2 = 0 THEN %3 ELSE 0 END) AS %4q")
            .arg(condition, own, kQuantity, name);
    };
    return QStringLiteral("SELECT SUM(g.ov + g.oq * %1) AS opening, SUM(g.cv + g.cq * %1) AS closing, SUM(g.kv + g.kq * %1) AS capital_stock, "
                          "SUM(g.dv + g.dq * %1) AS count_difference FROM (SELECT organization_product_id AS product, %2, %3, %4, %5 "
                          "FROM organization_product_transactions opt WHERE opt.organization_id = ?2 AND opt.deleted_at IS NULL "
                          "AND opt.created_at <= ?3 GROUP BY organization_product_id) g "
                          "JOIN organization_products op ON op.id = g.product AND op.deleted_at IS NULL")
        .arg(kCost, sums(QStringLiteral("opt.created_at <= ?1"), QStringLiteral("o")), sums(QStringLiteral("1"), QStringLiteral("c")),
             sums(kCapital, QStringLiteral("k")), sums(QStringLiteral("opt.created_at > ?1 AND ") + kCounted, QStringLiteral("d")));
}

// A movement's value at its own cost (where it carries one) and its quantity of no cost.
inline const QString kOwnCost = QStringLiteral("CAST(COALESCE(opt.cost_price, 0) AS REAL)");
inline QString valuedOwn()
{
    return QStringLiteral("(CASE WHEN %1 <> 0 THEN %2 * %1 ELSE 0 END)").arg(kOwnCost, kQuantity);
}
inline QString unpricedOwn()
{
    return QStringLiteral("(CASE WHEN %1 = 0 THEN %2 ELSE 0 END)").arg(kOwnCost, kQuantity);
}

// The stock's four figures (?1 the start, ?2 the pharmacy, ?3 the end): each product's kept value and
// unpriced quantity of its live movements (product_movement_totals) less the movements after the end
// or of no time give the closing stock, less those of the period too the opening one, so that only
// the movements after the start are read; the unpriced quantities valued at the product's cost.
inline QString rawStockFromKeptSql()
{
    // The movements after the start, and apart those of no time, each read through the pharmacy's
    // movements by creation.
    const QString movements = QStringLiteral("SELECT organization_product_id AS product, %1 AS v, %2 AS p, opt.created_at AS at, "
                                             "(%3) AS capital, (%4) AS counted FROM organization_product_transactions opt "
                                             "INDEXED BY opt_org_created WHERE opt.organization_id = ?2 AND opt.deleted_at IS NULL AND opt.created_at %5")
                                  .arg(valuedOwn(), unpricedOwn(), kCapital, kCounted, QStringLiteral("%1"));
    return QStringLiteral("SELECT SUM(k.own_cost_value - COALESCE(m.lv, 0) - COALESCE(m.ov, 0) + (k.unpriced_balance - COALESCE(m.lp, 0) "
                          "- COALESCE(m.op, 0)) * %1) AS opening, SUM(k.own_cost_value - COALESCE(m.lv, 0) + (k.unpriced_balance - "
                          "COALESCE(m.lp, 0)) * %1) AS closing, SUM(COALESCE(m.kv, 0) + COALESCE(m.kp, 0) * %1) AS capital_stock, "
                          "SUM(COALESCE(m.dv, 0) + COALESCE(m.dp, 0) * %1) AS count_difference "
                          "FROM product_movement_totals k JOIN organization_products op ON op.id = k.organization_product_id AND op.deleted_at IS NULL "
                          "LEFT JOIN (SELECT product, SUM(CASE WHEN at IS NULL OR at > ?3 THEN v ELSE 0 END) AS lv, "
                          "SUM(CASE WHEN at IS NULL OR at > ?3 THEN p ELSE 0 END) AS lp, SUM(CASE WHEN at <= ?3 THEN v ELSE 0 END) AS ov, "
                          "SUM(CASE WHEN at <= ?3 THEN p ELSE 0 END) AS op, SUM(CASE WHEN at <= ?3 AND capital THEN v ELSE 0 END) AS kv, "
                          "SUM(CASE WHEN at <= ?3 AND capital THEN p ELSE 0 END) AS kp, SUM(CASE WHEN at <= ?3 AND counted THEN v ELSE 0 END) AS dv, "
                          "SUM(CASE WHEN at <= ?3 AND counted THEN p ELSE 0 END) AS dp "
                          "FROM (%2 UNION ALL %3) GROUP BY product) m ON m.product = k.organization_product_id WHERE k.organization_id = ?2")
        .arg(kCost, movements.arg(QStringLiteral("> ?1")), movements.arg(QStringLiteral("IS NULL")));
}

// The stock's four figures with each end read the cheaper way for a period from the first movements
// to the last (?1 the start, ?2 the pharmacy, ?3 the end): the opening up over the movements before
// the start, the closing as each product's kept value and unpriced quantity (product_movement_totals)
// less the movements after the end or of no time, the capital stock and the counts' differences as
// the kept totals of the movements that may stand as either (product_capital_totals) less those
// before the start, after the end or of no time; the movements read through the pharmacy's
// movements by creation, the unpriced quantities valued at the product's cost.
inline QString rawStockEndsSql()
{
    // Per movement: opening value and quantity, closing, capital, counted.
    const QString movements = QStringLiteral("SELECT organization_product_id AS product, %1 FROM organization_product_transactions opt "
                                             "INDEXED BY opt_org_created WHERE opt.organization_id = ?2 AND opt.deleted_at IS NULL AND opt.created_at %2");
    const QString v = valuedOwn(), p = unpricedOwn();
    const QString capital = QStringLiteral("(stocktaking_id IS NULL OR stocktaking_id IN (SELECT id FROM stocktakings WHERE deleted_at IS NULL "
                                           "AND type = 'primary'))");
    const QString counted = QStringLiteral("stocktaking_id IN (SELECT id FROM stocktakings WHERE deleted_at IS NULL "
                                           "AND COALESCE(type, '') <> 'primary')");
    const auto when = [](const QString &condition, const QString &e) { return QStringLiteral("CASE WHEN %1 THEN -%2 ELSE 0 END").arg(condition, e); };
    const QString outside = QStringLiteral("0, 0, -%1, -%2, %3, %4, %5, %6")
                                .arg(v, p, when(kCapitalMark, v), when(kCapitalMark, p), when(kCounted, v), when(kCounted, p));
    const QString before = movements.arg(QStringLiteral("%1, %2, 0, 0, %3, %4, %5, %6")
                                             .arg(v, p, when(kCapitalMark, v), when(kCapitalMark, p), when(kCounted, v), when(kCounted, p)),
                                         QStringLiteral("<= ?1"));
    return QStringLiteral("SELECT SUM(g.ov + g.op * %1) AS opening, SUM(g.cv + g.cp * %1) AS closing, SUM(g.kv + g.kp * %1) AS capital_stock, "
                          "SUM(g.dv + g.dp * %1) AS count_difference FROM "
                          "(SELECT product, SUM(ov) AS ov, SUM(op) AS op, SUM(cv) AS cv, SUM(cp) AS cp, SUM(kv) AS kv, SUM(kp) AS kp, "
                          "SUM(dv) AS dv, SUM(dp) AS dp FROM ("
                          "SELECT organization_product_id AS product, 0 AS ov, 0 AS op, own_cost_value AS cv, unpriced_balance AS cp, 0 AS kv, "
                          "0 AS kp, 0 AS dv, 0 AS dp FROM product_movement_totals WHERE organization_id = ?2 "
                          "UNION ALL SELECT organization_product_id, 0, 0, 0, 0, CASE WHEN %2 THEN own_cost_value ELSE 0 END, "
                          "CASE WHEN %2 THEN unpriced_quantity ELSE 0 END, CASE WHEN %3 THEN own_cost_value ELSE 0 END, "
                          "CASE WHEN %3 THEN unpriced_quantity ELSE 0 END FROM product_capital_totals WHERE organization_id = ?2 "
                          "UNION ALL %4 UNION ALL %5 UNION ALL %6) GROUP BY product) g "
                          "JOIN organization_products op ON op.id = g.product AND op.deleted_at IS NULL")
        .arg(kCost, capital, counted, before, movements.arg(outside, QStringLiteral("> ?3")), movements.arg(outside, QStringLiteral("IS NULL")));
}

// The same, each movement up to the end read through the pharmacy's movements by creation (none of
// no time).
inline QString rawStockUpSql()
{
    return rawStockSql().replace(QStringLiteral("FROM organization_product_transactions opt WHERE"),
                                 QStringLiteral("FROM organization_product_transactions opt INDEXED BY opt_org_created WHERE"));
}

// The same with every movement joined to its product and stocktaking (the one-row-per-movement form).
inline QString rawStockPerMovementSql()
{
    return QStringLiteral("SELECT SUM(CASE WHEN opt.created_at <= ?1 THEN %1 * %2 ELSE 0 END) AS opening, SUM(%1 * %2) AS closing "
                          "FROM organization_product_transactions opt "
                          "JOIN organization_products op ON op.id = opt.organization_product_id AND op.deleted_at IS NULL "
                          "LEFT JOIN stocktakings st ON st.id = opt.stocktaking_id AND st.deleted_at IS NULL "
                          "WHERE opt.organization_id = ?2 AND opt.deleted_at IS NULL AND opt.created_at <= ?3")
        .arg(kQuantity, kCost);
}

// A party's opening-balance row: one of the three texts, or a bracketed note that holds the Arabic one.
inline const QString kOpeningRow = QStringLiteral("(description IN ('رصيد افتتاحي', 'Opening credit', 'Açılış kredisi') OR "
                                                  "(description LIKE '[%' AND INSTR(description, 'رصيد افتتاحي') > 0))");

// The stock's four figures the cheapest way, told by about how many movements lie before, inside and
// after the period and at no time: the movements with a creation time (a text, at least ''; counted
// up to 50,000) spread over the days from the first to the last, those of none counted alike. One
// pass up to its end, down from the kept totals over the movements after its start, both ends apart
// over the movements outside the period, or up over those before its end (one read by creation
// costing twice one of the pass).
inline QString cheapestStockSql(const syncdb::Row &spans, const QDateTime &from, const QDateTime &to)
{
    const QDate first = QDate::fromString(spans.value(QStringLiteral("first")).toString().left(10), Qt::ISODate);
    const QDate last = QDate::fromString(spans.value(QStringLiteral("last")).toString().left(10), Qt::ISODate);
    const double timed = first.isValid() ? number(spans, "timed") : 0, u = number(spans, "u");
    const double days = std::max<qint64>(1, first.daysTo(last) + 1);
    const double b = first.isValid() ? timed * std::clamp<double>(first.daysTo(std::min(from, to).date()), 0, days) / days : 0;
    const double a = first.isValid() ? timed * std::clamp<double>(to.date().daysTo(last), 0, days) / days : 0;
    const double d = timed - b - a;
    const std::pair<double, QString> ways[] = {{b + d + a + u, rawStockSql()}, {2 * (d + a + u), rawStockFromKeptSql()},
                                               {2 * (b + a + u), rawStockEndsSql()}, {2 * (b + d), rawStockUpSql()}};
    return std::min_element(std::begin(ways), std::end(ways), [](const auto &x, const auto &y) { return x.first < y.first; })->second;
}

inline QCoro::Task<syncdb::Rows> rawStock(QString kOrg, QDateTime from, QDateTime to)
{
    const QVariantList pharmacy{kOrg};
    const syncdb::Row spans = firstOf(co_await started(
        QStringLiteral("SELECT (SELECT MIN(created_at) FROM organization_product_transactions WHERE organization_id = ?1) "
                       "AS first, (SELECT MAX(created_at) FROM organization_product_transactions WHERE organization_id = ?1) "
                       "AS last, (SELECT COUNT(*) FROM (SELECT 1 FROM organization_product_transactions WHERE "
                       "organization_id = ?1 AND created_at >= '' LIMIT 50000)) AS timed, (SELECT COUNT(*) FROM "
                       "(SELECT 1 FROM organization_product_transactions WHERE organization_id = ?1 AND created_at IS NULL "
                       "LIMIT 50000)) AS u"),
        pharmacy));
    const QVariantList bounds{LocalIso::format(from), kOrg, LocalIso::format(to)};
    co_return co_await started(cheapestStockSql(spans, from, to), bounds);
}

// The income statement's figures written by hand: sales, purchases, the ledger's other income and
// count adjustments in one statement, the payments' discounts (a supplier's debit rows, a customer's
// credit rows, opening balances left out) in another, the stock's four figures in one pass, the
// expenses spread from the day the pharmacy's books open (its creation's day). The statements run
// side by side on the readers, as the service runs its own, the stock's first.
inline QCoro::Task<IncomeStatementModel> rawIncomeStatementRead(QString kOrg, QDateTime from, QDateTime to)
{
    const QString f = LocalIso::format(from), t = LocalIso::format(to);
    IncomeStatementModel m;
    QCoro::Task<syncdb::Rows> stockRead = rawStock(kOrg, from, to);
    const auto netOf = [&](const QString &fromWhere) {
        return started(QStringLiteral("SELECT SUM(CASE WHEN LOWER(COALESCE(t.type, '')) <> 'return' THEN CAST(t.total AS REAL) "
                                      "ELSE 0 END) AS gross, SUM(CASE WHEN LOWER(COALESCE(t.type, '')) = 'return' THEN "
                                      "CAST(t.total AS REAL) ELSE 0 END) AS returns ") + fromWhere,
                       {kOrg, f, t});
    };
    QCoro::Task<syncdb::Rows> salesRead = netOf(QStringLiteral("FROM orders t WHERE t.organization_id = ? AND t.deleted_at IS NULL AND t.created_at >= ? "
                                      "AND t.created_at <= ? AND LOWER(COALESCE(t.status, '')) != 'cancelled' "
                                      "AND NOT EXISTS (SELECT 1 FROM orders p WHERE p.id = t.parent_id)"));
    QCoro::Task<syncdb::Rows> purchasesRead = netOf(QStringLiteral("FROM order_requests t WHERE t.organization_id = ? AND t.deleted_at IS NULL AND t.created_at >= ? "
                                          "AND t.created_at <= ? AND LOWER(COALESCE(t.status, '')) NOT IN ('cancelled', 'rejected') "
                                          "AND NOT EXISTS (SELECT 1 FROM order_requests p WHERE p.id = t.parent_id "
                                          "AND LOWER(COALESCE(p.status, '')) = 'cancelled')"));
    QCoro::Task<syncdb::Rows> ledgerRead = started(QStringLiteral(
        "SELECT SUM(CASE WHEN kind = 'other_income' THEN (CASE WHEN direction = 'in' THEN amount ELSE -amount END) ELSE 0 END) AS other, "
        "SUM(CASE WHEN kind = 'count_adjustment' AND direction = 'in' THEN CAST(amount AS REAL) ELSE 0 END) AS over_amount, "
        "SUM(CASE WHEN kind = 'count_adjustment' AND direction = 'out' THEN CAST(amount AS REAL) ELSE 0 END) AS short_amount "
        "FROM ledger_entries WHERE organization_id = ? AND deleted_at IS NULL AND kind IN ('other_income', 'count_adjustment') "
        "AND occurred_at >= ? AND occurred_at <= ?"),
        {kOrg, f, t});
    const QString discounts = QStringLiteral("(SELECT SUM(CAST(discount AS REAL)) FROM %1 WHERE organization_id = ?1 AND deleted_at IS NULL "
                                             "AND transaction_type = '%2' AND created_at >= ?2 AND created_at <= ?3 AND NOT COALESCE(%3, 0))");
    QCoro::Task<syncdb::Rows> discountsRead = started(QStringLiteral("SELECT %1 AS earned, %2 AS granted")
                                           .arg(discounts.arg(QStringLiteral("supplier_transactions"), QStringLiteral("debit"), kOpeningRow),
                                                discounts.arg(QStringLiteral("customer_transactions"), QStringLiteral("credit"), kOpeningRow)),
                                       {kOrg, f, t});
    QCoro::Task<syncdb::Rows> expensesRead = started(
        QStringLiteral("SELECT total, type, from_date, to_date, created_at FROM expenses WHERE organization_id = ? AND deleted_at IS NULL"),
        {kOrg});
    QCoro::Task<syncdb::Rows> createdRead =
        started(QStringLiteral("SELECT created_at FROM organizations WHERE id = ? AND deleted_at IS NULL"), {kOrg});

    const syncdb::Row stock = firstOf(co_await std::move(stockRead));
    const syncdb::Row sales = firstOf(co_await std::move(salesRead));
    const syncdb::Row purchases = firstOf(co_await std::move(purchasesRead));
    const syncdb::Row ledger = firstOf(co_await std::move(ledgerRead));
    const syncdb::Row discounted = firstOf(co_await std::move(discountsRead));
    const syncdb::Rows expenseRows = co_await std::move(expensesRead);
    const syncdb::Row created = firstOf(co_await std::move(createdRead));

    m.netSales = number(sales, "gross") - number(sales, "returns");
    m.netPurchases = number(purchases, "gross") - number(purchases, "returns");
    m.otherIncome = std::fabs(number(ledger, "other"));
    m.cashOver = number(ledger, "over_amount");
    m.cashShort = number(ledger, "short_amount");
    m.discountsEarned = number(discounted, "earned");
    m.discountsGranted = number(discounted, "granted");
    m.openingInventory = number(stock, "opening");
    m.closingInventory = number(stock, "closing");
    m.openingCapitalStock = number(stock, "capital_stock");
    m.stockCountDifference = number(stock, "count_difference");
    QList<QVariantMap> expenses;
    expenses.reserve(expenseRows.size());
    for (const syncdb::Row &r : expenseRows)
        expenses << r;
    const QDate open = QDate::fromString(created.value(QStringLiteral("created_at")).toString().left(10), Qt::ISODate);
    if (open.isValid())
        IncomeStatementService::_fromBooksOpening(expenses, open);
    m.expenses = proRatedExpenseTotal(expenses, from, to);
    m.costOfGoodsSold = m.openingInventory + m.netPurchases + m.openingCapitalStock - m.closingInventory + m.stockCountDifference;
    m.netProfit = m.netSales - m.costOfGoodsSold + m.stockCountDifference + m.otherIncome + m.cashOver - m.cashShort +
                  m.discountsEarned - m.discountsGranted - m.expenses;
    co_return m;
}

inline IncomeStatementModel rawIncomeStatement(const QString &kOrg, const QDateTime &from, const QDateTime &to)
{
    return wait(rawIncomeStatementRead(kOrg, from, to));
}

// The balance sheet's figures written by hand: the wallets from the kept day totals and the
// instant's day, the pending cheques and the opening cash from their rows; one pass per party ledger
// for the balance and its opening part; the partners; the statement since the pharmacy's creation,
// whose closing stock is the stock now. The pharmacy's creation first, then every statement side by
// side on the readers, as the service runs its own, the statement since the creation first.
inline QCoro::Task<BalanceSheetModel> rawBalanceSheetRead(QString kOrg, QDateTime asOf)
{
    const QVariantList pharmacy{kOrg};
    const syncdb::Row organization =
        firstOf(co_await started(QStringLiteral("SELECT created_at FROM organizations WHERE id = ? AND deleted_at IS NULL"), pharmacy));
    const QDateTime created = QDateTime::fromString(organization.value(QStringLiteral("created_at")).toString().left(19), Qt::ISODate);
    std::optional<QCoro::Task<IncomeStatementModel>> sinceRead;
    if (created.isValid())
        sinceRead.emplace(rawIncomeStatementRead(kOrg, created, asOf));
    const QString at = LocalIso::format(asOf);
    BalanceSheetModel m;
    // Each wallet: the kept day totals (ledger_day_totals) of the days before the instant's day and
    // that day's rows up to the instant; the opening cash and the pending cheques from their own rows.
    const QString wallet = QStringLiteral("((SELECT TOTAL(signed) FROM ledger_day_totals WHERE organization_id = ?1 AND day < ?3 AND "
                                          "wallet_kind = '%1') + (SELECT TOTAL(CASE WHEN direction = 'in' THEN amount ELSE -amount END) "
                                          "FROM ledger_entries WHERE organization_id = ?1 AND deleted_at IS NULL AND wallet_kind = '%1' "
                                          "AND occurred_at >= ?4 AND occurred_at <= ?2))");
    const QString cheques = QStringLiteral("(SELECT TOTAL(CAST(amount AS REAL)) FROM ledger_entries WHERE organization_id = ?1 AND "
                                           "deleted_at IS NULL AND wallet_kind = 'cheque' AND cheque_cleared_at IS NULL AND direction = '%1' "
                                           "AND occurred_at <= ?2)");
    QCoro::Task<syncdb::Rows> ledgerRead = started(QStringLiteral(
        "SELECT %1 AS cash, %2 AS bank, (SELECT TOTAL(CASE WHEN direction = 'in' THEN amount ELSE -amount END) FROM ledger_entries "
        "WHERE organization_id = ?1 AND deleted_at IS NULL AND kind = 'opening_balance' AND wallet_kind IN ('cash', 'bank') "
        "AND occurred_at <= ?2) AS opening_cash, %3 AS chq_in, %4 AS chq_out")
                                       .arg(wallet.arg(QStringLiteral("cash")), wallet.arg(QStringLiteral("bank")),
                                            cheques.arg(QStringLiteral("in")), cheques.arg(QStringLiteral("out"))),
                                   {kOrg, at, at.left(10), at.left(10) + QStringLiteral("T00:00:00.000")});
    const QString &opening = kOpeningRow;
    const auto party = [&](const QString &table, const QString &plus, const QString &plusAmount) {
        return started(QStringLiteral("SELECT SUM(v) AS total, SUM(CASE WHEN %4 THEN v ELSE 0 END) AS opening FROM (SELECT description, "
                                  "CASE WHEN transaction_type = '%2' THEN %3 WHEN transaction_type IN ('debit', 'credit') THEN "
                                  "-(CAST(amount AS REAL) + COALESCE(CAST(discount AS REAL), 0)) ELSE 0 END AS v FROM %1 "
                                  "WHERE organization_id = ? AND deleted_at IS NULL AND created_at <= ?)")
                       .arg(table, plus, plusAmount, opening),
                   {kOrg, at});
    };
    QCoro::Task<syncdb::Rows> customersRead = party(QStringLiteral("customer_transactions"), QStringLiteral("debit"),
                                        QStringLiteral("CAST(amount AS REAL) - COALESCE(CAST(discount AS REAL), 0)"));
    QCoro::Task<syncdb::Rows> suppliersRead = party(QStringLiteral("supplier_transactions"), QStringLiteral("credit"),
                                        QStringLiteral("CAST(amount AS REAL) + COALESCE(CAST(discount AS REAL), 0)"));
    QCoro::Task<syncdb::Rows> todayRead = started(QStringLiteral(
        "SELECT (SELECT SUM(CAST(value AS REAL)) FROM fixed_assets WHERE organization_id = ?1 AND deleted_at IS NULL) AS assets, "
        // A loan stands from its first "loan_take" row (else its day, else its creation); what was repaid
        // after the instant was still owed at it.
        "(SELECT SUM(COALESCE(CAST(l.outstanding AS REAL), 0) + COALESCE(r.later, 0)) FROM loans l LEFT JOIN (SELECT source_id, "
        "SUM(CASE WHEN kind = 'loan_repay' AND occurred_at > ?2 THEN CAST(amount AS REAL) ELSE 0 END) AS later, "
        "MIN(CASE WHEN kind = 'loan_take' THEN occurred_at END) AS taken FROM ledger_entries WHERE organization_id = ?1 "
        "AND deleted_at IS NULL AND source_type = 'Loan' GROUP BY source_id) r ON r.source_id = l.id WHERE l.organization_id = ?1 "
        "AND l.deleted_at IS NULL AND COALESCE(r.taken, l.taken_at, l.created_at, '') <= ?2) AS loans, "
        "(SELECT SUM(b) FROM (SELECT SUM(CASE WHEN et.transaction_type = 'debit' THEN CAST(et.amount AS REAL) - "
        "COALESCE(CAST(et.discount AS REAL), 0) WHEN et.transaction_type = 'credit' THEN -(CAST(et.amount AS REAL) - "
        "COALESCE(CAST(et.discount AS REAL), 0)) ELSE 0 END) AS b FROM employees e JOIN employee_transactions et ON et.employee_id = e.id "
        "AND et.deleted_at IS NULL AND COALESCE(et.created_at, '') <= ?2 WHERE e.organization_id = ?1 AND e.deleted_at IS NULL GROUP BY e.id) "
        "WHERE b > 0.005) AS advances"),
        {kOrg, at});
    QCoro::Task<syncdb::Rows> partnersRead = started(QStringLiteral(
        "SELECT p.id, SUM(CASE WHEN c.kind = 'contribution' THEN CAST(c.amount AS REAL) ELSE 0 END) AS contributions, "
        "SUM(CASE WHEN c.kind = 'contribution' AND EXISTS (SELECT 1 FROM ledger_entries le WHERE le.organization_id = ?1 "
        "AND le.deleted_at IS NULL AND le.source_type = 'OrganizationPartnerContribution' AND le.source_id = c.id) THEN CAST(c.amount AS REAL) "
        "ELSE 0 END) AS money, SUM(CASE WHEN c.kind = 'capital_withdrawal' THEN CAST(c.amount AS REAL) ELSE 0 END) AS capital_withdrawn, "
        "SUM(CASE WHEN c.kind = 'withdrawal' THEN CAST(c.amount AS REAL) ELSE 0 END) AS profit_withdrawn FROM organization_partners p "
        "LEFT JOIN organization_partner_contributions c ON c.organization_partner_id = p.id AND c.organization_id = p.organization_id "
        "AND c.deleted_at IS NULL AND COALESCE(c.occurred_at, c.created_at, '') <= ?2 WHERE p.organization_id = ?1 AND p.deleted_at IS NULL "
        "GROUP BY p.id ORDER BY p.created_at"),
        {kOrg, at});
    // Expenses paid by the instant for days after it stand as paid ahead; what the result has taken of
    // those not paid by then is owed. Each read from the day the books open.
    QCoro::Task<syncdb::Rows> expensesRead = started(QStringLiteral("SELECT total, type, from_date, to_date, created_at, posted_at FROM expenses "
                                                        "WHERE organization_id = ? AND deleted_at IS NULL"),
                                         {kOrg});

    const syncdb::Row ledger = firstOf(co_await std::move(ledgerRead));
    const syncdb::Row customers = firstOf(co_await std::move(customersRead));
    const syncdb::Row suppliers = firstOf(co_await std::move(suppliersRead));
    const syncdb::Row today = firstOf(co_await std::move(todayRead));
    const syncdb::Rows partners = co_await std::move(partnersRead);
    const syncdb::Rows expenseRows = co_await std::move(expensesRead);
    const IncomeStatementModel since = sinceRead ? co_await std::move(*sinceRead) : IncomeStatementModel{};

    m.cash = number(ledger, "cash");
    m.bank = number(ledger, "bank");
    m.openingCash = number(ledger, "opening_cash");
    m.chequesReceivable = number(ledger, "chq_in");
    m.chequesPayable = number(ledger, "chq_out");
    m.customerReceivables = std::max(0.0, number(customers, "total"));
    m.openingReceivables = number(customers, "opening");
    m.supplierPayables = std::max(0.0, number(suppliers, "total"));
    m.openingPayables = number(suppliers, "opening");
    m.fixedAssets = number(today, "assets");
    m.loans = number(today, "loans");
    m.employeeAdvances = number(today, "advances");
    for (const syncdb::Row &p : partners) {
        m.contributed += number(p, "money");
        m.declared += number(p, "contributions") - number(p, "money");
        m.capitalWithdrawn += number(p, "capital_withdrawn");
        m.profitWithdrawn += number(p, "profit_withdrawn");
    }
    m.inventoryValue = since.closingInventory;
    m.openingStock = since.openingInventory + since.openingCapitalStock;
    m.retainedEarnings = since.netProfit;
    QList<QVariantMap> paid, unpaid;
    double paidTotal = 0;
    for (const syncdb::Row &r : expenseRows) {
        const QVariant posted = r.value(QStringLiteral("posted_at"));
        if (!posted.isNull() && posted.toString() <= at) {
            paidTotal += r.value(QStringLiteral("total")).toDouble();
            paid << r;
        } else {
            unpaid << r;
        }
    }
    if (created.isValid()) {
        IncomeStatementService::_fromBooksOpening(paid, created.date());
        IncomeStatementService::_fromBooksOpening(unpaid, created.date());
    }
    m.prepaidExpenses = std::max(0.0, paidTotal - proRatedExpenseTotal(paid, std::nullopt, asOf));
    m.accruedExpenses = std::max(0.0, proRatedExpenseTotal(unpaid, std::nullopt, asOf));
    m.totalAssets = m.cash + m.bank + m.customerReceivables + m.employeeAdvances + m.chequesReceivable + m.inventoryValue +
                    m.prepaidExpenses + m.fixedAssets;
    m.totalLiabilities = m.supplierPayables + m.chequesPayable + m.accruedExpenses + m.loans;
    m.openingCapital = m.openingStock + m.openingCash + m.openingReceivables - m.openingPayables + m.fixedAssets;
    m.capital = m.openingCapital + m.contributed - m.capitalWithdrawn;
    m.totalEquity = m.capital + m.retainedEarnings - m.profitWithdrawn;
    co_return m;
}

inline BalanceSheetModel rawBalanceSheet(const QString &kOrg, const QDateTime &asOf)
{
    return wait(rawBalanceSheetRead(kOrg, asOf));
}
} // namespace statements_by_hand
