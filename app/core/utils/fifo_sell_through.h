#pragma once

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace syncdb {
struct RowGrid;
}

enum class SellThroughKind { acquisition, sale, saleReturn, supplierReturn, otherIssue };

// One stock movement of a product as the sell-through replay reads it.
struct SellThroughEvent {
    QString at;      // local "yyyy-MM-dd HH:mm:ss"
    double quantity = 0;
    SellThroughKind kind = SellThroughKind::acquisition;
    std::optional<double> unitCost;
    QString source;  // supplier id, "void:<request id>" or empty
    QString batchId; // empty when none

    // The event of a movement row ("at", "kind", "qty", "unit_cost", "source", "batch_id"); none when the
    // quantity is 0.000001 or less or the kind is not one of the five kind texts.
    static std::optional<SellThroughEvent> fromRow(const QVariantMap &row);
};

// What became of one supplier's deliveries of one product.
struct SellThroughLine {
    double receivedQty = 0;
    double costedReceivedQty = 0;
    double receivedCost = 0;
    double soldQty = 0;
    double soldCost = 0;
    double returnedToSupplierQty = 0;
    double otherOutQty = 0;

    bool isEmpty() const { return receivedQty <= 0.000001; }
};

// Per-supplier sell-through by first in, first out over delivery layers that remember their origin.
// Stateless and free of shared data: the supplier report runs it in a background worker.
class FifoSellThrough {
public:
    // Lines by organization product id ("op_id"), only for products whose line received more than
    // 0.000001. Days are "yyyy-MM-dd" texts; an absent bound does not limit.
    static QHash<QString, SellThroughLine> replayRows(const QList<QVariantMap> &rows,
                                                      const std::optional<QString> &fromDay,
                                                      const QString &supplierId,
                                                      const std::optional<QString> &toDay);
    // replayRows in a background worker: the rows, the supplier and the bounds are copied into it and
    // the lines come back to the awaiting caller.
    static QCoro::Task<QHash<QString, SellThroughLine>> replayRowsInBackground(QList<QVariantMap> rows,
                                                                              std::optional<QString> fromDay,
                                                                              QString supplierId,
                                                                              std::optional<QString> toDay);
    // replayRows over the rows of a grid read.
    static QHash<QString, SellThroughLine> replayGrid(const syncdb::RowGrid &grid,
                                                      const std::optional<QString> &fromDay,
                                                      const QString &supplierId,
                                                      const std::optional<QString> &toDay);
    static SellThroughLine replay(const QList<SellThroughEvent> &events, const std::optional<QString> &fromDay,
                                  const QString &supplierId, const std::optional<QString> &toDay);

    static constexpr double kEpsilon = 0.000001;
};
