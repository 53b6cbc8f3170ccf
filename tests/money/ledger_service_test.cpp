/*
 * Runs LedgerService against a real local database and reads the stored rows and signed sums back,
 * then checks how LedgerEntryModel parses a row map. Tests either write through the service with
 * entry() or seed rows directly with ledgerRow(), and in both cases compare what SQL or the sum
 * methods return. Coroutine calls go through awaitTask, so a failure inside the service reaches
 * the test as an ordinary exception. Operations that join a caller's transaction get its
 * WriteContext, which lets the tests check commit and rollback together with other writes.
 */
#include "money_fixture.h"

#include "models/money/ledger_entry_model.h"
#include "services/money/ledger_service.h"

#include <limits>

namespace {
class LedgerServiceTest : public MoneyTest {
protected:
    LedgerService ledger;
    // Builds a valid cash sale for kOrg that a test then alters in the one respect it examines.
    // actingId is unresolved at this point; insert turns it into a users id or throws.
    LedgerInsert entry(const QString &actingId, double amount = 10, const QString &direction = "in")
    {
        LedgerInsert e;
        e.direction = direction;
        e.kind = QStringLiteral("sale");
        // The 250 ms part is deliberate: it shows that milliseconds survive into the stored text,
        // which ends in 15.250.
        e.occurredAt = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 15, 250));
        e.amount = amount;
        e.organizationId = kOrg;
        e.actingId = actingId;
        e.walletKind = QStringLiteral("cash");
        return e;
    }
};
} // namespace

// The acting id is tried as an employee first and as a user second, and the cases cover both
// routes plus an id that fits both.
TEST_F(LedgerServiceTest, InsertWritesTheRowAndResolvesTheUser)
{
    exec("INSERT INTO users (id, name) VALUES ('user-2', 'Omar')");
    exec("INSERT INTO employees (id, organization_id, user_id) VALUES ('emp-linked', ?, 'user-2')", {kOrg});
    exec("INSERT INTO employees (id, organization_id, user_id) VALUES ('emp-null', ?, NULL)", {kOrg});
    exec("INSERT INTO employees (id, organization_id, user_id) VALUES ('emp-empty', ?, '')", {kOrg});
    // SetUp has already stored kUser in users, so this makes user-1 an employee id as well. The
    // employee link has to win, giving user-2 instead of user-1.
    exec("INSERT INTO employees (id, organization_id, user_id) VALUES (?, ?, 'user-2')", {kUser, kOrg});
    // An employee row without a user is looked up as a user id; an id that is both stores the employee's user.
    exec("INSERT INTO users (id, name) VALUES ('emp-null', 'X')");
    const struct {
        const char *acting;
        const char *stored;
    } cases[] = {{"emp-linked", "user-2"}, {"emp-null", "emp-null"}, {"user-1", "user-2"}};
    for (const auto &c : cases) {
        const QString id = awaitTask(ledger.insert(entry(c.acting)));
        EXPECT_EQ(value("SELECT user_id FROM ledger_entries WHERE id = ?", {id}).toString(), c.stored) << c.acting;
    }

    // This second part fills the optional bank, source and description fields and flips the
    // direction, so a column bound in the wrong position shows up as a mismatch.
    LedgerInsert full = entry("emp-linked", 12.5, "out");
    full.bankId = "bank-1";
    full.organizationBankId = "acct-1";
    full.sourceType = "Payment";
    full.sourceId = "pay-1";
    full.description = "note";
    full.walletKind = "bank";
    const QString id = awaitTask(ledger.insert(full));
    const syncdb::Row row = rows("SELECT * FROM ledger_entries WHERE id = ?", {id}).first();
    EXPECT_EQ(row.value("occurred_at").toString(), "2025-03-01T09:30:15.250");
    EXPECT_EQ(row.value("bank_id").toString(), "bank-1");
    EXPECT_EQ(row.value("organization_bank_id").toString(), "acct-1");
    EXPECT_EQ(row.value("direction").toString(), "out");
    EXPECT_DOUBLE_EQ(row.value("amount").toDouble(), 12.5);
    EXPECT_EQ(row.value("source_type").toString(), "Payment");
    EXPECT_EQ(row.value("is_reversal").toInt(), 0);
    EXPECT_TRUE(row.value("reverses_id").isNull());
    EXPECT_TRUE(row.value("deleted_at").isNull());
    // Both stamps of a new row must be identical, so insert has to use one time value for the two
    // columns.
    EXPECT_EQ(row.value("created_at"), row.value("updated_at"));
}

// Shows that a failed insert takes the caller's earlier writes down with it. The exception leaves
// the transaction lambda, and the units row written just before must be gone afterwards.
TEST_F(LedgerServiceTest, UnresolvedUserFailsWithItsTextAndUndoesTheCallersTransaction)
{
    exec("INSERT INTO employees (id, organization_id, user_id) VALUES ('emp-empty', ?, '')", {kOrg});
    // The first id is in neither table; the second has an employees row but no users row of its
    // own id to fall back on. Both must give the same error text.
    for (const QString &acting : {QStringLiteral("nobody"), QStringLiteral("emp-empty")}) {
        try {
            // The lambda captures the loop variable and the fixture by reference, so the task has
            // to finish within this statement, which awaitTask ensures.
            awaitTask(PowerSyncManager::db().writeTransaction([&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
                co_await tx.execute("INSERT INTO units (id, name) VALUES (uuid(), 'mg')");
                co_await ledger.insert(entry(acting), &tx);
            }));
            FAIL() << "no error";
        } catch (const std::logic_error &e) {
            // The full text is compared because the type alone says little: std::invalid_argument,
            // thrown for bad amounts, is also a std::logic_error.
            EXPECT_EQ(QString::fromUtf8(e.what()), "LedgerService.insert: cannot resolve a users.id from id=" + acting +
                                                       " (neither an employees.id with a linked user_id nor a users.id)");
        }
    }
    EXPECT_EQ(count("units"), 0);
    EXPECT_EQ(count("ledger_entries"), 0);
}

// Zero and negative amounts are stored unchanged, while NaN and infinity are refused before a row
// is written. That leaves two rows, and with direction "in" they add up to 0 + (-3) = -3.
TEST_F(LedgerServiceTest, AmountsAreWrittenAsGivenExceptNonFinite)
{
    EXPECT_NO_THROW(awaitTask(ledger.insert(entry(kUser, 0))));
    EXPECT_NO_THROW(awaitTask(ledger.insert(entry(kUser, -3))));
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(awaitTask(ledger.insert(entry(kUser, bad))), std::invalid_argument);
    EXPECT_EQ(count("ledger_entries"), 2);
    EXPECT_MONEY(awaitTask(ledger.cashSum(kOrg)), -3);
}

TEST_F(LedgerServiceTest, WithoutDatabaseInsertAndSumsFailClearly)
{
    // Drops the database that SetUp opened. TearDown calls the same reset again, so it has to
    // tolerate being run twice.
    awaitTask(PowerSyncManager::resetForTests());
    // Kept as std::string so that EXPECT_EQ compares characters; two plain char pointers would be
    // compared by address.
    const std::string text = "PowerSync not initialized. Call PowerSyncManager.initialize() first.";
    try {
        awaitTask(ledger.insert(entry(kUser)));
        FAIL();
    } catch (const std::exception &e) {
        EXPECT_EQ(e.what(), text);
    }
    try {
        awaitTask(ledger.signedSum(kOrg));
        FAIL();
    } catch (const std::exception &e) {
        EXPECT_EQ(e.what(), text);
    }
}

// The sign of a sum comes from the direction column, not from the kind. Each kind is listed once,
// so filtering by it isolates a single row of plus or minus 7.25.
TEST_F(LedgerServiceTest, KindsCountByTheirDirection)
{
    const struct {
        const char *kind;
        const char *direction;
    } kinds[] = {{"sale", "in"},           {"sale_return", "out"},        {"debt_collection", "in"},
                 {"supplier_payment", "out"}, {"supplier_return", "in"},   {"expense", "out"},
                 {"transfer_out", "out"},  {"transfer_in", "in"},         {"opening_balance", "in"},
                 {"count_adjustment", "out"}, {"capital_contribution", "in"}, {"capital_withdrawal", "out"},
                 {"profit_withdrawal", "out"}, {"other_income", "in"},    {"loan_take", "in"},
                 {"loan_repay", "out"},    {"employee_advance", "out"}};
    double expected = 0;
    for (const auto &k : kinds) {
        LedgerInsert e = entry(kUser, 7.25, k.direction);
        e.kind = k.kind;
        awaitTask(ledger.insert(e));
        const double sign = QLatin1String(k.direction) == QLatin1String("in") ? 1 : -1;
        expected += sign * 7.25;
        LedgerService::SumFilter f;
        f.kind = QString::fromLatin1(k.kind);
        EXPECT_MONEY(awaitTask(ledger.signedSum(kOrg, f)), sign * 7.25);
    }
    // Eight kinds go in and nine go out, so the unfiltered total is 8 * 7.25 - 9 * 7.25 = -7.25.
    EXPECT_MONEY(awaitTask(ledger.signedSum(kOrg)), expected);
}

// The seeded rows for kOrg are +100, -30 and +50 on three successive days, 120 in total. The 999
// row belongs to another organization and would stand out in any sum that forgot to filter by it.
TEST_F(LedgerServiceTest, SignedSumBoundsAndFilters)
{
    ledgerRow("cash", {}, {}, "in", 100, "2025-03-01T00:00:00.000");
    ledgerRow("cash", {}, {}, "out", 30, "2025-03-02T00:00:00.000");
    ledgerRow("bank", "b1", "a1", "in", 50, "2025-03-03T00:00:00.000");
    ledgerRow("cash", {}, {}, "in", 999, "2025-03-01T00:00:00.000", kOtherOrg);
    // nullopt leaves a filter off. The range is half open: from 1 March to 2 March keeps the 100
    // and drops the -30 stamped exactly at the end. The as-of bound includes its instant, so 2
    // March gives 100 - 30 = 70.
    const struct {
        std::optional<QString> wallet, from, to, asOf;
        double expected;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 120},
        {"cash", std::nullopt, std::nullopt, std::nullopt, 70},
        {"bank", std::nullopt, std::nullopt, std::nullopt, 50},
        {std::nullopt, "2025-03-02T00:00:00.000", "2025-03-02T00:00:00.000", std::nullopt, 0},  // from = to
        {std::nullopt, "2025-03-01T00:00:00.000", "2025-03-02T00:00:00.000", std::nullopt, 100}, // to excluded
        {std::nullopt, std::nullopt, std::nullopt, "2025-03-02T00:00:00.000", 70},               // as-of included
        {std::nullopt, "2025-04-01T00:00:00.000", std::nullopt, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        LedgerService::SumFilter f;
        f.walletKind = c.wallet;
        f.fromIso = c.from;
        f.toIso = c.to;
        f.asOfIso = c.asOf;
        EXPECT_MONEY(awaitTask(ledger.signedSum(kOrg, f)), c.expected);
    }
    // ledgerRow stores kUser on its rows, so filtering by a different user must leave nothing and
    // give 0, not an error.
    LedgerService::SumFilter byUser;
    byUser.userId = QStringLiteral("someone-else");
    EXPECT_MONEY(awaitTask(ledger.signedSum(kOrg, byUser)), 0);
}

// Without an account the sum covers the whole bank, including the row that has no account: 50 + 20
// - 5 = 65. nullopt therefore means "any account", not "rows lacking one", which would give -5.
TEST_F(LedgerServiceTest, BankSumWithAndWithoutAccount)
{
    ledgerRow("bank", "b1", "a1", "in", 50);
    ledgerRow("bank", "b1", "a2", "in", 20);
    ledgerRow("bank", "b1", {}, "out", 5);
    EXPECT_MONEY(awaitTask(ledger.bankSum(kOrg, "b1", QStringLiteral("a1"))), 50);
    EXPECT_MONEY(awaitTask(ledger.bankSum(kOrg, "b1", std::nullopt)), 65);
}

// Follows one source through its life: two rows share it, both are updated, both are soft deleted,
// and then the source no longer counts as existing.
TEST_F(LedgerServiceTest, SourceOperationsInsideTheCallersTransaction)
{
    LedgerInsert e = entry(kUser, 40, "out");
    e.sourceType = "Expense";
    e.sourceId = "exp-1";
    awaitTask(ledger.insert(e));
    // The same source may be inserted twice, since insert does not reject duplicates. The later
    // steps must therefore reach both rows.
    awaitTask(ledger.insert(e));
    bool exists = false;
    awaitTask(PowerSyncManager::db().writeTransaction([&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        exists = co_await ledger.existsForSource(kOrg, "exp-1", tx);
        // Changes the amount from 40 to 55 and moves the rows from the cash wallet to the bank
        // one, which the count below checks in a single condition.
        co_await ledger.updateBySource(55, QStringLiteral("b1"), QStringLiteral("rent"), QStringLiteral("a1"), "exp-1", tx, "bank");
    }));
    EXPECT_TRUE(exists);
    EXPECT_EQ(count("ledger_entries", "amount = 55 AND wallet_kind = 'bank' AND organization_bank_id = 'a1'"), 2);
    // Deleting twice shows the operation can be repeated: the second pass meets rows already
    // marked and must neither fail nor remove them.
    for (int i = 0; i < 2; ++i)
        awaitTask(PowerSyncManager::db().writeTransaction([&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            co_await ledger.softDeleteBySource("exp-1", "Expense", tx);
        }));
    // Deleted rows stay in the table but leave the sums; if they still counted, the result would
    // be -110.
    EXPECT_MONEY(awaitTask(ledger.signedSum(kOrg)), 0);
    EXPECT_EQ(count("ledger_entries", "deleted_at IS NOT NULL"), 2);
    // exists is still true from the earlier transaction, so this call has to overwrite it with
    // false for the last check to pass.
    awaitTask(PowerSyncManager::db().writeTransaction([&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        exists = co_await ledger.existsForSource(kOrg, "exp-1", tx);
    }));
    EXPECT_FALSE(exists);
}

// Plain TEST without the fixture, because fromMap needs no database. Missing or unreadable values
// fall back to defaults instead of throwing.
TEST(LedgerEntryModelTest, FromMapIsLenient)
{
    // An absent or unparsable date becomes the current time. The one second of slack keeps the
    // comparison clear of rounding at the moment of the call.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    for (const QVariant occurred : {QVariant(), QVariant("not a date")}) {
        QVariantMap row{{"id", "x"}, {"occurred_at", occurred}, {"amount", "12.5"}, {"is_reversal", "TRUE"}};
        const LedgerEntryModel m = LedgerEntryModel::fromMap(row);
        EXPECT_GE(m.occurredAt, before);
        EXPECT_DOUBLE_EQ(m.amount, 12.5);
        EXPECT_TRUE(m.isReversal);
        EXPECT_TRUE(m.kind.isEmpty());
        EXPECT_FALSE(m.sourceType.has_value());
    }
    // Non-zero numbers count as true, so 2 does, and so does the text "t"; null, 0 and "no" are
    // false.
    const struct {
        QVariant value;
        bool expected;
    } flags[] = {{QVariant(), false}, {QVariant(0), false}, {QVariant(2), true}, {QVariant("t"), true}, {QVariant("no"), false}};
    for (const auto &f : flags)
        EXPECT_EQ(LedgerEntryModel::fromMap({{"is_reversal", f.value}}).isReversal, f.expected);
    EXPECT_DOUBLE_EQ(LedgerEntryModel::fromMap({{"amount", "abc"}}).amount, 0);
}
