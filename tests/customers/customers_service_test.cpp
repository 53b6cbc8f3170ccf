/*
 * Drives the customer service and the customer list controller against the fixture's database,
 * then reads the rows, balances and controller fields back. The service tests call an add or
 * update, await its result, and check both the failure kind or message and what the tables hold.
 * The session is shared state: its operator, role and permissions are published before a call and
 * decide who a row is credited to and whether an edit is allowed. The controller tests fill whole
 * pages of customers and check paging, filters, replaced lists and the messages after an add.
 */
#include "customers_fixture.h"

#include "controllers/customers/customers_controller.h"
#include "repositories/_shared/live_count.h"
#include "repositories/customers/customers_repository.h"
#include "services/customers/customers_service.h"
#include "services/money/transactions_service.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

class CustomersServiceTest : public CustomersTest {
protected:
    CustomersService service;
    // The defaults show up again in the stored row: the two allergy ids are joined to "al-1,al-2"
    // and the limit is read back as 500. An opening balance of 0 means that no ledger row is
    // written.
    NewCustomerInput input(const QString &userId, double opening = 0)
    {
        NewCustomerInput in;
        in.userId = userId;
        in.organizationId = kOrg;
        in.type = QStringLiteral("personal");
        in.nickname = QStringLiteral("Abu Ali");
        in.phone1 = QStringLiteral("0599000000");
        in.allergyIds = {QStringLiteral("al-1"), QStringLiteral("al-2")};
        in.openingBalance = opening;
        in.maxBalanceLimit = 500;
        return in;
    }
    // The keys are column names of the users table, since the map is inserted as a row. A key that
    // is not a column makes the insert fail, which the atomic add test relies on.
    static QVariantMap pendingUser(const QString &id)
    {
        return {{"id", id}, {"name", "New Person"}, {"email", id + "@local"}, {"created_at", "2025-01-01T00:00:00.000"}};
    }
};

TEST_F(CustomersServiceTest, AddsInItsThreeWays)
{
    person("u-1", "Known");
    person("u-2", "Known Two");
    // An existing person without opening balance: a single statement.
    auto plain = awaitTask(service.addCustomerWithExistingUser(input("u-1", 0)));
    ASSERT_TRUE(plain.isRight()) << plain.failure().message().toStdString();
    EXPECT_EQ(count("customer_transactions"), 0);
    const syncdb::Row row = rows("SELECT * FROM customers WHERE id = ?", {plain.value()}).first();
    EXPECT_EQ(row.value("allergy_ids").toString(), "al-1,al-2");
    // With no operator in the session the row is credited to kUser. The next add publishes an
    // operator and the same column then holds "operator-7".
    EXPECT_EQ(row.value("created_by").toString(), kUser);
    EXPECT_EQ(row.value("max_balance_limit").toDouble(), 500);
    EXPECT_EQ(row.value("created_at"), row.value("updated_at"));

    // An existing person with an opening balance, under a terminal operator.
    SessionState s = SessionContext::current();
    // The current state is copied, changed in one field and published again, so the user and the
    // other session fields stay as they were. The operator stays in force for the adds that follow
    // in this test.
    s.operatorUserId = QStringLiteral("operator-7");
    SessionContext::publish(s);
    auto opened = awaitTask(service.addCustomerWithExistingUser(input("u-2", 120)));
    ASSERT_TRUE(opened.isRight());
    EXPECT_EQ(value("SELECT created_by FROM customers WHERE id = ?", {opened.value()}).toString(), "operator-7");
    // The customer has no other transactions, so the balance is exactly the opening amount, 120.
    EXPECT_MONEY(awaitTask(TransactionsService::getCustomerBalance(opened.value(), kOrg)), 120);
    EXPECT_TRUE(awaitTask(TransactionsService::findCustomerOpeningTransaction(opened.value(), kOrg)).has_value());

    // A person created on this machine, with an opening balance: three rows in one transaction.
    NewCustomerInput fresh = input("u-new", 30);
    fresh.newUserRow = pendingUser("u-new");
    auto created = awaitTask(service.addCustomerWithExistingUser(fresh));
    ASSERT_TRUE(created.isRight());
    EXPECT_EQ(count("users", "id = 'u-new'"), 1);
    EXPECT_EQ(count("customer_transactions", "customer_id = ?", {created.value()}), 1);

    // The same person again is refused before anything is written.
    auto again = awaitTask(service.addCustomerWithExistingUser(input("u-1")));
    // The refusal has its own kind, so a caller can tell a duplicate from a database error without
    // reading the message.
    ASSERT_TRUE(again.isLeft());
    EXPECT_EQ(again.failure().kind(), Failure::Kind::CustomerAlreadyExists);
    EXPECT_EQ(count("customers", "user_id = 'u-1'"), 1);
    // A soft-deleted customer does not block.
    exec("UPDATE customers SET deleted_at = '2025-06-01T00:00:00.000' WHERE user_id = 'u-1'");
    EXPECT_TRUE(awaitTask(service.addCustomerWithExistingUser(input("u-1"))).isRight());
}

TEST_F(CustomersServiceTest, AFailedAtomicAddLeavesNothing)
{
    NewCustomerInput fresh = input("u-dup", 30);
    QVariantMap row = pendingUser("u-dup");
    row.insert("no_such_column", 1); // the users insert fails inside the transaction
    fresh.newUserRow = row;
    // Users are compared with a count taken before the call, so rows already in that table do not
    // matter. The other two tables must be empty, because a customer or ledger row left behind
    // would mean the transaction was not rolled back as a whole.
    const int usersBefore = count("users");
    auto r = awaitTask(service.addCustomerWithExistingUser(fresh));
    ASSERT_TRUE(r.isLeft());
    EXPECT_EQ(count("users"), usersBefore);
    EXPECT_EQ(count("customers"), 0);
    EXPECT_EQ(count("customer_transactions"), 0);

    // The mapping works on the text of the SQLite error: a unique clash on users.id and a broken
    // foreign key get kinds of their own, and any other text is passed on unchanged as the
    // message.
    EXPECT_EQ(CustomersService::failureOf("UNIQUE constraint failed: users.id").kind(), Failure::Kind::UuidConflict);
    EXPECT_EQ(CustomersService::failureOf("FOREIGN KEY constraint failed").kind(), Failure::Kind::InvalidOrganization);
    EXPECT_EQ(CustomersService::failureOf("disk I/O error").message(), "disk I/O error");
}

TEST_F(CustomersServiceTest, UpdatesPhonesFlagsAndOpeningBalance)
{
    person("u-1", "Known");
    const QString id = awaitTask(service.addCustomerWithExistingUser(input("u-1", 50))).value();
    // Switched off by hand so that the update has something to undo: the edit below names no such
    // flag, yet the row must come back with is_active at 1.
    exec("UPDATE customers SET is_active = 0 WHERE id = ?", {id});
    // No allergy ids are set on the edit, and the update takes that as an empty list: "al-1,al-2"
    // becomes an empty text. This differs from the phone, where an absent value keeps the stored
    // one.
    CustomerUpdateInput edit;
    edit.customerId = id;
    edit.type = QStringLiteral("company");
    edit.nickname = QStringLiteral("Co");
    // A present but null text is not the same as an absent one: this clears the column, while the
    // reset further down leaves the stored number alone.
    edit.phone1 = QString(); // cleared
    edit.openingBalance = 50.004; // unchanged within the tolerance
    ASSERT_TRUE(awaitTask(service.updateCustomer(edit)).isRight());
    syncdb::Row row = rows("SELECT * FROM customers WHERE id = ?", {id}).first();
    EXPECT_EQ(row.value("phone_num_1").toString(), "");
    EXPECT_EQ(row.value("is_active").toInt(), 1);
    EXPECT_EQ(row.value("allergy_ids").toString(), "");
    EXPECT_EQ(row.value("type").toString(), "company");
    EXPECT_MONEY(awaitTask(TransactionsService::getCustomerBalance(id, kOrg)), 50);

    exec("UPDATE customers SET phone_num_1 = '0588' WHERE id = ?", {id});
    edit.phone1.reset(); // absent: kept
    // The balance goes from 50 to 0 and then to 75, so an update can take an opening balance away
    // and later put one back for the same customer.
    edit.openingBalance = 0;
    ASSERT_TRUE(awaitTask(service.updateCustomer(edit)).isRight());
    EXPECT_EQ(value("SELECT phone_num_1 FROM customers WHERE id = ?", {id}).toString(), "0588");
    EXPECT_MONEY(awaitTask(TransactionsService::getCustomerBalance(id, kOrg)), 0);
    edit.openingBalance = 75;
    ASSERT_TRUE(awaitTask(service.updateCustomer(edit)).isRight());
    EXPECT_MONEY(awaitTask(TransactionsService::getCustomerBalance(id, kOrg)), 75);
}

// One update can write two tables, the customer and the person behind it. Whether the person may
// be edited is decided by the organization's switch when the update runs, not when the form was
// loaded.
TEST_F(CustomersServiceTest, UserFieldsAndTheEditRightAreCheckedAtTheWrite)
{
    person("u-1", "Known");
    exec("UPDATE users SET photo = 'old-photo' WHERE id = 'u-1'");
    const QString id = awaitTask(service.addCustomerWithExistingUser(input("u-1"))).value();
    CustomerUpdateInput edit;
    edit.customerId = id;
    edit.type = QStringLiteral("personal");
    edit.nickname = QStringLiteral("Changed");
    // The fields left as nullopt are not written, which is why the photo is still "old-photo"
    // after the name has changed.
    edit.userEdit = CustomerUserEdit{QStringLiteral("u-1"), QStringLiteral("Renamed"), 123, std::nullopt, std::nullopt,
                                     std::nullopt};
    ASSERT_TRUE(awaitTask(service.updateCustomer(edit)).isRight());
    EXPECT_EQ(value("SELECT name FROM users WHERE id = 'u-1'").toString(), "Renamed");
    EXPECT_EQ(value("SELECT photo FROM users WHERE id = 'u-1'").toString(), "old-photo");
    EXPECT_TRUE(awaitTask(service.loadCustomerUserForEdit(kOrg, "u-1")).has_value());

    exec("UPDATE organizations SET customer_user_edit_enabled = 0 WHERE id = ?", {kOrg});
    // The nickname would be allowed by itself. It is changed here to show that a refused person
    // edit also holds back the customer's part, so the row still reads "Changed".
    edit.nickname = QStringLiteral("Refused");
    auto refused = awaitTask(service.updateCustomer(edit));
    ASSERT_TRUE(refused.isLeft());
    EXPECT_EQ(value("SELECT nickname FROM customers WHERE id = ?", {id}).toString(), "Changed") << "nothing written";
    EXPECT_FALSE(awaitTask(service.loadCustomerUserForEdit(kOrg, "u-1")).has_value());

    // With the person's fields gone the organization's switch no longer matters, so the next
    // refusal can only come from the role.
    edit.userEdit.reset();
    SessionState s = SessionContext::current();
    s.roleType = QStringLiteral("employee");
    SessionContext::publish(s);
    auto denied = awaitTask(service.updateCustomer(edit));
    ASSERT_TRUE(denied.isLeft());
    EXPECT_EQ(denied.failure().message(), CustomersService::accessDeniedFailure().message());
    // The role stays "employee" and only the permission is added, so the same edit passing now
    // shows that customers_edit is what was lacking.
    s.permissions = {QStringLiteral("customers_edit")};
    SessionContext::publish(s);
    EXPECT_TRUE(awaitTask(service.updateCustomer(edit)).isRight());
}

class CustomersControllerTest : public CustomersTest {
protected:
    CustomersService service;
    CustomersRepository repository;
    // Customer c5 belongs to person u5 named P05. Names are padded to two digits so that they sort
    // in number order and a search for "P05" finds one person; the ids are not padded.
    void people(int n)
    {
        for (int i = 0; i < n; ++i) {
            person(QStringLiteral("u%1").arg(i), QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
            customer(QStringLiteral("c%1").arg(i), QStringLiteral("u%1").arg(i));
        }
    }
};

TEST_F(CustomersControllerTest, PagesOfThirtyAndFiltersKeptAcrossVisits)
{
    // One more than a page of 30, so the first page is full and the second holds a single row.
    people(31);
    CustomersController controller(service, repository);
    controller.startWatchingCustomers();
    // The live count's first delivery reloads the first page once more, and may come after it: the next
    // page is asked for once that reload has ended too (one that starts meanwhile drops it, as designed).
    int counted = 0;
    // Looked up after the watch has started, as a child object of the controller, so that the test
    // can see when a count is delivered.
    auto *count = controller.findChild<LiveCount *>();
    ASSERT_NE(count, nullptr);
    QObject::connect(count, &LiveCount::count, &controller, [&counted] { ++counted; });
    ASSERT_EVENTUALLY(counted > 0 && !controller.isReloading() && controller.customers.size() == 30);
    EXPECT_TRUE(controller.hasMore);
    awaitTask(controller.loadMoreCustomers());
    EXPECT_EQ(controller.customers.size(), 31);
    EXPECT_FALSE(controller.hasMore);

    awaitTask(controller.applyFilters("debtors", QString(), "name_asc", QString()));
    EXPECT_TRUE(controller.hasActiveFilters());
    // A null type text is stored as no type filter at all, not as a filter on an empty type.
    EXPECT_FALSE(controller.typeFilter.has_value());
    awaitTask(controller.searchCustomers("P0"));
    controller.startWatchingCustomers(); // a second visit
    // A new visit drops the search text but keeps the sort order and the balance filter, so the
    // two must not be reset together.
    EXPECT_TRUE(controller.searchQuery.isEmpty());
    EXPECT_EQ(controller.sortBy, "name_asc");
    EXPECT_EQ(controller.balanceFilter, "debtors");
    // A sort order alone is no active filter: with "all" and no type nothing narrows the list.
    awaitTask(controller.applyFilters("all", QString(), "balance_desc", QString()));
    EXPECT_FALSE(controller.hasActiveFilters());
}

TEST_F(CustomersControllerTest, ANextPageOfASupersededListIsDropped)
{
    people(40);
    CustomersController controller(service, repository);
    // Loaded without starting the watch, so no live count can reload the list while the two calls
    // below overlap.
    awaitTask(controller.refreshCustomers());
    ASSERT_EQ(controller.customers.size(), 30);
    // The next page is under way when a search replaces the list.
    auto more = controller.loadMoreCustomers();
    // Tasks of QCoro start running when they are called, so both requests are under way before
    // either is awaited.
    auto search = controller.searchCustomers("P05");
    awaitTask(std::move(search));
    awaitTask(std::move(more));
    ASSERT_EQ(controller.customers.size(), 1);
    EXPECT_EQ(controller.customers.first().customer.id, "c5");
    // The offset follows the new list. Had the old second page been added, its 10 remaining people
    // would have made 11 rows.
    EXPECT_EQ(controller.offset, 1);
}

TEST_F(CustomersControllerTest, NewRowsReloadAndAddMessages)
{
    person("u-a", "Alpha");
    CustomersController controller(service, repository);
    controller.startWatchingCustomers();
    ASSERT_EVENTUALLY(!controller.isReloading());
    NewCustomerInput in;
    in.userId = "u-a";
    in.organizationId = kOrg;
    in.type = "personal";
    in.nickname = "A";
    EXPECT_TRUE(awaitTask(controller.addCustomerWithExistingUser(in)));
    EXPECT_EQ(controller.successMessage, CustomersController::kAddedMessage);
    // The add does not hand its row to the list here; the test waits for the watched list to show
    // it.
    ASSERT_EVENTUALLY(controller.customers.size() == 1);
    EXPECT_FALSE(awaitTask(controller.addCustomerWithExistingUser(in)));
    EXPECT_EQ(controller.errorMessage, CustomersService::alreadyExistsFailure().message());
    // Empty after the refusal although an add succeeded just before, so a caller cannot take the
    // earlier customer for the result of this call.
    EXPECT_FALSE(controller.lastAddedCustomerId.has_value());
}
