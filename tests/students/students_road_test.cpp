// The student's road against the stand-in, as a new user walks it: registration with "NORTH24",
// the sign-in to "under review", the chain manager's approval, and "Refresh" opening the catalogue.

#include "../start_flow/start_fixture.h"

#include "controllers/students/student_catalog_controller.h"
#include "services/students/students_service.h"
#include "views/ads/screens/desktop_shell.h"
#include "views/students/screens/student_shell.h"

#include "support/await_task.h"

#include <QLabel>

#include <httplib.h>

namespace {

// Adds a plain HTTP client to the start flow, so a test can act as a second user beside the one
// signed in to the app.
class StudentRoad : public StartFlowTest {
protected:
    // Goes past the app's session and services. An empty token sends no Authorization header,
    // which is what the login itself needs.
    nlohmann::ordered_json post(const std::string &path, const nlohmann::ordered_json &body, const std::string &token = {})
    {
        httplib::Client c("127.0.0.1", server->restPort());
        c.set_read_timeout(30, 0);
        httplib::Headers h;
        if (!token.empty())
            h.emplace("Authorization", "Bearer " + token);
        const httplib::Result r = c.Post(path.c_str(), h, body.dump(), "application/json");
        EXPECT_TRUE(r) << path;
        // With exceptions off, a body that is not JSON becomes a discarded value; no response at
        // all becomes null.
        return r ? nlohmann::ordered_json::parse(r->body, nullptr, false) : nlohmann::ordered_json();
    }
};

} // namespace

// The steps build on each other: registration makes the account that signs in, and its role names
// the request to approve. The approval goes straight to the server, and the test then presses
// "Refresh" to bring it to the student's shell.
TEST_F(StudentRoad, RegisterSignInApproveAndRefreshIntoTheCatalogue)
{
    activeLanguageObs().set(AppLanguage::English);
    const QString card = QDir(home.path()).filePath("card.png");
    {
        // The inner block closes the file, so its bytes are written before the registration gets
        // the path.
        QFile f(card);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length 8 keeps the signature without the literal's terminating zero; with "card" the
        // file has 12 bytes.
        f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + "card");
    }
    StudentsService &students = registry->get<StudentsService>();
    // The spaces around the code are deliberate: a code pasted with blanks must still find its
    // organization.
    const Result<QString> preview = awaitTask(students.previewJoinCode(QStringLiteral(" NORTH24 ")));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview.value(), QStringLiteral("Kavelo Chain North"));
    // Here the code goes without spaces; the last three arguments stay empty.
    const Result<QString> sent = awaitTask(students.register_(card, QStringLiteral("road.student@demo.kavelo.test"),
                                                                   QStringLiteral("NORTH24"), QStringLiteral("Road Student"),
                                                                   QStringLiteral("secret1"), {}, {}, {}));
    ASSERT_TRUE(sent) << sent.failure().message().toStdString();
    EXPECT_EQ(sent.value(), QStringLiteral("Your request was sent to the pharmacy."));

    // The new student signs in: no local database yet, the request under review.
    AuthController &auth = registry->get<AuthController>();
    ASSERT_TRUE(QCoro::waitFor(auth.login(QStringLiteral("road.student@demo.kavelo.test"), QStringLiteral("secret1"))));
    const std::optional<User> user = registry->get<AuthService>().getCurrentUser();
    ASSERT_TRUE(user && user->roles && !user->roles->isEmpty());
    // The role is saved before the home entry is shown. Its id is used below as the id of the
    // students row, and its organization as the one to upload for.
    QCoro::waitFor(registry->get<AuthService>().saveSelectedRole(user->roles->first()));
    AppNavigator::clearAndShow("HomeEntry", ScreenFactories::homeEntry()());
    StudentShell *shell = nullptr;
    ASSERT_EVENTUALLY((shell = window.findChild<StudentShell *>()) != nullptr);
    EXPECT_EQ(shell->page(), StudentShell::Page::status);
    ASSERT_EVENTUALLY(find<QLabel>("student_status_title") &&
                      find<QLabel>("student_status_title")->text() == QStringLiteral("Your request is under review"));
    // Null means no database is open for a student under review; the same call must turn non-null
    // after the approval.
    EXPECT_EQ(PowerSyncManager::watchSyncStatus(), nullptr);

    // The chain manager approves on Kavelo Chain North.
    const auto login = post("/auth/login", {{"email", "chain.manager@demo.kavelo.test"}, {"password", kDemoPassword}});
    const std::string token = login["data"]["token"].get<std::string>();
    const std::string request = user->roles->first().id.value_or(QString()).toStdString();
    const std::string north = user->roles->first().organization->id.value_or(QString()).toStdString();
    // One PATCH with just the columns that change. The reason is sent as an explicit null, so the
    // patch names that column too instead of leaving it out.
    const auto upload = post("/powersync/upload",
                             {{"organization_id", north},
                              {"operations", nlohmann::ordered_json::array({{{"op", "PATCH"},
                                                                             {"table", "students"},
                                                                             {"id", request},
                                                                             {"data", {{"status", "approved"}, {"rejection_reason", nullptr}}}}})}},
                             token);
    // A reply without "complete" counts as false, and the whole reply is printed on failure.
    ASSERT_EQ(upload.value("complete", false), true) << upload.dump();

    // "Refresh" reads the profile again: the shell turns to the catalogue, which opens the database
    // and downloads the shared catalogue.
    click(find<QWidget>("student_status_refresh"));
    // The shell found before the approval is still the one on screen; it changes its page instead
    // of being replaced.
    ASSERT_EVENTUALLY_WITHIN(shell->page() == StudentShell::Page::catalog, 30'000);
    ASSERT_EVENTUALLY_WITHIN(PowerSyncManager::watchSyncStatus() != nullptr, 30'000);
    // hasBuilt() is asked first because get() would build the controller itself, and the test
    // could then pass without the page having made one. The longer limit leaves time for the
    // download.
    ASSERT_EVENTUALLY_WITHIN(registry->hasBuilt<StudentCatalogController>() &&
                                 registry->get<StudentCatalogController>().catalogSize > 0,
                             60'000);
    // Pulling to refresh shows what arrived.
    StudentCatalogController &catalog = registry->get<StudentCatalogController>();
    // catalogSize can grow while the list still holds an earlier read, so the list is loaded again
    // before its items are checked.
    QCoro::waitFor(catalog.refreshCatalog());
    EXPECT_FALSE(catalog.items.isEmpty());
}
