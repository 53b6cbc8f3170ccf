/*
 * Drives ExpensesService against a local database under a fixed clock, then reads the expenses and
 * ledger_entries tables back to check what each write left. The link under test is that between an
 * expense being posted and its ledger row: adding, editing or deactivating the expense has to keep
 * the two in step. The fixture seeds one bank and one account, and its helpers await the calls and
 * fetch the rows. Later tests make a write fail midway, plant malformed rows or take the database
 * away.
 */
#include "money_fixture.h"

#include "services/money/expenses_service.h"
#include "support/eventually.h"

namespace {
class ExpensesTest : public MoneyTest {
protected:
    ExpensesService expenses;
    const QDateTime now{QDate(2025, 3, 10), QTime(14, 30)};
    // The clock is set before a test writes anything, so stored times can be compared as exact
    // text. Account a1 belongs to bank b1, so wallet "a1" must fill both ids on a ledger row.
    void SetUp() override
    {
        MoneyTest::SetUp();
        setNow(now);
        bank("b1", "Alpha");
        account("a1", "b1");
    }
    // A null due date means due at once. The daily amount is total / 31 because a monthly expense
    // starting 2025-03-10 accrues over 31 days.
    Result<Unit> add(std::optional<QDateTime> due, double total, std::optional<QString> wallet,
                     ExpensesService::AddOptions options = {})
    {
        return awaitTask(expenses.addExpense(due, "Rent", kOrg, "monthly", kUser, total / 31, total, wallet, options));
    }
    // Use it only while the table holds one row: the query gives no order, and first() needs a row
    // to return.
    syncdb::Row expense() { return rows("SELECT * FROM expenses").first(); }
    // Reads through the service, so an edit starts from the stored values. The expense must still
    // be live, as the optional is dereferenced unchecked.
    ExpenseModel model() { return *awaitTask(expenses.getExpenseById(expense().value("id").toString())); }
    syncdb::Rows liveLedger() { return rows("SELECT * FROM ledger_entries WHERE deleted_at IS NULL"); }
};
} // namespace

TEST_F(ExpensesTest, PostingRuleOnAdd)
{
    // A due date of tomorrow leaves the expense unposted. Midnight today and the present moment
    // both count as due. A zero total or a missing wallet still posts, but without a ledger row.
    const struct {
        std::optional<QDateTime> due;
        double total;
        std::optional<QString> wallet;
        bool posted;
        const char *walletKind; // null: no ledger row
        QVariant bankId, accountId;
    } cases[] = {
        {now.addDays(1), 300, QStringLiteral("cash"), false, nullptr, {}, {}},
        {std::nullopt, 300, QStringLiteral("cash"), true, "cash", {}, {}},
        {QDateTime(now.date(), QTime(0, 0)), 300, QStringLiteral("a1"), true, "bank", "b1", "a1"},
        {now, 300, QStringLiteral("not-an-account"), true, "bank", "not-an-account", {}},
        {now, 0, QStringLiteral("cash"), true, nullptr, {}, {}},
        {now, 300, std::nullopt, true, nullptr, {}, {}},
    };
    for (const auto &c : cases) {
        // Both tables are emptied for each case, since expense() and liveLedger() do not filter by
        // case.
        exec("DELETE FROM expenses");
        exec("DELETE FROM ledger_entries");
        ASSERT_TRUE(add(c.due, c.total, c.wallet).isRight());
        const syncdb::Row e = expense();
        EXPECT_EQ(!e.value("posted_at").isNull(), c.posted) << c.wallet.value_or("-").toStdString();
        // The posting time is the clock, not the due date: the case due at midnight is still
        // stamped 14:30.
        if (c.posted)
            EXPECT_EQ(e.value("posted_at").toString(), "2025-03-10T14:30:00.000");
        EXPECT_EQ(e.value("from_date").toString(), "2025-03-10T14:30:00.000");
        const syncdb::Rows l = liveLedger();
        if (!c.walletKind) {
            EXPECT_TRUE(l.isEmpty());
            continue;
        }
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l.first().value("kind").toString(), "expense");
        EXPECT_EQ(l.first().value("direction").toString(), "out");
        EXPECT_EQ(l.first().value("wallet_kind").toString(), c.walletKind);
        // An id that matches no account is kept as the bank id, with the account id left null.
        EXPECT_EQ(l.first().value("bank_id"), c.bankId);
        EXPECT_EQ(l.first().value("organization_bank_id"), c.accountId);
        EXPECT_EQ(l.first().value("source_id"), e.value("id"));
        EXPECT_EQ(l.first().value("description").toString(), "Rent");
        EXPECT_EQ(l.first().value("occurred_at").toString(), "2025-03-10T14:30:00.000");
    }
}

TEST_F(ExpensesTest, PostUnpostAndRepost)
{
    ASSERT_TRUE(add(std::nullopt, 300, QStringLiteral("cash")).isRight());
    ExpenseModel m = model();
    m.total = 450;
    m.walletId = QStringLiteral("a1");
    // Editing a posted expense must leave one live row carrying the new amount and account, not a
    // second row beside the old one.
    ASSERT_TRUE(awaitTask(expenses.updateExpense(m, std::nullopt)).isRight());
    ASSERT_EQ(liveLedger().size(), 1);
    EXPECT_MONEY(liveLedger().first().value("amount").toDouble(), 450);
    EXPECT_EQ(liveLedger().first().value("organization_bank_id").toString(), "a1");

    // Due date moved into the future: back to owed, the ledger row goes.
    m = model();
    m.dueDate = now.addDays(5);
    ASSERT_TRUE(awaitTask(expenses.updateExpense(m, std::nullopt)).isRight());
    EXPECT_TRUE(liveLedger().isEmpty());
    EXPECT_TRUE(expense().value("posted_at").isNull());

    // Once due, an edit posts it again, dated at the edit.
    const QDateTime later = now.addDays(6);
    // The clock is now 2025-03-16, one day past the due date of 2025-03-15 set above.
    setNow(later);
    // The model is saved back unchanged, so the passing of time alone is what posts it.
    m = model();
    ASSERT_TRUE(awaitTask(expenses.updateExpense(m, QStringLiteral(""))).isRight());
    ASSERT_EQ(liveLedger().size(), 1);
    EXPECT_EQ(liveLedger().first().value("occurred_at").toString(), "2025-03-16T14:30:00.000");
    EXPECT_EQ(liveLedger().first().value("user_id").toString(), kUser);
    EXPECT_EQ(expense().value("posted_at").toString(), "2025-03-16T14:30:00.000");

    ASSERT_TRUE(awaitTask(expenses.deactivateExpense(*m.id)).isRight());
    EXPECT_TRUE(liveLedger().isEmpty());
    EXPECT_FALSE(awaitTask(expenses.getExpenseById(*m.id)).has_value());
    // Deactivating an unknown id counts as success, while reading one gives an empty optional.
    EXPECT_TRUE(awaitTask(expenses.deactivateExpense("missing")).isRight());
}

// Setting a wallet later does not create the missing row, because the expense was already posted
// when the edit came.
TEST_F(ExpensesTest, PostedWithoutLedgerRowStaysWithoutOne)
{
    ASSERT_TRUE(add(std::nullopt, 300, std::nullopt).isRight());
    ExpenseModel m = model();
    ASSERT_TRUE(m.postedAt.has_value());
    m.walletId = QStringLiteral("cash");
    ASSERT_TRUE(awaitTask(expenses.updateExpense(m, std::nullopt)).isRight());
    EXPECT_TRUE(liveLedger().isEmpty());
    EXPECT_FALSE(expense().value("posted_at").isNull());
    ExpenseModel noId;
    const Result<Unit> missing = awaitTask(expenses.updateExpense(noId, std::nullopt));
    ASSERT_TRUE(missing.isLeft());
    EXPECT_EQ(missing.failure().message(), "Expense id is missing");
}

TEST_F(ExpensesTest, FailuresRollTheAddBack)
{
    ExpensesService::AddOptions refuse;
    QString seenId;
    // The hook runs inside the add's transaction after the ledger insert, so it counts one row.
    // Its exception must undo both inserts and become the failure message.
    refuse.inSameTransaction = [&](syncdb::WriteContext &tx, QString id) -> QCoro::Task<void> {
        seenId = id;
        const syncdb::Rows inside = co_await tx.getAll("SELECT COUNT(*) AS n FROM ledger_entries");
        EXPECT_EQ(inside.first().value("n").toInt(), 1);
        throw std::runtime_error("zakat year already paid");
    };
    const Result<Unit> r = add(std::nullopt, 300, QStringLiteral("cash"), refuse);
    ASSERT_TRUE(r.isLeft());
    EXPECT_EQ(r.failure().message(), "zakat year already paid");
    EXPECT_FALSE(seenId.isEmpty());
    EXPECT_EQ(count("expenses") + count("ledger_entries"), 0);

    // Here the ledger insert itself fails on the unknown user, and the expense must vanish with
    // it.
    const Result<Unit> noUser = awaitTask(expenses.addExpense(std::nullopt, "Rent", kOrg, "daily", "ghost", 5, 5, QStringLiteral("cash")));
    ASSERT_TRUE(noUser.isLeft());
    EXPECT_TRUE(noUser.failure().message().startsWith("LedgerService.insert: cannot resolve"));
    EXPECT_EQ(count("expenses"), 0);
}

TEST_F(ExpensesTest, LiveListSkipsMalformedRows)
{
    ASSERT_TRUE(add(std::nullopt, 300, QStringLiteral("cash")).isRight());
    // The first two rows belong to the watched organization but have an unreadable total or
    // creation date. They are left out without spoiling the list; the third belongs elsewhere.
    exec("INSERT INTO expenses (id, organization_id, user_id, name, total, type, created_at, updated_at) VALUES "
         "('bad-total', ?, ?, 'X', 'abc', 'daily', '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000'), "
         "('bad-date', ?, ?, 'Y', 5, 'daily', 'yesterday', '2025-01-01T00:00:00.000'), "
         "('other', ?, ?, 'Z', 5, 'daily', '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')",
         {kOrg, kUser, kOrg, kUser, kOtherOrg, kUser});
    QObject owner;
    std::optional<QList<ExpenseModel>> list;
    ExpensesWatch *watch = expenses.watchOrganizationExpenses(kOrg, &owner);
    QObject::connect(watch, &ExpensesWatch::expenses, &owner, [&](const QList<ExpenseModel> &l) { list = l; });
    ASSERT_EVENTUALLY(list.has_value());
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->first().userName, QStringLiteral("Salma"));
    EXPECT_EQ(list->first().accrualWindowDays(), 31);
    EXPECT_MONEY(list->first().accrualDailyAmount(), 300.0 / 31);
    // Cleared so that only a new emission can satisfy the wait. The unposted expense is listed
    // too.
    list.reset();
    ASSERT_TRUE(add(now.addDays(3), 50, std::nullopt).isRight());
    ASSERT_EVENTUALLY(list.has_value() && list->size() == 2);
}

TEST_F(ExpensesTest, WithoutDatabaseNothingIsShownAndWritesFail)
{
    awaitTask(PowerSyncManager::resetForTests());
    const Result<Unit> r = add(std::nullopt, 300, QStringLiteral("cash"));
    ASSERT_TRUE(r.isLeft());
    EXPECT_EQ(r.failure().message(), "PowerSync not initialized. Call PowerSyncManager.initialize() first.");
    EXPECT_TRUE(awaitTask(expenses.deactivateExpense("x")).isLeft());
    // Reads give an empty answer where writes give a failure.
    EXPECT_FALSE(awaitTask(expenses.getExpenseById("x")).has_value());
    QObject owner;
    std::optional<QList<ExpenseModel>> list;
    ExpensesWatch *watch = expenses.watchOrganizationExpenses(kOrg, &owner);
    QObject::connect(watch, &ExpensesWatch::expenses, &owner, [&](const QList<ExpenseModel> &l) { list = l; });
    // The watch still emits once, so a listener is not left waiting.
    ASSERT_EVENTUALLY(list.has_value());
    EXPECT_TRUE(list->isEmpty());
}
