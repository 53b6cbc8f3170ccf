/*
 * Drives the stocktaking controller over a test database and checks its lists, access rights,
 * writes and messages. Rows written by SQL reach the controller through its watch some time later,
 * so tests wait for a condition before they judge the list. Session, operator, language and
 * storage lookups are shared state, which fixtures and tests set and put back. The second fixture
 * starts a watching controller for each test and can replace the live list as a whole. Withdrawal
 * previews come from a stub in the service.
 */
#include "controllers/stocktaking/stocktaking_controller.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "storages_fixture.h"
#include "support/eventually.h"

using namespace storages_test;

namespace {

class StocktakingControllerTest : public DatabaseTest {
protected:
    // The session is published after the database is ready and before a test builds its
    // controller, so user u1 and org-1 are known from the start.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        SessionState state;
        state.userId = "u1";
        state.organizationId = "org-1";
        SessionContext::publish(state);
    }
    void TearDown() override
    {
        SessionContext::clear();
        DatabaseTest::TearDown();
    }
    // Each stocktaking is created one hour after the one before it, so a higher number is newer
    // and the order by time is never a tie.
    void stocktaking(int i, const QString &status, const QString &type = "seasonal")
    {
        sql("INSERT INTO stocktakings (id, organization_id, title, type, status, created_at) VALUES (?, 'org-1', ?, ?, ?, ?)",
            {QString("st-%1").arg(i), QString("Count %1").arg(i), type, status,
             QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addSecs(i * 3600).toString(Qt::ISODate)});
    }
    StocktakingService service;
};

} // namespace

// Follows one controller from loading through search, filter and access rights to its reset, with
// 120 stocktakings of which only st-3 is approved and assigned to an employee.
TEST_F(StocktakingControllerTest, SliceSearchFilterAndAccess)
{
    for (int i = 0; i < 120; ++i)
        stocktaking(i, i == 3 ? "approved" : "canceled");
    sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id, status) VALUES "
        "('r1', 'st-3', 'e1', 'org-1', 'pending')");
    StocktakingController controller(*auth, service);
    // No hold on the first load, so the test needn't wait for one.
    controller.firstLoadHoldMs = 0;
    controller.onInit();
    awaitTask(controller.startWatchingStocktakings());
    awaitTask(controller.startWatchingStocktakings());
    ASSERT_EVENTUALLY(!controller.isLoading && controller.allStocktakings().size() == 120);
    // Watching was started twice, yet only one watch may exist as a child of the controller.
    EXPECT_EQ(controller.findChildren<StocktakingsWatch *>().size(), 1);
    // All 120 rows are held but only the first 50 are shown. The newest comes first, which is
    // number 119.
    ASSERT_EQ(controller.stocktakings.size(), 50);
    EXPECT_EQ(controller.stocktakings.first().title, "Count 119");

    // Case is ignored, and "count 3" also fits Count 30 to Count 39, so the test asks only that
    // Count 3 is among the results.
    controller.searchStocktakings("count 3");
    EXPECT_TRUE(std::any_of(controller.stocktakings.begin(), controller.stocktakings.end(),
                            [](const StocktakingModel &s) { return s.title == "Count 3"; }));
    // The stored status is searched as well, and st-3 is the one approved row.
    controller.searchStocktakings("approved");
    ASSERT_EQ(controller.filteredStocktakings().size(), 1);
    controller.searchStocktakings("موسمي"); // a type's label is not its stored word
    EXPECT_TRUE(controller.stocktakings.isEmpty());
    controller.searchStocktakings("");
    // The filter goes by assigned employee: an unknown one leaves nothing, e1 leaves st-3, and a
    // null string lifts the filter and brings back the first 50.
    controller.setEmployeeFilter(QString("nobody"));
    EXPECT_TRUE(controller.stocktakings.isEmpty());
    controller.setEmployeeFilter(QString("e1"));
    ASSERT_EQ(controller.stocktakings.size(), 1);
    controller.setEmployeeFilter(QString());
    EXPECT_EQ(controller.stocktakings.size(), 50);

    // Without an employee row every stocktaking opens; with one only the assigned ones.
    ASSERT_EVENTUALLY(!controller.currentEmployeeId().has_value());
    EXPECT_TRUE(controller.canAccessStocktaking(controller.allStocktakings().first()));
    // The employee row goes in before the operator is set, so a lookup started by that change can
    // find it. From then on the newest stocktaking is closed to e1, who is assigned only to st-3.
    sql("INSERT INTO employees (id, organization_id, user_id) VALUES ('e1', 'org-1', 'u1')");
    TerminalOperator op;
    op.userId = "u1";
    op.organizationId = "org-1";
    TerminalOperatorState::active().set(op);
    ASSERT_EVENTUALLY(controller.currentEmployeeId() == std::optional<QString>("e1"));
    EXPECT_FALSE(controller.canAccessStocktaking(controller.allStocktakings().first()));
    // The begin and end iterators come from separate calls, so this relies on the list being
    // returned by reference and not as a copy.
    const auto st3 = std::find_if(controller.allStocktakings().begin(), controller.allStocktakings().end(),
                                  [](const StocktakingModel &s) { return s.id == std::optional<QString>("st-3"); });
    EXPECT_TRUE(controller.canAccessStocktaking(*st3));
    // As manager of the organization, u1 may open the newest stocktaking again, even though the
    // employee row is still there. Clearing the operator also keeps it from reaching later tests.
    sql("INSERT INTO organizations (id, manager_id) VALUES ('org-1', 'u1')");
    TerminalOperatorState::active().set(std::nullopt);
    ASSERT_EVENTUALLY(controller.isManagerOrOwner());
    EXPECT_TRUE(controller.canAccessStocktaking(controller.allStocktakings().first()));

    // Canceled and approved stocktakings are not pending, and only the approved one of the 120 can
    // be followed.
    EXPECT_FALSE(controller.hasPendingStocktaking());
    EXPECT_EQ(controller.followableStocktakings().size(), 1);
    // Reset must end the watch and also drop the lists and the manager right, so that nothing of
    // this session is left for the next one.
    controller.reset();
    EXPECT_FALSE(controller.isWatching());
    EXPECT_TRUE(controller.stocktakings.isEmpty() && controller.employees.isEmpty());
    EXPECT_FALSE(controller.isManagerOrOwner());
    controller.onClose();
}

namespace {

class StocktakingControllerWritesTest : public StocktakingControllerTest {
protected:
    void SetUp() override
    {
        StocktakingControllerTest::SetUp();
        // The main storage may be remembered from another test, so it is forgotten before this
        // test's own storage row is inserted.
        StoragesService::invalidate("org-1");
        sql("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) VALUES "
            "('main-1', 'org-1', 'Main', 1, 1)");
        // The expected messages in these tests are mostly English, so the language is set before
        // the controller is built and returned to Arabic at the end.
        activeLanguageObs().set(AppLanguage::English);
        controller = std::make_unique<StocktakingController>(*auth, service);
        controller->firstLoadHoldMs = 0;
        controller->refreshHoldMs = 0;
        // Waiting for the first load here lets tests change rows knowing that the watch is already
        // running.
        awaitTask(controller->startWatchingStocktakings());
        ASSERT_EVENTUALLY(!controller->isLoading);
    }
    void TearDown() override
    {
        // This resets the unique_ptr and so destroys the controller; it isn't the controller's own
        // reset. It has to come before the base teardown, which clears the session and closes the
        // fixture the controller works on.
        controller.reset();
        activeLanguageObs().set(AppLanguage::Arabic);
        StocktakingControllerTest::TearDown();
    }
    // The live list holds exactly the given stocktakings (type, partial flag, status).
    void only(const QList<std::tuple<QString, int, QString>> &rows)
    {
        // The ids old-0, old-1 and so on are used again in each round, so they can't tell new rows
        // from old ones. The title carries a fresh round number instead, and the wait looks for
        // it.
        sql("DELETE FROM stocktakings");
        const QString title = QString("Existing %1").arg(++round);
        int i = 0;
        for (const auto &[type, partial, status] : rows)
            sql("INSERT INTO stocktakings (id, organization_id, title, type, is_partial, status, created_at) VALUES "
                "(?, 'org-1', ?, ?, ?, ?, '2026-01-01T08:00:00')",
                {QString("old-%1").arg(i++), title, type, partial, status});
        // Both the count and the titles must match, or the list of an earlier round with the same
        // length would pass. With no rows the title check holds by itself and the count of 0
        // decides.
        const auto shown = [this, title, n = rows.size()] {
            const QList<StocktakingModel> &all = controller->allStocktakings();
            return all.size() == n && std::all_of(all.begin(), all.end(),
                                                  [&title](const StocktakingModel &s) { return s.title == title; });
        };
        ASSERT_EVENTUALLY(shown());
    }
    // A complete, valid input with one employee, so a refusal can come only from the type, the
    // partial flag or the surroundings a test sets up.
    NewStocktaking input(const QString &type, bool partial = false)
    {
        NewStocktaking n;
        n.date = QDateTime(QDate(2026, 2, 1), QTime(10, 0));
        n.title = "New count";
        n.type = type;
        n.isPartial = partial;
        n.employeeIds = {"e1"};
        return n;
    }
    // Counts the rows in the database itself, not in the live list, which may lag behind a write.
    int stocktakingRows() { return query("SELECT id FROM stocktakings").size(); }
    std::unique_ptr<StocktakingController> controller;
    int round = 0;
};

} // namespace

// Checks when a new stocktaking is refused: while any other is pending, or when a full primary one
// exists and another full primary one is asked for.
TEST_F(StocktakingControllerWritesTest, CreationRules)
{
    const QString pending = "Finish the pending inventory before starting a new one";
    const QString primary = "A primary stocktaking already exists for this pharmacy";
    // The existing rows hold type, partial flag and status of what is already there, while type
    // and partial describe the new one.
    struct Case {
        const char *name;
        QList<std::tuple<QString, int, QString>> existing;
        QString type;
        bool partial;
        QString refusal; // empty: created
    } cases[] = {
        {"pending blocks any new one", {{"seasonal", 0, "Pending"}}, "custom", false, pending},
        {"approved primary blocks a primary", {{"primary", 0, "approved"}}, "primary", false, primary},
        {"stored label with a capital counts", {{"Primary", 0, "approved"}}, "PRIMARY", false, primary},
        {"canceled primary does not count", {{"primary", 0, "canceled"}}, "primary", false, {}},
        {"a partial primary does not count", {{"primary", 1, "approved"}}, "primary", false, {}},
        {"an Arabic stored label does not count", {{"ابتدائي", 0, "approved"}}, "primary", false, {}},
        {"a new partial one skips the rule", {{"primary", 0, "approved"}}, "primary", true, {}},
        {"other types are free", {{"primary", 0, "approved"}}, "seasonal", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rule is judged against stocktakings the controller knows, so each case waits until
        // its rows have arrived before adding.
        only(c.existing);
        const int before = stocktakingRows();
        const std::optional<QString> id = awaitTask(controller->addStocktaking(input(c.type, c.partial)));
        // The flag must be down after a refusal as well as after a success, or the form would stay
        // blocked.
        EXPECT_FALSE(controller->isSubmitting);
        if (c.refusal.isEmpty()) {
            ASSERT_TRUE(id.has_value());
            // Some of these cases follow a refused one on the same controller, so the empty error
            // message also shows that the earlier refusal was cleared.
            EXPECT_EQ(controller->successMessage, "Stocktaking added successfully");
            EXPECT_TRUE(controller->errorMessage.isEmpty());
            EXPECT_EQ(query("SELECT employee_id FROM stocktaking_employees WHERE stocktaking_id = ?", {*id}).size(), 1);
        } else {
            EXPECT_FALSE(id.has_value());
            EXPECT_EQ(controller->errorMessage, c.refusal);
            // A refusal must come before any write, so the number of rows stays as it was.
            EXPECT_EQ(stocktakingRows(), before);
        }
    }

    // The service's failure reaches the error message; nothing is written.
    only({});
    sql("DELETE FROM organization_storages");
    // The storage is forgotten after its row is deleted, so the next lookup reads the table and
    // finds none.
    StoragesService::invalidate("org-1");
    EXPECT_FALSE(awaitTask(controller->addStocktaking(input("seasonal"))).has_value());
    EXPECT_TRUE(controller->errorMessage.contains("No Main Storage found"));
    EXPECT_EQ(stocktakingRows(), 0);

    // Without a session there is no organization or user to write for, and the controller says so
    // instead of calling it a storage problem.
    SessionContext::clear();
    EXPECT_FALSE(awaitTask(controller->addStocktaking(input("seasonal"))).has_value());
    EXPECT_EQ(controller->errorMessage, "Organization or user not found");
}

// Takes one pending stocktaking through an edit, a change of employees, a refresh and the rules
// for deleting. The parts build on each other, since the employees set early on decide who may
// delete at the end.
TEST_F(StocktakingControllerWritesTest, EditEmployeesRefreshAndDelete)
{
    only({{"seasonal", 0, "pending"}});
    // Editing the pending stocktaking is allowed even though creating a new one is not.
    StocktakingEdit edit;
    edit.stocktakingId = "old-0";
    edit.title = "Edited";
    edit.type = "seasonal";
    edit.employeeIds = {"e1", "e2"};
    EXPECT_TRUE(awaitTask(controller->updateStocktaking(edit)));
    EXPECT_EQ(controller->successMessage, "Stocktaking updated successfully");
    // The new title comes back through the watch after the write, so it is waited for. An unknown
    // id gives an empty optional.
    ASSERT_EVENTUALLY(controller->stocktakingById("old-0") && controller->stocktakingById("old-0")->title == "Edited");
    EXPECT_FALSE(controller->stocktakingById("missing").has_value());

    // Employees off and on: the list and the selection carry the new ids and counts at once.
    sql("UPDATE stocktaking_employees SET status = 'ready' WHERE employee_id = 'e2'");
    // The selection is a copy of its own, so a change of employees has to update it separately
    // from the list.
    controller->selectedStocktaking = controller->stocktakingById("old-0");
    controller->_applyFiltersAndSearch();
    // The blank id is dropped, so e2 and e3 remain and the count is 2, not 3. e1 is no longer
    // listed.
    EXPECT_TRUE(awaitTask(controller->updateInventoryEmployees({"e2", " ", "e3"}, "old-0")));
    EXPECT_FALSE(controller->isSubmitting);
    // Looks at the list and the selection straight after the call, without waiting for the watch.
    // The ids are sorted first because their order isn't part of the rule.
    for (const StocktakingModel &s : {*controller->stocktakingById("old-0"), *controller->selectedStocktaking}) {
        QStringList ids = s.employeesIds;
        ids.sort();
        EXPECT_EQ(ids, (QStringList{"e2", "e3"}));
        EXPECT_EQ(s.totalEmployeesCount, 2);
    }
    // The one ready employee is e2, which was ready before the change, so being listed again
    // doesn't set its status back. e3 is new and not ready.
    ASSERT_EVENTUALLY(controller->stocktakingById("old-0")->readyEmployeesCount == 1); // the stored counts
    // An employee taken off keeps the row and gets the status removed; the row isn't deleted.
    EXPECT_EQ(query("SELECT status FROM stocktaking_employees WHERE employee_id = 'e1'").first().value("status").toString(),
              "removed");

    // A refresh keeps one at a time and ends its flag.
    QCoro::Task<void> first = controller->refreshStocktakings();
    // A QCoro task starts running when it is called, so the flag is up before anything is awaited.
    // The second call can therefore see that a refresh is under way and return.
    EXPECT_TRUE(controller->isRefreshing);
    awaitTask(controller->refreshStocktakings()); // ignored while the first runs
    awaitTask(std::move(first));
    EXPECT_FALSE(controller->isRefreshing);
    EXPECT_EQ(controller->stocktakings.size(), 1);

    // Deleting: never an approved one; a manager or owner any other; an employee only an assigned one.
    StocktakingModel s = *controller->stocktakingById("old-0");
    EXPECT_FALSE(controller->canDeleteStocktaking(s)); // no employee row, not the owner
    sql("INSERT INTO employees (id, organization_id, user_id) VALUES ('e9', 'org-1', 'u1')");
    // SQL changes to employees don't reach the controller's access data by themselves here, so it
    // is resolved again after each one. e9 isn't assigned to old-0 and stays refused, while e3 was
    // assigned above and may delete.
    awaitTask(controller->_resolveAccessContext());
    EXPECT_FALSE(controller->canDeleteStocktaking(s));
    sql("DELETE FROM employees WHERE id = 'e9'");
    sql("INSERT INTO employees (id, organization_id, user_id) VALUES ('e3', 'org-1', 'u1')");
    awaitTask(controller->_resolveAccessContext());
    EXPECT_TRUE(controller->canDeleteStocktaking(s));
    sql("INSERT INTO organizations (id, manager_id) VALUES ('org-1', 'u1')");
    // With the employee row gone, only the manager entry can give the right to delete.
    sql("DELETE FROM employees");
    awaitTask(controller->_resolveAccessContext());
    EXPECT_TRUE(controller->canDeleteStocktaking(s)); // the owner
    // Changes only the local copy. The capital letter must not hide the approved status, which
    // closes deletion even to the owner.
    s.status = "Approved";
    EXPECT_FALSE(controller->canDeleteStocktaking(s));
}

// Feeds reply bodies through the real parser and checks what the controller returns and which
// message it shows.
TEST_F(StocktakingControllerWritesTest, PreviewOfAWithdrawal)
{
    using Json = nlohmann::ordered_json;
    Json body;
    int status = 200;
    // The controller was built before this stub is set and still reaches it, so both must work on
    // the same service object. The stub reads the body and status when called, so each case only
    // has to change those two locals.
    service.preview = [&body, &status](QString) -> QCoro::Task<StocktakingUnapprovalPreview> {
        co_return StocktakingUnapprovalPreview::_fromBody(body, status);
    };
    body = Json::parse(R"({"status":"success","data":{"reversal_count":3.9,"restorable_count":2,
        "open_counting_sessions":["North count", "", null],"blocked":false}})");
    std::optional<StocktakingUnapprovalPreview> preview = awaitTask(controller->previewUnapprove("st-1"));
    ASSERT_TRUE(preview.has_value());
    // A fractional count is cut, 3.9 to 3. The body names no mode, so "fk" is what an unblocked
    // preview falls back to, and the empty and null session names are left out.
    EXPECT_EQ(preview->reversalCount, 3);
    EXPECT_EQ(preview->restorableCount, 2);
    EXPECT_EQ(preview->mode, "fk");
    EXPECT_EQ(preview->openCountingSessions, QStringList{"North count"});
    EXPECT_TRUE(controller->errorMessage.isEmpty());

    struct Case {
        int status;
        const char *body;
        QString message;
    } refusals[] = {
        {422, R"({"status":"error","reason":"not_approved","message":"Not approved"})", "Not approved"},
        {200, R"({"status":"error"})", "تعذّر فحص أثر فك الاعتماد. أعد المحاولة."},
        {200, R"(["success"])", "تعذّر فحص أثر فك الاعتماد. أعد المحاولة."},
    };
    // The server's own message is shown when there is one; a body without it, or one that isn't an
    // object, gives the general text. No preview is returned in any of these cases, even with HTTP
    // status 200.
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.body);
        status = c.status;
        body = Json::parse(c.body);
        EXPECT_FALSE(awaitTask(controller->previewUnapprove("st-1")).has_value());
        EXPECT_EQ(controller->errorMessage, c.message);
    }
    // A count that is not a number spoils the whole preview.
    for (const char *spoilt : {R"({"status":"success","message":"m","data":{"negative_count":"2"}})",
                               R"({"status":"success","data":{"open_counting_sessions":"North"}})"}) {
        // The second body puts text where a list of sessions belongs and is treated the same way.
        // Though both say "success" with status 200, the mode becomes "blocked", so a half-read
        // preview can't be taken as leave to go on.
        const StocktakingUnapprovalPreview bad = StocktakingUnapprovalPreview::_fromBody(Json::parse(spoilt), 200);
        EXPECT_FALSE(bad.ok);
        EXPECT_EQ(bad.reason, QString("unknown"));
        EXPECT_EQ(bad.mode, "blocked");
    }
}
