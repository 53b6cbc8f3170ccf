// The advances screen and the over and short log, driven through their widgets.
#include "money/cashbox_screens_fixture.h"
#include "support/language_scope.h"
#include "support/typed_values.h"

#include "core/utils/detach.h"
#include "views/financial_department/screens/employee_advances/employee_advances_screen.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/elided_label.h"
#include "views/financial_department/screens/employee_bonus/employee_bonus_screen.h"
#include "views/financial_department/screens/fixed_assets/fixed_assets_screen.h"
#include "views/financial_department/screens/loans/loans_screen.h"
#include "views/financial_department/screens/partners/partners_screen.h"
#include "views/financial_department/screens/profit_loss/profit_loss_screen.h"
#include "views/financial_department/widgets/finance_sheet_shell.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// Opens real screens in the fixture's window and drives them by object name. Data arrives
// asynchronously, so the tests poll for a widget or a state before they act on it, and they flush
// deferred deletes where widgets of an earlier render could still answer to the same name.
class FinanceScreensTest : public CashboxScreensTest {
protected:
    // Polls for the first descendant of the window with this name and type. It returns null after
    // 15 seconds, so callers check the result before use. The lookup comes before the deadline
    // test, which lets a widget that already exists return without any waiting.
    template <typename T = QWidget>
    T *waitFor(const QString &name)
    {
        QDeadlineTimer deadline(15000);
        T *found = nullptr;
        while (!(found = window.findChild<T *>(name)) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(5);
        }
        return found;
    }
    // Writes a count difference straight into the ledger: direction "in" is money over, "out" is
    // money short. One timestamp fills occurred_at, created_at and updated_at. For a reversal,
    // pass 1 and the id of the entry it cancels.
    static void adjustment(const QString &id, const QString &walletKind, const QVariant &bankId, const QString &direction, double amount,
                           const QString &at, const QString &kind = "count_adjustment", int reversal = 0, const QVariant &reverses = QVariant(),
                           const QVariant &deleted = QVariant())
    {
        exec("INSERT INTO ledger_entries (id, organization_id, occurred_at, kind, wallet_kind, bank_id, direction, amount, user_id, "
             "source_type, source_id, is_reversal, reverses_id, created_at, updated_at, deleted_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'CashboxCount', ?, ?, ?, ?, ?, ?)",
             {id, kOrg, at, kind, walletKind, bankId, direction, amount, kUser, "count-" + id, reversal, reverses, at, at, deleted});
    }
};

// The limit is 1000 and 900 is already owed, so a further 150 brings the balance to 1050, which is
// 50 over. Going over asks for confirmation; it does not forbid the advance.
TEST_F(FinanceScreensTest, AnAdvanceOverTheLimitWarnsWithTheExcessAndIsRecorded)
{
    signIn("manager", {});
    exec("INSERT INTO employees (id, organization_id, user_id, max_balance_limit, is_active, created_at, updated_at) VALUES "
         "('e-1', ?, ?, 1000, 1, '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')",
         {kOrg, kUser});
    exec("INSERT INTO employee_transactions (id, organization_id, employee_id, amount, transaction_type, discount, created_at, updated_at) "
         "VALUES ('t-1', ?, 'e-1', '900', 'debit', '0', '2025-02-01T10:00:00.000', '2025-02-01T10:00:00.000')",
         {kOrg});
    auto *screen = open(new EmployeeAdvancesScreen);
    // The tile can be looked up only after the load has finished and delivered its one line.
    ASSERT_EVENTUALLY(!screen->loading() && screen->lines().size() == 1);
    auto *tile = waitFor(QStringLiteral("employee_tile_e-1"));
    ASSERT_TRUE(tile);
    EXPECT_EQ(labelText(tile, "employee_tile_balance"), "900.00 ₪");
    QTest::mouseClick(tile->findChild<QPushButton *>("employee_tile_advance"), Qt::LeftButton);
    auto *amount = waitFor<QLineEdit>(QStringLiteral("movement_amount"));
    ASSERT_TRUE(amount);
    EXPECT_FALSE(window.findChild<FinanceSheetShell *>()->hasDragHandle()); // a desktop-wide window
    amount->setText("150");
    // pick() finishes only when an option is chosen, and that click comes further down in this
    // same test. Waiting for it here would never end, so it runs detached.
    startDetached(window.findChild<WalletPickerField *>("movement_wallet")->pick(), &window);
    auto *cash = waitFor<QPushButton>(QStringLiteral("walletOption_cash"));
    ASSERT_TRUE(cash);
    QTest::mouseClick(cash, Qt::LeftButton);
    // The sheet has to be gone before the submit button is clicked, so that the choice has reached
    // the form.
    ASSERT_EVENTUALLY(!window.findChild<QWidget *>("walletPickerSheet"));
    QTest::mouseClick(window.findChild<QPushButton *>("movement_submit"), Qt::LeftButton);
    // The dialog opens asynchronously after the click, so it is polled for before its text is
    // read.
    ASSERT_EVENTUALLY(dialog() != nullptr);
    const QString shown = allText(dialog());
    EXPECT_TRUE(shown.contains("1050.00")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("رح يتجاوز سقف الموظف بـ 50.00")) << shown.toStdString();
    dialog()->finish(true);
    // The seeded movement and the new one make two.
    ASSERT_EVENTUALLY(count("employee_transactions", "deleted_at IS NULL") == 2);
    EXPECT_EQ(count("ledger_entries", "kind = 'employee_advance' AND direction = 'out' AND wallet_kind = 'cash' AND description = 'سلفة'"), 1);
    // Waits for the screen itself to reload, not just for the row to be written, because the
    // settlement below is checked against the balance the screen holds.
    ASSERT_EVENTUALLY(!screen->lines().isEmpty() && std::abs(screen->lines().first().balance - 1050) < 0.005);

    // a settlement of the balance and half a cent passes, a little more is refused
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the rows of the earlier render
    tile = waitFor(QStringLiteral("employee_tile_e-1"));
    QTest::mouseClick(tile->findChild<QPushButton *>("employee_tile_settle"), Qt::LeftButton);
    amount = waitFor<QLineEdit>(QStringLiteral("movement_amount"));
    ASSERT_TRUE(amount);
    // The allowance is half a cent over the balance: 1050.006 exceeds 1050 + 0.005 and is refused,
    // while 1050.005 is just accepted.
    amount->setText("1050.006");
    QTest::mouseClick(window.findChild<QPushButton *>("movement_submit"), Qt::LeftButton);
    EXPECT_EQ(labelText(&window, "movement_amount_error"), "أكبر من السلفة القائمة (1050.00)");
    amount->setText("1050.005");
    QTest::mouseClick(window.findChild<QPushButton *>("movement_submit"), Qt::LeftButton);
    // Acceptance is read from the error label, which the second submit has hidden again.
    EXPECT_TRUE(window.findChild<QLabel *>("movement_amount_error")->isHidden());
}

TEST_F(FinanceScreensTest, HundredsOfEmployeesTilesFollowASliceATurnInTheirOrderAndAReloadShowsEachOnce)
{
    signIn("manager", {});
    // Enough tiles for a first block, two full slices and a remainder of five, so the page cannot
    // be completed in fewer than three blocks.
    const int count = EmployeeAdvancesScreen::kFirstTiles + 2 * EmployeeAdvancesScreen::kTileSlice + 5;
    for (int i = 0; i < count; ++i) {
        // Three padded digits make the ids sort as text in the same order as their numbers.
        const QString id = QStringLiteral("e-%1").arg(i, 3, 10, QLatin1Char('0'));
        exec("INSERT INTO users (id, name) VALUES (?, ?)", {"u-" + id, QStringLiteral("موظف %1").arg(i)});
        exec("INSERT INTO employees (id, organization_id, user_id, max_balance_limit, is_active, created_at, updated_at) VALUES "
             "(?, ?, ?, 0, 1, '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')",
             {id, kOrg, "u-" + id});
        exec("INSERT INTO employee_transactions (id, organization_id, employee_id, amount, transaction_type, discount, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, 'debit', '0', '2025-02-01T10:00:00.000', '2025-02-01T10:00:00.000')",
             {"t-" + id, kOrg, id, QString::number(1000 - i)});
    }
    // The tiles shown, block by block: their employees in order, and how many each block holds.
    struct Shown {
        QStringList ids;
        QList<int> blocks;
    };
    // Reads the visible state afresh on every call, so it can be polled while slices are still
    // being added. Before the column exists it returns an empty result.
    const auto shownTiles = [this] {
        Shown out;
        QWidget *column = window.findChild<QWidget *>(QStringLiteral("employee_tiles"));
        if (!column)
            return out;
        // Only direct children are taken, so the order of the blocks is the order in which they
        // were added to the column.
        for (QWidget *block : column->findChildren<QWidget *>(QStringLiteral("sliced_tile_block"), Qt::FindDirectChildrenOnly)) {
            // Hidden blocks are not on show, so they must not count towards the tiles on the page.
            if (block->isHidden())
                continue;
            // The anchored pattern ends in "e-" because parts inside a tile share the prefix, such
            // as employee_tile_balance; those must not be counted as tiles.
            const QList<QWidget *> tiles =
                block->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^employee_tile_e-")), Qt::FindDirectChildrenOnly);
            // Cutting off the name's prefix leaves the employee id, e.g. employee_tile_e-007 gives
            // e-007.
            for (QWidget *tile : tiles)
                out.ids << tile->objectName().mid(QStringLiteral("employee_tile_").size());
            out.blocks << int(tiles.size());
        }
        return out;
    };
    auto *screen = open(new EmployeeAdvancesScreen);
    ASSERT_EVENTUALLY(!screen->loading() && screen->lines().size() == count);
    QStringList all;
    for (const EmployeeAdvanceBalance &line : screen->lines())
        all << line.employeeId;
    EXPECT_EQ(all.first(), "e-000"); // the largest balance first
    ASSERT_EVENTUALLY(shownTiles().ids.size() == count);
    const Shown shown = shownTiles();
    // Comparing the whole list catches a missing tile, a repeated one and a wrong order at once.
    EXPECT_EQ(shown.ids, all);
    // no turn made them all: the page came with its first tiles, the rest followed a slice at a time
    ASSERT_GE(shown.blocks.size(), 3);
    // The first block is limited by its own constant, and the loop below holds every block, this
    // one included, to the slice size.
    EXPECT_LE(shown.blocks.first(), EmployeeAdvancesScreen::kFirstTiles);
    for (int tiles : shown.blocks)
        EXPECT_LE(tiles, EmployeeAdvancesScreen::kTileSlice);
    EXPECT_EQ(labelText(window.findChild<QWidget *>(QStringLiteral("employee_tile_e-000")), "employee_tile_balance"), "1000.00 ₪");

    // a reload while the slices of the page before still run shows each tile once
    bool reloaded = false, again = false;
    // _hydrate() is a coroutine, so the callback marks its completion. The screen is the context
    // object of the connection.
    QCoro::connect(screen->_hydrate(), screen, [&reloaded] { reloaded = true; });
    ASSERT_EVENTUALLY(reloaded);
    // Starts straight after the first reload completes, when slices of that page may still be
    // queued.
    QCoro::connect(screen->_hydrate(), screen, [&again] { again = true; });
    ASSERT_EVENTUALLY(again && shownTiles().ids.size() == count);
    // Gives leftover slices of the replaced page time to run. Without this pause the comparison
    // could pass before a late slice added its tiles a second time.
    QTest::qWait(30);
    EXPECT_EQ(shownTiles().ids, all);
}

// Four of the seven entries are listed: the reversed one and its reversal drop out as a pair, and
// the opening balance is of another kind.
TEST_F(FinanceScreensTest, TheLogListsCountDifferencesWithoutReversedOnesAndSumsThemPerWallet)
{
    signIn("manager", {});
    bank("bank-1", "Arab Bank");
    // Today is 10 February 2028, in a leap year, so the month preset has to end on the 29th.
    setNow(QDateTime(QDate(2028, 2, 10), QTime(12, 0)));
    // Later than the current time but still today, so the today preset must include it.
    adjustment("a-over", "cash", QVariant(), "in", 10, "2028-02-10T23:59:59.000");
    adjustment("a-short", "cash", QVariant(), "out", 10.004, "2028-02-03T09:00:00.000");
    adjustment("a-bank", "bank", "bank-1", "in", 5, "2028-01-05T09:00:00.000");
    // Midnight is the first instant of the next day, so this entry checks that today's end is
    // exclusive.
    adjustment("a-tomorrow", "cash", QVariant(), "out", 1, "2028-02-11T00:00:00.000");
    adjustment("a-reversed", "cash", QVariant(), "out", 7, "2028-02-04T09:00:00.000");
    adjustment("a-reversal", "cash", QVariant(), "in", 7, "2028-02-04T10:00:00.000", "count_adjustment", 1, "a-reversed",
               "2028-02-05T10:00:00.000"); // deleted, and still hides what it names
    adjustment("a-opening", "cash", QVariant(), "in", 99, "2028-01-01T09:00:00.000", "opening_balance");
    auto *screen = open(new ProfitLossScreen);
    ASSERT_EVENTUALLY(!screen->loading() && screen->rows().size() == 4);
    EXPECT_EQ(screen->wallets().size(), 2);
    EXPECT_EQ(screen->wallets().first().key, "cash");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The breakdown per wallet is shown because the rows cover two wallets, cash and the bank.
    EXPECT_TRUE(window.findChild<QWidget *>("pnl_per_wallet"));

    screen->_applyPreset(ProfitLossScreen::_DatePreset::today);
    // Only a-over falls on 10 February.
    ASSERT_EVENTUALLY(!screen->loading() && screen->rows().size() == 1);
    screen->_applyPreset(ProfitLossScreen::_DatePreset::thisMonth);
    EXPECT_EQ(screen->to(), QDate(2028, 2, 29));
    // The month runs to its last day, not to today, so tomorrow's entry counts as well; the
    // January bank entry does not.
    ASSERT_EVENTUALLY(!screen->loading() && screen->rows().size() == 3);

    // cash only: over 10 and short 10.004 still read as non-negative; the bank stays on offer
    screen->_applyPreset(ProfitLossScreen::_DatePreset::all);
    ASSERT_EVENTUALLY(!screen->loading() && screen->rows().size() == 4);
    screen->_setWalletFilter(QStringLiteral("cash"));
    ASSERT_EVENTUALLY(!screen->loading() && screen->rows().size() == 3);
    // With the shortfall of 1 the cash sum is 10 − 10.004 − 1 = −1.004. Removing it leaves −0.004,
    // which is less than half a cent below zero.
    exec("DELETE FROM ledger_entries WHERE id = 'a-tomorrow'");
    // The row was removed behind the screen's back; setting the same filter again makes it read
    // the ledger anew.
    screen->_setWalletFilter(QStringLiteral("cash"));
    ASSERT_EVENTUALLY(!screen->loading() && screen->rows().size() == 2);
    // Needed for the absence check below: a panel from the two-wallet render that is only waiting
    // for deletion would still be found by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the widgets of earlier renders
    EXPECT_EQ(screen->wallets().size(), 1);
    EXPECT_FALSE(window.findChild<QWidget *>("pnl_per_wallet"));
    // The filter choices do not come from the filtered rows; otherwise choosing cash would remove
    // the way back to the bank.
    EXPECT_TRUE(window.findChild<QWidget *>("pnl_wallet_bank-1"));
    // −0.004 rounds to zero at two decimals, so the summary must not present it as a loss.
    EXPECT_TRUE(window.findChild<QWidget *>("pnl_summary")->property("nonNegative").toBool());
    EXPECT_TRUE(window.findChild<QWidget *>("pnl_record"));
}

TEST_F(FinanceScreensTest, TheDateFieldOffersNoTomorrowAndIsRightToLeft)
{
    setNow(QDateTime(QDate(2026, 3, 7), QTime(15, 30)));
    // English is a left-to-right language, so the right-to-left calendar further down cannot be a
    // result of the application's language.
    const LanguageScope english(AppLanguage::English);
    std::optional<QDate> picked;
    auto *field = new FinanceDateField(std::nullopt, [&picked](QDate d) { picked = d; }, QStringLiteral("اختر التاريخ"), &window);
    field->show();
    // Without a date the field shows its hint.
    EXPECT_EQ(field->shownText(), "اختر التاريخ");
    field->pick();
    auto *calendar = waitFor<CustomCalenderWidget>(QStringLiteral("custom_calender"));
    ASSERT_TRUE(calendar);
    // The last day follows the test clock, not the machine's date.
    EXPECT_EQ(calendar->_lastDay(), QDate(2026, 3, 7));
    EXPECT_EQ(calendar->_firstDay(), QDate(2000, 1, 1));
    EXPECT_EQ(calendar->layoutDirection(), Qt::RightToLeft);
    // A refused day returns false, and the selection can still be made afterwards.
    EXPECT_FALSE(calendar->selectDay(QDate(2026, 3, 8)));
    ASSERT_TRUE(calendar->selectDay(QDate(2026, 3, 5)));
    calendar->save();
    // The date reaches the caller through the callback, and only after save(); selecting a day is
    // not enough.
    ASSERT_EVENTUALLY(picked.has_value());
    EXPECT_EQ(*picked, QDate(2026, 3, 5));
    EXPECT_EQ(field->shownText(), "2026-03-05");
}

TEST_F(FinanceScreensTest, TheBonusOpensOnThePreviousMonthAndAChangedPeriodClearsTheResult)
{
    signIn("manager", {});
    // January is the demanding case: the previous month also lies in the previous year.
    setNow(QDateTime(QDate(2025, 1, 10), QTime(9, 0)));
    auto *screen = open(new EmployeeBonusScreen);
    EXPECT_EQ(screen->from(), QDate(2024, 12, 1));
    EXPECT_EQ(screen->to(), QDate(2024, 12, 31));
    ASSERT_EVENTUALLY(!screen->loading());
    auto *bonus = window.findChild<QLineEdit *>("bonus_amount");
    bonus->setText("75");
    // Choosing a wallet has no bearing on the sales, so a typed bonus stays.
    screen->chooseWallet(WalletOption{QStringLiteral("cash"), std::nullopt, QStringLiteral("كاش"), QString()});
    EXPECT_EQ(bonus->text(), "75");
    screen->setTo(QDate(2024, 12, 30));
    // The amount belonged to the sales of the old period, so moving its end by a single day is
    // enough to clear it.
    EXPECT_TRUE(bonus->text().isEmpty());
    // A rate of zero is left out of the text; any other is written with two decimals, as 2.50
    // below.
    EXPECT_EQ(screen->description(0), "مبيعات 2024-12-01 ← 2024-12-30");
    EXPECT_EQ(screen->description(2.5), "مبيعات 2024-12-01 ← 2024-12-30 · نسبة 2.50٪");
}

// The two assets differ in which optional fields they have, so each tile must build its details
// from what is present. The total is 3500 + 1800 = 5300.
TEST_F(FinanceScreensTest, TheAssetRegisterShowsItsTotalAndDetails)
{
    signIn("manager", {});
    exec("INSERT INTO fixed_assets (id, organization_id, name, value, acquired_at, useful_life_months, notes, created_at, updated_at) VALUES "
         "('f-1', ?, 'رفوف', 3500, '2026-01-01', 120, NULL, '2026-03-01T10:00:00.000', '2026-03-01T10:00:00.000'), "
         "('f-2', ?, 'كمبيوتر', 1800, NULL, 36, '', '2026-03-01T11:00:00.000', '2026-03-01T11:00:00.000')",
         {kOrg, kOrg});
    auto *screen = open(new FixedAssetsScreen);
    ASSERT_EVENTUALLY(screen->assets().has_value() && window.findChild<QWidget *>("asset_tile_f-1"));
    EXPECT_EQ(labelText(&window, "finance_total_value"), "5300.00 ₪");
    auto *computer = window.findChild<QWidget *>("asset_tile_f-2");
    // With no purchase date the details hold only the useful life, with no separator left in
    // front.
    EXPECT_EQ(labelText(computer, "asset_details"), "العمر الافتراضي 36 شهر");
    // An empty note gets no label at all, not an empty one.
    EXPECT_FALSE(computer->findChild<QLabel *>("asset_notes"));
    EXPECT_EQ(labelText(window.findChild<QWidget *>("asset_tile_f-1"), "asset_details"), "تاريخ الشراء 2026-01-01 · العمر الافتراضي 120 شهر");
}

TEST_F(FinanceScreensTest, ALongAssetNameIsCutWithTheWholeNameInItsTooltipAndThePageKeepsToTheWindow)
{
    signIn("manager", {});
    // 300 letters without a space cannot be wrapped at a word, so the name has to be cut to fit.
    const QString longName = QString(300, QChar(u'ب'));
    exec("INSERT INTO fixed_assets (id, organization_id, name, value, acquired_at, useful_life_months, notes, created_at, updated_at) VALUES "
         "('f-long', ?, ?, 900, NULL, NULL, NULL, '2026-03-01T10:00:00.000', '2026-03-01T10:00:00.000')",
         {kOrg, longName});
    open(new FixedAssetsScreen);
    ASSERT_EVENTUALLY(window.findChild<QWidget *>("asset_tile_f-long"));
    QWidget *tile = window.findChild<QWidget *>("asset_tile_f-long");
    auto *name = tile->findChild<ElidedLabel *>("asset_name");
    ASSERT_TRUE(name);
    // Elision depends on the width, which is known only after the layout has run.
    ASSERT_EVENTUALLY(name->width() > 0);
    EXPECT_TRUE(name->isElided());
    EXPECT_EQ(name->toolTip(), longName);
    // The delete button and the total stay on screen: nothing pushes the page sideways.
    const auto inside = [this](QWidget *w) {
        const QRect shown(w->mapTo(&window, QPoint(0, 0)), w->size());
        return window.rect().contains(shown);
    };
    EXPECT_TRUE(inside(tile->findChild<QWidget *>("asset_delete")));
    EXPECT_TRUE(inside(window.findChild<QWidget *>("finance_total_value")));
}

TEST_F(FinanceScreensTest, AnAdvanceKeepsAMinusOrALetterWithItsReason)
{
    signIn("manager", {});
    exec("INSERT INTO employees (id, organization_id, user_id, max_balance_limit, is_active, created_at, updated_at) VALUES "
         "('e-1', ?, ?, 1000, 1, '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')",
         {kOrg, kUser});
    auto *screen = open(new EmployeeAdvancesScreen);
    ASSERT_EVENTUALLY(!screen->loading() && screen->lines().size() == 1);
    auto *tile = waitFor(QStringLiteral("employee_tile_e-1"));
    ASSERT_TRUE(tile);
    QTest::mouseClick(tile->findChild<QPushButton *>("employee_tile_advance"), Qt::LeftButton);
    auto *amount = waitFor<QLineEdit>(QStringLiteral("movement_amount"));
    ASSERT_TRUE(amount);
    amount->setFocus();
    // Keys are sent one by one, as a user types, because setText() would bypass any input
    // validation of the field.
    QTest::keyClicks(amount, "-");
    EXPECT_EQ(amount->text(), "-"); // the minus stays where it was typed, and the field says why it cannot
    EXPECT_EQ(labelText(&window, "movement_amount_error"), "لا يُسمح بالقيم السالبة هنا");
    QTest::keyClicks(amount, "400");
    EXPECT_EQ(amount->text(), "-400"); // never turned positive behind the user's back
    EXPECT_EQ(labelText(&window, "movement_amount_error"), "لا يُسمح بالقيم السالبة هنا");
    // Submitting with the message standing must write nothing.
    QTest::mouseClick(window.findChild<QPushButton *>("movement_submit"), Qt::LeftButton);
    EXPECT_EQ(count("employee_transactions"), 0);
    amount->clear();
    QTest::keyClicks(amount, "12abc");
    EXPECT_EQ(amount->text(), "12abc");
    EXPECT_EQ(labelText(&window, "movement_amount_error"), "يُقبل هنا رقم فقط");
    // A message that stands goes once the value is right.
    amount->clear();
    QTest::mouseClick(window.findChild<QPushButton *>("movement_submit"), Qt::LeftButton);
    // An empty amount is refused on submit with a message of its own.
    EXPECT_FALSE(window.findChild<QLabel *>("movement_amount_error")->isHidden());
    QTest::keyClicks(amount, "5");
    // Typing a valid digit is enough to hide the message; no second submit is needed.
    EXPECT_TRUE(window.findChild<QLabel *>("movement_amount_error")->isHidden());
}

TEST_F(FinanceScreensTest, WithoutTheFinancialRightEachScreenShowsTheAccessDeniedPanel)
{
    // The user does hold one right, but not the one these screens ask for, so merely having some
    // right must not open them.
    signIn("employee", {"cashbox_variance"});
    // Holds factories, not widgets, so that each screen is built on its own turn, after the
    // sign-in above.
    const QList<std::function<QWidget *()>> screens{[] { return static_cast<QWidget *>(new EmployeeAdvancesScreen); },
                                                    [] { return static_cast<QWidget *>(new FixedAssetsScreen); },
                                                    [] { return static_cast<QWidget *>(new ProfitLossScreen); },
                                                    [] { return static_cast<QWidget *>(new EmployeeBonusScreen); },
                                                    [] { return static_cast<QWidget *>(new LoansScreen); },
                                                    [] { return static_cast<QWidget *>(new PartnersScreen); }};
    for (const auto &make : screens) {
        QWidget *screen = open(make());
        // Looks inside the new screen, not the whole window, so the panel of the screen opened
        // before cannot satisfy the check.
        EXPECT_TRUE(screen->findChild<QWidget *>("cashbox_access_denied")) << screen->objectName().toStdString();
    }
    // Building the refused screens has no effect on the ledger.
    EXPECT_EQ(count("ledger_entries"), 0);
}

} // namespace

// The table of untidy values over the advance's amount: each is stored exactly as typed or the save is
// refused with the field's message, nothing written.
TEST_F(FinanceScreensTest, AnAdvanceStoresWhatWasTypedOrRefusesTheSaveWithTheFieldsMessage)
{
    LanguageScope english{AppLanguage::English};
    signIn("manager", {});
    // The high limit keeps ordinary amounts from raising the over-limit dialog; larger ones are
    // handled in the save step.
    exec("INSERT INTO employees (id, organization_id, user_id, max_balance_limit, is_active, created_at, updated_at) VALUES "
         "('e-1', ?, ?, 100000, 1, '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')",
         {kOrg, kUser});
    auto *screen = open(new EmployeeAdvancesScreen);
    ASSERT_EVENTUALLY(!screen->loading() && screen->lines().size() == 1);
    // Runs before each value of the table. After a refused save the form is still open and is used
    // again; after a successful one it has closed and is opened from the tile. A null result tells
    // the caller that the form could not be reached.
    const auto openForm = [this]() -> QWidget * {
        if (!window.findChild<QLineEdit *>("movement_amount")) {
            // A successful save renders the tiles again, so the old ones are cleared first;
            // otherwise the click could land on a tile about to be deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QWidget *tile = waitFor(QStringLiteral("employee_tile_e-1"));
            if (!tile)
                return nullptr;
            QTest::mouseClick(tile->findChild<QPushButton *>("employee_tile_advance"), Qt::LeftButton);
        }
        auto *amount = waitFor<QLineEdit>(QStringLiteral("movement_amount"));
        if (!amount)
            return nullptr;
        // The wallet is chosen on every turn, so that a refusal can only be due to the amount.
        startDetached(window.findChild<WalletPickerField *>("movement_wallet")->pick(), &window);
        auto *cash = waitFor<QPushButton>(QStringLiteral("walletOption_cash"));
        if (!cash)
            return nullptr;
        QTest::mouseClick(cash, Qt::LeftButton);
        eventually([this] { return !window.findChild<QWidget *>("walletPickerSheet"); });
        return &window;
    };
    const auto save = [this](QWidget *) {
        QTest::mouseClick(window.findChild<QPushButton *>("movement_submit"), Qt::LeftButton);
        // An amount that takes the balance past the limit opens the confirmation. It is accepted,
        // so that a valid large value is stored like any other.
        answerIfAsked([this] { return dialog(); }, [](ConfirmDialogBody *d) { d->finish(true); });
    };
    // The table gets the field, the save step, a count of live movements that shows whether
    // anything was written, the stored amount and the field's message. Together these tell a
    // stored value from a refused one.
    runTypedValueTable({{"Employee advance × Amount", TypedKind::money, openForm,
                         [this](QWidget *) { return window.findChild<QLineEdit *>("movement_amount"); }, save,
                         [this] { return count("employee_transactions", "deleted_at IS NULL"); },
                         firstValueOf([](const QString &sql) { return rows(sql); },
                                      "SELECT amount FROM employee_transactions ORDER BY rowid DESC LIMIT 1"),
                         nullptr, messageLine(&window, "movement_amount_error")}});
}
