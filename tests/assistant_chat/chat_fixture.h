#pragma once

// What the assistant chat's tests share: a scripted server behind the HTTP client the service uses,
// a stepped test clock, a fresh settings container and the interface language.

#include "controllers/chat/ai_chat_controller.h"
#include "core/api_helper/http_client.h"
#include "core/cache/app_storage.h"
#include "core/localization/app_language.h"
#include "core/utils/clock.h"
#include "services/gemini_service.h"
#include "support/scripted_http_server.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <memory>

class ChatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppStorage::resetForTests();
        StorageBox::closeAllForTests();
        activeLanguageObs().set(AppLanguage::English);
        client = std::make_unique<HttpClient>();
        client->options().baseUrl = server.baseUrl();
        useClient(*client);
        // Each reading of the clock moves it on by a millisecond.
        nowMs = QDateTime(QDate(2026, 3, 5), QTime(9, 7)).toMSecsSinceEpoch();
        Clock::setNowForTesting([this] { return QDateTime::fromMSecsSinceEpoch(nowMs++); });
    }
    void TearDown() override
    {
        Clock::setNowForTesting(nullptr);
        GeminiService::client() = [] () -> HttpClient & { return HttpClient::shared(); };
        GeminiService::receiveTimeoutMs() = 90000;
        activeLanguageObs().set(AppLanguage::Arabic);
        StorageBox::closeAllForTests();
        AppStorage::resetForTests();
    }
    void useClient(HttpClient &c)
    {
        HttpClient *p = &c;
        GeminiService::client() = [p]() -> HttpClient & { return *p; };
    }
    StorageBox box() { return StorageBox::open(QStringLiteral("chat_test")); }
    static std::string reply(const std::string &text, const std::string &sources = "[]")
    {
        return R"({"text":)" + nlohmann::ordered_json(text).dump() + R"(,"sources":)" + sources + "}";
    }

    TempHome home;
    ScriptedHttpServer server;
    std::unique_ptr<HttpClient> client;
    qint64 nowMs = 0;
};
