// Against the stand-in: the demo pharmacy's approved opening count is withdrawn through the app and
// approved again; the server's movements and status reach the device by sync, and the waits end on
// them; refusals, a slow answer and a lost connection give their messages.
#include "start_flow/start_fixture.h"

#include "controllers/stocktaking/stocktaking_controller.h"
#include "core/api_helper/end_points.h"
#include "core/api_helper/http_client.h"
#include "core/session/session_context.h"
#include "services/stocktaking/stocktaking_service.h"
#include "support/await_task.h"

#include <QElapsedTimer>

namespace {

using Json = nlohmann::ordered_json;

syncdb::Rows rowsOf(const QString &sql, const QVariantList &params = {})
{
    return awaitTask(PowerSyncManager::db().getAll(sql, params));
}

QString statusOf(const QString &id)
{
    const syncdb::Rows rows = rowsOf("SELECT status FROM stocktakings WHERE id = ?", {id});
    return rows.isEmpty() ? QString() : rows.first().value("status").toString();
}

class StocktakingSyncTest : public StartFlowTest {
protected:
    void SetUp() override
    {
        StartFlowTest::SetUp();
        org = signInPublishAndSync(kDemoManager);
        if (HasFailure())
            return;
        const syncdb::Rows approved =
            rowsOf("SELECT id FROM stocktakings WHERE organization_id = ? AND status = 'approved' AND type = 'primary'", {org});
        ASSERT_EQ(approved.size(), 1);
        opening = approved.first().value("id").toString();
    }
    void TearDown() override
    {
        SessionContext::clear();
        StartFlowTest::TearDown();
    }
    int movements(const QString &description)
    {
        return rowsOf("SELECT id FROM organization_product_transactions WHERE stocktaking_id = ? AND description = ?",
                      {opening, description})
            .size();
    }
    QString org, opening;
    StocktakingService service;
};

} // namespace

TEST_F(StocktakingSyncTest, WithdrawAndApproveAgainArriveBySync)
{
    const int approvalMoves = movements("Stocktaking approval " + opening);
    ASSERT_EQ(approvalMoves, 6); // the opening count's lines with a difference, the fridge's among them
    const QString product = rowsOf("SELECT organization_product_id FROM stocktaking_products WHERE stocktaking_id = ? "
                                   "AND difference > 0 LIMIT 1",
                                   {opening})
                                .first()
                                .value("organization_product_id")
                                .toString();
    const auto costOf = [this, &product] {
        return rowsOf("SELECT cost_price FROM organization_products WHERE id = ?", {product}).first().value("cost_price");
    };
    const QVariant costBefore = costOf();

    // The preview, then the withdrawal: success comes once the synced row is pending.
    const Result<StocktakingUnapprovalPreview> preview = awaitTask(service.previewUnapprove(opening));
    ASSERT_TRUE(preview.isRight()) << preview.failure().message().toStdString();
    EXPECT_EQ(preview.value().reversalCount, approvalMoves);
    EXPECT_EQ(preview.value().restorableCount, 8); // every line of the opening count
    EXPECT_FALSE(preview.value().blocked);
    service.awaitPendingLimitMs = 60000 * kaveloTimeScale();
    QElapsedTimer clock;
    clock.start();
    const Result<Unit> withdrawn = awaitTask(service.unapproveStocktaking(opening, org));
    ASSERT_TRUE(withdrawn.isRight()) << withdrawn.failure().message().toStdString();
    EXPECT_LT(clock.elapsed(), service.awaitPendingLimitMs / 2);
    EXPECT_EQ(statusOf(opening), "pending");
    ASSERT_EVENTUALLY(movements("Stocktaking approval reversal " + opening) == approvalMoves);
    EXPECT_FALSE(rowsOf("SELECT unapproved_at FROM stocktakings WHERE id = ?", {opening}).first().value("unapproved_at").isNull());
    EXPECT_EQ(costOf(), costBefore);
    // Pending now: nothing to withdraw, and no request is made.
    int requests = 0;
    service.unapprove = [&requests](int, QString) -> QCoro::Task<StocktakingUnapprovalResult> {
        ++requests;
        co_return StocktakingUnapprovalResult{};
    };
    EXPECT_TRUE(awaitTask(service.unapproveStocktaking(opening, org)).isRight());
    EXPECT_EQ(requests, 0);
    service.unapprove = nullptr;

    // Approved again on the server with its live lines: the status and the new movements arrive.
    Json ids = Json::array();
    for (const syncdb::Row &row : rowsOf("SELECT id FROM stocktaking_products WHERE stocktaking_id = ? AND deleted_at IS NULL",
                                         {opening}))
        ids.push_back(row.value("id").toString().toStdString());
    RequestOptions request = HttpClient::shared().prepare(QStringLiteral("POST"), EndPoints::stocktakingApprove(opening));
    request.data = Json{{"line_ids", ids}};
    const HttpResponse approved = awaitTask(HttpClient::shared().fetch(request));
    EXPECT_EQ(approved.data.value("status", ""), "success");
    ASSERT_EVENTUALLY(statusOf(opening) == "approved");
    ASSERT_EVENTUALLY(movements("Stocktaking approval " + opening) == 2 * approvalMoves);
}

TEST_F(StocktakingSyncTest, RefusalsSlowAnswersAndLostConnections)
{
    StocktakingController &controller = registry->get<StocktakingController>();
    const std::string path = "v1/stocktakings/" + opening.toStdString() + "/unapprove";
    // The server's refusal carries its message; the stocktaking stays approved.
    server->scriptNext("POST", path,
                       {403, R"({"status":"error","reason":"forbidden","message":"هذا الإجراء لمدير الصيدلية فقط."})", 0});
    EXPECT_FALSE(awaitTask(controller.unapproveStocktaking(opening)));
    EXPECT_EQ(controller.errorMessage, "هذا الإجراء لمدير الصيدلية فقط.");
    EXPECT_FALSE(controller.isSubmitting);
    EXPECT_EQ(statusOf(opening), "approved");
    // A 200 that is not a success is a refusal without a message: the fixed text.
    server->scriptNext("POST", path, {200, R"({"status":"error"})", 0});
    EXPECT_FALSE(awaitTask(controller.unapproveStocktaking(opening)));
    EXPECT_EQ(controller.errorMessage, "تعذّر إتمام طلب فك الاعتماد. أعد المحاولة.");

    // No server at all: the same fixed text, at once.
    HttpClient dead;
    dead.options().baseUrl = QStringLiteral("http://127.0.0.1:1/");
    StocktakingService &shared = registry->get<StocktakingService>();
    shared.unapprove = [&dead](int lines, QString id) -> QCoro::Task<StocktakingUnapprovalResult> {
        StocktakingUnapprovalApi api(dead);
        co_return co_await api.unapprove(lines, id);
    };
    EXPECT_FALSE(awaitTask(controller.unapproveStocktaking(opening)));
    EXPECT_EQ(controller.errorMessage, "تعذّر إتمام طلب فك الاعتماد. أعد المحاولة.");
    shared.unapprove = nullptr;

    // A slow server: the answer is awaited, then the synced row.
    server->scriptNext("POST", path, {0, "", 400});
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(awaitTask(controller.unapproveStocktaking(opening))) << controller.errorMessage.toStdString();
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_EQ(controller.successMessage, "تم فك اعتماد الجرد بنجاح");
    EXPECT_EQ(statusOf(opening), "pending");
}
