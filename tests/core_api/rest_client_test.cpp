/*
 * Drives the REST client against a scripted local server: requests go from a DioConsumer through
 * the HttpClient and its interceptors to the socket, and the tests look at what arrived and what
 * came back. The fixture prepares storage and an environment file first, because the base address
 * comes from there, and only then builds the client and the consumer on top of it. A failed fetch
 * on the client raises HttpError, while a failed call through the consumer ends in
 * ServerException. URL joining, endpoint paths and log masking are also checked without a server.
 * Language, version, storage and proxy are process-wide, so they are put back after use.
 */
#include "core/api_helper/app_interceptors.h"
#include "core/api_helper/dio_consumer.h"
#include "core/api_helper/end_points.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/config/env_config.h"
#include "core/config/version_config.h"
#include "core/error/exceptions.h"
#include "core/localization/app_language.h"
#include "support/await_task.h"
#include "support/fake_secure_storage.h"
#include "support/scripted_http_server.h"
#include "support/temp_home.h"

#include <QCoroTask>
#include <QFile>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using Answer = ScriptedHttpServer::Answer;

class RestClientTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        // Drops the storage state an earlier test may have left before init() sets it up again.
        AppStorage::resetForTests();
        awaitTask(AppStorage::init(QStringLiteral("production")));
        const QString env = dir.filePath(QStringLiteral("env"));
        QFile f(env);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("API_BASE_URL=" + server.baseUrl(QStringLiteral("/api/v1/")).toUtf8() + "\n");
        // Closing writes out the buffered text; loadFile() gets only the path and could otherwise
        // find the file empty.
        f.close();
        EnvConfig::loadFile(env);
        client = std::make_unique<HttpClient>();
        api = std::make_unique<DioConsumer>(*client);
    }
    void TearDown() override
    {
        // The consumer goes before the client, because it takes its request stages off that client
        // when it is destroyed.
        api.reset();
        client.reset();
        // Version and language outlive the fixture. Left as they are, they would change headers
        // that another test expects, such as the "ar" locale or the "unknown" version.
        VersionConfig::setForTests(std::nullopt, std::nullopt);
        activeLanguageObs().set(AppLanguage::Arabic);
        EnvConfig::resetForTests();
        AppStorage::resetForTests();
    }

    // The body of the ServerException a call ends with.
    template <typename Call>
    Json serverExceptionBody(Call call)
    {
        // The call is made inside the try, so an exception thrown while the task is being created
        // is caught as well as one that comes out of awaiting it.
        try {
            awaitTask(call());
        } catch (const ServerException &e) {
            return e.body;
        }
        // Reached only when the call succeeds; an exception of another type passes through and
        // fails the test by itself. The string returned is not null, so a check with is_null()
        // cannot pass by accident.
        ADD_FAILURE() << "no ServerException";
        return "<none>";
    }

    // The type of the HttpError a request ends with.
    HttpError::Type errorType(RequestOptions options)
    {
        try {
            // Goes to the client directly, below the consumer, where the type of the failure can
            // still be told.
            awaitTask(client->fetch(std::move(options)));
        } catch (const HttpError &e) {
            return e.type;
        }
        ADD_FAILURE() << "no HttpError";
        return HttpError::Type::Unknown;
    }

    // Members are destroyed in reverse order, so the consumer, which works on the client by
    // reference, has to stay declared after it.
    FakeSecureStorage secrets;
    ScriptedHttpServer server;
    QTemporaryDir dir;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<DioConsumer> api;
};

TEST(UrlJoinTest, JoiningCases)
{
    struct Case {
        const char *base;
        const char *path;
        Json query;
        const char *expected;
    };
    const Case cases[] = {
        {"http://h/api/v1/", "auth/login", Json::object(), "http://h/api/v1/auth/login"},
        {"http://h/api/v1", "auth/login", Json::object(), "http://h/api/v1auth/login"},
        {"http://h/api/v1/", "/auth/login", Json::object(), "http://h/api/v1/auth/login"},
        {"http://h/api/v1//", "//auth//login", Json::object(), "http://h/api/v1/auth/login"},
        {"http://h/api/v1/", "https://other/x//y", Json::object(), "https://other/x//y"},
        {"http://h/", "http:/odd", Json::object(), "http:/odd"},
        {"http://h/api/", "redirect?to=http://x//y", Json::object(), "http://h/api/redirect?to=http://x//y"},
        {"http://h/api/", "search", Json{{"q", "a b"}, {"page", 2}}, "http://h/api/search?q=a%20b&page=2"},
        {"http://h/api/", "search?x=1", Json{{"q", "é&"}}, "http://h/api/search?x=1&q=%C3%A9%26"},
        {"http://h/api/", "list", Json{{"id", {1, 2}}, {"flag", true}, {"none", nullptr}}, "http://h/api/list?id=1&id=2&flag=true"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HttpClient::joinUrl(QString::fromUtf8(c.base), QString::fromUtf8(c.path), c.query), QString::fromUtf8(c.expected))
            << c.base << " + " << c.path;
}

TEST(EndPointsTest, PathsWithIdentifiers)
{
    EXPECT_EQ(EndPoints::manualInvoices("o1"), QStringLiteral("v1/organizations/o1/manual-invoices"));
    EXPECT_EQ(EndPoints::manualInvoice("o1", "i2"), QStringLiteral("v1/organizations/o1/manual-invoices/i2"));
    EXPECT_EQ(EndPoints::pharmacySeals("o1"), QStringLiteral("v1/organizations/o1/seals"));
    EXPECT_EQ(EndPoints::pharmacySeal("o1", "stamp"), QStringLiteral("v1/organizations/o1/seals/stamp"));
    EXPECT_EQ(EndPoints::joinCodePreview("AB 12"), QStringLiteral("auth/join-code/AB%2012"));
    // The slashes become %2F, so the id stays one segment and its ".." cannot climb to another
    // path.
    EXPECT_EQ(EndPoints::questionnaireVote("q/../x"), QStringLiteral("v1/questionnaires/q%2F..%2Fx/vote"));
    // Three dots are an ordinary name. Only "." and ".." have a meaning as path segments, and
    // those are refused.
    EXPECT_EQ(EndPoints::stocktakingApprove("..."), QStringLiteral("v1/stocktakings/.../approve"));
    // The percent sign is encoded too, so decoding once gives back the text "%2E%2E" and not "..".
    EXPECT_EQ(EndPoints::stocktakingApprove("%2E%2E"), QStringLiteral("v1/stocktakings/%252E%252E/approve"));
}

// An id that would leave its segment fails before anything reaches the server.
TEST_F(RestClientTest, IdsThatWouldLeaveTheirSegmentAreRefusedBeforeSending)
{
    // The message compared below is the English one.
    activeLanguageObs().set(AppLanguage::English);
    for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        // The path is built inside the coroutine, so the refusal comes out when the task is
        // awaited. The lambda is kept in a variable because a coroutine reaches its captures
        // through the lambda object, which must outlive the task.
        auto call = [&]() -> QCoro::Task<Json> { co_return co_await api->get(EndPoints::joinCodePreview(id)); };
        try {
            awaitTask(call());
            ADD_FAILURE() << "sent: " << id.toStdString();
        } catch (const ValidationException &e) {
            EXPECT_EQ(e.code, QStringLiteral("invalid_id"));
            EXPECT_EQ(e.userMessage(), QStringLiteral("The identifier \"%1\" is not valid and cannot be sent to the server.").arg(id));
        }
        // Here the bad id is the second argument and in the next check the first: each position is
        // refused, and already while the path is built, without a request.
        EXPECT_THROW(EndPoints::stocktakingAmend(QStringLiteral("s1"), id), ValidationException);
        EXPECT_THROW(EndPoints::manualInvoice(id, QStringLiteral("i1")), ValidationException);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RestClientTest, HeadersBeforeAndAfterAPharmacyIsChosen)
{
    // No role is stored and no version set yet, so the version reads "unknown" and the patch and
    // organization headers are missing altogether, not sent empty.
    awaitTask(api->get(QStringLiteral("auth/profile")));
    auto first = server.requests().back();
    EXPECT_EQ(first.path, "/api/v1/auth/profile");
    EXPECT_EQ(first.header("Accept-Language"), "ar");
    EXPECT_EQ(first.header("Accept"), "application/json");
    EXPECT_EQ(first.header("X-App-Platform"), "desktop");
    EXPECT_EQ(first.header("X-App-Version"), "unknown");
    EXPECT_EQ(first.header("X-App-Locale"), "ar");
    EXPECT_FALSE(first.hasHeader("X-App-Patch"));
    EXPECT_FALSE(first.hasHeader("organization_id"));

    // Version "2.0.7" and build "8" are sent as "2.0.7 (8)". With the package known and no patch
    // number given, the patch header is "0".
    VersionConfig::setForTests(VersionConfig::PackageInfo{"Kavelo", "pkg", "2.0.7", "8"}, std::nullopt);
    // The header takes the id of the organization inside the role, org-7, and not the role's own
    // id, r1.
    Json role{{"id", "r1"}, {"organization", {{"id", "org-7"}, {"name", "Main"}}}};
    awaitTask(CacheController().setter(CacheKeys::selectedRole, role, true));
    // With Turkish chosen the locale header says "en", so it is not a plain copy of the chosen
    // language.
    activeLanguageObs().set(AppLanguage::Turkish);
    HttpHeaders extra{{QStringLiteral("X-Extra"), QStringLiteral("1")}};
    awaitTask(api->get(QStringLiteral("auth/profile"), Json::object(), extra));
    auto second = server.requests().back();
    EXPECT_EQ(second.header("organization_id"), "org-7");
    EXPECT_EQ(second.header("X-App-Version"), "2.0.7 (8)");
    EXPECT_EQ(second.header("X-App-Patch"), "0");
    EXPECT_EQ(second.header("X-App-Locale"), "en");
    EXPECT_EQ(second.header("X-Extra"), "1");

    // Extra headers are for that call only; the default set can be replaced as a whole.
    client->setDefaultHeaders({{QStringLiteral("Authorization"), QStringLiteral("Bearer t")},
                               {QStringLiteral("Accept-Language"), QStringLiteral("en")},
                               {QStringLiteral("Accept"), QStringLiteral("application/json")}});
    activeLanguageObs().set(AppLanguage::English);
    // Storing no value clears the chosen role. The same client then stops sending the organization
    // header, so that header is worked out for each request.
    awaitTask(CacheController().setter(CacheKeys::selectedRole, std::nullopt));
    awaitTask(api->delete_(QStringLiteral("v1/x")));
    auto third = server.requests().back();
    EXPECT_FALSE(third.hasHeader("X-Extra"));
    EXPECT_FALSE(third.hasHeader("organization_id"));
    EXPECT_EQ(third.header("Authorization"), "Bearer t");
    EXPECT_EQ(third.header("X-App-Locale"), "en");
}

TEST_F(RestClientTest, BodiesQueriesAndMethods)
{
    // The keys are not in alphabetical order and 2.0 has no fraction, so sorting the keys or
    // turning the number into an integer would change the bytes compared below.
    Json body;
    body["zeta"] = 1;
    body["alpha"] = 2.0;
    body["name"] = "نص";
    server.script("/api/v1/auth/login", Answer{200, R"({"status":true,"list":[1,2]})"});
    const Json answer = awaitTask(api->post(QStringLiteral("auth/login"), body));
    EXPECT_EQ(answer["list"], Json::array({1, 2}));
    auto posted = server.requests().back();
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.body, body.dump()); // key order and number form kept
    EXPECT_EQ(posted.header("Content-Type"), "application/json");

    awaitTask(api->put(QStringLiteral("v1/p"), Json{{"a", 1}}));
    EXPECT_EQ(server.requests().back().method, "PUT");
    EXPECT_EQ(server.requests().back().body, R"({"a":1})");

    awaitTask(api->get(QStringLiteral("v1/users/search?kind=staff"), Json{{"q", "ali"}}));
    EXPECT_EQ(server.requests().back().query, "kind=staff&q=ali");

    awaitTask(api->delete_(QStringLiteral("v1/d")));
    auto deleted = server.requests().back();
    EXPECT_EQ(deleted.method, "DELETE");
    EXPECT_TRUE(deleted.body.empty());
    EXPECT_TRUE(deleted.query.empty());

    QMap<QString, FormFile> files;
    files.insert(QStringLiteral("card"), FormFile{QString(), QByteArray("PNGDATA"), QStringLiteral("card.png"), QStringLiteral("image/png")});
    // Form fields are text, so the number 20 arrives as "20".
    awaitTask(api->post(QStringLiteral("auth/register/student"), Json{{"name", "Sara"}, {"age", 20}}, {}, true, files));
    auto form = server.requests().back();
    EXPECT_NE(form.header("Content-Type").find("multipart/form-data"), std::string::npos);
    ASSERT_EQ(form.fileNames.size(), 1u);
    // The scripted server notes an uploaded file as field name, file name and content, joined by
    // colons.
    EXPECT_EQ(form.fileNames.front(), "card:card.png:PNGDATA");
    EXPECT_EQ(form.fields["name"], "Sara");
    EXPECT_EQ(form.fields["age"], "20");

    // Answers that are not JSON come back as text; an empty answer as null.
    server.script("/api/v1/text", Answer{200, "plain words", "text/plain"});
    EXPECT_EQ(awaitTask(api->get(QStringLiteral("text"))), Json("plain words"));
    server.script("/api/v1/empty", Answer{204, "", "text/plain"});
    EXPECT_TRUE(awaitTask(api->get(QStringLiteral("empty"))).is_null());
    // Announced as JSON but not parseable: the raw text comes back as a string and no error is
    // raised, so a caller has to check the type before it reads keys.
    server.script("/api/v1/badjson", Answer{200, "{broken", "application/json"});
    EXPECT_EQ(awaitTask(api->get(QStringLiteral("badjson"))), Json("{broken"));
}

TEST_F(RestClientTest, ErrorsEndInServerException)
{
    server.script("/api/v1/v", Answer{422, R"({"errors":{"email":["taken"]}})"});
    const Json body422 = serverExceptionBody([&] { return api->post(QStringLiteral("v"), Json::object()); });
    // The parsed body travels in the exception, which keeps the errors of single fields readable.
    // The outer parentheses stop the macro from splitting its arguments at commas inside the
    // braces.
    EXPECT_EQ(body422, (Json{{"errors", {{"email", {"taken"}}}}}));

    server.script("/api/v1/html", Answer{500, "<!DOCTYPE html><html><body>Oops</body></html>", "text/html"});
    const Json html = serverExceptionBody([&] { return api->get(QStringLiteral("html")); });
    EXPECT_TRUE(html.is_string());
    // The page's markup is not used as a message; the parser gives its general text instead.
    EXPECT_EQ(parseServerErrorMessage(html), QStringLiteral("Unexpected Error!, try again"));

    // A redirect is an error and is not followed.
    Answer redirect{302, "", "text/plain"};
    redirect.headers.emplace("Location", "/api/v1/elsewhere");
    server.script("/api/v1/moved", redirect);
    // The body is of no interest here, but the helper still records a failure if the redirect does
    // not end in an exception.
    serverExceptionBody([&] { return api->get(QStringLiteral("moved")); });
    EXPECT_EQ(server.count("/api/v1/elsewhere"), 0u);

    // The connection is dropped without an HTTP answer, so the exception has no body to carry,
    // unlike the error answers above.
    Answer dropped;
    dropped.drop = true;
    server.script("/api/v1/drop", dropped);
    EXPECT_TRUE(serverExceptionBody([&] { return api->get(QStringLiteral("drop")); }).is_null());

    // Several megabytes: a success is returned whole, an error page gives the fallback message.
    std::string big = "[";
    // Each entry is one letter repeated eight times, with a comma before all but the first. With
    // quotes and comma an entry takes 11 bytes, so the array comes to about 5.5 million bytes.
    for (int i = 0; i < 500000; ++i)
        big += (i ? ",\"" : "\"") + std::string(8, 'a' + i % 26) + "\"";
    big += "]";
    server.script("/api/v1/big", Answer{200, big});
    EXPECT_EQ(awaitTask(api->get(QStringLiteral("big"))).size(), 500000u);
    server.script("/api/v1/bigerror", Answer{500, std::string(6 * 1024 * 1024, 'e'), "text/plain"});
    const Json bigError = serverExceptionBody([&] { return api->get(QStringLiteral("bigerror")); });
    EXPECT_EQ(parseServerErrorMessage(bigError, QStringLiteral("fb")), QStringLiteral("fb"));

    // Nothing listens on a closed port.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closed = probe.serverPort();
    probe.close();
    // A full address is not joined to the base, so this request goes to the closed port and not to
    // the scripted server.
    const QString refusedUrl = QStringLiteral("http://127.0.0.1:%1/x").arg(closed);
    EXPECT_TRUE(serverExceptionBody([&] { return api->get(refusedUrl); }).is_null());
}

TEST_F(RestClientTest, EachTimeoutPhase)
{
    // Receive: the server takes longer to answer than allowed.
    server.script("/api/v1/slow", Answer(200, "{}", "application/json", 1500));
    RequestOptions slow = client->prepare(QStringLiteral("GET"), QStringLiteral("slow"));
    // Lowers the limit for this request alone: 200 ms against an answer held back for 1500 ms.
    slow.receiveTimeoutMs = 200;
    EXPECT_EQ(errorType(slow), HttpError::Type::ReceiveTimeout);

    // Send: the peer accepts the connection but never reads the body.
    QTcpServer deaf;
    ASSERT_TRUE(deaf.listen(QHostAddress::LocalHost));
    RequestOptions upload = client->prepare(QStringLiteral("POST"), QStringLiteral("http://127.0.0.1:%1/up").arg(deaf.serverPort()));
    // 64 MiB is far more than the socket buffers hold, so the upload stalls once they are full and
    // the send limit runs out.
    upload.data = Json(std::string(64 * 1024 * 1024, 'x'));
    upload.sendTimeoutMs = 300;
    EXPECT_EQ(errorType(upload), HttpError::Type::SendTimeout);

    // Connect: the connection is never established (a proxy that never answers its handshake).
    QTcpServer silentProxy;
    ASSERT_TRUE(silentProxy.listen(QHostAddress::LocalHost));
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), silentProxy.serverPort()));
    HttpClient proxied;
    // Names under .invalid are reserved and never resolve. The SOCKS5 proxy is handed the name
    // itself, so the attempt hangs in the proxy handshake and does not end early with a failed
    // lookup.
    RequestOptions connect = proxied.prepare(QStringLiteral("GET"), QStringLiteral("http://kavelo.invalid/x"));
    connect.connectTimeoutMs = 300;
    const HttpError::Type connectType = errorType(connect);
    // The proxy setting holds for the whole process, so it is put back before the result is
    // checked; later requests to the local server would otherwise go to the mute proxy.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    EXPECT_EQ(connectType, HttpError::Type::ConnectionTimeout);

    // Through ApiConsumer every time-out is a ServerException without a body.
    client->options().receiveTimeoutMs = 200;
    server.script("/api/v1/slow2", Answer(200, "{}", "application/json", 1500));
    EXPECT_TRUE(serverExceptionBody([&] { return api->get(QStringLiteral("slow2")); }).is_null());
}

TEST(LoggingStageTest, SecretsAreMasked)
{
    const Json body{{"email", "a@b.c"},    {"password", "p"},          {"new_password_confirmation", "p"},
                    {"pin", "1234"},       {"otp", "999"},             {"reset_token", "rt"},
                    {"data", {{"token", "t"}, {"user", {{"name", "n"}}}}}, {"api_key", "k"}, {"items", {{{"code", "1"}}}}};
    const Json masked = LoggingInterceptor::redact(body);
    const std::string text = masked.dump();
    // The quotes belong to the text searched for. A bare p or t would also be found in key names
    // such as "password" and "token", which stay readable.
    for (const char *secret : {"\"p\"", "1234", "999", "\"rt\"", "\"t\"", "\"k\""})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // Masking goes by key and reaches into nested objects: the token inside "data" is hidden while
    // the user's name beside it stays.
    EXPECT_EQ(masked["email"], Json("a@b.c"));
    EXPECT_EQ(masked["data"]["user"]["name"], Json("n"));
    const HttpHeaders headers = LoggingInterceptor::redactHeaders({{QStringLiteral("Authorization"), QStringLiteral("Bearer x")},
                                                                   {QStringLiteral("Accept"), QStringLiteral("application/json")}});
    EXPECT_EQ(headers.value(QStringLiteral("Authorization")), QStringLiteral("***"));
    EXPECT_EQ(headers.value(QStringLiteral("Accept")), QStringLiteral("application/json"));
}

} // namespace

// Each consumer over the shared client brings its request stages and takes them away when it goes,
// so that a consumer made again (a test after another, a rebuilt registry) runs each stage once.
TEST_F(RestClientTest, StagesAreAddedOncePerLivingConsumer)
{
    // Hides the fixture's client, which already carries the stages of the fixture's consumer.
    HttpClient client;
    // Measured and not taken as zero, so the test holds even if a bare client has stages of its
    // own.
    const std::size_t before = client.interceptors().size();
    {
        DioConsumer first(client);
        const std::size_t one = client.interceptors().size();
        EXPECT_GT(one, before);
        {
            DioConsumer second(client);
            // The difference between one and before is the share of a single consumer. If a client
            // had 1 stage and 4 with the first consumer, the second would bring it to 1 + 2 * 3 =
            // 7.
            EXPECT_EQ(client.interceptors().size(), before + 2 * (one - before));
        }
        // The inner consumer takes away just its own share; the stages of the outer one, still
        // alive, must remain.
        EXPECT_EQ(client.interceptors().size(), one);
    }
    EXPECT_EQ(client.interceptors().size(), before);
}
