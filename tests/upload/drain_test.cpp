#include "core/api_helper/cancel_token.h"
#include "services/sync/kavelo_power_sync_connector.h"
#include "services/upload/drain_lock_file.h"
#include "services/upload/headless_upload_core.h"
#include "support/eventually.h"
#include "support/scripted_http_server.h"
#include "upload_fixture.h"

#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/app_flags.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using namespace standin_test;

namespace {

// Gathers what a drain reports through its callbacks, in call order. The callbacks hold a
// reference to it, so it must outlive the drain.
struct Captured {
    std::vector<SidelinedBatch> parked;
    // An empty element means the failure was reported without an HTTP status.
    std::vector<std::optional<int>> failures;
    std::vector<QString> notices;
};

// The returned options refer to c and do not copy it, so they must not be used after c is gone.
DrainOptions parkingInto(Captured &c)
{
    DrainOptions o;
    // The push happens before any suspension, and QCoro tasks start at once, so the batch is
    // recorded by the time the call returns.
    o.onSideline = [&c](SidelinedBatch b) -> QCoro::Task<void> {
        c.parked.push_back(b);
        co_return;
    };
    return o;
}

// Lists the keys in iteration order. The expected lists are not alphabetical ("organization_id"
// precedes "operations"), so the comparisons also check the order of keys in the body and need a
// Json type that keeps insertion order.
std::vector<std::string> keysOf(const Json &j)
{
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

} // namespace

class UploadDrainTest : public UploadTest {
protected:
    // Runs one drain to its end and returns its result; an exception from the drain reaches the
    // caller through awaitTask. kOrgA is the organization handed in, though the rows' own
    // organization can decide the routing, as the test with kOrgB shows.
    DrainResult drain(QString url, Captured &c, bool rethrow = false, DrainOptions o = {})
    {
        // This replaces the whole struct. A test that sets another option must therefore start
        // from parkingInto(c), as the sessionStillCurrent case does.
        if (!o.onSideline)
            o = parkingInto(c);
        UploadFailureCallback onFailure = [&c](int, std::optional<int> s, std::optional<Json>, std::exception_ptr) {
            c.failures.push_back(s);
        };
        PermanentParkCallback onPark = [&c](QString reason, std::optional<QString>, QStringList) { c.notices.push_back(reason); };
        return awaitTask(drainCrudQueue(&db, &client, url, onFailure, onPark, kOrgA, rethrow, token, o));
    }
};

// Pins the chunk size of 500 from both sides: a transaction of exactly 500 stays whole, and one
// more operation splits it.
TEST_F(UploadDrainTest, FiveHundredGoInOneRequestAndFiveHundredOneInTwo)
{
    ScriptedHttpServer scripted;
    insertCustomers("c500-", 500);
    insertCustomers("c501-", 501);
    Captured c;
    const DrainResult r = drain(scripted.baseUrl("/powersync/upload"), c);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.pending, 0);
    const auto requests = scripted.requests();
    // One request for the 500 rows, then two for the 501: 500 operations and 1.
    ASSERT_EQ(requests.size(), 3u);
    const Json first = Json::parse(requests[0].body);
    EXPECT_EQ(keysOf(first), (std::vector<std::string>{"organization_id", "operations"}));
    EXPECT_EQ(first["operations"].size(), 500u);
    const Json second = Json::parse(requests[1].body);
    const Json third = Json::parse(requests[2].body);
    // The three chunk keys come after the usual two and appear just on a split transaction; the
    // first body above lacks them.
    EXPECT_EQ(keysOf(second),
              (std::vector<std::string>{"organization_id", "operations", "upload_group", "chunk_index", "chunk_count"}));
    EXPECT_EQ(second["operations"].size(), 500u);
    EXPECT_EQ(third["operations"].size(), 1u);
    // chunk_index counts from 1, so the two parts are 1 and 2 of a chunk_count of 2.
    EXPECT_EQ(second["chunk_index"], 1);
    EXPECT_EQ(third["chunk_index"], 2);
    EXPECT_EQ(third["chunk_count"], 2);
    // The shared group value is what ties the parts of one transaction together.
    EXPECT_EQ(second["upload_group"], third["upload_group"]);
    for (const auto &request : requests)
        EXPECT_EQ(request.header("Authorization"), "Bearer " + token.toStdString());
    // The token went with the drain's requests only: the client's defaults are the session's.
    EXPECT_FALSE(client.options().headers.contains("Authorization"));
    const Json op = first["operations"][0];
    // Without an operator log entry the operation carries no actor keys at all, not even null
    // ones.
    EXPECT_EQ(keysOf(op), (std::vector<std::string>{"op", "table", "id", "data"}));
    EXPECT_EQ(op["op"], "INSERT");
}

TEST_F(UploadDrainTest, AgainstTheStandinEveryRowArrivesIncludingChunkedOnes)
{
    insertCustomers("s-", 501);
    // The update is a later transaction than the insert of the same row, so finding "Renamed"
    // below also shows that the queue order was kept.
    awaitTask(db.execute("UPDATE customers SET nickname = ? WHERE id = ?", {QString("Renamed"), QString("s-7")}));
    Captured c;
    const DrainResult r = drain(uploadUrl, c);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.pending, 0);
    // Row numbers start at 0, so s-500 is the 501st row and travels alone in the second chunk.
    EXPECT_EQ(server->row("customers", "s-500")["nickname"], "Customer 500");
    EXPECT_EQ(server->row("customers", "s-7")["nickname"], "Renamed");
    EXPECT_TRUE(c.parked.empty());
}

// A 409 takes the whole transaction out of the queue into one parked batch, and the drain goes on.
TEST_F(UploadDrainTest, ConflictParksAtOnceAndTheNextTransactionStillGoes)
{
    server->scriptNext("POST", "powersync/upload", {409, R"({"message":"conflict"})", 0});
    insertCustomers("first-", 2);
    insertCustomers("second-", 1);
    Captured c;
    const DrainResult r = drain(uploadUrl, c);
    // A parked transaction counts as dealt with, so the drain has not failed and nothing is
    // pending.
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.pending, 0);
    ASSERT_EQ(c.parked.size(), 1u);
    const SidelinedBatch &b = c.parked[0];
    EXPECT_TRUE(b.id.startsWith("batch|"));
    EXPECT_EQ(b.opCount(), 2);
    EXPECT_EQ(b.organizationId, kOrgA);
    // The refused send itself is the first attempt.
    EXPECT_EQ(b.attempts, 1);
    EXPECT_EQ(b.lastStatusCode, 409);
    EXPECT_EQ(b.permanentReason, QString("http_409"));
    EXPECT_TRUE(b.lastError->contains("conflict"));
    EXPECT_EQ(b.ops[0].op, "INSERT");
    EXPECT_EQ(c.notices, (std::vector<QString>{"http_409"}));
    EXPECT_EQ(server->row("customers", "second-0")["nickname"], "Customer 0");
    // The scripted answer took the place of storing, so the parked rows are absent on the server.
    EXPECT_TRUE(server->row("customers", "first-0").is_null());
}

// A 500 is not parked at once: the transaction keeps its place at the head of the queue, and those
// behind it wait so that order is kept.
TEST_F(UploadDrainTest, ServerErrorStaysQueuedAndStopsTheDrain)
{
    server->scriptNext("POST", "powersync/upload", {500, R"({"message":"boom"})", 0});
    insertCustomers("a-", 2);
    insertCustomers("b-", 1);
    Captured c;
    const DrainResult r = drain(uploadUrl, c);
    EXPECT_TRUE(r.failed);
    // Pending counts operations, not transactions: 2 + 1.
    EXPECT_EQ(r.pending, 3);
    EXPECT_TRUE(c.parked.empty());
    EXPECT_EQ(c.failures, (std::vector<std::optional<int>>{500}));
    EXPECT_TRUE(server->row("customers", "b-0").is_null()); // the second was never sent

    server->scriptNext("POST", "powersync/upload", {500, "{}", 0});
    // With rethrow set, the same kind of failure comes out as an exception rather than as a
    // result, and the queue is still left whole.
    EXPECT_THROW(drain(uploadUrl, c, true), HttpError);
    EXPECT_EQ(pending(), 3);
    // No scripted answer remains, so this drain delivers both transactions.
    EXPECT_EQ(drain(uploadUrl, c).pending, 0);
}

TEST_F(UploadDrainTest, RefusedConnectionNeverParksNorCounts)
{
    insertCustomers("off-", 2);
    server->stop();
    Captured c;
    // Six rounds are one more than the five failures at which the ledger can give up on a
    // transaction.
    for (int i = 0; i < 6; ++i) {
        const DrainResult r = drain(uploadUrl, c);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.pending, 2);
    }
    EXPECT_TRUE(c.parked.empty());
    const auto tx = awaitTask(db.getNextCrudTransaction());
    ASSERT_TRUE(tx);
    // Parking also needs ten minutes to pass, which this loop does not take, so the count of 0 is
    // the telling check: a refused connection is not recorded against the transaction.
    EXPECT_EQ(TransactionFailureLedger::failuresFor("tx:" + QString::number(tx->transactionId)), 0);
}

// Covers a transaction that holds just a delete, the choice of organization, operator attribution
// by queue id, and the amount worked out for an expense.
TEST_F(UploadDrainTest, DeletesOnlyRoutingActorsAndExpenses)
{
    ScriptedHttpServer scripted;
    insertCustomers("d-", 1);
    // Empties the queue of the seed insert, so that the delete below is a transaction of its own.
    awaitTask(db.execute("DELETE FROM ps_crud"));
    awaitTask(db.execute("DELETE FROM customers WHERE id = ?", {QString("d-0")}));
    // Attribution: entries from queue id 4 on belong to operator u-9 with grant g-1.
    const QString otherOrg = kOrgB;
    // One transaction, so its operations share a request. The ids go on counting past the cleared
    // row: the seed insert took 1 and the delete 2, so the customer insert gets 3, the update 4
    // and the expense 5. That is why first_crud_id 4 leaves the insert without an actor and marks
    // the update.
    awaitTask(db.writeTransaction([otherOrg](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        const QVariantList a1{QString("c-b"), otherOrg, QString("B")};
        co_await tx.execute("INSERT INTO customers(id, organization_id, nickname) VALUES (?, ?, ?)", a1);
        const QVariantList a2{QString("w1"), 4, QString("u-9"), QString("g-1")};
        co_await tx.execute(
            "INSERT INTO terminal_operator_log(id, first_crud_id, actor_user_id, actor_grant_id) VALUES (?, ?, ?, ?)", a2);
        const QVariantList a3{QString("c-b")};
        // The null here must not disturb the routing: the request still goes to the organization
        // carried by the insert.
        co_await tx.execute("UPDATE customers SET organization_id = NULL WHERE id = ?", a3);
        const QVariantList a4{QString("e-1"), 300.0, QString("monthly"), QString("2026-02-01")};
        co_await tx.execute("INSERT INTO expenses(id, total, type, from_date) VALUES (?, ?, ?, ?)", a4);
    }));
    Captured c;
    const DrainResult r = drain(scripted.baseUrl("/powersync/upload"), c);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.pending, 0);
    const auto requests = scripted.requests();
    ASSERT_EQ(requests.size(), 1u); // the delete-only transaction needed no request
    const Json body = Json::parse(requests[0].body);
    EXPECT_EQ(body["organization_id"], kOrgB); // routed to the pharmacy the rows carry
    const Json &ops = body["operations"];
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_FALSE(ops[0].contains("actor_user_id"));
    EXPECT_EQ(ops[1]["op"], "PATCH");
    EXPECT_EQ(ops[1]["actor_user_id"], "u-9");
    EXPECT_EQ(ops[1]["actor_grant_id"], "g-1");
    // The row was inserted without daily_amount. February 2026 has 28 days, so a monthly total of
    // 300 gives 300 / 28, about 10.71 a day.
    EXPECT_NEAR(ops[2]["data"]["daily_amount"].get<double>(), 300.0 / 28, 1e-9);
}

TEST_F(UploadDrainTest, DrainOnceHoldsTheLockFileOnlyWhileItRuns)
{
    auto connector = std::make_shared<KaveloPowerSyncConnector>();
    QStringList shown;
    connector->showDanger = [&](QString title, QString) { shown << title; };
    Captured c;
    connector->onSideline = parkingInto(c).onSideline;
    const QString lockPath = awaitTask(DrainLockFile::defaultPath());
    insertCustomers("l-", 1);
    server->scriptNext("POST", "powersync/upload", {200, "{}", 400});
    bool done = false;
    // Everything the coroutine needs comes in as a parameter and is kept in its frame; the
    // shared_ptr by value keeps the connector alive across suspensions.
    auto run = [](std::shared_ptr<KaveloPowerSyncConnector> k, syncdb::Database *d, bool *flag) -> QCoro::Task<void> {
        co_await k->drainOnce(d, true);
        *flag = true;
    };
    // The task is not awaited. It runs on while the test looks at the lock, so the test has to see
    // done before its locals go out of scope.
    run(connector, &db, &done);
    ASSERT_EVENTUALLY(QFile::exists(lockPath));
    EXPECT_TRUE(PowerSyncManager::activeUploadCancelToken);
    const std::optional<DrainLockInfo> info = DrainLockFile::readNow(lockPath);
    ASSERT_TRUE(info && info->token);
    EXPECT_TRUE(info->token->startsWith("fg "));
    ASSERT_EVENTUALLY(done);
    // Both signs of a running drain, the lock file and the active cancel token, must be gone once
    // it ends.
    EXPECT_FALSE(QFile::exists(lockPath));
    EXPECT_FALSE(PowerSyncManager::activeUploadCancelToken);
    EXPECT_EQ(pending(), 0);
}

TEST_F(UploadDrainTest, PreconditionsAndTeardownGate)
{
    auto connector = std::make_shared<KaveloPowerSyncConnector>();
    insertCustomers("p-", 1);
    // Turns the outcome into text: the precondition's message, or "drained" when nothing was
    // thrown.
    auto message = [&](bool owned) -> QString {
        try {
            awaitTask(connector->drainOnce(&db, true, {}, owned));
        } catch (const UploadPreconditionException &e) {
            return e.message;
        }
        return "drained";
    };
    token.clear();
    selectedOrg.reset();
    // Token and organization are both missing here, so this also fixes the order of the checks:
    // the token comes first.
    EXPECT_EQ(message(false), "no authentication token");
    EXPECT_EQ(connector->lastPreconditionMessage, QString("no authentication token"));
    token = QString::fromStdString(login("a@test.kavelo"));
    EXPECT_EQ(message(false), "no organization selected");
    selectedOrg = QString(kOrgA);

    sessionInvalidatingObs().set(true);
    EXPECT_EQ(message(false), "session teardown in progress");
    // None of the three refusals took anything out of the queue.
    EXPECT_EQ(pending(), 1);
    // The owned flag lets a drain through while the teardown flag is still set, so the last rows
    // can go up during a teardown.
    EXPECT_EQ(message(true), "drained");
    sessionInvalidatingObs().set(false);
    EXPECT_EQ(pending(), 0);
}

TEST_F(UploadDrainTest, ADrainWhoseSessionEndedSendsNothingMoreWithItsToken)
{
    // A sign-out or a switch while the first transaction is on its way: the rest of the queue stays for
    // the session it belongs to, and nothing more goes up with the token the drain started with.
    auto connector = std::make_shared<KaveloPowerSyncConnector>();
    insertCustomers("first-", 1);
    insertCustomers("second-", 1);
    const SessionState before = SessionContext::current();
    SessionState signedIn = before;
    signedIn.userId = QString("user-a");
    signedIn.organizationId = QString(kOrgA);
    SessionContext::publish(signedIn);
    server->scriptNext("POST", "powersync/upload", {200, "{}", 400});
    QString outcome;
    auto run = [](std::shared_ptr<KaveloPowerSyncConnector> k, syncdb::Database *d, QString *out) -> QCoro::Task<void> {
        try {
            co_await k->drainOnce(d, true);
            *out = "drained";
        } catch (const UploadPreconditionException &e) {
            *out = e.message;
        }
    };
    run(connector, &db, &outcome);
    auto uploadsArrived = [this] {
        int n = 0;
        // The log holds other requests too, so method and path are both matched.
        for (const standin::LoggedRequest &r : server->requestLog())
            n += r.method == "POST" && r.path == "powersync/upload";
        return n;
    };
    ASSERT_EVENTUALLY(uploadsArrived() == 1);
    // The organization stays the same; the change of user alone must end the session for the
    // running drain.
    SessionState next = signedIn;
    next.userId = QString("user-b");
    SessionContext::publish(next);
    // Both ways out of the coroutine set outcome, so a non-empty text means it has ended and no
    // longer uses these locals.
    ASSERT_EVENTUALLY(!outcome.isEmpty());
    SessionContext::publish(before);
    EXPECT_EQ(outcome, "the session ended during the upload");
    EXPECT_EQ(uploadsArrived(), 1);
    // The first transaction was already on its way and is done; the second stays queued.
    EXPECT_EQ(pending(), 1);

    // The queue's drain asks before each transaction: the one after the session ended stays queued.
    Captured c;
    DrainOptions options = parkingInto(c);
    int asked = 0;
    // Answers true to the first question and false from the second on. The queue holds second- and
    // third-, so one goes up and one is left.
    options.sessionStillCurrent = [&asked] { return ++asked == 1; };
    insertCustomers("third-", 1);
    EXPECT_THROW(drain(uploadUrl, c, false, options), UploadPreconditionException);
    EXPECT_EQ(pending(), 1);
}

// What counts as the same notice is the text shown, not the raw detail: two conflicts on different
// email values give one message, and the http_409 gives the second.
TEST_F(UploadDrainTest, ParkNoticesShowOncePerDistinctNotice)
{
    KaveloPowerSyncConnector connector;
    std::vector<QString> messages;
    connector.showDanger = [&](QString, QString m) { messages.push_back(m); };
    connector._notifyPermanentSideline("unique_conflict", QString("Key (email)=(a@b.c) already exists."), {"customers"});
    connector._notifyPermanentSideline("unique_conflict", QString("Key (email)=(x@y.z) already exists."), {"customers"});
    connector._notifyPermanentSideline("http_409", std::nullopt, {"customers"});
    ASSERT_EQ(messages.size(), 2u);
    // Comparing through tx lets the expectation follow whichever language is active.
    EXPECT_TRUE(messages[0].contains(tx(u"البريد", u"email", u"e-posta")));
    EXPECT_EQ(messages[1], tx(u"تعذّر حفظ بعض التغييرات على الخادم. تواصل مع الدعم.",
                              u"Some changes could not be saved on the server. Contact support.",
                              u"Bazi degisiklikler sunucuya kaydedilemedi. Destege basvurun."));
}

// Throughput and event-loop responsiveness of a large drain (run by hand with
// --gtest_also_run_disabled_tests; figures go to the console).
TEST_F(UploadDrainTest, DISABLED_DrainsTenThousandOperations)
{
    awaitTask(db.writeTransaction([](syncdb::WriteContext &) -> QCoro::Task<void> { co_return; }));
    // 1000 transactions of 10 operations, so the cost per transaction weighs in as well as the
    // cost per row.
    for (int t = 0; t < 1000; ++t)
        insertCustomers(QString("bench-%1-").arg(t), 10);
    ASSERT_EQ(pending(), 10000);
    qint64 last = QDateTime::currentMSecsSinceEpoch();
    qint64 worstGap = 0;
    // The timer fires on the event loop the drain shares, so a late tick shows how long the loop
    // was held up; a gap near 5 ms means it was not.
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        worstGap = std::max(worstGap, now - last);
        last = now;
    });
    probe.start();
    Captured c;
    ScriptedHttpServer scripted;
    const QString url = qEnvironmentVariableIsSet("KAVELO_BENCH_SCRIPTED") ? scripted.baseUrl("/powersync/upload") : uploadUrl;
    QElapsedTimer clock;
    clock.start();
    const DrainResult r = drain(url, c);
    const double seconds = clock.elapsed() / 1000.0;
    probe.stop();
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.pending, 0);
    std::printf("drained 10000 ops in %.2f s: %.0f ops/s; longest event-loop gap %lld ms\n", seconds, 10000 / seconds,
                static_cast<long long>(worstGap));
}
