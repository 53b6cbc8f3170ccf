// The loans and partners pages with their forms, tiles and share editors, driven through their widgets.
#include "money/cashbox_screens_fixture.h"
#include "support/language_scope.h"
#include "support/typed_values.h"

#include "core/utils/detach.h"
#include "core/widgets/custom_calender_widget.h"
#include "services/partners/organization_partners_service.h"
#include "views/financial_department/screens/loans/loans_screen.h"
#include "views/financial_department/screens/partners/partners_parts.h"
#include "views/financial_department/screens/partners/partners_screen.h"
#include "views/financial_department/widgets/finance_sheet_shell.h"
#include "views/financial_department/widgets/finance_stat.h"
#include "views/shell/desktop_layout.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace PartnersParts;

namespace {

// The value a tile's painted figure shows.
QString statValue(QWidget *tile, const char *name)
{
    auto *stat = tile->findChild<FinanceStat *>(name);
    return stat ? stat->valueText() : QStringLiteral("<none>");
}

// Adds to the cashbox fixture what these pages need to be driven: lookups by object name that keep
// the event loop turning, menu entries fired without opening a menu, and loan and partner rows
// written straight into the database. Rows inserted this way are unknown to a page that is already
// open until it loads again.
class PartnersLoansScreensTest : public CashboxScreensTest {
protected:
    // Looks below root, or below the fixture's window when root is null, and runs events between
    // attempts so that pending tasks and page builds can move on. After 15 seconds without a match
    // it returns null, so callers have to check the result before using it.
    template <typename T = QWidget>
    T *waitFor(const QString &name, QWidget *root = nullptr)
    {
        QWidget *in = root ? root : &window;
        QDeadlineTimer deadline(15000);
        T *found = nullptr;
        // The lookup stands before the deadline in the condition, so it runs at least once and
        // also once more after the last wait; a widget that turns up during that wait is still
        // returned.
        while (!(found = in->findChild<T *>(name)) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(5);
        }
        return found;
    }
    // Chooses the cash wallet through the picker's own sheet and returns once the sheet is gone,
    // so that later clicks meet the form again. The assertions here end this helper alone; the
    // calling test carries on after a failure.
    void pickCash(const QString &picker)
    {
        // The pick is started without being awaited, because the option it waits for is clicked
        // further down in this same function; awaiting it here would leave nobody to make that
        // click.
        startDetached(window.findChild<WalletPickerField *>(picker)->pick(), &window);
        auto *cash = waitFor<QPushButton>(QStringLiteral("walletOption_cash"));
        ASSERT_TRUE(cash);
        QTest::mouseClick(cash, Qt::LeftButton);
        ASSERT_EVENTUALLY(!window.findChild<QWidget *>("walletPickerSheet"));
    }
    // The name is looked up in the whole window and one match is taken, so this suits names that
    // occur once. Buttons repeated on several tiles, such as loan_repay, are reached through their
    // own tile instead.
    void click(const QString &name)
    {
        auto *b = waitFor<QAbstractButton>(name);
        ASSERT_TRUE(b) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Fires a menu entry by its object name, with no popup opened that the test would have to
    // close. A missing entry is recorded as a failure but does not stop the test.
    static void trigger(QWidget *tile, const QString &action)
    {
        // A tile's menu button holds its entries as its own actions or in a menu of its own.
        for (QToolButton *b : tile->findChildren<QToolButton *>())
            for (QAction *a : b->menu() ? b->menu()->actions() : b->actions())
                if (a->objectName() == action) {
                    // Leaving straight after the trigger matters: the action may open a dialog or
                    // have the page drawn again, and neither the button list nor the tile is
                    // touched afterwards.
                    a->trigger();
                    return;
                }
        ADD_FAILURE() << "no action " << action.toStdString();
    }
    // Principal and outstanding are written as given, with no ledger entry behind them, so a case
    // can hold a balance that no repayment produced. The created time also fills updated_at, and
    // an empty QVariant stands for a loan without a day or a note.
    static void loanRow(const QString &id, double principal, double outstanding, const QVariant &takenAt = "2026-03-08",
                        const QString &created = "2026-03-08T09:00:00.000", const QVariant &notes = QVariant())
    {
        exec("INSERT INTO loans (id, organization_id, lender, principal, outstanding, taken_at, notes, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {id, kOrg, "جهة " + id, principal, outstanding, takenAt, notes, created, created});
    }
    // One number fills both the profit and the loss share, and custom marks the profit share as
    // agreed (1) or not (0). Tests with several partners pass creation times of their own, so that
    // the rows do not tie on the default one.
    static void partnerRow(const QString &id, const QString &name, const QString &type, double profit, int custom,
                           const QString &created = "2025-01-01T10:00:00.000")
    {
        exec("INSERT INTO organization_partners (id, organization_id, name, type, profit_share, loss_share, profit_share_custom, "
             "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {id, kOrg, name, type, profit, profit, custom, created, created});
    }
    // Gives an empty string when there is no current bar, so callers can use contains() without
    // checking first.
    static QString snack() { return AppSnackBar::currentKey().value_or(QString()); }
    PartnersScreen *openPartners()
    {
        auto *screen = open(new PartnersScreen);
        QDeadlineTimer deadline(15000);
        // Both conditions are needed: before the first load begins loading() may still be false,
        // and loadsDone() == 0 covers that gap. When the time runs out the screen is returned all
        // the same, with the failure recorded by the check below.
        while ((screen->loading() || screen->loadsDone() == 0) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(screen->loading());
        return screen;
    }
    // The latest rendering of a named widget (the page renders anew after each load).
    QWidget *shown(const QString &name)
    {
        // Widgets released with deleteLater() can still be found until their deferred deletion is
        // delivered, and processEvents() alone does not promise that. Delivering it first keeps
        // findChild() from returning a tile of the previous rendering. For the same reason a
        // pointer kept from an earlier call may dangle once the page has been drawn again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.findChild<QWidget *>(name);
    }
};

TEST_F(PartnersLoansScreensTest, LoanTilesShowProgressFiguresAndTheRepayButtonOnlyWhileOwed)
{
    signIn("manager", {});
    struct Case {
        const char *id;
        double principal, outstanding;
        QVariant takenAt;
        const char *left, *original, *repaid;
        int progress; // of 1000
        bool paid;
    };
    // With 1000 borrowed and 250 left, 750 is repaid and the bar stands at 750 of 1000. A rest of
    // 0.004 shows as 0.00 and counts as paid, its repaid 99.996 rounding to 100.00. A principal of
    // zero has no ratio to compute and must come out as a full bar; that case also has no loan
    // day.
    const QList<Case> cases{{"l-part", 1000, 250, "2026-03-08", "250.00", "1000.00", "750.00", 750, false},
                            {"l-done", 100, 0.004, "2026-03-01", "0.00", "100.00", "100.00", 1000, true},
                            {"l-zero", 0, 0, QVariant(), "0.00", "0.00", "0.00", 1000, true}};
    // Spreads the creation times over 09:00, 09:01 and 09:02 in the order of the cases, which
    // makes l-zero the newest loan and so the first in the list.
    int minute = 0;
    for (const Case &c : cases)
        loanRow(c.id, c.principal, c.outstanding, c.takenAt, QStringLiteral("2026-03-08T09:%1:00.000").arg(minute++, 2, 10, QLatin1Char('0')));
    auto *screen = open(new LoansScreen);
    ASSERT_EVENTUALLY(screen->loans().has_value() && window.findChild<QWidget *>("loan_tile_l-part"));
    EXPECT_EQ(screen->loans()->first().id, "l-zero"); // newest created first
    // The total adds the outstanding amounts, 250 + 0.004 + 0 = 250.004, and is shown with two
    // decimals.
    EXPECT_EQ(labelText(&window, "finance_total_value"), "250.00 ₪");
    for (const Case &c : cases) {
        QWidget *tile = window.findChild<QWidget *>(QStringLiteral("loan_tile_") + c.id);
        ASSERT_TRUE(tile) << c.id;
        auto *left = tile->findChild<FinanceStat *>("loan_stat_outstanding");
        EXPECT_EQ(left->valueText(), c.left) << c.id;
        EXPECT_EQ(left->valueColor(), QColor::fromRgba(0xFFF75555));
        EXPECT_EQ(statValue(tile, "loan_stat_principal"), c.original) << c.id;
        EXPECT_EQ(statValue(tile, "loan_stat_repaid"), c.repaid) << c.id;
        auto *bar = tile->findChild<QProgressBar *>("loan_progress");
        EXPECT_EQ(bar->value(), c.progress) << c.id;
        // Pins the colour of an open loan's bar; for a paid loan it asks just that the colour is a
        // different one.
        EXPECT_EQ(bar->property("barColor").value<QColor>() == QColor::fromRgba(0xFF3CC3DF), !c.paid) << c.id;
        // findChild() finds hidden widgets too, so this demands that a paid loan has no repay
        // button at all, not merely an invisible one. The badge and the day label are checked in
        // the same way.
        EXPECT_EQ(tile->findChild<QPushButton *>("loan_repay") != nullptr, !c.paid) << c.id;
        EXPECT_EQ(tile->findChild<QLabel *>("loan_paid_badge") != nullptr, c.paid) << c.id;
        EXPECT_EQ(tile->findChild<QLabel *>("loan_day") != nullptr, c.takenAt.isValid()) << c.id;
    }
    EXPECT_EQ(labelText(window.findChild<QWidget *>("loan_tile_l-part"), "loan_day"), "تاريخ القرض 2026-03-08");

    // with no acting user neither the new-loan button nor a repayment opens a form
    SessionState s = SessionContext::current();
    // Drops the user id from a copy of the session and publishes that copy, leaving the
    // organization in place, so the loan tiles are still there to be clicked.
    s.userId.reset();
    SessionContext::publish(s);
    ASSERT_FALSE(SessionContext::actingUserId().has_value());
    // Waits for the wallets first, so that a form staying closed below is not explained by wallets
    // that are still loading.
    ASSERT_EVENTUALLY(!screen->walletsLoading());
    click("loans_add");
    QTest::mouseClick(window.findChild<QWidget *>("loan_tile_l-part")->findChild<QPushButton *>("loan_repay"), Qt::LeftButton);
    // There is nothing to wait for when no form is expected, so the event loop is turned a few
    // times to give a form that was wrongly started the chance to appear.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(window.findChild<FinanceSheetShell *>());
}

TEST_F(PartnersLoansScreensTest, ALoanIsTakenRepaidEditedAndDeletedThroughItsForms)
{
    // The clock is fixed because two columns are compared with it: the loan's taken_at keeps the
    // day alone, 2026-03-20, while the ledger entry keeps the full time, 15:45:10.
    setNow(QDateTime(QDate(2026, 3, 20), QTime(15, 45, 10)));
    signIn("manager", {});
    auto *screen = open(new LoansScreen);
    // loans() is an optional: no value means the first load has not delivered yet, whereas an
    // empty list is a finished load without loans, which is what loans_empty stands for.
    ASSERT_EVENTUALLY(screen->loans().has_value() && !screen->walletsLoading());
    ASSERT_TRUE(waitFor("loans_empty"));
    click("loans_add");
    auto *lender = waitFor<QLineEdit>("take_lender");
    ASSERT_TRUE(lender);
    auto *amount = window.findChild<QLineEdit *>("take_amount");
    // no wallet: refused before any confirmation
    lender->setText("أبو خالد");
    amount->setText("500");
    click("take_submit");
    ASSERT_EVENTUALLY(snacks.takeContaining("اختر المحفظة"));
    EXPECT_EQ(dialog(), nullptr);
    pickCash("take_wallet");
    // 0.004 passes the field but not the service; the input stays
    amount->setText("0.004");
    click("take_submit");
    ASSERT_EVENTUALLY(dialog() != nullptr);
    // Confirms the dialog directly. The refusal comes from the service after this point, so the
    // form has to survive a failed save with its text intact.
    dialog()->finish(true);
    ASSERT_EVENTUALLY(snacks.takeContaining("تعذر الحفظ: Principal must be positive"));
    EXPECT_EQ(count("loans"), 0);
    EXPECT_EQ(amount->text(), "0.004");
    amount->setText("500");
    click("take_submit");
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_TRUE(allText(dialog()).contains("500.00"));
    dialog()->finish(true);
    ASSERT_EVENTUALLY(count("loans") == 1);
    EXPECT_EQ(value("SELECT taken_at FROM loans").toString(), "2026-03-20");
    EXPECT_EQ(value("SELECT notes FROM loans").toString(), "");
    EXPECT_EQ(value("SELECT occurred_at FROM ledger_entries WHERE kind = 'loan_take'").toString(), "2026-03-20T15:45:10.000");
    ASSERT_EVENTUALLY(screen->loans()->size() == 1);
    const QString id = screen->loans()->first().id;

    // a repayment above the balance and half a cent is refused by the field; settle-all fills the balance
    QWidget *tile = waitFor(QStringLiteral("loan_tile_") + id);
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile->findChild<QPushButton *>("loan_repay"), Qt::LeftButton);
    auto *repay = waitFor<QLineEdit>("repay_amount");
    ASSERT_TRUE(repay);
    // The balance is 500 and the tolerance 0.005, so 500.006 lies just beyond what the field lets
    // through.
    repay->setText("500.006");
    click("repay_submit");
    EXPECT_EQ(labelText(&window, "repay_amount_error"), "أكبر من المتبقي (500.00)");
    click("repay_all");
    EXPECT_EQ(repay->text(), "500.00");
    // Replaces the settle-all amount with a part payment, so that 300 stays owed and the loan is
    // still open for the edit and the delete that follow.
    repay->setText("200");
    pickCash("repay_wallet");
    // a picked day is stored as its midnight
    window.findChild<FinanceDateField *>("repay_date")->pick();
    auto *calendar = waitFor<CustomCalenderWidget>(QStringLiteral("custom_calender"));
    ASSERT_TRUE(calendar);
    ASSERT_TRUE(calendar->selectDay(QDate(2026, 3, 18)));
    calendar->save();
    // The chosen day reaches the field through the pending pick, so the submit has to wait until
    // the field shows it; submitting sooner could record another day.
    ASSERT_EVENTUALLY(window.findChild<FinanceDateField *>("repay_date")->shownText() == "2026-03-18");
    click("repay_submit");
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_TRUE(allText(dialog()).contains("300.00")); // what is left after it
    dialog()->finish(true);
    ASSERT_EVENTUALLY(count("ledger_entries", "kind = 'loan_repay'") == 1);
    EXPECT_EQ(value("SELECT occurred_at FROM ledger_entries WHERE kind = 'loan_repay'").toString(), "2026-03-18T00:00:00.000");
    EXPECT_EQ(value("SELECT description FROM ledger_entries WHERE kind = 'loan_repay'").toString(), "سداد قرض أبو خالد");
    // Waits for the page's own list and not just for the database row, since the next step works
    // on the tile drawn from that list. The balance is a double, hence the small tolerance around
    // 500 - 200 = 300.
    ASSERT_EVENTUALLY(std::abs(screen->loans()->first().outstanding - 300) < 1e-9);

    // the edit changes the details only
    trigger(waitFor(QStringLiteral("loan_tile_") + id), "loan_edit");
    auto *editLender = waitFor<QLineEdit>("edit_lender");
    ASSERT_TRUE(editLender);
    EXPECT_EQ(editLender->text(), "أبو خالد");
    editLender->setText("أبو سامي");
    click("edit_submit");
    ASSERT_EVENTUALLY(value("SELECT lender FROM loans").toString() == "أبو سامي");
    // Asks for a real null. Comparing toString() with "" would be met by a null and by an empty
    // string alike.
    EXPECT_TRUE(value("SELECT notes FROM loans").isNull());
    // This text was written when the loan was taken and still names the former lender, which shows
    // that the edit left the ledger entry alone.
    EXPECT_EQ(value("SELECT description FROM ledger_entries WHERE kind = 'loan_take'").toString(), "Loan from أبو خالد");

    // the delete confirmation names what was repaid
    // the tile is drawn again with the new lender before its delete is asked
    const QString tileName = QStringLiteral("loan_tile_") + id;
    // The order of the conditions matters: the reloaded data come first, then the tile's
    // existence, and its text is read last, so allText() is not handed a null tile.
    ASSERT_EVENTUALLY(screen->loans()->first().lender == "أبو سامي" && window.findChild<QWidget *>(tileName) &&
                      allText(window.findChild<QWidget *>(tileName)).contains("أبو سامي"));
    trigger(waitFor(tileName), "loan_delete");
    ASSERT_EVENTUALLY(dialog() != nullptr);
    const QString details = allText(dialog());
    EXPECT_TRUE(details.contains("حذف قرض «أبو سامي»؟")) << details.toStdString();
    EXPECT_TRUE(details.contains("المسدّد")) << details.toStdString();
    dialog()->finish(true);
    // The two entries are the loan of 500 and the repayment of 200. They are marked through
    // deleted_at and stay in the table, so they can still be counted here.
    ASSERT_EVENTUALLY(count("ledger_entries", "deleted_at IS NOT NULL") == 2);
    ASSERT_EVENTUALLY(screen->loans()->isEmpty());
}

TEST_F(PartnersLoansScreensTest, WithoutAPharmacyOrPartnersThePageOffersOnlyWhatApplies)
{
    signIn("manager", {});
    SessionState s = SessionContext::current();
    s.organizationId.reset();
    SessionContext::publish(s);
    open(new PartnersScreen);
    ASSERT_TRUE(waitFor("partners_no_pharmacy"));
    EXPECT_EQ(labelText(&window, "partners_no_pharmacy"), "لا توجد صيدلية محددة");
    EXPECT_FALSE(window.findChild<QWidget *>("partners_add"));
    // Takes the first page away, so that the window-wide lookups below do not find widgets of the
    // page without an organization.
    AppNavigator::pop();

    // Signing in again gives the session back the organization that was removed above, before the
    // second page is opened.
    signIn("manager", {});
    auto *screen = openPartners();
    EXPECT_TRUE(screen->partners().isEmpty());
    EXPECT_FALSE(shown("partners_shares"));
    EXPECT_FALSE(shown("opening_capital_distribute"));
    // the first partner gets the whole profit and loss
    click("partners_add");
    auto *name = waitFor<QLineEdit>("partner_name_field");
    ASSERT_TRUE(name);
    click("partner_submit");
    EXPECT_EQ(labelText(&window, "partner_name_field_error"), "مطلوب");
    name->setText("سامي");
    click("partner_submit");
    ASSERT_EVENTUALLY(count("organization_partners") == 1);
    // The form was saved with nothing but a name, so the type and both shares are the values it
    // proposes for a first partner.
    const auto row = rows("SELECT type, profit_share, loss_share FROM organization_partners").first();
    EXPECT_EQ(row.value("type").toString(), "partner");
    EXPECT_DOUBLE_EQ(row.value("profit_share").toDouble(), 100);
    EXPECT_DOUBLE_EQ(row.value("loss_share").toDouble(), 100);
    ASSERT_EVENTUALLY(screen->partners().size() == 1 && !screen->loading());
    EXPECT_TRUE(shown("partners_shares"));
    EXPECT_FALSE(shown("opening_capital_distribute")); // one partner, nothing to distribute

    // two loads at once: only the latest one is shown (counted once the page has settled after the save)
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EVENTUALLY(!screen->loading());
    partnerRow("p-2", "رنا", "partner", 0, 0, "2026-01-01T10:00:00.000");
    // A QPointer turns null when its widget is destroyed. The comparison at the end therefore
    // fails for a replaced frame even if the new one happens to lie at the same address.
    const QPointer<DesktopPageScaffold> frame = screen->findChild<DesktopPageScaffold *>();
    ASSERT_TRUE(frame);
    // A load whose reads all answer before it first waits is over before the next line; start again until
    // the first load is under way when the second begins.
    int loads = screen->loadsDone();
    startDetached(screen->_hydrate(), screen);
    // The counter is read again before each restart, so loads is the number finished before the
    // load still under way. If it is 4 and the first start finishes at once, it becomes 5; the
    // next start stays pending, a second one overtakes it, and the count must end at 6, not 7.
    for (int tries = 0; !screen->loading() && tries < 50; ++tries) {
        loads = screen->loadsDone();
        startDetached(screen->_hydrate(), screen);
    }
    ASSERT_TRUE(screen->loading());
    startDetached(screen->_hydrate(), screen);
    ASSERT_EVENTUALLY(screen->loadsDone() == loads + 1 && !screen->loading());
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Checked again after the event loop has run on, because an overtaken load that still counted
    // itself later would raise the number to loads + 2.
    EXPECT_EQ(screen->loadsDone(), loads + 1);
    EXPECT_EQ(screen->partners().size(), 2);
    EXPECT_TRUE(shown("opening_capital_distribute"));
    // the loads replaced the body only: the page's frame, with its buttons, is the one shown before them
    EXPECT_EQ(screen->findChild<DesktopPageScaffold *>(), frame.data());
    EXPECT_TRUE(shown("partners_shares"));
}

TEST_F(PartnersLoansScreensTest, WarningsFollowTheSharesInForce)
{
    signIn("manager", {});
    partnerRow("p-a", "سامي", "owner", 60, 1, "2025-01-01T10:00:00.000");
    partnerRow("p-b", "رنا", "partner", 30, 1, "2025-01-01T10:01:00.000");
    auto *screen = openPartners();
    ASSERT_EQ(screen->partners().size(), 2);
    QWidget *a = shown("partners_warning_a");
    ASSERT_TRUE(a);
    // Both shares are agreed and add up to 60 + 30 = 90, so a tenth of the profit belongs to
    // nobody, which is what the notice says.
    EXPECT_EQ(labelText(a, "notice_text"), "مجموع نسب الأرباح المتفق عليها 90.0٪ مش 100٪ — جزء من الأرباح ما رح ينوزّع على حدا.");
    EXPECT_TRUE(a->findChild<QPushButton *>("notice_fix"));
    EXPECT_FALSE(shown("partners_warning_b"));

    // under capital-based shares a working partner without capital raises warning B until shares are agreed
    exec("UPDATE organization_partners SET profit_share_custom = 0");
    partnerRow("p-m", "يوسف", "mudarib", 0, 0, "2025-01-01T10:02:00.000");
    startDetached(screen->_hydrate(), screen);
    // The third partner was written behind the page's back, so seeing three is the sign that the
    // new load has arrived; loading() alone would not tell it from the old state.
    ASSERT_EVENTUALLY(screen->partners().size() == 3 && !screen->loading());
    EXPECT_FALSE(shown("partners_warning_a"));
    ASSERT_TRUE(shown("partners_warning_b"));
    QTest::mouseClick(shown("partners_warning_b")->findChild<QPushButton *>("notice_fix"), Qt::LeftButton);
    ASSERT_TRUE(waitFor<QPushButton>("shares_agreed"));
    QTest::mouseClick(window.findChild<QPushButton *>("shares_agreed"), Qt::LeftButton);
    // The three shares make 50 + 30 + 20 = 100, the sum the editor needs before it lets the save
    // through.
    window.findChild<QLineEdit *>("share_field_p-a")->setText("50");
    window.findChild<QLineEdit *>("share_field_p-b")->setText("30");
    window.findChild<QLineEdit *>("share_field_p-m")->setText("20");
    click("shares_save");
    ASSERT_EVENTUALLY(count("organization_partners", "profit_share_custom = 1") == 3);
    // The checks that follow look for absent warnings and would also pass on a page that is half
    // drawn. Waiting for a sheet that already counts the shares as agreed ties them to the state
    // after the save.
    ASSERT_EVENTUALLY(!window.findChild<QWidget *>("shares_editor") && !screen->loading() && screen->sheet() &&
                      screen->sheet()->partnerEquity.customProfitShares);
    EXPECT_FALSE(shown("partners_warning_b"));
    EXPECT_FALSE(shown("partners_warning_a"));
}

TEST_F(PartnersLoansScreensTest, ManyPartnersTilesFollowInTheirOrderAndAReloadShowsEachOnce)
{
    signIn("manager", {});
    // The first batch, one full slice and three more make the page go through a first, a complete
    // and a partly filled batch. The two-digit minute in the creation times leaves room for 60
    // partners at most. The local name hides the fixture's count() inside this test.
    const int count = PartnersScreen::kFirstTiles + PartnersScreen::kTileSlice + 3;
    for (int i = 0; i < count; ++i)
        partnerRow(QStringLiteral("p-%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("شريك %1").arg(i), "partner", 0, 0,
                   QStringLiteral("2025-01-01T10:%1:00.000").arg(i, 2, 10, QLatin1Char('0')));
    // Reads the ids from the column as it stands now, going through shown() so that replaced
    // columns are gone first. Looking at direct children alone keeps widgets nested inside a tile
    // out of the list, and a missing column gives an empty list.
    const auto tiles = [this] {
        QStringList names;
        if (QWidget *column = shown("partners_tiles"))
            for (QWidget *tile : column->findChildren<QWidget *>(QRegularExpression("^partner_tile_"), Qt::FindDirectChildrenOnly))
                names << tile->objectName().mid(QStringLiteral("partner_tile_").size());
        return names;
    };
    QStringList all;
    for (int i = 0; i < count; ++i)
        all << QStringLiteral("p-%1").arg(i, 2, 10, QLatin1Char('0'));
    auto *screen = openPartners();
    ASSERT_EQ(screen->partners().size(), count);
    // the first ones come in the turn the data arrive in, the others follow, in the partners' order
    ASSERT_EVENTUALLY(tiles().size() == count);
    EXPECT_EQ(tiles(), all);
    // a reload while the slices of the page before still run shows each tile once
    startDetached(screen->_hydrate(), screen);
    ASSERT_EVENTUALLY(!screen->loading());
    // A single turn of the event loop comes between the two reloads, with no wait for the full set
    // of tiles, so slices of the page about to be replaced may still be due.
    QCoreApplication::processEvents();
    startDetached(screen->_hydrate(), screen);
    ASSERT_EVENTUALLY(!screen->loading() && tiles().size() == count);
    // The right number of tiles can be reached for a moment before a leftover slice adds
    // duplicates. The pause gives such extras time to show up before the final comparison.
    QTest::qWait(30);
    EXPECT_EQ(tiles(), all);
}

TEST(FinanceStatTest, AFigureKeepsOneLineEachWhileItFitsAndWrapsItsLabelWhenNarrower)
{
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);
    auto *stat = new FinanceStat(QStringLiteral("حصته من الأرباح"), QStringLiteral("1234.50"), QColor(), true, QStringLiteral("s"), &host);
    EXPECT_EQ(stat->labelText(), "حصته من الأرباح");
    EXPECT_EQ(stat->valueText(), "1234.50");
    EXPECT_EQ(stat->valueColor(), stat->palette().color(QPalette::WindowText)); // no colour: the text's
    EXPECT_TRUE(stat->accessibleName().contains("1234.50"));
    const QSize hint = stat->sizeHint();
    // At its preferred width the figure has its preferred height, and three times that width
    // changes nothing, since a single line for label and value is already enough.
    EXPECT_EQ(stat->heightForWidth(hint.width()), hint.height());
    EXPECT_EQ(stat->heightForWidth(hint.width() * 3), hint.height());
    const QSize least = stat->minimumSizeHint();
    EXPECT_LT(least.width(), hint.width());
    EXPECT_GT(least.height(), hint.height()); // the label on more lines
    // No layout gives the figure a size, so it is set by hand before painting. No pixel is
    // compared; the step shows that painting runs through.
    stat->resize(hint);
    QPixmap drawn(hint);
    stat->render(&drawn); // paints without a layout around it
}

TEST_F(PartnersLoansScreensTest, AWithdrawalAboveTheAvailableProfitAsksWithTheExcessAndIsRecorded)
{
    signIn("manager", {});
    partnerRow("p-a", "سامي", "owner", 100, 1);
    // An income of 100 with a single partner holding 100 percent makes the whole profit his, which
    // is the 100.00 available further down.
    ledgerRow("cash", QVariant(), QVariant(), "in", 100, "2026-03-01T10:00:00.000", kOrg, "other_income"); // the profit
    auto *screen = openPartners();
    ASSERT_TRUE(screen->_lineOf("p-a").has_value());
    EXPECT_NEAR(screen->_lineOf("p-a")->remainingShare, 100, 0.005);
    QWidget *tile = shown("partner_tile_p-a");
    ASSERT_TRUE(tile);
    EXPECT_EQ(statValue(tile, "partner_stat_share"), "100.00");
    QTest::mouseClick(tile->findChild<QPushButton *>("partner_withdraw"), Qt::LeftButton);
    auto *amount = waitFor<QLineEdit>("movement_amount");
    ASSERT_TRUE(amount);
    EXPECT_EQ(labelText(&window, "movement_available"), "رصيده من الأرباح: 100.00 ₪");
    // A zero is a number but not an amount to withdraw, and a lone point is no number at all. No
    // wallet has been chosen yet, so the amount is evidently checked before the wallet.
    for (const char *bad : {"0", "."}) {
        amount->setText(bad);
        click("movement_submit");
        EXPECT_EQ(labelText(&window, "movement_amount_error"), "مبلغ غير صالح") << bad;
    }
    amount->setText("150");
    click("movement_submit");
    ASSERT_EVENTUALLY(snacks.takeContaining("اختر المحفظة"));
    EXPECT_EQ(dialog(), nullptr); // asked for the wallet before any confirmation
    pickCash("movement_wallet");
    click("movement_submit");
    ASSERT_EVENTUALLY(dialog() != nullptr);
    const QString shownText = allText(dialog());
    EXPECT_TRUE(shownText.contains("سحب من الأرباح")) << shownText.toStdString();
    EXPECT_TRUE(shownText.contains("أكبر بـ")) << shownText.toStdString();
    // The excess is what exceeds the available profit, 150 - 100 = 50.00, and the text says that
    // it becomes a debt of the partner. It is a question and not a refusal, so confirming still
    // records the full 150.
    EXPECT_TRUE(shownText.contains("50.00 — بيصير دَين على الشريك")) << shownText.toStdString();
    dialog()->finish(true);
    ASSERT_EVENTUALLY(count("organization_partner_contributions", "kind = 'withdrawal' AND amount = 150") == 1);
    // One withdrawal leaves two traces, the partner's movement checked above and this outgoing
    // ledger entry, and both carry the full amount.
    EXPECT_EQ(count("ledger_entries", "kind = 'profit_withdrawal' AND direction = 'out' AND amount = 150"), 1);
    ASSERT_EVENTUALLY(!screen->loading() && screen->sheet() && std::abs(screen->sheet()->profitWithdrawn - 150) < 0.005);
    EXPECT_TRUE(shown("finance_total_banner"));
}

TEST_F(PartnersLoansScreensTest, TheMovementLogReloadsThePageOnlyAfterADeletionAndAPartnerWithMovementsIsKept)
{
    signIn("manager", {});
    partnerRow("p-a", "سامي", "owner", 100, 0);
    // Recorded through the service instead of a plain insert, so that the movement brings its
    // ledger entry along. The returned id is that entry's source_id, which the check after the
    // deletion relies on.
    const QString movement = awaitTask(OrganizationPartnersService().recordContribution(kOrg, "p-a", 1000, QDateTime(QDate(2026, 3, 2), QTime(9, 0)),
                                                                                        QStringLiteral("دفعة أولى"), "cash", std::nullopt,
                                                                                        std::nullopt, kUser));
    auto *screen = openPartners();
    // deleting the partner is refused with its own message
    trigger(shown("partner_tile_p-a"), "partner_delete");
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    ASSERT_EVENTUALLY(snacks.takeContaining("ما بنقدر نحذف شريك إله حركات — احذف حركاته أولاً من «سجل الحركات»"));
    EXPECT_EQ(count("organization_partners", "deleted_at IS NULL"), 1);

    const int loads = screen->loadsDone();
    trigger(shown("partner_tile_p-a"), "partner_history");
    ASSERT_TRUE(waitFor("partner_history_row_0"));
    EXPECT_EQ(labelText(&window, "partner_history_subtitle"), "رأس مال · 2026-03-02 · دفعة أولى");
    ModalLayer::close(window.findChild<QWidget *>("partner_history_sheet"), QVariant());
    ASSERT_EVENTUALLY(!window.findChild<QWidget *>("partner_history_sheet"));
    // Gives a reload that should not happen some turns of the event loop to begin before the
    // counter is compared.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(screen->loadsDone(), loads); // closed without a deletion: no reload

    trigger(shown("partner_tile_p-a"), "partner_history");
    ASSERT_TRUE(waitFor("partner_history_row_0"));
    click("partner_history_delete");
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    ASSERT_TRUE(waitFor("partner_history_empty"));
    EXPECT_EQ(count("ledger_entries", "source_id = ? AND deleted_at IS NULL", {movement}), 0);
    ModalLayer::close(window.findChild<QWidget *>("partner_history_sheet"), QVariant());
    // The sheet was closed with the same empty result as the first time, so the reload follows
    // from the deletion and not from the way the sheet was closed.
    ASSERT_EVENTUALLY(screen->loadsDone() == loads + 1);

    // with its movements gone the partner can go
    ASSERT_EVENTUALLY(!screen->loading() && shown("partner_tile_p-a"));
    trigger(shown("partner_tile_p-a"), "partner_delete");
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    // Watched from the tap on: the bar's text is cleared once its guard has run out, which a slow reload can outlast.
    bool saidDeleted = false;
    // The comma operator updates the flag on each poll and then yields the condition on its right,
    // so a message seen once stays counted after the bar has been cleared. The inner parentheses
    // keep the macro from reading that comma as an argument separator.
    ASSERT_EVENTUALLY((saidDeleted = saidDeleted || snack().contains("تم الحذف"),
                       saidDeleted && count("organization_partners", "deleted_at IS NULL") == 0 && screen->partners().isEmpty()));
}

TEST_F(PartnersLoansScreensTest, ShareEditorsSumInDoublePrecisionAndSaveOnlyAWholeHundred)
{
    signIn("manager", {});
    partnerRow("p-a", "سامي", "owner", 33.333, 1, "2025-01-01T10:00:00.000");
    partnerRow("p-b", "رنا", "partner", 50, 1, "2025-01-01T10:01:00.000");
    partnerRow("p-c", "يوسف", "mudarib", 0, 1, "2025-01-01T10:02:00.000");
    auto *screen = openPartners();
    click("partners_shares");
    auto *editor = waitFor<_SharesEditor>("shares_editor");
    ASSERT_TRUE(editor);
    auto *a = window.findChild<QLineEdit *>("share_field_p-a");
    auto *b = window.findChild<QLineEdit *>("share_field_p-b");
    auto *c = window.findChild<QLineEdit *>("share_field_p-c");
    EXPECT_EQ(a->text(), "33.33"); // a stored 33.333 opens with two decimals
    EXPECT_EQ(b->text(), "50");
    struct Case {
        const char *a, *b, *c;
        bool ok;
        const char *badge;
    };
    // The badge rounds to one decimal, so it reads 100.0 in all four cases, even for 50 + 49.98 =
    // 99.98 and 3 × 33.33 = 99.99. Whether saving is allowed must come from the finer sum, where a
    // gap of 0.01 already counts. An empty field adds 0.
    const QList<Case> cases{{"50", "50", "", true, "الأرباح 100.0٪"},
                            {"50", "49.98", "", false, "الأرباح 100.0٪"},
                            {"33.33", "33.33", "33.33", false, "الأرباح 100.0٪"},
                            {"33.33", "33.33", "33.34", true, "الأرباح 100.0٪"}};
    auto *badge = window.findChild<QLabel *>("shares_sum");
    auto *save = window.findChild<QPushButton *>("shares_save");
    for (const Case &k : cases) {
        a->setText(k.a);
        b->setText(k.b);
        c->setText(k.c);
        EXPECT_EQ(badge->property("ok").toBool(), k.ok) << k.a << " " << k.b << " " << k.c;
        EXPECT_EQ(badge->property("sumText").toString(), k.badge);
        EXPECT_EQ(save->isEnabled(), k.ok);
    }
    for (const QLabel *l : editor->findChildren<QLabel *>())
        EXPECT_FALSE(l->text().contains("—")) << l->text().toStdString(); // every partner has an equity line
    // a partner added while the editor is open: the service's argument error is shown alone
    partnerRow("p-late", "جديد", "partner", 0, 0, "2025-01-02T10:00:00.000");
    // The fields still hold the last case, which adds up to 100, so the button is enabled and the
    // request gets as far as the service, where the share for the new partner is missing.
    click("shares_save");
    ASSERT_EVENTUALLY(snacks.takeContaining("Missing shares for: جديد"));
    EXPECT_FALSE(snack().contains("تعذر الحفظ"));
    EXPECT_TRUE(window.findChild<QWidget *>("shares_editor")); // still open, input kept
    EXPECT_EQ(c->text(), "33.34");
    // Takes the extra partner out again, since the counts below expect exactly three rows.
    exec("DELETE FROM organization_partners WHERE id = 'p-late'");
    // capital mode clears every agreed flag and keeps the stored shares
    QTest::mouseClick(window.findChild<QPushButton *>("shares_by_capital"), Qt::LeftButton);
    EXPECT_TRUE(save->isEnabled());
    click("shares_save");
    ASSERT_EVENTUALLY(count("organization_partners", "profit_share_custom = 0") == 3);
    // The field for p-b held 33.33 at the time of the save and the table 50, so finding 50 shows
    // that the typed shares are dropped in capital mode.
    EXPECT_DOUBLE_EQ(value("SELECT profit_share FROM organization_partners WHERE id = 'p-b'").toDouble(), 50);
    ASSERT_EVENTUALLY(!window.findChild<QWidget *>("shares_editor") && !screen->loading());

    // the opening split: no reset before a split is stored, an empty field counts 0
    click("opening_capital_distribute");
    ASSERT_TRUE(waitFor("opening_split_editor"));
    EXPECT_FALSE(window.findChild<QWidget *>("opening_reset"));
    // With no split stored, p-a opens with the full 100, and the test then types a split of its
    // own over it.
    EXPECT_EQ(window.findChild<QLineEdit *>("opening_field_p-a")->text(), "100");
    window.findChild<QLineEdit *>("opening_field_p-a")->setText("60");
    window.findChild<QLineEdit *>("opening_field_p-b")->setText("40");
    window.findChild<QLineEdit *>("opening_field_p-c")->setText("");
    EXPECT_EQ(window.findChild<QLabel *>("opening_sum")->property("sumText").toString(), "المجموع 100.0٪");
    click("opening_save");
    ASSERT_EVENTUALLY(count("organization_partners", "opening_capital_share IS NOT NULL") == 3);
    // The empty field is stored as 0 and not as null. The difference matters because null in this
    // column stands for no split, the state that the reset below brings back.
    EXPECT_DOUBLE_EQ(value("SELECT opening_capital_share FROM organization_partners WHERE id = 'p-c'").toDouble(), 0);
    ASSERT_EVENTUALLY(!window.findChild<QWidget *>("opening_split_editor") && !screen->loading());
    click("opening_capital_distribute");
    ASSERT_TRUE(waitFor("opening_reset"));
    click("opening_reset");
    ASSERT_EVENTUALLY(count("organization_partners", "opening_capital_share IS NULL") == 3);
}

TEST(PartnerPartsTest, TilesAndTheOpeningCardShowWhatTheirFieldsHold)
{
    EXPECT_EQ(_pct(1.0 / 3.0), "33.3٪");
    EXPECT_EQ(_pct(0.5), "50.0٪");
    EXPECT_EQ(typeLabel("mudarib"), "مضارب");
    EXPECT_EQ(typeLabel("silent"), "silent"); // an unknown type as stored
    // shareText() takes a percentage and drops the decimals of a whole number, while _pct() above
    // takes a fraction, so 0.5 becomes 50.0.
    EXPECT_EQ(shareText(33.333), "33.33");
    EXPECT_EQ(shareText(50), "50");

    auto line = [](const char *name, double opening) {
        PartnerEquityLine l;
        l.input.name = QString::fromUtf8(name);
        l.openingShare = opening;
        return l;
    };
    struct Case {
        QList<PartnerEquityLine> lines;
        bool distribute;
        const char *holders;
    };
    // Three thirds are listed as 33.3 each. A share of 0.00004 is 0.004 percent and is left out of
    // the holders, though its partner is in the list. When no partner holds anything, the text
    // says the capital is not distributed.
    const QList<Case> cases{{{line("أ", 1.0 / 3), line("ب", 1.0 / 3), line("ج", 1.0 / 3)}, true,
                             "من الجرد الابتدائي والأرصدة الافتتاحية — أ 33.3٪ · ب 33.3٪ · ج 33.3٪"},
                            {{line("أ", 1), line("ب", 0.00004)}, true, "من الجرد الابتدائي والأرصدة الافتتاحية — أ 100.0٪"},
                            {{line("أ", 0)}, false, "من الجرد الابتدائي والأرصدة الافتتاحية — مش موزّع على حدا"}};
    for (const Case &c : cases) {
        // An empty function stands for "nothing to distribute": the card makes its button when it
        // is given a callback, so the callback's presence is the switch and its body can stay
        // empty.
        std::function<void()> distribute;
        if (c.distribute)
            distribute = [] {};
        _OpeningCapitalCard card(1234.5, QStringLiteral("₪"), c.lines, distribute, nullptr);
        EXPECT_EQ(labelText(&card, "opening_capital_holders"), c.holders);
        EXPECT_EQ(card.findChild<QPushButton *>("opening_capital_distribute") != nullptr, c.distribute);
        EXPECT_TRUE(labelText(&card, "opening_capital_amount").startsWith("رأس المال الافتتاحي: 1234.50"));
    }

    OrganizationPartnerModel p;
    p.id = "p";
    p.name = "سامي";
    p.type = "silent";
    // Without an equity line the tile has no ratios to show, yet it must still offer adding
    // capital and withdrawing.
    _PartnerTile bare(p, std::nullopt, false, {}, nullptr);
    EXPECT_EQ(labelText(&bare, "partner_type"), "silent");
    EXPECT_FALSE(bare.findChild<QLabel *>("partner_ratios"));
    EXPECT_TRUE(bare.findChild<QPushButton *>("partner_add_capital"));
    EXPECT_TRUE(bare.findChild<QPushButton *>("partner_withdraw"));
    PartnerEquityLine l;
    l.profitRatio = 0.6;
    l.lossRatio = 0.5;
    l.capital = 1000;
    l.resultShare = -20;
    l.input.profitWithdrawn = 30;
    l.equity = 950;
    _PartnerTile full(p, l, true, {}, nullptr);
    // The flag passed as true marks the profit ratio as agreed, while the loss ratio is still
    // described as following the capital. The ratios are fractions, so 0.6 and 0.5 become 60.0 and
    // 50.0.
    EXPECT_EQ(labelText(&full, "partner_ratios"), "الأرباح 60.0٪ (متفق عليها) · الخسائر 50.0٪ (حسب رأس المال)");
    auto *share = full.findChild<FinanceStat *>("partner_stat_share");
    // The figure is the partner's share of the result by itself; taking off the 30 withdrawn would
    // have given -50.00. A negative share uses the same colour as an outstanding loan.
    EXPECT_EQ(share->valueText(), "-20.00");
    EXPECT_EQ(share->valueColor(), QColor::fromRgba(0xFFF75555));
    EXPECT_EQ(statValue(&full, "partner_stat_equity"), "950.00");
}

} // namespace

// The table of untidy values over the loan's amount: each is stored exactly as typed or the save is
// refused with the field's message, nothing written.
TEST_F(PartnersLoansScreensTest, ALoanStoresWhatWasTypedOrRefusesTheSaveWithTheFieldsMessage)
{
    // The object lives until the end of the test, so the whole table runs under it.
    LanguageScope english{AppLanguage::English};
    signIn("manager", {});
    auto *screen = open(new LoansScreen);
    ASSERT_EVENTUALLY(screen->loans().has_value() && !screen->walletsLoading());
    // Prepares the form for one value of the table. A refused save leaves the form open, so a new
    // one is asked for just when no lender field is found. Lender and wallet are filled in again
    // each time, which leaves the amount as the sole reason for a refusal.
    const auto openForm = [this]() -> QWidget * {
        if (!window.findChild<QLineEdit *>("take_lender"))
            click("loans_add");
        auto *lender = waitFor<QLineEdit>("take_lender");
        if (!lender)
            return nullptr;
        lender->setText("Abu Khaled");
        pickCash("take_wallet");
        return lender->window();
    };
    // A value refused by the field brings up no confirmation, so the dialog is answered if it
    // comes and is not demanded.
    const auto save = [this](QWidget *) {
        click("take_submit");
        // The loan asks before it is recorded: the user confirms.
        answerIfAsked([this] { return dialog(); }, [](ConfirmDialogBody *d) { d->finish(true); });
    };
    // The functions look up the field and the rows at the time they are called, since the form may
    // have been built anew between two values. The row count tells whether anything was written.
    // Every loan has the same lender, so the newest one is found by its rowid and its principal is
    // compared with what was typed.
    runTypedValueTable({{"Take a loan × Amount", TypedKind::money, openForm,
                         [this](QWidget *) { return window.findChild<QLineEdit *>("take_amount"); }, save,
                         [this] { return count("loans"); },
                         firstValueOf([](const QString &sql) { return rows(sql); },
                                      "SELECT principal FROM loans ORDER BY rowid DESC LIMIT 1"),
                         nullptr, messageLine(&window, "take_amount_error")}});
}
