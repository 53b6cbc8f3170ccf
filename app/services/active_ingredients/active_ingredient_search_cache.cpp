/*
 * Finds the products that contain an ingredient whose folded name contains a search term. matchFor
 * strips the LIKE wrapping, waits until the name list is loaded, picks ingredients by substring
 * and then walks their links, in memory or by SQL, through one shared collector, so both paths
 * build the result alike. The name list expires by age, while the link copy goes stale through a
 * change counter and is dropped through a generation number. Both sit in static state that
 * outlives any single search.
 */
#include "services/active_ingredients/active_ingredient_search_cache.h"

#include "services/sync/power_sync_manager.h"
#include "core/utils/arabic_search.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "core/utils/row_values.h"
#include "services/products/index_freshness.h"
#include "services/products/product_search_mirror.h"
#include "services/sync/database_change_follower.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QFuture>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <QDebug>

#include <syncdb/database.h>

#include <algorithm>
#include <limits>
#include <vector>

ActiveIngredientSearchCache::State &ActiveIngredientSearchCache::_state()
{
    static State state;
    return state;
}

namespace {

// The live links in their table's row order, each (product, ingredient) pair once: by ingredient,
// the places of its products in `productIds` (kNoProduct for a link without one).
constexpr quint32 kNoProduct = std::numeric_limits<quint32>::max();

// Products are held as 32-bit places in one shared id list, so an id that several ingredients use
// is stored once.
struct LinkCopy {
    QHash<QString, std::vector<quint32>> productsOf;
    QStringList productIds;
};

// The copy is current while `readAt` equals `changes`; `generation` tells a running read whether
// its result is still wanted.
struct LinkState {
    DatabaseChangeFollower follower;
    quint64 changes = 0;
    quint64 readAt = 0;
    std::shared_ptr<const LinkCopy> copy; // none until read
    bool reading = false;
    quint64 generation = 0; // raised when the copy is dropped: a read begun before it is let go
    int loads = 0;
};

LinkState &linkState()
{
    static LinkState s;
    return s;
}

// Clearing `reading` lets a new read start at once although an old one may still be running; the
// raised generation then makes the old one discard its result.
void dropLinks()
{
    LinkState &s = linkState();
    s.copy.reset();
    s.reading = false;
    ++s.generation;
}

void followLinks(syncdb::Database &db)
{
    // A commit that touches the link table only raises the counter: the old copy stays in place
    // but no longer counts as fresh. The second callback drops the copy outright.
    linkState().follower.follow(
        db,
        [](const QSet<QString> &tables) {
            if (tables.contains(QStringLiteral("product_active_ingredients")))
                ++linkState().changes;
        },
        [] { dropLinks(); });
}

// Every live link as one blob (stepping 150,000 rows into row maps costs more than the match): each
// entry is "<ingredient id bytes> <product id bytes or n for none> <ingredient id><product id>".
const QString kLinksSql = QStringLiteral(
    "SELECT CAST(group_concat(length(CAST(active_ingredient_id AS BLOB)) || ' ' || CASE WHEN product_id IS NULL THEN 'n' "
    "ELSE length(CAST(product_id AS BLOB)) END || ' ' || active_ingredient_id || COALESCE(product_id, ''), '') AS BLOB) AS b "
    "FROM (SELECT active_ingredient_id, product_id FROM product_active_ingredients "
    "WHERE deleted_at IS NULL AND active_ingredient_id IS NOT NULL ORDER BY rowid)");

// Sizes are in bytes, so each id is cut out before it is decoded from UTF-8. The entries "2 2
// a1p7" and "2 2 a2p7" give productIds ["p7"] and the place 0 under both a1 and a2; "2 n a1" files
// kNoProduct under a1.
std::shared_ptr<const LinkCopy> parseLinks(const QByteArray &blob)
{
    auto copy = std::make_shared<LinkCopy>();
    QHash<QString, quint32> placeOf;
    QHash<QString, QSet<quint32>> seen;
    const char *p = blob.constData();
    const char *end = p + blob.size();
    while (p < end) {
        const size_t ingredientSize = ProductSearchMirror::_readNumber(p, end);
        const bool noProduct = p < end && *p == 'n';
        if (noProduct)
            ++p;
        const size_t productSize = ProductSearchMirror::_readNumber(p, end);
        // An entry that claims more bytes than remain ends the parse; the entries before it are
        // kept.
        if (size_t(end - p) < ingredientSize + productSize)
            break;
        const QString ingredient = QString::fromUtf8(p, qsizetype(ingredientSize));
        p += ingredientSize;
        quint32 place = kNoProduct;
        if (!noProduct) {
            const QString product = QString::fromUtf8(p, qsizetype(productSize));
            const auto known = placeOf.constFind(product);
            if (known != placeOf.constEnd()) {
                place = *known;
            } else {
                place = quint32(copy->productIds.size());
                placeOf.insert(product, place);
                copy->productIds << product;
            }
        }
        p += productSize;
        // A pair of product and ingredient counts once, where it first stands.
        QSet<quint32> &of = seen[ingredient];
        if (of.contains(place))
            continue;
        of.insert(place);
        copy->productsOf[ingredient].push_back(place);
    }
    return copy;
}

QCoro::Task<void> readLinks()
{
    LinkState &s = linkState();
    const QPointer<syncdb::Database> db = s.follower.database();
    const quint64 generation = s.generation;
    // Taken before the query starts. If a change raises the counter from 4 to 5 during the read,
    // the copy is stored with readAt 4 and the next freshLinks reads again instead of trusting it.
    const quint64 at = s.changes;
    s.reading = true;
    ++s.loads;
    std::shared_ptr<const LinkCopy> copy;
    try {
        if (db) {
            const syncdb::Rows rows = co_await db->getAll(kLinksSql);
            const QByteArray blob = rows.isEmpty() ? QByteArray() : rows.first().value(QStringLiteral("b")).toByteArray();
            // The parse runs on a pool thread, so a large table does not hold up the thread that
            // serves the searches.
            QFuture<std::shared_ptr<const LinkCopy>> parsed = QtConcurrent::run([blob] { return parseLinks(blob); });
            copy = co_await parsed;
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("❌ ActiveIngredientSearchCache links load failed: ") + QString::fromUtf8(e.what());
    }
    // `reading` is left alone on this path, because a newer read may have set it since.
    if (s.generation != generation || s.follower.database() != db)
        co_return; // dropped meanwhile: the copy is of another database or of none
    s.reading = false;
    // After a failed read the former copy and its readAt stay as they were, so the next freshLinks
    // call tries again.
    if (copy) {
        s.copy = std::move(copy);
        s.readAt = at;
    }
}

// The copy of the links when it is up to date; otherwise none, its read begun.
std::shared_ptr<const LinkCopy> freshLinks()
{
    LinkState &s = linkState();
    followLinks(PowerSyncManager::db());
    if (s.copy && s.readAt == s.changes)
        return s.copy;
    // readLinks raises `reading` before it first suspends, so callers that come while it runs do
    // not start a second read. The present caller gets none and uses the database.
    if (!s.reading)
        startDetached(readLinks());
    return nullptr;
}

} // namespace

bool ActiveIngredientSearchCache::linksReady() { return freshLinks() != nullptr; }

int ActiveIngredientSearchCache::_linkLoadCount() { return linkState().loads; }

void ActiveIngredientSearchCache::resetForTests()
{
    _state() = State();
    linkState().follower.stop();
    dropLinks();
    linkState().loads = 0;
}

// Turns a pattern back into the plain text to look for. "%50\%%" loses its outer wildcards,
// becoming "50\%", and is then unescaped to "50%".
QString ActiveIngredientSearchCache::_unwrapLikePattern(const QString &term)
{
    QString t = term;
    if (t.startsWith(QLatin1Char('%')))
        t.remove(0, 1);
    // A final percent sign behind a backslash belongs to the text: "50\%" keeps it here and ends
    // up as "50%".
    if (t.endsWith(QLatin1Char('%')) && !(t.size() >= 2 && t[t.size() - 2] == QLatin1Char('\\')))
        t.chop(1);
    t.replace(QStringLiteral("\\%"), QStringLiteral("%"));
    t.replace(QStringLiteral("\\_"), QStringLiteral("_"));
    t.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return t;
}

// Builds a new list aside and swaps it in at the end, so a search that still holds the former list
// can go on reading it.
QCoro::Task<void> ActiveIngredientSearchCache::_load()
{
    auto entries = std::make_shared<QList<_FoldedIngredient>>();
    ++_state().loads;
    try {
        const QString sql = QStringLiteral("SELECT id, COALESCE(name, '') AS name FROM active_ingredients WHERE deleted_at IS NULL");
        const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql);
        entries->reserve(rows.size());
        for (const syncdb::Row &row : rows) {
            const QString id = RowValues::toText(row.value(QStringLiteral("id")));
            if (!id.isEmpty())
                entries->append({id, ArabicSearch::normalizeTerm(RowValues::toText(row.value(QStringLiteral("name"))))});
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("❌ ActiveIngredientSearchCache load failed: ") + QString::fromUtf8(e.what());
        // A failure part-way leaves an empty list instead of a partial one.
        entries->clear();
    }
    _state().entries = std::move(entries);
    // Set after a failure as well; otherwise each keystroke would repeat the failing query.
    _state().loadedAtMs = Clock::nowMs();
}

QCoro::Task<void> ActiveIngredientSearchCache::_ensureLoaded()
{
    State &s = _state();
    // A list loaded at 1,000,000 ms is used up to 1,299,999 ms and loaded again from 1,300,000 ms.
    if (s.loadedAtMs && Clock::nowMs() - *s.loadedAtMs < kTrustMs)
        co_return;
    std::shared_ptr<IndexRefreshRun> run = s.loading;
    if (!run) {
        run = std::make_shared<IndexRefreshRun>();
        s.loading = run;
        // The run is passed as a parameter and not captured: parameters live in the coroutine's
        // frame, whereas captures would be gone with the lambda object while the load is still
        // suspended.
        auto drive = [](std::shared_ptr<IndexRefreshRun> run) -> QCoro::Task<void> {
            co_await _load(); // never throws
            // The state may have been reset and hold another run by now, so only this run's own
            // entry is cleared. That happens before finish, so callers that wake find no load in
            // progress.
            if (_state().loading == run)
                _state().loading.reset();
            run->finish(nullptr);
        };
        startDetached(drive(run));
    }
    // The load may already be over here; its signal would not come again, and waiting for it would
    // never end.
    if (!run->done)
        co_await qCoro(run.get(), &IndexRefreshRun::finished);
}

QCoro::Task<IngredientMatch> ActiveIngredientSearchCache::matchFor(QString term)
{
    const QString t = _unwrapLikePattern(term);
    // Each name contains the empty string, so an empty term would match the whole list.
    if (t.isEmpty())
        co_return IngredientMatch();
    co_await _ensureLoaded();
    const std::shared_ptr<const QList<_FoldedIngredient>> entries = _state().entries;
    if (entries->isEmpty())
        co_return IngredientMatch();
    QHash<QString, QString> matched;
    QVariantList params;
    for (const _FoldedIngredient &e : *entries) {
        // A repeated id is taken once, so it neither uses up a place among the 60 ingredients nor
        // adds a second placeholder.
        if (!e.folded.contains(t) || matched.contains(e.id))
            continue;
        matched.insert(e.id, e.folded);
        params << e.id;
        if (matched.size() >= kMaxIngredients)
            break;
    }
    if (matched.isEmpty())
        co_return IngredientMatch();
    IngredientMatch match;
    // Each link found, in the order the database gives them, until kMaxLinkRows are read.
    const auto take = [&match, &matched](const QString &productId, const QString &ingredientId) {
        if (productId.isEmpty())
            return;
        const QString name = matched.value(ingredientId);
        auto it = match.namesByProduct.find(productId);
        if (it == match.namesByProduct.end()) {
            // The cap holds for new products only: links of products already listed still add
            // their names.
            if (match.productIds.size() >= kMaxProducts)
                return;
            match.productIds << productId;
            match.namesByProduct.insert(productId, name);
        } else if (!name.isEmpty()) {
            // A product with two matching ingredients gets both names in one string, such as
            // "paracetamol caffeine".
            if (!it->isEmpty())
                it->append(QLatin1Char(' '));
            it->append(name);
        }
    };
    if (const std::shared_ptr<const LinkCopy> links = linksFromMemory ? freshLinks() : nullptr) {
        // The database walks the ingredients of its IN list in the order of their ids' bytes, and
        // each one's links in row order.
        std::vector<QByteArray> ids;
        ids.reserve(size_t(matched.size()));
        for (auto it = matched.cbegin(); it != matched.cend(); ++it)
            ids.push_back(it.key().toUtf8());
        // The hash gives its keys in no fixed order. Without the sort the caps of 2000 links and
        // 500 products could cut at other places than the query below does.
        std::sort(ids.begin(), ids.end());
        int read = 0;
        for (const QByteArray &id : ids) {
            const QString ingredientId = QString::fromUtf8(id);
            const auto products = links->productsOf.constFind(ingredientId);
            if (products == links->productsOf.constEnd())
                continue;
            for (const quint32 place : *products) {
                // Links without a product count too, as they do under the query's LIMIT. Exactly
                // 2000 links are taken; the next one ends the search with what was found.
                if (read++ >= kMaxLinkRows)
                    co_return match;
                take(place == kNoProduct ? QString() : links->productIds.at(place), ingredientId);
            }
        }
        co_return match;
    }
    // The limit is bound last, after the ingredient ids: three matches give "?,?,?" in the IN list
    // and a fourth value for LIMIT.
    params << kMaxLinkRows;
    const QString sql = QStringLiteral("SELECT DISTINCT product_id, active_ingredient_id FROM product_active_ingredients "
                                       "WHERE deleted_at IS NULL AND active_ingredient_id IN (") +
                        QStringLiteral("?,").repeated(matched.size() - 1) + QStringLiteral("?) LIMIT ?");
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
    for (const syncdb::Row &row : rows)
        take(RowValues::toText(row.value(QStringLiteral("product_id"))),
             RowValues::toText(row.value(QStringLiteral("active_ingredient_id"))));
    co_return match;
}

QCoro::Task<QStringList> ActiveIngredientSearchCache::productIdsFor(QString term)
{
    const IngredientMatch match = co_await matchFor(term);
    co_return match.productIds;
}
