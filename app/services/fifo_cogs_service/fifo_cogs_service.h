#pragma once

#include "core/utils/fifo_cogs.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

// The stock movements of pharmacy products as the ordered event stream of the first-in first-out
// replay: intakes, sale returns, departures and netted stocktakings.
class FifoCogsQueries {
public:
    FifoCogsQueries() = delete;
    // The event query; the filter starts with " AND ", uses the alias opt and is inserted (and bound)
    // four times: stocktaking netting, intakes, sale returns, departures.
    static QString buildStockEvents(const QString &filter);
};

// First-in first-out cost of a product's next unit, over its whole history in all storages.
class FifoCogsService {
public:
    FifoCogsService() = delete;
    // The unit cost the next unit issued would carry; none when it meets no priced layer.
    static QCoro::Task<std::optional<double>> quoteUnitCost(QString organizationProductId);
    static std::optional<StockEvent> _toEvent(const QVariantMap &row);
};
