/*
 * Drives the shortages service on a test database: adding, editing, removing, restoring and
 * watching the shortage list. Writes are awaited and mostly read back with plain SQL, while
 * watches deliver asynchronously and are polled with eventually(). Where timestamps or order
 * matter the clock is set with setNow, and boundMs and beforeStatement are changed to force
 * timeouts. Removal is a stamp in deleted_at, so a live row here is one where that column is NULL.
 */
#include "purchasing_fixture.h"

#include "models/shortages/shortage_item_model.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/shortages_service/shortages_service.h"

#include <QTimer>
#include <QCoro/QCoroTimer>

namespace {

// Suspends the calling coroutine without blocking the event loop, so other database work can go on
// meanwhile. The timer lives in the coroutine frame and so survives the suspension.
QCoro::Task<void> pause(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

class ShortagesServiceTest : public PurchasingDbTest {
protected:
    PurchasingItemsService purchasing;
    // Takes purchasing, so it must stay declared after it: members are built in declaration order.
    ShortagesService service{purchasing};

    // Fills in the arguments most tests do not care about; add("p1") uses pharmacy row "op-p1" and
    // the name "Stored name". Leaving out quantity or note passes nullopt, which is different from
    // passing 0 or blank text.
    Result<bool> add(const QString &productId, std::optional<double> quantity = {}, std::optional<QString> note = {},
                     const QString &org = kOrg)
    {
        return awaitTask(service.addShortage(QStringLiteral("emp-1"), org, QStringLiteral("op-") + productId, productId,
                                             QStringLiteral("Stored name"), quantity, note));
    }
    // Gives an empty row when the product has no live one. The query has no ordering, so it suits
    // tests that expect at most one.
    static syncdb::Row live(const QString &productId)
    {
        const syncdb::Rows r = rows("SELECT * FROM shortage_items WHERE product_id = ? AND deleted_at IS NULL", {productId});
        return r.isEmpty() ? syncdb::Row() : r.first();
    }
    // Opens a new watch, waits for a delivery and returns the latest list received, so the result
    // reflects the data at the time of the call.
    QList<ShortageItemModel> listed()
    {
        QList<ShortageItemModel> got;
        bool arrived = false;
        ShortagesWatch *watch = service.watchShortages(kOrg);
        QObject::connect(watch, &ShortagesWatch::results, watch, [&](const QList<ShortageItemModel> &items) {
            got = items;
            arrived = true;
        });
        // A fatal ASSERT cannot be used in a function that returns a value. On a timeout the test
        // is marked failed, and the watch is still deleted and an empty list returned.
        EXPECT_TRUE(eventually([&] { return arrived; }));
        // The slot holds references to got and arrived, so the watch must go before those locals
        // do.
        delete watch;
        return got;
    }
};

} // namespace

TEST_F(ShortagesServiceTest, AddingMergesIntoTheLiveRowAndAGivenQuantityReplaces)
{
    setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    // A quantity of 0 and a blank note both count as not given and are stored as NULL. The result
    // is true when a row was inserted and false when an existing one was merged into.
    Result<bool> first = add("p1", 0.0, QStringLiteral("   "));
    ASSERT_TRUE(first.isRight());
    EXPECT_TRUE(first.value());
    syncdb::Row row = live("p1");
    EXPECT_TRUE(row.value("quantity").isNull());
    EXPECT_TRUE(row.value("note").isNull());
    EXPECT_EQ(row.value("created_by_employee_id").toString(), "emp-1");

    ASSERT_FALSE(add("p1", 3.0, QStringLiteral(" call the rep ")).value());
    setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    ASSERT_FALSE(add("p1").value()); // nothing given: quantity and note kept
    row = live("p1");
    EXPECT_EQ(row.value("quantity").toDouble(), 3);
    EXPECT_EQ(row.value("note").toString(), "call the rep");
    // Even an add that brings no values moves updated_at to 10:00, while created_at keeps the time
    // of the first add.
    EXPECT_EQ(row.value("updated_at").toString(), "2026-03-01T10:00:00.000");
    EXPECT_EQ(row.value("created_at").toString(), "2026-03-01T09:00:00.000");
    ASSERT_FALSE(add("p1", 4.0).value());
    EXPECT_EQ(live("p1").value("quantity").toDouble(), 4); // replaced, not 7
    EXPECT_EQ(count("shortage_items"), 1);
}

TEST_F(ShortagesServiceTest, MissingProductOrPharmacyIsRefusedWithoutWriting)
{
    // Each pair blanks one of the two required ids; both give the same failure message.
    for (const auto &[org, product] : {std::pair{kOrg, QString()}, std::pair{QString(), QStringLiteral("p1")}}) {
        const Result<bool> result = add(product, 1.0, std::nullopt, org);
        ASSERT_TRUE(result.isLeft());
        EXPECT_EQ(result.failure().message(), "shortage_missing_product");
    }
    EXPECT_EQ(count("shortage_items"), 0);
}

TEST_F(ShortagesServiceTest, TwoConcurrentAddsOfOneProductLeaveOneLiveRow)
{
    // QCoro tasks start when called, not when awaited, so the second add begins before the first
    // has been waited for.
    auto a = service.addShortage(std::nullopt, kOrg, std::nullopt, "p1", std::nullopt, 2.0);
    auto b = service.addShortage(std::nullopt, kOrg, std::nullopt, "p1", std::nullopt, 5.0);
    const Result<bool> ra = awaitTask(std::move(a));
    const Result<bool> rb = awaitTask(std::move(b));
    ASSERT_TRUE(ra.isRight() && rb.isRight());
    EXPECT_NE(ra.value(), rb.value()); // one insert, one merge
    EXPECT_EQ(count("shortage_items", "deleted_at IS NULL"), 1);
    // The second add merges into the row of the first, and its 5 replaces the 2.
    EXPECT_EQ(live("p1").value("quantity").toDouble(), 5);
}

TEST_F(ShortagesServiceTest, ALookupTimingOutOnceIsRetriedButAnInsertNeverIs)
{
    // The stalled first attempt holds the write transaction, so the retry waits for it to end. The
    // retry's own statements get the rest of its bound: wide enough for a busy machine.
    service.boundMs = 600;
    int lookups = 0;
    // The service awaits this hook with the name of the step. The counter rises on lookups only,
    // and just the first one is held for 700 ms, past the 600 ms bound.
    service.beforeStatement = [&](QString step) -> QCoro::Task<void> {
        if (step == "lookup" && ++lookups == 1)
            co_await pause(700);
    };
    Result<bool> slowLookup = add("p1", 2.0);
    ASSERT_TRUE(slowLookup.isRight()) << slowLookup.failure().message().toStdString();
    EXPECT_EQ(lookups, 2);
    EXPECT_TRUE(eventually([&] { return count("shortage_items") >= 1; }));

    // Swaps the hook: lookups now run freely and each insert is held for 1200 ms, twice the bound.
    int inserts = 0;
    service.beforeStatement = [&](QString step) -> QCoro::Task<void> {
        if (step == "insert") {
            ++inserts;
            co_await pause(1200);
        }
    };
    const Result<bool> slowInsert = add("p2", 1.0);
    // A failure here does not mean nothing was written. The timed-out insert goes on and commits
    // later, so running it again could list the product twice.
    ASSERT_TRUE(slowInsert.isLeft());
    EXPECT_TRUE(slowInsert.failure().message().contains("Timed out"));
    EXPECT_EQ(inserts, 1);
    // The first attempt still ends; the product is listed once, never twice.
    EXPECT_TRUE(eventually([&] { return count("shortage_items", "product_id = 'p2'") == 1; }));
    // Leaves time for a stray extra insert to land before the final count, which also checks that
    // p1 was listed once.
    awaitTask(pause(100));
    EXPECT_EQ(count("shortage_items", "product_id IN ('p1', 'p2')"), 2);
}

TEST_F(ShortagesServiceTest, EditRemoveAndRestore)
{
    add("p1", 3.0, QStringLiteral("note"));
    const QString id = live("p1").value("id").toString();
    // Here nullopt clears the quantity, whereas in addShortage it keeps the stored one. The blank
    // note is stored as NULL.
    ASSERT_TRUE(awaitTask(service.updateShortage(id, QStringLiteral("  "), std::nullopt)).isRight());
    EXPECT_TRUE(live("p1").value("quantity").isNull()); // an empty quantity clears it
    EXPECT_TRUE(live("p1").value("note").isNull());

    // Blank ids are accepted and change nothing.
    ASSERT_TRUE(awaitTask(service.removeShortages({" ", ""})).isRight());
    EXPECT_EQ(count("shortage_items", "deleted_at IS NULL"), 1);
    ASSERT_TRUE(awaitTask(service.removeShortages({id})).isRight());
    const QString removedAt = value("SELECT deleted_at FROM shortage_items").toString();
    // Removing twice must not overwrite the first removal stamp.
    ASSERT_TRUE(awaitTask(service.removeShortages({id})).isRight()); // already removed: unchanged
    EXPECT_EQ(value("SELECT deleted_at FROM shortage_items").toString(), removedAt);
    EXPECT_EQ(awaitTask(service.findLiveShortageId(kOrg, "p1")), std::nullopt);

    add("p1"); // listed again between a conversion and its undo
    ASSERT_TRUE(awaitTask(service.restoreShortages({id})).isRight());
    // Restoring neither merges nor refuses, so one product can end up with two live rows; the
    // lookup below must still return an id in that state.
    EXPECT_EQ(count("shortage_items", "deleted_at IS NULL"), 2);
    EXPECT_TRUE(awaitTask(service.findLiveShortageId(kOrg, "p1")).has_value());
}

TEST_F(ShortagesServiceTest, TheListShowsNamesStockLimitsAndCreators)
{
    exec("INSERT INTO users (id, name) VALUES ('u1', ' Salma ')");
    exec("INSERT INTO employees (id, organization_id, user_id) VALUES ('emp-1', ?, 'u1')", {kOrg});
    product("p1", QStringLiteral("Panadol Extra"));
    product("p2", QString());
    orgProduct("a1", "p1", 4);
    // Stock is summed over both rows of p1, 5 + 3 - 1.5 = 6.5, and the limit of 4 from a1 must
    // survive the empty one here.
    orgProduct("a2", "p1", QVariant()); // a duplicate row without a limit
    orgProduct("b1", "p2", 2);
    movement("a1", "in", "5");
    movement("a2", "in", "3");
    movement("a2", "out", "1.5");
    setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    add("p1", 2.0);
    // The clock moves a day between the adds so that newest first has one definite answer.
    setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    add("p2");
    const QList<ShortageItemModel> items = listed();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].productId, "p2"); // newest first
    // The name stored with the shortage is a fallback; p1 below shows its catalogue name instead.
    EXPECT_EQ(items[0].productName, "Stored name"); // no catalogue name
    // p2 has a pharmacy row but no movements, which reads as 0 and not as unknown.
    EXPECT_EQ(items[0].currentQuantity, 0.0);
    EXPECT_EQ(items[1].productName, "Panadol Extra");
    EXPECT_EQ(items[1].currentQuantity, 6.5);
    EXPECT_EQ(items[1].reorderLimit, 4.0);
    EXPECT_EQ(items[1].creatorName, "Salma");
    EXPECT_EQ(items[1].barCode, "p1-code");
    EXPECT_EQ(items[1].quantity, 2.0);
    EXPECT_EQ(items[1].purchaseOrderCount, 0);
}

TEST_F(ShortagesServiceTest, PurchaseOrderCountFollowsTheLinesRules)
{
    product("p1");
    orgProduct("live-op", "p1", 3);
    // A retired pharmacy row of the same product; lines that name it still belong to p1.
    orgProduct("old-op", "p1", 3, kOrg, QStringLiteral("2025-01-01"));
    add("p1");
    const auto request = [](const QString &id, const QString &type, const QString &status, const QVariant &parent = {},
                            const QVariant &deletedAt = QVariant()) {
        exec("INSERT INTO order_requests (id, organization_id, type, status, parent_id, deleted_at) VALUES (?, ?, ?, ?, ?, ?)",
             {id, kOrg, type, status, parent, deletedAt});
    };
    const auto line = [](const QString &request, const QVariant &productId, const QString &op,
                         const QVariant &deletedAt = QVariant()) {
        exec("INSERT INTO order_request_items (id, organization_id, order_request_id, organization_product_id, product_id, "
             "deleted_at) VALUES (uuid(), ?, ?, ?, ?, ?)",
             {kOrg, request, op, productId, deletedAt});
    };
    // Seeds add up, since nothing is cleared between cases: expected is the running total and the
    // order of the list matters. The first three cases each add one order, and the rest must leave
    // the count at 3.
    struct Case {
        const char *name;
        std::function<void()> seed;
        int expected;
    };
    // An order counts once however many of its lines match. A line without a product id is matched
    // through its pharmacy row, as with r2 and r3, but a product id on the line wins: r11 names p2
    // and is not counted for p1 despite "live-op". Type and status are compared without regard to
    // case, and r8 is left out because its parent is cancelled, although it is itself approved.
    const QList<Case> cases{
        {"two lines of one order count once", [&] { request("r1", "purchase", "pending"); line("r1", "p1", "live-op"); line("r1", "p1", "live-op"); }, 1},
        {"a line naming only a retired product row", [&] { request("r2", "purchase", "approved"); line("r2", QString(), "old-op"); }, 2},
        {"an empty deleted_at is live", [&] { request("r3", "purchase", "PENDING", {}, QString()); line("r3", QVariant(), "live-op", QString()); }, 3},
        {"cancelled in any case", [&] { request("r4", "purchase", "Cancelled"); line("r4", "p1", "live-op"); }, 3},
        {"rejected", [&] { request("r5", "purchase", "rejected"); line("r5", "p1", "live-op"); }, 3},
        {"a return", [&] { request("r6", "Return", "approved"); line("r6", "p1", "live-op"); }, 3},
        {"a child of a cancelled order", [&] { request("r7", "purchase", "cancelled"); request("r8", "purchase", "approved", "r7"); line("r8", "p1", "live-op"); }, 3},
        {"a deleted line or request", [&] { request("r9", "purchase", "pending", {}, "2026-01-01"); line("r9", "p1", "live-op"); request("r10", "purchase", "pending"); line("r10", "p1", "live-op", "2026-01-01"); }, 3},
        {"another product's line", [&] { product("p2"); request("r11", "purchase", "pending"); line("r11", "p2", "live-op"); }, 3},
    };
    for (const Case &c : cases) {
        c.seed();
        const QList<ShortageItemModel> items = listed();
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items.first().purchaseOrderCount, c.expected) << c.name;
    }
}

TEST_F(ShortagesServiceTest, ProductIdWatchAndModelRules)
{
    add("p1");
    add("p2");
    QSet<QString> ids;
    ShortageProductIdsWatch *watch = service.watchShortageProductIds(kOrg);
    QObject::connect(watch, &ShortageProductIdsWatch::results, watch, [&](const QSet<QString> &got) { ids = got; });
    // Waits for the set to match instead of checking the first delivery, because the watch may
    // report more than once.
    EXPECT_TRUE(eventually([&] { return ids == QSet<QString>{"p1", "p2"}; }));
    awaitTask(service.removeShortages({live("p1").value("id").toString()}));
    // No new watch is opened: the removal has to reach the existing one.
    EXPECT_TRUE(eventually([&] { return ids == QSet<QString>{"p2"}; }));
    delete watch;

    // Parsing is lenient for most fields: a null id becomes an empty string, numeric text is
    // converted, and a blank note or unreadable date becomes nullopt.
    const ShortageItemModel m = ShortageItemModel::fromRow(
        {{"id", QVariant()}, {"quantity", "2.5"}, {"note", "  "}, {"created_at", "not a date"}, {"reorder_limit", QVariant()}});
    EXPECT_EQ(m.id, "");
    EXPECT_EQ(m.quantity, 2.5);
    EXPECT_EQ(m.note, std::nullopt);
    EXPECT_EQ(m.createdAt, std::nullopt);
    EXPECT_EQ(m.currentQuantity, std::nullopt); // no such column
    // A current_quantity column that is present but null means 0, unlike a missing column, which
    // gives nullopt above.
    EXPECT_EQ(ShortageItemModel::fromRow({{"quantity", -1}, {"current_quantity", QVariant()}}).currentQuantity, 0.0);
    // A quantity of 0 reads as none given, but text that is not a number throws.
    EXPECT_EQ(ShortageItemModel::fromRow({{"quantity", 0}}).quantity, std::nullopt);
    EXPECT_THROW(ShortageItemModel::fromRow({{"quantity", "many"}}), std::invalid_argument);
}

TEST_F(ShortagesServiceTest, AClosedDatabaseFailsWithItsMessage)
{
    awaitTask(PowerSyncManager::resetForTests());
    const Result<bool> result = add("p1");
    ASSERT_TRUE(result.isLeft());
    EXPECT_EQ(result.failure().message(), PowerSyncManager::kNotInitialized);
    EXPECT_EQ(awaitTask(service.removeShortages({"x"})).failure().message(), PowerSyncManager::kNotInitialized);
    // The watch is created synchronously and has no Result to carry the message, so it throws. The
    // id lookup below returns nullopt, the same answer as for a product that is not listed.
    EXPECT_THROW(service.watchShortages(kOrg), std::runtime_error);
    EXPECT_EQ(awaitTask(service.findLiveShortageId(kOrg, "p1")), std::nullopt);
    // The manager is reached through static calls, so its closed state would outlast this test if
    // it were not opened again.
    awaitTask(PowerSyncManager::initialize());
}
