/*
 * Seeds organization storages and stock movements, then checks what the storages service and its
 * controller answer and what they write. The main storage id is cached behind static calls and
 * outlives a single test, so setup clears it for the two organizations the tests share, and the
 * last test asks for an organization of its own. Service tasks are run to their end with
 * awaitTask, while rows from the controller's watch arrive later and have to be waited for with
 * ASSERT_EVENTUALLY.
 */
#include "controllers/storages/storages_controller.h"
#include "core/error/state_errors.h"
#include "storages_fixture.h"
#include "support/eventually.h"

#include <algorithm>

using namespace storages_test;

namespace {

class StoragesServiceTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Without this, an id cached by an earlier test would answer for a storage this test never
        // inserted.
        StoragesService::invalidate("org-1");
        StoragesService::invalidate("org-2");
    }
    StoragesService service;
};

// Turns a failing task into its message so that one EXPECT can compare the text. A task that
// succeeds gives "no failure", which equals none of the expected messages, and its id is dropped.
std::string failureOf(QCoro::Task<QString> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const std::exception &e) {
        return e.what();
    }
    return "no failure";
}

} // namespace

TEST_F(StoragesServiceTest, MainStorageMissingFailsThenCachesUntilInvalidated)
{
    EXPECT_EQ(failureOf(StoragesService::getMainStorageId("")), "organizationId cannot be empty");
    EXPECT_EQ(failureOf(StoragesService::getMainStorageId("org-1")), "No Main Storage found for organization org-1");
    // Another pharmacy's main storage is not this one's.
    storage("s-other", "org-2", "Main", 1);
    EXPECT_EQ(failureOf(StoragesService::getMainStorageId("org-1")), "No Main Storage found for organization org-1");

    storage("s-main", "org-1", "Main", 1);
    // No invalidate stands between the failures above and this call, so a lookup that finds
    // nothing must not be cached.
    EXPECT_EQ(awaitTask(StoragesService::getMainStorageId("org-1")), "s-main");
    // The cached id is answered even after the row is gone.
    sql("UPDATE organization_storages SET deleted_at = '2026-01-01' WHERE id = 's-main'");
    EXPECT_EQ(awaitTask(StoragesService::getMainStorageId("org-1")), "s-main");
    StoragesService::invalidate("org-1");
    // The table is read again here, and a row with deleted_at set does not count as the main
    // storage.
    EXPECT_EQ(failureOf(StoragesService::getMainStorageId("org-1")), "No Main Storage found for organization org-1");

    // A row that is found but has an empty id gets its own message, so that bad data is told apart
    // from a storage that was never created.
    storage("", "org-1", "Main", 1);
    EXPECT_EQ(failureOf(StoragesService::getMainStorageId("org-1")),
              "Main Storage row has empty id for organization org-1");
}

TEST_F(StoragesServiceTest, CreateNormalisesAndUpdateDeactivateStayInThePharmacy)
{
    storage("s-main", "org-1", "Main", 1);
    // Text is trimmed before it is stored: "  Back room  " becomes "Back room", and a code of
    // three spaces becomes null, not an empty text. The id is left empty and read back from the
    // row below.
    awaitTask(service.create({"org-1", {}, "  Back room  ", QString("   "), QString("Fridge "), std::nullopt,
                              QString(" note "), true}));
    const syncdb::Rows rows = query("SELECT * FROM organization_storages WHERE name = 'Back room'");
    ASSERT_EQ(rows.size(), 1);
    const syncdb::Row row = rows.first();
    EXPECT_TRUE(row.value("code").isNull());
    EXPECT_EQ(row.value("type").toString(), "Fridge");
    EXPECT_EQ(row.value("notes").toString(), "note");
    EXPECT_EQ(row.value("is_main").toInt(), 0);
    EXPECT_EQ(row.value("is_active").toInt(), 1);
    // Equal values show that both columns get the same time on creation.
    EXPECT_EQ(row.value("created_at"), row.value("updated_at"));
    const QString id = row.value("id").toString();

    // An update naming another pharmacy changes nothing.
    awaitTask(service.update({"org-2", id, "Hijacked", {}, {}, {}, {}, false}));
    EXPECT_EQ(awaitTask(service.getById(id, "org-1"))->name, "Back room");
    // The right id is not enough to read a storage; the organization has to match as well.
    EXPECT_FALSE(awaitTask(service.getById(id, "org-2")).has_value());

    awaitTask(service.deactivate(id, "org-1"));
    EXPECT_FALSE(awaitTask(service.getById(id, "org-1"))->isActive);
    try {
        awaitTask(service.deactivate("s-main", "org-1"));
        // Reached when no exception came, which would otherwise let the test pass unnoticed.
        FAIL();
    } catch (const StateError &e) {
        EXPECT_EQ(e.message, "Main Storage cannot be deactivated.");
    }
    // An id that matches no storage is not an error, unlike the main storage above.
    EXPECT_NO_THROW(awaitTask(service.deactivate("missing", "org-1")));
    // "Back room" is inactive by now and still listed, so this set covers inactive storages too.
    EXPECT_EQ(awaitTask(StoragesService::getStorageIds("org-1")), (QSet<QString>{"s-main", id}));
}

TEST_F(StoragesServiceTest, BreakdownPerStorageWithEarliestExpiryAndNegativeStock)
{
    storage("s-main", "org-1", "Main", 1);
    storage("s-fridge", "org-1", "Fridge");
    // The last two arguments are the main and active flags. This storage is neither, and its stock
    // must still be reported.
    storage("s-shelf", "org-1", "Shelf", 0, 0);
    storage("s-x", "org-2", "Foreign", 1);
    movement("op-1", "s-main", "in", "10", "2026-03-01");
    movement("op-1", "s-main", "out", "4");
    // This movement and the next change no quantity. They test the expiry alone: the empty text is
    // passed over, and 2025-11-30 wins over 2026-03-01 although it came with a quantity of 0.
    movement("op-1", "s-main", "in", "0", "");
    movement("op-1", "s-main", "in", "0", "2025-11-30");
    // A type other than "in" and "out" leaves the sum alone, so s-main holds 10 - 4 = 6 and not
    // 105.
    movement("op-1", "s-main", "adjust", "99");
    movement("op-1", "s-fridge", "in", "3");
    movement("op-1", "s-shelf", "out", "2.5");
    // A movement without a storage is not charged to the main one, which would give 4 instead of
    // 6.
    movement("op-1", QVariant(), "out", "2");
    sql("UPDATE organization_product_transactions SET deleted_at = 'x' WHERE 0");

    const QList<StorageStockRow> rows = awaitTask(service.getProductStockBreakdown("org-1", "op-1"));
    // The foreign storage s-x is left out. The main storage comes first, and a storage with only
    // an "out" of 2.5 shows -2.5, not zero.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].storageId, "s-main");
    EXPECT_TRUE(rows[0].isMain);
    EXPECT_DOUBLE_EQ(rows[0].qty, 6);
    ASSERT_TRUE(rows[0].nearestExpiry.has_value());
    EXPECT_EQ(rows[0].nearestExpiry->date(), QDate(2025, 11, 30));
    EXPECT_EQ(rows[1].storageId, "s-fridge");
    EXPECT_DOUBLE_EQ(rows[1].qty, 3);
    EXPECT_FALSE(rows[1].nearestExpiry.has_value());
    EXPECT_EQ(rows[2].storageId, "s-shelf");
    EXPECT_DOUBLE_EQ(rows[2].qty, -2.5);
    EXPECT_FALSE(rows[2].isActive);
    EXPECT_TRUE(awaitTask(service.getProductStockBreakdown("", "op-1")).isEmpty());
    EXPECT_TRUE(awaitTask(service.getProductStockBreakdown("org-1", "")).isEmpty());
}

TEST_F(StoragesServiceTest, MultiStorageFlagIsExactlyOne)
{
    // Only a value equal to 1 switches the flag on. 2 would be true as a plain C++ condition but
    // counts as off, and so does null.
    const std::vector<std::pair<QVariant, bool>> cases{{1, true}, {1.0, true}, {2, false}, {0, false}, {QVariant(), false}};
    int n = 0;
    for (const auto &[value, expected] : cases) {
        const QString id = QString("org-m%1").arg(n++);
        org(id, "mgr", "P", 0, value);
        EXPECT_EQ(awaitTask(service.isMultiStorageEnabled(id)), expected) << value.toString().toStdString();
    }
    EXPECT_FALSE(awaitTask(service.isMultiStorageEnabled("")));
    EXPECT_FALSE(awaitTask(service.isMultiStorageEnabled("nobody")));
}

TEST_F(StoragesServiceTest, ControllerWatchesOnceAndInvalidatesAfterWrites)
{
    storage("s-main", "org-1", "Main", 1);
    storage("s-bad", "org-1", "Bad");
    sql("UPDATE organization_storages SET is_main = 'yes' WHERE id = 's-bad'");
    StoragesController controller(service);
    controller.startWatching("org-1");
    EXPECT_TRUE(controller.isLoading);
    ASSERT_EVENTUALLY(!controller.isLoading);
    ASSERT_EQ(controller.storages.size(), 1); // the unreadable row is left out
    QPointer<OrganizationStoragesWatch> first = controller.findChild<OrganizationStoragesWatch *>();
    // A second start for the organization already watched must not go back to loading or add
    // another watch.
    controller.startWatching("org-1");
    EXPECT_FALSE(controller.isLoading);
    EXPECT_EQ(controller.findChildren<OrganizationStoragesWatch *>().size(), 1);

    // Fills the cache on purpose. The plain SQL below does not touch it, so the StateError after
    // createStorage shows that the controller dropped the cached id.
    EXPECT_EQ(awaitTask(StoragesService::getMainStorageId("org-1")), "s-main");
    sql("UPDATE organization_storages SET is_main = 0 WHERE id = 's-main'");
    EXPECT_TRUE(awaitTask(controller.createStorage({"org-1", {}, "Fridge", {}, {}, {}, {}, true})));
    ASSERT_EVENTUALLY(controller.storages.size() == 2);
    EXPECT_THROW(awaitTask(StoragesService::getMainStorageId("org-1")), StateError);

    sql("UPDATE organization_storages SET is_main = 1 WHERE id = 's-main'");
    // The controller turns the service's exception into a false result and an error text, and must
    // also leave the saving state.
    EXPECT_FALSE(awaitTask(controller.deactivateStorage("s-main", "org-1")));
    EXPECT_EQ(controller.error, "Main Storage cannot be deactivated.");
    EXPECT_FALSE(controller.isSaving);
    // The list that the watch brings next keeps the refusal on screen.
    sql("UPDATE organization_storages SET name = 'Main hall' WHERE id = 's-main'");
    ASSERT_EVENTUALLY(std::any_of(controller.storages.begin(), controller.storages.end(),
                                  [](const OrganizationStorageModel &s) { return s.name == "Main hall"; }));
    EXPECT_EQ(controller.error, "Main Storage cannot be deactivated.");

    controller.onClose();
    EXPECT_FALSE(controller.isWatching());
    // After onClose the same organization has to start afresh, not be taken for one already
    // watched.
    controller.startWatching("org-1");
    ASSERT_EVENTUALLY(!controller.isLoading);
    EXPECT_TRUE(controller.isWatching());
}

TEST_F(StoragesServiceTest, ClosedDatabaseFailsWithTheHandleMessage)
{
    awaitTask(PowerSyncManager::resetForTests());
    // org-9 is used nowhere else, so no cached id can answer before the closed database is
    // reached.
    EXPECT_EQ(failureOf(StoragesService::getMainStorageId("org-9")),
              "PowerSync not initialized. Call PowerSyncManager.initialize() first.");
    // This failure comes from the call itself, without a task to await.
    EXPECT_THROW(service.watchStorages("org-1"), std::runtime_error);
}
