/*
 * Checks how a failed upload is judged: parked at once by its status, parked after repeated
 * failures, or left to be tried again. The pure functions are tested with a table;
 * classifyUploadFailure is tested together with TransactionFailureLedger, which keeps a count and
 * a first failure time for each transaction key. The ledger is static and stored on disk, so the
 * fixture resets it around each test and supplies a clock that moves by hand.
 */
#include "core/api_helper/http_client.h"
#include "core/cache/app_storage.h"
#include "services/upload/upload_failure_classifier.h"
#include "support/await_task.h"
#include "support/temp_home.h"

using Json = nlohmann::ordered_json;

namespace {

// Builds the error without throwing it. The response exists just when a status is given, as with a
// real timeout or refused connection, which has none.
std::exception_ptr httpError(HttpError::Type type, std::optional<int> status)
{
    std::optional<HttpResponse> response;
    if (status) {
        response = HttpResponse{};
        response->statusCode = *status;
    }
    return std::make_exception_ptr(HttpError(type, RequestOptions{}, response, QStringLiteral("failed")));
}

class FailureLedgerTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        // Boxes left open would still belong to an earlier test's home, so they are closed before
        // init opens the ledger again.
        StorageBox::closeAllForTests();
        TransactionFailureLedger::resetForTests();
        // The lambda holds this, so TearDown must replace it before the fixture is destroyed.
        TransactionFailureLedger::now = [this] { return QDateTime::fromMSecsSinceEpoch(nowMs); };
        awaitTask(TransactionFailureLedger::init());
    }
    void TearDown() override
    {
        TransactionFailureLedger::resetForTests();
        TransactionFailureLedger::now = [] { return QDateTime::currentDateTime(); };
    }
    // The status is passed apart from the exception, so callers keep the two in step.
    UploadFailureVerdict classify(std::exception_ptr e, const char *key, std::optional<QString> reason,
                                  std::optional<int> status)
    {
        return awaitTask(classifyUploadFailure(e, key, reason, status));
    }
    qint64 nowMs = 1'700'000'000'000LL;
};

} // namespace

TEST(UploadFailureClassification, ParkAtOnceAndReasonTable)
{
    struct Case {
        std::optional<int> status;
        std::optional<QString> reason;
        bool parksAtOnce;
        std::optional<QString> permanent;
    };
    // A 422 without a known reason parks but gets no permanent reason, and "made_up" is dropped.
    // Other statuses fall back to "http_" plus the number, while a known reason from the body wins
    // over that. A 401 is a 4xx yet does not park at once.
    const std::vector<Case> cases{
        {422, std::nullopt, true, std::nullopt},
        {422, QString("unique_conflict"), true, QString("unique_conflict")},
        {422, QString("made_up"), true, std::nullopt},
        {409, std::nullopt, true, QString("http_409")},
        {409, QString("unique_conflict"), true, QString("unique_conflict")},
        {400, std::nullopt, true, QString("http_400")},
        {431, std::nullopt, true, QString("http_431")},
        {500, std::nullopt, false, QString("http_500")},
        {401, std::nullopt, false, QString("http_401")},
        {500, QString("upstream_timeout"), false, QString("upstream_timeout")},
        {std::nullopt, std::nullopt, false, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shouldSidelineBatch(c.status), c.parksAtOnce) << c.status.value_or(-1);
        EXPECT_EQ(classifyPermanentReason(c.reason, c.status), c.permanent) << c.status.value_or(-1);
    }
}

// Twenty failures over twenty minutes pass both limits, so nothing but the kind of error keeps
// them out of the ledger.
TEST_F(FailureLedgerTest, OfflineIsNeverCountedNorParked)
{
    for (int i = 0; i < 10; ++i) {
        nowMs += 120000;
        EXPECT_FALSE(classify(httpError(HttpError::Type::ConnectionError, std::nullopt), "tx:1", {}, {}).sideline);
        EXPECT_FALSE(classify(httpError(HttpError::Type::ConnectionTimeout, std::nullopt), "tx:1", {}, {}).sideline);
    }
    EXPECT_EQ(TransactionFailureLedger::failuresFor("tx:1"), 0);
}

TEST_F(FailureLedgerTest, ServerErrorParksOnlyAfterFiveFailuresOverTenMinutes)
{
    auto fail = [&] { return classify(httpError(HttpError::Type::BadResponse, 500), "tx:7", {}, 500); };
    // The failures fall at 0, 108, 216, 324 and 432 seconds: enough in number, but too close
    // together to park.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(fail().sideline) << i; // five within nine minutes
        nowMs += 108000;
    }
    // Exactly 600000 ms after the first failure, which shows that the time limit is inclusive.
    nowMs = 1'700'000'000'000LL + 600000;
    const UploadFailureVerdict sixth = fail();
    EXPECT_TRUE(sixth.sideline);
    EXPECT_EQ(sixth.permanentReason, QString("http_500"));
}

TEST_F(FailureLedgerTest, TimeoutsParkWithRepeatedFailureAndBodyReasonWins)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(classify(httpError(HttpError::Type::ReceiveTimeout, std::nullopt), "tx:2", {}, {}).sideline);
    // Four failures at one instant and a fifth ten minutes later meet both limits at their lowest
    // values.
    nowMs += 600000;
    const UploadFailureVerdict v = classify(httpError(HttpError::Type::ReceiveTimeout, std::nullopt), "tx:2", {}, {});
    EXPECT_TRUE(v.sideline);
    // A timeout has no status to name, so the general reason is used.
    EXPECT_EQ(v.permanentReason, QString("repeated_failure"));

    for (int i = 0; i < 4; ++i)
        classify(httpError(HttpError::Type::BadResponse, 500), "tx:3", QString("upstream_timeout"), 500);
    nowMs += 600000;
    // The reason from the body is kept even though the status alone would give http_500.
    EXPECT_EQ(classify(httpError(HttpError::Type::BadResponse, 500), "tx:3", QString("upstream_timeout"), 500).permanentReason,
              QString("upstream_timeout"));
}

TEST_F(FailureLedgerTest, ClearStartsAgainAndEntriesSurviveARestart)
{
    classify(httpError(HttpError::Type::BadResponse, 500), "tx:9", {}, 500);
    classify(httpError(HttpError::Type::BadResponse, 500), "tx:9", {}, 500);
    // Flush, close and reset stand in for a restart: the entries must be on disk before the memory
    // copy is dropped.
    StorageBox::flushAll();
    StorageBox::closeAllForTests();
    TransactionFailureLedger::resetForTests();
    awaitTask(TransactionFailureLedger::init());
    EXPECT_EQ(TransactionFailureLedger::failuresFor("tx:9"), 2);
    EXPECT_EQ(TransactionFailureLedger::firstFailureAt("tx:9")->toMSecsSinceEpoch(), nowMs);

    awaitTask(TransactionFailureLedger::clear("tx:9"));
    nowMs += 5000;
    // After a clear both halves begin again: the count is 1 and the first failure time is the new
    // one.
    EXPECT_EQ(awaitTask(TransactionFailureLedger::recordFailure("tx:9")), 1);
    EXPECT_EQ(TransactionFailureLedger::firstFailureAt("tx:9")->toMSecsSinceEpoch(), nowMs);
}

// Without init there is no store to count in, so the answers are 0 and not exhausted, and no
// transaction would be parked on them.
TEST(UploadFailureLedgerClosed, AnswersNothingBeforeInit)
{
    TransactionFailureLedger::resetForTests();
    EXPECT_EQ(awaitTask(TransactionFailureLedger::recordFailure("tx:1")), 0);
    EXPECT_FALSE(TransactionFailureLedger::exhausted("tx:1"));
}
