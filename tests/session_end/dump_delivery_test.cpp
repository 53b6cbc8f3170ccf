// Delivering a rescue dump: the multipart request and its own headers, how answers become results and
// sentences, the send time-out, the kept file, and the spool's default delivery against the stand-in.
#include "core/session/session_context.h"
#include "pending_op.h"
#include "bindings/init_configuration.h"
#include "bindings/init_power_sync.h"
#include "bindings/registry.h"
#include "core/api_helper/http_client.h"
#include "core/cache/app_storage.h"
#include "core/cache/storage_box.h"
#include "core/config/env_config.h"
#include "core/config/version_config.h"
#include "services/sync/pending_sync_dump_builder.h"
#include "services/sync/pending_sync_dump_service.h"
#include "services/sync/pending_sync_dump_spool.h"
#include "services/upload/sidelined_uploads_service.h"
#include "services/upload/upload_session.h"
#include "support/await_task.h"
#include "support/eventually.h"
#include "support/scripted_http_server.h"
#include "support/temp_home.h"

#include "start_flow/start_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {
using Json = nlohmann::ordered_json;
const std::string kDumpsPath = "/api/powersync/pending-dumps";

// One queued and one sidelined operation, so a form built from it carries op_count 2, queued_count
// 1 and sidelined_count 1. Tests pass no organisation, or an empty one, to see how the request
// leaves it out.
PendingSyncDump sampleDump(std::optional<QString> organization = QStringLiteral("org-1"))
{
    PendingSyncDump dump;
    dump.reference = QStringLiteral("ref-1");
    dump.trigger = QStringLiteral("logout");
    dump.organizationId = organization;
    dump.userId = QStringLiteral("user-7");
    // Fixed and in UTC, so the generated_at field can be compared as exact text:
    // "2026-03-05T09:30:00.000Z".
    dump.generatedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 30), Qt::UTC);
    PendingSyncOp queued = pendingOp(QStringLiteral("ps_crud"), QStringLiteral("PUT"), QStringLiteral("customers"), QStringLiteral("c1"));
    // An Arabic value, so comparing the operations field also covers text outside ASCII.
    queued.data = Json{{"name", "علي"}};
    queued.crudId = 1;
    queued.txId = 1;
    PendingSyncOp parked = pendingOp(QStringLiteral("sidelined"), QStringLiteral("DELETE"), QStringLiteral("orders"), QStringLiteral("o1"));
    dump.operations = {queued, parked};
    // The checksum is taken over the JSON text of the operations, so the list has to be complete
    // before this line. Changing the operations afterwards would leave the two out of step.
    dump.checksum = PendingSyncDumpFormat::checksumOf(dump.operationsJson());
    dump.sqlScript = QStringLiteral("BEGIN;\nDELETE FROM \"orders\" WHERE id = 'o1';\nCOMMIT;\n");
    return dump;
}

// Writes a small environment file into the test's home and loads it, which is how a test chooses
// the server that uploads go to. Calling it again replaces the file, so a test can switch servers
// halfway. A failed ASSERT here leaves only this helper, not the calling test.
void pointApiAt(const QString &home, const QString &apiBase)
{
    const QString path = QDir(home).filePath(".env.test");
    QFile env(path);
    ASSERT_TRUE(env.open(QIODevice::WriteOnly));
    env.write(("API_BASE_URL=" + apiBase + "\nAPP_ENVIRONMENT=development\nENABLE_LOGGING=false\n").toUtf8());
    // Closed before loading, so that buffered text has reached the disk when the same path is
    // read.
    env.close();
    EnvConfig::loadFile(path);
}

// Fixes the language to English, so the sentence can be compared with the constants below.
QString english(const PendingSyncDumpUploadResult &result)
{
    return PendingSyncDumpService::describeFailure(AppLanguage::English, result);
}

// The sentence expected for every result without a status code: a refused connection and a missing
// token both lead here. The next one belongs to 401 and 403, and the third to 503.
const QString kNoConnection = QStringLiteral("No connection to the server. Connect to the internet and try again.");
const QString kSession = QStringLiteral(
    "The session is no longer valid, so the safety copy could not be uploaded. Contact support before logging out.");
const QString kServer = QStringLiteral("The server could not store the safety copy. Please try again in a moment.");

class DumpDeliveryTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        pointApiAt(home.path(), server.baseUrl(QStringLiteral("/api/")));
        // Reads the member on each call, so a test changes the token simply by assigning to it.
        // The function holds a pointer to this fixture, which is why TearDown has to put the
        // defaults back.
        UploadSession::token = [this] { return token; };
        // With no package information the version header is sent as "unknown". This also clears a
        // version that an earlier test set.
        VersionConfig::setForTests(std::nullopt, std::nullopt);
    }
    void TearDown() override
    {
        UploadSession::resetToDefaults();
        EnvConfig::resetForTests();
    }
    // Waits until the upload has finished, so the dump passed by reference, even the default
    // temporary, outlives the whole request.
    PendingSyncDumpUploadResult upload(const PendingSyncDump &dump = sampleDump())
    {
        return awaitTask(PendingSyncDumpService::upload(dump));
    }

    ScriptedHttpServer server;
    // Either no value or an empty string counts as having no token.
    std::optional<QString> token = QStringLiteral("tok-1");
};
} // namespace

TEST_F(DumpDeliveryTest, SendsTheFormInOrderWithOnlyItsOwnHeaders)
{
    // The reference in the answer differs from the dump's own "ref-1", so the check below shows
    // that the server's value wins.
    server.script(kDumpsPath, {201, R"({"status":true,"data":{"reference":"R-1"}})"});
    const PendingSyncDump dump = sampleDump();
    const HttpHeaders sharedDefaults = HttpClient::shared().options().headers;
    // Plants a default header on the shared client for the length of one upload. The saved headers
    // go back straight afterwards, before any check, because the shared client outlives this test.
    HttpClient::shared().options().headers.insert(QStringLiteral("X-Shared-Default"), QStringLiteral("1"));
    const PendingSyncDumpUploadResult result = upload(dump);
    HttpClient::shared().options().headers = sharedDefaults;
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.reference, QStringLiteral("R-1"));
    EXPECT_EQ(result.statusCode, 201);
    EXPECT_EQ(result.error, std::nullopt);

    // Exactly one request: the upload is neither repeated nor preceded by another call.
    ASSERT_EQ(server.requests().size(), 1u);
    const ScriptedHttpServer::Request r = server.requests().front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, kDumpsPath);
    EXPECT_EQ(r.header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(r.header("Accept"), "application/json");
    EXPECT_EQ(r.header("organization_id"), "org-1");
    EXPECT_EQ(r.header("X-App-Version"), "unknown"); // the version was never loaded
    EXPECT_EQ(r.header("X-App-Platform"), "desktop");
    EXPECT_FALSE(r.hasHeader("X-Shared-Default")); // the shared client's defaults take no part

    EXPECT_EQ(r.fields.at("reference"), "ref-1");
    EXPECT_EQ(r.fields.at("trigger"), "logout");
    EXPECT_EQ(r.fields.at("organization_id"), "org-1");
    EXPECT_EQ(r.fields.at("checksum"), dump.checksum.toStdString());
    // The total is the sum of the two counts below: one operation from the queue and one
    // sidelined.
    EXPECT_EQ(r.fields.at("op_count"), "2");
    EXPECT_EQ(r.fields.at("queued_count"), "1");
    EXPECT_EQ(r.fields.at("sidelined_count"), "1");
    EXPECT_EQ(r.fields.at("generated_at"), "2026-03-05T09:30:00.000Z");
    // Meta is compared after parsing, so its spacing does not matter. Operations is compared as
    // raw text, because that text is what the checksum was taken over.
    EXPECT_EQ(Json::parse(r.fields.at("meta")), dump.toMetaJson());
    EXPECT_EQ(r.fields.at("operations"), dump.operationsJson().toStdString());
    ASSERT_EQ(r.fileNames.size(), 1u);
    // The scripted server records a file part as one string, made of the field name, the file name
    // and the content with colons between them.
    EXPECT_EQ(r.fileNames.front(), "sql_file:" + dump.fileName().toStdString() + ":" + dump.sqlScript.toStdString());

    // The version is set between two uploads in the same test, so the second header shows that it
    // is worked out for each request. Version 2.0.7 with build 8 becomes "2.0.7 (8)".
    VersionConfig::setForTests(VersionConfig::PackageInfo{"Kavelo", "app.kavelo.desktop", "2.0.7", "8"}, std::nullopt);
    server.script(kDumpsPath, {201, "{}"});
    upload(dump);
    EXPECT_EQ(server.requests().back().header("X-App-Version"), "2.0.7 (8)");
}

namespace {
// Keeps the raw bytes of one request and answers 201: the multipart body exactly as it was sent.
class RawCapture : public QObject {
public:
    RawCapture()
    {
        // No port is given, so the system picks a free one and the test reads it back with
        // serverPort().
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = server.nextPendingConnection();
            // A request can arrive in several pieces. Each piece is added to the bytes so far, and
            // the handler returns without answering until the whole request is there.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                raw += socket->readAll();
                const qsizetype head = raw.indexOf("\r\n\r\n");
                // Lower-cased because header names may be written in either case. The copy is used
                // only to find the length; the captured bytes stay as they were sent.
                const QByteArray headers = raw.left(head).toLower();
                const qsizetype at = headers.indexOf("content-length:");
                // Either search gives -1 while the header block is incomplete, and the positions
                // must not be used before both are known.
                if (head < 0 || at < 0)
                    return;
                qsizetype end = headers.indexOf("\r\n", at);
                // The header block was cut off before its closing blank line, so a content-length
                // in last place has no line break after it. Its value then runs to the end of the
                // block.
                end = end < 0 ? headers.size() : end;
                // The 4 is the length of the blank line's "\r\n\r\n" and the 15 that of
                // "content-length:". From "content-length: 42" the rest is " 42", trimmed to 42,
                // and the handler waits until 42 bytes have followed the blank line.
                if (raw.size() - head - 4 < headers.mid(at + 15, end - at - 15).trimmed().toLongLong())
                    return;
                // The body "{}" is the two bytes announced in the header. The upload counts the
                // 201 as accepted and ends.
                socket->write("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                              "Connection: close\r\n\r\n{}");
                // Closes only after the waiting bytes have been written, so the answer is not cut
                // short.
                socket->disconnectFromHost();
            });
        });
    }
    // Sockets handed out by the server are its children, so they are deleted together with it.
    QTcpServer server;
    QByteArray raw;
};
} // namespace

TEST_F(DumpDeliveryTest, FormPartsGoInTheirOrderWithTheScriptLastInUtf8)
{
    // The scripted server looks fields up by name and cannot show their order, so this test reads
    // the raw request instead.
    RawCapture capture;
    pointApiAt(home.path(), QStringLiteral("http://127.0.0.1:%1/api/").arg(capture.server.serverPort()));
    ASSERT_TRUE(upload().accepted);
    const std::string body = capture.raw.toStdString();
    size_t at = 0;
    // Each name is searched from the start of the request, and its position must lie beyond the
    // previous one. A part in the wrong place therefore fails under its own name. The closing
    // quote in the search text keeps one name from matching the beginning of a longer one.
    for (const char *name : {"reference", "trigger", "organization_id", "checksum", "op_count", "queued_count",
                             "sidelined_count", "generated_at", "meta", "operations", "sql_file"}) {
        const size_t next = body.find(std::string("name=\"") + name + "\"");
        ASSERT_NE(next, std::string::npos) << name;
        EXPECT_GT(next, at) << name;
        at = next;
    }
    // After the loop the position is that of the sql_file name. The text from there to the next
    // blank line is the rest of that part's own headers, without the script itself.
    const std::string sqlPart = body.substr(at, body.find("\r\n\r\n", at) - at);
    EXPECT_NE(sqlPart.find("; charset=utf-8"), std::string::npos) << sqlPart;
    EXPECT_NE(sqlPart.find("filename=\"" + sampleDump().fileName().toStdString() + "\""), std::string::npos) << sqlPart;
}

TEST_F(DumpDeliveryTest, WithoutAnOrganisationNeitherFieldNorHeaderIsSent)
{
    // An organisation that is absent and one that is present but empty have to give the same
    // request.
    for (const std::optional<QString> &organization : {std::optional<QString>(), std::optional<QString>(QString())}) {
        server.script(kDumpsPath, {201, "{}"});
        EXPECT_TRUE(upload(sampleDump(organization)).accepted);
        // The server keeps the requests of both rounds, so the last one belongs to this round.
        const ScriptedHttpServer::Request r = server.requests().back();
        EXPECT_FALSE(r.hasHeader("organization_id"));
        EXPECT_EQ(r.fields.count("organization_id"), 0u);
        // Shows that the form was read at all; otherwise the missing organization_id would prove
        // nothing.
        EXPECT_EQ(r.fields.count("reference"), 1u);
    }
}

TEST_F(DumpDeliveryTest, AnswersBecomeResultsAndSentences)
{
    // One server answer and what the upload has to make of it. On success only the reference is
    // compared; on failure the error and the sentence shown to the user.
    struct Case {
        int status;
        std::string body;
        std::string contentType;
        bool accepted;
        std::optional<QString> reference;
        std::optional<QString> error; // none: only checked to be present on failure
        QString sentence;             // empty on success
    };
    // The reference may stand under "data" or at the top level, and an empty 200 falls back to the
    // dump's own "ref-1". For a 422 the server's message is kept in the error, while the sentence
    // names only the status. The 503 answers with HTML, so its error text is left open.
    const std::vector<Case> cases{
        {201, R"({"data":{"reference":"R-1"}})", "application/json", true, QStringLiteral("R-1"), std::nullopt, {}},
        {200, R"({"reference":"R-2"})", "application/json", true, QStringLiteral("R-2"), std::nullopt, {}},
        {200, "", "application/json", true, QStringLiteral("ref-1"), std::nullopt, {}},
        {422, R"({"message":"The checksum is invalid."})", "application/json", false, std::nullopt,
         QStringLiteral("The checksum is invalid."), QStringLiteral("Upload failed (HTTP 422). Please try again.")},
        {401, R"({"message":"Unauthenticated."})", "application/json", false, std::nullopt, QStringLiteral("Unauthenticated."),
         kSession},
        {403, R"({"message":"Forbidden"})", "application/json", false, std::nullopt, QStringLiteral("Forbidden"), kSession},
        {503, "<html>down</html>", "text/html", false, std::nullopt, std::nullopt, kServer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        server.script(kDumpsPath, {c.status, c.body, c.contentType});
        const PendingSyncDumpUploadResult result = upload();
        EXPECT_EQ(result.accepted, c.accepted);
        EXPECT_EQ(result.statusCode, c.status);
        if (c.accepted) {
            EXPECT_EQ(result.reference, c.reference);
            // A success has no failure sentence to check.
            continue;
        }
        // Stops the test here if the error is missing, because the next line reads through it.
        ASSERT_TRUE(result.error.has_value());
        EXPECT_FALSE(result.error->isEmpty());
        if (c.error) {
            EXPECT_EQ(result.error, c.error);
        }
        EXPECT_EQ(english(result), c.sentence);
    }
}

TEST_F(DumpDeliveryTest, NoAnswerAndNoTokenGiveNoStatus)
{
    // Takes a free port from the system and gives it back when the inner block ends, so that
    // nothing listens there and the connection is refused.
    quint16 closedPort = 0;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
        closedPort = gone.serverPort();
    }
    pointApiAt(home.path(), QStringLiteral("http://127.0.0.1:%1/api/").arg(closedPort));
    const PendingSyncDumpUploadResult refused = upload();
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.statusCode, std::nullopt);
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_FALSE(refused.error->isEmpty());
    EXPECT_EQ(english(refused), kNoConnection);

    // Back to a server that would answer, so the missing token alone can be what keeps the next
    // uploads from being sent.
    pointApiAt(home.path(), server.baseUrl(QStringLiteral("/api/")));
    for (const std::optional<QString> &missing : {std::optional<QString>(), std::optional<QString>(QString())}) {
        token = missing;
        const PendingSyncDumpUploadResult result = upload();
        EXPECT_FALSE(result.accepted);
        EXPECT_EQ(result.statusCode, std::nullopt);
        EXPECT_EQ(result.error, QStringLiteral("missing_token"));
        // The sentence follows from the absent status, so a missing token reads like a lost
        // connection even though the error says "missing_token".
        EXPECT_EQ(english(result), kNoConnection);
    }
    // The first upload went to the closed port, and the two without a token ended before anything
    // was sent.
    EXPECT_TRUE(server.requests().empty());
}

TEST(DumpDeliveryText, SentencesFollowTheLanguage)
{
    // Filled in by hand, because the sentence depends only on the result and the language passed
    // in; no server or fixture is needed.
    PendingSyncDumpUploadResult refused{false, std::nullopt, 401, QStringLiteral("Unauthenticated.")};
    EXPECT_EQ(PendingSyncDumpService::describeFailure(AppLanguage::Arabic, refused),
              QStringLiteral("انتهت صلاحية الجلسة فلم يتم رفع نسخة الأمان. تواصل مع الدعم قبل تسجيل الخروج."));
    // 404 has no sentence of its own, so the general one is used with the number put into it.
    refused.statusCode = 404;
    EXPECT_EQ(PendingSyncDumpService::describeFailure(AppLanguage::Turkish, refused),
              QStringLiteral("Yükleme başarısız (HTTP 404). Lütfen tekrar deneyin."));
    EXPECT_EQ(PendingSyncDumpService::describeFailure(AppLanguage::Arabic, refused),
              QStringLiteral("فشل الرفع (HTTP 404). أعد المحاولة."));
}

TEST(DumpDeliveryTimeout, SendTimeGrowsWithTheSizeUpToTenMinutes)
{
    // One minute, plus one second for each full 16384 bytes, up to 600. So 16383 bytes still give
    // 60, 16384 give 61 and 32768 give 62. For 9000000 bytes it would be 60 + 549 = 609, which the
    // limit brings down to 600.
    const std::vector<std::pair<qint64, int>> table{{0, 60}, {10000, 60}, {16383, 60}, {16384, 61}, {32768, 62}, {9000000, 600}};
    for (const auto &[size, seconds] : table)
        EXPECT_EQ(PendingSyncDumpService::_sendTimeoutFor(size), seconds) << size;
}

TEST_F(DumpDeliveryTest, TheKeptFileIsTheScriptReadableByItsOwnerOnly)
{
    PendingSyncDump dump = sampleDump();
    const std::optional<QString> path = awaitTask(PendingSyncDumpService::writeToDisk(dump));
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(QFileInfo(*path).fileName(), dump.fileName());
    EXPECT_EQ(QFileInfo(*path).dir().dirName(), QStringLiteral("pending_sync_dumps"));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), dump.sqlScript);
    file.close();
    // Read and write for the group and for everyone else. The checks mask the file's permissions
    // with these and expect nothing to remain.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther;
    EXPECT_EQ(file.permissions() & others, QFileDevice::Permissions());

    // Written again: replaced, still owner-only.
    dump.sqlScript = QStringLiteral("-- shorter\n");
    // The second text is shorter than the first, so any rest of the old script would show up in
    // the comparison. The path stays the same because the file name comes from the dump, not from
    // its content.
    ASSERT_EQ(awaitTask(PendingSyncDumpService::writeToDisk(dump)), path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("-- shorter\n"));
    EXPECT_EQ(file.permissions() & others, QFileDevice::Permissions());

    // In the program's own data folder, which only its owner may enter; nothing in the documents.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(QFileInfo(*path).absolutePath(), QFileInfo(appData + "/pending_sync_dumps").absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(documents + "/pending_sync_dumps"));
    // On a folder the execute bits decide who may enter it, so they are checked here as well as
    // read and write.
    EXPECT_EQ(QFile::permissions(QFileInfo(*path).absolutePath()) & (others | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    // A folder that cannot be made: nothing, no throw.
    QDir(appData + "/pending_sync_dumps").removeRecursively();
    // An ordinary file takes the folder's name, so the folder cannot be created. The real folder
    // has to be removed first to free the name.
    QFile blocker(appData + "/pending_sync_dumps");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(awaitTask(PendingSyncDumpService::writeToDisk(dump)), std::nullopt);
}

// Copies an earlier version left in the documents folder move into the rescue folder, owner-only, and
// the spool still finds them where they now stand.
TEST_F(DumpDeliveryTest, CopiesInTheDocumentsFolderMoveToTheProgramsOwnFolder)
{
    const QString legacy = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/pending_sync_dumps";
    ASSERT_TRUE(QDir().mkpath(legacy));
    QFile old(legacy + "/old.sql");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("INSERT INTO orders VALUES ('o1');\n");
    old.close();
    // Readable by everyone on purpose, so that the owner-only check after the move has something
    // to detect.
    ASSERT_TRUE(QFile::setPermissions(old.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));

    // Asking for the folder is what carries out the move: right after this call the old folder is
    // gone and its file stands in the new one.
    const QString folder = PendingSyncDumpFiles::folder();
    EXPECT_FALSE(QFileInfo::exists(legacy));
    const QString moved = folder + "/old.sql";
    ASSERT_TRUE(QFileInfo::exists(moved));
    EXPECT_EQ(QFile::permissions(moved) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // Turns a path recorded before the move into the place where the file of that name stands now.
    EXPECT_EQ(PendingSyncDumpFiles::current(legacy + "/old.sql"), moved);
}

TEST(DumpReference, SupportReadsBackTheShortForm)
{
    // The first eight digits in upper case, split in the middle: "3f2a9c1b" becomes "3F2A-9C1B".
    // Braces around the identifier make no difference.
    EXPECT_EQ(PendingSyncDumpFiles::shortReference("3f2a9c1b-0d00-4088-8f8c-6635c03f138a"), "3F2A-9C1B");
    EXPECT_EQ(PendingSyncDumpFiles::shortReference("{3f2a9c1b-0d00-4088-8f8c-6635c03f138a}"), "3F2A-9C1B");
    EXPECT_EQ(PendingSyncDumpFiles::shortReference("R-9"), "R-9"); // the server's own reference stays
}

namespace {
// The stand-in with the registry filled as at start-up.
class DumpStandinTest : public StartFlowTest {
protected:
    void SetUp() override
    {
        StartFlowTest::SetUp();
        // The token is read at the time of each upload and starts out empty, so a test has to
        // assign one before it can deliver anything.
        UploadSession::token = [this] { return token; };
    }
    void TearDown() override
    {
        // The token function points into this fixture, so it is replaced before the rest is taken
        // down.
        UploadSession::resetToDefaults();
        StartFlowTest::TearDown();
    }
    QString signIn()
    {
        HttpClient client;
        RequestOptions login;
        login.method = QStringLiteral("POST");
        login.path = EnvConfig::apiBaseUrl() + QStringLiteral("auth/login");
        login.headers.insert(QStringLiteral("Accept"), QStringLiteral("application/json"));
        login.data = Json{{"email", "manager@demo.kavelo.test"}, {"password", "Kavelo-Demo-2026"}};
        const HttpResponse answer = awaitTask(client.fetch(login));
        return QString::fromStdString(answer.data["data"]["token"].get<std::string>());
    }

    std::optional<QString> token;
};
} // namespace

TEST_F(DumpStandinTest, TheServerTakesTheDumpOnlyFromAValidSession)
{
    // A token the server does not know, although it is not empty, so the request is sent and the
    // refusal comes from the server.
    token = QStringLiteral("not-a-session");
    EXPECT_EQ(awaitTask(PendingSyncDumpService::upload(sampleDump(std::nullopt))).statusCode, 401);

    // From here the session is valid, and the same dump without an organisation is stored.
    token = signIn();
    const PendingSyncDumpUploadResult stored = awaitTask(PendingSyncDumpService::upload(sampleDump(std::nullopt)));
    EXPECT_TRUE(stored.accepted) << stored.error.value_or(QString()).toStdString();
    EXPECT_EQ(stored.statusCode, 201);
    EXPECT_EQ(stored.reference, QStringLiteral("ref-1"));

    // The session is still valid, but the organisation is not this user's. That gives 403 instead
    // of 401, with the same sentence for the user.
    const PendingSyncDumpUploadResult foreign =
        awaitTask(PendingSyncDumpService::upload(sampleDump(QStringLiteral("someone-elses-pharmacy"))));
    EXPECT_FALSE(foreign.accepted);
    EXPECT_EQ(foreign.statusCode, 403);
    EXPECT_EQ(english(foreign), kSession);
}

TEST_F(DumpStandinTest, StartUpOpensTheSpoolAndTheDatabasePhaseDeliversItsDumps)
{
    token = signIn();
    // The same id as in the sample dump, which makes the first dump below belong to the signed-in
    // user.
    UploadSession::currentUserId = [] { return std::optional<QString>(QStringLiteral("user-7")); };
    ASSERT_TRUE(registry->isRegistered<PendingSyncDumpSpool>());
    EXPECT_FALSE(registry->hasBuilt<PendingSyncDumpSpool>()); // built on first use
    awaitTask(initRescueSpool(*registry));
    PendingSyncDumpSpool &spool = registry->get<PendingSyncDumpSpool>();

    PendingSyncDump mine = sampleDump(std::nullopt);
    // Differs only in its reference and its user, so ownership alone decides which of the two is
    // delivered.
    PendingSyncDump theirs = sampleDump(std::nullopt);
    theirs.reference = QStringLiteral("ref-2");
    theirs.userId = QStringLiteral("someone-else");
    // Put into the spool directly, so nothing has to be built from a database first.
    awaitTask(spool._add(mine));
    awaitTask(spool._add(theirs));
    ASSERT_EQ(spool.undeliveredCount.get(), 2);

    DatabasePhaseHooks{}.flushRescueSpool(); // what the database phase starts once the database is open
    // The flush is started without being waited for, so the count is polled. It falls from 2 to 1
    // when the signed-in user's dump has been delivered.
    ASSERT_EVENTUALLY(spool.undeliveredCount.get() == 1);
    ASSERT_EQ(spool._entries().size(), 1u);
    EXPECT_EQ(spool._entries().front()["reference"], "ref-2"); // kept until its owner signs in again
}

TEST_F(DumpDeliveryTest, RescueDumpsHoldOnlyTheSignedInPharmacysChangesAndNoAccountSecrets)
{
    // This fixture sets up neither storage nor a registry, so the test brings its own and has to
    // take both down again at the end.
    AppStorage::resetForTests();
    QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
    Registry registry;
    // Makes the local registry the one used everywhere. It has to be uninstalled before this
    // function returns, or the program would keep a pointer to a destroyed object.
    Registry::install(&registry);
    registry.lazy<SidelinedUploadsService>([](Registry &) { return std::make_unique<SidelinedUploadsService>(); });
    SidelinedUploadsService &parked = registry.get<SidelinedUploadsService>();
    // An hour, so that no timed retry touches the batches while the test runs.
    parked.retryIntervalMs = 3600 * 1000;
    awaitTask(parked.init());
    SidelinedBatch batch;
    batch.id = QStringLiteral("b1");
    batch.organizationId = QStringLiteral("org-1");
    // A user row with a password hash and a remember token beside an ordinary field. Only the
    // ordinary field may reach the dump.
    SidelinedOperation user{QStringLiteral("users"), QStringLiteral("PATCH"), QStringLiteral("u1"),
                            QVariantMap{{"email", "a@b.test"}, {"password", "$2y$10$hash"}, {"remember_token", "tok-secret"}},
                            std::nullopt, std::nullopt};
    batch.ops = {user};
    awaitTask(parked.addBatch(batch));
    SidelinedBatch elsewhere = batch; // another pharmacy's: not in this pharmacy's dump
    elsewhere.id = QStringLiteral("b2");
    elsewhere.organizationId = QStringLiteral("org-2");
    awaitTask(parked.addBatch(elsewhere));
    // With nobody signed in there is no dump.
    EXPECT_FALSE(awaitTask(PendingSyncDumpBuilder::build(QStringLiteral("session_expired"))).has_value());

    SessionState session;
    // The published session selects the pharmacy: with "org-1" the builder takes batch b1 and
    // leaves out b2.
    session.userId = QStringLiteral("u1");
    session.organizationId = QStringLiteral("org-1");
    SessionContext::publish(session);
    const std::optional<PendingSyncDump> dump = awaitTask(PendingSyncDumpBuilder::build(QStringLiteral("logout")));
    // Session and registry are cleared before the first ASSERT, because a failing ASSERT returns
    // at once and would leave both behind for the next test.
    SessionContext::clear();
    Registry::install(nullptr);
    ASSERT_TRUE(dump.has_value());
    ASSERT_EQ(dump->operations.size(), 1u);
    // Compared as a whole, so a secret field left in with an empty value would fail too.
    EXPECT_EQ(dump->operations.front().data, (Json{{"email", "a@b.test"}}));
    // The script and the JSON are both searched, since either could carry a secret that the other
    // lacks. The email must still be found, which shows that the row itself was not dropped.
    for (const QString &text : {dump->sqlScript, dump->operationsJson()}) {
        EXPECT_FALSE(text.contains(QStringLiteral("$2y$10$hash")));
        EXPECT_FALSE(text.contains(QStringLiteral("tok-secret")));
        EXPECT_TRUE(text.contains(QStringLiteral("a@b.test")));
    }
    StorageBox::flushAll();
    AppStorage::resetForTests();
}
