/*
 * Paints a logo and spinner, then runs the start sequence as one coroutine launched from the event
 * loop. The release request is started first but awaited only after the sign-in check and the
 * database phase, and its outcome can end the sequence on this screen. Otherwise the onboarding
 * status, the cached sign-in and the current role pick the screen that takes over. The widget may
 * be destroyed during an await, so a QPointer is tested before the widget is used again.
 */
#include "views/auth/splash_screen.h"

#include "bindings/init_power_sync.h"
#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/language/language_controller.h"
#include "controllers/maintenance/maintenance_controller.h"
#include "core/cache/cache_controller.h"
#include "core/routers/app_navigator.h"
#include "views/shell/screen_factories.h"
#include "core/styles/colors_manager.h"
#include "core/utils/detach.h"
#include "core/widgets/custom_loading_widget.h"
#include "services/auth/auth_service.h"
#include "services/release/release_service.h"
#include "views/auth/login_screen.h"
#include "views/pharmacy_selection/pharmacy_selection_screen.h"
#include "views/release/update_required_dialog.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

std::function<void()> &SplashScreen::consumePendingNotification()
{
    // Empty until someone assigns through the returned reference. Calling an empty std::function
    // throws, which is why the caller tests it first.
    static std::function<void()> f;
    return f;
}

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SplashScreen"));
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("splash_logo"));
    // Fits the picture inside 220 x 200 without distortion: a 440 x 200 source becomes 220 x 100.
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/images/kavelo_logo.png"))
                        .scaled(220, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    column->addSpacing(28);
    auto *spinner = new CustomLoadingWidget(36, ColorsManager::brandBlue(), this);
    spinner->setObjectName(QStringLiteral("splash_spinner"));
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addStretch(1);
    QPointer<SplashScreen> self(this);
    // The zero timer lets the constructor return before navigation starts, since navigation may
    // replace this very widget.
    QTimer::singleShot(0, this, [self] {
        if (self)
            startDetached(self->navigateToNextScreen(), self);
    });
}

QCoro::Task<void> SplashScreen::navigateToNextScreen()
{
    QPointer<SplashScreen> self(this);
    Registry &registry = Registry::instance();
    AuthController &auth = registry.get<AuthController>();
    AuthService &authService = registry.get<AuthService>();
    CacheController &cache = registry.get<CacheController>();

    // 1: the release request runs while the sign-in check and the database phase go on.
    QCoro::Task<Result<ReleaseCheckData>> release = registry.get<ReleaseService>().checkRelease();
    // Must finish before isLoggedIn and the role are read below.
    co_await auth.checkAuthStatus(); // 2
    // A signed-in account without a role skips the database phase; step 9 sends it to pharmacy
    // selection.
    if (auth.isLoggedIn && authService.getCurrentRole()) // 3
        co_await initPowerSync(false);
    else
        qInfo().noquote() << "will not init the powersync";
    if (!self)
        co_return;
    // The task can be awaited only once, so it is moved in. False means that the start ends here
    // with the splash still in place.
    const bool goOn = co_await _runReleaseCheck(std::move(release)); // 4
    if (!self || !goOn)
        co_return;
    // Tested before the sign-in state, so unfinished onboarding wins even when a token is cached.
    if (!auth.getOnBoardingStatus()) { // 5
        AppNavigator::clearAndShow(QStringLiteral("OnBoardingScreen"), ScreenFactories::onBoardingScreen()());
        co_return;
    }
    // The route follows the cached values, not auth.isLoggedIn; a missing entry counts as not
    // logged in.
    const bool loggedIn = cache.getBool(CacheKeys::loggedIn).value_or(false); // 6
    const bool hasToken = !cache.getString(CacheKeys::token).value_or(QString()).isEmpty();
    qInfo().noquote() << "splash: loggedIn =" << loggedIn << ", rememberMe =" << cache.getInt(CacheKeys::rememberMe).value_or(0);
    if (registry.isRegistered<LanguageController>()) { // 7
        LanguageController &language = registry.get<LanguageController>();
        activeLanguageObs().set(language.language());
    }
    if (!self) // 8
        co_return;
    // Both are needed: a true flag with an empty token falls through to the login screen.
    if (loggedIn && hasToken) { // 9
        if (!authService.getCurrentRole()) {
            AppNavigator::replace(QStringLiteral("PharmacySelectionScreen"), new PharmacySelectionScreen());
        } else {
            AppNavigator::replace(QStringLiteral("/ads_screen"), ScreenFactories::homeEntry()());
            // Bound to the application object because the splash may be gone after replace(), and
            // a timer bound to it would then never fire.
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                if (consumePendingNotification())
                    consumePendingNotification()();
            });
        }
        co_return;
    }
    AppNavigator::clearAndShow(QStringLiteral("LoginScreen"), new LoginScreen()); // 10
}

// Loops until an answer settles the start: true lets it go on, false stops it. Only a dialog
// closed with "retry" leads to another pass, and that pass makes a fresh request.
QCoro::Task<bool> SplashScreen::_runReleaseCheck(std::optional<QCoro::Task<Result<ReleaseCheckData>>> pending)
{
    QPointer<SplashScreen> self(this);
    ReleaseService &service = Registry::instance().get<ReleaseService>();
    MaintenanceController &maintenance = Registry::instance().get<MaintenanceController>();
    std::optional<QCoro::Task<Result<ReleaseCheckData>>> request = std::move(pending);
    while (true) {
        std::optional<Result<ReleaseCheckData>> result;
        if (request) {
            result.emplace(co_await std::move(*request));
            request.reset();
        } else {
            result.emplace(co_await service.checkRelease());
        }
        if (!self)
            co_return false;
        // Without an answer, only a cached mandatory update blocks the start; no cache or an
        // optional update lets it continue.
        if (result->isLeft()) {
            const std::optional<ReleaseCheckData> cached = service.getCachedRelease();
            if (!cached || !cached->hasUpdate || !cached->isMandatory())
                co_return true;
            const std::optional<QString> closed = co_await _showDialog(true, *cached, true);
            // A dialog closed without a value yields nullopt, which never equals "retry".
            if (self && closed == QStringLiteral("retry"))
                continue;
            co_return false;
        }
        const ReleaseCheckData answer = result->value();
        // Applied before the update is judged and does not decide the return value: maintenance on
        // with no update still returns true.
        if (answer.maintenanceEnabled)
            maintenance.lock(answer.maintenanceMessage);
        else
            maintenance.clear();
        if (!answer.hasUpdate)
            co_return true;
        // Closing an optional update with anything but "retry" continues the start, while the
        // mandatory branch below returns false in that case.
        if (!answer.isMandatory()) {
            const std::optional<QString> closed = co_await _showDialog(false, answer);
            if (self && closed == QStringLiteral("retry"))
                continue;
            co_return true;
        }
        const std::optional<QString> closed = co_await _showDialog(true, answer);
        if (self && closed == QStringLiteral("retry"))
            continue;
        co_return false;
    }
}

QCoro::Task<std::optional<QString>> SplashScreen::_showDialog(bool mandatory, ReleaseCheckData answer, bool offline)
{
    if (!isVisible() && !window())
        co_return std::nullopt;
    co_return co_await UpdateRequiredDialog::show(this, mandatory, std::move(answer), offline);
}
