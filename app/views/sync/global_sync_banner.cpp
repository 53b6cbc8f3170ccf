/*
 * Draws a strip that reports sync progress or a sync failure, and a wrapper with a button that
 * renews the connection. The strip is fed by signals: each connected source leads to refresh(),
 * which reads the current state again and rewrites the widgets, so no signal needs to carry data.
 * Visibility is decided first, then error against progress, then the texts. The wrapper works
 * apart from the strip: a click runs steps from a shared, replaceable set, with their exceptions
 * swallowed so that one failing step does not stop the others.
 */
#include "views/sync/global_sync_banner.h"
#include "views/shell/sync_status_pill.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/network/network_controller.h"
#include "controllers/sync/db_initialization_controller.h"
#include "services/sync/power_sync_manager.h"
#include "core/localization/app_language.h"
#include "services/upload/pending_upload_watchdog.h"
#include "core/utils/app_flags.h"
#include "core/utils/responsive.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// Either live signal is enough; without one, a recent credentials fetch still counts for under 30
// seconds. A fetch 29,999 ms ago gives true, one 30,000 ms ago gives false, and no recorded fetch
// gives false.
bool isPillOnline(std::optional<QDateTime> lastCredentialsFetch, const QDateTime &now, bool networkOnline, bool connected)
{
    if (networkOnline || connected)
        return true;
    return lastCredentialsFetch && lastCredentialsFetch->msecsTo(now) < 30'000;
}

// Returns a reference to one function shared by the process, so assigning to it replaces the
// sign-in test for all banners. The default looks the controller up at each call and answers false
// while the registry or the controller is missing.
std::function<bool()> &GlobalSyncBanner::isSignedIn()
{
    static std::function<bool()> f = [] {
        if (!Registry::hasInstance())
            return false;
        Registry &r = Registry::instance();
        return r.isRegistered<AuthController>() && r.get<AuthController>().isLoggedIn;
    };
    return f;
}

GlobalSyncBanner::GlobalSyncBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GlobalSyncBanner"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 12, 0);
    column->setSpacing(2);
    progressRow_ = new QWidget(this);
    auto *row = new QHBoxLayout(progressRow_);
    row->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(progressRow_);
    title_->setObjectName(QStringLiteral("sync_banner_title"));
    counters_ = new QLabel(progressRow_);
    counters_->setObjectName(QStringLiteral("sync_banner_counters"));
    cloud_ = new QLabel(progressRow_);
    cloud_->setObjectName(QStringLiteral("sync_banner_cloud"));
    progress_ = new QLabel(progressRow_);
    progress_->setObjectName(QStringLiteral("sync_banner_progress"));
    close_ = new QToolButton(progressRow_);
    close_->setObjectName(QStringLiteral("sync_banner_close"));
    close_->setText(QStringLiteral("✕"));
    row->addWidget(title_, 1);
    row->addWidget(counters_);
    row->addWidget(cloud_);
    row->addWidget(progress_);
    row->addWidget(close_);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(3);
    errorRow_ = new QWidget(this);
    auto *errorLayout = new QGridLayout(errorRow_);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorTitle_ = new QLabel(errorRow_);
    errorTitle_->setObjectName(QStringLiteral("sync_banner_error_title"));
    errorTitle_->setStyleSheet(QStringLiteral("color: #F75555;"));
    retry_ = new QPushButton(errorRow_);
    retry_->setObjectName(QStringLiteral("sync_banner_retry"));
    retry_->setFlat(true);
    continue_ = new QToolButton(errorRow_);
    continue_->setObjectName(QStringLiteral("sync_banner_continue"));
    continue_->setText(QStringLiteral("✕"));
    errorDetail_ = new QLabel(errorRow_);
    errorDetail_->setObjectName(QStringLiteral("sync_banner_error_detail"));
    errorDetail_->setWordWrap(true);
    errorDetail_->setStyleSheet(QStringLiteral("color: grey; font-size: 11px;"));
    errorLayout->addWidget(new QLabel(QStringLiteral("⚠"), errorRow_), 0, 0);
    errorLayout->addWidget(errorTitle_, 0, 1);
    errorLayout->addWidget(retry_, 0, 2);
    errorLayout->addWidget(continue_, 0, 3);
    errorLayout->addWidget(errorDetail_, 1, 1, 1, 3);
    errorLayout->setColumnStretch(1, 1);
    column->addWidget(progressRow_);
    column->addWidget(bar_);
    column->addWidget(errorRow_);

    // Looked up at click time instead of stored, so the buttons reach a controller registered
    // after the banner was built and do nothing while there is none.
    auto controller = [] () -> DbInitializationController * {
        if (!Registry::hasInstance())
            return nullptr;
        Registry &r = Registry::instance();
        return r.isRegistered<DbInitializationController>() ? &r.get<DbInitializationController>() : nullptr;
    };
    connect(close_, &QToolButton::clicked, this, [controller] {
        if (DbInitializationController *c = controller())
            c->dismissSyncBanner();
    });
    connect(retry_, &QPushButton::clicked, this, [controller] {
        if (DbInitializationController *c = controller())
            c->retry();
    });
    connect(continue_, &QToolButton::clicked, this, [controller] {
        if (DbInitializationController *c = controller())
            c->continueAnyway();
    });
    connect(&hasOpenedHomeObs(), &ObservableBase::changed, this, &GlobalSyncBanner::refresh);
    connect(&dbInitControllerReadyObs(), &ObservableBase::changed, this, &GlobalSyncBanner::refresh);
    if (Registry::hasInstance() && Registry::instance().isRegistered<AuthController>())
        connect(&Registry::instance().get<AuthController>(), &AuthController::changed, this, &GlobalSyncBanner::refresh);
    refresh();
}

// isVisibleTo(this) asks whether the error row would show if the banner did, so a hidden banner
// does not affect the choice.
QString GlobalSyncBanner::title() const { return errorRow_->isVisibleTo(this) ? errorTitle_->text() : title_->text(); }
QString GlobalSyncBanner::progressText() const { return progress_->text(); }

void GlobalSyncBanner::refresh()
{
    // Needs both the registration and the ready flag; otherwise c is null and the banner stays
    // hidden. A change of the flag calls refresh() again, which is how a late controller is picked
    // up.
    DbInitializationController *c = Registry::hasInstance() && Registry::instance().isRegistered<DbInitializationController>() &&
                                             dbInitControllerReadyObs().get()
                                         ? &Registry::instance().get<DbInitializationController>()
                                         : nullptr;
    // refresh() runs again on each of these signals, so the dynamic property limits the connecting
    // to the first run that finds a controller. Without it each run would add another set of
    // connections, and one change would trigger more and more refreshes.
    if (c && !property("watching").toBool()) {
        setProperty("watching", true);
        connect(c, &DbInitializationController::changed, this, &GlobalSyncBanner::refresh);
        if (Registry::instance().isRegistered<NetworkController>()) {
            NetworkController &network = Registry::instance().get<NetworkController>();
            connect(&network.isOnline, &ObservableBase::changed, this, &GlobalSyncBanner::refresh);
            connect(&network.isServerSlow, &ObservableBase::changed, this, &GlobalSyncBanner::refresh);
        }
        if (syncdb::Database *db = PowerSyncManager::watchSyncStatus())
            connect(db, &syncdb::Database::statusChanged, this, &GlobalSyncBanner::refresh);
    }
    // c is tested first because the last condition dereferences it; past the early return below, c
    // is therefore known not to be null.
    shown_ = c && isSignedIn()() && hasOpenedHomeObs().get() && c->isSyncBannerVisible();
    setVisible(shown_);
    if (!shown_)
        return;
    const bool error = c->stage == InitializationStage::error;
    progressRow_->setVisible(!error);
    bar_->setVisible(!error);
    errorRow_->setVisible(error);
    setStyleSheet(error ? QStringLiteral("#GlobalSyncBanner { background: rgba(247,85,85,20); border-bottom: 1px solid #F75555; }")
                        : QStringLiteral("#GlobalSyncBanner { border-bottom: 1px solid rgba(2,119,191,40); }"));
    if (error) {
        errorTitle_->setText(tx(u"فشلت المزامنة", u"Sync failed", u"Senkronizasyon başarısız"));
        retry_->setText(tx(u"إعادة المحاولة", u"Retry", u"Tekrar Dene"));
        const QString detail = c->errorMessage.value_or(QString()).trimmed();
        errorDetail_->setVisible(!detail.isEmpty());
        errorDetail_->setText(detail);
        return;
    }
    // One state, one message: what the pill says of the connection, the strip says too.
    const std::optional<syncdb::SyncStatus> status = PowerSyncManager::syncStatus();
    const SyncPillPhase connection = SyncStatusPill::connectionNow(status && status->connected);
    // The first matching case wins: a connection problem outranks slow sync, and both outrank the
    // ordinary wording. The controller's own message appears when none of these holds, no download
    // is outstanding and the message is not empty.
    if (connection == SyncPillPhase::offline)
        title_->setText(tx(u"المزامنة متوقفة: غير متصل", u"Sync paused: offline", u"Senkronizasyon duraklatıldı: çevrimdışı"));
    else if (connection == SyncPillPhase::slow)
        title_->setText(tx(u"الخادم بطيء في الاستجابة، تستمر المزامنة", u"The server is slow to answer; syncing goes on",
                           u"Sunucu yanıt vermekte yavaş; senkronizasyon sürüyor"));
    else if (c->syncSlow)
        title_->setText(tx(u"المزامنة تستغرق وقتاً أطول من المعتاد", u"Sync is taking longer than usual",
                           u"Senkronizasyon normalden uzun sürüyor"));
    else if (c->isDownloadOutstanding() || c->statusMessage.isEmpty())
        title_->setText(tx(u"جاري مزامنة البيانات...", u"Syncing data...", u"Veri senkronize ediliyor..."));
    else
        title_->setText(c->statusMessage);
    // The isolate characters keep the counters in left-to-right order inside an Arabic layout.
    counters_->setText(QStringLiteral("\u2066▦ %1 | ▤ %2/52\u2069").arg(c->totalRowCount()).arg(c->tablesWithDataCount()));
    if (c->lastHasSynced)
        cloud_->setText(QStringLiteral("☁ ✓"));
    else if (c->lastDownloadedOps && c->lastTotalOps && *c->lastTotalOps >= 1)
        cloud_->setText(QStringLiteral("\u2066☁ %1 / %2\u2069").arg(*c->lastDownloadedOps).arg(*c->lastTotalOps));
    else
        cloud_->setText(QStringLiteral("☁"));
    // Falls back from the percentage to the bare operation count, then to empty text. A fraction
    // of 0.256 gives "26%" here and 256 of 1000 on the bar below.
    if (c->downloadFraction)
        progress_->setText(QString::number(std::lround(*c->downloadFraction * 100)) + QStringLiteral("%"));
    else if (c->lastDownloadedOps)
        progress_->setText(QString::number(*c->lastDownloadedOps));
    else
        progress_->setText(QString());
    close_->setVisible(c->syncSlow);
    // The bar has three states: a measured share in thousandths, a full bar after a sync, and
    // otherwise the range 0 to 0, which Qt draws as a busy indicator. The clamp matters because
    // QProgressBar ignores a value outside its range.
    if (c->downloadFraction) {
        bar_->setRange(0, 1000);
        bar_->setValue(int(std::lround(std::clamp(*c->downloadFraction, 0.0, 1.0) * 1000)));
    } else if (c->lastHasSynced) {
        bar_->setRange(0, 1);
        bar_->setValue(1);
    } else {
        bar_->setRange(0, 0);
    }
}

// The defaults are built by a lambda that runs once, at the first call. Later calls return the
// same object, so a caller can swap a single step and keep the others.
SyncRefreshWrapper::Steps &SyncRefreshWrapper::steps()
{
    static Steps s = [] {
        Steps d;
        d.recheckNetwork = []() -> QCoro::Task<void> {
            if (Registry::hasInstance() && Registry::instance().isRegistered<NetworkController>())
                co_await Registry::instance().get<NetworkController>().recheck();
        };
        d.resumeConnection = []() -> QCoro::Task<void> { co_await PowerSyncManager::resumeConnection(); };
        d.resetWatchdog = [] {
            if (Registry::hasInstance() && Registry::instance().isRegistered<PendingUploadWatchdog>())
                Registry::instance().get<PendingUploadWatchdog>().resetBackoff();
        };
        return d;
    }();
    return s;
}

namespace {
// Takes the step by value so the function object lives in this coroutine's frame until the step
// ends; a capturing coroutine lambda would otherwise lose its captures at a suspension. An empty
// function counts as done at once. The try block covers the call itself as well as the wait.
QCoro::Task<void> swallow(std::function<QCoro::Task<void>()> step)
{
    if (!step)
        co_return;
    try {
        co_await step();
    } catch (...) {
    }
}
}

QCoro::Task<void> SyncRefreshWrapper::refreshConnectionAndSync(Also also)
{
    // The three start together; each error is ignored.
    QCoro::Task<void> network = swallow(steps().recheckNetwork);
    QCoro::Task<void> resume = swallow(steps().resumeConnection);
    QCoro::Task<void> extra = swallow(also);
    // Awaiting one after another adds no time, since all are already running: waits of 1, 3 and 2
    // seconds take about 3 in total. The watchdog is reset after the last has ended, even when
    // some failed.
    co_await std::move(network);
    co_await std::move(resume);
    co_await std::move(extra);
    try {
        if (steps().resetWatchdog)
            steps().resetWatchdog();
    } catch (...) {
    }
}

SyncRefreshWrapper::SyncRefreshWrapper(QWidget *child, Also also, QWidget *parent) : QWidget(parent), also_(std::move(also))
{
    setObjectName(QStringLiteral("SyncRefreshWrapper"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("sync_refresh_button"));
    refresh->setText(QStringLiteral("⟳"));
    refresh->setToolTip(tx(u"تحديث", u"Refresh", u"Yenile"));
    row->addWidget(refresh);
    column->addLayout(row);
    if (child)
        column->addWidget(child, 1);
    // The returned task is not kept, because a QCoro coroutine goes on after its Task object is
    // destroyed. also_ is passed by value, so the running refresh does not read the member later.
    connect(refresh, &QToolButton::clicked, this, [this] { refreshConnectionAndSync(also_); });
}
