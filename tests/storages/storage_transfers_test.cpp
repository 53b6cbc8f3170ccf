/*
 * Checks what the storages service writes for a transfer, in the tables and in the upload queue
 * ps_crud, and what its transfer history reads back. Some helpers go through the service
 * (transfer, failure, history), while transferRow writes heads straight into the table to give the
 * history shapes that the transfers made here do not have. Tasks are waited for before the next
 * step, so a query after a transfer sees its finished state. History comes through a live watch,
 * which the tests delete themselves.
 */
#include "chain_transfer_fixture.h"
#include "core/error/state_errors.h"
#include "support/eventually.h"

#include <QSignalSpy>

using namespace storages_test;

namespace {

class StorageTransfersTest : public ChainTransferTest {
protected:
    void SetUp() override
    {
        ChainTransferTest::SetUp();
        if (HasFatalFailure())
            return;
        storage("st-wh", "org-1", "Warehouse");
        storage("st-s2", "org-2", "South back");
    }
    QString transfer(QList<TransferLineInput> items, std::optional<QString> notes = std::nullopt,
                     const QString &from = "st-1", const QString &to = "st-wh")
    {
        return awaitTask(service.executeMultiItemTransfer("org-1", from, to, items, notes));
    }
    // Turns the outcome into text so that a table of cases can compare it. The prefix marks an
    // ArgumentError, which keeps a refused input apart from an error raised while writing; a call
    // that goes through gives "no failure".
    std::string failure(const QString &org, const QString &from, const QString &to, QList<TransferLineInput> items)
    {
        try {
            awaitTask(service.executeMultiItemTransfer(org, from, to, items, std::nullopt));
        } catch (const ArgumentError &e) {
            return "argument: " + std::string(e.what());
        } catch (const std::exception &e) {
            return e.what();
        }
        return "no failure";
    }
    // Adds up heads, item lines and movements. Movements without a transfer_id are left out, so
    // stock that a test put in directly does not count. A transfer of n lines gives 1 + n + 2n:
    // one head, n items, and an out and an in per line.
    int rowCount()
    {
        return query("SELECT (SELECT COUNT(*) FROM storage_transfers) + (SELECT COUNT(*) FROM storage_transfer_items) + "
                     "(SELECT COUNT(*) FROM organization_product_transactions WHERE transfer_id IS NOT NULL) AS n")
            .value(0)
            .value("n")
            .toInt();
    }
    // Opens a new watch and takes its latest delivery. QSignalSpy::wait notices signals that come
    // while it waits, so the first delivery has to arrive through the event loop, not inside
    // watchTransfers. On a timeout the EXPECT records the failure but does not return, hence the
    // check for an empty spy before last().
    QList<StorageTransferRow> history()
    {
        auto *watch = service.watchTransfers("org-1");
        QSignalSpy spy(watch, &StorageTransfersWatch::results);
        EXPECT_TRUE(spy.wait(5000));
        const auto rows = spy.isEmpty() ? QList<StorageTransferRow>{} : spy.last().at(0).value<QList<StorageTransferRow>>();
        delete watch;
        return rows;
    }
    // Writes a head with no lines and none of the service's checks. The dates are QVariants so
    // that a test can store NULL or text that is no date.
    void transferRow(const QString &id, const QString &from, const QString &to, const QVariant &executed,
                     const QVariant &created, const QVariant &reverses = QVariant())
    {
        sql("INSERT INTO storage_transfers (id, organization_id, from_storage_id, to_storage_id, reverses_transfer_id, "
            "executed_at, created_at) VALUES (?, 'org-1', ?, ?, ?, ?, ?)",
            {id, from, to, reverses, executed, created});
    }
    StoragesService service;
};

} // namespace

TEST_F(StorageTransfersTest, TwoLinesWriteSevenRowsInOrderWithOneTimestampAsOneUploadTransaction)
{
    // The fixture's own inserts may already be queued, so the transfer is judged by how many
    // transaction ids it adds: seven statements in one transaction add one.
    const int txBefore = query("SELECT DISTINCT tx_id FROM ps_crud").size();
    const QString id = transfer({{"op-a", 5.0, std::nullopt, std::nullopt}, {"op-b", 0.25, std::nullopt, std::nullopt}},
                                QString("  back room  "));
    EXPECT_EQ(query("SELECT DISTINCT tx_id FROM ps_crud").size(), txBefore + 1);
    EXPECT_EQ(rowCount(), 7);

    const syncdb::Row head = query("SELECT * FROM storage_transfers WHERE id = ?", {id}).value(0);
    EXPECT_EQ(head.value("organization_id").toString(), "org-1");
    EXPECT_EQ(head.value("from_storage_id").toString(), "st-1");
    EXPECT_EQ(head.value("to_storage_id").toString(), "st-wh");
    EXPECT_TRUE(head.value("employee_id").isNull());
    EXPECT_TRUE(head.value("reverses_transfer_id").isNull());
    EXPECT_EQ(head.value("total_cost").toDouble(), 0.0);
    EXPECT_EQ(head.value("notes").toString(), "back room");
    const QString now = head.value("created_at").toString();
    EXPECT_EQ(head.value("executed_at").toString(), now);

    const syncdb::Rows lines = query("SELECT * FROM storage_transfer_items WHERE storage_transfer_id = ? ORDER BY rowid", {id});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value("quantity").toString(), "5.0");
    EXPECT_EQ(lines[1].value("quantity").toString(), "0.25");
    EXPECT_TRUE(lines[0].value("cost_price").isNull());
    EXPECT_TRUE(lines[0].value("expire_date").isNull());

    // The upload queue keeps the statements' order: head, then item, out, in per line.
    QStringList order;
    // The whole queue is read, so entries for other tables are skipped. A movement is listed by
    // its type, out or in, because the table name would not tell the two apart.
    for (const syncdb::Row &row : query("SELECT data FROM ps_crud ORDER BY id")) {
        const Json op = Json::parse(row.value("data").toString().toStdString());
        if (op["type"] == "storage_transfers" || op["type"] == "storage_transfer_items")
            order << QString::fromStdString(op["type"].get<std::string>());
        else if (op["type"] == "organization_product_transactions")
            order << QString::fromStdString(op["data"]["type"].get<std::string>());
    }
    EXPECT_EQ(order, QStringList({"storage_transfers", "storage_transfer_items", "out", "in", "storage_transfer_items",
                                  "out", "in"}));
    // Descending order of type puts "out" before "in", which fixes moves[0] as the source side and
    // moves[1] as the destination side.
    const syncdb::Rows moves = query("SELECT * FROM organization_product_transactions WHERE transfer_id = ? "
                                     "AND organization_product_id = 'op-a' ORDER BY type DESC", {id});
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(moves[0].value("type").toString(), "out");
    EXPECT_EQ(moves[0].value("storage_id").toString(), "st-1");
    EXPECT_EQ(moves[0].value("description").toString(), "Storage transfer " + id + " (out)");
    EXPECT_EQ(moves[1].value("storage_id").toString(), "st-wh");
    EXPECT_EQ(moves[1].value("description").toString(), "Storage transfer " + id + " (in)");
    for (const syncdb::Row &m : moves) {
        EXPECT_EQ(m.value("quantity").toString(), "5.0");
        EXPECT_EQ(m.value("bonus_quantity").toInt(), 0);
        EXPECT_EQ(m.value("created_at").toString(), now);
        EXPECT_TRUE(m.value("chain_transfer_id").isNull());
        EXPECT_TRUE(m.value("batch_id").isNull());
    }
    // Blank notes are stored as NULL; more than the source holds is accepted.
    const QString blank = transfer({{"op-a", 1000.0, std::nullopt, std::nullopt}}, QString("   "));
    EXPECT_TRUE(query("SELECT notes FROM storage_transfers WHERE id = ?", {blank}).value(0).value("notes").isNull());
}

// The order shows because the early cases break several rules at once. The third has equal
// storages and an empty list, yet gets the message about equal storages. The fifth puts a valid
// line before one with an empty product and quantity 0: the product is checked before the
// quantity, and a good first line does not hide a bad second.
TEST_F(StorageTransfersTest, ChecksInOrderAndForeignStoragesWriteNothing)
{
    const TransferLineInput good{"op-a", 1.0, std::nullopt, std::nullopt};
    struct Case {
        QString org, from, to;
        QList<TransferLineInput> items;
        std::string expected;
    } cases[] = {
        {"", "", "st-1", {}, "argument: organizationId cannot be empty"},
        {"org-1", "", "st-1", {}, "argument: source and destination storage IDs are required"},
        {"org-1", "st-1", "st-1", {}, "argument: source and destination must differ"},
        {"org-1", "st-1", "st-wh", {}, "argument: items list cannot be empty"},
        {"org-1", "st-1", "st-wh", {good, {"", 0, std::nullopt, std::nullopt}}, "argument: organizationProductId cannot be empty"},
        {"org-1", "st-1", "st-wh", {{"op-a", 0, std::nullopt, std::nullopt}}, "argument: quantity must be > 0"},
        {"org-1", "st-1", "st-wh", {{"op-a", -2, std::nullopt, std::nullopt}}, "argument: quantity must be > 0"},
        // Another pharmacy's storage or an unknown id would move stock into nowhere.
        {"org-1", "st-1", "st-s2", {good}, "argument: storage st-s2 is not a storage of this organization"},
        {"org-1", "st-x", "st-wh", {good}, "argument: storage st-x is not a storage of this organization"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failure(c.org, c.from, c.to, c.items), c.expected) << c.expected;
    EXPECT_EQ(rowCount(), 0);
    // An inactive storage of the pharmacy is not refused.
    storage("st-off", "org-1", "Old", 0, 0);
    EXPECT_EQ(failure("org-1", "st-1", "st-off", {good}), "no failure");
}

TEST_F(StorageTransfersTest, AFailingStatementLeavesNothing)
{
    // The refused insert is the last of seven: the head, all of op-a, and the item and out of op-b
    // go through first. A TEMP trigger exists just for the connection that made it, so the service
    // has to write on that same connection for it to fire.
    sql("CREATE TEMP TRIGGER refuse_in BEFORE INSERT ON main.organization_product_transactions "
        "WHEN NEW.type = 'in' AND NEW.organization_product_id = 'op-b' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const int crud = query("SELECT id FROM ps_crud").size();
    EXPECT_NE(failure("org-1", "st-1", "st-wh",
                      {{"op-a", 1, std::nullopt, std::nullopt}, {"op-b", 2, std::nullopt, std::nullopt}})
                  .find("disk full"),
              std::string::npos);
    EXPECT_EQ(rowCount(), 0);
    // The queue entries must be rolled back along with the rows, or a transfer that does not exist
    // here would still be uploaded.
    EXPECT_EQ(query("SELECT id FROM ps_crud").size(), crud);
}

TEST_F(StorageTransfersTest, HistoryReadingRulesPillsLimitAndLines)
{
    product("op-c", "org-1", "p-c", 1, 1);
    const QString single = transfer({{"op-a", 5.0, std::nullopt, std::nullopt}}, QString("note"));
    sql("UPDATE storage_transfers SET executed_at = '2026-01-10T09:05:00.000' WHERE id = ?", {single});
    const QString three = transfer({{"op-a", 1.0, std::nullopt, std::nullopt},
                                    {"op-b", 2.5, std::nullopt, std::nullopt},
                                    {"op-c", 3.0, std::nullopt, std::nullopt}});
    sql("UPDATE storage_transfers SET executed_at = '2026-01-09T10:00:00.000' WHERE id = ?", {three});
    // A reversal pair arriving through sync; a storage that no longer exists; an unreadable date.
    transferRow("t-orig", "st-1", "st-wh", "2026-01-08T10:00:00", QVariant());
    // The link lies in this row alone. t-rev is a reversal by its own reverses_transfer_id, while
    // t-orig counts as reversed because another live row points to it.
    transferRow("t-rev", "st-wh", "st-1", "2026-01-08T11:00:00", QVariant(), "t-orig");
    transferRow("t-lost", "st-gone", "st-wh", QVariant(), "2026-01-07T08:00:00");
    // Sorted by its raw text, but as a date it cannot be read and gives about the current time;
    // the check below therefore allows 60 seconds instead of an exact value.
    transferRow("t-bad", "st-1", "st-wh", "not a date", "2026-01-06T08:00:00");
    sql("INSERT INTO storage_transfer_items (id, organization_id, storage_transfer_id, organization_product_id, quantity) "
        "VALUES ('i-lost', 'org-1', 't-lost', 'op-missing', 'abc')");

    QList<StorageTransferRow> rows = history();
    // t-bad comes first because text is compared: "n" sorts after the digit "2", so in descending
    // order "not a date" stands before the 2026 dates. t-lost has no execution time and is placed
    // by its creation on 7 January, below the pair of 8 January.
    QStringList ids;
    for (const auto &r : rows)
        ids << r.id;
    // Newest first by the execution time, else the creation time (compared as stored text).
    EXPECT_EQ(ids, QStringList({"t-bad", single, three, "t-rev", "t-orig", "t-lost"}));
    // Holds rows by reference, so after rows is assigned again it searches the new list. An
    // unknown id gives a default row, not a failure, so a missing transfer shows up as wrong field
    // values.
    auto byId = [&rows](const QString &id) {
        for (const auto &r : rows)
            if (r.id == id)
                return r;
        return StorageTransferRow{};
    };
    const StorageTransferRow one = byId(single);
    EXPECT_EQ(one.productName.value_or(""), "Alpha");
    EXPECT_EQ(one.lineQuantity, 5.0);
    EXPECT_EQ(one.itemCount, 1);
    EXPECT_EQ(one.notes.value_or(""), "note");
    EXPECT_EQ(one.fromStorageName, "Main N");
    EXPECT_EQ(one.toStorageName, "Warehouse");
    EXPECT_EQ(one.executedAt, QDateTime(QDate(2026, 1, 10), QTime(9, 5)));
    EXPECT_EQ(byId(three).itemCount, 3);
    EXPECT_TRUE(byId("t-rev").isReversal);
    EXPECT_FALSE(byId("t-rev").hasBeenReversed);
    EXPECT_TRUE(byId("t-orig").hasBeenReversed);
    EXPECT_FALSE(byId("t-orig").isReversal);
    // The missing source storage reads as "-", while the missing product leaves the name empty
    // here; loadTransferItems gives "-" for that same product. The quantity text 'abc' becomes 0
    // in both.
    const StorageTransferRow lostRow = byId("t-lost");
    EXPECT_EQ(lostRow.fromStorageName, "-");
    EXPECT_FALSE(lostRow.productName.has_value());
    EXPECT_EQ(lostRow.lineQuantity, 0.0);
    EXPECT_EQ(lostRow.executedAt, QDateTime(QDate(2026, 1, 7), QTime(8, 0)));
    // An unreadable execution time does not fall back to the creation time.
    EXPECT_LE(qAbs(byId("t-bad").executedAt.secsTo(QDateTime::currentDateTime())), 60);

    const QList<TransferItemRow> lines = awaitTask(service.loadTransferItems(three));
    ASSERT_EQ(lines.size(), 3);
    QStringList names;
    for (const auto &l : lines)
        names << l.productName;
    names.sort();
    EXPECT_EQ(names, QStringList({"Alpha", "Beta", "Gamma"}));
    const QList<TransferItemRow> lost = awaitTask(service.loadTransferItems("t-lost"));
    ASSERT_EQ(lost.size(), 1);
    EXPECT_EQ(lost[0].productName, "-");
    EXPECT_EQ(lost[0].quantity, 0.0);
    EXPECT_TRUE(awaitTask(service.loadTransferItems("")).isEmpty());

    // The reversing transfer deleted: the pill goes at the next delivery. Renamed storages follow.
    sql("UPDATE storage_transfers SET deleted_at = '2026-01-11' WHERE id = 't-rev'");
    sql("UPDATE organization_storages SET name = 'Cold room' WHERE id = 'st-wh'");
    rows = history();
    // Six transfers less the deleted t-rev. t-orig stays, and with its reversal gone it no longer
    // counts as reversed.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_FALSE(byId("t-orig").hasBeenReversed);
    EXPECT_EQ(byId(single).toStorageName, "Cold room");

    // At most 200: the oldest goes.
    for (int i = 0; i < 200; ++i)
        transferRow(QString("t-%1").arg(i, 3, 10, QChar('0')), "st-1", "st-wh",
                    QString("2026-02-01T10:%1:00").arg(i % 60, 2, 10, QChar('0')), QVariant());
    // Now 205 live rows compete for 200 places. t-bad still leads through its text, the 199 that
    // follow are February rows, and the four dated January rows, t-lost among them, fall off
    // together with one February row.
    rows = history();
    EXPECT_EQ(rows.size(), 200);
    for (const auto &r : rows)
        EXPECT_NE(r.id, "t-lost");

    // No pharmacy: one empty list.
    auto *none = service.watchTransfers("");
    // An empty organization id must still deliver once, since a listener waiting for its first
    // result would otherwise wait forever.
    QSignalSpy spy(none, &StorageTransfersWatch::results);
    EXPECT_TRUE(spy.wait(2000));
    EXPECT_TRUE(spy.first().at(0).value<QList<StorageTransferRow>>().isEmpty());
    delete none;
}
