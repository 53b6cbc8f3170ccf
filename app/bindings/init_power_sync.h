#pragma once

#include "bindings/registry.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <vector>

// Starts a delivery of the spooled rescue dumps when the spool is registered; not awaited.
void startRescueSpoolFlush();
// Opens the parked-upload store and its retry loop when the service is registered.
QCoro::Task<void> openSidelinedUploads();
// Opens the per-transaction failure ledger.
QCoro::Task<void> openFailureLedger();
// Starts the upload watchdog (a second start does nothing) with a fresh back-off.
void startUploadWatchdog();

// The services the database phase starts and the one-time repairs it runs. Each is installed by the
// part of the application that owns it; one that is not installed is skipped.
struct DatabasePhaseHooks {
    std::function<QCoro::Task<void>()> openSidelinedUploads = ::openSidelinedUploads;
    std::function<QCoro::Task<void>()> openFailureLedger = ::openFailureLedger;
    std::function<void()> flushRescueSpool = startRescueSpoolFlush; // started, not awaited
    std::function<void()> startUploadWatchdog = ::startUploadWatchdog; // every 4 s, back-off reset
    std::function<QCoro::Task<void>()> purgeOrphanCustomerTransactions;
    std::function<QCoro::Task<void>()> auditCustomerTransactionsOnce;
    std::function<QCoro::Task<void>()> sweepDeletedStocktakingResidue;
    std::function<void()> attachProductSearchWarmup;
    std::function<void()> attachProductCodeWarmup;
    // True on a shared terminal with no operator signed in.
    std::function<bool()> backgroundWritesBlocked = [] { return false; };
    // The current role's pharmacy id, or empty.
    std::function<QString()> currentPharmacyId;

    // The data controllers, in the order they are made available.
    struct ControllerEntry {
        QString name;
        std::function<bool(Registry &)> isRegistered;
        std::function<void(Registry &)> registerRecreatable;
    };
    std::vector<ControllerEntry> controllers;

    template <typename T>
    void addController(const QString &name)
    {
        controllers.push_back({name, [](Registry &r) { return r.isControllerRegistered<T>(); },
                               [](Registry &r) { r.putRecreatable<T>(); }});
    }
};

DatabasePhaseHooks &databasePhaseHooks();

// The database phase: opens the selected pharmacy's local database, starts the upload machinery,
// runs the one-time repairs and makes the data controllers available. Never fails. When the database
// opened but its connect failed, the phase runs again once the sync client's own retries connect it
// (for the same pharmacy, unless a teardown or another phase comes first).
QCoro::Task<void> initPowerSync(bool fromPharmSelection = false);
void injectPowerSyncControllers();

// The one-time repairs, each guarded by its flag.
QCoro::Task<void> migrateStocktakingTypes();
QCoro::Task<void> purgeOrphanCustomerTransactions();
QCoro::Task<void> auditCustomerTransactions();
QCoro::Task<void> sweepDeletedStocktakingResidue();

// Whether the open database still waits for its first complete sync (false when none is open).
bool isFirstSyncPending();
