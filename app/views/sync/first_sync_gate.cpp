/*
 * Covers a piece of screen with a progress notice until enough of the pharmacy's data is local,
 * and supplies a warning line for pages with figures. FirstSyncGate keeps its child and the notice
 * as pages of one stack; status signals call rebuild(), which judges the readiness anew and picks
 * the page. FirstDownloadNotice asks the simpler question in isFirstSyncPending() and shows or
 * hides itself. Both depend on the initialised flag: before it is set, neither treats a first sync
 * as pending.
 */
#include "views/sync/first_sync_gate.h"

#include "bindings/registry.h"
#include "controllers/sync/db_initialization_controller.h"
#include "services/sync/power_sync_manager.h"
#include "core/localization/app_language.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>
#include <syncdb/database.h>

// A database that is not initialised gives false. After that, a missing status or an unknown
// hasSynced counts as not synced and gives true.
bool FirstSyncGate::isFirstSyncPending()
{
    if (!PowerSyncManager::isInitializedNotifier().get())
        return false;
    const std::optional<syncdb::SyncStatus> status = PowerSyncManager::syncStatus();
    return !(status && status->hasSynced.value_or(false));
}

// Groups digits in threes from the right and puts the sign back last, so it is not counted as a
// digit. For 1234567 a comma goes in at index 4, then at 1, giving 1,234,567; 999 starts at index
// 0 and stays as it is.
QString FirstSyncGate::_fmt(qint64 n)
{
    QString digits = QString::number(n < 0 ? -n : n);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return n < 0 ? QStringLiteral("-") + digits : digits;
}

FirstSyncGate::FirstSyncGate(QWidget *child, bool compact, bool requireFullSync, QWidget *parent)
    : QWidget(parent), child_(child), compact_(compact), requireFullSync_(requireFullSync)
{
    setObjectName(QStringLiteral("FirstSyncGate"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    if (child)
        stack_->addWidget(child);
    notice_ = new QWidget(this);
    notice_->setObjectName(compact ? QStringLiteral("_SyncCompactLine") : QStringLiteral("_SyncPanel"));
    auto *column = new QVBoxLayout(notice_);
    column->setAlignment(Qt::AlignCenter);
    title_ = new QLabel(notice_);
    title_->setObjectName(QStringLiteral("first_sync_title"));
    QFont f = title_->font();
    f.setBold(!compact);
    title_->setFont(f);
    title_->setAlignment(Qt::AlignCenter);
    explanation_ = new QLabel(notice_);
    explanation_->setWordWrap(true);
    explanation_->setAlignment(Qt::AlignCenter);
    bar_ = new QProgressBar(notice_);
    bar_->setTextVisible(false);
    bar_->setFixedSize(220, 6);
    counts_ = new QLabel(notice_);
    counts_->setObjectName(QStringLiteral("first_sync_counts"));
    counts_->setAlignment(Qt::AlignCenter);
    waiting_ = new QLabel(notice_);
    waiting_->setObjectName(QStringLiteral("first_sync_waiting"));
    waiting_->setAlignment(Qt::AlignCenter);
    if (!compact) {
        auto *icon = new QLabel(QStringLiteral("☁"), notice_);
        QFont big = icon->font();
        big.setPixelSize(48);
        icon->setFont(big);
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
    }
    column->addWidget(title_);
    column->addWidget(explanation_);
    column->addWidget(bar_, 0, Qt::AlignHCenter);
    column->addWidget(counts_);
    column->addWidget(waiting_);
    stack_->addWidget(notice_);
    connect(&PowerSyncManager::isInitializedNotifier(), &ObservableBase::changed, this, &FirstSyncGate::rebuild);
    if (syncdb::Database *db = PowerSyncManager::watchSyncStatus())
        connect(db, &syncdb::Database::statusChanged, this, &FirstSyncGate::rebuild);
    rebuild();
}

// child_ is a QPointer, so a child destroyed elsewhere reads as null and the answer becomes false.
bool FirstSyncGate::showsChild() const { return child_ && stack_->currentWidget() == child_; }
QString FirstSyncGate::noticeTitle() const { return title_->text(); }
// isVisibleTo(notice_) asks whether the label would show if the notice did, so the result does not
// depend on the window being open.
QString FirstSyncGate::countLine() const { return counts_->isVisibleTo(notice_) ? counts_->text() : QString(); }
bool FirstSyncGate::waitingLineShown() const { return waiting_->isVisibleTo(notice_); }

void FirstSyncGate::rebuild()
{
    // While the database is not initialised the child is shown; the notifier connected in the
    // constructor calls back when that changes.
    if (!PowerSyncManager::isInitializedNotifier().get()) {
        if (child_)
            stack_->setCurrentWidget(child_);
        return;
    }
    if (syncdb::Database *db = PowerSyncManager::watchSyncStatus(); db && !property("statusHooked").toBool()) {
        setProperty("statusHooked", true);
        connect(db, &syncdb::Database::statusChanged, this, &FirstSyncGate::rebuild);
    }
    const std::optional<syncdb::SyncStatus> status = PowerSyncManager::syncStatus();
    const bool hasSynced = status && status->hasSynced.value_or(false);
    DbInitializationController *c = Registry::hasInstance() && Registry::instance().isRegistered<DbInitializationController>()
                                        ? &Registry::instance().get<DbInitializationController>()
                                        : nullptr;
    // Without a registered controller, readiness comes from hasSynced alone and is either full or
    // none.
    const SyncReadiness readiness = c ? c->syncReadiness() : (hasSynced ? SyncReadiness::full : SyncReadiness::none);
    // By default any readiness other than none lets the child through; with requireFullSync_ set,
    // full alone does.
    const bool fails = requireFullSync_ ? readiness != SyncReadiness::full : readiness == SyncReadiness::none;
    std::optional<qint64> downloaded, total;
    if (status && status->downloadProgress) {
        downloaded = status->downloadProgress->downloadedOperations;
        total = status->downloadProgress->totalOperations;
    }
    bool firstSync = true;
    if (!fails) {
        // Enough data for the child does not end the wait: while a download is still owed the
        // notice stays, but with the general syncing title and without the first-time explanation.
        const bool owes = isSyncOutstanding(false, c ? c->bannerArmed : false, downloaded, status && status->downloading, hasSynced, total);
        if (!owes) {
            if (child_)
                stack_->setCurrentWidget(child_);
            return;
        }
        firstSync = false;
    }
    title_->setText(firstSync ? tx(u"جاري المزامنة الأولى…", u"First sync in progress…", u"İlk eşitleme sürüyor…")
                              : tx(u"جاري مزامنة البيانات...", u"Syncing data...", u"Veri senkronize ediliyor..."));
    // Needs a total of at least 1, which rules out a division by zero; the clamp holds counts
    // beyond the total at 100%. 250 of 1000 gives 0.25, so 25 percent, and 250 on the bar's scale
    // of 1000.
    std::optional<double> fraction;
    if (downloaded && total && *total >= 1)
        fraction = std::clamp(double(*downloaded) / double(*total), 0.0, 1.0);
    const long percent = fraction ? std::lround(*fraction * 100) : 0;
    if (compact_) {
        explanation_->hide();
        counts_->hide();
        waiting_->hide();
        // The range 0 to 0 makes Qt draw a busy bar, so the compact form puts the share in the
        // title. The title was set afresh above, so the suffix does not pile up over repeated
        // calls.
        bar_->setRange(0, 0);
        if (fraction)
            title_->setText(title_->text() + QStringLiteral(" (") + QString::number(percent) + QStringLiteral("%)"));
    } else {
        explanation_->setVisible(firstSync);
        explanation_->setText(tx(u"يتم تنزيل بيانات الصيدلية لأول مرة. اترك التطبيق مفتوحًا وعلى الشاشة حتى تكتمل المزامنة.",
                                 u"Downloading your pharmacy's data for the first time. Keep the app open and on screen until it finishes.",
                                 u"Eczane verileriniz ilk kez indiriliyor. Eşitleme bitene kadar uygulamayı açık ve ekranda tutun."));
        if (fraction) {
            bar_->setRange(0, 1000);
            bar_->setValue(int(std::lround(*fraction * 1000)));
        } else {
            bar_->setRange(0, 0);
        }
        const bool countsShown = downloaded && total && *total > 0;
        counts_->setVisible(countsShown);
        // U+2066 and U+2069 isolate the line as left-to-right text, so an Arabic layout does not
        // swap the downloaded count and the total.
        if (countsShown)
            counts_->setText(QStringLiteral("\u2066") + _fmt(*downloaded) + QStringLiteral(" / ") + _fmt(*total) + QStringLiteral("  (") +
                             QString::number(percent) + QStringLiteral("%)\u2069"));
        // A missing status counts as not connected, so the waiting line is shown then too.
        waiting_->setVisible(!(status && status->connected));
        waiting_->setText(QStringLiteral("⌀ ") + tx(u"بانتظار الاتصال بالخادم…", u"Waiting for server connection…", u"Sunucu bağlantısı bekleniyor…"));
    }
    stack_->setCurrentWidget(notice_);
}

FirstDownloadNotice::FirstDownloadNotice(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("firstDownloadNotice"));
    setWordWrap(true);
    setStyleSheet(QStringLiteral("color: #F97316; font-weight: bold;"));
    // text() is this class's static function, which hides QLabel::text(), so the call sets the
    // wording for the current language.
    setText(text());
    // The database opens (and closes) after the page may be built: the status is followed from then on.
    connect(&PowerSyncManager::isInitializedNotifier(), &ObservableBase::changed, this, [this] {
        follow();
        refresh();
    });
    follow();
    refresh();
}

QString FirstDownloadNotice::text()
{
    // True while the download runs and while it waits for the network alike.
    return tx(u"لم ينتهِ التنزيل الأول لبيانات الصيدلية بعد: هذه الأرقام غير مكتملة حتى ينتهي.",
              u"The first download of the pharmacy's data has not finished: these figures are not complete until it does.",
              u"Eczane verilerinin ilk indirmesi henüz bitmedi: bu rakamlar o bitene kadar eksik.");
}

void FirstDownloadNotice::follow()
{
    // follow() runs at each change of the initialised flag, and UniqueConnection refuses a second
    // connection to the same database. That works because the slot is a member function; Qt cannot
    // compare lambdas this way.
    if (syncdb::Database *db = PowerSyncManager::watchSyncStatus())
        connect(db, &syncdb::Database::statusChanged, this, &FirstDownloadNotice::refresh, Qt::UniqueConnection);
}

void FirstDownloadNotice::refresh()
{
    const bool pending = FirstSyncGate::isFirstSyncPending();
    // Without a parent yet, showing would open a window of its own: it shows with the page it joins.
    if (parentWidget() || !pending)
        setVisible(pending);
}

void FirstDownloadNotice::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        setText(text());
    QLabel::changeEvent(event);
}
