// Student mode on the stand-in server with the demo seed: the join code, the registration with its
// card, the card files, the pharmacy's decision uploads and the demo students.

#include "crypto.h"
#include "server.h"

#include <QTemporaryDir>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using Json = nlohmann::ordered_json;

namespace {

const char *kPassword = "Kavelo-Demo-2026";
// The REST paths sit under the prefix of the dev environment's base address.
const std::string kPrefix = "/api/v1";
// Only the eight signature bytes are PNG; the rest is plain text, which the server still takes as
// a card. The explicit length 8 cuts the literal exactly after the signature.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "card-bytes";

struct Answer {
    // Stays -1 when no HTTP response came at all, which is how SetUp tells a server that is not up
    // yet from one answering 404.
    int status = -1;
    Json body;
    std::string raw;
};

class StudentsStandinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::Options o;
        o.dataDir = dir.filePath("data").toStdString();
        o.seedFile = KAVELO_SOURCE_DIR "/tools/standin/seed/demo_seed.json";
        o.passwordIterations = 1000;
        o.pinIterations = 1000;
        // Must be the same prefix that at() puts before paths, or the REST requests miss their
        // routes.
        o.restPrefix = kPrefix;
        server = std::make_unique<standin::Server>(o);
        server->start();
        // Any response, even an error for this missing file, means the server is listening. The
        // loop gives up after 200 tries without failing; the test's first status check then
        // reports -1.
        for (int i = 0; i < 200 && get("/media/none.png").status < 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    static Answer of(const httplib::Result &r)
    {
        Answer a;
        if (r) {
            a.status = r->status;
            a.raw = r->body;
            // With exceptions off, a body that is not JSON, such as a card's bytes, becomes a
            // discarded value instead of throwing. Check status before indexing body, and use raw
            // for files.
            a.body = Json::parse(r->body, nullptr, false);
        }
        return a;
    }
    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", server->restPort());
        c.set_read_timeout(30, 0);
        return c;
    }
    // Paths of the REST server get the prefix; the media and storage files stand at the origin.
    static std::string at(const std::string &path)
    {
        // rfind(x, 0) == 0 means "starts with x". So "/auth/login" becomes "/api/v1/auth/login",
        // "/storage/a.png" stays as it is, and a path that already has the prefix does not get it
        // twice.
        return path.rfind("/media/", 0) == 0 || path.rfind("/storage/", 0) == 0 || path.rfind(kPrefix, 0) == 0 ? path
                                                                                                                 : kPrefix + path;
    }
    Answer get(const std::string &path) { return of(client().Get(at(path).c_str())); }
    // An empty token sends the request without an Authorization header, as a device that is not
    // signed in.
    Answer postJson(const std::string &path, const Json &body, const std::string &token = {})
    {
        httplib::Headers h;
        if (!token.empty())
            h.emplace("Authorization", "Bearer " + token);
        return of(client().Post(at(path).c_str(), h, body.dump(), "application/json"));
    }
    Answer postForm(const std::string &path, httplib::MultipartFormDataItems items, const std::string &token = {})
    {
        httplib::Headers h;
        if (!token.empty())
            h.emplace("Authorization", "Bearer " + token);
        return of(client().Post(at(path).c_str(), h, items));
    }
    // Uses EXPECT because ASSERT_* cannot stand in a function that returns a value. After a failed
    // login the test goes on with an empty token, so its later requests go out unauthenticated.
    std::string signIn(const std::string &email, const std::string &password = kPassword)
    {
        const Answer a = postJson("/auth/login", Json{{"email", email}, {"password", password}});
        EXPECT_EQ(a.status, 200) << a.raw;
        return a.status == 200 ? a.body["data"]["token"].get<std::string>() : std::string();
    }
    // A form the server accepts by default; callers change one argument to break one rule. The
    // password also fills the confirmation, so a short one is not refused for a mismatch. The
    // card's file name is a Windows path with "..", of which nothing may reach the stored name.
    static httplib::MultipartFormDataItems registration(const std::string &email, const std::string &card = kPng,
                                                        const std::string &password = "secret")
    {
        return {{"name", "New Student", "", ""},           {"email", email, "", ""},
                {"password", password, "", ""},            {"password_confirmation", password, "", ""},
                {"join_code", "NORTH24", "", ""},          {"card_image", card, "C:\\Users\\me\\..\\evil.png", ""},
                {"university", "Kavelo University", "", ""}};
    }
    // Wraps a single operation in the batch format, so the status answers for that operation
    // alone.
    Answer upload(const std::string &token, const std::string &org, const Json &operation)
    {
        return postJson("/powersync/upload", Json{{"organization_id", org}, {"operations", Json::array({operation})}}, token);
    }

    // Declared before server, so it is destroyed after it: the server is gone before its data
    // folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<standin::Server> server;
    // The seeded rows have ids derived from their keys, so tests can name a row without looking it
    // up first.
    const std::string north = standin::stableUuid("organization:chain:north");
    const std::string chainManager = standin::stableUuid("user:chain-manager");
};

} // namespace

TEST_F(StudentsStandinTest, JoinCodeResolvesOnlyAPharmacyTakingStudents)
{
    const Answer ok = get("/auth/join-code/NORTH24");
    ASSERT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body["data"]["organization_name"], "Kavelo Chain North");
    // A code in the wrong case, an unknown one and one with an encoded slash get the same 404 and
    // message; the lookup is case-sensitive.
    for (const char *code : {"/auth/join-code/north24", "/auth/join-code/NOPE", "/auth/join-code/AB%2FC"}) {
        const Answer no = get(code);
        EXPECT_EQ(no.status, 404) << code;
        EXPECT_EQ(no.body["message"], "Invalid join code.") << code;
    }
    // Read from the server's own store, not over HTTP, to show that the answers above follow from
    // the row's students_enabled flag and code.
    const Json northRow = server->row("organizations", north);
    EXPECT_EQ(northRow["students_enabled"], 1);
    EXPECT_EQ(northRow["join_code"], "NORTH24");
    EXPECT_EQ(server->row("organizations", standin::stableUuid("organization:demo"))["students_enabled"], 0);
}

TEST_F(StudentsStandinTest, RegistrationStoresThePendingRequestUnderTheServersCardName)
{
    const Answer ok = postForm("/auth/register/student", registration("new.student@demo.kavelo.test"));
    ASSERT_EQ(ok.status, 201) << ok.raw;
    EXPECT_EQ(ok.body["message"], "Your request was sent to the pharmacy.");

    // The new student signs in; the role is the pending request at Chain North.
    const Answer login = postJson("/auth/login", Json{{"email", "new.student@demo.kavelo.test"}, {"password", "secret"}});
    ASSERT_EQ(login.status, 200) << login.raw;
    // A reference into login.body, valid as long as login lives.
    const Json &role = login.body["data"]["user"]["roles"][0];
    EXPECT_EQ(role["type"], "student");
    EXPECT_EQ(role["student_status"], "pending");
    EXPECT_EQ(role["university"], "Kavelo University");
    EXPECT_EQ(role["organization"]["id"], north);
    const std::string card = role["card_image"].get<std::string>();
    EXPECT_EQ(card.rfind("students/cards/", 0), 0u) << card;
    EXPECT_EQ(card.find("evil"), std::string::npos);
    EXPECT_EQ(card.substr(card.size() - 4), ".png");

    // The card is served at the origin and where the device's rule puts it on a versioned base.
    for (const std::string &path : {"/storage/" + card, kPrefix + "//storage/" + card}) {
        // Both paths pass through at() unchanged. The second keeps its double slash, as in
        // "/api/v1//storage/students/cards/...", and must reach the same file.
        const Answer file = get(path);
        EXPECT_EQ(file.status, 200) << path;
        EXPECT_EQ(file.raw, kPng) << path;
    }
    // A path that climbs out of the storage folder is answered like a missing file.
    EXPECT_EQ(get("/storage/../data/standin.sqlite").status, 404);

    struct Refused {
        httplib::MultipartFormDataItems form;
        std::string field;
    } refused[] = {
        {registration("new.student@demo.kavelo.test"), "email"},
        {registration("other@demo.kavelo.test", "GIF89a-not-a-card"), "card_image"},
        {registration("other@demo.kavelo.test", kPng, "12345"), "password"},
    };
    for (const Refused &r : refused) {
        const Answer a = postForm("/auth/register/student", r.form);
        EXPECT_EQ(a.status, 422) << r.field;
        EXPECT_EQ(a.body["message"], "The given data was invalid.");
        EXPECT_TRUE(a.body["errors"].contains(r.field)) << a.raw;
    }
    EXPECT_EQ(postForm("/auth/register/student", registration("new.student@demo.kavelo.test"))
                  .body["errors"]["email"][0],
              "The email has already been taken.");
}

TEST_F(StudentsStandinTest, OnlyTheReviewersDecisionUploadsAndTheServerStampsIt)
{
    const std::string pending = standin::stableUuid("student:pending-1");
    const std::string manager = signIn("chain.manager@demo.kavelo.test");
    const std::string cashier = signIn("employee@demo.kavelo.test");

    // The inner double braces make data an object; single ones would make it the array
    // ["card_image", "x.png"]. The manager may decide on this request, yet changing its card is
    // refused.
    const Json other = {{"op", "PATCH"}, {"table", "students"}, {"id", pending}, {"data", {{"card_image", "x.png"}}}};
    EXPECT_EQ(upload(manager, north, other).status, 403);
    const Json decide = {{"op", "PATCH"},
                         {"table", "students"},
                         {"id", pending},
                         {"data", {{"status", "approved"}, {"rejection_reason", nullptr}, {"updated_at", "2026-02-01T00:00:00.000Z"}}}};
    // The same decision sent by a cashier for another organization than the request's. It goes
    // first, while the row is still pending, so the approval checked below comes from the
    // manager's upload.
    EXPECT_EQ(upload(cashier, standin::stableUuid("organization:demo"), decide).status, 403);
    const Answer ok = upload(manager, north, decide);
    ASSERT_EQ(ok.status, 200) << ok.raw;
    const Json row = server->row("students", pending);
    EXPECT_EQ(row["status"], "approved");
    // The upload carried neither reviewed_by nor reviewed_at: the server fills them, the first
    // from the signed-in account.
    EXPECT_EQ(row["reviewed_by"], chainManager);
    EXPECT_FALSE(row["reviewed_at"].is_null());

    // The student's own device cannot resubmit another's request.
    const std::string student = signIn("student@demo.kavelo.test");
    const Answer foreign = postForm("/auth/student/resubmit-card",
                                    {{"student_id", pending, "", ""}, {"card_image", kPng, "card.png", ""}}, student);
    EXPECT_EQ(foreign.status, 403);
    const std::string own = standin::stableUuid("student:approved");
    const Answer mine = postForm("/auth/student/resubmit-card",
                                 {{"student_id", own, "", ""}, {"card_image", kPng, "card.png", ""}}, student);
    ASSERT_EQ(mine.status, 200) << mine.raw;
    // A new card puts an already approved student back to pending.
    EXPECT_EQ(server->row("students", own)["status"], "pending");
}

TEST_F(StudentsStandinTest, TheDemoStudentsAndTheirCards)
{
    struct Seeded {
        const char *key;
        const char *status;
        // Whether the student belongs to Chain North; only "off" stands elsewhere.
        bool north;
    } seeded[] = {{"approved", "approved", true}, {"pending-1", "pending", true}, {"pending-2", "pending", true},
                  {"rejected", "rejected", true}, {"off", "approved", false}};
    for (const Seeded &s : seeded) {
        const Json row = server->row("students", standin::stableUuid(std::string("student:") + s.key));
        // Stops here on a missing row, since the lines below index into it.
        ASSERT_FALSE(row.is_null()) << s.key;
        EXPECT_EQ(row["status"], s.status) << s.key;
        // Compares two booleans, so one line checks both cases: for "off" the ids differ, and
        // false equals false.
        EXPECT_EQ(row["organization_id"] == Json(north), s.north) << s.key;
        EXPECT_EQ(get("/storage/" + row["card_image"].get<std::string>()).status, 200) << s.key;
    }
    EXPECT_EQ(server->row("students", standin::stableUuid("student:rejected"))["rejection_reason"], "The card photo is blurry.");
    // The user row has its own key, apart from the student row's "student:pending-2", and may have
    // no name.
    EXPECT_TRUE(server->row("users", standin::stableUuid("user:student:pending-2"))["name"].is_null());
    EXPECT_FALSE(signIn("student@demo.kavelo.test").empty());
    EXPECT_FALSE(signIn("off.student@demo.kavelo.test").empty());
}
