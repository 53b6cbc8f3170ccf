/*
 * Resolves a scanned code to product ids, best match first. Each attempt tries the code index,
 * then the products' own code columns and identifiers, then the lowered codes, and stops at the
 * first source that finds a product, so results of different sources are never mixed. The whole
 * scanned text is attempted before a GTIN embedded in it. A separate helper uses such an id order
 * to choose one row from a list already loaded.
 */
#include "services/products/scanned_code_lookup.h"

#include "services/sync/power_sync_manager.h"
#include "core/utils/gs1_parser.h"
#include "core/utils/gtin_helper.h"
#include "core/utils/row_values.h"
#include "services/products/product_code_index_service.h"
#include "services/products/product_search_mirror.h"
#include "services/products/query_builders/product_queries.h"

#include <QSet>

#include <syncdb/database.h>

namespace {

// The ids of the rows in order, each once, with the row's code type or, untyped, 0.
QList<CodeOwnerRank> ownersOf(const syncdb::Rows &rows, bool typed)
{
    QList<CodeOwnerRank> owners;
    QSet<QString> seen;
    for (const syncdb::Row &row : rows) {
        const QString id = RowValues::toText(row.value(QStringLiteral("id")));
        // The first appearance of an id wins, which keeps the order of the query; rows with an
        // empty id are dropped.
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        owners.append({typed ? int(RowValues::toInt(row.value(QStringLiteral("code_type")))) : 0, id});
    }
    return owners;
}

} // namespace

QCoro::Task<QList<CodeOwnerRank>> ScannedCodeLookup::_resolve(QString code)
{
    syncdb::Database &db = PowerSyncManager::db();
    const QString canonical = GtinHelper::canonicalCode(code);
    if (!canonical.isEmpty()) {
        co_await ProductCodeIndexService::ensureUsable();
        // A product may hold the same code in several places. With code types 2 and 0, MAX leaves
        // one row of type 2, so it is ranked by its best place.
        const QString sql = QStringLiteral(
            "SELECT c.product_id AS id, MAX(c.code_type) AS code_type FROM product_code_index c "
            "JOIN products p ON p.id = c.product_id AND +p.deleted_at IS NULL "
            "WHERE c.code = ? GROUP BY c.product_id ORDER BY code_type DESC LIMIT 10");
        const QVariantList params{canonical};
        const syncdb::Rows rows = co_await db.getAll(sql, params, syncdb::ReadLane::lookup);
        const QList<CodeOwnerRank> owners = ownersOf(rows, true);
        // An empty index result is not final: the search goes on in the catalogue tables.
        if (!owners.isEmpty())
            co_return owners;
    }
    // Not indexed (yet): the written forms of the code in the catalogue's own columns.
    const QStringList forms = GtinHelper::equivalentForms(code);
    if (forms.isEmpty())
        co_return QList<CodeOwnerRank>();
    QVariantList params;
    // The query repeats its placeholder list three times, so the whole list of forms is bound
    // three times over: A, B becomes A, B, A, B, A, B. Repeating each form in place would shift
    // the values between the lists.
    for (int k = 0; k < 3; ++k)
        for (const QString &form : forms)
            params << form;
    const syncdb::Rows direct = co_await db.getAll(ProductQueries::buildFindProductIdsByExactCode(int(forms.size())), params,
                                                   syncdb::ReadLane::lookup);
    // These owners have code type 0, even when the match was a main barcode, because the query
    // does not tell which column matched.
    if (!direct.isEmpty())
        co_return ownersOf(direct, false);
    // A whole alternative element, or a bar or QR code, lowered, from the copy of the products' codes.
    const QStringList ids = co_await ProductSearchMirror::productsWithLoweredCode(code.toLower(), 10);
    QList<CodeOwnerRank> lowered;
    for (const QString &id : ids)
        lowered.append({0, id});
    co_return lowered;
}

QCoro::Task<QList<CodeOwnerRank>> ScannedCodeLookup::rankedOwnersForCode(QString code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        co_return QList<CodeOwnerRank>();
    // The full text goes first, so a product stored under the complete string wins over one that
    // only shares the embedded GTIN.
    QList<CodeOwnerRank> owners = co_await _resolve(trimmed);
    if (!owners.isEmpty())
        co_return owners;
    if (const std::optional<QString> gtin = Gs1Parser::embeddedGtin(trimmed))
        co_return co_await _resolve(*gtin);
    co_return QList<CodeOwnerRank>();
}

QCoro::Task<QStringList> ScannedCodeLookup::productIdsForCode(QString code)
{
    const QList<CodeOwnerRank> owners = co_await rankedOwnersForCode(std::move(code));
    QStringList ids;
    ids.reserve(owners.size());
    for (const CodeOwnerRank &o : owners)
        ids << o.id;
    co_return ids;
}

std::optional<QVariantMap> ScannedCodeLookup::pickByOrder(const QList<QVariantMap> &rows, const QStringList &orderedIds,
                                                          const std::function<std::optional<QString>(const QVariantMap &)> &keyOf)
{
    if (rows.isEmpty())
        return std::nullopt;
    // Maps each key to its first row, so the choice below needs one lookup per id. The contains
    // test matters because QHash::insert would replace the earlier index with a later one.
    QHash<QString, qsizetype> firstRow;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const std::optional<QString> key = keyOf(rows[i]);
        if (key && !firstRow.contains(*key))
            firstRow.insert(*key, i);
    }
    // Walks the ids, not the rows, so rank decides: with rows B, A and ids A, B, the row of A is
    // returned.
    for (const QString &id : orderedIds) {
        auto it = firstRow.constFind(id);
        if (it != firstRow.constEnd())
            return rows[*it];
    }
    // Also reached when no row has a key, so any non-empty list gives a row.
    return rows.first();
}
