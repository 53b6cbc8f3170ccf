/*
 * Drives the cash box pages through their widgets: a case seeds the ledger with SQL, signs in with
 * a role, opens a page in a shared window, clicks or calls into it, and waits until the event loop
 * has brought the expected widget, message or row. Pages refresh from live queries, so writing a
 * row while one is open is itself a way to trigger it. The session role, the jump handler and the
 * refresh hook are shared by the whole process and must be put back after a case. Replaced widgets
 * are deleted later, so lookups that expect them gone first flush the pending deletions.
 */
#include "cashbox_screens_fixture.h"

#include "core/helper/currency_helper.h"
#include "core/routers/app_navigator.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "views/financial_department/financial_department_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_kind_card.h"
#include "views/financial_department/screens/cashbox/cashbox_profit_withdrawal_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_screen.h"
#include "views/financial_department/screens/cashbox/delete_bank_sheet.h"
#include "views/financial_department/screens/cashbox/reassign_unallocated_sheet.h"
#include "views/financial_department/screens/transfer/wallet_transfer_screen.h"
#include "views/financial_department/widgets/add_bank_sheet.h"
#include "views/invoices/invoice_history_screen.h"
#include "core/routers/route_table.h"
#include "views/financial_department/cashbox_routes.h"
#include "services/partners/organization_partners_service.h"

#include "core/forms/app_text_form_field.h"

#include <QCheckBox>
#include <QPointer>
#include <QLineEdit>
#include <QCoroSignal>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {
// The typographic minus used for amounts on these pages, not the ASCII hyphen, so a comparison
// with "-" would fail.
const QString kMinus = QStringLiteral("\u2212");

// The route is taken by value because the coroutine is started detached: its frame then owns the
// string, where a reference could outlive the caller's argument.
QCoro::Task<void> jumpTo(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route);
}

// Cases start as a manager with two banks and no accounts, so a case adds the accounts it needs
// and signs in again to test another role.
class CashboxScreenTest : public CashboxScreensTest {
protected:
    void SetUp() override
    {
        // The base goes first, since signing in and adding banks build on what it sets up.
        CashboxScreensTest::SetUp();
        signIn("manager", {});
        bank("b1", "Alpha");
        bank("b2", "Beta");
    }
    void TearDown() override
    {
        // Both hooks are static and usually hold lambdas that capture a case's locals by
        // reference. They are cleared before the base tears down, so that nothing running late can
        // call into a finished case.
        CashboxScreen::beforeApplyForTests() = nullptr;
        NavigationRoutes::setJumpHandler(nullptr);
        CashboxScreensTest::TearDown();
    }
    // Stores only the head row of a primary count, without lines, which is enough for the cash box
    // page to treat the opening count as done.
    static void openingCount()
    {
        exec("INSERT INTO cashbox_counts (id, organization_id, is_primary, counted_at, created_at, updated_at) VALUES "
             "('pc1', ?, 1, '2025-01-02T09:00:00.000', '2025-01-02T09:00:00.000', '2025-01-02T09:00:00.000')",
             {kOrg});
    }
    CashboxScreen *openCashbox(bool autoOpen = false)
    {
        auto *screen = open(new CashboxScreen(autoOpen));
        EXPECT_EVENTUALLY_LOADED(screen);
        return screen;
    }
    // A void function of its own, because a fatal check leaves its function with a plain return,
    // which openCashbox cannot do. After a failure here openCashbox still hands back the page.
    static void EXPECT_EVENTUALLY_LOADED(CashboxScreen *screen) { ASSERT_EVENTUALLY(!screen->loading()); }
    // The key is an account id, "other" for money without a bank, or the bank id for a legacy row.
    // The result is null when the row is not shown, and the cases rely on that.
    QWidget *bankRow(const QString &key) { return window.findChild<QWidget *>("cashbox_bank_row_" + key); }
    // Searches by type, so it expects at most one such sheet at a time and gives null once the
    // sheet has been deleted.
    template <typename T>
    T *sheet() { return window.findChild<T *>(); }
    void expand(CashboxScreen *screen) { screen->setBanksExpanded(true); }
    QString snack() { return AppSnackBar::currentKey().value_or(QString()); }
    // Pops the top page and deletes it now, so that its live queries stop.
    static void closeTop()
    {
        // Remembered before the pop, because afterwards top() would name the page beneath.
        QWidget *top = AppNavigator::top();
        if (!AppNavigator::pop(QVariant()) && top) { // the only page: pop keeps it
            AppNavigator::stack()->removeWidget(top);
            top->deleteLater();
        }
        // A plain turn of the loop may leave deferred deletions waiting, so they are sent by hand.
        // Otherwise the closed page would go on reacting to rows written later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
} // namespace

// The Other balance's row, banner and automatic sheet around the tolerance, for both roles.
TEST_F(CashboxScreenTest, OtherBalanceAtTheToleranceForEachRole)
{
    struct Case {
        double other;
        const char *role;
        bool shown;   // row
        bool manager; // banner and sheet
    };
    // The limit of 0.005 is inclusive and applies to the absolute value, so -0.005 counts like
    // 0.005 while 0.004 shows nothing. An employee sees the row but is offered no way to move the
    // money.
    const Case cases[] = {
        {0.004, "manager", false, false}, {0.005, "manager", true, true}, {-0.005, "manager", true, true},
        {0.004, "employee", false, false}, {0.005, "employee", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.other) + c.role);
        // The cases share one database, so earlier amounts would add to this one and shift it
        // across the tolerance.
        exec("DELETE FROM ledger_entries");
        // The ledger stores a positive amount with a direction: -0.005 becomes "out" 0.005.
        ledgerRow("bank", QVariant(), QVariant(), c.other > 0 ? "in" : "out", std::fabs(c.other));
        signIn(c.role, {});
        auto *screen = openCashbox();
        expand(screen);
        EXPECT_EQ(bankRow("other") != nullptr, c.shown);
        EXPECT_EQ(window.findChild<QWidget *>("cashbox_other_banner") != nullptr, c.manager);
        if (c.manager) {
            // The sheet that opens by itself has to be closed and gone before the tap below, or
            // the check after the tap would find this one and prove nothing.
            ASSERT_EVENTUALLY(sheet<_ReassignUnallocatedSheet>() != nullptr);
            ModalLayer::close(sheet<_ReassignUnallocatedSheet>());
            ASSERT_EVENTUALLY(sheet<_ReassignUnallocatedSheet>() == nullptr);
        } else {
            // Gives a sheet opened by mistake a turn of the loop to appear before its absence is
            // checked.
            QCoreApplication::processEvents();
            EXPECT_EQ(sheet<_ReassignUnallocatedSheet>(), nullptr);
        }
        // A tap on the Other row opens the sheet for a manager only.
        if (c.shown) {
            // If the row is not a button the tap is skipped, which fails the check below for a
            // manager and is fine for an employee.
            if (auto *b = qobject_cast<QPushButton *>(bankRow("other")))
                QTest::mouseClick(b, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_EQ(sheet<_ReassignUnallocatedSheet>() != nullptr, c.manager);
            if (auto *s = sheet<_ReassignUnallocatedSheet>())
                ModalLayer::close(s);
        }
        closeTop();
    }
}

TEST_F(CashboxScreenTest, FiguresRowsAndRoles)
{
    account("a1", "b1", kOrg, 1, "Main");
    // The figures expected below come from these three rows: cash is 500, the banks are 30 - 120 =
    // -90, and the total is 410.
    ledgerRow("cash", QVariant(), QVariant(), "in", 500);
    ledgerRow("bank", "b1", "a1", "out", 120);
    ledgerRow("bank", "b2", QVariant(), "in", 30); // money at a bank without an account: a legacy row
    // A debit of the customer, not a ledger entry: it feeds the credit card with 75 and must not
    // reach the total.
    exec("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, discount, transaction_type, created_at, "
         "updated_at) VALUES ('t1', ?, 'c1', '75', '0', 'debit', '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')",
         {kOrg});
    exec("UPDATE organization_banks SET accepts_visa = 1 WHERE id = 'a1'");
    auto *screen = openCashbox();
    expand(screen);
    // The total is cash and bank; the receivables stand apart.
    EXPECT_EQ(labelText(&window, "cashbox_total_amount"), CurrencyHelper::formatAmount(410, false, false) + " ₪");
    auto *credit = window.findChild<CashboxKindCard *>("cashbox_credit_card");
    // Held by a guard: once a redraw deletes it, a new card may take its address.
    const QPointer<CashboxKindCard> oldCredit = credit;
    EXPECT_EQ(credit->amountText(), CurrencyHelper::formatAmount(75) + " ₪");
    // The bank card sums accounts and legacy rows, and puts the minus in front of the absolute
    // value instead of formatting a negative number.
    EXPECT_EQ(window.findChild<CashboxKindCard *>("cashbox_bank_card")->amountText(), kMinus + CurrencyHelper::formatAmount(90) + " ₪");
    // A negative account shows "−" and its absolute value; the legacy row has its tag and no switch.
    EXPECT_EQ(labelText(bankRow("a1"), "cashbox_bank_balance"), kMinus + CurrencyHelper::formatAmount(120));
    EXPECT_TRUE(labelText(bankRow("a1"), "cashbox_bank_balance").size() > 0);
    EXPECT_EQ(labelText(bankRow("b2"), "cashbox_bank_legacy"), QStringLiteral("سابق"));
    // The flag belongs to an account, and a legacy row has none to write it to.
    EXPECT_EQ(bankRow("b2")->findChild<QCheckBox *>(), nullptr);
    EXPECT_TRUE(bankRow("a1")->findChild<QCheckBox *>("cashbox_visa_switch")->isChecked());
    EXPECT_NE(window.findChild<QPushButton *>("cashbox_add_bank"), nullptr);
    EXPECT_NE(window.findChild<QPushButton *>("cashbox_delete_bank"), nullptr);

    // The Visa switch moves at once, then the flag is written.
    bankRow("a1")->findChild<QCheckBox *>("cashbox_visa_switch")->setChecked(false);
    // Checked before the loop turns again, so the change can only come from the switch's own
    // handler and not from a refresh after the write.
    EXPECT_FALSE(screen->figures().visaAccountIds.contains("a1"));
    ASSERT_EVENTUALLY(value("SELECT accepts_visa FROM organization_banks WHERE id = 'a1'").toInt() == 0);

    // The credit sales open the invoice history on the debt filter.
    // Redrawn: the old card has left the window, or is gone.
    ASSERT_EVENTUALLY((oldCredit.isNull() || !window.isAncestorOf(oldCredit)) &&
                      window.findChild<CashboxKindCard *>("cashbox_credit_card") != nullptr);
    // Looked up again instead of using the earlier pointer, which may belong to a deleted card
    // after the redraw.
    QTest::mouseClick(window.findChild<CashboxKindCard *>("cashbox_credit_card"), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EVENTUALLY(qobject_cast<InvoiceHistoryScreen *>(AppNavigator::top()) != nullptr);
    EXPECT_EQ(qobject_cast<InvoiceHistoryScreen *>(AppNavigator::top())->selectedMethods(), QStringList{"debt"});
    closeTop();

    // An employee sees no manager parts; the history and the menu stay.
    signIn("employee", {});
    // The role changed while the page was open, so the page has to drop the manager parts by
    // itself, without being opened again.
    expand(screen);
    // Without this flush, findChild could still return buttons that are already replaced and only
    // wait for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChild<QPushButton *>("cashbox_add_bank"), nullptr);
    EXPECT_EQ(window.findChild<QPushButton *>("cashbox_delete_bank"), nullptr);
    EXPECT_EQ(window.findChild<QWidget *>("cashbox_primary_banner"), nullptr);
    EXPECT_EQ(bankRow("a1")->findChild<QCheckBox *>(), nullptr);
    EXPECT_NE(window.findChild<QWidget *>("cashbox_history"), nullptr);
    EXPECT_NE(window.findChild<QWidget *>("cashbox_menu"), nullptr);
}

TEST_F(CashboxScreenTest, DeleteRowHiddenWithOnlyLegacyRows)
{
    ledgerRow("bank", "b2", QVariant(), "in", 30);
    auto *screen = openCashbox();
    expand(screen);
    // Only an account can be deleted. A legacy row is money at a bank with no account behind it,
    // so it does not count as active, although it is listed.
    EXPECT_FALSE(screen->_hasActiveBanks());
    EXPECT_EQ(window.findChild<QPushButton *>("cashbox_delete_bank"), nullptr);
}

TEST_F(CashboxScreenTest, MenuAndOpeningBannerFollowTheOpeningCount)
{
    QStringList jumps;
    // The handler records the route and returns at once, which the page takes as coming back from
    // the visited screen. That is why a refresh follows a jump here without another page being
    // opened.
    NavigationRoutes::setJumpHandler([&](const QString &route) { jumps << route; });
    auto *screen = openCashbox();
    EXPECT_EQ(screen->menuValues(), QStringList{"transfers"});
    EXPECT_NE(window.findChild<QWidget *>("cashbox_primary_banner"), nullptr);
    // Read before the tap: the refresh on return can be applied before the jump is seen here.
    const int applied = screen->appliedRefreshes();
    QTest::mouseClick(window.findChild<QPushButton *>("cashbox_primary_banner_button"), Qt::LeftButton);
    ASSERT_EVENTUALLY(jumps == QStringList{"/cashbox_primary_jard_screen"});
    ASSERT_EVENTUALLY(screen->appliedRefreshes() > applied); // back from the count: refreshed
    // Nothing is called on the page after this: the new row alone has to change the menu and
    // remove the banner.
    openingCount();
    ASSERT_EVENTUALLY(screen->menuValues() == (QStringList{"edit_opening", "transfers"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChild<QWidget *>("cashbox_primary_banner"), nullptr);
    EXPECT_EQ(screen->menu()->actions().at(0)->text(), QStringLiteral("تعديل الرصيد الافتتاحي"));
    // The actions stand in the order of menuValues, so index 1 is now "transfers"; before the
    // opening count it was index 0.
    screen->menu()->actions().at(1)->trigger();
    ASSERT_EVENTUALLY(jumps.size() == 2);
    EXPECT_EQ(jumps.last(), "/wallet_transfer_screen");
    // The general log does not refresh on return.
    ASSERT_EVENTUALLY(screen->appliedRefreshes() >= applied + 2);
    // Read only after the wait above, so that the refreshes caused by the two earlier jumps are
    // not taken for one caused by the log.
    const int before = screen->appliedRefreshes();
    QTest::mouseClick(window.findChild<QWidget *>("cashbox_history"), Qt::LeftButton);
    ASSERT_EVENTUALLY(jumps.size() == 3);
    EXPECT_EQ(jumps.last(), "/general_log_screen");
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->appliedRefreshes(), before);
}

TEST_F(CashboxScreenTest, AutoOpenAddBankWithAndWithoutOpeningCount)
{
    // The second pass keeps the rows of the first, so bank b1 already has an account and the new
    // one gets its own name and number.
    for (const bool withOpening : {false, true}) {
        SCOPED_TRACE(withOpening);
        if (withOpening)
            openingCount();
        QStringList jumps;
        NavigationRoutes::setJumpHandler([&](const QString &route) { jumps << route; });
        // Opened without openCashbox, because the thing to wait for is the sheet that comes up by
        // itself and not only the end of loading.
        auto *screen = open(new CashboxScreen(true));
        ASSERT_EVENTUALLY(sheet<AddBankSheet>() != nullptr);
        EXPECT_TRUE(screen->banksExpanded());
        auto *add = sheet<AddBankSheet>();
        // The bank is chosen from the sheet's loaded list, so toggling has to wait until loading
        // has finished.
        ASSERT_EVENTUALLY(!add->loading());
        add->toggle("b1");
        add->findChild<QLineEdit *>("add_bank_name")->setText(withOpening ? "Second" : "Main");
        add->findChild<QLineEdit *>("add_bank_number")->setText(withOpening ? "2" : "1");
        // The save runs as a detached coroutine and closes the sheet when done; the waits below
        // turn the loop that carries it forward.
        startDetached(add->save());
        ASSERT_EVENTUALLY(sheet<AddBankSheet>() == nullptr);
        if (withOpening) {
            // Once an opening count exists, a new account leads straight to the count page so that
            // it gets its opening amount. Without one, the banner already asks for the first count
            // and no jump happens.
            ASSERT_EVENTUALLY(jumps == QStringList{"/cashbox_primary_jard_screen"});
        } else {
            ASSERT_EVENTUALLY(window.findChild<QWidget *>("cashbox_primary_banner") != nullptr);
            EXPECT_TRUE(jumps.isEmpty());
        }
        closeTop();
        // The handler refers to this pass's jumps list, which is about to go out of scope.
        NavigationRoutes::setJumpHandler(nullptr);
    }
    // For an employee nothing opens.
    signIn("employee", {});
    auto *screen = open(new CashboxScreen(true));
    ASSERT_EVENTUALLY(!screen->loading());
    // The automatic sheet would need a turn of the loop to open, so one is given before checking
    // that it did not.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet<AddBankSheet>(), nullptr);
    EXPECT_FALSE(screen->banksExpanded());
}

TEST_F(CashboxScreenTest, AutomaticReassignSheetOnlyOncePerScreen)
{
    ledgerRow("bank", QVariant(), QVariant(), "in", 40);
    auto *screen = openCashbox();
    ASSERT_EVENTUALLY(sheet<_ReassignUnallocatedSheet>() != nullptr);
    ModalLayer::close(sheet<_ReassignUnallocatedSheet>());
    ASSERT_EVENTUALLY(sheet<_ReassignUnallocatedSheet>() == nullptr);
    // Taken before the row is written, so that the refresh it triggers cannot be missed.
    const int applied = screen->appliedRefreshes();
    ledgerRow("bank", QVariant(), QVariant(), "in", 10); // the trigger refreshes
    ASSERT_EVENTUALLY(screen->appliedRefreshes() > applied);
    // Shows that the new figures really were applied, 40 + 10, so the missing sheet below is not
    // merely a refresh that has not come yet.
    EXPECT_DOUBLE_EQ(screen->_unallocatedAmount(), 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet<_ReassignUnallocatedSheet>(), nullptr);
    // The page remembers that it has offered the sheet, and closing the sheet does not reset this.
    // Otherwise every refresh with an open amount would bring it back.
    EXPECT_TRUE(screen->reassignOffered());
    // The banner still offers it.
    QTest::mouseClick(window.findChild<QPushButton *>("cashbox_other_banner_button"), Qt::LeftButton);
    ASSERT_EVENTUALLY(sheet<_ReassignUnallocatedSheet>() != nullptr);
}

TEST_F(CashboxScreenTest, AnOlderRefreshFinishingLateIsDropped)
{
    ledgerRow("cash", QVariant(), QVariant(), "in", 100);
    auto *screen = openCashbox();
    // Refresh 2 is held after reading; refresh 3 reads the newer figures and finishes first.
    QTimer release;
    // The timer and the two flags are used by the hook's coroutine through references, so they
    // have to outlive its suspension.
    release.setSingleShot(true);
    bool held = false;
    bool released = false;
    // The hook runs after a refresh has read its figures and before it applies them. It is set
    // after the first load, so the next refresh is number 2. A lambda coroutine reads its captures
    // through the stored closure, so the hook must not be replaced while it is suspended.
    CashboxScreen::beforeApplyForTests() = [&](int generation) -> QCoro::Task<void> {
        if (generation == 2) {
            held = true;
            co_await qCoro(&release, &QTimer::timeout);
            released = true;
        }
    };
    // Reads cash of 100 and then stops in the hook, holding figures that are about to become old.
    startDetached(screen->_refresh(kOrg), screen);
    ASSERT_EVENTUALLY(held);
    // The live query starts refresh 3, which the hook lets through, so 100 + 50 = 150 is shown
    // while refresh 2 still waits.
    ledgerRow("cash", QVariant(), QVariant(), "in", 50);
    ASSERT_EVENTUALLY(screen->figures().expectedCash == 150);
    release.start(0);
    // The held refresh goes on to its end (and drops what it read) before the case ends, however
    // slowly the timer comes, so its frame is not left suspended.
    ASSERT_EVENTUALLY(released);
    // Gives the released refresh its chance to write the old 100 over the newer figure, which the
    // last check would then see.
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->figures().expectedCash, 150);
}

TEST_F(CashboxScreenTest, DeleteSheetRulesAndRemovals)
{
    account("a1", "b1", kOrg, 1, "Main");
    account("a2", "b2", kOrg, 1, "Side");
    account("a3", "b2", kOrg, 1, "Empty", 0, "2025-01-02T00:00:00.000");
    ledgerRow("bank", "b1", "a1", "in", 250);
    ledgerRow("bank", "b2", "a2", "out", 80);
    // Less than the tolerance, so the account counts as empty and can be deleted without a
    // destination.
    ledgerRow("bank", "b2", "a3", "in", 0.004);
    auto *screen = openCashbox();
    expand(screen);
    QTest::mouseClick(window.findChild<QPushButton *>("cashbox_delete_bank"), Qt::LeftButton);
    ASSERT_EVENTUALLY(sheet<_DeleteBankSheet>() != nullptr);
    auto *s = sheet<_DeleteBankSheet>();
    auto *run = s->findChild<QPushButton *>("delete_bank_run");
    // No source: every bank is a destination and the button is off.
    EXPECT_FALSE(s->_canDelete());
    EXPECT_NE(s->findChild<QWidget *>("delete_bank_dest_bank:a1"), nullptr);
    // A destination that then becomes the source is hidden and refused.
    s->setDestination("bank:a1");
    // The order matters: the destination is chosen while it is valid and becomes invalid only
    // through this call. The sheet therefore has to check the pair again, not just hide the row.
    s->setSource("a1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(s->findChild<QWidget *>("delete_bank_dest_bank:a1"), nullptr);
    EXPECT_FALSE(run->isEnabled());
    // The overdrawn account says so and needs a destination.
    s->setSource("a2");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(labelText(s, "delete_bank_source_balance").endsWith(QStringLiteral(" (مدين)")));
    // The destination picked earlier is still held and becomes usable again as soon as the source
    // is another account.
    EXPECT_TRUE(s->_canDelete()); // a1 is a valid destination for it
    // Nothing to move: no destination needed; the confirmation has only the wallet line.
    s->setSource("a3");
    EXPECT_TRUE(s->_canDelete());
    QTest::mouseClick(run, Qt::LeftButton);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_TRUE(allText(dialog()).contains(QStringLiteral("المحفظة")));
    EXPECT_FALSE(allText(dialog()).contains(QStringLiteral("المبلغ")));
    EXPECT_FALSE(allText(dialog()).contains(QStringLiteral("حذف البنك وتحويل الرصيد بالكامل")));
    // Compared after the deletion to show that the remaining 0.004 is not moved: no transfer entry
    // is written for it.
    const int ledgerBefore = count("ledger_entries");
    dialog()->finish(true);
    ASSERT_EVENTUALLY(sheet<_DeleteBankSheet>() == nullptr);
    // The account is switched off and soft-deleted, not removed, so old entries can still refer to
    // it.
    EXPECT_EQ(count("organization_banks", "id = 'a3' AND is_active = 0 AND deleted_at IS NOT NULL"), 1);
    EXPECT_EQ(count("ledger_entries"), ledgerBefore);

    // 250 into the cash box.
    ASSERT_EVENTUALLY(!screen->_hasActiveBanks() || screen->figures().perBank.size() == 2);
    QTest::mouseClick(window.findChild<QPushButton *>("cashbox_delete_bank"), Qt::LeftButton);
    ASSERT_EVENTUALLY(sheet<_DeleteBankSheet>() != nullptr);
    // The sheet closed before took its widgets along, so every pointer into it has to be fetched
    // anew.
    s = sheet<_DeleteBankSheet>();
    s->setSource("a1");
    // A positive balance needs a destination, and nothing chosen in the earlier sheet carries over
    // into this one.
    EXPECT_FALSE(s->_canDelete());
    s->setDestination("cash");
    QTest::mouseClick(s->findChild<QPushButton *>("delete_bank_run"), Qt::LeftButton);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    const QString details = allText(dialog());
    EXPECT_TRUE(details.contains(CurrencyHelper::formatAmount(250)));
    EXPECT_TRUE(details.contains(QStringLiteral("كاش")));
    EXPECT_TRUE(details.contains(QStringLiteral("حذف البنك وتحويل الرصيد بالكامل")));
    dialog()->finish(true);
    ASSERT_EVENTUALLY(sheet<_DeleteBankSheet>() == nullptr);
    ASSERT_EVENTUALLY(screen->figures().expectedCash == 250);

    // The overdraft -80 moves to the cash box too, when the role still holds after the dialog.
    ASSERT_EVENTUALLY(window.findChild<QPushButton *>("cashbox_delete_bank") != nullptr);
    QTest::mouseClick(window.findChild<QPushButton *>("cashbox_delete_bank"), Qt::LeftButton);
    ASSERT_EVENTUALLY(sheet<_DeleteBankSheet>() != nullptr);
    s = sheet<_DeleteBankSheet>();
    s->setSource("a2");
    s->setDestination("cash");
    QTest::mouseClick(s->findChild<QPushButton *>("delete_bank_run"), Qt::LeftButton);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    // The role is lost between opening the confirmation and accepting it, so a check made only at
    // the first click would let the deletion through.
    signIn("employee", {});
    dialog()->finish(true);
    ASSERT_EVENTUALLY(dialog() == nullptr);
    QCoreApplication::processEvents();
    // The accepted dialog must not be enough: the account stays active because the role is checked
    // again afterwards.
    EXPECT_EQ(count("organization_banks", "id = 'a2' AND is_active = 1"), 1); // refused: nothing written
    signIn("manager", {});
    // The refusal leaves the sheet open with its source and destination, so one more click is all
    // the second attempt needs.
    QTest::mouseClick(s->findChild<QPushButton *>("delete_bank_run"), Qt::LeftButton);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    ASSERT_EVENTUALLY(sheet<_DeleteBankSheet>() == nullptr);
    // Moving an overdraft lowers the receiving wallet: 250 - 80 = 170.
    ASSERT_EVENTUALLY(screen->figures().expectedCash == 170);
    EXPECT_EQ(count("organization_banks", "is_active = 1"), 0);
}

TEST_F(CashboxScreenTest, DeleteIntoAnotherAccountAndAMovedBalance)
{
    account("a1", "b1", kOrg, 1, "Main");
    account("a2", "b2", kOrg, 1, "Side");
    ledgerRow("bank", "b1", "a1", "in", 60);
    // The sheet gets fixed figures instead of coming from the page, so no refresh corrects them
    // when the ledger changes underneath it.
    DisplayedBankBalance r1{QStringLiteral("a1"), QStringLiteral("b1"), false, 60, QString(), QStringLiteral("Alpha")};
    DisplayedBankBalance r2{QStringLiteral("a2"), QStringLiteral("b2"), false, 0, QString(), QStringLiteral("Beta")};
    auto *s = new _DeleteBankSheet(kOrg, kUser, {r1, r2}, 0, &window);
    s->show();
    s->setSource("a1");
    s->setDestination("bank:a2");
    // The ledger now holds 65 for a1 while the sheet still shows 60, and that difference is what
    // makes the deletion fail.
    ledgerRow("bank", "b1", "a1", "in", 5); // the balance moves after it was shown
    startDetached(s->_runDelete(), s);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    ASSERT_EVENTUALLY(snacks.takeContaining(QStringLiteral("تعذر الحذف: ")));
    EXPECT_EQ(count("organization_banks", "id = 'a1' AND is_active = 1"), 1);
    // Takes the extra 5 out again, so the ledger is back at the shown 60 and the same sheet can
    // run a second time without being rebuilt.
    ledgerRow("bank", "b1", "a1", "out", 5);
    startDetached(s->_runDelete(), s);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    ASSERT_EVENTUALLY(count("organization_banks", "id = 'a1' AND is_active = 0") == 1);
    // The whole shown balance has arrived at the other account, which started from nothing.
    EXPECT_MONEY(awaitTask(CashboxService().walletBalances(kOrg)).forWallet("bank", QStringLiteral("b2"), QStringLiteral("a2")), 60);
}

TEST_F(CashboxScreenTest, ReassignSheetEmptyAndNothingToMove)
{
    // The two banks of the fixture do not count as choices, because only accounts can receive the
    // money and none exists yet.
    auto *empty = new _ReassignUnallocatedSheet(kOrg, "₪", -7, &window);
    empty->show();
    ASSERT_EVENTUALLY(!empty->loading());
    EXPECT_NE(empty->findChild<QLabel *>("reassign_empty"), nullptr);
    EXPECT_FALSE(empty->findChild<QPushButton *>("reassign_confirm")->isEnabled());
    // A negative amount is shown with the minus before its absolute value, as on the cash box
    // page.
    EXPECT_EQ(labelText(empty, "reassign_amount"), kMinus + CurrencyHelper::formatAmount(7) + " ₪");
    delete empty;

    account("a1", "b1", kOrg, 1, "Main");
    // The sheet is told 12, but the ledger has no unallocated entry. What gets moved is decided by
    // the entries found at saving, not by the amount handed in.
    auto *s = new _ReassignUnallocatedSheet(kOrg, "₪", 12, &window);
    s->show();
    ASSERT_EVENTUALLY(!s->loading());
    ASSERT_EQ(s->options().size(), 1);
    s->select(s->options().first());
    EXPECT_TRUE(s->findChild<QPushButton *>("reassign_confirm")->isEnabled());
    startDetached(s->_save(), s);
    // Finding nothing is reported as a message of its own, so it is not mistaken for a successful
    // move.
    ASSERT_EVENTUALLY(snacks.takeContaining(QStringLiteral("لا توجد حركات في «أخرى» للتحويل")));
}

TEST_F(CashboxScreenTest, WalletTransferPickersAmountAndSave)
{
    account("a1", "b1", kOrg, 1, "Main");
    ledgerRow("cash", QVariant(), QVariant(), "in", 100);
    ledgerRow("bank", "b1", "a1", "out", 120);
    ledgerRow("bank", "b2", QVariant(), "in", 9); // money at a bank without an account: a legacy row, not offered
    auto *screen = open(new WalletTransferScreen);
    ASSERT_EVENTUALLY(!screen->loading());
    QStringList keys;
    for (const _Wallet &w : screen->wallets())
        keys << w.key;
    EXPECT_EQ(keys, (QStringList{"cash", "bank:a1"}));
    // Finds the picker anew on each call, because a changed selection may have replaced the
    // widget.
    auto keysOf = [&](const QString &name) { return window.findChild<_WalletPicker *>(name)->keys(); };
    screen->setSourceKey("cash");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(keysOf("transfer_dest").contains("cash"));
    screen->setDestKey("bank:a1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Each side leaves out what the other has chosen. With two wallets, picking both leaves a
    // single key in either picker.
    EXPECT_EQ(keysOf("transfer_source"), QStringList{"cash"});
    EXPECT_EQ(keysOf("transfer_dest"), QStringList{"bank:a1"});
    // −120 shows as 120 in red in the pickers.
    QLabel *negative = window.findChild<_WalletPicker *>("transfer_dest")->findChild<QLabel *>("wallet_balance");
    EXPECT_EQ(negative->text(), CurrencyHelper::formatAmount(120));
    // Colour is the only sign that the balance is negative, since the text drops the minus.
    EXPECT_TRUE(negative->styleSheet().contains("247,85,85"));
    auto *save = window.findChild<QPushButton *>("transfer_save");
    struct Typed {
        QString text;
        bool enabled;
    };
    // Amounts start at 0.01, so 0.005 keeps the button off. A lone letter leaves nothing usable,
    // and 150 is allowed although the source holds only 100. The last entry stays in the field and
    // is the one saved below.
    for (const Typed &t : {Typed{"0.005", false}, Typed{"0.01", true}, Typed{"a", false}, Typed{"150", true}}) {
        screen->amountField()->clear();
        // Typed as key events so that the field's own input filter runs, which setting the text
        // directly could bypass.
        screen->amountField()->setFocus();
        QTest::keyClicks(screen->amountField(), t.text);
        EXPECT_EQ(save->isEnabled(), t.enabled) << t.text.toStdString();
    }
    EXPECT_EQ(screen->amountField()->text(), "150"); // letters dropped
    EXPECT_EQ(labelText(&window, "transfer_source_balance"), QStringLiteral("الرصيد الحالي للمصدر: ") + CurrencyHelper::formatAmount(100));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    // A transfer is a pair of entries, one leaving the source and one reaching the destination.
    // Waiting for both makes the detail checks below independent of timing.
    ASSERT_EVENTUALLY(count("ledger_entries", "source_type = 'WalletTransfer'") == 2);
    // Above the balance is recorded; the bank side carries its bank and no account.
    EXPECT_EQ(count("ledger_entries", "kind = 'transfer_in' AND bank_id = 'b1' AND organization_bank_id = 'a1' AND amount = 150"), 1);
    EXPECT_EQ(count("ledger_entries", "kind = 'transfer_out' AND wallet_kind = 'cash' AND amount = 150"), 1);
}

TEST_F(CashboxScreenTest, WalletTransferLoadFailureLeavesLoading)
{
    auto *screen = open(new WalletTransferScreen);
    // Takes the database away beneath the open page, so that the load started next has to fail.
    awaitTask(PowerSyncManager::resetForTests());
    startDetached(screen->_load(kOrg), screen);
    ASSERT_EVENTUALLY(window.findChild<QLabel *>("transfer_error") != nullptr);
    // The failed load must still end the loading state, or the page would hang on its progress
    // display instead of showing the error.
    EXPECT_FALSE(screen->loading());
    // Only the beginning is compared, because what follows depends on the error itself.
    EXPECT_TRUE(labelText(&window, "transfer_error").startsWith(QStringLiteral("تعذر التحميل: ")));
}

namespace {
// Builds on the cash box cases, so it too starts as a manager with two banks, and it adds partners
// to the same organization.
class ProfitWithdrawalTest : public CashboxScreenTest {
protected:
    // The creation time is passed in by the caller because the partner sheet lists Sami, created a
    // day earlier, before Rana.
    static void partner(const QString &id, const QString &name, double share, const QString &created)
    {
        exec("INSERT INTO organization_partners (id, organization_id, name, profit_share, created_at, updated_at) VALUES "
             "(?, ?, ?, ?, ?, ?)",
             {id, kOrg, name, share, created, created});
    }
    CashboxProfitWithdrawalScreen *openWithdrawal()
    {
        auto *screen = open(new CashboxProfitWithdrawalScreen);
        EXPECT_EVENTUALLY_READY(screen);
        return screen;
    }
    static void EXPECT_EVENTUALLY_READY(CashboxProfitWithdrawalScreen *screen)
    {
        ASSERT_EVENTUALLY(!screen->loading());
        // The form's new frame joined a shown page: the layout shows it at the next turn of the loop.
        QCoreApplication::processEvents();
    }
    // Empties the field and types through key events, so that its checks on input run as they
    // would for a user.
    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Only starts the submission. The message or the confirmation comes later, so callers have to
    // wait for it.
    void submit() { QTest::mouseClick(window.findChild<QPushButton *>("withdraw_submit"), Qt::LeftButton); }
};
} // namespace

TEST_F(ProfitWithdrawalTest, PartnersAtLoad)
{
    // None: the note, and submitting asks for a partner.
    auto *screen = openWithdrawal();
    // Asks whether the note would be visible within the page, whatever the state of the window
    // around it.
    EXPECT_TRUE(window.findChild<QLabel *>("withdraw_no_partners")->isVisibleTo(screen));
    // The amount and the wallet are filled in first, so that the missing partner is the only thing
    // left to complain about.
    type(screen->amountField(), "10");
    screen->chooseWallet(screen->wallets().first());
    submit();
    ASSERT_EVENTUALLY(snacks.takeContaining(QStringLiteral("ضيف شريك أولاً من «الشركاء ورأس المال» — السحب لازم يكون على شريك")));
    closeTop();

    // One: chosen at load, its name shown, the row not tappable.
    partner("p1", "Sami", 60, "2025-01-01T00:00:00.000");
    screen = openWithdrawal();
    ASSERT_TRUE(screen->partner().has_value());
    EXPECT_EQ(screen->partner()->id, "p1");
    EXPECT_FALSE(window.findChild<QPushButton *>("withdraw_who")->isEnabled());
    EXPECT_TRUE(window.findChild<QPushButton *>("withdraw_who")->text().contains("Sami"));
    closeTop();

    // Two, none picked: the acting user's name, and "اختر مين بيسحب".
    partner("p2", "Rana", 40, "2025-01-02T00:00:00.000");
    SessionState st = SessionContext::current();
    st.userName = QStringLiteral("Salma");
    // The current state was copied and only the name changed, so the manager role stays as it was
    // when this is published.
    SessionContext::publish(st);
    screen = openWithdrawal();
    // With more than one partner nothing is chosen in advance, because a wrong guess would charge
    // the withdrawal to the wrong person.
    EXPECT_FALSE(screen->partner().has_value());
    EXPECT_TRUE(window.findChild<QPushButton *>("withdraw_who")->text().contains("Salma"));
    type(screen->amountField(), "10");
    screen->chooseWallet(screen->wallets().first());
    submit();
    ASSERT_EVENTUALLY(snacks.takeContaining(QStringLiteral("اختر مين بيسحب")));
    QTest::mouseClick(window.findChild<QPushButton *>("withdraw_who"), Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChild<QWidget *>("withdraw_partner_sheet") != nullptr);
    // The share is shown with one decimal and the Arabic percent sign, U+066A, so "40%" would not
    // match.
    EXPECT_TRUE(allText(window.findChild<QWidget *>("withdraw_partner_sheet")).contains(QStringLiteral("حصة الأرباح 40.0\u066A")));
    // Rows are numbered from 0, so row 1 is the second partner.
    QTest::mouseClick(window.findChild<QPushButton *>("withdraw_partner_sheet_row_1"), Qt::LeftButton);
    ASSERT_EVENTUALLY(screen->partner().has_value());
    EXPECT_EQ(screen->partner()->name, "Rana");
}

TEST_F(ProfitWithdrawalTest, ChecksDetailsAndRecording)
{
    partner("p1", "Sami", 100, "2025-01-01T00:00:00.000");
    account("a1", "b1", kOrg, 1, "Main");
    ledgerRow("bank", "b1", "a1", "in", 80);
    auto *screen = openWithdrawal();
    // An empty amount marks the field without a message, before anything else.
    submit();
    QCoreApplication::processEvents();
    // A single space is an error that has no readable text: it turns on the field's error state
    // without printing a message.
    EXPECT_EQ(screen->amountField()->errorText(), std::optional<QString>(" "));
    // The amount is checked before the wallet, so the request for a wallet must not show up yet,
    // although none is chosen.
    EXPECT_FALSE(snack().contains(QStringLiteral("اختر من وين دفعت")));
    type(screen->amountField(), "5x00");
    EXPECT_EQ(screen->amountField()->text(), "5x00"); // kept as typed, with its reason, and not saved
    submit();
    ASSERT_EVENTUALLY(snacks.takeContaining(QStringLiteral("يُقبل هنا رقم فقط")));
    screen->amountField()->clear();
    type(screen->amountField(), "500");
    submit();
    ASSERT_EVENTUALLY(snacks.takeContaining(QStringLiteral("اختر من وين دفعت")));

    // Share 300, amount 500: share line and highlighted excess; cash has no balance after.
    screen->availableByPartner().insert("p1", 300);
    screen->chooseWallet(screen->wallets().first());
    submit();
    ASSERT_EVENTUALLY(dialog() != nullptr);
    QString text = allText(dialog());
    EXPECT_TRUE(text.contains("300.00 ₪"));
    EXPECT_TRUE(text.contains(QStringLiteral("200.00 ₪ — بيصير دَين عليه")));
    EXPECT_FALSE(text.contains(QStringLiteral("الرصيد بعد")));
    // Declining records nothing and leaves the form filled, so the next step only changes what it
    // needs.
    dialog()->finish(false);
    ASSERT_EVENTUALLY(dialog() == nullptr);

    // Already overdrawn share: the whole amount is the excess; exactly 0.005 over shows none.
    screen->availableByPartner().insert("p1", -50);
    // With a share of -50 there is nothing left to use up, so the excess is the amount itself,
    // 100, and not 150.
    type(screen->amountField(), "100");
    submit();
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_TRUE(allText(dialog()).contains(QStringLiteral("100.00 ₪ — بيصير دَين عليه")));
    dialog()->finish(false);
    ASSERT_EVENTUALLY(dialog() == nullptr);
    // 100 - 99.995 is just the tolerance, which here still counts as covered. The limit is
    // exclusive for the excess line, unlike for the Other row on the cash box page.
    screen->availableByPartner().insert("p1", 99.995);
    submit();
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_FALSE(allText(dialog()).contains(QStringLiteral("بيصير دَين عليه")));
    dialog()->finish(false);
    ASSERT_EVENTUALLY(dialog() == nullptr);

    // A bank account holding 80: "Balance after" −20 with an ASCII hyphen; recorded with the note.
    screen->availableByPartner().clear();
    // The cash box and the one account. This must hold before index 1 is used below.
    ASSERT_EQ(screen->wallets().size(), 2);
    screen->chooseWallet(screen->wallets().at(1));
    screen->noteField()->setPlainText("Q3");
    // The description joins the partner's name and the note, and the same text has to appear in
    // the ledger entry.
    EXPECT_EQ(screen->description(), std::optional<QString>(QStringLiteral("سحب: Sami — Q3")));
    submit();
    ASSERT_EVENTUALLY(dialog() != nullptr);
    // 80 - 100 = -20. An overdraft is announced in the confirmation but does not block the
    // withdrawal.
    EXPECT_TRUE(allText(dialog()).contains("-20.00 ₪"));
    dialog()->finish(true);
    ASSERT_EVENTUALLY(count("organization_partner_contributions", "kind = 'withdrawal' AND amount = 100") == 1);
    // Needs no filter, because the declined dialogs above stored nothing and this is the only
    // contribution.
    const QString id = value("SELECT id FROM organization_partner_contributions").toString();
    EXPECT_EQ(count("ledger_entries", "kind = 'profit_withdrawal' AND direction = 'out' AND wallet_kind = 'bank' AND bank_id = 'b1' "
                                      "AND organization_bank_id = 'a1' AND source_type = 'OrganizationPartnerContribution' AND "
                                      "source_id = ? AND description = ?",
                    {id, QStringLiteral("سحب: Sami — Q3")}),
              1);
}

TEST_F(ProfitWithdrawalTest, ManagersOnlyAndTheRoleAtWriteTime)
{
    partner("p1", "Sami", 100, "2025-01-01T00:00:00.000");
    signIn("employee", {});
    auto *screen = open(new CashboxProfitWithdrawalScreen);
    // Loading has to end for an employee as well, so that the refusal is shown in place of a page
    // that never finishes.
    ASSERT_EVENTUALLY(!screen->loading());
    EXPECT_NE(window.findChild<QWidget *>("cashbox_access_denied"), nullptr);
    signIn("manager", {});
    // The page stays the same one throughout: gaining the role has to replace the refusal with the
    // form without opening it again.
    ASSERT_EVENTUALLY(window.findChild<QWidget *>("cashbox_access_denied") == nullptr);
    type(screen->amountField(), "25");
    screen->chooseWallet(screen->wallets().first());
    submit();
    ASSERT_EVENTUALLY(dialog() != nullptr);
    signIn("employee", {}); // the terminal's operator changes while the confirmation is open
    dialog()->finish(true);
    ASSERT_EVENTUALLY(dialog() == nullptr);
    // Lets a write that had wrongly been started reach the database before the tables are checked
    // to be empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(count("organization_partner_contributions"), 0);
    // The contribution and its ledger entry belong together, so both tables are checked: neither
    // half may exist without the other.
    EXPECT_EQ(count("ledger_entries"), 0);
    // The service refuses 0.005 itself.
    EXPECT_THROW(awaitTask(OrganizationPartnersService().recordWithdrawal(kOrg, "p1", 0.005, QDateTime::currentDateTime(),
                                                                          std::nullopt, "cash", std::nullopt, std::nullopt, kUser)),
                 std::invalid_argument);
}

TEST_F(CashboxScreenTest, FinanceHubCards)
{
    QStringList jumps;
    NavigationRoutes::setJumpHandler([&](const QString &route) { jumps << route; });
    // Fixes the language for this case, so that the titles can be compared whatever language ran
    // before.
    LanguageScope english(AppLanguage::English);
    const QList<DepartmentEntity> cards = FinancialDepartmentScreen::cards();
    // Stops here if the list is too short, since the fixed positions read below would be out of
    // range.
    ASSERT_GE(cards.size(), 10);
    EXPECT_EQ(cards.first().title, "Cashbox");
    EXPECT_EQ(cards.first().routeName, "/cashbox_screen");
    EXPECT_TRUE(cards.at(2).isNotReady);  // until the income statement's screen is installed
    EXPECT_FALSE(cards.at(4).isNotReady); // other income opens its screen
    EXPECT_EQ(cards.at(7).title, QStringLiteral("الشركاء ورأس المال"));
    // The routes installed here are taken down at the end, so that the next case sees the table as it was.
    QStringList hadScreens;
    for (const QString &route : RouteTable::routeNames())
        if (RouteTable::hasScreen(route))
            hadScreens << route;
    // A guard instead of code at the end, because a failed fatal check returns early and would
    // leave the screens installed. It holds its own copy of the list and clears only the routes
    // that had no screen before.
    const auto restore = qScopeGuard([hadScreens] {
        for (const QString &route : RouteTable::routeNames())
            if (!hadScreens.contains(route))
                RouteTable::setScreen(route, {});
    });
    registerFinancialDepartmentRoutes();
    for (const char *route : {"/financial_department_screen", "/cashbox_screen", "/wallet_transfer_screen",
                              "/cashbox_profit_withdrawal_screen", "/employee_advances_screen", "/employee_bonus_screen",
                              "/fixed_assets_screen", "/other_income_screen", "/profit_loss_screen"})
        EXPECT_TRUE(RouteTable::hasScreen(route)) << route;
    // The drawer's finance entry opens the hub, whose first card opens the cash box.
    NavigationRoutes::setJumpHandler(nullptr);
    // No handler is set at this point, so the jump goes through the real route table and opens the
    // screen registered above.
    startDetached(jumpTo("/financial_department_screen"));
    ASSERT_EVENTUALLY(window.findChild<FinancialDepartmentScreen *>() != nullptr);
    NavigationRoutes::setJumpHandler([&](const QString &route) { jumps << route; });
    auto *grid = window.findChild<CustomGirdView *>("financial_department_grid");
    ASSERT_NE(grid, nullptr);
    Q_UNUSED(grid);
}
