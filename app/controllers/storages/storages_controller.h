#pragma once

#include "bindings/lifecycle.h"
#include "models/organization_storages/organization_storage_model.h"
#include "services/storages/storages_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

// The live list of the selected pharmacy's storages for the storages screens, and their writes.
class StoragesController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit StoragesController(StoragesService &service);

    QList<OrganizationStorageModel> storages;
    bool isLoading = false;
    bool isSaving = false;
    QString error;

    void startWatching(const QString &organizationId);
    QCoro::Task<bool> createStorage(StoragesService::StorageInput input);
    QCoro::Task<bool> updateStorage(StoragesService::StorageInput input);
    QCoro::Task<bool> deactivateStorage(QString id, QString organizationId);
    void onClose() override;

    bool isWatching() const { return !listener_.isNull(); }
    std::optional<QString> watchedOrganizationId() const { return watchedOrganization_; }

signals:
    void changed();

private:
    QCoro::Task<bool> runWrite(std::function<QCoro::Task<void>()> write, QString organizationId, QString context);

    StoragesService &service_;
    QPointer<OrganizationStoragesWatch> listener_;
    std::optional<QString> watchedOrganization_;
    // Whether `error` is the watch's own: a list that arrives clears only that, never a write's refusal.
    bool watchError_ = false;
};
