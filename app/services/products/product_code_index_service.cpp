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

int ProductCodeIndexService::_workerExplodes = 0;

namespace {

const QString kPageColumns = QStringLiteral("id, bar_code, qr_code, alternative_barcodes, updated_at");
const QString kMetaVersion = QStringLiteral("builder_version");
const QString kMetaWatermark = QStringLiteral("identifiers_watermark");
const QString kMetaCount = QStringLiteral("identifiers_count");

// The live identifiers of live products: the live product ids are read once into a set rather
// than looked up row by row in the wide products table.
const QString kLiveIdentifiers = QStringLiteral(
    "FROM product_identifiers i WHERE i.deleted_at IS NULL "
    "AND i.product_id IN (SELECT id FROM products WHERE deleted_at IS NULL)");

QString text(const syncdb::Row &row, const char *column)
{
    const QVariant v = row.value(QString::fromLatin1(column));
    return RowValues::isNull(v) ? QString() : v.toString();
}

void log(const QString &line) { qInfo().noquote() << line; }

} // namespace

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

void ProductCodeIndexService::attachWarmup() { _freshness().attachWarmup(); }
void ProductCodeIndexService::warmUp() { _freshness().warmUp(); }
QCoro::Task<void> ProductCodeIndexService::ensureFresh(bool force) { return _freshness().ensureFresh(force); }
QCoro::Task<void> ProductCodeIndexService::ensureUsable() { return _freshness().ensureUsable(); }

QList<CodeIndexRow> ProductCodeIndexService::_explodeRows(const QList<QStringList> &raw)
{
    QList<CodeIndexRow> out;
    out.reserve(raw.size() * 3);
    for (const QStringList &r : raw) {
        const QString productId = r.value(0);
        const QString updatedAt = r.value(4).isNull() ? QString(QLatin1String("")) : r.value(4);
        // Canonical code to code type, in insertion order.
        QStringList order;
        QHash<QString, int> types;
        auto put = [&order, &types](const QString &value, int type) {
            if (value.isNull())
                return;
            const QString code = GtinHelper::canonicalCode(value);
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
        put(r.value(1), 2);
        put(r.value(2), 1);
        if (!r.value(3).isNull()) {
            if (const std::optional<QStringList> alternatives = decodeAlternativeBarcodes(QVariant(r.value(3))))
                for (const QString &code : *alternatives)
                    put(code, 0);
        }
        for (qsizetype k = 5; k < r.size(); ++k)
            put(r[k], 0);
        if (order.isEmpty()) {
            out.append({productId + QLatin1Char('|'), productId, QString(QLatin1String("")), -1, updatedAt});
            continue;
        }
        for (const QString &code : order)
            out.append({productId + QLatin1Char('|') + code, productId, code, types.value(code), updatedAt});
    }
    return out;
}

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

QList<QVariantList> ProductCodeIndexService::_rowValues(const QList<CodeIndexRow> &rows)
{
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const CodeIndexRow &r : rows)
        values.append(QVariantList{r.id, r.productId, r.code, r.codeType, r.updatedAt});
    return values;
}

QCoro::Task<void> ProductCodeIndexService::_writePage(QStringList deleteIds, QList<CodeIndexRow> rows)
{
    co_await _writeValues(std::move(deleteIds), _rowValues(rows));
}

bool ProductCodeIndexService::_retimeInPlace(syncdb::WriteScope &w, const QStringList &products, const QList<QVariantList> &values)
{
    // The rows by the update time and code type they take: an id is made of its product and code,
    // so a row there under the id with that code type differs at most in its update time.
    struct Group {
        QVariantList params;
        QStringList ids;
    };
    QHash<QString, Group> groups;
    for (const QVariantList &row : values) {
        const QVariant &type = row.value(3), &at = row.value(4);
        if (at.isNull() || type.isNull())
            return false;
        Group &g = groups[at.toString() + QChar(0x1F) + type.toString()];
        if (g.ids.isEmpty())
            g.params = {at, at, type};
        g.ids << row.value(0).toString();
    }
    // Each row there takes its new time, one statement for many rows as a hand-written update; a row
    // missing, of another code type or already of that time is not counted.
    const QString update = QStringLiteral("UPDATE product_code_index SET updated_at = ? WHERE updated_at IS NOT ? AND code_type = ? AND id IN (");
    qsizetype retimed = 0;
    for (const Group &g : groups)
        retimed += IndexSql::executeInChunks(w, update, g.params, g.ids);
    if (retimed != values.size())
        return false;
    // No other row of the page's products (counted on the index of product ids alone).
    qint64 present = 0;
    for (qsizetype from = 0; from < products.size(); from += IndexSql::kMaxParams) {
        const QStringList chunk = products.mid(from, IndexSql::kMaxParams);
        const QVariantList params(chunk.cbegin(), chunk.cend());
        const syncdb::Row n = w.get(QStringLiteral("SELECT COUNT(*) AS n FROM product_code_index WHERE product_id IN (") +
                                        IndexSql::placeholders(int(chunk.size())) + QLatin1Char(')'),
                                    params);
        present += RowValues::toInt(n.value(QStringLiteral("n")));
    }
    return present == values.size();
}

QCoro::Task<void> ProductCodeIndexService::_writeValues(QStringList deleteIds, QList<QVariantList> values)
{
    QStringList columns{QStringLiteral("id"), QStringLiteral("product_id"), QStringLiteral("code"), QStringLiteral("code_type"), QStringLiteral("updated_at")};
    // A page of products already indexed whose update time moved (an edit of anything but their
    // codes) is written as a change of that time alone; any other page is compared row by row.
    std::function<bool(syncdb::WriteScope &)> quick;
    if (!deleteIds.isEmpty())
        quick = [deleteIds, values](syncdb::WriteScope &w) { return _retimeInPlace(w, deleteIds, values); };
    co_await IndexSql::writePage(QStringLiteral("product_code_index"), QStringLiteral("product_id"), std::move(deleteIds), std::move(columns),
                                 std::move(values), std::move(quick));
}

QCoro::Task<void> ProductCodeIndexService::_insertRows(syncdb::Rows page, bool replace)
{
    if (page.isEmpty())
        co_return;
    QStringList ids;
    ids.reserve(page.size());
    for (const syncdb::Row &row : page)
        ids << text(row, "id");
    const QString from = *std::min_element(ids.cbegin(), ids.cend());
    const QString to = *std::max_element(ids.cbegin(), ids.cend());
    QHash<QString, QStringList> identifiers = co_await _identifiersForPage(from, to);
    // Taken apart, exploded and turned into statement values on a worker for larger pages (the page
    // freed there too), the UI thread left free.
    const auto explode = [](syncdb::Rows rows, QHash<QString, QStringList> identifiersOf) {
        QList<QStringList> raw;
        raw.reserve(rows.size());
        for (const syncdb::Row &row : rows) {
            QStringList r{text(row, "id"), text(row, "bar_code"), text(row, "qr_code"), text(row, "alternative_barcodes"),
                          text(row, "updated_at")};
            r.append(identifiersOf.value(r[0]));
            raw.append(std::move(r));
        }
        rows = {};
        identifiersOf = {};
        return _rowValues(_explodeRows(raw));
    };
    QList<QVariantList> values;
    if (page.size() < kWorkerExplodeFrom) {
        values = explode(std::move(page), std::move(identifiers));
    } else {
        ++_workerExplodes;
        QFuture<QList<QVariantList>> future =
            QtConcurrent::run([explode, page = std::move(page), identifiers = std::move(identifiers)]() mutable {
                return explode(std::move(page), std::move(identifiers));
            });
        values = co_await future;
    }
    if (!replace)
        ids.clear();
    co_await _writeValues(std::move(ids), std::move(values));
}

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

QCoro::Task<QString> ProductCodeIndexService::_meta(QString key)
{
    const QVariantList params{key};
    const std::optional<syncdb::Row> row =
        co_await PowerSyncManager::db().getOptional(QStringLiteral("SELECT value FROM product_code_index_meta WHERE id = ?"), params);
    co_return row ? RowValues::toText(row->value(QStringLiteral("value"))) : QString();
}

QCoro::Task<void> ProductCodeIndexService::_setMeta(QString key, QString value)
{
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body = [&key, &value](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        const QVariantList del{key};
        co_await tx.execute(QStringLiteral("DELETE FROM product_code_index_meta WHERE id = ?"), del);
        const QVariantList ins{key, value};
        co_await tx.execute(QStringLiteral("INSERT INTO product_code_index_meta (id, value) VALUES (?, ?)"), ins);
    };
    co_await PowerSyncManager::db().writeTransaction(body);
}

QCoro::Task<int> ProductCodeIndexService::_fullRebuild()
{
    log(QStringLiteral("🔎 product_code_index: full rebuild starting"));
    QElapsedTimer timer;
    timer.start();
    co_await PowerSyncManager::db().execute(QStringLiteral("DELETE FROM product_code_index"));
    const QString sql = IndexSql::liveProductPage(kPageColumns);
    const std::function<QCoro::Task<void>(syncdb::Rows)> insertPage = [](syncdb::Rows page) { return _insertRows(page, false); };
    const std::function<QCoro::Task<int>()> fill = [sql, insertPage]() {
        return IndexSql::forEachPage(sql, QVariantList(), true, kPageSize, insertPage);
    };
    const int written = co_await IndexSql::rebuildWithoutIndexes(QStringLiteral("product_code_index"), fill);
    const IdentifierStats identifiers = co_await _liveIdentifiers();
    co_await _setMeta(kMetaWatermark, identifiers.max);
    co_await _setMeta(kMetaCount, QString::number(identifiers.count));
    co_await _setMeta(kMetaVersion, kBuilderVersion);
    log(QStringLiteral("🔎 product_code_index: full rebuild done — ") + QString::number(written) + QStringLiteral(" products in ") +
        QString::number(timer.elapsed()) + QStringLiteral("ms"));
    co_return written;
}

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
                                       "(SELECT 1 FROM product_code_index c WHERE c.product_id = p.id) ORDER BY id LIMIT ?");
    const std::function<QCoro::Task<void>(syncdb::Rows)> insertPage = [](syncdb::Rows page) { return _insertRows(page, false); };
    const QVariantList noArguments;
    co_await IndexSql::forEachPage(sql, noArguments, false, kPageSize, insertPage);
}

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
    // The index's products and their greatest update time in one pass over the covering index of
    // product_id and updated_at (all rows of a product carry its one update time).
    const QString indexSql = QStringLiteral("SELECT COUNT(*) AS n, COALESCE(MAX(") + IndexSql::normalizedTime(QStringLiteral("u")) +
                             QStringLiteral("), '') AS m FROM (SELECT product_id, MAX(updated_at) AS u FROM product_code_index "
                                            "GROUP BY product_id)");
    const syncdb::Row live = co_await db.get(QStringLiteral("SELECT COUNT(*) AS n, ") + maxTime +
                                             QStringLiteral(" AS m FROM products WHERE deleted_at IS NULL"));
    const syncdb::Row index = co_await db.get(indexSql);
    const qint64 liveCount = RowValues::toInt(live.value(QStringLiteral("n")));
    const QString liveMax = RowValues::toText(live.value(QStringLiteral("m")));
    qint64 indexed = RowValues::toInt(index.value(QStringLiteral("n")));
    const QString indexMax = RowValues::toText(index.value(QStringLiteral("m")));
    // 3. An empty index.
    if (indexed == 0) {
        if (liveCount > 0)
            co_await _fullRebuild();
        co_return;
    }
    // 4. Products changed since the newest indexed state.
    bool written = false;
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
        co_await _upsertWhere(QStringLiteral("id IN (SELECT product_id FROM product_identifiers WHERE deleted_at IS NULL AND ") +
                                  IndexSql::normalizedTime(QStringLiteral("updated_at")) + QStringLiteral(" > ?)"),
                              watermarkArgs);
        co_await _setMeta(kMetaWatermark, identifiersMax);
    }
    // 6. New products no update reached, and deleted ones (the count is read again only when a
    // step above wrote).
    if (written) {
        const syncdb::Row recount = co_await db.get(QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT DISTINCT product_id FROM product_code_index)"));
        indexed = RowValues::toInt(recount.value(QStringLiteral("n")));
    }
    if (indexed != liveCount) {
        co_await _insertMissing();
        co_await db.execute(QStringLiteral(
            "DELETE FROM product_code_index WHERE product_id NOT IN (SELECT id FROM products WHERE deleted_at IS NULL)"));
        co_return;
    }
    // 7. Retired identifiers show only as a fall of their count.
    const qint64 identifiers = liveIdentifiers.count;
    const QString stored = co_await _meta(kMetaCount);
    bool storedOk = false;
    const qint64 storedCount = stored.toLongLong(&storedOk);
    if (storedOk && identifiers < storedCount) {
        log(QStringLiteral("🔎 product_code_index: identifier count fell ") + stored + QStringLiteral(" → ") +
            QString::number(identifiers) + QStringLiteral(" — rebuilding to drop retired codes"));
        co_await _fullRebuild();
        _freshness().dontRecordThisRefresh();
        co_return;
    }
    if (stored != QString::number(identifiers))
        co_await _setMeta(kMetaCount, QString::number(identifiers));
}
