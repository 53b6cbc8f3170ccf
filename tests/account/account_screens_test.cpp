// The account screens and services against the stand-in: login release, password recovery, user
// search, onboarding and the profile service.

#include "start_flow/start_fixture.h"

#include "controllers/auth/auth_controller.h"
#include "controllers/language/language_controller.h"
#include "core/config/guest_account.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/otp_code_field.h"
#include "services/auth/auth_service.h"
#include "services/onboarding/onboarding_service.h"
#include "services/profile/profile_service.h"
#include "services/users/user_search_service.h"
#include "support/await_task.h"
#include "support/shown_snack_bars.h"
#include "views/auth/login_screen.h"
#include "views/auth/password_recovery_screens.h"
#include "views/auth/session_release_screen.h"
#include "views/on_boarding/on_boarding_screen.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Json = nlohmann::ordered_json;

// Fixture for the account screens: it puts a recorder for shown bars on top of the start-flow
// setup. The recorder is an event filter on the whole application, so it sees a bar whichever
// screen opens it. Most tests put a screen on the navigator, act on its widgets by object name,
// then wait for a route, a bar or a state, because the requests are answered asynchronously.
class AccountScreens : public StartFlowTest {
protected:
    void SetUp() override
    {
        // The base goes first. The recorded titles are shared by the whole class, so they are
        // cleared before the filter is installed; otherwise a bar from an earlier test could
        // satisfy `barShown`.
        StartFlowTest::SetUp();
        ShownSnackBars::clear();
        QCoreApplication::instance()->installEventFilter(&shownBars);
    }
    void TearDown() override
    {
        // Taken off in reverse order, before the base tears down, so nothing is recorded while the
        // screens go away.
        QCoreApplication::instance()->removeEventFilter(&shownBars);
        // The tick intervals are static values that outlive a test. Without this reset to one
        // second, a countdown sped up here would also run fast in the next test.
        SessionReleaseScreen::tickIntervalMs() = 1000;
        OtpValidationScreen::tickIntervalMs() = 1000;
        StartFlowTest::TearDown();
    }
    AuthController &auth() { return registry->get<AuthController>(); }
    // Whether a bar with this title was shown (it may have closed again by the time a wait looks).
    static bool barShown(const QString &title) { return ShownSnackBars::titles().contains(title); }
    // Blocks until the login has finished and returns its result, so callers can assert on it
    // directly.
    bool signIn() { return awaitTask(auth().login(kDemoManager, kDemoPassword)); }
    // The screen on top of the stack as a `T`, or null when there is no stack or another kind of
    // screen is on top. That makes it usable as a check of the screen's type as well.
    template <typename T>
    T *current() const
    {
        return stack ? qobject_cast<T *>(stack->currentWidget()) : nullptr;
    }
    static void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(w, k, mods);
    }
    // Visibility relative to the current screen, so the answer does not depend on whether the
    // window itself is shown. A name that is not found counts as not visible, so a false result
    // does not prove that the widget exists.
    bool visible(const char *name) const
    {
        QWidget *w = find<QWidget>(name);
        return w && w->isVisibleTo(stack->currentWidget());
    }
    ShownSnackBars shownBars;
};

TEST_F(AccountScreens, LastActiveFormatting)
{
    const QDateTime utc(QDate(2025, 3, 7), QTime(9, 5), Qt::UTC);
    // The expected text is built from the converted local time, so the test holds in every time
    // zone.
    const QDateTime local = utc.toLocalTime();
    // Two spaces part the date from the time: in a zone at UTC this reads 2025/03/07  09:05.
    EXPECT_EQ(_formatLastActive(QStringLiteral("2025-03-07T09:05:00Z")),
              QString::number(local.date().year()) + local.toString("/MM/dd  HH:mm"));
    // Text that is no date comes back unchanged, while blank or absent text gives no value at all.
    EXPECT_EQ(_formatLastActive(QStringLiteral("yesterday")), QStringLiteral("yesterday"));
    EXPECT_EQ(_formatLastActive(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(_formatLastActive(std::nullopt), std::nullopt);
}

TEST_F(AccountScreens, ReleaseScreenSendsPastesCoolsDownAndSignsIn)
{
    // English, chosen as a user chooses it (the requests then ask for English too).
    awaitTask(registry->get<LanguageController>().changeLanguage(QStringLiteral("en")));
    ASSERT_EQ(activeLanguage(), AppLanguage::English);
    // The cooldown starts at 60 and drops by one a tick, so at 5 ms it is over in about 300 ms
    // instead of a minute.
    SessionReleaseScreen::tickIntervalMs() = 5;
    // The last argument, the time of last activity, is left out here, which is why no such label
    // is expected below.
    const Failure failure = AlreadyLoggedInFailure("held", QStringLiteral("android"), QStringLiteral("3.2.0"), std::nullopt);
    AppNavigator::push("SessionReleaseScreen", new SessionReleaseScreen(kDemoManager, kDemoPassword, failure));
    ASSERT_NE(current<SessionReleaseScreen>(), nullptr);
    SessionReleaseScreen *screen = current<SessionReleaseScreen>();
    EXPECT_EQ(find<QLabel>("release_device_type")->text().contains("android"), true);
    EXPECT_EQ(find<QLabel>("release_last_active"), nullptr);
    // The code boxes stay hidden until a code has been sent; afterwards the send button gives way
    // to them.
    EXPECT_FALSE(visible("release_code"));

    click(find<QWidget>("release_send"));
    ASSERT_EVENTUALLY(screen->codeSent());
    // A bar still on screen closes before this one opens; the bar, of 50 ms here, may close again
    // before the wait looks on a busy machine.
    ASSERT_EVENTUALLY(barShown(QStringLiteral("Enter the code sent to ") + kDemoManager));
    EXPECT_TRUE(visible("release_code"));
    EXPECT_FALSE(visible("release_send"));
    // The cooldown counts down to the resend link.
    ASSERT_EVENTUALLY(visible("release_resend"));
    EXPECT_EQ(screen->cooldownSeconds(), 0);
    const std::string code = server->lastOneTimeCode(kDemoManager);
    ASSERT_EQ(code.size(), 4u);

    // Three digits are refused without a request.
    OtpCodeField *field = screen->codeField();
    // Each digit goes to whichever widget has the focus at that moment, so this also relies on the
    // focus moving on after each box is filled.
    field->box(0)->setFocus();
    for (char c : std::string("123"))
        QTest::keyClicks(QApplication::focusWidget(), QString(QChar(c)));
    click(find<QWidget>("release_confirm"));
    ASSERT_EVENTUALLY(barShown(QStringLiteral("Enter the 4-digit verification code")));
    // A refused code leaves the user on the same screen.
    EXPECT_EQ(route(), QStringLiteral("SessionReleaseScreen"));
    // Letters never enter a box.
    QTest::keyClicks(field->box(3), "x");
    EXPECT_EQ(field->box(3)->text(), QString());

    // A paste into the first box fills all four and keeps the focus there.
    for (int i = 3; i >= 0; --i)
        field->_setBox(i, QString());
    // The clipboard holds five characters, the code and an extra 9. Only the first four may land:
    // with code 1234 the pasted 12349 must read back as 1234. The boxes were emptied first, so
    // digits typed earlier cannot make this pass.
    field->box(0)->setFocus();
    QApplication::clipboard()->setText(QString::fromStdString(code) + "9");
    key(field->box(0), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->_code(), QString::fromStdString(code));
    EXPECT_TRUE(field->box(0)->hasFocus());

    click(find<QWidget>("release_confirm"));
    ASSERT_EVENTUALLY(route() == QStringLiteral("LanguageScreen"));
    // The signed-in screen replaces the whole stack, so there is no way back to the release
    // screen.
    EXPECT_EQ(stack->count(), 1);
    EXPECT_TRUE(auth().isLoggedIn);
}

TEST_F(AccountScreens, ReleaseScreenWrongCodeKeepsDigits)
{
    // This time the failure carries a last-active time, so its label must exist.
    const Failure failure = AlreadyLoggedInFailure("held", {}, {}, QStringLiteral("2025-01-01T00:00:00Z"));
    AppNavigator::push("SessionReleaseScreen", new SessionReleaseScreen(kDemoManager, kDemoPassword, failure));
    SessionReleaseScreen *screen = current<SessionReleaseScreen>();
    EXPECT_NE(find<QLabel>("release_last_active"), nullptr);
    // The handlers are called and awaited directly instead of clicking, so the state can be
    // checked as soon as each one is done.
    awaitTask(screen->_sendCode());
    ASSERT_TRUE(screen->codeSent());
    // The tick is at its normal second here, so the cooldown is still at its starting value.
    EXPECT_EQ(screen->cooldownSeconds(), 60);
    const std::string real = server->lastOneTimeCode(kDemoManager);
    // Picked so that it can never equal the real code: 0000 is used unless that is the code, and
    // then 1111.
    const QString wrong = real == "0000" ? "1111" : "0000";
    screen->codeField()->_distribute(0, wrong);
    awaitTask(screen->_confirm());
    // The server's message, in the interface's language.
    EXPECT_TRUE(barShown(QString::fromUtf8("الرمز غير صالح أو منتهي الصلاحية."))) << ShownSnackBars::titles().join(" | ").toStdString();
    // The rejected digits stay in the boxes so the user can correct one instead of typing all four
    // again.
    EXPECT_EQ(screen->codeField()->_code(), wrong);
    EXPECT_EQ(route(), QStringLiteral("SessionReleaseScreen"));
}

TEST(RecoveryValidators, Table)
{
    // This test has no fixture to choose the language, so it sets the shared value itself and puts
    // Arabic back at the end.
    activeLanguageObs().set(AppLanguage::English);
    // A null message means that no error is expected. Seven characters fail in both fields and
    // eight pass. Spaces inside a password are allowed, but one at either end is refused, and only
    // by the password check: a confirmation equal to the password gets no error of its own for it.
    // Nothing is trimmed before comparing, so "12345678 " and "12345678" do not match.
    struct Case {
        const char *password, *confirmation;
        const char *passwordError, *confirmationError;
    } cases[] = {
        {"", "", "Password is required !", "Confirmation is required!"},
        {"1234567", "1234567", "Password must be at least 8 characters", "Password must be at least 8 characters"},
        {"12345678", "12345678", nullptr, nullptr},
        {"12345678", "12345679", nullptr, "Passwords do not match"},
        {"my pass word", "my pass word", nullptr, nullptr},
        {" 12345678", " 12345678", "Password cannot begin or end with a space", nullptr},
        {"12345678 ", "12345678", "Password cannot begin or end with a space", "Passwords do not match"},
    };
    for (const Case &c : cases) {
        const auto p = validateNewPassword(c.password);
        const auto k = validatePasswordConfirmation(c.password, c.confirmation);
        EXPECT_EQ(p, c.passwordError ? std::optional<QString>(c.passwordError) : std::nullopt) << c.password;
        EXPECT_EQ(k, c.confirmationError ? std::optional<QString>(c.confirmationError) : std::nullopt) << c.password;
    }
    // The language is global state, and other tests expect Arabic messages unless they choose a
    // language themselves.
    activeLanguageObs().set(AppLanguage::Arabic);
}

// Walks from the login screen through address, code and new password back to login, trying a
// refused input on each screen before the accepted one.
TEST_F(AccountScreens, PasswordRecoveryThroughItsThreeScreens)
{
    activeLanguageObs().set(AppLanguage::English);
    OtpValidationScreen::tickIntervalMs() = 600000; // no tick during the first part
    AppNavigator::clearAndShow("LoginScreen", new LoginScreen());
    click(find<QWidget>("login_forgot_password"));
    ASSERT_EQ(route(), QStringLiteral("ForgetPasswordScreen"));
    auto *email = find<LabeledTextField>("forget_email");
    email->field()->setFocus();
    type(email->field(), "not-an-email");
    click(find<QWidget>("forget_continue"));
    EXPECT_EQ(email->lastMessage(), QStringLiteral("Enter a valid Email"));
    email->field()->clear();
    // The leading space must not make the address invalid, and the code must still be issued for
    // the plain address, under which it is looked up below.
    type(email->field(), QStringLiteral(" ") + kDemoManager);
    click(find<QWidget>("forget_continue"));
    ASSERT_EVENTUALLY(route() == QStringLiteral("OtpValidationScreen"));

    OtpValidationScreen *otp = current<OtpValidationScreen>();
    // The count is shown as plain seconds, so the full minute reads 00:60 and not 01:00.
    EXPECT_EQ(otp->countdownText(), QStringLiteral("00:60"));
    EXPECT_FALSE(visible("otp_resend"));
    // Focus rules: filling moves on, clearing moves back, box 4 keeps the focus.
    const std::string code = server->lastOneTimeCode(kDemoManager);
    ASSERT_EQ(code.size(), 4u);
    otp->box(0)->setFocus();
    QTest::keyClicks(otp->box(0), QString(QChar(code[0])));
    EXPECT_TRUE(otp->box(1)->hasFocus());
    // Both keys are sent to box 1 itself, although the focus moves on after the first. A box holds
    // one digit and keeps the one it has, so the 7 is dropped.
    QTest::keyClicks(otp->box(1), QString(QChar(code[1])) + "7");
    EXPECT_EQ(otp->box(1)->text(), QString(QChar(code[1])));
    QTest::keyClicks(otp->box(2), QString(QChar(code[2])));
    // Clearing box 2 moves the focus back to box 1 and leaves only two digits, so the validation
    // that follows must be refused with a bar.
    key(otp->box(2), Qt::Key_Backspace);
    EXPECT_TRUE(otp->box(1)->hasFocus());
    click(find<QWidget>("otp_validate"));
    ASSERT_EVENTUALLY(barShown(QStringLiteral("Please enter the verification code sent to your email address.")));
    QTest::keyClicks(otp->box(2), QString(QChar(code[2])));
    QTest::keyClicks(otp->box(3), QString(QChar(code[3])));
    EXPECT_TRUE(otp->box(3)->hasFocus());
    click(find<QWidget>("otp_validate"));
    ASSERT_EVENTUALLY(route() == QStringLiteral("ResetPasswordScreen"));
    // The code screen is not kept under the reset screen, so a used code cannot be returned to.
    EXPECT_EQ(stack->count(), 1);

    auto *password = find<LabeledTextField>("reset_password");
    auto *confirm = find<LabeledTextField>("reset_confirm");
    // Seven characters, one short of the minimum. Both fields match, so each shows the length
    // message and not the mismatch.
    type(password->field(), "short12");
    type(confirm->field(), "short12");
    click(find<QWidget>("reset_submit"));
    EXPECT_EQ(password->lastMessage(), QStringLiteral("Password must be at least 8 characters"));
    EXPECT_EQ(confirm->lastMessage(), QStringLiteral("Password must be at least 8 characters"));
    password->field()->clear();
    confirm->field()->clear();
    // Inner spaces are kept as part of the password, and the login at the end uses the very same
    // text.
    type(password->field(), "New pass 2026");
    type(confirm->field(), "New pass 2026");
    click(find<QWidget>("reset_submit"));
    ASSERT_EVENTUALLY(route() == QStringLiteral("LoginScreen"));
    EXPECT_EQ(stack->count(), 1);
    // Reaching the login screen only shows that the flow moved on; this login proves that the
    // server took the new password.
    EXPECT_TRUE(awaitTask(auth().login(kDemoManager, "New pass 2026")));
}

TEST_F(AccountScreens, RecoveryCountdownAndResend)
{
    // Sixty ticks of 2 ms bring the count to zero in about 120 ms.
    OtpValidationScreen::tickIntervalMs() = 2;
    AppNavigator::push("OtpValidationScreen", new OtpValidationScreen(kDemoManager, true));
    OtpValidationScreen *otp = current<OtpValidationScreen>();
    EXPECT_NE(find<QWidget>("otp_header"), nullptr);
    ASSERT_EVENTUALLY(otp->countdownText() == QStringLiteral("00:00"));
    EXPECT_TRUE(visible("otp_resend"));
    EXPECT_FALSE(visible("otp_countdown"));
    // Slowed down before the resend, because the restarted count must still be at 60 when the wait
    // looks; at 2 ms a tick it could already have moved on.
    OtpValidationScreen::tickIntervalMs() = 600000;
    click(find<QWidget>("otp_resend"));
    // The count starts again only once the resend has been answered, hence the wait.
    ASSERT_EVENTUALLY(otp->secondsLeft() == 60);
    EXPECT_EQ(otp->countdownText(), QStringLiteral("00:60"));
    EXPECT_FALSE(visible("otp_resend"));
    EXPECT_EQ(server->lastOneTimeCode(kDemoManager).size(), 4u);
}

// A status of true is not enough for a code check to succeed: without a reset token the last step
// could not be authorised. An absent token and a null one must both count as failure, with no
// token stored and an error message set.
TEST_F(AccountScreens, CodeCheckWithoutResetTokenFails)
{
    server->scriptNext("POST", "auth/verify-otp", {200, R"({"status":true,"message":"ok","data":{"email":"a@b.c"}})", 0});
    EXPECT_FALSE(awaitTask(auth().verifyOtp("a@b.c", "1234")));
    EXPECT_FALSE(auth().resetToken.has_value());
    EXPECT_FALSE(auth().errorMessage.isEmpty());
    server->scriptNext("POST", "auth/verify-otp",
                       {200, R"({"status":true,"message":"ok","data":{"email":"a@b.c","reset_token":null}})", 0});
    EXPECT_FALSE(awaitTask(auth().verifyOtp("a@b.c", "1234")));
}

TEST_F(AccountScreens, UserSearchFiltersTheGuestAccount)
{
    ASSERT_TRUE(signIn());
    UserSearchService &search = registry->get<UserSearchService>();
    const Result<QList<User>> all = awaitTask(search.searchUsers("customer"));
    ASSERT_TRUE(all.isRight()) << all.failure().message().toStdString();
    ASSERT_GE(all.value().size(), 2);
    for (const User &u : all.value())
        EXPECT_NE(u.email, QLatin1String(kGuestAccountEmail));
    // The guest account is put into the answer on purpose, so the filter has something to drop:
    // two users come in and only Mona remains.
    server->scriptNext("GET", "v1/users/search",
                       {200,
                        std::string(R"({"status":"success","data":[{"id":"u-1","name":"Walk-in","email":")") +
                            kGuestAccountEmail + R"("},{"id":"u-2","name":"Mona","email":"mona@x.io"}]})",
                        0});
    const Result<QList<User>> filtered = awaitTask(search.searchUsers("customer"));
    ASSERT_TRUE(filtered.isRight());
    ASSERT_EQ(filtered.value().size(), 1);
    EXPECT_EQ(filtered.value().first().email, QStringLiteral("mona@x.io"));

    // The HTTP code is 200 in both answers, so the status field decides: "error" is a failure,
    // while "success" without data is an empty list.
    server->scriptNext("GET", "v1/users/search", {200, R"({"status":"error"})", 0});
    EXPECT_EQ(awaitTask(search.searchUsers("x")).failure().message(), QStringLiteral("Search failed"));
    server->scriptNext("GET", "v1/users/search", {200, R"({"status":"success"})", 0});
    EXPECT_TRUE(awaitTask(search.searchUsers("x")).value().isEmpty());
    // Without a connection the search fails as offline; it does not return an empty list, which
    // would look like no matches.
    online = false;
    EXPECT_EQ(awaitTask(search.searchUsers("customer")).failure().kind(), Failure::Kind::Offline);
}

TEST_F(AccountScreens, OnboardingPagesFromTheServer)
{
    OnboardingService &service = registry->get<OnboardingService>();
    // Five entries go in and three come out. The blank title and the bare string are skipped; the
    // rest are sorted by order. Zero has none and counts as first, One has 1.7 and must still come
    // before Two with 2, though Two is listed first.
    server->scriptNext("GET", "v1/onboarding",
                       {200,
                        R"({"data":[{"image":"http://x/2.png","title":"Two","description":"d","order":2},
                                    {"image":"http://x/0.png","title":"Zero","description":"d"},
                                    {"image":"http://x/b.png","title":"  ","description":"d","order":0},
                                    "junk",
                                    {"image":"http://x/1.png","title":"One","description":"d","order":1.7}]})",
                        0});
    const QList<PageContent> pages = awaitTask(service.getOnboardingPages());
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0].title, QStringLiteral("Zero"));
    EXPECT_EQ(pages[1].title, QStringLiteral("One"));
    EXPECT_EQ(pages[2].title, QStringLiteral("Two"));
    EXPECT_TRUE(pages[0].isRemote);
    // An order given as text is not skipped like the bad entries above: it empties the whole
    // result.
    server->scriptNext("GET", "v1/onboarding",
                       {200, R"({"data":[{"image":"i","title":"T","description":"d","order":"1"}]})", 0});
    EXPECT_TRUE(awaitTask(service.getOnboardingPages()).isEmpty());
    online = false;
    // Being offline also gives an empty list and no failure, so callers need only one check to
    // keep their built-in pages.
    EXPECT_TRUE(awaitTask(service.getOnboardingPages()).isEmpty());
}

TEST_F(AccountScreens, OnboardingScreenFallsBackAndFinishes)
{
    activeLanguageObs().set(AppLanguage::English);
    // The stand-in has no pages: the built-in three stay.
    AppNavigator::clearAndShow("OnBoardingScreen", new OnBoardingScreen());
    OnBoardingScreen *screen = current<OnBoardingScreen>();
    ASSERT_EQ(screen->pageView()->pages().size(), 3);
    EXPECT_FALSE(screen->pageView()->pages()[0].isRemote);
    EXPECT_EQ(screen->pageView()->pages()[0].title, QStringLiteral("Order medicines from suppliers in seconds"));
    QCoreApplication::processEvents();
    // Two steps lead from page 0 to page 2, the last of three.
    for (int i = 0; i < 2; ++i) {
        screen->pageView()->next();
        EXPECT_EQ(screen->pageView()->currentIndex(), i + 1);
    }
    // The pages are told apart by the index in their name. The button is searched inside the last
    // page, since the same button name is looked up on other pages too.
    auto *last = screen->findChild<QWidget *>("onboarding_page_2");
    EXPECT_EQ(last->findChild<CustomButton *>("onboarding_button")->args().text, QStringLiteral("Start Now"));
    click(last->findChild<CustomButton *>("onboarding_button"));
    ASSERT_EVENTUALLY(route() == QStringLiteral("LoginScreen"));
    // Finishing is remembered in the cache, not just shown by the change of screen.
    EXPECT_EQ(cache().getBool(CacheKeys::onBoardingOpened), true);
}

// The server's three pictures, of one size, show at one size on every page: the pages behind the
// first are laid out before they are shown, and their pictures are fitted once they have their width.
TEST_F(AccountScreens, TheIntroductionsPicturesAreOneSizeOnEveryPage)
{
    activeLanguageObs().set(AppLanguage::English);
    const std::string media = "http://127.0.0.1:" + std::to_string(server->restPort()) + "/media/onboarding";
    server->scriptNext("GET", "v1/onboarding",
                       {200,
                        R"({"data":[{"image":")" + media + R"(1.png","title":"One","description":"d","order":0},
                                    {"image":")" + media + R"(2.png","title":"Two","description":"d","order":1},
                                    {"image":")" + media + R"(3.png","title":"Three","description":"d","order":2}]})",
                        0});
    // A fixed, large window gives the pages enough width for the picture height expected below.
    window.resize(1600, 1000);
    AppNavigator::clearAndShow("OnBoardingScreen", new OnBoardingScreen());
    OnBoardingScreen *screen = current<OnBoardingScreen>();
    // The built-in set also has three pages, so the count alone would be true before the server's
    // answer; `isRemote` tells the two sets apart.
    ASSERT_EVENTUALLY(screen->pageView()->pages().size() == 3 && screen->pageView()->pages()[0].isRemote);
    // Gives an empty size while the page, its label or the picture is not there yet, so the waits
    // below can poll it from the start.
    const auto picture = [screen](int page) -> QSize {
        QWidget *item = screen->findChild<QWidget *>(QStringLiteral("onboarding_page_%1").arg(page));
        auto *image = item ? item->findChild<QLabel *>("onboarding_image") : nullptr;
        return image ? image->pixmap().size() : QSize();
    };
    ASSERT_EVENTUALLY(!picture(0).isEmpty() && !picture(1).isEmpty() && !picture(2).isEmpty());
    // Laid out in the window, the page shown has its width.
    ASSERT_EVENTUALLY(picture(0).height() == 280);
    const QSize first = picture(0);
    for (int i = 1; i < 3; ++i) {
        screen->pageView()->next();
        // Lets the page just turned to be laid out before its picture is measured.
        QCoreApplication::processEvents();
        EXPECT_EQ(picture(i), first) << i;
    }
}

TEST_F(AccountScreens, OnboardingServerPageAndStoredSignIn)
{
    activeLanguageObs().set(AppLanguage::English);
    server->scriptNext("GET", "v1/onboarding",
                       {200, R"({"data":[{"image":"http://127.0.0.1:1/none.png","title":"Only","description":"d"}]})", 0});
    // Signing in sends requests of its own, but the scripted answer is tied to its path and stays
    // for the onboarding screen.
    ASSERT_TRUE(signIn());
    AppNavigator::clearAndShow("OnBoardingScreen", new OnBoardingScreen());
    OnBoardingScreen *screen = current<OnBoardingScreen>();
    ASSERT_EVENTUALLY(screen->pageView()->pages().size() == 1);
    auto *page = screen->findChild<QWidget *>("onboarding_page_0");
    // The page is looked up again on every poll, because the server's page takes the place of the
    // built-in one of the same name and an earlier pointer may refer to the old widget.
    ASSERT_EVENTUALLY((page = screen->findChild<QWidget *>("onboarding_page_0")) && page->findChild<QWidget *>("onboarding_dot_0"));
    EXPECT_EQ(page->findChild<QWidget *>("onboarding_dot_1"), nullptr);
    // Signed in, no pharmacy: "Start Now" leads to the pharmacy selection.
    click(page->findChild<CustomButton *>("onboarding_button"));
    ASSERT_EVENTUALLY(route() == QStringLiteral("PharmacySelectionScreen"));
    // "Skip" goes to the home entry without the role check.
    AppNavigator::clearAndShow("OnBoardingScreen", new OnBoardingScreen());
    click(find<QPushButton>("onboarding_skip"));
    ASSERT_EVENTUALLY(route() == QStringLiteral("HomeEntry"));
}

TEST_F(AccountScreens, ProfileOnlineOfflineAndDeletionReasons)
{
    ASSERT_TRUE(signIn());
    ProfileService &profiles = registry->get<ProfileService>();
    // Emptied after signing in, so that a stored user found below can only come from `getProfile`.
    awaitTask(cache().setter(CacheKeys::user, std::nullopt));
    const Result<UserBaseResponse> online1 = awaitTask(profiles.getProfile());
    ASSERT_TRUE(online1.isRight()) << online1.failure().message().toStdString();
    EXPECT_EQ(online1.value().data->user->email, QString::fromLatin1(kDemoManager));
    EXPECT_TRUE(cache().getter(CacheKeys::user, true).has_value());

    // The id "7" is read as the number 7. An id that is no number becomes empty, but its entry is
    // kept, so two reasons come back.
    server->scriptNext("GET", "auth/account-deletion-reasons",
                       {200, R"({"data":[{"id":"7","name":{"en":"Moving","ar":"انتقال"},"is_active":true,"order":1,
                                 "created_at":"2026-01-01T10:00:00Z"},{"id":"x"}]})",
                        0});
    const Result<AccountBaseResponse> reasons = awaitTask(profiles.getAccountDeletionReasons());
    ASSERT_TRUE(reasons.isRight()) << reasons.failure().message().toStdString();
    ASSERT_EQ(reasons.value().data.size(), 2);
    EXPECT_EQ(reasons.value().data[0].id, 7);
    EXPECT_EQ(reasons.value().data[0].name->ar, QStringLiteral("انتقال"));
    EXPECT_EQ(reasons.value().data[1].id, std::nullopt);
    // The keys must keep the order in which they are written, with id first.
    EXPECT_EQ(reasons.value().toJson()["data"][0].begin().key(), "id");

    online = false;
    const Result<UserBaseResponse> offline = awaitTask(profiles.getProfile());
    ASSERT_TRUE(offline.isRight());
    // The profile stored by the online call is served as a success, and only the message shows
    // that it is a cached one.
    EXPECT_TRUE(offline.value().status);
    EXPECT_EQ(offline.value().message, QStringLiteral("Offline cached profile"));
    EXPECT_EQ(offline.value().data->user->email, QString::fromLatin1(kDemoManager));
    // Deleting has no cached substitute, so it fails at once as offline.
    EXPECT_EQ(awaitTask(profiles.deleteAccount("x", 1)).failure().kind(), Failure::Kind::Offline);
    // With the stored user gone, the same offline call fails, which shows that the earlier success
    // came from the cache.
    awaitTask(cache().setter(CacheKeys::user, std::nullopt));
    EXPECT_EQ(awaitTask(profiles.getProfile()).failure().kind(), Failure::Kind::Offline);
}

} // namespace
