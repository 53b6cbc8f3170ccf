#include "services/pos/pos_financial_summary_service.h"

#include "core/utils/local_iso.h"
#include "core/utils/payment_method_match.h"
#include "core/utils/row_values.h"
#include "services/money/ledger_service.h"
#include "services/money/money_db.h"

#include <syncdb/database.h>

PosFinancialSummaryService::Window PosFinancialSummaryService::todayWindow(const QDateTime &now)
{
    const QDate today = now.date();
    return {LocalIso::dayStart(today), LocalIso::dayStart(today.addDays(1))};
}

QCoro::Task<PosFinancialSummaryService::Summary>
PosFinancialSummaryService::loadSummary(QString organizationId, OwnFiguresScope scope, Window window)
{
    LedgerService ledger;
    LedgerService::SumFilter filter;
    filter.fromIso = window.start;
    filter.toIso = window.end;
    filter.userId = scope.userId();
    Summary out;
    filter.walletKind = QStringLiteral("bank");
    out.bank = co_await ledger.signedSum(organizationId, filter);
    filter.walletKind = QStringLiteral("cash");
    out.cash = co_await ledger.signedSum(organizationId, filter);

    QVariantList params{organizationId, window.start, window.end};
    params << scope.employeeArgs();
    const syncdb::Rows rows = co_await MoneyDb::getAll(
        nullptr,
        QStringLiteral(
            "SELECT COALESCE(SUM(CASE WHEN transaction_type = 'debit' THEN amount - COALESCE(discount, 0) ELSE 0 END), 0) "
            "- COALESCE(SUM(CASE WHEN transaction_type = 'credit' THEN amount + COALESCE(discount, 0) ELSE 0 END), 0) AS total "
            "FROM customer_transactions WHERE organization_id = ? AND deleted_at IS NULL "
            "AND created_at >= ? AND created_at < ?%1")
            .arg(scope.employeeSql(QStringLiteral("customer_transactions"))),
        params);
    out.receivables = rows.isEmpty() ? 0.0 : RowValues::toDouble(rows.first().value(QStringLiteral("total")));
    co_return out;
}

QCoro::Task<PosFinancialSummaryService::Matrix>
PosFinancialSummaryService::loadMatrix(QString organizationId, OwnFiguresScope scope, Window window)
{
    QVariantList walletParams{organizationId, window.start, window.end};
    walletParams << scope.args();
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
        if (!target)
            continue;
        target->sales = RowValues::toDouble(row.value(QStringLiteral("sales")));
        target->collections = RowValues::toDouble(row.value(QStringLiteral("collections")));
        target->supplierPayments = RowValues::toDouble(row.value(QStringLiteral("supplier_payments")));
        target->expenses = RowValues::toDouble(row.value(QStringLiteral("expenses")));
    }

    QVariantList creditParams{organizationId, window.start, window.end};
    creditParams << scope.employeeArgs();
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
    co_return out;
}

syncdb::Watch *PosFinancialSummaryService::watchMoneyRows(QObject *parent)
{
    syncdb::WatchOptions options;
    options.tables = QStringList{QStringLiteral("ledger_entries"), QStringLiteral("customer_transactions")};
    return MoneyDb::open().watch(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM ledger_entries) AS l, (SELECT COUNT(*) FROM customer_transactions) AS c"),
        {}, options, parent);
}
