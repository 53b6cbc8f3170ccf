#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// One line handed to a transfer between two storages of a pharmacy.
struct TransferLineInput {
    QString organizationProductId;
    double quantity = 0;
    std::optional<double> costPrice;
    std::optional<QString> expireDate;
};

// One transfer between storages as the history lists it.
struct StorageTransferRow {
    QString id;
    QString fromStorageName;
    QString toStorageName;
    std::optional<QString> productName;
    double lineQuantity = 0;
    int itemCount = 0;
    std::optional<QString> notes;
    QDateTime executedAt;
    bool isReversal = false;
    bool hasBeenReversed = false;

    // A row of the history query; unreadable values take their defaults (see the reading rules).
    static StorageTransferRow fromMap(const QVariantMap &row);
};

// One line of a transfer between storages.
struct TransferItemRow {
    QString productName;
    double quantity = 0;

    static TransferItemRow fromMap(const QVariantMap &row);
};
