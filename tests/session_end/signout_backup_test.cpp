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
#include "core/widgets/app_confirm_dialog.h"
#include "views/settings/widgets/settings_bottom_actions.h"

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

    // A sale of 450.00 with its line, saved in one transaction as the point of sale saves it.
    void saveSale(const QString &orderId)
    {
        const QVariantList order{orderId, organizationId};
        const QVariantList line{orderId + QStringLiteral("-line"), orderId, organizationId};
        awaitTask(PowerSyncManager::writeTransaction([order, line](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            co_await tx.execute(QStringLiteral("INSERT INTO orders (id, organization_id, type, total) VALUES (?, ?, 'sale', 450.0)"), order);
            co_await tx.execute(QStringLiteral("INSERT INTO order_items (id, order_id, organization_id, total_quantity) VALUES (?, ?, ?, 1)"),
                                line);
        }));
    }
    // The confirmation with that title, answered yes.
    void confirm(const QString &title)
    {
        const auto body = [&]() -> ConfirmDialogBody * {
            for (ConfirmDialogBody *b : window.findChildren<ConfirmDialogBody *>("confirm_dialog"))
                if (!b->isClosed() && b->findChild<QLabel *>("confirm_title")->text() == title)
                    return b;
            return nullptr;
        };
        ASSERT_EVENTUALLY(body() != nullptr);
        click(body()->findChild<QWidget *>("confirm_button"));
    }

    // The user leaves the pharmacy by the settings' button while the sync round that holds the upload
    // of a sale waits `holdMs` for the server's answer (a slow or held network, released then).
    void leaveWhileTheRoundHoldsTheSale(const char *button, const QString &confirmation, int holdMs, const QString &landing);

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
    ASSERT_EVENTUALLY(text("pending_sync_backup_remaining") == "Left to send: 2 changes (3 operations to upload)");
    click(part("pending_sync_backup_stop"));
    ASSERT_EVENTUALLY_WITHIN(inPhase(_BackupPhase::success), 15000);
    EXPECT_FALSE(answer.has_value()); // nothing is decided before the user continues
    EXPECT_EQ(text("pending_sync_backup_title"), "Safety copy saved on the server");
    EXPECT_EQ(text("pending_sync_backup_message"),
              "Support can recover 2 changes the server had not confirmed from this safety copy. You can safely continue.");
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

void SignOutBackupTest::leaveWhileTheRoundHoldsTheSale(const char *button, const QString &confirmation, int holdMs,
                                                       const QString &landing)
{
    signInDemoManagerAndSync();
    if (HasFatalFailure())
        return;
    organizationId = demoOrganizationId;
    ASSERT_EQ(queued(), 0);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Settings"));
    new SettingsBottomActions(page);
    AppNavigator::clearAndShow(QStringLiteral("Settings"), page);

    // The sync client's own round takes the sale and sends it; its answer is held.
    const int uploadsBefore = server->requestCount("POST", kUpload);
    server->scriptNext("POST", kUpload, {0, "", holdMs});
    const QString sale = QStringLiteral("held-sale-1");
    saveSale(sale);
    ASSERT_EVENTUALLY_WITHIN(server->requestCount("POST", kUpload) > uploadsBefore, 15000);
    ASSERT_GT(queued(), 0) << "the round was answered before the user left";

    click(find(QString::fromLatin1(button)));
    confirm(confirmation);
    // The last attempt shows first, and it tells what waits in what the user made.
    ASSERT_EVENTUALLY(inPhase(_BackupPhase::flushing));
    EXPECT_EQ(text("pending_sync_backup_title"), "Sending pending changes");
    ASSERT_EVENTUALLY(text("pending_sync_backup_remaining") == "Left to send: 1 sale (2 operations to upload)");

    // Once the held answer comes, the last attempt ends with everything on the server: no safety copy
    // is made, nothing asks the user to go on, and the session ends.
    ASSERT_EVENTUALLY_WITHIN(dialog() == nullptr, 30000);
    ASSERT_EVENTUALLY_WITHIN(route() == landing, 30000);
    EXPECT_EQ(server->requestCount("POST", kDumps), 0);
    EXPECT_TRUE(storedDumps().empty());
    EXPECT_TRUE(QDir(PendingSyncDumpFiles::folder()).entryList(QDir::Files).isEmpty());
    // Nothing lost: the sale and its line are on the server.
    EXPECT_FALSE(server->row("orders", sale.toStdString()).is_null());
    EXPECT_FALSE(server->row("order_items", (sale + "-line").toStdString()).is_null());
}

TEST_F(SignOutBackupTest, LogOutWhileTheRoundHoldingTheSaleIsSlowSendsItAndKeepsNoSafetyCopy)
{
    leaveWhileTheRoundHoldsTheSale("settings_logout", "Are you sure you want to log out?", 6000, "LoginScreen");
    EXPECT_FALSE(registry->get<AuthController>().isLoggedIn);
}

TEST_F(SignOutBackupTest, SwitchPharmacyWhileTheNetworkHoldsTheSaleSendsItOnceReleased)
{
    leaveWhileTheRoundHoldsTheSale("settings_switch_pharmacy", "Switch pharmacy?", 10000, "PharmacySelectionScreen");
    EXPECT_TRUE(registry->get<AuthController>().isLoggedIn);
}
