#pragma once

#include "models/organization_storages/organization_storage_model.h"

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

// The pharmacy's storages on the local database, the main storage of every movement written without
// a chosen storage, and the per-storage stock of a product.
class StoragesService {
public:
    static QCoro::Task<QString> getMainStorageId(QString organizationId);
    static void invalidate(const QString &organizationId);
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

    static std::optional<QString> _nullIfBlank(const std::optional<QString> &value);

private:
    static QHash<QString, QString> &_mainCache();
};
