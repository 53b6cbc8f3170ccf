/*
 * Checks TransactionsService by writing customer, supplier and employee entries, through its own
 * calls or by raw SQL, and reading balances and stored columns back. Customer writes run inside a
 * write transaction that the caller opens and passes in, while the supplier and employee calls
 * take none. Every test starts from one customer 'c1' and one supplier 's1', and expected balances
 * are running sums of what the same test wrote before. A positive customer balance is money owed
 * to the pharmacy, a positive supplier balance is money the pharmacy owes, and an employee credit
 * counts as negative.
 */
#include "money_fixture.h"

#include "services/money/transactions_service.h"

#include <stdexcept>

namespace {
class TransactionsTest : public MoneyTest {
protected:
    void SetUp() override
    {
        MoneyTest::SetUp();
        // Both parties are owned by kOrg. A test that writes a row for kOtherOrg reuses the id
        // 'c1', so only the organization tells the two apart.
        exec("INSERT INTO customers (id, organization_id) VALUES ('c1', ?)", {kOrg});
        exec("INSERT INTO suppliers (id, organization_id) VALUES ('s1', ?)", {kOrg});
    }
    // Writes one customer entry in a transaction of its own and blocks until it has finished, so a
    // balance read on the caller's next line already includes it.
    void customerRow(const QString &movement, double amount, double discount, const QDateTime &at)
    {
        // The body is a coroutine and reads its captured arguments through the closure. Waiting
        // within the same expression keeps that temporary closure alive while the body runs, and
        // copying by value leaves no reference to the parameters.
        awaitTask(PowerSyncManager::db().writeTransaction([=](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            co_await TransactionsService::createCustomerTransaction("c1", std::nullopt, movement, std::nullopt, kOrg, tx,
                                                                    amount, discount, false, at);
        }));
    }
    // Noon in March 2025 with no time zone given, so it is local time. The dates read back in the
    // back-dating test show the same wall-clock time, without an offset.
    static QDateTime day(int d) { return QDateTime(QDate(2025, 3, d), QTime(12, 0)); }
};
} // namespace

TEST_F(TransactionsTest, BalancesFoldDiscountsAndSkipUnknownTypes)
{
    // A payment takes off the amount and the discount together: 0 - (100 + 5) = -105.
    customerRow("payment", 100, 5, day(1));
    EXPECT_MONEY(awaitTask(TransactionsService::getCustomerBalance("c1")), -105);
    customerRow("return", 300, 10, day(2)); // a sale on account: debit of 300 less 10
    // -105 + (300 - 10) = 185.
    EXPECT_MONEY(awaitTask(TransactionsService::getCustomerBalance("c1")), 185);
    // The type 'refund' is not one the balance knows, so its 1000 must count neither as debit nor
    // as credit. Both raw rows leave the 185 unchanged.
    exec("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, discount, transaction_type) "
         "VALUES ('odd', ?, 'c1', '1000', '0', 'refund')",
         {kOrg});
    // Another pharmacy's row of the same customer id stays out.
    exec("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, discount, transaction_type) "
         "VALUES ('other', ?, 'c1', '1000', '0', 'debit')",
         {kOtherOrg});
    EXPECT_MONEY(awaitTask(TransactionsService::getCustomerBalance("c1")), 185);

    awaitTask(TransactionsService::createSupplierTransaction(std::nullopt, "purchase", std::nullopt, std::nullopt, kOrg, "s1", 100));
    EXPECT_MONEY(awaitTask(TransactionsService::getSupplierBalance("s1")), 100);
    // The discount settles debt along with the money paid: 100 - (40 + 4) = 56.
    awaitTask(TransactionsService::createSupplierTransaction(std::nullopt, "payment", 4.0, std::nullopt, kOrg, "s1", 40));
    EXPECT_MONEY(awaitTask(TransactionsService::getSupplierBalance("s1")), 56);
    // The purchase was written without a discount and the payment with 4.0, so the NULL filter
    // picks out the purchase, which is stored under the type 'credit'.
    EXPECT_EQ(value("SELECT transaction_type FROM supplier_transactions WHERE discount IS NULL").toString(), "credit");

    awaitTask(TransactionsService::createEmployeeTransaction(QStringLiteral("Opening credit"), "e1", kOrg, 100));
    EXPECT_MONEY(awaitTask(TransactionsService::getEmployeeBalance("e1")), -100);
    // The employee call was given no discount, so whatever the column holds has to read as zero.
    EXPECT_EQ(value("SELECT discount FROM employee_transactions").toString().toDouble(), 0);
}

// Fixes the order of the argument checks as well as their messages: the party id is looked at
// before the organization id, and text made only of spaces counts as empty.
TEST_F(TransactionsTest, BlankIdsAreRefusedBeforeAnyWritePartyFirst)
{
    // Returns the text of a std::invalid_argument, or a null string when the call goes through.
    // Another exception type is not caught here and fails the test.
    const auto message = [](auto &&call) {
        try {
            call();
        } catch (const std::invalid_argument &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // Both ids are blank, so the message shows which check comes first. The next call supplies a
    // good supplier id to reach the organization check.
    EXPECT_EQ(message([] { awaitTask(TransactionsService::createSupplierTransaction(std::nullopt, "purchase", 0.0, std::nullopt,
                                                                                    "  ", "  ", 10)); }),
              "Invalid argument (supplierId): must not be empty");
    EXPECT_EQ(message([] { awaitTask(TransactionsService::createSupplierTransaction(std::nullopt, "purchase", 0.0, std::nullopt,
                                                                                    " ", "s1", 10)); }),
              "Invalid argument (organizationId): must not be empty");
    EXPECT_EQ(message([] { awaitTask(TransactionsService::createEmployeeTransaction(std::nullopt, " ", kOrg, 10)); }),
              "Invalid argument (employeeId): must not be empty");
    EXPECT_EQ(message([] {
                  awaitTask(PowerSyncManager::db().writeTransaction([](syncdb::WriteContext &tx) -> QCoro::Task<void> {
                      // This insert succeeds before the refused call in the same transaction.
                      // Finding no units afterwards proves that the exception rolled the
                      // transaction back, not merely that the customer row was never written.
                      co_await tx.execute("INSERT INTO units (id, name) VALUES (uuid(), 'mg')");
                      co_await TransactionsService::createCustomerTransaction(" ", std::nullopt, "payment", std::nullopt, " ",
                                                                              tx, 1, 0);
                  }));
              }),
              "Invalid argument (customerId): must not be empty");
    // Counts cannot be negative, so a sum of zero means that both tables are empty.
    EXPECT_EQ(count("units") + count("customer_transactions"), 0);
    EXPECT_EQ(count("supplier_transactions") + count("employee_transactions"), 0);
}

// The customer row carries a summary of its latest payment and latest transaction. The dates may
// only move forward, whatever order the entries are written in.
TEST_F(TransactionsTest, BackDatedPaymentLeavesTheLastPaymentAlone)
{
    customerRow("payment", 50, 0, day(10));
    // 5 March is before the stored 10 March, so the amount stays 50 and both dates stay as they
    // are.
    customerRow("payment", 20, 0, day(5)); // older
    syncdb::Row c = rows("SELECT * FROM customers WHERE id = 'c1'").first();
    EXPECT_EQ(c.value("last_payment_at").toString(), "2025-03-10T12:00:00.000");
    EXPECT_MONEY(c.value("last_payment_amount").toDouble(), 50);
    EXPECT_EQ(c.value("last_transaction_at").toString(), "2025-03-10T12:00:00.000");
    // On equal times the entry written last wins, so 50 becomes 30.
    customerRow("payment", 30, 0, day(10)); // same time replaces the amount
    EXPECT_MONEY(value("SELECT last_payment_amount FROM customers").toDouble(), 30);
    customerRow("return", 500, 0, day(20)); // not a payment: only the last transaction moves
    c = rows("SELECT * FROM customers WHERE id = 'c1'").first();
    EXPECT_EQ(c.value("last_transaction_at").toString(), "2025-03-20T12:00:00.000");
    EXPECT_EQ(c.value("last_payment_at").toString(), "2025-03-10T12:00:00.000");
    customerRow("payment", 70, 0, day(25));
    EXPECT_MONEY(value("SELECT last_payment_amount FROM customers").toDouble(), 70);
}

// A party has at most one live opening entry. Setting it again replaces the entry, zero removes
// it, and the result tells whether anything changed.
TEST_F(TransactionsTest, OpeningBalancesInAnyLanguage)
{
    // Sets the opening of 'c1' and reports whether the service changed anything. The coroutine
    // writes to the local flag by reference, which works because awaitTask finishes before the
    // function returns.
    const auto setCustomer = [this](double amount) {
        bool changed = false;
        awaitTask(PowerSyncManager::db().writeTransaction([&](syncdb::WriteContext &tx) -> QCoro::Task<void> {
            changed = co_await TransactionsService::setCustomerOpeningBalance("c1", QStringLiteral("Opening credit"), kOrg,
                                                                              day(1), tx, amount);
        }));
        return changed;
    };
    // There is no opening yet and zero asks for none, so nothing changes.
    EXPECT_FALSE(setCustomer(0));
    EXPECT_TRUE(setCustomer(120));
    // 120.004 differs from the stored 120 by only 0.004, which counts as the same amount, so the
    // call reports no change.
    EXPECT_FALSE(setCustomer(120.004));
    EXPECT_MONEY(awaitTask(TransactionsService::getCustomerBalance("c1")), 120);
    EXPECT_TRUE(setCustomer(80)); // the English row is found whatever the language of the caller
    const auto opening = awaitTask(TransactionsService::findCustomerOpeningTransaction("c1"));
    ASSERT_TRUE(opening.has_value());
    // The new amount replaces the old one: 80, not 120 + 80 = 200.
    EXPECT_MONEY(opening->value("amount").toDouble(), 80);
    EXPECT_TRUE(setCustomer(0));
    EXPECT_FALSE(awaitTask(TransactionsService::findCustomerOpeningTransaction("c1")).has_value());
    // A negative opening is what the pharmacy owes the customer: an opening credit, read back with its sign.
    EXPECT_TRUE(setCustomer(-200));
    EXPECT_MONEY(awaitTask(TransactionsService::getCustomerBalance("c1")), -200);
    EXPECT_MONEY(awaitTask(TransactionsService::findCustomerOpeningTransaction("c1"))->value("amount").toDouble(), -200);
    // The amount is stored without its sign, as 200 under the type 'credit', and the finder turns
    // it back into -200. The cast makes the comparison numeric however the amount is stored.
    EXPECT_EQ(count("customer_transactions", "transaction_type = 'credit' AND deleted_at IS NULL AND CAST(amount AS REAL) = 200"), 1);
    EXPECT_TRUE(value("SELECT last_payment_at FROM customers WHERE id = 'c1'").isNull()) << "an opening is no payment";
    EXPECT_FALSE(setCustomer(-200.004));
    EXPECT_TRUE(setCustomer(50)); // the other side: the credit goes, a debit stands
    // Were the old credit still counted, the balance would be -200 + 50 = -150.
    EXPECT_MONEY(awaitTask(TransactionsService::getCustomerBalance("c1")), 50);
    EXPECT_EQ(count("customer_transactions", "transaction_type = 'credit' AND deleted_at IS NULL"), 0);
    EXPECT_TRUE(setCustomer(0));
    EXPECT_MONEY(awaitTask(TransactionsService::getCustomerBalance("c1")), 0);

    // The Arabic call creates the entry. The Turkish one asks for the same 300 and must recognise
    // the existing entry despite its other wording, so it returns false and the balance is 300,
    // not 600.
    EXPECT_TRUE(awaitTask(TransactionsService::setSupplierOpeningBalance(QStringLiteral("رصيد افتتاحي"), kOrg, day(1), "s1", 300)));
    EXPECT_FALSE(awaitTask(TransactionsService::setSupplierOpeningBalance(QStringLiteral("Açılış kredisi"), kOrg, day(1), "s1", 300)));
    EXPECT_MONEY(awaitTask(TransactionsService::getSupplierBalance("s1")), 300);
    // A negative supplier opening is what the supplier owes the pharmacy: an opening debit.
    EXPECT_TRUE(awaitTask(TransactionsService::setSupplierOpeningBalance(QStringLiteral("Opening credit"), kOrg, day(1), "s1", -300)));
    // The earlier 300 is gone. Had it stayed beside the new debit, the two would cancel to 0.
    EXPECT_MONEY(awaitTask(TransactionsService::getSupplierBalance("s1")), -300);
    EXPECT_MONEY(awaitTask(TransactionsService::findSupplierOpeningTransaction("s1"))->value("amount").toDouble(), -300);
}

// An orphan is a customer transaction without a usable customer id. Purging it must also drop its
// own queued operation, and nothing else from the queue.
TEST_F(TransactionsTest, PurgeRemovesOrphansAndOnlyTheirQueuedOperations)
{
    // A customer id of three spaces is as much an orphan as NULL. Inserting these rows also queues
    // an operation for each orphan, which the assertion on queuedOnOrphans confirms.
    exec("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, transaction_type) "
         "VALUES ('orphan-1', ?, NULL, '5', 'debit'), ('orphan-2', ?, '   ', '5', 'debit'), ('kept', ?, 'c1', '5', 'debit')",
         {kOrg, kOrg, kOrg});
    // Queued operations that only look alike: the id nested in the data, a longer id, another table.
    exec("INSERT INTO ps_crud (tx_id, data) VALUES (90, ?), (91, ?), (92, ?)",
         {R"({"op":"PUT","type":"customers","id":"c9","data":{"id":"orphan-1"}})",
          R"({"op":"PUT","type":"customer_transactions","id":"orphan-10","data":{}})",
          R"({"op":"PUT","type":"payments","id":"orphan-2"})"});
    const int before = count("ps_crud");
    // The closing quote in the pattern keeps orphan-10 out, and the table name keeps out the
    // customers and payments entries. What is left is one genuine operation for each orphan.
    const int queuedOnOrphans = count("ps_crud", "data LIKE '%\"id\":\"orphan-1\"%' AND data LIKE '%customer_transactions%'") +
                                count("ps_crud", "data LIKE '%\"id\":\"orphan-2\"%' AND data LIKE '%customer_transactions%'");
    ASSERT_EQ(queuedOnOrphans, 2);
    // The result is the number of transactions removed, so a second run, with no orphans left,
    // returns 0.
    EXPECT_EQ(awaitTask(TransactionsService::purgeOrphanCustomerTransactionsLocally()), 2);
    EXPECT_EQ(count("customer_transactions"), 1);
    EXPECT_EQ(count("ps_crud"), before - 2);
    EXPECT_EQ(count("ps_crud", "tx_id IN (90, 91, 92)"), 3);
    EXPECT_EQ(awaitTask(TransactionsService::purgeOrphanCustomerTransactionsLocally()), 0);
    EXPECT_NO_THROW(awaitTask(TransactionsService::auditCustomerTransactionsOnce()));
}

TEST_F(TransactionsTest, DebtAgeingReadsTheLiveRows)
{
    // The clock is set to 31 March, after both entries, so the ageing does not depend on the day
    // the test runs. The sale of 100 less the payment of 40 leaves 60 owed.
    setNow(QDateTime(QDate(2025, 3, 31), QTime(12, 0)));
    customerRow("return", 100, 0, day(1));
    customerRow("payment", 40, 0, day(2));
    const CustomerDebtAging aging = awaitTask(TransactionsService::getCustomerDebtAging("c1"));
    EXPECT_MONEY(aging.total(), 60);
}
