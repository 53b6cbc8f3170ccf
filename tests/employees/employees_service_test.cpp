/*
 * Checks what EmployeesService leaves in the database when it adds, suspends, reactivates, edits
 * and removes employees, and how it answers the active check. Calls go through the service, while
 * results are mostly read back with SQL, so a success without the right row does not pass.
 * Refusals depend on the published session, and the reach of an edit on the selected pharmacy. The
 * last test needs no database and covers how a stored permission list is read.
 */
#include "employees_fixture.h"

#include "core/localization/app_language.h"
#include "models/employees/employee_model.h"
#include "services/employees/employees_service.h"
#include "services/money/transactions_service.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

class EmployeesServiceTest : public EmployeesTest {
protected:
    EmployeesService service;

    // Fixes all that the cases do not vary: the selected pharmacy, one phone, a balance limit of
    // 300 and a salary of 2500. A pending map stands for a users row that is to be written
    // together with the employee.
    Result<Unit> add(const QString &userId, double balance = 0, std::optional<QVariantMap> pending = std::nullopt)
    {
        return awaitTask(service.addEmployeeWithExistingUser(kOrg, pending, "0599000001", "", userId, balance, 300, 2500));
    }
    // Holds a users row not yet in the table. The email is built from the id, so its queued
    // operation can be found again.
    static QVariantMap pendingUser(const QString &id)
    {
        return {{"id", id}, {"name", "New Person"}, {"email", id + "@local"}, {"created_at", "2025-01-01T00:00:00.000"}};
    }
    // The upload transaction of the queued operation on a table whose row has the value in the column.
    static QVariant uploadTransactionOf(const QString &table, const QString &column, const QString &wanted)
    {
        // Each queued operation keeps its table and column values as JSON, and tx_id groups the
        // operations of one local transaction. The first match is returned; without one the result
        // is a null value.
        for (const syncdb::Row &row : rows("SELECT tx_id, data FROM ps_crud")) {
            const QJsonObject op = QJsonDocument::fromJson(row.value("data").toString().toUtf8()).object();
            if (op.value("type").toString() == table && op.value("data").toObject().value(column).toString() == wanted)
                return row.value("tx_id");
        }
        return {};
    }
};

TEST_F(EmployeesServiceTest, AddCases)
{
    person("u-known", "Known");
    person("u-live", "Live");
    employee("e-live", "u-live");
    person("u-removed", "Removed");
    employee("e-removed", "u-removed");
    exec("UPDATE employees SET deleted_at = '2025-06-01T00:00:00.000Z' WHERE id = 'e-removed'");
    // This users row exists already, so a pending row with the same id cannot be inserted.
    person("u-clash", "Already here");

    // The four numbers describe the tables after the call. A refused call has them too, which
    // shows that it left nothing half written.
    struct Case {
        const char *name;
        QString userId;
        double balance;
        std::optional<QVariantMap> pending;
        std::optional<Failure::Kind> failure;
        int liveRows;    // live employee rows of the person afterwards
        int allRows;     // employee rows of the person afterwards, removed ones too
        int usersRows;   // users rows with the person's id afterwards
        int credits;     // opening rows written
    };
    // Both failing cases carry a balance of 150 and expect no opening row. The clash also expects
    // no employee row, so the failed users insert takes the rest with it. Adding after a removal
    // gives a second row beside the removed one: 1 live, 2 in all.
    const Case cases[] = {
        {"known account", "u-known", 0, std::nullopt, std::nullopt, 1, 1, 1, 0},
        {"pending users row", "u-new", 0, pendingUser("u-new"), std::nullopt, 1, 1, 1, 0},
        {"already live, with a balance", "u-live", 150, std::nullopt, Failure::Kind::EmployeeAlreadyExists, 1, 1, 1, 0},
        {"after a removed row", "u-removed", 0, std::nullopt, std::nullopt, 1, 2, 1, 0},
        {"unique clash in the users row", "u-clash", 150, pendingUser("u-clash"), Failure::Kind::UuidConflict, 0, 0, 1, 0},
        {"negative balance", "u-neg", -5, pendingUser("u-neg"), std::nullopt, 1, 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The table fills up over the cases, so the difference is compared and not the total.
        const int creditsBefore = count("employee_transactions");
        const Result<Unit> r = add(c.userId, c.balance, c.pending);
        if (c.failure) {
            ASSERT_TRUE(r.isLeft());
            EXPECT_EQ(r.failure().kind(), *c.failure);
        } else {
            ASSERT_TRUE(r.isRight()) << r.failure().message().toStdString();
        }
        EXPECT_EQ(count("employees", "user_id = ? AND deleted_at IS NULL", {c.userId}), c.liveRows);
        EXPECT_EQ(count("employees", "user_id = ?", {c.userId}), c.allRows);
        EXPECT_EQ(count("users", "id = ?", {c.userId}), c.usersRows);
        EXPECT_EQ(count("employee_transactions") - creditsBefore, c.credits);
    }
    // The pending person and the employee went up as one upload transaction.
    const QVariant userTx = uploadTransactionOf("users", "email", "u-new@local");
    // Comes before the comparison because two null values would count as equal.
    ASSERT_FALSE(userTx.isNull());
    EXPECT_EQ(uploadTransactionOf("employees", "user_id", "u-new"), userTx);
}

TEST_F(EmployeesServiceTest, TheNewRowAndItsOpeningBalanceWithItsSign)
{
    person("u-a", "A");
    person("u-b", "B");
    ASSERT_TRUE(add("u-a", 0).isRight());
    // A zero balance writes no transaction at all, not one with amount 0.
    EXPECT_EQ(count("employee_transactions"), 0);
    const syncdb::Row row = rows("SELECT * FROM employees WHERE user_id = 'u-a'").first();
    EXPECT_EQ(row.value("is_active").toInt(), 1);
    EXPECT_EQ(row.value("type").toString(), "employee");
    EXPECT_EQ(row.value("last_payment_amount").toDouble(), 0);
    EXPECT_EQ(row.value("salary_amount").toDouble(), 2500);
    EXPECT_EQ(row.value("max_balance_limit").toDouble(), 300);
    EXPECT_EQ(row.value("organization_id").toString(), kOrg);
    // Both stamps come from one moment, so a new row does not look edited.
    EXPECT_EQ(row.value("created_at"), row.value("updated_at"));
    for (const char *column : {"permissions", "suspended_at", "suspended_by", "deleted_at", "last_transaction_at"})
        EXPECT_TRUE(row.value(column).isNull()) << column;
    // fromString gives a null id for a text that is no UUID, so this checks the form of the
    // generated id.
    EXPECT_FALSE(QUuid::fromString(row.value("id").toString()).isNull());

    ASSERT_TRUE(add("u-b", 150).isRight());
    // The service makes up the employee id and returns none, so it is looked up through the
    // person.
    const QString employeeId = value("SELECT id FROM employees WHERE user_id = 'u-b'").toString();
    // The cast lets the amount be compared as a number however the column stores it.
    const syncdb::Rows credits = rows("SELECT CAST(amount AS REAL) AS amount, transaction_type, description, organization_id "
                                      "FROM employee_transactions WHERE employee_id = ?",
                                      {employeeId});
    ASSERT_EQ(credits.size(), 1);
    EXPECT_EQ(credits.first().value("amount").toDouble(), 150);
    EXPECT_EQ(credits.first().value("transaction_type").toString(), "debit"); // the employee owes 150
    EXPECT_EQ(credits.first().value("organization_id").toString(), kOrg);
    EXPECT_TRUE(TransactionsService::isOpeningLabel(credits.first().value("description").toString()));
    // The balance is worked out from the transactions: the debit of 150 counts as +150.
    EXPECT_DOUBLE_EQ(awaitTask(TransactionsService::getEmployeeBalance(employeeId)), 150);
    // A negative opening balance is what the pharmacy owes: a credit of its size, the balance as typed.
    person("u-c", "C");
    ASSERT_TRUE(add("u-c", -200).isRight());
    const QString owed = value("SELECT id FROM employees WHERE user_id = 'u-c'").toString();
    EXPECT_EQ(value("SELECT transaction_type FROM employee_transactions WHERE employee_id = ?", {owed}).toString(), "credit");
    // The sign moves into the type: -200 is stored as a credit of 200, and the balance read back
    // is -200 again.
    EXPECT_DOUBLE_EQ(value("SELECT CAST(amount AS REAL) FROM employee_transactions WHERE employee_id = ?", {owed}).toDouble(), 200);
    EXPECT_DOUBLE_EQ(awaitTask(TransactionsService::getEmployeeBalance(owed)), -200);
}

// An opening balance the employee owes is a debit row, and its words say so in the language of the
// form; one the pharmacy owes keeps the opening-credit words. Both stay opening balances.
TEST_F(EmployeesServiceTest, AnOpeningBalanceIsLabelledByTheSideItIsOn)
{
    activeLanguageObs().set(AppLanguage::English);
    person("u-d", "D");
    person("u-e", "E");
    ASSERT_TRUE(add("u-d", 80).isRight());
    ASSERT_TRUE(add("u-e", -30).isRight());
    // The language changes after both rows are written. The English words read back below show
    // that the label was stored with the row, and the last check that it is still recognised under
    // Arabic.
    activeLanguageObs().set(AppLanguage::Arabic);
    // Type and label are joined into one text, so a right label on the wrong side fails as well.
    const QString sql = QStringLiteral("SELECT t.transaction_type || ' ' || t.description FROM employee_transactions t "
                                       "JOIN employees e ON e.id = t.employee_id WHERE e.user_id = ?");
    EXPECT_EQ(value(sql, {QStringLiteral("u-d")}).toString(), "debit Opening debit");
    EXPECT_EQ(value(sql, {QStringLiteral("u-e")}).toString(), "credit Opening credit");
    EXPECT_TRUE(TransactionsService::isOpeningLabel(QStringLiteral("Opening debit")));
}

TEST_F(EmployeesServiceTest, SuspensionReactivationAndRemoval)
{
    staff("a", "A");
    employee("e-other", "u-a", kOtherOrg);
    const QString manager = QStringLiteral("3f2b8c1e-0a4d-4e5f-9a7b-1c2d3e4f5a6b");
    struct Case {
        QString suspender;
        QVariant stored;
    };
    // A suspender that is empty or no UUID is stored as NULL and the suspension still goes
    // through; a valid one is trimmed first. The reactivation at the end of a pass clears the row
    // for the next.
    for (const Case &c : {Case{"", QVariant()}, Case{"x-1", QVariant()}, Case{"  " + manager + " ", manager}}) {
        ASSERT_TRUE(awaitTask(service.deactivateEmployee(c.suspender, "e-a")).isRight());
        const syncdb::Row row = rows("SELECT * FROM employees WHERE id = 'e-a'").first();
        EXPECT_EQ(row.value("is_active").toInt(), 0);
        EXPECT_FALSE(row.value("suspended_at").isNull());
        // One stamp serves both columns.
        EXPECT_EQ(row.value("suspended_at"), row.value("updated_at"));
        EXPECT_EQ(row.value("suspended_by"), c.stored) << c.suspender.toStdString();
        ASSERT_TRUE(awaitTask(service.activateEmployee("e-a")).isRight());
        const syncdb::Row back = rows("SELECT * FROM employees WHERE id = 'e-a'").first();
        EXPECT_EQ(back.value("is_active").toInt(), 1);
        EXPECT_TRUE(back.value("suspended_at").isNull());
        EXPECT_TRUE(back.value("suspended_by").isNull());
    }

    // Kept to show that the removal writes its own stamp and leaves updated_at alone.
    const QVariant updatedBefore = value("SELECT updated_at FROM employees WHERE id = 'e-a'");
    ASSERT_TRUE(awaitTask(service.deleteEmployee("e-a")).isRight());
    const syncdb::Row removed = rows("SELECT * FROM employees WHERE id = 'e-a'").first();
    // The removal stamp ends in Z, the mark of UTC, unlike the stamps the fixture writes.
    EXPECT_TRUE(removed.value("deleted_at").toString().endsWith('Z')) << removed.value("deleted_at").toString().toStdString();
    EXPECT_EQ(removed.value("updated_at"), updatedBefore);

    // Another pharmacy's row is not reached through the selected one.
    ASSERT_TRUE(awaitTask(service.deactivateEmployee(manager, "e-other")).isRight());
    ASSERT_TRUE(awaitTask(service.updateEmployee("e-other", 1, "1", "2", 99)).isRight());
    ASSERT_TRUE(awaitTask(service.deleteEmployee("e-other")).isRight());
    const syncdb::Row other = rows("SELECT * FROM employees WHERE id = 'e-other'").first();
    EXPECT_EQ(other.value("is_active").toInt(), 1);
    EXPECT_EQ(other.value("salary_amount").toDouble(), 1000);
    EXPECT_TRUE(other.value("deleted_at").isNull());
}

TEST_F(EmployeesServiceTest, EditsOfTheEmployeeAndOfTheOwnAccount)
{
    staff("a", "A");
    // No limit is written as NULL, which is not the same as a limit of 0.
    ASSERT_TRUE(awaitTask(service.updateEmployee("e-a", std::nullopt, "0599", "", 3100)).isRight());
    const syncdb::Row row = rows("SELECT * FROM employees WHERE id = 'e-a'").first();
    EXPECT_TRUE(row.value("max_balance_limit").isNull());
    EXPECT_EQ(row.value("salary_amount").toDouble(), 3100);
    EXPECT_EQ(row.value("phone_num_1").toString(), "0599");

    // Someone else's account is refused and left as it is.
    const Result<Unit> refused = awaitTask(service.updateEmployeeWithUser("Street", "1990-01-01", "x@y", "123", "New", "u-a"));
    ASSERT_TRUE(refused.isLeft());
    EXPECT_EQ(refused.failure().message(), EmployeesService::ownerOnlyMessage());
    EXPECT_EQ(value("SELECT name FROM users WHERE id = 'u-a'").toString(), "A");
    // The own account, also under a terminal operator who is that person.
    SessionState s = SessionContext::current();
    s.operatorUserId = QStringLiteral("u-a");
    SessionContext::publish(s);
    ASSERT_TRUE(awaitTask(service.updateEmployeeWithUser("Street", "1990-01-01", "x@y", "123", "New", "u-a")).isRight());
    const syncdb::Row user = rows("SELECT * FROM users WHERE id = 'u-a'").first();
    EXPECT_EQ(user.value("name").toString(), "New");
    EXPECT_EQ(user.value("email").toString(), "x@y");
    EXPECT_EQ(user.value("address").toString(), "Street");
}

TEST_F(EmployeesServiceTest, ActiveCheck)
{
    struct Case {
        const char *name;
        QVariant isActive, suspendedAt;
        bool expected;
    };
    // An employee is active unless is_active is 0 or a suspension stamp is set. NULL in is_active
    // counts as active, and an empty stamp as none.
    const Case cases[] = {
        {"NULL and NULL", QVariant(), QVariant(), true},
        {"1 and empty", 1, QString(""), true},
        {"0", 0, QVariant(), false},
        {"1 with a stamp", 1, QString("2025-01-01T00:00:00.000"), false},
    };
    // A person without an employee row counts as active.
    EXPECT_TRUE(awaitTask(service.isEmployeeActive(kOrg, "nobody")));
    int n = 0;
    for (const Case &c : cases) {
        // One person per case, "u-0" to "u-3", keeps the rows apart. "u-2" is the inactive one
        // used again below.
        const QString user = QStringLiteral("u-%1").arg(n++);
        exec("INSERT INTO employees (id, organization_id, user_id, is_active, suspended_at) VALUES (uuid(), ?, ?, ?, ?)",
             {kOrg, user, c.isActive, c.suspendedAt});
        EXPECT_EQ(awaitTask(service.isEmployeeActive(kOrg, user)), c.expected) << c.name;
    }
    // A row with a removal text is not read, and neither is another pharmacy's.
    exec("INSERT INTO employees (id, organization_id, user_id, is_active, deleted_at) VALUES ('gone', ?, 'u-gone', 0, '')",
         {kOrg});
    // "u-2" is inactive in the first pharmacy and has no row in this one, so the answer turns to
    // true.
    EXPECT_TRUE(awaitTask(service.isEmployeeActive(kOtherOrg, "u-2")));
    EXPECT_TRUE(awaitTask(service.isEmployeeActive(kOrg, "u-gone"))); // any removal text ends the row
    awaitTask(PowerSyncManager::db().close());
    // The same question was answered with false while the database was open; a read that fails
    // counts as active.
    EXPECT_TRUE(awaitTask(service.isEmployeeActive(kOrg, "u-2")));
}

TEST(EmployeeModelTest, PermissionListRule)
{
    struct Case {
        QVariant stored;
        std::optional<QStringList> expected;
    };
    // A list is accepted as JSON text or as a ready list, and its items become texts: 1 gives "1"
    // and true gives "true". Anything else, including an object and an empty text, gives no list
    // at all, which differs from an empty one.
    const Case cases[] = {
        {QString(R"(["pos","reports"])"), QStringList{"pos", "reports"}},
        {QString("[1,true]"), QStringList{"1", "true"}},
        {QVariantList{1, "pos"}, QStringList{"1", "pos"}},
        {QString("pos"), std::nullopt},
        {QString("{}"), std::nullopt},
        {QString(""), std::nullopt},
        {QVariant(), std::nullopt},
        {42, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EmployeeModel::_parsePermissions(c.stored), c.expected) << c.stored.toString().toStdString();
}
