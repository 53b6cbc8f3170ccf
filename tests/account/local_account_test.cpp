// The account services on a real local database: the local profile, pending accounts and their
// resolution, and the setup wizard's steps and postponement keys.

#include "storages/storages_fixture.h"

#include "bindings/registry.h"
#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "repositories/users/user_queries.h"
#include "services/money/cashbox_counts_service.h"
#include "services/profile/profile_service.h"
#include "services/setup/setup_progress_service.h"
#include "services/users/user_search_service.h"
#include "support/eventually.h"
#include "views/setup_wizard/setup_wizard_screen.h"

#include <QPushButton>

using namespace storages_test;

namespace {

const char *kHash = "$2y$10$abcdefghijklmnopqrstuuABCDEFGHIJKLMNOPQRSTUVWXYZ01234";

// Adds a registry to the database fixture that hands out the base's own cache and auth objects, so
// whatever is resolved through it shares its state with the test body. The search service gets its
// hash and current pharmacy through callbacks, which a test may replace.
class LocalAccountTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        registry = std::make_unique<Registry>();
        Registry::install(registry.get());
        // Both factories return references, so the registry does not own these objects and must go
        // before they do; TearDown drops it ahead of the base's own tear-down.
        registry->lazyRef<CacheController>([this](Registry &) -> CacheController & { return *cache; });
        registry->lazyRef<AuthService>([this](Registry &) -> AuthService & { return *auth; });
        search = std::make_unique<UserSearchService>(api, network);
        search->config = [] { return UserSearchConfig{QString::fromLatin1(kHash)}; };
        // The role is read again on each call, so a role changed in mid-test counts at once
        // without a new service. No role and a role without an organization both give nullopt.
        search->currentOrganizationId = [this]() -> std::optional<QString> {
            const std::optional<Roles> role = auth->getCurrentRole();
            return role && role->organization ? role->organization->id : std::nullopt;
        };
    }
    void TearDown() override
    {
        search.reset();
        registry.reset();
        // The active language outlives a test, and the wizard test switches it to English; Arabic
        // is put back for the tests that follow.
        activeLanguageObs().set(AppLanguage::Arabic);
        DatabaseTest::TearDown();
    }

    std::unique_ptr<Registry> registry;
    std::unique_ptr<UserSearchService> search;
};

TEST_F(LocalAccountTest, LocalProfileLoadsAndSaves)
{
    org("org-1", "u-1", "Pharmacy");
    sql("INSERT INTO users (id, name, email, address) VALUES ('u-1', 'Lina', 'lina@x.test', 'Old street')");
    sql("INSERT INTO employees (id, organization_id, user_id, phone_num_1) VALUES ('e-1', 'org-1', 'u-1', '0555')");
    // This row belongs to org-2 but is deleted. If the lookup ignored deleted_at, the org-2
    // profile below would show employee e-0 and phone 0999.
    sql("INSERT INTO employees (id, organization_id, user_id, phone_num_1, deleted_at) VALUES ('e-0', 'org-2', 'u-1', "
        "'0999', '2026-01-01')");
    ProfileService profiles(api, *cache, network);

    const auto full = awaitTask(profiles.loadLocalProfile("org-1", "u-1"));
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (LocalProfile{"Lina", "lina@x.test", "Old street", QStringLiteral("e-1"), "0555", ""}));
    // Another pharmacy (its row deleted), and no pharmacy at all: the user's texts only.
    for (const char *organization : {"org-2", ""}) {
        const auto bare = awaitTask(profiles.loadLocalProfile(organization, "u-1"));
        ASSERT_TRUE(bare);
        EXPECT_EQ(bare->employeeId, std::nullopt);
        EXPECT_EQ(bare->phoneNum1, QString());
        EXPECT_EQ(bare->name, QStringLiteral("Lina"));
    }
    EXPECT_EQ(awaitTask(profiles.loadLocalProfile("org-1", "nobody")), std::nullopt);

    signIn("u-1", roleJson("org-1", "Pharmacy", "u-1"), Json::array());
    // The address and the first phone are passed empty, and empty text is stored as NULL: the old
    // street and 0555 disappear, while 0666 lands in the second phone.
    const auto saved = awaitTask(profiles.saveLocalProfile("", QStringLiteral("e-1"), "Lina K", "", "0666", "u-1"));
    ASSERT_TRUE(saved.isRight());
    const syncdb::Rows user = query("SELECT name, address, updated_at FROM users WHERE id = 'u-1'");
    EXPECT_EQ(user[0]["name"].toString(), QStringLiteral("Lina K"));
    EXPECT_TRUE(user[0]["address"].isNull());
    EXPECT_FALSE(user[0]["updated_at"].toString().endsWith('Z'));
    const syncdb::Rows employee = query("SELECT phone_num_1, phone_num_2 FROM employees WHERE id = 'e-1'");
    EXPECT_TRUE(employee[0]["phone_num_1"].isNull());
    EXPECT_EQ(employee[0]["phone_num_2"].toString(), QStringLiteral("0666"));
    // The cached user follows the edit.
    EXPECT_EQ(auth->getCurrentUser()->name, QStringLiteral("Lina K"));

    // Without an employee id the employees table stays as it was.
    ASSERT_TRUE(awaitTask(profiles.saveLocalProfile("New", std::nullopt, "Lina", "1", "2", "u-1")).isRight());
    // The phones 1 and 2 were passed and the save still succeeded, so without an employee id they
    // are dropped and not refused; 0666 is from the first save.
    EXPECT_EQ(query("SELECT phone_num_2 FROM employees WHERE id = 'e-1'")[0]["phone_num_2"].toString(), QStringLiteral("0666"));
}

// Covers the way from typed fields to a users row: buildPendingNewUser gives a User carrying the
// row as a map, buildInsertFromMap turns the map into a statement, and resolveUserForDependentRow
// picks between a chosen user, an existing account with the same e-mail and a new pending one.
TEST_F(LocalAccountTest, PendingAccountRowAndResolution)
{
    org("org-1", "u-1", "Pharmacy");
    sql("UPDATE organizations SET country_id = 'tr' WHERE id = 'org-1'");
    signIn("u-1", roleJson("org-1", "Pharmacy", "u-1"), Json::array());
    sql("INSERT INTO users (id, name, email) VALUES ('u-old', 'Old', 'taken@x.test')");

    // The arguments are address, birth date, e-mail, identity number, name and photo. The blank
    // address and the empty photo end as NULL, and the date loses its outer spaces while the name
    // keeps them.
    const Result<User> built = awaitTask(search->buildPendingNewUser(QStringLiteral("  "), QStringLiteral(" 1990-01-02 "),
                                                                     std::nullopt, QStringLiteral("12a"),
                                                                     QStringLiteral(" سامي "), QStringLiteral("")));
    ASSERT_TRUE(built.isRight()) << built.failure().message().toStdString();
    const QVariantMap row = *built.value().pendingRow;
    EXPECT_EQ(row["name"].toString(), QStringLiteral(" سامي "));
    // "12a" is no whole number, so the column reads as 0, while the User itself keeps the typed
    // text, as the check on idNumber shows.
    EXPECT_EQ(row["id_number"].toLongLong(), 0);
    // With no e-mail given, one is made from the name. The Arabic name leads to the prefix
    // "user.", while "Ali Veli" further down gives "ali.veli.".
    EXPECT_TRUE(row["email"].toString().startsWith("user."));
    EXPECT_EQ(row["password"].toString(), QString::fromLatin1(kHash));
    EXPECT_EQ(row["country_id"].toString(), QStringLiteral("tr"));
    EXPECT_EQ(row["dob"].toString(), QStringLiteral("1990-01-02"));
    EXPECT_TRUE(row["address"].isNull());
    EXPECT_TRUE(row["photo"].isNull());
    EXPECT_EQ(row["status"].toString(), QStringLiteral("pending"));
    EXPECT_EQ(row["created_at"], row["updated_at"]);
    EXPECT_EQ(built.value().idNumber, QStringLiteral("12a"));

    // The insert keeps the row's key order for columns and values, and the row is accepted locally.
    const auto [statement, values] = UserQueries::buildInsertFromMap(row);
    EXPECT_EQ(statement.count('?'), row.size());
    // QVariantMap keeps its keys sorted, so keys() and values() run in step; that lets the column
    // list and the bound values be compared with the map directly.
    EXPECT_TRUE(statement.startsWith("INSERT INTO users (" + row.keys().join(", ") + ") VALUES (?"));
    EXPECT_EQ(values, row.values());
    sql(statement, values);
    EXPECT_EQ(query("SELECT status FROM users WHERE id = ?", {row["id"]})[0]["status"].toString(), QStringLiteral("pending"));

    // An empty identity number is stored as none.
    const Result<User> noId = awaitTask(search->buildPendingNewUser({}, {}, QStringLiteral(" a@b.test "), QStringLiteral(""),
                                                                    QStringLiteral("A")));
    ASSERT_TRUE(noId.isRight());
    EXPECT_TRUE(noId.value().pendingRow->value("id_number").isNull());
    EXPECT_EQ(noId.value().email, QStringLiteral("a@b.test"));

    // A taken e-mail: the builder refuses it, the resolution reuses that account (exact, trimmed).
    const Result<User> taken = awaitTask(search->buildPendingNewUser({}, {}, QStringLiteral(" taken@x.test")));
    ASSERT_TRUE(taken.isLeft());
    EXPECT_EQ(taken.failure().kind(), Failure::Kind::EmailAlreadyExists);
    const Result<ResolvedUser> reused =
        awaitTask(search->resolveUserForDependentRow({}, {}, QStringLiteral("taken@x.test "), {}, QStringLiteral("T"), {}, std::nullopt));
    ASSERT_TRUE(reused.isRight());
    EXPECT_EQ(reused.value().userId, QStringLiteral("u-old"));
    EXPECT_FALSE(reused.value().pendingUsersRow);
    const Result<ResolvedUser> otherCase =
        awaitTask(search->resolveUserForDependentRow({}, {}, QStringLiteral("TAKEN@x.test"), {}, QStringLiteral("T"), {}, std::nullopt));
    ASSERT_TRUE(otherCase.isRight());
    EXPECT_NE(otherCase.value().userId, QStringLiteral("u-old"));
    EXPECT_TRUE(otherCase.value().pendingUsersRow);

    // A chosen user: its id, and its pending row when it has one.
    User chosen;
    EXPECT_EQ(awaitTask(search->resolveUserForDependentRow({}, {}, {}, {}, {}, {}, chosen)).failure().message(),
              QStringLiteral("Selected user has no id"));
    // This user was inserted above, yet its pending row is still returned: the resolution goes by
    // the User object passed in, not by what the table holds.
    chosen = built.value();
    const Result<ResolvedUser> passed = awaitTask(search->resolveUserForDependentRow({}, {}, {}, {}, {}, {}, chosen));
    ASSERT_TRUE(passed.isRight());
    EXPECT_EQ(passed.value().pendingUsersRow, chosen.pendingRow);

    // No pharmacy selected: no country.
    awaitTask(cache->setter(CacheKeys::selectedRole, std::nullopt));
    const Result<User> noCountry = awaitTask(search->buildPendingNewUser({}, {}, {}, {}, QStringLiteral("Ali Veli")));
    ASSERT_TRUE(noCountry.isRight());
    EXPECT_TRUE(noCountry.value().pendingRow->value("country_id").isNull());
    EXPECT_TRUE(noCountry.value().email->startsWith("ali.veli."));
}

TEST_F(LocalAccountTest, PendingAccountNeedsTheConfiguredHash)
{
    // Replaces the fixture's callback with one whose config has no hash. The build must then fail
    // rather than return a row without a password hash.
    search->config = [] { return UserSearchConfig{}; };
    const Result<User> built = awaitTask(search->buildPendingNewUser({}, {}, {}, {}, QStringLiteral("A")));
    ASSERT_TRUE(built.isLeft());
    EXPECT_EQ(built.failure().kind(), Failure::Kind::Unexpected);
}

// A count completes the step once it is primary and not deleted: c0 is ruled out by is_primary 0
// and c1 by its deleted_at, so the answer stays empty until c2 arrives.
TEST_F(LocalAccountTest, PrimaryCountCompletion)
{
    CashboxCountsService counts;
    EXPECT_EQ(awaitTask(counts.primaryCompletedAt("org-1")), std::nullopt);
    sql("INSERT INTO cashbox_counts (id, organization_id, is_primary, counted_at) VALUES ('c0', 'org-1', 0, '2026-01-01T08:00:00')");
    sql("INSERT INTO cashbox_counts (id, organization_id, is_primary, counted_at, deleted_at) VALUES ('c1', 'org-1', 1, "
        "'2026-01-02T08:00:00', '2026-01-03')");
    EXPECT_EQ(awaitTask(counts.primaryCompletedAt("org-1")), std::nullopt);
    sql("INSERT INTO cashbox_counts (id, organization_id, is_primary, counted_at) VALUES ('c2', 'org-1', 1, '2026-02-05T10:30:00')");
    sql("INSERT INTO cashbox_counts (id, organization_id, is_primary, counted_at) VALUES ('c3', 'org-1', 1, '2026-03-05T10:30:00')");
    // Of the two live primary counts, c2 on 5 February wins over c3 on 5 March, so a later primary
    // count does not move the completion time.
    EXPECT_EQ(awaitTask(counts.primaryCompletedAt("org-1")), QDateTime(QDate(2026, 2, 5), QTime(10, 30)));
    EXPECT_EQ(awaitTask(counts.primaryCompletedAt("org-2")), std::nullopt);
}

QStringList stepIds(const SetupWizardScreen &screen)
{
    QStringList ids;
    for (const _Step &s : screen.listedSteps())
        ids << s.id;
    return ids;
}

// The wizard has two forms, chosen by the constructor's flag: with false it is the page, which
// keeps a postponed step listed; with true it leaves postponed steps out. The blocks below run
// both forms on the same cache keys.
TEST_F(LocalAccountTest, SetupWizardStepsAndPostponement)
{
    activeLanguageObs().set(AppLanguage::English);
    org("org-1", "u-1", "One");
    org("org-2", "u-1", "Two", 1, 1);
    // A verified e-mail and no forced password change keep the "email" and "password" steps out
    // until the end of the test turns both values round.
    Json user{{"id", "u-1"}, {"name", "U"}, {"email", "u@x.y"}, {"email_verified", true}, {"must_change_password", false}};
    awaitTask(cache->setter(CacheKeys::user, user, true));
    awaitTask(cache->setter(CacheKeys::selectedRole, roleJson("org-1", "One", "u-1"), true));

    {
        SetupWizardScreen page(false);
        ASSERT_EVENTUALLY(!page.loading());
        EXPECT_EQ(stepIds(page), (QStringList{"cashbox", "profile", "staff", "notifications", "categories"}));
        // The page form writes the flag and keeps the card.
        page.findChild<QPushButton *>("setup_later_staff")->click();
        ASSERT_EVENTUALLY(awaitTask(SetupProgressService().isStepSkipped("org-1", "staff")));
        // The key joins organization and step, which is why org-2 still lists "staff" later on.
        EXPECT_EQ(cache->getterRaw("setup_skipped_org-1_staff"), Json(true));
        EXPECT_TRUE(stepIds(page).contains("staff"));
    }
    {
        SetupWizardScreen first(true);
        ASSERT_EVENTUALLY(!first.loading());
        EXPECT_FALSE(stepIds(first).contains("staff"));
        EXPECT_NE(first.findChild<QWidget *>("setup_welcome"), nullptr);
        // The required step has no "Later".
        EXPECT_EQ(first.findChild<QPushButton *>("setup_later_cashbox"), nullptr);
    }
    // Another pharmacy: its own flags; several storages show the storages card.
    awaitTask(cache->setter(CacheKeys::selectedRole, roleJson("org-2", "Two", "u-1"), true));
    {
        SetupWizardScreen first(true);
        ASSERT_EVENTUALLY(!first.loading());
        EXPECT_TRUE(stepIds(first).contains("staff"));
        EXPECT_TRUE(stepIds(first).contains("storages"));
    }
    // Everything settled or postponed: the completion line.
    sql("INSERT INTO cashbox_counts (id, organization_id, is_primary, counted_at) VALUES ('c', 'org-1', 1, '2026-02-05T10:30:00')");
    awaitTask(cache->setter(CacheKeys::selectedRole, roleJson("org-1", "One", "u-1"), true));
    // "staff" is not in this list because the click above already postponed it, and "cashbox"
    // cannot be postponed: the primary count just inserted settles it. Together these empty the
    // list of five.
    for (const char *step : {"profile", "notifications", "categories"})
        awaitTask(SetupProgressService().skipStep("org-1", step));
    {
        SetupWizardScreen first(true);
        ASSERT_EVENTUALLY(!first.loading());
        EXPECT_TRUE(stepIds(first).isEmpty());
        EXPECT_NE(first.findChild<QWidget *>("setup_complete"), nullptr);
    }
    // A user with an unverified e-mail and the default password sees both cards.
    user["email_verified"] = false;
    user["must_change_password"] = true;
    awaitTask(cache->setter(CacheKeys::user, user, true));
    SetupWizardScreen page(false);
    ASSERT_EVENTUALLY(!page.loading());
    EXPECT_EQ(stepIds(page).mid(0, 2), (QStringList{"password", "email"}));
}

TEST_F(LocalAccountTest, SetupWizardWithoutPharmacy)
{
    SetupWizardScreen page(false);
    ASSERT_EVENTUALLY(!page.loading());
    EXPECT_EQ(stepIds(page).first(), QStringLiteral("cashbox"));
    EXPECT_FALSE(stepIds(page).contains("storages"));
    page.findChild<QPushButton *>("setup_later_staff")->click();
    // Without a pharmacy the key would have an empty organization part, hence the double
    // underscore. Nothing may be stored under it, or one postponement would carry over to other
    // sessions without a pharmacy.
    EXPECT_EQ(cache->getterRaw("setup_skipped__staff"), std::nullopt);
}

} // namespace
