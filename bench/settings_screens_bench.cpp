// The settings hub over the running shell: a manager signed in, offline, the registry filled as at
// start-up, the desktop shell on a 1440 × 900 window with its point-of-sale section open. Figures:
// the settings screen pushed by the drawer's "Settings" entry until it is painted (the first opening
// of the process apart), each of 20 pane switches through the twelve menu entries until the new page
// is painted, and a language switch with the shell, the settings screen and the point of sale open
// until every screen has re-rendered and the window is painted; the longest UI stall of each.
#include "bench_database.h"
#include "bench_report.h"
#include "ui_stall.h"

#include "bindings/init_configuration.h"
#include "bindings/registry.h"
#include "bindings/settings_access.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/drawer/settings_drawer_controller.h"
#include "controllers/language/language_controller.h"
#include "core/api_helper/network_info.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_keys.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "services/auth/auth_service.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/settings/screens/settings_screen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
const QString kOrg = QStringLiteral("bench-org");
const QString kUser = QStringLiteral("u1");

class Offline : public NetworkInfo {
public:
    QCoro::Task<bool> isConnected() override { co_return false; }
};

// The servers at a local port nothing listens on: a request that does not ask the network first fails
// at once instead of leaving the machine.
void offlineServers(const QTemporaryDir &home)
{
    const QString env = QDir(home.path()).filePath("offline.env");
    QFile f(env);
    if (f.open(QIODevice::WriteOnly))
        f.write("APP_ENV=dev\nAPI_BASE_URL=http://127.0.0.1:9/api/v1/\nPOWERSYNC_URL=http://127.0.0.1:9\n");
    f.close();
    EnvConfig::loadFile(env);
}

// The demo-like manager of one pharmacy, stored as a sign-in leaves it.
void signInManager(Registry &registry)
{
    const nlohmann::ordered_json role = {{"id", "role-1"}, {"type", "manager"}, {"name", "Bench"},
                                         {"organization", {{"id", kOrg.toStdString()}, {"name", "صيدلية الشفاء"}, {"is_active", true}}}};
    const nlohmann::ordered_json userJson = {{"id", kUser.toStdString()}, {"name", "مدير الصيدلية"}, {"email", "manager@bench.test"},
                                             {"email_verified", true}, {"roles", nlohmann::ordered_json::array({role})}};
    AuthService &service = registry.get<AuthService>();
    QCoro::waitFor(service.saveAuth(User::fromJson(userJson)));
    QCoro::waitFor(service.saveToken(QStringLiteral("tok")));
    QCoro::waitFor(registry.get<CacheController>().setter(CacheKeys::selectedRole, Roles::fromJson(role).toJson(), true));
    AuthController &auth = registry.get<AuthController>();
    auth.user = User::fromJson(userJson);
    auth.isLoggedIn = true;
    emit auth.changed();
    signInBenchManager(kOrg, kUser, false);
}

// Counts the widgets painted anywhere in the application.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int painted = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++painted;
        return false;
    }
};

// Every posted event and due zero timer handled and the pages let go of deleted, as the event loop
// does, painting what changed on the way; the window painted once more only when nothing was.
void settleAndPaint(QWidget &window)
{
    PaintCounter counter;
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (!counter.painted)
        window.repaint();
}

int drawerPosition(const AppDrawer *drawer, const QString &route)
{
    for (int i = 0; i < drawer->entries().size(); ++i)
        if (drawer->entries().at(i).routeName == route)
            return i;
    return -1;
}

struct Figures {
    QWidget window;
    QStackedWidget *stack = nullptr;
    DesktopShell *shell = nullptr;

    Figures()
    {
        window.resize(1440, 900);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        stack = new QStackedWidget(&window);
        column->addWidget(stack);
        AppNavigator::setStack(stack);
        window.show();
        shell = new DesktopShell;
        AppNavigator::push(QStringLiteral("HomeEntry"), shell);
        settleAndPaint(window);
        // The point of sale's section, as a cashier leaves it before opening the settings.
        shell->drawer()->tap(drawerPosition(shell->drawer(), QStringLiteral("/point_of_sales_screen")));
        settleAndPaint(window);
    }

    SettingsScreen *settings() const
    {
        // The route's screen stands inside the pharmacy gate.
        QWidget *top = AppNavigator::topPage();
        if (!top)
            return nullptr;
        auto *screen = qobject_cast<SettingsScreen *>(top);
        return screen ? screen : top->findChild<SettingsScreen *>();
    }

    // The drawer's "Settings" entry tapped; the time until the settings screen is painted.
    double openSettings()
    {
        QElapsedTimer clock;
        clock.start();
        shell->drawer()->tap(drawerPosition(shell->drawer(), QStringLiteral("/setting_Screen")));
        settleAndPaint(window);
        benchCheck(settings() != nullptr, QStringLiteral("the settings screen did not open"));
        return double(clock.nsecsElapsed()) / 1e6;
    }

    void closeSettings()
    {
        AppNavigator::pop();
        settleAndPaint(window);
    }
};

void openingFigures(Figures &f)
{
    const int runs = benchRuns(20);
    std::vector<double> opened;
    UiStallProbe probe;
    probe.start();
    const double cold = f.openSettings();
    probe.stop();
    const double coldStall = double(probe.longestStallMs());
    f.closeSettings();
    qint64 stall = 0;
    std::vector<double> cpu;
    for (int k = 0; k < runs; ++k) {
        probe.start();
        const double cpuBefore = threadCpuMs();
        opened.push_back(f.openSettings());
        cpu.push_back(threadCpuMs() - cpuBefore);
        probe.stop();
        stall = std::max(stall, probe.longestStallMs());
        f.closeSettings();
    }
    const QString size = QStringLiteral("shell with the point of sale open, 12 entries");
    reportFigure(figureOf(QStringLiteral("settings: first opening of the process painted"), size, {cold}));
    reportFigure(figureOf(QStringLiteral("settings: longest UI stall of the first opening"), size, {coldStall}));
    reportFigure(figureOf(QStringLiteral("settings: screen painted from the drawer's tap"), size, opened, 150));
    reportFigure(figureOf(QStringLiteral("settings: opening, processor time of the UI thread"), size, cpu));
    reportFigure(figureOf(QStringLiteral("settings: longest UI stall of opening"), size, {double(stall)}));
}

void paneFigures(Figures &f)
{
    f.openSettings();
    SettingsScreen *screen = f.settings();
    SettingsDrawerController &menu = Registry::instance().get<SettingsDrawerController>();
    const int entries = int(drawerSettingsList().size());
    // The first pass over the entries builds each page once (fonts, icons and controllers made on
    // first use); the figures are of the 20 switches after it.
    for (int i = 1; i <= entries; ++i) {
        menu.setIndex(i % entries);
        settleAndPaint(f.window);
    }
    std::vector<double> switched, cpu;
    UiStallProbe probe;
    probe.start();
    QElapsedTimer clock;
    for (int k = 1; k <= 20; ++k) {
        clock.restart();
        const double cpuBefore = threadCpuMs();
        menu.setIndex(k % entries);
        settleAndPaint(f.window);
        switched.push_back(double(clock.nsecsElapsed()) / 1e6);
        cpu.push_back(threadCpuMs() - cpuBefore);
        // KAVELO_BENCH_PANES=1 prints each switch, to see which page costs what.
        if (qEnvironmentVariableIsSet("KAVELO_BENCH_PANES"))
            std::fprintf(stderr, "  %s %.1f ms (processor %.1f ms)\n", qUtf8Printable(drawerSettingsList().at(k % entries).routeName),
                         switched.back(), cpu.back());
    }
    probe.stop();
    benchCheck(screen && screen->paneRoute() == drawerSettingsList().at(20 % entries).routeName,
               QStringLiteral("the pane did not follow the menu"));
    const QString size = QStringLiteral("20 switches over %1 entries").arg(entries);
    reportFigure(figureOf(QStringLiteral("settings: pane switch painted"), size, switched, 50));
    reportFigure(figureOf(QStringLiteral("settings: pane switch, processor time of the UI thread"), size, cpu));
    reportFigure(figureOf(QStringLiteral("settings: longest UI stall of 20 pane switches"), size, {double(probe.longestStallMs())}));
    menu.setIndex(0);
    settleAndPaint(f.window);
}

void languageFigures(Figures &f)
{
    LanguageController &language = Registry::instance().get<LanguageController>();
    const QString codes[] = {QStringLiteral("en"), QStringLiteral("tr"), QStringLiteral("ar")};
    const int runs = benchRuns(12);
    std::vector<double> switched, cpu;
    UiStallProbe probe;
    qint64 stall = 0;
    QElapsedTimer clock;
    // One round first: each language's texts and fonts met once.
    for (int k = 0; k < 3 + runs; ++k) {
        probe.start();
        clock.restart();
        const double cpuBefore = threadCpuMs();
        wait(language.changeLanguage(codes[k % 3]));
        settleAndPaint(f.window);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        probe.stop();
        if (k < 3)
            continue;
        switched.push_back(ms);
        cpu.push_back(threadCpuMs() - cpuBefore);
        stall = std::max(stall, probe.longestStallMs());
    }
    const QString size = QStringLiteral("shell, settings and the point of sale open");
    reportFigure(figureOf(QStringLiteral("language switch re-rendered and painted"), size, switched, 300));
    reportFigure(figureOf(QStringLiteral("language switch, processor time of the UI thread"), size, cpu));
    reportFigure(figureOf(QStringLiteral("language switch: longest UI stall"), size, {double(stall)}));
    // The menu made again in Arabic, and the pane's page titled in it.
    SettingsScreen *screen = f.settings();
    const auto titles = f.window.findChildren<QLabel *>(QStringLiteral("DesktopTitle"));
    const bool paneFollowed = std::any_of(titles.begin(), titles.end(), [](const QLabel *l) {
        return l->isVisible() && l->text() == QStringLiteral("الملف الشخصي");
    });
    benchCheck(screen && screen->menu()->entries().first().title == QStringLiteral("البيانات الشخصية") && paneFollowed,
               QStringLiteral("the settings screen did not follow the language"));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    offlineServers(home);
    QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
    auto registry = std::make_unique<Registry>();
    Registry::install(registry.get());
    registerCoreServices(*registry);
    registerControllers(*registry, SettingsAccess::cache());
    registry->lazy<NetworkInfo>([](Registry &) { return std::make_unique<Offline>(); });
    putStartupControllers(*registry);
    wireStartRoad(*registry);
    signInManager(*registry);
    wait(registry->get<LanguageController>().changeLanguage(QStringLiteral("ar")));
    {
        Figures f;
        openingFigures(f);
        paneFigures(f);
        languageFigures(f);
        AppNavigator::setStack(nullptr);
    }
    QCoreApplication::processEvents();
    registry.reset();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}
