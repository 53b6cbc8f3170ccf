#include "services/stocktaking/stocktaking_service.h"
#include "storages_fixture.h"
#include "services/products/product_search_index_service.h"
#include "services/products/scanned_code_lookup.h"
#include "support/eventually.h"

#include <QElapsedTimer>

#include <QTimer>

using namespace storages_test;
using Json = nlohmann::ordered_json;

namespace {

class StocktakingContextTest : public DatabaseTest {
protected:
    void product(const QString &id, const QString &name, const QVariant &barCode = QVariant())
    {
        sql("INSERT INTO products (id, name, bar_code, created_at) VALUES (?, ?, ?, '2026-01-01')", {id, name, barCode});
    }
    void purchase(const QString &id, const QString &op, const QVariant &cost, const QString &created)
    {
        sql("INSERT INTO order_request_items (id, organization_id, organization_product_id, cost_price, created_at) "
            "VALUES (?, 'org-1', ?, ?, ?)",
            {id, op, cost, created});
    }
    StocktakingService service;
};

} // namespace

TEST_F(StocktakingContextTest, ContextRows)
{
    product("p1", "Alpha");
    product("p2", "Beta");
    sql("INSERT INTO organization_products (id, organization_id, product_id, cost_price) VALUES "
        "('op1', 'org-1', 'p1', 3), ('op1b', 'org-1', 'p1', 3)");
    movement("op1", QVariant(), "in", "5");
    movement("op1b", "fridge", "in", "2");
    movement("op1", QVariant(), "out", "1.5");
    purchase("a", "op1", "  ", "2026-03-01");
    purchase("b", "op1", "0", "2026-02-01");
    purchase("c", "op1", "7", "2026-01-01");

    const auto one = awaitTask(service.getStocktakingProductContext("org-1", "p1"));
    ASSERT_TRUE(one.isRight() && one.value().has_value());
    EXPECT_EQ(one.value()->value("op_id").toString(), "op1");
    EXPECT_DOUBLE_EQ(one.value()->value("product_quantity").toDouble(), 5.5);
    EXPECT_FALSE(one.value()->value("latest_order_request_cost_price").isNull());
    EXPECT_DOUBLE_EQ(one.value()->value("latest_order_request_cost_price").toDouble(), 0);

    const auto notCarried = awaitTask(service.getStocktakingProductContext("org-1", "p2"));
    ASSERT_TRUE(notCarried.isRight() && notCarried.value().has_value());
    EXPECT_TRUE(notCarried.value()->value("op_id").isNull());
    EXPECT_EQ(notCarried.value()->value("organization_id").toString(), "org-1");
    EXPECT_TRUE(notCarried.value()->value("latest_order_request_cost_price").isNull());
    EXPECT_DOUBLE_EQ(notCarried.value()->value("product_quantity").toDouble(), 0);
    EXPECT_FALSE(awaitTask(service.getStocktakingProductContext("org-1", "nope")).value().has_value());

    // Same creation time: the id that sorts last wins.
    purchase("y", "op1b", "4", "2026-05-01");
    purchase("z", "op1b", "9", "2026-05-01");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(awaitTask(service.getLatestOrderRequestItemCostPrice("org-1", "op1b")).value(), std::optional<double>(9));
    EXPECT_EQ(awaitTask(service.getLatestOrderRequestItemCostPrice("org-1", "none")).value(), std::nullopt);

    EXPECT_EQ(StocktakingQueries::buildGetStocktakingProductContextByIds(3).count("?"), 3 + 3);
}

TEST_F(StocktakingContextTest, SearchAndScan)
{
    product("p1", "Zeta 50%", "6291041500213");
    product("p2", "Alpha", "6291041500213");
    product("p3", "Gamma");
    sql("INSERT INTO product_identifiers (id, product_id, type, value) VALUES ('i1', 'p3', 'gtin', '00012345678905')");
    awaitTask(ProductSearchIndexService::ensureUsable());

    const auto names = [](const Result<QList<QVariantMap>> &r) {
        QStringList out;
        for (const QVariantMap &row : r.value())
            out << row.value("product_name").toString();
        return out;
    };
    EXPECT_EQ(names(awaitTask(service.searchProductsForStocktaking("org-1", "%"))), QStringList{"Zeta 50%"});
    EXPECT_EQ(names(awaitTask(service.searchProductsForStocktaking("org-1", "(01)00012345678905"))), QStringList{"Gamma"});
    EXPECT_EQ(names(awaitTask(service.searchProductsForStocktaking("org-1", "012345678905"))), QStringList{"Gamma"});
    EXPECT_TRUE(awaitTask(service.searchProductsForStocktaking("org-1", "  ")).value().isEmpty());

    for (int i = 0; i < 120; ++i)
        product(QString("many-%1").arg(i), QString("Many %1").arg(i));
    awaitTask(ProductSearchIndexService::ensureFresh(true));
    EXPECT_EQ(awaitTask(service.searchProductsForStocktaking("org-1", "many")).value().size(), 100);

    const auto scanned = awaitTask(service.getStocktakingProductContextByBarcode(" 00012345678905 ", "org-1"));
    ASSERT_TRUE(scanned.isRight() && scanned.value().has_value());
    EXPECT_EQ(scanned.value()->value("product_id").toString(), "p3");
    EXPECT_FALSE(awaitTask(service.getStocktakingProductContextByBarcode("  ", "org-1")).value().has_value());
    EXPECT_FALSE(awaitTask(service.getStocktakingProductContextByBarcode("999", "org-1")).value().has_value());

    const QList<QVariantMap> rows{{{"product_id", "b"}, {"n", 1}}, {{"product_id", "a"}, {"n", 2}}, {{"product_id", "a"}, {"n", 3}}};
    const auto idOf = [](const QVariantMap &r) { return r.value("product_id").toString(); };
    EXPECT_EQ(ScannedCodeLookup::pickByOrder(rows, {"a", "b"}, idOf)->value("n").toInt(), 2);
    EXPECT_EQ(ScannedCodeLookup::pickByOrder(rows, {"x"}, idOf)->value("n").toInt(), 1);
    EXPECT_FALSE(ScannedCodeLookup::pickByOrder({}, {"a"}, idOf).has_value());
}

TEST_F(StocktakingContextTest, Guards)
{
    EXPECT_FALSE(StocktakingMath::differenceFitsLedger(1e7, 0));
    EXPECT_TRUE(StocktakingMath::differenceFitsLedger(9999999.999, 0));
    EXPECT_FALSE(StocktakingMath::differenceFitsLedger(std::nan(""), 0));
    EXPECT_FALSE(StocktakingMath::costFitsLedger(QString("-100000000")));
    EXPECT_TRUE(StocktakingMath::costFitsLedger(QString("99999999.5")));
    EXPECT_FALSE(StocktakingMath::costFitsLedger(QString("abc")));
    EXPECT_TRUE(StocktakingMath::hasCountInput("", "", "0"));
    EXPECT_TRUE(StocktakingMath::hasCountInput(" 1", " ", ""));
    EXPECT_FALSE(StocktakingMath::hasCountInput(" ", "", "  "));
}

TEST(StocktakingUnapprovalResultTest, BodyForms)
{
    struct Case {
        Json body;
        int status;
        bool ok;
        std::optional<QString> reason;
        std::optional<QString> message;
        std::optional<int> reversals;
    };
    const std::vector<Case> cases{
        {Json{{"status", "success"}, {"data", {{"reversals", 3.9}}}}, 201, true, std::nullopt, std::nullopt, 3},
        {Json{{"status", "done"}}, 200, false, QString("unknown"), std::nullopt, std::nullopt},
        {Json{{"status", "error"}, {"reason", "blocked"}, {"message", "Later count"}}, 422, false, QString("blocked"),
         QString("Later count"), std::nullopt},
        {Json{{"status", "success"}}, 500, false, QString("unknown"), std::nullopt, std::nullopt},
        {Json::array({1, 2}), 200, false, QString("unknown"), std::nullopt, std::nullopt},
        {Json("plain text"), 200, false, QString("unknown"), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const StocktakingUnapprovalResult r = StocktakingUnapprovalResult::_fromBody(c.body, c.status);
        EXPECT_EQ(r.ok, c.ok) << c.body.dump();
        EXPECT_EQ(r.reason, c.reason) << c.body.dump();
        EXPECT_EQ(r.message, c.message) << c.body.dump();
        EXPECT_EQ(r.reversals, c.reversals) << c.body.dump();
    }

    HttpClient client;
    StocktakingUnapprovalApi api(client);
    for (const auto &[lines, seconds] : std::vector<std::pair<int, int>>{{0, 60}, {1000, 210}, {1599, 299}, {5000, 300}}) {
        const RequestOptions options = api._options(lines, "a/b");
        EXPECT_EQ(options.connectTimeoutMs, 15000);
        EXPECT_EQ(options.sendTimeoutMs, seconds * 1000) << lines;
        EXPECT_EQ(options.receiveTimeoutMs, seconds * 1000) << lines;
    }
    EXPECT_EQ(StocktakingUnapprovalApi::_endpoint("a/b"), "v1/stocktakings/a%2Fb/unapprove");
}

TEST_F(StocktakingContextTest, WithdrawalWaitsForTheSyncedRow)
{
    sql("INSERT INTO stocktakings (id, organization_id, status) VALUES ('st-p', 'org-1', 'Pending'), "
        "('st-a', 'org-1', 'approved')");
    int requests = 0;
    StocktakingUnapprovalResult answer;
    service.unapprove = [&](int, QString) -> QCoro::Task<StocktakingUnapprovalResult> {
        ++requests;
        co_return answer;
    };
    EXPECT_TRUE(awaitTask(service.unapproveStocktaking("st-p", "org-1")).isRight());
    EXPECT_EQ(requests, 0);

    answer.reason = "network";
    const Result<Unit> refused = awaitTask(service.unapproveStocktaking("st-a", "org-1"));
    ASSERT_TRUE(refused.isLeft());
    EXPECT_EQ(refused.failure().message(), "تعذّر إتمام طلب فك الاعتماد. أعد المحاولة.");
    answer.message = "Blocked by a later count";
    EXPECT_EQ(awaitTask(service.unapproveStocktaking("st-a", "org-1")).failure().message(), "Blocked by a later count");

    // Success ends when sync brings the pending row, well before the wait's limit.
    answer = StocktakingUnapprovalResult{true, 2, std::nullopt, std::nullopt};
    service.awaitPendingLimitMs = 10000;
    QTimer::singleShot(200, [this] { sql("UPDATE stocktakings SET status = 'pending' WHERE id = 'st-a'"); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(awaitTask(service.unapproveStocktaking("st-a", "org-1")).isRight());
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_GE(clock.elapsed(), 150);

    // Without the synced row, success after the limit.
    sql("UPDATE stocktakings SET status = 'approved' WHERE id = 'st-a'");
    service.awaitPendingLimitMs = 300;
    clock.restart();
    EXPECT_TRUE(awaitTask(service.unapproveStocktaking("st-a", "org-1")).isRight());
    EXPECT_GE(clock.elapsed(), 280);
}
