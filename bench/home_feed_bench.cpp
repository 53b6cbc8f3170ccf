// The home feed on a cached feed of 20 questionnaires, 60 offers, 60 products, 60 jobs and 40
// doctors (about 300 KB): reading the cache, the landing page painted from it, the longest UI stall
// when the fresh feed replaces it, and the picture requests of 100 rebuilds of a latest section.

#include "bench_home.h"
#include "bench_report.h"
#include "ui_stall.h"

#include "bindings/registry.h"
#include "bindings/settings_access.h"
#include "controllers/ads/ads_controller.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/header/header_controller.h"
#include "controllers/sync/db_initialization_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/helper/image_helper.h"
#include "core/routers/app_navigator.h"
#include "services/ads/ads_service.h"
#include "views/ads/screens/ads_screen.h"
#include "views/ads/screens/latest_ads_screen.h"
#include "views/ads/widgets/ads_doctor_section.h"
#include "views/ads/widgets/latest_section.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <thread>

using Json = nlohmann::ordered_json;

namespace {

// The tag goes into the option ids and the titles of offers, products and jobs, while question ids
// and doctors are the same under both tags. Swapping the "cached" feed for the "fresh" one
// therefore changes "cached offer 0" to "fresh offer 0" but leaves "Doctor 0" as it was.
Json bigFeed(const std::string &tag)
{
    // Filler that gives the feed its weight: a job carries it four times, twice in the description
    // and twice in the requirements, which makes 720 characters.
    const std::string text(180, 'x');
    Json data = Json::object();
    Json qs = Json::array();
    for (int i = 0; i < 20; ++i) {
        Json options = Json::array();
        // The order field runs against the position in the array: option 0 gets 4 and option 3
        // gets 1, so a reader that sorts by it has to reverse the list.
        for (int o = 0; o < 4; ++o)
            options.push_back({{"id", tag + "o" + std::to_string(i) + "_" + std::to_string(o)}, {"content", "Option " + std::to_string(o)}, {"order", 4 - o}});
        qs.push_back({{"id", "q" + std::to_string(i)}, {"question", "Question " + std::to_string(i) + " " + text}, {"status", true},
                      {"end_date", "2099-01-01"}, {"options", options}});
    }
    data["questionnaires"] = qs;
    // The explicit array call makes this a list holding one tip; its inner braces, being pairs
    // that start with a string, become the object.
    data["tips"] = Json::array({{{"description", "Tip " + text}, {"reference", "Ref"}, {"link", "https://example.com"}, {"status", true}}});
    Json offers = Json::array(), products = Json::array(), jobs = Json::array(), doctors = Json::array();
    for (int i = 0; i < 60; ++i) {
        offers.push_back({{"title", tag + " offer " + std::to_string(i)}, {"image", "assets/images/logo.png"}, {"start_date", "2026-01-01"},
                          {"end_date", "2026-02-01"}, {"url", "https://example.com/" + text}, {"status", true}});
        products.push_back({{"title", tag + " product " + std::to_string(i)}, {"image", "assets/images/logo.png"}, {"publish_cost", "25"},
                            {"publish_date", "2026-01-01"}, {"link", "https://example.com/" + text}, {"status", true}});
        jobs.push_back({{"title", tag + " job " + std::to_string(i)}, {"company_name", "Company"}, {"location", "Amman"},
                        {"description", text + text}, {"requirements", Json::array({text, text})}, {"status", true}});
    }
    // The work locations hold a single string, so Json::array is spelled out: bare braces around
    // one value may be taken as the value itself and not as a list.
    for (int i = 0; i < 40; ++i)
        doctors.push_back({{"name", "Doctor " + std::to_string(i)}, {"specialty", "Paediatrics"}, {"bio", text + text},
                           {"work_locations", Json::array({text})}, {"phone1", "+962 79 555 0101"}, {"status", true}});
    // The keys differ from the local names for two lists: products go under "latest_products" and
    // jobs under "ads".
    data["offers"] = offers;
    data["latest_products"] = products;
    data["ads"] = jobs;
    data["doctors"] = doctors;
    return Json{{"data", data}};
}

// Stands in for the server. A get ignores its address and gives the same answer after a delay on
// the event loop, which leaves the page time to show its cached sections first. The other verbs
// finish at once with an empty object or null.
class HeldApi : public ApiConsumer {
public:
    // Null until World fills it, so it has to be set before the first get is answered.
    Json answer;
    int delayMs = 200;
    QCoro::Task<Json> get(QString, Json, HttpHeaders) override
    {
        // The timer is a local of the coroutine and lives in its frame, so it survives the
        // suspension below. Starting it before the await loses nothing: timeout can't be emitted
        // until control is back in the event loop.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delayMs);
        co_await qCoro(&timer, &QTimer::timeout);
        co_return answer;
    }
    QCoro::Task<Json> post(QString, std::optional<Json>, HttpHeaders, bool, QMap<QString, FormFile>) override { co_return Json::object(); }
    QCoro::Task<Json> put(QString, Json) override { co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { co_return Json(); }
};

// Answers without suspending, so the connection check adds no wait of its own to the measured
// times.
class Online : public NetworkInfo {
public:
    QCoro::Task<bool> isConnected() override { co_return true; }
};

// The service is built on api, net and the cache, so these are declared before it: members are
// destroyed in reverse order, and the service would go first.
struct World {
    HeldApi api;
    Online net;
    std::unique_ptr<CacheController> cache;
    std::unique_ptr<AdsService> service;
    std::unique_ptr<Registry> registry;
    QWidget window;
    QStackedWidget *stack = nullptr;

    World()
    {
        QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
        cache = std::make_unique<CacheController>();
        service = std::make_unique<AdsService>(api, net, *cache);
        // The cache entry wraps the feed with its language; the API answer set below is the bare
        // feed without that wrapper.
        const Json cached{{"lang", "en"}, {"payload", bigFeed("cached")}};
        QCoro::waitFor(cache->setter(CacheKeys::adsHome, cached, true));
        api.answer = bigFeed("fresh");
        registry = std::make_unique<Registry>();
        Registry::install(registry.get());
        const SettingsAccess access = SettingsAccess::cache();
        registry->lazy<DrawerScreenController>([access](Registry &) { return std::make_unique<DrawerScreenController>(access); });
        registry->lazy<HeaderController>([](Registry &) { return std::make_unique<HeaderController>(); });
        // The factory copies this plain pointer and doesn't own the service, so World has to
        // outlive any controller made from it.
        AdsService *s = service.get();
        registry->lazy<AdsController>([s](Registry &) { return std::make_unique<AdsController>(s); });
        DbInitializationController::firstSyncCompleted = true;
        window.resize(1280, 720);
        auto *layout = new QVBoxLayout(&window);
        stack = new QStackedWidget(&window);
        layout->addWidget(stack);
        AppNavigator::setStack(stack);
        // Shown before a case pushes its page, because Qt sends no paint events to widgets in a
        // hidden window and the waits for a paint would not end.
        window.show();
    }
};

// Runs a step as the user's input would (a keystroke, a scroll), then the event loop for a moment
// as the application's own would run: the milliseconds from the step to the end of the last paint
// of the page it caused (its handling with every layout and paint that follows from it). Nothing
// else is drawn: a grab of the page would be a second paint that the application never makes.
class PaintSeen : public QObject {
public:
    explicit PaintSeen(QWidget *page) : page_(page) {}
    bool seen = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter sees the events of every object in this thread.
        // The widget test has to come first, as it makes the cast valid, and the page is compared
        // separately because isAncestorOf is false for the widget itself. The flag goes up just
        // before the paint is delivered, so callers read the clock only after processEvents has
        // returned.
        if (event->type() == QEvent::Paint && watched->isWidgetType() && (watched == page_ || page_->isAncestorOf(static_cast<QWidget *>(watched))))
            seen = true;
        // False lets the event go on to its receiver; true would swallow the paint that is being
        // timed.
        return false;
    }

private:
    QWidget *page_;
};

// The settling time is waited out but not returned. If passes with a paint end at 8 ms and 14 ms
// and nothing is painted after that, the result is 14, though the call lasts about 150 ms. A
// result of 0 means that no paint of the page was seen.
double untilPainted(QWidget *page, const std::function<void()> &step, int settleMs = 150)
{
    PaintSeen paint(page);
    qApp->installEventFilter(&paint);
    QElapsedTimer clock;
    clock.start();
    step();
    double paintedAt = 0;
    while (clock.elapsed() < settleMs) {
        // Cleared before each pass, so that only a pass with a paint in it moves paintedAt
        // forward.
        paint.seen = false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (paint.seen)
            paintedAt = clock.nsecsElapsed() / 1e6;
    }
    qApp->removeEventFilter(&paint);
    return paintedAt;
}

World &world()
{
    // Built on the first call, which comes from a running case and so after main has made the
    // QApplication that widgets need. It is never deleted: a static object would be destroyed
    // after main's QApplication is gone. The cases share it, so each has to reset or remove what
    // it changes.
    static World *w = new World();
    return *w;
}

void BM_GetCachedHomeData(benchmark::State &state)
{
    World &w = world();
    // Read once outside the timed loop, only to learn the size of the stored text.
    const std::optional<Json> stored = w.cache->getter(CacheKeys::adsHome);
    std::vector<double> samples;
    std::optional<AdsHomeDataModel> feed;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        feed = w.service->getCachedHomeData();
        benchmark::DoNotOptimize(feed);
        samples.push_back(clock.nsecsElapsed() / 1e6);
    }
    // A missing feed counts as -1, which keeps it apart from a feed that was read but has no
    // offers.
    benchCheckCount(QStringLiteral("offers read from the cached feed"), feed ? feed->offers.size() : -1, 60);
    const double bytes = double(stored ? stored->get<std::string>().size() : 0);
    state.counters["cache_bytes"] = bytes;
    reportFigure(figureOf(QStringLiteral("getCachedHomeData"), QStringLiteral("%1 KB").arg(int(bytes / 1024)), samples, 15));
}
BENCHMARK(BM_GetCachedHomeData)->Unit(benchmark::kMillisecond);

// From building the page to its first paint with the cached sections, then the longest stall
// while the fresh feed arrives and replaces them.
void BM_PageFromCacheThenFresh(benchmark::State &state)
{
    World &w = world();
    double paintMs = 0, stallMs = 0;
    std::vector<double> paints, stalls;
    for (auto _ : state) {
        AdsController &controller = w.registry->get<AdsController>();
        // The controller comes from the shared registry and may still hold the fresh feed of the
        // run before. Emptying it and clearing hasLoadedOnce makes the page start from the cache
        // again, and gives the wait further down something to wait for.
        controller.homeData = AdsHomeDataModel::empty();
        controller.hasLoadedOnce = false;
        QElapsedTimer clock;
        clock.start();
        auto *screen = new AdsScreen();
        AppNavigator::push(QStringLiteral("AdsScreen"), screen);
        while (screen->contentState() != AdsScreen::ContentState::Sections)
            QCoreApplication::processEvents();
        // grab renders the page synchronously, so the clock read next covers the layout and
        // painting of the sections and not just the change of state.
        screen->grab();
        paintMs = double(clock.elapsed());
        benchCheckCount(QStringLiteral("offers painted from the cached feed"), controller.homeData.offers.size(), 60);
        // Started after the grab, so that the first paint doesn't count as a stall.
        UiStallProbe probe;
        probe.start();
        // Both flags are needed: isLoading alone may be false before the load has begun, and
        // hasLoadedOnce was cleared above.
        while (controller.isLoading || !controller.hasLoadedOnce)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // A few more passes bring the layouts and paints posted by the replacement inside the
        // probe.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        probe.stop();
        stallMs = double(probe.longestStallMs());
        paints.push_back(paintMs);
        stalls.push_back(stallMs);
        // The page leaves the navigator before it is deleted, and the last pass runs what the
        // teardown posted before the next run starts its clock.
        AppNavigator::pop();
        delete screen;
        QCoreApplication::processEvents();
    }
    // The counters hold the last run only; the reported figures get the samples of all runs.
    state.counters["painted_ms"] = paintMs;
    state.counters["stall_ms"] = stallMs;
    const QString size = QStringLiteral("cached feed of 20/60/60/60/40");
    reportFigure(figureOf(QStringLiteral("home page painted from the cached feed"), size, paints, 100));
    reportFigure(figureOf(QStringLiteral("longest stall as the fresh feed replaces it"), size, stalls, 50));
}
BENCHMARK(BM_PageFromCacheThenFresh)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(20));

// 100 rebuilds of a latest section with new list objects over six distinct picture addresses.
void BM_LatestRebuildPictureRequests(benchmark::State &state)
{
    World &w = world();
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Atomic because the server's handlers count on its own threads while this one resets and
    // reads it.
    std::atomic<int> hits{0};
    httplib::Server server;
    const std::string body = png.toStdString();
    server.Get(R"(/p/(\d+)\.png)", [&](const httplib::Request &, httplib::Response &res) {
        ++hits;
        res.set_content(body, "image/png");
    });
    // Bound before the thread starts, so the port is known when the picture addresses are built.
    // Listening blocks until stop, hence the thread.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    const int distinct = 6;
    double requests = 0;
    for (auto _ : state) {
        // Empties the loader's memory, so pictures kept from an earlier run can't hide requests of
        // this one.
        NetworkPictureLoader::instance().clearMemory();
        hits = 0;
        // A round shows five of the six addresses, shifted by one: round 0 has pictures 0 to 4,
        // round 1 has 1 to 5, round 5 has 5, 0, 1, 2 and 3. The first list and the 100 rebuilds
        // make 505 items over six pictures, so a count far above six means pictures were fetched
        // again.
        auto itemsFor = [&](int round) {
            QList<AdsEntity> items;
            for (int i = 0; i < 5; ++i)
                items << AdsEntity{QStringLiteral("http://127.0.0.1:%1/p/%2.png?run=%3").arg(port).arg((round + i) % distinct).arg(state.iterations()),
                                   QStringLiteral("Item %1").arg(i), QString()};
            return items;
        };
        auto *section = new LatestSection("Latest Ads", "View more", itemsFor(0), [] {}, w.stack);
        section->resize(1200, 400);
        section->show();
        for (int round = 1; round <= 100; ++round) {
            section->setItems(itemsFor(round));
            QCoreApplication::processEvents();
        }
        // Waits until the section knows the proportions of all six pictures; reading the counter
        // earlier could miss requests still on their way.
        while (section->aspectCache().size() < distinct)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        requests = hits.load();
        delete section;
    }
    // Stop has to come before join, since the thread ends only when listening does. Both come
    // before the server, the body and the counter, which the handler uses by reference, go out of
    // scope.
    server.stop();
    thread.join();
    state.counters["requests"] = requests;
    state.counters["distinct"] = distinct;
}
BENCHMARK(BM_LatestRebuildPictureRequests)->Unit(benchmark::kMillisecond)->Iterations(3);

// The full list of 300 offers with pictures: its first paint after the push, then each keystroke of a
// search (filter, layout and paint), the clear button, and the longest stall meanwhile; beside them the
// longest stall while the cards after the first paint are built.
void BM_LatestAdsListAndSearch(benchmark::State &state)
{
    world(); // the window the screen is pushed into
    QList<AdsOfferModel> offers;
    for (int i = 0; i < 300; ++i) {
        AdsOfferModel o;
        o.title = QStringLiteral("Warehouse offer %1").arg(i);
        o.image = QStringLiteral("http://127.0.0.1:9/offer-%1.png").arg(i);
        o.startDate = QStringLiteral("2026-01-01");
        o.endDate = QStringLiteral("2026-02-01");
        o.status = true;
        offers << o;
    }
    double paintMs = 0, buildStallMs = 0, worstKeyMs = 0, clearMs = 0, stallMs = 0;
    std::vector<double> paints, buildStalls, keys, worstKeys, clears, stalls;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto *screen = new LatestAdsScreen(offers);
        PaintSeen firstPaint(screen);
        // Installed before the push, so that a paint made during the push itself is seen too.
        qApp->installEventFilter(&firstPaint);
        AppNavigator::push(QStringLiteral("LatestAdsScreen"), screen);
        while (!firstPaint.seen)
            QCoreApplication::processEvents();
        paintMs = double(clock.elapsed());
        qApp->removeEventFilter(&firstPaint);
        // The rest of the cards are built after the first paint; the search starts on the settled page.
        UiStallProbe building;
        building.start();
        runEventsUntil([&] { return screen->builtCount() == 300; });
        runEventsFor(300);
        building.stop();
        buildStallMs = double(building.longestStallMs());
        UiStallProbe probe;
        probe.start();
        worstKeyMs = 0;
        const QString typed = QStringLiteral("offer 29");
        for (int i = 1; i <= typed.size(); ++i) {
            // Types one more character each time, "o" to "offer 29", and lets the page settle in
            // between. Up to "offer " every title matches; "offer 2" leaves 111 (2, 20 to 29 and
            // 200 to 299), and the last key 11. All eight times go into keys, while worstKeys gets
            // one per run.
            keys.push_back(untilPainted(screen->content(), [&] { screen->searchField()->setText(typed.left(i)); }));
            worstKeyMs = std::max(worstKeyMs, keys.back());
        }
        // "Warehouse offer 29" and 290 to 299.
        benchCheckCount(QStringLiteral("offers shown for \"offer 29\""), screen->lines().size(), 11);
        // The clear button brings every card back.
        auto *clear = screen->findChild<QToolButton *>(QStringLiteral("list_search_clear"));
        // The button is looked up by object name, so renaming it in the search field has to be
        // followed here: findChild returns null when nothing matches.
        clearMs = untilPainted(screen->content(), [&] { clear->click(); });
        benchCheckCount(QStringLiteral("offers shown after the clear button"), screen->lines().size(), offers.size());
        probe.stop();
        stallMs = double(probe.longestStallMs());
        paints.push_back(paintMs);
        buildStalls.push_back(buildStallMs);
        worstKeys.push_back(worstKeyMs);
        clears.push_back(clearMs);
        stalls.push_back(stallMs);
        AppNavigator::pop();
        delete screen;
        QCoreApplication::processEvents();
    }
    const QString size = QStringLiteral("300 offers with pictures");
    reportFigure(figureOf(QStringLiteral("offers list first paint after its push"), size, paints, 100));
    reportFigure(figureOf(QStringLiteral("longest stall while the list builds after its first paint"), size, buildStalls, 50));
    reportFigure(figureOf(QStringLiteral("search keystroke to its paint"), size, keys, 30));
    reportFigure(figureOf(QStringLiteral("worst search keystroke of a run"), size, worstKeys, 30));
    reportFigure(figureOf(QStringLiteral("clear button to its paint"), size, clears, 50));
    reportFigure(figureOf(QStringLiteral("longest stall during search and clear"), size, stalls, 50));
    state.counters["first_paint_ms"] = paintMs;
    state.counters["build_stall_ms"] = buildStallMs;
    state.counters["clear_ms"] = clearMs;
    state.counters["worst_keystroke_ms"] = worstKeyMs;
    state.counters["stall_ms"] = stallMs;
}
BENCHMARK(BM_LatestAdsListAndSearch)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(10));

// A doctor strip of 40 cards scrolled from end to end.
void BM_DoctorStripScroll(benchmark::State &state)
{
    World &w = world();
    QList<AdsDoctorModel> doctors;
    for (int i = 0; i < 40; ++i) {
        AdsDoctorModel d;
        d.name = QStringLiteral("Doctor %1").arg(i);
        d.specialty = QStringLiteral("Paediatrics");
        d.image = QStringLiteral("assets/images/logo.png");
        d.status = true;
        doctors << d;
    }
    auto *section = new AdsDoctorSection(doctors, w.stack);
    section->resize(1200, 700);
    section->show();
    QCoreApplication::processEvents();
    // Found by object name as well; the strip has to keep the name "doctor_strip" for this case to
    // run.
    auto *strip = section->findChild<QScrollArea *>("doctor_strip");
    double stallMs = 0;
    std::vector<double> stalls;
    for (auto _ : state) {
        UiStallProbe probe;
        probe.start();
        QScrollBar *bar = strip->horizontalScrollBar();
        for (int v = 0; v <= bar->maximum(); v += benchSize(40, 400)) { // every tenth step in a quick run
            // The returned time is dropped: the call only moves the bar and lets the events run
            // for 40 ms, and the probe around the loop does the measuring.
            untilPainted(strip, [&] { bar->setValue(v); }, 40);
        }
        probe.stop();
        stallMs = double(probe.longestStallMs());
        stalls.push_back(stallMs);
        // Moved back after the probe has stopped, so the jump isn't measured and the next run
        // begins at the first card.
        bar->setValue(0);
    }
    delete section;
    state.counters["stall_ms"] = stallMs;
    reportFigure(figureOf(QStringLiteral("longest stall scrolling the doctor strip"), QStringLiteral("40 doctors"), stalls, 50));
}
BENCHMARK(BM_DoctorStripScroll)->Unit(benchmark::kMillisecond)->Iterations(benchRuns(5));

} // namespace

int main(int argc, char **argv)
{
    // Declared before the application and so destroyed after it: the temporary folder is removed
    // last.
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    // Takes the benchmark library's own flags out of argv, so it has to run before the cases do.
    // They were registered before main, but their bodies, and with them World, run only from the
    // next call on.
    benchmark::Initialize(&argc, argv);
    runBenchmarkCases();
    benchmark::Shutdown();
    return benchExitCode();
}
