/*
 * Runs the feed's service and controller code with scripted answers in place of a network. A test
 * sets the answers, the hold or the connection, runs a coroutine, and then reads the recorded
 * calls and the controller's state. SetUp opens fresh storage, builds the cache and then the
 * service on it, and publishes a session; TearDown starts with the session and ends with the
 * storage. runTask() and runVoid() block until the task ends, so a task that meets a hold has to
 * be started detached.
 */
#pragma once

// The home feed without a server: the feed client over a scripted REST client and probe, its
// settings store in a temporary home, and the controller over them.

#include "../desktop_frame/frame_fixture.h"
#include "controllers/ads/ads_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/cache/storage_box.h"
#include "core/error/exceptions.h"
#include "core/session/session_context.h"
#include "services/ads/ads_service.h"

#include "core/utils/detach.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QTimer>

#include <deque>
#include <functional>

using Json = nlohmann::ordered_json;

// get() and post() record the call first, then wait out the hold, then ask for the answer. A held
// request is therefore already in the list, and its answer can still be changed. put() and
// delete_() neither record nor wait.
class ScriptApi : public ApiConsumer {
public:
    // A GET leaves the body null, and a POST leaves the query null.
    struct Call {
        QString method, path;
        Json query, body;
        HttpHeaders headers;
    };
    // The answer of a GET; throw ServerException for an error answer.
    std::function<Json()> onGet = [] { return Json{{"data", Json::object()}}; };
    std::function<Json()> onPost = [] { return Json{{"message", "Thanks for voting."}}; };
    // While set, requests wait until it is cleared (release()).
    bool hold = false;
    QList<Call> calls;

    QCoro::Task<Json> get(QString path, Json query, HttpHeaders headers) override
    {
        calls << Call{QStringLiteral("GET"), path, query, Json(), headers};
        co_await waitWhileHeld();
        co_return onGet();
    }
    QCoro::Task<Json> post(QString path, std::optional<Json> data, HttpHeaders headers, bool, QMap<QString, FormFile>) override
    {
        calls << Call{QStringLiteral("POST"), path, Json(), data.value_or(Json()), headers};
        co_await waitWhileHeld();
        co_return onPost();
    }
    QCoro::Task<Json> put(QString, Json) override { co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { co_return Json(); }

private:
    // Checks the flag again every 5 ms and lets the event loop run in between, so the test can
    // clear it. With no hold it returns without waiting.
    QCoro::Task<void> waitWhileHeld()
    {
        while (hold) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(5);
            co_await qCoro(&timer, &QTimer::timeout);
        }
    }
};

class ScriptNet : public NetworkInfo {
public:
    bool online = true;
    int asked = 0;
    QCoro::Task<bool> isConnected() override
    {
        ++asked;
        co_return online;
    }
};

// The optional spares T a default constructor. The lambda must stay a named local: its coroutine
// reaches the captured reference through the lambda object, which has to live until waitFor()
// returns.
template <typename T>
T runTask(QCoro::Task<T> task)
{
    std::optional<T> out;
    auto body = [&out](QCoro::Task<T> t) -> QCoro::Task<void> { out.emplace(co_await std::move(t)); };
    QCoro::waitFor(body(std::move(task)));
    return std::move(*out);
}

inline void runVoid(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

class HomeFeedTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Drops the storage state of an earlier test before init() opens it again.
        AppStorage::resetForTests();
        QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
        cache = std::make_unique<CacheController>();
        service = std::make_unique<AdsService>(api, net, *cache);
        SessionState session;
        session.organizationId = QStringLiteral("org-1");
        SessionContext::publish(session);
    }
    void TearDown() override
    {
        SessionContext::clear();
        service.reset();
        // Flushes the boxes before the storage under them is reset.
        StorageBox::flushAll();
        AppStorage::resetForTests();
        FrameTest::TearDown();
    }
    void storeCache(const Json &entry) { QCoro::waitFor(cache->setter(CacheKeys::adsHome, entry, true)); }

    ScriptApi api;
    ScriptNet net;
    std::unique_ptr<CacheController> cache;
    std::unique_ptr<AdsService> service;
};

// A feed with one item of each kind, active.
inline Json oneOfEach()
{
    // q1 carries no vote and ends far ahead, so it counts as pending. Its options are listed
    // against their order.
    return Json::parse(R"({"data": {
        "questionnaires": [{"id": "q1", "question": "Best?", "status": true, "end_date": "2099-01-01",
                            "options": [{"id": "o2", "content": "B", "order": 2}, {"id": "o1", "content": "A", "order": 1}]}],
        "tips": [{"description": "Tip", "status": true}],
        "latest_products": [{"title": "P", "publish_cost": "5", "status": true}],
        "offers": [{"title": "O", "status": true}],
        "ads": [{"title": "J", "company_name": "C", "status": true}],
        "doctors": [{"name": "D", "status": true}]}})");
}
