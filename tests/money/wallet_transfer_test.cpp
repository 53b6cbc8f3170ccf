/*
 * Moves money between the cash box and bank accounts through WalletTransferService, then checks
 * the ledger rows, the accounts' opening balances and their active flags. A completed transfer
 * leaves two ledger rows joined by one source id and shifts the opening balance of the active
 * accounts involved by the same amount. Removing an account first compares the balance the caller
 * saw with the ledger, then moves that balance elsewhere and switches the account off. In the
 * calls the destination comes first and the source after the amount.
 */
#include "money_fixture.h"

#include "services/money/ledger_service.h"
#include "services/money/wallet_transfer_service.h"

#include <stdexcept>

namespace {
// Every test starts with accounts a1 (opening 100) and a2 (opening 10), both at bank b1 of kOrg,
// and with no ledger rows from this setup.
class TransferTest : public MoneyTest {
protected:
    WalletTransferService transfers;
    // The cash side names neither a bank nor an account; only the kind tells it apart.
    static WalletSide cash() { return {std::nullopt, std::nullopt, "cash"}; }
    static WalletSide bankSide(const QString &bankId, const std::optional<QString> &accountId)
    {
        return {bankId, accountId, "bank"};
    }
    void SetUp() override
    {
        MoneyTest::SetUp();
        bank("b1", "Alpha");
        account("a1", "b1", kOrg, 1, "Main", 100);
        account("a2", "b1", kOrg, 1, "Second", 10);
    }
    // Returns the error text of the call, or a null string if it went through. A null QString
    // equals "", so an expected text of "" in a table means success.
    static QString refused(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
};
} // namespace

TEST_F(TransferTest, TwoRowsWithOneSourceIdAndOpeningBalancesMoved)
{
    // Reads from the back: 40 leaves a1 and arrives at a2. The spaces around the description are
    // there to be trimmed.
    const QString id = awaitTask(transfers.transfer(bankSide("b1", QStringLiteral("a2")), QStringLiteral("  to salaries "), kOrg,
                                                    40, bankSide("b1", QStringLiteral("a1")), kUser));
    // Descending order puts 'out' before 'in', so the source row comes first. The qualifier is
    // needed because the local variable hides the fixture's function of the same name, even in its
    // own initializer.
    const syncdb::Rows rows = MoneyTest::rows("SELECT * FROM ledger_entries WHERE source_id = ? ORDER BY direction DESC", {id});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).value("kind").toString(), "transfer_out");
    EXPECT_EQ(rows.at(0).value("direction").toString(), "out");
    EXPECT_EQ(rows.at(0).value("organization_bank_id").toString(), "a1");
    EXPECT_EQ(rows.at(1).value("kind").toString(), "transfer_in");
    EXPECT_EQ(rows.at(1).value("organization_bank_id").toString(), "a2");
    for (const auto &r : rows) {
        EXPECT_EQ(r.value("source_type").toString(), "WalletTransfer");
        EXPECT_EQ(r.value("description").toString(), "to salaries");
        EXPECT_EQ(r.value("occurred_at"), rows.first().value("occurred_at"));
        EXPECT_MONEY(r.value("amount").toDouble(), 40);
    }
    // a1 goes from 100 to 60 and a2 from 10 to 50.
    EXPECT_MONEY(value("SELECT opening_balance FROM organization_banks WHERE id = 'a1'").toDouble(), 60);
    EXPECT_MONEY(value("SELECT opening_balance FROM organization_banks WHERE id = 'a2'").toDouble(), 50);

    // Cash to an account no longer in use: its rows carry the given bank and no account.
    exec("UPDATE organization_banks SET is_active = 0 WHERE id = 'a2'");
    // A description made only of spaces is stored as NULL. The inactive a2 gets no share of the 5,
    // so its opening balance stays 50 instead of reaching 55.
    const QString second = awaitTask(transfers.transfer(bankSide("b1", QStringLiteral("a2")), QStringLiteral(" "), kOrg, 5, cash(), kUser));
    const syncdb::Row in = MoneyTest::rows("SELECT * FROM ledger_entries WHERE source_id = ? AND direction = 'in'", {second}).first();
    EXPECT_EQ(in.value("bank_id").toString(), "b1");
    EXPECT_TRUE(in.value("organization_bank_id").isNull());
    EXPECT_TRUE(in.value("description").isNull());
    EXPECT_MONEY(value("SELECT opening_balance FROM organization_banks WHERE id = 'a2'").toDouble(), 50);
}

TEST_F(TransferTest, AmountAndSidesAreChecked)
{
    // The amount must be greater than 0.005: exactly 0.005 is refused and 0.0051 passes. Two sides
    // with the same account id are the same place even if their bank ids differ, as in the case
    // with bank "x".
    const struct {
        double amount;
        WalletSide from, to;
        const char *error;
    } cases[] = {
        {0.005, cash(), bankSide("b1", QStringLiteral("a1")), "Transfer amount must be positive"},
        {-3, cash(), bankSide("b1", QStringLiteral("a1")), "Transfer amount must be positive"},
        {10, cash(), cash(), "Source and destination must differ"},
        {10, bankSide("b1", QStringLiteral("a1")), bankSide("x", QStringLiteral("a1")), "Source and destination must differ"},
        {0.0051, cash(), bankSide("b1", QStringLiteral("a1")), ""},
        {10, bankSide("b1", QStringLiteral("a1")), bankSide("b1", QStringLiteral("a2")), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refused([&] { awaitTask(transfers.transfer(c.to, std::nullopt, kOrg, c.amount, c.from, kUser)); }), c.error)
            << c.amount;
    // The two accepted cases wrote two rows each, and the four refused ones wrote none.
    EXPECT_EQ(count("ledger_entries"), 4);
}

TEST_F(TransferTest, AFailureInsideUndoesTheWholeTransfer)
{
    // The user id "nobody" makes the transfer fail. Only the presence of an error is checked here;
    // what matters is that no ledger row remains and a1 still has its 100.
    EXPECT_NE(refused([&] { awaitTask(transfers.transfer(bankSide("b1", QStringLiteral("a2")), std::nullopt, kOrg, 10,
                                                         bankSide("b1", QStringLiteral("a1")), "nobody")); }),
              QString());
    EXPECT_EQ(count("ledger_entries"), 0);
    EXPECT_MONEY(value("SELECT opening_balance FROM organization_banks WHERE id = 'a1'").toDouble(), 100);
}

TEST_F(TransferTest, RemovingAnOverdrawnAccountChargesTheCashBox)
{
    // The ledger sum of a1 becomes 30 - 80 = -50, the figure handed to the removal below. The
    // opening balance of 100 is not part of it.
    ledgerRow("bank", "b1", "a1", "out", 80);
    ledgerRow("bank", "b1", "a1", "in", 30);
    awaitTask(transfers.transferAndRemove(cash(), kOrg, QStringLiteral("b1"), -50, "a1", kUser));
    const syncdb::Rows rows = MoneyTest::rows("SELECT * FROM ledger_entries WHERE source_type = 'WalletTransfer' ORDER BY kind DESC");
    ASSERT_EQ(rows.size(), 2);
    // The kind names the role in the removal and the direction says how the money flows. With a
    // negative balance the two part ways: the removed account is 'transfer_out' yet receives 50,
    // and the cash box is 'transfer_in' yet pays 50. Amounts stay positive.
    EXPECT_EQ(rows.at(0).value("kind").toString(), "transfer_out");
    EXPECT_EQ(rows.at(0).value("direction").toString(), "in");
    EXPECT_EQ(rows.at(0).value("organization_bank_id").toString(), "a1");
    EXPECT_EQ(rows.at(1).value("kind").toString(), "transfer_in");
    EXPECT_EQ(rows.at(1).value("direction").toString(), "out");
    EXPECT_EQ(rows.at(1).value("wallet_kind").toString(), "cash");
    EXPECT_EQ(rows.at(0).value("description").toString(), QStringLiteral("حذف البنك — تحويل الرصيد"));
    for (const auto &r : rows)
        EXPECT_MONEY(r.value("amount").toDouble(), 50);
    LedgerService ledger;
    // The account is settled, -50 + 50 = 0, and the cash box now carries the -50.
    EXPECT_MONEY(awaitTask(ledger.bankSum(kOrg, "b1", QStringLiteral("a1"))), 0);
    EXPECT_MONEY(awaitTask(ledger.cashSum(kOrg)), -50);
    const syncdb::Row a1 = MoneyTest::rows("SELECT * FROM organization_banks WHERE id = 'a1'").first();
    EXPECT_EQ(a1.value("is_active").toInt(), 0);
    EXPECT_FALSE(a1.value("deleted_at").isNull());
    // The incoming 50 is also added to the opening balance: 100 + 50 = 150.
    EXPECT_MONEY(a1.value("opening_balance").toDouble(), 150);
}

TEST_F(TransferTest, RemovalRulesZeroMovedOrMissing)
{
    // Zero balance: no rows, the account is switched off.
    awaitTask(transfers.transferAndRemove(cash(), kOrg, QStringLiteral("b1"), 0, "a2", kUser));
    EXPECT_EQ(count("ledger_entries"), 0);
    EXPECT_EQ(value("SELECT is_active FROM organization_banks WHERE id = 'a2'").toInt(), 0);
    // Missing pivot: fails, nothing changes.
    EXPECT_EQ(refused([&] { awaitTask(transfers.transferAndRemove(cash(), kOrg, std::nullopt, 0, "nope", kUser)); }),
              "Source bank pivot not found");
    // The balance moved since the sheet read it.
    ledgerRow("bank", "b1", "a1", "in", 70);
    // The ledger now says 70 and the caller says 60, so the removal is refused. a1 stays active
    // and the only ledger row is the one written just above.
    EXPECT_EQ(refused([&] { awaitTask(transfers.transferAndRemove(cash(), kOrg, QStringLiteral("b1"), 60, "a1", kUser)); }),
              WalletTransferService::kBalanceMoved);
    EXPECT_EQ(value("SELECT is_active FROM organization_banks WHERE id = 'a1'").toInt(), 1);
    EXPECT_EQ(count("ledger_entries"), 1);
    // The shown figure within the tolerance: moved into the other account's bank.
    account("a3", "b2", kOrg, 1, "Other", 0);
    // 70.004 is 0.004 away from the ledger's 70 and is accepted, unlike the 60 before.
    awaitTask(transfers.transferAndRemove(bankSide("b2", QStringLiteral("a3")), kOrg, QStringLiteral("b1"), 70.004, "a1", kUser));
    EXPECT_MONEY(value("SELECT opening_balance FROM organization_banks WHERE id = 'a3'").toDouble(), 70);
    EXPECT_EQ(count("ledger_entries", "organization_bank_id = 'a3' AND direction = 'in'"), 1);

    // The account is switched off only when the organization given is its owner.
    awaitTask(transfers.deactivateBankPivot("a3", kOtherOrg)); // another pharmacy: untouched
    EXPECT_EQ(value("SELECT is_active FROM organization_banks WHERE id = 'a3'").toInt(), 1);
    awaitTask(transfers.deactivateBankPivot("a3", kOrg));
    EXPECT_EQ(value("SELECT is_active FROM organization_banks WHERE id = 'a3'").toInt(), 0);
}
