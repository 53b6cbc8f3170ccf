/*
 * Reads a product's ingredients with one joined query and turns the rows into models. A row that
 * cannot be converted is dropped alone, while a failed query is reported and gives an empty list.
 */
#include "services/active_ingredients/active_ingredients_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"

#include <syncdb/database.h>

namespace {

// Rethrows the stored exception to get its type back; one not derived from std::exception is
// reported with a fixed text.
void reportError(std::exception_ptr error, const QString &context)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        AppErrors::report(e, context);
    } catch (...) {
        AppErrors::report(QStringLiteral("unknown error"), context);
    }
}

} // namespace

QCoro::Task<QList<ActiveIngredient>> ActiveIngredientsService::getForProduct(QString productId)
{
    QList<ActiveIngredient> out;
    std::exception_ptr error;
    try {
        // The unit's deleted_at test stands in the join condition, so an ingredient whose unit is
        // deleted still appears, with "" as its unit. In the WHERE clause it would remove that
        // ingredient.
        const QString sql = QStringLiteral("SELECT ai.*, pai.strength AS strength, COALESCE(u.name, '') AS unit "
                           "FROM product_active_ingredients pai "
                           "JOIN active_ingredients ai ON ai.id = pai.active_ingredient_id "
                           "LEFT JOIN units u ON u.id = pai.unit_id AND u.deleted_at IS NULL "
                           "WHERE pai.product_id = ? AND pai.deleted_at IS NULL AND ai.deleted_at IS NULL "
                           "ORDER BY ai.name ASC");
        const QVariantList params{productId};
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
        for (const syncdb::Row &row : rows) {
            try {
                out.append(ActiveIngredient::fromMap(row));
            } catch (const std::exception &) {
                // A bad row is skipped; the others still count.
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        reportError(error, QStringLiteral("ActiveIngredientsService.getForProduct"));
        out.clear();
    }
    co_return out;
}
