// The unsynced-changes guard and its backup dialog, driven through the dialog's widgets: the last
// attempt to send, the dump built once and reused by every retry, the phases and their actions.
#include "bindings/app_ui_requests.h"
#include "pending_op.h"
#include "bindings/registry.h"
#include "core/api_helper/cancel_token.h"
#include "core/config/env_config.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "views/shell/shell_session.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/modal_layer.h"
#include "services/sync/unsynced_changes_guard.h"
#include "services/upload/sidelined_uploads_service.h"
#include "services/upload/upload_session.h"
#include "support/eventually.h"
#include "support/scripted_http_server.h"
#include "start_flow/start_fixture.h"
#include "support/temp_home.h"
#include "views/sync/pending_sync_backup_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroSignal>
#include "services/sync/pending_sync_dump_service.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {
using Json = nlohmann::ordered_json;

// Builds the dump that the build hook hands out by default. Its fixed reference and checksum let a
// test recognise the same dump in every upload request.
PendingSyncDump twoOperations()
{
    PendingSyncDump dump;
    dump.reference = QStringLiteral("dlg-ref");
    dump.trigger = QStringLiteral("logout");
    dump.organizationId = QStringLiteral("org-1");
    dump.generatedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 30), Qt::UTC);
    // A sale waiting in the queue and a refused change parked aside.
    PendingSyncOp a = pendingOp(QStringLiteral("ps_crud"), QStringLiteral("PUT"), QStringLiteral("orders"), QStringLiteral("o1"));
    a.txId = 7;
    a.data = PendingSyncOp::Json{{"type", "sale"}};
    PendingSyncOp b = pendingOp(QStringLiteral("sidelined"), QStringLiteral("DELETE"), QStringLiteral("orders"), QStringLiteral("o2"));
    dump.operations = {a, b};
    // The checksum is computed from the serialized operations, so it has to come after they are
    // set. Changing an operation later would leave it out of step.
    dump.checksum = PendingSyncDumpFormat::checksumOf(dump.operationsJson());
    dump.sqlScript = QStringLiteral("BEGIN;\nCOMMIT;\n");
    return dump;
}

// Waits for the token's signal unless it already fired.
QCoro::Task<void> until(std::shared_ptr<CancelToken> token)
{
    // The signal of a token that is already cancelled has passed, so waiting for it here would
    // never end.
    if (!token->isCancelled())
        co_await qCoro(token.get(), &CancelToken::cancelled);
}

void click(QWidget *w) { StartFlowTest::click(w); }

// Runs the real guard and dialog while hooks stand in for the slow or outside steps. Tests steer
// the hooks through the fields below and read the counters afterwards. The fields should be set
// before startGuard(), because the first steps may read them right away.
class BackupDialogTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        activeLanguageObs().set(AppLanguage::English);
        // With no slide or fade time, dialogs and buttons reach their final state without the test
        // waiting for animations.
        ModalLayer::slideDurationMs() = 0;
        CustomButton::fadeDurationMs() = 0;
        Registry::install(&registry);
        UiRequests::install(std::make_shared<AppUiRequestHandler>());
        registry.lazy<SidelinedUploadsService>([](Registry &) { return std::make_unique<SidelinedUploadsService>(); });
        // A count above zero makes the guard open the dialog; with zero it answers true straight
        // away.
        registry.get<SidelinedUploadsService>().opCountNotifier.set(2);

        PendingSyncBackupDialog::Hooks &h = PendingSyncBackupDialog::hooks();
        h.drain = [this](std::function<void(int)> progress, std::shared_ptr<CancelToken> stop) -> QCoro::Task<void> {
            ++drains;
            // Progress is reported before the optional wait, so the line with the remaining work
            // can be checked while the drain is held open.
            progress(5);
            // When held, the drain ends once the dialog cancels the stop token, which is what the
            // Stop button has to bring about.
            if (drainUntilStopped)
                co_await until(stop);
        };
        h.build = [this](QString trigger) -> QCoro::Task<std::optional<PendingSyncDump>> {
            ++builds;
            triggers << trigger;
            if (buildGate)
                co_await until(buildGate);
            if (buildFails) {
                // Cleared before the throw, so one failure is followed by a working build on the
                // next try.
                buildFails = false;
                throw std::runtime_error("the queue could not be read");
            }
            std::optional<PendingSyncDump> copy = built; // what a co_return is given is moved out
            co_return copy;
        };
        h.upload = [this](PendingSyncDump dump) -> QCoro::Task<PendingSyncDumpUploadResult> {
            // The dump is recorded before the gate, so an upload that is still waiting already
            // counts in uploaded.
            uploaded.push_back(dump);
            if (uploadGate)
                co_await until(uploadGate);
            // Answers are used in order, one for each upload. When none are left, a default result
            // is returned, which the dialog shows as having no connection.
            PendingSyncDumpUploadResult next = answers.empty() ? PendingSyncDumpUploadResult{} : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            co_return next;
        };
        h.share = [this](PendingSyncDump) -> QCoro::Task<bool> { co_return shareWorks; };
        h.resumeConnection = [this]() -> QCoro::Task<void> {
            ++resumes;
            co_return;
        };
        // With 5 operations, 2 changes and 1 sale, the dialog text reads 1 sale and 2 - 1 = 1
        // other change.
        h.readQueue = []() -> QCoro::Task<PendingQueueSummary> { co_return PendingQueueSummary{5, 2, 1}; };
        window.resize(1280, 720);
        window.show();
    }
    void TearDown() override
    {
        UiRequests::install(nullptr);
        // The hooks capture this fixture, so they must be dropped before it is destroyed. The
        // registry is uninstalled for the same reason, being a member of the fixture.
        PendingSyncBackupDialog::resetHooks();
        Registry::install(nullptr);
        activeLanguageObs().set(AppLanguage::Arabic);
    }

    // Starts the guard without waiting for it; the result lands in answer later. Clearing answer
    // first lets a test call this twice and wait for the second result. The context defaults to
    // the shown window.
    void startGuard(QWidget *context = nullptr)
    {
        answer.reset();
        QCoro::connect(ensureUnsyncedChangesBackedUp(context ? context : &window, QStringLiteral("logout")), &window,
                       [this](bool a) { answer = a; });
    }
    // Looks the dialog up afresh on each call and gives null when none is open, so no stale
    // pointer is kept across a close.
    PendingSyncBackupDialog *dialog() const { return window.findChild<PendingSyncBackupDialog *>("PendingSyncBackupDialog"); }
    template <typename T = QWidget>
    T *part(const char *name) const
    {
        PendingSyncBackupDialog *d = dialog();
        return d ? d->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    // False covers three cases: no dialog, no such part, or a hidden part. A negative check should
    // therefore go with one that proves the dialog is open, such as inPhase().
    bool shown(const char *name) const
    {
        QWidget *w = part(name);
        return w && w->isVisible();
    }
    // A missing label gives an empty string instead of a crash, so a wrong name shows up as a text
    // mismatch.
    QString text(const char *name) const
    {
        QLabel *l = part<QLabel>(name);
        return l ? l->text() : QString();
    }
    bool inPhase(_BackupPhase phase) const { return dialog() && dialog()->phase() == phase; }
    // The running program's switch of language reaches the dialog as a language change.
    void speak(AppLanguage language)
    {
        // The language is set before the event so that the dialog finds the new one when it
        // rebuilds its texts. The event is delivered directly, so the texts can be checked on the
        // next line. A dialog must be open.
        activeLanguageObs().set(language);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(dialog(), &change);
    }
    QStringList rescueFiles() const
    {
        return QDir(PendingSyncDumpFiles::folder()).entryList(QDir::Files);
    }

    Registry registry;
    QWidget window;
    // Empty means the guard is still running; true lets the caller go on, false tells it to stay.
    std::optional<bool> answer;
    int drains = 0;
    int builds = 0;
    int resumes = 0;
    QStringList triggers;
    bool drainUntilStopped = false;
    bool buildFails = false;
    bool shareWorks = false;
    // A null gate means the step does not wait. With a token set, the step is held until the test
    // cancels it, which keeps a passing phase still long enough to check.
    std::shared_ptr<CancelToken> buildGate;
    std::shared_ptr<CancelToken> uploadGate;
    // An empty value stands for nothing left to save; the dialog then answers true without
    // uploading.
    std::optional<PendingSyncDump> built = twoOperations();
    std::vector<PendingSyncDumpUploadResult> answers;
    std::vector<PendingSyncDump> uploaded;
};
} // namespace

TEST_F(BackupDialogTest, NothingWaitingOrNoScreenAnswersWithoutADialog)
{
    registry.get<SidelinedUploadsService>().opCountNotifier.set(0);
    startGuard();
    ASSERT_EVENTUALLY(answer.has_value());
    EXPECT_TRUE(*answer);
    EXPECT_EQ(dialog(), nullptr);

    registry.get<SidelinedUploadsService>().opCountNotifier.set(1);
    // A context that is not on screen cannot carry a dialog. The answer must be false, as one
    // change is waiting, and the drain must not start.
    QWidget gone; // never shown
    startGuard(&gone);
    ASSERT_EVENTUALLY(answer.has_value());
    EXPECT_FALSE(*answer);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(drains, 0);
}

TEST_F(BackupDialogTest, RefusedSessionFailsAndTryAgainSendsTheSameDumpAgain)
{
    // The real upload, against a server that refuses the session twice, then takes the copy.
    ScriptedHttpServer server;
    const QString envPath = QDir(home.path()).filePath(".env.test");
    QFile env(envPath);
    ASSERT_TRUE(env.open(QIODevice::WriteOnly));
    env.write(("API_BASE_URL=" + server.baseUrl(QStringLiteral("/api/")) + "\n").toUtf8());
    env.close();
    EnvConfig::loadFile(envPath);
    UploadSession::token = [] { return std::optional<QString>(QStringLiteral("tok")); };
    // Replaces the recording hook for this test, so the attempts are counted on the server and not
    // in uploaded.
    PendingSyncBackupDialog::hooks().upload = PendingSyncDumpService::upload;
    const std::string path = "/api/powersync/pending-dumps";
    // The three replies are served in order: the first attempt and the first retry get 401, the
    // second retry gets 201.
    server.script(path, {401, R"({"message":"Unauthenticated."})"});
    server.script(path, {401, R"({"message":"Unauthenticated."})"});
    server.script(path, {201, R"({"data":{"reference":"R-9"}})"});

    startGuard();
    ASSERT_EVENTUALLY(inPhase(_BackupPhase::failed));
    // One local copy, owner-only in the rescue folder, while the server has not got it.
    EXPECT_EQ(rescueFiles(), QStringList{built->fileName()});
    EXPECT_EQ(text("pending_sync_backup_title"), QStringLiteral("Safety copy was NOT uploaded"));
    EXPECT_EQ(text("pending_sync_backup_message"),
              QStringLiteral("The session is no longer valid, so the safety copy could not be uploaded. Contact support "
                             "before logging out."));
    EXPECT_TRUE(shown("pending_sync_backup_failed_note"));
    for (const char *name : {"pending_sync_backup_cancel", "pending_sync_backup_retry", "pending_sync_backup_share"})
        EXPECT_TRUE(shown(name)) << name;
    for (const char *name : {"pending_sync_backup_stop", "pending_sync_backup_continue", "pending_sync_backup_hint",
                             "pending_sync_backup_shared", "pending_sync_backup_spinner"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_LE(dialog()->width(), 460);
    // The card grew with its content: nothing is cut off.
    ASSERT_EVENTUALLY(dialog()->height() >= dialog()->heightForWidth(dialog()->width()));

    click(part("pending_sync_backup_retry"));
    // The phase is already failed from the first attempt, so waiting for it alone could pass
    // before the retry is sent. The request count proves that a second one went out.
    ASSERT_EVENTUALLY(server.count(path) == 2 && inPhase(_BackupPhase::failed));
    click(part("pending_sync_backup_retry"));
    ASSERT_EVENTUALLY(inPhase(_BackupPhase::success));

    const std::vector<ScriptedHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const ScriptedHttpServer::Request &r : requests) {
        // All three requests carry the same reference and checksum. Together with the single build
        // counted below, this shows that retries reuse the first dump.
        EXPECT_EQ(r.fields.at("reference"), "dlg-ref");
        EXPECT_EQ(r.fields.at("checksum"), built->checksum.toStdString());
    }
    EXPECT_EQ(drains, 1);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(triggers, QStringList{"logout"});
    EXPECT_TRUE(rescueFiles().isEmpty()); // the server holds it: no copy of its rows is left in the clear

    EXPECT_EQ(text("pending_sync_backup_title"), QStringLiteral("Safety copy saved on the server"));
    // What the copy holds, in what the user made, in each language.
    EXPECT_EQ(text("pending_sync_backup_message"),
              QStringLiteral("Support can recover 1 sale and 1 other change the server had not confirmed from this safety copy. "
                             "You can safely continue."));
    speak(AppLanguage::Turkish);
    EXPECT_EQ(text("pending_sync_backup_message"),
              QStringLiteral("Sunucunun onaylamadığı 1 satış ve 1 diğer değişiklik bu güvenlik kopyasından destek ekibi tarafından "
                             "kurtarılabilir. Güvenle devam edebilirsiniz."));
    speak(AppLanguage::Arabic);
    EXPECT_EQ(text("pending_sync_backup_message"),
              QStringLiteral("يمكن للدعم استرجاع عملية بيع واحدة وتغيير واحد آخر لم يؤكد السيرفر استلامها من نسخة الأمان هذه. يمكنك المتابعة بأمان."));
    speak(AppLanguage::English);
    ASSERT_TRUE(shown("pending_sync_backup_reference_box"));
    EXPECT_EQ(text("pending_sync_backup_reference"), QStringLiteral("R-9"));
    // Emptied first, so that the check below can pass only if the click on the box did the
    // copying.
    QApplication::clipboard()->clear();
    click(part("pending_sync_backup_reference_box"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("R-9"));

    // Success alone does not end the guard; the caller is kept waiting until the user presses
    // Continue.
    EXPECT_FALSE(answer.has_value());
    click(part("pending_sync_backup_continue"));
    ASSERT_EVENTUALLY(answer.has_value());
    EXPECT_TRUE(*answer);
    // The token and the loaded settings are global and were changed by this test alone, so it
    // restores them itself; the fixture's TearDown does not.
    UploadSession::resetToDefaults();
    EnvConfig::resetForTests();
}

TEST_F(BackupDialogTest, StopEndsTheLastAttemptAndMovesOnToTheSafetyCopy)
{
    drainUntilStopped = true;
    // The gate holds the build open. Without it the preparing phase could be over before the test
    // looks at it.
    buildGate = CancelToken::create();
    built.reset(); // everything reached the server meanwhile
    startGuard();
    ASSERT_EVENTUALLY(shown("pending_sync_backup_remaining"));
    EXPECT_TRUE(inPhase(_BackupPhase::flushing));
    EXPECT_EQ(text("pending_sync_backup_title"), QStringLiteral("Sending pending changes"));
    EXPECT_EQ(text("pending_sync_backup_remaining"), QStringLiteral("Left to send: 1 sale and 1 other change (5 operations to upload)"));
    EXPECT_EQ(text("pending_sync_backup_hint"), QStringLiteral("Please wait — do not close the app."));
    auto *stop = part<CustomButton>("pending_sync_backup_stop");
    ASSERT_NE(stop, nullptr);
    EXPECT_FALSE(stop->isDisabled());

    click(stop);
    // The button is disabled within the click itself, before the drain has ended, so a second
    // press has no effect.
    EXPECT_TRUE(stop->isDisabled());
    ASSERT_EVENTUALLY(inPhase(_BackupPhase::preparing));
    EXPECT_EQ(text("pending_sync_backup_title"), QStringLiteral("Preparing a safety copy"));
    EXPECT_FALSE(shown("pending_sync_backup_stop"));
    EXPECT_FALSE(shown("pending_sync_backup_remaining"));

    // Releases the build, which returns no dump because built was cleared. The dialog must then
    // finish by itself, without a press on Continue.
    buildGate->cancel();
    ASSERT_EVENTUALLY(answer.has_value());
    EXPECT_TRUE(*answer); // nothing left to save: no safety copy
    EXPECT_TRUE(uploaded.empty());
    EXPECT_TRUE(rescueFiles().isEmpty());
}

TEST_F(BackupDialogTest, ShareLineFollowsTheOutcomeAndCancelResumesSyncing)
{
    // No answers are queued, so the first upload gets the default result and the dialog fails with
    // the connection message.
    startGuard();
    ASSERT_EVENTUALLY(inPhase(_BackupPhase::failed));
    EXPECT_EQ(text("pending_sync_backup_message"),
              QStringLiteral("No connection to the server. Connect to the internet and try again."));

    click(part("pending_sync_backup_share")); // fails
    // A failed share changes nothing visible that could be waited for, so pending events are run
    // before checking that the line is still hidden.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown("pending_sync_backup_shared"));
    shareWorks = true;
    click(part("pending_sync_backup_share"));
    ASSERT_EVENTUALLY(shown("pending_sync_backup_shared"));
    EXPECT_EQ(text("pending_sync_backup_shared"), QStringLiteral("File shared: ") + built->fileName());
    // A later failure must take away the line left by the earlier success, so that it reflects the
    // latest attempt.
    shareWorks = false;
    click(part("pending_sync_backup_share"));
    ASSERT_EVENTUALLY(!shown("pending_sync_backup_shared"));

    // A second "Try again" while the upload runs does nothing.
    uploadGate = CancelToken::create();
    click(part("pending_sync_backup_retry"));
    ASSERT_EVENTUALLY(inPhase(_BackupPhase::uploading));
    QCoro::connect(dialog()->run(), &window, [] {}); // as a second tap would, had the button stayed
    click(part("pending_sync_backup_retry"));
    uploadGate->cancel();
    ASSERT_EVENTUALLY(inPhase(_BackupPhase::failed));
    // One upload from the start plus one from the first retry makes 2. The extra run() and the
    // extra click during the upload added none.
    EXPECT_EQ(uploaded.size(), 2u);
    EXPECT_EQ(resumes, 0);

    click(part("pending_sync_backup_cancel"));
    ASSERT_EVENTUALLY(answer.has_value());
    EXPECT_FALSE(*answer);
    // Waited for separately, because syncing may resume after the answer has been delivered.
    // Before Cancel the count was still 0.
    ASSERT_EVENTUALLY(resumes == 1);
}

TEST_F(BackupDialogTest, TheShellAsksTheGuardOverTheCurrentScreenWithItsReason)
{
    ShellSession::reset();
    auto *stack = new QStackedWidget(&window);
    stack->resize(window.size());
    auto *screen = new QWidget(stack);
    stack->addWidget(screen);
    stack->show();
    // The shell is given no widget, so the screen to ask over has to come from the navigator's
    // stack.
    AppNavigator::setStack(stack);
    built.reset(); // everything went out during the last attempt

    std::optional<bool> shellAnswer;
    QCoro::connect(ShellSession::instance().ensureUnsyncedChangesBackedUp(QStringLiteral("switch_pharmacy")), &window,
                   [&](bool a) { shellAnswer = a; });
    ASSERT_EVENTUALLY(shellAnswer.has_value());
    EXPECT_TRUE(*shellAnswer);
    EXPECT_EQ(drains, 1); // the dialog ran
    // The reason given to the shell must arrive unchanged as the trigger of the dump.
    EXPECT_EQ(triggers, QStringList{"switch_pharmacy"});
    // The stack belongs to this test's window, so the navigator must let go of it before the
    // window is destroyed.
    AppNavigator::setStack(nullptr);
    ShellSession::reset();
}

TEST_F(BackupDialogTest, EmptyReferenceShowsNoBox)
{
    activeLanguageObs().set(AppLanguage::Arabic);
    // A successful upload with status 201 but an empty reference: the dialog still reaches
    // success, just without the box to copy from.
    answers = {PendingSyncDumpUploadResult{true, QString(), 201, std::nullopt}};
    startGuard();
    ASSERT_EVENTUALLY(inPhase(_BackupPhase::success));
    EXPECT_FALSE(shown("pending_sync_backup_reference_box"));
    EXPECT_EQ(text("pending_sync_backup_title"), QStringLiteral("تم حفظ نسخة الأمان على السيرفر"));
    EXPECT_EQ(text("pending_sync_backup_message"),
              QStringLiteral("يمكن للدعم استرجاع عملية بيع واحدة وتغيير واحد آخر لم يؤكد السيرفر استلامها من نسخة الأمان هذه. يمكنك المتابعة بأمان."));
    click(part("pending_sync_backup_continue"));
    ASSERT_EVENTUALLY(answer.has_value());
    EXPECT_TRUE(*answer);
}

TEST_F(BackupDialogTest, AFailedBuildOffersRetryInsteadOfWaitingForever)
{
    buildFails = true;
    // The failed build never reaches the upload, so this single answer is still there for the
    // retry.
    answers = {PendingSyncDumpUploadResult{true, QStringLiteral("R-1"), 201, std::nullopt}};
    startGuard();
    ASSERT_EVENTUALLY(inPhase(_BackupPhase::failed));
    EXPECT_EQ(text("pending_sync_backup_message"),
              QStringLiteral("The safety copy could not be prepared. Your data is still safe on this device. Please try again."));
    EXPECT_TRUE(shown("pending_sync_backup_retry"));
    EXPECT_TRUE(shown("pending_sync_backup_cancel"));
    EXPECT_FALSE(shown("pending_sync_backup_share")); // nothing built to share yet
    EXPECT_FALSE(shown("pending_sync_backup_spinner"));

    click(part("pending_sync_backup_retry"));
    ASSERT_EVENTUALLY(inPhase(_BackupPhase::success));
    // One build that threw and one that worked. A retry after a failed build has to build again,
    // unlike a retry after a failed upload.
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(drains, 1); // the last attempt to send runs once per dialog
    EXPECT_EQ(text("pending_sync_backup_reference"), QStringLiteral("R-1"));
    click(part("pending_sync_backup_continue"));
    ASSERT_EVENTUALLY(answer.has_value());
    EXPECT_TRUE(*answer);
}
