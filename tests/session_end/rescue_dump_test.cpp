// The rescue dump's renderings: the SQL script against a golden file, literals, file names, the
// operations JSON and its round trip through the spool entry.
#include "pending_op.h"
#include "services/sync/pending_sync_dump.h"
#include "services/sync/pending_sync_dump_builder.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
using Json = nlohmann::ordered_json;
using namespace PendingSyncDumpFormat;

QList<QVariantMap> smallQueue()
{
    auto row = [](qint64 id, QVariant tx, QString data) {
        return QVariantMap{{"id", id}, {"tx_id", tx}, {"data", data}};
    };
    // Five rows give four operations. Row 1 is not JSON but is kept, with an empty table name; row
    // 2 has a lower-case verb; rows 2 and 3 share transaction 7. The values cover a quote, a
    // whole-number double, a nested object, a null and a column name that contains a quote.
    return {
        row(1, QVariant(), QStringLiteral("not json")),
        row(2, 7, QStringLiteral(R"({"op":"put","type":"orders","id":"o1","data":{"total":2.0,"note":"O'Brien","paid":true,"meta":{"a":1},"gone":null}})")),
        row(3, 7, QStringLiteral(R"({"op":"PATCH","type":"order_items","id":"i1","data":{"qty":2,"a\"b":1.5e-7}})")),
        row(4, 9, QStringLiteral(R"({"op":"DELETE","type":"orders","id":"o2"})")),
        row(5, 9, QString()), // an empty payload is left out
    };
}

QDateTime moment() { return QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 89), QTimeZone::utc()); }
} // namespace

TEST(RescueDump, SqlScriptMatchesTheGoldenFile)
{
    const std::vector<PendingSyncOp> ops = PendingSyncDumpBuilder::psCrudRowsToOps(smallQueue(), {});
    ASSERT_EQ(ops.size(), 4u);
    // The line break in the last argument matters because header values are written in SQL comment
    // lines, where a raw break would end the comment and turn the rest into a statement.
    const QString sql = PendingSyncDumpBuilder::renderSql(
        moment(), ops, QStringLiteral("A1-b2-C3"), QStringLiteral("Pharmacy A"),
        QStringLiteral("11111111-2222-4333-8444-555555555555"), QStringLiteral("logout"), QStringLiteral("user-7"),
        QStringLiteral("Sam\nLee"));
    // The whole script is compared byte for byte, so any change to the rendering, even in spacing,
    // needs the golden file updated with it.
    QFile golden(QStringLiteral(KAVELO_SOURCE_DIR "/tests/session_end/golden/small_queue.sql"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(sql.toUtf8().toStdString(), golden.readAll().toStdString());
}

TEST(RescueDump, LiteralsAndIdentifiers)
{
    // Numbers and booleans are quoted like text, and 2 and 2.0 stay distinct. NaN and infinity
    // become NULL.
    EXPECT_EQ(literal(Json(nullptr)), "NULL");
    EXPECT_EQ(literal(Json(true)), "'true'");
    EXPECT_EQ(literal(Json(2)), "'2'");
    EXPECT_EQ(literal(Json(2.0)), "'2.0'");
    EXPECT_EQ(literal(Json(1e21)), "'1e+21'");
    EXPECT_EQ(literal(Json(0.1)), "'0.1'");
    EXPECT_EQ(literal(Json(std::nan(""))), "NULL");
    EXPECT_EQ(literal(Json(std::numeric_limits<double>::infinity())), "NULL");
    EXPECT_EQ(literal(Json("O'Brien")), "'O''Brien'");
    // The explicit length is needed: built from the bare literal, the string would stop at the NUL
    // and hold only "a". The renderer drops the NUL and keeps what follows.
    EXPECT_EQ(literal(Json(std::string("a\0b", 3))), "'ab'");
    EXPECT_EQ(literal(Json("back\\slash")), "'back\\slash'");
    EXPECT_EQ(identifier(QStringLiteral("a\"b")), "\"a\"\"b\"");
}

TEST(RescueDump, PutWithOnlyIdAndSkippedPatches)
{
    // With no column besides the id there is nothing to update on a conflict, so the insert must
    // end in DO NOTHING.
    PendingSyncOp put = pendingOp(QStringLiteral("sidelined"), QStringLiteral("PUT"), QStringLiteral("t"), QStringLiteral("x"));
    put.data = Json{{"id", "x"}};
    PendingSyncOp emptyPatch = pendingOp(QStringLiteral("ps_crud"), QStringLiteral("PATCH"), QStringLiteral("t"), QStringLiteral("x"));
    PendingSyncOp idPatch = emptyPatch;
    idPatch.data = Json{{"id", "x"}};
    // An unknown verb is not dropped: its raw data is written out as a comment, so the operation
    // stays visible in the script without being run.
    PendingSyncOp odd = pendingOp(QStringLiteral("ps_crud"), QStringLiteral("merge"), QStringLiteral("t"), QStringLiteral("x"));
    const QString sql = PendingSyncDumpBuilder::renderSql(moment(), {put, emptyPatch, idPatch, odd}, std::nullopt,
                                                          std::nullopt, QStringLiteral("r"), QStringLiteral("logout"),
                                                          std::nullopt, std::nullopt);
    EXPECT_TRUE(sql.contains("INSERT INTO \"t\" (\"id\") VALUES ('x')\n  ON CONFLICT (id) DO NOTHING;\n"));
    EXPECT_TRUE(sql.contains("-- PATCH with no changed columns for \"t\"/x — skipped.\n"));
    EXPECT_TRUE(sql.contains("-- PATCH touching only `id` for \"t\"/x — skipped.\n"));
    EXPECT_TRUE(sql.contains("-- Unsupported op \"merge\" for \"t\"/x; raw data:\n-- {}\n"));
    EXPECT_TRUE(sql.contains("-- pharmacy         : -\n-- organization_id  : -\n-- user             : - (-)\n"));
    EXPECT_TRUE(sql.endsWith("\nCOMMIT;\n\n"));
}

TEST(RescueDump, FileNamesAndSpoolRoundTripKeepTheChecksum)
{
    PendingSyncDump dump;
    dump.generatedAt = moment();
    dump.organizationId = QStringLiteral("A1-b2-C3");
    EXPECT_EQ(dump.fileName(), "pending-sync-A1b2C3-2025-03-04T05-06-07-089Z.sql");
    // Dashes are removed and the id is cut to eight characters: Q7x9-Zk2p-Lm becomes Q7x9Zk2p,
    // while A1-b2-C3 has just six left and stays whole.
    dump.organizationId = QStringLiteral("Q7x9-Zk2p-Lm");
    EXPECT_EQ(dump.fileName(), "pending-sync-Q7x9Zk2p-2025-03-04T05-06-07-089Z.sql");
    dump.organizationId.reset();
    EXPECT_EQ(dump.fileName(), "pending-sync-unknown-2025-03-04T05-06-07-089Z.sql");

    // The window begins at queue id 3, so row 3 carries the operator and row 2 does not, although
    // both belong to transaction 7. Attribution follows the queue id, not the transaction.
    dump.operations = PendingSyncDumpBuilder::psCrudRowsToOps(smallQueue(), {OperatorWindow{3, OperatorActor{QStringLiteral("op-1"), QStringLiteral("g-1")}}});
    dump.reference = QStringLiteral("ref");
    dump.trigger = QStringLiteral("session_expired");
    dump.checksum = checksumOf(dump.operationsJson());
    EXPECT_EQ(dump.checksum.size(), 64);
    const QString json = dump.operationsJson();
    EXPECT_TRUE(json.contains(R"("total":2.0)"));
    EXPECT_TRUE(json.contains(R"("crud_id":3,"tx_id":7,"actor_user_id":"op-1","actor_grant_id":"g-1")"));
    EXPECT_FALSE(json.contains(R"("crud_id":2,"tx_id":7,"actor)"));
    const Json meta = dump.toMetaJson();
    EXPECT_EQ(meta["generated_at"], "2025-03-04T05:06:07.089Z");
    EXPECT_EQ(meta["tables"].dump(), R"(["order_items","orders"])");
    // The unreadable row is counted under the empty name but is missing from the table list above.
    // The counts keep the order of first appearance, while the list is sorted.
    EXPECT_EQ(meta["table_counts"].dump(), R"({"":1,"orders":2,"order_items":1})");
    EXPECT_EQ(meta["organization_id"], nullptr);

    const PendingSyncDump back = PendingSyncDump::fromSpoolJson(dump.toSpoolJson("/o", "/s"), json, QStringLiteral("SQL"));
    // The checksum is taken over this text, so the round trip must reproduce it exactly: reordered
    // keys, or 2.0 turned into 2, would break the match.
    EXPECT_EQ(back.operationsJson(), json);
    EXPECT_EQ(checksumOf(back.operationsJson()), dump.checksum);
    EXPECT_EQ(back.generatedAt, dump.generatedAt);
    EXPECT_EQ(back.sqlScript, "SQL");
    try {
        // An object instead of an array must throw, and the message names the type found. If
        // nothing is thrown, FAIL() ends the test here.
        PendingSyncDump::fromSpoolJson(Json::object(), QStringLiteral("{}"), QString());
        FAIL();
    } catch (const std::exception &e) {
        EXPECT_EQ(std::string(e.what()), "Spooled operations file is not a JSON array (got object)");
    }
}
