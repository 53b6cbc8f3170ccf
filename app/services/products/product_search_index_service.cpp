/*
 * Keeps product_search_index in step with the live products and turns typed terms into patterns
 * for it. IndexFreshness is handed _refresh, which compares counts and greatest update times and
 * then chooses a full rebuild, a rewrite of the later products, or the adding and dropping of
 * single rows. Each of the three filling paths reads product pages through IndexSql::forEachPage
 * and passes them to _insertRows, which folds them and hands them to _writePage; that writes the
 * table first and tells ProductSearchMirror afterwards. Stored text and typed terms both go
 * through ArabicSearch::normalizeTerm, without which they would not match.
 */
#include "services/products/product_search_index_service.h"

#include "services/products/product_search_mirror.h"

#include "services/sync/power_sync_manager.h"
#include "core/utils/arabic_search.h"
#include "core/utils/row_values.h"

#include <QCoroFuture>
#include <QDebug>
#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <syncdb/database.h>

namespace {

// rawRow picks its values from the page by name, so a column it lists has to be selected here too.
const QString kPageColumns = QStringLiteral("id, name, bar_code, qr_code, alternative_barcodes, updated_at");

QString normalizedTime(const QString &expression) { return IndexSql::normalizedTime(expression); }

QStringList rawRow(const syncdb::Row &row)
{
    // This order fixes the positions used further on: 0 is the id, 1 to 4 are the texts to fold, 5
    // is the update time.
    static const QStringList columns{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("bar_code"), QStringLiteral("qr_code"),
                                     QStringLiteral("alternative_barcodes"), QStringLiteral("updated_at")};
    QStringList raw;
    raw.reserve(columns.size());
    for (const QString &c : columns) {
        const QVariant v = row.value(c);
        // A database NULL stays a null QString, distinct from an empty one; _writePage relies on
        // this to store a missing update time as NULL again.
        raw << (RowValues::isNull(v) ? QString() : v.toString());
    }
    return raw;
}

// The index rows of a page of product rows (id, folded text, updated_at); the page is let go here, so
// that a page handed to a worker is also freed there.
QList<QStringList> foldPage(syncdb::Rows page)
{
    QList<QStringList> raw;
    raw.reserve(page.size());
    for (const syncdb::Row &row : page)
        raw.append(rawRow(row));
    page = {};
    return ProductSearchIndexService::_foldRawRows(raw);
}

} // namespace

IndexFreshness &ProductSearchIndexService::_freshness()
{
    // Built on the first call and shared from then on. The callbacks capture nothing, so a
    // coroutine started from one of them depends on no closure while it is suspended.
    static IndexFreshness freshness(QStringLiteral("ProductSearchIndexService"),
                                    {[] { return _refresh(); }, []() -> QCoro::Task<bool> {
                                         const QString sql = QStringLiteral("SELECT 1 AS x FROM product_search_index LIMIT 1");
                                         const std::optional<syncdb::Row> row = co_await PowerSyncManager::db().getOptional(sql);
                                         co_return row.has_value();
                                     },
                                     []() -> QCoro::Task<IndexFreshness::WriteCounts> {
                                         // Only products is counted, because the folded text is
                                         // drawn from that table alone.
                                         const QStringList sources{QStringLiteral("products")};
                                         IndexFreshness::WriteCounts counts;
                                         counts.sources = co_await IndexSql::writeCountsOf(sources);
                                         co_return counts;
                                     }});
    return freshness;
}

std::optional<QString> ProductSearchIndexService::likePattern(const QString &term)
{
    QString folded = ArabicSearch::normalizeTerm(term);
    // Without this an empty term would become "%%", which matches every row that has text.
    if (folded.isEmpty())
        return std::nullopt;
    // The backslash goes first; done later, it would double the ones just put before % and _. A
    // folded term 5%_a ends up as %5\%\_a%.
    folded.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    folded.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    folded.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + folded + QLatin1Char('%');
}

void ProductSearchIndexService::attachWarmup() { _freshness().attachWarmup(); }
void ProductSearchIndexService::warmUp() { _freshness().warmUp(); }
QCoro::Task<void> ProductSearchIndexService::ensureFresh(bool force) { return _freshness().ensureFresh(force); }
QCoro::Task<void> ProductSearchIndexService::ensureUsable() { return _freshness().ensureUsable(); }

QString ProductSearchIndexService::_foldedText(const QStringList &raw)
{
    QStringList parts;
    // The id and the update time stay out of the text. Fields that fold to nothing are left out,
    // so that the join puts no doubled spaces between the others.
    for (int i = 1; i <= 4 && i < raw.size(); ++i) {
        const QString folded = ArabicSearch::normalizeTerm(raw[i]);
        if (!folded.isEmpty())
            parts << folded;
    }
    return parts.join(QLatin1Char(' '));
}

QList<QStringList> ProductSearchIndexService::_foldRawRows(const QList<QStringList> &raw)
{
    QList<QStringList> out;
    out.reserve(raw.size());
    // value() yields a null text where a raw row is too short, so each result row has the three
    // elements that _writePage reads by index.
    for (const QStringList &r : raw)
        out.append(QStringList{r.value(0), _foldedText(r), r.value(5)});
    return out;
}

QCoro::Task<void> ProductSearchIndexService::_writePage(QStringList deleteIds, QList<QStringList> rows)
{
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const QStringList &r : rows)
        values.append(QVariantList{r[0], r[1], r[2].isNull() ? QVariant() : QVariant(r[2])});
    QStringList columns{QStringLiteral("id"), QStringLiteral("folded"), QStringLiteral("updated_at")};
    // deleteIds is moved into the write below, and the mirror still needs the ids after it.
    const QStringList deleted = deleteIds;
    co_await IndexSql::writePage(QStringLiteral("product_search_index"), QStringLiteral("id"), std::move(deleteIds), std::move(columns),
                                 std::move(values));
    // This has to follow the write: the mirror patches its copy only when exactly one change has
    // been counted since that copy was read, and otherwise leaves it to be read again. If the
    // write throws, this line is not reached and the mirror keeps its state.
    ProductSearchMirror::indexPageWritten(deleted, rows);
}

QCoro::Task<void> ProductSearchIndexService::_insertRows(syncdb::Rows page, bool replace)
{
    // The rows taken apart and folded on a worker for larger pages, the UI thread left free.
    QList<QStringList> folded;
    // A page of 199 products is folded right here, one of 200 on a worker.
    if (page.size() < kWorkerFoldFrom) {
        folded = foldPage(std::move(page));
    } else {
        QFuture<QList<QStringList>> future = QtConcurrent::run([page = std::move(page)]() mutable { return foldPage(std::move(page)); });
        folded = co_await future;
    }
    QStringList ids;
    // With replace, the rows' own ids are deleted in the same transaction that inserts them, so a
    // product keeps a single row. Without it nothing is deleted, so the caller must know that the
    // page's products have no rows yet.
    if (replace) {
        ids.reserve(folded.size());
        for (const QStringList &r : folded)
            ids << r[0];
    }
    co_await _writePage(ids, folded);
}

QCoro::Task<int> ProductSearchIndexService::_fullRebuild()
{
    qInfo().noquote() << QStringLiteral("🔎 product_search_index: full rebuild starting");
    QElapsedTimer timer;
    timer.start();
    const QString clear = QStringLiteral("DELETE FROM product_search_index");
    // The table must be emptied before the pages come, since they are inserted without deleting
    // anything.
    co_await PowerSyncManager::db().execute(clear);
    const QString sql = IndexSql::liveProductPage(kPageColumns);
    const std::function<QCoro::Task<void>(syncdb::Rows)> insertPage = [](syncdb::Rows page) { return _insertRows(page, false); };
    // Passed as a function, so that the filling starts when rebuildWithoutIndexes calls it and not
    // before.
    const std::function<QCoro::Task<int>()> fill = [sql, insertPage]() {
        return IndexSql::forEachPage(sql, QVariantList(), true, kPageSize, insertPage);
    };
    const int written = co_await IndexSql::rebuildWithoutIndexes(QStringLiteral("product_search_index"), fill);
    qInfo().noquote() << QStringLiteral("🔎 product_search_index: full rebuild done — ") + QString::number(written) +
                             QStringLiteral(" rows in ") + QString::number(timer.elapsed()) + QStringLiteral("ms");
    co_return written;
}

QCoro::Task<void> ProductSearchIndexService::_upsertWhere(QString since)
{
    // The comparison is strict, and since must already be in normalized form, as the greatest time
    // read by _refresh is.
    const QString sql = IndexSql::liveProductPage(kPageColumns, normalizedTime(QStringLiteral("updated_at")) + QStringLiteral(" > ?"));
    const QVariantList leading{since};
    // Products that are new to the index come through here as well; for them the delete simply
    // finds no row.
    const std::function<QCoro::Task<void>(syncdb::Rows)> replacePage = [](syncdb::Rows page) { return _insertRows(page, true); };
    co_await IndexSql::forEachPage(sql, leading, true, kPageSize, replacePage);
}

QCoro::Task<void> ProductSearchIndexService::_insertMissing()
{
    // The query carries no position: products inserted from one page fail NOT EXISTS and so drop
    // out of the next. Each page must therefore be written before the next is read. With 12,000
    // missing products the pages hold 5,000, 5,000 and 2,000.
    const QString sql = QStringLiteral("SELECT ") + kPageColumns +
                        QStringLiteral(" FROM products p WHERE p.deleted_at IS NULL AND NOT EXISTS "
                                       "(SELECT 1 FROM product_search_index s WHERE s.id = p.id) LIMIT ?");
    const std::function<QCoro::Task<void>(syncdb::Rows)> insertPage = [](syncdb::Rows page) { return _insertRows(page, false); };
    const QVariantList noArguments;
    co_await IndexSql::forEachPage(sql, noArguments, false, kPageSize, insertPage);
}

QCoro::Task<void> ProductSearchIndexService::_refresh()
{
    syncdb::Database &db = PowerSyncManager::db();
    // The times are compared as texts, so both tables go through the same normalization. An empty
    // table gives '', which sorts before any time.
    const QString maxTime = QStringLiteral("COALESCE(MAX(") + normalizedTime(QStringLiteral("updated_at")) + QStringLiteral("), '')");
    const QString liveSql = QStringLiteral("SELECT COUNT(*) AS n, ") + maxTime +
                            QStringLiteral(" AS m FROM products WHERE deleted_at IS NULL");
    const QString indexSql = QStringLiteral("SELECT COUNT(*) AS n, ") + maxTime + QStringLiteral(" AS m FROM product_search_index");
    const QString countSql = QStringLiteral("SELECT COUNT(*) AS n FROM product_search_index");
    const QString dropSql = QStringLiteral(
        "DELETE FROM product_search_index WHERE id NOT IN (SELECT id FROM products WHERE deleted_at IS NULL)");
    const syncdb::Row live = co_await db.get(liveSql);
    const syncdb::Row index = co_await db.get(indexSql);
    const qint64 liveCount = RowValues::toInt(live.value(QStringLiteral("n")));
    const QString liveMax = RowValues::toText(live.value(QStringLiteral("m")));
    qint64 indexCount = RowValues::toInt(index.value(QStringLiteral("n")));
    const QString indexMax = RowValues::toText(index.value(QStringLiteral("m")));
    // An empty index is filled whole, or left alone when there are no live products either.
    if (indexCount == 0) {
        if (liveCount > 0)
            co_await _fullRebuild();
        co_return;
    }
    if (liveMax > indexMax) {
        co_await _upsertWhere(indexMax);
        // The rewrite may have added new products, so the old count no longer serves. With 101
        // live products and 100 indexed, one new product with a later time brings the index to
        // 101, and the step below is skipped.
        const syncdb::Row recount = co_await db.get(countSql);
        indexCount = RowValues::toInt(recount.value(QStringLiteral("n")));
    }
    // Catches what the times do not show: products that are no longer live, and missing ones whose
    // update time is not later than the index's greatest. Both statements run, as one difference
    // can hide both cases: with 9 live and 10 indexed, one missing product is added (11) and two
    // dead rows are dropped (9).
    if (indexCount != liveCount) {
        co_await _insertMissing();
        co_await db.execute(dropSql);
    }
}
