/*
 * Answers catalogue lookups and links scanned GTINs, drawing on the in-memory mirrors, the search
 * index and SQL on the shared database. A search has up to two stages, the folded index and then
 * the products' own lowered texts, and each can be served from memory or by SQL. The memory paths
 * yield ids, which _productsInOrder turns into whole rows; an absent result there means memory
 * could not answer, while an empty list is an answer. Scans are resolved to owners first and then
 * ranked by flags from the query. Linking checks and inserts in one transaction, then refreshes
 * the code index.
 */
#include "services/products/products_service.h"

#include "core/error/app_errors.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/gtin_helper.h"
#include "core/utils/row_values.h"
#include "services/products/product_code_index_service.h"
#include "services/products/product_code_ownership.h"
#include "services/products/product_search_index_service.h"
#include "services/products/query_builders/product_queries.h"
#include "services/products/index_freshness.h"
#include "services/products/product_search_mirror.h"
#include "services/products/scanned_code_lookup.h"
#include "services/purchasing_items/organization_products_mirror.h"
#include "services/sync/power_sync_manager.h"
#include "core/utils/arabic_search.h"

#include <QDebug>
#include <QHash>
#include <QUuid>

#include <syncdb/database.h>

#include <algorithm>

namespace {

// A null column counts as unset, and a number other than zero as set.
bool flagSet(const QVariant &value) { return !RowValues::isNull(value) && RowValues::toInt(value) != 0; }

} // namespace

QString ProductsService::_likeEscape(const QString &text)
{
    QString out = text;
    // Backslashes must go first: "50%" becomes "50\%", but if this ran last, the escape just added
    // would be doubled to "50\\%" and the % would be a wildcard again.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    out.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return out;
}

// ProductModel::fromMap signals a bad row by throwing; turning that into an absent value lets one
// unreadable row be logged and skipped without failing the whole read.
std::optional<ProductModel> ProductsService::_rowToProduct(const QVariantMap &row)
{
    try {
        return ProductModel::fromMap(row);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ Failed to parse product row: ") + QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

// Keeps the order of the rows but drops those that do not parse, so the result can be shorter than
// the input, and even empty when rows were found.
QList<ProductModel> ProductsService::_rowsToProducts(const QList<QVariantMap> &rows)
{
    QList<ProductModel> products;
    products.reserve(rows.size());
    for (const QVariantMap &row : rows)
        if (std::optional<ProductModel> p = _rowToProduct(row))
            products << *p;
    return products;
}

void ProductsService::_refreshCodeIndex()
{
    // Nothing awaits this coroutine, so it handles its own errors, including those not derived
    // from std::exception. The lambda captures nothing because it is a temporary: a capture would
    // be gone once the coroutine resumed after its first suspension.
    startDetached([]() -> QCoro::Task<void> {
        try {
            co_await ProductCodeIndexService::ensureFresh(true);
        } catch (const std::exception &e) {
            AppErrors::report(e, QStringLiteral("attachGtin.refreshCodeIndex"));
        } catch (...) {
            AppErrors::report(QStringLiteral("unknown error"), QStringLiteral("attachGtin.refreshCodeIndex"));
        }
    }());
}

// Matches in the search mirror, lets the organization mirror pick the first 50 by name, then loads
// those rows. The matches hold a shared pointer to the copy they were found in, so their entry
// numbers stay meaningful across the awaits. Absent when the organization mirror gives no answer
// or a chosen product can no longer be read.
QCoro::Task<std::optional<QList<ProductModel>>> ProductsService::_firstMatchesFromMemory(QString folded)
{
    const ProductSearchMirror::Matches matches = co_await ProductSearchMirror::matches(folded, QString());
    const std::optional<QStringList> first = co_await OrganizationProductsMirror::firstByName(matches, 50);
    if (!first)
        co_return std::nullopt;
    co_return co_await _productsInOrder(*first);
}

QCoro::Task<std::optional<QList<ProductModel>>> ProductsService::_productsInOrder(QStringList first)
{
    // An empty list is a valid answer here, not an absent one, so callers do not go on to run the
    // equivalent SQL.
    if (first.isEmpty())
        co_return QList<ProductModel>();
    QVariantList ids;
    for (const QString &id : first)
        ids << id;
    // The unary plus stops SQLite from using an index for the deleted_at condition, which leaves
    // the id list to drive the lookup.
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
        QStringLiteral("SELECT * FROM products WHERE +deleted_at IS NULL AND id IN (") + IndexSql::placeholders(int(ids.size())) +
            QStringLiteral(")"),
        ids);
    // An IN list does not fix the order of its rows, so each row is put into the slot its id has
    // in the requested list.
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < first.size(); ++i)
        at.insert(first.at(i), i);
    QList<QVariantMap> ordered(first.size());
    qsizetype found = 0;
    for (const syncdb::Row &row : rows) {
        const auto place = at.constFind(RowValues::toText(row.value(QStringLiteral("id"))));
        if (place != at.constEnd()) {
            ordered[*place] = row;
            ++found;
        }
    }
    // This also keeps unfilled slots, which would be empty maps, away from the parser: with 50 ids
    // and 49 rows the whole result is given up and the caller falls back to SQL. An id listed
    // twice would fail the count as well, so the ids must be distinct.
    if (found != first.size()) // a product changed between the copy and the read
        co_return std::nullopt;
    co_return _rowsToProducts(ordered);
}

QCoro::Task<QList<ProductModel>> ProductsService::searchProductsWithFallback(QString term)
{
    try {
        syncdb::Database &db = PowerSyncManager::db();
        if (const std::optional<QString> pattern = ProductSearchIndexService::likePattern(term)) {
            // Has to come before both the memory match and the SQL below, since both depend on the
            // index.
            co_await ProductSearchIndexService::ensureUsable();
            std::optional<QList<ProductModel>> fromMemory;
            if (OrganizationProductsMirror::servesSearches)
                fromMemory = co_await _firstMatchesFromMemory(ArabicSearch::normalizeTerm(term));
            // Tests for an absent answer, not an empty one: when memory finds no products, the
            // same index search is not repeated in SQL.
            if (!fromMemory) {
                // Stands in for the memory path, so its limit of 50 and that path's must change
                // together. One pattern serves both the folded texts and the lowered code values.
                const QString sql = QStringLiteral(
                    "SELECT * FROM products WHERE deleted_at IS NULL AND ("
                    "id IN (SELECT id FROM product_search_index WHERE folded LIKE ? ESCAPE '\\') OR "
                    "id IN (SELECT product_id FROM product_identifiers WHERE deleted_at IS NULL AND lower(value) LIKE ? ESCAPE '\\')) "
                    "ORDER BY name ASC, id ASC LIMIT 50");
                const QVariantList arguments{*pattern, *pattern};
                fromMemory = _rowsToProducts(co_await db.getAll(sql, arguments));
            }
            // No match in the index is not final: the search goes on to the products' own names
            // and codes below.
            if (!fromMemory->isEmpty())
                co_return *fromMemory;
        }
        const QString lowered = term.toLower().trimmed();
        if (lowered.isEmpty())
            co_return QList<ProductModel>();
        // The mirror's search does not accept a term holding U+001F, so such a term goes straight
        // to SQL.
        if (OrganizationProductsMirror::servesSearches && !lowered.contains(QChar(0x1F))) {
            const QStringList first = co_await ProductSearchMirror::firstProductsContainingLowered(lowered, 50);
            // An empty list ends the search here; the SQL below runs after this step just when a
            // product changed between the copy and the read.
            if (const std::optional<QList<ProductModel>> products = co_await _productsInOrder(first))
                co_return *products;
        }
        const QString like = QLatin1Char('%') + _likeEscape(lowered) + QLatin1Char('%');
        const QString sql = QStringLiteral(
            "SELECT * FROM products WHERE deleted_at IS NULL AND ("
            "lower(name) LIKE ? ESCAPE '\\' OR lower(COALESCE(bar_code, '')) LIKE ? ESCAPE '\\' OR "
            "lower(COALESCE(qr_code, '')) LIKE ? ESCAPE '\\' OR instr(lower(COALESCE(alternative_barcodes, '')), ?) > 0) "
            "ORDER BY name ASC LIMIT 50");
        // The first three values are the escaped pattern and the last is the plain term, because
        // instr has no wildcards: for "50%" they are "%50\%%" and "50%".
        const QVariantList arguments{like, like, like, lowered};
        co_return _rowsToProducts(co_await db.getAll(sql, arguments));
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("searchProductsWithFallback"));
    }
    co_return QList<ProductModel>();
}

// The offset counts products, not pages: with 30 to a page, the third page starts at 60. A
// negative offset reads the first page, and an empty list can mean either the end of the catalogue
// or a reported failure.
QCoro::Task<QList<ProductModel>> ProductsService::getProductsPage(int offset)
{
    try {
        const QString sql = QStringLiteral("SELECT * FROM products WHERE deleted_at IS NULL ORDER BY name ASC LIMIT ? OFFSET ?");
        const QVariantList arguments{kPageSize, std::max(0, offset)};
        co_return _rowsToProducts(co_await PowerSyncManager::db().getAll(sql, arguments));
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("getProductsPage"));
    }
    co_return QList<ProductModel>();
}

QCoro::Task<std::optional<ScannedCodeResolution>> ProductsService::resolveScannedCode(QString code, QString organizationId)
{
    try {
        const QString trimmed = code.trimmed();
        if (trimmed.isEmpty())
            co_return std::nullopt;
        const QList<CodeOwnerRank> owners = co_await ScannedCodeLookup::rankedOwnersForCode(trimmed);
        if (owners.isEmpty())
            co_return std::nullopt;
        QHash<QString, int> codeTypeOf;
        // The organization id is bound twice ahead of the product ids, an order that has to match
        // the placeholders of buildFindByScannedCodeByIds.
        QVariantList arguments{organizationId, organizationId};
        // For a product listed more than once, the code type of its first entry is kept. Its id is
        // still bound each time, because the query is built for owners.size() ids.
        for (const CodeOwnerRank &o : owners) {
            if (!codeTypeOf.contains(o.id))
                codeTypeOf.insert(o.id, o.codeType);
            arguments << o.id;
        }
        const syncdb::Rows rows =
            co_await PowerSyncManager::db().getAll(ProductQueries::buildFindByScannedCodeByIds(int(owners.size())), arguments);
        if (rows.isEmpty())
            co_return std::nullopt;
        // The pointer refers into `rows`, which must stay alive and unchanged until the models are
        // built.
        struct Ranked {
            const QVariantMap *row;
            int codeType;
            int rank;
        };
        QList<Ranked> ranked;
        for (const QVariantMap &row : rows) {
            // The weights make the flags compare in order of importance: being in the organization
            // (4) outweighs having a balance and being accepted together (2 + 1 = 3).
            const int rank = (flagSet(row.value(QStringLiteral("scan_rank_in_org"))) ? 4 : 0) +
                             (flagSet(row.value(QStringLiteral("scan_rank_has_balance"))) ? 2 : 0) +
                             (flagSet(row.value(QStringLiteral("scan_rank_accepted"))) ? 1 : 0);
            ranked.append({&row, codeTypeOf.value(RowValues::toText(row.value(QStringLiteral("id"))), 0), rank});
        }
        // The code type decides before the flags: type 2 with rank 0 comes ahead of type 1 with
        // rank 7. The stable sort leaves full ties in the order the query gave.
        std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
            if (a.codeType != b.codeType)
                return a.codeType > b.codeType;
            return a.rank > b.rank;
        });
        ScannedCodeResolution resolution{ProductModel::fromMap(*ranked[0].row), std::nullopt};
        if (ranked.size() > 1) {
            const Ranked &second = ranked[1];
            const QString firstId = RowValues::toText(ranked[0].row->value(QStringLiteral("id")));
            const QString secondId = RowValues::toText(second.row->value(QStringLiteral("id")));
            // A runner-up needs the same code type and the same rank as the best, and must be
            // another product, so two rows of one product do not raise a question for the user.
            if (secondId != firstId && second.codeType == ranked[0].codeType && second.rank == ranked[0].rank)
                resolution.runnerUp = ProductModel::fromMap(*second.row);
        }
        co_return resolution;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("resolveScannedCode"));
    }
    co_return std::nullopt;
}

// The outcome starts as created and the transaction body overwrites it when it finds a link or a
// conflict. An invalid result covers both a code that is no GTIN and a reported failure, whatever
// the body had set before.
QCoro::Task<GtinAttachOutcome> ProductsService::attachGtin(QString productId, QString scannedCode)
{
    try {
        const std::optional<QString> gtin = GtinHelper::normalizeGtin(scannedCode);
        if (!gtin)
            co_return GtinAttachOutcome::invalid();
        // The checks and the insert run in one write transaction, so that two links of one code
        // under way at once cannot both find it free.
        GtinAttachOutcome outcome{GtinAttachStatus::created, gtin, std::nullopt, std::nullopt};
        const QString now = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The body captures by reference, which holds because this coroutine's frame, with the
        // outcome, product id and time, stays alive while it awaits the transaction.
        const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
            [&outcome, &productId, &now](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            const QString gtin = *outcome.gtin;
            const QString linkedSql = QStringLiteral(
                "SELECT product_id FROM product_identifiers WHERE deleted_at IS NULL AND type = 'gtin' AND value = ? LIMIT 1");
            const QVariantList gtinArgument{gtin};
            const syncdb::Rows linked = co_await tx.getAll(linkedSql, gtinArgument);
            if (!linked.isEmpty()) {
                const QString holder = RowValues::toText(linked.first().value(QStringLiteral("product_id")));
                // Linking the same code to the same product again is a success without a second
                // row.
                if (holder == productId) {
                    outcome.status = GtinAttachStatus::alreadyLinked;
                    co_return;
                }
                const QString nameSql = QStringLiteral("SELECT name FROM products WHERE id = ? AND deleted_at IS NULL LIMIT 1");
                const QVariantList holderArgument{holder};
                const syncdb::Rows named = co_await tx.getAll(nameSql, holderArgument);
                // The name stays absent when the holding product is deleted or gone; the conflict
                // is still reported with its id.
                const std::optional<QString> name =
                    named.isEmpty() ? std::nullopt : RowValues::toOptionalText(named.first().value(QStringLiteral("name")));
                outcome = GtinAttachOutcome{GtinAttachStatus::conflict, gtin, holder, name};
                co_return;
            }
            // The GTIN first, then its shorter written forms (a barcode stored in 12 or 13 digits is
            // the same code, which the variants of the 14-digit form do not cover).
            for (const QString &form : GtinHelper::equivalentForms(gtin)) {
                // Reads through the transaction's own context, so the ownership check and the
                // insert below see the same state.
                const std::optional<CodeOwner> owner = co_await ProductCodeOwnership::anyOwnerOf(CodeReadContext(tx), form, productId);
                if (owner) {
                    outcome = GtinAttachOutcome{GtinAttachStatus::conflict, gtin, owner->id, owner->name};
                    co_return;
                }
            }
            const QString insert = QStringLiteral(
                "INSERT INTO product_identifiers (id, product_id, type, value, packaging_note, is_primary, created_at, updated_at) "
                "VALUES (?, ?, 'gtin', ?, NULL, 0, ?, ?)");
            const QVariantList row{QUuid::createUuid().toString(QUuid::WithoutBraces), productId, gtin, now, now};
            co_await tx.execute(insert, row);
        };
        co_await PowerSyncManager::writeTransaction(body);
        // Runs once the transaction has finished, and for an existing link too; a conflict has
        // inserted nothing. The refresh is not awaited, so its failure does not alter the outcome.
        if (outcome.status != GtinAttachStatus::conflict)
            _refreshCodeIndex();
        co_return outcome;
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("attachGtin"));
    }
    co_return GtinAttachOutcome::invalid();
}

// Looks up the normalized form of the code and takes the first id the lookup gives, without the
// ranking of resolveScannedCode. An absent result can mean an invalid GTIN, an unknown code or a
// reported error.
QCoro::Task<std::optional<QString>> ProductsService::findProductIdByGtin(QString scannedCode)
{
    try {
        const std::optional<QString> gtin = GtinHelper::normalizeGtin(scannedCode);
        if (!gtin)
            co_return std::nullopt;
        const QStringList ids = co_await ScannedCodeLookup::productIdsForCode(*gtin);
        if (ids.isEmpty())
            co_return std::nullopt;
        co_return ids.first();
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("findProductIdByGtin"));
    }
    co_return std::nullopt;
}
