/*
 * Builds the foot of the settings menu and carries out its actions. The dark-mode switch asks the
 * ThemeController to toggle, and the controller's themeChanged signal sets the switch in return.
 * settingsLogout() is a coroutine that passes through confirmation, backup guard and a
 * time-limited sign-out; because widgets can disappear during each wait, it holds them in
 * QPointers and tests them again afterwards. The theme, sign-out and pharmacy actions do nothing
 * when their controller or session hook is not registered.
 */
#include "views/settings/widgets/settings_bottom_actions.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/theme/theme_controller.h"
#include "core/config/version_config.h"
#include "core/helper/image_helper.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "views/auth/login_screen.h"
#include "views/employees/widgets/toggle_btn.h"
#include "views/shell/shell_session.h"
#include "views/shell/switch_pharmacy_flow.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QString somethingWentWrong() { return tx(u"حدث خطأ ما", u"Something went wrong", u"Bir şeyler ters gitti"); }

void showLogin() { AppNavigator::clearAndShow(QStringLiteral("LoginScreen"), new LoginScreen()); }

} // namespace

bool darkModeOn()
{
    // hasInstance() has to come first, as instance() is used only when a registry exists. Without
    // a theme controller the answer is light.
    return Registry::hasInstance() && Registry::instance().isRegistered<ThemeController>() &&
           Registry::instance().get<ThemeController>().isDark();
}

void toggleDarkMode()
{
    if (Registry::hasInstance() && Registry::instance().isRegistered<ThemeController>())
        startDetached(Registry::instance().get<ThemeController>().toggle());
}

QLabel *settingsVersionLabel(QWidget *parent)
{
    auto *version = new QLabel(VersionConfig::label(), parent);
    version->setObjectName(QStringLiteral("settings_version"));
    version->setAlignment(Qt::AlignCenter);
    QFont f = version->font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    version->setFont(f);
    version->setStyleSheet(QStringLiteral("color: #8E8E93;"));
    return version;
}

QWidget *settingsIconCircle(const QString &icon, QWidget *parent)
{
    auto *circle = new QLabel(parent);
    circle->setFixedSize(34, 34);
    circle->setAlignment(Qt::AlignCenter);
    const QColor primary = QColor::fromRgba(0xFF0277BF);
    QColor tint = primary;
    tint.setAlphaF(0.1);
    // The radius of 17 is half of the fixed 34, which makes the label a full circle.
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 17px;").arg(tint.name(QColor::HexArgb)));
    circle->setPixmap(ImageHelper::appSvgImage(icon, primary, 16, 16));
    return circle;
}

QCoro::Task<void> settingsLogout(QWidget *context)
{
    // The page may be closed while a dialog or the sign-out is awaited. The QPointer then turns
    // null, whereas context would dangle, so only screen is used after the first wait.
    QPointer<QWidget> screen(context);
    const bool confirmed = co_await confirmLogout(context);
    if (!confirmed || !screen)
        co_return;
    // The guard is an optional hook: when it is not set, the log-out goes straight on. A false
    // answer stops it before anything is signed out.
    if (ShellSession::instance().ensureUnsyncedChangesBackedUp) {
        const bool safe = co_await ShellSession::instance().ensureUnsyncedChangesBackedUp(QStringLiteral("logout"));
        if (!safe || !screen)
            co_return;
    }
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<AuthController>())
        co_return;
    // The controller is watched in the same way as the screen, since it too could be gone when the
    // sign-out returns.
    QPointer<AuthController> auth(&Registry::instance().get<AuthController>());
    QPointer<QWidget> dialog = openSessionProgressDialog(
        screen, tx(u"جاري تسجيل الخروج", u"Logging out", u"Oturumu kapat") + QStringLiteral("..."));
    // Set once the screen stopped waiting: a sign-out that still succeeds then shows the sign-in page
    // itself, so that nobody stays signed out on the settings page.
    auto gaveUp = std::make_shared<bool>(false);
    const std::function<QCoro::Task<bool>()> operation = [auth, gaveUp]() -> QCoro::Task<bool> {
        if (!auth)
            co_return false;
        const bool done = co_await auth->logout();
        // Within the limit the flag is still false and the end of settingsLogout shows the sign-in
        // page; after it, this branch does. The page is therefore shown once in either case.
        if (done && *gaveUp) {
            if (auth)
                auth->clearAllMessages();
            showLogin();
        }
        co_return done;
    };
    const BoundedAnswer answer = co_await awaitWithinLimit(operation, sessionEndWaitLimitMs());
    // Set before the dialog closes and any message is shown, so that a late success finds the flag
    // in place.
    if (!answer.answered)
        *gaveUp = true;
    // The dialog may have gone by itself during the wait, hence the test.
    if (dialog)
        ModalLayer::close(dialog, QVariant());
    // Running out of time counts as a failure here, even though the sign-out may still succeed
    // later.
    const bool ok = answer.answered && answer.value;
    QString text;
    // The message has to be copied before clearAllMessages() below empties it.
    if (auth)
        text = ok ? auth->successMessage : auth->errorMessage;
    // Only a failure gets the general text. After a timeout with no error message, for example,
    // the user reads "Something went wrong"; a success without a message stays empty.
    if (!ok && text.isEmpty())
        text = somethingWentWrong();
    if (screen)
        showFlushBarMessage(screen, text, !ok);
    if (auth)
        auth->clearAllMessages();
    // Comes last because it replaces the page stack, and with it the settings screen that the
    // snack bar was given.
    if (ok)
        showLogin();
}

void settingsSwitchPharmacy(QWidget *context)
{
    // Without the hook the tap has no effect. The empty optional passes no particular pharmacy.
    if (ShellSession::instance().runSwitchPharmacyFlow)
        startDetached(ShellSession::instance().runSwitchPharmacyFlow(context, std::nullopt));
}

SettingsBottomActions::SettingsBottomActions(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsBottomActions"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->addWidget(settingsIconCircle(QStringLiteral("moon"), this));
    darkLabel_ = new QLabel(this);
    darkLabel_->setObjectName(QStringLiteral("settings_dark_mode_label"));
    row->addWidget(darkLabel_, 1);
    // Starts from the current theme. A tap runs toggleDarkMode(), which does nothing without a
    // theme controller.
    toggle_ = new ToggleBtn(darkModeOn(), [] { toggleDarkMode(); }, QColor::fromRgba(0xFF0277BF), std::nullopt, this);
    toggle_->setObjectName(QStringLiteral("settings_dark_mode_toggle"));
    row->addWidget(toggle_);
    column->addLayout(row);
    // Keeps the switch right when the theme is changed from somewhere else. With this widget as
    // the receiver, the connection ends when the widget is destroyed.
    if (Registry::hasInstance() && Registry::instance().isRegistered<ThemeController>())
        connect(&Registry::instance().get<ThemeController>(), &ThemeController::themeChanged, this,
                [this](bool dark) { toggle_->setValue(dark); });
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    column->addWidget(settingsVersionLabel(this));
    switch_ = new QPushButton(this);
    switch_->setObjectName(QStringLiteral("settings_switch_pharmacy"));
    switch_->setStyleSheet(QStringLiteral("QPushButton { color: #0277BF; border: 1px solid #0277BF; border-radius: 8px; padding: 8px; }"));
    connect(switch_, &QPushButton::clicked, this, [this] { settingsSwitchPharmacy(this); });
    column->addWidget(switch_);
    logout_ = new QPushButton(this);
    logout_->setObjectName(QStringLiteral("settings_logout"));
    logout_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #F75555; border-radius: 8px; padding: 8px; }"));
    connect(logout_, &QPushButton::clicked, this, [this] { startDetached(settingsLogout(this), this); });
    column->addWidget(logout_);
    // The label and both buttons are created without texts and get them here. It must stay after
    // their creation, because retranslate() uses all three pointers unchecked.
    retranslate();
}

void SettingsBottomActions::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void SettingsBottomActions::retranslate()
{
    darkLabel_->setText(tx(u"الوضع الداكن", u"Dark Mode", u"Karanlık Mod"));
    switch_->setText(tx(u"تغيير المؤسسة", u"Switch Pharmacy", u"Eczane Değiştir"));
    logout_->setText(tx(u"تسجيل خروج", u"Log Out", u"Çıkış Yap"));
}
