#pragma once

#include "services/products/index_freshness.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <syncdb/connection.h>

#include <optional>

// The local table of folded search text, one row per live product (name and codes folded the way a
// typed term is folded), kept fresh from `products` by counts and greatest update times. Every
// product search of the system uses likePattern against it. Static state, one set per process.
class ProductSearchIndexService {
public:
    ProductSearchIndexService() = delete;

    // The LIKE pattern (ESCAPE '\') of a typed term, or none when the term folds to nothing.
    static std::optional<QString> likePattern(const QString &term);
    static void attachWarmup();
    static void warmUp();
    static QCoro::Task<void> ensureFresh(bool force = false);
    static QCoro::Task<void> ensureUsable();

    // Products per page read by keyset, and the page size from which folding runs on a worker.
    static constexpr int kPageSize = 5000;
    static constexpr int kWorkerFoldFrom = 200;

    static IndexFreshness &_freshness();
    static QCoro::Task<void> _refresh();
    static QCoro::Task<int> _fullRebuild();
    static QCoro::Task<void> _upsertWhere(QString since);
    static QCoro::Task<void> _insertMissing();
    static QCoro::Task<void> _insertRows(syncdb::Rows page, bool replace);
    // Raw rows: id, name, bar_code, qr_code, alternative_barcodes, updated_at. Result rows: id,
    // folded text, updated_at. Pure, so that it can run on a worker.
    static QList<QStringList> _foldRawRows(const QList<QStringList> &raw);
    static QString _foldedText(const QStringList &raw);
    // The one writer of index rows: deletes the rows of the given ids, then inserts the rows, in one
    // write transaction.
    static QCoro::Task<void> _writePage(QStringList deleteIds, QList<QStringList> rows);
};
