#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace syncdb {
class WriteContext;
}

// The automatic half of the shortage list: every write that takes stock out ends, inside its own
// write transaction and after its "out" movements, by listing the products whose stock it carried
// from above their reorder limit to at or below it.
class ReorderLimitShortage {
public:
    ReorderLimitShortage() = delete;

    // One entry per pharmacy product row issued from: its id and the total quantity taken out.
    using QuantitiesTaken = QList<QPair<QString, double>>;

    // Returns the product ids that got a shortage row, in the order examined. Every read and the
    // inserts run on the caller's write context; nothing is caught, so a failure rolls the caller's
    // whole write back.
    static QCoro::Task<QStringList> addCrossed(syncdb::WriteContext &tx, QString organizationId,
                                               QuantitiesTaken quantitiesTaken);
};
