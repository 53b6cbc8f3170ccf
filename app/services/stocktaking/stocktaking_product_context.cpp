// The counting context of a product, its latest purchase cost, the numeric guards of a count, and
// the withdrawal of a stocktaking's approval.
#include "services/stocktaking/stocktaking_service.h"

#include "core/api_helper/http_client.h"
#include "core/error/app_errors.h"
#include "services/sync/power_sync_manager.h"
#include "core/utils/gtin_helper.h"
#include "core/utils/row_values.h"
#include "core/utils/arabic_search.h"
#include "services/products/product_search_index_service.h"
#include "services/products/product_search_mirror.h"
#include "services/purchasing_items/organization_products_mirror.h"
#include "services/products/scanned_code_lookup.h"
#include "services/storages/storages_service.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <QCoroSignal>

#include <cmath>

#include <syncdb/database.h>

namespace {

// noquote() keeps QDebug from wrapping the line in quotes and escaping characters in it.
void console(const QString &line) { qInfo().noquote() << line; }

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// %1 is the organization product: the column op.id when nested in the context statement, or "?"
// when run alone. %2 is a column alias or nothing. The organization's "?" comes before %1. Blank
// prices are skipped and not read as 0, so with '' today and '4.50' last week the result is 4.5.
// The id settles the order between items of the same created_at.
const QString kLatestCost = QStringLiteral(
    "SELECT CAST(COALESCE(NULLIF(TRIM(ori.cost_price), ''), '0') AS REAL)%2 FROM order_request_items ori "
    "WHERE ori.organization_id = ? AND ori.organization_product_id = %1 AND ori.deleted_at IS NULL "
    "AND NULLIF(TRIM(COALESCE(ori.cost_price, '')), '') IS NOT NULL "
    "ORDER BY COALESCE(ori.created_at, '') DESC, COALESCE(ori.id, '') DESC LIMIT 1");

QList<QVariantMap> maps(const syncdb::Rows &rows) { return QList<QVariantMap>(rows.begin(), rows.end()); }

// The pharmacy's main storage, for which the point of sale's copy is kept; none when it has none.
QCoro::Task<std::optional<QString>> mainStorageOf(QString organizationId)
{
    // A failed lookup is treated like having no main storage, so the search goes on with the
    // database instead of failing.
    try {
        co_return co_await StoragesService::getMainStorageId(organizationId);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace

// The text binds the organization three times, in this order: the fallback organization_id, the
// latest-cost sub-query and the join. The placeholders of `filter` follow, and each caller's
// parameter list depends on that order. Products are the left side of the join, so a product the
// organization does not hold still gives a row, with a null op_id.
QString StocktakingQueries::contextStatement(const QString &filter, const QString &tail)
{
    // The quantity covers the organization's live records of the product together, not just the
    // joined one: in 10 and out 3 on one record plus in 5 on another give 12. Movements of other
    // types add 0, and a product without movements gives 0 instead of null.
    return QStringLiteral(
               "SELECT op.id AS op_id, op.id AS organization_product_id, COALESCE(op.organization_id, ?) AS "
               "organization_id, p.id AS product_id, op.cost_price, op.sell_price, op.reorder_limit, op.expire_date, "
               "p.reference_sell_price, p.reference_price_source, p.reference_price_sources, p.official_public_price, "
               "COALESCE(op.created_at, p.created_at) AS created_at, COALESCE(op.updated_at, p.updated_at) AS updated_at, "
               "(") +
           kLatestCost.arg(QStringLiteral("op.id"), QString()) +
           QStringLiteral(
               ") AS latest_order_request_cost_price, "
               "COALESCE((SELECT SUM(CASE WHEN opt.type = 'in' THEN CAST(opt.quantity AS REAL) WHEN opt.type = 'out' "
               "THEN -CAST(opt.quantity AS REAL) ELSE 0 END) FROM organization_product_transactions opt JOIN "
               "organization_products op2 ON op2.id = opt.organization_product_id WHERE op2.organization_id = "
               "op.organization_id AND op2.product_id = op.product_id AND op2.deleted_at IS NULL AND opt.deleted_at IS "
               "NULL), 0) AS product_quantity, "
               "p.name AS product_name, p.description AS product_description, p.image AS product_image, "
               "p.category_id AS group_id, p.dosage_form_id, p.product_strips_count, p.product_pills_count, p.bar_code, "
               "p.qr_code FROM products p LEFT JOIN organization_products op ON op.product_id = p.id AND "
               "op.organization_id = ? AND op.deleted_at IS NULL WHERE ") +
           filter + tail;
}

// The caller binds the organization three times and then the n product ids; n = 3 gives "?,?,?".
// The unary plus before p.deleted_at keeps SQLite from using an index on that column. Rows come
// back by name, not in the order of the ids.
QString StocktakingQueries::buildGetStocktakingProductContextByIds(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    // The products are found by their ids, not by walking the live products in name order.
    return contextStatement(QStringLiteral("+p.deleted_at IS NULL AND p.id IN (") + marks.join(QStringLiteral(",")) +
                                QStringLiteral(")"),
                            QStringLiteral(" ORDER BY p.name ASC, p.id ASC"));
}

// One filled field is enough, and a typed "0" counts as input; only spaces do not.
bool StocktakingMath::hasCountInput(const QString &boxes, const QString &pills, const QString &strips)
{
    return !boxes.trimmed().isEmpty() || !pills.trimmed().isEmpty() || !strips.trimmed().isEmpty();
}

// The limit holds in both directions and excludes 1e7 itself: counted 9999999 against 0 fits,
// 10000000 does not. The finite test is also needed for inputs that are not finite, as infinity
// minus infinity is NaN.
bool StocktakingMath::differenceFitsLedger(double counted, double system)
{
    const double difference = counted - system;
    return std::isfinite(difference) && std::abs(difference) < 1e7;
}

bool StocktakingMath::costFitsLedger(double cost) { return std::isfinite(cost) && std::abs(cost) < 1e8; }

// Empty text does not parse and is therefore refused, not taken as 0. Text such as "nan" or "inf"
// does parse, and is stopped by the finite test of the numeric overload.
bool StocktakingMath::costFitsLedger(const QString &cost)
{
    bool ok = false;
    const double value = cost.trimmed().toDouble(&ok);
    return ok && costFitsLedger(value);
}

// An unknown or soft-deleted product is a successful result holding nothing; a failure means that
// the read itself threw. Callers have to tell the two apart.
QCoro::Task<Result<std::optional<QVariantMap>>> StocktakingService::getStocktakingProductContext(QString organizationId,
                                                                                                QString productId)
{
    using R = Result<std::optional<QVariantMap>>;
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QString sql =
            StocktakingQueries::contextStatement(QStringLiteral("p.deleted_at IS NULL AND p.id = ?"), QStringLiteral(" LIMIT 1"));
        const QVariantList params{organizationId, organizationId, organizationId, productId};
        const syncdb::Rows rows = co_await db.getAll(sql, params);
        co_return R(rows.isEmpty() ? std::nullopt : std::optional<QVariantMap>(rows.first()));
    } catch (const std::exception &e) {
        console(QStringLiteral("Error loading stocktaking product context: ") + errorText(e));
        co_return R(UnexpectedFailure(errorText(e)));
    }
}

QCoro::Task<Result<std::optional<QVariantMap>>> StocktakingService::getStocktakingProductContextByBarcode(
    QString code, QString organizationId)
{
    using R = Result<std::optional<QVariantMap>>;
    try {
        const QString trimmed = code.trimmed();
        if (trimmed.isEmpty())
            co_return R(std::nullopt);
        // One code can belong to several products, so the lookup gives a list. An empty list
        // returns here, before a statement with an empty IN list would be built.
        const QStringList ids = co_await ScannedCodeLookup::productIdsForCode(trimmed);
        if (ids.isEmpty())
            co_return R(std::nullopt);
        syncdb::Database &db = PowerSyncManager::db();
        const QString sql = StocktakingQueries::buildGetStocktakingProductContextByIds(static_cast<int>(ids.size()));
        QVariantList params{organizationId, organizationId, organizationId};
        for (const QString &id : ids)
            params << id;
        const syncdb::Rows rows = co_await db.getAll(sql, params);
        // The rows arrive by name, while the preference lies in the order of `ids`, so the choice
        // is made from that list and matched on each row's product_id.
        co_return R(ScannedCodeLookup::pickByOrder(maps(rows), ids, [](const QVariantMap &row) {
            return RowValues::toText(row.value(QStringLiteral("product_id")));
        }));
    } catch (const std::exception &e) {
        console(QStringLiteral("Error loading stocktaking product by barcode: ") + errorText(e));
        co_return R(UnexpectedFailure(errorText(e)));
    }
}

// Tries the in-memory copies first and falls through to one SQL statement whenever they cannot
// answer. Both paths give at most 100 products by name, with rows from the same context statement,
// so callers see the same columns either way.
QCoro::Task<Result<QList<QVariantMap>>> StocktakingService::searchProductsForStocktaking(QString organizationId,
                                                                                        QString term)
{
    using R = Result<QList<QVariantMap>>;
    try {
        const QString trimmed = term.trimmed();
        if (trimmed.isEmpty())
            co_return R(QList<QVariantMap>());
        // A term that yields no pattern finds nothing, and is not treated as an error.
        const std::optional<QString> pattern = ProductSearchIndexService::likePattern(trimmed);
        if (!pattern)
            co_return R(QList<QVariantMap>());
        co_await ProductSearchIndexService::ensureUsable();
        syncdb::Database &db = PowerSyncManager::db();
        const std::optional<QString> gtin = GtinHelper::normalizeGtin(trimmed);
        // The first 100 products found, by name, from the in-memory copies of the index, the codes
        // and the catalogue's names (those the point of sale searches), when they can serve it; then
        // their context rows alone. Until the copies are read (the first search, or after a
        // download), the database answers while they are read in the background.
        std::optional<QString> mainStorageId;
        // The main storage is looked up only when the copies serve searches at all. If it stays
        // empty, the readiness test below is skipped.
        if (OrganizationProductsMirror::servesSearches)
            mainStorageId = co_await mainStorageOf(organizationId);
        if (mainStorageId && OrganizationProductsMirror::readyForPos(organizationId, *mainStorageId)) {
            const ProductSearchMirror::Matches matches =
                co_await ProductSearchMirror::matches(ArabicSearch::normalizeTerm(trimmed), gtin.value_or(QString()));
            if (const std::optional<QStringList> first = co_await OrganizationProductsMirror::firstByName(matches, 100)) {
                // An empty list is a real answer, "nothing matches", and ends the search. Only a
                // missing list falls through to the database.
                if (first->isEmpty())
                    co_return R(QList<QVariantMap>());
                QVariantList params{organizationId, organizationId, organizationId};
                for (const QString &id : *first)
                    params << id;
                co_return R(maps(co_await db.getAll(
                    StocktakingQueries::buildGetStocktakingProductContextByIds(int(first->size())), params)));
            }
        }
        // The 100-row cap applies to the matching ids, before the per-row sub-queries run.
        const QString sql = StocktakingQueries::contextStatement(
            QStringLiteral("p.id IN (SELECT m.id FROM products m WHERE m.deleted_at IS NULL AND (m.id IN (SELECT id FROM "
                           "product_search_index WHERE folded LIKE ? ESCAPE '\\') OR m.id IN (SELECT product_id FROM "
                           "product_identifiers WHERE deleted_at IS NULL AND (LOWER(value) LIKE ? ESCAPE '\\' OR value = "
                           "?))) ORDER BY m.name ASC, m.id ASC LIMIT 100)"),
            QStringLiteral(" ORDER BY p.name ASC, p.id ASC"));
        // Without a GTIN the code equality binds NULL, so that an identifier left empty matches nothing.
        const QVariantList params{organizationId, organizationId, organizationId, *pattern, *pattern,
                                  gtin ? QVariant(*gtin) : QVariant()};
        // The parameters follow the text: three organizations for the context, the pattern for the
        // folded index, the pattern again for the identifiers, then the GTIN.
        const syncdb::Rows rows = co_await db.getAll(sql, params);
        co_return R(maps(rows));
    } catch (const std::exception &e) {
        console(QStringLiteral("Error searching stocktaking products from products table: ") + errorText(e));
        co_return R(UnexpectedFailure(errorText(e)));
    }
}

QCoro::Task<Result<std::optional<double>>> StocktakingService::getLatestOrderRequestItemCostPrice(
    QString organizationId, QString organizationProductId)
{
    using R = Result<std::optional<double>>;
    try {
        syncdb::Database &db = PowerSyncManager::db();
        const QString sql = kLatestCost.arg(QStringLiteral("?"), QStringLiteral(" AS cost_price"));
        const QVariantList params{organizationId, organizationProductId};
        const std::optional<syncdb::Row> row = co_await db.getOptional(sql, params);
        // The statement already skips blank prices, so an empty result means that no live item of
        // this organization product has a price. It is not the same as a cost of 0.
        if (!row || RowValues::isNull(row->value(QStringLiteral("cost_price"))))
            co_return R(std::optional<double>());
        co_return R(std::optional<double>(RowValues::toDouble(row->value(QStringLiteral("cost_price")))));
    } catch (const std::exception &e) {
        console(QStringLiteral("Error fetching latest order-request item cost price: ") + errorText(e));
        co_return R(UnexpectedFailure(errorText(e)));
    }
}

// ---- withdrawal of an approval ----

QCoro::Task<Result<Unit>> StocktakingService::unapproveStocktaking(QString stocktakingId, QString organizationId)
{
    try {
        const Result<StocktakingModel> read = co_await getStocktakingById(stocktakingId, organizationId);
        if (read.isLeft())
            co_return Result<Unit>(read.failure());
        // A stocktaking that is not approved needs no request, so calling this a second time
        // succeeds without reaching the server.
        if (read.value().status.toLower() != QStringLiteral("approved"))
            co_return Result<Unit>(Unit{});
        const int lines = co_await countLiveProductLines(stocktakingId);
        StocktakingUnapprovalResult result;
        // When the service's own `unapprove` is set, it is called in place of the API, with the
        // same arguments. Otherwise the API object lives in this coroutine's frame, so it lasts
        // until its request is finished.
        if (unapprove) {
            result = co_await unapprove(lines, stocktakingId);
        } else {
            StocktakingUnapprovalApi api(HttpClient::shared());
            result = co_await api.unapprove(lines, stocktakingId);
        }
        if (result.ok) {
            // The server has changed the status, but the local row follows later through sync.
            // Waiting here lets callers usually read the new status; the wait is limited, and
            // success is returned even if the row has not changed by then.
            co_await _awaitPendingLocally(stocktakingId);
            console(QStringLiteral(" Stocktaking unapproved on the server, id: ") + stocktakingId);
            co_return Result<Unit>(Unit{});
        }
        console(QStringLiteral(" Stocktaking unapproval refused by server: ") + result.reason.value_or(QString()));
        // The server's own message is preferred; the fixed Arabic text stands in only when it sent
        // none.
        co_return Result<Unit>(UnexpectedFailure(
            result.message.value_or(QStringLiteral("تعذّر إتمام طلب فك الاعتماد. أعد المحاولة."))));
    } catch (const std::exception &e) {
        console(QStringLiteral(" Error unapproving stocktaking: ") + errorText(e));
        co_return Result<Unit>(UnexpectedFailure(errorText(e)));
    }
}

QCoro::Task<Result<StocktakingUnapprovalPreview>> StocktakingService::previewUnapprove(QString stocktakingId)
{
    using R = Result<StocktakingUnapprovalPreview>;
    try {
        StocktakingUnapprovalPreview answer;
        if (preview) {
            answer = co_await preview(stocktakingId);
        } else {
            StocktakingUnapprovalApi api(HttpClient::shared());
            answer = co_await api.preview(stocktakingId);
        }
        // Only an answer marked ok is passed on as a preview. Any other becomes a failure carrying
        // the server's message, so callers need not test the flag again.
        if (answer.ok)
            co_return R(answer);
        co_return R(UnexpectedFailure(answer.message.value_or(QStringLiteral("تعذّر فحص أثر فك الاعتماد. أعد المحاولة."))));
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StocktakingService.previewUnapprove"));
        co_return R(UnexpectedFailure(errorText(e)));
    }
}

// Waits until `reached` accepts the row's lower-cased status, the query fails or `limitMs` has
// passed. It returns nothing in each case, so the caller cannot tell which of them ended the wait.
QCoro::Task<void> StocktakingService::_awaitLocalStatus(QString stocktakingId, std::function<bool(QString)> reached,
                                                      int limitMs)
{
    try {
        syncdb::Database &db = PowerSyncManager::db();
        // Parent of the watch and context of the connections. When the coroutine ends it takes the
        // watch with it, so the lambdas that refer to `limit` and `reached` are not called
        // afterwards.
        QObject scope;
        syncdb::WatchOptions options;
        options.tables = QStringList{QStringLiteral("stocktakings")};
        syncdb::Watch *watch = db.watch(QStringLiteral("SELECT status FROM stocktakings WHERE id = ? LIMIT 1"),
                                        QVariantList{stocktakingId}, options, &scope);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(watch, &syncdb::Watch::results, &scope, [&limit, &reached](const syncdb::Rows &rows) {
            const QString status =
                rows.isEmpty() ? QString() : RowValues::toText(rows.first().value(QStringLiteral("status"))).toLower();
            // One timer ends the wait in every case. Restarting it with 0 brings its timeout
            // forward to the next turn of the event loop, where the co_await below picks it up.
            if (reached(status))
                limit.start(0);
        });
        QObject::connect(watch, &syncdb::Watch::error, &scope, [&limit](const QString &) { limit.start(0); });
        limit.start(limitMs);
        co_await qCoro(&limit, &QTimer::timeout);
    } catch (const std::exception &) {
        // The wait ends silently.
    }
}

// Any known status other than "approved" ends the wait, not just "pending". An empty status, which
// a missing row gives, keeps it waiting up to the limit.
QCoro::Task<void> StocktakingService::_awaitPendingLocally(QString stocktakingId)
{
    const std::function<bool(QString)> reached = [](const QString &status) {
        return !status.isEmpty() && status != QStringLiteral("approved");
    };
    co_await _awaitLocalStatus(stocktakingId, reached, awaitPendingLimitMs);
}
