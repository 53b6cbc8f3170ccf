// Pharmacy selection beyond the main road: suspended pharmacies, a role id that cannot be opened,
// a disabled employee, and the update dialog's forms.
#include "controllers/auth/auth_controller.h"
#include "controllers/pharmacy_selection/pharmacy_selection_controller.h"
#include "core/session/session_context.h"
#include "services/terminal/terminal_operator_state.h"
#include "services/auth/auth_service.h"
#include "services/sync/pending_sync_dump_spool.h"
#include "start_fixture.h"
#include "support/await_task.h"
#include "core/helper/currency_helper.h"
#include "core/helper/image_helper.h"
#include "views/pharmacy_selection/pharmacy_selection_screen.h"
#include "views/release/update_required_dialog.h"

#include <QLabel>

namespace {
using Json = nlohmann::ordered_json;

// Sets up signed-in users with chosen roles and checks what the selection screen, the session
// context, the update dialog and the currency helper make of them. Most tests put a user straight
// into the sign-in controller, then open the screen or emit changed() so that the rest of the
// program follows. The controllers, the cache, the session context and the active operator are
// shared, so several tests put back what they changed before they end. The fixture works offline;
// the test that needs the server's request log uses the base fixture instead.
class PharmacyTest : public StartFlowTest {
protected:
    void SetUp() override
    {
        StartFlowTest::SetUp();
        online = false; // no server refresh replaces the roles set here
        activeLanguageObs().set(AppLanguage::English);
    }
    // The signed-in user with the given roles (organisation id, active flag, type).
    void userWithRoles(const std::vector<std::tuple<const char *, bool, const char *>> &roles)
    {
        // Role ids count from 1 in the order given, while the cards count from 0: with org-a and
        // org-b, org-b is role-2 on pharmacy_card_1. The role without a pharmacy goes last, so it
        // shifts neither. No changed() is emitted here; a test that needs the session context to
        // follow emits it itself.
        Json list = Json::array();
        int n = 0;
        for (const auto &[org, active, type] : roles)
            list.push_back(Json{{"id", "role-" + std::to_string(++n)},
                                {"type", type},
                                {"organization", {{"id", org}, {"name", std::string("Pharmacy ") + org}, {"is_active", active}}}});
        list.push_back(Json{{"id", "no-org"}, {"type", "employee"}});
        registry->get<AuthController>().user =
            User::fromJson(Json{{"id", "user-7"}, {"name", "Sam"}, {"email", "sam@x.io"}, {"roles", list}});
    }
    // An empty string stands for no message on screen.
    QString snackKey() const { return AppSnackBar::currentKey().value_or(QString()); }
};
} // namespace

TEST_F(PharmacyTest, SuspendedPharmacyAndUnknownRoleConfirmNothing)
{
    userWithRoles({{"org-a", true, "employee"}, {"org-b", false, "employee"}});
    PharmacySelectionController &c = registry->get<PharmacySelectionController>();
    AppNavigator::clearAndShow("PharmacySelectionScreen", new PharmacySelectionScreen());
    ASSERT_EVENTUALLY(find("pharmacy_card_1") != nullptr);
    EXPECT_EQ(c.roles.size(), 2); // the role without a pharmacy is left out
    EXPECT_NE(find("pharmacy_card_1")->findChild<QLabel *>("pharmacy_card_suspended"), nullptr);
    click(find("pharmacy_card_1"));
    EXPECT_FALSE(c.selectedRole);
    // The key is built from the message's type and text, so one comparison covers both.
    EXPECT_EQ(snackKey(), AppSnackBar::keyFor(AppSnackBarType::warning, "This pharmacy is suspended — it cannot be opened.",
                                              std::nullopt));

    // Opening by id: an unknown id and a suspended pharmacy both leave the user to pick.
    QCoro::waitFor(c.openAndConfirm("role-missing"));
    // role-2 is org-b, the suspended one, by the numbering in userWithRoles().
    QCoro::waitFor(c.openAndConfirm("role-2"));
    EXPECT_FALSE(c.selectedRole);
    EXPECT_FALSE(c.confirming);
    EXPECT_EQ(route(), "PharmacySelectionScreen");
    // The stored role matters as much as the one in memory: one left in the cache would give the
    // session a pharmacy that was never confirmed.
    EXPECT_FALSE(cache().getter(CacheKeys::selectedRole));
}

TEST_F(PharmacyTest, DisabledEmployeeIsSignedOutAndStays)
{
    userWithRoles({{"org-a", true, "employee"}});
    PharmacySelectionController &c = registry->get<PharmacySelectionController>();
    int loggedOut = 0, captured = 0;
    // Both hooks are replaced with counters, so that the calls can be counted without a real
    // sign-out or a real dump.
    c.logout = [&loggedOut]() -> QCoro::Task<bool> {
        ++loggedOut;
        co_return true;
    };
    c.captureBeforeForcedTeardown = [&captured]() -> QCoro::Task<std::optional<QString>> {
        ++captured;
        co_return QString("dump-1");
    };
    AppNavigator::clearAndShow("PharmacySelectionScreen", new PharmacySelectionScreen());
    ASSERT_EVENTUALLY(find("pharmacy_card_0") != nullptr);
    // The employee row of this user in that pharmacy is switched off.
    QCoro::waitFor(PowerSyncManager::initialize());
    // The local database has to be open before this insert. The row matches both the signed-in
    // user and the pharmacy of the card clicked below.
    QCoro::waitFor([]() -> QCoro::Task<void> {
        co_await PowerSyncManager::execute("INSERT INTO employees (id, user_id, organization_id, is_active) VALUES "
                                           "('e1', 'user-7', 'org-a', 0)");
    }());
    click(find("pharmacy_card_0"));
    QCoro::waitFor(c.confirmSelection());
    // The capture is expected exactly once, along with the sign-out: unsent changes have to be
    // kept before the session is torn down.
    EXPECT_EQ(captured, 1);
    EXPECT_EQ(loggedOut, 1);
    EXPECT_EQ(snackKey(), AppSnackBar::keyFor(AppSnackBarType::danger, "Disabled", std::nullopt));
    EXPECT_EQ(route(), "PharmacySelectionScreen");
    EXPECT_FALSE(c.confirming);
    EXPECT_EQ(c.roles.size(), 1);

    // Active again (and a set suspended_at counts as disabled).
    QCoro::waitFor([]() -> QCoro::Task<void> {
        // The two columns are tested apart: the row is active again, but a suspension date alone
        // still refuses the employee, so the sign-out count goes from 1 to 2.
        co_await PowerSyncManager::execute("UPDATE employees SET is_active = 1, suspended_at = '2026-01-02' WHERE id = 'e1'");
    }());
    QCoro::waitFor(c.confirmSelection());
    EXPECT_EQ(loggedOut, 2);
    QCoro::waitFor([]() -> QCoro::Task<void> {
        // An empty suspended_at means not suspended, just as a missing one would, so this
        // confirmation goes through. No card is clicked again; the selection made earlier is still
        // in force.
        co_await PowerSyncManager::execute("UPDATE employees SET suspended_at = '' WHERE id = 'e1'");
    }());
    QCoro::waitFor(c.confirmSelection());
    ASSERT_EVENTUALLY(route() == "HomeEntry");
    // Still 2: the confirmation that succeeded signed nobody out.
    EXPECT_EQ(loggedOut, 2);
}

TEST_F(PharmacyTest, DisabledEmployeeSignOutRescuesUnsentChangesIntoTheSpool)
{
    userWithRoles({{"org-a", true, "employee"}});
    SessionState signedIn; // the dump is of the account signed in
    signedIn.userId = QStringLiteral("user-7");
    SessionContext::publish(signedIn);
    QCoro::waitFor(PowerSyncManager::initialize()); // open, not connected: no pharmacy selected yet
    awaitTask([]() -> QCoro::Task<void> {
        co_await PowerSyncManager::execute("INSERT INTO employees (id, user_id, organization_id, is_active) VALUES "
                                           "('e1', 'user-7', 'org-a', 0)");
    }());
    // A new controller is used because its capture hook is the real one, not a counter set by a
    // test.
    PharmacySelectionController fresh; // the capture it starts with
    const std::optional<QString> reference = awaitTask(fresh.captureBeforeForcedTeardown());
    ASSERT_TRUE(reference.has_value());
    const std::vector<nlohmann::ordered_json> spooled = registry->get<PendingSyncDumpSpool>()._entries();
    // The insert above is the one unsent change, hence a single dump with a queuedCount of 1. The
    // reference returned to the caller has to be the one stored, or the dump could not be found by
    // it.
    ASSERT_EQ(spooled.size(), 1u);
    EXPECT_EQ(spooled.front()["reference"], reference->toStdString());
    EXPECT_EQ(spooled.front()["trigger"], "session_expired");
    EXPECT_EQ(spooled.front()["queuedCount"], 1);
    EXPECT_EQ(spooled.front()["userId"], "user-7");
    // The session context is shared by the whole process, so the state published by hand is
    // removed again.
    SessionContext::clear();
}

TEST_F(PharmacyTest, UpdateDialogForms)
{
    // One row of the table: the three inputs of the dialog, then exactly the buttons and the title
    // they should give.
    struct Form {
        bool mandatory, offline, link;
        QStringList buttons;
        QString title;
    };
    // A link gives "update_now" and its absence "update_retry", but offline gives retry even with
    // a link, as in the last row. "update_later" appears only when the update is not mandatory.
    const std::vector<Form> forms{
        {false, false, true, {"update_now", "update_later"}, "Update available"},
        {false, false, false, {"update_retry", "update_later"}, "Update available"},
        {true, false, true, {"update_now"}, "Update required"},
        {true, true, true, {"update_retry"}, "Update required"},
    };
    for (const Form &f : forms) {
        Json latest{{"version", "4.0.0"}, {"release_notes", {{"ar", "جديد"}}}};
        if (f.link)
            latest["android"] = Json{{"apk", " https://k.example/app.apk "}};
        const ReleaseCheckData data = ReleaseCheckData::fromJson(Json{{"has_update", true}, {"latest", latest}});
        UpdateRequiredDialog dialog(f.mandatory, data, f.offline);
        EXPECT_EQ(dialog.findChild<QLabel *>("update_title")->text(), f.title);
        // Every button name is checked in each form, so a button that should be absent fails the
        // test as well as one that is missing.
        for (const char *name : {"update_now", "update_retry", "update_later"})
            EXPECT_EQ(dialog.findChild<QWidget *>(name) != nullptr, f.buttons.contains(name)) << name;
        EXPECT_TRUE(dialog.findChild<QLabel *>("update_body")->text().endsWith("\n\nv4.0.0"));
        // Notes only under "ar" still reach an English user, except offline.
        EXPECT_EQ(dialog.findChild<QLabel *>("update_notes") != nullptr, !f.offline);
        EXPECT_EQ(dialog.findChild<QLabel *>("update_warning") != nullptr, f.mandatory);
    }
    const ReleaseCheckData linked = ReleaseCheckData::fromJson(
        Json::parse(R"({"latest": {"windows": {"link": " "}, "android": {"link": " https://store/x "}}})"));
    // The windows link is only a space and counts as none, so the android link is used, with its
    // surrounding spaces removed. Offline, the same data gives no link.
    EXPECT_EQ(UpdateRequiredDialog::linkOf(linked, false), "https://store/x");
    EXPECT_FALSE(UpdateRequiredDialog::linkOf(linked, true));
}

TEST_F(PharmacyTest, ChosenPharmacyAndActingOperatorReachTheSessionContext)
{
    userWithRoles({{"org-a", true, "employee"}, {"org-b", true, "manager"}});
    AuthController &auth = registry->get<AuthController>();
    auth.isLoggedIn = true;
    emit auth.changed();
    EXPECT_EQ(SessionContext::userId(), QString("user-7"));
    // No role has been stored yet, so having two roles is not enough to give the session a
    // pharmacy.
    EXPECT_FALSE(SessionContext::organizationId());

    // The stored role is written by the auth service, which tells the controller.
    QCoro::waitFor(cache().setter(CacheKeys::selectedRole, auth.user->roles->at(1).toJson(), true));
    // The test wrote the role into the cache itself, going round the service, so it has to raise
    // the service's signal by hand for the session context to follow.
    auth.service().selectedRoleChanged();
    EXPECT_EQ(SessionContext::organizationId(), QString("org-b"));
    EXPECT_EQ(SessionContext::current().roleType, QString("manager"));
    EXPECT_EQ(SessionContext::actingUserId(), QString("user-7"));

    // An operator acting on this account becomes the acting user; the account stays the user.
    TerminalOperator op;
    // The account and pharmacy match the session set up above, user-7 in org-b; user-9 is the
    // person working at it.
    op.terminalUserId = "user-7";
    op.organizationId = "org-b";
    op.employeeId = "emp-3";
    op.userId = "user-9";
    op.name = "Rana";
    TerminalOperatorState::active().set(op);
    EXPECT_EQ(SessionContext::actingUserId(), QString("user-9"));
    EXPECT_EQ(SessionContext::actingUserName(), QString("Rana"));
    EXPECT_EQ(SessionContext::actingEmployeeId(), QString("emp-3"));
    EXPECT_EQ(SessionContext::userId(), QString("user-7"));
    TerminalOperatorState::clear();
    EXPECT_EQ(SessionContext::actingUserId(), QString("user-7"));

    // The stored role and the controller's user are both cleared before changed() is emitted, so
    // that the context has nothing left to take up and equals a default state.
    QCoro::waitFor(auth.service().clearAuth());
    auth.user.reset();
    auth.isLoggedIn = false;
    emit auth.changed();
    EXPECT_EQ(SessionContext::current(), SessionState{});
}

TEST_F(PharmacyTest, APharmacysCardShowsItsLogoThroughTheSharedPictureLoader)
{
    // Built by hand because userWithRoles() gives no logo. Only the first pharmacy has one.
    Json list = Json::array();
    list.push_back(Json{{"id", "role-1"},
                        {"type", "employee"},
                        {"organization",
                         {{"id", "org-a"}, {"name", "Pharmacy org-a"}, {"is_active", true}, {"logo", "http://127.0.0.1:9/logo-card.png"}}}});
    list.push_back(Json{{"id", "role-2"}, {"type", "employee"}, {"organization", {{"id", "org-b"}, {"name", "Pharmacy org-b"}}}});
    registry->get<AuthController>().user = User::fromJson(Json{{"id", "user-7"}, {"name", "Sam"}, {"roles", list}});
    // The loader is shared and may have counted requests before this test, so only the increase is
    // checked. It counts requests and not answers, so no picture has to arrive.
    const int before = NetworkPictureLoader::instance().networkRequests();
    AppNavigator::clearAndShow("PharmacySelectionScreen", new PharmacySelectionScreen());
    ASSERT_EVENTUALLY(find("pharmacy_card_0") != nullptr && find("pharmacy_card_1") != nullptr);
    // The pharmacy with a logo asks for its picture; the one without keeps the grey box.
    EXPECT_EQ(NetworkPictureLoader::instance().networkRequests(), before + 1);
    for (const char *card : {"pharmacy_card_0", "pharmacy_card_1"}) {
        auto *logo = find(card)->findChild<QLabel *>("pharmacy_card_logo");
        ASSERT_NE(logo, nullptr) << card;
        EXPECT_EQ(logo->size(), QSize(40, 40)) << card;
    }
}

// Amounts carry the currency of the signed-in user's country (its symbol, else its code), read from
// the sign-in controller's user, else the one the sign-in service stored; without a country, none.
TEST_F(PharmacyTest, TheSignedInUsersCountryGivesTheAmountsTheirCurrency)
{
    AuthController &auth = registry->get<AuthController>();
    // A null country leaves the key out of the user altogether, which is the last case of the
    // table.
    const auto signIn = [&auth](Json country) {
        Json user{{"id", "user-7"}, {"name", "Sam"}, {"roles", Json::array()}};
        if (!country.is_null())
            user["country"] = country;
        auth.user = User::fromJson(user);
        emit auth.changed();
    };
    // The cases run from a symbol that needs trimming, through a blank symbol that falls back to
    // the code JOD, to a country with neither and a user with no country.
    struct Case {
        Json country;
        const char *symbol;
    } cases[] = {
        {Json{{"currency", "ILS"}, {"icon", " ₪ "}}, "₪"},
        {Json{{"currency", "JOD"}, {"icon", "  "}}, "JOD"},
        {Json{{"name", "Nowhere"}}, ""},
        {Json(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.country.dump());
        signIn(c.country);
        EXPECT_EQ(CurrencyHelper::symbol(), QString::fromUtf8(c.symbol));
    }
    signIn(Json{{"currency", "ILS"}, {"icon", "₪"}});
    EXPECT_EQ(CurrencyHelper::formatAmount(12.5), QStringLiteral("12.50 ₪"));

    // No user on the controller: the stored one.
    QCoro::waitFor(registry->get<AuthService>().saveAuth(
        User::fromJson(Json{{"id", "user-8"}, {"name", "Lina"}, {"country", {{"currency", "TRY"}, {"icon", "₺"}}}})));
    // With the controller's user gone, the one just saved by the service, user-8 with TRY,
    // supplies the symbol.
    auth.user.reset();
    emit auth.changed();
    EXPECT_EQ(CurrencyHelper::symbol(), QStringLiteral("₺"));

    // The sign-in controller gone, no currency is left behind.
    registry->deleteAndReset<AuthController>();
    // The stored user-8 was not cleared here, so the empty symbol comes from the controller being
    // gone.
    EXPECT_EQ(CurrencyHelper::symbol(), QString());
}

// Two accounts of two pharmacies on one computer. The first one's pharmacy is still in the store when
// the next signs in (its sign-out's clearing never reached the disk, or a late answer of its session
// wrote it back): no request of the next account carries the first one's pharmacy, and the sign-in
// starts with no pharmacy chosen.
TEST_F(StartFlowTest, TheNextAccountsSignInCarriesNoPharmacyOfTheAccountBefore)
{
    // This test uses StartFlowTest directly: it needs real sign-ins against the server, and
    // PharmacyTest switches the fixture offline.
    AuthController &auth = registry->get<AuthController>();
    AuthService &service = registry->get<AuthService>();
    ASSERT_TRUE(QCoro::waitFor(auth.login(kDemoManager, kDemoPassword)));
    const std::optional<User> first = service.getCurrentUser();
    ASSERT_TRUE(first && first->roles && !first->roles->isEmpty());
    // Copied now, because the role is written back to the store after clearAuth() has run.
    const Roles firstRole = first->roles->first();
    QCoro::waitFor(cache().setter(CacheKeys::selectedRole, firstRole.toJson(), true));
    service.selectedRoleChanged();
    const QString firstPharmacy = SessionContext::organizationId().value_or(QString());
    ASSERT_FALSE(firstPharmacy.isEmpty());

    QCoro::waitFor(service.clearAuth());
    auth.user.reset();
    auth.isLoggedIn = false;
    emit auth.changed();
    QCoro::waitFor(cache().setter(CacheKeys::selectedRole, firstRole.toJson(), true)); // what the store still holds

    // Marks the end of the log so far. Requests of the first account before this point rightly
    // carry its pharmacy and must not be checked.
    const size_t from = server->requestLog().size();
    ASSERT_TRUE(QCoro::waitFor(auth.login(QStringLiteral("chain.manager@demo.kavelo.test"), kDemoPassword)));
    const std::optional<User> next = service.getCurrentUser();
    ASSERT_TRUE(next && next->id && *next->id != first->id.value_or(QString()));
    const std::vector<standin::LoggedRequest> log = server->requestLog();
    int nextsRequests = 0;
    // A request can name a pharmacy in two places, its organizationId and its list of pharmacies,
    // and both are compared. Requests without a user are checked as well.
    for (size_t i = from; i < log.size(); ++i) {
        const standin::LoggedRequest &r = log[i];
        nextsRequests += r.userId == next->id->toStdString();
        EXPECT_NE(r.organizationId, firstPharmacy.toStdString()) << r.method << " " << r.path;
        for (const std::string &pharmacy : r.pharmacies)
            EXPECT_NE(pharmacy, firstPharmacy.toStdString()) << r.method << " " << r.path;
    }
    // Without this count the loop could pass with no request of the next account in the log.
    EXPECT_GT(nextsRequests, 0) << "the sign-in's profile request went out with the next account's token";
    EXPECT_FALSE(service.getAccountRole());
    EXPECT_FALSE(SessionContext::organizationId());
}

TEST_F(PharmacyTest, TheConnectingLayerSpeaksTheActiveLanguage)
{
    userWithRoles({{"org-a", true, "employee"}});
    PharmacySelectionController &c = registry->get<PharmacySelectionController>();
    AppNavigator::clearAndShow("PharmacySelectionScreen", new PharmacySelectionScreen());
    // The flag is set by hand so that the layer stays up for as long as the test needs it; no real
    // confirmation is started.
    c.confirming = true; // a confirmation runs
    emit c.changed();
    const std::vector<std::pair<AppLanguage, QString>> cases{
        {AppLanguage::Arabic, "جارٍ الاتصال…"}, {AppLanguage::English, "Connecting…"}, {AppLanguage::Turkish, "Bağlanıyor…"}};
    // The language changes while the layer is showing, and the label is looked up afresh each time
    // in case it has been rebuilt.
    for (const auto &[language, text] : cases) {
        activeLanguageObs().set(language);
        ASSERT_NE(find<QLabel>("pharmacy_connecting_text"), nullptr);
        EXPECT_EQ(find<QLabel>("pharmacy_connecting_text")->text(), text);
    }
    // The controller belongs to the registry, so it is not left looking busy.
    c.confirming = false;
    emit c.changed();
}
