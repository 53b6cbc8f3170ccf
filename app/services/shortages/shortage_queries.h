#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// The statements of the shortage list.
class ShortageQueries {
public:
    ShortageQueries() = delete;

    // The pharmacy's product rows among n ids: `id` and `product_id` of organization_products where
    // organization_id is the first parameter and id one of the n placeholders. No deleted_at test, so
    // a retired row still names its product.
    static QString productIdsForOrgProducts(int n);

    // The live list of one pharmacy (one parameter), newest first, with the current stock, the
    // largest reorder limit and the number of purchase orders that hold the product.
    static const QString watchShortages;

    // The largest number of ids one IN list may bind beside `reserved` other parameters (SQLite
    // 3.15 binds at most 999).
    static int chunkSize(int reserved);
    // Calls `each` with consecutive slices of the ids, in order, each small enough for one IN list.
    static void forEachChunk(const QStringList &ids, int reserved, const std::function<void(const QStringList &)> &each);
};
