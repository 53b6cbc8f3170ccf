#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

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
class OrganizationProductsMirror {
public:
    OrganizationProductsMirror() = delete;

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
    static void resetForTests();
};
