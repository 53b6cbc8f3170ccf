// Ending and correcting a stocktaking: the answers of the approval, withdrawal-preview and
// amendment requests, the warnings of a withdrawal, and the local reads and writes around them
// (uncounted products, readiness, zeroing, deletion).
#include "core/forms/input_rule.h"
#include "models/stocktaking/invalid_expiry_lines_failure.h"
#include "services/stocktaking/stocktaking_approval_api.h"
#include "services/stocktaking/stocktaking_line_amendment_api.h"
#include "services/stocktaking/stocktaking_service.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "storages_fixture.h"
#include "views/inventory/widgets/amend_stocktaking_line_dialog.h"
#include "views/inventory/widgets/stocktaking_server_dialogs.h"
#include "core/widgets/my_text_field.h"

#include <QCheckBox>
#include <QTest>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace storages_test;

// The expected values fit 60 seconds plus 0.15 per line, rounded down and capped at 300: 7 lines
// give 61.05, so 61; 1599 give 299.85, so 299; 2000 would give 360 and stay at 300.
TEST(StocktakingApprovalApiTest, TimeOutsGrowWithTheLinesUpToFiveMinutes)
{
    const QList<QPair<int, int>> cases{{0, 60}, {1, 60}, {7, 61}, {1000, 210}, {1599, 299}, {1600, 300}, {2000, 300}};
    for (const auto &[lines, seconds] : cases)
        EXPECT_EQ(StocktakingApprovalApi::timeoutSeconds(lines), seconds) << lines;
}

TEST(StocktakingApprovalApiTest, ResultsAreReadFromEveryShapeOfAnswer)
{
    struct Case {
        const char *body;
        int status;
        bool ok;
        std::optional<QString> reason, message;
        bool hasMeta;
    };
    // Success needs both the status "success" and a 2xx code: 204 passes, while 500 with the same
    // body fails, and so does "queued" with 202. A failure without a reason reads as "unknown",
    // but a missing message stays absent.
    const QList<Case> cases{
        {R"({"status":"success","message":"Done"})", 200, true, std::nullopt, "Done", false},
        {R"({"status":"success"})", 204, true, std::nullopt, std::nullopt, false},
        {R"({"status":"queued"})", 202, false, "unknown", std::nullopt, false},
        {R"({"status":"error","reason":"lines_changed","message":"Sync"})", 409, false, "lines_changed", "Sync", false},
        {R"({"status":"error","reason":"invalid_expiry","meta":{"lines":[]}})", 422, false, "invalid_expiry",
         std::nullopt, true},
        {R"({"status":"success"})", 500, false, "unknown", std::nullopt, false},
        {R"(["not", "an", "object"])", 200, false, "unknown", std::nullopt, false},
        {R"({"status":"error","meta":[1]})", 400, false, "unknown", std::nullopt, false},
    };
    for (const Case &c : cases) {
        const auto r = StocktakingApprovalResult::_fromBody(nlohmann::ordered_json::parse(c.body), c.status);
        EXPECT_EQ(r.ok, c.ok) << c.body;
        EXPECT_EQ(r.reason, c.reason) << c.body;
        EXPECT_EQ(r.message, c.message) << c.body;
        // Only an object is kept as meta. {"lines":[]} has one key and so isn't empty, while the
        // array [1] is dropped and leaves meta empty.
        EXPECT_EQ(!r.meta.empty(), c.hasMeta) << c.body;
    }
}

// One count of the wrong type spoils the whole preview: restorable_count is a proper 2 in the
// body, yet it reads as 0. The dialog thus can't show half of an answer as if it were complete.
TEST(StocktakingApprovalApiTest, AWithdrawalPreviewWithACountAsTextFailsWhole)
{
    const auto p = StocktakingUnapprovalPreview::_fromBody(
        nlohmann::ordered_json::parse(R"({"status":"success","data":{"reversal_count":"3","restorable_count":2}})"), 200);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.reason, QString("unknown"));
    EXPECT_EQ(p.restorableCount, 0);
    const auto refused = StocktakingUnapprovalPreview::_fromBody(
        nlohmann::ordered_json::parse(R"({"status":"error","reason":"blocked","message":"No"})"), 409);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.reason, QString("blocked"));
    EXPECT_EQ(refused.message, QString("No"));
    // An answer that doesn't give a mode reads as "fk"; the warnings test sets "legacy" by hand to
    // get the extra warning.
    EXPECT_EQ(StocktakingUnapprovalPreview::_fromBody(nlohmann::ordered_json::parse(R"({"status":"success","data":{}})"),
                                                      200)
                  .mode,
              "fk");
}

TEST(StocktakingApprovalApiTest, WithdrawalWarningsInTheirOrder)
{
    // The language is shared by the whole process. The expected texts are English, so it is
    // switched here and put back to Arabic at the end for the tests that follow.
    activeLanguageObs().set(AppLanguage::English);
    struct Case {
        StocktakingUnapprovalPreview p;
        QStringList starts; // each warning's first words
    };
    // Sets only the five numbers that most cases vary. The mode, the open counting lines and
    // sessions and the restatement count keep their defaults and so add no warning.
    const auto preview = [](int restorable, int before, int after, int negative, int zeroed) {
        StocktakingUnapprovalPreview p;
        p.ok = true;
        p.restorableCount = restorable;
        p.sellableBefore = before;
        p.sellableAfter = after;
        p.negativeCount = negative;
        p.zeroedCount = zeroed;
        return p;
    };
    // Sets off each kind of warning at once, except the one for items dropping to zero, which the
    // warning about no sellable stock replaces.
    StocktakingUnapprovalPreview everything = preview(0, 5, 0, 2, 3);
    everything.mode = "legacy";
    everything.openCountingLines = 4;
    everything.openCountingSessions = {"March", "April"};
    everything.restatementCount = 1;
    // The cost and expiry warning appears when nothing is restorable. The sellable stock warning
    // needs stock before and none after: 5 to 0 shows it and hides the 3 zeroed items, while 5 to
    // 1 and 0 to 0 show the zeroed items instead. The last case fixes the order of the list.
    const QList<Case> cases{
        {preview(0, 0, 0, 0, 0), {"Cost price and expiry cannot be restored"}},
        {preview(1, 0, 0, 0, 0), {}},
        {preview(1, 5, 0, 2, 3), {"2 item(s) will go into negative stock", "The pharmacy will be left with no sellable stock at all after unapproving — every item (5)"}},
        {preview(1, 5, 1, 0, 3), {"3 item(s) will drop to zero stock"}},
        {preview(1, 0, 0, 0, 3), {"3 item(s) will drop to zero stock"}},
        {everything,
         {"Legacy approval", "2 item(s) will go into negative stock", "Cost price and expiry cannot be restored",
          "4 line(s) in a stocktaking being counted right now (March، April)", "The pharmacy will be left", "1 cost correction(s)"}},
    };
    for (const Case &c : cases) {
        const QStringList got = UnapproveStocktakingDialog::warningsFor(c.p);
        // The sizes must match before the loop below, which uses the same index in both lists. The
        // joined texts show which warning is extra or absent.
        ASSERT_EQ(got.size(), c.starts.size()) << got.join(" | ").toStdString();
        for (int i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i].startsWith(c.starts[i])) << got[i].toStdString();
    }
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST(StocktakingApprovalApiTest, AmendmentBodiesKeepTheirKeysInOrder)
{
    using B = StocktakingLineAmendmentApi;
    struct Case {
        nlohmann::ordered_json body;
        const char *json;
    };
    // The total keeps its fraction, while packs, strips and pills are rounded to whole numbers
    // with halves going away from zero: 1.5 gives 2, 2.5 gives 3, 4.5 gives 5 and -0.5 gives -1.
    // An absent value leaves its key out instead of sending null or 0.
    const QList<Case> cases{
        {B::body(2.5, 2, 5.0, std::nullopt, std::nullopt, std::nullopt),
         R"({"products_count_in_stock":2.5,"product_packs_count":2,"product_strips_count":5})"},
        {B::body(1.5, 1.5, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
         R"({"products_count_in_stock":1.5,"product_packs_count":2})"},
        {B::body(3, 2.5, 4.5, -0.5, 12.25, 20.0),
         R"({"products_count_in_stock":3.0,"product_packs_count":3,"product_strips_count":5,"product_pills_count":-1,"cost_price":12.25,"sell_price":20.0})"},
    };
    // ordered_json writes keys in the order they were inserted, so comparing the dumped text
    // checks the order as well as the values.
    for (const Case &c : cases)
        EXPECT_EQ(c.body.dump(), std::string(c.json));
}

TEST(StocktakingApprovalApiTest, AmendmentPreviewsAndResultsFromEveryShapeOfAnswer)
{
    using P = StocktakingLineAmendmentPreview;
    using Json = nlohmann::ordered_json;
    // The reading is lenient field by field. The old count is accepted as the text "4", but the
    // open line count given as "3" falls back to 0. Blank and null session names are dropped. Of
    // the three warnings only the object with a message stays, with its message trimmed.
    const P full = P::_fromBody(Json::parse(R"({"data":{"product_name":"Panadol","counted_old":"4","counted_new":2,
        "delta":-2,"on_hand_before":1,"on_hand_after":-1,"open_counting_lines":"3","open_counting_sessions":["A"," ",null],
        "warnings":[{"code":"negative_stock","message":" Below zero "},{"code":"x"},"text"]}})"),
                                200);
    EXPECT_TRUE(full.answered);
    EXPECT_FALSE(full.blocked);
    EXPECT_EQ(full.countedOld, 4);
    EXPECT_EQ(full.onHandAfter, -1);
    EXPECT_EQ(full.openCountingLines, 0); // given as text
    EXPECT_EQ(full.openCountingSessions, QStringList{"A"});
    ASSERT_EQ(full.warnings.size(), 1);
    EXPECT_EQ(full.warnings.first().message, "Below zero");
    EXPECT_TRUE(full.goesNegative());
    EXPECT_TRUE(full.hasWarnings());

    // Floating point differences may leave a tiny delta, so 0.00005 counts as no movement. The
    // limit lies above that, and 0.0001 already counts as a movement.
    EXPECT_TRUE(P::_fromBody(Json::parse(R"({"data":{"delta":0.00005}})"), 200).movesNoStock());
    EXPECT_FALSE(P::_fromBody(Json::parse(R"({"data":{"delta":0.0001}})"), 200).movesNoStock());
    // A refusal is still an answer: both flags are set, and the server's message and reason are
    // kept for display. An answer whose data isn't an object, or a body that is plain text, counts
    // as not answered.
    const P blocked = P::_fromBody(Json::parse(R"({"message":"Newer count","reason":"locked"})"), 403);
    EXPECT_TRUE(blocked.answered && blocked.blocked);
    EXPECT_EQ(blocked.blockMessage, QString("Newer count"));
    EXPECT_EQ(blocked.reason, QString("locked"));
    EXPECT_FALSE(P::_fromBody(Json::parse(R"({"data":[]})"), 200).answered);
    EXPECT_FALSE(P::_fromBody(Json::parse(R"("text")"), 200).answered);

    using R = StocktakingLineAmendmentResult;
    // Without data the status decides. When data carries "amended", its value decides, so an
    // explicit false fails even with code 200.
    EXPECT_TRUE(R::_fromBody(Json::parse(R"({"status":"success"})"), 200).amended); // no "data"
    EXPECT_TRUE(R::_fromBody(Json::parse(R"({"data":{"amended":true}})"), 200).amended);
    EXPECT_FALSE(R::_fromBody(Json::parse(R"({"data":{"amended":false}})"), 200).amended);
    // An error status in the body outweighs the HTTP code 200.
    const R error = R::_fromBody(Json::parse(R"({"status":"error","message":"No"})"), 200);
    EXPECT_FALSE(error.amended);
    EXPECT_EQ(error.reason, QString("unknown"));
    EXPECT_EQ(error.message, QString("No"));
    EXPECT_EQ(R::_fromBody(Json::parse(R"({"reason":"locked"})"), 409).reason, QString("locked"));
    EXPECT_EQ(R::_fromBody(Json::parse(R"([1])"), 200).reason, QString("unknown"));
    // An interrupted request has no body to read. It is marked as unknown, apart from a refusal,
    // because the server may have made the change before the connection broke.
    EXPECT_TRUE(R::interrupted().outcomeUnknown());
}

namespace {

// Gives each test one pending stocktaking, st-1, in a pharmacy with three storages. The helpers
// add products and counted lines directly as rows, and the tests then call the service and read
// the tables back.
class StocktakingEndingTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the rows below need its database.
        DatabaseTest::SetUp();
        SessionState state;
        state.userId = "u1";
        state.organizationId = "org-1";
        SessionContext::publish(state);
        // The manager is u-manager and the signed-in user is u1. The readiness test relies on the
        // two being different people.
        org("org-1", "u-manager", "Pharmacy");
        storage("main", "org-1", "Main storage", 1);
        storage("fridge", "org-1", "Fridge");
        storage("shelf", "org-1", "Shelf");
        sql("INSERT INTO stocktakings (id, organization_id, title, status, created_at) VALUES "
            "('st-1', 'org-1', 'March', 'pending', '2026-03-01T08:00:00')");
        // After a successful approval the service waits for the approved row to sync. No server
        // sends it here, so the limit is cut to 200 ms to keep the test short.
        service.awaitApprovedLimitMs = 200;
        // Drops what is held for this pharmacy from earlier, so the storages are read from the
        // rows just inserted.
        StoragesService::invalidate("org-1");
    }
    void TearDown() override
    {
        SessionContext::clear();
        DatabaseTest::TearDown();
    }
    // A pharmacy product with its catalogue product.
    void product(const QString &op, const QString &p, const QString &name, double cost,
                 const QString &created = "2026-01-01T00:00:00")
    {
        // The catalogue product and the pharmacy's record get the same creation time. The deletion
        // tests depend on it, as it decides whether a record is newer than the stocktaking.
        sql("INSERT INTO products (id, name, status, created_at) VALUES (?, ?, 'accepted', ?)", {p, name, created});
        sql("INSERT INTO organization_products (id, organization_id, product_id, cost_price, expire_date, created_at) "
            "VALUES (?, 'org-1', ?, ?, '2027-05-01', ?)",
            {op, p, cost, created});
    }
    // The last two characters of the id become the seconds of the creation time: l-07 is created
    // at 09:00:07. Ids must therefore end in two digits below 60, and their order is the order of
    // creation.
    void line(const QString &id, const QString &p, const QVariant &storageId, const QString &st = "st-1")
    {
        sql("INSERT INTO stocktaking_products (id, stocktaking_id, organization_id, product_id, storage_id, created_at) "
            "VALUES (?, ?, 'org-1', ?, ?, ?)",
            {id, st, p, storageId, "2026-03-01T09:00:" + id.right(2)});
    }
    // The check here isn't fatal, so a failed read returns an empty list. Callers assert the size
    // before they index into it.
    QList<QVariantMap> uncounted()
    {
        const auto r = awaitTask(service.countUncountedByStorage("org-1", "st-1"));
        EXPECT_TRUE(r.isRight());
        return r.isRight() ? r.value() : QList<QVariantMap>{};
    }
    StocktakingService service;
};

} // namespace

TEST_F(StocktakingEndingTest, UncountedProductsAreCountedPerStorage)
{
    product("op-a", "p-a", "Aspirin", 2);
    product("op-b", "p-b", "Brufen", 3);
    product("op-c", "p-c", "Cetal", 1);
    movement("op-a", QVariant(), "in", "5");   // main, through the absent storage
    movement("op-b", "main", "in", "2");
    movement("op-b", "main", "out", "2");      // nets to zero: not listed
    movement("op-c", "fridge", "in", "1");
    movement("op-c", "main", "out", "3");      // negative stock counts
    movement("op-b", "shelf", "in", "4", QVariant(), "org-2"); // another pharmacy
    QList<QVariantMap> rows = uncounted();
    // Main holds op-a with 5 and op-c with -3, which makes two, and the fridge holds one op-c. The
    // shelf's only movement belongs to another pharmacy, so the shelf isn't listed. The main
    // storage comes first.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("storage_id").toString(), "main");
    EXPECT_EQ(rows[0].value("is_main").toInt(), 1);
    EXPECT_EQ(rows[0].value("uncounted_count").toInt(), 2);
    EXPECT_EQ(rows[1].value("storage_name").toString(), "Fridge");
    EXPECT_EQ(rows[1].value("uncounted_count").toInt(), 1);

    // A count covers a product only in the storage it was made in. The first two lines finish the
    // main storage, and the fridge's op-c stays uncounted although op-c now has two lines.
    line("l-01", "p-a", QVariant());           // counted in main through the absent storage
    line("l-02", "p-c", "main");
    line("l-03", "p-c", "shelf");              // another storage does not count for the fridge
    rows = uncounted();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("storage_id").toString(), "fridge");
}

// The stock is summed per movement storage first: the sums of movements without a storage join
// the main storage's before the zero test, and deleted movements stay out.
TEST_F(StocktakingEndingTest, MovementsWithoutStorageJoinTheMainStorageSums)
{
    product("op-a", "p-a", "Aspirin", 2);
    product("op-b", "p-b", "Brufen", 3);
    movement("op-a", QVariant(), "in", "3");
    movement("op-a", "main", "out", "3"); // nets to zero only with the movement without storage
    movement("op-b", QVariant(), "in", "2");
    movement("op-b", "main", "in", "1.5");
    // If the deleted movement were counted, op-a would net to 9 instead of 0 and appear as a
    // second uncounted product.
    sql("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, storage_id, "
        "type, quantity, deleted_at) VALUES ('mv-gone', 'org-1', 'op-a', 'main', 'in', '9', '2026-02-01')");
    const QList<QVariantMap> rows = uncounted();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("storage_id").toString(), "main");
    EXPECT_EQ(rows[0].value("uncounted_count").toInt(), 1);
    // No storage id stands for the main storage. The quantity is the joined sum for op-b: 2
    // without a storage plus 1.5 in main gives 3.5.
    const auto listed = awaitTask(service.getUncountedProductsForStorage("org-1", "st-1", std::nullopt));
    ASSERT_TRUE(listed.isRight());
    ASSERT_EQ(listed.value().size(), 1);
    EXPECT_EQ(listed.value()[0].value("op_id").toString(), "op-b");
    EXPECT_DOUBLE_EQ(listed.value()[0].value("product_quantity").toDouble(), 3.5);
}

TEST_F(StocktakingEndingTest, ReadinessIgnoresTheManagerAndRemovedEmployees)
{
    sql("INSERT INTO employees (id, organization_id, user_id) VALUES ('e-m', 'org-1', 'u-manager'), "
        "('e-1', 'org-1', 'u1'), ('e-2', 'org-1', 'u2')");
    sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id, status) VALUES "
        "('se-m', 'st-1', 'e-m', 'org-1', NULL), ('se-1', 'st-1', 'e-1', 'org-1', 'READY'), "
        "('se-2', 'st-1', 'e-2', 'org-1', 'removed')");
    // The manager's row has no status and the removed employee isn't ready, yet neither holds up
    // the answer. "READY" in capitals also shows that case doesn't matter.
    EXPECT_TRUE(awaitTask(service.areAllEmployeesReady("st-1")));
    // Once the same employee is pending instead of removed, they count again and the answer turns
    // false.
    sql("UPDATE stocktaking_employees SET status = 'pending' WHERE id = 'se-2'");
    EXPECT_FALSE(awaitTask(service.areAllEmployeesReady("st-1")));
}

TEST_F(StocktakingEndingTest, ApprovalSendsTheLiveLinesAndReadsExpiryRefusals)
{
    line("l-01", "p-a", "main");
    line("l-02", "p-b", "main");
    line("l-03", "p-c", "main");
    // A line counts as deleted as soon as deleted_at is not null; the value need not be a date.
    sql("UPDATE stocktaking_products SET deleted_at = 'x' WHERE id = 'l-02'");
    QStringList sent;
    StocktakingApprovalResult answer;
    answer.reason = "invalid_expiry";
    answer.message = "Bad dates";
    // The bare 7 isn't an object and is skipped, so one line is expected from two entries.
    answer.meta = nlohmann::ordered_json::parse(R"({"lines":[{"id":"l-01","product_name":"Aspirin","expire_date":"31/02/2026"},7]})");
    // Replaces the network call. The answer is captured by reference, so changing it later in the
    // test changes the next reply. The service holds the lambda, which keeps the captures alive
    // while the coroutine runs.
    service.approve = [&sent, &answer](QStringList ids, QString) -> QCoro::Task<StocktakingApprovalResult> {
        sent = ids;
        co_return answer;
    };
    // The ids sent are those of the lines still live, in order of creation. The refusal carries
    // its list of bad lines inside the failure, and InvalidExpiryLinesFailure::from takes it out
    // again.
    const Result<Unit> refused = awaitTask(service.approveStocktaking("st-1"));
    EXPECT_EQ(sent, (QStringList{"l-01", "l-03"}));
    ASSERT_TRUE(refused.isLeft());
    const auto invalid = InvalidExpiryLinesFailure::from(refused.failure());
    ASSERT_TRUE(invalid.has_value());
    EXPECT_EQ(invalid->message, "Bad dates");
    ASSERT_EQ(invalid->lines.size(), 1);
    EXPECT_EQ(invalid->lines.first(), (InvalidExpiryLine{"l-01", "Aspirin", "31/02/2026"}));

    // An expiry refusal without lines, and one without message, read as ordinary refusals.
    answer.meta = nlohmann::ordered_json::object();
    answer.message.reset();
    // With no lines to show, the refusal falls back to the general kind, and the absent message is
    // replaced by the default Arabic text.
    const Result<Unit> plain = awaitTask(service.approveStocktaking("st-1"));
    ASSERT_TRUE(plain.isLeft());
    EXPECT_EQ(plain.failure().kind(), Failure::Kind::Unexpected);
    EXPECT_EQ(plain.failure().message(), QString::fromUtf8("تعذّر إتمام طلب الاعتماد. أعد المحاولة."));

    // Success waits for the synced row (here: after the wait) and an approved one sends nothing.
    answer = StocktakingApprovalResult{true, std::nullopt, std::nullopt, nlohmann::ordered_json::object()};
    EXPECT_TRUE(awaitTask(service.approveStocktaking("st-1")).isRight());
    // The capital letter shows that the status is compared without regard to case.
    sql("UPDATE stocktakings SET status = 'Approved' WHERE id = 'st-1'");
    // Cleared so that the empty list below proves that no request was made, rather than showing
    // the ids of the call before.
    sent.clear();
    EXPECT_TRUE(awaitTask(service.approveStocktaking("st-1")).isRight());
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(StocktakingEndingTest, ZeroingWritesOneLinePerUncountedProductOfTheStorage)
{
    product("op-a", "p-a", "Aspirin", 2);
    product("op-b", "p-b", "Brufen", 3);
    product("op-c", "p-c", "Cetal", 1);
    movement("op-a", "main", "out", "3");      // negative stock
    movement("op-b", "main", "in", "4");
    movement("op-c", "fridge", "in", "6");     // another storage
    line("l-01", "p-b", "main");               // already counted
    // Gives the line already counted a difference of its own, so the totals checked later show
    // that they cover the whole stocktaking and not only the new lines.
    sql("UPDATE stocktaking_products SET organization_product_id = 'op-b', difference = 1, difference_cost = 3 "
        "WHERE id = 'l-01'");
    // No storage id again means main. There op-b already has a line and op-c has stock only in the
    // fridge, so op-a is the single product to write.
    const Result<int> written = awaitTask(service.addAllNonStocktakenWithZeroQuantity("org-1", "st-1", std::nullopt, "u9"));
    ASSERT_TRUE(written.isRight()) << written.failure().message().toStdString();
    EXPECT_EQ(written.value(), 1);
    const syncdb::Rows rows = query("SELECT * FROM stocktaking_products WHERE organization_product_id = 'op-a'");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("storage_id").toString(), "main");
    EXPECT_EQ(rows[0].value("employee_id").toString(), "u9"); // no employee row: the user id
    // The line records the stock expected and the stock found. The difference is 0 - (-3) = 3, and
    // at a cost price of 2 the difference in cost is 6.
    EXPECT_DOUBLE_EQ(rows[0].value("products_count").toDouble(), -3);
    EXPECT_DOUBLE_EQ(rows[0].value("products_count_in_stock").toDouble(), 0);
    EXPECT_DOUBLE_EQ(rows[0].value("difference").toDouble(), 3);
    EXPECT_DOUBLE_EQ(rows[0].value("difference_cost").toDouble(), 6);
    EXPECT_TRUE(rows[0].value("gtin").isNull());
    const syncdb::Rows totals = query("SELECT difference, difference_cost, updated_at FROM stocktakings WHERE id = 'st-1'");
    // The old line and the new one are added up: 1 + 3 = 4 for the quantity and 3 + 6 = 9 for the
    // cost.
    EXPECT_DOUBLE_EQ(totals[0].value("difference").toDouble(), 4);
    EXPECT_DOUBLE_EQ(totals[0].value("difference_cost").toDouble(), 9);

    // Nothing left: nothing written, not even the totals.
    const QVariant updated = totals[0].value("updated_at");
    // The second run finds op-a counted by the line just written. An unchanged updated_at shows
    // that the stocktaking wasn't touched, so no empty change is uploaded.
    EXPECT_EQ(awaitTask(service.addAllNonStocktakenWithZeroQuantity("org-1", "st-1", std::nullopt, "u9")).value(), 0);
    EXPECT_EQ(query("SELECT updated_at FROM stocktakings WHERE id = 'st-1'")[0].value("updated_at"), updated);

    // The fridge on its own; then refused once approved, with nothing written.
    sql("UPDATE stocktakings SET status = 'approved' WHERE id = 'st-1'");
    // The fridge still has 6 of op-c uncounted, so the refusal comes from the approved status and
    // not from a lack of work.
    const Result<int> refused = awaitTask(service.addAllNonStocktakenWithZeroQuantity("org-1", "st-1", "fridge", "u9"));
    ASSERT_TRUE(refused.isLeft());
    EXPECT_EQ(refused.failure().kind(), Failure::Kind::StocktakingApproved);
    EXPECT_TRUE(query("SELECT id FROM stocktaking_products WHERE storage_id = 'fridge'").isEmpty());
}

TEST_F(StocktakingEndingTest, DeletionTakesTheItemsOnlyThisStocktakingBrought)
{
    // The stocktaking starts at 08:00, so a record created at 08:30 can be one it brought. Only
    // op-new meets all conditions: op-sold has an order item, op-old is older than the
    // stocktaking, and op-shared is also counted in st-2.
    product("op-new", "p-new", "Only counted here", 1, "2026-03-01T08:30:00");
    product("op-sold", "p-sold", "Sold afterwards", 1, "2026-03-01T08:30:00");
    product("op-old", "p-old", "Older product", 1, "2025-12-01T00:00:00");
    product("op-shared", "p-shared", "Also elsewhere", 1, "2026-03-01T08:30:00");
    sql("INSERT INTO order_items (id, organization_id, organization_product_id) VALUES ('oi-1', 'org-1', 'op-sold')");
    sql("INSERT INTO stocktakings (id, organization_id, title, status, created_at) VALUES "
        "('st-2', 'org-1', 'April', 'pending', '2026-04-01T08:00:00')");
    line("l-01", "p-new", "main");
    line("l-02", "p-sold", "main");
    line("l-03", "p-old", "main");
    line("l-04", "p-shared", "main");
    line("l-05", "p-shared", "main", "st-2");
    sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id, status) VALUES "
        "('se-1', 'st-1', 'e-1', 'org-1', 'pending')");

    // Lists what a deletion would take along without changing anything. Its single item matches
    // the number deactivateStocktaking returns afterwards.
    const QList<QVariantMap> found = awaitTask(service.findItemsCreatedByStocktaking("st-1"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().value("organization_product_id").toString(), "op-new");
    EXPECT_EQ(found.first().value("product_name").toString(), "Only counted here");
    // The row count serves as the highest id in the upload queue, which holds while the ids run
    // from 1 and no entry has been removed. Entries with a higher id then belong to the deletion.
    const qint64 before = query("SELECT count(*) AS c FROM ps_crud")[0].value("c").toLongLong();

    const Result<int> removed = awaitTask(service.deactivateStocktaking("st-1"));
    ASSERT_TRUE(removed.isRight()) << removed.failure().message().toStdString();
    EXPECT_EQ(removed.value(), 1);
    const QString at = query("SELECT deleted_at FROM stocktakings WHERE id = 'st-1'")[0].value("deleted_at").toString();
    EXPECT_FALSE(at.isEmpty());
    // The stocktaking and its lines share one deletion time, so they can be recognised as deleted
    // together.
    EXPECT_EQ(query("SELECT DISTINCT deleted_at FROM stocktaking_products WHERE stocktaking_id = 'st-1'").size(), 1);
    EXPECT_EQ(query("SELECT deleted_at FROM stocktaking_products WHERE id = 'l-01'")[0].value("deleted_at").toString(), at);
    // The employee rows are removed outright, unlike the lines, which stay with a deletion time.
    // This query has no filter on deleted_at and still finds nothing.
    EXPECT_TRUE(query("SELECT id FROM stocktaking_employees WHERE stocktaking_id = 'st-1'").isEmpty());
    EXPECT_FALSE(query("SELECT deleted_at FROM organization_products WHERE id = 'op-new'")[0].value("deleted_at").isNull());
    for (const char *kept : {"op-sold", "op-old", "op-shared"})
        EXPECT_TRUE(query("SELECT deleted_at FROM organization_products WHERE id = ?", {kept})[0].value("deleted_at").isNull())
            << kept;
    // One upload transaction for the whole deletion.
    const syncdb::Rows txs = query("SELECT DISTINCT tx_id FROM ps_crud WHERE id > ?", {before});
    EXPECT_EQ(txs.size(), 1);

    // An approved stocktaking can't be deleted. The refusal must leave the row itself untouched,
    // not only return a failure.
    sql("UPDATE stocktakings SET status = 'approved', deleted_at = NULL WHERE id = 'st-2'");
    const Result<int> refused = awaitTask(service.deactivateStocktaking("st-2"));
    ASSERT_TRUE(refused.isLeft());
    EXPECT_EQ(refused.failure().kind(), Failure::Kind::StocktakingApproved);
    EXPECT_TRUE(query("SELECT deleted_at FROM stocktakings WHERE id = 'st-2'")[0].value("deleted_at").isNull());
}

// A pending product the deletion retires only once none of its records is left live: one with two
// records the stocktaking brought goes, one with an older record of its own stays, and so does one
// another stocktaking counts (its record stays too).
TEST_F(StocktakingEndingTest, DeletionRetiresAPendingProductOnlyWithItsLastRecord)
{
    // The product insert ignores an id that already exists, so a second call with the same product
    // adds only another record to it. The default time lies after the start of st-1, and a caller
    // passes an older one for a record the stocktaking didn't bring.
    const auto pending = [this](const QString &p, const QString &op, const QString &created = "2026-03-01T08:30:00") {
        sql("INSERT OR IGNORE INTO products (id, name, status, created_at) VALUES (?, ?, 'pending', '2026-03-01T08:30:00')", {p, p});
        sql("INSERT INTO organization_products (id, organization_id, product_id, created_at) VALUES (?, 'org-1', ?, ?)", {op, p, created});
    };
    pending("p-twice", "op-twice-a");
    pending("p-twice", "op-twice-b", "2026-03-01T08:40:00");
    pending("p-older", "op-older-new");
    pending("p-older", "op-older-old", "2025-12-01T00:00:00");
    pending("p-elsewhere", "op-elsewhere");
    sql("INSERT INTO stocktakings (id, organization_id, title, status, created_at) VALUES "
        "('st-2', 'org-1', 'April', 'pending', '2026-04-01T08:00:00')");
    // Lines name the product and not the record, so the single line l-10 reaches both records of
    // p-twice.
    line("l-10", "p-twice", "main");
    line("l-11", "p-older", "main");
    line("l-12", "p-elsewhere", "main");
    line("l-13", "p-elsewhere", "main", "st-2");

    const Result<int> removed = awaitTask(service.deactivateStocktaking("st-1"));
    ASSERT_TRUE(removed.isRight()) << removed.failure().message().toStdString();
    // The number counts records, not products. op-older-old and op-elsewhere stay live and keep
    // their products live with them.
    EXPECT_EQ(removed.value(), 3); // both of p-twice and op-older-new
    // A table name can't be bound as a parameter, so it is put into the SQL text, while the id is
    // bound. The row must exist, since the first result is read directly.
    const auto live = [this](const char *table, const char *id) {
        return query(QStringLiteral("SELECT deleted_at FROM %1 WHERE id = ?").arg(QLatin1String(table)), {id})[0].value("deleted_at").isNull();
    };
    EXPECT_FALSE(live("products", "p-twice"));
    EXPECT_TRUE(live("products", "p-older"));
    EXPECT_TRUE(live("organization_products", "op-older-old"));
    EXPECT_TRUE(live("products", "p-elsewhere"));
    EXPECT_TRUE(live("organization_products", "op-elsewhere"));
}

TEST_F(StocktakingEndingTest, QueuedChangesAreCounted)
{
    // A write to a synced table also adds an entry to the upload queue. The set-up has queued
    // entries too, so the test asks for more than zero rather than an exact number.
    sql("INSERT INTO stocktaking_employees (id, stocktaking_id, employee_id, organization_id) VALUES ('x', 'st-1', 'e', 'org-1')");
    const Result<int> queued = awaitTask(service.countQueuedChanges());
    ASSERT_TRUE(queued.isRight());
    EXPECT_GT(queued.value(), 0);
}

namespace {

class StocktakingClosedDatabaseTest : public DatabaseTest {
protected:
    // Set in the constructor because GoogleTest runs it before SetUp, where the database would
    // otherwise be opened.
    StocktakingClosedDatabaseTest() { openDatabase = false; }
};

} // namespace

// A request that needs an empty upload queue is not sent on a guess.
TEST_F(StocktakingClosedDatabaseTest, AFailingReadOfTheQueueIsAFailure)
{
    StocktakingService service;
    // Returning 0 here would look the same as an empty queue and let the request go out with
    // changes still waiting.
    EXPECT_TRUE(awaitTask(service.countQueuedChanges()).isLeft());
}

TEST(AmendLineFormTest, TheFormBuildsTheBodyFromBoxesStripsAndPrices)
{
    activeLanguageObs().set(AppLanguage::English);
    StocktakingProductModel line;
    line.id = "l1";
    line.productsCount = 0;
    line.productsCountInStock = 3;
    line.productPacksCount = 3;
    line.costPrice = 0;
    line.sellPrice = 12.5;
    // A box holds 10 strips, and 0 pills means that the product isn't divided further, so only the
    // pills box is hidden.
    _AmendLineForm form(line, _PackagingRatios{10, 0});
    EXPECT_FALSE(form._strips->isHidden());
    EXPECT_TRUE(form._pills->isHidden());
    EXPECT_EQ(form._packs->text(), "3");
    EXPECT_TRUE(form._cost->text().isEmpty()); // a cost of 0 starts empty
    EXPECT_EQ(form._sell->text(), "12.5");

    form._packs->setText("2");
    form._strips->setText("5");
    form._sell->clear();
    // Two boxes and 5 of 10 strips make 2 + 5 / 10 = 2.5. The cleared sell price and the empty
    // cost are left out of the body, so the amendment doesn't send them as zero.
    EXPECT_DOUBLE_EQ(form._countedTotal(), 2.5);
    EXPECT_EQ(form._submit()->dump(), R"({"products_count_in_stock":2.5,"product_packs_count":2,"product_strips_count":5})");

    form._strips->clear();
    form._packs->setText("1.5");
    // A cleared strips box is sent as 0, unlike an empty price. The total stays 1.5 while the box
    // count is rounded to 2.
    EXPECT_EQ(form._submit()->dump(), R"({"products_count_in_stock":1.5,"product_packs_count":2,"product_strips_count":0})");
    // A second point typed stays, with its reason, and the review is refused.
    form._packs->setFocus();
    // Moves the cursor to the end without selecting, so the typed characters are added to "1.5"
    // instead of replacing it.
    form._packs->end(false);
    QTest::keyClicks(form._packs, ".2");
    EXPECT_EQ(form._packs->text(), "1.5.2");
    EXPECT_FALSE(InputRule::shownRefusal(form._packs).isEmpty());
    EXPECT_TRUE(InputRule::refuseSave(&form));
    // The field must be valid again, so that the refusals below come from the size of the numbers
    // and not from the second point.
    form._packs->setText("1.5");

    // Ten million boxes is more than the ledger takes, so the form gives no body at all. The cost
    // price has a limit of its own, tried next with a quantity of 1 that fits.
    form._packs->setText("10000000");
    EXPECT_FALSE(form._quantityFitsLedger());
    EXPECT_FALSE(form._submit().has_value());
    form._packs->setText("1");
    form._cost->setText("100000000");
    EXPECT_FALSE(form._submit().has_value());
    form._cost->setText("4");
    EXPECT_EQ(form._submit()->value("cost_price", 0.0), 4.0);

    // Quantities are shown without trailing zeros, and a tiny remainder is rounded away: 2.0004
    // becomes "2", while 2.5 keeps its fraction.
    EXPECT_EQ(_AmendLineForm::_formatQty(2.5), "2.5");
    EXPECT_EQ(_AmendLineForm::_formatQty(2.0004), "2");
    EXPECT_EQ(_AmendLineForm::_formatQty(7), "7");
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST(AmendLineFormTest, ApplyingANegativeCorrectionWaitsForTheAcknowledgement)
{
    StocktakingLineAmendmentPreview preview;
    preview.answered = true;
    // Just small enough to count as no movement, so the sheet shows its note about unchanged stock
    // together with the warning.
    preview.delta = 0.00005;
    preview.warnings << StocktakingAmendmentWarning{"negative_stock", "Below zero"};
    _AmendConfirmSheet sheet(preview);
    auto *apply = sheet.findChild<QPushButton *>("amend_apply");
    auto *ack = sheet.findChild<QCheckBox *>("amend_ack");
    ASSERT_TRUE(apply && ack);
    EXPECT_TRUE(sheet.findChild<QLabel *>("amend_no_stock_note"));
    // Apply follows the checkbox both ways: it starts disabled, and clearing the tick disables it
    // again.
    EXPECT_FALSE(apply->isEnabled());
    ack->setChecked(true);
    EXPECT_TRUE(apply->isEnabled());
    ack->setChecked(false);
    EXPECT_FALSE(apply->isEnabled());

    preview.warnings.clear();
    // The smallest delta tried that counts as a movement, so the note goes away. Without a warning
    // there is nothing to acknowledge, and Apply is enabled from the start.
    preview.delta = 0.0001;
    _AmendConfirmSheet plain(preview);
    EXPECT_TRUE(plain.findChild<QPushButton *>("amend_apply")->isEnabled());
    EXPECT_FALSE(plain.findChild<QCheckBox *>("amend_ack"));
    EXPECT_FALSE(plain.findChild<QLabel *>("amend_no_stock_note"));
}
