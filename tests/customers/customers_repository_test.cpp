/*
 * Checks the customer list's queries against a local database: balances, filters, sorts, paging,
 * search and creators, and also how stored allergy ids are parsed. Tests write rows with the
 * fixture's helpers, read them through repo and mostly reduce the result to ids, so one expected
 * list states both who is in it and in which order. TransactionsService is the second source for a
 * balance: what the list or the search reports is compared with that lookup per customer rather
 * than with a constant.
 */
#include "customers_fixture.h"

#include "models/customers/customer_model.h"
#include "repositories/customers/customer_queries.h"
#include "repositories/customers/customers_repository.h"
#include "services/money/transactions_service.h"

#include <gtest/gtest.h>

namespace {

// Keeps the list's order, so comparing the result also checks the sort.
QStringList ids(const QList<CustomerWithUser> &list)
{
    QStringList out;
    for (const CustomerWithUser &c : list)
        out << c.customer.id;
    return out;
}

} // namespace

class CustomersRepositoryTest : public CustomersTest {
protected:
    CustomersRepository repo;
    // Reads from offset 0 with no other filter. A failed read is recorded by EXPECT_TRUE and then
    // gives an empty list, because value() is asked only of a success.
    QStringList page(const QString &balance, const QString &sort = QStringLiteral("balance_desc"))
    {
        const auto r = awaitTask(repo.getPage(balance, std::nullopt, 0, sort, std::nullopt));
        EXPECT_TRUE(r.isRight());
        return r.isRight() ? ids(r.value()) : QStringList();
    }
    // An empty result can mean no match or a failed search; the EXPECT_TRUE tells the two apart.
    QStringList found(const QString &term)
    {
        const auto r = awaitTask(repo.search(QStringLiteral("all"), std::nullopt, 0, term, QStringLiteral("name_asc"), std::nullopt));
        EXPECT_TRUE(r.isRight());
        return r.isRight() ? ids(r.value()) : QStringList();
    }
};

TEST_F(CustomersRepositoryTest, BalancesAndFiltersFollowTheLedger)
{
    person("u-debtor", "Debtor");
    person("u-creditor", "Creditor");
    person("u-plus", "Plus");
    person("u-minus", "Minus");
    person("u-deleted", "Deleted");
    customer("debtor", "u-debtor");
    customer("creditor", "u-creditor");
    customer("plus", "u-plus");
    customer("minus", "u-minus");
    customer("deleted-tx", "u-deleted");
    customer("no-user", "u-missing"); // its users row has not arrived yet
    ledger("debtor", "debit", "100.5", "0.5");
    ledger("debtor", "credit", "20", "5");
    ledger("creditor", "credit", "40");
    // 0.004 is left: above zero, so a debtor, yet under 0.01, so settled as well. The customer
    // minus mirrors it at -0.004 and is both a creditor and settled.
    ledger("plus", "debit", "10.004");
    ledger("plus", "credit", "10");
    ledger("minus", "credit", "10.004");
    ledger("minus", "debit", "10");
    // The only ledger row is deleted, so the balance is 0: settled, and neither debtor nor
    // creditor.
    ledger("deleted-tx", "debit", "999", QVariant(), true);
    ledger("no-user", "debit", "7");

    struct Case {
        const char *filter;
        QStringList expected;
    };
    // Behind debtor the balances fall through 7, 0.004, 0 and -0.004 to -40. No two are equal, so
    // no tie-break enters the expected order.
    for (const Case &c : {Case{"debtors", {"debtor", "no-user", "plus"}}, Case{"creditors", {"minus", "creditor"}},
                          Case{"settled", {"plus", "deleted-tx", "minus"}},
                          Case{"all", {"debtor", "no-user", "plus", "deleted-tx", "minus", "creditor"}}}) {
        QStringList got = page(c.filter);
        EXPECT_EQ(got, c.expected) << c.filter;
    }
    const auto all = awaitTask(repo.getPage("all", std::nullopt, 0, "balance_desc", std::nullopt)).value();
    for (const CustomerWithUser &row : all) {
        const double expected = awaitTask(TransactionsService::getCustomerBalance(row.customer.id, kOrg));
        EXPECT_MONEY(row.calculatedBalance, expected);
        // The customer is listed although the join finds no person: the id still comes from the
        // customer's own user_id and the name stays unset.
        if (row.customer.id == QLatin1String("no-user")) {
            EXPECT_FALSE(row.user.name.has_value());
            EXPECT_EQ(row.user.id, QStringLiteral("u-missing"));
        }
    }
    // The shared sub-select agrees, and names a customer without a users row by its nickname.
    const syncdb::Rows base = rows("SELECT id, name, calculated_balance FROM (" + CustomerQueries::customersWithBalanceBase +
                                   ") ORDER BY id");
    // Stops here on a wrong count, since with no rows the loop below would pass without checking
    // anything.
    ASSERT_EQ(base.size(), 6);
    for (const syncdb::Row &r : base) {
        const double expected = awaitTask(TransactionsService::getCustomerBalance(r.value("id").toString(), kOrg));
        EXPECT_MONEY(r.value("calculated_balance").toDouble(), expected);
        if (r.value("id") == "no-user")
            EXPECT_EQ(r.value("name").toString(), "nick-no-user");
    }
}

// The balances the list reads are kept per customer as the ledger is written: after every kind of
// write each listed balance equals the sum of that customer's live ledger rows.
TEST_F(CustomersRepositoryTest, KeptBalancesFollowEveryLedgerWrite)
{
    // The customer c has no ledger row at first. It starts at 0 and gets its first row when t2 is
    // moved to it.
    for (const char *id : {"a", "b", "c"}) {
        person(QStringLiteral("u-") + id, QStringLiteral("Person ") + id);
        customer(id, QStringLiteral("u-") + id);
    }
    exec("INSERT INTO customer_transactions (id, organization_id, customer_id, amount, discount, transaction_type, created_at) "
         "VALUES ('t1', ?, 'a', '50', '5', 'debit', '2025-02-01T00:00:00.000'), "
         "('t2', ?, 'a', '20', NULL, 'credit', '2025-02-02T00:00:00.000'), "
         "('t3', ?, 'b', '12.5', '0.5', 'credit', '2025-02-03T00:00:00.000')",
         {kOrg, kOrg, kOrg});
    // The writes add up: each runs on what the ones before it left. t3 puts b at -(12.5 + 0.5) =
    // -13; its soft deletion brings b to 0 and into settled, and undoing that brings -13 back. t2,
    // a credit of 20 whose discount is edited to 2.25, takes its -22.25 from a to c when it moves.
    const struct {
        const char *what;
        const char *sql;
    } writes[] = {
        {"an amount edited", "UPDATE customer_transactions SET amount = '70' WHERE id = 't1'"},
        {"a discount edited", "UPDATE customer_transactions SET discount = '2.25' WHERE id = 't2'"},
        {"a debit turned into a credit", "UPDATE customer_transactions SET transaction_type = 'credit' WHERE id = 't1'"},
        {"a row moved to another customer", "UPDATE customer_transactions SET customer_id = 'c' WHERE id = 't2'"},
        {"a row deleted softly", "UPDATE customer_transactions SET deleted_at = '2025-03-01T00:00:00.000' WHERE id = 't3'"},
        {"a row brought back", "UPDATE customer_transactions SET deleted_at = NULL WHERE id = 't3'"},
        {"another kind of row", "INSERT INTO customer_transactions (id, organization_id, customer_id, amount, transaction_type, "
                                "created_at) VALUES ('t4', 'org-1', 'b', '9', 'note', '2025-02-04T00:00:00.000')"},
        {"a row without a customer", "INSERT INTO customer_transactions (id, organization_id, amount, transaction_type, created_at) "
                                     "VALUES ('t5', 'org-1', '9', 'debit', '2025-02-05T00:00:00.000')"},
        {"a row removed", "DELETE FROM customer_transactions WHERE id = 't1'"},
        {"every row removed", "DELETE FROM customer_transactions"},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.what);
        exec(QString::fromUtf8(w.sql));
        for (const char *filter : {"all", "debtors", "creditors", "settled"}) {
            const auto listed = awaitTask(repo.getPage(filter, std::nullopt, 0, "balance_desc", std::nullopt));
            ASSERT_TRUE(listed.isRight());
            // The word is in the names of all three customers, so the search must give the same
            // ids in the same order as the list. That includes ties, as after the last write, when
            // all three balances are 0.
            const auto searched = awaitTask(repo.search(filter, std::nullopt, 0, "person", "balance_desc", std::nullopt));
            ASSERT_TRUE(searched.isRight());
            EXPECT_EQ(ids(listed.value()), ids(searched.value())) << filter;
            QStringList expected;
            for (const CustomerWithUser &row : listed.value()) {
                const double balance = awaitTask(TransactionsService::getCustomerBalance(row.customer.id, kOrg));
                EXPECT_MONEY(row.calculatedBalance, balance) << row.customer.id.toStdString();
            }
            // Works the filter out again from each balance, in the order a, b, c, so the listed
            // ids only have to be sorted to compare. This part checks who is listed; the order was
            // compared with the search above.
            for (const char *id : {"a", "b", "c"}) {
                const double balance = awaitTask(TransactionsService::getCustomerBalance(id, kOrg));
                const QString f = QString::fromUtf8(filter);
                if (f == "all" || (f == "debtors" && balance > 0) || (f == "creditors" && balance < 0) ||
                    (f == "settled" && std::abs(balance) < 0.01))
                    expected << id;
            }
            QStringList got = ids(listed.value());
            got.sort();
            EXPECT_EQ(got, expected) << filter;
        }
    }
}

// A search sums each matching customer's ledger on its own: the same balances, filters and sort.
TEST_F(CustomersRepositoryTest, SearchKeepsBalancesAndFilters)
{
    person("u-a", "Rami Debtor");
    person("u-b", "Rami Creditor");
    person("u-c", "Rami Settled");
    person("u-d", "Other Debtor");
    customer("a", "u-a");
    customer("b", "u-b");
    customer("c", "u-c");
    customer("d", "u-d");
    ledger("a", "debit", "30", "2.5");
    // Counting this deleted row would still leave a in first place, so the order would not show
    // it. The comparison of balances at the end does.
    ledger("a", "debit", "500", QVariant(), true);
    ledger("b", "credit", "12", "1");
    // Leaves 0.004, so c is expected among the debtors and among the settled.
    ledger("c", "debit", "10.004");
    ledger("c", "credit", "10");
    // The customer d owes the most, but its name lacks the search word, so it must appear in no
    // result.
    ledger("d", "debit", "90");
    const auto search = [&](const char *filter, const char *sort) {
        const auto r = awaitTask(repo.search(filter, std::nullopt, 0, QStringLiteral("rami"), sort, std::nullopt));
        EXPECT_TRUE(r.isRight());
        return r.isRight() ? r.value() : QList<CustomerWithUser>();
    };
    EXPECT_EQ(ids(search("all", "balance_desc")), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(ids(search("all", "balance_asc")), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(ids(search("debtors", "balance_desc")), (QStringList{"a", "c"}));
    EXPECT_EQ(ids(search("creditors", "balance_desc")), QStringList{"b"});
    EXPECT_EQ(ids(search("settled", "balance_desc")), QStringList{"c"});
    for (const CustomerWithUser &row : search("all", "name_asc"))
        EXPECT_MONEY(row.calculatedBalance, awaitTask(TransactionsService::getCustomerBalance(row.customer.id, kOrg)));
}

TEST_F(CustomersRepositoryTest, FourSortsAndPaging)
{
    person("u-a", "Adam");
    person("u-b", "Badr");
    person("u-c", "Cem");
    customer("a", "u-a", kOrg, kUser, {}, "2025-03-01T00:00:00.000");
    customer("b", "u-b", kOrg, kUser, {}, "2025-05-01T00:00:00.000");
    // Has no last transaction time; under "recent" it comes after the dated ones.
    customer("c", "u-c");
    ledger("a", "debit", "5");
    ledger("b", "debit", "50");
    ledger("c", "credit", "5");
    EXPECT_EQ(page("all", "balance_desc"), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(page("all", "balance_asc"), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(page("all", "name_asc"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(page("all", "recent"), (QStringList{"b", "a", "c"}));

    // 3 + 32 = 35 customers: the first page is full at 30 and offset 30 gives the other 5. The
    // number in the name is padded to two digits (P05), so the names sort as the numbers do.
    for (int i = 0; i < 32; ++i) {
        person(QStringLiteral("u-p%1").arg(i), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
        customer(QStringLiteral("p%1").arg(i), QStringLiteral("u-p%1").arg(i), kOrg);
    }
    // Belongs to another organization. Counting it would make the second page 6 and the total 36.
    customer("elsewhere", "u-a", kOtherOrg);
    EXPECT_EQ(awaitTask(repo.getPage("all", std::nullopt, 0, "name_asc", std::nullopt)).value().size(), 30);
    EXPECT_EQ(awaitTask(repo.getPage("all", std::nullopt, 30, "name_asc", std::nullopt)).value().size(), 5);
    EXPECT_EQ(awaitTask(repo.count()), 35);
}

TEST_F(CustomersRepositoryTest, SearchFoldsBothSides)
{
    // Stored with a bare alef. The first two searches write it with a hamza above and below, and
    // must still match.
    person("u-1", "احمد علي");
    person("u-2", "Mona SALEH", "mona@example.com");
    person("u-3", "Zeyd");
    customer("c1", "u-1");
    customer("c2", "u-2");
    customer("c3", "u-3", kOrg, kUser, "0599123456");
    EXPECT_EQ(found("أحمد"), QStringList{"c1"});
    EXPECT_EQ(found("إحمد"), QStringList{"c1"});
    EXPECT_EQ(found("saleh"), QStringList{"c2"});
    EXPECT_EQ(found("MONA@"), QStringList{"c2"});
    // Arabic-Indic digits find the phone stored with 0 to 9.
    EXPECT_EQ(found("٠٥٩٩"), QStringList{"c3"});
    EXPECT_EQ(found("nick-c3"), QStringList{"c3"});
    // A term that folds to nothing must find nobody, whereas an empty LIKE pattern between
    // wildcards would match any text.
    EXPECT_TRUE(found("ـــ").isEmpty()) << "tatweel folds to nothing";
    EXPECT_TRUE(found("  ").isEmpty());
    EXPECT_EQ(found("M_na").size(), 1) << "_ keeps its LIKE meaning";
}

TEST_F(CustomersRepositoryTest, CreatorsAndMalformedRows)
{
    person("u-x", "Xavier");
    // A person deleted softly still gives the creator's name, both in the list and among the
    // creators.
    exec("INSERT INTO users (id, name, deleted_at) VALUES ('staff-gone', 'Former', '2025-01-01T00:00:00.000')");
    customer("c1", "u-x", kOrg, "staff-gone");
    customer("c2", "u-x", kOrg, "staff-absent");
    customer("c3", "u-x", kOrg, kUser);
    // This drops c3 from the list, yet its creator still appears among the creators below.
    exec("UPDATE customers SET created_at = NULL WHERE id = 'c3'");
    const auto list = awaitTask(repo.getPage("all", std::nullopt, 0, "name_asc", std::nullopt)).value();
    EXPECT_EQ(ids(list).size(), 2) << "the row without created_at is skipped";
    for (const CustomerWithUser &c : list)
        if (c.customer.id == QLatin1String("c1"))
            EXPECT_EQ(c.createdByName, QStringLiteral("Former"));
    const QList<CreatorOption> creators = awaitTask(repo.creators());
    EXPECT_EQ(creators, (QList<CreatorOption>{{"staff-gone", "Former"}, {kUser, "Salma"}})) << "staff-absent has no users row";
}

TEST(CustomerModelTest, AllergyIdsReadInTheirForms)
{
    EXPECT_EQ(CustomerModel::_parseAllergyIds(QStringLiteral("[\"a\",\"b\"]")), (QStringList{"a", "b"}));
    EXPECT_EQ(CustomerModel::_parseAllergyIds(QStringLiteral("a, b")), (QStringList{"a", "b"}));
    // An opening bracket alone does not make the text JSON: it is split at the comma and keeps its
    // bracket. With both brackets, as in the next line, it is taken as JSON, and unreadable JSON
    // gives no list instead of falling back to the comma form.
    EXPECT_EQ(CustomerModel::_parseAllergyIds(QStringLiteral("[a, b")), (QStringList{"[a", "b"}));
    EXPECT_EQ(CustomerModel::_parseAllergyIds(QStringLiteral("[a, b]")), std::nullopt);
    EXPECT_EQ(CustomerModel::_parseAllergyIds(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(CustomerModel::_parseAllergyIds(QVariant()), std::nullopt);
}
