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

// A page of the index as it is written: each product with its codes in one text and its update time
// (a row of product_code_index_products), and the rows of its codes (id, product_id, code, code_type
// of product_code_index).
struct CodeIndexPage {
    struct Product {
        QString id;
        QString codes;
        QString updatedAt;
    };
    QList<Product> products;
    QHash<QString, QList<QVariantList>> rows; // by product id
};

// The local index of every code of every live product in canonical form, kept fresh from
// `products` and `product_identifiers` by counts, greatest update times and its own bookkeeping in
// product_code_index_meta. Beside the rows of the codes, product_code_index_products holds one row
// per indexed product: its codes in one text and its update time, so that a product whose codes are
// as indexed is written as a change of its time alone. Every scan of the system looks codes up in
// it. Static state, one set per process.
class ProductCodeIndexService {
public:
    ProductCodeIndexService() = delete;

    static constexpr int kPageSize = 5000;
    static constexpr int kWorkerExplodeFrom = 200;
    static inline const QString kBuilderVersion = QStringLiteral("3");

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
    // The one writer of the index: in one write transaction, the products replaced (none: the page's
    // products are new to the index) take the page's state. A replaced product whose codes are as
    // indexed only takes its new update time; one whose codes differ, or that the index does not
    // hold, is written whole (its code rows compared, only what differs written); a replaced product
    // the page does not have leaves the index.
    static QCoro::Task<void> _writePage(QStringList replaced, QList<CodeIndexRow> rows);
    static QCoro::Task<void> _writeIndexPage(QStringList replaced, CodeIndexPage page);
    static void _writeOnWriter(syncdb::WriteScope &w, const QStringList &replaced, const CodeIndexPage &page);
    // The usual page, products replaced in the page's order: every product whose codes are as
    // indexed takes its new update time; true when all of them did, so that nothing else is left to
    // write.
    static bool _retimeWhereCodesAsIndexed(syncdb::WriteScope &w, const QStringList &replaced, const CodeIndexPage &page);
    // The exploded rows grouped by product, in their order, with each product's codes text.
    static CodeIndexPage _pageOf(const QList<CodeIndexRow> &rows);
    // The codes and code types of one product's rows in one text, the same for the same rows in any
    // order and different for any other rows.
    static QString _codesText(const QList<CodeIndexRow> &rows);

    // Pages exploded on a worker since start (for tests).
    static int _workerExplodes;
};
