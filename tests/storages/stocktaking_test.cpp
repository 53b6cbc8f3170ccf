/*
 * Runs the stocktaking service against a seeded test database and checks what it returns, which
 * rows it changes and what it leaves in the upload queue. Tests put rows in with raw SQL through
 * small seeding helpers, wait on the service's coroutine tasks with awaitTask, then compare
 * results or read the tables back. The seeded amounts matter, because expected values, costs and
 * retirement counts are worked out from them. Row parsing and the type labels are checked here
 * too, as plain conversions. Two tests close the database halfway through, so nothing after that
 * point may rely on seeded rows.
 */
#include "models/stocktaking/stocktaking_type_helper.h"
#include "services/stocktaking/stocktaking_service.h"
#include "storages_fixture.h"
#include "support/eventually.h"

using namespace storages_test;

namespace {

// Seeds rows directly instead of going through the service, so a test can create states such as
// deleted rows, null counts or lines without a stocktaking. Optional columns take a QVariant, and
// a default-constructed one is bound as SQL NULL.
class StocktakingTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because it prepares the database. The invalidation is a
        // static call, so what it clears for org-1 does not belong to this fixture object and
        // could otherwise carry over from an earlier test.
        DatabaseTest::SetUp();
        StoragesService::invalidate("org-1");
    }
    // A null deleted value makes the stocktaking live. The type is fixed to 'primary' and the
    // title is built from the id, so "st-1" is titled "T st-1".
    void stocktaking(const QString &id, const QString &orgId, const QString &created, const QVariant &deleted = QVariant())
    {
        sql("INSERT INTO stocktakings (id, organization_id, title, type, created_at, deleted_at) VALUES (?, ?, ?, "
            "'primary', ?, ?)",
            {id, orgId, "T " + id, created, deleted});
    }
    // Each line starts with 2 counted at a cost price of 3, so a live line is worth 6; the
    // countedValue checks depend on that. The organization is org-1 even when the stocktaking
    // belongs to another one or is null.
    void line(const QString &id, const QVariant &stocktakingId, const QString &productId, const QVariant &expiry = QVariant(),
              const QVariant &deleted = QVariant(), const QVariant &storageId = QVariant())
    {
        sql("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, expire_date, "
            "deleted_at, storage_id, products_count_in_stock, cost_price) VALUES (?, ?, 'org-1', ?, ?, ?, ?, 2, 3)",
            {id, stocktakingId, productId, expiry, deleted, storageId});
    }
    // The row id comes from SQL uuid() and is not handed back, so a test that must address the row
    // by id inserts it by hand instead.
    void employee(const QString &stocktakingId, const QVariant &status, const QString &employeeId)
    {
        sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id, status) VALUES "
            "(uuid(), ?, ?, 'org-1', ?)",
            {stocktakingId, employeeId, status});
    }
    void product(const QString &id, const QString &status, const QString &created, const QString &name = "P")
    {
        sql("INSERT INTO products (id, name, status, created_at) VALUES (?, ?, ?, ?)", {id, name, status, created});
    }
    // The average and the plain cost price can be left null separately, which lets a test see
    // which of the two a cost is computed from.
    void orgProduct(const QString &id, const QString &productId, const QString &created, const QString &orgId = "org-1",
                    const QVariant &avg = QVariant(), const QVariant &cost = QVariant())
    {
        sql("INSERT INTO organization_products (id, organization_id, product_id, created_at, avg_cost_price, cost_price) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {id, orgId, productId, created, avg, cost});
    }
    // False means either a live row or no row with that id. The table name is joined into the text
    // because SQL parameters can bind values but not identifiers.
    bool deleted(const QString &table, const QString &id)
    {
        const syncdb::Rows rows = query("SELECT deleted_at FROM " + table + " WHERE id = ?", {id});
        return !rows.isEmpty() && !rows.first().value("deleted_at").isNull();
    }
    // GoogleTest builds a new fixture object for each test, so a callback assigned on the service
    // in one test does not reach the next.
    StocktakingService service;
};

} // namespace

// Of the four stocktakings the watch may deliver two: st-del is deleted and st-x belongs to org-2.
// The newer one comes first, so st-2 is at index 0 and st-1 at index 1.
TEST_F(StocktakingTest, LiveListComputedColumns)
{
    stocktaking("st-1", "org-1", "2026-01-02T10:00:00");
    stocktaking("st-2", "org-1", "2026-01-03T10:00:00");
    stocktaking("st-del", "org-1", "2026-01-04T10:00:00", "2026-01-05");
    stocktaking("st-x", "org-2", "2026-01-06T10:00:00");
    // The four rows of st-1 cover a null status, two finished statuses in different case, and a
    // removed employee. Three of them count as employees (e1, e2, e3), and two as ready (READY and
    // Approved).
    employee("st-1", QVariant(), "e1");
    employee("st-1", "READY", "e2");
    employee("st-1", "Approved", "e3");
    employee("st-1", "removed", "e4");
    employee("st-2", "removed", "e5");
    line("l1", "st-1", "p1");
    line("l2", "st-1", "p2", QVariant(), "2026-01-01");
    // The default count of 2 is taken away from l2 and l3, so l1 alone gives value: 2 × 3 = 6. A
    // live line with a null count adds nothing and must not turn the whole sum into null.
    sql("UPDATE stocktaking_products SET products_count_in_stock = NULL WHERE id = 'l2'");
    line("l3", "st-1", "p3");
    sql("UPDATE stocktaking_products SET products_count_in_stock = NULL WHERE id = 'l3'");

    StocktakingsWatch *watch = service.watchOrganizationStocktakings("org-1");
    QList<StocktakingModel> list;
    bool got = false;
    // Passing the watch as context object ties the connection to its lifetime. The lambda writes
    // to locals by reference, so the watch has to be gone before they are.
    QObject::connect(watch, &StocktakingsWatch::results, watch, [&](const QList<StocktakingModel> &l) {
        list = l;
        got = true;
    });
    // Results arrive through a signal, not as a return value, so the test has to wait until the
    // first list has been delivered.
    ASSERT_EVENTUALLY(got);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, std::optional<QString>("st-2"));
    // The one employee of st-2 is removed, so the list is empty and the total is 0 although a row
    // exists.
    EXPECT_TRUE(list[0].employeesIds.isEmpty());
    EXPECT_EQ(list[0].totalEmployeesCount, 0);
    const StocktakingModel &first = list[1];
    EXPECT_EQ(first.employeesIds, (QStringList{"e1", "e2", "e3"}));
    EXPECT_EQ(first.totalEmployeesCount, 3);
    EXPECT_EQ(first.readyEmployeesCount, 2);
    EXPECT_DOUBLE_EQ(first.countedValue, 6);

    // Clearing the flag before the write means that the wait below needs a fresh delivery. It also
    // checks the value, so a delivery that does not show the new line yet does not end the wait.
    got = false;
    line("l4", "st-2", "p1");
    ASSERT_EVENTUALLY(got && list.size() == 2 && list[0].countedValue == 6);
    delete watch;

    // A lookup by id still finds a deleted stocktaking of the same organization, with deletedAt
    // set, although the live list leaves it out.
    const Result<StocktakingModel> soft = awaitTask(service.getStocktakingById("st-del", "org-1"));
    ASSERT_TRUE(soft.isRight());
    EXPECT_TRUE(soft.value().deletedAt.has_value());
    // st-x exists, but under org-2. Asking for it as org-1 gives the same failure as an id that
    // does not exist.
    const Result<StocktakingModel> foreign = awaitTask(service.getStocktakingById("st-x", "org-1"));
    ASSERT_TRUE(foreign.isLeft());
    EXPECT_EQ(foreign.failure().message(), "Stocktaking not found");
    // l1 and l3 are counted and the deleted l2 is not. A null stock count does not take a line out
    // of this number.
    EXPECT_EQ(awaitTask(service.countLiveProductLines("st-1")), 2);
}

TEST_F(StocktakingTest, RowParsingRules)
{
    // The id list may be stored as a JSON array, as a JSON string that itself holds an array, as a
    // plain comma list, or in brackets without quotes. An empty array, empty text and null all
    // give an empty list.
    const std::vector<std::pair<QVariant, QStringList>> ids{
        {QVariant("[\"a\",\"b\"]"), {"a", "b"}},
        {QVariant("\"[\\\"a\\\",\\\"b\\\"]\""), {"a", "b"}},
        {QVariant("a,b"), {"a", "b"}},
        {QVariant("[a, b]"), {"a", "b"}},
        {QVariant("[]"), {}},
        {QVariant(""), {}},
        {QVariant(), {}}};
    for (const auto &[value, expected] : ids)
        EXPECT_EQ(StocktakingModel::parseEmployeesIds(value), expected) << value.toString().toStdString();

    // Only 1 and true, as values or as text in any case with spaces around, are expected to read
    // as true. Other words such as "yes" read as false, and so does null.
    const std::vector<std::pair<QVariant, bool>> flags{{1, true},           {QVariant("1"), true}, {QVariant(" TRUE "), true},
                                                       {true, true},        {0, false},            {QVariant("0"), false},
                                                       {QVariant("yes"), false}, {QVariant(), false}};
    for (const auto &[value, expected] : flags)
        EXPECT_EQ(StocktakingModel::toBool(value), expected) << value.toString().toStdString();
    // A fractional text is cut, not rounded, so "3.9" gives 3, and text that is no number gives 0.
    EXPECT_EQ(StocktakingModel::toInt(QVariant("3.9")), 3);
    EXPECT_EQ(StocktakingModel::toInt(QVariant("x")), 0);

    // Blank or empty optional fields must come out unset: "[]" gives no storage list at all, not
    // an empty one, and a parent of two spaces counts as no parent. A null status falls back to
    // "pending".
    QVariantMap row{{"id", "s"}, {"created_at", "garbage"}, {"approved_at", "   "}, {"storage_ids", "[]"},
                    {"parent_stocktaking_id", "  "}, {"status", QVariant()}};
    const StocktakingModel m = StocktakingModel::fromMap(row);
    EXPECT_FALSE(m.approvedAt.has_value());
    EXPECT_FALSE(m.storageIds.has_value());
    EXPECT_FALSE(m.parentStocktakingId.has_value());
    EXPECT_EQ(m.status, "pending");
    // Five seconds leave room for the time that passes between parsing the row and reading the
    // clock here.
    EXPECT_LE(std::abs(m.createdAt.secsTo(QDateTime::currentDateTime())), 5);
}

// Checks two sources in turn. The employees table answers first with emp-own; once an operator is
// active for the same user and organization, emp-op takes its place. The table lookup has to come
// before the operator is set and the database closed.
TEST_F(StocktakingTest, EmployeeLookupPrefersActiveTerminalOperator)
{
    sql("INSERT INTO employees (id, organization_id, user_id) VALUES ('emp-own', 'org-1', 'term-user')");
    EXPECT_EQ(awaitTask(service.getEmployeeIdByUserAndOrganization("term-user", "org-1")),
              std::optional<QString>("emp-own"));
    TerminalOperatorState::active().set(TerminalOperatorState::ActiveOperator{"term-user", "org-1", "emp-op", "u-op"});
    // Answered without a query: also with the database closed.
    awaitTask(PowerSyncManager::resetForTests());
    EXPECT_EQ(awaitTask(service.getEmployeeIdByUserAndOrganization("term-user", "org-1")),
              std::optional<QString>("emp-op"));
    // The operator answers for its own organization only. For org-2 the lookup gets past it, meets
    // the closed database and ends without a value instead of an error.
    EXPECT_EQ(awaitTask(service.getEmployeeIdByUserAndOrganization("term-user", "org-2")), std::nullopt);
}

// A product is uncounted for a storage when it has stock movements there but no live line in the
// stocktaking for that same storage. The expected costs treat it as counted at zero.
TEST_F(StocktakingTest, UncountedProductsOfAStorage)
{
    storage("s-main", "org-1", "Main", 1);
    storage("s-2", "org-1", "Fridge");
    product("p1", "active", "2025-01-01", "Alpha");
    product("p2", "active", "2025-01-01", "Beta");
    product("p3", "active", "2025-01-01", "Gamma");
    // op1 has both prices, so its cost shows which one wins, while op2 has no average and must
    // fall back to its cost price of 2.
    orgProduct("op1", "p1", "2025-01-01", "org-1", 4.0, 1.0);
    orgProduct("op2", "p2", "2025-01-01", "org-1", QVariant(), 2.0);
    orgProduct("op3", "p3", "2025-01-01");
    movement("op1", QVariant(), "in", "5");  // no storage: the main storage
    movement("op2", "s-main", "out", "2");
    movement("op3", "s-2", "in", "1");
    stocktaking("st-1", "org-1", "2026-01-01");
    line("l1", "st-1", "p1", QVariant(), QVariant(), "s-2"); // counted only in another storage
    // The newer request r2 has a blank cost price and is passed over, so the latest usable price
    // is the 7.5 of r1, read with its spaces trimmed.
    sql("INSERT INTO order_request_items (id, organization_id, organization_product_id, cost_price, created_at) VALUES "
        "('r1', 'org-1', 'op1', ' 7.5 ', '2026-01-02'), ('r2', 'org-1', 'op1', '  ', '2026-01-03')");

    // A blank storage id stands for the main storage, just like the missing one passed further
    // down.
    const auto result = awaitTask(service.getUncountedProductsForStorage("org-1", "st-1", QString("  ")));
    ASSERT_TRUE(result.isRight()) << result.failure().message().toStdString();
    const QList<QVariantMap> rows = result.value();
    // op1 and op2 moved in the main storage. op3 moved only in s-2, so it is left out here.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("product_name").toString(), "Alpha");
    EXPECT_DOUBLE_EQ(rows[0].value("product_quantity").toDouble(), 5);
    // Counting zero against a stock of 5 is a difference of -5, times the average price of 4 gives
    // -20. With the plain cost price of 1 it would be -5.
    EXPECT_DOUBLE_EQ(rows[0].value("difference_cost").toDouble(), -20);
    EXPECT_DOUBLE_EQ(rows[0].value("latest_order_request_cost_price").toDouble(), 7.5);
    EXPECT_EQ(rows[1].value("op_id").toString(), "op2");
    // The stock of op2 is -2 after an outgoing movement without an incoming one, so the difference
    // is 0 - (-2) = 2, and 2 × 2 = 4. A negative stock therefore gives a positive cost.
    EXPECT_DOUBLE_EQ(rows[1].value("difference_cost").toDouble(), 4);

    // This line names no storage and so counts for the main one, which takes Alpha off the list
    // and leaves op2.
    line("l2", "st-1", "p1");
    const auto after = awaitTask(service.getUncountedProductsForStorage("org-1", "st-1", std::nullopt));
    ASSERT_EQ(after.value().size(), 1);
    const auto fridge = awaitTask(service.getUncountedProductsForStorage("org-1", "st-1", QString("s-2")));
    ASSERT_EQ(fridge.value().size(), 1);
    EXPECT_EQ(fridge.value()[0].value("op_id").toString(), "op3");

    // org-9 has no storages at all. The call reports that as a failure naming the organization,
    // not as an empty list.
    const auto noMain = awaitTask(service.getUncountedProductsForStorage("org-9", "st-1", std::nullopt));
    ASSERT_TRUE(noMain.isLeft());
    EXPECT_EQ(noMain.failure().message(), "No Main Storage found for organization org-9");
}

// st-1 is deleted and its lines point to products that each differ in one condition. Only products
// created after the stocktaking, without movements and not counted elsewhere may be retired.
TEST_F(StocktakingTest, CleanupRetiresOnlyWhatNothingElseUses)
{
    stocktaking("st-1", "org-1", "2026-01-10T00:00:00", "2026-02-01");
    stocktaking("st-live", "org-1", "2026-01-01T00:00:00");
    // New and unused: retired with its pending catalogue product.
    product("p-new", "pending", "2026-01-10T09:00:00");
    orgProduct("op-new", "p-new", "2026-01-10T09:00:00");
    // The expiry on this line is what later selects the batch to retire, among the three batches
    // of op-new.
    line("l1", "st-1", "p-new", "2027-05-01");
    // Sold afterwards: stays.
    product("p-sold", "pending", "2026-01-11");
    orgProduct("op-sold", "p-sold", "2026-01-11");
    line("l2", "st-1", "p-sold");
    movement("op-sold", QVariant(), "out", "1");
    // Even a deleted movement proves that the product was once used, so it must still block the
    // retirement. The update has no WHERE clause and covers the movements inserted so far.
    sql("UPDATE organization_product_transactions SET deleted_at = 'x'");
    // Counted in another live stocktaking: stays.
    product("p-other", "pending", "2026-01-11");
    orgProduct("op-other", "p-other", "2026-01-11");
    line("l3", "st-1", "p-other");
    line("l4", "st-live", "p-other");
    // Older than the stocktaking: stays.
    product("p-old", "pending", "2025-12-01");
    orgProduct("op-old", "p-old", "2025-12-01");
    line("l5", "st-1", "p-old");
    // Accepted catalogue product: the organization product goes, the product stays.
    product("p-accepted", "active", "2026-01-11");
    orgProduct("op-accepted", "p-accepted", "2026-01-11");
    line("l6", "st-1", "p-accepted");
    // Batches: one matching the line's expiry, one with a (deleted) movement, one of another expiry.
    sql("INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date, created_at) VALUES "
        "('b-match', 'op-new', 'org-1', '2027-05-01', '2026-01-10T10:00:00'), "
        "('b-moved', 'op-new', 'org-1', '2027-05-01', '2026-01-10T10:00:00'), "
        "('b-other', 'op-new', 'org-1', '2028-01-01', '2026-01-10T10:00:00')");
    // The movement names op-x, not op-new, so it protects the batch b-moved without also keeping
    // op-new from being retired.
    sql("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, batch_id, type, "
        "quantity, deleted_at) VALUES ('t-b', 'org-1', 'op-x', 'b-moved', 'in', '1', 'x')");

    // The result counts organization products, here op-new and op-accepted. The catalogue product
    // p-new and the batch b-match are retired as well but do not add to it.
    EXPECT_EQ(awaitTask(service.sweepDeletedStocktakingResidue()), 2);
    EXPECT_TRUE(deleted("organization_products", "op-new"));
    EXPECT_TRUE(deleted("products", "p-new"));
    EXPECT_FALSE(deleted("organization_products", "op-sold"));
    EXPECT_FALSE(deleted("organization_products", "op-other"));
    EXPECT_FALSE(deleted("organization_products", "op-old"));
    EXPECT_TRUE(deleted("organization_products", "op-accepted"));
    EXPECT_FALSE(deleted("products", "p-accepted"));
    EXPECT_TRUE(deleted("product_batches", "b-match"));
    EXPECT_FALSE(deleted("product_batches", "b-moved"));
    // This batch belongs to a retired organization product and still stays, since its expiry of
    // 2028-01-01 is on no line of the deleted stocktaking.
    EXPECT_FALSE(deleted("product_batches", "b-other"));
    // A second run retires nothing more.
    EXPECT_EQ(awaitTask(service.sweepDeletedStocktakingResidue()), 0);

    // A stocktaking without a date is left alone.
    stocktaking("st-nodate", "org-1", "", "2026-03-01");
    // The product is as new and unused as p-new above. The empty created_at of its stocktaking
    // leaves no date to compare with, so nothing shows that the product came from it.
    product("p-n", "pending", "2026-01-11");
    orgProduct("op-n", "p-n", "2026-01-11");
    line("l7", "st-nodate", "p-n");
    EXPECT_EQ(awaitTask(service.sweepDeletedStocktakingResidue()), 0);
    EXPECT_FALSE(deleted("organization_products", "op-n"));
}

// One sweep is limited to 100 stocktakings. Each of the 150 seeded here leads to exactly one
// organization product, so the returned number equals the number of stocktakings handled.
TEST_F(StocktakingTest, SweepHandlesTheHundredMostRecentlyDeleted)
{
    // The function object is kept in a named variable until awaitTask returns, so it outlives the
    // coroutine started from it. All 600 inserts share one transaction.
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> seed = [](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        for (int i = 0; i < 150; ++i) {
            const QString n = QString::number(i);
            // Deleted one second apart, in the order of their numbers.
            const QString deletedAt = QDateTime(QDate(2026, 3, 1), QTime(0, 0)).addSecs(i).toString("yyyy-MM-ddTHH:mm:ss");
            // Number 0 is deleted at 00:00:00 and number 149 at 00:02:29, so no two share a
            // deletion time and the order is definite. The parameter lists are locals of the
            // coroutine and stay alive across each co_await.
            const QVariantList st{"st-" + n, QString("2026-01-01T00:00:00"), deletedAt};
            co_await tx.execute("INSERT INTO stocktakings (id, organization_id, created_at, deleted_at) VALUES (?, 'org-1', ?, ?)", st);
            const QVariantList p{"p-" + n};
            co_await tx.execute("INSERT INTO products (id, status, created_at) VALUES (?, 'pending', '2026-01-02')", p);
            const QVariantList op{"op-" + n, "p-" + n};
            co_await tx.execute("INSERT INTO organization_products (id, organization_id, product_id, created_at) VALUES (?, 'org-1', ?, '2026-01-02')", op);
            const QVariantList l{"l-" + n, "st-" + n, "p-" + n};
            co_await tx.execute("INSERT INTO stocktaking_products (id, stocktaking_id, product_id) VALUES (?, ?, ?)", l);
        }
    };
    awaitTask(PowerSyncManager::writeTransaction(seed));
    EXPECT_EQ(awaitTask(service.sweepDeletedStocktakingResidue()), 100);
    // The most recently deleted ones (the higher numbers) went first.
    EXPECT_TRUE(deleted("organization_products", "op-149"));
    // Numbers 149 down to 50 make one hundred, so 50 is the last one handled and 49 the first one
    // left for a later sweep.
    EXPECT_TRUE(deleted("organization_products", "op-50"));
    EXPECT_FALSE(deleted("organization_products", "op-49"));
}

// A line is an orphan when its stocktaking id is null or blank. Purging removes the line, its
// queued upload and its sidelined entries, and each must be matched by the exact id and table.
TEST_F(StocktakingTest, PurgeMatchesQueuedRowsExactly)
{
    line("orph", QVariant(), "p1");
    line("a_c", QString("  "), "p1");
    // As a LIKE pattern this id would match every row, so a loose comparison would empty the
    // queue.
    line("%", QVariant(), "p1");
    stocktaking("st-1", "org-1", "2026-01-01");
    line("orph-2", "st-1", "p1"); // its id contains an orphan's id
    line("abc", "st-1", "p1");    // matches "a_c" as a LIKE pattern
    sql("INSERT INTO products (id, name) VALUES ('orph', 'same id, other table')");
    QStringList removed;
    // Stands in for the removal of sidelined entries and records which table and id it was asked
    // for. The parameters are taken by value, so the coroutine holds its own copies.
    service.removeSidelinedByRowId = [&removed](QString id, QString table) -> QCoro::Task<int> {
        removed << table + "/" + id;
        co_return 1;
    };

    EXPECT_EQ(awaitTask(service.purgeOrphanStocktakingProductsLocally()), 3);
    EXPECT_EQ(query("SELECT id FROM stocktaking_products ORDER BY id").size(), 2);
    QStringList queued;
    // The seeding inserts were queued in order, so reading by id gives them back in that order.
    // Each entry is JSON that names its table under "type".
    for (const syncdb::Row &row : query("SELECT data FROM ps_crud ORDER BY id")) {
        const Json entry = Json::parse(row.value("data").toString().toStdString());
        queued << QString::fromStdString(entry["type"].get<std::string>() + "/" + entry["id"].get<std::string>());
    }
    // The three orphans' entries are gone and the rest are untouched, including the product that
    // shares the id "orph". No delete entries were added either, so the purge stays on this
    // device.
    EXPECT_EQ(queued, (QStringList{"stocktakings/st-1", "stocktaking_products/orph-2", "stocktaking_products/abc",
                                   "products/orph"}));
    // The order of the removal calls is not part of the check, so both sides are compared sorted;
    // "%" sorts before the letters.
    removed.sort();
    EXPECT_EQ(removed, (QStringList{"stocktaking_products/%", "stocktaking_products/a_c", "stocktaking_products/orph"}));
    EXPECT_EQ(awaitTask(service.purgeOrphanStocktakingProductsLocally()), 0);
}

// SQLite's built-in lower() changes ASCII letters only, so "Ö" would stay as it is. The database
// under test must handle it, while null stays null and a number becomes text.
TEST_F(StocktakingTest, UnicodeLowerInSql)
{
    const syncdb::Rows rows = query("SELECT lower('ÖZEL') AS a, lower('BİRİNCİL') AS b, lower(NULL) AS c, lower(12) AS d");
    EXPECT_EQ(rows[0].value("a").toString(), "özel");
    EXPECT_TRUE(rows[0].value("c").isNull());
    EXPECT_EQ(rows[0].value("d").toString(), "12");
}

// Needs no database, hence no fixture. Canonical words are the stored form ("primary", "seasonal",
// "custom"), and labels are their wording in a language.
TEST(StocktakingTypeHelperTest, LabelsAndCanonicalWords)
{
    using H = StocktakingTypeHelper;
    EXPECT_EQ(H::canonicalFromAnyLabel("  Birincil "), "primary");
    EXPECT_EQ(H::canonicalFromAnyLabel("SEASONAL"), "seasonal");
    EXPECT_EQ(H::canonicalFromAnyLabel("Özel"), "custom");
    EXPECT_EQ(H::canonicalFromAnyLabel(""), "");
    // Text that matches no known label comes back exactly as given, with its spaces, so a free
    // type is not altered.
    EXPECT_EQ(H::canonicalFromAnyLabel(" Other "), " Other ");
    EXPECT_EQ(H::canonicalFromLabel("Custom", AppLanguage::English), std::optional<QString>("custom"));
    EXPECT_EQ(H::canonicalFromLabel("custom", AppLanguage::English), std::optional<QString>("custom"));
    // A label is recognised in its own language only, so the Arabic word gives nothing under
    // English. The canonical words work under every language, which is why "Primary" is accepted
    // under Arabic below.
    EXPECT_EQ(H::canonicalFromLabel("مخصص", AppLanguage::English), std::nullopt);
    EXPECT_EQ(H::canonicalFromLabel("مخصص", AppLanguage::Arabic), std::optional<QString>("custom"));
    EXPECT_EQ(H::canonicalFromLabel("Primary", AppLanguage::Arabic), std::optional<QString>("primary"));
    // The partial wording is shown in the place of a type but is none, so it must not turn into a
    // canonical word in any language.
    for (AppLanguage l : {AppLanguage::Arabic, AppLanguage::English, AppLanguage::Turkish}) {
        EXPECT_EQ(H::canonicalFromLabel(H::partialLabel(l), l), std::nullopt);
        EXPECT_TRUE(H::isPartialLabel(H::partialLabel(l), l));
    }
    EXPECT_EQ(H::labelFromCanonical(" PRIMARY ", AppLanguage::Turkish), "Birincil");
    // Only canonical words are translated. A label already stored in another language is shown
    // unchanged.
    EXPECT_EQ(H::labelFromCanonical("ابتدائي", AppLanguage::English), "ابتدائي");
    EXPECT_EQ(H::displayLabel("", true, AppLanguage::English), "Partial stocktaking");
    EXPECT_EQ(H::displayLabel("", false, AppLanguage::English), "");
    EXPECT_FALSE(H::isPrimary(std::nullopt));
    EXPECT_TRUE(H::isPrimary(QString("ابتدائي")));
    // With the second argument true, even a primary type gives false.
    EXPECT_FALSE(H::isOpeningJard(QString("primary"), true));
    EXPECT_TRUE(H::isOpeningJard(QString("Primary"), false));
    StocktakingModel st;
    st.title = "March";
    st.type = "seasonal";
    st.createdAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0));
    EXPECT_EQ(H::parentLabel(st, AppLanguage::Turkish), "March · Sezonluk · 2026-03-05");
    EXPECT_EQ(H::describedLabel("primary", true, QString("Jan"), AppLanguage::English),
              "Partial stocktaking · Follows: Jan (Primary)");
    // Only the canonical words (trimmed, any case) become labels; a stored label stays as stored.
    const struct {
        QString type;
        QString shown;
    } described[] = {
        {QString::fromUtf8("ابتدائي"), QString::fromUtf8("ابتدائي")},
        {"Sezonluk", "Sezonluk"},
        {" SEASONAL ", "Seasonal"},
        {"custom", "Custom"},
        {"Year end", "Year end"},
    };
    // canonicalFromAnyLabel reads the Turkish "Birincil" as primary, but describedLabel makes no
    // such step: "Sezonluk" stays as it is under English, while " SEASONAL " becomes "Seasonal".
    for (const auto &c : described)
        EXPECT_EQ(H::describedLabel(c.type, false, std::nullopt, AppLanguage::English), c.shown) << c.type.toStdString();
}

TEST_F(StocktakingTest, EmployeesOwnerAndReadinessStayInThePharmacy)
{
    org("org-1", "user-owner", "Alpha");
    sql("INSERT INTO users (id, name) VALUES ('u1', 'Sara')");
    // e2 points to a user without a row and must still be listed, with an empty name. e3 shares
    // its user with e1 but works for org-2, so it is left out.
    sql("INSERT INTO employees (id, organization_id, user_id) VALUES ('e1', 'org-1', 'u1'), ('e2', 'org-1', 'ghost'), "
        "('e3', 'org-2', 'u1')");
    const auto employees = awaitTask(service.getOrganizationEmployees("org-1"));
    ASSERT_TRUE(employees.isRight());
    QStringList names;
    for (const QVariantMap &e : employees.value())
        names << e.value("id").toString() + "=" + e.value("name").toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{"e1=Sara", "e2="}));
    EXPECT_TRUE(awaitTask(service.isOrganizationOwner("user-owner", "org-1")));
    EXPECT_FALSE(awaitTask(service.isOrganizationOwner("u1", "org-1")));

    stocktaking("st-1", "org-1", "2026-01-01");
    sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id, status) VALUES "
        "('se-1', 'st-1', 'e1', 'org-1', 'pending')");
    // An update under the wrong organization reports success and changes nothing, so the stored
    // status has to be read back to see the difference.
    ASSERT_TRUE(awaitTask(service.updateStocktakingEmployeeStatus("se-1", "ready", "org-2")).isRight());
    EXPECT_EQ(query("SELECT status FROM stocktaking_employees")[0].value("status").toString(), "pending");
    ASSERT_TRUE(awaitTask(service.updateStocktakingEmployeeStatus("se-1", "ready", "org-1")).isRight());
    EXPECT_EQ(query("SELECT status FROM stocktaking_employees")[0].value("status").toString(), "ready");
    awaitTask(PowerSyncManager::resetForTests());
    // With the database closed the call returns a failure that carries a message, so callers can
    // handle it like other results.
    const auto closed = awaitTask(service.updateStocktakingEmployeeStatus("se-1", "ready", "org-1"));
    ASSERT_TRUE(closed.isLeft());
    EXPECT_EQ(closed.failure().message(), "PowerSync not initialized");
}
