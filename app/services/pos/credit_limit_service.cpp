/*
 * Reads what the checkout wants to know about a customer: the limit with the balance, and the
 * newest standalone payment and sale. Each statement gets its pharmacy condition from orgFilter
 * and runs through firstRow, which gives one plain map or nothing. The customer id is bound first
 * and the pharmacy last, because the condition is appended behind the id's own. Only readLimit
 * turns a failure into a value; the other reads let it reach the caller.
 */
#include "services/pos/credit_limit_service.h"

#include "core/utils/payment_method_match.h"
#include "core/session/session_context.h"
#include "services/money/transactions_service.h"
#include "services/record_numbers/record_numbers.h"
#include "services/sync/power_sync_manager.h"

namespace {
// Every read of pharmacy data stays inside the selected pharmacy when one is known.
std::pair<QString, QVariantList> orgFilter(const QString &column, QVariantList params)
{
    const std::optional<QString> org = currentOrganizationIdFromCache();
    // Without a known pharmacy both the text and the parameters stay as they were, so placeholders
    // and values still match in number.
    if (!org || org->isEmpty())
        return {QString(), params};
    params << *org;
    // The column is written into the text itself, alias included ("o.organization_id"), while the
    // pharmacy's id is bound.
    return {QStringLiteral(" AND %1 = ?").arg(column), params};
}

QCoro::Task<std::optional<QVariantMap>> firstRow(QString sql, QVariantList params)
{
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
    if (rows.isEmpty())
        co_return std::nullopt;
    // Further rows are dropped, so a caller that wants a particular one has to order the statement
    // itself.
    co_return QVariantMap(rows.first());
}
} // namespace

QCoro::Task<double> CreditLimitService::readLimit(QString customerId)
{
    const QString id = customerId.trimmed();
    if (id.isEmpty())
        co_return 0.0;
    try {
        const auto [filter, params] = orgFilter(QStringLiteral("organization_id"), {id});
        const QString sql = QStringLiteral("SELECT COALESCE(max_balance_limit, 0) AS max_balance_limit FROM customers "
                                           "WHERE id = ? AND deleted_at IS NULL")
                            + filter;
        const std::optional<QVariantMap> row = co_await firstRow(sql, params);
        if (!row)
            co_return 0.0;
        const QVariant v = row->value(QStringLiteral("max_balance_limit"));
        bool ok = false;
        // A null skips the conversion and a text that is no number fails it; both leave ok false
        // and end as 0.
        const double limit = v.isNull() ? 0 : v.toString().toDouble(&ok);
        co_return ok ? limit : 0.0;
    } catch (...) {
        co_return 0.0;
    }
}

QCoro::Task<CustomerCreditLimit> CreditLimitService::checkCustomerDebt(QString customerId, double unpaid)
{
    CustomerCreditLimit result;
    result.limit = co_await readLimit(customerId);
    result.balance = co_await TransactionsService::getCustomerBalance(customerId);
    result.unpaid = unpaid;
    co_return result;
}

QCoro::Task<std::optional<QVariantMap>> CustomerLastTransactionsService::lastPayment(QString customerId)
{
    const auto [filter, params] = orgFilter(QStringLiteral("organization_id"), {customerId});
    const QString sql = QStringLiteral("SELECT * FROM payments WHERE customer_id = ? AND order_id IS NULL AND deleted_at IS NULL")
                        + filter + QStringLiteral(" ORDER BY created_at DESC LIMIT 1");
    co_return co_await firstRow(sql, params);
}

QCoro::Task<std::optional<QVariantMap>> CustomerLastTransactionsService::lastInvoice(QString customerId)
{
    const auto [filter, params] = orgFilter(QStringLiteral("o.organization_id"), {customerId});
    const QString sql = QStringLiteral("SELECT o.*, ") + PaymentMethodMatch::bucketsTokenSql()
                        + QStringLiteral(" AS payment_buckets FROM orders o WHERE o.customer_id = ? AND o.type = 'purchase' "
                                         "AND o.deleted_at IS NULL")
                        + filter + QStringLiteral(" ORDER BY o.created_at DESC LIMIT 1");
    const std::optional<QVariantMap> row = co_await firstRow(sql, params);
    if (!row)
        co_return row;
    // The pharmacy is taken from the row, so the numbering does not depend on orgFilter having
    // found one.
    const QString org = row->value(QStringLiteral("organization_id")).toString();
    QList<QVariantMap> one;
    one.append(*row);
    const QList<QVariantMap> numbered = co_await RecordNumbers::attach(RecordNumbers::Kind::Invoice, org, std::move(one));
    co_return numbered.first();
}
