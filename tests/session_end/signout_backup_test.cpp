// Signing out with changes the server has not taken: the shell's guard opens the backup dialog with its
// real defaults against the stand-in, the safety copy lands on the server and on disk before the
// sign-out empties the upload queue; a refused copy keeps the user signed in and the queue whole.
#include "services/sync/pending_sync_dump_service.h"
#include "controllers/auth/auth_controller.h"
#include "views/shell/shell_session.h"
#include "services/auth/auth_service.h"
#include "services/upload/upload_session.h"
#include "start_flow/start_fixture.h"
#include "support/await_task.h"
#include "views/sync/pending_sync_backup_dialog.h"

#include "store.h"

#include <QLabel>
#include <QStandardPaths>

#include <syncdb/database.h>

namespace {
using Json = nlohmann::ordered_json;

const char *kUpload = "powersync/upload";
const char *kDumps = "powersync/pending-dumps";

syncdb::Rows rowsOf(const QString &sql, const QVariantList &params = {})
{
    return awaitTask(PowerSyncManager::db().getAll(sql, params));
}

void run(const QString &sql, const QVariantList &params)
{
    awaitTask(PowerSyncManager::execute(sql, params));
}

class SignOutBackupTest : public StartFlowTest {
protected:
    void SetUp() override
    {
        StartFlowTest::SetUp();
        activeLanguageObs().set(AppLanguage::English);
        PendingSyncBackupDialog::resetHooks();
        ShellSession::reset();
        UploadSession::resetToDefaults();
    }
    void TearDown() override
    {
        PendingSyncBackupDialog::resetHooks();
        ShellSession::reset();
        StartFlowTest::TearDown();
    }

    // The demo manager signed in on the demo pharmacy, its rows downloaded; the sync connection is then
    // taken down so that only the flows under test try to send the queue.
    void signInAndSync()
    {
        signInDemoManagerAndSync();
        if (HasFatalFailure())
            return;
        organizationId = demoOrganizationId;
        awaitTask(PowerSyncManager::disconnect());
        ASSERT_EVENTUALLY(!PowerSyncManager::syncStatus()->connected);
        for (const syncdb::Row &row : rowsOf(QStringLiteral("SELECT id FROM customers ORDER BY id")))
            syncedCustomers << row.value("id").toString();
        ASSERT_FALSE(syncedCustomers.isEmpty());
        ASSERT_EQ(queued(), 0);
        AppNavigator::clearAndShow(QStringLiteral("HomeEntry"), new QWidget());
    }

    // Two new customers in one transaction and a renamed synced one: three queued operations.
    void queueChanges()
    {
        run(QStringLiteral("INSERT INTO customers(id, organization_id, nickname) VALUES (?, ?, ?), (?, ?, ?)"),
            {localCustomers[0], organizationId, QStringLiteral("Walk-in 1"), localCustomers[1], organizationId,
             QStringLiteral("Walk-in 2")});
        run(QStringLiteral("UPDATE customers SET nickname = ? WHERE id = ?"),
            {QStringLiteral("Renamed offline"), syncedCustomers.first()});
        ASSERT_EQ(queued(), 3);
    }

    int queued() { return rowsOf(QStringLiteral("SELECT COUNT(*) AS n FROM ps_crud")).first().value("n").toInt(); }
    QStringList queueIds()
    {
        QStringList ids;
        for (const syncdb::Row &row : rowsOf(QStringLiteral("SELECT id FROM ps_crud ORDER BY id")))
            ids << row.value("id").toString();
        return ids;
    }
    int presentOf(const QStringList &ids)
    {
        int n = 0;
        for (const QString &id : ids)
            n += rowsOf(QStringLiteral("SELECT id FROM customers WHERE id = ?"), {id}).size();
        return n;
    }

    // The dumps the stand-in stored, read from its own file.
    std::vector<Json> storedDumps()
    {
        standin::Store store(QDir(home.path()).filePath("standin/standin.sqlite").toStdString());
        return store.query("SELECT reference, user_id, organization_id, fields FROM st_dumps ORDER BY received_at");
    }

    void startGuard()
    {
        answer.reset();
        QCoro::connect(ShellSession::instance().ensureUnsyncedChangesBackedUp(QStringLiteral("logout")), &window,
                       [this](bool a) { answer = a; });
    }
    PendingSyncBackupDialog *dialog() const { return window.findChild<PendingSyncBackupDialog *>("PendingSyncBackupDialog"); }
    QWidget *part(const char *name) const
    {
        PendingSyncBackupDialog *d = dialog();
        return d ? d->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
    }
    bool shown(const char *name) const
    {
        QWidget *w = part(name);
        return w && w->isVisible();
    }
    QString text(const char *name) const
    {
        auto *label = qobject_cast<QLabel *>(part(name));
        return label ? label->text() : QString();
    }
    bool inPhase(_BackupPhase phase) const { return dialog() && dialog()->phase() == phase; }

    QString organizationId;
    QStringList syncedCustomers;
    const QStringList localCustomers{QStringLiteral("local-cust-1"), QStringLiteral("local-cust-2")};
    std::optional<bool> answer;
};
} // namespace

TEST_F(SignOutBackupTest, StalledUploadIsBackedUpBeforeSignOutEmptiesTheQueue)
{
    signInAndSync();
    if (HasFatalFailure())
        return;
    queueChanges();
    // The last attempt hangs until the user stops it (should the stop come before it leaves, the
    // sign-out's own attempt meets the short hang instead); every later attempt is refused.
    server->scriptNext("POST", kUpload, {500, R"({"message":"stalled"})", 2000});
    for (int i = 0; i < 5; ++i)
        server->scriptNext("POST", kUpload, {500, R"({"message":"Server Error"})", 0});

    startGuard();
    ASSERT_EVENTUALLY(inPhase(_BackupPhase::flushing) && shown("pending_sync_backup_stop"));
    ASSERT_EVENTUALLY(text("pending_sync_backup_remaining") == "3 operation(s) left to send");
    click(part("pending_sync_backup_stop"));
    ASSERT_EVENTUALLY_WITHIN(inPhase(_BackupPhase::success), 15000);
    EXPECT_FALSE(answer.has_value()); // nothing is decided before the user continues
    EXPECT_EQ(text("pending_sync_backup_title"), "Safety copy saved on the server");
    ASSERT_TRUE(dialog()->dump().has_value());
    const PendingSyncDump dump = *dialog()->dump();
    EXPECT_EQ(dump.operations.size(), 3u);
    // The short form support reads back, not the bare id.
    EXPECT_EQ(text("pending_sync_backup_reference"), PendingSyncDumpFiles::shortReference(dump.reference));
    EXPECT_EQ(text("pending_sync_backup_reference").size(), 9);

    // The server holds the copy under the signed-in manager and the pharmacy.
    const std::vector<Json> stored = storedDumps();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()["reference"], dump.reference.toStdString());
    EXPECT_EQ(stored.front()["user_id"], registry->get<AuthService>().getCurrentUser()->id->toStdString());
    EXPECT_EQ(stored.front()["organization_id"], organizationId.toStdString());
    const Json fields = Json::parse(stored.front()["fields"].get<std::string>());
    EXPECT_EQ(fields["trigger"], "logout");
    EXPECT_EQ(fields["op_count"], "3");
    EXPECT_EQ(fields["queued_count"], "3");
    EXPECT_EQ(fields["sidelined_count"], "0");
    const Json operations = Json::parse(fields["operations"].get<std::string>());
    ASSERT_EQ(operations.size(), 3u);
    // Once the server holds the copy, none of its rows stays on this computer in the clear, and
    // nothing of the program's is in the documents folder.
    EXPECT_FALSE(QFileInfo::exists(PendingSyncDumpFiles::folder() + "/" + dump.fileName()));
    EXPECT_FALSE(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/pending_sync_dumps"));

    click(part("pending_sync_backup_continue"));
    ASSERT_EVENTUALLY(answer.has_value());
    EXPECT_TRUE(*answer);
    ASSERT_EVENTUALLY(dialog() == nullptr);
    EXPECT_EQ(queued(), 3); // the guard itself sends or deletes nothing

    // The sign-out empties the queue (nothing of it reached the server) and keeps the synced rows.
    EXPECT_TRUE(awaitTask(registry->get<AuthController>().logout()));
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(presentOf(syncedCustomers), syncedCustomers.size());
    for (const QString &id : localCustomers)
        EXPECT_TRUE(server->row("customers", id.toStdString()).is_null()) << id.toStdString();
    EXPECT_FALSE(registry->get<AuthController>().isLoggedIn);
    EXPECT_FALSE(cache().getter(CacheKeys::token));
}

TEST_F(SignOutBackupTest, RefusedSafetyCopyNeverLetsTheSignOutGoOn)
{
    signInAndSync();
    if (HasFatalFailure())
        return;
    queueChanges();
    const QStringList before = queueIds();
    for (int i = 0; i < 10; ++i)
        server->scriptNext("POST", kUpload, {500, R"({"message":"Server Error"})", 0});
    server->scriptNext("POST", kDumps, {500, R"({"message":"Server Error"})", 0});

    startGuard();
    ASSERT_EVENTUALLY_WITHIN(inPhase(_BackupPhase::failed), 15000);
    EXPECT_EQ(text("pending_sync_backup_title"), "Safety copy was NOT uploaded");
    EXPECT_EQ(text("pending_sync_backup_message"),
              "The server could not store the safety copy. Please try again in a moment.");
    EXPECT_TRUE(shown("pending_sync_backup_failed_note"));
    EXPECT_TRUE(shown("pending_sync_backup_cancel"));
    EXPECT_TRUE(shown("pending_sync_backup_retry"));
    EXPECT_FALSE(shown("pending_sync_backup_continue"));
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(storedDumps().empty());

    click(part("pending_sync_backup_cancel"));
    ASSERT_EVENTUALLY(answer.has_value());
    EXPECT_FALSE(*answer);
    EXPECT_EQ(queueIds(), before);
    EXPECT_TRUE(registry->get<AuthController>().isLoggedIn);
    EXPECT_TRUE(cache().getter(CacheKeys::token));
    // Cancel lets the regular sync go on.
    ASSERT_EVENTUALLY_WITHIN(PowerSyncManager::syncStatus()->connected, 15000);
    awaitTask(PowerSyncManager::disconnect());
}
