#pragma once

#include "services/products/product_search_mirror.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// An in-memory copy of one pharmacy's live rows of organization_products whose product is live, in
// the order the purchase search ranks them among themselves (the catalogue's live flag, then the
// name, then the product and row ids), each with the folded search-index text of its product. It
// lets the names that begin with a short term be found among the pharmacy's products without a
// look-up per row and a sort in SQLite. Kept in step like ProductSearchMirror: a committed change
// of products or product_search_index makes the copy stale, and the next use reads it again. After
// changes of organization_products alone (a purchase saves costs and prices), the next use reads
// only the pharmacy's live row ids: the copy is kept when they are the rows it holds, and otherwise
// ordered again in memory from the products' sort data it keeps (name, live flag, index text),
// reading only the products it does not know yet. Another pharmacy, another database or a
// reopening reads it afresh. Static state, on the UI thread.
//
// For the point of sale's typed search it also keeps the names of the catalogue's live products and
// the pharmacy's live rows with the stock of each in the main storage. A committed change of
// products reads the names again; a local write of movements or of the pharmacy's rows re-reads only
// the rows it touched (the stock of each summed again), and a download, a delete or a write too wide
// to follow reads the rows whole again. One read at a time: a use that comes meanwhile waits for it.
class OrganizationProductsMirror {
public:
    OrganizationProductsMirror() = delete;

    // The point of sale's typed search and the catalogue picker's search match and rank from the
    // copies (off: the database does it all, as it also does when a copy cannot serve them).
    static inline bool servesSearches = true;

    // A row of the point of sale's ranking: the product and the pharmacy's row of it (empty when it
    // carries none).
    struct PosRow {
        QString productId;
        QString rowId;
        double quantity = 0;            // the product's stock in the main storage
        QVariant latestMovementExpiry;  // of the product's live movements with one; null when none
        bool operator==(const PosRow &) const = default;
    };

    // The first `limit` rows that
    //   SELECT p.id, op.id FROM products p LEFT JOIN organization_products op ON op.product_id = p.id
    //     AND op.organization_id = organizationId AND op.deleted_at IS NULL
    //   WHERE p.id IN (productIds) AND p.deleted_at IS NULL
    //   ORDER BY <stock tier of the product>, p.name, p.id, op.id
    // gives, with the stock and the latest movement expiry of each, the stock tier being 0 on hand, 1 below zero, 2 none, of the signed stock of all the
    // pharmacy's live rows of the product in the main storage (movements without a storage count as
    // the main storage's). None when the copy cannot be read or cannot order a product (a name or an
    // id that is no text).
    static QCoro::Task<std::optional<QList<PosRow>>> rankedForPos(QString organizationId, QString mainStorageId,
                                                                  QStringList productIds, int limit);
    // The same over the products matched in the search copies and the ids given.
    static QCoro::Task<std::optional<QList<PosRow>>> rankedForPos(QString organizationId, QString mainStorageId,
                                                                  ProductSearchMirror::Matches matches,
                                                                  QStringList productIds, int limit);
    // Whether rankedForPos answers without reading a part of the copy whole (its reads of the rows
    // touched since are short); when not, such a read starts in the background, for the uses after
    // it. On the UI thread; throws when the database is not open.
    static bool readyForPos(QString organizationId, QString mainStorageId);
    // The first `limit` of the products found that are live, by name (none first) and id; none when
    // the names cannot be read or ordered.
    static QCoro::Task<std::optional<QStringList>> firstByName(ProductSearchMirror::Matches matches, int limit);

    // The ids of the pharmacy's rows that
    //   SELECT op.id FROM organization_products op CROSS JOIN products p ON p.id = op.product_id
    //   WHERE op.organization_id = organizationId AND op.deleted_at IS NULL AND +p.deleted_at IS NULL
    //     AND op.product_id IN (<ids whose folded index text begins with foldedTerm>)
    //     AND p.id is none of excludedProductIds
    //   ORDER BY <live> DESC, p.name ASC, p.id ASC, op.id ASC
    // gives, in that order; none when the copy cannot be read (the database went away, or a row
    // the copy cannot hold). The term is not empty.
    static QCoro::Task<std::optional<QStringList>> rowsBeginningWith(QString organizationId, QString foldedTerm,
                                                                     QStringList excludedProductIds);

    // The whole reads of the pharmacy's rows, and the orderings made here after changes of rows alone.
    static int _loadCount();
    static int _orderCount();
    // The point of sale's whole reads (names, rows) and reads of the touched rows alone.
    static int _posLoadCount();
    static int _posRowReadCount();
    static void resetForTests();
};
