/*
 * Makes one pass over query rows for each result, with the caller's functions deciding which rows
 * pass and what text counts as id or source. hiddenOrderIds is hiddenIds with the columns of order
 * rows filled in. Nothing is kept between calls.
 */
#include "core/utils/returned_movement_filter.h"

#include "core/utils/row_values.h"

QSet<QString> ReturnedMovementFilter::hiddenIds(const QList<QVariantMap> &rows, const Reader &idOf, const Test &test,
                                                const Reader &sourceOf)
{
    QSet<QString> ids;
    for (const QVariantMap &row : rows) {
        if (!test(row))
            continue;
        const QString id = idOf(row);
        // A null id reads as the empty text in hiddenOrderIds, and inserting that would make the
        // set match rows without an id.
        if (!id.isEmpty())
            ids.insert(id);
        const QString source = sourceOf(row);
        if (!source.isEmpty())
            ids.insert(source);
    }
    return ids;
}

QSet<QString> ReturnedMovementFilter::hiddenOrderIds(const QList<QVariantMap> &rows)
{
    return hiddenIds(
        rows, [](const QVariantMap &row) { return RowValues::toText(row.value(QStringLiteral("id"))); },
        [](const QVariantMap &row) { return RowValues::toText(row.value(QStringLiteral("type"))) == QLatin1String("return"); },
        [](const QVariantMap &row) { return RowValues::toText(row.value(QStringLiteral("source_order_id"))); });
}

QHash<QString, int> ReturnedMovementFilter::returnCounts(const QList<QVariantMap> &rows, const Test &test,
                                                         const Reader &sourceOf)
{
    QHash<QString, int> counts;
    for (const QVariantMap &row : rows) {
        if (!test(row))
            continue;
        const QString source = sourceOf(row);
        // A first sight of a source inserts 0 before the increment, so two returns of A give A =
        // 2; a source without returns has no entry.
        if (!source.isEmpty())
            ++counts[source];
    }
    return counts;
}
