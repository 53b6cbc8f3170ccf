/*
 * Computes the money figures of one pharmacy for a time window: the header summary and the bank
 * and cash matrix. loadSummary and loadMatrix first ask _keptDay whether the window is exactly one
 * whole day. If it is, keptWallets reads the kept day totals; if not, the matching FromRows method
 * aggregates the records, so both routes must define a figure alike. The credit part of the matrix
 * comes from the orders on either route, through _loadCredit. The employee scope supplies a piece
 * of SQL and its arguments, and the two must be added together.
 */
#include "services/pos/pos_financial_summary_service.h"

#include "core/utils/local_iso.h"
#include "core/utils/money.h"
#include "core/utils/payment_method_match.h"
#include "core/utils/row_values.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"

#include <syncdb/database.h>

namespace {
// _keptDay compares this text exactly, down to the milliseconds. If LocalIso::dayStart wrote
// midnight in another form, todayWindow's windows would fall to the row route without any error.
const QString kMidnight = QStringLiteral("T00:00:00.000");

// Rounds a finished sum rather than its single rows, so fractions of a cent are first added up and
// then rounded once.
double cents(const QVariant &value)
{
    return Money::roundCents(RowValues::toDouble(value));
}

// Serves both the kept totals and the row query, which is why the two statements use the same
// column aliases. An alias changed in one of them has to change here and in the other as well.
PosFinancialSummaryService::WalletFigures walletFigures(const syncdb::Row &row)
{
    PosFinancialSummaryService::WalletFigures figures;
    figures.sales = cents(row.value(QStringLiteral("sales")));
    figures.collections = cents(row.value(QStringLiteral("collections")));
    figures.supplierPayments = cents(row.value(QStringLiteral("supplier_payments")));
    figures.expenses = cents(row.value(QStringLiteral("expenses")));
    return figures;
}

// The kept totals of the day's bank and cash rows, one row per wallet.
QCoro::Task<syncdb::Rows> keptWallets(QString organizationId, OwnFiguresScope scope, QString day)
{
    // The placeholders are filled by position: the scope's condition stands after the day in the
    // statement, so its arguments must follow the day here.
    QVariantList params{organizationId, day};
    params << scope.args();
    co_return co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral("SELECT wallet_kind, TOTAL(signed) AS signed, TOTAL(sales) AS sales, TOTAL(collections) AS collections, "
                       "TOTAL(supplier_payments) AS supplier_payments, TOTAL(expenses) AS expenses FROM ledger_day_totals "
                       "WHERE organization_id = ? AND day = ? AND wallet_kind IN ('bank', 'cash')%1 GROUP BY wallet_kind")
            .arg(scope.ledgerSql(QStringLiteral("ledger_day_totals"))),
        params);
}
// Today's net change of customer debt: the sql's %1 takes the employee filter over the table.
QCoro::Task<double> receivables(QString sql, QString table, QVariantList params, OwnFiguresScope scope)
{
    // The scope's arguments go last because both callers put %1 at the very end of their
    // statement. A further placeholder after %1 would receive the wrong value.
    params << scope.employeeArgs();
    const QString statement = sql.arg(scope.employeeSql(table));
    const syncdb::Rows rows = co_await MoneyDb::getAll(nullptr, statement, params);
    co_return rows.isEmpty() ? 0.0 : cents(rows.first().value(QStringLiteral("total")));
}
} // namespace

// The window is half-open: the row queries take times from start up to, but not including, end, so
// a record made exactly at the next midnight belongs to the next day only. The end is found by
// calendar day, not by adding 24 hours, and so stays right when the clock changes.
PosFinancialSummaryService::Window PosFinancialSummaryService::todayWindow(const QDateTime &now)
{
    const QDate today = now.date();
    return {LocalIso::dayStart(today), LocalIso::dayStart(today.addDays(1))};
}

// Start 2024-03-05T00:00:00.000 with end 2024-03-06T00:00:00.000 gives 2024-03-05. A start at
// 08:00, an end two days later or a start that is no date gives none, and the caller then sums the
// rows.
std::optional<QString> PosFinancialSummaryService::_keptDay(const Window &window)
{
    const QDate day = QDate::fromString(window.start.left(10), Qt::ISODate);
    if (!day.isValid() || window.start != day.toString(Qt::ISODate) + kMidnight
        || window.end != day.addDays(1).toString(Qt::ISODate) + kMidnight)
        return std::nullopt;
    return day.toString(Qt::ISODate);
}

QCoro::Task<PosFinancialSummaryService::Summary>
PosFinancialSummaryService::loadSummary(QString organizationId, OwnFiguresScope scope, Window window)
{
    const std::optional<QString> day = _keptDay(window);
    if (!day) {
        Summary fromRows = co_await _loadSummaryFromRows(organizationId, scope, window);
        co_return fromRows;
    }
    Summary out;
    const syncdb::Rows wallets = co_await keptWallets(organizationId, scope, *day);
    // The query groups by wallet, so a wallet without totals for the day has no row and keeps its
    // initial zero. The query admits only bank and cash, which lets everything that is not bank go
    // to cash.
    for (const syncdb::Row &row : wallets) {
        const QString kind = row.value(QStringLiteral("wallet_kind")).toString();
        (kind == QLatin1String("bank") ? out.bank : out.cash) = cents(row.value(QStringLiteral("signed")));
    }
    const QString sql = QStringLiteral("SELECT TOTAL(debit) - TOTAL(credit) AS total FROM customer_transaction_day_totals "
                                       "WHERE organization_id = ? AND day = ?%1");
    const QString table = QStringLiteral("customer_transaction_day_totals");
    const QVariantList params{organizationId, *day};
    // A positive result means customers owe more than before the day, a negative one that they
    // paid off more than they took on.
    out.receivables = co_await receivables(sql, table, params, scope);
    co_return out;
}

QCoro::Task<PosFinancialSummaryService::Summary>
PosFinancialSummaryService::_loadSummaryFromRows(QString organizationId, OwnFiguresScope scope, Window window)
{
    LedgerService ledger;
    // One filter serves both sums. Only the wallet kind changes between them, and the first sum is
    // awaited to its end before the filter is altered.
    LedgerService::SumFilter filter;
    filter.fromIso = window.start;
    filter.toIso = window.end;
    filter.userId = scope.userId();
    Summary out;
    filter.walletKind = QStringLiteral("bank");
    const double bank = co_await ledger.signedSum(organizationId, filter);
    filter.walletKind = QStringLiteral("cash");
    const double cash = co_await ledger.signedSum(organizationId, filter);
    out.bank = Money::roundCents(bank);
    out.cash = Money::roundCents(cash);

    // A discount lowers a debit but adds to a credit, since both reduce what the customer owes. A
    // debit of 100 with discount 10 counts 90, a credit of 50 with discount 5 counts 55, and the
    // net change is 35.
    const QString sql = QStringLiteral(
        "SELECT COALESCE(SUM(CASE WHEN transaction_type = 'debit' THEN amount - COALESCE(discount, 0) ELSE 0 END), 0) "
        "- COALESCE(SUM(CASE WHEN transaction_type = 'credit' THEN amount + COALESCE(discount, 0) ELSE 0 END), 0) AS total "
        "FROM customer_transactions WHERE organization_id = ? AND deleted_at IS NULL "
        "AND created_at >= ? AND created_at < ?%1");
    const QString table = QStringLiteral("customer_transactions");
    const QVariantList params{organizationId, window.start, window.end};
    out.receivables = co_await receivables(sql, table, params, scope);
    co_return out;
}

QCoro::Task<PosFinancialSummaryService::Matrix>
PosFinancialSummaryService::loadMatrix(QString organizationId, OwnFiguresScope scope, Window window)
{
    const std::optional<QString> day = _keptDay(window);
    if (!day) {
        Matrix fromRows = co_await _loadMatrixFromRows(organizationId, scope, window);
        co_return fromRows;
    }
    Matrix out;
    const syncdb::Rows wallets = co_await keptWallets(organizationId, scope, *day);
    for (const syncdb::Row &row : wallets)
        (row.value(QStringLiteral("wallet_kind")).toString() == QLatin1String("bank") ? out.bank : out.cash) = walletFigures(row);
    co_await _loadCredit(out, organizationId, scope, window);
    co_return out;
}

QCoro::Task<PosFinancialSummaryService::Matrix>
PosFinancialSummaryService::_loadMatrixFromRows(QString organizationId, OwnFiguresScope scope, Window window)
{
    QVariantList walletParams{organizationId, window.start, window.end};
    walletParams << scope.args();
    // Returns are subtracted from their own figure: sales of 100 and a sale return of 20 give 80.
    // Debt collections take their sign from the direction, so 50 in and 10 out give 40. Entries of
    // other kinds add to no column.
    const syncdb::Rows wallets = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral(
            "SELECT wallet_kind, "
            "COALESCE(SUM(CASE WHEN kind = 'sale' THEN amount WHEN kind = 'sale_return' THEN -amount ELSE 0 END), 0) AS sales, "
            "COALESCE(SUM(CASE WHEN kind = 'debt_collection' THEN (CASE WHEN direction = 'in' THEN amount ELSE -amount END) "
            "ELSE 0 END), 0) AS collections, "
            "COALESCE(SUM(CASE WHEN kind = 'supplier_payment' THEN amount WHEN kind = 'supplier_return' THEN -amount ELSE 0 END), 0) "
            "AS supplier_payments, "
            "COALESCE(SUM(CASE WHEN kind = 'expense' THEN amount ELSE 0 END), 0) AS expenses "
            "FROM ledger_entries WHERE organization_id = ? AND deleted_at IS NULL "
            "AND wallet_kind IN ('bank', 'cash') AND occurred_at >= ? AND occurred_at < ?%1 GROUP BY wallet_kind")
            .arg(scope.ledgerSql()),
        walletParams);
    Matrix out;
    for (const syncdb::Row &row : wallets) {
        const QString kind = row.value(QStringLiteral("wallet_kind")).toString();
        WalletFigures *target = kind == QLatin1String("bank") ? &out.bank : kind == QLatin1String("cash") ? &out.cash : nullptr;
        if (target)
            *target = walletFigures(row);
    }
    co_await _loadCredit(out, organizationId, scope, window);
    co_return out;
}

// Fills only the two credit fields and leaves the wallets as they are. The matrix is taken by
// reference across a suspension, so it must live until the task ends; both callers await it at
// once on their own local.
QCoro::Task<void> PosFinancialSummaryService::_loadCredit(Matrix &out, QString organizationId, OwnFiguresScope scope, Window window)
{
    QVariantList creditParams{organizationId, window.start, window.end};
    creditParams << scope.employeeArgs();
    // The tolerance is tested order by order before summing, so tiny unpaid remainders cannot add
    // up to a credit figure. Cancelled and deleted orders are left out, and so is an order whose
    // parent row exists. One whose parent_id is empty or matches no order is counted.
    const syncdb::Rows credit = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral(
            "SELECT COALESCE(SUM(CASE WHEN is_return = 0 AND unpaid > %1 THEN unpaid ELSE 0 END), 0) AS credit_sale, "
            "COALESCE(SUM(CASE WHEN is_return = 1 AND unpaid > %1 THEN unpaid ELSE 0 END), 0) AS credit_return FROM ("
            "SELECT CASE WHEN LOWER(COALESCE(orders.type, '')) = 'return' THEN 1 ELSE 0 END AS is_return, %2 AS unpaid "
            "FROM orders WHERE orders.organization_id = ? AND orders.deleted_at IS NULL "
            "AND LOWER(COALESCE(orders.status, '')) != 'cancelled' "
            "AND NOT EXISTS (SELECT 1 FROM orders __rp WHERE __rp.id = orders.parent_id) "
            "AND orders.created_at >= ? AND orders.created_at < ?%3)")
            .arg(PaymentMethodMatch::kTolerance, PaymentMethodMatch::debtAmountSql(QStringLiteral("orders")),
                 scope.employeeSql(QStringLiteral("orders"))),
        creditParams);
    if (!credit.isEmpty()) {
        out.creditSale = RowValues::toDouble(credit.first().value(QStringLiteral("credit_sale")));
        out.creditReturn = RowValues::toDouble(credit.first().value(QStringLiteral("credit_return")));
    }
}

// The counts cover all pharmacies and include deleted rows, so they are a signal to reload and not
// figures to show. The tables to observe are named explicitly in the options.
syncdb::Watch *PosFinancialSummaryService::watchMoneyRows(QObject *parent)
{
    syncdb::WatchOptions options;
    options.tables = QStringList{QStringLiteral("ledger_entries"), QStringLiteral("customer_transactions")};
    return MoneyDb::open().watch(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM ledger_entries) AS l, (SELECT COUNT(*) FROM customer_transactions) AS c"),
        {}, options, parent);
}
