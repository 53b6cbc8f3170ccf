// The rescue dump spool: delivery only with a session, failures recorded, corrupt and missing files.
#include "pending_op.h"
#include "core/cache/app_storage.h"
#include "core/session/session_context.h"
#include "services/sync/pending_sync_dump_builder.h"
#include "services/sync/pending_sync_dump_spool.h"
#include "support/await_task.h"
#include "support/temp_home.h"

#include <QFile>

namespace {
using Json = nlohmann::ordered_json;

// Builds a dump of one queued DELETE on orders. The checksum is taken from operationsJson(), so
// the operations have to be set before it; a change to them afterwards would leave a checksum that
// no longer matches. A null userId gives a dump that belongs to nobody.
PendingSyncDump dumpOf(const QString &reference, const QString &userId)
{
    PendingSyncDump dump;
    dump.reference = reference;
    dump.trigger = QStringLiteral("session_expired");
    dump.userId = userId;
    dump.generatedAt = QDateTime::currentDateTime();
    PendingSyncOp op = pendingOp(QStringLiteral("ps_crud"), QStringLiteral("DELETE"), QStringLiteral("orders"), QStringLiteral("o1"));
    dump.operations = {op};
    dump.checksum = PendingSyncDumpFormat::checksumOf(dump.operationsJson());
    dump.sqlScript = QStringLiteral("SQL");
    return dump;
}

// Runs a real spool in a temporary home with its three outside hooks replaced: the session token,
// the current user and the upload. A test signs in by setting `token` and chooses the server's
// reply by setting `answer`, as the hooks read both anew on each call.
class SpoolTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        AppStorage::resetForTests();
        QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
        spool.sessionToken = [this] { return token; };
        spool.currentUserId = [] { return std::optional<QString>(QStringLiteral("user-7")); };
        spool.upload = [this](PendingSyncDump dump, QString) -> QCoro::Task<PendingSyncDumpUploadResult> {
            // The reference is recorded whatever the reply, so `delivered` lists attempts, the
            // refused ones included.
            delivered.push_back(dump.reference);
            PendingSyncDumpUploadResult copy = answer;
            co_return copy;
        };
        awaitTask(spool.init());
    }
    void TearDown() override { AppStorage::resetForTests(); }
    // Looks an entry up by its reference. Without a match it gives a JSON null, so is_null() on
    // the result means that the spool no longer lists the dump.
    Json entry(const QString &reference)
    {
        for (const Json &e : spool._entries())
            if (e["reference"] == reference.toStdString())
                return e;
        return nullptr;
    }
    PendingSyncDumpSpool spool;
    std::optional<QString> token;
    PendingSyncDumpUploadResult answer{false, std::nullopt, 503, QStringLiteral("Service Unavailable")};
    std::vector<QString> delivered;
};
} // namespace

TEST_F(SpoolTest, DeliversOnlyWithASessionAndRecordsFailures)
{
    awaitTask(spool._add(dumpOf("r1", "user-7")));
    awaitTask(spool._add(dumpOf("r2", "someone-else")));
    // The count covers both dumps, also the one that the current user may not send.
    EXPECT_EQ(spool.undeliveredCount.get(), 2);
    // The path is read now because the entry that holds it is gone once the dump is delivered.
    const QString sql = QString::fromStdString(entry("r1")["sqlPath"].get<std::string>());
    EXPECT_EQ(QFile(sql).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    awaitTask(spool.flush()); // no session token: nothing attempted
    EXPECT_TRUE(delivered.empty());
    // The key is absent until a first attempt is made, rather than being zero.
    EXPECT_FALSE(entry("r1").contains("attempts"));

    token = QStringLiteral("tok");
    // With a token, each flush tries r1 once. The 503 leaves it in the spool, so the second flush
    // sends it again and attempts reaches 2.
    awaitTask(spool.flush());
    awaitTask(spool.flush());
    EXPECT_EQ(delivered, (std::vector<QString>{"r1", "r1"})); // the other account's dump waits for its owner
    EXPECT_EQ(entry("r1")["attempts"], 2);
    EXPECT_EQ(entry("r1")["lastStatusCode"], 503);
    EXPECT_EQ(entry("r1")["lastError"], "Service Unavailable");

    answer = {true, std::nullopt, 200, std::nullopt};
    // A successful upload removes both the entry and its script file. The count falls from 2 to 1,
    // which is r2.
    awaitTask(spool.flush());
    EXPECT_TRUE(entry("r1").is_null());
    EXPECT_FALSE(QFile::exists(sql));
    EXPECT_EQ(spool.undeliveredCount.get(), 1);
}

TEST_F(SpoolTest, CorruptFilesAreKeptAndMissingFilesDropTheEntry)
{
    token = QStringLiteral("tok");
    awaitTask(spool._add(dumpOf("bad", "user-7")));
    awaitTask(spool._add(dumpOf("gone", "user-7")));
    QFile ops(QString::fromStdString(entry("bad")["operationsPath"].get<std::string>()));
    ASSERT_TRUE(ops.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Still valid JSON, but an object where the operations should be an array, so parsing alone
    // would not reject it.
    ops.write("{\"not\":\"an array\"}");
    ops.close();
    // Losing the script file is enough for the entry to be dropped, even though its operations
    // file was left alone.
    QFile::remove(QString::fromStdString(entry("gone")["sqlPath"].get<std::string>()));
    awaitTask(spool.flush());
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(entry("bad")["lastError"], "local_file_corrupt");
    // No request was made, so there is no status code to record, unlike the 503 of a refused
    // upload.
    EXPECT_EQ(entry("bad")["lastStatusCode"], nullptr);
    EXPECT_TRUE(QFile::exists(ops.fileName()));
    EXPECT_TRUE(entry("gone").is_null());
}

TEST_F(SpoolTest, CaptureSpoolsTheBuiltDumpAndSlowCaptureGivesNothing)
{
    // The capture awaits this hook, spools the dump it yields and returns that dump's reference.
    // When the hook yields no dump, the capture returns nullopt.
    spool.buildDump = []() -> QCoro::Task<std::optional<PendingSyncDump>> { co_return dumpOf("cap", "user-7"); };
    EXPECT_EQ(awaitTask(spool.captureBeforeForcedTeardown()), QStringLiteral("cap"));
    EXPECT_FALSE(entry("cap").is_null());
    spool.buildDump = []() -> QCoro::Task<std::optional<PendingSyncDump>> { co_return std::nullopt; };
    EXPECT_EQ(awaitTask(spool.captureBeforeForcedTeardown()), std::nullopt);
}

// A switch of account during a flush: the dumps of the account that was are not sent under the next
// one's token, and each goes with the token its owner was checked with. A dump without its account is
// never sent, nor is one kept.
TEST_F(SpoolTest, ASwitchOfAccountDuringAFlushSendsNothingUnderTheNextAccount)
{
    token = QStringLiteral("tok-a");
    QString user = QStringLiteral("user-7");
    // Reads the local variable by reference, so a change of user made inside the upload hook is
    // seen by the rest of the same flush.
    spool.currentUserId = [&user] { return std::optional<QString>(user); };
    awaitTask(spool._add(dumpOf("nobody", QString())));
    awaitTask(spool._add(dumpOf("a1", "user-7")));
    awaitTask(spool._add(dumpOf("a2", "user-7")));
    std::vector<std::pair<std::string, std::string>> sent;
    spool.upload = [&](PendingSyncDump dump, QString with) -> QCoro::Task<PendingSyncDumpUploadResult> {
        sent.emplace_back(dump.reference.toStdString(), with.toStdString());
        if (sent.size() == 1) { // B signs in while the first is on its way
            token = QStringLiteral("tok-b");
            user = QStringLiteral("user-b");
            SessionState b;
            b.userId = user;
            b.organizationId = QStringLiteral("org-b");
            SessionContext::publish(b);
        }
        // The first upload succeeds, so a1 leaves the spool. What remains to be tried is a2, whose
        // owner user-7 is no longer the current user.
        co_return PendingSyncDumpUploadResult{true, std::nullopt, 200, std::nullopt};
    };
    awaitTask(spool.flush());
    // This flush runs entirely as user-b with tok-b, and still must not pick up a2.
    awaitTask(spool.flush());
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{{"a1", "tok-a"}}));
    EXPECT_FALSE(entry("a2").is_null());
    EXPECT_FALSE(entry("nobody").is_null());

    // Capture refuses a dump without an owner outright, whereas "nobody", put in directly with
    // _add, stays listed but unsent.
    spool.buildDump = []() -> QCoro::Task<std::optional<PendingSyncDump>> { co_return dumpOf("ownerless", QString()); };
    EXPECT_EQ(awaitTask(spool.captureBeforeForcedTeardown()), std::nullopt);
    EXPECT_TRUE(entry("ownerless").is_null());
    // The published session is static state and would outlive this test.
    SessionContext::clear();
}
