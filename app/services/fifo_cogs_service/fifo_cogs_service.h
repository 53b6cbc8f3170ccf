#pragma once

#include "core/utils/fifo_cogs.h"

#include <syncdb/connection.h>

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The stock movements of pharmacy products as the ordered event stream of the first-in first-out
// replay: intakes, sale returns, departures and netted stocktakings.
class FifoCogsQueries {
public:
    FifoCogsQueries() = delete;
    // The event query, ordered by product, time to the second and kind (intakes first); the filter
    // starts with " AND ", uses the alias opt and is inserted (and bound) twice: the plain movements
    // (intakes, sale returns and departures in one pass), then the stocktaking netting. The live real
    // orders of the pharmacy come first: the pharmacy's id is the statement's first parameter.
    static QString buildStockEvents(const QString &filter);
};

// First-in first-out cost of the selected pharmacy's products, over their whole history in all
// storages. Reads only; no state. Without a selected pharmacy nothing is read: no quote, no replay.
class FifoCogsService {
public:
    FifoCogsService() = delete;
    // Per organization product id, the replay's cost per reference (a sale's or a sale return's order
    // id, or the empty reference of every other departure).
    using Replays = QHash<QString, QHash<QString, IssueCost>>;

    // The unit cost the next unit issued would carry; none when it meets no priced layer. Parameters:
    // the pharmacy, then (pharmacy, product) twice.
    static QCoro::Task<std::optional<double>> quoteUnitCost(QString organizationProductId);
    // The replays of the products (empty ids dropped, each id once), in up to kReplayStatements
    // statements run at once, of at most kReplayBatch ids each: the pharmacy, then (pharmacy, ids)
    // twice. Products without events are absent.
    static QCoro::Task<Replays> replayProducts(QStringList organizationProductIds);
    // The event rows in query order, grouped by product and replayed one product at a time.
    static Replays replayEventRows(const syncdb::Rows &rows);
    static std::optional<StockEvent> _toEvent(const QVariantMap &row);

    static constexpr qsizetype kReplayBatch = 100;
    static constexpr qsizetype kReplayStatements = 4;

private:
    static std::optional<StockEvent> _eventOf(StockEventKind kind, const QVariant &qty, const QVariant &unitCost, const QVariant &ref);
    static QVariantList _eventParams(const QString &organizationId, const QVariantList &filterParams);
    // The events of each product in the event query's order, from the rows of the query without
    // its ORDER BY (sorting thousands of rows costs SQLite more than it costs here). Rows without a
    // product column are all the given product's.
    static QHash<QString, QList<StockEvent>> _orderedEvents(const syncdb::RowGrid &grid, const QString &product = {});
    static Replays _replayAll(const QHash<QString, QList<StockEvent>> &byProduct);
    // One statement's products, read and replayed.
    static QCoro::Task<Replays> _replayBatch(QString organizationId, QStringList ids);
};
