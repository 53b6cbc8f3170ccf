// The settings hub and the account pages against the stand-in: the menu and its pane, the narrow
// list, log-out, languages, e-mail change, profile, account deletion and the password pages.

#include "session_end/pending_op.h"
#include "start_flow/second_device.h"

#include "bindings/settings_access.h"
#include "controllers/drawer/settings_drawer_controller.h"
#include "controllers/language/language_controller.h"
#include "controllers/profile/profile_controller.h"
#include "controllers/theme/theme_controller.h"
#include "core/routers/route_table.h"
#include "core/utils/completion.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/labeled_text_field.h"
#include "core/widgets/otp_code_field.h"
#include "services/profile/profile_service.h"
#include "services/sync/pending_sync_dump_spool.h"
#include "support/await_task.h"
#include "support/local_db_queries.h"
#include "support/snack_record.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/shell/header.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "views/auth/password_recovery_screens.h"
#include "views/settings/screens/change_email_screen.h"
#include "views/settings/screens/change_password_screen.h"
#include "views/settings/screens/delete_account_screen.h"
#include "views/settings/screens/languages_screen.h"
#include "views/settings/screens/personal_profile_screen.h"
#include "views/settings/screens/settings_screen.h"
#include "views/settings/widgets/custom_labeled_shape.h"
#include "views/settings/widgets/custom_personal_image.h"
#include "core/platform/platform_channels.h"
#include "views/settings/widgets/custom_reason_delete.h"
#include "views/settings/widgets/settings_page_frame.h"
#include "views/shell/shell_session.h"
#include "views/shell/switch_pharmacy_flow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

namespace {

using Json = nlohmann::ordered_json;

// Fixture for the settings tests. The hooks of the shell session and of AuthController are
// replaced with lambdas that read this object's fields, so a test changes the role or holds back a
// sign-out by setting a field. TearDown undoes what outlives one test: the layout override, the
// wait limit, the sign-out delay and the session hooks.
class SettingsTest : public StartFlowTest {
protected:
    void SetUp() override
    {
        StartFlowTest::SetUp();
        // Labels and snack bar titles are compared with English texts in most tests, so the
        // language is fixed before a page is built.
        activeLanguageObs().set(AppLanguage::English);
        ShellSession::reset();
        // The lambda reads the field on each call instead of copying it, so one test can show the
        // same screen first to a manager and then to somebody else.
        ShellSession::instance().isManager = [this] { return manager; };
        // Answers true at once, so a flow that waits for the backup goes straight on.
        ShellSession::instance().ensureUnsyncedChangesBackedUp = [](QString) -> QCoro::Task<bool> { co_return true; };
        // An override of the layout choice: true forces the wide layout, false the narrow one, and
        // reset() leaves the choice to the window's width. Tests of the narrow list set it to
        // false after this.
        SettingsPageFrame::desktopForTests() = true;
        AuthController &auth = registry->get<AuthController>();
        // Returns at once unless a test sets holdTeardown, in which case the sign-out hangs here
        // until release completes. isDone() is asked first because waiting for a signal that has
        // already been emitted would not end.
        auth.drainBeforeTeardown = [this]() -> QCoro::Task<void> {
            if (holdTeardown && !release->isDone())
                co_await qCoro(release.get(), &Completion::completed);
        };
        auth.isSyncDatabaseOpen = [] { return false; };
        // sessionEndWaitLimitMs() hands out a reference to a value shared by the tests, so the
        // figure is kept here before a test shortens it.
        savedLimit = sessionEndWaitLimitMs();
    }
    void TearDown() override
    {
        // A sign-out that is still held must be let go before the next line, which waits for the
        // session to stop being invalidated; in the other order that wait could not succeed.
        release->complete();
        ASSERT_EVENTUALLY(!sessionInvalidatingObs().get());
        sessionEndWaitLimitMs() = savedLimit;
        SettingsPageFrame::desktopForTests().reset();
        // The delay goes back to a fixed 2000 and not to a saved value; the deletion test lowers
        // it to 30.
        DeleteAccountScreen::signOutDelayMs() = 2000;
        // Drops the session hooks, among them the one that captured this fixture, before the
        // fixture goes away.
        ShellSession::reset();
        StartFlowTest::TearDown();
    }
    AuthController &auth() { return registry->get<AuthController>(); }
    void signIn() { ASSERT_TRUE(awaitTask(auth().login(kDemoManager, kDemoPassword))); }
    // Pushes the page under the given route name and returns the same pointer with its own type,
    // so the caller can use the page's methods without a cast. The tests leave the page to the
    // navigator and do not delete it.
    template <typename T>
    T *show(T *page, const QString &name)
    {
        AppNavigator::push(name, page);
        return page;
    }
    // Finds the open confirmation by its title text. A closed body may still be a child of the
    // window, hence the isClosed() check; without it a second dialog with the same title could be
    // mistaken for the first. Null means that none is open, which answer() uses to keep waiting.
    ConfirmDialogBody *dialogTitled(const QString &title) const
    {
        for (ConfirmDialogBody *body : window.findChildren<ConfirmDialogBody *>("confirm_dialog"))
            if (!body->isClosed() && body->findChild<QLabel *>("confirm_title")->text() == title)
                return body;
        return nullptr;
    }
    void answer(const QString &title, bool confirm)
    {
        // The dialog may appear some turns of the event loop after the tap that asks for it, so it
        // is awaited and then looked up again for the click.
        ASSERT_EVENTUALLY(dialogTitled(title) != nullptr);
        click(dialogTitled(title)->findChild<QWidget *>(confirm ? "confirm_button" : "cancel_button"));
    }

    // Whether a snack bar with this title (and message) was shown since the last one taken.
    bool shown(const QString &title, std::optional<QString> message = std::nullopt)
    {
        // The caller does not say which type of snack bar it expects, so a key is built for each
        // of the four. The record is asked first and forgets the key it gives; the bar now on
        // screen counts as well. A repeated question may therefore be answered false once the bar
        // has gone.
        for (AppSnackBarType type : {AppSnackBarType::success, AppSnackBarType::warning, AppSnackBarType::danger, AppSnackBarType::info})
            if (const QString key = AppSnackBar::keyFor(type, title, message); snacks.take(key) || AppSnackBar::currentKey() == key)
                return true;
        return false;
    }

    SnackRecord snacks;
    bool manager = true;
    // Has an effect on a sign-out that starts after it is set; the lambda from SetUp reads it when
    // the sign-out reaches its drain step.
    bool holdTeardown = false;
    // Ends a held sign-out. A test completes it to let a late success through, and TearDown
    // completes it in any case.
    std::unique_ptr<Completion> release = std::make_unique<Completion>();
    int savedLimit = 0;
};

// --- settings hub

TEST_F(SettingsTest, MenuAndNarrowCardsFollowTheRole)
{
    struct Case {
        bool manager;
        int entries;
        int settingsRows;
    };
    // The manager has 12 menu entries and 6 settings rows; the other role has two fewer of both,
    // 10 and 4. The wide and the narrow layout are checked in the same round, so the two lists
    // cannot drift apart for one role.
    for (const Case c : {Case{true, 12, 6}, Case{false, 10, 4}}) {
        SCOPED_TRACE(c.manager);
        manager = c.manager;
        // Needed in the second round, because the first one ended with the narrow layout.
        SettingsPageFrame::desktopForTests() = true;
        auto *desktop = show(new SettingsScreen(), "/setting_Screen");
        EXPECT_EQ(desktop->menu()->entries().size(), c.entries);
        if (c.manager) {
            EXPECT_EQ(desktop->menu()->entries().at(2).routeName, QStringLiteral("/setup_wizard_screen"));
            EXPECT_EQ(desktop->menu()->entries().at(4).routeName, QStringLiteral("/send_staff_notification_screen"));
        }
        SettingsPageFrame::desktopForTests() = false;
        auto *narrow = show(new SettingsScreen(), "/setting_Screen");
        CustomLabeledShape *settingsCard = nullptr;
        // The narrow list holds several cards of one class, told apart by the dynamic property
        // "card" and not by an object name.
        for (CustomLabeledShape *card : narrow->findChildren<CustomLabeledShape *>())
            if (card->property("card") == QStringLiteral("settings"))
                settingsCard = card;
        ASSERT_NE(settingsCard, nullptr);
        EXPECT_EQ(settingsCard->items().size(), c.settingsRows);
        EXPECT_EQ(settingsCard->items().last().name, QStringLiteral("Dark Mode"));
        if (!c.manager) {
            QStringList names;
            for (const SettingsRowItem &item : settingsCard->items())
                names << item.name;
            // Compares the whole list, so the order of the rows is checked along with the absence
            // of the manager's two.
            EXPECT_EQ(names, (QStringList{"Notifications", "Change Password", "Languages", "Dark Mode"}));
        }
    }
}

TEST_F(SettingsTest, PaneOpensOnPersonalDataClampsTheIndexAndNamesUnknownRoutes)
{
    storeSignedInUser();
    // Set before the screen exists, so the next checks cover what a newly built screen shows when
    // a selection is already stored.
    Registry::instance().get<SettingsDrawerController>().setIndex(5);
    auto *screen = show(new SettingsScreen(), "/setting_Screen");
    EXPECT_EQ(screen->paneRoute(), QStringLiteral("/personal_profile_Screen"));
    EXPECT_NE(qobject_cast<PersonalProfileScreen *>(screen->pane()), nullptr);
    // Inside the pane the page is its content only.
    EXPECT_EQ(screen->pane()->findChild<Header *>(), nullptr);
    // A tap on a menu entry selects it; an index past the end shows the last entry.
    click(find<QWidget>("drawer_item_/all_languages_screen"));
    EXPECT_EQ(screen->paneRoute(), QStringLiteral("/all_languages_screen"));
    // The manager's menu has 12 entries, at 0 to 11, so 40 is brought down to 11, the account
    // deletion page.
    Registry::instance().get<SettingsDrawerController>().setIndex(40);
    EXPECT_EQ(screen->paneRoute(), QStringLiteral("/delete_account_screen"));
    EXPECT_NE(qobject_cast<DeleteAccountScreen *>(screen->pane()), nullptr);

    // The page builder is called directly, without a screen. The widget has no parent here, so the
    // unique_ptr deletes it.
    std::unique_ptr<QWidget> unknown(SettingsScreen::_buildSettingsContent(QStringLiteral("/nowhere")));
    EXPECT_EQ(qobject_cast<QLabel *>(unknown.get())->text(), QStringLiteral("🚧 No screen is defined for this path: /nowhere"));
    // No route at all is told apart from an unknown one: it gives the hint to choose a setting and
    // not the message that repeats the path.
    std::unique_ptr<QWidget> empty(SettingsScreen::_buildSettingsContent(QString()));
    EXPECT_EQ(qobject_cast<QLabel *>(empty.get())->text(), QStringLiteral("Choose a setting from the list 👈"));
}

// The band's crumb names the page the pane shows, "&" and all; a settings page opened on its own
// (from the setup wizard's "Open", say) has its menu where the settings screen has it, not lower.
TEST_F(SettingsTest, TheCrumbNamesTheChosenPageAndAPageOnItsOwnSitsWhereThePaneHasIt)
{
    storeSignedInUser();
    window.resize(1600, 1000);
    auto *screen = show(new SettingsScreen(), "/setting_Screen");
    ASSERT_EVENTUALLY(screen->isVisible());
    // More than one header can sit below the screen, so the visible one is read. While none is
    // visible the result is empty, which matches no expected crumb and lets the waiting checks try
    // again.
    const auto crumb = [screen] {
        for (Header *h : screen->findChildren<Header *>())
            if (h->isVisible())
                return h->breadcrumbText();
        return QString();
    };
    ASSERT_EVENTUALLY(crumb() == "Home / Personal Account/ Personal Data");
    // The last case leads back to the page the screen opened on, so the crumb is also checked on
    // the way back. The texts are compared exactly, down to the missing space before the second
    // slash.
    struct Case {
        const char *route;
        const char *crumb;
    } cases[] = {{"/all_languages_screen", "Home / Personal Account/ Languages"},
                 {"/condationa_screen", "Home / Personal Account/ Terms & Conditions"},
                 {"/personal_profile_Screen", "Home / Personal Account/ Personal Data"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route);
        click(find<QWidget>(QString("drawer_item_") + c.route));
        ASSERT_EVENTUALLY(crumb() == c.crumb);
    }
    // Drawn as the name reads, without a shortcut mark under its space.
    click(find<QWidget>("drawer_item_/condationa_screen"));
    ASSERT_EVENTUALLY(screen->findChild<QPushButton *>("header_crumb_page") &&
                      screen->findChild<QPushButton *>("header_crumb_page")->isVisible());
    // A single "&" in a button's text marks a shortcut letter in Qt, so the button has to hold
    // "&&" to draw one. The header's own breadcrumbText() above keeps the single "&".
    EXPECT_EQ(screen->findChild<QPushButton *>("header_crumb_page")->text(), "/ Terms && Conditions");

    // Gives the top of the visible menu in window coordinates, so that two different pages can be
    // compared. It is -1 while no menu is visible; waiting for a value above 0 therefore also
    // waits for the layout.
    const auto menuTop = [this](QWidget *page) {
        for (AppDrawer *menu : page->findChildren<AppDrawer *>())
            if (menu->isVisible())
                return menu->mapTo(&window, QPoint(0, 0)).y();
        return -1;
    };
    ASSERT_EVENTUALLY(menuTop(screen) > 0);
    const int inTheScreen = menuTop(screen);
    // The page comes from the route table, as it does when it is opened by route, and is pushed
    // beside the settings screen instead of into its pane. The check that the current widget
    // differs from the screen keeps the menu from being compared with itself.
    AppNavigator::push("/all_languages_screen", getScreenForRoute("/all_languages_screen"));
    QWidget *own = stack->currentWidget();
    ASSERT_NE(own, screen);
    ASSERT_EVENTUALLY(menuTop(own) > 0);
    EXPECT_EQ(menuTop(own), inTheScreen);
}

TEST_F(SettingsTest, TheHubLaysItselfOutAgainWhenTheWindowCrossesTheDesktopWidth)
{
    storeSignedInUser();
    // The override from SetUp has to go, or the window's width would have no say in the layout.
    SettingsPageFrame::desktopForTests().reset();
    // 1200 is wide enough for the desktop layout and 1199, used below, is not, so the two sizes
    // sit on either side of the limit. The events are processed so that the new width is in place
    // before the screen is built.
    window.resize(1200, 720);
    QCoreApplication::processEvents();
    auto *screen = show(new SettingsScreen(), "/setting_Screen");
    ASSERT_TRUE(screen->desktop());
    Registry::instance().get<SettingsDrawerController>().setIndex(6);
    EXPECT_EQ(screen->paneRoute(), QStringLiteral("/all_languages_screen"));
    // Stands in for the fixture's function of the same name in this test. A widget that has been
    // removed counts as not shown, and isVisibleTo() judges relative to the screen, whether or not
    // the window itself is visible.
    const auto shown = [screen](const char *name) {
        QWidget *w = screen->findChild<QWidget *>(name);
        return w && w->isVisibleTo(screen);
    };

    window.resize(1199, 720);
    ASSERT_EVENTUALLY(!screen->desktop());
    ASSERT_EVENTUALLY(shown("settings_narrow_list"));
    // The pane goes away with the wide layout, so code that uses pane() has to expect null while
    // the screen is narrow.
    EXPECT_EQ(screen->pane(), nullptr);
    EXPECT_TRUE(shown("settings_app_bar"));
    EXPECT_TRUE(shown("page_drawer_button"));
    EXPECT_FALSE(shown("settings_menu"));
    // A change of the selection while narrow touches nothing that is gone.
    Registry::instance().get<SettingsDrawerController>().setIndex(1);

    // The selection was moved to 1 while there was no pane. Widening must build the pane and the
    // menu from that stored index and not from 6, the one in use before the window shrank.
    window.resize(1280, 720);
    ASSERT_EVENTUALLY(screen->desktop());
    ASSERT_EVENTUALLY(shown("settings_menu"));
    EXPECT_FALSE(shown("settings_narrow_list"));
    EXPECT_EQ(screen->paneRoute(), QStringLiteral("/pharmacy_profile_Screen"));
    EXPECT_EQ(screen->menu()->selectedPosition(), 1);
}

TEST_F(SettingsTest, ThePictureChooserShowsItsBusyBoxWhileAFileIsBeingPicked)
{
    ASSERT_NE(PlatformChannels::messenger(), nullptr);
    std::optional<engine::MethodResult> pending;
    engine::MethodChannel chooser(PlatformChannels::messenger(), QStringLiteral("kavelo/file_selector"));
    // The handler keeps the result object and does not answer, so the call to the file chooser
    // stays open. That gives the test time to see the busy box; the answer comes further down
    // through success().
    chooser.setMethodCallHandler([&](const engine::MethodCall &, engine::MethodResult result) { pending = result; });
    QString picked;
    // Built without a parent and outside the navigator, so the test has to delete it at the end.
    auto *options = new PickImageOptions([&](const QString &file) { picked = file; }, true);
    options->resize(600, 600);
    options->show();
    const auto shown = [options](const char *name) {
        QWidget *w = options->findChild<QWidget *>(name);
        return w && w->isVisibleTo(options);
    };
    EXPECT_FALSE(shown("pick_busy_box"));
    click(options->findChild<QWidget *>("pick_upload"));
    // The tap reaches the channel asynchronously. Once the handler holds the result, the page is
    // known to be waiting, and the busy box can be checked without a race.
    ASSERT_EVENTUALLY(pending.has_value());
    EXPECT_TRUE(shown("pick_busy_box"));
    pending->success(QStringLiteral("/tmp/face.png"));
    ASSERT_EVENTUALLY(picked == QStringLiteral("/tmp/face.png"));
    EXPECT_FALSE(shown("pick_busy_box"));
    delete options;
}

TEST_F(SettingsTest, DarkModeRowTapsOnlyWhileLight)
{
    SettingsPageFrame::desktopForTests() = false;
    ThemeController &theme = registry->get<ThemeController>();
    // The starting theme may be dark, so it is brought to light first; the first tap must have
    // something to change.
    if (theme.isDark())
        awaitTask(theme.toggle());
    ASSERT_FALSE(theme.isDark());
    show(new SettingsScreen(), "/setting_Screen");
    click(find<QWidget>("settings_row_dark_mode"));
    ASSERT_EVENTUALLY(theme.isDark());
    // Rebuilt for the dark theme: the row itself no longer taps, only its switch.
    ASSERT_EVENTUALLY(find<QWidget>("settings_row_dark_mode") != nullptr);
    // Lets the rebuild finish before the second tap. The events are processed again after that
    // tap, so a toggle it had started would have had a chance to show.
    QCoreApplication::processEvents();
    click(find<QWidget>("settings_row_dark_mode"));
    QCoreApplication::processEvents();
    // If the row still reacted, the second tap would have switched the theme back to light.
    EXPECT_TRUE(theme.isDark());
    awaitTask(theme.toggle());
}

// Needs no fixture, since the icon is a static function of the active language: Arabic, read from
// right to left, gets the right arrow and the other two the left one. Arabic is the language left
// set at the end.
TEST(SettingsArrows, FollowTheLanguage)
{
    for (auto [language, icon] : {std::pair{AppLanguage::Arabic, "arrow-right"}, std::pair{AppLanguage::English, "arrow-left"},
                                  std::pair{AppLanguage::Turkish, "arrow-left"}}) {
        activeLanguageObs().set(language);
        EXPECT_EQ(CustomLabeledShape::arrowIcon(), QString::fromLatin1(icon));
    }
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST_F(SettingsTest, LogOutAgainstTheStandInShowsTheSignInPage)
{
    signIn();
    show(new SettingsScreen(), "/setting_Screen");
    click(find<QWidget>("settings_logout"));
    answer(QStringLiteral("Are you sure you want to log out?"), true);
    ASSERT_EVENTUALLY(route() == QStringLiteral("LoginScreen"));
    EXPECT_FALSE(auth().isLoggedIn);
    // The sign-in page is alone on the stack, so there is no settings page left to go back to.
    EXPECT_EQ(stack->count(), 1);
    EXPECT_TRUE(shown(QStringLiteral("You have successfully logged out")));
    // The message is emptied once it has been shown, so it does not stay behind for a later page.
    EXPECT_TRUE(auth().successMessage.isEmpty());
}

TEST_F(SettingsTest, LogOutThatNeverAnswersClosesAtTheLimitAndALateSuccessStillSignsOut)
{
    signIn();
    // Both settings must be made before the tap: the sign-out then hangs in its drain step, and
    // the screen gives up after 80 ms without slowing the test.
    holdTeardown = true;
    sessionEndWaitLimitMs() = 80;
    show(new SettingsScreen(), "/setting_Screen");
    click(find<QWidget>("settings_logout"));
    answer(QStringLiteral("Are you sure you want to log out?"), true);
    ASSERT_EVENTUALLY(window.findChild<QWidget *>("session_progress_dialog") != nullptr);
    ASSERT_EVENTUALLY(shown(QStringLiteral("Something went wrong")));
    // Giving up closes the progress dialog and leaves the user on the same page with the error; it
    // does not cancel the sign-out, which goes on in the background.
    EXPECT_EQ(window.findChild<QWidget *>("session_progress_dialog"), nullptr);
    EXPECT_EQ(route(), QStringLiteral("/setting_Screen"));
    // The sign-out ends after the screen stopped waiting: nobody stays signed out on the page.
    release->complete();
    ASSERT_EVENTUALLY(route() == QStringLiteral("LoginScreen"));
    EXPECT_FALSE(auth().isLoggedIn);
}

// --- languages

TEST_F(SettingsTest, LanguagesSelectByCodeAndStoreAgain)
{
    LanguageController &language = registry->get<LanguageController>();
    // "fr" is not among the three languages offered. With a code it does not know, the page marks
    // the first option, Arabic.
    awaitTask(language.changeLanguage(QStringLiteral("fr")));
    auto *screen = show(new LanguagesScreen(false), "/all_languages_screen");
    ASSERT_EQ(screen->options().size(), 3);
    EXPECT_TRUE(screen->options().at(0)->selected());
    EXPECT_EQ(screen->options().at(0)->label(), QStringLiteral("Arabic"));
    click(find<QWidget>("language_option_en"));
    ASSERT_EVENTUALLY(language.locale() == QStringLiteral("en"));
    ASSERT_EVENTUALLY(screen->options().size() == 3 && screen->options().at(1)->selected());
    EXPECT_EQ(screen->options().at(2)->label(), QStringLiteral("Türkçe"));
    // Choosing the current language stores it again.
    awaitTask(SettingsAccess::cache().write(QStringLiteral("lang"), QStringLiteral("xx")));
    click(screen->options().at(1)->radio());
    // The language was already "en", and the cache was set to "xx" by hand. Finding "en" there
    // again shows that the tap wrote it, although nothing changed for the user.
    ASSERT_EVENTUALLY(SettingsAccess::cache().read(QStringLiteral("lang")).value_or(QVariant()).toString() == QStringLiteral("en"));
    // The option numbers are strings that start at "1", while the list starts at 0: Turkish is at
    // position 2 and has the number "3".
    EXPECT_EQ(LanguagesScreen::selectedOption(QStringLiteral("tr")), QStringLiteral("3"));
}

// --- e-mail

class EmailTest : public SettingsTest {
protected:
    // Puts a plain page below the e-mail screen, so that the screen has somewhere to return to,
    // and stores the value it closes with. The test waits for closed and then reads result.
    ChangeEmailScreen *open(const QString &current, bool verifyOnly)
    {
        auto *profile = new QWidget;
        profile->setObjectName("Profile");
        AppNavigator::clearAndShow("Profile", profile);
        auto *screen = new ChangeEmailScreen(current, verifyOnly);
        QCoro::connect(AppNavigator::pushForResult(QStringLiteral("ChangeEmailScreen"), screen), &window,
                       [this](const QVariant &value) {
                           result = value;
                           closed = true;
                       });
        return screen;
    }
    QVariant result;
    // Kept apart from result, because a page may also close without a value, and an empty result
    // alone would not tell that from a page still open.
    bool closed = false;
};

TEST_F(EmailTest, ChangeSendsTrimmedCountsDownAndConfirmsWithTheCodeOfTheNewAddress)
{
    signIn();
    ChangeEmailScreen *screen = open(QString::fromLatin1(kDemoManager), false);
    const QString target = QStringLiteral("new.manager@demo.kavelo.test");
    screen->newEmailField()->field()->setText(QStringLiteral("  ") + target + QStringLiteral("  "));
    // A refused password must leave the page on its first step; the fields stay usable, and the
    // next attempt replaces just the password.
    screen->passwordField()->field()->setText(QStringLiteral("wrong-password-1"));
    click(find<QWidget>("email_send"));
    ASSERT_EVENTUALLY(shown(QStringLiteral("The password is not correct.")));
    EXPECT_FALSE(screen->codeSent());

    screen->passwordField()->field()->setText(QString::fromLatin1(kDemoPassword));
    // Awaited directly instead of clicked, so the request has ended before the state is read.
    awaitTask(screen->_requestCode());
    ASSERT_TRUE(screen->codeSent());
    EXPECT_EQ(screen->targetEmail(), target);
    EXPECT_EQ(find<QLabel>("email_target")->text(), target);
    EXPECT_EQ(screen->cooldown(), 60);
    EXPECT_EQ(screen->resendButton()->text(), QStringLiteral("Resend code (60)"));
    EXPECT_FALSE(screen->resendButton()->isEnabled());
    // The code went to the new address.
    const std::string code = server->lastOneTimeCode(target.toStdString());
    ASSERT_EQ(code.size(), 4u);
    // The seconds are counted by hand, so the test does not wait for them: 60 less 15 calls leaves
    // 45.
    for (int i = 0; i < 15; ++i)
        screen->_tick();
    EXPECT_EQ(screen->cooldown(), 45);
    // "Use a different address" keeps the countdown and the typed fields.
    click(screen->differentButton());
    EXPECT_FALSE(screen->codeSent());
    EXPECT_EQ(screen->cooldown(), 45);
    EXPECT_EQ(screen->newEmailField()->field()->text().trimmed(), target);
    // The send button's path is not blocked by a countdown that is still running: a new request
    // goes out at 45 and starts again from 60.
    awaitTask(screen->_requestCode());
    EXPECT_EQ(screen->cooldown(), 60);
    // Sixty steps bring the countdown to 0, where the button is enabled and its label drops the
    // number in brackets.
    for (int i = 0; i < 60; ++i)
        screen->_tick();
    EXPECT_EQ(screen->cooldown(), 0);
    EXPECT_TRUE(screen->resendButton()->isEnabled());
    EXPECT_EQ(screen->resendButton()->text(), QStringLiteral("Resend code"));
    awaitTask(screen->_requestCode(true));
    EXPECT_EQ(screen->cooldown(), 60);
    // Read again after the last request, since an earlier code may no longer be the one in force.
    const std::string fresh = server->lastOneTimeCode(target.toStdString());

    // Three digits are refused without a request.
    const int confirms = server->requestCount("POST", "auth/email-change/confirm");
    screen->codeField()->_distribute(0, QString::fromStdString(fresh).left(3));
    click(find<QWidget>("email_confirm"));
    ASSERT_EVENTUALLY(shown(QStringLiteral("Enter the 4-digit code")));
    EXPECT_EQ(server->requestCount("POST", "auth/email-change/confirm"), confirms);

    // Starts at box 0 again, so the full code takes the place of the three digits typed before.
    screen->codeField()->_distribute(0, QString::fromStdString(fresh));
    click(find<QWidget>("email_confirm"));
    ASSERT_EVENTUALLY(closed);
    EXPECT_EQ(result.toString(), target);
    ASSERT_TRUE(auth().user.has_value());
    EXPECT_EQ(auth().user->email.value_or(QString()), target);
    EXPECT_TRUE(auth().user->emailVerified.value_or(false));
    // Signing in with the new address shows that the server has changed it, and not just the user
    // held on this device.
    EXPECT_TRUE(awaitTask(auth().login(target, QString::fromLatin1(kDemoPassword))));
}

TEST_F(EmailTest, VerifyOnlyConfirmsThePresentAddress)
{
    signIn();
    ChangeEmailScreen *screen = open(QString::fromLatin1(kDemoManager), true);
    EXPECT_EQ(find<QLabel>("email_title")->text(), QStringLiteral("Verify email"));
    EXPECT_FALSE(screen->differentButton()->isVisibleTo(screen));
    // Nothing in the test asks for a code here: in this mode the screen requests it by itself when
    // it opens. There is no other address to choose, so the button for that is hidden.
    ASSERT_EVENTUALLY(screen->codeSent());
    EXPECT_EQ(screen->targetEmail(), QString::fromLatin1(kDemoManager));
    const std::string code = server->lastOneTimeCode(kDemoManager);
    ASSERT_EQ(code.size(), 4u);
    screen->codeField()->_distribute(0, QString::fromStdString(code));
    awaitTask(screen->_confirmCode());
    ASSERT_EVENTUALLY(closed);
    EXPECT_EQ(result.toString(), QString::fromLatin1(kDemoManager));
    EXPECT_TRUE(auth().user->emailVerified.value_or(false));
}

TEST_F(EmailTest, AConfirmationWithoutAnAddressGivesTheTargetAddress)
{
    signIn();
    ChangeEmailScreen *screen = open(QString::fromLatin1(kDemoManager), true);
    ASSERT_EVENTUALLY(screen->codeSent());
    // The next answer is scripted to succeed with an empty data object. The code typed below
    // therefore does not have to be a real one, and the address returned has to come from the
    // screen itself.
    server->scriptNext("POST", "auth/email-change/confirm", {200, R"({"status":true,"message":"Done","data":{}})"});
    screen->codeField()->_distribute(0, QStringLiteral("1234"));
    awaitTask(screen->_confirmCode());
    ASSERT_EVENTUALLY(closed);
    EXPECT_EQ(result.toString(), QString::fromLatin1(kDemoManager));
}

// --- profile controller

TEST_F(SettingsTest, ProfileControllerOfflineAnswersFromTheStoredUserAndTheSignOutEmptiesIt)
{
    signIn();
    ProfileController &profile = registry->get<ProfileController>();
    online = false;
    awaitTask(profile.getProfile());
    ASSERT_TRUE(profile.profile.get().has_value());
    // The message marks an answer made from the stored user, so the test can tell it from one that
    // came over the network.
    EXPECT_EQ(profile.profile.get()->message, QStringLiteral("Offline cached profile"));
    EXPECT_FALSE(profile.isLoading.get());
    awaitTask(profile.getDeletionReasons());
    // The deletion reasons have no such fallback and end with the network error. The loading flag
    // must still go down, or the page would go on showing that it is busy.
    EXPECT_EQ(profile.errorMessage.get(), QStringLiteral("Network Error. Please try again."));
    EXPECT_FALSE(profile.isLoadingReasons.get());
    online = true;
    awaitTask(profile.getDeletionReasons());
    ASSERT_TRUE(profile.deletionReasons.get().has_value());
    EXPECT_EQ(profile.deletionReasons.get()->data.size(), 3);
    ASSERT_TRUE(awaitTask(auth().logout()));
    // The sign-out empties what the controller holds, so the next user on this device does not
    // meet the data of the last one.
    EXPECT_FALSE(profile.profile.get().has_value());
    EXPECT_FALSE(profile.deletionReasons.get().has_value());
}

TEST_F(SettingsTest, ProfileSavesNameAndAddressOnceAndKeepsAnEmptyLocalNameOut)
{
    signInDemoManagerAndSync();
    const QString userId = auth().user->id.value_or(QString());
    ASSERT_FALSE(userId.isEmpty());
    // Taken before the local row is emptied, because it is the value the form has to fall back to.
    const QString storedName = auth().user->name.value_or(QString());
    // An empty local name does not replace the signed-in user's name.
    LocalDbQueries::exec(QStringLiteral("UPDATE users SET name = '' WHERE id = ?"), {userId});
    auto *screen = show(new PersonalProfileScreen(false), "/personal_profile_Screen");
    ASSERT_EVENTUALLY(!screen->isLoading());
    EXPECT_EQ(screen->nameField()->field()->text(), storedName);
    EXPECT_TRUE(screen->emailField()->field()->isReadOnly());
    // The link to an employee is optional; the phone numbers are checked further down just when
    // there is a row to hold them.
    const std::optional<QString> employeeId = screen->employeeId();

    screen->nameField()->field()->setText(QStringLiteral("  Demo Boss  "));
    screen->addressField()->field()->setText(QString());
    screen->mobile1()->setText(QStringLiteral(" 0599000111 "));
    screen->mobile2()->setText(QString());
    // The first save runs up to its first wait and hands control back with isSaving() set. The
    // second call sees that and returns at once, already finished, so a double tap saves one time.
    // The task is moved into awaitTask because it cannot be copied.
    QCoro::Task<void> first = screen->_onSave();
    EXPECT_TRUE(screen->isSaving());
    QCoro::Task<void> second = screen->_onSave();
    EXPECT_TRUE(second.isReady());
    awaitTask(std::move(first));
    ASSERT_EVENTUALLY(shown(QStringLiteral("Done successfully"), QStringLiteral("Your profile has been saved")));
    EXPECT_EQ(LocalDbQueries::value(QStringLiteral("SELECT name FROM users WHERE id = ?"), {userId}).toString(),
              QStringLiteral("Demo Boss"));
    // An emptied address is kept in two ways: NULL in the local table, but an empty string in the
    // stored user. The fallback "absent" in the check below tells an empty string from a missing
    // value.
    EXPECT_TRUE(LocalDbQueries::value(QStringLiteral("SELECT address IS NULL FROM users WHERE id = ?"), {userId}).toBool());
    const std::optional<User> stored = registry->get<AuthService>().getCurrentUser();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->address.value_or(QStringLiteral("absent")), QString());
    EXPECT_EQ(auth().user->name.value_or(QString()), QStringLiteral("Demo Boss"));
    if (employeeId) {
        EXPECT_EQ(LocalDbQueries::value(QStringLiteral("SELECT phone_num_1 FROM employees WHERE id = ?"), {*employeeId}).toString(),
                  QStringLiteral("0599000111"));
        EXPECT_TRUE(LocalDbQueries::value(QStringLiteral("SELECT phone_num_2 IS NULL FROM employees WHERE id = ?"), {*employeeId}).toBool());
    }
    // A user whose address is verified sees no red line.
    EXPECT_EQ(find<QWidget>("profile_unverified")->isVisibleTo(screen), !auth().user->emailVerified.value_or(false));
}

TEST_F(SettingsTest, ProfileWithoutAnEmployeeRowStoresNameAndAddressOnly)
{
    storeSignedInUser();
    auto *screen = show(new PersonalProfileScreen(false), "/personal_profile_Screen");
    ASSERT_EVENTUALLY(!screen->isLoading());
    // Without an employee the form still opens; the name comes from the stored user and the phone
    // fields stay empty.
    EXPECT_FALSE(screen->employeeId().has_value());
    EXPECT_EQ(screen->nameField()->field()->text(), QStringLiteral("Sam"));
    EXPECT_EQ(screen->mobile1()->text(), QString());
    // An empty name is refused under its field and nothing is written.
    screen->nameField()->field()->setText(QStringLiteral("   "));
    awaitTask(screen->_onSave());
    // Three spaces count as an empty name, so the required rule applies to the trimmed text. The
    // early return must also leave isSaving() false, or a later save would be ignored.
    EXPECT_EQ(screen->nameField()->lastMessage().value_or(QString()), QStringLiteral("is required"));
    EXPECT_FALSE(screen->isSaving());
}

// --- account deletion

TEST_F(SettingsTest, DeletionAsksFirstNeedsAReasonSendsTheNoteAndSignsOut)
{
    signIn();
    DeleteAccountScreen::signOutDelayMs() = 30;
    // One unsent change is kept as a rescue dump before the sign-out; nothing delivers it here.
    PendingSyncDumpSpool &spool = registry->get<PendingSyncDumpSpool>();
    // Set at the moment the dump is built, which proves the order: the changes have to be captured
    // while the user is still signed in, since the dump needs the user's id.
    bool signedInAtCapture = false;
    spool.buildDump = [this, &signedInAtCapture]() -> QCoro::Task<std::optional<PendingSyncDump>> {
        signedInAtCapture = auth().isLoggedIn;
        PendingSyncDump dump;
        dump.reference = QStringLiteral("before-deletion");
        dump.trigger = QStringLiteral("account_deleted");
        dump.userId = auth().user ? auth().user->id.value_or(QString()) : QString();
        dump.generatedAt = QDateTime::currentDateTime();
        dump.operations = {pendingOp(QStringLiteral("ps_crud"), QStringLiteral("PATCH"), QStringLiteral("users"), dump.userId.value_or(QString()))};
        co_return dump;
    };
    spool.upload = [](PendingSyncDump, QString) -> QCoro::Task<PendingSyncDumpUploadResult> { co_return PendingSyncDumpUploadResult{}; };
    auto *screen = show(new DeleteAccountScreen(false), "/delete_account_screen");
    ASSERT_EVENTUALLY(screen->reasonRows().size() == 3);
    const QString confirmTitle = QStringLiteral("Are you sure you want to delete your account?");
    // No reason: the confirmation still opens, then the refusal.
    click(find<QWidget>("delete_submit"));
    answer(confirmTitle, true);
    ASSERT_EVENTUALLY(shown(QStringLiteral("Please select a reason")));
    // Confirming the dialog is not enough; the missing reason stops the deletion before a request
    // leaves the device.
    EXPECT_EQ(server->requestCount("POST", "auth/delete-account"), 0);
    // The note shows for "other_reason" only and its text is still sent after switching.
    EXPECT_FALSE(screen->noteField()->isVisibleTo(screen));
    click(screen->reasonRows().at(2));
    EXPECT_TRUE(screen->noteField()->isVisibleTo(screen));
    screen->noteField()->setPlainText(QStringLiteral("  moving on  "));
    // Going to another reason hides the note but does not clear it, so it is there again after the
    // return to the third row.
    click(screen->reasonRows().at(0));
    EXPECT_FALSE(screen->noteField()->isVisibleTo(screen));
    click(screen->reasonRows().at(2));
    EXPECT_TRUE(screen->reasonRows().at(2)->selected());
    click(find<QWidget>("delete_submit"));
    answer(confirmTitle, true);
    // The server counts a request as it comes in and notes its body once it has read it.
    ASSERT_EVENTUALLY(!server->lastRequestBody("POST", "auth/delete-account").empty());
    EXPECT_EQ(server->requestCount("POST", "auth/delete-account"), 1);
    // The third row, at position 2, has the id 3, and the note is sent without the spaces around
    // it. The body is compared as text, so the order of the two keys counts too.
    EXPECT_EQ(server->lastRequestBody("POST", "auth/delete-account"), R"({"reason_id":3,"other_reason":"moving on"})");
    ASSERT_EVENTUALLY(route() == QStringLiteral("LoginScreen"));
    EXPECT_FALSE(auth().isLoggedIn);
    EXPECT_TRUE(signedInAtCapture);
    bool kept = false;
    // The spool may hold other entries, so the dump is looked for by its reference and not by its
    // position.
    for (const Json &entry : spool._entries())
        kept = kept || entry["reference"] == "before-deletion";
    EXPECT_TRUE(kept);
}

// --- a language switch on open pages

TEST_F(SettingsTest, AccountPagesFollowALanguageSwitchAndKeepWhatWasTyped)
{
    signIn();
    LanguageController &language = registry->get<LanguageController>();
    awaitTask(language.changeLanguage(QStringLiteral("en")));
    // One row for each page: how to build it, the field to type into and what is typed, then the
    // label, the message and the button text expected in Turkish. The builder is a function, so a
    // page is created in its own round, when the language is English again.
    struct Case {
        std::function<QWidget *()> open;
        const char *field;
        QString typed;
        QString label;
        std::optional<QString> message;
        const char *button;
        QString buttonText;
    };
    // "abc1" has 4 of the 8 characters needed and "someone@" is no complete address, so these two
    // rows must show a message before and after the switch. The other two have none, and the
    // switch must not bring one up.
    const Case cases[] = {
        {[] { return new PersonalProfileScreen(false); }, "profile_address", "12 Nablus Street", "Adres", std::nullopt, "profile_save",
         QString::fromUtf8("Değişiklikleri Kaydet")},
        {[] { return new ChangePasswordScreen(false); }, "password_new", "abc1", QString::fromUtf8("Yeni Şifre"),
         QString::fromUtf8("Şifre en az 8 karakter olmalıdır"), "password_save", QString::fromUtf8("Değişiklikleri Kaydet")},
        {[] { return new ChangeEmailScreen(QString::fromLatin1(kDemoManager), false); }, "email_new", "someone@", "Yeni e-posta adresi",
         QString::fromUtf8("Geçerli bir e-posta girin"), "email_send", QString::fromUtf8("Doğrulama kodu gönder")},
        {[] { return new ForgetScreen(); }, "forget_settings_email", "", "E-posta", std::nullopt, "forget_settings_send",
         QString::fromUtf8("Gönder")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        QWidget *page = c.open();
        show(page, page->objectName());
        // Loading fills the form, so typing waits for it to end; otherwise the loaded values could
        // replace the typed text.
        if (auto *profile = qobject_cast<PersonalProfileScreen *>(page))
            ASSERT_EVENTUALLY(!profile->isLoading());
        auto *field = find<LabeledTextField>(c.field);
        ASSERT_NE(field, nullptr);
        // Typed as key presses, because setText() does not emit the signal for a user's edit, and
        // the field is expected to check itself while somebody types.
        QTest::keyClicks(field->field(), c.typed);
        EXPECT_EQ(field->lastMessage().has_value(), c.message.has_value());
        // A password shown stays shown.
        if (field->field()->args().onSuffixTap)
            field->field()->args().onSuffixTap();
        const QLineEdit::EchoMode echo = field->field()->echoMode();

        // The same field pointer is used before and after the switch. The pages therefore have to
        // change their texts in place; building the fields anew would lose the input and leave
        // this pointer dangling.
        awaitTask(language.changeLanguage(QStringLiteral("tr")));
        EXPECT_EQ(field->labelWidget()->text(), c.label);
        EXPECT_EQ(field->field()->text(), c.typed);
        EXPECT_EQ(field->lastMessage(), c.message);
        if (c.message)
            EXPECT_EQ(field->findChild<QLabel *>("labeled_field_error")->text(), *c.message);
        EXPECT_EQ(field->field()->echoMode(), echo);
        EXPECT_EQ(find<CustomButton>(c.button)->args().text, c.buttonText);
        // Has to happen before the next round, whose page is to open in English.
        awaitTask(language.changeLanguage(QStringLiteral("en")));
        AppNavigator::pop();
    }
}

TEST_F(SettingsTest, DeletionReasonsFollowTheLanguageAndKeepTheChoiceAndTheNote)
{
    signIn();
    LanguageController &language = registry->get<LanguageController>();
    awaitTask(language.changeLanguage(QStringLiteral("en")));
    auto *screen = show(new DeleteAccountScreen(false), "/delete_account_screen");
    ASSERT_EVENTUALLY(screen->reasonRows().size() == 3);
    click(screen->reasonRows().at(2));
    screen->noteField()->setPlainText(QStringLiteral("moving on"));
    awaitTask(language.changeLanguage(QStringLiteral("ar")));
    // The list is read anew on each try, since the rows may be replaced when the reasons arrive in
    // the new language. The translated label tells that this has happened; the count alone would
    // already be right before it.
    ASSERT_EVENTUALLY(screen->reasonRows().size() == 3 && screen->reasonRows().at(2)->label() == QString::fromUtf8("أخرى"));
    // The choice has to survive the new rows, and the note depends on it: without the third reason
    // selected it would be hidden.
    EXPECT_TRUE(screen->reasonRows().at(2)->selected());
    EXPECT_TRUE(screen->noteField()->isVisibleTo(screen));
    EXPECT_EQ(screen->noteField()->toPlainText(), QStringLiteral("moving on"));
    EXPECT_EQ(screen->noteField()->placeholderText(), QString::fromUtf8("ملاحظة (اختياري)"));
    EXPECT_EQ(find<CustomButton>("delete_submit")->args().text, QString::fromUtf8("حذف الحساب"));
    awaitTask(language.changeLanguage(QStringLiteral("en")));
}

// --- passwords

TEST(PasswordRules, Table)
{
    activeLanguageObs().set(AppLanguage::English);
    struct Case {
        QString text, current, confirmation;
        const char *newError;
        const char *confirmError;
    };
    // A null pointer stands for no error. "abcdef1" is one character short of 8. The row with
    // Arabic digits is long enough and has a letter, yet is refused, so those digits do not count
    // as numbers. A space is refused at the beginning but allowed inside. The comparison of the
    // two entries heeds upper and lower case.
    const Case cases[] = {
        {"abcdefg1", "old-pass-1", "abcdefg1", nullptr, nullptr},
        {"abcdef1", "old-pass-1", "abcdef1", "Password must be at least 8 characters", nullptr},
        {"12345678", "x", "12345678", "Password must include letters and numbers", nullptr},
        {"abcdefgh", "x", "abcdefgh", "Password must include letters and numbers", nullptr},
        {QString::fromUtf8("١٢٣٤٥٦٧٨a"), "x", QString::fromUtf8("١٢٣٤٥٦٧٨a"), "Password must include letters and numbers", nullptr},
        {"abcdefg1", "abcdefg1", "abcdefg1", "The new password must be different from the current one", nullptr},
        {"abcdefg1", "x", "ABCDEFG1", nullptr, "Passwords do not match"},
        {" abcdefg1", "x", " abcdefg1", "Password cannot begin or end with a space", nullptr},
        {"abc defg1", "x", "abc defg1", nullptr, nullptr},
        {"", "x", "", "New password is required!", "Confirming the new password is required!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Both functions take two strings, so a swap would compile: the text being checked comes
        // first, then the one it is compared with.
        const std::optional<QString> n = ChangePasswordScreen::_validateNew(c.text, c.current);
        const std::optional<QString> k = ChangePasswordScreen::_validateConfirm(c.confirmation, c.text);
        // In Qt a null string equals an empty one, so a missing message and "" agree here.
        EXPECT_EQ(n.value_or(QString()), QString::fromUtf8(c.newError ? c.newError : ""));
        EXPECT_EQ(k.value_or(QString()), QString::fromUtf8(c.confirmError ? c.confirmError : ""));
    }
    EXPECT_EQ(ChangePasswordScreen::_validateCurrent(QString()).value_or(QString()), QStringLiteral("Current password is required!"));
    // The current password is not trimmed: a single space counts as input, and it is left to the
    // server to refuse it.
    EXPECT_FALSE(ChangePasswordScreen::_validateCurrent(QStringLiteral(" ")).has_value());
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST_F(SettingsTest, PasswordChangeKeepsThisDeviceAndLeavesForHome)
{
    signIn();
    // A second signed-in copy of the program.
    const std::string otherToken = demoApiToken(server->restPort());
    ASSERT_FALSE(otherToken.empty());
    // A named page at the bottom of the stack, so that leaving the password page has a place to
    // arrive at.
    auto *home = new QWidget;
    home->setObjectName("Home");
    AppNavigator::clearAndShow("Home", home);
    auto *screen = show(new ChangePasswordScreen(false), "/change_password_screen");
    // Each field starts hidden and its toggle shows that field only.
    for (LabeledTextField *field : {screen->currentField(), screen->newField(), screen->confirmField()})
        EXPECT_EQ(field->field()->echoMode(), QLineEdit::Password);
    // Showing one field must not uncover the others, which is why the current password is checked
    // again after this tap.
    screen->newField()->field()->args().onSuffixTap();
    EXPECT_EQ(screen->newField()->field()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(screen->newField()->field()->args().suffixIcon, QStringLiteral("eye-slash"));
    EXPECT_EQ(screen->currentField()->field()->echoMode(), QLineEdit::Password);
    screen->newField()->field()->args().onSuffixTap();
    EXPECT_EQ(screen->newField()->field()->echoMode(), QLineEdit::Password);
    screen->currentField()->field()->setText(QStringLiteral("not-the-password-1"));
    screen->newField()->field()->setText(QStringLiteral("Kavelo-Demo-2027"));
    screen->confirmField()->field()->setText(QStringLiteral("Kavelo-Demo-2027"));
    awaitTask(screen->_submit());
    // A wrong current password keeps the page open and the new password typed, so the user
    // corrects one field and tries again.
    EXPECT_EQ(route(), QStringLiteral("/change_password_screen"));
    EXPECT_EQ(screen->newField()->field()->text(), QStringLiteral("Kavelo-Demo-2027"));
    screen->currentField()->field()->setText(QString::fromLatin1(kDemoPassword));
    click(find<QWidget>("password_save"));
    ASSERT_EVENTUALLY(route() == QStringLiteral("Home"));
    EXPECT_TRUE(shown(QStringLiteral("Your password has been changed successfully")));
    EXPECT_EQ(registry->get<DrawerScreenController>().index(), 0);
    // The other copy is signed out, this one stays signed in.
    httplib::Client other("127.0.0.1", server->restPort());
    // The token from before the change is sent by a plain client. Status 401 means that it no
    // longer counts, while refreshProfile() below still works with this program's own session.
    auto answer = other.Get("/auth/profile", {{"Authorization", "Bearer " + otherToken}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 401);
    EXPECT_TRUE(awaitTask(auth().refreshProfile()));

    // Set back from the pane of the settings screen: the home section shows after it.
    registry->get<DrawerScreenController>().setIndex(3);
    auto *settings = show(new SettingsScreen(), "/setting_Screen");
    click(find<QWidget>("drawer_item_/change_password_screen"));
    auto *pane = qobject_cast<ChangePasswordScreen *>(settings->pane());
    ASSERT_NE(pane, nullptr);
    pane->currentField()->field()->setText(QStringLiteral("Kavelo-Demo-2027"));
    pane->newField()->field()->setText(QString::fromLatin1(kDemoPassword));
    pane->confirmField()->field()->setText(QString::fromLatin1(kDemoPassword));
    // Moved off 0 once more just before the save, since steps in between could have changed it.
    // The 0 found afterwards is then the work of the save.
    registry->get<DrawerScreenController>().setIndex(3);
    awaitTask(pane->_submit());
    ASSERT_EVENTUALLY(route() == QStringLiteral("Home"));
    EXPECT_EQ(registry->get<DrawerScreenController>().index(), 0);
    // Proves that the second change reached the server too: the first password is valid again.
    EXPECT_TRUE(awaitTask(auth().login(kDemoManager, kDemoPassword)));
}

TEST_F(SettingsTest, TheConfirmationIsAskedAgainWhenTheNewPasswordChangesAndThePageIsCalledChangePassword)
{
    signIn();
    auto *screen = show(new ChangePasswordScreen(false), "/change_password_screen");
    // Selecting everything first makes the keys replace the old text instead of adding to it. Key
    // presses are used so that the fields check themselves as they do for a user.
    const auto type = [](LabeledTextField *field, const QString &text) {
        field->field()->setFocus();
        field->field()->selectAll();
        QTest::keyClicks(field->field(), text);
    };
    type(screen->newField(), "abc");
    type(screen->confirmField(), "abc");
    // "abc" is far too short for a new password, but the confirmation is judged by equality alone
    // and passes.
    EXPECT_EQ(screen->confirmField()->isValid(), std::optional<bool>(true));
    type(screen->newField(), "Stronger-Pass-2027");
    // Nobody touched the confirmation field here. Typing in the new password has to check it
    // again, or it would keep a tick for a password that has since changed.
    EXPECT_EQ(screen->confirmField()->isValid(), std::optional<bool>(false));
    EXPECT_EQ(screen->confirmField()->lastMessage(), std::optional<QString>("Passwords do not match"));
    EXPECT_NE(screen->confirmField()->field()->suffixKind(), MyTextField::SuffixKind::validValid);
    type(screen->confirmField(), "Stronger-Pass-2027");
    EXPECT_EQ(screen->confirmField()->isValid(), std::optional<bool>(true));
    // The frame and the page title name the page alike.
    QStringList texts;
    // All label texts are collected, so a leftover title is found wherever it stands, and a
    // failure prints the whole list.
    for (QLabel *label : screen->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_FALSE(texts.contains("Reset Password")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Change Password")) << texts.join(" | ").toStdString();
}

TEST_F(SettingsTest, ResetFromSettingsSendsTheTrimmedAddressOn)
{
    auto *screen = show(new ForgetScreen(), "ForgetScreen");
    screen->emailField()->field()->setText(QStringLiteral("  ") + QString::fromLatin1(kDemoManager) + QStringLiteral(" "));
    // No sign-in comes before this, since a reset starts from the address alone.
    awaitTask(screen->_sendCode());
    ASSERT_EVENTUALLY(route() == QStringLiteral("OtpValidationScreen"));
    // The code is looked up under the exact address, so finding four digits there shows that the
    // spaces were removed before sending.
    EXPECT_EQ(server->lastOneTimeCode(kDemoManager).size(), 4u);
}

} // namespace
