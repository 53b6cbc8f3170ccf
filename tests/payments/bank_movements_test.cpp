// The rows and totals of one bank's movements: which ledger rows belong to a bank, an account and
// the bank money without a bank, and today's bounds.
#include "payments_fixture.h"

#include "services/money/bank_movements_service.h"
#include "services/money/money_db.h"

namespace {

BankMovementsService::Page load(std::optional<QString> bank, std::optional<QString> account, bool todayOnly = false)
{
    BankMovementsService::Query q;
    q.bankId = std::move(bank);
    q.organizationBankId = std::move(account);
    q.todayOnly = todayOnly;
    return awaitTask(BankMovementsService::load(q));
}

} // namespace

class BankMovementsTest : public PaymentsTest {};

TEST_F(BankMovementsTest, WhichRowsBelongToABankAnAccountAndNoBank)
{
    ledgerRow("bank", "bank-a", "acc-a1", "in", 100);
    ledgerRow("bank", "bank-a", QVariant(), "in", 7);   // the bank without an account
    ledgerRow("bank", "bank-a", "", "out", 2);          // an empty account counts as none
    ledgerRow("bank", QVariant(), QVariant(), "in", 40); // no bank
    ledgerRow("bank", "", QVariant(), "", 3);            // an empty bank and no direction: money out
    ledgerRow("cash", "bank-a", "acc-a1", "in", 1000);   // another wallet
    ledgerRow("bank", "bank-a", "acc-a1", "in", 500, "2025-03-01T10:00:00.000", "org-2"); // another pharmacy: never listed
    account("acc-o", "bank-a", "org-2");

    struct Case {
        const char *name;
        std::optional<QString> bank, account;
        int rows;
        double in, out;
    };
    const Case cases[] = {
        {"no bank", std::nullopt, std::nullopt, 2, 40, 3},
        {"a bank without account", QStringLiteral("bank-a"), std::nullopt, 2, 7, 2},
        {"the sole account takes the bank's rows", QStringLiteral("bank-a"), QStringLiteral("acc-a1"), 3, 107, 2},
        {"a bank with no rows", QStringLiteral("bank-q"), std::nullopt, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BankMovementsService::Page page = load(c.bank, c.account);
        EXPECT_EQ(page.entries.size(), c.rows);
        EXPECT_DOUBLE_EQ(page.totalIn, c.in);
        EXPECT_DOUBLE_EQ(page.totalOut, c.out);
    }

    // An inactive second account leaves acc-a1 the sole one; an active one ends the widening.
    account("acc-a2", "bank-a", kOrg, 0);
    EXPECT_EQ(load(QStringLiteral("bank-a"), QStringLiteral("acc-a1")).entries.size(), 3);
    exec("UPDATE organization_banks SET is_active = 1 WHERE id = 'acc-a2'");
    const BankMovementsService::Page narrowed = load(QStringLiteral("bank-a"), QStringLiteral("acc-a1"));
    EXPECT_EQ(narrowed.entries.size(), 1);
    EXPECT_DOUBLE_EQ(narrowed.totalIn, 100);
    EXPECT_TRUE(load(QStringLiteral("bank-a"), QStringLiteral("acc-a2")).entries.isEmpty());

    // Without a selected pharmacy nothing is read.
    MoneyDb::organizationForTests = [] { return std::optional<QString>(); };
    SessionContext::clear();
    CacheController().write(QStringLiteral("selectedRole"), std::nullopt);
    const BankMovementsService::Page none = load(std::nullopt, std::nullopt);
    EXPECT_TRUE(none.entries.isEmpty());
    EXPECT_DOUBLE_EQ(none.totalIn, 0);
    MoneyDb::organizationForTests = nullptr;
}

TEST_F(BankMovementsTest, TodayIsFromMidnightToMidnightAsLocalText)
{
    setNow(QDateTime(QDate(2025, 3, 5), QTime(12, 0)));
    const auto [where, params] = BankMovementsService::conditions(kOrg, std::nullopt, std::nullopt, false, true, Clock::now());
    EXPECT_TRUE(where.endsWith("occurred_at >= ? AND occurred_at < ?"));
    ASSERT_GE(params.size(), 3);
    EXPECT_EQ(params.at(params.size() - 2).toString(), "2025-03-05T00:00:00.000");
    EXPECT_EQ(params.last().toString(), "2025-03-06T00:00:00.000");

    ledgerRow("bank", QVariant(), QVariant(), "in", 1, "2025-03-04T23:59:00.000");
    ledgerRow("bank", QVariant(), QVariant(), "in", 2, "2025-03-05T00:01:00.000");
    ledgerRow("bank", QVariant(), QVariant(), "out", 4, "2025-03-06T00:00:00.000");
    const BankMovementsService::Page today = load(std::nullopt, std::nullopt, true);
    ASSERT_EQ(today.entries.size(), 1);
    EXPECT_DOUBLE_EQ(today.totalIn, 2);
    EXPECT_DOUBLE_EQ(today.totalOut, 0);
}

// The sole account's two parts (its rows and the bank's rows without an account) are read apart
// and interleave newest first, cut together at the limit and one more.
TEST_F(BankMovementsTest, TheWidenedWalletInterleavesItsTwoPartsByDate)
{
    ledgerRow("bank", "bank-a", "acc-a1", "in", 1, "2025-03-01T10:00:00.000");
    ledgerRow("bank", "bank-a", QVariant(), "in", 2, "2025-03-01T11:00:00.000");
    ledgerRow("bank", "bank-a", "acc-a1", "out", 4, "2025-03-01T12:00:00.000");
    BankMovementsService::Query q;
    q.bankId = QStringLiteral("bank-a");
    q.organizationBankId = QStringLiteral("acc-a1");
    q.limit = 1;
    const BankMovementsService::Page page = awaitTask(BankMovementsService::load(q));
    ASSERT_EQ(page.entries.size(), 2);
    EXPECT_DOUBLE_EQ(page.entries[0].amount, 4);
    EXPECT_DOUBLE_EQ(page.entries[1].amount, 2);
    EXPECT_DOUBLE_EQ(page.totalIn, 3); // the totals count every row
    EXPECT_DOUBLE_EQ(page.totalOut, 4);
}

// Rows of one moment are listed, and summed, in the order they were stored: a sum of 0.3, 0.2 and
// 0.1 in that order is 0.6, where 0.1 + 0.2 + 0.3 is not.
TEST_F(BankMovementsTest, RowsOfOneMomentKeepTheOrderTheyWereStoredIn)
{
    ledgerRow("bank", "bank-a", "acc-a1", "in", 0.3);
    ledgerRow("bank", "bank-a", "acc-a1", "out", 5);
    ledgerRow("bank", "bank-a", "acc-a1", "in", 0.2);
    ledgerRow("bank", "bank-a", "acc-a1", "in", 0.1);
    ledgerRow("bank", "bank-a", "acc-a1", "out", 4);
    for (const bool widened : {true, false}) {
        SCOPED_TRACE(widened ? "the sole account" : "one of two accounts");
        if (!widened)
            account("acc-a2", "bank-a", kOrg);
        const BankMovementsService::Page page = load(QStringLiteral("bank-a"), QStringLiteral("acc-a1"));
        QList<double> amounts;
        for (const LedgerEntryModel &e : page.entries)
            amounts << e.amount;
        EXPECT_EQ(amounts, (QList<double>{0.3, 5, 0.2, 0.1, 4}));
        EXPECT_EQ(page.totalIn, (0.3 + 0.2) + 0.1);
        EXPECT_NE(page.totalIn, (0.1 + 0.2) + 0.3);
        EXPECT_EQ(page.totalOut, 9);
    }
}
