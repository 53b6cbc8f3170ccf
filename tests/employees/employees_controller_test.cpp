/*
 * Drives EmployeesController without a screen, over a real repository and service on the local
 * database, and checks its public state after each awaited call. Loads fill employees in pages of
 * 30, with offset and hasMore tracking the position; searches, reloads and the live count can
 * replace that list, and several tests make these overlap on purpose. Writes first ask isManager,
 * which the fixture answers from its manager flag, and leave a success or error message behind.
 */
#include "employees_fixture.h"

#include "controllers/employees/employees_controller.h"
#include "repositories/_shared/live_count.h"
#include "repositories/employees/employees_repository.h"
#include "services/employees/employees_service.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

class EmployeesControllerTest : public EmployeesTest {
protected:
    EmployeesService service;
    EmployeesRepository repository;
    std::unique_ptr<EmployeesController> controller;
    bool manager = true;

    void SetUp() override
    {
        EmployeesTest::SetUp();
        controller = std::make_unique<EmployeesController>(repository, service);
        // Captures this and reads the flag on each call, so a test can change the role halfway
        // without a new controller.
        controller->isManager = [this] { return manager; };
    }
    void TearDown() override
    {
        // Destroyed before the base fixture ends, because the controller may still be watching the
        // database.
        controller.reset();
        EmployeesTest::TearDown();
    }
    static void people(int n, int from = 0)
    {
        // Numbers are padded to three digits, so text order equals number order: 5 becomes 005 and
        // P005, and 50 gives the employee id e-050. This holds below 1000.
        for (int i = from; i < from + n; ++i)
            staff(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')));
    }
};

TEST_F(EmployeesControllerTest, PagingByThirties)
{
    struct Case {
        int rows;
        bool hasMoreAfterFirst;
        int afterMore;       // rows after one loadMore
        int offsetAfterMore;
        bool hasMoreAfterMore;
    };
    // A full page is taken as a sign of more. With 30 rows hasMore stays true until the next read
    // brings nothing; with 29 the short first page settles it at once; with 61 two full pages
    // leave one row, so it is still true at 60.
    for (const Case &c : {Case{30, true, 30, 30, false}, Case{29, false, 29, 29, false}, Case{61, true, 60, 60, true}}) {
        SCOPED_TRACE(c.rows);
        exec("DELETE FROM employees");
        people(c.rows);
        awaitTask(controller->loadEmployees());
        EXPECT_EQ(controller->employees.size(), std::min(c.rows, 30));
        EXPECT_EQ(controller->hasMore, c.hasMoreAfterFirst);
        awaitTask(controller->loadMoreEmployees());
        EXPECT_EQ(controller->employees.size(), c.afterMore);
        EXPECT_EQ(controller->offset, c.offsetAfterMore);
        EXPECT_EQ(controller->hasMore, c.hasMoreAfterMore);
        // The next case creates the same user ids again, so the old ones must go; the signed-in
        // user's own row is kept.
        exec("DELETE FROM users WHERE id <> ?", {kUser});
    }
}

TEST_F(EmployeesControllerTest, ASecondLoadMoreWhileOneRunsDoesNothing)
{
    people(70);
    awaitTask(controller->loadEmployees());
    // Set by hand to stand for a page still being read, which makes the overlap certain without
    // depending on timing.
    controller->isLoadingMore = true; // a further page under way
    awaitTask(controller->loadMoreEmployees());
    EXPECT_EQ(controller->employees.size(), 30);
    EXPECT_EQ(controller->offset, 30);
    controller->isLoadingMore = false;
    awaitTask(controller->loadMoreEmployees());
    EXPECT_EQ(controller->employees.size(), 60);
}

TEST_F(EmployeesControllerTest, ANextPageAskedForWhileThePageOneReloadsIsNotAppended)
{
    people(70);
    awaitTask(controller->loadEmployees());
    awaitTask(controller->loadMoreEmployees());
    ASSERT_EQ(controller->employees.size(), 60);
    // Page 1 again, not yet back. A read can answer before the reload first waits for it (then the reload
    // is over before this line ends), so it is asked again until one is under way.
    auto reload = controller->refreshEmployees();
    // Each finished reload is awaited before the next one replaces it. The limit of 50 ends the
    // search for an unfinished one, and the assertion below then reports it.
    for (int tries = 0; !controller->isLoading && tries < 50; ++tries) {
        awaitTask(std::move(reload));
        reload = controller->refreshEmployees();
    }
    ASSERT_TRUE(controller->isLoading);
    // Rows appended here would sit behind a list that the reload is about to replace, leaving more
    // than the 30 rows of page 1 and an offset that does not match them.
    awaitTask(controller->loadMoreEmployees());
    awaitTask(std::move(reload));
    EXPECT_EQ(controller->employees.size(), 30);
    EXPECT_EQ(controller->offset, 30);
    EXPECT_TRUE(controller->hasMore);
}

TEST_F(EmployeesControllerTest, FailedPages)
{
    people(40);
    awaitTask(controller->loadEmployees());
    ASSERT_EQ(controller->employees.size(), 30);
    // Reads fail from here on. Ten of the 40 rows are still unread, so hasMore is true before the
    // failure and has to stay so.
    awaitTask(PowerSyncManager::db().close());
    // A further page: the rows stay, the message shows, another try stays possible.
    awaitTask(controller->loadMoreEmployees());
    EXPECT_EQ(controller->employees.size(), 30);
    EXPECT_FALSE(controller->errorMessage.isEmpty());
    EXPECT_TRUE(controller->hasMore);
    // A first page: an empty list and no message.
    awaitTask(controller->refreshEmployees());
    EXPECT_TRUE(controller->employees.isEmpty());
    EXPECT_FALSE(controller->hasMore);
    // The message left by the failed further page is cleared as well.
    EXPECT_TRUE(controller->errorMessage.isEmpty());
    EXPECT_FALSE(controller->isLoading);
}

TEST_F(EmployeesControllerTest, AnyChangeReadsAgainEveryPageReadSoFar)
{
    people(100);
    int notifications = 0;
    QObject::connect(controller.get(), &EmployeesController::changed, controller.get(), [&notifications] { ++notifications; });
    controller->startWatchingEmployees();
    // The live count's first value (which the start's own load answers) may come after that load:
    // further pages are asked for once both have ended (a reload that starts meanwhile drops them).
    int counted = 0;
    // The LiveCount is a child of the controller and is looked up after watching has started; the
    // test counts its signals to know when a change has been noticed.
    auto *count = controller->findChild<LiveCount *>();
    ASSERT_NE(count, nullptr);
    QObject::connect(count, &LiveCount::count, controller.get(), [&counted] { ++counted; });
    ASSERT_EVENTUALLY(counted > 0 && !controller->isReloading() && !controller->isLoading && controller->employees.size() == 30);
    awaitTask(controller->loadMoreEmployees());
    awaitTask(controller->loadMoreEmployees());
    ASSERT_EQ(controller->employees.size(), 90);
    const int before = counted;
    exec("UPDATE employees SET salary_amount = 1 WHERE id = 'e-050'");
    // Both parts are needed: right after the write no reload has begun, so isReloading() alone
    // would pass at once. The number of employees is unchanged by the update, yet the signal still
    // comes.
    ASSERT_EVENTUALLY(counted > before && !controller->isReloading());
    // Three pages were read, so three are read again; falling back to page 1 would give 30.
    EXPECT_EQ(controller->employees.size(), 90);
    EXPECT_EQ(controller->offset, 90);
    EXPECT_TRUE(controller->hasMore);
    EXPECT_GT(notifications, 0);
    controller->onClose();
    exec("UPDATE employees SET salary_amount = 2 WHERE id = 'e-050'");
    awaitTask(controller->loadMoreEmployees());
    // There is no event to wait for when nothing should happen, so a fixed pause gives a late
    // reload time to show. The 100 rows are the 90 from before plus the last page of 10.
    QTest::qWait(100);
    EXPECT_EQ(controller->employees.size(), 100); // the watch has ended
}

TEST_F(EmployeesControllerTest, AnOvertakenSearchIsDropped)
{
    people(40);
    staff("x", "Xavier");
    // P0 matches the forty people P000 to P039, so if this older answer were applied last, the
    // list would hold 30 rows instead of Xavier alone. The newer query is also trimmed, from "
    // Xav " to "Xav".
    auto older = controller->searchEmployees("P0");
    auto newer = controller->searchEmployees("  Xav ");
    awaitTask(std::move(newer));
    awaitTask(std::move(older));
    EXPECT_EQ(controller->searchQuery, "Xav");
    ASSERT_EQ(controller->employees.size(), 1);
    EXPECT_EQ(controller->employees.first().employee.id, "e-x");
    awaitTask(controller->searchEmployees(""));
    EXPECT_EQ(controller->employees.size(), 30);
}

TEST_F(EmployeesControllerTest, WritesNeedAManagerAndLeaveTheirMessages)
{
    person("u-new", "New");
    staff("self", "Me");
    // Makes e-self the signed-in user's own employee row, needed for the refused self-removal at
    // the end.
    exec("UPDATE employees SET user_id = ? WHERE id = 'e-self'", {kUser});
    staff("a", "A");
    awaitTask(controller->loadEmployees());

    manager = false;
    EXPECT_FALSE(awaitTask(controller->addEmployeeWithExistingUser(kOrg, std::nullopt, "1", "", "u-new", 0, 0, 0)));
    EXPECT_EQ(controller->errorMessage, EmployeesController::accessDeniedMessage());
    EXPECT_FALSE(awaitTask(controller->toggleEmployeeStatus(kUser, "e-a", false)));
    EXPECT_FALSE(awaitTask(controller->deleteEmployee("e-a")));
    EXPECT_FALSE(awaitTask(controller->updateEmployee("", "", "", "e-a", "", 1, "", "", "", 1, "")));
    // A refused call must also write nothing; the tables are checked because the returned false
    // alone does not show that.
    EXPECT_EQ(count("employees", "user_id = 'u-new'"), 0);
    EXPECT_EQ(count("employees", "is_active = 0 OR deleted_at IS NOT NULL"), 0);

    manager = true;
    EXPECT_TRUE(awaitTask(controller->addEmployeeWithExistingUser(kOrg, std::nullopt, "1", "", "u-new", 0, 0, 0)));
    EXPECT_EQ(controller->successMessage, EmployeesController::kAddedMessage);
    // The same person again: the employee row added just before makes this one fail with its own
    // message.
    EXPECT_FALSE(awaitTask(controller->addEmployeeWithExistingUser(kOrg, std::nullopt, "1", "", "u-new", 0, 0, 0)));
    EXPECT_EQ(controller->errorMessage, EmployeeAlreadyExistsFailure().message());
    EXPECT_TRUE(awaitTask(controller->toggleEmployeeStatus("", "e-a", false)));
    EXPECT_EQ(controller->successMessage, EmployeesController::kDeactivatedMessage);
    // The empty acting user id passed above is stored as NULL and not as an empty string.
    EXPECT_TRUE(value("SELECT suspended_by FROM employees WHERE id = 'e-a'").isNull());
    // Another person's account details are left alone; their employee columns change.
    EXPECT_TRUE(awaitTask(controller->updateEmployee("St", "", "new@x", "e-a", "", 10, "Renamed", "2", "3", 4000, "u-a")));
    EXPECT_EQ(controller->successMessage, EmployeesController::kUpdatedMessage);
    EXPECT_EQ(value("SELECT name FROM users WHERE id = 'u-a'").toString(), "A");
    EXPECT_EQ(value("SELECT salary_amount FROM employees WHERE id = 'e-a'").toDouble(), 4000);

    // The writes reload the list, so this waits for it to settle. The three are e-self, e-a and
    // the new employee; e-a is still listed although it was deactivated.
    ASSERT_EVENTUALLY(!controller->isLoading && controller->employees.size() == 3);
    // Being a manager is not enough here: one's own row cannot be removed, while e-a below can.
    EXPECT_FALSE(awaitTask(controller->deleteEmployee("e-self")));
    EXPECT_EQ(controller->errorMessage, EmployeesController::selfRemovalMessage());
    EXPECT_TRUE(value("SELECT deleted_at FROM employees WHERE id = 'e-self'").isNull());
    EXPECT_TRUE(awaitTask(controller->deleteEmployee("e-a")));
    EXPECT_EQ(controller->successMessage, EmployeesController::kDeletedMessage);
}
