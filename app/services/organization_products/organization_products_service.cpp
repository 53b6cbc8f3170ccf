/*
 * Serves an organization's product list, its point-of-sale search and its scanned codes from the
 * local database, and writes the organization's product rows and incoming stock transactions.
 * One-off reads build a statement, await it on PowerSyncManager::db() and turn the rows into
 * OrganizationProductModel; on an exception, the methods that return a Result log it and hand back
 * a DatabaseFailure. The live list goes another way: watchOrganizationProducts sets up a
 * FollowingLiveQuery, and OrganizationProductsWatch patches its kept products from each delivery,
 * or rebuilds them on a worker. Scans try the code index first and fall back to the typed search,
 * which itself tries the in-memory copies before the database. The search and code indexes must be
 * made usable before a statement relies on them, hence the awaited ensureUsable calls.
 */
#include "services/organization_products/organization_products_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/database/following_live_query.h"
#include "core/error/app_errors.h"
#include "core/error/exceptions.h"
#include "core/utils/decimal_text.h"
#include "core/utils/local_iso.h"
#include "core/utils/row_values.h"
#include "core/utils/gs1_parser.h"
#include "core/utils/gtin_helper.h"
#include "services/active_ingredients/active_ingredient_search_cache.h"
#include "services/organization_products/query_builders/org_product_queries.h"
#include "services/organization_products/query_builders/organization_products_query_builder.h"
#include "services/products/product_code_index_service.h"
#include "services/products/scanned_code_lookup.h"
#include "services/shortages/shortage_queries.h"
#include "services/products/product_search_index_service.h"
#include "services/products/product_search_mirror.h"
#include "services/purchasing_items/organization_products_mirror.h"
#include "services/storages/storages_service.h"
#include "core/utils/arabic_search.h"
#include "core/utils/worker_result.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QSet>
#include <QUuid>

#include <memory>

#include <syncdb/database.h>

namespace {

void logFailure(const char *operation, const QString &message)
{
    qWarning().noquote() << QStringLiteral("❌ OrganizationProductsService.") + QString::fromLatin1(operation) +
                                QStringLiteral(": ") + message;
}

// Rethrows the stored exception so that its type can choose the text: an AppException gives its
// own message, another standard exception its what(). The pointer must not be null, since
// rethrowing a null one is undefined; callers pass what std::current_exception() gave them inside
// a catch block.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException &e) {
        return e.message;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The point of sale's own console line of a failed read.
void logPosError(const char *operation, const QString &message)
{
    qWarning().noquote() << QStringLiteral("❌ Error ") + QString::fromLatin1(operation) + QStringLiteral(": ") + message;
}

// A term of 6 or more digits and nothing else is a code, not an ingredient name.
// The typed search's rows from the in-memory copies: the match over the folded index texts and the
// codes, the ranking over the names and the pharmacy's stock, then the shape's columns of the rows
// kept, read by their keys. None when a copy cannot serve it, or is still to be read whole.
QCoro::Task<std::optional<syncdb::Rows>> posSearchRowsFromMemory(QString organizationId, QString mainStorageId, QString folded,
                                                                 QString gtin, QStringList ingredientProductIds)
{
    // Until the copies are read (the first search, or after a download), the database answers.
    if (!OrganizationProductsMirror::readyForPos(organizationId, mainStorageId))
        co_return std::nullopt;
    // The matches are found first and then moved into the ranking, which adds the ingredient
    // products and keeps at most 100 rows.
    ProductSearchMirror::Matches matches = co_await ProductSearchMirror::matches(folded, gtin);
    const std::optional<QList<OrganizationProductsMirror::PosRow>> ranked = co_await OrganizationProductsMirror::rankedForPos(
        organizationId, mainStorageId, std::move(matches), std::move(ingredientProductIds), 100);
    // No value and an empty list mean different things. No value sends the caller to the database,
    // while an empty list is a finished answer: nothing matched, so no statement is run and the
    // caller does not search again.
    if (!ranked)
        co_return std::nullopt;
    if (ranked->isEmpty())
        co_return syncdb::Rows();
    // The order of the values must follow the placeholders of buildPosCatalogRows: three leading
    // ones, then four for each ranked row. With 2 ranked rows that makes 3 + 4 * 2 = 11 values,
    // and the statement is built for the same row count.
    QVariantList params{organizationId, mainStorageId, mainStorageId};
    params.reserve(3 + 4 * ranked->size());
    // An empty row id is bound as NULL, not as empty text. Quantity and latest expiry come from
    // the ranking, so the statement receives them as values.
    for (const OrganizationProductsMirror::PosRow &row : *ranked)
        params << row.productId << (row.rowId.isEmpty() ? QVariant() : QVariant(row.rowId)) << row.quantity
               << row.latestMovementExpiry;
    co_return co_await PowerSyncManager::db().getAll(OrgProductQueries::buildPosCatalogRows(int(ranked->size())), params);
}

// True for "123456", false for "12345" (too short) and for "12345a". Only the ASCII digits 0 to 9
// count, so digits of other scripts make the term an ordinary one. The caller passes a trimmed
// term; a space inside would make the answer false.
bool isLongDigitRun(const QString &term)
{
    if (term.size() < 6)
        return false;
    for (const QChar c : term)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The plain 36-character form, without the braces that QUuid adds by default.
QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// A missing value becomes an invalid QVariant, which is bound as SQL NULL; a given 0 stays 0.
QVariant optional(const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(); }
QVariant optional(const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(); }

} // namespace

namespace {
// The list row's columns that place it in the live list of that sort (as the builder orders it).
QStringList watchOrderColumns(const QString &sortKey)
{
    if (sortKey == QLatin1String("price"))
        return {QStringLiteral("sell_price")};
    if (sortKey == QLatin1String("quantity"))
        return {QStringLiteral("product_quantity")};
    if (sortKey == QLatin1String("expiry"))
        return {QStringLiteral("op_expire_date")};
    if (sortKey == QLatin1String("created"))
        return {QStringLiteral("created_at")};
    return {QStringLiteral("product_name")};
}
} // namespace

namespace {
// The products a live list delivers, made from its rows: after a change followed row by row only the
// rows read again are made anew; a whole list is made on a worker (20,000 products would hold the UI
// thread for more than half a second), and rows delivered meanwhile are made whole after it.
struct KeptProducts {
    // Holds one product per delivered row in the same order, as long as each row could be parsed.
    // The patches by index rely on this, and the size check before them notices when it no longer
    // holds.
    QList<OrganizationProductModel> products;
    // True from the start of a worker run until its result is taken over. Meanwhile the products
    // lag behind the rows and must not be patched.
    bool making = false;
    // Only the newest delivery waits here. Overwriting an older one loses nothing, because a
    // delivery carries the whole list of rows and not just its changes.
    std::optional<syncdb::Rows> waiting;
};

// Builds the products from the full rows on a worker, then stores and emits them back in the
// context of workerResultContext(). It calls itself again when a delivery arrived in between, so
// runs for one watch follow each other and never overlap.
void makeWhole(QPointer<OrganizationProductsWatch> watch, std::shared_ptr<KeptProducts> kept, syncdb::Rows rows)
{
    // A watch on its way out takes no more products (nor could it stand as the products' receiver).
    if (!watch)
        return;
    // Set before the worker starts, so that a delivery arriving from now on is parked instead of
    // patching a list about to be replaced.
    kept->making = true;
    // The rows are moved into the task, so the worker reads its own copy and shares no state with
    // the live query.
    QFuture<QList<OrganizationProductModel>> made =
        QtConcurrent::run([rows = std::move(rows)] { return OrganizationProductsService::_rowsToProducts(rows); });
    // The watch may be destroyed while the worker runs. The shared pointer keeps the state valid
    // until then, and the QPointer reads as null, so the result is dropped without touching the
    // watch.
    made.then(workerResultContext(), [watch, kept](QList<OrganizationProductModel> products) {
        kept->making = false;
        kept->products = std::move(products);
        if (!watch || !watch->live())
            return;
        // A shared copy: a slot may cancel this list while others still read it.
        const QList<OrganizationProductModel> delivered = kept->products;
        emit watch->results(delivered);
        // The watch is checked again because a slot of the signal just emitted may have cancelled
        // or deleted it. The exchange empties the waiting slot before the next run starts, so the
        // same rows are not made twice.
        if (watch && watch->live() && kept->waiting)
            makeWhole(watch, kept, *std::exchange(kept->waiting, std::nullopt));
    });
}
} // namespace

// Takes over the live query and connects it to the two signals handled below. The kept products
// live in a shared state held by the connection and by a running worker, not in the watch itself.
OrganizationProductsWatch::OrganizationProductsWatch(FollowingLiveQuery *live, QObject *parent)
    : QObject(parent), live_(live)
{
    // The query becomes a child of the watch, so destroying the watch also ends the query.
    live_->setParent(this);
    auto kept = std::make_shared<KeptProducts>();
    connect(live_, &FollowingLiveQuery::results, this, [this, kept](const syncdb::Rows &rows) {
        // While a whole list is being made, the changes of this delivery cannot be applied by
        // index, since the list they refer to does not exist yet. The full rows are parked and
        // made after the run.
        if (kept->making) {
            kept->waiting = rows;
            return;
        }
        const FollowingLiveQuery::Delivery &change = live_->lastDelivery();
        QList<OrganizationProductModel> &products = kept->products;
        // The sizes must agree before indexes can be trusted. 100 kept products, 99 rows and 1
        // removal fit, as 99 + 1 = 100. If an unreadable row was left out earlier, only 99
        // products stand for 100 rows, the sum fails and the list is made whole.
        bool whole = change.whole || products.size() != rows.size() + change.removed.size();
        if (!whole) {
            // Each index is applied to the list as the earlier removals left it, so the order in
            // which the delivery gives them matters. Removals come first because the replaced
            // indexes refer to positions in the new rows.
            for (qsizetype i : change.removed)
                products.removeAt(i);
            for (qsizetype i : change.replaced) {
                std::optional<OrganizationProductModel> made = OrganizationProductsService::_rowToProduct(rows.at(i));
                // A single unreadable row cannot be dropped here without shifting the positions
                // after it. The list is made whole instead; the half-patched products do no harm,
                // since the finished run replaces them and they are not emitted.
                if (!made) {
                    whole = true;
                    break;
                }
                products[i] = std::move(*made);
            }
        }
        // Nothing is emitted now; listeners keep their previous list until the worker is done.
        if (whole) {
            makeWhole(QPointer<OrganizationProductsWatch>(this), kept, rows);
            return;
        }
        // A shared copy: a slot may cancel this list while others still read it.
        const QList<OrganizationProductModel> delivered = products;
        emit results(delivered);
    });
    // A failed refresh is reported to the app's error channel and does not reach the listeners of
    // the watch, whose last delivered list stays as it was.
    connect(live_, &FollowingLiveQuery::error, this,
            [](const QString &message) { AppErrors::report(message, QStringLiteral("watchOrganizationProducts")); });
}

// Stops deliveries at once and may be called repeatedly, since the pointer is cleared the first
// time. The query is deleted later rather than here, because the call may come from a slot that
// runs inside the query's own signal; deleting the sender there would pull it away under its emit.
void OrganizationProductsWatch::cancel()
{
    if (live_) {
        live_->disconnect(this);
        live_->deleteLater();
        live_ = nullptr;
    }
}

// Turns a parse error into an empty result and a warning that names the row's op_id, so that one
// unreadable row does not cost the caller the whole list. Callers that need the error itself use
// OrganizationProductModel::fromMap directly.
std::optional<OrganizationProductModel> OrganizationProductsService::_rowToProduct(const QVariantMap &row)
{
    try {
        return OrganizationProductModel::fromMap(row);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("⚠️ Failed to parse organization product row ") +
                                    RowValues::toText(row.value(QStringLiteral("op_id"))) + QStringLiteral(": ") +
                                    QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

// The result can be shorter than the input: 3 rows of which one cannot be parsed give 2 products,
// with the order kept. Indexes of rows and products then differ. It also runs on a worker thread,
// so it must keep to its arguments and not touch shared state.
QList<OrganizationProductModel> OrganizationProductsService::_rowsToProducts(const QList<QVariantMap> &rows)
{
    QList<OrganizationProductModel> out;
    out.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        if (std::optional<OrganizationProductModel> p = _rowToProduct(row))
            out.append(std::move(*p));
    }
    return out;
}

// A product that is not found is a success holding an empty optional; only a failed read or an
// unreadable row gives a failure. The row is parsed directly, so a bad one is reported and not
// silently skipped.
QCoro::Task<Result<std::optional<OrganizationProductModel>>>
OrganizationProductsService::getProductById(QString productId, QString organizationId)
{
    std::exception_ptr error;
    try {
        OrganizationProductsQueryBuilder builder;
        builder.organizationId = organizationId;
        builder.productId = productId;
        const QueryResult q = builder.build();
        // Reads by key in this class ask for the lookup lane, while the list reads use the default
        // one.
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(q.sql, q.arguments, syncdb::ReadLane::lookup);
        if (rows.isEmpty())
            co_return std::optional<OrganizationProductModel>();
        co_return std::optional<OrganizationProductModel>(OrganizationProductModel::fromMap(rows.first()));
    } catch (...) {
        error = std::current_exception();
    }
    const QString message = errorText(error);
    logFailure("getProductById", message);
    co_return DatabaseFailure(message);
}

// Common path of the plain list and the text search. The operation name is only used for the log
// line, but it is kept as a bare pointer across the awaits, so callers must pass a string literal
// or something that lives as long.
QCoro::Task<Result<QList<OrganizationProductModel>>> OrganizationProductsService::_readProducts(
    OrganizationProductsQueryBuilder builder, const char *operation, bool needsSearchIndex)
{
    std::exception_ptr error;
    try {
        // Awaited inside the try, so a failure to prepare the index ends in the same logged
        // DatabaseFailure as a failed read. It must finish before the statement runs, since a
        // search reads the index.
        if (needsSearchIndex)
            co_await ProductSearchIndexService::ensureUsable();
        const QueryResult q = builder.build();
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(q.sql, q.arguments);
        co_return _rowsToProducts(rows);
    } catch (...) {
        error = std::current_exception();
    }
    const QString message = errorText(error);
    logFailure(operation, message);
    co_return DatabaseFailure(message);
}

// The products in ascending name order, cut off at the limit. The search index is not needed, so
// it is not waited for.
QCoro::Task<Result<QList<OrganizationProductModel>>> OrganizationProductsService::getOrganizationProducts(QString organizationId,
                                                                                                         int limit)
{
    OrganizationProductsQueryBuilder builder;
    builder.organizationId = organizationId;
    builder.sortBy(QStringLiteral("name"), true).paginate(limit);
    co_return co_await _readProducts(std::move(builder), "getOrganizationProducts", false);
}

// Unlike the reads that return a Result, this one runs synchronously and throws: a
// ValidationException for an empty organization id, a DatabaseException when the setup fails. Once
// it returns, later errors go through the watch. The returned object belongs to the given parent,
// or to the caller if the parent is null.
OrganizationProductsWatch *OrganizationProductsService::watchOrganizationProducts(const QString &organizationId, bool ascending,
                                                                                  const QString &sortKey, QObject *parent)
{
    if (organizationId.isEmpty())
        throw ValidationException(QStringLiteral("Organization ID cannot be empty"), QStringLiteral("INVALID_ORG_ID"));
    try {
        OrganizationProductsQueryBuilder builder;
        builder.organizationId = organizationId;
        builder.sortBy(sortKey, ascending);
        const QueryResult q = builder.build();
        syncdb::Database &db = PowerSyncManager::db();
        // Checked before the live query is created, so that a closed database shows up here as a
        // setup error the caller can catch.
        if (!db.isOpen())
            throw syncdb::SqliteException(QStringLiteral("The database is not open"), 21);
        // The definition holds the full statement for the first read and, for each source table, a
        // way from written rows to the list rows they affect. Changes can then be followed by
        // reading only those rows again.
        FollowingLiveQuery::Definition list;
        list.sql = q.sql;
        list.params = q.arguments;
        // The key ties the parts together: the source statements return organization product ids
        // as k, the keyed read takes the same ids, and the list rows carry them as op_id. All
        // three must mean the same id.
        list.keyColumn = QStringLiteral("op_id");
        list.orderColumns = watchOrderColumns(sortKey);
        list.throttleMs = kWatchThrottleMs;
        // The rows a write touches lead to the organization products whose list rows they change.
        list.sources.insert(QStringLiteral("organization_product_transactions"),
                            {QStringLiteral("SELECT DISTINCT organization_product_id AS k FROM organization_product_transactions "
                                            "WHERE rowid IN (%1)"),
                             {}});
        list.sources.insert(QStringLiteral("organization_products"),
                            {QStringLiteral("SELECT id AS k FROM organization_products WHERE rowid IN (%1)"), {}});
        // A catalogue product has its own id, so the change is led through this organization's row
        // for it. The organization is bound as a parameter; a written product that the
        // organization does not carry yields no key and no list row is read again.
        list.sources.insert(QStringLiteral("products"),
                            {QStringLiteral("SELECT op.id AS k FROM products p JOIN organization_products op ON op.product_id = p.id "
                                            "AND op.organization_id = ? WHERE p.rowid IN (%1)"),
                             {organizationId}});
        // The builder is captured by value because the lambda outlives this method. Each call
        // narrows a fresh copy to the changed keys, so keys of earlier calls do not pile up, while
        // columns and sort stay those of the full list.
        list.keyedRead = [builder](const QStringList &keys) {
            OrganizationProductsQueryBuilder only = builder;
            only.organizationProductIds = keys;
            const QueryResult r = only.build();
            return std::pair<QString, QVariantList>(r.sql, r.arguments);
        };
        return new OrganizationProductsWatch(new FollowingLiveQuery(&db, std::move(list)), parent);
    } catch (const AppException &) {
        // Passed on unchanged, so that it keeps its own type and code and is not wrapped as a
        // setup error by the next handler.
        throw;
    } catch (const std::exception &e) {
        logFailure("watchOrganizationProducts", QString::fromUtf8(e.what()));
        throw DatabaseException(QStringLiteral("Failed to setup product watch: ") + QString::fromUtf8(e.what()),
                                QStringLiteral("WATCH_SETUP_ERROR"));
    }
}

// Two orders go into one statement: the list's own order through sortBy, and the order shown on
// screen as arguments together with the two stock filters. Rows that cannot be parsed are skipped,
// so fewer than the limit may come back.
QCoro::Task<Result<QList<OrganizationProductModel>>> OrganizationProductsService::getFirstShownProducts(QString organizationId,
                                                                                                       CatalogueShownOrder order,
                                                                                                       int limit)
{
    std::exception_ptr error;
    try {
        OrganizationProductsQueryBuilder builder;
        builder.organizationId = organizationId;
        builder.sortBy(order.listKey, order.listAscending);
        const QueryResult q = builder.buildFirstShown(order.key, order.ascending, order.lowStock, order.outOfStock, limit);
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(q.sql, q.arguments);
        co_return _rowsToProducts(rows);
    } catch (...) {
        error = std::current_exception();
    }
    const QString message = errorText(error);
    logFailure("getFirstShownProducts", message);
    co_return DatabaseFailure(message);
}

QCoro::Task<Result<QList<OrganizationProductModel>>> OrganizationProductsService::searchOrganizationProducts(QString organizationId,
                                                                                                            QString query)
{
    // Without a query there is nothing to match, so the plain list with its default limit is
    // returned and the search index is not waited for.
    if (query.isEmpty())
        co_return co_await getOrganizationProducts(organizationId);
    OrganizationProductsQueryBuilder builder;
    builder.organizationId = organizationId;
    builder.searchText = query;
    builder.sortBy(QStringLiteral("name"), true);
    co_return co_await _readProducts(std::move(builder), "searchOrganizationProducts", true);
}

// The statement returns a single row of counts and a total. No row at all counts as empty
// statistics, not as an error.
QCoro::Task<Result<ProductStatistics>> OrganizationProductsService::getProductStatistics(QString organizationId)
{
    QString message;
    std::exception_ptr error;
    try {
        OrganizationProductsQueryBuilder builder;
        builder.organizationId = organizationId;
        const QueryResult q = builder.buildStatsQuery();
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(q.sql, q.arguments);
        if (rows.isEmpty())
            co_return ProductStatistics::empty();
        const syncdb::Row &row = rows.first();
        ProductStatistics s;
        s.totalCount = RowValues::toInt(row.value(QStringLiteral("total_count")));
        s.lowStockCount = RowValues::toInt(row.value(QStringLiteral("low_stock_count")));
        s.outOfStockCount = RowValues::toInt(row.value(QStringLiteral("out_of_stock_count")));
        s.expiringCount = RowValues::toInt(row.value(QStringLiteral("expiring_count")));
        s.totalValue = RowValues::toDouble(row.value(QStringLiteral("total_value")));
        co_return s;
    } catch (...) {
        error = std::current_exception();
    }
    // The log gets the technical text, while the caller gets a text fit for the user: an
    // AppException supplies its own, anything else the general sentence below. The other methods
    // put the technical text into the failure.
    logFailure("getProductStatistics", errorText(error));
    try {
        std::rethrow_exception(error);
    } catch (const AppException &e) {
        message = e.userMessage();
    } catch (...) {
        message = QStringLiteral("An unexpected error occurred. Please try again.");
    }
    co_return DatabaseFailure(message);
}

// Answers false for an empty id, a row of another organization, a deleted row and a failed read
// alike. Callers cannot tell these apart, so false means "not confirmed" and not "certainly
// foreign".
QCoro::Task<bool> OrganizationProductsService::belongsToOrganization(QString organizationId, QString rowId)
{
    if (organizationId.isEmpty() || rowId.isEmpty())
        co_return false;
    std::exception_ptr error;
    try {
        const QString sql = QStringLiteral(
            "SELECT 1 AS x FROM organization_products WHERE id = ? AND organization_id = ? AND deleted_at IS NULL LIMIT 1");
        const QVariantList params{rowId, organizationId};
        const std::optional<syncdb::Row> row = co_await PowerSyncManager::db().getOptional(sql, params);
        co_return row.has_value();
    } catch (...) {
        error = std::current_exception();
    }
    logFailure("belongsToOrganization", errorText(error));
    co_return false;
}

// The batch form of belongsToOrganization: returns those of the given ids that are undeleted rows
// of the organization. An empty set can also stand for a failed read, which is only visible in the
// log.
QCoro::Task<QSet<QString>> OrganizationProductsService::rowsOfOrganization(QString organizationId, QStringList rowIds)
{
    QSet<QString> found;
    QStringList ids;
    QSet<QString> listed;
    // Drops empty and repeated ids but keeps the order: "a", "", "a", "b" becomes "a", "b". Each
    // id then takes one placeholder only.
    for (const QString &id : std::as_const(rowIds))
        if (!id.isEmpty() && !listed.contains(id)) {
            listed.insert(id);
            ids << id;
        }
    if (organizationId.isEmpty() || ids.isEmpty())
        co_return found;
    // The chunks are collected first because the callback is an ordinary function, and co_await
    // cannot be used in it. The reads follow in a loop of this coroutine.
    QList<QStringList> chunks;
    ShortageQueries::forEachChunk(ids, 1, [&chunks](const QStringList &chunk) { chunks << chunk; });
    std::exception_ptr error;
    try {
        for (const QStringList &chunk : std::as_const(chunks)) {
            // "+organization_id" keeps SQLite on the id key (see ShortageQueries).
            const QString sql = QStringLiteral("SELECT id FROM organization_products WHERE +organization_id = ? AND "
                                               "deleted_at IS NULL AND id IN (")
                                + QStringList(QList<QString>(chunk.size(), QStringLiteral("?"))).join(QStringLiteral(", "))
                                + QLatin1Char(')');
            // The organization comes first, then the ids of the chunk, matching one placeholder
            // per id in the statement. A chunk of 3 ids binds 4 values.
            QVariantList params{organizationId};
            for (const QString &id : chunk)
                params << id;
            const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
            for (const syncdb::Row &row : rows)
                found.insert(RowValues::toText(row.value(QStringLiteral("id"))));
        }
        co_return found;
    } catch (...) {
        error = std::current_exception();
    }
    logFailure("rowsOfOrganization", errorText(error));
    // Ids found in earlier chunks are thrown away as well, so that a partial answer is not taken
    // for a complete one.
    co_return QSet<QString>();
}

// Returns the id of the organization's row for a product, creating the row if there is none. Given
// values overwrite the stored ones, missing values leave them alone. No stock is written; that is
// the work of addOrganizationProductTransaction. With a write context the statements run inside
// the caller's transaction, without one each is its own database call.
QCoro::Task<Result<QString>> OrganizationProductsService::ensureOrganizationProductWithoutQuantity(
    std::optional<double> costPrice, QString organizationId, QString productId, std::optional<QDateTime> expireDate,
    std::optional<qint64> reorderLimit, std::optional<double> sellPrice, syncdb::WriteContext *tx)
{
    std::exception_ptr error;
    try {
        // Both helpers are coroutines that capture the context pointer. The captures live in the
        // lambda object and not in the coroutine frame, so the helpers must stay named locals that
        // outlive each awaited call.
        auto run = [tx](const QString &sql, const QVariantList &params) -> QCoro::Task<syncdb::Rows> {
            if (tx)
                co_return co_await tx->getAll(sql, params);
            co_return co_await PowerSyncManager::db().execute(sql, params);
        };
        auto read = [tx](const QString &sql, const QVariantList &params) -> QCoro::Task<syncdb::Rows> {
            if (tx)
                co_return co_await tx->getAll(sql, params);
            co_return co_await PowerSyncManager::db().getAll(sql, params);
        };
        // Besides the id, the four stored values are read because the update below writes them
        // back where the caller gave none.
        const QString select = QStringLiteral("SELECT id, cost_price, expire_date, sell_price, reorder_limit FROM "
                                              "organization_products WHERE organization_id = ? AND product_id = ? AND deleted_at IS NULL");
        const QVariantList params{organizationId, productId};
        const syncdb::Rows rows = co_await read(select, params);
        const QString now = LocalIso::now();
        const QVariant expiryText = expireDate ? QVariant(LocalIso::format(*expireDate)) : QVariant();
        if (!rows.isEmpty()) {
            const syncdb::Row &row = rows.first();
            const QString id = RowValues::toText(row.value(QStringLiteral("id")));
            // An empty id would look like success to callers that store it as a reference, so it
            // is turned into a failure before anything is written.
            if (id.isEmpty()) {
                const QString message = QStringLiteral("organization_products row has no id for product_id: ") + productId;
                logFailure("ensureOrganizationProductWithoutQuantity", message);
                co_return DatabaseFailure(message);
            }
            const QString update = QStringLiteral(
                "UPDATE organization_products SET cost_price = ?, expire_date = ?, sell_price = ?, reorder_limit = ?, "
                "updated_at = ? WHERE organization_id = ? AND product_id = ? AND deleted_at IS NULL");
            // Five new values, then the two keys. With a stored cost of 10 and selling price of
            // 15, a call that gives only a selling price of 18 writes 10 and 18. updated_at is set
            // even when no value was given.
            const QVariantList updateParams{costPrice ? QVariant(*costPrice) : row.value(QStringLiteral("cost_price")),
                          expireDate ? expiryText : row.value(QStringLiteral("expire_date")),
                          sellPrice ? QVariant(*sellPrice) : row.value(QStringLiteral("sell_price")),
                          reorderLimit ? QVariant(*reorderLimit) : row.value(QStringLiteral("reorder_limit")), now,
                          organizationId, productId};
            co_await run(update, updateParams);
            co_return id;
        }
        const QString id = uuid();
        const QString insert = QStringLiteral(
            "INSERT INTO organization_products (id, organization_id, product_id, cost_price, sell_price, reorder_limit, "
            "expire_date, created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Values that were not given are stored as NULL, not as 0, so they remain recognizable as
        // unknown. Both timestamps take the same moment, and a NULL deleted_at marks the row as
        // live.
        const QVariantList insertParams{id, organizationId, productId, optional(costPrice), optional(sellPrice), optional(reorderLimit),
                      expiryText, now, now, QVariant()};
        co_await run(insert, insertParams);
        co_return id;
    } catch (...) {
        error = std::current_exception();
    }
    const QString message = errorText(error);
    logFailure("ensureOrganizationProductWithoutQuantity", message);
    co_return DatabaseFailure(message);
}

// Finds a row id that is valid for the given organization. A row id that already belongs to it is
// returned as is and the prices are then ignored. Otherwise the product id, given or looked up,
// leads to the organization's own row, which is created if needed. No value means that none of
// these ways worked.
QCoro::Task<std::optional<QString>> OrganizationProductsService::resolveOrganizationProductForOrg(
    QString organizationId, QString rowId, QString productId, double costPrice, double sellPrice)
{
    if (organizationId.isEmpty())
        co_return std::nullopt;
    const QString row = rowId.trimmed();
    if (!row.isEmpty() && co_await belongsToOrganization(organizationId, row))
        co_return row;
    QString product = productId.trimmed();
    // The row id may belong to another organization or to a deleted row, so this lookup
    // deliberately filters by neither. Only its product id is taken over, never the foreign row
    // itself.
    if (product.isEmpty() && !row.isEmpty()) {
        std::exception_ptr lookupError;
        try {
            const QString sql = QStringLiteral("SELECT product_id FROM organization_products WHERE id = ? LIMIT 1");
            const QVariantList params{row};
            const std::optional<syncdb::Row> found = co_await PowerSyncManager::db().getOptional(sql, params);
            if (found)
                product = RowValues::toText(found->value(QStringLiteral("product_id"))).trimmed();
        } catch (...) {
            lookupError = std::current_exception();
        }
        // A failed lookup is logged and then treated like an unknown product: the id is still
        // empty and the method returns no value.
        if (lookupError)
            logFailure("resolveOrganizationProductForOrg", errorText(lookupError));
    }
    if (product.isEmpty())
        co_return std::nullopt;
    // A price of 0 or less counts as not given. Passing it on would overwrite a stored price; as
    // an empty optional it leaves the stored one in place.
    const std::optional<double> givenCost = costPrice > 0 ? std::optional<double>(costPrice) : std::nullopt;
    const std::optional<double> givenSell = sellPrice > 0 ? std::optional<double>(sellPrice) : std::nullopt;
    const Result<QString> ensured =
        co_await ensureOrganizationProductWithoutQuantity(givenCost, organizationId, product, std::nullopt, std::nullopt, givenSell);
    if (ensured.isLeft()) {
        logFailure("resolveOrganizationProductForOrg", ensured.failure().message());
        co_return std::nullopt;
    }
    if (ensured.value().isEmpty())
        co_return std::nullopt;
    co_return ensured.value();
}

// Books an incoming quantity ('in') into the organization's main storage within the caller's
// transaction. An exception is caught here and returned as a failure, so it does not itself abort
// that transaction; the caller has to check the result. A quantity of 0 succeeds without writing a
// row.
QCoro::Task<Result<Unit>> OrganizationProductsService::addOrganizationProductTransaction(
    QString description, std::optional<QDateTime> expireDate, QString organizationId, QString organizationProductId,
    qint64 quantity, double costPrice, syncdb::WriteContext &tx)
{
    if (quantity == 0)
        co_return Unit{};
    std::exception_ptr error;
    try {
        const QString storageId = co_await StoragesService::getMainStorageId(organizationId);
        const QString now = LocalIso::now();
        const QString insert = QStringLiteral(
            "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, "
            "type, quantity, cost_price, expire_date, description, created_at, updated_at, deleted_at) "
            "VALUES (?, ?, ?, ?, 'in', ?, ?, ?, ?, ?, ?, ?)");
        // Quantity and cost price are bound as text, in line with the sums over this table, which
        // cast the quantity before adding. The values follow the column list, with 'in' standing
        // as a literal between storage and quantity.
        const QVariantList params{uuid(), organizationId, organizationProductId, storageId, QString::number(quantity),
                             DecimalText::withPoint(costPrice), expireDate ? QVariant(LocalIso::format(*expireDate)) : QVariant(),
                             description, now, now, QVariant()};
        co_await tx.execute(insert, params);
        co_return Unit{};
    } catch (...) {
        error = std::current_exception();
    }
    const QString message = errorText(error);
    logFailure("addOrganizationProductTransaction", message);
    co_return DatabaseFailure(message);
}

// Returns the first product id of the list for which the organization has an undeleted row; the
// quantity in stock is not looked at. The result is the product id, not the row id. There is no
// try block, so a database error reaches the caller as an exception.
QCoro::Task<std::optional<QString>> OrganizationProductsService::firstStockedProductId(QStringList productIds,
                                                                                      QString organizationId)
{
    if (organizationId.isEmpty())
        co_return std::nullopt;
    syncdb::Database &db = PowerSyncManager::db();
    const QString sql = QStringLiteral(
        "SELECT id FROM organization_products WHERE organization_id = ? AND product_id = ? AND deleted_at IS NULL LIMIT 1");
    // One read per id, in the given order, ending at the first hit. The order of the list is
    // therefore its order of preference.
    for (const QString &id : productIds) {
        if (id.isEmpty())
            continue;
        const QVariantList params{organizationId, id};
        const std::optional<syncdb::Row> row = co_await db.getOptional(sql, params);
        if (row)
            co_return id;
    }
    co_return std::nullopt;
}

// The typed search of the point of sale, with the ingredient names that led to a match kept beside
// the products. An empty term, or one that yields no pattern, is an empty success and touches
// neither the index nor the database.
QCoro::Task<Result<PosCatalogSearchResult>> OrganizationProductsService::searchAllProductsForPosDetailed(QString organizationId,
                                                                                                         QString term)
{
    const QString trimmed = term.trimmed();
    if (trimmed.isEmpty())
        co_return PosCatalogSearchResult::empty();
    const std::optional<QString> pattern = ProductSearchIndexService::likePattern(trimmed);
    if (!pattern)
        co_return PosCatalogSearchResult::empty();
    std::exception_ptr error;
    try {
        QElapsedTimer total;
        total.start();
        co_await ProductSearchIndexService::ensureUsable();
        // The ingredient match and the main storage at the same time; both are awaited before an
        // error of either is passed on.
        QElapsedTimer parallel;
        parallel.start();
        // A run of digits is searched as a code, so matching it against ingredient names would
        // only cost time. An empty match then stands in for the result.
        const bool skipIngredients = isLongDigitRun(trimmed);
        QCoro::Task<IngredientMatch> matchTask =
            skipIngredients ? []() -> QCoro::Task<IngredientMatch> { co_return IngredientMatch(); }()
                            : ActiveIngredientSearchCache::matchFor(*pattern);
        QCoro::Task<QString> storageTask = StoragesService::getMainStorageId(organizationId);
        IngredientMatch match;
        QString mainStorageId;
        std::exception_ptr partError;
        // Each task is awaited in its own try. If the first error left the block at once, the
        // second task would be abandoned while still running. When both fail, the error of the
        // ingredient match is kept and that of the storage is dropped.
        try {
            match = co_await std::move(matchTask);
        } catch (...) {
            partError = std::current_exception();
        }
        try {
            mainStorageId = co_await std::move(storageTask);
        } catch (...) {
            if (!partError)
                partError = std::current_exception();
        }
        if (partError)
            std::rethrow_exception(partError);
        const qint64 parallelMs = parallel.elapsed();

        QElapsedTimer queryTimer;
        queryTimer.start();
        // Without a GTIN the code equality binds NULL, so that an identifier left empty matches nothing.
        const std::optional<QString> gtin = GtinHelper::normalizeGtin(trimmed);
        std::optional<syncdb::Rows> fromMemory;
        // The memory search receives the normalized term, while the database search below uses the
        // pattern made from the same trimmed text. An unset result, and only that, leads on to the
        // database.
        if (OrganizationProductsMirror::servesSearches)
            fromMemory = co_await posSearchRowsFromMemory(organizationId, mainStorageId, ArabicSearch::normalizeTerm(trimmed),
                                                          gtin.value_or(QString()), match.productIds);
        syncdb::Rows rows;
        if (fromMemory) {
            rows = std::move(*fromMemory);
        } else {
            // Seven fixed values in the order of the placeholders, then one for each ingredient
            // product. With 3 ingredient products that makes 10 values, and the statement is built
            // for the same count.
            QVariantList params{organizationId, mainStorageId, mainStorageId, organizationId, *pattern, *pattern,
                                gtin ? QVariant(*gtin) : QVariant()};
            for (const QString &id : match.productIds)
                params << id;
            rows = co_await PowerSyncManager::db().getAll(OrgProductQueries::buildPosCatalogSearch(int(match.productIds.size())),
                                                          params);
        }
        const qint64 queryMs = queryTimer.elapsed();

        PosCatalogSearchResult result;
        result.products.reserve(rows.size());
        // Rows are parsed directly here, so one that cannot be read fails the whole search instead
        // of going missing from the results.
        for (const syncdb::Row &row : rows)
            result.products.append(OrganizationProductModel::fromMap(row));
        qInfo().noquote() << QStringLiteral("🔎 searchAllProductsForPos: term \"%1\" (%2 chars), ingredients+storage %3ms, "
                                            "query %4ms, total %5ms, %6 rows, %7 ingredient products")
                                 .arg(trimmed)
                                 .arg(trimmed.size())
                                 .arg(parallelMs)
                                 .arg(queryMs)
                                 .arg(total.elapsed())
                                 .arg(rows.size())
                                 .arg(match.productIds.size());
        // Names are kept only for products that are in the result. A product found by its name or
        // code alone has no entry, so a missing entry means "not matched by ingredient".
        for (const OrganizationProductModel &p : result.products) {
            const QString names = match.namesByProduct.value(p.productId);
            if (!names.isEmpty())
                result.ingredientMatches.insert(p.productId, names);
        }
        co_return result;
    } catch (...) {
        error = std::current_exception();
    }
    const QString message = errorText(error);
    logPosError("searchAllProductsForPos", message);
    co_return DatabaseFailure(message);
}

// The same search for callers that need only the products; the ingredient names are dropped and a
// failure is passed on as it is, already logged.
QCoro::Task<Result<QList<OrganizationProductModel>>> OrganizationProductsService::searchAllProductsForPos(QString organizationId,
                                                                                                        QString term)
{
    const Result<PosCatalogSearchResult> detailed = co_await searchAllProductsForPosDetailed(organizationId, term);
    if (detailed.isLeft())
        co_return detailed.failure();
    co_return detailed.value().products;
}

// Reads one product in the same shape as the point-of-sale search. An unknown product is a success
// with an empty optional, not a failure.
QCoro::Task<Result<std::optional<OrganizationProductModel>>>
OrganizationProductsService::getPosCatalogProductById(QString organizationId, QString productId)
{
    std::exception_ptr error;
    try {
        const QString mainStorageId = co_await StoragesService::getMainStorageId(organizationId);
        // The main storage is bound twice and the organization twice, once on either side of it,
        // because the statement uses positional placeholders. The product id comes last.
        const QVariantList params{organizationId, mainStorageId, mainStorageId, organizationId, productId};
        const std::optional<syncdb::Row> row =
            co_await PowerSyncManager::db().getOptional(OrgProductQueries::buildPosCatalogProductById(), params,
                                                        syncdb::ReadLane::lookup);
        if (!row)
            co_return std::optional<OrganizationProductModel>();
        co_return std::optional<OrganizationProductModel>(OrganizationProductModel::fromMap(*row));
    } catch (...) {
        error = std::current_exception();
    }
    const QString message = errorText(error);
    logPosError("getPosCatalogProductById", message);
    co_return DatabaseFailure(message);
}

// One lookup of an already canonical code; an empty code matches nothing and runs no statement. It
// returns raw rows, since the caller also needs scan_code_type, and it lets exceptions through to
// the caller's try block. The caller must have made the code index usable first.
QCoro::Task<QList<QVariantMap>> OrganizationProductsService::_resolveByCode(QString organizationId, QString mainStorageId,
                                                                           QString canonical)
{
    if (canonical.isEmpty())
        co_return QList<QVariantMap>();
    const QVariantList params{organizationId, mainStorageId, mainStorageId, canonical, organizationId};
    co_return co_await PowerSyncManager::db().getAll(OrgProductQueries::buildResolveByCode(), params,
                                                     syncdb::ReadLane::lookup);
}

// Tries three ways and stops at the first with a hit: the whole code, the GTIN embedded in it,
// then the typed search. The first two set matchedByCode, so the caller can tell an exact scan
// from a list of suggestions.
QCoro::Task<Result<PosScanResolution>> OrganizationProductsService::resolveScannedCodeForPos(QString organizationId,
                                                                                            QString code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        co_return PosScanResolution::empty();
    std::exception_ptr error;
    try {
        const QString canonical = GtinHelper::canonicalCode(trimmed);
        co_await ProductCodeIndexService::ensureUsable();
        const QString mainStorageId = co_await StoragesService::getMainStorageId(organizationId);
        QList<QVariantMap> rows = co_await _resolveByCode(organizationId, mainStorageId, canonical);
        // A pack's code may carry more than the product number. The embedded GTIN is tried only
        // after the full code found nothing, so a code stored in full takes precedence.
        if (rows.isEmpty()) {
            if (const std::optional<QString> gtin = Gs1Parser::embeddedGtin(trimmed))
                rows = co_await _resolveByCode(organizationId, mainStorageId, GtinHelper::canonicalCode(*gtin));
        }
        if (rows.isEmpty()) {
            // The code is now treated as typed text. matchedByCode and codeTypes keep their
            // defaults, as no stored code was hit, and a search failure is passed on without
            // logging it again.
            const Result<QList<OrganizationProductModel>> found = co_await searchAllProductsForPos(organizationId, trimmed);
            if (found.isLeft())
                co_return found.failure();
            PosScanResolution resolution;
            resolution.products = found.value();
            co_return resolution;
        }
        PosScanResolution resolution;
        resolution.matchedByCode = true;
        QSet<QString> seen;
        // A product may come back once per matching code. Rows P1, P1, P2 give the products P1,
        // P2, and the first P1 row decides its code type, so the order of the statement counts.
        // Products and codeTypes grow together: entry i of one belongs to entry i of the other.
        for (const QVariantMap &row : rows) {
            OrganizationProductModel product = OrganizationProductModel::fromMap(row);
            if (seen.contains(product.productId))
                continue;
            seen.insert(product.productId);
            resolution.products.append(std::move(product));
            resolution.codeTypes.append(int(RowValues::toInt(row.value(QStringLiteral("scan_code_type")))));
        }
        co_return resolution;
    } catch (...) {
        error = std::current_exception();
    }
    const QString message = errorText(error);
    logPosError("resolveScannedCodeForPos", message);
    co_return DatabaseFailure(message);
}

// Finds the expiry date to suggest for a scanned pack: the date in the code itself, else that of a
// known batch with the same GTIN. Every way of not finding one, including a failed read, gives no
// value, so a scan is never stopped by it.
QCoro::Task<std::optional<QDateTime>> OrganizationProductsService::scannedCodeExpiry(QString organizationId, QString productId,
                                                                                    QString code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty() || productId.isEmpty())
        co_return std::nullopt;
    try {
        QString gtin;
        // A plain product number carries no date, so it goes straight to the batches. Anything
        // else is parsed as a GS1 code, and without a GTIN in it there is nothing to look up.
        if (GtinHelper::normalizeGtin(trimmed)) {
            gtin = GtinHelper::canonicalCode(trimmed);
        } else {
            const Gs1ScanResult scan = Gs1Parser::parse(trimmed);
            if (!scan.gtin)
                co_return std::nullopt;
            // The pack's own expiry wins without a query.
            if (scan.expiry)
                co_return QDateTime(*scan.expiry, QTime(0, 0));
            gtin = GtinHelper::canonicalCode(*scan.gtin);
        }
        // on_hand is what came in minus what went out: 10 in and 4 out leave 6. Other types count
        // as 0, and a batch without transactions gets 0 through COALESCE instead of NULL. Batches
        // without an expiry date are left out, as they could not answer the question.
        const QString sql = QStringLiteral(
            "SELECT b.expire_date AS expire_date, b.updated_at AS updated_at, "
            "COALESCE((SELECT SUM(CASE WHEN t.type = 'in' THEN CAST(t.quantity AS REAL) "
            "WHEN t.type = 'out' THEN -CAST(t.quantity AS REAL) ELSE 0 END) FROM organization_product_transactions t "
            "WHERE t.batch_id = b.id AND t.deleted_at IS NULL), 0) AS on_hand "
            "FROM product_batches b JOIN organization_products op ON op.id = b.organization_product_id "
            "AND op.deleted_at IS NULL AND op.organization_id = ? AND op.product_id = ? "
            "WHERE b.organization_id = ? AND b.gtin = ? AND b.deleted_at IS NULL "
            "AND b.expire_date IS NOT NULL AND b.expire_date <> ''");
        const QVariantList params{organizationId, productId, organizationId, gtin};
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params, syncdb::ReadLane::lookup);
        // Two candidates are gathered in one pass: the earliest expiry among batches in stock and,
        // as a fallback, the expiry of the batch updated last among the others.
        std::optional<QDateTime> earliestInStock;
        std::optional<QDateTime> lastUpdatedExpiry;
        std::optional<QDateTime> lastUpdatedAt;
        for (const syncdb::Row &row : rows) {
            const std::optional<QDateTime> expiry = RowValues::parseIsoLocalValue(row.value(QStringLiteral("expire_date")));
            if (!expiry)
                continue;
            // With 5 left expiring in June and 2 left expiring in March, March is chosen, as the
            // pack to be sold first. A batch in stock never enters the fallback, hence the
            // continue.
            if (RowValues::toDouble(row.value(QStringLiteral("on_hand"))) > 0) {
                if (!earliestInStock || *expiry < *earliestInStock)
                    earliestInStock = expiry;
                continue;
            }
            // Timestamps may be stored with a space between date and time. Replacing the first one
            // turns "2030-01-05 10:00:00" into "2030-01-05T10:00:00" for the ISO parser.
            QString updated = RowValues::toText(row.value(QStringLiteral("updated_at")));
            const qsizetype space = updated.indexOf(QLatin1Char(' '));
            if (space >= 0)
                updated[space] = QLatin1Char('T');
            const std::optional<QDateTime> updatedAt = RowValues::parseIsoLocal(QStringView(updated));
            // The strict comparison keeps the first of two batches with the same time. A batch
            // whose timestamp cannot be read is passed over, since its age is unknown.
            if (updatedAt && (!lastUpdatedAt || *updatedAt > *lastUpdatedAt)) {
                lastUpdatedAt = updatedAt;
                lastUpdatedExpiry = expiry;
            }
        }
        // Stock on hand wins over recency: the fallback counts only when no batch in stock had a
        // readable expiry, and it may itself be unset.
        co_return earliestInStock ? earliestInStock : lastUpdatedExpiry;
    } catch (...) {
    }
    co_return std::nullopt;
}

// Looks up the product ids for a code and then picks a single one that the organization's product
// list contains. An empty code, an unknown code and a product the organization does not have are
// all successes with an empty optional.
QCoro::Task<Result<std::optional<OrganizationProductModel>>> OrganizationProductsService::getProductByBarcode(QString organizationId,
                                                                                                            QString code)
{
    if (code.trimmed().isEmpty())
        co_return std::optional<OrganizationProductModel>();
    std::exception_ptr error;
    try {
        const QStringList ids = co_await ScannedCodeLookup::productIdsForCode(code);
        if (ids.isEmpty())
            co_return std::optional<OrganizationProductModel>();
        OrganizationProductsQueryBuilder builder;
        builder.organizationId = organizationId;
        builder.productIds = ids;
        builder.sortBy(QStringLiteral("name"), true);
        const QueryResult q = builder.build();
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(q.sql, q.arguments);
        // The statement sorts by name, but the choice is to follow the order of the ids from the
        // code lookup. The rows and that list are therefore handed over together, with product_id
        // as the link between them.
        const std::optional<QVariantMap> picked = ScannedCodeLookup::pickByOrder(
            rows, ids, [](const QVariantMap &row) { return RowValues::toOptionalText(row.value(QStringLiteral("product_id"))); });
        if (!picked)
            co_return std::optional<OrganizationProductModel>();
        co_return std::optional<OrganizationProductModel>(OrganizationProductModel::fromMap(*picked));
    } catch (...) {
        error = std::current_exception();
    }
    const QString message = errorText(error);
    logPosError("getProductByBarcode", message);
    co_return DatabaseFailure(message);
}
