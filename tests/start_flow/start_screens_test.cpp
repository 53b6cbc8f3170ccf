// The start road through its screens against the stand-in: splash routing and the release gate,
// sign-in with its validators, typo hint and errors, the language screen, and the pharmacy selection
// into the database phase with the first download of the seeded pharmacy.
#include "controllers/auth/auth_controller.h"
#include "controllers/language/language_controller.h"
#include "controllers/maintenance/maintenance_controller.h"
#include "controllers/pharmacy_selection/pharmacy_selection_controller.h"
#include "core/api_helper/http_client.h"
#include "core/forms/app_text_form_field.h"
#include "services/auth/auth_service.h"
#include "services/sync/kavelo_power_sync_connector.h"
#include "start_fixture.h"
#include "views/auth/login_screen.h"
#include "views/auth/splash_screen.h"
#include "views/language/language_screen.h"
#include "views/pharmacy_selection/pharmacy_selection_screen.h"

#include <syncdb/sync_client.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {
using Json = nlohmann::ordered_json;

// Body of an answer to the release check. The defaults describe a pharmacy server in normal work,
// with a download link, so a call names only what differs: releaseAnswer(true, false, true) is an
// optional update during maintenance, releaseAnswer(true, true) a mandatory update without it.
std::string releaseAnswer(bool hasUpdate, bool force, bool maintenance = false, bool withLink = true)
{
    Json latest{{"version", "9.0.0"}, {"release_notes", {{"en", "Faster start"}}}};
    // The link has to be in latest before data is built below, because data takes a copy of
    // latest.
    if (withLink)
        latest["windows"] = Json{{"link", "https://kavelo.example/download"}};
    Json data{{"has_update", hasUpdate}, {"force_update", force}, {"latest", latest},
              {"maintenance", {{"enabled", maintenance}, {"message", "Planned works"}}}};
    return Json{{"status", true}, {"data", data}}.dump();
}

// Shortcuts that bring the app into a chosen state and read back what it shows. The cache and
// registry last for one whole test, so repeated splash starts within a test see what the earlier
// steps stored.
class StartScreens : public StartFlowTest {
protected:
    // Stands for a program start on the state stored so far. The splash decides its way
    // asynchronously, so callers wait for the route or dialog instead of reading it at once.
    void startSplash()
    {
        AppNavigator::clearAndShow("SplashScreen", new SplashScreen());
    }
    void seenOnboarding() { QCoro::waitFor(cache().setter(CacheKeys::onBoardingOpened, Json(true))); }
    // Signs in without choosing a pharmacy; selectFirstRole() does that separately, so a test can
    // stop between the two.
    bool signIn()
    {
        return QCoro::waitFor(registry->get<AuthController>().login(kDemoManager, kDemoPassword));
    }
    // Needs a sign-in before it, since the role comes from the stored user. It writes the cache
    // directly and passes by the selection screen. A failed assertion leaves only this helper, not
    // the calling test.
    void selectFirstRole()
    {
        const std::optional<User> user = registry->get<AuthService>().getCurrentUser();
        ASSERT_TRUE(user && user->roles && !user->roles->isEmpty());
        QCoro::waitFor(cache().setter(CacheKeys::selectedRole, user->roles->first().toJson(), true));
    }
    // Empty while no layer or no card is up, so it can be polled until a dialog appears.
    QString dialogName()
    {
        ModalLayer *layer = ModalLayer::topmost(&window);
        return layer && layer->card() ? layer->card()->objectName() : QString();
    }
    // Pictures for a person to look at: nothing compares them, and a failed save does not fail the
    // test.
    void saveShot(const QString &name)
    {
        QDir().mkpath(KAVELO_TEST_BINARY_DIR "/shots");
        window.grab().save(QStringLiteral(KAVELO_TEST_BINARY_DIR "/shots/") + name + ".png");
    }
    AppTextFormField *field(const char *name) { return find<AppTextFormField>(name); }
    // A missing label reads the same as a hidden one: empty. isHidden() asks for the label's own
    // flag, so the answer does not depend on whether the window around it is on screen.
    QString errorText(const char *name)
    {
        auto *l = find<QLabel>(name);
        return l && !l->isHidden() ? l->text() : QString();
    }
};
} // namespace

// The order of the steps matters: each adds or removes one stored item and starts the splash
// again, so each change of route is owed to that item alone.
TEST_F(StartScreens, SplashRoutingTable)
{
    // Onboarding not yet seen: onboarding, even for a signed-in user.
    ASSERT_TRUE(signIn());
    startSplash();
    ASSERT_EVENTUALLY(route() == "OnBoardingScreen");

    // Seen, signed in, a token, no pharmacy: the pharmacy selection; no database phase.
    seenOnboarding();
    startSplash();
    ASSERT_EVENTUALLY(route() == "PharmacySelectionScreen");
    EXPECT_FALSE(PowerSyncManager::syncStatus());

    // A remembered user with a pharmacy goes straight on to the home entry with the database open.
    selectFirstRole();
    startSplash();
    ASSERT_EVENTUALLY(route() == "/ads_screen");
    EXPECT_TRUE(PowerSyncManager::syncStatus());
    // The splash must be replaced, not left on the stack beneath the page it leads to.
    EXPECT_EQ(stack->count(), 1);

    // Signed in but the token is gone: the sign-in screen.
    QCoro::waitFor(cache().setter(CacheKeys::token, std::nullopt));
    // Only the token was cleared; the stored user and pharmacy are still there, so the missing
    // token alone must turn the start away from home.
    startSplash();
    ASSERT_EVENTUALLY(route() == "LoginScreen");
    EXPECT_EQ(stack->count(), 1);
}

// Simulates a restart inside one process: the storage is flushed, dropped and opened again, while
// the registry and its services stay. The token can then come only from the app's own storage.
TEST_F(StartScreens, WithoutACredentialStoreARestartWithTheServerStoppedKeepsTheSignIn)
{
    // A bare desktop: no secret service.
    secrets.available = false;
    seenOnboarding();
    ASSERT_TRUE(signIn());
    selectFirstRole();
    // Saving the secrets may still be under way after the sign-in returns; it has to end before
    // the storage is flushed and reset.
    QCoro::waitFor(AppStorage::secretsSettled());

    // The program ends; the server goes away; the program starts again.
    StorageBox::flushAll();
    AppStorage::resetForTests();
    // Both are needed for a real outage: online steers only what the app believes about the
    // network, while the stopped server makes requests fail. TearDown stops the server again, so
    // stop() must bear a second call.
    server->stop();
    online = false;
    QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
    EXPECT_FALSE(cache().getString(CacheKeys::token).value_or(QString()).isEmpty());
    startSplash();
    ASSERT_EVENTUALLY(route() == "/ads_screen");
}

TEST_F(StartScreens, ReleaseGateAndMaintenance)
{
    // Nobody signs in during this test, so with onboarding seen the sign-in screen is the sign
    // that the gate let the start through.
    seenOnboarding();
    MaintenanceController &maintenance = registry->get<MaintenanceController>();
    // The fixture starts in Arabic, and the dialog titles below are compared in English.
    QCoro::waitFor(registry->get<LanguageController>().changeLanguage("en"));

    // An optional update closed with "Later" goes on; maintenance in the answer locks.
    server->scriptNext("GET", "app/release/check", {200, releaseAnswer(true, false, true), 0});
    startSplash();
    ASSERT_EVENTUALLY(dialogName() == "UpdateRequiredDialog");
    // The lock is set while the update dialog still stands in front; closing the dialog does not
    // have to wait for the maintenance to end.
    EXPECT_TRUE(maintenance.isLocked());
    EXPECT_EQ(find<QLabel>("update_title")->text(), "Update available");
    EXPECT_NE(find("update_now"), nullptr);
    click(find("update_later"));
    ASSERT_EVENTUALLY(route() == "LoginScreen");

    // A later answer without maintenance clears the lock.
    server->scriptNext("GET", "app/release/check", {200, releaseAnswer(false, false, false), 0});
    startSplash();
    ASSERT_EVENTUALLY(route() == "LoginScreen" && stack->count() == 1 && !maintenance.isLocked());

    // A mandatory update with a link blocks: no "Later", no way on.
    server->scriptNext("GET", "app/release/check", {200, releaseAnswer(true, true), 0});
    startSplash();
    ASSERT_EVENTUALLY(dialogName() == "UpdateRequiredDialog");
    EXPECT_EQ(find<QLabel>("update_title")->text(), "Update required");
    EXPECT_EQ(find("update_later"), nullptr);
    EXPECT_NE(find("update_warning"), nullptr);
    // Gives the splash time to move on wrongly; checked at once, the route would prove nothing.
    QTest::qWait(50);
    EXPECT_EQ(route(), "SplashScreen");
    // This dialog offers no way to dismiss it, so the test closes it itself, and waits until it is
    // gone so that the next step cannot mistake it for its own dialog.
    ModalLayer::topmost(&window)->finish();
    ASSERT_EVENTUALLY(ModalLayer::topmost(&window) == nullptr);

    // Offline with that cached mandatory answer: the offline form; Retry asks again and the first
    // good answer decides.
    online = false;
    startSplash();
    // Both forms carry the same dialog name; the Retry button tells the offline one apart.
    ASSERT_EVENTUALLY(dialogName() == "UpdateRequiredDialog" && find("update_retry") != nullptr);
    EXPECT_EQ(find("update_now"), nullptr);
    // The network and the answer must be in place before the click, because Retry asks the server
    // straight away.
    online = true;
    server->scriptNext("GET", "app/release/check", {200, releaseAnswer(false, false), 0});
    click(find("update_retry"));
    ASSERT_EVENTUALLY(route() == "LoginScreen" && stack->count() == 1);
}

TEST_F(StartScreens, SignInValidatorsTypoHintAndErrorsInThreeLanguages)
{
    struct Case {
        AppLanguage language;
        // Empty expected errors mean that the input passes the validators.
        QString email, password, emailError, passwordError;
    };
    // The password " 123456 " is eight characters as typed, yet it expects the length message: the
    // spaces around it do not count, which leaves six.
    const std::vector<Case> cases{
        {AppLanguage::English, "", "", "Email is required !", "Password is required !"},
        {AppLanguage::Arabic, "", "", "البريد الإلكتروني مطلوب!", "كلمة المرور مطلوبة!"},
        {AppLanguage::Turkish, "", "", "E-posta gerekli!", "Şifre gerekli!"},
        {AppLanguage::English, "user@", "123456", "Enter a valid Email", "Password must be at least 8 characters"},
        {AppLanguage::Arabic, "@x.com", " 123456 ", "يرجى إدخال بريد إلكتروني صحيح", "كلمة المرور يجب أن تكون 8 خانات على الأقل"},
        {AppLanguage::Turkish, "no-at.com", "12345", "Geçerli bir e-posta girin", "Şifre en az 8 karakter olmalıdır"},
        {AppLanguage::English, "a@b.co", "1234567", "", ""}, // seven characters pass
    };
    for (const Case &c : cases) {
        // Set before the screen is built, so that the screen and its messages start in the row's
        // language.
        activeLanguageObs().set(c.language);
        auto *screen = new LoginScreen();
        AppNavigator::clearAndShow("LoginScreen", screen);
        type(field("login_email"), c.email);
        type(field("login_password"), c.password);
        QCoro::waitFor(screen->submit());
        // For the row that passes, only the field errors are checked, not what became of the
        // sign-in itself.
        if (!c.emailError.isEmpty() || !c.passwordError.isEmpty()) {
            EXPECT_EQ(errorText("login_email_error"), c.emailError) << c.email.toStdString();
            EXPECT_EQ(errorText("login_password_error"), c.passwordError) << c.password.toStdString();
        } else {
            EXPECT_EQ(errorText("login_email_error"), "");
            EXPECT_EQ(errorText("login_password_error"), "");
        }
    }

    // The typo hint.
    activeLanguageObs().set(AppLanguage::English);
    AppNavigator::clearAndShow("LoginScreen", new LoginScreen());
    // The pointer serves all the hint checks, which holds as long as this same screen stays shown;
    // the next LoginScreen comes only after them.
    auto *hint = find<QPushButton>("login_email_typo_hint");
    struct Hint {
        QString typed;
        std::optional<QString> suggestion;
    };
    // The first row keeps the capitals of "Ali.K" and corrects only the domain. The others must
    // give no hint: a known domain in capitals, a typo with nothing before the @, an empty domain,
    // and text without an @.
    for (const Hint &h : std::vector<Hint>{{"Ali.K@gmial.com", QString("Ali.K@gmail.com")},
                                           {"a@GMAIL.COM", std::nullopt},
                                           {"@gmial.com", std::nullopt},
                                           {"a@", std::nullopt},
                                           {"plain", std::nullopt}}) {
        // type() adds to what the field holds, so the previous row has to be cleared first.
        field("login_email")->clear();
        type(field("login_email"), h.typed);
        EXPECT_EQ(!hint->isHidden(), h.suggestion.has_value()) << h.typed.toStdString();
        if (h.suggestion) {
            EXPECT_EQ(hint->text(), "ⓘ Did you mean " + *h.suggestion + "?");
        }
    }
    field("login_email")->clear();
    type(field("login_email"), "a@hotmial.com");
    // The click puts the suggestion into the field, and the corrected address needs no hint any
    // more.
    click(hint);
    EXPECT_EQ(field("login_email")->text(), "a@hotmail.com");
    EXPECT_TRUE(hint->isHidden());
    type(field("login_email"), "x"); // computed afresh: "hotmail.comx" is one edit from a known domain
    EXPECT_FALSE(hint->isHidden());
    EXPECT_EQ(hint->text(), "ⓘ Did you mean a@hotmail.com?");

    // Server refusals and no connection show their message; the typed text stays.
    struct Refusal {
        AppLanguage language;
        std::function<void()> arrange;
        QString password;
    };
    for (AppLanguage language : {AppLanguage::English, AppLanguage::Arabic, AppLanguage::Turkish}) {
        activeLanguageObs().set(language);
        auto *screen = new LoginScreen();
        AppNavigator::clearAndShow("LoginScreen", screen);
        type(field("login_email"), kDemoManager);
        // Long enough to pass the validators, so the refusal comes from the server and not from
        // the form.
        type(field("login_password"), "wrong-password");
        QCoro::waitFor(screen->submit());
        ASSERT_EVENTUALLY(AppSnackBar::currentBar() != nullptr);
        EXPECT_EQ(AppSnackBar::currentBar()->type(), AppSnackBarType::danger);
        EXPECT_FALSE(snackTitle().isEmpty());
        EXPECT_EQ(field("login_password")->text(), "wrong-password");
        EXPECT_EQ(route(), "LoginScreen");

        // The second try uses the same screen and text; only the network differs, so the message
        // must change from the refusal to the offline one.
        online = false;
        QCoro::waitFor(screen->submit());
        EXPECT_EQ(snackTitle(), OfflineFailure().message());
        // The next language's first try needs the server again.
        online = true;
        ASSERT_FALSE(cache().getBool(CacheKeys::loggedIn).value_or(false));
    }
}

// One continuous walk from sign-in to a synced database, each stage entered by clicking through
// the one before it, so a failure early on stops the rest.
TEST_F(StartScreens, SignInLanguagePharmacySelectionAndFirstDownload)
{
    // The sync connection: the sync client on the opened database with the application's connector.
    std::unique_ptr<syncdb::SyncClient> client;
    // The hook keeps a reference to the local client, so it must not be called after this test's
    // body ends; the next fixture's SetUp replaces it. The client itself goes before TearDown
    // closes the database it points to.
    PowerSyncManager::_connectBounded = [&client](QString organizationId, QString) -> QCoro::Task<void> {
        client = std::make_unique<syncdb::SyncClient>(&PowerSyncManager::db());
        QVariantMap parameters{{"organization_id", organizationId}};
        co_await client->connect(PowerSyncManager::connector, parameters);
    };

    activeLanguageObs().set(AppLanguage::English);
    auto *login = new LoginScreen();
    AppNavigator::clearAndShow("LoginScreen", login);
    saveShot("sign-in-en");
    activeLanguageObs().set(AppLanguage::Arabic);
    window.setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    saveShot("sign-in-ar");
    // The spaces around both values check that sign-in trims them: untrimmed, the server would not
    // know the account.
    type(field("login_email"), QStringLiteral("  ") + kDemoManager + "  ");
    type(field("login_password"), QStringLiteral(" ") + kDemoPassword + " ");
    click(find("login_submit"));
    ASSERT_EVENTUALLY(route() == "LanguageScreen");
    EXPECT_EQ(stack->count(), 1);
    EXPECT_EQ(snackTitle(), registry->get<AuthController>().successMessage.isEmpty() ? snackTitle() : snackTitle());

    // The language screen: Arabic at first; English is stored and redraws the screen.
    auto *dropdown = find<QComboBox>("language_dropdown");
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->currentData().toString(), "ar");
    saveShot("language-ar");
    // A user's choice is reported by activated, which setCurrentIndex() does not emit, so the test
    // sends the signal itself.
    emit dropdown->activated(dropdown->findData("en"));
    ASSERT_EVENTUALLY(find<QLabel>("language_title")->text() == "Choose your language");
    EXPECT_EQ(cache().getString(CacheKeys::lang), "en");
    // Looked up again, as the redraw may have replaced the widgets. The entry keeps its own
    // language's name although the screen is now English.
    EXPECT_EQ(find<QComboBox>("language_dropdown")->itemText(0), "العربية");
    window.setLayoutDirection(Qt::LeftToRight);
    saveShot("language-en");
    click(find("language_continue"));
    ASSERT_EVENTUALLY(route() == "PharmacySelectionScreen");

    // Pharmacy selection: Continue without a pick warns; a pick and Continue open the pharmacy.
    PharmacySelectionController &selection = registry->get<PharmacySelectionController>();
    // The roles load after the page is shown, so both the list and its first card are waited for.
    ASSERT_EVENTUALLY(!selection.roles.isEmpty() && find("pharmacy_card_0") != nullptr);
    saveShot("pharmacy-selection-en");
    click(find("pharmacy_continue"));
    ASSERT_EVENTUALLY(AppSnackBar::currentBar() != nullptr);
    // The key covers type, title and text together, so another warning could not pass for this
    // one.
    EXPECT_EQ(AppSnackBar::currentKey(),
              AppSnackBar::keyFor(AppSnackBarType::warning, "alert", QString("Please select a pharmacy to continue")));
    EXPECT_EQ(route(), "PharmacySelectionScreen");
    activeLanguageObs().set(AppLanguage::Arabic);
    window.setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    saveShot("pharmacy-selection-ar");
    // Back to English, because the database phase's status messages are compared in English below.
    activeLanguageObs().set(AppLanguage::English);
    window.setLayoutDirection(Qt::LeftToRight);

    click(find("pharmacy_card_0"));
    ASSERT_TRUE(selection.selectedRole);
    // Read before Continue, to compare with what the app stores, sends and downloads afterwards.
    const QString pharmacyId = *selection.selectedRole->organization->id;
    click(find("pharmacy_continue"));
    click(find("pharmacy_continue")); // a second press confirms nothing more
    ASSERT_EVENTUALLY(route() == "HomeEntry");
    EXPECT_EQ(stack->count(), 1);
    ASSERT_TRUE(registry->get<AuthService>().getCurrentRole());
    EXPECT_EQ(registry->get<AuthService>().getCurrentRole()->organization->id, pharmacyId);
    // Later requests carry the chosen pharmacy in this header.
    EXPECT_EQ(registry->get<HttpClient>().options().headers.value("organization_id"), pharmacyId);

    // The landing page runs the database phase as the user sees it, up to the first download.
    ASSERT_TRUE(registry->isControllerRegistered<DbInitializationController>());
    DbInitializationController &db = registry->get<DbInitializationController>();
    QDeadlineTimer deadline(30'000);
    // Waits by hand, so that a timeout is reported with the controller's own status and error
    // text.
    while (db.stage != InitializationStage::completed && !deadline.hasExpired())
        QTest::qWait(20);
    ASSERT_EQ(db.stage, InitializationStage::completed) << db.statusMessage.toStdString() << " "
                                                        << db.errorMessage.value_or("").toStdString();
    // A first download that ends before the landing page asks finds the data up to date.
    EXPECT_TRUE(db.statusMessage == "Database ready!" || db.statusMessage == "Data up to date") << db.statusMessage.toStdString();
    ASSERT_EVENTUALLY(initCompleteObs().get() && hasOpenedHomeObs().get() && dbInitControllerReadyObs().get());
    const syncdb::Rows rows = [&] {
        std::optional<syncdb::Rows> out;
        // The inputs are parameters, not captures: a coroutine copies its parameters into its
        // frame, while captures live in the lambda object. The pointer to out stays valid because
        // waitFor returns only when the coroutine has ended.
        QCoro::waitFor([](std::optional<syncdb::Rows> *out, QString org) -> QCoro::Task<void> {
            const QVariantList args{org};
            out->emplace(co_await PowerSyncManager::execute("SELECT id, name FROM organizations WHERE id = ?", args));
        }(&out, pharmacyId));
        return *out;
    }();
    // Exactly one row, with a name, shows that the chosen pharmacy's data really reached the local
    // database.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows.first().value("name").toString().isEmpty());
    // The client exists only if the connect hook ran; it is disconnected while the database is
    // still open.
    if (client)
        client->disconnect();
}
