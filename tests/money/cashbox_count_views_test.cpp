/*
 * Drives the cashbox counting form, its screens and the sheet for adding banks with real key
 * presses and clicks, then checks what is shown and what reaches the database. The JardBoxForm
 * tests work without a database and collect the amounts the form sends to its callback. The screen
 * tests seed ledger rows, open a screen in the fixture's window, wait for its loading, answer the
 * confirm dialogs through finish() and count the stored rows. Loading, dialogs and live refreshes
 * are asynchronous, so widgets are waited for, and often looked up again, before they are used.
 * Form fields are addressed by wallet kind and account, as in "cash:_cash_" and "bank:a1".
 */
#include "cashbox_screens_fixture.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/detach.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/calendar_arrow.h"
#include "views/shell/desktop_layout.h"
#include "core/widgets/modal_layer.h"
#include "services/money/cashbox_counts_service.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "support/language_scope.h"
#include "support/typed_values.h"
#include "views/financial_department/screens/cashbox/cashbox_jard_detail_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_jard_screen.h"
#include "views/financial_department/screens/cashbox/cashbox_kind_card.h"
#include "views/financial_department/screens/cashbox/cashbox_primary_jard_screen.h"
#include "views/financial_department/screens/cashbox/jard_box_form.h"
#include "views/financial_department/widgets/add_bank_sheet.h"
#include "views/financial_department/widgets/finance_form_kit.h"
#include "views/setup_wizard/setup_wizard_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Builds a box without a database. The form's key comes from the kind and the account, so a cash
// box without an account answers to "cash:_cash_". Bank boxes all share the bank id b1 and differ
// only by account.
CashboxBox box(const QString &kind, const std::optional<QString> &account, double expected, const QString &label = "W")
{
    CashboxBox b;
    b.walletKind = kind;
    b.organizationBankId = account;
    if (kind == "bank")
        b.bankId = QStringLiteral("b1");
    b.label = label;
    b.emoji = kind == "cash" ? "💵" : "🏦";
    b.expected = expected;
    return b;
}

// Sends key events instead of calling setText, because QLineEdit emits textEdited only for the
// user's edits. Selecting everything first makes the new text replace the old; an empty text has
// no key to send, so Backspace clears the selection.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}


// Asks for visibility relative to the row, so the answer depends on whether the badge itself was
// hidden and not on whether the window is on screen.
bool badgeShown(JardBoxForm &form, const QString &key)
{
    return form.rowFor(key)->findChild<QLabel *>("jard_row_badge")->isVisibleTo(form.rowFor(key));
}

} // namespace

TEST(JardBoxFormTest, ExpectedSeedsBadgesAndSnapshots)
{
    QWidget window;
    window.resize(600, 600);
    std::vector<CashboxAmounts> sent;
    auto *form = new JardBoxForm({box("cash", std::nullopt, 100), box("bank", QStringLiteral("a1"), 50)}, true,
                                 [&](const CashboxAmounts &s) { sent.push_back(s); }, std::nullopt, std::nullopt, &window);
    window.show();
    EXPECT_EQ(form->fieldFor("cash:_cash_")->text(), "100.00");
    EXPECT_EQ(form->fieldFor("bank:a1")->text(), "50.00");
    // The constructor must not call back: the first snapshot may only come once the event loop
    // runs.
    EXPECT_TRUE(sent.empty());
    ASSERT_EVENTUALLY(sent.size() == 1); // after the first frame, without typing
    EXPECT_EQ(sent.back(), (CashboxAmounts{{"cash:_cash_", 100}, {"bank:a1", 50}}));
    EXPECT_FALSE(badgeShown(*form, "cash:_cash_"));

    struct Typed {
        QString text;
        double snapshot;
        std::optional<QString> badge; // none: hidden
    };
    // The snapshot keeps the full typed value while the badge works with money's tolerance.
    // Against 100 expected, 99.996 is 0.004 short and shows no badge, and 99.99 shows a difference
    // of 0.01. The minus is U+2212, not a hyphen. For 12.345 the difference is 87.655, whose last
    // digit depends on rounding, so the expected text comes from the same formatter. Text that
    // cannot be read as an amount reports 0.
    const Typed cases[] = {
        {"99.996", 99.996, std::nullopt},
        {"99.99", 99.99, QStringLiteral("\u22120.01")},
        {"100.5", 100.5, QStringLiteral("+0.50 · زيادة")},
        {"12.345", 12.345, QStringLiteral("\u2212") + CurrencyHelper::formatAmount(100 - 12.345)},
        // A decimal comma reads as the point while typed, as the save reads it.
        {"100,5", 100.5, QStringLiteral("+0.50 · زيادة")},
        // Kept as typed, with the reason at the field: no figure, so no difference shown.
        {"1..2", 0, std::nullopt},
        {"a5b", 0, std::nullopt},
        {"1,000", 0, std::nullopt}, // a thousand or one: refused at the field
        {"", 0, std::nullopt},
    };
    for (const Typed &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Taken before typing, so that the check at the end of the loop sees only the drawing this
        // one edit caused.
        const int otherRenders = form->rowFor("bank:a1")->renders();
        typeInto(form->fieldFor("cash:_cash_"), c.text);
        EXPECT_NEAR(sent.back().value("cash:_cash_"), c.snapshot, 1e-9);
        // Each snapshot carries all boxes, not just the edited one, so the receiver can replace
        // what it held.
        EXPECT_EQ(sent.back().value("bank:a1"), 50);
        EXPECT_EQ(badgeShown(*form, "cash:_cash_"), c.badge.has_value());
        if (c.badge) {
            EXPECT_EQ(form->rowFor("cash:_cash_")->findChild<QLabel *>("jard_row_badge")->text(), *c.badge);
        }
        EXPECT_EQ(form->rowFor("bank:a1")->renders(), otherRenders); // only the edited row is drawn again
    }
    // "5" then "." reads as the same number: no new drawing of the row.
    typeInto(form->fieldFor("cash:_cash_"), "5");
    const int renders = form->rowFor("cash:_cash_")->renders();
    // The added period changes the text from "5" to "5." but not the value, and the row's drawing
    // follows the value.
    QTest::keyClick(form->fieldFor("cash:_cash_"), Qt::Key_Period);
    EXPECT_EQ(form->rowFor("cash:_cash_")->renders(), renders);

    // New expected amounts: the untouched seeded field follows after the next turn, the typed one stays.
    const size_t before = sent.size();
    // Three cases in one call: cash was typed by the user, a1 still holds its seeded text, and a2
    // is new. Only text the user has not touched may follow the expected amount.
    form->setParameters({box("cash", std::nullopt, 90), box("bank", QStringLiteral("a1"), 60), box("bank", QStringLiteral("a2"), 7)}, true);
    // Directly after the call the old seed still stands; the new one arrives on a later turn of
    // the event loop.
    EXPECT_EQ(form->fieldFor("bank:a1")->text(), "50.00");
    // Reseeding a1 and adding a2 are reported together in one snapshot, not one for each field.
    ASSERT_EVENTUALLY(sent.size() == before + 1);
    EXPECT_EQ(form->fieldFor("bank:a1")->text(), "60.00");
    EXPECT_EQ(form->seededText("bank:a1"), "60.00");
    // The typed text survives exactly, with its trailing period, even though the expected cash
    // moved from 100 to 90.
    EXPECT_EQ(form->fieldFor("cash:_cash_")->text(), "5.");
    EXPECT_EQ(form->fieldFor("bank:a2")->text(), "7.00");
    EXPECT_EQ(sent.back().value("bank:a2"), 7);

    // Removal alone sends nothing.
    form->setParameters({box("cash", std::nullopt, 90)}, true);
    // Lets a send that was put off to the next turn happen, otherwise the unchanged size would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(sent.size(), before + 1);
    EXPECT_EQ(form->fieldFor("bank:a1"), nullptr);
}

TEST(JardBoxFormTest, WithoutExpectedNothingIsSentUntilTyping)
{
    QWidget window;
    std::vector<CashboxAmounts> sent;
    auto *form = new JardBoxForm({box("cash", std::nullopt, 100), box("bank", QStringLiteral("a1"), 50)}, false,
                                 [&](const CashboxAmounts &s) { sent.push_back(s); }, std::nullopt, std::nullopt, &window);
    window.show();
    // Gives the event loop two turns, so a snapshot sent after the first frame would have arrived
    // before the check for none.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(form->fieldFor("cash:_cash_")->text().isEmpty());
    typeInto(form->fieldFor("bank:a1"), "7");
    ASSERT_EQ(sent.size(), 1u);
    // The untouched, empty cash field is reported as 0 along with the typed 7.
    EXPECT_EQ(sent.back(), (CashboxAmounts{{"cash:_cash_", 0}, {"bank:a1", 7}}));

    // A prefilled form reports its figures after the first frame and shows the prefill line.
    std::vector<CashboxAmounts> seeded;
    // The prefilled amounts win over the missing expected ones: the field starts at 1250.00
    // although the box expects 0 and showing expected amounts is off.
    auto *edit = new JardBoxForm({box("cash", std::nullopt, 0)}, false, [&](const CashboxAmounts &s) { seeded.push_back(s); },
                                 CashboxAmounts{{"cash:_cash_", 1250}}, QStringLiteral("الرصيد الافتتاحي الحالي"), &window);
    EXPECT_EQ(edit->fieldFor("cash:_cash_")->text(), "1250.00");
    ASSERT_EVENTUALLY(seeded.size() == 1);
    EXPECT_TRUE(labelText(edit, "jard_row_prefill").startsWith(QStringLiteral("الرصيد الافتتاحي الحالي: 1250.00")));
}


TEST_F(CashboxScreensTest, CountWithShortageReasonAndHistory)
{
    ledgerRow("cash", {}, {}, "in", 100);
    auto *screen = open(new CashboxJardScreen(false));
    ASSERT_EVENTUALLY(window.findChild<QLabel *>("jard_history_empty") != nullptr);
    QTest::mouseClick(window.findChild<QWidget *>("jard_open_entry"), Qt::LeftButton);
    // Typed only once the expected amount is in (a later resolve rebuilds the entry).
    ASSERT_EVENTUALLY(screen->form() && screen->form()->fieldFor("cash:_cash_") && !screen->boxes().isEmpty() &&
                      screen->boxes().first().expected == 100);
    // A refresh that lands while typing may rebuild the entry: type again into the current field
    // until the shortage shows.
    ASSERT_EVENTUALLY([&] {
        QLineEdit *cash = screen->form() ? screen->form()->fieldFor("cash:_cash_") : nullptr;
        // Types only when the current field does not already hold "90", so a repeated attempt does
        // not disturb a field that is right.
        if (cash && cash->text() != QLatin1String("90"))
            typeInto(cash, "90");
        return labelText(screen, "jard_note_label") == QStringLiteral("السبب (إلزامي للعجز)");
    }());
    ASSERT_NE(window.findChild<QLabel *>("jard_reason_warning"), nullptr);
    // A live refresh may rebuild the entry's buttons at any time: Save is found anew at each use.
    auto save = [&] {
        auto *button = window.findChild<QPushButton *>("jard_save");
        EXPECT_NE(button, nullptr);
        return button;
    };
    // The count is 10 short of 100 and has no reason yet, so saving is blocked.
    EXPECT_FALSE(save()->isEnabled());
    EXPECT_TRUE(window.findChild<QLabel *>("jard_reason_warning")->isVisibleTo(screen));
    EXPECT_EQ(labelText(screen, "jard_note_label"), QStringLiteral("السبب (إلزامي للعجز)"));
    // The warning's room is kept: "Adjust balance" stays where it is drawn when the warning goes.
    QCoreApplication::processEvents();
    // Position and size are taken in window coordinates, so a shift of any parent widget would
    // show up as well.
    const QRect saveWasAt(save()->mapTo(&window, QPoint(0, 0)), save()->size());
    QTest::keyClicks(window.findChild<QPlainTextEdit *>("jard_note"), "Till miscount");
    EXPECT_TRUE(save()->isEnabled());
    EXPECT_FALSE(window.findChild<QLabel *>("jard_reason_warning")->isVisibleTo(screen));
    // Pending layout work has to run first; otherwise the old geometry would be compared with
    // itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(QRect(save()->mapTo(&window, QPoint(0, 0)), save()->size()), saveWasAt);

    // Offline: the sync dialog asks first; declining saves nothing.
    syncComplete(false);
    QTest::mouseClick(save(), Qt::LeftButton);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(false);
    // The dialog must be gone before the rows are counted, so the check for 0 comes after the
    // answer was handled.
    ASSERT_EVENTUALLY(dialog() == nullptr);
    EXPECT_EQ(count("cashbox_counts"), 0);

    // Pending uploads ask too; confirming saves.
    syncComplete(true);
    ledgerRow("cash", {}, {}, "in", 0.001); // queued upload, balance unchanged within the tolerance
    // Proves that the ledger row above was really queued. With an empty queue and a completed sync
    // there would be nothing to ask, and the wait for the dialog would fail for an unclear reason.
    ASSERT_GT(count("ps_crud"), 0);
    QTest::mouseClick(save(), Qt::LeftButton);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    ASSERT_EVENTUALLY(!screen->entryOpen());
    // The success says what was done, not the button's "Adjust balance" again.
    ASSERT_EVENTUALLY(snacks.takeContaining(QStringLiteral("تم ضبط الرصيد")));
    EXPECT_EQ(count("cashbox_counts", "notes = 'Till miscount' AND is_primary = 0"), 1);
    ASSERT_EVENTUALLY(window.findChild<QLabel *>("jard_history_total") != nullptr);
    // The difference is counted less expected: 90 - 100 = -10.00, written with the U+2212 minus.
    EXPECT_EQ(labelText(screen, "jard_history_total"), QStringLiteral("\u221210.00"));

    // The history row loads its lines once.
    _HistoryRow *row = window.findChild<_HistoryRow *>();
    // The first toggle opens the row and loads its lines; the next two close and open it again,
    // and the load counter has to stay at 1.
    row->_toggle();
    ASSERT_EVENTUALLY(window.findChild<QWidget *>("jard_history_line") != nullptr);
    row->_toggle();
    row->_toggle();
    EXPECT_EQ(row->loads(), 1);
}

TEST_F(CashboxScreensTest, MovedBalanceRefreshesAndKeepsTypedAmounts)
{
    ledgerRow("cash", {}, {}, "in", 100);
    // With true the entry is open from the start, so no click on the open button is needed.
    auto *screen = open(new CashboxJardScreen(true));
    ASSERT_EVENTUALLY(screen->form() && screen->form()->fieldFor("cash:_cash_"));
    // A sale lands between the last refresh and the save: the live refresh is left out here.
    for (syncdb::Watch *w : screen->findChildren<syncdb::Watch *>())
        delete w;
    typeInto(screen->form()->fieldFor("cash:_cash_"), "100");
    // The ledger now stands at 120 while the screen still expects 100, so only the save itself can
    // notice the move.
    ledgerRow("cash", {}, {}, "in", 20);
    // Empties the upload queue, which the new ledger row had filled; otherwise the save would
    // first ask about pending uploads.
    exec("DELETE FROM ps_crud");
    QTest::mouseClick(window.findChild<QPushButton *>("jard_save"), Qt::LeftButton);
    ASSERT_EVENTUALLY(AppSnackBar::currentBar() != nullptr);
    EXPECT_EQ(AppSnackBar::currentBar()->title(), QStringLiteral("تغيّر رصيد كاش أثناء الجرد — المتوقع الآن 120.00. راجع الفرق ثم احفظ."));
    // The refused save brings the boxes up to date, 100 to 120, but leaves the typed "100" and the
    // open entry alone, so the user can look at the new difference and save again.
    ASSERT_EVENTUALLY(screen->boxes().first().expected == 120);
    EXPECT_EQ(screen->form()->fieldFor("cash:_cash_")->text(), "100");
    EXPECT_TRUE(screen->entryOpen());
    EXPECT_EQ(count("cashbox_counts"), 0);
}

TEST_F(CashboxScreensTest, CountScreenNeedsThePermission)
{
    // Signed in without the right to count. The refusal is there as soon as the screen opens, so
    // nothing is waited for, and the button that starts a count does not exist at all.
    signIn("employee", {"pos"});
    auto *screen = open(new CashboxJardScreen(false));
    EXPECT_EQ(labelText(screen, "cashbox_access_denied_title"), QStringLiteral("لا تملك صلاحية الوصول"));
    EXPECT_EQ(window.findChild<QWidget *>("jard_open_entry"), nullptr);
}

TEST_F(CashboxScreensTest, OpeningCountNewAndEdit)
{
    signIn("manager", {});
    bank("b1", "Alpha");
    account("a1", "b1", kOrg, 1, "Main");
    auto *screen = open(new CashboxPrimaryJardScreen(false));
    ASSERT_EVENTUALLY(screen->form() != nullptr);
    EXPECT_FALSE(screen->hasExisting());
    EXPECT_TRUE(screen->form()->fieldFor("cash:_cash_")->text().isEmpty());
    QTest::mouseClick(screen->findChild<QPushButton *>("primary_jard_start"), Qt::LeftButton);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    // The confirm dialog lists each box, and a field left empty is shown as 0.00. Cash and the
    // account a1 make two.
    int zeros = 0;
    for (QLabel *l : dialog()->findChildren<QLabel *>())
        zeros += l->text() == QStringLiteral("0.00");
    EXPECT_EQ(zeros, 2);
    dialog()->finish(true);
    ASSERT_EVENTUALLY(count("cashbox_counts", "is_primary = 1") == 1);
    // One line is stored for each box, including those left empty.
    EXPECT_EQ(count("cashbox_count_lines"), 2);

    // Edit: set the figures, add an account afterwards, and open again.
    const auto primary = awaitTask(CashboxCountsService().getPrimarySession(kOrg));
    // Changes the stored figure directly, so the edit form can only show 1000.00 if it reads the
    // saved line and not a default.
    exec("UPDATE cashbox_count_lines SET counted_amount = 1000 WHERE wallet_kind = 'cash'");
    // This account joins after the opening count was saved, so that count has no line for it. The
    // form fills in its own 30 instead.
    account("a2", "b1", kOrg, 1, "Later", 30, "2025-02-01T00:00:00.000");
    auto *edit = open(new CashboxPrimaryJardScreen(false));
    ASSERT_EVENTUALLY(edit->form() != nullptr);
    EXPECT_TRUE(edit->hasExisting());
    EXPECT_EQ(edit->form()->fieldFor("cash:_cash_")->text(), "1000.00");
    EXPECT_EQ(edit->form()->fieldFor("bank:a2")->text(), "30.00");
    // No line id for a2 means that saving has to insert a line for it, while cash and a1 update
    // the ones they have.
    EXPECT_FALSE(edit->lineIds().contains("bank:a2"));
    EXPECT_TRUE(labelText(edit->form()->rowFor("cash:_cash_"), "jard_row_prefill").contains("1000.00"));
    typeInto(edit->form()->fieldFor("cash:_cash_"), "1200");
    // The stored figure comes first in the text and the new one after the arrow, so the user
    // confirms a change and not just an amount.
    EXPECT_EQ(edit->_confirmValueFor(edit->boxes().first()), QStringLiteral("1000.00 ← 1200.00"));
    QTest::mouseClick(edit->findChild<QPushButton *>("primary_jard_start"), Qt::LeftButton);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    // Two lines were there and a2 adds the third; the number of counts stays at 1 because the
    // opening count is edited in place.
    ASSERT_EVENTUALLY(count("cashbox_count_lines") == 3);
    EXPECT_EQ(count("cashbox_counts"), 1);
    EXPECT_MONEY(value("SELECT counted_amount FROM cashbox_count_lines WHERE wallet_kind = 'cash'").toDouble(), 1200);
    EXPECT_MONEY(value("SELECT counted_amount FROM cashbox_count_lines WHERE organization_bank_id = 'a2'").toDouble(), 30);
    EXPECT_MONEY(value("SELECT expected_amount FROM cashbox_count_lines WHERE organization_bank_id = 'a2'").toDouble(), 30);
    ASSERT_TRUE(primary);
}

TEST_F(CashboxScreensTest, OpeningCountIsForManagers)
{
    // No sign-in here: the fixture's own user can make an ordinary count in the tests above, yet
    // is refused the opening count.
    auto *screen = open(new CashboxPrimaryJardScreen(true));
    EXPECT_EQ(labelText(screen, "cashbox_access_denied_title"), QStringLiteral("لا تملك صلاحية الوصول"));
    EXPECT_EQ(window.findChild<QPushButton *>("primary_jard_start"), nullptr);
}

TEST_F(CashboxScreensTest, AddBankSaveRules)
{
    signIn("manager", {});
    LanguageScope english(AppLanguage::English);
    bank("b1", "Alpha");
    bank("b2", "Beta");
    account("a1", "b1", kOrg, 1, "Main");
    auto *sheet = new AddBankSheet(kOrg, "+ Add another bank", &window);
    sheet->resize(500, 600);
    sheet->show();
    // The sheet loads the banks first, and the blocks looked up below are built from them.
    ASSERT_EVENTUALLY(!sheet->loading());
    auto *save = sheet->findChild<QPushButton *>("add_bank_save");
    auto *alpha = sheet->findChild<QWidget *>("add_bank_block_b1");
    auto *beta = sheet->findChild<QWidget *>("add_bank_block_b2");
    EXPECT_EQ(labelText(alpha, "add_bank_badge"), QStringLiteral("1 حساب"));
    EXPECT_TRUE(labelText(alpha, "add_bank_hint").startsWith(QStringLiteral("عندك 1 حساب")));
    EXPECT_FALSE(save->isEnabled());
    sheet->toggle("b1");
    // A name alone does not make an account: the number is required as well, and the block says
    // that it is incomplete.
    alpha->findChild<QLineEdit *>("add_bank_name")->setText("Salaries");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(alpha->findChild<QLabel *>("add_bank_incomplete")->isVisibleTo(alpha));
    alpha->findChild<QLineEdit *>("add_bank_number")->setText("   ");
    EXPECT_FALSE(save->isEnabled()); // blanks do not count
    alpha->findChild<QLineEdit *>("add_bank_number")->setText("778899");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(save->text(), "Save");
    // Ticking a second bank whose fields are empty blocks the save for both. The number on the
    // button counts the ticked banks, not the complete ones.
    sheet->toggle("b2");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->text(), "Save (2)");
    beta->findChild<QLineEdit *>("add_bank_name")->setText("Main");
    sheet->toggle("b2"); // unticked with an incomplete entry
    EXPECT_TRUE(save->isEnabled());
    sheet->toggle("b2");
    EXPECT_EQ(beta->findChild<QLineEdit *>("add_bank_name")->text(), "Main"); // kept from before
    beta->findChild<QLineEdit *>("add_bank_number")->setText("1");
    signIn("employee", {}); // the operator changed while the sheet was open: nothing is written
    QTest::mouseClick(save, Qt::LeftButton);
    // Lets a save started by the click run, so that finding still one account means the write was
    // refused and not merely late.
    QCoreApplication::processEvents();
    EXPECT_EQ(count("organization_banks"), 1);
    signIn("manager", {});
    QTest::mouseClick(save, Qt::LeftButton);
    // The account that was there plus one for each ticked bank: 1 + 2 = 3.
    ASSERT_EVENTUALLY(count("organization_banks") == 3);
    // Both may carry the same creation time, so the bank id settles the order and b1's "Salaries"
    // comes first.
    const syncdb::Rows added = rows("SELECT bank_id, label FROM organization_banks WHERE id <> 'a1' ORDER BY created_at, bank_id");
    EXPECT_EQ(added.at(0).value("label").toString(), "Salaries");
    EXPECT_EQ(added.at(1).value("label").toString(), "Main");
}

TEST_F(CashboxScreensTest, DetailCaptions)
{
    LanguageScope english(AppLanguage::English);
    struct Case {
        double total;
        QString caption, amount, word;
    };
    // The total decides caption, amount and word together. 0.004 is within the tolerance, so it
    // shows as 0.00 with a neutral caption and no word; -12.5 and 7 each carry their sign and
    // their word.
    const Case cases[] = {
        {0.004, QStringLiteral("إجمالي Difference: "), QStringLiteral("0.00 ₪"), QString()},
        {-12.5, QStringLiteral("إجمالي -: "), QStringLiteral("\u221212.50 ₪"), QStringLiteral("-")},
        {7, QStringLiteral("إجمالي over: "), QStringLiteral("+7.00 ₪"), QStringLiteral("over")},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.total);
        // The counter moves on here, so i is 1 for the rest of the first pass. Only that count is
        // stored as the opening one, and only its screen may show the opening badge.
        const QString id = QStringLiteral("count-%1").arg(i++);
        exec("INSERT INTO cashbox_counts (id, organization_id, is_primary, counted_at, total_variance, notes, status, created_at, "
             "updated_at) VALUES (?, ?, ?, '2025-03-07T09:05:00.000', ?, '   ', 'finalized', '2025-03-07T09:05:00.000', "
             "'2025-03-07T09:05:00.000')",
             {id, kOrg, i == 1 ? 1 : 0, c.total});
        // The line points to a bank that was never created, so its title falls back to a dash.
        // Counted equals expected, so the line gets no difference pill.
        exec("INSERT INTO cashbox_count_lines (id, cashbox_count_id, organization_id, wallet_kind, bank_id, expected_amount, "
             "counted_amount, variance) VALUES (uuid(), ?, ?, 'bank', 'b-none', 10, 10, 0)",
             {id, kOrg});
        auto *screen = open(new CashboxJardDetailScreen(id));
        ASSERT_EVENTUALLY(!screen->loading());
        EXPECT_EQ(labelText(screen, "jard_detail_time"), "2025-03-07 09:05");
        EXPECT_EQ(labelText(screen, "jard_detail_caption"), c.caption);
        EXPECT_EQ(labelText(screen, "jard_detail_total"), c.amount);
        EXPECT_EQ(labelText(screen, "jard_detail_total_word"), c.word.isEmpty() ? QStringLiteral("<none>") : c.word);
        EXPECT_EQ(screen->findChild<QWidget *>("jard_detail_opening_badge") != nullptr, i == 1);
        EXPECT_EQ(screen->findChild<QWidget *>("jard_detail_reason"), nullptr); // notes of spaces only
        EXPECT_EQ(screen->findChild<QWidget *>("jard_detail_line_pill"), nullptr);
        EXPECT_EQ(labelText(screen, "jard_detail_line_title"), QStringLiteral("🏦 —"));
    }
    // An unknown id must still end the loading, with a dash in place of the details.
    auto *missing = open(new CashboxJardDetailScreen("nope"));
    ASSERT_EVENTUALLY(!missing->loading());
    EXPECT_EQ(labelText(missing, "jard_detail_none"), QStringLiteral("—"));
}

// With the pharmacy's currency known (the demo's is the shekel), an amount of the finance screens
// carries its sign once.
TEST(CashboxKindCardTest, AnAmountCarriesTheCurrencySignOnceWhenThePharmacyHasOne)
{
    CurrencyHelper::setCountryResolver([] { return CurrencySource{QStringLiteral("ILS"), QStringLiteral("₪")}; });
    CashboxKindCard::Args args;
    args.label = "Cash";
    args.amount = -3;
    const struct {
        const char *what;
        QString shown, expected;
    } cases[] = {
        {"a figure of the finance kit", FinanceKit::shekel(166951.89), QStringLiteral("166951.89 ₪")},
        {"a cashbox card", CashboxKindCard(args).amountText(), QStringLiteral("\u22123.00 ₪")},
    };
    // The texts above were made while the resolver was set, so it can be taken away before the
    // comparisons. It is shared state, and later tests must not inherit this currency.
    CurrencyHelper::setCountryResolver(nullptr);
    for (const auto &c : cases)
        EXPECT_EQ(c.shown.toStdString(), c.expected.toStdString()) << c.what;
}

TEST(CashboxKindCardTest, AmountAndEndMark)
{
    QWidget body;
    int taps = 0, toggles = 0;
    CashboxKindCard::Args args;
    args.emoji = "💵";
    args.label = "Cash";
    args.amount = -3;
    args.onTap = [&] { ++taps; };
    CashboxKindCard plain(args);
    EXPECT_EQ(plain.amountText(), QStringLiteral("\u22123.00 ₪"));
    // A card without a body leads somewhere, so it ends in a forward chevron; one with a body
    // folds out and ends in a down arrow.
    EXPECT_EQ(plain.endMark(), forwardChevron(Qt::LeftToRight));
    args.body = new QLabel("inside");
    args.onToggle = [&] { ++toggles; };
    CashboxKindCard withBody(args);
    withBody.resize(300, 80);
    withBody.show();
    EXPECT_EQ(withBody.endMark(), QStringLiteral("▾"));
    // The click lands on a label inside the card and must still reach it. With a body and a toggle
    // handler the card toggles, and the tap handler, which is still set, is not called.
    QTest::mouseClick(withBody.findChild<QLabel *>("kind_card_amount"), Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(taps, 0);
}

TEST_F(CashboxScreensTest, SetupWizardPushesTheOpeningCountInItsWizardForm)
{
    signIn("manager", {});
    auto *wizard = open(new SetupWizardScreen(false));
    ASSERT_EVENTUALLY(!wizard->loading() && wizard->findChild<QWidget *>("setup_open_cashbox") != nullptr);
    // Started without waiting for it, because the test itself has to work the pushed screen and
    // close it.
    startDetached(wizard->_launch(QStringLiteral("/cashbox_primary_jard_screen")), wizard);
    ASSERT_EVENTUALLY(qobject_cast<CashboxPrimaryJardScreen *>(AppNavigator::top()) != nullptr);
    auto *screen = qobject_cast<CashboxPrimaryJardScreen *>(AppNavigator::top());
    // The route text carries no argument, so the wizard has to pass on by itself that the screen
    // was opened from it.
    EXPECT_TRUE(screen->fromWizard());
    ASSERT_EVENTUALLY(screen->form() != nullptr);
    QTest::mouseClick(screen->findChild<QPushButton *>("primary_jard_start"), Qt::LeftButton);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    ASSERT_EVENTUALLY(AppNavigator::top() == wizard); // closed with true; the wizard reloads its steps
    EXPECT_EQ(count("cashbox_counts", "is_primary = 1"), 1);
}

// The count keeps what was typed: the table of untidy values is stored as typed or refused with the
// field's message, a decimal comma reads as the point, and a count ten times the expected cash is
// recorded only when the user says so.
TEST_F(CashboxScreensTest, TheCountStoresWhatWasTypedAndAsksBeforeATenfoldCount)
{
    LanguageScope english{AppLanguage::English};
    ledgerRow("cash", {}, {}, "in", 100);
    auto *screen = open(new CashboxJardScreen(false));
    ASSERT_EVENTUALLY(window.findChild<QLabel *>("jard_history_empty") != nullptr);
    // Looks the field up at each use, since the form may be built again between two values and a
    // kept pointer would be stale.
    const auto cash = [screen] { return screen->form() ? screen->form()->fieldFor("cash:_cash_") : nullptr; };
    const auto openEntry = [&]() -> QWidget * {
        // Each value counts against 100 expected: the adjustment an earlier value recorded is taken back.
        exec("DELETE FROM ledger_entries WHERE kind = 'count_adjustment'");
        // A saved count closes the entry and a refused one leaves it open, so the button is
        // clicked only when needed.
        if (!screen->entryOpen())
            QTest::mouseClick(window.findChild<QWidget *>("jard_open_entry"), Qt::LeftButton);
        // Waits until the box expects 100 again after the adjustment was removed. Returning null
        // tells the caller that the entry never got ready.
        if (!eventually([&] { return cash() && !screen->boxes().isEmpty() && screen->boxes().first().expected == 100; }))
            return nullptr;
        // Synced, nothing queued: the save asks nothing about the sync. The live refresh is left out:
        // it may build the entry again under the typing.
        syncComplete(true);
        for (syncdb::Watch *w : screen->findChildren<syncdb::Watch *>())
            delete w;
        // A shortage needs its reason; the field is typed into after it.
        auto *note = window.findChild<QPlainTextEdit *>("jard_note");
        if (note && note->toPlainText().isEmpty())
            note->setPlainText("Till miscount");
        return screen;
    };
    // The entry's Save (one of an entry built before may wait for its deletion).
    const auto save = [this](QWidget *) {
        QPushButton *button = nullptr;
        for (QPushButton *b : window.findChildren<QPushButton *>("jard_save"))
            if (b->isVisible())
                button = b;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const auto written = [this] { return count("cashbox_counts"); };
    const auto counted = []() -> std::optional<QString> {
        // Cash is the only box in this test, so a count writes one line and the highest rowid is
        // the line just saved.
        const syncdb::Rows r = rows("SELECT counted_amount FROM cashbox_count_lines ORDER BY rowid DESC LIMIT 1");
        return r.isEmpty() ? std::nullopt : std::optional<QString>(r.first().value("counted_amount").toString());
    };
    // The shared table tries its values one after another through these functions: open the entry,
    // find the field, save, then compare the number of counts and the last stored amount with what
    // the value should lead to.
    runTypedValueTable({{"Record Over / Short × Cash counted", TypedKind::money, openEntry,
                         [cash](QWidget *) -> QLineEdit * { return cash(); }, save, written, counted}});

    // "166451,89" against 100 expected: the comma is the decimal mark, and the count asks first.
    ASSERT_TRUE(openEntry());
    const int before = written();
    cash()->setFocus();
    cash()->selectAll();
    QTest::keyClicks(cash(), "166451,89");
    EXPECT_EQ(cash()->text(), "166451,89");
    save(screen);
    // 166451.89 is more than 1600 times the expected 100, far beyond the tenfold limit, so the
    // save has to stop at a question.
    ASSERT_EVENTUALLY(dialog() != nullptr);
    EXPECT_TRUE(allText(dialog()).contains("ten times or more away from the usual")) << allText(dialog()).toStdString();
    dialog()->finish(false);
    ASSERT_EVENTUALLY(dialog() == nullptr);
    // Gives a write that was wrongly started time to land before the number of counts is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(written(), before) << "declined: nothing recorded";
    EXPECT_EQ(cash()->text(), "166451.89"); // the comma read as the decimal point
    // Declining is not remembered as consent: the same amount asks again, and only this
    // confirmation records it, as exactly one more count.
    save(screen);
    ASSERT_EVENTUALLY(dialog() != nullptr);
    dialog()->finish(true);
    ASSERT_EVENTUALLY(written() == before + 1);
    EXPECT_DOUBLE_EQ(counted()->toDouble(), 166451.89);
}
