// Shared pieces of the manual-invoice tests: a REST client that records its calls and answers from a
// script, and the stand-in with the demo pharmacy signed in as one of its people.
#pragma once

#include "core/api_helper/api_consumer.h"
#include "core/api_helper/dio_consumer.h"
#include "core/api_helper/http_client.h"
#include "core/api_helper/network_info.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/cache/storage_box.h"
#include "core/config/env_config.h"
#include "core/error/exceptions.h"
#include "services/auth/auth_service.h"
#include "support/temp_home.h"

#include "crypto.h"
#include "server.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QCoroTimer>
#include <QDir>
#include <QFile>

#include <deque>
#include <functional>

using Json = nlohmann::ordered_json;

// A PNG image of the given size, filled with one colour.
inline QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One recorded call of the scripted client.
struct RecordedCall {
    QString method;
    QString path;
    Json data;
    QMap<QString, FormFile> files;
};

// Answers each call with the next scripted answer (a body, or an exception to raise), after an
// optional delay; records every call.
class ScriptedApi : public ApiConsumer {
public:
    struct Answer {
        Json body = Json::object();
        std::optional<Json> serverError; // raise ServerException with this body (null: no answer)
        bool plainError = false;         // raise a std::runtime_error
        int delayMs = 0;
    };
    std::deque<Answer> answers;
    QList<RecordedCall> calls;

    QCoro::Task<Json> get(QString path, Json query, HttpHeaders) override
    {
        return respond(record(QStringLiteral("GET"), path, query));
    }
    QCoro::Task<Json> post(QString path, std::optional<Json> data, HttpHeaders, bool, QMap<QString, FormFile> files) override
    {
        return respond(record(QStringLiteral("POST"), path, data.value_or(Json()), files));
    }
    QCoro::Task<Json> put(QString path, Json data) override { return respond(record(QStringLiteral("PUT"), path, data)); }
    QCoro::Task<Json> delete_(QString path) override { return respond(record(QStringLiteral("DELETE"), path, Json())); }

private:
    // Records the call and takes the next scripted answer.
    Answer record(const QString &method, const QString &path, const Json &data, const QMap<QString, FormFile> &files = {})
    {
        RecordedCall call;
        call.method = method;
        call.path = path;
        call.data = data;
        call.files = files;
        calls << call;
        if (answers.empty())
            return Answer();
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    static QCoro::Task<Json> respond(Answer a)
    {
        if (a.delayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(a.delayMs));
        if (a.serverError)
            throw ServerException(*a.serverError);
        if (a.plainError)
            throw std::runtime_error("socket exploded");
        co_return a.body;
    }
};

class AlwaysOnline : public NetworkInfo {
public:
    QCoro::Task<bool> isConnected() override { co_return true; }
};

inline const char *kDemoManager = "manager@demo.kavelo.test";
inline const char *kDemoCashier = "employee@demo.kavelo.test";
inline const char *kDemoPassword = "Kavelo-Demo-2026";

// The stand-in with the demo seed, and a REST client signed in as one of its people.
class ManualInvoicesStandinTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        standin::Options options;
        options.dataDir = QDir(home.path()).filePath("standin").toStdString();
        options.seedFile = KAVELO_SOURCE_DIR "/tools/standin/seed/demo_seed.json";
        options.passwordIterations = 1000;
        server = std::make_unique<standin::Server>(options);
        server->start();
        const QString envPath = QDir(home.path()).filePath(".env.test");
        QFile env(envPath);
        ASSERT_TRUE(env.open(QIODevice::WriteOnly));
        env.write(("API_BASE_URL=" + server->restBaseUrl() + "\nPOWERSYNC_URL=" + server->syncUrl() +
                   "\nAPP_ENVIRONMENT=development\nENABLE_LOGGING=false\n").c_str());
        env.close();
        EnvConfig::loadFile(envPath);
        AppStorage::resetForTests();
        QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
        cache = std::make_unique<CacheController>();
        api = std::make_unique<DioConsumer>(client);
        auth = std::make_unique<AuthService>(*api, *cache, network, &client);
        demoOrganizationId = QString::fromStdString(standin::stableUuid("organization:demo"));
    }
    void TearDown() override
    {
        auth.reset();
        api.reset();
        server->stop();
        StorageBox::flushAll();
        AppStorage::resetForTests();
    }
    void signIn(const char *email)
    {
        auto login = [&]() -> QCoro::Task<bool> {
            auto result = co_await auth->login(QString::fromLatin1(email), QString::fromLatin1(kDemoPassword));
            co_return result.isRight();
        };
        ASSERT_TRUE(QCoro::waitFor(login()));
    }

    std::unique_ptr<standin::Server> server;
    HttpClient client;
    AlwaysOnline network;
    std::unique_ptr<CacheController> cache;
    std::unique_ptr<DioConsumer> api;
    std::unique_ptr<AuthService> auth;
    QString demoOrganizationId;
};
