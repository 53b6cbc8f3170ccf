/*
 * Exercises cash counts from input to stored rows: the cases seed organizations, accounts and
 * ledger entries with SQL, pass the service a list of boxes and a map of counted amounts, then
 * read the tables back. A box and its amount meet through the box's key. A save checks the shown
 * figure against the ledger, then stores a head row, a line per box and a ledger entry for a
 * difference that reaches the tolerance. Changing a primary count needs an earlier primary save,
 * because the edits name that count's lines by id.
 */
#include "money_fixture.h"

#include "services/money/cashbox_counts_service.h"
#include "services/money/cashbox_service.h"

namespace {
// The box helpers build what the counter was shown by hand instead of asking resolveBoxes, so a
// case can give an expected figure that disagrees with the ledger.
class CashboxCountsTest : public MoneyTest {
protected:
    CashboxCountsService counts;

    static void organization(const QString &id, double cashOpening = 0)
    {
        // Sets the opening balance column alone and writes no ledger entry, so a non-zero value
        // here is not backed by a movement.
        exec("INSERT INTO organizations (id, name, cash_opening_balance, created_at, updated_at) VALUES (?, 'P', ?, "
             "'2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')",
             {id, cashOpening});
    }
    static CashboxBox cashBox(double expected)
    {
        CashboxBox b;
        b.walletKind = "cash";
        b.label = CashboxBox::kCashLabel;
        b.emoji = "💵";
        b.expected = expected;
        return b;
    }
    // Without an account id the box stands for the bank itself, and its key is built from bankId
    // instead of the account.
    static CashboxBox bankBox(const QString &bankId, const std::optional<QString> &accountId, double expected,
                              const QString &label = "Bank")
    {
        CashboxBox b;
        b.walletKind = "bank";
        b.bankId = bankId;
        b.organizationBankId = accountId;
        b.label = label;
        b.emoji = "🏦";
        b.expected = expected;
        return b;
    }
    static double opening(const QString &accountId)
    {
        return value("SELECT opening_balance FROM organization_banks WHERE id = ?", {accountId}).toDouble();
    }
    // Soft-deleted entries are left out, so an entry withdrawn by a later update would lower this
    // number.
    static int ledgerRows(const QString &org, const QString &kind)
    {
        return count("ledger_entries", "organization_id = ? AND kind = ? AND deleted_at IS NULL", {org, kind});
    }
};
} // namespace

TEST_F(CashboxCountsTest, ResolveBoxesCashFirstThenAccountsWithMoney)
{
    organization(kOrg);
    bank("b1", "Alpha");
    bank("b2", "Beta");
    account("a1", "b1", kOrg, 1, "Main");
    account("a2", "b2", kOrg, 1, "Salaries");
    account("a3", "b2", kOrg, 0); // inactive: not counted
    ledgerRow("cash", {}, {}, "in", 120);
    ledgerRow("bank", "b2", "a2", "in", 40);
    ledgerRow("bank", "b2", {}, "in", 7); // legacy row of a bank with two accounts: not a box
    ledgerRow("bank", {}, {}, "in", 3);   // unallocated: not a box
    const QList<CashboxBox> boxes = awaitTask(counts.resolveBoxes(kOrg));
    QStringList seen;
    for (const CashboxBox &b : boxes)
        seen << b.key() + "=" + QString::number(b.expected);
    // Accounts with money come before empty ones: a2 with 40 precedes a1 with 0 although a1 was
    // inserted first. The 7 and the 3 show up in no box and are not added to another one.
    EXPECT_EQ(seen, (QStringList{"cash:_cash_=120", "bank:a2=40", "bank:a1=0"}));
    EXPECT_EQ(boxes.at(0).label, QStringLiteral("كاش"));
    EXPECT_EQ(boxes.at(1).label, "Beta — Salaries");
    EXPECT_EQ(boxes.at(1).emoji, QStringLiteral("🏦"));
    EXPECT_EQ(bankBox("b9", std::nullopt, 0).key(), "bank:b9");
}

// One ordinary count per case, each in a pharmacy of its own whose ledger expects 100 in cash and 50
// at account a-<case>.
TEST_F(CashboxCountsTest, SaveSessionTable)
{
    struct Case {
        const char *name;
        double cashExpected; // what the counter was shown
        double cashCounted;
        bool moved;          // the save is refused
        int adjustments;     // count_adjustment rows written
        double total;
    };
    // The ledger holds 100 in every case, and the variance is measured from it. 99.9951 is short
    // by 0.0049, which is kept in the total but writes no entry, while 99.994 is short by 0.006
    // and writes one. A shown figure of 100.004 is only 0.004 off the ledger and is accepted, with
    // a variance of 0 and not -0.004. A shown figure of 99 is a whole unit off and stops the save.
    const Case cases[] = {
        {"even", 100, 100, false, 0, 0},
        {"over at the tolerance", 100, 100.005, false, 1, 0.005},
        {"short below the tolerance", 100, 99.9951, false, 0, -0.0049},
        {"short", 100, 99.994, false, 1, -0.006},
        {"moved a little", 100.004, 100, false, 0, 0},
        {"moved", 99, 100, true, 0, 0},
    };
    bank("b1", "Alpha");
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString org = QStringLiteral("org-case-%1").arg(i);
        // The index advances here, after the organization id has used it, so org-case-0 goes with
        // a-0. It also comes before the continue below, so a refused case uses up its number too.
        const QString acct = QStringLiteral("a-%1").arg(i++);
        organization(org);
        account(acct, "b1", org, 1, {}, 10);
        ledgerRow("cash", {}, {}, "in", 100, "2025-03-01T10:00:00.000", org);
        ledgerRow("bank", "b1", acct, "in", 50, "2025-03-01T10:00:00.000", org);
        const QList<CashboxBox> boxes{cashBox(c.cashExpected), bankBox("b1", acct, 50)};
        // The keys must be spelled as key() spells them: the cash label after "cash:", the account
        // id after "bank:".
        const CashboxAmounts counted{{"cash:_cash_", c.cashCounted}, {"bank:" + acct, 50}};
        if (c.moved) {
            try {
                awaitTask(counts.saveSession(boxes, counted, false, QStringLiteral("  "), org, kUser));
                // Reached only if the save returns normally. Without it a save that wrongly
                // succeeded would pass unnoticed; an exception of another type escapes the catch
                // and fails the test.
                ADD_FAILURE() << "no error";
            } catch (const CashboxExpectedMovedError &e) {
                EXPECT_EQ(e.label, QStringLiteral("كاش"));
                // The first number is what the counter was shown, the second what the ledger holds
                // now.
                EXPECT_EQ(e.toString(), QStringLiteral("CashboxExpectedMovedError(كاش: 99 → 100)"));
            }
            // A refusal must leave neither a head nor lines, so that the counter can start over
            // from fresh figures.
            EXPECT_EQ(count("cashbox_counts", "organization_id = ?", {org}), 0);
            EXPECT_EQ(count("cashbox_count_lines", "organization_id = ?", {org}), 0);
            continue;
        }
        const QString id = awaitTask(counts.saveSession(boxes, counted, false, QStringLiteral("  "), org, kUser));
        const syncdb::Rows head = rows("SELECT * FROM cashbox_counts WHERE id = ?", {id});
        // Stops the test here, because first() on an empty result would be undefined.
        ASSERT_EQ(head.size(), 1);
        EXPECT_EQ(head.first().value("status").toString(), "finalized");
        EXPECT_TRUE(head.first().value("notes").isNull()); // a blank note is none
        EXPECT_EQ(head.first().value("is_primary").toInt(), 0);
        EXPECT_NEAR(head.first().value("total_variance").toDouble(), c.total, 1e-9);
        EXPECT_EQ(count("cashbox_count_lines", "cashbox_count_id = ?", {id}), 2);
        // The line's expected amount is the ledger's, also after a small move.
        EXPECT_NEAR(value("SELECT expected_amount FROM cashbox_count_lines WHERE cashbox_count_id = ? AND wallet_kind = 'cash'", {id})
                        .toDouble(),
                    100, 1e-9);
        EXPECT_EQ(ledgerRows(org, "count_adjustment"), c.adjustments);
        // Only a line whose difference was booked points to a ledger entry. The bank line is even
        // in every case, so the number of links equals the number of adjustments.
        EXPECT_EQ(count("cashbox_count_lines", "cashbox_count_id = ? AND ledger_entry_id IS NOT NULL", {id}), c.adjustments);
        EXPECT_MONEY(opening(acct), 10); // the even bank line leaves it alone
        if (c.adjustments) {
            const syncdb::Rows l = rows("SELECT * FROM ledger_entries WHERE source_id = ?", {id});
            // Only the cash box can be off here, so the sign of the total is the sign of the cash
            // difference: -0.006 is booked as "out".
            EXPECT_EQ(l.first().value("direction").toString(), c.total > 0 ? "in" : "out");
            EXPECT_EQ(l.first().value("source_type").toString(), "CashboxCount");
            // After the count the cash wallet holds what was counted.
            EXPECT_MONEY(awaitTask(CashboxService().walletBalances(org)).cash, c.cashCounted);
        }
    }
}

TEST_F(CashboxCountsTest, SaveSessionPrimaryAndAccountOpenings)
{
    organization(kOrg, 0);
    bank("b1", "Alpha");
    account("a1", "b1", kOrg, 1, {}, 0);
    account("a2", "b1", kOrg, 1, {}, 20);
    // The cash box has no entry in the map below, and a missing amount is taken as 0.
    const QList<CashboxBox> boxes{cashBox(0), bankBox("b1", "a1", 0), bankBox("b1", "a2", 0), bankBox("b1", "a2", 0)};
    // Two boxes of a2 share one key, so each is counted at 30 and their variances add up.
    const CashboxAmounts counted{{"bank:a1", -50}, {"bank:a2", 30}};
    const QString id = awaitTask(counts.saveSession(boxes, counted, true, std::nullopt, kOrg, kUser));
    // One entry for a1 at -50 and two for a2, whose two boxes are booked separately.
    EXPECT_EQ(ledgerRows(kOrg, "opening_balance"), 3); // none for the 0 cash
    EXPECT_EQ(value("SELECT direction FROM ledger_entries WHERE organization_bank_id = 'a1'").toString(), "out");
    EXPECT_MONEY(opening("a1"), -50);
    // The differences are added to the opening balance already there and do not replace it: 20 +
    // 30 + 30 = 80.
    EXPECT_MONEY(opening("a2"), 80);
    EXPECT_FALSE(value("SELECT primary_count_completed_at FROM organizations WHERE id = ?", {kOrg}).toString().isEmpty());
    EXPECT_TRUE(awaitTask(counts.primaryCompletedAt(kOrg)).has_value());
    const auto primary = awaitTask(counts.getPrimarySession(kOrg));
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->count.id, id);
    EXPECT_TRUE(primary->count.isPrimary);

    // A count with no boxes.
    const QString empty = awaitTask(counts.saveSession({}, {}, false, QStringLiteral("n"), kOrg, kUser));
    EXPECT_EQ(count("cashbox_count_lines", "cashbox_count_id = ?", {empty}), 0);
    EXPECT_EQ(value("SELECT total_variance FROM cashbox_counts WHERE id = ?", {empty}).toDouble(), 0);

    // An acting user who cannot be resolved leaves nothing behind.
    EXPECT_ANY_THROW(awaitTask(counts.saveSession({cashBox(0)}, {{"cash:_cash_", 5}}, true, std::nullopt, kOrg, "nobody")));
    // The two are the primary count and the one without boxes. The failed save must not leave its
    // head row even though 5 against 0 would have been a valid difference.
    EXPECT_EQ(count("cashbox_counts", "organization_id = ?", {kOrg}), 2);
}

TEST_F(CashboxCountsTest, UpdatePrimarySession)
{
    // The inner catch checks the message and rethrows with a bare throw, which keeps the
    // exception's type for the outer check.
    EXPECT_THROW(
        {
            try {
                awaitTask(counts.updatePrimarySession({}, {}, {}, kOrg, kUser));
            } catch (const std::exception &e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), CashboxCountsService::kNoPrimarySession);
                throw;
            }
        },
        std::runtime_error);

    organization(kOrg);
    bank("b1", "Alpha");
    bank("b2", "Beta");
    account("a1", "b1", kOrg, 1, "Main");
    account("a2", "b2", kOrg, 1, {}, 0, "2025-01-02T00:00:00.000");
    awaitTask(counts.saveSession({cashBox(0), bankBox("b1", "a1", 0)}, {{"cash:_cash_", 1000}, {"bank:a1", 500}}, true,
                                 std::nullopt, kOrg, kUser));
    const auto before = awaitTask(counts.getPrimarySession(kOrg));
    ASSERT_TRUE(before);
    ASSERT_EQ(before->lines.size(), 2);
    EXPECT_EQ(before->lines.at(0).displayLabel, QStringLiteral("كاش"));
    EXPECT_EQ(before->lines.at(1).displayLabel, QStringLiteral("Alpha — Main"));
    const QString cashLine = *before->lines.at(0).id;
    const QString bankLine = *before->lines.at(1).id;
    // Has a value because 500 against an expected 0 was booked. It is copied now, since the second
    // update clears the link on the line.
    const QString bankLedger = *before->lines.at(1).ledgerEntryId;
    // Puts a wrong value in the column, so that the next update is seen to write it again from the
    // stored cash line.
    exec("UPDATE organizations SET cash_opening_balance = 7 WHERE id = ?", {kOrg});

    // Bank edited by less than the tolerance; cash unchanged, yet its opening balance is set again.
    awaitTask(counts.updatePrimarySession({{bankLine, 500.001}}, {}, {}, kOrg, kUser));
    // The tolerance does not apply to edits of an existing entry: a change of 0.001 still reaches
    // its amount.
    EXPECT_NEAR(value("SELECT amount FROM ledger_entries WHERE id = ?", {bankLedger}).toDouble(), 500.001, 1e-9);
    EXPECT_MONEY(opening("a1"), 500);
    EXPECT_MONEY(value("SELECT cash_opening_balance FROM organizations WHERE id = ?", {kOrg}).toDouble(), 1000);

    // Bank to 0, cash to 1200, and the account added later counted at 80.
    awaitTask(counts.updatePrimarySession({{bankLine, 0}, {cashLine, 1200}}, {{"bank:a2", 80}}, {bankBox("b2", "a2", 0)},
                                          kOrg, kUser));
    // An amount of 0 withdraws the entry by soft deletion, so the row stays readable, and the line
    // gives up its link to it.
    EXPECT_FALSE(value("SELECT deleted_at FROM ledger_entries WHERE id = ?", {bankLedger}).isNull());
    EXPECT_TRUE(value("SELECT ledger_entry_id FROM cashbox_count_lines WHERE id = ?", {bankLine}).isNull());
    EXPECT_MONEY(opening("a1"), 0);
    EXPECT_MONEY(opening("a2"), 80);
    EXPECT_MONEY(value("SELECT cash_opening_balance FROM organizations WHERE id = ?", {kOrg}).toDouble(), 1200);
    const auto after = awaitTask(counts.getPrimarySession(kOrg));
    ASSERT_EQ(after->lines.size(), 3);
    // Added up over all three lines, each expected at 0: 1200 + 0 + 80.
    EXPECT_MONEY(after->count.totalVariance, 1280);
    EXPECT_EQ(after->count.countedAt, before->count.countedAt);
    const WalletBalances w = awaitTask(CashboxService().walletBalances(kOrg));
    EXPECT_MONEY(w.cash, 1200);
    // The withdrawn entry no longer counts toward the wallet, so the ledger and the opening
    // balance agree at 0.
    EXPECT_MONEY(w.forWallet("bank", QStringLiteral("b1"), QStringLiteral("a1")), 0);
    EXPECT_MONEY(w.forWallet("bank", QStringLiteral("b2"), QStringLiteral("a2")), 80);
}

TEST_F(CashboxCountsTest, ReadsKeepToThePharmacy)
{
    organization(kOrg);
    organization(kOtherOrg);
    const QString mine = awaitTask(counts.saveSession({cashBox(0)}, {{"cash:_cash_", 0}}, false, std::nullopt, kOrg, kUser));
    const QString theirs = awaitTask(counts.saveSession({cashBox(0)}, {}, false, std::nullopt, kOtherOrg, kUser));
    awaitTask(counts.saveSession({cashBox(0)}, {}, true, std::nullopt, kOrg, kUser));
    EXPECT_TRUE(awaitTask(counts.getSession(mine)).has_value());
    EXPECT_FALSE(awaitTask(counts.getSession(theirs)).has_value()); // the selected pharmacy is kOrg
    EXPECT_TRUE(awaitTask(counts.getSession(theirs, kOtherOrg)).has_value());
    // A soft-deleted count must vanish from reads as if it had never been stored.
    exec("UPDATE cashbox_counts SET deleted_at = '2025-05-01T00:00:00.000' WHERE id = ?", {mine});
    EXPECT_FALSE(awaitTask(counts.getSession(mine)).has_value());
}
