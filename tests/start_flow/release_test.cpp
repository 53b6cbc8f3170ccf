// Reading the release answer, its cache, the version sent, and the service's failures.
#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/cache/storage_box.h"
#include "core/error/exceptions.h"
#include "models/release/release_check_data.h"
#include "services/release/release_service.h"
#include "support/temp_home.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {
using Json = nlohmann::ordered_json;

class ScriptApi : public ApiConsumer {
public:
    std::function<Json()> answer = [] { return Json{{"status", true}, {"data", Json::object()}}; };
    Json lastQuery;
    int calls = 0;
    QCoro::Task<Json> get(QString, Json query, HttpHeaders) override
    {
        // Counted and recorded before answer runs, so a call whose answer throws still shows in
        // calls and lastQuery.
        ++calls;
        lastQuery = query;
        co_return answer();
    }
    QCoro::Task<Json> post(QString, std::optional<Json>, HttpHeaders, bool, QMap<QString, FormFile>) override { co_return Json(); }
    QCoro::Task<Json> put(QString, Json) override { co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { co_return Json(); }
};

class Net : public NetworkInfo {
public:
    bool online = true;
    QCoro::Task<bool> isConnected() override { co_return online; }
};

// Runs a coroutine to its end from plain test code. The result passes through an optional, so T
// needs no default constructor. The named lambda must outlive the coroutine that uses its capture,
// and it does, because waitFor returns only once the coroutine has finished.
template <typename T>
T run(QCoro::Task<T> task)
{
    std::optional<T> out;
    auto body = [&out](QCoro::Task<T> t) -> QCoro::Task<void> { out.emplace(co_await std::move(t)); };
    QCoro::waitFor(body(std::move(task)));
    return std::move(*out);
}

class ReleaseServiceTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        // AppStorage is reached through static calls, so state from an earlier test is cleared
        // before init opens it again.
        AppStorage::resetForTests();
        QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
        cache = std::make_unique<CacheController>();
        service = std::make_unique<ReleaseService>(api, *cache, net);
        // A fixed version with a build suffix: the request must carry "2.4.1", which proves that
        // the suffix is cut.
        service->packageVersion = [] { return std::optional<QString>("2.4.1+57"); };
    }
    void TearDown() override
    {
        // The service goes first, while the cache and storage still exist; pending boxes are
        // flushed before the storage is reset. The cache object itself lives until the fixture is
        // destroyed.
        service.reset();
        StorageBox::flushAll();
        AppStorage::resetForTests();
    }
    ScriptApi api;
    Net net;
    std::unique_ptr<CacheController> cache;
    std::unique_ptr<ReleaseService> service;
};
} // namespace

TEST(ReleaseCheckData, ReadingRules)
{
    const Json answer = Json::parse(R"({
        "has_update": "true", "force_update": false,
        "maintenance": {"enabled": true, "message": "Back at 10"},
        "latest": {"version": "3.1.0", "force_update": true, "released_at": "2026-01-01",
                   "release_notes": ["", "  Fix A ", "Fix B"],
                   "windows": {"installer": "  ", "link": "  https://kavelo.app/dl  "},
                   "android": {"apk": {"url": " https://a/x.apk ", "fallback_url": "https://a/x.apk  ",
                                       "size": 1048576.0, "sha256": " ABCDEF "}},
                   "ios": {"apk": {"url": "u", "size": "12"}}}
    })");
    const ReleaseCheckData d = ReleaseCheckData::fromJson(answer);
    EXPECT_FALSE(d.hasUpdate); // the text "true" is not the value true
    EXPECT_TRUE(d.maintenanceEnabled);
    EXPECT_EQ(d.maintenanceMessage, "Back at 10");
    EXPECT_TRUE(d.editRequestsEnabled); // missing object
    ASSERT_TRUE(d.latest);
    // Mandatory although has_update was read as false and the top-level force_update is false: the
    // flag inside latest is enough.
    EXPECT_TRUE(d.isMandatory());
    // Three entries become one note: the empty one is dropped, the others are trimmed and joined
    // by a newline, and the text is filed under "_" because a plain list names no language.
    ASSERT_EQ(d.latest->releaseNotes.size(), 1u);
    EXPECT_EQ(d.latest->releaseNotes[0].first, "_");
    EXPECT_EQ(d.latest->releaseNotes[0].second, "Fix A\nFix B");
    ASSERT_TRUE(d.latest->windows);
    // A blank installer counts as no package, so bestLink() falls through to the trimmed link.
    EXPECT_FALSE(d.latest->windows->apk);
    EXPECT_EQ(d.latest->windows->bestLink(), "https://kavelo.app/dl");
    const ReleaseApk &apk = *d.latest->android->apk;
    EXPECT_EQ(apk.url, "https://a/x.apk");
    EXPECT_FALSE(apk.fallbackUrl); // equal to url apart from blanks
    // The size arrives as the floating number 1048576.0 and is still taken as an integer.
    EXPECT_EQ(apk.size, 1048576);
    EXPECT_EQ(apk.sha256, "abcdef");
    EXPECT_FALSE(d.latest->ios->apk->size); // a text size is dropped

    EXPECT_FALSE(ReleaseCheckData::fromJson(Json::parse(R"({"edit_requests": {"enabled": false}})")).editRequestsEnabled);
    // A maintenance value that is not an object must neither throw nor yield a message.
    EXPECT_TRUE(ReleaseCheckData::fromJson(Json::parse(R"({"maintenance": "on"})")).maintenanceMessage == std::nullopt);
    EXPECT_TRUE(ReleaseLatest::fromJson(Json::parse(R"({"release_notes": "   "})")).releaseNotes.empty());

    // The cached form reads back to the same records; a package read from "installer" is kept.
    Json withInstaller = answer;
    // Here installer is an object with a url instead of text, so it is read as the Windows
    // package. toJson() writes it under "apk", and reading that form must give an equal record.
    withInstaller["latest"]["windows"]["installer"] = Json{{"url", "https://k/setup.exe"}};
    const ReleaseCheckData original = ReleaseCheckData::fromJson(withInstaller);
    EXPECT_EQ(ReleaseCheckData::fromJson(original.toJson()), original);
    EXPECT_TRUE(original.toJson()["latest"]["windows"].contains("apk"));
}

TEST(ReleaseCheckData, NotesForFallsBackInOrder)
{
    ReleaseLatest latest = ReleaseLatest::fromJson(Json::parse(R"({"release_notes": {"ar": " عربي ", "en": " "}})"));
    EXPECT_EQ(latest.notesFor("en"), "عربي"); // blank English: the first non-empty value
    latest = ReleaseLatest::fromJson(Json::parse(R"({"release_notes": {"tr": "T", "en": "E", "_": "D"}})"));
    // The region is cut at "_" or "-" and case is ignored, so "en_US" finds "en" and "TR-tr" finds
    // "tr". "ar" has no entry and falls back to "_" before any other language.
    EXPECT_EQ(latest.notesFor("en_US"), "E");
    EXPECT_EQ(latest.notesFor("TR-tr"), "T");
    EXPECT_EQ(latest.notesFor("ar"), "D");
    EXPECT_FALSE(ReleaseLatest{}.notesFor("en"));
}

TEST(ReleaseService, SemanticVersion)
{
    EXPECT_EQ(ReleaseService::semanticVersionOf("2.4.1+57"), "2.4.1");
    EXPECT_EQ(ReleaseService::semanticVersionOf("3.0.0-beta+12"), "3.0.0");
    // A dash in first place is not a cut point, since cutting there would leave an empty version.
    EXPECT_EQ(ReleaseService::semanticVersionOf("-beta"), "-beta");
    EXPECT_EQ(ReleaseService::semanticVersionOf(" 1.2.3 "), "1.2.3");
}

TEST_F(ReleaseServiceTest, AnswerIsCachedAndFailuresLeaveTheCache)
{
    // This accepted answer fills the cache that each failing case below must leave untouched. It
    // has no latest, so here isMandatory() rests on the top-level flag.
    api.answer = [] {
        return Json{{"status", true}, {"data", {{"has_update", true}, {"force_update", true}}}};
    };
    Result<ReleaseCheckData> first = run(service->checkRelease());
    ASSERT_TRUE(first.isRight());
    EXPECT_EQ(api.lastQuery["version"], "2.4.1");
    ASSERT_TRUE(service->getCachedRelease());
    EXPECT_TRUE(service->getCachedRelease()->isMandatory());

    struct Case {
        const char *name;
        std::function<Json()> answer;
        bool online;
        std::optional<QString> message; // none: offline failure
    };
    // The first three cases fail by what the answer holds, and "Bad response" stands in where it
    // brings no message of its own. The transport case fails by an exception, the last one by the
    // network check.
    const std::vector<Case> cases{
        {"refused", [] { return Json{{"status", false}, {"message", "Nope"}}; }, true, QString("Nope")},
        {"no data", [] { return Json{{"status", true}}; }, true, QString("Bad response")},
        {"not an object", [] { return Json("text"); }, true, QString("Bad response")},
        {"transport", []() -> Json { throw ServerException(Json{{"message", "Server down"}}); }, true, QString("Server down")},
        {"offline", [] { return Json(); }, false, std::nullopt},
    };
    for (const Case &c : cases) {
        // The script and the network state carry over between rounds, so both are set anew for
        // each case.
        api.answer = c.answer;
        net.online = c.online;
        const int before = api.calls;
        Result<ReleaseCheckData> r = run(service->checkRelease());
        ASSERT_TRUE(r.isLeft()) << c.name;
        if (c.message) {
            EXPECT_EQ(r.failure().kind(), Failure::Kind::Server) << c.name;
            EXPECT_EQ(r.failure().message(), *c.message) << c.name;
        } else {
            EXPECT_EQ(r.failure().kind(), Failure::Kind::Offline);
            EXPECT_EQ(api.calls, before); // no request
        }
        ASSERT_TRUE(service->getCachedRelease()) << c.name;
        // Only the first answer had has_update true, so this also catches a failure that
        // overwrites the entry instead of removing it.
        EXPECT_TRUE(service->getCachedRelease()->hasUpdate) << c.name;
    }
    // This stores a valid JSON string, not an object: a cached entry of the wrong shape reads as
    // no release.
    QCoro::waitFor(cache->setter(CacheKeys::releaseCheck, Json("not json")));
    EXPECT_FALSE(service->getCachedRelease());
}

TEST_F(ReleaseServiceTest, TheVersionIsTheSameAtEveryAsking)
{
    // The same service is asked repeatedly, so a value that is right only on the first call would
    // be caught.
    for (int asked = 0; asked < 3; ++asked)
        EXPECT_EQ(run(service->currentSemanticVersion()), "2.4.1") << asked;
}
