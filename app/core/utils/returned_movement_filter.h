#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>

// Hiding returned invoices together with their returns, and counting returns per source.
class ReturnedMovementFilter {
public:
    using Reader = std::function<QString(const QVariantMap &)>;
    using Test = std::function<bool(const QVariantMap &)>;

    // For every row that passes the test: its id and its source id, each when present and not empty.
    static QSet<QString> hiddenIds(const QList<QVariantMap> &rows, const Reader &idOf, const Test &test,
                                   const Reader &sourceOf);
    // The returns among order rows ("type" = "return") and the invoices that they return.
    static QSet<QString> hiddenOrderIds(const QList<QVariantMap> &rows);
    // The number of passing rows per non-empty source id.
    static QHash<QString, int> returnCounts(const QList<QVariantMap> &rows, const Test &test, const Reader &sourceOf);
};
