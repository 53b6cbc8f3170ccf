/*
 * Follows one organization's storages through a live watch and runs the writes on them.
 * startWatching() replaces the watch when the organization changes, and the watch's signals fill
 * the list or the error. The create, update and deactivate calls wrap their service call in a
 * closure for runWrite(), which handles the saving flag, the error text and the invalidation. A
 * write does not edit the list itself; changes reach it through the watch.
 */
#include "controllers/storages/storages_controller.h"

#include "core/error/app_errors.h"

StoragesController::StoragesController(StoragesService &service) : service_(service) {}

void StoragesController::startWatching(const QString &organizationId)
{
    // Asking again for the same organization keeps the running watch. If the last attempt threw,
    // listener_ is null and the call tries again.
    if (watchedOrganization_ == organizationId && listener_)
        return;
    watchedOrganization_ = organizationId;
    isLoading = true;
    error.clear();
    emit changed();
    if (listener_) {
        listener_->cancel();
        // deleteLater() keeps the object alive until the event loop runs, so the QPointer would
        // not clear by itself yet and is set to null by hand.
        listener_->deleteLater();
        listener_ = nullptr;
    }
    try {
        listener_ = service_.watchStorages(organizationId, this);
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("StoragesController.startWatching"));
        storages.clear();
        isLoading = false;
        error = QString::fromUtf8(e.what());
        emit changed();
        return;
    }
    connect(listener_, &OrganizationStoragesWatch::results, this, [this](const QList<OrganizationStorageModel> &list) {
        storages = list;
        isLoading = false;
        if (watchError_)
            error.clear();
        watchError_ = false;
        emit changed();
    });
    connect(listener_, &OrganizationStoragesWatch::error, this, [this](const QString &message) {
        AppErrors::report(message, QStringLiteral("StoragesController.startWatching"));
        storages.clear();
        isLoading = false;
        error = message;
        watchError_ = true;
        emit changed();
    });
}

QCoro::Task<bool> StoragesController::runWrite(std::function<QCoro::Task<void>()> write, QString organizationId,
                                               QString context)
{
    QPointer<StoragesController> self(this);
    isSaving = true;
    error.clear();
    // From here the error text belongs to the write, so a list that arrives later does not wipe
    // its refusal.
    watchError_ = false;
    emit changed();
    QString failure;
    bool ok = true;
    try {
        co_await write();
    } catch (const std::exception &e) {
        ok = false;
        failure = QString::fromUtf8(e.what());
        AppErrors::report(e, context);
    }
    // Comes before the check on self, so a successful write invalidates even if the controller
    // went away while it ran.
    if (ok)
        StoragesService::invalidate(organizationId);
    if (!self)
        co_return ok;
    isSaving = false;
    if (!ok)
        error = failure;
    emit changed();
    co_return ok;
}

QCoro::Task<bool> StoragesController::createStorage(StoragesService::StorageInput input)
{
    StoragesService *service = &service_;
    const QString org = input.organizationId;
    // The closure holds the service pointer and a copy of the input, not this, so the running
    // write does not reach into the controller.
    std::function<QCoro::Task<void>()> write = [service, input]() { return service->create(input); };
    const QString context = QStringLiteral("StoragesController.createStorage");
    const bool ok = co_await runWrite(write, org, context);
    co_return ok;
}

QCoro::Task<bool> StoragesController::updateStorage(StoragesService::StorageInput input)
{
    StoragesService *service = &service_;
    const QString org = input.organizationId;
    std::function<QCoro::Task<void>()> write = [service, input]() { return service->update(input); };
    const QString context = QStringLiteral("StoragesController.updateStorage");
    const bool ok = co_await runWrite(write, org, context);
    co_return ok;
}

QCoro::Task<bool> StoragesController::deactivateStorage(QString id, QString organizationId)
{
    StoragesService *service = &service_;
    std::function<QCoro::Task<void>()> write = [service, id, organizationId]() {
        return service->deactivate(id, organizationId);
    };
    const QString context = QStringLiteral("StoragesController.deactivateStorage");
    const bool ok = co_await runWrite(write, organizationId, context);
    co_return ok;
}

void StoragesController::onClose()
{
    if (listener_) {
        listener_->cancel();
        listener_->deleteLater();
    }
    listener_ = nullptr;
    // With the organization forgotten, watchedOrganizationId() is empty after closing.
    watchedOrganization_.reset();
}
