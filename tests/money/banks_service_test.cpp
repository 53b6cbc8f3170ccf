/*
 * Runs BanksService, BankModel and BanksController against a seeded test database and checks the
 * amounts, names and stored JSON they give back. A test writes rows through the fixture's helpers,
 * waits for the service's task and compares the result with literal figures, often as one
 * "key=balance" text so that order, keys and amounts are checked together. Money is placed by two
 * ids, the master bank and the pharmacy's own account at it, and much of the file settles what
 * happens when one or both are absent. The last tests follow the controller through live changes
 * and then take the database away.
 */
#include "money_fixture.h"

#include "controllers/money/banks_controller.h"
#include "services/money/banks_service.h"
#include "support/eventually.h"

namespace {
class BanksTest : public MoneyTest {
protected:
    BanksService banks;
    // Waits for the task and unwraps it. A failure is recorded as a test failure and gives an
    // empty list, so the calling test goes on to its own comparisons instead of reading a value
    // that is not there.
    QList<BankBalance> balances(std::optional<QString> org = kOrg, bool todayOnly = false)
    {
        const Result<QList<BankBalance>> r = awaitTask(banks.getBankBalances(org, todayOnly));
        EXPECT_TRUE(r.isRight());
        return r ? r.value() : QList<BankBalance>{};
    }
    // Turns each row into "key=balance", where the key is the account id, or the master bank's id
    // for a row without an account. QString::number keeps six significant digits, so 70.0 prints
    // as "70" and 0.004 stays visible.
    static QStringList keys(const QList<BankBalance> &list)
    {
        QStringList out;
        for (const BankBalance &b : list)
            out << b.bank.organizationBankId.value_or(b.bank.id) + "=" + QString::number(b.balance);
        return out;
    }
    // A column name cannot be bound as an SQL parameter, so the JSON column goes into the
    // statement text while the values are bound. Passing {} for the customer or the supplier
    // stores NULL, which tells the two kinds of payment apart.
    void payment(const QString &id, const QString &type, const QString &direction, const QVariant &customer,
                 const QVariant &supplier, const QString &column, const QString &json, double amount = 100)
    {
        exec(QStringLiteral("INSERT INTO payments (id, organization_id, payment_type, direction, customer_id, supplier_id, "
                            "amount, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(column),
             {id, kOrg, type, direction, customer, supplier, amount, json});
    }
};
} // namespace

TEST_F(BanksTest, AccountLessRowsFollowTheKeyRule)
{
    bank("b-one", "Alpha");
    bank("b-two", "Beta");
    bank("b-zero", "Gamma");
    account("a1", "b-one");
    account("a2", "b-two", kOrg, 1, "Main");
    account("a3", "b-two", kOrg, 1, "Salaries");
    account("a4", "b-zero");
    ledgerRow("bank", "b-one", {}, "in", 70);  // the one account of its bank takes it
    ledgerRow("bank", "b-two", {}, "in", 40);  // two accounts: the bank's own row
    ledgerRow("bank", "b-two", "a3", "in", 15);
    ledgerRow("bank", {}, {}, "in", 9);        // no bank: "Others"
    ledgerRow("bank", "", {}, "out", 2);
    ledgerRow("bank", "b-zero", "a4", "in", 0.004); // counts as zero
    ledgerRow("bank", "b-one", {}, "in", 1000, "2025-03-01T10:00:00.000", kOtherOrg);
    // Rows with money come before rows at zero, and "Others" closes the list: a3 with 15 stands
    // before b-two with 40, so the order is not by amount. The 0.004 of a4 is still reported but
    // sorts among the zeros. "Others" pools NULL and empty bank ids, 9 in less 2 out, giving 7.
    // The other pharmacy's 1000 reaches no row.
    EXPECT_EQ(keys(balances()), (QStringList{"a1=70", "a3=15", "b-two=40", "a2=0", "a4=0.004", "__others_no_bank__=7"}));
    const QList<BankBalance> list = balances();
    EXPECT_EQ(list.last().bank.title, "Others");
    EXPECT_FALSE(list.last().bank.acceptsVisa);

    // When the one account is not in use its money is keyed to it and shows in no row.
    exec("UPDATE organization_banks SET is_active = 0 WHERE id = 'a1'");
    EXPECT_FALSE(keys(balances()).join(',').contains("70"));

    // Without a pharmacy: every master bank by title, then "Others" always.
    const QStringList all = keys(balances(std::nullopt));
    EXPECT_EQ(all.last(), "__others_no_bank__=7");
    EXPECT_TRUE(all.contains("b-two=40"));
}

TEST_F(BanksTest, TodayOnlyCountsFromLocalMidnightToTheNext)
{
    // Fixes the clock, so that "today" is 10 March whenever the test runs.
    setNow(QDateTime(QDate(2025, 3, 10), QTime(15, 0)));
    bank("b1", "Alpha");
    account("a1", "b1");
    ledgerRow("bank", "b1", "a1", "in", 10, "2025-03-10T00:00:00.000");
    ledgerRow("bank", "b1", "a1", "in", 20, "2025-03-10T23:59:59.999");
    ledgerRow("bank", "b1", "a1", "in", 40, "2025-03-11T00:00:00.000");
    ledgerRow("bank", "b1", "a1", "in", 80, "2025-03-09T23:59:59.999");
    // The day includes its first midnight and excludes the next: 10 + 20 = 30. The 40 falls on the
    // following midnight and the 80 one millisecond before the day starts; without the filter all
    // four add up to 150.
    EXPECT_MONEY(balances(kOrg, true).first().balance, 30);
    EXPECT_MONEY(balances(kOrg, false).first().balance, 150);
}

TEST_F(BanksTest, ListsLabelsAndAccountsByBank)
{
    bank("b1", "Alpha");
    bank("b2", "Beta");
    // Inserted before "Main" although it sorts after it, so the order checked below comes from the
    // label and not from insertion.
    account("a2", "b1", kOrg, 1, "Zeta");
    account("a1", "b1", kOrg, 1, "Main");
    account("a3", "b2", kOrg, 0, "Old");
    account("x", "b2", kOtherOrg);
    const Result<QList<BankModel>> selected = awaitTask(banks.getSelectedBanks(kOrg));
    ASSERT_TRUE(selected.isRight());
    // Only accounts in use of this pharmacy count as selected, which leaves out the inactive a3
    // and the other pharmacy's x.
    ASSERT_EQ(selected.value().size(), 2);
    EXPECT_EQ(selected.value().at(0).organizationBankId, QStringLiteral("a1"));
    EXPECT_EQ(selected.value().at(0).label, QStringLiteral("Main"));
    // Labels cover inactive accounts too, so older entries can still be named, and the same map
    // answers for a master bank's id with the bare title.
    const QHash<QString, QString> labels = awaitTask(banks.walletLabels(kOrg));
    EXPECT_EQ(labels.value("a1"), QStringLiteral("Alpha — Main"));
    EXPECT_EQ(labels.value("a3"), QStringLiteral("Beta — Old"));
    EXPECT_EQ(labels.value("b1"), QStringLiteral("Alpha"));
    EXPECT_EQ(awaitTask(banks.accountsByBank(kOrg)).value("b2"), QStringList{"a3"});
    // Without a pharmacy the accounts of all pharmacies are grouped, so x joins a3 under b2.
    EXPECT_EQ(awaitTask(banks.accountsByBank(std::nullopt)).value("b2").size(), 2);
}

TEST_F(BanksTest, ReassignKeepsKeyOrderAndNumberFormAndCountsLedgerRows)
{
    bank("b1", "Alpha Bank");
    account("a1", "b1");
    payment("p1", "bank", "payment", "c1", {}, "bank_transfer_data",
            R"({"bank_number":"7","transfer_bank":"","amount":100.0,"discount":0,"receiving_bank":"Unknown"})");
    payment("p2", "check", "payment", "c1", {}, "bank_check_data",
            R"({"check_number":"1","bank_name":"","amount":2.5,"check_direction":"incoming"})");
    // A check direction that is neither incoming nor outgoing gives no side to fill in, so this
    // payment must stay untouched.
    payment("p3", "check", "payment", "c1", {}, "bank_check_data", R"({"bank_name":"","check_direction":"sideways"})");
    // Already names a known bank, matched without regard to case, and must therefore keep its
    // text. The next payment names a bank that matches none and counts as unallocated.
    payment("p4", "bank", "payment", {}, "s1", "bank_transfer_data", R"({"transfer_bank":"ALPHA BANK","amount":1})");
    payment("p5", "bank_transfer", "payment", {}, "s1", "bank_transfer_data", R"({"transfer_bank":"Nowhere","amount":1})");
    ledgerRow("bank", {}, {}, "in", 5);
    ledgerRow("bank", "", {}, "in", 6);
    ledgerRow("bank", {}, {}, "in", 7, "2025-03-01T10:00:00.000", kOtherOrg);

    // A title that matches no bank, or a blank one, returns 0 and writes nothing.
    EXPECT_EQ(awaitTask(banks.reassignUnallocatedTo(kOrg, "Nope", std::nullopt)), 0);
    EXPECT_EQ(awaitTask(banks.reassignUnallocatedTo(kOrg, "  ", std::nullopt)), 0);
    EXPECT_EQ(count("ledger_entries", "bank_id = 'b1'"), 0);

    // The title is trimmed and matched without case, and the trimmed text as given is what gets
    // stored, not the master title. Three payments change here, but the result is 2, the number of
    // ledger rows moved.
    EXPECT_EQ(awaitTask(banks.reassignUnallocatedTo(kOrg, " alpha bank ", std::nullopt)), 2);
    // Compared as text on purpose: a round trip through QJsonObject would sort the keys and lose
    // the form "100.0". The account id is added as a new last key.
    EXPECT_EQ(value("SELECT bank_transfer_data FROM payments WHERE id = 'p1'").toString(),
              R"({"bank_number":"7","transfer_bank":"","amount":100.0,"discount":0,"receiving_bank":"alpha bank","receiving_organization_bank_id":"a1"})");
    EXPECT_EQ(value("SELECT bank_check_data FROM payments WHERE id = 'p2'").toString(),
              R"({"check_number":"1","bank_name":"alpha bank","amount":2.5,"check_direction":"incoming","organization_bank_id":"a1"})");
    EXPECT_EQ(value("SELECT bank_check_data FROM payments WHERE id = 'p3'").toString(), R"({"bank_name":"","check_direction":"sideways"})");
    EXPECT_EQ(value("SELECT bank_transfer_data FROM payments WHERE id = 'p4'").toString(), R"({"transfer_bank":"ALPHA BANK","amount":1})");
    EXPECT_EQ(value("SELECT bank_transfer_data FROM payments WHERE id = 'p5'").toString(),
              R"({"transfer_bank":"alpha bank","amount":1,"transfer_organization_bank_id":"a1"})");
    EXPECT_EQ(count("ledger_entries", "bank_id = 'b1' AND organization_bank_id = 'a1'"), 2);
    EXPECT_EQ(count("ledger_entries", "bank_id IS NULL"), 1); // the other pharmacy's row
    // Nothing left: the payments now name a known bank and no ledger row lacks one.
    EXPECT_EQ(awaitTask(banks.reassignUnallocatedTo(kOrg, "Alpha Bank", std::nullopt)), 0);
}

TEST_F(BanksTest, ReassignWithTwoAccountsGivesOnlyTheBank)
{
    bank("b1", "Alpha");
    account("a1", "b1");
    account("a2", "b1");
    payment("p1", "bank", "payment", "c1", {}, "bank_transfer_data", R"({"receiving_bank":""})");
    EXPECT_EQ(awaitTask(banks.reassignUnallocatedTo(kOrg, "Alpha", std::nullopt)), 1); // one payment, no ledger rows
    // With two accounts at the bank there is no single one to choose, so the name is written and
    // no account id is added.
    EXPECT_EQ(value("SELECT bank_transfer_data FROM payments").toString(), R"({"receiving_bank":"Alpha"})");
}

TEST_F(BanksTest, ContributionOfPaymentRows)
{
    // The result pairs the trimmed, lower-case bank name with a signed amount. Money from a
    // customer counts as plus and money to a supplier as minus, so 20 to "Beta" gives -20; a
    // return turns the sign, so an outgoing check of 50 gives +50. Unreadable JSON and cash
    // payments give no contribution at all, which differs from the no-details key used when the
    // JSON is readable but names no bank.
    const struct {
        QVariantMap row;
        std::optional<std::pair<QString, double>> expected;
    } cases[] = {
        {{{"payment_type", "CHECK"}, {"amount", 50}, {"bank_check_data", R"({"bank_name":" Alpha ","check_direction":"incoming"})"}},
         std::make_pair(QString("alpha"), 50.0)},
        {{{"payment_type", "bank_check"}, {"direction", "return"}, {"amount", 50}, {"bank_check_data", R"({"check_direction":"outgoing"})"}},
         std::make_pair(BanksService::kNoBankDetails, 50.0)},
        {{{"payment_type", "bank"}, {"supplier_id", "s1"}, {"amount", 20}, {"bank_transfer_data", R"({"transfer_bank":"Beta"})"}},
         std::make_pair(QString("beta"), -20.0)},
        // Encoded twice: decoded again.
        {{{"payment_type", "bank_transfer"}, {"amount", 20}, {"bank_transfer_data", R"("{\"receiving_bank\":\"Beta\"}")"}},
         std::make_pair(QString("beta"), 20.0)},
        {{{"payment_type", "check"}, {"amount", 5}, {"bank_check_data", "not json"}}, std::nullopt},
        {{{"payment_type", "cash"}, {"amount", 5}}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BanksService::signedContributionForRow(c.row), c.expected) << c.row.value("payment_type").toString().toStdString();
}

TEST_F(BanksTest, BankModelFromMapRules)
{
    const QVariantMap base{{"id", "b1"}, {"title", "Alpha"}, {"created_at", "2025-01-01T00:00:00.000"}, {"updated_at", "2025-01-01T00:00:00"}};
    QVariantMap noCreated = base;
    noCreated.remove("created_at");
    EXPECT_THROW(BankModel::fromMap(noCreated), std::invalid_argument);
    QVariantMap badId = base;
    badId["id"] = 5;
    EXPECT_THROW(BankModel::fromMap(badId), std::invalid_argument);
    // Only the number 1 and the text "1" switch the flag on; the word "true" does not, and NULL
    // reads as off.
    const struct {
        QVariant value;
        bool visa;
    } flags[] = {{1, true}, {"1", true}, {"true", false}, {0, false}, {QVariant(), false}};
    for (const auto &f : flags) {
        QVariantMap row = base;
        row["accepts_visa"] = f.value;
        EXPECT_EQ(BankModel::fromMap(row).acceptsVisa, f.visa) << f.value.toString().toStdString();
    }
    // Optional texts are trimmed, and one that holds only spaces becomes absent rather than empty.
    QVariantMap blanks = base;
    blanks["label"] = "   ";
    blanks["account_number"] = " 123 ";
    const BankModel m = BankModel::fromMap(blanks);
    EXPECT_FALSE(m.label.has_value());
    EXPECT_EQ(m.accountNumber, QStringLiteral("123"));
}

TEST_F(BanksTest, ControllerFollowsTheAccountsAndTellsVisaByTitle)
{
    bank("b1", "Alpha");
    account("a1", "b1");
    BanksController controller(banks);
    controller.onInit();
    ASSERT_EVENTUALLY(controller.selectedBanks.get().size() == 1 && controller.banks.get().size() == 1);
    EXPECT_FALSE(controller.isLoading.get());
    EXPECT_FALSE(controller.bankTitleAcceptsVisa("alpha"));
    // The flag is changed on the pharmacy's account, not on the master bank, and nothing calls the
    // controller: it has to notice the write by itself. The title is then looked up trimmed and
    // without case.
    exec("UPDATE organization_banks SET accepts_visa = 1 WHERE id = 'a1'");
    ASSERT_EVENTUALLY(controller.bankTitleAcceptsVisa(" ALPHA "));
    EXPECT_FALSE(controller.bankTitleAcceptsVisa(""));
    account("a2", "b1");
    ASSERT_EVENTUALLY(controller.selectedBanks.get().size() == 2);
}

TEST_F(BanksTest, WithoutDatabaseTheListsFail)
{
    // Takes the database away before the calls. The list methods report this as a failed Result,
    // while reassignUnallocatedTo throws, so callers need a different guard for each.
    awaitTask(PowerSyncManager::resetForTests());
    const Result<QList<BankBalance>> r = awaitTask(banks.getBankBalances(kOrg));
    ASSERT_TRUE(r.isLeft());
    EXPECT_EQ(r.failure().message(), "PowerSync not initialized");
    EXPECT_TRUE(awaitTask(banks.getBanks()).isLeft());
    EXPECT_THROW(awaitTask(banks.reassignUnallocatedTo(kOrg, "Alpha", std::nullopt)), std::exception);
}
