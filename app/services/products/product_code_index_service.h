#pragma once

#include "services/products/index_freshness.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <syncdb/connection.h>

// One row of product_code_index: a product and one of its codes in canonical form, with the place
// where the product carries it (2 main barcode, 1 QR code, 0 alternative barcode or identifier, -1
// the placeholder of a product without codes).
struct CodeIndexRow {
    QString id; // "<product id>|<code>"
    QString productId;
    QString code;
    int codeType = 0;
    QString updatedAt;
    bool operator==(const CodeIndexRow &) const = default;
};

// The local index of every code of every live product in canonical form, kept fresh from
// `products` and `product_identifiers` by counts, greatest update times and its own bookkeeping in
// product_code_index_meta. Every scan of the system looks codes up in it. Static state, one set per
// process.
class ProductCodeIndexService {
public:
    ProductCodeIndexService() = delete;

    static constexpr int kPageSize = 5000;
    static constexpr int kWorkerExplodeFrom = 200;
    static inline const QString kBuilderVersion = QStringLiteral("2");

    static void attachWarmup();
    static void warmUp();
    static QCoro::Task<void> ensureFresh(bool force = false);
    static QCoro::Task<void> ensureUsable();

    static IndexFreshness &_freshness();
    static QCoro::Task<void> _refresh();
    static QCoro::Task<int> _fullRebuild();
    // Keyset pages over the live products that also satisfy the condition (its arguments first).
    static QCoro::Task<void> _upsertWhere(QString condition, QVariantList arguments);
    static QCoro::Task<void> _insertMissing();
    // A page of product rows (id, bar_code, qr_code, alternative_barcodes, updated_at).
    static QCoro::Task<void> _insertRows(syncdb::Rows page, bool replace);
    // The values of the live identifiers of the products whose id lies between from and to.
    static QCoro::Task<QHash<QString, QStringList>> _identifiersForPage(QString from, QString to);
    // Raw rows: product id, bar_code, qr_code, alternative_barcodes, updated_at, then the product's
    // identifier values. Pure, so that it can run on a worker.
    static QList<CodeIndexRow> _explodeRows(const QList<QStringList> &raw);
    struct IdentifierStats {
        qint64 count = 0;
        QString max; // with "T" read as a space; empty when none
    };
    static QCoro::Task<IdentifierStats> _liveIdentifiers();
    static QCoro::Task<qint64> _liveIdentifiersCount();
    static QCoro::Task<QString> _liveIdentifiersMax();
    // A missing key reads as empty.
    static QCoro::Task<QString> _meta(QString key);
    static QCoro::Task<void> _setMeta(QString key, QString value);
    // The one writer of index rows: deletes every row of the given products, then inserts the rows,
    // in one write transaction.
    static QCoro::Task<void> _writePage(QStringList deleteIds, QList<CodeIndexRow> rows);
    static QCoro::Task<void> _writeValues(QStringList deleteIds, QList<QVariantList> values);
    // On the writer: when every row of the page is there but for its update time (one for all rows
    // of a product), and the page's products have no other row, sets the new times and gives true;
    // else writes nothing and gives false.
    static bool _retimeInPlace(syncdb::WriteScope &w, const QStringList &products, const QList<QVariantList> &values);
    // id, product_id, code, code_type, updated_at of each row.
    static QList<QVariantList> _rowValues(const QList<CodeIndexRow> &rows);

    // Pages exploded on a worker since start (for tests).
    static int _workerExplodes;
};
