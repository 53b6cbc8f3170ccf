/*
 * Works out one sync phase from the network, the database stream and the upload queue, and paints
 * it as a coloured dot with a label. Signals from the notifiers, the controllers, the database and
 * the count stream lead to rebuild, which gathers the inputs, lets _pickState choose the phase and
 * hands the look from appearanceFor to apply. While the database is not open, rebuild takes a
 * shorter path that knows just the network and drops the queue count. A StreamDownTracker adds the
 * time aspect: its timer calls rebuild again once the stream has been down for the limit. What
 * comes from registered services is read through the replaceable functions of sources().
 */
#include "views/shell/sync_status_pill.h"

#include "bindings/registry.h"
#include "controllers/network/network_controller.h"
#include "controllers/sync/db_initialization_controller.h"
#include "services/sync/power_sync_manager.h"
#include "core/localization/app_language.h"
#include "core/localization/app_localizations.h"
#include "core/utils/app_flags.h"
#include "core/utils/clock.h"
#include "core/widgets/color_dot.h"
#include "services/upload/pending_upload_watchdog.h"
#include "services/upload/pending_uploads_service.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVariantAnimation>

#include <syncdb/database.h>

namespace {
// Replaces the alpha of the colour, so the 0xFF in the constants below matters only where they are
// used directly, as for the foregrounds.
QColor withAlpha(quint32 argb, double alpha)
{
    QColor c = QColor::fromRgba(argb);
    c.setAlphaF(alpha);
    return c;
}
constexpr quint32 kGreen = 0xFF07BD74;
constexpr quint32 kOrange = 0xFFF97316;
constexpr quint32 kRed = 0xFFF75555;
}

// The first matching check wins, so the order is the priority. With online, connected, pending = 3
// and uploadFailing the result is stalled, although syncing would match too; without the network
// the same queue gives offline.
SyncPillPhase _pickState(const SyncPillInputs &in)
{
    if (!in.online)
        return SyncPillPhase::offline;
    // Slow is not offline: the requests are still tried, and the words say why they take long.
    if (in.serverSlow && !(in.connected && in.pending == 0))
        return SyncPillPhase::slow;
    // Has to come before the plain pending check, which would otherwise turn a failing upload into
    // syncing.
    if (in.pending >= 1 && in.uploadFailing)
        return SyncPillPhase::stalled;
    if (in.pending >= 1)
        return SyncPillPhase::syncing;
    // Reached only with an empty queue. A stream that is down for less than the limit falls
    // through to firstSync instead of raising an alarm.
    if (!in.connected && in.streamDownLong)
        return SyncPillPhase::fault;
    // hasSynced alone is not enough: it may come from an earlier run, while awaitingFirstSync
    // tells that this opening has not had its data yet.
    if (in.connected && in.hasSynced && !in.awaitingFirstSync)
        return SyncPillPhase::synced;
    return SyncPillPhase::firstSync;
}

namespace {
// A count of a noun in Arabic: its own words for one and two, else the number with the noun's form.
QString arabicCount(int n, const QString &one, const QString &two, const QString &few, const QString &many)
{
    // One and two are whole phrases that carry the count in the word itself, so no number is put
    // in front of them.
    if (n == 1)
        return one;
    if (n == 2)
        return two;
    const ArabicPluralCategory category = arabicPluralCategory(n);
    return QString::number(n) + QLatin1Char(' ') + (category == ArabicPluralCategory::Few ? few : many);
}

// Turkish keeps the noun in the singular after a number, so just English needs a case for 1
// besides the Arabic forms.
QString salesText(int n)
{
    return tx(arabicCount(n, u"عملية بيع واحدة"_qs, u"عمليتا بيع"_qs, u"عمليات بيع"_qs, u"عملية بيع"_qs),
              n == 1 ? u"1 sale"_qs : QString::number(n) + u" sales"_qs, QString::number(n) + u" satış"_qs);
}

// With other set, the text follows a sales count: changesText(1, true) gives "1 other change" and
// changesText(3, false) gives "3 changes".
QString changesText(int n, bool other)
{
    const QString ar = arabicCount(n, u"تغيير واحد"_qs, u"تغييران"_qs, u"تغييرات"_qs, u"تغييرًا"_qs) + (other ? u" آخر"_qs : QString());
    const QString en = QString::number(n) + (other ? u" other"_qs : QString()) + (n == 1 ? u" change"_qs : u" changes"_qs);
    const QString tr = QString::number(n) + (other ? u" diğer"_qs : QString()) + u" değişiklik"_qs;
    return tx(ar, en, tr);
}
} // namespace

QString pendingMadeText(const PendingQueueSummary &pending)
{
    // The changes include the sales, so 3 changes with 2 sales leave 1 other: "2 sales and 1 other
    // change". The clamp keeps a summary with more sales than changes from giving a negative
    // count.
    const int others = std::max(0, pending.changes - pending.sales);
    if (pending.sales > 0 && others > 0)
        return salesText(pending.sales) + tx(u" و"_qs, u" and "_qs, u" ve "_qs) + changesText(others, true);
    if (pending.sales > 0)
        return salesText(pending.sales);
    // Also the result for a summary without sales or changes, which reads "0 changes"; callers
    // that want no text then must test the queue first, as appearanceFor does.
    return changesText(others, false);
}

QString pendingWaitingText(const PendingQueueSummary &pending)
{
    return pendingMadeText(pending) + tx(u" بانتظار الإرسال"_qs, u" waiting to be sent"_qs, u" gönderilmeyi bekliyor"_qs);
}

QString pendingOperationsText(int operations)
{
    const QString n = QString::number(operations);
    return tx(u"عمليات المزامنة: "_qs + n, n + (operations == 1 ? u" operation to upload"_qs : u" operations to upload"_qs),
              u"Yüklenecek işlem: "_qs + n);
}

_SyncPillState appearanceFor(SyncPillPhase phase, int pending)
{
    return appearanceFor(phase, PendingQueueSummary{pending, pending, 0});
}

_SyncPillState appearanceFor(SyncPillPhase phase, const PendingQueueSummary &queue)
{
    // Whether a count is shown depends on the queued operations, while its words come from the
    // sales and changes behind them.
    const int pending = queue.operations;
    const QString n = pending >= 1 ? pendingMadeText(queue) : QString();
    switch (phase) {
    case SyncPillPhase::synced:
        return {withAlpha(kGreen, 0.10), QColor::fromRgba(kGreen), tx(u"متزامن", u"Synced", u"Senkronize"), true};
    case SyncPillPhase::firstSync:
        return {withAlpha(kOrange, 0.12), QColor::fromRgba(kOrange),
                tx(u"جاري مزامنة البيانات...", u"Syncing data...", u"Veri senkronize ediliyor..."), true};
    case SyncPillPhase::syncing:
        return {withAlpha(kOrange, 0.12), QColor::fromRgba(kOrange),
                tx(u"جاري المزامنة… ", u"Syncing… ", u"Senkronize ediliyor… ") + n, true};
    case SyncPillPhase::fault:
        return {withAlpha(kRed, 0.12), QColor::fromRgba(kRed), tx(u"خلل في المزامنة", u"Sync problem", u"Eşitleme sorunu"), false};
    case SyncPillPhase::stalled:
        return {withAlpha(kRed, 0.12), QColor::fromRgba(kRed),
                tx(u"تعذّرت المزامنة… ", u"Sync stalled… ", u"Senkronizasyon takıldı… ") + n, false};
    case SyncPillPhase::slow: {
        QString label = tx(u"الخادم بطيء في الاستجابة", u"The server is slow to answer", u"Sunucu yanıt vermekte yavaş");
        // Slow and offline can also hold with nothing queued, so the waiting text is added just
        // when there is a queue.
        if (pending >= 1)
            label += QStringLiteral(" · ") + pendingWaitingText(queue);
        return {withAlpha(kOrange, 0.12), QColor::fromRgba(kOrange), label, true};
    }
    // Leaves the switch for the offline look below, which so also serves as the result for a value
    // without a case.
    case SyncPillPhase::offline:
        break;
    }
    QString label = tx(u"غير متصل", u"Offline", u"Çevrimdışı");
    if (pending >= 1)
        label += QStringLiteral(" · ") + pendingWaitingText(queue);
    return {withAlpha(kRed, 0.10), QColor::fromRgba(kRed), label, false};
}

// The timeout handler captures this, so the tracker must stay where it was built. The timer is a
// member, so the connection ends with it.
StreamDownTracker::StreamDownTracker(std::function<void()> rebuild, int limitMs) : rebuild_(std::move(rebuild)), limitMs_(limitMs)
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (rebuild_)
            rebuild_();
    });
}

// Returns true once the stream has been down for limitMs_. With a limit of 30000, a first call at
// second 0 and another at second 12, the elapsed time is 12000, still below the limit. The timer
// started by the first call is left running and fires at second 30, when the rebuild calls track
// again and gets true.
bool StreamDownTracker::track(bool connected, const QDateTime &now)
{
    if (connected) {
        downSince_.reset();
        timer_.stop();
        return false;
    }
    // Only the first call of an outage sets the start; later rebuilds must not move it, or the
    // limit would never be reached.
    if (!downSince_)
        downSince_ = now;
    const qint64 elapsed = downSince_->msecsTo(now);
    if (elapsed >= limitMs_)
        return true;
    // Waits for the rest of the limit, not the whole of it. Should the timer fire slightly early,
    // the next call starts it again for what is left.
    if (!timer_.isActive())
        timer_.start(int(limitMs_ - elapsed));
    return false;
}

// One set of functions shared by the pills. The defaults look the services up in the Registry at
// each call, so a service registered after the first use is still found.
SyncStatusPill::Sources &SyncStatusPill::sources()
{
    static Sources s = [] {
        Sources d;
        d.networkOnline = [] {
            // Without a NetworkController the network counts as present, so the pill does not
            // claim to be offline for lack of a source.
            if (!Registry::hasInstance() || !Registry::instance().isRegistered<NetworkController>())
                return true;
            return Registry::instance().get<NetworkController>().isOnline.get();
        };
        d.serverSlow = [] {
            if (!Registry::hasInstance() || !Registry::instance().isRegistered<NetworkController>())
                return false;
            return Registry::instance().get<NetworkController>().isServerSlow.get();
        };
        d.recheck = [] {
            if (Registry::hasInstance() && Registry::instance().isRegistered<NetworkController>())
                Registry::instance().get<NetworkController>().recheck();
        };
        d.resetWatchdog = [] {
            if (Registry::hasInstance() && Registry::instance().isRegistered<PendingUploadWatchdog>())
                Registry::instance().get<PendingUploadWatchdog>().resetBackoff();
        };
        d.checkpointSinceOpen = [] { return PowerSyncManager::checkpointSinceOpen(); };
        d.reconnect = [] { PowerSyncManager::reconnectWithCurrentRole(); };
        d.firstSyncBannerUp = []() -> std::optional<bool> {
            if (!Registry::hasInstance() || !dbInitControllerReadyObs().get() ||
                !Registry::instance().isRegistered<DbInitializationController>())
                return std::nullopt;
            return Registry::instance().get<DbInitializationController>().bannerVisible;
        };
        return d;
    }();
    return s;
}

// Here synced means just "neither offline nor slow", and says nothing about the data. A slow
// server is reported only while the stream is down, since a connected stream is an answer in
// itself.
SyncPillPhase SyncStatusPill::connectionNow(bool connected)
{
    const Sources &src = sources();
    const bool networkOnline = src.networkOnline && src.networkOnline();
    if (!isPillOnline(PowerSyncManager::lastCredentialsAt, Clock::now(), networkOnline, connected))
        return SyncPillPhase::offline;
    if (!connected && src.serverSlow && src.serverSlow())
        return SyncPillPhase::slow;
    return SyncPillPhase::synced;
}

// Read when a pill is constructed, so a new value does not reach pills that already exist.
int &SyncStatusPill::streamDownLimitMs()
{
    static int ms = 30'000;
    return ms;
}

SyncStatusPill::SyncStatusPill(QWidget *parent)
    : QWidget(parent), tracker_([this] { rebuild(); }, streamDownLimitMs())
{
    setObjectName(QStringLiteral("SyncStatusPill"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    dot_ = new ColorDot(QColor(), 8, this);
    pulse_ = new QVariantAnimation(this);
    connect(pulse_, &QVariantAnimation::valueChanged, dot_, [this](const QVariant &v) { dot_->setOpacity(v.toDouble()); });
    pulse_->setDuration(1600);
    // The pulse starts and ends at full opacity, so the endless loop has no visible jump between
    // two rounds.
    pulse_->setKeyValueAt(0, 1.0);
    pulse_->setKeyValueAt(0.5, 0.45);
    pulse_->setKeyValueAt(1, 1.0);
    pulse_->setLoopCount(-1);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("sync_pill_label"));
    QFont f = text_->font();
    f.setPixelSize(12);
    f.setBold(true);
    text_->setFont(f);
    row->addWidget(dot_);
    row->addWidget(text_, 1);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

    connect(&PowerSyncManager::isInitializedNotifier(), &ObservableBase::changed, this, &SyncStatusPill::rebuild);
    connect(&PowerSyncManager::databaseOpenNotifier(), &ObservableBase::changed, this, &SyncStatusPill::rebuild);
    connect(&dbInitControllerReadyObs(), &ObservableBase::changed, this, &SyncStatusPill::rebuild);
    if (Registry::hasInstance() && Registry::instance().isRegistered<NetworkController>()) {
        NetworkController &network = Registry::instance().get<NetworkController>();
        connect(&network.isOnline, &ObservableBase::changed, this, &SyncStatusPill::rebuild);
        connect(&network.isServerSlow, &ObservableBase::changed, this, &SyncStatusPill::rebuild);
    }
    // Must stay last: rebuild writes to the dot, the label and the animation made above.
    rebuild();
}

SyncStatusPill::~SyncStatusPill() { tracker_.cancel(); }

QString SyncStatusPill::label() const { return text_->text(); }

void SyncStatusPill::ensureCount()
{
    if (countWatching_)
        return;
    // Raised before the watch is created, so a rebuild that runs in the meantime does not
    // subscribe a second time.
    countWatching_ = true;
    PendingCountStream *stream = PendingUploadsService::watchPendingCount(this);
    countWatch_ = stream;
    connect(stream, &PendingCountStream::summary, this, [this](const PendingQueueSummary &summary) {
        summary_ = summary;
        pending_ = summary.operations;
        rebuild();
    });
    if (syncdb::Database *db = PowerSyncManager::watchSyncStatus())
        connect(db, &syncdb::Database::statusChanged, this, &SyncStatusPill::rebuild);
    if (Registry::hasInstance() && Registry::instance().isRegistered<DbInitializationController>())
        connect(&Registry::instance().get<DbInitializationController>(), &DbInitializationController::changed, this, &SyncStatusPill::rebuild);
}

// Each run derives the look afresh from the current sources, so any signal may call it in any
// order.
void SyncStatusPill::rebuild()
{
    const Sources &src = sources();
    const bool networkOnline = src.networkOnline && src.networkOnline();
    // The database open is enough: a start without the network reads the queue on disk.
    if (!PowerSyncManager::watchSyncStatus()) {
        networkOnly_ = true;
        // Deleted later and not at once, because this rebuild may be running from a signal of that
        // very stream.
        if (countWatch_)
            countWatch_->deleteLater();
        countWatch_ = nullptr;
        // Lowered so that the next opening of the database subscribes to a new count stream.
        countWatching_ = false;
        pending_ = 0;
        summary_ = {};
        phase_ = networkOnline ? SyncPillPhase::firstSync : SyncPillPhase::offline;
        setToolTip(QString());
        apply(appearanceFor(phase_, 0));
        return;
    }
    networkOnly_ = false;
    if (!countWatching_) {
        // Known from the opening of the database, before the live count answers.
        summary_ = PendingUploadsService::summaryNotifier().get();
        pending_ = summary_.operations;
    }
    // Comes after the block above because it raises countWatching_, which would make that block
    // skip the stored summary.
    ensureCount();
    const std::optional<syncdb::SyncStatus> status = PowerSyncManager::syncStatus();
    SyncPillInputs in;
    in.pending = pending_;
    in.connected = status && status->connected;
    in.hasSynced = status && status->hasSynced.value_or(false);
    // Goes through connectionNow so that other indicators using it agree with the pill; slow
    // counts as online here.
    in.online = connectionNow(in.connected) != SyncPillPhase::offline;
    // A recorded error with an empty queue is not an upload failure, so pending_ is tested first.
    in.uploadFailing = pending_ >= 1 && (PowerSyncManager::lastSyncError.has_value() || (status && status->uploadError.has_value()));
    // A stream down while the network is gone is the network's doing, not a problem of the sync: the
    // time that tells one starts when the network is back.
    in.streamDownLong = tracker_.track(in.connected || !in.online, Clock::now());
    in.serverSlow = src.serverSlow && src.serverSlow();
    const std::optional<bool> bannerUp = src.firstSyncBannerUp ? src.firstSyncBannerUp() : std::nullopt;
    const bool checkpoint = src.checkpointSinceOpen ? src.checkpointSinceOpen() : false;
    // Holds until a checkpoint has arrived since the opening, and also while the first sync banner
    // is up. A controller that is not ready counts as no banner.
    in.awaitingFirstSync = !checkpoint || bannerUp.value_or(false);
    phase_ = _pickState(in);
    QString tip = in.online && (in.uploadFailing || in.streamDownLong)
                      ? tx(u"انقر لإعادة محاولة المزامنة", u"Tap to retry syncing", u"Senkronizasyonu yeniden denemek için dokunun")
                      : tx(u"اضغط لإعادة فحص الاتصال", u"Tap to re-check the connection", u"Bağlantıyı yeniden denetlemek için dokunun");
    // Puts up to three facts on separate lines, for example "1 sale waiting to be sent", "3
    // operations to upload" and the hint for the tap.
    if (pending_ >= 1)
        tip = pendingWaitingText(summary_) + QLatin1Char('\n') + pendingOperationsText(pending_) + QLatin1Char('\n') + tip;
    setToolTip(tip);
    apply(appearanceFor(phase_, summary_));
}

void SyncStatusPill::apply(const _SyncPillState &state)
{
    // The selector names the pill's own id, so the background and the radius are not inherited by
    // the label and the dot inside it.
    setStyleSheet(QStringLiteral("#SyncStatusPill { background: rgba(%1,%2,%3,%4); border-radius: 12px; }")
                      .arg(state.background.red())
                      .arg(state.background.green())
                      .arg(state.background.blue())
                      .arg(state.background.alpha()));
    text_->setStyleSheet(QStringLiteral("color: %1;").arg(state.foreground.name()));
    dot_->setColor(QColor(state.foreground.rgb()));
    text_->setText(state.label);
    if (state.pulse) {
        if (pulse_->state() != QAbstractAnimation::Running)
            pulse_->start();
    } else {
        pulse_->stop();
        // Stopping can leave the dot at a half-faded value such as 0.45, so full opacity is
        // restored.
        dot_->setOpacity(1.0);
    }
}

void SyncStatusPill::tap()
{
    if (networkOnly_)
        return;
    const QDateTime now = Clock::now();
    // Taps within 5 seconds of the last accepted one are dropped and do not extend the pause:
    // after a tap at second 0, one at 4.9 is ignored and one at 5 counts.
    if (lastTap_ && lastTap_->msecsTo(now) < 5000)
        return;
    lastTap_ = now;
    const Sources &src = sources();
    if (src.recheck)
        src.recheck();
    if (src.resetWatchdog)
        src.resetWatchdog();
    // A failing reconnect must not throw through Qt's event handling; the pill goes on showing the
    // state it reads from its sources.
    try {
        if (src.reconnect)
            src.reconnect();
    } catch (...) {
    }
}

void SyncStatusPill::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        tap();
    QWidget::mousePressEvent(event);
}

void SyncStatusPill::changeEvent(QEvent *event)
{
    // The label and the tooltip are stored as finished text, so a new language shows only after
    // they are built again.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}
