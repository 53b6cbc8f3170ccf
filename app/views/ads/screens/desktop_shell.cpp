/*
 * Chooses and runs the home view: HomeEntry puts up the student shell, the desktop shell or the
 * ads feed, and the desktop shell pairs a rail of sections with a stack of pages. A tap in
 * AppDrawer goes to the shared DrawerScreenController, whose changed signal makes the shell show
 * the page and the drawer redraw its highlight. A database watch on the organisation row writes
 * the static flags of OrgFeatureDrawerFilter, which decide the entries that exist. Pages are keyed
 * by position in that filtered list, so a flag change has to drop the pages before the list is
 * used again.
 */
#include "views/ads/screens/desktop_shell.h"

#include "core/localization/access_texts.h"

#include "bindings/registry.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/drawer/settings_drawer_controller.h"
#include "services/sync/power_sync_manager.h"
#include "core/helper/image_helper.h"
#include "core/routers/app_navigator.h"
#include <QStackedWidget>
#include "views/shell/header.h"
#include "views/shell/org_active_gate.h"
#include "views/shell/page_drawer.h"
#include "core/widgets/layout_clear.h"
#include "core/routers/route_table.h"
#include "views/shell/shell_session.h"
#include "core/utils/app_flags.h"
#include "core/utils/responsive.h"
#include "core/widgets/app_snack_bar.h"
#include "views/ads/screens/ads_screen.h"
#include "views/ads/widgets/custom_icon_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <syncdb/database.h>

// --- DesktopShellScope

DesktopShellScope::DesktopShellScope(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

DesktopShellScope *DesktopShellScope::of(const QWidget *widget)
{
    // The search starts at the parent, so a scope handed in does not find itself, and a null
    // widget gives null.
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *scope = qobject_cast<DesktopShellScope *>(w))
            return scope;
    return nullptr;
}

bool orgFlagOn(const QList<QVariantMap> &rows, const char *column)
{
    // No row, as for an organisation marked deleted, reads as off.
    if (rows.empty())
        return false;
    const QVariant v = rows.front().value(QString::fromLatin1(column));
    bool ok = false;
    const int n = v.toInt(&ok);
    // An integer 1 or the text "1" is on; 2, text that is no number, a null and a missing column
    // are all off, the last because value() then gives an invalid QVariant.
    return !v.isNull() && ok && n == 1;
}

// --- AppDrawer

AppDrawer::AppDrawer(bool mainDrawer, std::optional<QColor> itemColour, QList<DrawerEntity> entries, bool hosted,
                     QWidget *bottom, QWidget *parent)
    : QWidget(parent), main_(mainDrawer), itemColour_(itemColour), given_(std::move(entries)), hosted_(hosted)
{
    setObjectName(mainDrawer ? QStringLiteral("AppDrawer") : QStringLiteral("SettingsDrawer"));
    // The shell hands over a list it has already filtered, so a hosted drawer takes it as it is.
    // Other drawers filter here and keep given_ whole, so that an entry hidden now can come back
    // when its flag turns on.
    entries_ = hosted_ ? given_ : OrgFeatureDrawerFilter::apply(given_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 12);
    layout->addSpacing(32);
    if (main_) {
        QString logo;
        // The session's hooks may be unset, so each is tested before it is called; the role, its
        // organisation and the logo may each be absent too.
        if (ShellSession::instance().currentRole) {
            const std::optional<Roles> role = ShellSession::instance().currentRole();
            if (role && role->organization && role->organization->logo)
                logo = role->organization->logo->trimmed();
        }
        // An absent or blank logo address falls back to the picture bundled with the app.
        if (!logo.isEmpty()) {
            top_ = ImageHelper::appCacheImage(QUrl(logo), Qt::KeepAspectRatioByExpanding, 100, 100, false, this);
        } else {
            auto *label = new QLabel(this);
            label->setFixedSize(100, 100);
            label->setPixmap(QPixmap(QStringLiteral(":/assets/images/kavelo_logo.png")).scaled(100, 100, Qt::KeepAspectRatio,
                                                                                             Qt::SmoothTransformation));
            top_ = label;
        }
        top_->setObjectName(QStringLiteral("drawer_logo"));
        layout->addWidget(top_, 0, Qt::AlignHCenter);
    } else {
        auto *title = new QLabel(this);
        title->setObjectName(QStringLiteral("drawer_settings_title"));
        QFont f = title->font();
        f.setPixelSize(24);
        f.setBold(true);
        title->setFont(f);
        top_ = title;
        layout->addWidget(title);
    }
    layout->addSpacing(10);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    list_ = new QVBoxLayout(inner);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(6);
    scroll->setWidget(inner);
    // The stretch gives the list all spare height, which keeps the bottom widget at the lower
    // edge.
    layout->addWidget(scroll, 1);
    if (bottom)
        layout->addWidget(bottom);
    connect(&controller(), &DrawerScreenController::changed, this, &AppDrawer::rebuildList);
    rebuildList();
}

// The two kinds of drawer keep separate controllers, so a position chosen among the settings does
// not move the main section's index. main_ must be set before the first call, which the
// constructor makes.
DrawerScreenController &AppDrawer::controller() const
{
    Registry &r = Registry::instance();
    if (!main_)
        return r.get<SettingsDrawerController>();
    return r.get<DrawerScreenController>();
}

// Worked out anew at each call, because a drawer may be put under a scope after it is built. The
// hosted flag covers the shell's own drawer, which has no parent yet when its constructor fills
// the list.
bool AppDrawer::inShell() const { return hosted_ || DesktopShellScope::of(this); }

// By now the drawer has its place in the widget tree and the top page may have changed, so the
// selection from the constructor is worked out again.
void AppDrawer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchFlags();
    rebuildList();
}

void AppDrawer::watchFlags()
{
    // A drawer in the shell relies on the shell's own watch. Otherwise one watch is enough for the
    // drawer's life, however often it is shown.
    if (hosted_ || flagsWatch_ || inShell())
        return;
    // Without an entry that depends on a flag, as in the settings list, no query is started. When
    // the organisation or the database is not ready, nothing is stored, so the next show tries
    // again.
    const bool flagged = std::any_of(given_.begin(), given_.end(), [](const DrawerEntity &e) { return e.multiStorageOnly || e.studentsOnly; });
    const std::optional<QString> orgId = ShellSession::instance().organizationId();
    if (!flagged || !orgId || !PowerSyncManager::isInitializedNotifier().get())
        return;
    try {
        syncdb::WatchOptions options;
        options.tables = {QStringLiteral("organizations")};
        flagsWatch_ = PowerSyncManager::db().watch(
            QStringLiteral("SELECT multi_storage_enabled, students_enabled FROM organizations WHERE id = ? AND deleted_at IS NULL LIMIT 1"),
            {*orgId}, options, this);
    } catch (...) {
        // flagsWatch_ stays null after a failure, which leaves the next show free to try again.
        return;
    }
    connect(flagsWatch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        const bool multi = orgFlagOn(rows, "multi_storage_enabled");
        const bool students = orgFlagOn(rows, "students_enabled");
        // The first result is applied even when it equals the shared flags: another drawer or the
        // shell may have changed them after entries_ was filtered. Later results that change
        // nothing are dropped, so the rows are not rebuilt for them.
        if (seenFirstResult_ && multi == OrgFeatureDrawerFilter::multiStorageEnabled && students == OrgFeatureDrawerFilter::studentsEnabled)
            return;
        seenFirstResult_ = true;
        OrgFeatureDrawerFilter::multiStorageEnabled = multi;
        OrgFeatureDrawerFilter::studentsEnabled = students;
        // apply() reads the static flags, so they are written first. It starts from given_, not
        // from entries_, which has already lost the hidden rows.
        entries_ = OrgFeatureDrawerFilter::apply(given_);
        rebuildList();
    });
}

void AppDrawer::changeEvent(QEvent *event)
{
    // Only the heading is translated here; the row titles are plain strings fixed when the entries
    // were made.
    if (event->type() == QEvent::LanguageChange && !main_)
        if (auto *title = qobject_cast<QLabel *>(top_))
            title->setText(tx(u"الإعدادات", u"Settings", u"Ayarlar"));
    QWidget::changeEvent(event);
}

// Works out the highlighted position, then replaces all rows. It runs on each controller change,
// on show and after a flag change, so it must not itself set the controller's index in the shell.
void AppDrawer::rebuildList()
{
    if (!main_)
        if (auto *title = qobject_cast<QLabel *>(top_))
            title->setText(tx(u"الإعدادات", u"Settings", u"Ayarlar"));
    DrawerScreenController &c = controller();
    const int count = int(entries_.size());
    if (inShell()) {
        // An index outside the list highlights nothing: with 15 entries, positions 0 to 14 count
        // and 15 becomes -1.
        selected_ = c.index() >= 0 && c.index() < count ? c.index() : -1;
    } else {
        QStringList routes;
        for (const DrawerEntity &e : entries_)
            routes << e.routeName;
        // Outside the shell the page on top of the navigator tells where the user is, by its
        // object name, which is matched with the entries' routes. A negative answer falls back to
        // the controller's index, under the same range check.
        QWidget *page = AppNavigator::top();
        const std::optional<QString> route = page ? std::optional<QString>(page->objectName()) : std::nullopt;
        selected_ = c.syncFromRoute(routes, route);
        if (selected_ < 0)
            selected_ = c.index() >= 0 && c.index() < count ? c.index() : -1;
    }
    // The row tapped may be the one whose click is being handled: the rows go out of the list at once
    // and are deleted once that click has returned.
    clearLayout(list_);
    for (int i = 0; i < count; ++i) {
        const DrawerEntity &e = entries_.at(i);
        const std::optional<QColor> colour =
            e.routeName == QLatin1String("/delete_account_screen") ? std::optional<QColor>(QColor::fromRgba(0xFFF75555)) : itemColour_;
        auto *row = new CustomIconText(colour, e.icon, e.iconFill, i == selected_, {}, e.title, list_->parentWidget());
        row->setObjectName(QStringLiteral("drawer_item_") + e.routeName);
        // A tap may rebuild the list: the drawer, not the row, holds the handler.
        connect(row, &QToolButton::clicked, this, [this, i] { tap(i); });
        list_->addWidget(row);
    }
    // The stretch keeps a short list of rows at the top.
    list_->addStretch();
}

// Handles a row in a fixed order: the permission first, then the two routes that open over the
// current page, then the choice between switching a section in the shell and replacing the page
// outside it.
void AppDrawer::tap(int position)
{
    if (position < 0 || position >= entries_.size())
        return;
    const DrawerEntity e = entries_.at(position);
    if (e.permission) {
        bool allowed = false;
        // Access is refused unless the hook plainly says yes: an unset hook and one that throws
        // both leave allowed false.
        try {
            allowed = ShellSession::instance().hasPermission && ShellSession::instance().hasPermission(*e.permission);
        } catch (...) {
        }
        if (!allowed) {
            // The notice stands over the page, not in the drawer that closes.
            QWidget *context = window();
            PageDrawer::closeFrom(this);
            AppSnackBar::warning(AccessTexts::accessDeniedTitle(), AccessTexts::accessDeniedMessage(), context);
            // The index has not moved, so this draws the rows again with the former highlight.
            rebuildList();
            return;
        }
    }
    // These screens are pushed without touching the index, so the section underneath stays the
    // selected one. The comparison is by exact text, so the routes must be spelled as in
    // getDrawerItems().
    if (e.routeName == QLatin1String("/setting_Screen") || e.routeName == QLatin1String("/chain_transfer_hub_screen")) {
        PageDrawer::closeFrom(this);
        AppNavigator::pushForResult(e.routeName, getScreenForRoute(e.routeName));
        rebuildList();
        return;
    }
    DrawerScreenController &c = controller();
    PageDrawer::closeFrom(this);
    if (inShell()) {
        // Tapping the current section changes no index but still lets the controller fold the
        // rail. For another position the controller's changed signal leads to
        // DesktopShell::rebuild, which shows the page.
        if (position != c.index())
            c.setIndex(position);
        c.foldRailAfterSelection();
        return;
    }
    // Outside the shell, a tap on the entry already open only closes the drawer, so the page keeps
    // its state.
    if (position == selected_)
        return;
    // The index is set before the new screen is made, so a drawer built with that screen already
    // finds the new position.
    c.setIndex(position);
    // A section stands under the shell's header, as it does in the shell, so that the header's menu
    // button reaches this drawer again; a settings page brings its own frame.
    QWidget *screen = getScreenForRoute(e.routeName);
    AppNavigator::replace(e.routeName, main_ ? framedUnderHeader(screen) : screen);
}

// --- DesktopShell

int &DesktopShell::retryDelayMs()
{
    static int ms = 400;
    return ms;
}

DesktopShell::DesktopShell(QWidget *parent)
    : QWidget(parent), controller_(Registry::instance().get<DrawerScreenController>())
{
    setObjectName(QStringLiteral("DesktopShell"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rail_ = new QWidget(this);
    rail_->setObjectName(QStringLiteral("shell_rail"));
    rail_->setFixedWidth(260);
    railLayout_ = new QVBoxLayout(rail_);
    railLayout_->setContentsMargins(0, 0, 0, 0);
    content_ = new QStackedWidget(this);
    content_->setObjectName(QStringLiteral("shell_content"));
    // The rail takes the window's height, so that its list scrolls within it instead of being cut.
    row->addWidget(rail_);
    row->addWidget(content_, 1);
    // The signal reports later changes only, so the starting state is read by hand.
    rail_->setVisible(controller_.railVisible.get());
    connect(&controller_.railVisible, &ObservableBase::changed, this, [this] { rail_->setVisible(controller_.railVisible.get()); });
    connect(&controller_, &DrawerScreenController::changed, this, &DesktopShell::rebuild);

    // Home is the first entry and carries no feature mark, so position 0 means the same page in
    // the unfiltered list used here and in the filtered one of rebuild(). The signals are
    // connected before this, so setting the index may already have built the page; ensureBuilt()
    // then does nothing.
    controller_.setIndex(0);
    ensureBuilt(0, getDrawerItems());
    rebuild();
    startFlagsWatch(0);
}

// The connection and the watch are ended while the members still exist, so no late result reaches
// them. The controller is shared and outlives the shell, hence the active section is cleared in
// it.
DesktopShell::~DesktopShell()
{
    disconnect(dbReady_);
    if (flagsWatch_)
        delete flagsWatch_;
    controller_.setActiveSectionRoute(std::nullopt);
}

// The index counts in the list passed in, and pages_ remembers only that number. A page is
// therefore right only as long as the list keeps its order; clearPages() must run when entries
// appear or vanish.
void DesktopShell::ensureBuilt(int index, const QList<DrawerEntity> &entries)
{
    if (pages_.contains(index) || index < 0 || index >= entries.size())
        return;
    // The scope around the page is what lets a drawer inside it learn, through of(), that it
    // stands in the shell.
    auto *scope = new DesktopShellScope(framedUnderHeader(getScreenForRoute(entries.at(index).routeName)), content_);
    scope->setObjectName(QStringLiteral("shell_page_") + QString::number(index));
    pages_.insert(index, scope);
    builtOrder_ << index;
    content_->addWidget(scope);
}

void DesktopShell::rebuild()
{
    const QList<DrawerEntity> entries = OrgFeatureDrawerFilter::apply(getDrawerItems());
    // Besides having nothing to show, an empty list would give std::clamp an upper bound of -1
    // below its lower bound of 0, which is undefined.
    if (entries.isEmpty())
        return;
    // With 18 entries an index of 20 shows position 17. The controller's own index is left as it
    // was.
    const int index = std::clamp(controller_.index(), 0, int(entries.size()) - 1);
    ensureBuilt(index, entries);
    controller_.setActiveSectionRoute(entries.at(index).routeName);
    if (QWidget *page = pages_.value(index))
        content_->setCurrentWidget(page);
    // The title is part of the key, so a change of language replaces the drawer although the
    // routes are the same. When the key is unchanged the drawer stays, with its scroll position,
    // and redraws its own highlight.
    QStringList routes;
    for (const DrawerEntity &e : entries)
        routes << e.routeName + e.title;
    if (routes != drawerRoutes_ || !drawer_) {
        drawerRoutes_ = routes;
        delete drawer_;
        // Built as hosted, since it has no scope above it until the next line.
        drawer_ = new AppDrawer(true, std::nullopt, entries, true);
        auto *scope = new DesktopShellScope(drawer_, rail_);
        railLayout_->addWidget(scope);
        // Deleting the old drawer would leave its empty scope in the rail, so the scope follows
        // it.
        connect(drawer_, &QObject::destroyed, scope, &QObject::deleteLater);
    }
}

// The rebuild waits for the next turn of the event loop, because it may delete the drawer while
// this event is still being passed to the child widgets.
void DesktopShell::changeEvent(QEvent *event)
{
    // The rail's titles follow the language; the kept sections retranslate themselves.
    if (event->type() == QEvent::LanguageChange)
        QTimer::singleShot(0, this, [this] { rebuild(); });
    QWidget::changeEvent(event);
}

// Pages leave the stack at once, so new ones can take their positions, but are deleted later
// because one of them may still be running code. The drawer is not touched.
void DesktopShell::clearPages()
{
    for (QWidget *page : std::as_const(pages_)) {
        content_->removeWidget(page);
        page->deleteLater();
    }
    pages_.clear();
    builtOrder_.clear();
}

// Starts the one watch on the organisation row, or arranges to be called again: by timer while
// there is no organisation, by waitForDatabase() while the database is not ready. A call that
// comes when a watch exists does nothing.
void DesktopShell::startFlagsWatch(int attempt)
{
    if (flagsWatch_)
        return;
    const std::optional<QString> orgId = ShellSession::instance().organizationId();
    if (!orgId) {
        // Attempts 0 to 9 each plan another, so there are eleven tries over about 4 seconds at 400
        // ms; then the timer stops.
        if (attempt < 10)
            QTimer::singleShot(retryDelayMs(), this, [this, attempt] { startFlagsWatch(attempt + 1); });
        return;
    }
    if (!PowerSyncManager::isInitializedNotifier().get()) {
        waitForDatabase();
        return;
    }
    // Makes onFlags() treat the first result of this watch as a change, even after an earlier
    // watch has reported.
    seenFirstResult_ = false;
    try {
        syncdb::WatchOptions options;
        options.tables = {QStringLiteral("organizations")};
        flagsWatch_ = PowerSyncManager::db().watch(
            QStringLiteral("SELECT multi_storage_enabled, chain_transfer_enabled, students_enabled FROM organizations "
                           "WHERE id = ? AND deleted_at IS NULL LIMIT 1"),
            {*orgId}, options, this);
    } catch (...) {
        waitForDatabase();
        return;
    }
    connect(flagsWatch_, &syncdb::Watch::results, this, [this](const syncdb::Rows &rows) {
        // A deleted organisation matches no row, so both flags come out off. Whether chain
        // transfer is available is asked of the session in onFlags(), not read from this row.
        onFlags(orgFlagOn(rows, "multi_storage_enabled"), orgFlagOn(rows, "students_enabled"));
    });
    connect(flagsWatch_, &syncdb::Watch::error, this, [this](const QString &) {
        // The watch is still emitting this signal, so it is deleted later. The pointer is cleared
        // now, or the guard in startFlagsWatch() would refuse a new watch.
        if (flagsWatch_)
            flagsWatch_->deleteLater();
        flagsWatch_ = nullptr;
        waitForDatabase();
    });
}

void DesktopShell::waitForDatabase()
{
    // One waiting connection is enough; a second would start things twice.
    if (dbReady_)
        return;
    dbReady_ = connect(&PowerSyncManager::isInitializedNotifier(), &ObservableBase::changed, this, [this] {
        if (!PowerSyncManager::isInitializedNotifier().get())
            return;
        // Dropped before the restart, because startFlagsWatch() may fail and call
        // waitForDatabase() again, which returns early while dbReady_ is still set.
        disconnect(dbReady_);
        dbReady_ = {};
        startFlagsWatch(0);
        rebuild();
    });
}

// Applies a watch result and keeps the user on the same section by its route, since positions
// shift. For a role without the manager and chain transfer rows, Employees is at 9 while storages
// are off and at 10 once they are on.
QCoro::Task<void> DesktopShell::onFlags(bool multiOn, bool studentsOn)
{
    // The shell may be destroyed during the wait below, so it is checked before any member is used
    // again.
    QPointer<DesktopShell> self(this);
    // Read while the static flags still have their old values, as the index belongs to that list.
    const QList<DrawerEntity> before = OrgFeatureDrawerFilter::apply(getDrawerItems());
    const std::optional<QString> remembered =
        controller_.index() >= 0 && controller_.index() < before.size() ? std::optional<QString>(before.at(controller_.index()).routeName)
                                                                         : std::nullopt;
    // The session refreshes its chain transfer state before it is read below. A failure is ignored
    // and the session's present answer is used.
    try {
        if (ShellSession::instance().chainTransferResolve)
            co_await ShellSession::instance().chainTransferResolve();
    } catch (...) {
    }
    if (!self)
        co_return;
    const bool chain = chainTransferAvailable();
    // An empty lastChainTransfer_ differs from either bool, so the first pass counts as a change
    // here too.
    const bool changed = !seenFirstResult_ || multiOn != OrgFeatureDrawerFilter::multiStorageEnabled ||
                         studentsOn != OrgFeatureDrawerFilter::studentsEnabled || lastChainTransfer_ != chain;
    seenFirstResult_ = true;
    if (!changed)
        co_return;
    OrgFeatureDrawerFilter::multiStorageEnabled = multiOn;
    OrgFeatureDrawerFilter::studentsEnabled = studentsOn;
    lastChainTransfer_ = chain;
    const QList<DrawerEntity> after = OrgFeatureDrawerFilter::apply(getDrawerItems());
    // If the remembered section is no longer listed, the shell goes to Home at 0.
    int index = 0;
    if (remembered)
        for (int i = 0; i < after.size(); ++i)
            if (after.at(i).routeName == *remembered)
                index = i;
    clearPages();
    // An empty key forces rebuild() to replace the drawer.
    drawerRoutes_.clear();
    // With the index unchanged, setting it cannot be relied on to signal, so the rebuild is called
    // directly.
    if (index == controller_.index())
        rebuild();
    else
        controller_.setIndex(index);
}

// --- SetupGate, StudentShell, HomeEntry

SetupGate::SetupGate(QWidget *page, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SetupGate"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (page)
        layout->addWidget(page);
}


std::optional<int> &HomeEntry::widthForTests()
{
    static std::optional<int> w;
    return w;
}

// The choice is made once, here; resizing the window later does not swap the shell for the feed.
HomeEntry::HomeEntry(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeEntry"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bool student = false;
    try {
        // An unset or throwing hook counts as no student.
        student = ShellSession::instance().isStudent && ShellSession::instance().isStudent();
    } catch (...) {
    }
    if (student) {
        layout->addWidget(new StudentShell(this));
        return;
    }
    // Used when there is neither a test width nor a navigator stack to measure.
    int width = 1280;
    if (widthForTests())
        width = *widthForTests();
    else if (QWidget *stack = static_cast<QWidget *>(AppNavigator::stack()))
        width = stack->window()->width();
    QWidget *home = Responsive::isDesktop(double(width)) ? static_cast<QWidget *>(new DesktopShell) : new AdsScreen;
    layout->addWidget(new OrgActiveGate(new SetupGate(home), this));
}
