// Maintenance: the controller, the overlay with its Retry, and the 503 answer of any request.
#include "controllers/maintenance/maintenance_controller.h"
#include "core/api_helper/api_consumer.h"
#include "services/release/release_service.h"
#include "core/utils/completion.h"
#include "start_fixture.h"
#include "views/maintenance/maintenance_overlay.h"

#include <QLabel>
#include <QSignalSpy>

namespace {
// The answer sits behind a shared pointer so that a test can swap it between retries while the
// overlay keeps the same check. It starts as an empty std::function, so a check that runs before
// an answer is assigned throws std::bad_function_call.
std::shared_ptr<std::function<Result<ReleaseCheckData>()>> scripted()
{
    return std::make_shared<std::function<Result<ReleaseCheckData>()>>();
}
} // namespace

TEST(MaintenanceController, LockNormalisesAndNotifiesOnChangeOnly)
{
    MaintenanceController c;
    QSignalSpy spy(&c, &MaintenanceController::changed);
    c.lock(QString("  Back soon  "));
    c.lock(QString("Back soon"));
    // The padded text is trimmed before it is compared, so the second lock finds the same message
    // and emits nothing.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(c.message(), "Back soon");
    c.lock(QString("Other"));
    EXPECT_EQ(spy.count(), 2);
    c.lock(QString("   "));
    // A blank message still locks, but is held as no message at all.
    EXPECT_EQ(c.message(), std::nullopt);
    c.clear();
    c.clear();
    // The four signals are "Back soon", "Other", the blank lock and the first clear; the second
    // clear changes nothing.
    EXPECT_EQ(spy.count(), 4);
    EXPECT_FALSE(c.isLocked());
}

TEST(MaintenanceOverlay, RetryKeepsOrClearsTheLock)
{
    activeLanguageObs().set(AppLanguage::English);
    MaintenanceController controller;
    auto answer = scripted();
    int checks = 0;
    std::shared_ptr<Completion> gate;
    // gate is captured by reference, so one assigned later in the test is seen here; while it is
    // null the check answers without suspending.
    auto check = [answer, &checks, &gate]() -> QCoro::Task<Result<ReleaseCheckData>> {
        ++checks;
        // A completion that is already done will not signal again, so awaiting it would hang.
        if (gate && !gate->isDone())
            co_await qCoro(gate.get(), &Completion::completed);
        co_return (*answer)();
    };
    QWidget window;
    window.resize(800, 600);
    auto *overlay = new MaintenanceOverlay(controller, check, &window);
    overlay->setGeometry(window.rect());
    window.show();
    // Showing a window also shows its children unless they were hidden explicitly, so the overlay
    // has to hide itself while nothing is locked.
    EXPECT_FALSE(overlay->isVisible());

    controller.lock(QString("   "));
    ASSERT_TRUE(overlay->isVisible());
    auto *body = window.findChild<QLabel *>("maintenance_body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->text(), "The app is currently under maintenance. Please try again shortly.");

    // Offline: the note shows and the screen stays.
    *answer = [] { return Result<ReleaseCheckData>(OfflineFailure()); };
    // Awaiting the retry directly means its outcome is already on the screen when the next lines
    // read it.
    QCoro::waitFor(overlay->screen()->_retry());
    EXPECT_TRUE(overlay->screen()->stillLocked());
    EXPECT_TRUE(window.findChild<QLabel *>("maintenance_note")->isVisible());

    // A tap while a retry runs starts no second check.
    gate = std::make_shared<Completion>();
    ReleaseCheckData off;
    *answer = [off] { return Result<ReleaseCheckData>(off); };
    // Only the checks started after this point count, so the offline retry above does not blur the
    // result.
    const int before = checks;
    // The first click leaves its check suspended at the gate, so the second arrives while the
    // screen is still busy.
    StartFlowTest::click(window.findChild<QWidget *>("maintenance_retry"));
    StartFlowTest::click(window.findChild<QWidget *>("maintenance_retry"));
    EXPECT_TRUE(overlay->screen()->busy());
    EXPECT_EQ(checks, before + 1);
    gate->complete();
    ASSERT_EVENTUALLY(!controller.isLocked());
    ASSERT_EVENTUALLY(!overlay->isVisible());
    EXPECT_EQ(controller.message(), std::nullopt);
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST_F(StartFlowTest, A503MaintenanceAnswerLocksTheApplication)
{
    MaintenanceController &maintenance = registry->get<MaintenanceController>();
    server->scriptNext("GET", "app/release/check",
                       {503, R"({"code":"maintenance_mode","message":"Upgrading the server"})", 0});
    Result<ReleaseCheckData> r = [&] {
        // waitFor returns only once the coroutine has ended, so the optional is filled before it
        // is read.
        std::optional<Result<ReleaseCheckData>> out;
        auto body = [&out](ReleaseService *s) -> QCoro::Task<void> { out.emplace(co_await s->checkRelease()); };
        QCoro::waitFor(body(&registry->get<ReleaseService>()));
        return *out;
    }();
    EXPECT_TRUE(r.isLeft()); // the request still fails as usual
    EXPECT_TRUE(maintenance.isLocked());
    EXPECT_EQ(maintenance.message(), "Upgrading the server");

    // A 503 without the code leaves the state alone.
    maintenance.clear();
    // The clear before this matters: a lock left from the first answer would make the last
    // expectation fail.
    server->scriptNext("GET", "app/release/check", {503, R"({"message":"busy"})", 0});
    QCoro::waitFor([](ReleaseService *s) -> QCoro::Task<void> { co_await s->checkRelease(); }(&registry->get<ReleaseService>()));
    EXPECT_FALSE(maintenance.isLocked());
}
