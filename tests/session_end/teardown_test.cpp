// Sign-out and pharmacy switch: the guarded flag, the time-limited steps and what each flow clears.
#include "controllers/auth/auth_controller.h"
#include "views/chat/widgets/floating_chat_button.h"
#include "views/my_app.h"
#include "views/pharmacy_selection/pharmacy_selection_screen.h"
#include "core/utils/session_teardown.h"
#include "services/auth/auth_service.h"
#include "services/pos/pos_draft_service.h"
#include "start_flow/start_fixture.h"
#include "support/await_task.h"
#include "support/late_answer.h"

#include <QAbstractButton>

namespace {
using Json = nlohmann::ordered_json;

class TeardownTest : public StartFlowTest {
protected:
    void SetUp() override
    {
        StartFlowTest::SetUp();
        online = false;
        activeLanguageObs().set(AppLanguage::English);
        saved = AuthController::teardownLimits();
    }
    void TearDown() override
    {
        AuthController::teardownLimits() = saved;
        StartFlowTest::TearDown();
    }
    // A signed-in user with pharmacy "org-a" selected and a draft of each kind stored for it.
    void signedInWithDrafts()
    {
        storeSignedInUser();
        awaitTask(registry->get<AuthService>().savePowerSyncToken(QStringLiteral("ps-tok")));
        for (const char *key : {"pos_draft_state:org-a", "pos_refund_draft_state:org-a", "chain_transfer_draft:org-a"})
            AppStorage::box().write(QString::fromLatin1(key), Json("x"));
    }
    bool has(const char *key) { return AppStorage::box().read(QString::fromLatin1(key)).has_value(); }
    TeardownLimits saved;
};
} // namespace

TEST_F(TeardownTest, GuardedClearsTheFlagAlsoWhenTheActionFails)
{
    Observable<bool> flag(false);
    bool seen = false;
    const int value = awaitTask(SessionTeardown::guarded<int>(flag, [&]() -> QCoro::Task<int> {
        seen = flag.get();
        co_return 7;
    }));
    EXPECT_TRUE(seen);
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(flag.get());
    EXPECT_THROW(awaitTask(SessionTeardown::guarded<int>(flag, []() -> QCoro::Task<int> {
                     throw std::runtime_error("boom");
                     co_return 0;
                 })),
                 std::runtime_error);
    EXPECT_FALSE(flag.get());
}

TEST_F(TeardownTest, SlowAndFailingStepsAreSkippedAndTheSwitchGoesOn)
{
    signedInWithDrafts();
    AuthController &auth = registry->get<AuthController>();
    AuthController::teardownLimits() = TeardownLimits{30, 30, 30, 30};
    std::vector<QString> calls;
    const auto drainEnded = std::make_shared<bool>(false);
    auth.drainBeforeTeardown = [&calls, drainEnded]() -> QCoro::Task<void> {
        calls.push_back("drain");
        co_await answerAfter(2000, drainEnded); // passes its limit
    };
    auth.unsubscribeOrganizationTopics = [&]() -> QCoro::Task<void> {
        calls.push_back("org topics");
        throw std::runtime_error("push service down");
        co_return;
    };
    bool flagDuringSwitch = false;
    auth.isSyncDatabaseOpen = [&] {
        flagDuringSwitch = sessionInvalidatingObs().get();
        return false;
    };
    EXPECT_TRUE(awaitTask(auth.switchPharmacy()));
    EXPECT_FALSE(*drainEnded); // the switch went on without waiting for the drain
    EXPECT_EQ(calls, (std::vector<QString>{"drain", "org topics"}));
    EXPECT_TRUE(flagDuringSwitch);
    EXPECT_FALSE(sessionInvalidatingObs().get());
    EXPECT_EQ(auth.successMessage, "Pharmacy data cleared");
    EXPECT_FALSE(auth.isLoading);
    // The selection and sync token are gone, the user stays signed in, the pharmacy's drafts are gone.
    EXPECT_FALSE(cache().getter(CacheKeys::selectedRole));
    EXPECT_FALSE(cache().getter(CacheKeys::powerSyncToken));
    EXPECT_TRUE(cache().getter(CacheKeys::token));
    EXPECT_TRUE(auth.isLoggedIn);
    EXPECT_FALSE(has("pos_draft_state:org-a"));
    EXPECT_FALSE(has("pos_refund_draft_state:org-a"));
}

TEST_F(TeardownTest, OfflineSignOutClearsTheSignInDataAndKeepsTheDrafts)
{
    signedInWithDrafts();
    AuthController &auth = registry->get<AuthController>();
    std::optional<QString> owner = QStringLiteral("unset");
    auth.isSyncDatabaseOpen = [] { return true; };
    auth.clearOrgScopedData = [&](std::optional<QString> id) -> QCoro::Task<void> {
        owner = id;
        co_return;
    };
    auth.drainBeforeTeardown = []() -> QCoro::Task<void> { co_return; };
    bool platformKept = false;
    auth.unsubscribeAllTopics = [&]() -> QCoro::Task<void> {
        platformKept = true;
        co_return;
    };
    EXPECT_TRUE(awaitTask(auth.logout()));
    EXPECT_TRUE(platformKept);
    EXPECT_EQ(owner, QStringLiteral("user-7"));
    EXPECT_FALSE(auth.isLoggedIn);
    EXPECT_FALSE(auth.user);
    EXPECT_FALSE(cache().getter(CacheKeys::token));
    EXPECT_FALSE(cache().getter(CacheKeys::selectedRole));
    EXPECT_FALSE(auth.successMessage.isEmpty());
    EXPECT_FALSE(sessionInvalidatingObs().get());
    // Sign-out cleared the selection before the clean-up ran, so the drafts stay.
    EXPECT_TRUE(has("pos_draft_state:org-a"));
}

// A forced sign-out asks its teardown to keep the upload queue for the owner's next sign-in. Without an
// open database there is nothing to keep, and the request ends with that teardown: the next ordinary
// sign-out with an open database clears its queue.
TEST_F(TeardownTest, AKeepTheQueueRequestEndsWithItsTeardownAlsoWithoutADatabase)
{
    storeSignedInUser();
    AuthController &auth = registry->get<AuthController>();
    auth.drainBeforeTeardown = []() -> QCoro::Task<void> { co_return; };
    auth.isSyncDatabaseOpen = [] { return false; };
    preserveUploadQueueOnTeardown = true; // as the forced sign-out after a dead session sets it
    EXPECT_TRUE(awaitTask(auth.logout()));
    EXPECT_FALSE(preserveUploadQueueOnTeardown);

    storeSignedInUser();
    auth.isSyncDatabaseOpen = [] { return true; };
    std::optional<bool> keptAtClear;
    auth.clearOrgScopedData = [&](std::optional<QString>) -> QCoro::Task<void> {
        keptAtClear = preserveUploadQueueOnTeardown;
        co_return;
    };
    EXPECT_TRUE(awaitTask(auth.logout()));
    ASSERT_TRUE(keptAtClear.has_value());
    EXPECT_FALSE(*keptAtClear);
}

// After a sign-out, a second sign-in stands on the pharmacy page as the first did: the signed-in
// overlay (the assistant's round button) waits for the next pharmacy's home, and covers neither
// "Log Out" nor any other control of the page. The same after a pharmacy switch.
TEST_F(TeardownTest, AfterASecondSignInTheAssistantsButtonCoversNothingOnThePharmacyPage)
{
    activeLanguageObs().set(AppLanguage::English);
    AuthController &auth = registry->get<AuthController>();
    auth.isSyncDatabaseOpen = [] { return false; };
    auth.drainBeforeTeardown = []() -> QCoro::Task<void> { co_return; };
    MyApp::Parts parts;
    parts.isLoggedIn = [&auth] { return auth.isLoggedIn; };
    parts.floatingChatButton = [] { return static_cast<QWidget *>(new FloatingChatButton()); };
    auto app = std::make_unique<MyApp>(parts);
    app->resize(1600, 1000);
    app->show();
    auto *assistant = app->findChild<QWidget *>("FloatingChatButton");
    ASSERT_NE(assistant, nullptr);
    const auto coveredControls = [&]() {
        QStringList covered;
        if (!assistant->isVisible())
            return covered;
        const QRect round(assistant->mapTo(app.get(), QPoint(FloatingChatButton::kRoom, FloatingChatButton::kRoom)),
                          QSize(FloatingChatButton::kSize, FloatingChatButton::kSize));
        for (QAbstractButton *b : app->navigator()->currentWidget()->findChildren<QAbstractButton *>())
            if (b->isVisible() && QRect(b->mapTo(app.get(), QPoint(0, 0)), b->size()).intersects(round))
                covered << b->objectName() + " " + b->text();
        return covered;
    };
    const auto reachHome = [&] {
        storeSignedInUser();
        app->pushRoute("AdsScreen", new QWidget);
        initCompleteObs().set(true);
        QCoreApplication::processEvents();
        ASSERT_TRUE(assistant->isVisible()); // the first session's home has it
    };
    const auto pharmacyPage = [&] {
        auto *page = new PharmacySelectionScreen();
        app->pushRoute("PharmacySelectionScreen", page);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        auto *logout = page->findChild<QWidget *>("pharmacy_logout");
        ASSERT_NE(logout, nullptr);
        ASSERT_TRUE(logout->isVisible());
        EXPECT_EQ(coveredControls(), QStringList());
    };
    reachHome();
    EXPECT_TRUE(awaitTask(auth.logout()));
    storeSignedInUser(); // the second sign-in
    pharmacyPage();

    reachHome();
    EXPECT_TRUE(awaitTask(auth.switchPharmacy()));
    pharmacyPage();
    app.reset();
    AppNavigator::setStack(stack);
}
