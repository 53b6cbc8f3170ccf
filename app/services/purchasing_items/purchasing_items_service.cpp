/*
 * Finds products for a purchase line, by typed text, by scanned code or by id, and holds small
 * helpers for reading and cleaning values. A text search first counts the products that begin with
 * the term, then tries the cheapest source that can give the full ranking, and falls back to one
 * database statement when that source cannot. The SQL comes from PurchaseQueries, whose numbered
 * parameters must be bound in exactly the order its builders expect. The text and code lookups
 * report their errors and return nothing, while the lookup by id has no handler and lets them
 * reach its caller.
 */
#include "services/purchasing_items/purchasing_items_service.h"

#include "core/utils/arabic_search.h"

#include "core/error/app_errors.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/gtin_helper.h"
#include "core/utils/row_values.h"
#include "services/active_ingredients/active_ingredient_search_cache.h"
#include "services/employees/acting_employee_lookup.h"
#include "services/products/product_search_index_service.h"
#include "services/products/product_search_mirror.h"
#include "services/products/scanned_code_lookup.h"
#include "services/purchasing_items/organization_products_mirror.h"
#include "services/purchasing_items/purchase_queries.h"
#include "services/sync/power_sync_manager.h"

#include <syncdb/database.h>

#include <QHash>

#include <algorithm>

namespace {

// Keeps the order and any duplicates; only the surrounding blanks and the blank entries go.
QStringList trimmedNonBlank(const QStringList &ids)
{
    QStringList out;
    for (const QString &id : ids) {
        const QString t = id.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// The first rows of the search when 30 or more products begin with the term, as
// buildSearchStockedByPrefix gives them: the pharmacy's rows in their order come from memory, and
// only the stock of the first of them is summed, a block at a time, until enough have stock on
// hand. None when the copy cannot serve (the database path then runs).
QCoro::Task<std::optional<syncdb::Rows>> stockedByPrefixInMemory(QString organizationId, QString folded, QStringList excluded)
{
    const std::optional<QStringList> listed =
        co_await OrganizationProductsMirror::rowsBeginningWith(organizationId, folded, excluded);
    // No list means the copy cannot serve; an empty list is a real answer, and skips the loop to
    // return no rows.
    if (!listed)
        co_return std::nullopt;
    const int limit = PurchasingItemsService::kSearchLimit;
    syncdb::Database &db = PowerSyncManager::db();
    syncdb::Rows out;
    qsizetype block = limit;
    // The step adds the old block before doubling it. With a limit of 30 the blocks are rows 0 to
    // 29, 30 to 89, then 90 to 209, so a pharmacy with little on hand needs few queries.
    for (qsizetype from = 0; out.size() < limit && from < listed->size(); from += block, block *= 2) {
        const QStringList part = listed->mid(from, block);
        const std::optional<std::pair<QByteArray, int>> ids = PurchaseQueries::fixedWidthIdList(part);
        // The block is never empty here, so this means an id the fixed-width list cannot carry.
        // Rows found in earlier blocks are dropped too, since a partial answer would pass for a
        // complete one.
        if (!ids)
            co_return std::nullopt;
        const QVariantList parameters{organizationId, ids->first, ids->second};
        syncdb::Rows found = co_await db.getAll(PurchaseQueries::stockedRowsOnHand(), parameters);
        // The statement returns the rows on hand in no particular order, so each id's position in
        // the block is kept to restore the rank order.
        QHash<QString, qsizetype> place;
        place.reserve(part.size());
        for (qsizetype i = 0; i < part.size(); ++i)
            place.insert(part.at(i), i);
        const QString key = QStringLiteral("organization_product_id");
        std::sort(found.begin(), found.end(), [&](const syncdb::Row &a, const syncdb::Row &b) {
            return place.value(a.value(key).toString()) < place.value(b.value(key).toString());
        });
        // A block can hold more rows on hand than are still needed. Blocks are taken in rank
        // order, so the rows already in out rank above these and the surplus is the lowest ranked.
        for (const syncdb::Row &row : found)
            if (out.size() < limit)
                out << row;
    }
    co_return out;
}

} // namespace

// ---- Shared helpers ----

QCoro::Task<syncdb::Rows> PurchasingItemsService::_getAll(CodeReadContext context, QString sql, QVariantList parameters)
{
    co_return co_await context.getAll(std::move(sql), std::move(parameters));
}

QCoro::Task<void> PurchasingItemsService::_execute(syncdb::WriteContext &context, QString sql, QVariantList parameters)
{
    co_await context.execute(sql, parameters);
}

std::optional<QString> PurchasingItemsService::_emptyToNull(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString t = value->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

std::optional<QString> PurchasingItemsService::_normalizeDate(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    return toIsoDateOrNull(*value);
}

// Only a live row counts. With several for one product, which id comes back is not fixed, as the
// statement has no ORDER BY.
QCoro::Task<std::optional<QString>> PurchasingItemsService::_findOrganizationProductId(CodeReadContext context,
                                                                                       QString organizationId,
                                                                                       QString productId)
{
    const QVariantList parameters{organizationId, productId};
    const syncdb::Rows rows = co_await _getAll(
        context,
        QStringLiteral("SELECT id FROM organization_products WHERE organization_id = ? AND product_id = ? "
                       "AND deleted_at IS NULL LIMIT 1"),
        parameters);
    if (rows.isEmpty() || RowValues::isNull(rows.first().value(QStringLiteral("id"))))
        co_return std::nullopt;
    co_return rows.first().value(QStringLiteral("id")).toString();
}

double PurchasingItemsService::_toDoubleValue(const QVariant &value)
{
    return RowValues::toDouble(value);
}

// ---- Search and lookup ----

QCoro::Task<QList<PurchaseSearchProductModel>> PurchasingItemsService::searchPurchaseProducts(QString organizationId,
                                                                                             QString query,
                                                                                             QStringList excludedProductIds)
{
    try {
        const QString term = query.trimmed().toLower();
        if (term.isEmpty())
            co_return {};
        const QStringList excluded = trimmedNonBlank(excludedProductIds);
        // The pattern serves only the ingredient lookup below, but a term that yields none ends
        // the search here.
        const std::optional<QString> pattern = ProductSearchIndexService::likePattern(term);
        if (!pattern)
            co_return {};
        // Must finish before the count below, which already reads product_search_index.
        co_await ProductSearchIndexService::ensureUsable();

        // The index text is folded as the term is, so the match is on the folded term's bytes.
        const QString folded = ArabicSearch::normalizeTerm(term);
        syncdb::Database &db = PowerSyncManager::db();
        QVariantList countParameters{folded};
        if (!excluded.isEmpty())
            countParameters << PurchaseQueries::idList(excluded);
        const syncdb::Rows counted = co_await db.getAll(PurchaseQueries::countPrefixCandidates(excluded.size()), countParameters);
        // The count stops at 30, so n = 30 means 30 or more. At 29 the prefix group cannot fill
        // the list, and the full match is needed.
        const bool prefixOnly = !counted.isEmpty() && RowValues::toDouble(counted.first().value(QStringLiteral("n"))) >= 30;
        // Only the full match takes the products of matching ingredients.
        QStringList ingredientIds;
        if (!prefixOnly)
            ingredientIds = co_await ActiveIngredientSearchCache::productIdsFor(*pattern);

        // Without a GTIN the code equality binds NULL, so a code left empty matches nothing.
        const std::optional<QString> gtin = GtinHelper::normalizeGtin(query);
        // The order here fixes the parameter numbers: these four are ?1 to ?4, then come the
        // ingredient list, the excluded list and the folded term again. With both lists the last
        // term is ?7, with neither it is ?5. A list is bound only when it is not empty, matching
        // the counts given to the builder.
        QVariantList parameters{organizationId, folded, folded, gtin ? QVariant(*gtin) : QVariant()};
        if (!ingredientIds.isEmpty())
            parameters << PurchaseQueries::idList(ingredientIds);
        if (!excluded.isEmpty())
            parameters << PurchaseQueries::idList(excluded);
        parameters << folded;
        syncdb::Rows rows;
        // Stays false until rows holds the final answer; the general statement further down runs
        // otherwise and replaces whatever rows holds.
        bool ranked = false;
        if (prefixOnly) {
            // A listedCandidatesUpTo of 0 or less turns off both in-memory paths, this one and the
            // candidate list below.
            std::optional<syncdb::Rows> inMemory;
            if (listedCandidatesUpTo > 0)
                inMemory = co_await stockedByPrefixInMemory(organizationId, folded, excluded);
            if (inMemory) {
                rows = std::move(*inMemory);
            } else {
                QVariantList stockedParameters{organizationId, folded};
                if (!excluded.isEmpty())
                    stockedParameters << PurchaseQueries::idList(excluded);
                rows = co_await db.getAll(PurchaseQueries::buildSearchStockedByPrefix(excluded.size()), stockedParameters);
            }
            // Products with stock on hand rank first within the prefix group, so 30 of them are
            // the whole answer. With 12, the other places belong to products without stock, which
            // this read leaves out, so everything must be ranked again.
            ranked = rows.size() >= 30;
        } else if (listedCandidatesUpTo > 0) {
            // The match is found in memory; the ranking then reads only the candidates. Too many of
            // them, or ids the list cannot carry, leave the match to the database as below.
            const QString code = parameters[3].toString();
            // The code is empty when the query held no GTIN. The excluded ids are not passed here;
            // the ranking statement drops them.
            QStringList candidates = co_await ProductSearchMirror::matchingProductIds(folded, code);
            const QSet<QString> found(candidates.cbegin(), candidates.cend());
            for (const QString &id : ingredientIds)
                if (!found.contains(id))
                    candidates << id;
            // Above the limit no list is built, and ranked stays false so that the database does
            // the matching.
            const std::optional<std::pair<QByteArray, int>> listed =
                candidates.size() <= listedCandidatesUpTo ? PurchaseQueries::fixedWidthIdList(candidates) : std::nullopt;
            // Tested before listed, because an empty candidate list also gives no fixed-width
            // list. Nothing matched, so the empty result is final and needs no query.
            if (candidates.isEmpty()) {
                ranked = true;
            } else if (listed) {
                // The candidates take ?5, where the ingredient list would go, and the width comes
                // last: ?8 with an excluded list, ?7 without.
                QVariantList listedParameters{organizationId, folded, folded, code, listed->first};
                if (!excluded.isEmpty())
                    listedParameters << PurchaseQueries::idList(excluded);
                listedParameters << folded << listed->second;
                rows = co_await db.getAll(PurchaseQueries::buildSearchListedCandidates(excluded.size()), listedParameters);
                ranked = true;
            }
        }
        if (!ranked) {
            // With prefixOnly set, ingredientIds is empty, so parameters still lines up with the
            // statement.
            const QString sql = PurchaseQueries::buildSearchPurchaseProducts(excluded.size(), ingredientIds.size(), prefixOnly);
            rows = co_await db.getAll(sql, parameters);
        }
        QList<PurchaseSearchProductModel> out;
        out.reserve(rows.size());
        for (const syncdb::Row &row : rows)
            out << PurchaseSearchProductModel::fromMap(row);
        co_return out;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PurchasingItemsService.searchPurchaseProducts"));
    }
    co_return {};
}

QCoro::Task<std::optional<PurchaseSearchProductModel>>
PurchasingItemsService::getPurchaseProductByCode(QString code, QSet<QString> excludedProductIds, QString organizationId)
{
    try {
        const QString trimmed = code.trimmed();
        if (trimmed.isEmpty())
            co_return std::nullopt;
        // The ids are trimmed before they are compared, so padding around an excluded id does not
        // let its product through.
        QSet<QString> excluded;
        for (const QString &id : excludedProductIds)
            if (!id.trimmed().isEmpty())
                excluded.insert(id.trimmed());
        QStringList ids;
        for (const QString &id : co_await ScannedCodeLookup::productIdsForCode(trimmed))
            if (!excluded.contains(id))
                ids << id;
        if (ids.isEmpty())
            co_return std::nullopt;
        syncdb::Database &db = PowerSyncManager::db();
        // The organization id is bound twice, for the latest order cost and for the join to the
        // pharmacy's rows. These plain placeholders take numbers 1 and 2, which leaves ?3 for the
        // id list.
        const QVariantList parameters{organizationId, organizationId, PurchaseQueries::idList(ids)};
        const syncdb::Rows rows =
            co_await db.getAll(PurchaseQueries::buildGetPurchaseProductByCodeByIds(ids.size()), parameters);
        // The statement sorts by name, so the lookup's own order of ids is handed over for the
        // choice.
        const std::optional<QVariantMap> chosen =
            ScannedCodeLookup::pickByOrder(rows, ids, [](const QVariantMap &row) -> std::optional<QString> {
                return RowValues::toOptionalText(row.value(QStringLiteral("product_id")));
            });
        // Possible even with ids found, for instance when their products are soft deleted.
        if (!chosen)
            co_return std::nullopt;
        co_return PurchaseSearchProductModel::fromMap(*chosen);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("PurchasingItemsService.getPurchaseProductByCode"));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<PurchaseSearchProductModel>>
PurchasingItemsService::getPurchaseProductById(QString organizationId, QString productId)
{
    co_return co_await _getPurchaseProductById(CodeReadContext(PowerSyncManager::db()), organizationId, productId);
}

QCoro::Task<std::optional<PurchaseSearchProductModel>>
PurchasingItemsService::_getPurchaseProductById(CodeReadContext context, QString organizationId, QString productId)
{
    // The organization id is bound twice, then the product id, as in the lookup by code.
    const QVariantList parameters{organizationId, organizationId, productId};
    const syncdb::Rows rows = co_await _getAll(context, PurchaseQueries::getPurchaseProductById(), parameters);
    // A product the pharmacy does not stock still gives a row, with its pharmacy columns null,
    // because of the left join. No row means the product is unknown or soft deleted.
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return PurchaseSearchProductModel::fromMap(rows.first());
}

QCoro::Task<std::optional<QString>> PurchasingItemsService::getEmployeeIdByUserAndOrganization(QString userId,
                                                                                               QString organizationId)
{
    co_return co_await actingEmployeeIdFor(userId, organizationId,
                                           QStringLiteral("PurchasingItemsService.getEmployeeIdByUserAndOrganization"));
}
