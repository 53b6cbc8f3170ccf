/*
 * Checks how users, roles, organizations and auth responses are read from JSON or a local row,
 * written back as JSON, and kept in AppStorage across a restart. Loosely typed input is
 * normalised: numbers may become text, flags come in several forms, and some unusable values
 * become nothing, while others raise RecordFormatError. The two builders supply fully filled
 * records, and fullUser contains fullRole, so a round trip of the user covers the nested role and
 * organization too.
 */
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "models/auth/auth_responses.h"
#include "models/auth/json_fields.h"
#include "support/temp_home.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Values arrive in mixed forms: the salary as text, the balance as a number, permissions as a JSON
// list inside a string, and deleted_at as text that is no date. Later tests rely on these exact
// values. The Json alias is ordered_json, which keeps keys in insertion order, so "z" stays ahead
// of "a" in features.
Json fullRole()
{
    return Json::parse(R"({
      "id":"emp-1","name":"Ali","type":"student","salary_amount":"1500.50","balance":12,"max_balance_limit":null,
      "is_active":"1","last_transaction_at":"2024-02-01","last_payment_at":null,"last_payment_amount":3.5,
      "total_balance":"0","suspended_at":"2024-03-01T10:15:00","suspended_by":"2024-03-02T11:00:00",
      "created_at":"2024-01-01 09:00:00","updated_at":"x","deleted_at":"not a date",
      "organization":{"id":"org-1","name":"Main","address":"St","phone_num":"555","logo":null,"is_active":1,
        "fast_sailing_products":12,"manager":{"id":"m1","name":"Boss","email":"b@x","is_active":"true"},
        "created_at":"2023-05-05T08:00:00","updated_at":null,"features":{"z":1,"a":[1,2]},"students_enabled":"0"},
      "permissions":"[\"sales.view\",7]","student_status":"approved","university":"U"})");
}

// The numeric id, the 0 in email_verified and the "no" in must_change_password are each checked
// after reading, as "5", false and nothing.
Json fullUser()
{
    Json u = Json::parse(R"({
      "id":5,"id_number":"123","name":"Sara","email":"s@x","birth_date":"1990-04-05T00:00:00","balance":10.5,
      "max_balance":"100","address":null,"photo":"p.png","status":"active","is_active":"TRUE","email_verified":0,
      "must_change_password":"no","created_at":"2024-01-01T12:30:45.123","updated_at":"2024-01-02T00:00:00",
      "country":{"id":"1","name":"Syria","iso_code":"SYR","iso_code_2":"SY","phone_code":"963","currency":"SYP",
        "icon":null,"tax_percentage":"5","created_at":"2020-01-01"},
      "setting":{"tax_percentage":2}})");
    // Added after parsing, so roles is the last key of the input.
    u["roles"] = Json::array({fullRole()});
    return u;
}

TEST(RecordsTest, FlagReadingRule)
{
    struct Case {
        Json value;
        std::optional<bool> expected;
    };
    // Text is matched without regard to case, and a number is true when it is not zero, as 2.5
    // shows. "yes", null and a list give nothing, which must stay distinct from false.
    const Case cases[] = {
        {"TRUE", true}, {1, true}, {"1", true}, {true, true}, {2.5, true}, {"False", false},
        {0, false},     {"0", false}, {false, false}, {"yes", std::nullopt}, {nullptr, std::nullopt}, {Json::array(), std::nullopt},
    };
    for (const Case &c : cases) {
        const User u = User::fromJson(Json{{"is_active", c.value}});
        EXPECT_EQ(u.isActive, c.expected) << c.value.dump();
    }
    // A missing key reads like null.
    EXPECT_FALSE(User::fromJson(Json::object()).isActive.has_value());
}

TEST(RecordsTest, RoleReadingRules)
{
    // A role holds is_active as an optional int and not as a bool. So true reads as nothing here,
    // although the same value is true for a user, while "1" becomes 1.
    struct ActiveCase {
        Json value;
        std::optional<int> expected;
    };
    for (const ActiveCase &c : {ActiveCase{"1", 1}, ActiveCase{1, 1}, ActiveCase{true, std::nullopt}, ActiveCase{"x", std::nullopt},
                                ActiveCase{0, 0}}) {
        EXPECT_EQ(Roles::fromJson(Json{{"is_active", c.value}}).isActive, c.expected) << c.value.dump();
    }
    struct PermCase {
        Json value;
        std::optional<QStringList> expected;
    };
    // Permissions may be a list or text that holds a list, and the elements become text, so 3
    // turns into "3". An empty list stays an empty list, while empty text, text that is no list
    // and a bare number give nothing.
    const PermCase perms[] = {
        {R"(["a","b"])", QStringList{"a", "b"}},
        {Json::array({"a", 3, true}), QStringList{"a", "3", "true"}},
        {Json::array(), QStringList{}},
        {"", std::nullopt},
        {"not json", std::nullopt},
        {R"({"a":1})", std::nullopt},
        {5, std::nullopt},
    };
    for (const PermCase &c : perms)
        EXPECT_EQ(Roles::fromJson(Json{{"permissions", c.value}}).permissions, c.expected) << c.value.dump();
    EXPECT_FALSE(Roles::fromJson(Json::object()).permissions.has_value());

    const Roles r = Roles::fromJson(fullRole());
    // The text "1500.50" is read as a number.
    EXPECT_EQ(r.salaryAmount, 1500.5);
    EXPECT_FALSE(r.deletedAt.has_value()); // an unparsable date is nothing, not an error
    EXPECT_EQ(r.createdAt, QStringLiteral("2024-01-01 09:00:00")); // kept as text
    EXPECT_TRUE(r.isStudent());
    EXPECT_TRUE(r.isApprovedStudent());
    // Being a student is not enough, the status has to be approved as well.
    EXPECT_FALSE(Roles::fromJson(Json{{"type", "student"}, {"student_status", "pending"}}).isApprovedStudent());
    // The flag came as the text "0", and the product count below it came as the number 12 but is
    // held as text.
    EXPECT_EQ(r.organization->studentsEnabled, false);
    EXPECT_EQ(r.organization->fastSailingProducts, QStringLiteral("12"));
    EXPECT_FALSE(Organization::fromJson(Json{{"id", "o"}}).studentsEnabled.has_value());
    // Features that are not an object are dropped without an error, unlike a malformed
    // organization or country.
    EXPECT_FALSE(Organization::fromJson(Json{{"features", "x"}}).features.has_value());
}

TEST(RecordsTest, BadValuesRaise)
{
    // A number that cannot be read raises, whereas a date that cannot be read becomes nothing.
    // Nested records must be objects, and so must each element of roles.
    EXPECT_THROW(Roles::fromJson(Json{{"balance", "twelve"}}), RecordFormatError);
    EXPECT_THROW(Roles::fromJson(Json{{"organization", "org-1"}}), RecordFormatError);
    EXPECT_THROW(User::fromJson(Json{{"country", Json::array()}}), RecordFormatError);
    EXPECT_THROW(User::fromJson(Json{{"roles", Json::array({"r"})}}), RecordFormatError);
    // Roles that are not a list at all are tolerated, although a list with a wrong element is not.
    EXPECT_NO_THROW(User::fromJson(Json{{"roles", "not a list"}}));
    // A user response needs both a message and a status that is a real bool, so the text "true" is
    // refused here even though is_active accepts it. Data, when given as a number, raises too.
    EXPECT_THROW(UserBaseResponse::fromJson(Json{{"message", "m"}}), RecordFormatError);
    EXPECT_THROW(UserBaseResponse::fromJson(Json{{"status", "true"}, {"message", "m"}}), RecordFormatError);
    EXPECT_THROW(UserBaseResponse::fromJson(Json{{"status", true}}), RecordFormatError);
    EXPECT_THROW(UserBaseResponse::fromJson(Json{{"status", true}, {"message", "m"}, {"data", 1}}), RecordFormatError);
    EXPECT_THROW(Status::fromJson(Json::array()), RecordFormatError);
    // The OTP response has no required member, so an empty object is enough.
    EXPECT_NO_THROW(OtpBaseResponse::fromJson(Json::object()));
}

TEST(RecordsTest, WrittenFormsReadBackEqual)
{
    const User user = User::fromJson(fullUser());
    EXPECT_EQ(user.id, QStringLiteral("5"));
    EXPECT_EQ(user.balance, QStringLiteral("10.5"));
    EXPECT_EQ(user.emailVerified, false);
    EXPECT_FALSE(user.mustChangePassword.has_value());
    ASSERT_TRUE(user.roles && user.roles->size() == 1);

    const Json written = user.toJson();
    // Equality is checked on the JSON value and then again after a trip through its text, which is
    // the form that gets stored or sent.
    EXPECT_EQ(User::fromJson(written), user);
    EXPECT_EQ(User::fromJson(Json::parse(written.dump())), user);
    // The milliseconds must not be lost in writing.
    EXPECT_EQ(written["created_at"], Json("2024-01-01T12:30:45.123"));
    // Key order of the written form.
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    // The order is part of what is checked, so a new field has to be added here at the place where
    // toJson writes it.
    const std::vector<std::string> expected{"id", "id_number", "name", "email", "birth_date", "balance", "max_balance",
                                            "address", "photo", "status", "is_active", "email_verified",
                                            "must_change_password", "created_at", "updated_at", "country", "setting", "roles"};
    EXPECT_EQ(keys, expected);
    // A null address is still written as null, whereas the role's rejection_reason is left out
    // when absent.
    EXPECT_TRUE(written["address"].is_null());
    const Json role = written["roles"][0];
    // Permissions are written as a plain list of texts, whatever form they were read from: the 7
    // inside the string is now "7".
    EXPECT_EQ(role["permissions"], Json::array({"sales.view", "7"}));
    // Comparing the dumped text pins the key order inside features as well as the values.
    EXPECT_EQ(role["organization"]["features"].dump(), R"({"z":1,"a":[1,2]})");
    EXPECT_FALSE(role.contains("rejection_reason"));
    // It was read from the text "1" and is written as a number.
    EXPECT_EQ(role["is_active"], Json(1));

    // Optional parts are left out when absent.
    const Json bare = User::fromJson(Json{{"id", "u"}}).toJson();
    EXPECT_FALSE(bare.contains("roles") || bare.contains("country") || bare.contains("setting"));
    // Of the 18 keys above, only country, setting and roles may be left out. The other 15 are
    // written even when just the id is known.
    EXPECT_EQ(bare.size(), 15u);

    const UserBaseResponse response = UserBaseResponse::fromJson(
        Json{{"status", true}, {"message", "ok"}, {"data", {{"user", fullUser()}, {"token", "t"}, {"token_type", "Bearer"}}}});
    EXPECT_EQ(UserBaseResponse::fromJson(response.toJson()), response);
    const UserBaseResponse noData{true, "m", std::nullopt};
    // Missing data is written as an explicit null.
    EXPECT_TRUE(noData.toJson()["data"].is_null());
    const PowerSyncTokenModel sync = PowerSyncTokenModel::fromJson(Json{{"powersync_token", "p"}});
    // All three keys are written although only one was given.
    EXPECT_EQ(sync.toJson().size(), 3u);
    const OtpBaseResponse otp = OtpBaseResponse::fromJson(Json{{"status", true}, {"data", {{"reset_token", "r"}}}});
    EXPECT_EQ(otp.data->resetToken, QStringLiteral("r"));
    EXPECT_EQ(OtpBaseResponse::fromJson(otp.toJson()), otp);
    EXPECT_EQ(Status::fromJson(Json{{"status", false}, {"message", "m"}}).message, QStringLiteral("m"));
}

TEST(RecordsTest, UserFromALocalRow)
{
    // A row has its own key names: user_id is preferred to id, so "uid" wins over 9, and the birth
    // date comes from dob.
    QVariantMap row{{"user_id", "uid"}, {"id", 9},          {"name", "N"},       {"dob", "1990-01-02"},
                    {"is_active", 1},   {"balance", 12.5},  {"created_at", "2024-01-01T10:00:00"}};
    User u = User::fromMap(row);
    EXPECT_EQ(u.id, QStringLiteral("uid"));
    EXPECT_EQ(u.isActive, true);
    EXPECT_EQ(u.balance, QStringLiteral("12.5"));
    EXPECT_EQ(u.birthDate->date(), QDate(1990, 1, 2));
    // Without user_id the plain id is used, turned into text.
    row.remove("user_id");
    // In a row 2 counts as false, unlike in JSON, where 2.5 is true. A null value or a missing
    // column gives nothing.
    row["is_active"] = 2;
    u = User::fromMap(row);
    EXPECT_EQ(u.id, QStringLiteral("9"));
    EXPECT_EQ(u.isActive, false);
    row["is_active"] = QVariant();
    EXPECT_FALSE(User::fromMap(row).isActive.has_value());
    EXPECT_FALSE(User::fromMap(row).emailVerified.has_value());
}

class StoredRecordsTest : public TempHomeTest {};

TEST_F(StoredRecordsTest, UserAndRoleSurviveTheSettingsStore)
{
    // Clears state that an earlier test may have left, so that init starts afresh.
    AppStorage::resetForTests();
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    const User user = User::fromJson(fullUser());
    CacheController cache;
    QCoro::waitFor(cache.setter(CacheKeys::user, user.toJson(), true));
    QCoro::waitFor(cache.setter(CacheKeys::selectedRole, user.roles->front().toJson(), true));
    // The flush must come before the reset, so that the values are in the store when the second
    // init opens it. The reads below then use new CacheController objects.
    StorageBox::flushAll();
    AppStorage::resetForTests();
    QCoro::waitFor(AppStorage::init(QStringLiteral("production")));
    EXPECT_EQ(User::fromJson(*CacheController().getter(CacheKeys::user, true)), user);
    EXPECT_EQ(Roles::fromJson(*CacheController().getter(CacheKeys::selectedRole, true)), user.roles->front());
    // Leaves no open storage behind for the next test.
    AppStorage::resetForTests();
}

} // namespace
