#pragma once

#include "models/organization_storages/organization_storage_model.h"
#include "models/organization_storages/storage_transfer_records.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace syncdb {
class Watch;
}

// The live list of one pharmacy's storages.
class OrganizationStoragesWatch : public QObject {
    Q_OBJECT
public:
    OrganizationStoragesWatch(syncdb::Watch *watch, QObject *parent = nullptr);
    void cancel();

signals:
    void results(const QList<OrganizationStorageModel> &storages);
    void error(const QString &message);

private:
    syncdb::Watch *watch_;
};

// The live history of one pharmacy's transfers between storages.
class StorageTransfersWatch : public QObject {
    Q_OBJECT
public:
    // Without a watch (no pharmacy) it delivers one empty list on the next turn of the event loop.
    StorageTransfersWatch(syncdb::Watch *watch, QObject *parent = nullptr);
    void cancel();

signals:
    void results(const QList<StorageTransferRow> &rows);
    void error(const QString &message);

private:
    syncdb::Watch *watch_;
};

// The pharmacy's storages on the local database, the main storage of every movement written without
// a chosen storage, and the per-storage stock of a product.
class StoragesService {
public:
    static QCoro::Task<QString> getMainStorageId(QString organizationId);
    static void invalidate(const QString &organizationId);
    // Forgets every pharmacy's main storage (a test's new database).
    static void resetForTests();
    QCoro::Task<bool> isMultiStorageEnabled(QString organizationId);
    // Throws when the database is not open. The watch belongs to the caller (parent) and ends with it.
    OrganizationStoragesWatch *watchStorages(const QString &organizationId, QObject *parent = nullptr);
    static QCoro::Task<QSet<QString>> getStorageIds(QString organizationId);
    // The storage of that id within the pharmacy, or none.
    QCoro::Task<std::optional<OrganizationStorageModel>> getById(QString id, QString organizationId);

    struct StorageInput {
        QString organizationId;
        QString id;
        QString name;
        std::optional<QString> code;
        std::optional<QString> type;
        std::optional<QString> address;
        std::optional<QString> notes;
        bool isActive = true;
    };
    QCoro::Task<void> create(StorageInput input);
    // Updates the storage `input.id` of the pharmacy `input.organizationId`.
    QCoro::Task<void> update(StorageInput input);
    QCoro::Task<void> deactivate(QString id, QString organizationId);
    QCoro::Task<QList<StorageStockRow>> getProductStockBreakdown(QString organizationId, QString organizationProductId);

    // Moves the lines from one storage of the pharmacy to another in one write transaction and gives the
    // new transfer's id. Invalid arguments (also storages that are not the pharmacy's) throw ArgumentError.
    QCoro::Task<QString> executeMultiItemTransfer(QString organizationId, QString fromStorageId, QString toStorageId,
                                                  QList<TransferLineInput> items, std::optional<QString> notes);
    static constexpr int kTransferHistoryLimit = 200;
    // Throws when the database is not open. The watch belongs to the caller (parent) and ends with it.
    StorageTransfersWatch *watchTransfers(const QString &organizationId, QObject *parent = nullptr);
    QCoro::Task<QList<TransferItemRow>> loadTransferItems(QString transferId);

    static std::optional<QString> _nullIfBlank(const std::optional<QString> &value);

private:
    static QHash<QString, QString> &_mainCache();
};
