/*
 * Opens the synced database and runs the steps that depend on it: rescue and upload services, data
 * repairs, then controller registration. initPowerSync sets the order, awaiting some steps and
 * detaching others, and reaches work defined elsewhere through the shared databasePhaseHooks().
 * One-time repairs store a flag in the cache only after they succeed, so a failed one is tried
 * again in a later phase. If initialization itself throws, a guard object owned by the database
 * waits for a connected status and starts the phase again.
 */
#include "bindings/init_power_sync.h"

#include "core/cache/cache_controller.h"
#include "services/sync/power_sync_manager.h"
#include "core/error/exceptions.h"
#include "core/utils/app_flags.h"
#include "core/utils/detach.h"
#include "services/sync/pending_sync_dump_spool.h"
#include "services/upload/pending_upload_watchdog.h"
#include "services/upload/sidelined_uploads_service.h"
#include "services/upload/upload_failure_classifier.h"

#include <syncdb/database.h>

#include <QDebug>
#include <QPointer>

namespace {

using Json = nlohmann::ordered_json;

// These cache keys mark one-time work as done. Changing a key makes its step run again on devices
// that have already finished it.
const QString kStocktakingFlag = QStringLiteral("migrate_stocktaking_types_v1");
const QString kAuditFlag = QStringLiteral("audit_customer_transactions_v1");
const QString kSweepFlagPrefix = QStringLiteral("sweep_deleted_jard_residue_v1_");

void print(const QString &line) { qInfo().noquote() << line; }

QString errorText(std::exception_ptr error) { return messageFromException(error); }

CacheController &cache() { return Registry::instance().get<CacheController>(); }

bool flagSet(const QString &key)
{
    // A missing value or one that is not a boolean counts as not set, so the step runs.
    const std::optional<Json> value = cache().getterRaw(key);
    return value && value->is_boolean() && value->get<bool>();
}

// One canonical type value and the spellings that are turned into it. The spellings are lowered
// before they are bound, to match the lowered column.
struct Alias {
    QString canonical;
    QStringList aliases;
};

const QList<Alias> &stocktakingAliases()
{
    static const QList<Alias> table{
        {QStringLiteral("primary"), {QStringLiteral("primary"), QStringLiteral("ابتدائي"), QStringLiteral("birincil")}},
        {QStringLiteral("seasonal"), {QStringLiteral("seasonal"), QStringLiteral("موسمي"), QStringLiteral("sezonluk")}},
        {QStringLiteral("custom"), {QStringLiteral("custom"), QStringLiteral("مخصص"), QStringLiteral("özel")}},
    };
    return table;
}

// Runs a started step; its failure prints the step's own line and never goes further.
QCoro::Task<void> guarded(std::function<QCoro::Task<void>()> step)
{
    if (step)
        co_await step();
}

// A phase whose database opened but whose connect failed (the server turned the token or the stream
// away for a moment, or was restarting) waits for the sync client's own retries: at the first status
// that reports the connection, the phase runs again and completes for the same pharmacy. A later
// phase and a teardown end the wait.
QPointer<QObject> &pendingRerun()
{
    static QPointer<QObject> guard;
    return guard;
}

void cancelPendingRerun()
{
    // deleteLater, not delete, because this is also called from a lambda connected with the guard
    // as context: the lambda and its captures must survive until it returns.
    if (QObject *guard = pendingRerun())
        guard->deleteLater();
    // Cleared at once, since the guard lives on until the event loop deletes it and a signal may
    // still arrive in between.
    pendingRerun().clear();
}

// The id of the chosen pharmacy; an unset callback and an empty id both give nullopt, so callers
// have one case to test.
std::optional<QString> selectedPharmacy()
{
    std::optional<QString> id = PowerSyncManager::currentOrganizationId ? PowerSyncManager::currentOrganizationId() : std::nullopt;
    return id && !id->isEmpty() ? id : std::nullopt;
}

void rerunWhenConnected(bool fromPharmSelection)
{
    syncdb::Database *db = PowerSyncManager::watchSyncStatus();
    const std::optional<QString> pharmacy = selectedPharmacy();
    // Without a database there is no signal to wait for, and without a pharmacy or during sign-out
    // there is no phase to complete.
    if (!db || !pharmacy || sessionInvalidatingObs().get())
        return;
    auto *guard = new QObject(db); // goes with the database
    pendingRerun() = guard;
    QObject::connect(db, &syncdb::Database::statusChanged, guard,
                     [guard, pharmacy, fromPharmSelection](const syncdb::SyncStatus &status) {
                         // The identity check turns away a guard that was cancelled or replaced
                         // but is not deleted yet.
                         if (!status.connected || pendingRerun() != guard)
                             return;
                         // Ends the wait before the restart, so further status signals cannot
                         // start the phase twice.
                         cancelPendingRerun();
                         // The pharmacy captured at the failure is compared with the present one;
                         // after a switch from A to B the wait for A ends without a rerun.
                         if (sessionInvalidatingObs().get() || selectedPharmacy() != pharmacy)
                             return;
                         print(QStringLiteral("🔄 PowerSync connected after a failed start — completing the database phase"));
                         startDetached(initPowerSync(fromPharmSelection));
                     });
    QObject::connect(&sessionInvalidatingObs(), &ObservableBase::changed, guard, [] {
        if (sessionInvalidatingObs().get())
            cancelPendingRerun();
    });
}

} // namespace

void startRescueSpoolFlush()
{
    // The phase can run where no registry or spool has been set up; there is then nothing to
    // flush.
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<PendingSyncDumpSpool>())
        return;
    PendingSyncDumpSpool &spool = Registry::instance().get<PendingSyncDumpSpool>();
    startDetached(spool.flush(), &spool);
}

QCoro::Task<void> openSidelinedUploads()
{
    if (Registry::hasInstance() && Registry::instance().isRegistered<SidelinedUploadsService>())
        co_await Registry::instance().get<SidelinedUploadsService>().init();
}

QCoro::Task<void> openFailureLedger() { co_await TransactionFailureLedger::init(); }

void startUploadWatchdog()
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<PendingUploadWatchdog>())
        return;
    PendingUploadWatchdog &watchdog = Registry::instance().get<PendingUploadWatchdog>();
    watchdog.init();
    watchdog.resetBackoff();
}

DatabasePhaseHooks &databasePhaseHooks()
{
    // One shared instance, created at first use. Whoever fills the hooks must do so before the
    // phase runs, since optional hooks that are unset are skipped silently.
    static DatabasePhaseHooks hooks;
    return hooks;
}

bool isFirstSyncPending()
{
    // No status at all gives false; a status whose hasSynced is unset or false gives true.
    const std::optional<syncdb::SyncStatus> status = PowerSyncManager::syncStatus();
    if (!status)
        return false;
    return !(status->hasSynced && *status->hasSynced);
}

QCoro::Task<void> migrateStocktakingTypes()
{
    if (flagSet(kStocktakingFlag))
        co_return;
    // Leaves the flag unset, so a later phase does the work once background writes are allowed.
    if (databasePhaseHooks().backgroundWritesBlocked && databasePhaseHooks().backgroundWritesBlocked())
        co_return;
    std::exception_ptr error;
    try {
        for (const Alias &row : stocktakingAliases()) {
            QStringList marks;
            // The bound values must follow the placeholders: the new value, one value per alias,
            // then the canonical value for the last condition. The first row binds five values:
            // primary, its three aliases, primary. A stored " Birincil " is trimmed and lowered to
            // birincil, matches, and becomes primary.
            QVariantList args{row.canonical};
            for (const QString &alias : row.aliases) {
                marks << QStringLiteral("?");
                args << alias.toLower();
            }
            args << row.canonical;
            // COALESCE turns a null type into an empty string, which matches no alias, so such
            // rows stay as they are. The last condition skips rows that already read as the
            // canonical value, so a repeated run does not write them again.
            const QString sql = QStringLiteral("UPDATE stocktakings SET type = ? WHERE TRIM(LOWER(COALESCE(type, ''))) IN (") +
                                marks.join(QStringLiteral(", ")) +
                                QStringLiteral(") AND TRIM(LOWER(COALESCE(type, ''))) != ?");
            co_await PowerSyncManager::execute(sql, args);
        }
        // Set after all updates; if one fails, the flag stays unset and the whole loop runs again
        // in a later phase.
        co_await cache().setterRaw(kStocktakingFlag, Json(true));
        print(QStringLiteral("✅ Migration: stocktaking.type values normalized"));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        print(QStringLiteral("❌ Migration: stocktaking.type normalization failed: ") + errorText(error));
}

// Keeps no flag, so it runs in every phase that reaches it. It is started detached, so it catches
// its own failure here.
QCoro::Task<void> purgeOrphanCustomerTransactions()
{
    std::exception_ptr error;
    try {
        co_await guarded(databasePhaseHooks().purgeOrphanCustomerTransactions);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        print(QStringLiteral("⚠️ Customer-transactions orphan purge failed (non-fatal): ") + errorText(error));
}

QCoro::Task<void> auditCustomerTransactions()
{
    std::exception_ptr error;
    try {
        // An unset hook returns before the flag is written, so the audit is not marked as done
        // without having run.
        if (flagSet(kAuditFlag) || !databasePhaseHooks().auditCustomerTransactionsOnce)
            co_return;
        co_await databasePhaseHooks().auditCustomerTransactionsOnce();
        co_await cache().setterRaw(kAuditFlag, Json(true));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        print(QStringLiteral("⚠️ Customer-transactions audit failed (non-fatal): ") + errorText(error));
}

QCoro::Task<void> sweepDeletedStocktakingResidue()
{
    std::exception_ptr error;
    try {
        const QString pharmacyId =
            databasePhaseHooks().currentPharmacyId ? databasePhaseHooks().currentPharmacyId() : QString();
        // While the first sync is pending the local rows may be incomplete, so the sweep waits for
        // a later phase.
        if (pharmacyId.isEmpty() || isFirstSyncPending())
            co_return;
        // The flag is kept per pharmacy: id 42 gives sweep_deleted_jard_residue_v1_42, and another
        // pharmacy still gets its own sweep. The id is read once, before the await, so the flag
        // written afterwards carries the same id that was checked.
        const QString flag = kSweepFlagPrefix + pharmacyId;
        if (flagSet(flag))
            co_return;
        if (databasePhaseHooks().backgroundWritesBlocked && databasePhaseHooks().backgroundWritesBlocked())
            co_return;
        if (!databasePhaseHooks().sweepDeletedStocktakingResidue)
            co_return;
        co_await databasePhaseHooks().sweepDeletedStocktakingResidue();
        co_await cache().setterRaw(flag, Json(true));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        print(QStringLiteral("⚠️ Deleted-jard residue sweep failed (non-fatal): ") + errorText(error));
}

void injectPowerSyncControllers()
{
    print(QStringLiteral("Injecting PowerSync-dependent controllers..."));
    Registry &registry = Registry::instance();
    for (const DatabasePhaseHooks::ControllerEntry &entry : databasePhaseHooks().controllers) {
        try {
            // The phase runs again after a pharmacy switch or a rerun; entries registered earlier
            // are kept as they are.
            if (entry.isRegistered(registry))
                continue;
            entry.registerRecreatable(registry);
        } catch (const std::exception &e) {
            // Caught per entry, so one failed registration does not keep the following controllers
            // from being registered.
            print(QStringLiteral("⚠️ Registering ") + entry.name + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
        }
    }
    print(QStringLiteral("✅ PowerSync-dependent controllers registered"));
}

QCoro::Task<void> initPowerSync(bool fromPharmSelection)
{
    if (sessionInvalidatingObs().get()) {
        print(QStringLiteral("ℹ️ PowerSync initialization skipped while the session is being invalidated"));
        co_return;
    }
    cancelPendingRerun(); // this phase takes the place of one still waiting for a connection
    std::exception_ptr error;
    // Turns true only when initialize returns. It separates a failed start, which may wait for a
    // connection, from a later step's failure, which is only printed.
    bool opened = false;
    try {
        DatabasePhaseHooks &hooks = databasePhaseHooks();
        (void)cache();                                    // 1
        co_await PowerSyncManager::initialize();          // 2
        opened = true;
        print(QStringLiteral("✅ PowerSync initialized successfully, fromPharmSelection: {") +
              (fromPharmSelection ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("}")); // 3
        co_await guarded(hooks.openSidelinedUploads);     // 4
        co_await guarded(hooks.openFailureLedger);        // 5
        if (hooks.flushRescueSpool)                       // 6
            hooks.flushRescueSpool();
        if (hooks.startUploadWatchdog)                    // 7
            hooks.startUploadWatchdog();
        // Awaited, unlike the repairs below, so the type values are handled before the controllers
        // are registered.
        co_await migrateStocktakingTypes();               // 8
        startDetached(purgeOrphanCustomerTransactions()); // 9
        startDetached(auditCustomerTransactions());       // 10
        if (hooks.attachProductSearchWarmup)              // 11
            hooks.attachProductSearchWarmup();
        if (hooks.attachProductCodeWarmup)
            hooks.attachProductCodeWarmup();
        startDetached(sweepDeletedStocktakingResidue());  // 12
        injectPowerSyncControllers();                     // 13
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return;
    // The error ends here and is not rethrown, so a caller awaiting the phase resumes normally and
    // cannot tell failure from success by an exception.
    print(QStringLiteral("⚠️ PowerSync initialization failed: ") + errorText(error));
    if (!opened)
        rerunWhenConnected(fromPharmSelection);
}
