// The authentication service over the real REST client against the stand-in server on loopback.
#include "controllers/auth/auth_controller.h"
#include "core/api_helper/dio_consumer.h"
#include "core/api_helper/http_client.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/cache/storage_box.h"
#include "core/config/env_config.h"
#include "services/auth/auth_service.h"
#include "support/temp_home.h"

#include "server.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
class Online : public NetworkInfo {
public:
    QCoro::Task<bool> isConnected() override { co_return true; }
};

class AuthStandinTest : public TempHomeTest {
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
        service = std::make_unique<AuthService>(*api, *cache, network, &client);
        controller = std::make_unique<AuthController>(*service);
    }
    void TearDown() override
    {
        controller.reset();
        service.reset();
        api.reset();
        server->stop();
        StorageBox::flushAll();
        AppStorage::resetForTests();
    }

    std::unique_ptr<standin::Server> server;
    HttpClient client;
    Online network;
    std::unique_ptr<CacheController> cache;
    std::unique_ptr<DioConsumer> api;
    std::unique_ptr<AuthService> service;
    std::unique_ptr<AuthController> controller;
};
} // namespace

TEST_F(AuthStandinTest, SignInRefusalAndSignOut)
{
    EXPECT_FALSE(QCoro::waitFor(controller->login("manager@demo.kavelo.test", "wrong-password")));
    EXPECT_FALSE(controller->errorMessage.isEmpty());
    EXPECT_FALSE(service->isLoggedIn());

    ASSERT_TRUE(QCoro::waitFor(controller->login("manager@demo.kavelo.test", "Kavelo-Demo-2026")))
        << controller->errorMessage.toStdString();
    EXPECT_TRUE(service->isLoggedIn());
    ASSERT_TRUE(service->getCurrentUser().has_value());
    EXPECT_EQ(service->getCurrentUser()->email, "manager@demo.kavelo.test");
    const std::optional<QString> token = service->getToken();
    ASSERT_TRUE(token && !token->isEmpty());
    QCoro::waitFor(AppStorage::secretsSettled());
    StorageBox::flushAll();
    QFile file(AppStorage::box().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(token->toUtf8()));

    ASSERT_TRUE(QCoro::waitFor(service->refreshProfile()));
    std::optional<Result<QString>> out;
    auto signOut = [&]() -> QCoro::Task<void> { out.emplace(co_await service->signOut()); };
    QCoro::waitFor(signOut());
    ASSERT_TRUE(out && out->isRight()) << (out && out->isLeft() ? out->failure().message().toStdString() : "");
    EXPECT_FALSE(service->isLoggedIn());
}
