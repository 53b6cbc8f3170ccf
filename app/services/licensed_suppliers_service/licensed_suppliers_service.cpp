/*
 * Lists the active licensed suppliers the current pharmacy can still link, and links one together
 * with its opening balance. Both methods take the pharmacy from the cache and return a failure
 * when there is none. Exceptions from the database are caught and handed back as failures too, so
 * callers look at the result.
 */
#include "services/licensed_suppliers_service/licensed_suppliers_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/localization/app_language.h"
#include "core/utils/local_timestamp.h"
#include "core/utils/money.h"
#include "repositories/_shared/sql_fragments.h"
#include "services/money/transactions_service.h"

#include <QUuid>

#include <cmath>
#include <functional>

namespace {

const QString kNoOrganization = QStringLiteral("No organization selected");

// The pharmacy and deletion conditions belong in the join: an unlinked supplier then comes through
// with a null s.id, which the WHERE clause keeps. A supplier whose link was soft-deleted is listed
// again.
const QString kDirectory = QStringLiteral(
    "SELECT u.id, u.name, u.email, u.id_number, u.address FROM users u "
    "LEFT JOIN suppliers s ON s.user_id = u.id AND s.organization_id = ? AND s.deleted_at IS NULL "
    "WHERE u.is_licensed_supplier = 1 AND u.is_active = 1 AND s.id IS NULL ORDER BY u.name");

// Uses the same idea of a live link as the directory, so a soft-deleted link does not block a new
// one.
const QString kLinked = QStringLiteral(
    "SELECT id FROM suppliers WHERE user_id = ? AND organization_id = ? AND deleted_at IS NULL LIMIT 1");

// The six placeholders are the row id, user, pharmacy, balance limit and the two timestamps.
const QString kInsert = QStringLiteral(
    "INSERT INTO suppliers (id, user_id, organization_id, phone_num_1, phone_num_2, max_balance_limit, is_active, "
    "tax_number, commercial_type, supply_field, address, lat, lng, last_payment_amount, created_at, updated_at) "
    "VALUES (?, ?, ?, NULL, NULL, ?, 1, NULL, 'drug_warehouse', 'pharmaceuticals', NULL, NULL, NULL, 0, ?, ?)");

QString openingCreditText() { return tx(u"رصيد افتتاحي", u"Opening credit", u"Açılış kredisi"); }

} // namespace

QCoro::Task<Result<QList<LicensedSupplier>>> LicensedSuppliersService::getLicensedSuppliers()
{
    try {
        const std::optional<QString> organizationId = currentOrganizationIdFromCache();
        if (!organizationId)
            co_return Result<QList<LicensedSupplier>>(UnexpectedFailure(kNoOrganization));
        const QVariantList params{*organizationId};
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(kDirectory, params);
        QList<LicensedSupplier> list;
        list.reserve(int(rows.size()));
        for (const auto &row : rows)
            list << LicensedSupplier::fromJson(row);
        co_return Result<QList<LicensedSupplier>>(list);
    } catch (const std::exception &e) {
        co_return Result<QList<LicensedSupplier>>(UnexpectedFailure(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<Result<bool>> LicensedSuppliersService::attachSupplier(QString userId, double openingCredit, double maxBalance)
{
    try {
        const std::optional<QString> organizationId = currentOrganizationIdFromCache();
        if (!organizationId)
            co_return Result<bool>(UnexpectedFailure(kNoOrganization));
        const QString org = *organizationId;
        const QString description = openingCreditText();
        // The body captures by reference; the locals and parameters it uses stay alive because the
        // transaction is awaited before this coroutine ends.
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            const QVariantList linkParams{userId, org};
            const std::optional<syncdb::Row> linked = co_await tx.getOptional(kLinked, linkParams);
            // Leaves the body without an error, so the call still reports success.
            if (linked)
                co_return;
            // The same id goes into the supplier row and the opening transaction, tying the two
            // together.
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QString now = LocalTimestamp::now();
            const QVariantList insertParams{id, userId, org, maxBalance, now, now};
            co_await tx.execute(kInsert, insertParams);
            // The opening keeps its sign: what the pharmacy owes the supplier (a credit), or with a minus
            // what the supplier owes the pharmacy (a debit).
            const QString movement = openingCredit < 0 ? QStringLiteral("opening_debit") : QStringLiteral("refund");
            // An opening of -150 is stored as an opening_debit of 150, one of 150 as a refund of
            // 150, and 0 writes the supplier row alone. Passing the write context keeps the entry
            // in the same transaction as the row.
            if (Money::isPositive(std::abs(openingCredit)))
                co_await TransactionsService::createSupplierTransaction(description, movement, 0.0, std::nullopt, org, id,
                                                                        std::abs(openingCredit), false, std::nullopt, &tx);
        };
        co_await PowerSyncManager::writeTransaction(body);
        co_return Result<bool>(true);
    } catch (const std::exception &e) {
        co_return Result<bool>(UnexpectedFailure(QString::fromUtf8(e.what())));
    }
}
