/*
 * Runs application startup and the root view against a fake host with a real window. Startup steps
 * are replaced by recorders, so order and failure can be checked without real services. The root
 * view tests drive routes, overlays, close and back requests, and the last two check how pausing
 * disconnects the database. Much of the state sits in observables shared by the whole process,
 * which is why tests reset them.
 */
#include "bindings/app_startup.h"
#include "bindings/registry.h"
#include "controllers/language/language_controller.h"
#include "core/config/env_config.h"
#include "core/platform/platform_channels.h"
#include "core/utils/app_flags.h"
#include "engine/app_host.h"
#include "shell_fixtures.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/overlay_stack.h"
#include "views/my_app.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include "support/eventually.h"

#include <gtest/gtest.h>

// The C linkage has to match the definition, or the linker will not find the function.
extern "C" void kavelo_app_register_plugins(engine::AppHost *host);

namespace {
class FakeHost : public engine::AppHost {
public:
    FakeHost()
    {
        window_.resize(1280, 720);
        // The layout must exist before startup runs, because setRootWidget adds the root view
        // through it.
        new QVBoxLayout(&window_);
    }
    const std::vector<std::string> &entryArguments() const override { return args_; }
    engine::BinaryMessenger *messenger() override { return &messenger_; }
    void setRootWidget(QWidget *root) override
    {
        root_ = root;
        // Adding the widget makes it a child of the window, which then owns it; root_ only points
        // at it.
        window_.layout()->addWidget(root);
    }
    // The handler's result tells whether the close is held back: true keeps the window open for
    // now.
    void setCloseRequestHandler(std::function<bool()> handler) override { closeHandler = std::move(handler); }
    QWidget *window() override { return &window_; }

    // What the main window does on a close request.
    bool requestClose() { return closeHandler && closeHandler(); }

    std::function<bool()> closeHandler;
    QWidget *root_ = nullptr;

private:
    std::vector<std::string> args_;
    engine::BinaryMessenger messenger_;
    // Declared last and so destroyed first: the window deletes the root view while the messenger
    // and the close handler still exist.
    QWidget window_;
};

// The flags outlive a single test, so values left by one would decide what the next one sees.
void resetFlags()
{
    sessionInvalidatingObs().set(false);
    initCompleteObs().set(false);
    hasOpenedHomeObs().set(false);
    currentRouteObs().set(QString());
}

// Builds a startup whose steps write their names to the log, and lets the step named by failAt
// throw. The log is captured by reference and must outlive the returned object.
AppStartup recordingStartup(QStringList &log, const QString &failAt = {})
{
    AppStartup s;
    auto step = [&log, failAt](QString name) {
        // This lambda is a coroutine, and its captures live in the lambda object, not in the
        // coroutine frame. The startup object that stores it must therefore stay alive until the
        // step has finished.
        return [&log, failAt, name]() -> QCoro::Task<void> {
            // Logged before the check, so a failing step is the last name in the log.
            log << name;
            if (name == failAt)
                throw std::runtime_error("environment file missing");
            co_return;
        };
    };
    s.resolveFlavor = step("resolveFlavor");
    s.resolveIsPlayStoreBuild = step("resolveIsPlayStoreBuild");
    s.initAppStorage = step("initAppStorage");
    s.persistActiveFlavor = step("persistActiveFlavor");
    s.markForeground = step("markForeground");
    s.loadEnv = step("loadEnv");
    s.initializeVersion = step("initializeVersion");
    s.printConfig = step("printConfig");
    s.initializeCloudServices = []() -> QCoro::Task<void> {
        throw std::runtime_error("cloud down"); // never fatal
        // Not reached, but it makes the lambda a coroutine: the exception then travels inside the
        // task and surfaces when it is awaited, not when the step is called.
        co_return;
    };
    // Replaces the plain recorder set above, because this step must also load the environment
    // file.
    s.loadEnv = [&log, failAt]() -> QCoro::Task<void> {
        log << "loadEnv";
        if (failAt == QLatin1String("loadEnv"))
            throw std::runtime_error("environment file missing");
        EnvConfig::loadFile(QStringLiteral(":/assets/.env.dev"));
        co_return;
    };
    s.subscribePlatformTopics = [&log] { log << "subscribePlatformTopics"; };
    // The temporary settings object ends with this statement; its map lives on inside the
    // closures.
    s.settings = MapSettings().access();
    return s;
}
} // namespace

TEST(Startup, RunsItsStepsInOrderAndShowsTheRootViewLast)
{
    resetFlags();
    FakeHost host;
    kavelo_app_register_plugins(&host);
    // Registering the plugins is what publishes the host's messenger to the platform channels.
    EXPECT_EQ(PlatformChannels::messenger(), host.messenger());

    Registry registry;
    QStringList log;
    AppStartup startup = recordingStartup(log);
    MyApp *root = QCoro::waitFor(startup.run(&host, registry));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(host.root_, root);
    // The trace is kept by startup itself and also names steps that have no recorder, such as
    // "binding" and "rootView". The cloud step appears although it throws, so startup goes on
    // after that failure.
    const QStringList expected = {"binding", "sqlite", "legacyDatabaseFactory", "resolveFlavor",
                                  "resolveIsPlayStoreBuild", "initAppStorage", "persistActiveFlavor",
                                  "markForeground", "loadEnv", "initializeVersion", "printConfig",
                                  "initializeCloudServices", "initConfiguration", "subscribePlatformTopics",
                                  "overlayStyle", "rootView"};
    EXPECT_EQ(startup.trace, expected);
    // Eight coroutine steps and the topic subscription write to the log; the cloud step throws
    // without logging, so it is not counted.
    EXPECT_EQ(log.size(), 9);
    EXPECT_TRUE(registry.isControllerRegistered<LanguageController>());
    EXPECT_EQ(currentRouteObs().get(), "SplashScreen");
    // The messenger belongs to the local host, so the global pointer would dangle once this test
    // ends.
    PlatformChannels::setMessenger(nullptr);
}

TEST(Startup, AFailedStepKeepsTheRootViewAway)
{
    FakeHost host;
    Registry registry;
    QStringList log;
    AppStartup startup = recordingStartup(log, "loadEnv");
    // The failure comes back as a null root view and does not escape as an exception.
    EXPECT_EQ(QCoro::waitFor(startup.run(&host, registry)), nullptr);
    EXPECT_EQ(host.root_, nullptr);
    EXPECT_EQ(log.last(), "loadEnv");
    // The configuration comes after the environment file, so it must not have begun.
    EXPECT_FALSE(startup.trace.contains("initConfiguration"));
}

TEST(RootView, OverlaysStackInOrderAndFollowTheSignedInState)
{
    resetFlags();
    bool loggedIn = true;
    MyApp::Parts parts;
    parts.isLoggedIn = [&loggedIn] { return loggedIn; };
    parts.pendingUploadsBadge = [] { return new QLabel(QStringLiteral("3")); };
    parts.floatingChatButton = [] { return new QPushButton(QStringLiteral("?")); };
    MyApp root(parts);
    root.resize(1280, 720);
    root.show();

    const QObjectList children = root.children();
    // Starting at -1 also catches a layer that is not a direct child of the root: indexOf then
    // gives -1, which is not greater.
    qsizetype previous = -1;
    for (QWidget *layer : root.overlayLayers()) {
        const qsizetype at = children.indexOf(layer);
        EXPECT_GT(at, previous) << layer->objectName().toStdString(); // later child = drawn above
        EXPECT_EQ(layer->geometry(), root.rect());
        previous = at;
    }
    EXPECT_EQ(root.overlayLayers().last()->objectName(), "MaintenanceOverlay");
    EXPECT_EQ(OverlayStack::layerOf(root.overlayLayers().last()), OverlayZ::maintenance);
    // Even the lowest overlay lies above the widget that holds the navigator, so pages cannot
    // cover it.
    EXPECT_GT(children.indexOf(root.overlayLayers().first()), children.indexOf(root.navigator()->parent()));

    QWidget *overlay = root.findChild<QWidget *>("signed_in_overlay");
    QWidget *chat = root.findChild<QWidget *>("FloatingChatButton");
    ASSERT_TRUE(overlay && chat);
    // Being signed in is not enough: no home page has been opened and initialisation is not
    // complete.
    EXPECT_FALSE(overlay->isVisible());
    root.pushRoute(QStringLiteral("AdsScreen"), new QWidget);
    EXPECT_TRUE(hasOpenedHomeObs().get());
    EXPECT_EQ(currentRouteObs().get(), "AdsScreen");
    EXPECT_FALSE(overlay->isVisible()); // the database is not ready yet
    // Nothing is called on the root here, so the overlay has to react to the observable itself.
    initCompleteObs().set(true);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(chat->isVisible());
    root.pushRoute(QStringLiteral("AiChatScreen"), new QWidget);
    // The chat button gives way on the chat page, while the uploads badge stays visible.
    EXPECT_FALSE(chat->isVisible());
    EXPECT_TRUE(root.findChild<QWidget *>("PendingUploadsBadge")->isVisible());
    EXPECT_TRUE(root.popRoute());
    EXPECT_EQ(currentRouteObs().get(), "AdsScreen");
    EXPECT_TRUE(chat->isVisible());
    resetFlags();
}

TEST(RootView, ExitConfirmationOnClose)
{
    resetFlags();
    struct Case {
        const char *action;
        bool closes;
    };
    // A click outside the dialog counts as consent and closes the window, just like "exit_yes".
    const Case cases[] = {{"exit_no", false}, {"exit_yes", true}, {"outside", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // Each case needs a new host, since two of them end with the window closed.
        FakeHost host;
        Registry registry;
        QStringList log;
        AppStartup startup = recordingStartup(log);
        MyApp *root = QCoro::waitFor(startup.run(&host, registry));
        ASSERT_NE(root, nullptr);
        // The window must be visible first, or the later check that it has closed would pass at
        // once.
        host.window()->show();
        ASSERT_TRUE(host.requestClose()); // held while the user is asked
        QWidget *dialog = nullptr;
        // The dialog opens some time after the request has returned, so the test polls for it.
        ASSERT_EVENTUALLY((dialog = host.window()->findChild<QWidget *>("exit_confirmation")) != nullptr);
        EXPECT_EQ(dialog->findChild<QPushButton *>("exit_no")->text(), QString::fromUtf8("لا"));
        // The point (2, 2) lies in the corner of the modal layer, away from the dialog.
        if (QLatin1String(c.action) == QLatin1String("outside"))
            QTest::mouseClick(ModalLayer::of(dialog), Qt::LeftButton, {}, QPoint(2, 2));
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(c.action), Qt::LeftButton);
        if (c.closes)
            ASSERT_EVENTUALLY(!host.window()->isVisible());
        else {
            ASSERT_EVENTUALLY(host.window()->findChild<QWidget *>("exit_confirmation") == nullptr);
            EXPECT_TRUE(host.window()->isVisible());
        }
    }
}

TEST(RootView, BackRequests)
{
    resetFlags();
    bool maintenance = true;
    MyApp::Parts parts;
    parts.isMaintenanceOn = [&maintenance] { return maintenance; };
    MyApp root(parts);
    root.resize(800, 600);
    root.show();
    // The navigator now holds two pages, the splash screen and this one, so an ignored back
    // request can be told from one that pops.
    root.pushRoute(QStringLiteral("Second"), new QWidget);
    EXPECT_TRUE(QCoro::waitFor(root.didPopRoute())); // swallowed
    EXPECT_EQ(root.navigator()->count(), 2);
    maintenance = false;
    // With maintenance off the same request removes the top page and the splash screen is current
    // again.
    EXPECT_TRUE(QCoro::waitFor(root.didPopRoute()));
    EXPECT_EQ(currentRouteObs().get(), "SplashScreen");

    bool closed = false;
    // Replaced so that confirming the exit sets a flag and does not end the test process.
    root.closeApplication = [&closed] { closed = true; };
    // On the last page the request opens the exit dialog. Waiting for its result here would block,
    // because the click that answers it comes further down.
    QCoro::connect(root.didPopRoute(), &root, [](bool) {});
    QWidget *dialog = nullptr;
    ASSERT_EVENTUALLY((dialog = root.findChild<QWidget *>("exit_confirmation")) != nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>("exit_yes"), Qt::LeftButton);
    ASSERT_EVENTUALLY(closed);
}

TEST(SyncPause, DisconnectsAfterTheDelayAndResumesOnce)
{
    resetFlags();
    int disconnects = 0, resumes = 0;
    SyncPauseMachine::Hooks hooks;
    hooks.isDatabaseOpen = [] { return true; };
    hooks.disconnect = [&disconnects] { ++disconnects; };
    hooks.resumeConnection = [&resumes] { ++resumes; };
    // A short delay of 30 ms lets the test wait for the real timer.
    SyncPauseMachine machine(hooks, std::chrono::milliseconds(30));

    machine.paused(); // back before the delay: nothing happens
    EXPECT_TRUE(machine.timerPending());
    machine.resumed();
    EXPECT_FALSE(machine.timerPending());
    // Neither counter can go below zero, so a sum of 0 means that neither hook ran.
    EXPECT_EQ(disconnects + resumes, 0);

    machine.paused();
    machine.paused(); // a second pause restarts the timer; still one disconnection
    ASSERT_EVENTUALLY((disconnects) == (1));
    EXPECT_TRUE(machine.disconnectedByPause());
    machine.resumed();
    machine.resumed();
    // Only the first resume follows a disconnection; the second finds nothing to restore.
    EXPECT_EQ(resumes, 1);

    sessionInvalidatingObs().set(true); // a sign-out is running
    machine.paused();
    // During a sign-out a pause must not schedule a disconnection.
    EXPECT_FALSE(machine.timerPending());
    resetFlags();
}

TEST(SyncPause, WindowMinimisedAndRestored)
{
    // A sign-out flag left set would stop the pause from starting its timer, so it is cleared
    // first.
    resetFlags();
    int disconnects = 0, resumes = 0;
    MyApp::Parts parts;
    parts.sync.isDatabaseOpen = [] { return true; };
    parts.sync.disconnect = [&disconnects] { ++disconnects; };
    parts.sync.resumeConnection = [&resumes] { ++resumes; };
    MyApp root(parts);
    QWidget window;
    window.show();
    // Watching starts with the window already visible, so hiding it is the first change the root
    // sees.
    root.watchWindow(&window);
    window.hide();
    EXPECT_TRUE(root.syncPause()->timerPending());
    window.show();
    EXPECT_FALSE(root.syncPause()->timerPending());
    // The window is back before the default delay has run out, so the connection was not touched.
    EXPECT_EQ(disconnects + resumes, 0);
}
