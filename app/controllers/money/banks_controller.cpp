/*
 * Fills two observable lists: the master banks by a single read, and the organization's accounts
 * by a read followed by a live watch. Each delivery of the watch replaces the account list whole.
 * onInit starts both reads without waiting for them and then sets up the watch, so the results may
 * arrive in any order. A failure puts its text in errorMessage and leaves the lists as they were.
 */
#include "controllers/money/banks_controller.h"

#include "bindings/registry.h"
#include "services/money/banks_service.h"
#include "services/money/money_db.h"

#include <syncdb/database.h>



BanksController::BanksController(BanksService &service, QObject *parent) : QObject(parent), service_(service) {}

BanksController *BanksController::started()
{
    try {
        if (!Registry::hasInstance())
            return nullptr;
        Registry &registry = Registry::instance();
        // Looked up as a controller, its start (the load and the watch of the accounts) runs once;
        // a plain lookup would hand out one that never loads.
        if (registry.isControllerRegistered<BanksController>())
            return &registry.controller<BanksController>();
        if (registry.isRegistered<BanksController>())
            return &registry.get<BanksController>();
    } catch (...) {
    }
    return nullptr;
}

void BanksController::onInit()
{
    QCoro::connect(loadBanks(), this, [] {});
    QCoro::connect(loadSelectedBanks(), this, [] {});
    watchSelectedBanks();
}

QCoro::Task<void> BanksController::loadBanks()
{
    // The controller may be deleted while the read is awaited, so this guard is checked before a
    // member is touched again, on the failure path too.
    QPointer<BanksController> self(this);
    isLoading.set(true);
    errorMessage.set(QString());
    try {
        Result<QList<BankModel>> result = co_await service_.getBanks();
        if (!self)
            co_return;
        if (result)
            banks.set(result.value());
        else
            errorMessage.set(result.failure().message());
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        errorMessage.set(QString::fromUtf8(e.what()));
    }
    isLoading.set(false);
}

QCoro::Task<void> BanksController::loadSelectedBanks()
{
    QPointer<BanksController> self(this);
    const std::optional<QString> org = MoneyDb::currentOrganizationId();
    if (!org) {
        // Without an organization the list is emptied, so accounts loaded earlier do not stay on
        // show.
        selectedBanks.set({});
        co_return;
    }
    try {
        Result<QList<BankModel>> result = co_await service_.getSelectedBanks(*org);
        if (!self)
            co_return;
        if (result)
            selectedBanks.set(result.value());
        else
            errorMessage.set(result.failure().message());
    } catch (const std::exception &e) {
        if (self)
            errorMessage.set(QString::fromUtf8(e.what()));
    }
}

void BanksController::watchSelectedBanks()
{
    const std::optional<QString> org = MoneyDb::currentOrganizationId();
    if (!org)
        return;
    if (watch_)
        watch_->deleteLater();
    try {
        watch_ = service_.watchSelectedBanks(*org, this);
    } catch (const std::exception &e) {
        errorMessage.set(QString::fromUtf8(e.what()));
        return;
    }
    connect(watch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        // An exception must not leave a Qt slot. The rows are mapped before set() runs, so a row
        // that cannot be mapped leaves the last good list in place.
        try {
            selectedBanks.set(BanksService::mapSelectedBanks(rows));
        } catch (const std::exception &e) {
            errorMessage.set(QString::fromUtf8(e.what()));
        }
    });
    connect(watch_, &syncdb::Watch::error, this, [this](const QString &message) { errorMessage.set(message); });
}

bool BanksController::bankTitleAcceptsVisa(const QString &title) const
{
    const QString t = title.trimmed();
    if (t.isEmpty())
        return false;
    // With several accounts of one title, a single one that accepts Visa is enough. Only the given
    // title is trimmed: " main " finds an account titled "Main", letter case aside.
    for (const BankModel &bank : selectedBanks.get()) {
        if (bank.acceptsVisa && bank.title.compare(t, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
