/*
 * Swaps a page for a full-page notice by one decision with two sources: a flag read from the
 * session when the gate is built, and a live query on the organizations table that overrides it
 * once it gives a value. Both end in decide(), which picks the current widget of a stacked layout,
 * so the page is hidden but not destroyed while the notice stands. The notice runs the sign-out as
 * a coroutine: confirm, back up unsynced changes, sign out within a time limit, then open the
 * login screen or offer a local sign-out.
 */
#include "views/shell/org_active_gate.h"

#include "views/shell/switch_pharmacy_flow.h"
#include "services/sync/power_sync_manager.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "views/shell/shell_session.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "views/auth/login_screen.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <syncdb/database.h>

OrgActiveGate::OrgActiveGate(QWidget *page, QWidget *parent) : QWidget(parent), page_(page)
{
    setObjectName(QStringLiteral("OrgActiveGate"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    if (page)
        stack_->addWidget(page);
    const ShellSession &session = ShellSession::instance();
    const std::optional<QString> orgId = session.organizationId();
    // With no organisation selected neither source is set, and pageAllowed lets the page through.
    if (orgId) {
        std::optional<Roles> role = session.currentRole();
        cached_ = role->organization->isActive;
        // Readiness is looked at once, here: a gate built before the sync database is ready keeps
        // to the cached flag.
        if (PowerSyncManager::isInitializedNotifier().get())
            startWatch(*orgId);
    }
    // Deciding now puts the right widget on top before the watch has delivered its first result.
    decide();
}

bool OrgActiveGate::pageAllowed(std::optional<bool> cachedIsActive, std::optional<int> watched)
{
    // A live value wins whatever the cache says: 1 over a cached false shows the page, 0 over a
    // cached true hides it, and a number other than 1 counts as inactive.
    if (watched)
        return *watched == 1;
    // An unknown flag lets the page through; only an explicit false blocks it.
    return !cachedIsActive || *cachedIsActive;
}

// inactive_ is null until the first suspension, so a gate that never needed the notice answers
// true.
bool OrgActiveGate::showsPage() const { return !inactive_ || stack_->currentWidget() != inactive_; }

void OrgActiveGate::startWatch(const QString &organizationId)
{
    // A throw while the watch is set up must not leave the constructor; the gate then goes on with
    // the cached flag.
    try {
        syncdb::Database &db = PowerSyncManager::db();
        syncdb::WatchOptions options;
        options.tables = {QStringLiteral("organizations")};
        watch_ = db.watch(QStringLiteral("SELECT is_active FROM organizations WHERE id = ? LIMIT 1"), {organizationId},
                          options, this);
        watch_->setObjectName(watchKey(organizationId));
        connect(watch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
            // Cleared first, so that a result without a row drops the earlier value instead of
            // keeping it.
            watched_.reset();
            if (!rows.empty()) {
                const QVariant v = rows.front().value(QStringLiteral("is_active"));
                bool ok = false;
                // NULL is kept apart from 0: read as 0 it would suspend a pharmacy whose flag is
                // merely unset.
                const int n = v.isNull() ? 0 : v.toInt(&ok);
                if (!v.isNull() && ok)
                    watched_ = n;
            }
            decide();
        });
        connect(watch_, &syncdb::Watch::error, this, [this](const QString &) {
            // The last live value is dropped too: with a cached true and a watched 0, an error
            // brings the page back.
            watched_.reset();
            decide();
        });
    } catch (...) {
        watched_.reset();
    }
}

void OrgActiveGate::decide() { show(pageAllowed(cached_, watched_)); }

// Within this class the overload hides QWidget::show(), which has to be named in full to be called
// here.
void OrgActiveGate::show(bool page)
{
    if (page) {
        if (page_)
            stack_->setCurrentWidget(page_);
        return;
    }
    // Built on first need and kept for later suspensions; the roles of that moment settle whether
    // it has a switch button.
    if (!inactive_) {
        inactive_ = new _OrgInactiveScreen(this);
        stack_->addWidget(inactive_);
    }
    stack_->setCurrentWidget(inactive_);
}

_OrgInactiveScreen::_OrgInactiveScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("_OrgInactiveScreen"));
    auto *outer = new QVBoxLayout(this);
    auto *card = new QWidget(this);
    card->setMaximumWidth(420);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    auto *badge = new QLabel(QStringLiteral("🏪"), card);
    badge->setFixedSize(96, 96);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: rgba(247,85,85,30); border-radius: 48px; font-size: 40px;"));
    layout->addWidget(badge, 0, Qt::AlignHCenter);
    title_ = new QLabel(card);
    title_->setObjectName(QStringLiteral("org_inactive_title"));
    QFont f = title_->font();
    f.setPixelSize(18);
    f.setBold(true);
    title_->setFont(f);
    title_->setAlignment(Qt::AlignCenter);
    message_ = new QLabel(card);
    message_->setObjectName(QStringLiteral("org_inactive_message"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    layout->addWidget(title_);
    layout->addWidget(message_);
    const std::optional<User> user = ShellSession::instance().currentUser ? ShellSession::instance().currentUser() : std::nullopt;
    // With a single role there is nothing to switch to, and switch_ stays null, which retranslate
    // checks for.
    if (user && user->roles && user->roles->size() > 1) {
        switch_ = new QPushButton(card);
        switch_->setObjectName(QStringLiteral("org_inactive_switch"));
        switch_->setProperty("kind", QStringLiteral("primary"));
        layout->addWidget(switch_);
        connect(switch_, &QPushButton::clicked, this, [this] {
            startDetached(ShellSession::instance().runSwitchPharmacyFlow(this, std::nullopt), this);
        });
    }
    logout_ = new QPushButton(card);
    logout_->setObjectName(QStringLiteral("org_inactive_logout"));
    logout_->setFlat(true);
    logout_->setStyleSheet(QStringLiteral("color: #F75555;"));
    layout->addWidget(logout_);
    connect(logout_, &QPushButton::clicked, this, [this] { startDetached(logOut(), this); });
    outer->addStretch();
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch();
    // Comes last because it sets the text of the labels and buttons made above.
    retranslate();
}

void _OrgInactiveScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void _OrgInactiveScreen::retranslate()
{
    title_->setText(tx(u"تم إيقاف هذه الصيدلية", u"This pharmacy has been suspended", u"Bu eczane askıya alındı"));
    message_->setText(tx(u"تواصل مع إدارة Kavelo لإعادة التفعيل. بياناتك محفوظة، وأي عمل سابق سيُزامَن تلقائياً.",
                         u"Contact Kavelo support to reactivate it. Your data is safe, and any earlier work will sync automatically.",
                         u"Yeniden etkinleştirmek için Kavelo destek ekibiyle iletişime geçin. Verileriniz güvende; önceki işlemler otomatik olarak senkronize edilecek."));
    if (switch_)
        switch_->setText(tx(u"تغيير المؤسسة", u"Switch Pharmacy", u"Eczane Değiştir"));
    logout_->setText(tx(u"تسجيل خروج", u"Log Out", u"Çıkış Yap"));
}

QCoro::Task<void> _OrgInactiveScreen::logOut()
{
    // The notice can be destroyed during the waits below, so self is tested after them before the
    // notice is used again.
    QPointer<_OrgInactiveScreen> self(this);
    const QString logOutText = tx(u"تسجيل خروج", u"Log Out", u"Çıkış Yap");
    ConfirmDialogArgs args;
    args.message = tx(u"لن تتمكن من متابعة طلباتك أو الوصول إلى معلوماتك الطبية بعد الخروج.",
                      u"You won’t be able to follow up your orders or access your medical info after logout.",
                      u"Çıkış yaptıktan sonra siparişlerinizi takip edemez veya tıbbi bilgilerinize erişemezsiniz.");
    args.confirmText = logOutText;
    const QString title = tx(u"هل أنت متأكد من تسجيل الخروج؟", u"Are you sure you want to log out?",
                             u"Çıkış yapmak istediğinizden emin misiniz?");
    const bool confirmed = co_await AppConfirmDialog::show(this, ConfirmKind::danger, title, args);
    if (!confirmed || !self)
        co_return;
    bool backedUp = false;
    try {
        backedUp = co_await ShellSession::instance().ensureUnsyncedChangesBackedUp(QStringLiteral("logout"));
    } catch (...) {
        // A backup that throws counts as one not made: the sign-out stops and the user stays
        // signed in, with the unsynced changes still in place.
        backedUp = false;
    }
    if (!backedUp || !self)
        co_return;
    // The sign-out is awaited at most the dialog limit; its failure and the limit are not shown.
    const std::function<QCoro::Task<bool>()> logout = []() -> QCoro::Task<bool> {
        co_await ShellSession::instance().logout();
        co_return true;
    };
    const BoundedAnswer answer = co_await awaitWithinLimit(logout, sessionEndWaitLimitMs());
    // A sign-out the server refused leaves the sign-in data on this device: the sign-in screen would
    // hide a session that is still open, so the local sign-out is offered instead.
    const bool refused = answer.answered && self && stillSignedIn();
    const QString serverMessage = refused ? takeAuthErrorMessage() : QString();
    if (refused) {
        co_await offerLocalSignOut(self, serverMessage);
        co_return;
    }
    // Also reached when the time limit ran out or the notice is gone meanwhile; the call is static
    // and needs no member of it.
    AppNavigator::clearAndShow(QStringLiteral("LoginScreen"), new LoginScreen());
}

bool _OrgInactiveScreen::stillSignedIn()
{
    const ShellSession &session = ShellSession::instance();
    try {
        return session.currentUser && session.currentUser().has_value();
    } catch (...) {
        // A session that cannot be read counts as ended, which leads to the login screen.
        return false;
    }
}
