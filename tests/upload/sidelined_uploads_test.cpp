/*
 * Tests the store of parked upload batches and the passes that send them again. Batches go in
 * through addBatch and are kept in a storage box; retry posts them, removes those that succeed and
 * records the failure on the others. The fixture points the service at a scripted server and
 * replaces the clock and the session lookups, so that waits of a day and changes of user take no
 * real time. Those replacements are global and are put back in TearDown.
 */
#include "core/api_helper/app_interceptors.h"
#include "core/api_helper/http_client.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/config/env_config.h"
#include "core/session/session_context.h"
#include "services/sync/power_sync_manager.h"
#include "core/utils/clock.h"
#include "services/upload/sidelined_uploads_service.h"
#include "services/upload/upload_session.h"
#include "support/await_task.h"
#include "support/eventually.h"
#include "support/scripted_http_server.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <syncdb/database.h>

using Json = nlohmann::ordered_json;

namespace {

// Makes the smallest batch: one PATCH without an actor, for org-a. Each batch thus adds 1 to the
// operation count unless a test extends it.
SidelinedBatch batchOf(const QString &id, const QString &table, const QString &rowId,
                       std::optional<QString> reason = std::nullopt, qint64 attempts = 1)
{
    SidelinedBatch b;
    b.id = id;
    b.ops.append(SidelinedOperation{table, "PATCH", rowId, QVariantMap{{"nickname", "x"}}, std::nullopt, std::nullopt});
    b.organizationId = "org-a";
    b.attempts = attempts;
    b.permanentReason = reason;
    return b;
}

class SidelinedTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        const QString env = QDir(home.path()).filePath("test.env");
        QFile f(env);
        f.open(QIODevice::WriteOnly);
        // The server's address is not known until it runs, so the file is written here, and it is
        // loaded before the service is made.
        f.write(("APP_ENV=dev\nAPI_BASE_URL=" + server.baseUrl("/") + "\n").toUtf8());
        f.close();
        EnvConfig::loadFile(env);
        StorageBox::closeAllForTests();
        // Back-off is measured against this clock, so a test passes time by adding to nowMs.
        Clock::setNowForTesting([this] { return QDateTime::fromMSecsSinceEpoch(nowMs); });
        UploadSession::token = [] { return std::optional<QString>("tok"); };
        UploadSession::currentUserId = [] { return std::optional<QString>("user-1"); };
        // Gives null until openDb has run, so most tests go without local rows to look up.
        UploadSession::database = [this]() -> syncdb::Database * { return db.isOpen() ? &db : nullptr; };
        service = std::make_unique<SidelinedUploadsService>();
        service->client = &client;
        awaitTask(service->init());
    }
    void TearDown() override
    {
        // The database is closed while the fixture is whole; the lookups reset below hold this and
        // must not outlive it.
        if (db.isOpen())
            awaitTask(db.close());
        Clock::setNowForTesting(nullptr);
        UploadSession::resetToDefaults();
    }
    void openDb()
    {
        QDir().mkpath(home.appData());
        awaitTask(db.open(QDir(home.appData()).filePath("s.db"), "k", PowerSyncManager::_loadSchema()));
    }
    Json body(size_t i) const { return Json::parse(server.requests().at(i).body); }

    // Members are destroyed in reverse order, so the service goes before the client it points to
    // and the database it looks up.
    ScriptedHttpServer server;
    HttpClient client;
    syncdb::Database db;
    std::unique_ptr<SidelinedUploadsService> service;
    qint64 nowMs = 1'800'000'000'000LL;
};

std::vector<std::string> keysOf(const Json &j)
{
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

} // namespace

// Covers three stored forms: the current one, a flat entry for a single operation, and that same
// entry as JSON text inside a string.
TEST_F(SidelinedTest, StoreKeepsKeyOrderAcrossARestartAndReadsLegacyEntries)
{
    SidelinedBatch b = batchOf("batch|1", "customers", "c1", QString("http_409"));
    b.ops[0].actorUserId = "u1";
    b.lastStatusCode = 409;
    awaitTask(service->addBatch(b));
    StorageBox box = StorageBox::open(AppStorage::scopedBoxName("sidelined_uploads"));
    Json items = *box.read("items");
    // The flat form has no id and no ops list; the operation's fields sit beside the organization.
    Json legacy = {{"table", "products"}, {"op", "PUT"}, {"rowId", "p1"}, {"data", {{"name", "n"}}}, {"organizationId", "org-a"}};
    items.push_back(legacy);
    items.push_back(Json(legacy.dump())); // an element stored as JSON text
    items.push_back(Json{{"id", 5}});     // unreadable: skipped
    box.write("items", items);
    StorageBox::flushAll();
    StorageBox::closeAllForTests();

    auto reopened = std::make_unique<SidelinedUploadsService>();
    awaitTask(reopened->init());
    const QList<SidelinedBatch> all = reopened->getAll();
    // Four elements were stored, and the one that cannot be read is dropped without losing its
    // neighbours.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(reopened->opCountNotifier.get(), 3);
    // The flat entry has no id, so one with this prefix is made up for it on reading.
    EXPECT_TRUE(all[1].id.startsWith("batch|legacy|"));
    EXPECT_EQ(all[1].ops[0].op, "PUT");
    const Json stored = all[0].toJson();
    // Unset batch fields are written as null, as lastError shows, while an unset field of an
    // operation is left out: there is no grant key in the list below.
    EXPECT_EQ(keysOf(stored), (std::vector<std::string>{"id", "ops", "organizationId", "attempts", "lastAttemptMs",
                                                         "lastStatusCode", "lastError", "permanentReason"}));
    EXPECT_EQ(keysOf(stored["ops"][0]), (std::vector<std::string>{"table", "op", "rowId", "data", "actorUserId"}));
    EXPECT_TRUE(stored["lastError"].is_null());

    // The next write keeps only what could be read, in the current form.
    EXPECT_EQ(awaitTask(reopened->removeByRowId("nothing", "customers")), 0);
    awaitTask(reopened->addBatch(batchOf("batch|2", "customers", "c2")));
    const Json rewritten = *StorageBox::open(AppStorage::scopedBoxName("sidelined_uploads")).read("items");
    // The three readable batches plus the new one.
    ASSERT_EQ(rewritten.size(), 4u);
    EXPECT_TRUE(rewritten[1].contains("ops"));
}

TEST_F(SidelinedTest, RetrySendsWholeBatchRemovesOnSuccessAndCountsFailures)
{
    awaitTask(service->addBatch(batchOf("batch|ok", "customers", "c1")));
    awaitTask(service->addBatch(batchOf("batch|bad", "customers", "c2")));
    SidelinedBatch blank = batchOf("batch|blank", "customers", "c3");
    // Spaces alone count as no organization.
    blank.organizationId = "   ";
    awaitTask(service->addBatch(blank));
    // The answers are used in the order the batches were added: the first succeeds and the second
    // fails.
    server.script("/powersync/upload", {200, "{}"});
    server.script("/powersync/upload", {500, R"({"message":"no"})"});
    awaitTask(service->retry());
    ASSERT_EQ(server.requests().size(), 2u); // the blank organisation is never sent
    EXPECT_EQ(keysOf(body(0)), (std::vector<std::string>{"organization_id", "operations"}));
    EXPECT_EQ(body(0)["operations"][0]["op"], "PATCH");
    EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer tok");
    EXPECT_FALSE(client.options().headers.contains("Authorization")); // the session's defaults are left alone
    const QList<SidelinedBatch> left = service->getAll();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].id, "batch|bad");
    // The batch began with 1 attempt and the failed send makes it 2. The blank one was skipped, so
    // its count stays at 1.
    EXPECT_EQ(left[0].attempts, 2);
    EXPECT_EQ(left[0].lastStatusCode, 500);
    EXPECT_EQ(left[0].lastAttemptMs, nowMs);
    EXPECT_EQ(left[1].attempts, 1);
    EXPECT_TRUE(service->firstPassDone());
}

TEST_F(SidelinedTest, CeilingMovesToSlowLaneAndBackoffsHold)
{
    // One failure short of the ceiling, so a single pass takes it from 99 to 100.
    awaitTask(service->addBatch(batchOf("batch|fast", "customers", "c1", std::nullopt, 99)));
    server.setDefault({422, R"({"reason":"made_up"})"});
    awaitTask(service->retry());
    SidelinedBatch b = service->getAll().at(0);
    EXPECT_EQ(b.attempts, 100);
    EXPECT_EQ(b.permanentReason, QString("retry_ceiling"));
    // Slow lane: nothing for a day, then one try.
    nowMs += 23 * 3600 * 1000LL;
    awaitTask(service->retry());
    EXPECT_EQ(server.requests().size(), 1u);
    nowMs += 3600 * 1000LL;
    awaitTask(service->retry());
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(service->getAll().at(0).permanentReason, QString("retry_ceiling"));

    struct Case {
        qint64 attempts;
        qint64 minutes;
    };
    // The wait doubles with each attempt, 2 to the power of attempts - 1 in minutes, up to 30: 1
    // gives 1, 3 gives 4, and 6 would give 32 but is cut to 30.
    for (const Case c : {Case{1, 1}, Case{3, 4}, Case{6, 30}, Case{9, 30}})
        EXPECT_EQ(SidelinedUploadsService::slowLaneBackoffMs(batchOf("x", "t", "r", QString("repeated_failure"), c.attempts)),
                  c.minutes * 60 * 1000)
            << c.attempts;
    // Other permanent reasons wait a full day, even after one attempt.
    EXPECT_EQ(SidelinedUploadsService::slowLaneBackoffMs(batchOf("x", "t", "r", QString("http_409"), 1)), 24 * 3600 * 1000LL);
}

// When the server names a parent row it lacks, the local copy of that row is put into the batch so
// that a later pass can send both. Four answers are scripted for four passes: a new parent, the
// same one again, a table that is not accepted, and a second parent.
TEST_F(SidelinedTest, MissingParentIsRefiledWithoutNullsOrSecrets)
{
    openDb();
    awaitTask(db.execute("INSERT INTO customers(id, organization_id, nickname, phone_num_1) VALUES (?, ?, ?, NULL)",
                         {QString("cust-1"), QString("org-a"), QString("Ali")}));
    // password and remember_token are filled in so that their absence below means something.
    awaitTask(db.execute("INSERT INTO users(id, name, password, remember_token) VALUES (?, ?, ?, ?)",
                         {QString("user-9"), QString("Sara"), QString("hash"), QString("rt")}));
    SidelinedBatch b = batchOf("batch|child", "customer_transactions", "t1");
    b.ops[0].actorUserId = "op-1";
    awaitTask(service->addBatch(b));
    server.script("/powersync/upload",
                  {422, R"({"reason":"missing_parent_row","missing_parent":{"table":"customers","id":"cust-1"}})"});
    server.script("/powersync/upload",
                  {422, R"({"reason":"missing_parent_row","missing_parent":{"table":"customers","id":"cust-1"}})"});
    server.script("/powersync/upload", {422, R"({"reason":"missing_parent_row","missing_parent":{"table":"orders","id":"o"}})"});
    server.script("/powersync/upload",
                  {422, R"({"reason":"missing_parent_row","missing_parent":{"table":"users","id":"user-9"}})"});
    awaitTask(service->retry());
    SidelinedBatch stored = service->getAll().at(0);
    // The first pass changes the stored batch but does not send it again; the parent goes up with
    // the next pass.
    ASSERT_EQ(stored.opCount(), 2);
    EXPECT_EQ(stored.attempts, 2);
    // The parent stands before the child, because the server must have it first.
    EXPECT_EQ(stored.ops[0].op, "INSERT");
    EXPECT_EQ(stored.ops[0].table, "customers");
    // The added operation takes over the child's actor, so the batch does not turn into one
    // without an actor.
    EXPECT_EQ(stored.ops[0].actorUserId, QString("op-1"));
    EXPECT_EQ(stored.ops[0].data.value("nickname").toString(), "Ali");
    // The null column is left out, and the id travels as the operation's row id rather than in its
    // data.
    EXPECT_FALSE(stored.ops[0].data.contains("phone_num_1"));
    EXPECT_FALSE(stored.ops[0].data.contains("id"));
    EXPECT_EQ(service->opCountNotifier.get(), 2);

    awaitTask(service->retryNoActorBatchesNow("org-a")); // has an actor: not targeted
    EXPECT_EQ(server.requests().size(), 1u);
    // The clock has not moved since the last pass, yet the batch is sent.
    awaitTask(service->retry(true));
    EXPECT_EQ(body(1)["operations"].size(), 2u); // the next pass sends both
    EXPECT_EQ(service->getAll().at(0).opCount(), 2); // parent already in the batch: unchanged
    awaitTask(service->retry(true));
    EXPECT_EQ(service->getAll().at(0).opCount(), 2); // a table outside the list: unchanged
    awaitTask(service->retry(true));
    stored = service->getAll().at(0);
    ASSERT_EQ(stored.opCount(), 3);
    EXPECT_EQ(stored.ops[0].table, "users");
    EXPECT_FALSE(stored.ops[0].data.contains("password"));
    EXPECT_FALSE(stored.ops[0].data.contains("remember_token"));
    // It began at 1, and each of the four sends added one, including those that extended the
    // batch.
    EXPECT_EQ(stored.attempts, 5);
}

TEST_F(SidelinedTest, RemoveByRowIdPurgesEveryTouchingBatch)
{
    awaitTask(service->addBatch(batchOf("batch|1", "stocktaking_products", "sp1")));
    awaitTask(service->addBatch(batchOf("batch|2", "stocktaking_products", "sp1")));
    awaitTask(service->addBatch(batchOf("batch|3", "stocktaking_products", "sp2")));
    // Both batches touching sp1 go; sp2, in the same table, stays.
    EXPECT_EQ(awaitTask(service->removeByRowId("sp1", "stocktaking_products")), 2);
    EXPECT_EQ(service->getAll().size(), 1);
    EXPECT_EQ(service->opCountNotifier.get(), 1);
}

TEST_F(SidelinedTest, BatchesPreservedForAnotherUserAreNotSentUnderThisToken)
{
    awaitTask(service->addBatch(batchOf("batch|1", "customers", "c1")));
    CacheController cache;
    // The fixture's current user is user-1, so an owner of user-2 holds the whole pass back until
    // the two agree.
    awaitTask(cache.setter(CacheKeys::preservedQueueOwnerId, std::string("user-2")));
    awaitTask(service->retry());
    EXPECT_EQ(server.requests().size(), 0u);
    awaitTask(cache.setter(CacheKeys::preservedQueueOwnerId, std::string("user-1")));
    awaitTask(service->retry());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(SidelinedTest, TimerRetriesOnItsInterval)
{
    // A second service is needed because the fixture's has already run init with its own interval;
    // the interval and client are set before init here.
    auto timed = std::make_unique<SidelinedUploadsService>();
    timed->client = &client;
    timed->retryIntervalMs = 20;
    StorageBox::closeAllForTests();
    awaitTask(timed->init());
    awaitTask(timed->addBatch(batchOf("batch|t", "customers", "c1")));
    ASSERT_EVENTUALLY(timed->getAll().isEmpty());
}

namespace {

// Runs a step once, as the first answer comes back (before the stages after it see a refusal).
class AfterFirstAnswer : public Interceptor {
public:
    explicit AfterFirstAnswer(std::function<void()> step) : step_(std::move(step)) {}
    // An answer can arrive as a response or as an error, so both hooks lead to the same one-time
    // step.
    QCoro::Task<void> onResponse(const RequestOptions &, HttpResponse &) override
    {
        runOnce();
        co_return;
    }
    QCoro::Task<void> onError(HttpError &) override
    {
        runOnce();
        co_return;
    }

private:
    void runOnce()
    {
        // The step is taken out before it runs, so neither a later answer nor one caused by the
        // step itself can run it again.
        if (const std::function<void()> step = std::exchange(step_, nullptr))
            step();
    }
    std::function<void()> step_;
};

SessionState sessionOf(const char *user, const char *organization)
{
    SessionState s;
    s.userId = QString::fromUtf8(user);
    s.organizationId = QString::fromUtf8(organization);
    return s;
}

} // namespace

// A retry pass that a sign-out interrupts sends nothing more: no later request carries the old token,
// the refusal of the request sent with it signs the next user out of nothing and rescues nothing, and
// the retry timer stops with the session and starts again with the next.
TEST_F(SidelinedTest, APassInterruptedBySignOutSendsNothingMoreAndSignsNobodyOut)
{
    // The interceptor's state is static, so it is reset before and after the test.
    AuthInterceptor::resetForTests();
    int forcedSteps = 0;
    const auto step = [&forcedSteps]() -> QCoro::Task<void> {
        ++forcedSteps;
        co_return;
    };
    // Each step adds to one counter, so a count of 0 proves that no part of the forced sign-out
    // ran.
    AuthInterceptor::forcedSignOutSteps() = {step, step, [&forcedSteps](std::optional<QString>) -> QCoro::Task<void> {
                                                 ++forcedSteps;
                                                 co_return;
                                             }};
    QString token = "tok-a";
    QString user = "user-a";
    // The lookups read the locals at each call, so the change of user halfway through the pass is
    // seen at once.
    UploadSession::token = [&token] { return std::optional<QString>(token); };
    UploadSession::currentUserId = [&user] { return std::optional<QString>(user); };
    SessionContext::publish(sessionOf("user-a", "org-a"));
    // Added before AuthInterceptor, so the session has already changed hands when that one sees
    // the 401.
    client.addInterceptor(std::make_shared<AfterFirstAnswer>([&] {
        SessionContext::clear(); // A signs out …
        EXPECT_FALSE(service->isRetryScheduled());
        token = "tok-b"; // … and B signs in
        user = "user-b";
        // B works in the same organization as A, so the organization cannot be what tells the
        // sessions apart.
        SessionContext::publish(sessionOf("user-b", "org-a"));
    }));
    client.addInterceptor(std::make_shared<AuthInterceptor>());
    for (const char *id : {"batch|1", "batch|2", "batch|3"})
        awaitTask(service->addBatch(batchOf(id, "customers", id)));
    // One refusal for each batch, in case more than one is sent.
    for (int i = 0; i < 3; ++i) // the server ended A's session
        server.script("/powersync/upload", {401, R"({"message":"Unauthenticated."})"});

    awaitTask(service->retry());
    const auto requests = server.requests();
    ASSERT_GE(requests.size(), 1u);
    // The first request left before the switch and may carry A's token; none after it may.
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_NE(requests[i].header("Authorization"), "Bearer tok-a");
    EXPECT_EQ(forcedSteps, 0);
    EXPECT_FALSE(AuthInterceptor::isForcingLogout());
    // No owner is recorded for a preserved queue, since that would wrongly hold back the next
    // user's passes.
    EXPECT_FALSE(CacheController().getString(CacheKeys::preservedQueueOwnerId));
    EXPECT_TRUE(service->isRetryScheduled());
    EXPECT_EQ(service->getAll().size(), 3); // they wait for B's next pass

    SessionContext::clear();
    // The steps refer to the local counter, so they must be removed before it goes out of scope.
    AuthInterceptor::forcedSignOutSteps() = {};
    AuthInterceptor::resetForTests();
}
