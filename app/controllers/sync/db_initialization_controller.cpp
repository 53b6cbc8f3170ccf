/*
 * Drives start-up of the local database: it waits for a sync connection, then for the first
 * complete download, and publishes stage, text and progress through changed(). startInitialization
 * is the coroutine that walks the stages, while a separate status subscription feeds
 * applySyncStatus, which stores the latest counts and decides on the banner. The two meet in the
 * error stage, where a later good status restarts the coroutine through retry. Coroutines here can
 * outlive the controller, so members are touched after a wait only once it is known to be alive.
 * onInit starts the work, onClose ends it, and resetCompletionState returns everything to the
 * beginning.
 */
#include "controllers/sync/db_initialization_controller.h"

#include "bindings/registry.h"
#include "controllers/network/network_controller.h"
#include "services/sync/power_sync_manager.h"
#include "core/error/app_errors.h"
#include "core/error/exceptions.h"
#include "core/localization/app_language.h"
#include "core/utils/app_flags.h"
#include "core/utils/completion.h"
#include "core/utils/detach.h"
#include "core/utils/owned_wait.h"

#include <syncdb/database.h>

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

void log(const QString &line) { qInfo().noquote() << line; }

// Operations left: 0 when not downloading; undetermined when a count is missing.
std::optional<qint64> operationsLeft(bool downloading, std::optional<qint64> downloaded, std::optional<qint64> total)
{
    // An idle download counts as nothing left, even when its counts are missing.
    if (!downloading)
        return 0;
    if (!downloaded || !total)
        return std::nullopt;
    // 300 of 1000 gives 700; a downloaded count above the total is held at 0 instead of going
    // negative.
    return std::max<qint64>(0, *total - *downloaded);
}

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The prefix must end in "connected=", because the first flag is appended directly to it.
QString statusLine(const char *prefix, const syncdb::SyncStatus &s)
{
    return QString::fromUtf8(prefix) + flag(s.connected) + QStringLiteral(", downloading=") + flag(s.downloading) +
           QStringLiteral(", uploading=") + flag(s.uploading);
}

// Must stay identical to its English entry in the table of localizedStageText, which compares
// whole strings; otherwise the timeout message would appear untranslated.
const QString kConnectionTimeout = QStringLiteral(
    "Connection timeout. Check your internet connection. If you sign in as an employee, the server may need to "
    "include organization_id in your PowerSync token.");

} // namespace

// Looks the English text up by exact match, trailing spaces included, and returns unknown text
// unchanged. A stage text reworded at its call site must therefore be reworded in the table too.
QString localizedStageText(const QString &english)
{
    struct Texts {
        const char *en, *ar, *tr;
    };
    static const Texts table[] = {
        {"Initializing database...", "جاري تهيئة قاعدة البيانات...", "Veritabanı başlatılıyor..."},
        {"Setting up local database...", "جاري إعداد قاعدة البيانات المحلية...", "Yerel veritabanı kuruluyor..."},
        {"Connecting to server...", "جاري الاتصال بالخادم...", "Sunucuya bağlanıyor..."},
        {"Syncing data from server...", "جاري مزامنة البيانات من الخادم...", "Sunucudan veri senkronize ediliyor..."},
        {"Syncing data... ", "جاري مزامنة البيانات... ", "Veriler senkronize ediliyor... "},
        {"Sync complete", "اكتملت المزامنة", "Senkronizasyon tamamlandı"},
        {"Data up to date", "البيانات محدثة", "Veriler güncel"},
        {"Database ready!", "قاعدة البيانات جاهزة!", "Veritabanı hazır!"},
        {"Still syncing data…", "لا تزال المزامنة جارية…", "Veriler hâlâ senkronize ediliyor…"},
        {"Using local data", "استخدام البيانات المحلية", "Yerel verileri kullanma"},
        {"Initialization failed", "فشلت التهيئة", "Başlatma başarısız oldu"},
        {"Connection timeout. Check your internet connection. If you sign in as an employee, the server may need to "
         "include organization_id in your PowerSync token.",
         "انتهت مهلة الاتصال. تحقق من اتصالك بالإنترنت. إذا قمت بتسجيل الدخول كموظف، قد يحتاج الخادم إلى تضمين "
         "organization_id في رمز PowerSync الخاص بك.",
         "Bağlantı zaman aşımına uğradı. İnternet bağlantınızı kontrol edin. Çalışan olarak giriş yaparsanız, sunucunun "
         "PowerSync jetonunuza organization_id dahil etmesi gerekebilir."},
    };
    for (const Texts &t : table)
        if (english == QString::fromUtf8(t.en))
            return tx(QString::fromUtf8(t.ar), QString::fromUtf8(t.en), QString::fromUtf8(t.tr));
    return english;
}

// Decides whether the banner has a reason to show. An armed banner, a first sync not yet done or
// an unknown count all say yes. Otherwise the answer depends on whether the banner is already up,
// which stops it from flickering: 400 operations left keep a visible banner but do not raise a
// hidden one, while 501 do.
bool isSyncOutstanding(bool bannerShown, bool bannerArmed, std::optional<qint64> downloadedOps, bool downloading,
                       bool hasSynced, std::optional<qint64> totalOps)
{
    if (bannerArmed || !hasSynced)
        return true;
    const std::optional<qint64> left = operationsLeft(downloading, downloadedOps, totalOps);
    if (!left)
        return true;
    if (*left == 0)
        return false;
    return bannerShown ? true : *left > 500;
}

// Decides whether the armed state can be dropped. A completed sync is required in every case;
// offline that is enough, since nothing more can arrive, while online the connection must be up
// and the operations left must be known to be 0.
bool isSyncSettledEnoughToDisarm(bool connected, std::optional<qint64> downloadedOps, bool downloading, bool hasSynced,
                                 bool online, std::optional<qint64> totalOps)
{
    if (!hasSynced)
        return false;
    if (!online)
        return true;
    if (!connected)
        return false;
    const std::optional<qint64> left = operationsLeft(downloading, downloadedOps, totalOps);
    return left && *left == 0;
}

// Static, so it outlives a single controller: a new instance then skips the gate in onInit.
// updateStage sets it on completed, including when the user goes on with local data, and
// resetCompletionState clears it.
bool DbInitializationController::firstSyncCompleted = false;

// Hands out a mutable reference; a changed value takes effect the next time a wait or timer reads
// it.
DbInitializationController::Durations &DbInitializationController::durations()
{
    static Durations d;
    return d;
}

// These names go unquoted into one combined SQL query in watchTableCounts, so each must be a table
// or view of the local schema; one unknown name fails the whole query.
const QStringList &DbInitializationController::watchedTables()
{
    static const QStringList tables{
        "users", "products", "active_ingredients", "product_active_ingredients", "units", "banks", "categories",
        "dosage_forms", "allergies", "organizations", "employees", "customers", "suppliers", "organization_products",
        "orders", "order_items", "order_requests", "order_request_items", "payments", "expenses",
        "organization_product_transactions", "customer_transactions", "supplier_transactions",
        "employee_transactions", "stocktakings", "stocktaking_products", "stocktaking_employees", "ledger_entries",
        "product_identifiers", "product_batches", "notifications", "notification_preferences", "organization_banks",
        "organization_storages", "organization_partners", "organization_partner_contributions", "employee_shifts",
        "students", "cashbox_counts", "cashbox_count_lines", "chain_transfers", "chain_transfer_items",
        "chain_stock_snapshot", "storage_transfers", "storage_transfer_items", "expense_payments", "fixed_assets",
        "loans", "shortage_items", "product_change_requests", "purchase_drafts", "zakat_calculations"};
    return tables;
}

DbInitializationController::DbInitializationController()
{
    settleTimer_.setSingleShot(true);
    slowTimer_.setSingleShot(true);
    // Passing true tells the recomputation that the quiet period has elapsed, the one case in
    // which a banner that was not dismissed is hidden.
    connect(&settleTimer_, &QTimer::timeout, this, [this] { recomputeBannerVisibility(true); });
    connect(&slowTimer_, &QTimer::timeout, this, [this] {
        if (bannerVisible) {
            syncSlow = true;
            emit changed();
        }
    });
}

DbInitializationController::~DbInitializationController() { onClose(); }

// Missing knowledge counts as online: without a registered network controller, or when reading it
// throws, the answer is true. The disarm rule then asks for a live connection instead of taking
// the offline shortcut.
bool DbInitializationController::online() const
{
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<NetworkController>())
        return true;
    try {
        return Registry::instance().get<NetworkController>().isOnline.get();
    } catch (...) {
        return true;
    }
}

void DbInitializationController::onInit()
{
    // Must come first, since watchPowerSyncStatusContinuously does nothing while closed_ is set.
    closed_ = false;
    watchPowerSyncStatusContinuously();
    watchConnectivity();
    setBannerVisible(bannerVisible); // arms the side effects of a shown banner
    // A banner that is visible from the start goes through no change in setBannerVisible, so its
    // table counts and slow timer are started here.
    if (bannerVisible) {
        watchTableCounts();
        if (!slowTimer_.isActive())
            slowTimer_.start(durations().slowSyncMs);
    }
    if (firstSyncCompleted) {
        stage = InitializationStage::completed;
        statusMessage = localizedStageText(QStringLiteral("Database ready!"));
        setInitCompleteDeferred();
        emit changed();
    } else {
        startDetached(startInitialization(), this);
    }
}

void DbInitializationController::onClose()
{
    // Set before the rest so that a pending wait for the database to open, or a late connectivity
    // signal, sees the closed state and stops.
    closed_ = true;
    // Ends a running monitorSync early with false, instead of leaving it to wait for its timeout.
    if (monitorWait_)
        monitorWait_->complete(false);
    disconnect(statusSubscription_);
    disconnect(connectivity_);
    stopTableCounts();
    settleTimer_.stop();
    slowTimer_.stop();
}

// Sets the flag on a later turn of the event loop, so its observers do not run inside the caller's
// stage change. The application is the timer's context, so the flag is still set if the controller
// is gone by then.
void DbInitializationController::setInitCompleteDeferred()
{
    if (initCompleteObs().get())
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { initCompleteObs().set(true); });
}

// Changes stage, text and error together before one changed(). Leaving out the error clears the
// previous one. Reaching completed also opens the gate for the rest of the app, whichever text
// comes with it.
void DbInitializationController::updateStage(InitializationStage newStage, const QString &text,
                                             std::optional<QString> error)
{
    stage = newStage;
    statusMessage = localizedStageText(text);
    errorMessage = std::move(error);
    if (newStage == InitializationStage::completed) {
        firstSyncCompleted = true;
        setInitCompleteDeferred();
    }
    emit changed();
}

// Runs only from notStarted or error, so a second call during a run returns at once. Failures in
// any step arrive as exceptions and are sorted out after the try block: ignored while a session is
// being invalidated, turned into local-data mode when offline, and shown as an error otherwise.
QCoro::Task<void> DbInitializationController::startInitialization()
{
    if (stage != InitializationStage::notStarted && stage != InitializationStage::error) {
        log(QStringLiteral("Initialization already in progress or completed"));
        co_return;
    }
    if (sessionInvalidatingObs().get()) {
        log(QStringLiteral("ℹ️ Session is being invalidated — skipping DB initialization"));
        co_return;
    }
    // Each co_await can resume after the controller has been destroyed, so self is checked before
    // members are used again.
    QPointer<DbInitializationController> self(this);
    std::exception_ptr failure;
    try {
        // A sync completed earlier means usable local data, so this path needs neither a
        // connection nor a wait.
        const std::optional<syncdb::SyncStatus> current = PowerSyncManager::syncStatus();
        if (current && current->hasSynced.value_or(false)) {
            updateStage(InitializationStage::completed, QStringLiteral("Data up to date"));
            watchPowerSyncStatusContinuously();
            log(QStringLiteral("✅ hasSynced=true من مزامنة سابقة — تخطّي بوابة التهيئة"));
            co_return;
        }
        updateStage(InitializationStage::initializingDB, QStringLiteral("Initializing database..."));
        // No status means the database is not open. After a short delay this goes to the error
        // stage; the status subscription can resume from there once the database opens and reports
        // a connection or a completed sync.
        if (!PowerSyncManager::syncStatus()) {
            if (!co_await sleepWhileAlive(this, durations().notOpenDelayMs))
                co_return;
            updateStage(InitializationStage::initializingDB, QStringLiteral("Setting up local database..."));
            throw std::runtime_error("PowerSync not initialized. Please restart the app.");
        }
        watchPowerSyncStatusContinuously();
        updateStage(InitializationStage::connecting, QStringLiteral("Connecting to server..."));
        co_await waitForConnection();
        if (!self)
            co_return;
        updateStage(InitializationStage::syncing, QStringLiteral("Syncing data from server..."));
        const bool synced = co_await monitorSync();
        if (!self)
            co_return;
        // A timed-out first sync also ends in completed, so the user can work with the data that
        // has arrived. The banner stays up because hasSynced is still false.
        updateStage(InitializationStage::completed,
                    synced ? QStringLiteral("Database ready!") : QStringLiteral("Still syncing data…"));
        log(QStringLiteral("✅ Database initialization completed - Controllers will load on demand"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    const QString text = messageFromException(failure);
    AppErrors::report(text, QStringLiteral("DbInitializationController.startInitialization"));
    if (sessionInvalidatingObs().get()) {
        log(QStringLiteral("ℹ️ Initialization failed during session invalidation — suppressing error UI"));
        co_return;
    }
    const bool networkKnown = Registry::hasInstance() && Registry::instance().isRegistered<NetworkController>();
    // Stays false when the network state is unknown, so the error is shown and local data is not
    // chosen silently.
    bool offline = false;
    if (networkKnown) {
        try {
            offline = !Registry::instance().get<NetworkController>().isOnline.get();
        } catch (...) {
            offline = false;
        }
    }
    if (offline) {
        log(QStringLiteral("⚠️ Initialization failed but offline. Automatically continuing."));
        // continueAnyway acts only in the error stage, so the stage is set directly first. No
        // changed() is emitted in between, and readers go straight to completed.
        stage = InitializationStage::error;
        continueAnyway();
        co_return;
    }
    // The last error recorded by the sync layer takes precedence over the text of the exception.
    const QString detail =
        PowerSyncManager::lastSyncError && !PowerSyncManager::lastSyncError->isEmpty() ? *PowerSyncManager::lastSyncError : text;
    updateStage(InitializationStage::error, QStringLiteral("Initialization failed"), detail);
}

// Returns normally only when connected; a missing database or a timeout throws, which
// startInitialization turns into its error handling.
QCoro::Task<void> DbInitializationController::waitForConnection()
{
    syncdb::Database *db = PowerSyncManager::watchSyncStatus();
    if (!db)
        throw std::runtime_error("PowerSync not initialized");
    log(statusLine("PowerSync current status: connected=", db->status()));
    // Checked before subscribing, because statusChanged reports later changes and an existing
    // connection might produce none.
    if (db->status().connected) {
        log(QStringLiteral("PowerSync already connected"));
        co_return;
    }
    auto sink = std::make_unique<Completion>();
    // The raw pointer stays usable after ownership moves into awaitCompletion. It is also the
    // context of both connections, so they end together with the completion.
    Completion *slot = sink.get();
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, slot, [slot] { slot->complete(false); });
    connect(db, &syncdb::Database::statusChanged, slot, [slot](const syncdb::SyncStatus &s) {
        log(statusLine("PowerSync status: connected=", s));
        // Several connected statuses may arrive before the coroutine resumes; the first one
        // completes the wait.
        if (s.connected && !slot->isDone()) {
            PowerSyncManager::clearLastSyncError();
            slot->complete(true);
        }
    });
    // A destroyed controller also yields false. The code below then throws without touching
    // members, and startInitialization stops on its null self.
    completeWhenDestroyed(slot, this, false);
    limit.start(durations().connectionTimeoutMs);
    const bool connected = (co_await awaitCompletion(std::move(sink))).toBool();
    if (!connected) {
        if (PowerSyncManager::lastSyncError && !PowerSyncManager::lastSyncError->isEmpty())
            throw std::runtime_error(PowerSyncManager::lastSyncError->toStdString());
        throw std::runtime_error(localizedStageText(kConnectionTimeout).toStdString());
    }
    log(QStringLiteral("✅ Connected to PowerSync server"));
}

// Waits for the first complete sync and returns whether it happened; false means the timeout
// passed or the wait was ended from outside. Along the way it turns download counts into the
// visible status text.
QCoro::Task<bool> DbInitializationController::monitorSync()
{
    syncdb::Database *db = PowerSyncManager::watchSyncStatus();
    if (!db)
        throw std::runtime_error("PowerSync not initialized");
    if (db->status().hasSynced.value_or(false)) {
        log(QStringLiteral("Data already synced (hasSynced=true), skipping initial wait"));
        updateStage(InitializationStage::syncing, QStringLiteral("Data up to date"));
        co_await sleepWhileAlive(this, durations().alreadySyncedDelayMs);
        co_return true;
    }
    // Ends an earlier wait, since monitorWait_ can track only one and onClose reaches the wait
    // through it.
    if (monitorWait_)
        monitorWait_->complete(false);
    auto sink = std::make_unique<Completion>();
    Completion *slot = sink.get();
    monitorWait_ = slot;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, slot, [slot] {
        if (slot->isDone())
            return;
        log(QStringLiteral("⚠️ Sync timeout (15 min) — proceeding with available data"));
        slot->complete(false);
    });
    connect(db, &syncdb::Database::statusChanged, slot, [this, slot](const syncdb::SyncStatus &s) {
        // This check also guards the use of this below: onClose, which the destructor runs as
        // well, completes the tracked wait before the controller goes.
        if (slot->isDone())
            return;
        if (s.downloadProgress && s.downloadProgress->totalOperations > 0) {
            // Set by hand instead of through updateStage, because a text with counts, such as
            // "Syncing data... (120/400)", would match no table entry. Only the fixed part is
            // translated.
            stage = InitializationStage::syncing;
            statusMessage = localizedStageText(QStringLiteral("Syncing data... ")) +
                            QStringLiteral("(%1/%2)").arg(s.downloadProgress->downloadedOperations).arg(s.downloadProgress->totalOperations);
            errorMessage.reset();
            emit changed();
        }
        if (s.hasSynced.value_or(false)) {
            updateStage(InitializationStage::syncing, QStringLiteral("Sync complete"));
            slot->complete(true);
        }
    });
    limit.start(durations().firstSyncTimeoutMs);
    // The wait also ends when the controller closes (a sign-out drops it): the completion resumes
    // this coroutine at a later turn of the event loop, by when the controller may be gone.
    QPointer<DbInitializationController> self(this);
    const bool synced = (co_await awaitCompletion(std::move(sink))).toBool();
    // The null test comes first so that sleepWhileAlive is not handed a dead controller. The
    // result is still returned, and the caller makes its own check.
    if (!self || !co_await sleepWhileAlive(this, durations().afterSyncDelayMs))
        co_return synced;
    log(synced ? QStringLiteral("✅ Initial sync completed (hasSynced=true) — DB ready for use")
               : QStringLiteral("⚠️ Initialization unblocked WITHOUT a completed first sync — the banner stays up until "
                                "PowerSync actually drains"));
    co_return synced;
}

// Subscribes to the database status once; repeated calls return early, so other methods call it
// freely. While no database is open it leaves a single coroutine waiting and calls itself again
// after the opening.
void DbInitializationController::watchPowerSyncStatusContinuously()
{
    if (statusSubscription_ || closed_)
        return;
    try {
        syncdb::Database *db = PowerSyncManager::watchSyncStatus();
        if (!db) {
            if (waitingForDatabase_)
                return;
            waitingForDatabase_ = true;
            QPointer<DbInitializationController> self(this);
            // self is a parameter and not a capture: a coroutine copies its parameters into its
            // frame, while captures live in the lambda object, which is gone when this block ends.
            auto wait = [](QPointer<DbInitializationController> self) -> QCoro::Task<void> {
                // Until the database opens, or this controller goes.
                ObservableBase *opened = &PowerSyncManager::isInitializedNotifier();
                // The signal only says that something changed, so the value and the controller are
                // tested again after each wake-up.
                while (self && !PowerSyncManager::isInitializedNotifier().get())
                    co_await signalWhileAlive(opened, &ObservableBase::changed, self.data());
                if (!self || self->closed_)
                    co_return;
                self->waitingForDatabase_ = false;
                self->watchPowerSyncStatusContinuously();
            };
            startDetached(wait(self), this);
            return;
        }
        // Applies the present status first, because the signal brings only later ones.
        applySyncStatus(db->status());
        statusSubscription_ =
            connect(db, &syncdb::Database::statusChanged, this, [this](const syncdb::SyncStatus &s) { applySyncStatus(s); });
        // watchTableCounts gives up while no database is open, so a banner shown before the
        // opening gets its counts here.
        watchTableCounts();
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("DbInitializationController._watchPowerSyncStatusContinuously"));
    }
}

// Takes in one status: resumes after an error, updates the progress, stores the values the banner
// rules read, then recomputes the banner. The stored values must be written before the rules run,
// or the banner would follow the previous status.
void DbInitializationController::applySyncStatus(const syncdb::SyncStatus &status)
{
    const bool hasSynced = status.hasSynced.value_or(false);
    if (stage == InitializationStage::error && (status.connected || hasSynced) && !sessionInvalidatingObs().get()) {
        log(QStringLiteral("🔄 PowerSync recovered after a sync error — auto-resuming initialization (connected=") +
            flag(status.connected) + QStringLiteral(", hasSynced=") + flag(hasSynced) + QStringLiteral(")"));
        // QCoro tasks start running at the call, so retry has already moved the stage off error
        // when this line ends, and the next status does not start it again.
        startDetached(retry(), this);
    }
    // A full sync implies the organization data; otherwise the entry for priority 2 decides, and a
    // missing entry counts as not synced.
    const bool orgData = hasSynced || status.priorities.value(2).hasSynced.value_or(false);
    const bool downloading = status.downloading;
    std::optional<qint64> downloaded, total;
    if (status.downloadProgress) {
        downloaded = status.downloadProgress->downloadedOperations;
        total = status.downloadProgress->totalOperations;
    }
    const std::optional<double> before = downloadFraction;
    // Requiring a total of at least 1 avoids dividing by zero. The fraction does not fall during a
    // download: 30 of 100 gives 0.3, and if the total then grows to 200 with 40 done, 0.2 is
    // discarded and 0.3 stays.
    if (downloaded && total && *total >= 1) {
        const double f = std::clamp(double(*downloaded) / double(*total), 0.0, 1.0);
        downloadFraction = std::max(downloadFraction.value_or(0.0), f);
    } else if (!downloading) {
        // Cleared only once the download has stopped; a status without counts in the middle of a
        // download keeps the last fraction.
        downloadFraction.reset();
    }
    // The connected flag is not compared, so a status that differs only in it causes no redraw
    // here.
    const bool statusChanged = hasSynced != lastHasSynced || orgData != lastOrgDataSynced ||
                               downloading != lastDownloading || downloaded != lastDownloadedOps ||
                               total != lastTotalOps || before != downloadFraction;
    lastHasSynced = hasSynced;
    lastOrgDataSynced = orgData;
    lastDownloading = downloading;
    lastDownloadedOps = downloaded;
    lastTotalOps = total;
    if (isSyncSettledEnoughToDisarm(status.connected, lastDownloadedOps, lastDownloading, lastHasSynced, online(),
                                    lastTotalOps)) {
        // Once the backlog is gone, an earlier dismissal lapses too, so a later large download can
        // raise the banner again.
        bannerArmed = false;
        bannerDismissed = false;
    }
    recomputeBannerVisibility();
    if (statusChanged)
        emit changed();
}

// The order of the branches is the rule. Dismissal wins and hides at once; outstanding work shows
// the banner and cancels a pending hide; a visible banner with nothing outstanding waits for the
// settle timer. With 0 left the timer starts, and if 20 operations arrive before it fires, it
// stops and the banner stays.
void DbInitializationController::recomputeBannerVisibility(bool settleTimerFired)
{
    if (bannerDismissed) {
        setBannerVisible(false);
    } else if (isSyncOutstanding(bannerVisible, bannerArmed, lastDownloadedOps, lastDownloading, lastHasSynced,
                                 lastTotalOps)) {
        settleTimer_.stop();
        setBannerVisible(true);
    } else if (!bannerVisible) {
        // stays hidden
    } else if (settleTimerFired) {
        setBannerVisible(false);
    } else if (!settleTimer_.isActive()) {
        settleTimer_.start(durations().settleMs);
    }
}

// Acts only on a real change, so the slow timer measures from the moment the banner appeared.
// Hiding it also ends the row counts and clears syncSlow.
void DbInitializationController::setBannerVisible(bool visible)
{
    if (visible == bannerVisible)
        return;
    bannerVisible = visible;
    if (visible) {
        watchTableCounts();
        if (!slowTimer_.isActive())
            slowTimer_.start(durations().slowSyncMs);
    } else {
        stopTableCounts();
        slowTimer_.stop();
        syncSlow = false;
    }
    emit changed();
}

// Connects at most once. Losing the network can by itself settle a synced database, and no sync
// status need arrive to tell, so the banner is recomputed on each connectivity change.
void DbInitializationController::watchConnectivity()
{
    if (connectivity_ || !Registry::hasInstance() || !Registry::instance().isRegistered<NetworkController>())
        return;
    try {
        NetworkController &network = Registry::instance().get<NetworkController>();
        connectivity_ = connect(&network.isOnline, &ObservableBase::changed, this, [this] {
            if (closed_)
                return;
            if (bannerArmed) {
                const std::optional<syncdb::SyncStatus> s = PowerSyncManager::syncStatus();
                // The counts come from the last applied status, while the connection is read
                // afresh; no status at all counts as not connected.
                if (isSyncSettledEnoughToDisarm(s && s->connected, lastDownloadedOps, lastDownloading, lastHasSynced,
                                                online(), lastTotalOps))
                    bannerArmed = false;
            }
            recomputeBannerVisibility();
        });
    } catch (...) {
    }
}

// Watches the row counts of all listed tables through one query, and only while the banner is
// visible. Each table adds one part, such as SELECT 'users' AS t, COUNT(*) AS c FROM users, joined
// by UNION ALL, so every result carries one row per table.
void DbInitializationController::watchTableCounts()
{
    if (tableWatch_ || !bannerVisible)
        return;
    syncdb::Database *db = PowerSyncManager::watchSyncStatus();
    if (!db) {
        AppErrors::report(QStringLiteral("PowerSync not initialized"), QStringLiteral("DbInitializationController._watchTableCounts"));
        return;
    }
    QStringList parts;
    for (const QString &table : watchedTables())
        parts << QStringLiteral("SELECT '") + table + QStringLiteral("' AS t, COUNT(*) AS c FROM ") + table;
    syncdb::WatchOptions options;
    options.tables = watchedTables();
    options.throttleMs = durations().tableCountThrottleMs;
    tableWatch_ = db->watch(parts.join(QStringLiteral(" UNION ALL ")), {}, options, this);
    connect(tableWatch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        bool any = false;
        for (const syncdb::Row &row : rows) {
            const QString table = row.value(QStringLiteral("t")).toString();
            const qint64 count = row.value(QStringLiteral("c")).isNull() ? 0 : row.value(QStringLiteral("c")).toLongLong();
            // A table seen for the first time counts as a change even with 0 rows. One result
            // emits changed() at most once, however many tables moved.
            if (!tableRowCounts.contains(table) || tableRowCounts.value(table) != count) {
                tableRowCounts.insert(table, count);
                any = true;
            }
        }
        if (any)
            emit changed();
    });
    connect(tableWatch_, &syncdb::Watch::error, this, [](const QString &message) {
        AppErrors::report(message, QStringLiteral("DbInitializationController._watchTableCounts"));
    });
}

void DbInitializationController::stopTableCounts()
{
    // Deferred deletion lets a signal the watch is currently delivering finish. The pointer is
    // cleared at once, or watchTableCounts would take the dying watch for a live one. The last
    // counts remain in tableRowCounts.
    if (tableWatch_)
        tableWatch_->deleteLater();
    tableWatch_ = nullptr;
}

// Puts the stage back to notStarted, which startInitialization requires, and arms the banner
// again, so it shows until the sync has settled anew.
QCoro::Task<void> DbInitializationController::retry()
{
    stage = InitializationStage::notStarted;
    downloadFraction.reset();
    errorMessage.reset();
    statusMessage.clear();
    bannerDismissed = false;
    syncSlow = false;
    bannerArmed = true;
    recomputeBannerVisibility();
    emit changed();
    co_await startInitialization();
}

void DbInitializationController::continueAnyway()
{
    if (stage != InitializationStage::error)
        return;
    log(QStringLiteral("⚠️ User chose to continue without PowerSync connection"));
    // Set before updateStage, whose changed() would otherwise let readers see the banner once
    // more.
    bannerDismissed = true;
    updateStage(InitializationStage::completed, QStringLiteral("Using local data"));
    recomputeBannerVisibility();
}

// Hides the banner without touching the sync. The dismissal lasts until a status finds the sync
// settled, or until retry or a reset.
void DbInitializationController::dismissSyncBanner()
{
    bannerDismissed = true;
    recomputeBannerVisibility();
    emit changed();
}

void DbInitializationController::resetCompletionState()
{
    firstSyncCompleted = false;
    initCompleteObs().set(false);
    // A controller that has not been built needs no reset, as it starts from its field defaults.
    if (Registry::hasInstance() && Registry::instance().isControllerRegistered<DbInitializationController>() &&
        Registry::instance().hasBuilt<DbInitializationController>())
        Registry::instance().get<DbInitializationController>().resetInstance();
}

// Forgets all that was learned from the old database and starts over on the next turn of the event
// loop. The stored sync values must go, or the previous session's hasSynced would mark the new
// data as ready.
void DbInitializationController::resetInstance()
{
    if (monitorWait_)
        monitorWait_->complete(false);
    disconnect(statusSubscription_);
    // An empty connection lets the deferred watchPowerSyncStatusContinuously subscribe again; that
    // call also restarts the table counts stopped below.
    statusSubscription_ = {};
    stopTableCounts();
    lastHasSynced = lastOrgDataSynced = lastDownloading = false;
    lastDownloadedOps.reset();
    lastTotalOps.reset();
    settleTimer_.stop();
    slowTimer_.stop();
    // Assigned directly, since setBannerVisible would return early for a banner already visible
    // and leave the slow timer stopped.
    bannerVisible = true;
    bannerArmed = true;
    bannerDismissed = false;
    syncSlow = false;
    slowTimer_.start(durations().slowSyncMs);
    downloadFraction.reset();
    tableRowCounts.clear();
    stage = InitializationStage::notStarted;
    statusMessage.clear();
    errorMessage.reset();
    emit changed();
    QPointer<DbInitializationController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->watchPowerSyncStatusContinuously();
        startDetached(self->startInitialization(), self);
    });
}

SyncReadiness DbInitializationController::syncReadiness() const
{
    if (lastHasSynced)
        return SyncReadiness::full;
    return lastOrgDataSynced ? SyncReadiness::orgData : SyncReadiness::none;
}

// Stricter than the banner rule, with no threshold: 20 operations left count as outstanding here
// although they would not raise a hidden banner. An unknown count is outstanding as well.
bool DbInitializationController::isDownloadOutstanding() const
{
    if (bannerArmed || !lastHasSynced)
        return true;
    const std::optional<qint64> left = operationsLeft(lastDownloading, lastDownloadedOps, lastTotalOps);
    return !left || *left != 0;
}

// The error stage shows the banner even when bannerVisible is false, but a dismissal outranks
// both.
bool DbInitializationController::isSyncBannerVisible() const
{
    if (bannerDismissed)
        return false;
    return stage == InitializationStage::error || bannerVisible;
}

int DbInitializationController::tablesWithDataCount() const
{
    return int(std::count_if(tableRowCounts.cbegin(), tableRowCounts.cend(), [](qint64 c) { return c > 0; }));
}

qint64 DbInitializationController::totalRowCount() const
{
    qint64 sum = 0;
    for (qint64 c : tableRowCounts)
        sum += c;
    return sum;
}
