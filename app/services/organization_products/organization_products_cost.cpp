// Cost of stock: the cost layers of a product, the cost of its units on hand, the provenance of
// that cost and the correction of one layer's unit cost.
#include "services/organization_products/organization_products_service.h"

#include "core/error/app_errors.h"
#include "core/error/exceptions.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/decimal_text.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "services/sync/power_sync_manager.h"

#include <QHash>

#include <syncdb/database.h>

#include <algorithm>
#include <cmath>

namespace {

// The three branches of the layer query, each bound to the organization product id. Text amounts
// are read through the database's cast (a text without a leading number is 0).
const QString kLayersSql = QStringLiteral(
    "SELECT t.created_at AS layer_date, CAST(t.quantity AS REAL) AS qty, "
    "CAST(t.quantity AS REAL) * CAST(t.cost_price AS REAL) AS value, 0 AS is_disposal, "
    "'ledger' AS group_kind, t.id AS group_key, t.description AS descr, t.chain_transfer_id AS chain_transfer_id, "
    "t.expire_date AS expire_date, t.cost_restated_at AS restated_at, "
    "CAST(t.cost_restated_from AS REAL) AS restated_from, NULL AS doc_title "
    "FROM organization_product_transactions t "
    "WHERE t.organization_product_id = ? AND t.deleted_at IS NULL AND t.type = 'in' AND t.transfer_id IS NULL "
    "AND t.stocktaking_id IS NULL AND COALESCE(CAST(t.quantity AS REAL), 0) > 0 "
    "AND COALESCE(CAST(t.cost_price AS REAL), 0) > 0 "
    "UNION ALL "
    "SELECT MAX(t.created_at) AS layer_date, "
    "SUM(CASE WHEN t.type = 'in' THEN 1 ELSE -1 END * COALESCE(CAST(t.quantity AS REAL), 0)) AS qty, "
    "SUM(CASE WHEN t.type = 'in' THEN 1 ELSE -1 END * COALESCE(CAST(t.quantity AS REAL), 0) "
    "* COALESCE(CAST(t.cost_price AS REAL), 0)) AS value, 0 AS is_disposal, "
    "'stocktaking' AS group_kind, t.stocktaking_id AS group_key, MAX(t.description) AS descr, "
    "NULL AS chain_transfer_id, MAX(t.expire_date) AS expire_date, MAX(t.cost_restated_at) AS restated_at, "
    "MAX(CAST(t.cost_restated_from AS REAL)) AS restated_from, MAX(s.title) AS doc_title "
    "FROM organization_product_transactions t LEFT JOIN stocktakings s ON s.id = t.stocktaking_id "
    "WHERE t.organization_product_id = ? AND t.deleted_at IS NULL AND t.stocktaking_id IS NOT NULL "
    "GROUP BY t.stocktaking_id "
    "HAVING SUM(CASE WHEN t.type = 'in' THEN 1 ELSE -1 END * COALESCE(CAST(t.quantity AS REAL), 0)) > 0 "
    "AND SUM(CASE WHEN t.type = 'in' THEN 1 ELSE -1 END * COALESCE(CAST(t.quantity AS REAL), 0) "
    "* COALESCE(CAST(t.cost_price AS REAL), 0)) > 0 "
    "UNION ALL "
    "SELECT COALESCE(p.created_at, r.created_at) AS layer_date, "
    "CAST(ABS(COALESCE(CAST(i.quantity AS REAL), 0)) + ABS(COALESCE(CAST(i.bonus AS REAL), 0)) AS REAL) AS qty, "
    "0 AS value, 1 AS is_disposal, 'return' AS group_kind, i.id AS group_key, NULL AS descr, "
    "NULL AS chain_transfer_id, i.expire_date AS expire_date, NULL AS restated_at, NULL AS restated_from, "
    "r.invoice_number AS doc_title "
    "FROM order_request_items i JOIN order_requests r ON r.id = i.order_request_id "
    "LEFT JOIN order_requests p ON p.id = r.parent_id "
    "WHERE i.organization_product_id = ? AND r.type = 'return' AND i.deleted_at IS NULL AND r.deleted_at IS NULL "
    "AND LOWER(COALESCE(r.status, '')) NOT IN ('cancelled', 'rejected')");

// Turns a pharmacy and a catalogue product into the pharmacy's own live product row. The layer
// query is keyed by the id of that row and not by the product id.
const QString kProductRowSql = QStringLiteral(
    "SELECT id FROM organization_products WHERE organization_id = ? AND product_id = ? AND deleted_at IS NULL LIMIT 1");

// A product row of the current pharmacy only.
const QString kOwnRowFilter = QStringLiteral(
    " AND deleted_at IS NULL AND EXISTS (SELECT 1 FROM organization_products op "
    "WHERE op.id = organization_product_transactions.organization_product_id AND op.organization_id = ?)");
// Gives all live rows of one count for this product the same cost, because the layer query nets
// them into a single layer. Example: 10 in and 4 out at 2 make 6 units worth 12. Restated to 3
// they are worth 30 - 12 = 18, which is exactly 3 a unit. Changing only some rows would give
// another figure. kOwnRowFilter adds the last placeholder, the pharmacy id, and must be defined
// above, since these constants are initialized in order of definition.
const QString kRestateStocktakingSql = QStringLiteral(
    "UPDATE organization_product_transactions SET cost_price = ?, updated_at = ? "
    "WHERE organization_product_id = ? AND stocktaking_id = ?") + kOwnRowFilter;
// A ledger layer is one movement, so its own id picks the row. The product id is an additional
// condition: a key paired with the wrong product changes nothing.
const QString kRestateMovementSql = QStringLiteral(
    "UPDATE organization_product_transactions SET cost_price = ?, updated_at = ? "
    "WHERE id = ? AND organization_product_id = ?") + kOwnRowFilter;

// Keeps sequence and length, so index i means the same layer in both lists. costProvenance relies
// on this when it matches allocations to layers.
QList<CostLayer> layersOf(const QList<CostLayerProvenance> &entries)
{
    QList<CostLayer> out;
    out.reserve(entries.size());
    for (const CostLayerProvenance &e : entries)
        out.append(e.layer);
    return out;
}

// Why a correction cannot be made, checked before anything is read.
std::optional<QString> restateRefusal(const CostLayerProvenance &layer, double newUnitCost)
{
    // Checked here as well as on the sheet: the acting operator may have changed while it was open.
    if (!SessionContext::roleGrants(QStringLiteral("cost_price_correct")))
        return tx(u"ليست لديك صلاحية تصحيح التكلفة.", u"You do not have permission to correct costs.",
                  u"Maliyet düzeltme yetkiniz yok.");
    if (!layer.isCorrectable())
        return QStringLiteral("Cannot restate the cost of a supplier return.");
    // The finite test is needed besides the comparison because infinity is greater than zero. Zero
    // is refused too: the layer query accepts only a positive cost or value, so a layer restated
    // to 0 would vanish from the list and could not be corrected again.
    if (!std::isfinite(newUnitCost) || !(newUnitCost > 0))
        return QStringLiteral("A corrected cost must be greater than zero.");
    // Both ids are conditions of either update statement, so a layer lacking one cannot point to
    // its rows.
    if (layer.groupKey.isEmpty() || layer.orgProductId.isEmpty())
        return QStringLiteral("Unresolved cost layer.");
    return std::nullopt;
}

} // namespace

// Finds the pharmacy's product row first, then reads its layers. An empty orgProductId in the
// result means there is no such row, while a filled one with no layers means a product without
// usable cost entries; costProvenance treats the two differently. Errors are not caught here but
// left to the public methods.
QCoro::Task<CostLayersWithProvenance> OrganizationProductsService::_costLayersWithProvenance(QString organizationId,
                                                                                           QString productId)
{
    syncdb::Database &db = PowerSyncManager::db();
    const QVariantList rowArgs{organizationId, productId};
    const syncdb::Rows found = co_await db.getAll(kProductRowSql, rowArgs, syncdb::ReadLane::lookup);
    if (found.isEmpty())
        co_return CostLayersWithProvenance{};
    const QString orgProductId = RowValues::toText(found.first().value(QString::fromLatin1("id")));
    if (orgProductId.isEmpty())
        co_return CostLayersWithProvenance{};
    // The same id three times, one for each branch of the union: ledger movements, stocktakings
    // and supplier returns. A branch added to the query needs its own entry here.
    const QVariantList layerArgs{orgProductId, orgProductId, orgProductId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(kLayersSql, layerArgs, syncdb::ReadLane::lookup);
    QList<CostLayerProvenance> layers;
    layers.reserve(rows.size());
    for (const syncdb::Row &row : rows)
        layers.append(CostLayerProvenance::fromRow(row, orgProductId));
    // The union has no ORDER BY, so the order is made here, newest first. getLastKnownUnitCost
    // depends on it, as it takes the first layer that fits. The sort is stable, so layers the
    // comparator holds equal stay in the sequence they were read.
    std::stable_sort(layers.begin(), layers.end(), [](const CostLayerProvenance &a, const CostLayerProvenance &b) {
        return CurrentStockCost::newestFirstComparator(a.layer, b.layer) < 0;
    });
    co_return CostLayersWithProvenance{std::move(layers), orgProductId};
}

// The same layers without their origin, for callers that only calculate.
QCoro::Task<QList<CostLayer>> OrganizationProductsService::_costLayers(QString organizationId, QString productId)
{
    const CostLayersWithProvenance read = co_await _costLayersWithProvenance(organizationId, productId);
    co_return layersOf(read.layers);
}

QCoro::Task<std::optional<double>> OrganizationProductsService::getCurrentStockAvgCost(QString organizationId,
                                                                                     QString productId, double onHand)
{
    // Written as a negated comparison so that NaN is refused as well, which onHand <= 0 would let
    // through. Without units on hand there is nothing to average, and the database is not read.
    if (productId.isEmpty() || !(onHand > 0))
        co_return std::nullopt;
    std::exception_ptr error;
    try {
        const QList<CostLayer> layers = co_await _costLayers(organizationId, productId);
        co_return CurrentStockCost::averageForOnHand(layers, onHand);
    } catch (...) {
        // Only stores the exception; the report follows after the handler. Since the try block
        // leaves through co_return on success, the lines below it run only after a failure. The
        // caller gets none either way and cannot tell an error from an unknown cost.
        error = std::current_exception();
    }
    AppErrors::report(messageFromException(error), QString::fromLatin1("OrganizationProductsService.getCurrentStockAvgCost"));
    co_return std::nullopt;
}

// Unlike the average, this does not depend on the units on hand, so it can still give a cost for a
// product that is sold out.
QCoro::Task<std::optional<double>> OrganizationProductsService::getLastKnownUnitCost(QString organizationId, QString productId)
{
    if (organizationId.isEmpty() || productId.isEmpty())
        co_return std::nullopt;
    std::exception_ptr error;
    try {
        const QList<CostLayer> layers = co_await _costLayers(organizationId, productId);
        for (const CostLayer &layer : layers) {
            // Takes the newest layer that carries a cost and passes over returns, whose value the
            // layer query sets to 0. A layer of 10 units worth 25 gives 2.5. The test on qty also
            // keeps the division away from zero.
            if (!layer.isDisposal && layer.qty > 0 && layer.value > 0)
                co_return layer.value / layer.qty;
        }
        co_return std::nullopt;
    } catch (...) {
        error = std::current_exception();
    }
    AppErrors::report(messageFromException(error), QString::fromLatin1("OrganizationProductsService.getLastKnownUnitCost"));
    co_return std::nullopt;
}

// Has three outcomes that callers must keep apart: none for a missing id or product row, the
// failure value when reading or calculating threw, and otherwise the layers with their shares,
// which may be an empty list.
QCoro::Task<std::optional<CostProvenance>> OrganizationProductsService::costProvenance(QString organizationId,
                                                                                     QString productId, double onHand)
{
    if (organizationId.isEmpty() || productId.isEmpty())
        co_return std::nullopt;
    std::exception_ptr error;
    try {
        const CostLayersWithProvenance read = co_await _costLayersWithProvenance(organizationId, productId);
        if (read.orgProductId.isEmpty())
            co_return std::nullopt;
        const QList<CostLayer> layers = layersOf(read.layers);
        // Keyed by the layer's position in the list, so a layer for which no allocation was
        // returned can be recognized below.
        QHash<int, CostLayerAllocation> byIndex;
        for (const CostLayerAllocation &a : CurrentStockCost::allocateForOnHand(layers, onHand))
            byIndex.insert(a.layerIndex, a);
        CostProvenance out;
        out.onHand = onHand;
        // Calculated from the same layers and the same onHand as the allocations, so the average
        // and the shares rest on one reading of the database.
        out.averageCost = CurrentStockCost::averageForOnHand(layers, onHand);
        out.layers.reserve(read.layers.size());
        for (int i = 0; i < read.layers.size(); ++i) {
            // A layer without an allocation gets zero amounts and is still listed, so the result
            // has one entry for each layer read, in the same order.
            const CostLayerAllocation a = byIndex.value(i, CostLayerAllocation{i, 0, 0, 0});
            out.layers.append(read.layers.at(i).withAllocation(a.onHandQty, a.returnedQty));
        }
        co_return out;
    } catch (...) {
        error = std::current_exception();
    }
    AppErrors::report(messageFromException(error), QString::fromLatin1("OrganizationProductsService.costProvenance"));
    co_return CostProvenance::failure();
}

// Changes the cost stored on the underlying movements and nothing else; averages are worked out
// from the layers at each read, so the next one picks up the new cost. The checks come first, so a
// refused correction does not reach the database.
QCoro::Task<Result<Unit>> OrganizationProductsService::restateLayerCost(CostLayerProvenance layer, double newUnitCost)
{
    if (const std::optional<QString> refusal = restateRefusal(layer, newUnitCost))
        co_return DatabaseFailure(*refusal);
    const QString organizationId = currentOrganizationIdFromCache().value_or(QString());
    std::exception_ptr error;
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QString now = LocalIso::now();
        // cost_price is read back through a numeric cast that stops at the first character not
        // part of a number. With a decimal comma, 12,5 would count as 12, so the text needs a
        // point whatever the locale.
        const QString cost = DecimalText::withPoint(newUnitCost);
        // Decides what groupKey stands for: the id of a stocktaking, which may cover several rows,
        // or the id of a single movement.
        const bool stocktaking = layer.groupKind == QLatin1String("stocktaking");
        // The two statements name their ids in opposite order: product then stocktaking, but
        // movement then product. Binding goes by position, so the wrong list would match no row or
        // the wrong ones; both choices therefore hang on the same flag.
        const QVariantList args = stocktaking
            ? QVariantList{cost, now, layer.orgProductId, layer.groupKey, organizationId}
            : QVariantList{cost, now, layer.groupKey, layer.orgProductId, organizationId};
        const QString &restate = stocktaking ? kRestateStocktakingSql : kRestateMovementSql;
        co_await db.execute(restate, args);
        co_return Unit{};
    } catch (const AppException &e) {
        // Returns the exception's own user text without reporting it, whereas other exceptions are
        // reported below and returned with the same message that was reported.
        co_return DatabaseFailure(e.userMessage());
    } catch (...) {
        error = std::current_exception();
    }
    const QString message = messageFromException(error);
    AppErrors::report(message, QString::fromLatin1("OrganizationProductsService.restateLayerCost"));
    co_return DatabaseFailure(message);
}

// --- Reads of the product sheet ---

namespace {

// Two scalar subqueries without a FROM clause of their own, so one row comes back even when
// neither id is found; a missing name is then NULL. Joining the tables instead would lose both
// names when one is missing.
const QString kLookupNamesSql = QStringLiteral(
    "SELECT (SELECT name FROM categories WHERE id = ? AND deleted_at IS NULL LIMIT 1) AS group_name, "
    "(SELECT name FROM dosage_forms WHERE id = ? AND deleted_at IS NULL LIMIT 1) AS dosage_form_name");
// Puts the primary identifier first; type and value then settle the rest, so the list keeps its
// order between reads.
const QString kIdentifiersSql = QStringLiteral(
    "SELECT type, value, packaging_note, is_primary FROM product_identifiers WHERE product_id = ? AND deleted_at IS NULL "
    "ORDER BY is_primary DESC, type ASC, value ASC");
const QString kAlternativesSql =
    QStringLiteral("SELECT alternative_barcodes FROM products WHERE id = ? AND deleted_at IS NULL LIMIT 1");

} // namespace

// The first name belongs to the group and the second to the dosage form, and each can be absent
// without the other. Errors are not caught here and reach the caller, unlike in the cost reads
// above.
QCoro::Task<std::pair<std::optional<QString>, std::optional<QString>>>
OrganizationProductsService::lookupNames(QString groupId, QString dosageFormId)
{
    using Names = std::pair<std::optional<QString>, std::optional<QString>>;
    // With neither id there is nothing to look up, so the query is saved; one id alone is enough
    // to run it.
    if (groupId.isEmpty() && dosageFormId.isEmpty())
        co_return Names{};
    const QVariantList args{groupId, dosageFormId};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(kLookupNamesSql, args);
    if (rows.isEmpty())
        co_return Names{};
    co_return Names{RowValues::toOptionalText(rows.first().value(QString::fromLatin1("group_name"))),
                    RowValues::toOptionalText(rows.first().value(QString::fromLatin1("dosage_form_name")))};
}

// Gathers the codes from two places, the identifier rows and a column of the product row. If
// either read throws, the exception goes to the caller and no partial result is returned.
QCoro::Task<ProductCodeRows> OrganizationProductsService::productCodes(QString productId)
{
    syncdb::Database &db = PowerSyncManager::db();
    const QVariantList args{productId};
    ProductCodeRows out;
    out.identifiers = co_await db.getAll(kIdentifiersSql, args);
    const syncdb::Rows products = co_await db.getAll(kAlternativesSql, args);
    // Without a live product row alternativeBarcodes keeps its default, and the identifiers
    // already read are still returned. The column value is passed on as stored, so interpreting it
    // is left to the caller.
    if (!products.isEmpty())
        out.alternativeBarcodes = products.first().value(QString::fromLatin1("alternative_barcodes"));
    co_return out;
}
