// The sell-price suggestion, the latest known expiry of a product and the drafts waiting for the
// manager.
#include "services/purchasing_items/purchasing_items_service.h"

#include "core/error/app_errors.h"
#include "core/session/session_context.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "services/purchasing_items/shared_drafts_watch.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

// Reads the pharmacy's own prices together with the catalogue's reference price. The LEFT JOIN
// keeps the pharmacy's row when the catalogue product is deleted; the reference columns are then
// null. A missing row and a failed read both end as none, the failure being reported first, so a
// caller cannot tell them apart by the result.
QCoro::Task<std::optional<OrganizationProduct>>
PurchasingItemsService::sellPriceSuggestionContextFor(QString organizationId, QString productId)
{
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QVariantList parameters{organizationId, productId};
        const syncdb::Rows rows = co_await db.getAll(
            QStringLiteral("SELECT op.sell_price, op.cost_price, op.avg_cost_price, p.reference_sell_price, "
                           "p.reference_price_source, p.reference_price_sources FROM organization_products op "
                           "LEFT JOIN products p ON p.id = op.product_id AND p.deleted_at IS NULL "
                           "WHERE op.organization_id = ? AND op.product_id = ? AND op.deleted_at IS NULL LIMIT 1"),
            parameters);
        if (rows.isEmpty())
            co_return std::nullopt;
        syncdb::Row row = rows.first();
        // The SELECT leaves out the two ids, so they are put into the row from the parameters
        // before fromMap builds the model from it.
        row.insert(QStringLiteral("organization_id"), organizationId);
        row.insert(QStringLiteral("product_id"), productId);
        co_return static_cast<OrganizationProduct>(OrganizationProductModel::fromMap(row));
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PurchasingItemsService.sellPriceSuggestionContextFor"));
    }
    co_return std::nullopt;
}

// None has two sources here: no live row for this pharmacy and product, or a row for which
// fromOrganizationProduct finds nothing to suggest.
QCoro::Task<std::optional<SellPriceSuggestion>> PurchasingItemsService::sellPriceSuggestionFor(QString organizationId,
                                                                                               QString productId)
{
    const std::optional<OrganizationProduct> context = co_await sellPriceSuggestionContextFor(organizationId, productId);
    if (!context)
        co_return std::nullopt;
    co_return SellPriceSuggestion::fromOrganizationProduct(*context);
}

// Asks three sources in a fixed order: batches, then transactions, then the pharmacy's product
// row. The first source with a date wins, even if a later one holds a later date: batches up to
// 2025-03-01 and a transaction with 2026-01-01 give 2025-03-01. MAX compares dates stored as text,
// so it finds the latest one only for year-first, zero-padded dates. NULLIF turns blank dates into
// null so that they cannot stop the fallback.
QCoro::Task<std::optional<QString>> PurchasingItemsService::getLatestKnownExpiry(QString organizationId, QString productId)
{
    if (organizationId.isEmpty() || productId.isEmpty())
        co_return std::nullopt;
    try {
        syncdb::Database &db = PowerSyncManager::db();
        // One pair of product and organization for each of the three subqueries, product first.
        // The order of the pairs must follow the placeholders in the SQL.
        const QVariantList parameters{productId, organizationId, productId, organizationId, productId, organizationId};
        const syncdb::Rows rows = co_await db.getAll(
            QStringLiteral(
                "SELECT COALESCE("
                "(SELECT MAX(NULLIF(pb.expire_date, '')) FROM product_batches pb "
                "WHERE pb.deleted_at IS NULL AND pb.organization_product_id IN (SELECT id FROM organization_products "
                "WHERE product_id = ? AND organization_id = ? AND deleted_at IS NULL)), "
                "(SELECT MAX(NULLIF(opt.expire_date, '')) FROM organization_product_transactions opt "
                "WHERE opt.deleted_at IS NULL AND opt.organization_product_id IN (SELECT id FROM organization_products "
                "WHERE product_id = ? AND organization_id = ? AND deleted_at IS NULL)), "
                "(SELECT NULLIF(op.expire_date, '') FROM organization_products op WHERE op.product_id = ? "
                "AND op.organization_id = ? AND op.deleted_at IS NULL AND NULLIF(op.expire_date, '') IS NOT NULL "
                "ORDER BY op.updated_at DESC LIMIT 1)) AS latest_expiry"),
            parameters);
        if (rows.isEmpty())
            co_return std::nullopt;
        // The SELECT has no outer FROM, so it returns one row even when no source has a date. That
        // case shows as a null latest_expiry and not as an empty result.
        const QString expiry = RowValues::toText(rows.first().value(QStringLiteral("latest_expiry")));
        if (expiry.isEmpty())
            co_return std::nullopt;
        co_return expiry;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PurchasingItemsService.getLatestKnownExpiry"));
    }
    co_return std::nullopt;
}

// Starts the query and hands back the object that carries its results. The watch belongs to the
// given parent; with a null parent the caller has to delete it.
SharedDraftsWatch *PurchasingItemsService::watchSubmittedDrafts(const QString &organizationId, QObject *parent)
{
    syncdb::Database &db = PowerSyncManager::db();
    auto *live = new SharedDraftsWatch(parent);
    syncdb::WatchOptions options;
    // The query reads all three tables, so all three are named: creator_name comes from users by
    // way of employees, and a renamed user changes no row of purchase_drafts.
    options.tables = {QStringLiteral("purchase_drafts"), QStringLiteral("employees"), QStringLiteral("users")};
    live->source = db.watch(
        QStringLiteral("SELECT pd.id, pd.organization_id, pd.created_by_employee_id, pd.is_return_mode, pd.status, "
                       "pd.payload, pd.summary_supplier_name, pd.summary_item_count, pd.summary_total, "
                       "pd.note_to_manager, pd.created_at, u.name AS creator_name FROM purchase_drafts pd "
                       "LEFT JOIN employees e ON e.id = pd.created_by_employee_id AND e.deleted_at IS NULL "
                       "LEFT JOIN users u ON u.id = e.user_id AND u.deleted_at IS NULL "
                       "WHERE pd.organization_id = ? AND pd.deleted_at IS NULL AND pd.status = 'submitted' "
                       "ORDER BY pd.created_at DESC"),
        QVariantList{organizationId}, options, live);
    // Each emission carries the complete list, so a listener replaces what it shows instead of
    // adding to it. Passing live as the context object makes Qt drop the connection when live is
    // destroyed, which keeps the captured pointer from being used afterwards.
    QObject::connect(live->source, &syncdb::Watch::results, live, [live](const syncdb::Rows &rows) {
        QList<SharedPurchaseDraft> drafts;
        drafts.reserve(rows.size());
        for (const syncdb::Row &row : rows)
            drafts << SharedPurchaseDraft::fromRow(row);
        emit live->results(drafts);
    });
    QObject::connect(live->source, &syncdb::Watch::error, live, &SharedDraftsWatch::error);
    return live;
}

// Marks the draft as deleted and keeps the row; watchSubmittedDrafts filters on deleted_at, so the
// draft no longer matches its query. Errors are not caught here and reach the awaiting caller.
QCoro::Task<void> PurchasingItemsService::deleteSharedDraft(QString draftId)
{
    syncdb::Database &db = PowerSyncManager::db();
    const std::optional<QString> organizationId = currentOrganizationIdFromCache();
    // Without a current organization nothing is written and the caller gets no sign of it.
    if (!organizationId || organizationId->isEmpty())
        co_return;
    const QString now = LocalIso::now();
    // The organization in the WHERE clause keeps drafts of other pharmacies out of reach, and the
    // test on deleted_at lets a second call leave the first deletion time as it was.
    const QVariantList parameters{now, now, draftId, *organizationId};
    co_await db.execute(QStringLiteral("UPDATE purchase_drafts SET deleted_at = ?, updated_at = ? WHERE id = ? "
                                       "AND organization_id = ? AND deleted_at IS NULL"),
                        parameters);
}
