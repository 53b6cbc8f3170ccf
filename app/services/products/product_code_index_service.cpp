/*
 * Keeps a local table of scannable codes derived from the products and product_identifiers tables.
 * _refresh compares counts and greatest update times and chooses between a full rebuild and
 * smaller repairs. Either way, pages of products go through _insertRows, which adds their
 * identifiers, reduces them to distinct canonical codes and passes the page on to be written.
 * product_code_index holds a row per code and product_code_index_products a row per product with a
 * text of its codes; both are written in the same batch, so that text can stand in for reading the
 * code rows. The meta table carries the builder version, watermark and identifier count from one
 * refresh to the next.
 */
#include "services/products/product_code_index_service.h"

#include "services/sync/power_sync_manager.h"
#include "core/utils/gtin_helper.h"
#include "core/utils/row_values.h"
#include "models/products/product_model.h"

#include <QCoroFuture>
#include <QDebug>
#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <syncdb/database.h>

#include <algorithm>

// Goes up by one for each page that _insertRows hands to a worker thread; smaller pages leave it
// alone.
int ProductCodeIndexService::_workerExplodes = 0;

namespace {

// The columns the explode step of _insertRows reads by name. The id is also what keyset paging
// continues from, so it has to stay in the list.
const QString kPageColumns = QStringLiteral("id, bar_code, qr_code, alternative_barcodes, updated_at");
const QString kMetaVersion = QStringLiteral("builder_version");
// The greatest normalized update time among the live identifiers the index has taken in; step 5 of
// _refresh looks only at identifiers newer than this.
const QString kMetaWatermark = QStringLiteral("identifiers_watermark");
// The number of live identifiers last recorded. A retired identifier leaves the live set without
// raising its greatest time, so step 7 compares this number instead.
const QString kMetaCount = QStringLiteral("identifiers_count");

// The live identifiers of live products: the live product ids are read once into a set rather
// than looked up row by row in the wide products table.
const QString kLiveIdentifiers = QStringLiteral(
    "FROM product_identifiers i WHERE i.deleted_at IS NULL "
    "AND i.product_id IN (SELECT id FROM products WHERE deleted_at IS NULL)");

// An SQL null becomes a null QString while an empty text stays non-null; _explodeRows tests
// isNull() to tell an absent column from a filled one.
QString text(const syncdb::Row &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    return RowValues::isNull(v) ? QString() : v.toString();
}

void log(const QString &line) { qInfo().noquote() << line; }

} // namespace

// The function-local static is built on the first call and shared by all later ones, so that every
// caller meets the same run in flight. The hooks are given by position: refresh, row check, write
// counts.
IndexFreshness &ProductCodeIndexService::_freshness()
{
    static IndexFreshness freshness(QStringLiteral("ProductCodeIndexService"),
                                    {[] { return _refresh(); }, []() -> QCoro::Task<bool> {
                                         const QString sql = QStringLiteral("SELECT 1 AS x FROM product_code_index LIMIT 1");
                                         const std::optional<syncdb::Row> row = co_await PowerSyncManager::db().getOptional(sql);
                                         co_return row.has_value();
                                     },
                                     []() -> QCoro::Task<IndexFreshness::WriteCounts> {
                                         const QStringList sources{QStringLiteral("products"), QStringLiteral("product_identifiers")};
                                         const QStringList own{QStringLiteral("product_code_index_meta")};
                                         IndexFreshness::WriteCounts counts;
                                         counts.sources = co_await IndexSql::writeCountsOf(sources);
                                         counts.own = co_await IndexSql::writeCountsOf(own);
                                         co_return counts;
                                     }});
    return freshness;
}

// These four only forward to the shared object; the two tasks are returned as they are, not
// awaited here.
void ProductCodeIndexService::attachWarmup() { _freshness().attachWarmup(); }
void ProductCodeIndexService::warmUp() { _freshness().warmUp(); }
QCoro::Task<void> ProductCodeIndexService::ensureFresh(bool force) { return _freshness().ensureFresh(force); }
QCoro::Task<void> ProductCodeIndexService::ensureUsable() { return _freshness().ensureUsable(); }

// Expects each raw row as id, bar_code, qr_code, alternative_barcodes, updated_at, then any number
// of identifier values. Gives one row per distinct canonical code of a product, with the highest
// type that code was found under. If bar_code and qr_code reduce to the same code, a single row of
// type 2 comes out. Rows of one product stay together, which _pageOf makes use of.
QList<CodeIndexRow> ProductCodeIndexService::_explodeRows(const QList<QStringList> &raw)
{
    QList<CodeIndexRow> out;
    out.reserve(raw.size() * 3);
    for (const QStringList &r : raw) {
        const QString productId = r.value(0);
        // An empty text sorts before any other, so a product without a time does not raise the
        // greatest time of the index.
        const QString updatedAt = r.value(4).isNull() ? QString(QLatin1String("")) : r.value(4);
        // Canonical code to code type, in insertion order.
        QStringList order;
        QHash<QString, int> types;
        auto put = [&order, &types](const QString &value, int type) {
            if (value.isNull())
                return;
            // Duplicates are found on the canonical form, so two spellings of one code make one
            // row, and one row id.
            const QString code = GtinHelper::canonicalCode(value);
            // An empty code is kept for the marker row of a product without codes, so it is not
            // let in here.
            if (code.isEmpty())
                return;
            auto it = types.find(code);
            if (it == types.end()) {
                types.insert(code, type);
                order << code;
            } else if (*it < type) {
                *it = type;
            }
        };
        // Types run from 2 for bar_code over 1 for qr_code to 0 for the rest. Putting the highest
        // first means a code met again lower down keeps its better type.
        put(r.value(1), 2);
        put(r.value(2), 1);
        if (!r.value(3).isNull()) {
            if (const std::optional<QStringList> alternatives = decodeAlternativeBarcodes(QVariant(r.value(3))))
                for (const QString &code : *alternatives)
                    put(code, 0);
        }
        // Identifier values start at position 5; a product without any has exactly five entries
        // and the loop does not run.
        for (qsizetype k = 5; k < r.size(); ++k)
            put(r[k], 0);
        // A product without codes still gets one marker row: id "42|" for product 42, an empty
        // code and type -1. Without it the product would have no entry in
        // product_code_index_products, and _insertMissing would select it again on every page and
        // not come to an end.
        if (order.isEmpty()) {
            out.append({productId + QLatin1Char('|'), productId, QString(QLatin1String("")), -1, updatedAt});
            continue;
        }
        // Goes by the order list because iterating a QHash gives no dependable order.
        for (const QString &code : order)
            out.append({productId + QLatin1Char('|') + code, productId, code, types.value(code), updatedAt});
    }
    return out;
}

// Reads by a range of product ids, which takes two parameters whatever the page size. Identifiers
// of products inside the range but not on the page may come along; the caller looks up by id and
// so ignores them.
QCoro::Task<QHash<QString, QStringList>> ProductCodeIndexService::_identifiersForPage(QString from, QString to)
{
    const QString sql = QStringLiteral("SELECT product_id, value FROM product_identifiers "
                                       "WHERE deleted_at IS NULL AND product_id >= ? AND product_id <= ?");
    const QVariantList params{from, to};
    const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(sql, params);
    QHash<QString, QStringList> byProduct;
    for (const syncdb::Row &row : rows) {
        const QString productId = text(row, "product_id");
        const QString value = text(row, "value");
        if (productId.isEmpty() || value.trimmed().isEmpty())
            continue;
        byProduct[productId] << value;
    }
    co_return byProduct;
}

// Makes a text that is equal for equal sets of codes and types, whatever the order of the rows.
// Type 2 with code "123" and type 0 with code "45" give "0 2 45 2 3 123". A change of type alone
// also changes the text, so the product is then written again.
QString ProductCodeIndexService::_codesText(const QList<CodeIndexRow> &rows)
{
    // "<type> <length> <code>" per row, sorted: the lengths keep any code from reading as two.
    QStringList parts;
    parts.reserve(rows.size());
    for (const CodeIndexRow &r : rows)
        parts << QString::number(r.codeType) + QLatin1Char(' ') + QString::number(r.code.size()) + QLatin1Char(' ') + r.code;
    parts.sort();
    return parts.join(QLatin1Char(' '));
}

// Groups the exploded rows by product: statement values under the product id, and beside them an
// entry with the codes text and update time. Rows A, A, B give the runs 0 to 2 and 2 to 3, hence
// two products.
CodeIndexPage ProductCodeIndexService::_pageOf(const QList<CodeIndexRow> &rows)
{
    CodeIndexPage page;
    page.rows.reserve(rows.size() / 2 + 1);
    const auto valuesOf = [](const QList<CodeIndexRow> &own) {
        QList<QVariantList> values;
        values.reserve(own.size());
        for (const CodeIndexRow &r : own)
            values.append(QVariantList{r.id, r.productId, r.code, r.codeType});
        return values;
    };
    // The rows of a product come one after another (as exploded): each run is one product.
    for (qsizetype from = 0; from < rows.size();) {
        const QString &id = rows[from].productId;
        qsizetype to = from + 1;
        while (to < rows.size() && rows[to].productId == id)
            ++to;
        // operator[] creates the list on first sight. Every run has at least one row, so an empty
        // list means the product was not met before.
        QList<QVariantList> &values = page.rows[id];
        if (values.isEmpty()) {
            const QList<CodeIndexRow> own = rows.mid(from, to - from);
            values = valuesOf(own);
            page.products.append({id, _codesText(own), own.constFirst().updatedAt});
        } else {
            // A product met again further on: all of its rows, wherever they stand.
            QList<CodeIndexRow> own;
            // Collects over the whole input rather than appending this run, so values and codes
            // text describe the same rows. The product keeps its one entry and the update time of
            // its first run.
            for (const CodeIndexRow &r : rows)
                if (r.productId == id)
                    own << r;
            values = valuesOf(own);
            for (CodeIndexPage::Product &p : page.products)
                if (p.id == id)
                    p.codes = _codesText(own);
        }
        from = to;
    }
    return page;
}

QCoro::Task<void> ProductCodeIndexService::_writePage(QStringList replaced, QList<CodeIndexRow> rows)
{
    co_await _writeIndexPage(std::move(replaced), _pageOf(rows));
}

// Replaced lists the product ids whose present entries give way to the page; empty means the page
// is purely new. The parameters are taken by value because a coroutine may outlive the caller's
// arguments, and the work holds its own copies.
QCoro::Task<void> ProductCodeIndexService::_writeIndexPage(QStringList replaced, CodeIndexPage page)
{
    const auto work = [replaced, page](syncdb::WriteScope &w) { _writeOnWriter(w, replaced, page); };
    co_await PowerSyncManager::db().writeBatch(work);
}

// The quick path for products whose time moved but whose codes did not, such as after a price
// change. True means every product of the page was found with the same codes and has its new time.
// On false some may already be retimed: if 499 of 500 match, those 499 are done and the caller
// goes on to sort out all 500.
bool ProductCodeIndexService::_retimeWhereCodesAsIndexed(syncdb::WriteScope &w, const QStringList &replaced, const CodeIndexPage &page)
{
    // A purely new page has no replaced ids and leaves here, as does a page that lost a product.
    if (replaced.size() != page.products.size())
        return false;
    QList<QVariantList> times;
    times.reserve(page.products.size());
    for (qsizetype i = 0; i < replaced.size(); ++i) {
        const CodeIndexPage::Product &p = page.products[i];
        // Compares position by position. _insertRows takes its ids from the page in order and each
        // product explodes to at least one row, so its replacing pages line up.
        if (p.id != replaced[i])
            return false;
        times.append(QVariantList{p.updatedAt, p.id, p.codes});
    }
    // One statement stepped per product: no read of the rows, and each product its own time.
    const QString update = QStringLiteral("UPDATE product_code_index_products SET updated_at = ? WHERE id = ? AND codes = ?");
    // The codes in the WHERE clause do the comparing: a product that is new or has other codes
    // changes no row, and the total falls short of the page size.
    return w.executeMany(update, times) == times.size();
}

// Sorts the page's products into unchanged, retimed, updated, inserted and gone, and touches the
// code rows of the last three only. With nothing replaced, no held entries are read and every
// product counts as new, so such a page must not contain products already indexed.
void ProductCodeIndexService::_writeOnWriter(syncdb::WriteScope &w, const QStringList &replaced, const CodeIndexPage &page)
{
    if (_retimeWhereCodesAsIndexed(w, replaced, page))
        return;
    // The codes text and update time the index holds for each replaced product (those whose codes
    // were as indexed already have their new time).
    QHash<QString, std::pair<QString, QString>> held;
    held.reserve(replaced.size());
    const QString select = QStringLiteral("SELECT id, codes, updated_at FROM product_code_index_products WHERE id IN (");
    // Chunks keep each statement within the parameter limit: 2000 ids are read as 999, 999 and 2.
    for (qsizetype from = 0; from < replaced.size(); from += IndexSql::kMaxParams) {
        const QStringList chunk = replaced.mid(from, IndexSql::kMaxParams);
        const QVariantList params(chunk.cbegin(), chunk.cend());
        const syncdb::RowGrid grid = w.getGrid(select + IndexSql::placeholders(int(chunk.size())) + QLatin1Char(')'), params);
        for (qsizetype r = 0; r < grid.rowCount(); ++r)
            held.insert(grid.at(r, 0).toString(), {grid.at(r, 1).toString(), grid.at(r, 2).toString()});
    }
    // Products whose codes are as indexed, by the update time they take; the others written whole.
    QHash<QString, QStringList> retimed;
    QStringList whole;
    QList<QVariantList> rows, inserted, updated;
    QSet<QString> inPage;
    inPage.reserve(page.products.size());
    for (const CodeIndexPage::Product &p : page.products) {
        inPage.insert(p.id);
        const auto it = held.constFind(p.id);
        if (it != held.cend() && it->first == p.codes) {
            // Grouped by time, so that products stamped alike share one UPDATE; a product whose
            // time also matches needs no write at all.
            if (it->second != p.updatedAt)
                retimed[p.updatedAt] << p.id;
            continue;
        }
        whole << p.id;
        rows << page.rows.value(p.id);
        // The value order follows the placeholders of the statements at the end: id first for the
        // INSERT, id last for the UPDATE.
        if (it == held.cend())
            inserted << QVariantList{p.id, p.codes, p.updatedAt};
        else
            updated << QVariantList{p.codes, p.updatedAt, p.id};
    }
    // Replaced products the page does not have leave the index.
    QList<QVariantList> gone;
    for (const QString &id : replaced) {
        if (!inPage.contains(id)) {
            // Named in whole but without rows, so writeChanges removes all code rows of the
            // product.
            whole << id;
            gone << QVariantList{id};
        }
    }
    for (auto it = retimed.cbegin(); it != retimed.cend(); ++it)
        IndexSql::executeInChunks(w, QStringLiteral("UPDATE product_code_index_products SET updated_at = ? WHERE id IN ("),
                                  {it.key()}, it.value());
    // Comes after the new times are written; returning earlier would lose them on a page where
    // only times changed.
    if (whole.isEmpty())
        return;
    // The order has to match the values built in _pageOf, and writeChanges wants "id" first.
    const QStringList columns{QStringLiteral("id"), QStringLiteral("product_id"), QStringLiteral("code"), QStringLiteral("code_type")};
    // A new page is inserted as it is; the products of a replacing page are compared row by row.
    IndexSql::writeChanges(w, QStringLiteral("product_code_index"), QStringLiteral("product_id"), replaced.isEmpty() ? QStringList() : whole,
                           columns, rows);
    w.executeMany(QStringLiteral("DELETE FROM product_code_index_products WHERE id = ?"), gone);
    w.executeMany(QStringLiteral("UPDATE product_code_index_products SET codes = ?, updated_at = ? WHERE id = ?"), updated);
    w.executeMany(QStringLiteral("INSERT INTO product_code_index_products (id, codes, updated_at) VALUES (?, ?, ?)"), inserted);
}

// With replace false the page is inserted as new, which suits tables just emptied; with true the
// entries of its products are compared and replaced.
QCoro::Task<void> ProductCodeIndexService::_insertRows(syncdb::Rows page, bool replace)
{
    // The smallest and greatest id below are dereferenced, which needs at least one row.
    if (page.isEmpty())
        co_return;
    QStringList ids;
    ids.reserve(page.size());
    for (const syncdb::Row &row : page)
        ids << text(row, "id");
    // Searched for rather than taken from the ends, so the range holds whatever order the page
    // comes in.
    const QString from = *std::min_element(ids.cbegin(), ids.cend());
    const QString to = *std::max_element(ids.cbegin(), ids.cend());
    QHash<QString, QStringList> identifiers = co_await _identifiersForPage(from, to);
    // Taken apart, exploded and turned into statement values on a worker for larger pages (the page
    // freed there too), the UI thread left free.
    const auto explode = [](syncdb::Rows rows, QHash<QString, QStringList> identifiersOf) {
        QList<QStringList> raw;
        raw.reserve(rows.size());
        for (const syncdb::Row &row : rows) {
            // This order is the layout _explodeRows reads by position; the identifiers have to
            // come last, as their number varies.
            QStringList r{text(row, "id"), text(row, "bar_code"), text(row, "qr_code"), text(row, "alternative_barcodes"),
                          text(row, "updated_at")};
            r.append(identifiersOf.value(r[0]));
            raw.append(std::move(r));
        }
        // Drops the source rows before the exploded ones are built, so both need not be in memory
        // together.
        rows = {};
        identifiersOf = {};
        return _pageOf(_explodeRows(raw));
    };
    CodeIndexPage indexPage;
    if (page.size() < kWorkerExplodeFrom) {
        indexPage = explode(std::move(page), std::move(identifiers));
    } else {
        ++_workerExplodes;
        // The page and identifiers are moved into the task, and the lambda is mutable so they can
        // be moved on from there. Awaiting the future suspends this coroutine without blocking its
        // thread.
        QFuture<CodeIndexPage> future =
            QtConcurrent::run([explode, page = std::move(page), identifiers = std::move(identifiers)]() mutable {
                return explode(std::move(page), std::move(identifiers));
            });
        indexPage = co_await future;
    }
    // Cleared ids are how the writer is told that nothing is being replaced.
    if (!replace)
        ids.clear();
    co_await _writeIndexPage(std::move(ids), std::move(indexPage));
}

// Reads count and greatest time in one statement, so both describe the same state. With no live
// identifiers COALESCE turns the null maximum into an empty text.
QCoro::Task<ProductCodeIndexService::IdentifierStats> ProductCodeIndexService::_liveIdentifiers()
{
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n, COALESCE(MAX(") + IndexSql::normalizedTime(QStringLiteral("i.updated_at")) +
                        QStringLiteral("), '') AS m ") + kLiveIdentifiers;
    const std::optional<syncdb::Row> row = co_await PowerSyncManager::db().getOptional(sql);
    IdentifierStats stats;
    if (row) {
        stats.count = RowValues::toInt(row->value(QStringLiteral("n")));
        stats.max = RowValues::toText(row->value(QStringLiteral("m")));
    }
    co_return stats;
}

// Runs the full query for one figure, as does _liveIdentifiersMax; a caller that needs both is
// better served by _liveIdentifiers.
QCoro::Task<qint64> ProductCodeIndexService::_liveIdentifiersCount()
{
    const IdentifierStats stats = co_await _liveIdentifiers();
    co_return stats.count;
}

QCoro::Task<QString> ProductCodeIndexService::_liveIdentifiersMax()
{
    const IdentifierStats stats = co_await _liveIdentifiers();
    co_return stats.max;
}

// A missing key gives a null QString. As a watermark it sorts below every real time, and as a
// count it fails to parse, so step 7 of _refresh does not take it for a fall.
QCoro::Task<QString> ProductCodeIndexService::_meta(QString key)
{
    const QVariantList params{key};
    const std::optional<syncdb::Row> row =
        co_await PowerSyncManager::db().getOptional(QStringLiteral("SELECT value FROM product_code_index_meta WHERE id = ?"), params);
    co_return row ? RowValues::toText(row->value(QStringLiteral("value"))) : QString();
}

QCoro::Task<void> ProductCodeIndexService::_setMeta(QString key, QString value)
{
    // Delete and insert share a transaction, so no reader finds the key missing in between.
    // Capturing by reference holds because this coroutine, which owns key and value, stays
    // suspended until the transaction is over.
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&key, &value](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        const QVariantList del{key};
        co_await tx.execute(QStringLiteral("DELETE FROM product_code_index_meta WHERE id = ?"), del);
        const QVariantList ins{key, value};
        co_await tx.execute(QStringLiteral("INSERT INTO product_code_index_meta (id, value) VALUES (?, ?)"), ins);
    };
    co_await PowerSyncManager::db().writeTransaction(body);
}

// Empties both tables, fills them from all live products and then records the meta values. Returns
// the number of products read, not of code rows.
QCoro::Task<int> ProductCodeIndexService::_fullRebuild()
{
    log(QStringLiteral("🔎 product_code_index: full rebuild starting"));
    QElapsedTimer timer;
    timer.start();
    const auto empty = [](syncdb::WriteScope &w) {
        w.execute(QStringLiteral("DELETE FROM product_code_index"));
        w.execute(QStringLiteral("DELETE FROM product_code_index_products"));
    };
    co_await PowerSyncManager::db().writeBatch(empty);
    const QString sql = IndexSql::liveProductPage(kPageColumns);
    // The tables were emptied just before, so pages are inserted without comparing them with held
    // entries.
    const std::function<QCoro::Task<void>(syncdb::Rows)> insertPage = [](syncdb::Rows page) { return _insertRows(page, false); };
    const std::function<QCoro::Task<int>()> fill = [sql, insertPage]() {
        return IndexSql::forEachPage(sql, QVariantList(), true, kPageSize, insertPage);
    };
    const int written = co_await IndexSql::rebuildWithoutIndexes(QStringLiteral("product_code_index"), fill);
    const IdentifierStats identifiers = co_await _liveIdentifiers();
    co_await _setMeta(kMetaWatermark, identifiers.max);
    co_await _setMeta(kMetaCount, QString::number(identifiers.count));
    // Written last: when a change of version caused the rebuild and it breaks off before this
    // point, the old version is still stored and the next refresh rebuilds again.
    co_await _setMeta(kMetaVersion, kBuilderVersion);
    log(QStringLiteral("🔎 product_code_index: full rebuild done — ") + QString::number(written) + QStringLiteral(" products in ") +
        QString::number(timer.elapsed()) + QStringLiteral("ms"));
    co_return written;
}

// Indexes again the live products that satisfy the condition, whose placeholders the arguments
// fill in order. Paging has to go by id, since writing the index does not make a product stop
// matching the condition.
QCoro::Task<void> ProductCodeIndexService::_upsertWhere(QString condition, QVariantList arguments)
{
    const QString sql = IndexSql::liveProductPage(kPageColumns, condition);
    const std::function<QCoro::Task<void>(syncdb::Rows)> replacePage = [](syncdb::Rows page) { return _insertRows(page, true); };
    co_await IndexSql::forEachPage(sql, arguments, true, kPageSize, replacePage);
}

QCoro::Task<void> ProductCodeIndexService::_insertMissing()
{
    const QString sql = QStringLiteral("SELECT ") + kPageColumns +
                        QStringLiteral(" FROM products p WHERE p.deleted_at IS NULL AND NOT EXISTS "
                                       "(SELECT 1 FROM product_code_index_products c WHERE c.id = p.id) ORDER BY id LIMIT ?");
    // Written as replacing pages: a code row left behind without its product's row is compared away.
    const std::function<QCoro::Task<void>(syncdb::Rows)> insertPage = [](syncdb::Rows page) { return _insertRows(page, true); };
    const QVariantList noArguments;
    // Pages without a keyset: each page written gives its products an index entry, so the same
    // query then passes over them and finally comes back empty.
    co_await IndexSql::forEachPage(sql, noArguments, false, kPageSize, insertPage);
}

// Goes from the cheapest sign of change to the dearest work, and several steps end the run early.
// Each step relies on the earlier ones, so their order matters.
QCoro::Task<void> ProductCodeIndexService::_refresh()
{
    syncdb::Database &db = PowerSyncManager::db();
    // 1. Another layout of the rows: rebuild.
    if (co_await _meta(kMetaVersion) != kBuilderVersion) {
        co_await _fullRebuild();
        co_return;
    }
    // 2. Counts and greatest update times of the catalogue and of the index.
    const QString maxTime = QStringLiteral("COALESCE(MAX(") + IndexSql::normalizedTime(QStringLiteral("updated_at")) +
                            QStringLiteral("), '')");
    // The index's products and their greatest update time, one row each.
    const QString indexSql = QStringLiteral("SELECT COUNT(*) AS n, ") + maxTime + QStringLiteral(" AS m FROM product_code_index_products");
    const syncdb::Row live = co_await db.get(QStringLiteral("SELECT COUNT(*) AS n, ") + maxTime +
                                             QStringLiteral(" AS m FROM products WHERE deleted_at IS NULL"));
    const syncdb::Row index = co_await db.get(indexSql);
    const qint64 liveCount = RowValues::toInt(live.value(QStringLiteral("n")));
    const QString liveMax = RowValues::toText(live.value(QStringLiteral("m")));
    qint64 indexed = RowValues::toInt(index.value(QStringLiteral("n")));
    const QString indexMax = RowValues::toText(index.value(QStringLiteral("m")));
    // 3. An empty index.
    if (indexed == 0) {
        // With no live products either there is nothing to build; the run ends in both cases.
        if (liveCount > 0)
            co_await _fullRebuild();
        co_return;
    }
    // 4. Products changed since the newest indexed state.
    bool written = false;
    // Both sides are normalized texts. Otherwise a "T" would sort after a space, and the same
    // moment in the two forms would look like a change.
    if (liveMax > indexMax) {
        written = true;
        const QVariantList since{indexMax};
        co_await _upsertWhere(IndexSql::normalizedTime(QStringLiteral("updated_at")) + QStringLiteral(" > ?"), since);
    }
    // 5. Identifiers added or edited without a change of their product.
    // One read of the live identifiers' count and newest time serves steps 5 and 7.
    const IdentifierStats liveIdentifiers = co_await _liveIdentifiers();
    const QString watermark = co_await _meta(kMetaWatermark);
    const QString identifiersMax = liveIdentifiers.max;
    if (!identifiersMax.isEmpty() && identifiersMax > watermark) {
        written = true;
        const QVariantList watermarkArgs{watermark};
        // The condition is on the identifiers' times, not the product's, so a product is indexed
        // again even if its own row is untouched.
        co_await _upsertWhere(QStringLiteral("id IN (SELECT product_id FROM product_identifiers WHERE deleted_at IS NULL AND ") +
                                  IndexSql::normalizedTime(QStringLiteral("updated_at")) + QStringLiteral(" > ?)"),
                              watermarkArgs);
        // Moved on only after the products are written; should the step above fail, the next
        // refresh starts from the old watermark and takes them again.
        co_await _setMeta(kMetaWatermark, identifiersMax);
    }
    // 6. New products no update reached, and deleted ones (the count is read again only when a
    // step above wrote).
    if (written) {
        const syncdb::Row recount = co_await db.get(QStringLiteral("SELECT COUNT(*) AS n FROM product_code_index_products"));
        // Needed because the steps above may have added entries. With 100 indexed and 100 live
        // after one product was deleted and another added, the old count would match; the recount
        // of 101 shows the leftover.
        indexed = RowValues::toInt(recount.value(QStringLiteral("n")));
    }
    if (indexed != liveCount) {
        co_await _insertMissing();
        // Both tables lose the deleted products in one batch, so no code row stays behind without
        // its product's entry.
        const auto dropDeleted = [](syncdb::WriteScope &w) {
            w.execute(QStringLiteral(
                "DELETE FROM product_code_index WHERE product_id NOT IN (SELECT id FROM products WHERE deleted_at IS NULL)"));
            w.execute(QStringLiteral(
                "DELETE FROM product_code_index_products WHERE id NOT IN (SELECT id FROM products WHERE deleted_at IS NULL)"));
        };
        co_await db.writeBatch(dropDeleted);
        co_return;
    }
    // 7. Retired identifiers show only as a fall of their count.
    const qint64 identifiers = liveIdentifiers.count;
    const QString stored = co_await _meta(kMetaCount);
    bool storedOk = false;
    const qint64 storedCount = stored.toLongLong(&storedOk);
    // Only a fall counts. From a stored 120, a present 118 leads to a rebuild, while 123 means
    // additions, which step 5 covers by their time.
    if (storedOk && identifiers < storedCount) {
        log(QStringLiteral("🔎 product_code_index: identifier count fell ") + stored + QStringLiteral(" → ") +
            QString::number(identifiers) + QStringLiteral(" — rebuilding to drop retired codes"));
        co_await _fullRebuild();
        // Leaves this run unrecorded, so the next non-forced call refreshes again instead of
        // falling within the skip time.
        _freshness().dontRecordThisRefresh();
        co_return;
    }
    // Stores the count when it rose or was missing or unreadable; an equal one is not written,
    // which spares the meta table a needless write.
    if (stored != QString::number(identifiers))
        co_await _setMeta(kMetaCount, QString::number(identifiers));
}
