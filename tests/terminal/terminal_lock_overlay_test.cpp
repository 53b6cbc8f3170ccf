#include "core/localization/app_language.h"
#include "core/widgets/labeled_text_field.h"
#include "terminal_fixture.h"
#include "views/terminal/terminal_lock_overlay.h"
#include "views/terminal/terminal_operator_chip.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>

#include <memory>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace terminal_test;

namespace {
class OverlayTest : public TerminalTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the rows need an open database and the overlay needs
        // the published service instance.
        TerminalTest::SetUp();
        activeLanguageObs().set(AppLanguage::English);
        terminalOverridePickerRequested().set(false);
        seedPharmacy();
        root = std::make_unique<QWidget>();
        root->resize(900, 700);
        // The root widget owns the overlay through Qt's parent link, so this pointer is not
        // deleted here and is no longer valid once root is reset.
        overlay = new TerminalLockOverlay(root.get());
        root->show();
    }
    void TearDown() override
    {
        // The widgets go before the base class takes down the service and the database they work
        // with.
        root.reset();
        terminalOverridePickerRequested().set(false);
        activeLanguageObs().set(AppLanguage::Arabic);
        TerminalTest::TearDown();
    }
    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        return root->findChild<T *>(name);
    }
    TerminalPicker *picker() const { return overlay->picker(); }
    // The assertion leaves only this helper. When a button is missing the test is marked as failed
    // but carries on with its next line.
    void click(const QString &name)
    {
        auto *b = find<QPushButton>(name);
        ASSERT_TRUE(b) << name.toStdString();
        b->click();
    }
    QString text(const QString &name) const { return find<QLabel>(name) ? find<QLabel>(name)->text() : QString(); }
    // sendEvent delivers the key before it returns, so the caller can check the picker on the next
    // line without waiting.
    void key(int k, const QString &t = QString())
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, t);
        QApplication::sendEvent(find("terminal-pin"), &press);
    }

    std::unique_ptr<QWidget> root;
    TerminalLockOverlay *overlay = nullptr;
};
} // namespace

TEST_F(OverlayTest, PickOperatorThenPinUnlocks)
{
    ASSERT_EVENTUALLY(service->terminalMode.get()); // the activated terminal account locks the screen
    ASSERT_EVENTUALLY(overlay->isVisible() && find("terminal-candidate-emp-a2"));
    EXPECT_EQ(text("terminal-picker-title"), "Who is working now?");
    EXPECT_EQ(find("terminal-pin")->layoutDirection(), Qt::LeftToRight);
    click("terminal-candidate-emp-a2");
    EXPECT_EQ(picker()->step(), TerminalPicker::Step::pin);
    EXPECT_EQ(text("terminal-pin-name"), "Cashier A");
    // There is no confirm button to press: the fourth digit submits the PIN. The check finishes
    // later, so the overlay's disappearance is awaited.
    for (const char *k : {"terminal-key-2", "terminal-key-4", "terminal-key-6", "terminal-key-8"})
        click(k);
    ASSERT_EVENTUALLY(!overlay->isVisible());
    ASSERT_TRUE(TerminalOperatorState::active().get());
    EXPECT_EQ(TerminalOperatorState::active().get()->employeeId, "emp-a2");
}

TEST_F(OverlayTest, WrongPinMessageAndKeyboardRules)
{
    ASSERT_EVENTUALLY(find("terminal-candidate-emp-a2"));
    click("terminal-candidate-emp-a2");
    // Arabic-Indic digits on the keyboard type ASCII digits; the fourth submits at once.
    key(Qt::Key_1, QString::fromUtf8("١"));
    key(Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(picker()->pin(), "11");
    // Sent without text, so the picker has to recognise it by its key code. It takes off one
    // digit, from "11" to "1".
    key(Qt::Key_Backspace);
    EXPECT_EQ(picker()->pin(), "1");
    key(Qt::Key_2, QString::fromUtf8("٢"));
    key(Qt::Key_3, QStringLiteral("3"));
    EXPECT_EQ(picker()->pin(), "123");
    {
        // The PIN is compared on the shared thread pool. Its threads are held while the 4th and
        // 5th keys are typed: on a loaded machine the check could otherwise be done before the
        // 4th key returns.
        // Shared: a holder that starts only after this scope (the pool busy elsewhere) still finds its
        // permit, instead of waiting on a semaphore gone and holding the pool to the end of the process.
        QThreadPool *pool = QThreadPool::globalInstance();
        const auto hold = std::make_shared<QSemaphore>();
        const int threads = pool->maxThreadCount();
        // Frees the holders when the scope ends, however it is left. Only then can the queued PIN
        // check get a thread, so the assertions on the busy state have to stay inside this block.
        const auto release = qScopeGuard([&] { hold->release(threads); });
        // One blocking job for each thread the pool may run, and as many permits at release. With
        // 4 threads, 4 jobs wait and 4 permits free them; fewer jobs would leave a thread on which
        // the check could finish early.
        for (int i = 0; i < threads; ++i)
            pool->start([hold] { hold->acquire(); });
        key(Qt::Key_4, QStringLiteral("4"));
        EXPECT_TRUE(picker()->busy());
        key(Qt::Key_5, QStringLiteral("5")); // ignored while busy
        EXPECT_EQ(picker()->pin(), "1234");
    }
    ASSERT_EVENTUALLY(!picker()->busy());
    EXPECT_EQ(picker()->pin(), "");
    // Five tries are allowed, so the first wrong one leaves four. The failed entry has also been
    // emptied, ready for a new PIN.
    EXPECT_EQ(text("terminal-pin-error"), "Wrong PIN. 4 attempts left.");
    activeLanguageObs().set(AppLanguage::Arabic);
    // Arabic has a dual form: two attempts are written as one word without a numeral, while three
    // take the numeral and the plural.
    const TerminalSignInResult two{TerminalSignInStatus::wrongPin, 2, std::nullopt};
    EXPECT_EQ(terminalSignInMessage(two), QString::fromUtf8("الرمز السري غير صحيح. باقي محاولتان."));
    const TerminalSignInResult three{TerminalSignInStatus::wrongPin, 3, std::nullopt};
    EXPECT_EQ(terminalSignInMessage(three), QString::fromUtf8("الرمز السري غير صحيح. باقي 3 محاولات."));
    activeLanguageObs().set(AppLanguage::English);
    // The wait is cut down to whole seconds: 30900 ms is shown as 30, not 31.
    const TerminalSignInResult locked{TerminalSignInStatus::lockedOut, std::nullopt, std::chrono::milliseconds(30900)};
    EXPECT_EQ(terminalSignInMessage(locked), "Too many wrong attempts. Try again in 30 seconds.");
    key(Qt::Key_Escape);
    EXPECT_EQ(picker()->step(), TerminalPicker::Step::list);
    EXPECT_FALSE(TerminalOperatorState::active().get());
}

TEST_F(OverlayTest, EnrolmentAgainstTheStandin)
{
    startStandin();
    // Without a PIN row the same click on the cashier leads to enrolment instead of PIN entry. The
    // overlay may already show the old row, so the wait below also asks for the change-PIN button
    // to be gone.
    sql("DELETE FROM terminal_pins");
    ASSERT_EVENTUALLY(find("terminal-candidate-emp-a2") && !find("terminal-change-pin-emp-a2"));
    click("terminal-candidate-emp-a2");
    EXPECT_EQ(picker()->step(), TerminalPicker::Step::enroll);
    EXPECT_EQ(text("terminal-enroll-subtitle"), "Set your PIN");
    auto field = [&](const char *name) { return find<LabeledTextField>(name)->field(); };
    field("terminal-enroll-password")->setText(kPassword);
    field("terminal-enroll-pin")->setText("1357");
    field("terminal-enroll-confirm")->setText("1358");
    click("terminal-enroll-submit");
    EXPECT_EQ(text("terminal-enroll-error"), "The two PINs do not match.");
    // "135" is too short and also differs from "1357", yet the length message appears, so length
    // is checked before equality. Both messages are read straight after the click, with no wait
    // for an answer.
    field("terminal-enroll-confirm")->setText("135");
    click("terminal-enroll-submit");
    EXPECT_EQ(text("terminal-enroll-error"), "The PIN is 4 digits.");
    field("terminal-enroll-password")->setText("wrong-password");
    field("terminal-enroll-confirm")->setText("1357");
    click("terminal-enroll-submit");
    ASSERT_EVENTUALLY(!picker()->busy());
    EXPECT_EQ(text("terminal-enroll-error"), "Wrong password.");
    EXPECT_EQ(field("terminal-enroll-pin")->text(), "1357"); // the fields keep their content
    field("terminal-enroll-password")->setText(kPassword);
    click("terminal-enroll-submit");
    ASSERT_EVENTUALLY(!overlay->isVisible());
    // A successful enrolment also signs the cashier in; the new PIN is not asked for again.
    EXPECT_EQ(TerminalOperatorState::active().get()->employeeId, "emp-a2");
}

TEST_F(OverlayTest, OverrideListsManagersAndChipMenus)
{
    ASSERT_EVENTUALLY(service->terminalMode.get());
    // Signs in through the service and not the picker, so the overlay has to hide by following the
    // operator state.
    ASSERT_EQ(awaitTask(service->signInWithPin(cashier(), "2468")).status, TerminalSignInStatus::ok);
    ASSERT_EVENTUALLY(!overlay->isVisible());
    TerminalOperatorChip chip;
    EXPECT_TRUE(chip.isVisibleTo(nullptr) || !chip.isHidden());
    EXPECT_EQ(chip.labelText(), "Cashier A");
    EXPECT_EQ(chip.menuValues(), (QStringList{"switch", "override"}));
    chip.choose("override");
    ASSERT_EVENTUALLY(overlay->isVisible() && picker() && find("terminal-candidate-emp-a1"));
    EXPECT_EQ(picker()->objectName(), "terminal-picker-override");
    // The override picker offers managers only, so the cashier who is asking is not in the list.
    EXPECT_FALSE(find("terminal-candidate-emp-a2"));
    EXPECT_EQ(text("terminal-picker-title"), "Choose the approving manager");
    // Going back withdraws the request and leaves the cashier signed in, so the overlay hides
    // again without a PIN.
    click("terminal-override-back");
    EXPECT_FALSE(terminalOverridePickerRequested().get());
    ASSERT_EVENTUALLY(!overlay->isVisible());

    // Override in force: switch and end only; a manager alone: switch and the idle setting.
    TerminalOperator asking = *TerminalOperatorState::active().get();
    // The chip tells an approval from an ordinary manager by this value alone: with the asking
    // cashier stored, the manager is labelled as an approval, and once it is cleared the same
    // manager gets the idle setting.
    service->overriddenOperator.set(asking);
    TerminalOperator boss{kTerminalUser, kOrg, "emp-a1", kManagerUser, QString("manager"), QString("Manager A")};
    TerminalOperatorState::active().set(boss);
    EXPECT_EQ(chip.menuValues(), (QStringList{"switch", "end_override"}));
    EXPECT_EQ(chip.labelText(), "Manager approval: Manager A");
    service->overriddenOperator.set(std::nullopt);
    EXPECT_EQ(chip.menuValues(), (QStringList{"switch", "idle"}));
    chip.choose("switch");
    ASSERT_EVENTUALLY(!TerminalOperatorState::active().get());
    EXPECT_TRUE(chip.isHidden());
}

TEST_F(OverlayTest, IdleDialogMarksTheStoredChoice)
{
    // 7 is a valid setting but not one of the offered choices, so no button is marked. The 15
    // stored below has a button, and that one is marked.
    settings.insert(TerminalOperatorService::kIdleKey, 7);
    std::unique_ptr<QWidget> card(buildIdleLockCard(service->idleMinutes()));
    for (int m : TerminalOperatorChip::kIdleChoices)
        EXPECT_FALSE(card->findChild<QPushButton *>("terminal-idle-" + QString::number(m))->property("selectedChoice").toBool());
    settings.insert(TerminalOperatorService::kIdleKey, 15);
    // The card reads the minutes only as an argument, so a new one is built to show the changed
    // setting.
    card.reset(buildIdleLockCard(service->idleMinutes()));
    EXPECT_TRUE(card->findChild<QPushButton *>("terminal-idle-15")->property("selectedChoice").toBool());
    EXPECT_EQ(card->findChild<QPushButton *>("terminal-idle-15")->text(), QString::fromUtf8("◉ 15 min"));
}

namespace {
// Counts its gate reads in an integer owned by the test, so the count can still be read after the
// widget is destroyed. The integer therefore has to outlive the screen.
class GatedScreen : public QWidget, public OperatorScopedGates {
public:
    // Starting reads the gates once at once, hence the first count of 1. The call comes from this
    // class's own constructor, so the override below is already the one that runs.
    explicit GatedScreen(int *reads) : reads_(reads) { startOperatorScopedGates(this); }
    ~GatedScreen() override { stopOperatorScopedGates(); }
    void readRoleGates() override { ++*reads_; }
    int *reads_;
};
} // namespace

TEST_F(OverlayTest, ScopedGatesFollowTheOperatorUntilDisposed)
{
    int reads = 0;
    auto screen = std::make_unique<GatedScreen>(&reads);
    EXPECT_EQ(reads, 1);
    TerminalOperatorState::active().set(TerminalOperator{kTerminalUser, kOrg, "emp-a2", kCashierUser});
    EXPECT_EQ(reads, 2);
    screen.reset();
    // A change of operator after the screen is gone must not reach it, so the count stays at 2:
    // one read at the start and one for the sign-in.
    TerminalOperatorState::active().set(std::nullopt);
    EXPECT_EQ(reads, 2);
}

TEST_F(OverlayTest, ContentGateBlocksThePagesWhileLocked)
{
    TerminalContentGate gate;
    ASSERT_EVENTUALLY(service->terminalMode.get());
    EXPECT_TRUE(gate.covered());
    EXPECT_FALSE(gate.isEnabled());
    int changes = 0;
    // Connected after the lock is in place, so the count covers the sign-in alone and must be
    // exactly 1.
    QObject::connect(&gate, &TerminalContentGate::operatorChanged, [&] { ++changes; });
    ASSERT_EQ(awaitTask(service->signInWithPin(cashier(), "2468")).status, TerminalSignInStatus::ok);
    EXPECT_TRUE(gate.isEnabled());
    EXPECT_EQ(changes, 1);
}
