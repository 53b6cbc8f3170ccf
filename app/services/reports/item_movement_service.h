#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One stock movement of a pharmacy product: when, which way, how much, at what unit cost, in which
// storage, and its note.
struct ItemMovement {
    QString at;           // the stored time, "YYYY-MM-DD HH:MM:SS"
    bool incoming = false;
    double quantity = 0;
    std::optional<double> unitCost;
    QString storageName;
    QString description;
    bool stocktaking = false;
    bool transfer = false;
};

// The stock movements of one product of a pharmacy, newest first.
class ItemMovementService {
public:
    ItemMovementService() = delete;
    static constexpr int kDefaultLimit = 500;
    // The pharmacy's movements of the catalogue product (all its storages), newest first, at most
    // limit rows; nothing without a pharmacy or product.
    static QCoro::Task<QList<ItemMovement>> movements(QString organizationId, QString productId, int limit = kDefaultLimit);
    static QString query();
    static ItemMovement fromRow(const QVariantMap &row);
};
