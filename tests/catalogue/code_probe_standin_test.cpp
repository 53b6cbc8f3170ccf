// The code-ownership probe against the stand-in with the demo pharmacy signed in.
#include "controllers/network/network_controller.h"
#include "services/products/remote_code_probe.h"
#include "start_flow/start_fixture.h"
#include "support/await_task.h"
#include "support/log_capture.h"

#include <httplib.h>

namespace {

const std::string kProbePath = "v1/products/code-owner";
const char *kUnderReviewBarcode = "6299990000990"; // held by the south branch's product under review

class CodeProbeStandinTest : public StartFlowTest {
protected:
    std::optional<CodeOwner> probe(const QStringList &codes) { return awaitTask(RemoteCodeProbe::ownerOf(codes)); }
    int probes() const { return server->requestCount("POST", kProbePath); }
};

} // namespace

TEST_F(CodeProbeStandinTest, AsksOnlyOnlineWithOneToTenCodesAndTellsWhetherTheOwnerIsHeldHere)
{
    signInDemoManagerAndSync();
    // An ASSERT that fails inside the sign-in helper returns from the helper alone, so the test
    // has to stop itself here.
    ASSERT_FALSE(HasFatalFailure());

    // Nothing to ask: no request reaches the server.
    EXPECT_FALSE(probe({"ab", " cd ", ""}));
    // One code over the limit of ten: the whole list is refused, not cut down to its first ten.
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven << QStringLiteral("CODE-%1").arg(i);
    EXPECT_FALSE(probe(eleven));
    // The code asked here is a good one, so being offline is the sole reason that no request
    // leaves. The flag is set back before the online part.
    registry->get<NetworkController>().isOnline.set(false);
    EXPECT_FALSE(probe({QStringLiteral("6299990000020")}));
    EXPECT_EQ(probes(), 0);
    registry->get<NetworkController>().isOnline.set(true);

    {
        LogCapture log;
        // The two-letter code does not block the other one, and a 404 is an ordinary "nobody",
        // which leaves no log line.
        EXPECT_FALSE(probe({"ab", "NOBODY-HAS-THIS"})); // 404
        EXPECT_EQ(probes(), 1);
        EXPECT_FALSE(log.contains("RemoteCodeProbe"));
    }

    // A product of the demo catalogue, stored as GTIN-14 and asked by its EAN-13: held here.
    const std::optional<CodeOwner> here = probe({"  6299990000020  "});
    ASSERT_TRUE(here);
    EXPECT_FALSE(here->id.isEmpty());
    EXPECT_EQ(here->name, QStringLiteral("Kavelo Demo Box Stored as GTIN-14"));
    // The answer repeats the code as asked, without the blanks, although the product is stored
    // under 14 digits.
    EXPECT_EQ(here->code, QStringLiteral("6299990000020"));
    EXPECT_FALSE(here->notBindableHere);

    // Under review at another pharmacy: the server knows it, this device does not.
    const std::optional<CodeOwner> elsewhere = probe({"NOBODY-HAS-THIS", kUnderReviewBarcode});
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->name, QStringLiteral("Kavelo Demo Under Review Drops"));
    EXPECT_EQ(elsewhere->code, QString::fromLatin1(kUnderReviewBarcode));
    EXPECT_TRUE(elsewhere->notBindableHere);
    // The empty local result is what notBindableHere stands for: the owner exists, but there is no
    // row on this device to bind to.
    EXPECT_TRUE(awaitTask(PowerSyncManager::db().getAll("SELECT id FROM products WHERE id = ?", {elsewhere->id})).isEmpty());
}

TEST_F(CodeProbeStandinTest, ErrorStatusesAndOddAnswersGiveNoOwnerAndSignNobodyOut)
{
    signInDemoManagerAndSync();
    ASSERT_FALSE(HasFatalFailure());
    AuthController &auth = registry->get<AuthController>();

    // The scripted replies are used up one per request, so the four probes in the loop meet them
    // in this order.
    server->scriptNext("POST", kProbePath, {401, R"({"message":"Unauthenticated."})"});
    server->scriptNext("POST", kProbePath, {503, R"({"message":"Maintenance"})"});
    server->scriptNext("POST", kProbePath, {200, R"({"data":{"id":"","name":"x","code":"ABC"}})"});
    server->scriptNext("POST", kProbePath, {200, R"({"data":"not an object"})"});
    {
        LogCapture log;
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(probe({"ABC"})) << i;
        EXPECT_FALSE(log.contains("RemoteCodeProbe"));
    }
    // A 401 on the probe counts as "no owner" and must not end the session.
    EXPECT_TRUE(auth.isLoggedIn);
    EXPECT_FALSE(sessionInvalidatingObs().get());

    // A numeric id, unlike the empty one above, is a failure that gets logged; the caller still
    // just sees no owner.
    server->scriptNext("POST", kProbePath, {200, R"({"data":{"id":7,"name":"x","code":"ABC"}})"});
    LogCapture log;
    EXPECT_FALSE(probe({"ABC"}));
    EXPECT_TRUE(log.contains("RemoteCodeProbe failed"));
    EXPECT_TRUE(log.contains("RemoteCodeProbe.ownerOf"));
}

TEST_F(CodeProbeStandinTest, TheEndpointRefusesABadBodyAndAMissingToken)
{
    httplib::Client c("127.0.0.1", server->restPort());
    const std::string path = "/" + kProbePath;
    auto anonymous = c.Post(path, R"({"codes":["6299990000020"]})", "application/json");
    // The client's result is empty when the connection fails, so it is checked before its status
    // is read.
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);

    auto login = c.Post("/auth/login", nlohmann::ordered_json{{"email", kDemoManager}, {"password", kDemoPassword}}.dump(),
                        "application/json");
    ASSERT_TRUE(login && login->status == 200);
    const std::string token = nlohmann::ordered_json::parse(login->body)["data"]["token"].get<std::string>();
    httplib::Headers headers{{"Authorization", "Bearer " + token}};
    // No codes, eleven codes and a missing list: the server keeps the one-to-ten rule by itself,
    // apart from the check in the app.
    for (const char *body : {R"({"codes":[]})", R"({"codes":["1","2","3","4","5","6","7","8","9","10","11"]})", R"({})"}) {
        auto r = c.Post(path, headers, body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 422) << body;
    }
    // The barcode with a zero in front, its 14-digit form, finds the same kind of owner, and the
    // reply echoes the form that was sent.
    auto found = c.Post(path, headers, R"({"codes":["06299990000990"]})", "application/json");
    ASSERT_TRUE(found);
    ASSERT_EQ(found->status, 200);
    const auto data = nlohmann::ordered_json::parse(found->body)["data"];
    EXPECT_EQ(data["source"], "main_barcode");
    EXPECT_EQ(data["code"], "06299990000990");
}
