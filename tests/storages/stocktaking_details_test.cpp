/*
 * Exercises the stocktaking details against a seeded database: row conversion, headline totals,
 * the details and list controllers, reassigning employees, and the watch beneath the line list.
 * The fixture seeds one pending stocktaking and publishes a session, and the database tests add
 * lines and assignments on top. Writes go straight into the tables or through the service, and
 * results come back asynchronously through live queries, so tests poll with ASSERT_EVENTUALLY
 * before checking values. Language, session and registry are shared state that has to be set
 * before use and put back afterwards.
 */
#include "bindings/registry.h"
#include "controllers/stocktaking/stocktaking_controller.h"
#include "controllers/stocktaking/stocktaking_details_controller.h"
#include "core/database/following_live_query.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "models/stocktaking/stocktaking_headline.h"
#include "models/stocktaking/stocktaking_product_model.h"
#include "models/stocktaking/stocktaking_type_helper.h"
#include "storages_fixture.h"
#include "support/eventually.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <memory>
#include <utility>

using namespace storages_test;

namespace {

// Seeds the rows the tests lean on: u1 and u2 work in org-1 as e1 and e2, while u3 has no
// employees row, so a line counted by u3 can be named only through users.
class StocktakingDetailsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first here and last in TearDown, so the database is there for the
        // inserts below.
        DatabaseTest::SetUp();
        activeLanguageObs().set(AppLanguage::English);
        SessionState state;
        state.userId = "u1";
        state.organizationId = "org-1";
        SessionContext::publish(state);
        sql("INSERT INTO users (id, name) VALUES ('u1', 'Mona'), ('u2', 'Karim'), ('u3', 'Direct User')");
        sql("INSERT INTO employees (id, organization_id, user_id) VALUES ('e1', 'org-1', 'u1'), ('e2', 'org-1', 'u2')");
        sql("INSERT INTO products (id, name, bar_code) VALUES ('p1', 'Panadol', '111'), ('p2', 'Brufen', '222')");
        sql("INSERT INTO stocktakings (id, organization_id, title, type, status, created_at) VALUES "
            "('st-1', 'org-1', 'Year end', 'primary', 'pending', '2026-01-01T08:00:00')");
    }
    void TearDown() override
    {
        SessionContext::clear();
        activeLanguageObs().set(AppLanguage::Arabic);
        DatabaseTest::TearDown();
    }
    // The QVariant parameters let a test pass QVariant() for a NULL column. The created text fills
    // both created_at and updated_at.
    void line(const QString &id, const QVariant &product, const QVariant &employee, const QVariant &counted,
              const QVariant &cost, const QVariant &diffCost, const QString &created,
              const QString &stocktaking = "st-1", const QString &org = "org-1")
    {
        sql("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, employee_id, "
            "products_count_in_stock, cost_price, difference_cost, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, stocktaking, org, product, employee, counted, cost, diffCost, created, created});
    }
    // The same stamp goes into created_at and updated_at: the reconcile test takes an updated_at
    // that differs from the seeded one as proof of a write.
    void assign(const QString &id, const QString &employee, const QVariant &status, const QString &created)
    {
        sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id, status, created_at, "
            "updated_at) VALUES (?, 'st-1', ?, 'org-1', ?, ?, ?)",
            {id, employee, status, created, created});
    }
    StocktakingService service;
};

} // namespace

TEST(StocktakingProductModelTest, ConvertsRowsAndRefusesMalformedOnes)
{
    // Mixes the lenient cases: an integer id becomes text, an unreadable expire_date becomes
    // empty, a NULL cost becomes 0, and the absent sell_price and storage_id stay empty.
    // updated_at is absent too, and the row still converts.
    const QVariantMap row{{"id", "l1"},
                          {"stocktaking_id", "st-1"},
                          {"product_id", 7},
                          {"expire_date", "not a date"},
                          {"cost_price", QVariant()},
                          {"reorder_limit", 4.9},
                          {"products_count", 3},
                          {"products_count_in_stock", 2.5},
                          {"product_packs_count", 2.7},
                          {"created_at", "2026-01-02T10:00:00"},
                          {"product_name", "Panadol"}};
    const StocktakingProductModel m = StocktakingProductModel::fromMap(row);
    EXPECT_EQ(m.productId, "7");
    EXPECT_FALSE(m.expireDate.has_value());
    EXPECT_EQ(m.costPrice, 0);
    // Whole-number fields drop the fraction instead of rounding: 4.9 gives 4 and 2.7 gives 2,
    // while the counted stock keeps its 2.5.
    EXPECT_EQ(m.reorderLimit, 4);
    EXPECT_EQ(m.productPacksCount, 2);
    EXPECT_EQ(m.productsCountInStock, 2.5);
    EXPECT_FALSE(m.sellPrice.has_value());
    EXPECT_EQ(m.createdAt, QDateTime(QDate(2026, 1, 2), QTime(10, 0)));
    EXPECT_FALSE(m.storageId.has_value());

    // NULL and wrongly typed values differ: a NULL cost_price passed above as 0, but text throws,
    // even the numeric-looking "1.5". Each round copies the good row and spoils one column, so the
    // exception comes from that column alone.
    for (const auto &[column, value] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"cost_price", "abc"}, {"difference", "1.5"}, {"created_at", "yesterday"}, {"updated_at", 5}}) {
        SCOPED_TRACE(column);
        QVariantMap bad = row;
        bad.insert(column, value);
        EXPECT_THROW(StocktakingProductModel::fromMap(bad), std::exception);
    }
}

TEST(StocktakingHeadlineTest, JardTotalsAndTheTypeLine)
{
    activeLanguageObs().set(AppLanguage::English);
    // The opening balance appears only for a primary stocktaking, in either spelling, that is not
    // partial; the missing cost is listed in all cases. So 120 and -4 give two totals for
    // "primary", and -4 alone once partial is true.
    struct Case {
        std::optional<QString> type;
        bool partial;
        QList<QPair<QString, double>> totals;
    } cases[] = {
        {QString("primary"), false, {{"Total Opening Goods Balance", 120}, {"Total Missing Cost", -4}}},
        {QString("ابتدائي"), false, {{"Total Opening Goods Balance", 120}, {"Total Missing Cost", -4}}},
        {QString("primary"), true, {{"Total Missing Cost", -4}}},
        {QString("seasonal"), false, {{"Total Missing Cost", -4}}},
        {std::nullopt, false, {{"Total Missing Cost", -4}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StocktakingHeadline::jardTotals(c.partial, c.type, 120, -4), c.totals) << c.type.value_or("none").toStdString();

    // The parent title is trimmed and the type moves into brackets; without a title the type takes
    // its place. A stocktaking that is not partial ignores the title, so "x" leaves no trace in
    // "Custom".
    EXPECT_EQ(StocktakingTypeHelper::describedLabel("seasonal", true, QString("  Year end ")),
              QString::fromUtf8("Partial stocktaking · Follows: Year end (Seasonal)"));
    EXPECT_EQ(StocktakingTypeHelper::describedLabel("seasonal", true, std::nullopt),
              QString::fromUtf8("Partial stocktaking · Follows stocktaking Seasonal"));
    EXPECT_EQ(StocktakingTypeHelper::describedLabel("custom", false, QString("x")), "Custom");
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST_F(StocktakingDetailsTest, LinesTotalsEmployeesAndTheCurrentEmployee)
{
    line("l1", "p1", "e2", 2, 10, -5, "2026-01-02T10:00:00");
    line("l2", "p2", "u3", 3, QVariant(), 7, "2026-01-02T09:00:00");        // a user id, no cost
    line("l3", "p1", "e1", 1, 4, 1, "2026-01-02T11:00:00", "st-2");          // another stocktaking
    line("l4", "p1", "e1", 1, 4, 1, "2026-01-02T11:00:00", "st-1", "org-2"); // another pharmacy
    // The text cost makes the conversion throw for this one row. It is also the newest, so it
    // would come last if it were kept.
    sql("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, cost_price, created_at) "
        "VALUES ('bad', 'st-1', 'org-1', 'p1', 'abc', '2026-01-02T12:00:00')");
    assign("a1", "e1", "pending", "2026-01-01T08:00:00");
    assign("a2", "e2", "Approved", "2026-01-01T09:00:00");
    // Already removed, and e9 has no employees row, so two assignments are expected below.
    assign("a3", "e9", "removed", "2026-01-01T10:00:00");

    Registry registry;
    Registry::install(&registry);
    // The registry owns the controller once it is put and finds it under its own tag only; c stays
    // valid until deleteTagged.
    StocktakingDetailsController &c =
        registry.putTagged("st-1", std::make_unique<StocktakingDetailsController>(nullptr, "st-1", service));
    EXPECT_EQ(registry.findTagged<StocktakingDetailsController>("st-1"), &c);
    EXPECT_EQ(registry.findTagged<StocktakingDetailsController>("st-2"), nullptr);

    // Awaited together because lines, assignments and the current employee need not arrive at the
    // same time. e1 is the employees row linking u1 to org-1.
    ASSERT_EVENTUALLY(!c.isLoading && c.employees.size() == 2 && c.currentEmployeeId() == std::optional<QString>("e1"));
    ASSERT_EQ(c.products.size(), 2); // the malformed line is dropped, the rest kept
    // Oldest first: l2 at 09:00 precedes l1 at 10:00.
    EXPECT_EQ(c.products.at(0).id, std::optional<QString>("l2"));
    // The employee_id of l2 holds u3, which matches no employee, so the name comes from users; l1
    // goes from e2 through u2 to Karim.
    EXPECT_EQ(c.products.at(0).countedByName, std::optional<QString>("Direct User"));
    EXPECT_EQ(c.products.at(1).countedByName, std::optional<QString>("Karim"));
    EXPECT_EQ(c.products.at(1).productName, std::optional<QString>("Panadol"));
    EXPECT_DOUBLE_EQ(c.countedValue, 20);      // 2 × 10 + 3 × 0
    EXPECT_DOUBLE_EQ(c.totalDifferenceCost, 2); // −5 + 7
    EXPECT_EQ(c.employees.at(0).employeeName, std::optional<QString>("Mona"));
    EXPECT_EQ(c.currentUserStocktakingEmployee()->id, std::optional<QString>("a1"));
    EXPECT_EQ(c.stocktakingStatus, "pending");
    // The search text is trimmed, then matched against the bar code: 111 belongs to p1, and l1 is
    // the only kept line for it.
    EXPECT_EQ(c.filteredProducts(" 111 ").size(), 1);

    // Marking oneself ready writes the row; the watch follows it.
    EXPECT_TRUE(awaitTask(c.markMyselfReady()));
    ASSERT_EVENTUALLY(c.employees.at(0).status == "ready");
    EXPECT_TRUE(awaitTask(c.markMyselfReady())); // already ready: nothing written

    // A soft-deleted line leaves the list and both totals; a removed assignment leaves the list.
    sql("UPDATE stocktaking_products SET deleted_at = '2026-01-03T00:00:00' WHERE id = 'l1'");
    sql("UPDATE stocktaking_employees SET status = 'removed' WHERE id = 'a2'");
    ASSERT_EVENTUALLY(c.products.size() == 1 && c.employees.size() == 1);
    // Only l2 is left: 3 counted at a missing cost gives 0, and its difference cost is 7.
    EXPECT_DOUBLE_EQ(c.countedValue, 0);
    EXPECT_DOUBLE_EQ(c.totalDifferenceCost, 7);

    // The stocktaking approved, then gone: the status follows, then falls back to pending.
    sql("UPDATE stocktakings SET status = 'approved' WHERE id = 'st-1'");
    // Approval is awaited before the delete; otherwise the wait for pending could be met by the
    // initial status and prove nothing.
    ASSERT_EVENTUALLY(c.isApproved());
    sql("DELETE FROM stocktakings WHERE id = 'st-1'");
    ASSERT_EVENTUALLY(c.stocktakingStatus == "pending");

    // An operator signing in on a shared terminal: the operator's employee id, watches untouched.
    const auto *watch = c.findChildren<StocktakingDetailsWatch *>().value(0);
    // terminalUserId matches the session user u1 while the operator is u2, so the current employee
    // moves from e1 to e2 although the session is not published again.
    TerminalOperator op;
    op.terminalUserId = "u1";
    op.userId = "u2";
    op.organizationId = "org-1";
    op.employeeId = "e2";
    TerminalOperatorState::active().set(op);
    ASSERT_EVENTUALLY(c.currentEmployeeId() == std::optional<QString>("e2"));
    // The same pointer and a count of three show that the switch did not rebuild the watches.
    EXPECT_EQ(c.findChildren<StocktakingDetailsWatch *>().value(0), watch);
    EXPECT_EQ(c.findChildren<StocktakingDetailsWatch *>().size(), 3);

    // The controller goes before the registry is uninstalled, and the installed pointer is cleared
    // before the local registry leaves scope.
    registry.deleteTagged<StocktakingDetailsController>("st-1");
    EXPECT_EQ(registry.findTagged<StocktakingDetailsController>("st-1"), nullptr);
    Registry::install(nullptr);
}

TEST_F(StocktakingDetailsTest, WithoutAUserOrPharmacyThereIsNoCurrentEmployee)
{
    // e1 has an assignment, so a missing current employee below comes from the cleared session and
    // not from an empty table.
    assign("a1", "e1", "pending", "2026-01-01T08:00:00");
    SessionContext::clear();
    StocktakingDetailsController c(nullptr, "st-1", service);
    c.onInit();
    // There is no change to wait for here, so the event loop runs for 50 ms to give a late
    // delivery its chance.
    QTest::qWait(50);
    EXPECT_FALSE(c.currentEmployeeId().has_value());
    EXPECT_FALSE(c.currentUserStocktakingEmployee().has_value());
    EXPECT_FALSE(awaitTask(c.markMyselfReady()));
    c.onClose();
}

TEST_F(StocktakingDetailsTest, ReconcileOfAssignments)
{
    // Start states of e1, e2, e3 (none: no row) and the wanted set; what each row holds after.
    struct Case {
        const char *name;
        // An empty status here is seeded as NULL by the assign call below.
        QMap<QString, QString> start;
        // May hold blanks, padding and repeats: the last case passes " e2 ", "e2" and "", which
        // come down to the single employee e2.
        QStringList wanted;
        // Ready and approved survive being selected again, removed returns as pending, and those
        // left out become removed, e1 with its NULL status included.
        QMap<QString, QString> after;
        QStringList changed; // rows whose updated_at moved
    } cases[] = {
        {"same selection again", {{"e1", "ready"}, {"e2", "pending"}}, {"e1", "e2"}, {{"e1", "ready"}, {"e2", "pending"}}, {}},
        {"removed and back", {{"e1", "removed"}}, {"e1"}, {{"e1", "pending"}}, {"e1"}},
        {"kept ready, approved kept", {{"e1", "ready"}, {"e2", "Approved"}}, {"e1", "e2"}, {{"e1", "ready"}, {"e2", "Approved"}}, {}},
        {"nobody selected", {{"e1", "ready"}, {"e2", "pending"}, {"e3", "removed"}}, {}, {{"e1", "removed"}, {"e2", "removed"}, {"e3", "removed"}}, {"e1", "e2"}},
        {"a new one and a null status", {{"e1", ""}}, {" e2 ", "e2", ""}, {{"e1", "removed"}, {"e2", "pending"}}, {"e1", "e2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty assignment table and a known updated_at on the
        // stocktaking, so nothing leaks in from the case before.
        sql("DELETE FROM stocktaking_employees");
        sql("UPDATE stocktakings SET updated_at = '2026-01-01T00:00:00'");
        for (auto it = c.start.constBegin(); it != c.start.constEnd(); ++it)
            assign("row-" + it.key(), it.key(), it.value().isEmpty() ? QVariant() : QVariant(it.value()), "2026-01-01T08:00:00");
        // ps_crud queues local writes with the id of their transaction. One new tx_id after the
        // update means its writes went in one transaction; the count is taken after the seeding so
        // those writes stay out of it.
        const int txBefore = query("SELECT DISTINCT tx_id FROM ps_crud").size();
        const int rowsBefore = query("SELECT id FROM stocktaking_employees").size();
        ASSERT_TRUE(awaitTask(service.updateStocktakingEmployees(c.wanted, "st-1", "org-1")).isRight());
        EXPECT_EQ(query("SELECT DISTINCT tx_id FROM ps_crud").size(), txBefore + 1);
        QMap<QString, QString> after;
        // A new row also counts as changed, because its stamp differs from the seeded one. Being a
        // list, this would show a second e2 row twice, where the map above would hide it.
        QStringList changed;
        for (const syncdb::Row &row : query("SELECT employee_id, status, updated_at, organization_id FROM stocktaking_employees")) {
            after.insert(row.value("employee_id").toString(), row.value("status").toString());
            if (row.value("updated_at").toString() != "2026-01-01T08:00:00")
                changed << row.value("employee_id").toString();
            EXPECT_EQ(row.value("organization_id").toString(), "org-1");
        }
        changed.sort();
        EXPECT_EQ(after, c.after);
        // In "nobody selected", e3 was removed already and is not written again, so its stamp
        // stays put.
        EXPECT_EQ(changed, c.changed);
        EXPECT_GE(query("SELECT id FROM stocktaking_employees").size(), rowsBefore); // never a row deleted
        // The stocktaking itself is stamped in each case, even in "same selection again", where no
        // assignment changes.
        EXPECT_NE(query("SELECT updated_at FROM stocktakings WHERE id = 'st-1'").first().value("updated_at").toString(),
                  "2026-01-01T00:00:00");
    }
}

TEST_F(StocktakingDetailsTest, ListControllerNamesRefreshAndTheLocalCopyAfterReassigning)
{
    // These three have no user, so nothing gives them a name and getEmployeeName falls back to the
    // id.
    for (const char *id : {"e3", "e4", "e5"})
        sql("INSERT INTO employees (id, organization_id, user_id) VALUES (?, 'org-1', NULL)", {QString(id)});
    assign("a1", "e1", "ready", "2026-01-01T08:00:00");
    assign("a2", "e2", "ready", "2026-01-01T08:00:00");
    // An approved assignment counts as ready: e1, e2 and e3 make 3 of 5.
    assign("a3", "e3", "approved", "2026-01-01T08:00:00");
    assign("a4", "e4", "pending", "2026-01-01T08:00:00");
    assign("a5", "e5", "pending", "2026-01-01T08:00:00");
    StocktakingController controller(*auth, service);
    // The long first-load hold keeps isLoading true while the refresh below is attempted, so the
    // test can see it being ignored.
    controller.firstLoadHoldMs = 300;
    controller.refreshHoldMs = 30;
    awaitTask(controller.startWatchingStocktakings());
    EXPECT_TRUE(controller.isLoading);
    awaitTask(controller.refreshStocktakings()); // ignored during the first load
    EXPECT_FALSE(controller.isRefreshing);
    ASSERT_EVENTUALLY(!controller.isLoading && controller.employees.size() == 5);

    EXPECT_EQ(controller.getEmployeeNames({}), "");
    // An unknown id is kept as its own text instead of being dropped from the joined names.
    EXPECT_EQ(controller.getEmployeeNames({"e2", "ghost"}), "Karim, ghost");
    EXPECT_EQ(controller.getEmployeeName("e3"), "e3"); // no name: the id
    EXPECT_EQ(controller.getEmployeeIdByName("Mona"), std::optional<QString>("e1"));
    EXPECT_FALSE(controller.getEmployeeIdByName("Nobody").has_value());

    // A copy of the state before the update, which is then selected so that the update has both a
    // list entry and a selection to change.
    const StocktakingModel before = *controller.stocktakingById("st-1");
    EXPECT_EQ(before.readyEmployeesCount, 3);
    EXPECT_EQ(before.totalEmployeesCount, 5);
    controller.selectStocktaking(before);
    // e1, e2 and e3 drop out and the two that stay are pending, so the stored ready count goes
    // from 3 to 0.
    ASSERT_TRUE(awaitTask(controller.updateInventoryEmployees({"e4", "e5"}, "st-1")));
    EXPECT_EQ(controller.successMessage, "Stocktaking employees updated successfully");
    // The list entry and the selected stocktaking are checked separately, as the new assignment
    // has to reach both.
    for (const StocktakingModel &s : {*controller.stocktakingById("st-1"), *controller.selectedStocktaking}) {
        EXPECT_EQ(s.employeesIds, (QStringList{"e4", "e5"}));
        // 3 clamped to 2 until the live list delivers the stored counts (0 ready of 2), which a
        // loaded machine may already have done by now.
        EXPECT_TRUE(s.readyEmployeesCount == 2 || s.readyEmployeesCount == 0) << s.readyEmployeesCount;
        EXPECT_EQ(s.totalEmployeesCount, 2);
    }
    ASSERT_EVENTUALLY(controller.stocktakingById("st-1")->readyEmployeesCount == 0);
}

TEST_F(StocktakingDetailsTest, AWatchGoneWhileItsLinesAreMadeTakesNoneAndNothingBreaks)
{
    line("l1", "p1", "e1", 1, 1, 0, "2026-01-02T09:00:00");
    // The watch is tied to this owner, so resetting it takes the watch away while its lines are
    // still being made.
    auto owner = std::make_unique<QObject>();
    int deliveries = 0;
    StocktakingDetailsWatch *watch = service.watchStocktakingProducts("st-1", "org-1", owner.get());
    QObject::connect(watch, &StocktakingDetailsWatch::products, [&deliveries] { ++deliveries; });
    ASSERT_EVENTUALLY(deliveries == 1);
    auto *query = qobject_cast<FollowingLiveQuery *>(watch->source);
    ASSERT_TRUE(query);
    bool read = false;
    // Connected after the first delivery, so read turns true for the read that the rename causes.
    QObject::connect(query, &FollowingLiveQuery::results, [&read] { read = true; });

    // Every worker of the pool held, so the lines of the next read wait to be made.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int workers = pool->maxThreadCount();
    // Declared before the guard so that they outlive it: the pool jobs refer to both semaphores.
    QSemaphore holding, release;
    bool held = true;
    // Runs twice on the normal path, by hand and from the guard. The exchange on held gives out
    // the permits once, and waitForDone returns when the jobs queued behind the held workers have
    // finished too.
    const auto letGo = [&] {
        if (std::exchange(held, false))
            release.release(workers);
        pool->waitForDone();
    };
    // Covers an early return from an ASSERT, which would otherwise leave workers blocked on a
    // destroyed semaphore.
    const auto letGoAtTheEnd = qScopeGuard(letGo);
    for (int i = 0; i < workers; ++i)
        pool->start([&] {
            // Reports this worker as taken before it blocks.
            holding.release();
            release.acquire();
        });
    // Until all workers have reported, a free one could make the lines at once and the race would
    // not be staged.
    ASSERT_TRUE(eventually([&] { return holding.available() == workers; }));
    // A product renamed: the lines, which show its name, are read and made again whole.
    sql("UPDATE products SET name = 'Renamed' WHERE id = 'p1'");
    ASSERT_EVENTUALLY(read);
    // The rows are read by now but their lines wait in the pool queue; the watch goes in between.
    owner.reset();

    letGo();
    // Lets the event loop run whatever the finished job queued, so a stray delivery would be
    // counted.
    QTest::qWait(20);
    EXPECT_EQ(deliveries, 1);
}

// A saved count, an added line and a deleted one: the lines delivered are those a whole read makes,
// in its order, the count and the added line read again alone (a whole read only for the deletion,
// which is followed table-wide).
TEST_F(StocktakingDetailsTest, ASavedCountReadsAgainOnlyItsLineAndTheLinesStayThoseOfAWholeRead)
{
    line("l1", "p1", "e1", 1, 1, 0, "2026-01-02T09:00:00");
    line("l2", "p2", "e1", 2, 1, 0, "2026-01-02T10:00:00");
    line("l3", "p1", "e1", 3, 1, 0, "2026-01-02T11:00:00");
    QObject owner;
    QList<StocktakingProductModel> lines;
    int deliveries = 0;
    StocktakingDetailsWatch *watch = service.watchStocktakingProducts("st-1", "org-1", &owner);
    QObject::connect(watch, &StocktakingDetailsWatch::products, [&](const QList<StocktakingProductModel> &l) {
        lines = l;
        ++deliveries;
    });
    ASSERT_EVENTUALLY(deliveries == 1);
    auto *query = qobject_cast<FollowingLiveQuery *>(watch->source);
    ASSERT_TRUE(query);
    // Gives id and count in delivered order, such as "l1=1", so one comparison checks both content
    // and order.
    const auto shown = [&lines] {
        QStringList out;
        for (const StocktakingProductModel &m : lines)
            out << QStringLiteral("%1=%2").arg(m.id.value_or(QString())).arg(m.productsCountInStock);
        return out;
    };
    // Taken after the first delivery, so the reads that led to it are not held against the writes
    // below.
    const int wholeReads = query->wholeReads();

    sql("UPDATE stocktaking_products SET products_count_in_stock = 9 WHERE id = 'l2'");
    // Each write is awaited before the next: two writes handled together could give one delivery
    // and throw off the exact counts.
    ASSERT_EVENTUALLY(deliveries == 2);
    EXPECT_EQ(shown(), (QStringList{"l1=1", "l2=9", "l3=3"}));
    line("l4", "p2", "e1", 4, 1, 0, "2026-01-02T12:00:00");
    ASSERT_EVENTUALLY(deliveries == 3);
    EXPECT_EQ(shown(), (QStringList{"l1=1", "l2=9", "l3=3", "l4=4"}));
    EXPECT_EQ(query->wholeReads(), wholeReads);
    // One keyed read for the changed l2 and one for the added l4.
    EXPECT_EQ(query->keyedReads(), 2);

    sql("DELETE FROM stocktaking_products WHERE id = 'l1'");
    ASSERT_EVENTUALLY(deliveries == 4);
    EXPECT_EQ(shown(), (QStringList{"l2=9", "l3=3", "l4=4"}));
    // A count saved after the whole read must still land in its place: l3 stays behind l2 and
    // keeps its product name.
    sql("UPDATE stocktaking_products SET products_count_in_stock = 7 WHERE id = 'l3'");
    ASSERT_EVENTUALLY(deliveries == 5);
    EXPECT_EQ(shown(), (QStringList{"l2=9", "l3=7", "l4=4"}));
    EXPECT_EQ(lines.at(1).productName, std::optional<QString>("Panadol"));
}

TEST_F(StocktakingDetailsTest, LiveLinesCarryEveryShownField)
{
    sql("UPDATE products SET qr_code = 'QR-1' WHERE id = 'p1'");
    // Mostly different numbers, so that two columns mixed up on the way would show; reorder_limit
    // and product_pills_count both hold 3.
    sql("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, organization_product_id, "
        "employee_id, storage_id, expire_date, gtin, cost_price, sell_price, reorder_limit, products_count, "
        "products_count_in_stock, difference, difference_cost, product_packs_count, product_strips_count, "
        "product_pills_count, pre_approval_cost_price, created_at, updated_at) VALUES ('l1', 'st-1', 'org-1', 'p1', "
        "'op1', 'e1', 'fridge', '2027-06-01', '0612345', 2.5, 4, 3, 8, 6, -2, -5, 1, 2, 3, 9, '2026-01-02T10:00:00', "
        "'2026-01-03T11:00:00')");
    // Older than l1 and soft-deleted, so it would come first if the watch let it through.
    line("gone", "p2", "e1", 1, 1, 0, "2026-01-02T09:00:00");
    sql("UPDATE stocktaking_products SET deleted_at = '2026-01-04' WHERE id = 'gone'");

    QObject owner;
    QList<StocktakingProductModel> lines;
    bool delivered = false;
    StocktakingDetailsWatch *watch = service.watchStocktakingProducts("st-1", "org-1", &owner);
    QObject::connect(watch, &StocktakingDetailsWatch::products, &owner, [&](const QList<StocktakingProductModel> &l) {
        // Copied because the checks run after the signal has returned.
        lines = l;
        delivered = true;
    });
    ASSERT_EVENTUALLY(delivered);
    ASSERT_EQ(lines.size(), 1);
    const StocktakingProductModel &l = lines.first();
    EXPECT_EQ(l.id, std::optional<QString>("l1"));
    EXPECT_EQ(l.stocktakingId, "st-1");
    EXPECT_EQ(l.organizationId, "org-1");
    EXPECT_EQ(l.productId, "p1");
    EXPECT_EQ(l.organizationProductId, std::optional<QString>("op1"));
    EXPECT_EQ(l.storageId, std::optional<QString>("fridge"));
    EXPECT_EQ(l.expireDate, std::optional<QDate>(QDate(2027, 6, 1)));
    EXPECT_DOUBLE_EQ(l.costPrice, 2.5);
    EXPECT_EQ(l.sellPrice, std::optional<double>(4));
    EXPECT_EQ(l.reorderLimit, std::optional<int>(3));
    EXPECT_DOUBLE_EQ(l.productsCount, 8);
    EXPECT_DOUBLE_EQ(l.productsCountInStock, 6);
    EXPECT_DOUBLE_EQ(l.difference, -2);
    EXPECT_DOUBLE_EQ(l.differenceCost, -5);
    EXPECT_EQ(l.productPacksCount, 1);
    EXPECT_EQ(l.productStripsCount, 2);
    EXPECT_EQ(l.productPillsCount, 3);
    EXPECT_EQ(l.createdAt.date(), QDate(2026, 1, 2));
    EXPECT_EQ(l.updatedAt.date(), QDate(2026, 1, 3));
    // These last fields come from other tables: name and codes through p1, the counter's name from
    // e1 to u1.
    EXPECT_EQ(l.productName, std::optional<QString>("Panadol"));
    EXPECT_EQ(l.barCode, std::optional<QString>("111"));
    EXPECT_EQ(l.qrCode, std::optional<QString>("QR-1"));
    EXPECT_EQ(l.countedByName, std::optional<QString>("Mona"));
}
