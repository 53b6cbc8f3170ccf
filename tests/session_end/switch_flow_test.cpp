// The dialog flows that end a pharmacy session: the pharmacy switch with its confirmation, guard and
// waiting limit, and the sign-out on this device only after the server refused the sign-out.
#include "controllers/auth/auth_controller.h"
#include "views/shell/switch_pharmacy_flow.h"
#include "controllers/pharmacy_selection/pharmacy_selection_controller.h"
#include "views/shell/org_active_gate.h"
#include "views/shell/shell_session.h"
#include "core/utils/completion.h"
#include "core/widgets/app_confirm_dialog.h"
#include "services/auth/auth_service.h"
#include "start_flow/start_fixture.h"
#include "support/await_task.h"
#include "views/pharmacy_selection/pharmacy_selection_screen.h"

#include <QLabel>
#include <QPushButton>

namespace {
using Json = nlohmann::ordered_json;

// Drives the real flows and AuthController through the dialogs in the test window. The backup
// guard and the drain before the teardown are replaced: the first records why it was asked, the
// second counts teardowns and can be held open so that a test can look at the state in between.
class SwitchFlowTest : public StartFlowTest {
protected:
    void SetUp() override
    {
        StartFlowTest::SetUp();
        online = false;
        activeLanguageObs().set(AppLanguage::English);
        ShellSession::reset();
        // Installed after the reset above, on the instance that the flows ask. It notes each
        // reason and gives the answer the test has set.
        ShellSession::instance().ensureUnsyncedChangesBackedUp = [this](QString reason) -> QCoro::Task<bool> {
            guardReasons << reason;
            co_return guardAnswer;
        };
        AuthController &auth = registry->get<AuthController>();
        auth.drainBeforeTeardown = [this]() -> QCoro::Task<void> {
            ++teardowns;
            // Without the isDone() check, a teardown that starts after the release would wait for
            // a signal that has already fired and never resume.
            if (holdTeardown && !release->isDone())
                co_await qCoro(release.get(), &Completion::completed);
        };
        auth.isSyncDatabaseOpen = [] { return false; };
        savedLimit = sessionEndWaitLimitMs();
    }
    void TearDown() override
    {
        // Releases a teardown that a test left held, then waits for the session flag to fall. The
        // hooks use this fixture's members, so a switch must have ended before they are destroyed.
        release->complete();
        ASSERT_EVENTUALLY(!sessionInvalidatingObs().get());
        sessionEndWaitLimitMs() = savedLimit;
        ShellSession::reset();
        StartFlowTest::TearDown();
    }

    // Signed in with pharmacy A selected; the user also works in pharmacy B.
    void signedIn()
    {
        Json roles = Json::array();
        // Makes role-a in org-a and role-b in org-b. The names carry spaces at both ends: "
        // Pharmacy b " has to appear in the dialog as «Pharmacy b».
        for (const char *id : {"a", "b"})
            roles.push_back(Json{{"id", std::string("role-") + id},
                                 {"type", "employee"},
                                 {"organization", {{"id", std::string("org-") + id}, {"name", std::string(" Pharmacy ") + id + " "}, {"is_active", true}}}});
        storeSignedInUser(roles);
        // The second role, role-b, is the pharmacy to switch to.
        target = Roles::fromJson(roles[1]);
        auto *page = new QWidget;
        // The name lets startSwitch find this page to start the flow from.
        page->setObjectName("Page");
        AppNavigator::clearAndShow("Page", page);
    }

    // Finds an open confirmation by its title. Closed ones are skipped because they can still be
    // children of the window, and tests that loop open the same title again.
    ConfirmDialogBody *dialogTitled(const QString &title) const
    {
        for (ConfirmDialogBody *body : window.findChildren<ConfirmDialogBody *>("confirm_dialog"))
            if (!body->isClosed() && body->findChild<QLabel *>("confirm_title")->text() == title)
                return body;
        return nullptr;
    }
    // Waits for the dialog with that title and confirms or cancels it.
    void answer(const QString &title, bool confirm)
    {
        ASSERT_EVENTUALLY(dialogTitled(title) != nullptr);
        click(dialogTitled(title)->findChild<QWidget *>(confirm ? "confirm_button" : "cancel_button"));
    }
    // Gives an empty string when no such dialog is open.
    QString message(const QString &title) const
    {
        ConfirmDialogBody *body = dialogTitled(title);
        QLabel *label = body ? body->findChild<QLabel *>("confirm_message") : nullptr;
        return label ? label->text() : QString();
    }
    QWidget *progressDialog() const { return window.findChild<QWidget *>("session_progress_dialog"); }

    // Starts the flow and records its answer.
    void startSwitch(std::optional<Roles> to)
    {
        // The route is noted in the same callback as the answer, so a test can tell where the user
        // was at that moment and not after some later navigation.
        QCoro::connect(runSwitchPharmacyFlow(find("Page"), to), &window, [this](bool value) {
            result = value;
            routeAtAnswer = route();
        });
    }

    const QString switchTitle = QStringLiteral("Switch pharmacy?");
    const QString refusedTitle = QStringLiteral("The server did not confirm the sign-out");
    QStringList guardReasons;
    bool guardAnswer = true;
    int teardowns = 0;
    bool holdTeardown = false;
    // Completed once per test at most; TearDown completes it again without harm to the next test,
    // which gets its own fixture.
    std::unique_ptr<Completion> release = std::make_unique<Completion>();
    // Empty until the flow answers, which keeps "not yet answered" apart from "answered false".
    std::optional<bool> result;
    QString routeAtAnswer;
    std::optional<Roles> target;
    int savedLimit = 0;
};
} // namespace

TEST_F(SwitchFlowTest, CancelledOrGuardedSwitchAnswersFalseAndReleasesNothing)
{
    // One row per way of stopping the switch. A cancelled confirmation must not even ask the
    // guard, hence no reasons although the guard would agree; a refusing guard is asked once, with
    // "switch_pharmacy".
    struct Case {
        const char *what;
        bool confirm;
        bool guard;
        QStringList reasons;
    };
    const std::vector<Case> cases{
        {"cancelled", false, true, {}},
        {"guard says no", true, false, {"switch_pharmacy"}},
    };
    for (const Case &c : cases) {
        signedIn();
        guardReasons.clear();
        guardAnswer = c.guard;
        // Both rows share the fixture. An answer kept from the first would satisfy the wait below
        // before the second flow had ended.
        result.reset();
        startSwitch(target);
        ASSERT_EVENTUALLY(dialogTitled(switchTitle) != nullptr);
        EXPECT_EQ(message(switchTitle), QStringLiteral("We’ll clear the current pharmacy’s local data and switch you to «Pharmacy b». "
                                                       "You’ll stay signed in."));
        answer(switchTitle, c.confirm);
        ASSERT_EVENTUALLY(result.has_value());
        EXPECT_FALSE(*result) << c.what;
        EXPECT_EQ(guardReasons, c.reasons) << c.what;
        // Never reset between the rows, so zero here means that neither has started a teardown.
        EXPECT_EQ(teardowns, 0) << c.what;
        EXPECT_EQ(route(), "Page") << c.what;
        EXPECT_TRUE(cache().getter(CacheKeys::selectedRole)) << c.what;
    }

    // Without a target the message names the pharmacy selection.
    startSwitch(std::nullopt);
    ASSERT_EVENTUALLY(dialogTitled(switchTitle) != nullptr);
    EXPECT_EQ(message(switchTitle), QStringLiteral("We’ll clear the current pharmacy’s local data and take you to the pharmacy "
                                                   "selection screen. You’ll stay signed in."));
    // Cancelling lets this last flow end instead of staying suspended on its dialog.
    answer(switchTitle, false);
}

TEST_F(SwitchFlowTest, SwitchShowsProgressThenThePharmacySelectionConfirmingTheTarget)
{
    signedIn();
    // Keeps the switch in its teardown, so the progress dialog stays up long enough to be
    // examined.
    holdTeardown = true;
    startSwitch(target);
    answer(switchTitle, true);
    ASSERT_EVENTUALLY(progressDialog() != nullptr);
    EXPECT_EQ(progressDialog()->findChild<QLabel *>("session_progress_text")->text(), "Switching pharmacy...");
    // A QPointer becomes null if the layer is deleted, which makes the check after the release
    // valid whether the layer is merely closed or already gone.
    QPointer<ModalLayer> layer = ModalLayer::of(progressDialog());
    ASSERT_NE(layer, nullptr);
    // A tap on the barrier does not close it.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(3, 3), layer->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 3), layer->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so a layer that reacted to the tap by closing would already show
    // it in the check below.
    QApplication::sendEvent(layer, &down);
    QApplication::sendEvent(layer, &up);
    EXPECT_FALSE(layer->isClosed());
    // The guard has been asked by now, while the teardown is still held.
    EXPECT_EQ(guardReasons, QStringList{"switch_pharmacy"});
    EXPECT_TRUE(sessionInvalidatingObs().get());

    release->complete();
    ASSERT_EVENTUALLY(result.has_value());
    EXPECT_TRUE(*result);
    // The selection screen is shown before the flow answers, and the progress layer and the
    // session flag are down by then too.
    EXPECT_EQ(routeAtAnswer, "PharmacySelectionScreen");
    EXPECT_TRUE(layer == nullptr || layer->isClosed());
    EXPECT_FALSE(sessionInvalidatingObs().get());
    // The selection screen was given the target and confirms it at once.
    PharmacySelectionController &selection = registry->get<PharmacySelectionController>();
    ASSERT_EVENTUALLY(selection.selectedRole.has_value());
    EXPECT_EQ(selection.selectedRole->id, "role-b");
    // A switch ends the pharmacy's session, not the user's.
    EXPECT_TRUE(registry->get<AuthController>().isLoggedIn);
}

TEST_F(SwitchFlowTest, SlowSwitchGivesUpWaitingButTheFlagStaysUntilItEnds)
{
    signedIn();
    holdTeardown = true;
    // Set before the flow starts. As the teardown is held until the release below, the 50 ms are
    // certain to run out first.
    sessionEndWaitLimitMs() = 50;
    startSwitch(target);
    answer(switchTitle, true);
    ASSERT_EVENTUALLY(result.has_value());
    // Giving up counts as a failed switch: the caller gets false, stays on its page and sees the
    // error message.
    EXPECT_FALSE(*result);
    EXPECT_EQ(routeAtAnswer, "Page");
    EXPECT_EQ(AppSnackBar::currentKey(), AppSnackBar::keyFor(AppSnackBarType::danger, "Something went wrong", std::nullopt));
    // The dialog may be deleted, detached from its layer or on a closed layer; each of these means
    // that it no longer blocks the user.
    EXPECT_TRUE(progressDialog() == nullptr || ModalLayer::of(progressDialog()) == nullptr
                || ModalLayer::of(progressDialog())->isClosed());
    // The switch is still running in the background.
    EXPECT_TRUE(sessionInvalidatingObs().get());
    release->complete();
    ASSERT_EVENTUALLY(!sessionInvalidatingObs().get());
    // The switch that ends late lowers the flag but must not move a user who was already told that
    // it failed.
    EXPECT_EQ(route(), "Page");
}

TEST_F(SwitchFlowTest, RefusedServerSignOutOffersASignOutOnThisDevice)
{
    // The two screens that sign out, each with the server refusing the sign-out.
    struct Caller {
        const char *what;
        std::function<QWidget *()> show;
        const char *logoutButton;
    };
    AuthController &auth = registry->get<AuthController>();
    int serverRefusals = 0;
    // Stands for a server that refuses: it counts the call, leaves an error message and returns
    // false without touching the session.
    auto refused = [&]() -> QCoro::Task<bool> {
        ++serverRefusals;
        auth.errorMessage = QStringLiteral("Server down");
        co_return false;
    };
    // This hook returns nothing, so the false is dropped here; what remains of the refusal is the
    // error message and the user still being signed in.
    ShellSession::instance().logout = [refused]() -> QCoro::Task<void> { co_await refused(); };
    const std::vector<Caller> callers{
        {"pharmacy selection",
         [&]() -> QWidget * {
             registry->get<PharmacySelectionController>().logout = refused;
             auto *screen = new PharmacySelectionScreen();
             AppNavigator::clearAndShow("PharmacySelectionScreen", screen);
             return screen;
         },
         "pharmacy_logout"},
        {"suspended pharmacy",
         [&]() -> QWidget * {
             auto *screen = new _OrgInactiveScreen();
             AppNavigator::clearAndShow("_OrgInactiveScreen", screen);
             return screen;
         },
         "org_inactive_logout"},
    };
    const QString logOutTitle = QStringLiteral("Are you sure you want to log out?");
    for (const Caller &caller : callers) {
        // Each screen is tried twice, first declining the local sign-out and then accepting it.
        // signedIn() restores the session at the start of each round, since an accepted one clears
        // it.
        for (const bool accept : {false, true}) {
            signedIn();
            serverRefusals = 0;
            guardReasons.clear();
            QWidget *screen = caller.show();
            // Taken before the clicks, as an accepted sign-out replaces this screen.
            const QString shown = screen->objectName();
            click(screen->findChild<QPushButton *>(caller.logoutButton));
            answer(logOutTitle, true);
            ASSERT_EVENTUALLY(dialogTitled(refusedTitle) != nullptr);
            // One confirmed log-out makes exactly one attempt at the server before the local
            // sign-out is offered.
            EXPECT_EQ(serverRefusals, 1) << caller.what;
            EXPECT_NE(dialogTitled(refusedTitle)->findChild<QWidget *>("confirm_warning_note"), nullptr) << caller.what;
            answer(refusedTitle, accept);
            if (!accept) {
                ASSERT_EVENTUALLY(dialogTitled(refusedTitle) == nullptr);
                // Gives a navigation that is already queued the chance to happen, so that the
                // route check would catch it.
                QCoreApplication::processEvents();
                EXPECT_EQ(route(), shown) << caller.what;
                // Declining does not ask the guard a second time, and the token stays.
                EXPECT_EQ(guardReasons, QStringList{"logout"}) << caller.what;
                EXPECT_TRUE(cache().getter(CacheKeys::token)) << caller.what;
                EXPECT_TRUE(auth.isLoggedIn) << caller.what;
                continue;
            }
            // The login screen is awaited first; the checks below then look at what the local
            // sign-out left behind.
            ASSERT_EVENTUALLY(route() == "LoginScreen");
            // The guard ran before the sign-out and again before the local one.
            EXPECT_EQ(guardReasons, (QStringList{"logout", "logout"})) << caller.what;
            EXPECT_FALSE(cache().getter(CacheKeys::token)) << caller.what;
            EXPECT_FALSE(cache().getter(CacheKeys::user)) << caller.what;
            EXPECT_FALSE(cache().getter(CacheKeys::selectedRole)) << caller.what;
            EXPECT_FALSE(auth.isLoggedIn) << caller.what;
            EXPECT_FALSE(auth.user) << caller.what;
            EXPECT_FALSE(sessionInvalidatingObs().get()) << caller.what;
            // The "Server down" left by the refusal must not follow the user to the login screen.
            EXPECT_TRUE(auth.errorMessage.isEmpty()) << caller.what;
        }
    }
}
