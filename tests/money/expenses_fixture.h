/*
 * Puts expense rows into the local database by plain SQL, past the service, and gives the tests a
 * controller that watches them. A test fills an ExpenseRow, hands it to insert or uses insertMany,
 * then calls watch() to start the controller and wait for its first list. The session lambdas read
 * org and user from the fixture, so a test can change either while the controller lives.
 */
#pragma once

// Expenses rows written straight into the local database, and a controller over them.

#include "money_fixture.h"

#include "controllers/money/expenses_controller.h"
#include "services/money/expenses_service.h"
#include "support/eventually.h"

// One expenses row of the test pharmacy, written directly.
struct ExpenseRow {
    QString id;
    QString name = QStringLiteral("Rent");
    double total = 100;
    QString type = QStringLiteral("daily");
    QString createdAt = QStringLiteral("2025-03-01T10:00:00.000");
    QVariant fromDate;
    QVariant toDate;
    QVariant dueDate;
    QVariant postedAt;
    QVariant description;
    QVariant image;
    QVariant walletId = QStringLiteral("cash");

    static ExpenseRow of(QString id, QString name, double total, QString type, QString createdAt, QVariant fromDate = {},
                         QVariant toDate = {})
    {
        ExpenseRow r;
        r.id = std::move(id);
        r.name = std::move(name);
        r.total = total;
        r.type = std::move(type);
        r.createdAt = std::move(createdAt);
        r.fromDate = std::move(fromDate);
        r.toDate = std::move(toDate);
        return r;
    }
};
// The total also goes into daily_amount, and createdAt into updated_at, whatever the type: a
// weekly row of 70 is stored with a daily amount of 70, not 10.
inline void insertExpenseRow(const ExpenseRow &r)
{
    // The pharmacy and user of MoneyTest.
    LocalDbQueries::exec("INSERT INTO expenses (id, organization_id, user_id, name, total, type, daily_amount, description, image, "
                         "from_date, to_date, due_date, wallet_id, posted_at, created_at, updated_at) "
                         "VALUES (?, 'org-1', 'user-1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         {r.id, r.name, r.total, r.type, r.total, r.description, r.image, r.fromDate, r.toDate, r.dueDate, r.walletId,
                          r.postedAt, r.createdAt, r.createdAt});
}

class ExpensesFixture : public MoneyTest {
protected:
    // Declared before the controller that is handed it, so it is destroyed after it.
    ExpensesService service;
    std::unique_ptr<ExpensesController> controller;
    std::optional<QString> org = kOrg;
    std::optional<QString> user = kUser;

    void SetUp() override
    {
        MoneyTest::SetUp();
        exec("INSERT INTO organizations (id, name, created_at, updated_at) VALUES (?, 'P', '2025-01-01T00:00:00.000', "
             "'2025-01-01T00:00:00.000')",
             {kOrg});
        controller = std::make_unique<ExpensesController>(
            ExpensesController::Session{[this] { return org; }, [this] { return user; }}, service);
        controller->setTiming({0, 0, 0});
    }
    void TearDown() override
    {
        // The controller goes first, so it is no longer watching while the base teardown runs.
        controller.reset();
        MoneyTest::TearDown();
    }
    using Row = ExpenseRow;
    static void insert(const Row &r) { insertExpenseRow(r); }
    // n expenses, the first created last (newest first in the list).
    static void insertMany(int n, const QString &prefix = QStringLiteral("e"))
    {
        for (int i = 0; i < n; ++i) {
            Row r;
            r.id = prefix + QString::number(i);
            // One minute apart from midnight, so higher numbers are newer: with n = 120, e0 is at
            // 00:00 and e119 at 01:59.
            r.createdAt = QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addSecs(i * 60).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            insert(r);
        }
    }
    void watch()
    {
        awaitTask(controller->startWatchingExpenses());
        ASSERT_EVENTUALLY(!controller->isLoading.get());
    }
    // Keeps the order of the list, so a caller that does not care about order has to sort.
    QStringList shownIds() const
    {
        QStringList ids;
        for (const ExpenseModel &e : controller->expenses.get())
            ids << e.id.value_or(QString());
        return ids;
    }
};
