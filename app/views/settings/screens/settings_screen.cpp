/*
 * Lays the settings hub out in one of two ways: a menu beside a pane, or a scrolling list of
 * grouped rows. The selection is an index in the shared SettingsDrawerController; its changed
 * signal runs showSelected, which turns the index into a route, finds that route's pane builder
 * and swaps the page. The narrow list does not use that index: a row pushes its route through the
 * navigator. When the width class changes, relayout drops the widgets of one layout and builds the
 * other, and the selection survives because the controller holds it. Member pointers of the layout
 * not in use stay null, and showSelected relies on that.
 */
#include "views/settings/screens/settings_screen.h"

#include "bindings/registry.h"
#include "controllers/drawer/settings_drawer_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/routers/route_table.h"
#include "core/utils/detach.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/ads/screens/drawer_items.h"
#include "views/settings/settings_routes.h"
#include "views/settings/widgets/custom_labeled_shape.h"
#include "views/settings/widgets/settings_bottom_actions.h"
#include "views/settings/widgets/settings_page_frame.h"
#include "core/utils/width_class_watch.h"
#include "views/shell/shell_session.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

SettingsDrawerController &settingsDrawer() { return Registry::instance().get<SettingsDrawerController>(); }

// An unset callback, a false answer and an exception all count as "not a manager". The manager
// rows are then left out of narrowList, and the rest of the list is still built.
bool isManager()
{
    try {
        return ShellSession::instance().isManager && ShellSession::instance().isManager();
    } catch (...) {
        return false;
    }
}

// The caller sets the text and connects the click; the object name is what tells the buttons apart
// in the widget tree.
QPushButton *accountButton(const QString &name, const QString &style, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    return button;
}

} // namespace

void pushSettingsPage(const QString &routeName)
{
    AppNavigator::push(routeName, getScreenForRoute(routeName));
}

// Returns a widget without a parent, so the caller must take it over, as showSelected does. An
// empty route gives a hint to choose an entry, and a route without a builder gives a message that
// names the route, so the pane is not left blank.
QWidget *SettingsScreen::_buildSettingsContent(const QString &routeName)
{
    if (!routeName.isEmpty()) {
        const auto it = settingsPaneBuilders().constFind(routeName);
        // An entry that holds an empty builder is treated like an unknown route instead of being
        // called.
        if (it != settingsPaneBuilders().constEnd() && *it) {
            QWidget *page = (*it)();
            page->setProperty("settingsRoute", routeName);
            return page;
        }
    }
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("settings_pane_message"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    if (routeName.isEmpty())
        label->setText(tx(u"اختر إعدادًا من القائمة", u"Choose a setting from the list", u"Listeden bir ayar seçin") +
                       QStringLiteral(" 👈"));
    else
        label->setText(QStringLiteral("🚧 ") +
                       tx(u"لم يتم تعريف شاشة لهذا المسار", u"No screen is defined for this path",
                          u"Bu yol için tanımlanmış bir ekran yok") +
                       QStringLiteral(": ") + routeName);
    return label;
}

// The width class is settled first because it decides which layout is built below. That layout is
// then replaced only through relayout.
SettingsScreen::SettingsScreen(QWidget *parent) : QWidget(parent), desktop_(SettingsPageFrame::isDesktop(parent))
{
    setObjectName(QStringLiteral("/setting_Screen"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Every opening starts on "Personal Data".
    settingsDrawer().setIndex(0);
    // Connected after the reset to 0, so the reset does not reach showSelected; buildDesktop shows
    // the first page itself. With this as the receiver, the connection ends when the screen is
    // destroyed, while the controller lives on.
    connect(&settingsDrawer(), &DrawerScreenController::changed, this, &SettingsScreen::showSelected);
    if (desktop_)
        buildDesktop();
    else
        buildNarrow();
    // When desktopForTests() is set no watch is installed, so a resize cannot replace the layout
    // that was forced.
    if (!SettingsPageFrame::desktopForTests())
        new WidthClassWatch(this, desktop_, [this](bool desktop) { relayout(desktop); });
}

// The steps depend on their order: the old widgets leave the tree, the column is emptied, the
// pointers are reset, and only then is the new layout built. The pane's page is dropped too, so
// going back to the desktop width builds a fresh page for the selected entry.
void SettingsScreen::relayout(bool desktop)
{
    desktop_ = desktop;
    // What the other width showed leaves the tree now and is freed later: a tap inside it may be running.
    const auto discard = [](QWidget *w) {
        if (!w)
            return;
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    };
    discard(band_);
    discard(menuScope_);
    discard(paneHost_);
    discard(narrow_);
    // A QLayout is itself a QLayoutItem, so this also deletes the nested body_ layout; body_ is
    // therefore reset below and not discarded above.
    while (QLayoutItem *item = column_->takeAt(0))
        delete item;
    band_ = nullptr;
    body_ = nullptr;
    menuScope_ = nullptr;
    menu_ = nullptr;
    paneHost_ = nullptr;
    // The old page lives until its deferred deletion, so the QPointer has not cleared itself yet.
    // If it and the route were kept, showSelected would find the same route on show and return,
    // leaving the new pane empty.
    paneContent_ = nullptr;
    paneRoute_.clear();
    narrow_ = nullptr;
    if (desktop)
        buildDesktop();
    else
        buildNarrow();
}

QString SettingsScreen::selectedTitle() const
{
    const QList<DrawerEntity> entries = drawerSettingsList();
    // This check also protects the clamp below: with no entries its upper bound would be -1, under
    // the lower bound 0, which std::clamp does not allow.
    if (entries.isEmpty())
        return tx(u"البيانات الشخصية", u"Personal Data", u"Kişisel Bilgiler");
    // An index past the end falls back to the last entry: with 6 entries, index 9 gives entry 5.
    // showSelected clamps the same way, so the crumb and the page agree.
    return entries.at(std::clamp(Registry::instance().get<SettingsDrawerController>().index(), 0, int(entries.size()) - 1)).title;
}

void SettingsScreen::rebuildBand()
{
    // The crumb names the page the pane shows.
    QWidget *band = settingsTopBand(selectedTitle(), this);
    if (band_) {
        // replaceWidget returns the old layout item, which the caller must delete; the widget in
        // it is not deleted. The old band remains a child of the screen until its deferred
        // deletion, so it is hidden at once.
        delete column_->replaceWidget(band_, band);
        band_->hide();
        band_->deleteLater();
    } else {
        // Index 0 keeps the band above whatever else the column holds.
        column_->insertWidget(0, band);
    }
    band_ = band;
}

// The order matters: rebuildMenu inserts into body_, and showSelected needs paneHost_ with its
// layout in place.
void SettingsScreen::buildDesktop()
{
    rebuildBand();
    body_ = new QHBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    column_->addLayout(body_, 1);
    paneHost_ = new QWidget(this);
    paneHost_->setObjectName(QStringLiteral("settings_pane"));
    auto *paneLayout = new QVBoxLayout(paneHost_);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    rebuildMenu();
    // The stretch factors are 3 for the menu and 10 for the pane, so a width of 1300 is shared as
    // about 300 and 1000 where the size limits allow it.
    body_->addWidget(paneHost_, 10);
    showSelected();
}

void SettingsScreen::rebuildMenu()
{
    if (menuScope_)
        menuScope_->deleteLater();
    // Inside the scope choosing an entry only selects it.
    menu_ = new AppDrawer(false, std::nullopt, drawerSettingsList(), true, new SettingsBottomActions());
    menuScope_ = new DesktopShellScope(menu_, this);
    menuScope_->setObjectName(QStringLiteral("settings_menu"));
    // Index 0 puts the menu before the pane even when the pane is already in the layout, as after
    // a language change.
    body_->insertWidget(0, menuScope_, 3);
}

// Runs on the controller's signal and at the end of buildDesktop. In the narrow layout there is no
// pane and it returns; the index stays in the controller and takes effect when the desktop layout
// is next built.
void SettingsScreen::showSelected()
{
    if (!paneHost_)
        return;
    const QList<DrawerEntity> entries = drawerSettingsList();
    const QString route =
        entries.isEmpty() ? QString() : entries.at(std::clamp(settingsDrawer().index(), 0, int(entries.size()) - 1)).routeName;
    // A signal that leads to the same route keeps the page and what was typed in it. If the page
    // was deleted elsewhere, the QPointer is null and the page is built again.
    if (paneContent_ && route == paneRoute_)
        return;
    if (paneContent_) {
        delete paneContent_;
        // Needed only when a page is replaced; on the first call buildDesktop has just made the
        // band.
        rebuildBand();
    }
    paneRoute_ = route;
    QWidget *page = _buildSettingsContent(route);
    page->setParent(paneHost_);
    paneContent_ = page;
    paneHost_->layout()->addWidget(page);
    // setParent hides a widget, so the page is shown explicitly.
    page->show();
}

QWidget *SettingsScreen::narrowList()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settings_narrow_list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *list = new QVBoxLayout(inner);
    list->setContentsMargins(0, 0, 0, 16);
    // Both distances come from the height at the time of building and do not follow a later
    // resize. A height of 800 gives a gap of 16 and a top space of 24; a height of 300 gives the
    // minimums 8 and 12.
    const int gap = std::max(8, height() / 50);
    list->addSpacing(std::max(12, height() * 3 / 100));
    // The tap handler keeps its own copy of the route because it runs long after this function has
    // returned. The row's object name includes the slash, as in "settings_row_/support_screen".
    auto nav = [](const QString &name, const char *icon, const QString &route) {
        SettingsRowItem item;
        item.name = name;
        item.icon = QString::fromLatin1(icon);
        item.onTap = [route] { pushSettingsPage(route); };
        item.objectName = QStringLiteral("settings_row_") + route;
        return item;
    };
    list->addWidget(new CustomLabeledShape(
        tx(u"الملف الشخصي", u"Profile", u"Profil"),
        {nav(tx(u"البيانات الشخصية", u"Personal Data", u"Kişisel Bilgiler"), "profile", QStringLiteral("/personal_profile_Screen")),
         nav(tx(u"بيانات الصيدلية", u"Pharmacy Data", u"Eczane Bilgileri"), "healthicons_pharmacy",
             QStringLiteral("/pharmacy_profile_Screen"))},
        inner));
    list->addSpacing(gap);
    QList<SettingsRowItem> settings;
    // Asked once, so both manager rows appear or stay away together: the card has six rows for a
    // manager and four for others.
    const bool manager = isManager();
    if (manager)
        settings << nav(tx(u"إعداد الصيدلية", u"Pharmacy Setup", u"Eczane Kurulumu"), "setting-2", QStringLiteral("/setup_wizard_screen"));
    settings << nav(tx(u"الإشعارات", u"Notifications", u"Bildirimler"), "notification", QStringLiteral("/notifications_screen"));
    if (manager)
        settings << nav(tx(u"إشعار للموظفين", u"Notify staff", u"Çalışanlara bildirim"), "notification",
                        QStringLiteral("/send_staff_notification_screen"));
    settings << nav(tx(u"تغيير كلمة السر", u"Change Password", u"Şifre Değiştir"), "key", QStringLiteral("/change_password_screen"));
    settings << nav(tx(u"اللغات", u"Languages", u"Diller"), "global", QStringLiteral("/all_languages_screen"));
    SettingsRowItem dark;
    dark.name = tx(u"الوضع الداكن", u"Dark Mode", u"Karanlık Mod");
    dark.icon = QStringLiteral("moon");
    dark.isToggle = true;
    // The value is read when the row is built. A palette change rebuilds the narrow list, which
    // reads it again.
    dark.toggleValue = darkModeOn();
    dark.onTap = [] { toggleDarkMode(); };
    dark.objectName = QStringLiteral("settings_row_dark_mode");
    settings << dark;
    auto *settingsCard = new CustomLabeledShape(tx(u"الإعدادات", u"Settings", u"Ayarlar"), settings, inner);
    settingsCard->setProperty("card", QStringLiteral("settings"));
    list->addWidget(settingsCard);
    list->addSpacing(gap);
    list->addWidget(new CustomLabeledShape(
        tx(u"حول التطبيق", u"About App", u"Uygulama Hakkında"),
        {nav(tx(u"عن التطبيق", u"About the App", u"Uygulama Hakkında"), "info-circle", QStringLiteral("/about_app_screen")),
         nav(tx(u"سياسة الخصوصية", u"Privacy Policy", u"Gizlilik Politikası"), "shield-tick", QStringLiteral("/privacy_policy_screen")),
         nav(tx(u"الشروط و الأحكام", u"Terms & Conditions", u"Şartlar ve Koşullar"), "message-question",
             QStringLiteral("/condationa_screen")),
         nav(tx(u"الدعم الفني", u"Support", u"Destek"), "support", QStringLiteral("/support_screen"))},
        inner));
    list->addSpacing(gap);
    // Qt 6.4 cannot ask the font for tabular figures; the app font's digits are of one width.
    list->addWidget(settingsVersionLabel(inner));
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 0);
    buttons->setSpacing(10);
    QPushButton *remove = accountButton(QStringLiteral("settings_delete_account"),
                                        QStringLiteral("QPushButton { color: #F75555; border: 1px solid #F75555; border-radius: 8px; padding: 10px; }"),
                                        inner);
    remove->setText(tx(u"حذف حسابك", u"Delete your account", u"Hesabınızı Silin"));
    connect(remove, &QPushButton::clicked, this, [] { pushSettingsPage(QStringLiteral("/delete_account_screen")); });
    QPushButton *switcher = accountButton(QStringLiteral("settings_switch_pharmacy"),
                                          QStringLiteral("QPushButton { color: #0277BF; border: 1px solid #0277BF; border-radius: 8px; padding: 10px; }"),
                                          inner);
    switcher->setText(tx(u"تغيير المؤسسة", u"Switch Pharmacy", u"Eczane Değiştir"));
    connect(switcher, &QPushButton::clicked, this, [this] { settingsSwitchPharmacy(this); });
    QPushButton *logout = accountButton(QStringLiteral("settings_logout"),
                                        QStringLiteral("QPushButton { color: white; background: #F75555; border-radius: 8px; padding: 10px; }"),
                                        inner);
    logout->setText(tx(u"تسجيل خروج", u"Log Out", u"Çıkış Yap"));
    // The click handler does not wait for the log-out to finish; the task is handed to
    // startDetached.
    connect(logout, &QPushButton::clicked, this, [this] { startDetached(settingsLogout(this), this); });
    buttons->addWidget(remove);
    buttons->addWidget(switcher);
    buttons->addWidget(logout);
    list->addLayout(buttons);
    // Takes up the spare height when the viewport is taller than the list, so the rows stay
    // together at the top.
    list->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

void SettingsScreen::buildNarrow()
{
    SettingsPageFrame::Args args;
    args.title = tx(u"الملف الشخصي", u"Profile", u"Profil");
    // The whole screen is laid out again at the desktop width, not only this frame.
    args.followWidth = false;
    narrow_ = new SettingsPageFrame(args, narrowList(), this);
    column_->addWidget(narrow_, 1);
}

void SettingsScreen::changeEvent(QEvent *event)
{
    // The menu, the band and the narrow list follow the language; the page in the pane retranslates
    // itself and keeps what was typed.
    if (event->type() == QEvent::LanguageChange || (event->type() == QEvent::PaletteChange && !desktop_)) {
        // The rebuild waits for the next event-loop turn, because deleting the list here could
        // destroy widgets that are still handling this event or a tap. The layout is checked when
        // the timer fires, so a width change in between is respected, and the timer is dropped if
        // the screen is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (desktop_) {
                rebuildBand();
                rebuildMenu();
            } else {
                // Deleting the frame also removes it from column_, so buildNarrow can simply add
                // the new one.
                delete narrow_;
                buildNarrow();
            }
        });
    }
    QWidget::changeEvent(event);
}
