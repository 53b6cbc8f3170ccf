/*
 * Fills the ledger, bank and customer tables with small hand-made rows through the fixture's
 * helpers, then checks the sums, lists and flags that the cashbox service derives from them. Rows
 * of a second organization are mixed in to show that results stay within the one asked for. The
 * wallet options are checked first as data and then, in a case without the database fixture,
 * through real clicks on the picker field and its sheet.
 */
#include "money_fixture.h"

#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "views/financial_department/widgets/wallet_picker_field.h"
#include "services/money/cashbox_service.h"
#include "support/eventually.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
// GoogleTest builds a new fixture object per case, and the service member is constructed before
// SetUp runs, so its constructor must not depend on anything SetUp prepares.
class CashboxTest : public MoneyTest {
protected:
    CashboxService cashbox;
};
} // namespace

// A bank row without an account goes to the bank's account when there is exactly one: a1 gets the
// 40. With two accounts the row stays at bank level, so b-two holds 25 - 5 = 20 while a3 holds
// just its own -5.
TEST_F(CashboxTest, WalletBalancesAttributeAccountLessRows)
{
    bank("b-one", "Alpha");
    bank("b-two", "Beta");
    account("a1", "b-one", kOrg, 0); // inactive, still the bank's one account
    account("a2", "b-two");
    account("a3", "b-two");
    ledgerRow("cash", {}, {}, "in", 100);
    ledgerRow("cash", {}, {}, "out", 30.5);
    ledgerRow("bank", "b-one", {}, "in", 40);
    ledgerRow("bank", "b-two", {}, "in", 25);
    // The padded id has to be trimmed before grouping; otherwise the -5 would sit under " a3 " and
    // the lookup of a3 would give 0.
    ledgerRow("bank", "b-two", " a3 ", "out", 5);
    ledgerRow("bank", {}, {}, "in", 1000); // no bank: left out here
    ledgerRow("cash", {}, {}, "in", 999, "2025-03-01T10:00:00.000", kOtherOrg);
    const WalletBalances w = awaitTask(cashbox.walletBalances(kOrg));
    EXPECT_MONEY(w.cash, 69.5);
    EXPECT_MONEY(w.byBank.value("b-one"), 40);
    EXPECT_MONEY(w.byBank.value("b-two"), 20);
    EXPECT_MONEY(w.byAccount.value("a1"), 40);
    // Having no row of its own, a2 is absent from the map instead of present with zero; forWallet
    // turns that absence into 0 further down.
    EXPECT_FALSE(w.byAccount.contains("a2"));
    EXPECT_MONEY(w.byAccount.value("a3"), -5);
    // For cash the bank and account ids are ignored. For a bank, an empty account id means the
    // whole bank, and no bank id at all gives 0 even though 1000 lies unassigned in the ledger.
    EXPECT_MONEY(w.forWallet("cash", QStringLiteral("b-one"), QStringLiteral("a1")), 69.5);
    EXPECT_MONEY(w.forWallet("bank", QStringLiteral("b-two"), QStringLiteral("")), 20);
    EXPECT_MONEY(w.forWallet("bank", QStringLiteral("b-two"), QStringLiteral("a2")), 0);
    EXPECT_MONEY(w.forWallet("bank"), 0);
    EXPECT_MONEY(awaitTask(cashbox.expectedCash(kOrg)), 69.5);
}

// Two views of the same rows: seeds count what is booked on the account itself, while displayed
// balances must also place rows lacking an account or a bank, so that nothing drops out of the
// total.
TEST_F(CashboxTest, SeedsAndDisplayedRows)
{
    bank("b-one", "Alpha");
    bank("b-two", "Beta");
    account("a1", "b-one", kOrg, 1, "Main", 500); // stored opening balance plays no part
    account("a2", "b-two");
    account("a3", "b-two");
    ledgerRow("bank", "b-one", "a1", "in", 60);
    ledgerRow("bank", "b-one", {}, "in", 15); // the one account's, but not part of its seed
    ledgerRow("bank", "b-two", {}, "in", 25); // legacy row of the bank
    ledgerRow("bank", {}, {}, "in", 3);       // Others
    const QList<PerBankSeed> seeds = awaitTask(cashbox.perBankSeeds(kOrg));
    ASSERT_EQ(seeds.size(), 3);
    EXPECT_EQ(seeds.first().accountId, "a1");
    EXPECT_MONEY(seeds.first().opening, 60);
    EXPECT_EQ(seeds.first().title, "Alpha — Main");

    const QList<DisplayedBankBalance> shown = awaitTask(cashbox.displayedBankBalances(kOrg));
    QStringList rows;
    for (const DisplayedBankBalance &d : shown)
        rows << d.accountId.value_or("-") + "/" + d.bankId + "/" + (d.legacy ? "legacy" : "live") + "/" + QString::number(d.opening);
    // a1 shows 60 + 15 = 75, since the row without an account can belong to no other account of
    // b-one. The 25 of b-two is ambiguous between a2 and a3 and gets its own legacy line. Money
    // without a bank comes last under a placeholder bank id.
    EXPECT_EQ(rows, (QStringList{"a1/b-one/live/75", "-/b-two/legacy/25", "a2/b-two/live/0", "a3/b-two/live/0",
                                 "-/_unallocated/live/3"}));
    EXPECT_EQ(shown.last().title, QStringLiteral("أخرى"));
    // Equals the displayed lines added up: 75 + 25 + 0 + 0 + 3.
    EXPECT_MONEY(awaitTask(cashbox.expectedBank(kOrg)), 103);

    const QList<SetupBankRow> setup = awaitTask(cashbox.setupBankRows(kOrg));
    ASSERT_EQ(setup.size(), 3);
    EXPECT_EQ(setup.first().pivotId, "a1");
    // Setup is where the stored opening balance does appear: 500, not the 60 from the ledger.
    EXPECT_MONEY(setup.first().opening, 500);
}

TEST_F(CashboxTest, ReceivablesOverTextAmounts)
{
    // With no transactions the sum must come back as 0.
    EXPECT_MONEY(awaitTask(cashbox.customerReceivables(kOrg)), 0);
    exec("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, discount, transaction_type) VALUES "
         "('t1', ?, 'c1', '100.5', '0.5', 'debit'), ('t2', ?, 'c1', '20', NULL, 'credit'), ('t3', ?, 'c2', '9', '1', 'credit'), "
         "('t4', ?, 'c1', '1000', '0', 'debit'), ('t5', ?, 'c1', '7', '0', 'other')",
         {kOrg, kOrg, kOrg, kOtherOrg, kOrg});
    exec("UPDATE customer_transactions SET deleted_at = '2025-01-01' WHERE id = 't5'");
    // Amounts and discounts are stored as text. A discount shrinks a debit, 100.5 - 0.5 = 100, but
    // enlarges a credit, 9 + 1 = 10, and a NULL discount counts as 0, leaving 20. The result is
    // 70.
    EXPECT_MONEY(awaitTask(cashbox.customerReceivables(kOrg)), 100 - 20 - 10);
}

TEST_F(CashboxTest, PickingBanksAndTheVisaFlag)
{
    bank("b1", "Alpha");
    bank("b2", "Beta");
    account("x", "b1", kOtherOrg);
    NewBankAccount blank;
    blank.bankId = "b1";
    blank.label = "   ";
    blank.accountNumber = " 12345 ";
    NewBankAccount named;
    named.bankId = "b2";
    named.label = "Main";
    // The returned ids follow the order of the input, which the checks below rely on to tell the
    // two accounts apart.
    const QList<QString> ids = awaitTask(cashbox.pickBanks({blank, named}, kOrg));
    ASSERT_EQ(ids.size(), 2);
    const syncdb::Row first = rows("SELECT * FROM organization_banks WHERE id = ?", {ids.first()}).first();
    // A label of spaces is stored as NULL, not as an empty string, and the account number is
    // stored trimmed.
    EXPECT_TRUE(first.value("label").isNull());
    EXPECT_EQ(first.value("account_number").toString(), "12345");
    EXPECT_EQ(first.value("is_active").toInt(), 1);
    EXPECT_EQ(value("SELECT label FROM organization_banks WHERE id = ?", {ids.last()}).toString(), "Main");

    const QList<BankPickOption> options = awaitTask(cashbox.availableBanksForPick(kOrg));
    // Banks already picked stay on offer. The count for b1 is 1, not 2, because account x belongs
    // to the other organization.
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options.first().existingAccountCount, 1);

    awaitTask(cashbox.setBankAcceptsVisa(true, ids.last()));
    awaitTask(cashbox.setBankAcceptsVisa(true, "x")); // another pharmacy's account is left alone
    EXPECT_EQ(awaitTask(cashbox.acceptsVisaAccountIds(kOrg)), QSet<QString>{ids.last()});
    EXPECT_EQ(value("SELECT accepts_visa FROM organization_banks WHERE id = 'x'").toInt(), 0);
}

// The watch reports once on its own before any change. Waiting for that first result before
// inserting keeps the two apart; if both fell into one delivery, the count might stop at 1.
TEST_F(CashboxTest, TriggersFireOnMoneyChanges)
{
    int events = 0;
    // Declared after the counter, so it is destroyed first; as the connection's context object it
    // takes the connection with it before the captured reference goes stale.
    QObject owner;
    syncdb::Watch *watch = cashbox.watchTriggers(kOrg, &owner);
    QObject::connect(watch, &syncdb::Watch::results, &owner, [&](const syncdb::Rows &) { ++events; });
    ASSERT_EVENTUALLY(events == 1);
    ledgerRow("cash", {}, {}, "in", 5);
    ASSERT_EVENTUALLY(events == 2);
}

TEST_F(CashboxTest, WalletOptionsStartWithCash)
{
    // Cash is offered even with no banks, under the title passed in.
    EXPECT_EQ(awaitTask(loadWalletOptions("Cash", kOrg)), (QList<WalletOption>{{"cash", std::nullopt, "Cash", ""}}));
    bank("b1", "Alpha");
    account("a1", "b1", kOrg, 1, "Main");
    const QList<WalletOption> options = awaitTask(loadWalletOptions(QStringLiteral("كاش"), kOrg));
    ASSERT_EQ(options.size(), 2);
    const WalletOption &bankOption = options.last();
    EXPECT_EQ(bankOption.walletKind(), "bank");
    // The two ledger ids differ: the bank id is the master bank, b1, while the organization bank
    // id is the option's own id, a1. Cash has neither.
    EXPECT_EQ(bankOption.ledgerBankId(), QStringLiteral("b1"));
    EXPECT_EQ(bankOption.ledgerOrganizationBankId(), QStringLiteral("a1"));
    EXPECT_EQ(bankOption.emoji(), QStringLiteral("🏦"));
    const WalletOption cash = options.first();
    EXPECT_TRUE(cash.isCash());
    EXPECT_FALSE(cash.ledgerBankId().has_value());
    EXPECT_FALSE(cash.ledgerOrganizationBankId().has_value());
    // An account without its master bank still names a bank for the ledger: its own id.
    EXPECT_EQ((WalletOption{"a9", std::nullopt, "X", ""}).ledgerBankId(), QStringLiteral("a9"));
}

TEST(WalletPickerFieldTest, PicksThroughTheSheet)
{
    // Without the slide, the waits below do not have to sit through an animation.
    ModalLayer::slideDurationMs() = 0;
    QWidget window;
    window.resize(1280, 720);
    const QList<WalletOption> options{{"cash", std::nullopt, "Cash", ""}, {"a1", QStringLiteral("b1"), "Alpha — Main", "Main · ****2345"}};
    std::vector<QString> picked;
    auto *field = new WalletPickerField(options, std::nullopt, [&](const WalletOption &o) { picked.push_back(o.id); },
                                        QStringLiteral("من وين؟"), QStringLiteral("اختر المحفظة"), &window);
    field->resize(300, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // With no selection the field shows the hint text.
    EXPECT_EQ(field->findChild<QLabel *>("walletPickerText")->text(), QStringLiteral("اختر المحفظة"));

    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChild<QPushButton *>("walletOption_a1") != nullptr);
    for (auto *b : window.findChildren<QPushButton *>())
        if (b->objectName().startsWith("walletOption_"))
            EXPECT_FALSE(b->property("checkedOption").toBool()); // nothing selected: no check mark
    QTest::mouseClick(window.findChild<QPushButton *>("walletOption_a1"), Qt::LeftButton);
    ASSERT_EVENTUALLY(picked.size() == 1);
    EXPECT_EQ(picked.front(), "a1");
    // The field shows the wallet picked, also when its opener hands nothing back.
    EXPECT_EQ(field->findChild<QLabel *>("walletPickerText")->text(), QStringLiteral("Alpha — Main"));

    field->setOptions(options, options.last());
    EXPECT_EQ(field->findChild<QLabel *>("walletPickerText")->text(), QStringLiteral("Alpha — Main"));
    // The first sheet must be gone before the field is clicked again, or the next wait could find
    // its old button and click that one.
    ASSERT_EVENTUALLY(window.findChild<QPushButton *>("walletOption_a1") == nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChild<QPushButton *>("walletOption_a1") != nullptr);
    EXPECT_TRUE(window.findChild<QPushButton *>("walletOption_a1")->property("checkedOption").toBool());
    QTest::mouseClick(window.findChild<QPushButton *>("walletOption_a1"), Qt::LeftButton); // the selected one again
    // Choosing the wallet that is already selected still calls back, so the count rises to 2.
    ASSERT_EVENTUALLY(picked.size() == 2);
}
