/*
 * Reads a pharmacy's customers with their computed balance from the local database and turns each
 * row into a picker option. Both public methods settle the pharmacy first, let customersSql
 * assemble the text and hand it with its positional values to options, which runs it. Text and
 * values must agree: pharmacy id, guest email and, only for a limited query, the row count.
 */
#include "services/customer_picker_service/customer_picker_service.h"

#include "core/config/guest_account.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/sync/power_sync_manager.h"

namespace {
// The pickers' customer query: the live customers of the pharmacy other than the walk-in one, with
// their balance and limit; extra conditions, order and limit complete it.
QString customersSql(const QString &extraWhere, const QString &order, bool limited)
{
    // A debit adds its amount less the discount, a credit takes off amount plus discount: a debit
    // of 100 with discount 10 and a credit of 50 with discount 5 give 90 - 55 = 35. The COALESCE
    // around the email keeps customers without a users row, since NULL <> ?2 would drop them.
    return QStringLiteral(
               "SELECT c.id AS id, u.name AS name, u.email AS email, u.id_number AS id_number, c.nickname AS nickname, "
               "c.phone_num_1 AS phone_num_1, c.phone_num_2 AS phone_num_2, "
               "COALESCE(c.max_balance_limit, 0) AS max_balance_limit, COALESCE(b.balance, 0) AS balance "
               "FROM customers c "
               "LEFT JOIN users u ON u.id = c.user_id AND u.deleted_at IS NULL "
               "LEFT JOIN (SELECT customer_id, SUM(CASE LOWER(transaction_type) "
               " WHEN 'debit' THEN CAST(COALESCE(amount, 0) AS REAL) - CAST(COALESCE(discount, 0) AS REAL) "
               " WHEN 'credit' THEN -(CAST(COALESCE(amount, 0) AS REAL) + CAST(COALESCE(discount, 0) AS REAL)) "
               " ELSE 0 END) AS balance FROM customer_transactions WHERE organization_id = ?1 AND deleted_at IS NULL "
               " GROUP BY customer_id) b ON b.customer_id = c.id "
               "WHERE c.organization_id = ?1 AND c.deleted_at IS NULL AND COALESCE(u.email, '') <> ?2")
           + extraWhere + QStringLiteral(" ORDER BY ") + order + (limited ? QStringLiteral(" LIMIT ?3") : QString());
}

QCoro::Task<QList<PartyOption>> options(QString sql, QVariantList params)
{
    syncdb::Database &db = PowerSyncManager::db();
    const syncdb::Rows rows = co_await db.getAll(sql, params);
    QList<PartyOption> options;
    options.reserve(rows.size());
    for (const syncdb::Row &row : rows)
        options << PartyOption::fromRow(row);
    co_return options;
}
} // namespace

QCoro::Task<QList<PartyOption>> CustomerPickerService::load(std::optional<QString> organizationId)
{
    // An empty id counts as none, so both fall back to the selected pharmacy.
    const std::optional<QString> org =
        organizationId && !organizationId->isEmpty() ? organizationId : currentOrganizationIdFromCache();
    if (!org || org->isEmpty())
        co_return QList<PartyOption>();
    const QString sql = customersSql(QString(), QStringLiteral("COALESCE(u.name, c.nickname, '') ASC"), false);
    const QVariantList params{*org, QString::fromLatin1(kGuestAccountEmail)};
    co_return co_await options(sql, params);
}

QCoro::Task<QList<PartyOption>> CustomerPickerService::loadRecent(QString organizationId)
{
    if (organizationId.isEmpty())
        co_return QList<PartyOption>();
    const QString sql = customersSql(QStringLiteral(" AND c.last_transaction_at IS NOT NULL"),
                                     QStringLiteral("c.last_transaction_at DESC"), true);
    // The 5 fills ?3, which is in the text because limited is true.
    const QVariantList params{organizationId, QString::fromLatin1(kGuestAccountEmail), 5};
    co_return co_await options(sql, params);
}
