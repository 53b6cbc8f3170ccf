// The error stage of the request client: a dead session ends in a forced sign-out (changes rescued,
// dialog, sign-in screen), the maintenance lock, the employment-revoked notice, and which 401
// answers change nothing.
#include "bindings/app_ui_requests.h"
#include "controllers/auth/auth_controller.h"
#include "core/api_helper/app_interceptors.h"
#include "core/api_helper/http_client.h"
#include "core/utils/clock.h"
#include "core/widgets/custom_crud_btn.h"
#include "services/auth/auth_service.h"
#include "services/sync/pending_sync_dump_spool.h"
#include "start_flow/start_fixture.h"
#include "support/await_task.h"
#include "support/held_answers.h"
#include "support/late_answer.h"
#include "support/scripted_http_server.h"
#include "views/auth/unauthenticated_dialog.h"

#include <QCoro/QCoroTimer>
#include <QKeyEvent>
#include <QLabel>

namespace {
using Json = nlohmann::ordered_json;

// The status the call failed with, or 200 when it succeeded.
QCoro::Task<int> statusOf(HttpClient *client, QString method, QString path)
{
    // The method and path are taken by value because this coroutine can outlive the caller's
    // strings. The client is only pointed to and has to live until the call ends.
    RequestOptions options = client->prepare(method, path);
    int status = 200;
    try {
        co_await client->fetch(options);
    } catch (const HttpError &e) {
        // -1 means the call failed without any answer, which keeps a broken connection apart from
        // every real HTTP status.
        status = e.response ? e.response->statusCode : -1;
    }
    co_return status;
}

// A call left running while the test drives the screen.
struct RunningCall {
    // Set after the status, so once this is true the status can be read.
    bool done = false;
    int status = 0;
};

// The application's answers to UI requests, with the maintenance lock recorded when a test asks.
struct LockRecorder : AppUiRequestHandler {
    using AppUiRequestHandler::AppUiRequestHandler;
    // While this is empty, a lock request goes on to the application's real handler. A test that
    // assigns it receives the message instead, and no real lock takes place.
    std::function<void(std::optional<QString>)> lock;
    void maintenanceLock(std::optional<QString> message) override
    {
        if (lock)
            lock(std::move(message));
        else
            AppUiRequestHandler::maintenanceLock(std::move(message));
    }
};

// Starts each test signed in on the home page, with a client whose errors pass through the
// interceptor. The controller's teardown steps are replaced by functions that only record being
// called, so a test can tell whether a sign-out ran, how often and for whom.
class ForcedSignOutTest : public StartFlowTest {
protected:
    void SetUp() override
    {
        StartFlowTest::SetUp();
        activeLanguageObs().set(AppLanguage::English);
        // The interceptor keeps state outside any instance, such as whether a forced sign-out is
        // running, so it is reset both before and after each test.
        AuthInterceptor::resetForTests();
        // The limits are shared by the whole program and one test shortens them, so TearDown
        // writes this copy back.
        savedLimits = AuthController::teardownLimits();
        recorder = std::make_shared<LockRecorder>();
        // Replaces the application's handler for the length of the test; TearDown installs the
        // usual one again.
        UiRequests::install(recorder);
        client.options().baseUrl = rest.baseUrl("/api/");
        client.addInterceptor(std::make_shared<AuthInterceptor>());
        // The sync service on the REST server's host and port, under its own path.
        setSyncUrl(rest.baseUrl("/sync"));
        signIn();
        AuthController &auth = registry->get<AuthController>();
        // Tells the controller that there is an open database, without opening one.
        auth.isSyncDatabaseOpen = [] { return true; };
        // Stands in for closing the database. It notes the owner it was given and the preserve
        // flag as it is at that moment, because the flag may change later.
        auth.clearOrgScopedData = [this](std::optional<QString> owner) -> QCoro::Task<void> {
            closedWithOwner = owner;
            queuePreservedAtClose = PowerSyncManager::preserveQueueOnTeardown;
            co_return;
        };
        // Counts its calls, so a test can tell a single teardown from a repeated one and from
        // none.
        auth.unsubscribeAllTopics = [this]() -> QCoro::Task<void> {
            ++unsubscribed;
            co_return;
        };
        // On this page a dead session brings up the dialog. Tests that want no dialog move to the
        // splash screen first.
        AppNavigator::clearAndShow(QStringLiteral("HomeEntry"), new QWidget());
    }
    void TearDown() override
    {
        // A test's clock may refer to one of its local variables, so it must not stay installed
        // after the test.
        Clock::setNowForTesting(nullptr);
        // A forced sign-out raises this program-wide flag, and the next test expects to find it
        // down.
        PowerSyncManager::preserveQueueOnTeardown = false;
        AuthController::teardownLimits() = savedLimits;
        installUiRequests();
        AuthInterceptor::resetForTests();
        StartFlowTest::TearDown();
    }

    // Stores the address of the sync service, which decides whether a 401 belongs to that service.
    // A test may change it before its next request.
    void setSyncUrl(const QString &url) { AppStorage::box().write(QStringLiteral("powerSyncEndpoint"), Json(url.toStdString())); }

    void signIn()
    {
        storeSignedInUser();
    }
    // Needs the controller's flag, the user and the cached token together. A false result
    // therefore shows only that at least one of them is gone; tests that need more check the parts
    // separately.
    bool signedIn()
    {
        AuthController &auth = registry->get<AuthController>();
        return auth.isLoggedIn && auth.user && cache().getter(CacheKeys::token).has_value();
    }

    // Several answers for the same path are given out in the order they were added. The default
    // body has neither a message nor a code.
    void answer(const std::string &path, int status, const std::string &body = "{}") { rest.script(path, {status, body}); }

    // Starts a call without waiting for it, so the test can work the dialog in the meantime. The
    // test and the callback share the result, so it stays valid whichever of them finishes first.
    std::shared_ptr<RunningCall> start(const QString &method, const QString &path)
    {
        auto call = std::make_shared<RunningCall>();
        QCoro::connect(statusOf(&client, method, path), &window, [call](int status) {
            call->status = status;
            call->done = true;
        });
        return call;
    }
    // Waits for the call to end. It suits only cases that show no dialog, because a call waiting
    // for a button press would not return.
    int run(const QString &method, const QString &path) { return awaitTask(statusOf(&client, method, path)); }

    QList<UnauthenticatedDialog *> dialogs() const { return window.findChildren<UnauthenticatedDialog *>(); }

    ScriptedHttpServer rest;
    HttpClient client;
    TeardownLimits savedLimits;
    std::shared_ptr<LockRecorder> recorder;
    std::optional<QString> closedWithOwner;
    bool queuePreservedAtClose = false;
    int unsubscribed = 0;
};

// A finished dump with one queued order for "user-7", the user these tests sign in. Returned in
// place of a built one, it lets the rescue run without a database.
PendingSyncDump pendingDump()
{
    PendingSyncDump dump;
    dump.reference = QStringLiteral("dump-1");
    dump.trigger = QStringLiteral("session_expired");
    dump.userId = QStringLiteral("user-7");
    dump.generatedAt = QDateTime::currentDateTime();
    PendingSyncOp op;
    op.source = QStringLiteral("ps_crud");
    op.op = QStringLiteral("PUT");
    op.table = QStringLiteral("orders");
    op.id = QStringLiteral("o1");
    dump.operations = {op};
    // Taken over the JSON of the operations, so the list has to be filled before this line.
    dump.checksum = PendingSyncDumpFormat::checksumOf(dump.operationsJson());
    dump.sqlScript = QStringLiteral("SQL");
    return dump;
}

} // namespace

TEST_F(ForcedSignOutTest, AnswersThatAreNoDeadSessionChangeNothing)
{
    std::optional<QString> locked;
    // A lock without a message is recorded as "(none)", so that it still counts as a lock in the
    // check below.
    recorder->lock = [&](std::optional<QString> message) { locked = message.value_or("(none)"); };
    struct Case {
        const char *name;
        QString method;
        QString path; // relative to the REST address, or a full address
        std::string scriptedPath;
        int status;
        std::string body;
        // Sets the flag of a running teardown during the request, as if another sign-out were
        // already under way.
        bool invalidating;
    };
    const QString syncAddress = rest.baseUrl("/sync/write-checkpoint2.json");
    // Each row lacks one condition for a reaction. A 401 counts neither from the login paths, nor
    // from the sync service, nor during a teardown. A 403 matters only on the token path. The
    // maintenance lock needs status 503 and the code "maintenance_mode" together, so either one
    // alone does nothing.
    const std::vector<Case> cases = {
        {"wrong password", "POST", "auth/login", "/api/auth/login", 401, R"({"message":"Wrong password"})", false},
        {"wrong code", "POST", "auth/verify-otp", "/api/auth/verify-otp", 401, "{}", false},
        {"the sync service", "GET", syncAddress, "/sync/write-checkpoint2.json", 401, "{}", false},
        {"a teardown already running", "GET", "orders", "/api/orders", 401, "{}", true},
        {"403 off the token path", "GET", "orders", "/api/orders", 403, R"({"message":"Forbidden"})", false},
        {"503 without the code", "GET", "orders", "/api/orders", 503, R"({"message":"Down"})", false},
        {"503 with another code", "GET", "orders", "/api/orders", 503, R"({"code":"overloaded"})", false},
        {"500 with the maintenance code", "GET", "orders", "/api/orders", 500, R"({"code":"maintenance_mode"})", false},
    };
    // The number goes up with each notice, so an equal value at the end shows that none of the
    // answers produced one.
    const int bars = AppSnackBar::sequence();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.scriptedPath, c.status, c.body);
        // Raised only around the one call, so that a row does not influence the next.
        sessionInvalidatingObs().set(c.invalidating);
        EXPECT_EQ(run(c.method, c.path), c.status); // the error still reaches the caller
        sessionInvalidatingObs().set(false);
        EXPECT_TRUE(signedIn());
        EXPECT_EQ(route(), "HomeEntry");
        EXPECT_TRUE(dialogs().isEmpty());
        // The remembered owner and the preserve flag are set before the dialog appears, so they
        // would give away a sign-out that had only just begun.
        EXPECT_FALSE(cache().getString(CacheKeys::preservedQueueOwnerId));
        EXPECT_FALSE(PowerSyncManager::preserveQueueOnTeardown);
        EXPECT_FALSE(locked);
    }
    EXPECT_EQ(AppSnackBar::sequence(), bars);
    EXPECT_EQ(unsubscribed, 0);
}

TEST_F(ForcedSignOutTest, MaintenanceAnswerLocksWithItsMessage)
{
    // Keeps each lock with its message, so that the number and the order are checked as well as
    // the text.
    std::vector<std::optional<QString>> locks;
    recorder->lock = [&](std::optional<QString> message) { locks.push_back(message); };
    answer("/api/orders", 503, R"({"code":"maintenance_mode","message":"Upgrading the server"})");
    // The second answer for the same path has no message: the lock still happens and is handed no
    // text.
    answer("/api/orders", 503, R"({"code":"maintenance_mode"})");
    EXPECT_EQ(run("GET", "orders"), 503);
    EXPECT_EQ(run("GET", "orders"), 503);
    EXPECT_EQ(locks, (std::vector<std::optional<QString>>{QStringLiteral("Upgrading the server"), std::nullopt}));
    // A failing lock is only logged; the caller still gets the server's error.
    recorder->lock = [](std::optional<QString>) { throw std::runtime_error("overlay gone"); };
    answer("/api/orders", 503, R"({"code":"maintenance_mode"})");
    EXPECT_EQ(run("GET", "orders"), 503);
    // Maintenance leaves the session alone, even when the lock itself fails.
    EXPECT_TRUE(signedIn());
}

TEST_F(ForcedSignOutTest, DeadTokenRequestRescuesChangesAndSignsOutOnlyAfterTheDialog)
{
    // Registers a spool whose dump is supplied ready-made, so the rescue writes a real entry
    // without reading a sync database.
    registry->lazy<PendingSyncDumpSpool>([](Registry &) {
        auto spool = std::make_unique<PendingSyncDumpSpool>();
        spool->buildDump = []() -> QCoro::Task<std::optional<PendingSyncDump>> { co_return pendingDump(); };
        return spool;
    });
    answer("/api/powersync/token", 401);
    // Started rather than awaited, because this call ends only after the button in the dialog has
    // been pressed.
    const auto call = start("POST", "powersync/token");
    ASSERT_EVENTUALLY(dialogs().size() == 1);

    // While the dialog waits: the changes are on disk, the queue is kept for its owner, the call waits.
    EXPECT_FALSE(call->done);
    // Up while the dialog waits, so that further 401 answers are ignored instead of starting a
    // second sign-out.
    EXPECT_TRUE(sessionInvalidatingObs().get());
    EXPECT_TRUE(AuthInterceptor::isForcingLogout());
    EXPECT_EQ(registry->get<PendingSyncDumpSpool>()._entries().size(), 1u);
    EXPECT_EQ(cache().getString(CacheKeys::preservedQueueOwnerId), QStringLiteral("user-7"));
    EXPECT_TRUE(PowerSyncManager::preserveQueueOnTeardown);
    // The session is still complete at this point: the sign-out itself begins only when the dialog
    // is answered.
    EXPECT_TRUE(signedIn());

    UnauthenticatedDialog *dialog = dialogs().first();
    EXPECT_EQ(find<QLabel>("unauthenticated_title")->text(), "Session Expired");
    EXPECT_EQ(find<QLabel>("unauthenticated_message")->text(), "Your session has expired. Please login again to continue.");
    EXPECT_GT(dialog->width(), 0);
    EXPECT_LE(dialog->width(), UnauthenticatedDialog::kMaxWidth);
    // Neither Escape nor a click beside the card closes it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog, &escape);
    // The layer behind the dialog receives clicks that miss the card, so the mouse events go to it
    // and not to the dialog.
    ModalLayer *layer = ModalLayer::of(dialog);
    ASSERT_NE(layer, nullptr);
    // A point near the layer's corner, outside the card in its middle.
    const QPoint beside(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, beside, layer->mapToGlobal(beside), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, beside, layer->mapToGlobal(beside), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(layer, &press);
    QApplication::sendEvent(layer, &release);
    // Lets a close that was only queued take effect, so that the next check would notice it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(layer->isClosed());
    EXPECT_FALSE(call->done);

    click(find<QWidget>("unauthenticated_ok"));
    ASSERT_EVENTUALLY(call->done);
    // The caller gets the server's own 401, but only once the sign-out has finished.
    EXPECT_EQ(call->status, 401);
    EXPECT_FALSE(signedIn());
    // Checked apart from signedIn(), which would be false already if only the token were gone.
    EXPECT_FALSE(registry->get<AuthController>().user);
    EXPECT_FALSE(cache().getter(CacheKeys::selectedRole));
    EXPECT_EQ(route(), "LoginScreen");
    EXPECT_EQ(unsubscribed, 1);
    // The closing step still receives the old user's id although the session is being cleared, and
    // the queue is still marked as preserved when it runs. Without both, the unsent changes could
    // not be kept for their owner.
    EXPECT_EQ(closedWithOwner, QStringLiteral("user-7"));
    EXPECT_TRUE(queuePreservedAtClose);
    EXPECT_FALSE(sessionInvalidatingObs().get());
    EXPECT_FALSE(AuthInterceptor::isForcingLogout());
}

TEST_F(ForcedSignOutTest, TwoDeadSessionAnswersAtOnceShowOneDialog)
{
    answer("/api/orders", 401);
    answer("/api/customers", 401);
    // Both calls are started before either answer is handled, so their 401s reach the interceptor
    // during the same sign-out.
    const auto first = start("GET", "orders");
    const auto second = start("GET", "customers");
    // One call opens the dialog; the other is ignored and returns at once.
    ASSERT_EVENTUALLY(dialogs().size() == 1 && (first->done || second->done));
    // Which answer arrives first is not fixed, so the test finds out which call was let go and
    // follows the other.
    const auto waiting = first->done ? second : first;
    EXPECT_FALSE(waiting->done);
    click(find<QWidget>("unauthenticated_ok"));
    ASSERT_EVENTUALLY(waiting->done);
    EXPECT_EQ(first->status, 401);
    EXPECT_EQ(second->status, 401);
    // One teardown for two dead answers.
    EXPECT_EQ(unsubscribed, 1);
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(route(), "LoginScreen");
}

TEST_F(ForcedSignOutTest, DeadSessionOnTheSplashScreenSignsOutWithoutADialog)
{
    // On the splash screen the sign-out skips the dialog, so the call can end without anyone
    // pressing a button.
    AppNavigator::clearAndShow(QStringLiteral("SplashScreen"), new QWidget());
    // The controller gives up on the push service after 30 ms, while the answer below takes 5000
    // ms. The sign-out can therefore finish only by leaving that answer behind.
    AuthController::teardownLimits().unsubscribeMs = 30;
    // Shared with the late answer, which still writes to it after the sign-out has returned.
    const auto pushAnswered = std::make_shared<bool>(false);
    registry->get<AuthController>().unsubscribeAllTopics = [pushAnswered] {
        return answerAfter(5000, pushAnswered); // a push service that does not answer in time
    };
    answer("/api/orders", 401);
    EXPECT_EQ(run("GET", "orders"), 401); // returns without anyone pressing a button
    EXPECT_FALSE(*pushAnswered);          // and without waiting for the push service
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(route(), "LoginScreen");
    EXPECT_EQ(closedWithOwner, QStringLiteral("user-7"));
    EXPECT_FALSE(sessionInvalidatingObs().get());
    // The push service's late answer comes after the sign-out, harmlessly, and before the case ends.
    ASSERT_EVENTUALLY_WITHIN(*pushAnswered, 15000);
}

TEST_F(ForcedSignOutTest, EmploymentRevokedNoticeAtMostOncePerTenMinutes)
{
    AppSnackBar::setTiming({60000, 0, 60000});
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    // Reads the local variable each time, so assigning to it moves the clock without any waiting.
    Clock::setNowForTesting([&now] { return now; });
    struct Step {
        int minute;
        std::string body;
        std::optional<QString> notice;
    };
    // A shown notice blocks others for ten minutes: after minute 0, minute 5 is quiet and minute
    // 11 shows again, with the general text because the body has no message. At minute 22
    // "students_disabled" shows nothing but starts a window of its own, so minute 27 is quiet
    // although the last notice is 16 minutes old. By minute 33 that window has ended.
    const std::vector<Step> steps = {
        {0, R"({"message":"Your employment has ended"})", QStringLiteral("Your employment has ended")},
        {5, R"({"message":"Again"})", std::nullopt},
        {11, "{}", QStringLiteral("Something went wrong")},
        {22, R"({"reason":"students_disabled","message":"Students are disabled"})", std::nullopt},
        {27, R"({"message":"Inside the window it started"})", std::nullopt},
        {33, R"({"message":"Window over"})", QStringLiteral("Window over")},
    };
    const QDateTime start = now;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.minute);
        // The bar of the previous step is closed first, so that a bar found later belongs to this
        // step.
        if (AppSnackBar::currentBar())
            AppSnackBar::currentBar()->closeNow();
        ASSERT_EVENTUALLY(!AppSnackBar::isShowing());
        // Minutes are counted from the start, not from the previous step.
        now = start.addSecs(s.minute * 60);
        const int before = AppSnackBar::sequence();
        answer("/api/powersync/token", 403, s.body);
        EXPECT_EQ(run("POST", "powersync/token"), 403);
        // Goes up by exactly one when a notice is due and stays the same otherwise, so a doubled
        // notice fails as well.
        EXPECT_EQ(AppSnackBar::sequence(), before + (s.notice ? 1 : 0));
        if (s.notice) {
            ASSERT_NE(AppSnackBar::currentBar(), nullptr);
            EXPECT_EQ(AppSnackBar::currentBar()->title(), *s.notice);
            EXPECT_EQ(AppSnackBar::currentBar()->type(), AppSnackBarType::warning);
        }
    }
    // A 403 on the token path gives at most a notice and never ends the session.
    EXPECT_TRUE(signedIn());
}

TEST_F(ForcedSignOutTest, SyncAddressTestMatchesOnlyTheSyncService)
{
    struct Case {
        const char *name;
        QString base;
        QString path;
        QString sync;
        bool toSync;
    };
    // Scheme, host and port have to agree; upper case in the host and a written-out default port
    // make no difference. When both services share an origin, the sync path has to be the deeper
    // one, or REST calls would be taken for sync calls. Paths match by whole segments, so "/sync"
    // does not cover "/syncer/x".
    const std::vector<Case> cases = {
        {"no sync address", "https://api.x.com/api/", "orders", "", false},
        {"sync address is the REST origin", "https://api.x.com/api/", "orders", "https://api.x.com", false},
        {"sync address is the REST address", "https://api.x.com/api/", "orders", "https://api.x.com/api/", false},
        {"sync host", "https://api.x.com/api/", "https://sync.x.com/write-checkpoint2.json", "https://sync.x.com", true},
        {"sync host, upper case", "https://api.x.com/api/", "https://SYNC.x.com/sync/stream", "https://sync.x.com/", true},
        {"other port", "https://api.x.com/api/", "https://sync.x.com:8443/stream", "https://sync.x.com", false},
        {"explicit default port", "https://api.x.com/api/", "https://sync.x.com:443/stream", "https://sync.x.com", true},
        {"other scheme", "https://api.x.com/api/", "http://sync.x.com/stream", "https://sync.x.com", false},
        {"look-alike host", "https://api.x.com/api/", "https://sync.x.com.evil.io/stream", "https://sync.x.com", false},
        {"sync path deeper than REST", "https://api.x.com/", "https://api.x.com/sync/stream", "https://api.x.com/sync", true},
        {"path only shares a prefix", "https://api.x.com/", "https://api.x.com/syncer/x", "https://api.x.com/sync", false},
        {"REST path deeper than sync", "https://api.x.com/api/", "orders", "https://api.x.com/", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RequestOptions request;
        request.baseUrl = c.base;
        request.path = c.path;
        // Only compares addresses, so these hosts are never contacted.
        EXPECT_EQ(AuthInterceptor::isSyncServiceRequest(request, c.sync), c.toSync);
    }

    // End to end: a sync address that is a prefix of the REST address does not swallow a REST 401.
    setSyncUrl(rest.baseUrl(""));
    // On the splash screen no dialog holds the call up, so it can simply be awaited.
    AppNavigator::clearAndShow(QStringLiteral("SplashScreen"), new QWidget());
    answer("/api/orders", 401);
    EXPECT_EQ(run("GET", "orders"), 401);
    // The 401 was treated as a dead session, which shows that the shared origin did not pass it
    // off as a sync answer.
    EXPECT_FALSE(signedIn());
}

TEST_F(ForcedSignOutTest, DialogSpeaksTheActiveLanguage)
{
    struct Case {
        AppLanguage language;
        QString title;
        QString ok;
    };
    for (const Case &c : {Case{AppLanguage::Arabic, "انتهت الجلسة", "حسناً"},
                          Case{AppLanguage::Turkish, "Oturum Süresi Doldu", "Tamam"},
                          Case{AppLanguage::English, "Session Expired", "OK"}}) {
        // Set before the dialog is built, and each language gets a new dialog, so its texts come
        // from the language active at that moment.
        activeLanguageObs().set(c.language);
        UnauthenticatedDialog dialog;
        EXPECT_EQ(dialog.findChild<QLabel *>("unauthenticated_title")->text(), c.title);
        EXPECT_EQ(dialog.findChild<CustomCrudBtn *>("unauthenticated_ok")->label(), c.ok);
    }
}

// The sign-in page shows once the old session's teardown has ended: a sign-in made while it still ran
// would get no database phase, and the old teardown would then clear what the next session set up.
TEST_F(ForcedSignOutTest, TheSignInPageWaitsForTheTeardownToEnd)
{
    // No dialog here, so the teardown starts as soon as the 401 arrives.
    AppNavigator::clearAndShow(QStringLiteral("SplashScreen"), new QWidget());
    // Keeps the closing step waiting until the test releases it, which makes the moment in the
    // middle of the teardown something that can be checked.
    Held<int> teardown;
    registry->get<AuthController>().clearOrgScopedData = [&teardown](std::optional<QString>) -> QCoro::Task<void> {
        co_await teardown.next();
    };
    answer("/api/orders", 401);
    const auto call = start("GET", "orders");
    // The teardown has reached the closing step and is held there.
    ASSERT_EVENTUALLY(teardown.answers.size() == 1);
    // The session is already gone while the sign-in page is not yet shown; that gap is what this
    // test is about.
    EXPECT_FALSE(signedIn());
    EXPECT_NE(route(), "LoginScreen");
    teardown.release(0, 0);
    ASSERT_EVENTUALLY(call->done);
    EXPECT_EQ(route(), "LoginScreen");
    EXPECT_FALSE(sessionInvalidatingObs().get());
}

// With nobody signed in, a 401 (a token request or a user call the last session left running) is the
// request's own failure: no forced sign-out, no dialog, the page stays.
TEST_F(ForcedSignOutTest, A401WhileNobodyIsSignedInIsThatRequestsOwnFailure)
{
    // Clears the stored sign-in through the service alone, without the controller's teardown, so
    // the page stays where it is and the recorded counts are still at zero.
    awaitTask(registry->get<AuthController>().service().clearAuth());
    answer("/api/powersync/token", 401);
    answer("/api/orders", 401);
    // Both paths are tried, because a 401 on either would force a sign-out if someone were signed
    // in.
    const auto token = start("POST", "powersync/token");
    const auto orders = start("GET", "orders");
    // Both calls end by themselves, so neither is waiting for a dialog.
    ASSERT_EVENTUALLY(token->done && orders->done);
    EXPECT_EQ(token->status, 401);
    EXPECT_EQ(orders->status, 401);
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(unsubscribed, 0);
    // The closing step never ran, so nothing was torn down for a user who is not there.
    EXPECT_FALSE(closedWithOwner);
    EXPECT_EQ(route(), "HomeEntry");
    EXPECT_FALSE(AuthInterceptor::isForcingLogout());
}
