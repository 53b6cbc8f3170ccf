// Student mode at scale (bench_students.h): the catalogue of 100,000 products with 200,000
// ingredient links and 150,000 identifiers, and a pharmacy with 2,000 pending student requests.
// Figures: the browse page at offsets 0, 50,000 and the last through the catalogue controller,
// beside the same two steps as raw SQL and the single statement of the row query; a search for a
// common term (about 5,000 matches) and a code lookup; the size counts while 100,000 more products
// download in batches; 2,000 loaded rows scrolled on the catalogue screen (the longest UI stall while
// the pages load and while they scroll); and the 2,000 requests re-delivered to the review screen
// after a decision.
#include "bench_database.h"
#include "bench_report.h"
#include "bench_students.h"
#include "ui_stall.h"

#include "bindings/registry.h"
#include "bindings/settings_access.h"
#include "bindings/student_bindings.h"
#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/drawer/settings_drawer_controller.h"
#include "controllers/header/header_controller.h"
#include "controllers/students/student_catalog_controller.h"
#include "controllers/students/student_requests_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/localization/app_language.h"
#include "services/products/product_code_index_service.h"
#include "services/products/product_search_index_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/students/screens/student_catalog_screen.h"
#include "views/students/screens/student_requests_screen.h"

#include <syncdb/database.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

const QString kOrg = QStringLiteral("org-bench-students");

class NoApi : public ApiConsumer {
public:
    QCoro::Task<Json> get(QString, Json, HttpHeaders) override { co_return Json(); }
    QCoro::Task<Json> post(QString, std::optional<Json>, HttpHeaders, bool, QMap<QString, FormFile>) override { co_return Json(); }
    QCoro::Task<Json> put(QString, Json) override { co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { co_return Json(); }
};

int productCount() { return benchSize(100000, 2000); }
int requestCount() { return benchSize(2000, 200); }
int loadedRows() { return benchSize(2000, 200); }

QString catalogueSize()
{
    return QStringLiteral("%L1 products, %L2 links").arg(productCount()).arg(benchSize(200000, 4000));
}

void load(const char *when)
{
    double avg[3] = {0, 0, 0};
    if (getloadavg(avg, 3) == 3)
        std::fprintf(stderr, "machine load %s: %.2f %.2f %.2f\n", when, avg[0], avg[1], avg[2]);
}

syncdb::Rows rows(const QString &sql, const QVariantList &params = {})
{
    return wait(PowerSyncManager::db().getAll(sql, params));
}

// The figure reported against a time again, as the ratio to its raw-SQL baseline.
void reportRatio(BenchFigure f, double ratio)
{
    f.measure += QStringLiteral(", ratio to raw");
    f.targetMs.reset();
    f.targetRatio = ratio;
    reportFigure(f);
}

// The raw two steps of a page: the page's ids in catalogue order, then the summary of those ids.
const QString kRawIds = QStringLiteral(
    "SELECT p.id FROM products p WHERE p.deleted_at IS NULL ORDER BY CASE WHEN p.name IS NULL OR TRIM(p.name) = '' THEN 1 "
    "ELSE 0 END, p.name COLLATE NOCASE ASC LIMIT 40 OFFSET ?");

// The summary of the products whose ids the marks bind, read by their ids.
QString summarySql(const QString &marks)
{
    return StudentCatalogController::_selectList() + QStringLiteral(" WHERE p.id IN (") + marks +
           QStringLiteral(") AND +p.deleted_at IS NULL");
}

// The label of a stored name by hand: its English text (the bench's names are JSON of their
// languages), trimmed.
QString labelByHand(const QString &stored)
{
    return QJsonDocument::fromJson(stored.toUtf8()).object().value(QStringLiteral("en")).toString().trimmed();
}

// The page as the browse list shows it, by hand: its rows in the page's order, each with the labels
// of its category and dosage form (each stored name read once).
QList<QVariantMap> rawPage(int offset)
{
    QVariantList ids;
    for (const syncdb::Row &r : rows(kRawIds, {offset}))
        ids << r.value(QStringLiteral("id"));
    if (ids.isEmpty())
        return {};
    const QString marks = QStringLiteral("?,").repeated(ids.size() - 1) + QStringLiteral("?");
    QHash<QString, QVariantMap> byId;
    QHash<QString, QString> labels;
    const auto label = [&labels](const QVariant &stored) {
        const QString text = stored.toString();
        auto at = labels.find(text);
        if (at == labels.end())
            at = labels.insert(text, labelByHand(text));
        return *at;
    };
    for (syncdb::Row &r : rows(summarySql(marks), ids)) {
        r.insert(QStringLiteral("category_label"), label(r.value(QStringLiteral("category_name"))));
        r.insert(QStringLiteral("dosage_form_label"), label(r.value(QStringLiteral("dosage_form_name"))));
        byId.insert(r.value(QStringLiteral("id")).toString(), std::move(r));
    }
    QList<QVariantMap> page;
    page.reserve(ids.size());
    for (const QVariant &id : ids)
        page.append(byId.value(id.toString()));
    return page;
}

// The ids and labels of a page, in its order, to set ours beside the hand read's.
QStringList pageText(const QList<QVariantMap> &page)
{
    QStringList text;
    for (const QVariantMap &row : page)
        text << row.value(QStringLiteral("id")).toString() + QLatin1Char('|') + row.value(QStringLiteral("category_label")).toString() +
                    QLatin1Char('|') + row.value(QStringLiteral("dosage_form_label")).toString();
    return text;
}

void printPlan(const char *what, const QString &sql, const QVariantList &params)
{
    std::fprintf(stderr, "query plan of %s:\n", what);
    for (const syncdb::Row &r : rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params))
        std::fprintf(stderr, "  %s\n", qUtf8Printable(r.value(QStringLiteral("detail")).toString()));
}

void browseFigures(StudentCatalogController &c)
{
    printPlan("the browse page's ids", kRawIds, {0});
    QVariantList someIds;
    for (const syncdb::Row &r : rows(kRawIds, {0}))
        someIds << r.value(QStringLiteral("id"));
    printPlan("the page's summary", summarySql(QStringLiteral("?,").repeated(someIds.size() - 1) + QStringLiteral("?")), someIds);
    const int last = std::max(0, productCount() - StudentCatalogController::kPageSize);
    const int runs = benchRuns(20);
    const QString single = StudentCatalogController::_selectList() +
                           QStringLiteral(" WHERE p.deleted_at IS NULL ORDER BY CASE WHEN p.name IS NULL OR TRIM(p.name) = '' "
                                          "THEN 1 ELSE 0 END, p.name COLLATE NOCASE ASC LIMIT 40 OFFSET ?");
    c.query.clear();
    for (const int offset : {0, productCount() / 2, last}) {
        const QString at = QStringLiteral("browse page at offset %L1").arg(offset);
        const QString raw = at + QStringLiteral(" (raw two steps)");
        timeFigure(at + QStringLiteral(" (the single statement, raw)"), catalogueSize(), runs,
                   [&](int) { benchmark::DoNotOptimize(rows(single, {offset}).size()); });
        QList<QVariantMap> got, byHand;
        auto [rawMs, oursMs] = alternatedRunsMs(runs, [&](int) { byHand = rawPage(offset); }, [&](int) { got = wait(c._fetch(offset)); });
        reportFigure(figureOf(raw, catalogueSize(), std::move(rawMs)));
        const BenchFigure f = figureOf(at, catalogueSize(), std::move(oursMs), 80, raw);
        reportFigure(f);
        reportRatio(f, 2);
        benchCheckCount(at + QStringLiteral(": rows"), got.size(), StudentCatalogController::kPageSize);
        benchCheck(pageText(got) == pageText(byHand), at + QStringLiteral(": the page's rows or labels differ from the hand read's"));
    }
}

// The term of the generated names closest to 5,000 matches in the search's filter.
QString commonTerm()
{
    const QString count = QStringLiteral(
        "SELECT COUNT(*) AS c FROM products p WHERE p.deleted_at IS NULL AND (p.id IN (SELECT id FROM product_search_index "
        "WHERE folded LIKE ? ESCAPE '\\') OR p.id IN (SELECT product_id FROM product_identifiers WHERE LOWER(value) LIKE ? "
        "ESCAPE '\\' AND deleted_at IS NULL))");
    const int wanted = productCount() / 20;
    QString best;
    int bestDistance = INT_MAX, bestCount = 0;
    for (const char *candidate : {"amox", "omeprazole", "sulfate", "panadol", "vitamin", "statin", "fen", "ox", "pine"}) {
        const QString term = QString::fromLatin1(candidate);
        const std::optional<QString> pattern = ProductSearchIndexService::likePattern(term);
        const int n = rows(count, {*pattern, *pattern}).first().value(QStringLiteral("c")).toInt();
        if (std::abs(n - wanted) < bestDistance) {
            bestDistance = std::abs(n - wanted);
            best = term;
            bestCount = n;
        }
    }
    std::fprintf(stderr, "common term \"%s\": %d matches\n", qUtf8Printable(best), bestCount);
    return best;
}

void searchFigures(StudentCatalogController &c)
{
    const QString term = commonTerm();
    const int runs = benchRuns(20);
    // A search reads the index as it is within 30 s of its last refresh check; the check itself:
    timeFigure(QStringLiteral("search index refresh check, nothing changed"), catalogueSize(), benchRuns(5),
               [](int) { QCoro::waitFor(ProductSearchIndexService::ensureFresh(true)); });
    const std::optional<QString> pattern = ProductSearchIndexService::likePattern(term);
    const QString rawIds = QStringLiteral(
        "SELECT p.id FROM products p WHERE p.deleted_at IS NULL AND (p.id IN (SELECT id FROM product_search_index WHERE folded "
        "LIKE ? ESCAPE '\\') OR p.id IN (SELECT product_id FROM product_identifiers WHERE LOWER(value) LIKE ? ESCAPE '\\' AND "
        "deleted_at IS NULL)) ORDER BY CASE WHEN p.name IS NULL OR TRIM(p.name) = '' THEN 1 ELSE 0 END, p.name COLLATE NOCASE "
        "ASC LIMIT 40 OFFSET 0");
    const QString raw = QStringLiteral("search page, common term (raw ids step)");
    timeFigure(raw, catalogueSize(), runs, [&](int) { benchmark::DoNotOptimize(rows(rawIds, {*pattern, *pattern}).size()); });
    c.query = term;
    QCoro::waitFor(ProductSearchIndexService::ensureFresh(true));
    qsizetype got = 0;
    QElapsedTimer first;
    first.start();
    const double firstStall = longestStallMs([&]() -> QCoro::Task<void> { got = (co_await c._fetch(0)).size(); });
    reportFigure(figureOf(QStringLiteral("search page, common term, the first one (reads the matched texts)"), catalogueSize(),
                          {double(first.nsecsElapsed()) / 1e6}));
    reportFigure(figureOf(QStringLiteral("  longest UI stall during it"), catalogueSize(), {firstStall}, 50));
    timeFigure(QStringLiteral("search page, common term"), catalogueSize(), runs, [&](int) { got = wait(c._fetch(0)).size(); },
               80, raw);
    std::fprintf(stderr, "  rows: %lld\n", static_cast<long long>(got));
    c.query.clear();

    const QStringList codes = [] {
        QStringList out;
        for (const syncdb::Row &r : rows(QStringLiteral("SELECT bar_code FROM products WHERE bar_code IS NOT NULL ORDER BY "
                                                        "(rowid * 7919) % 1000 LIMIT 200")))
            out << r.first().toString();
        return out;
    }();
    const double stall = longestStallMs([] { return ProductCodeIndexService::ensureFresh(true); });
    std::fprintf(stderr, "code index built, longest UI stall %.0f ms\n", stall);
    int found = 0;
    timeFigure(QStringLiteral("code lookup (lookupByCode, a barcode)"), catalogueSize(), benchRuns(200),
               [&](int k) { found += wait(c.lookupByCode(codes[k % codes.size()])) ? 1 : 0; }, 20);
    std::fprintf(stderr, "  found %d of %d\n", found, benchRuns(200));
}

// The catalogue screen in a window: 2,000 rows loaded by scrolling to the end page by page, then
// scrolled through from the top.
void scrollFigures(QWidget &window)
{
    auto *screen = new StudentCatalogScreen;
    window.layout()->addWidget(screen);
    StudentCatalogController *c = screen->controller();
    runEventsUntil([c] { return !c->isLoading; });
    QListView *list = screen->list();
    QScrollBar *bar = list->verticalScrollBar();
    UiStallProbe probe;
    probe.start();
    QElapsedTimer t;
    t.start();
    stepEventsUntil([c] { return c->items.size() >= loadedRows() || !c->hasMore; }, [bar] { bar->setValue(bar->maximum()); },
                    120000);
    runEventsUntil([c] { return !c->isLoadingMore; });
    probe.stop();
    const QString size = QStringLiteral("%L1 loaded rows").arg(c->items.size());
    reportFigure(figureOf(QStringLiteral("catalogue screen, loading by scrolling to the end (all pages)"), size,
                          {double(t.elapsed())}));
    reportFigure(figureOf(QStringLiteral("  longest UI stall while the pages load"), size, {double(probe.longestStallMs())}, 50));
    // The scroll: a wheel step's worth of pixels a frame, from the top to the end of what is loaded.
    bar->setValue(0);
    QCoreApplication::processEvents();
    std::vector<double> frames;
    probe.start();
    QElapsedTimer frame;
    const int end = bar->maximum() - StudentCatalogScreen::kLoadAheadPx - 200;
    for (int y = 0; y < end; y += 120) {
        frame.restart();
        bar->setValue(y);
        list->viewport()->repaint();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        frames.push_back(double(frame.nsecsElapsed()) / 1e6);
    }
    probe.stop();
    reportFigure(figureOf(QStringLiteral("catalogue screen, one scroll frame over the loaded rows"), size, frames));
    reportFigure(figureOf(QStringLiteral("  longest UI stall while scrolling"), size, {double(probe.longestStallMs())}, 50));
    delete screen;
    Registry::instance().deleteAndReset<StudentCatalogController>();
}

// 100,000 more products arriving in 100 batches, one every 100 ms as a download brings them, while
// the catalogue's size is watched: how often the size is counted.
void downloadFigures()
{
    auto &c = Registry::instance().put<StudentCatalogController>();
    runEventsUntil([&c] { return !c.isLoading && c.catalogSize > 0; });
    QList<syncdb::Watch *> watches = c.findChildren<syncdb::Watch *>();
    if (!benchCheckCount(QStringLiteral("the catalogue's size watches"), watches.size(), 1))
        return;
    const int before = c.catalogSize;
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> counts;
    QObject::connect(watches.first(), &syncdb::Watch::results, &c, [&](const syncdb::Rows &) { counts.push_back(clock.elapsed()); });
    const int total = benchSize(100000, 2000), batch = total / 100, everyMs = benchSize(100, 0);
    UiStallProbe probe;
    probe.start();
    clock.restart();
    QCoro::waitFor([total, batch, everyMs]() -> QCoro::Task<void> {
        QElapsedTimer paced;
        paced.start();
        for (int first = 0, k = 1; first < total; first += batch, ++k) {
            co_await writeBenchDownloadBatch(first, batch);
            while (paced.elapsed() < qint64(k) * everyMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }());
    const qint64 downloaded = clock.elapsed();
    // The count the throttle held back arrives within its 2 s: the size then counts every row written.
    runEventsUntil([&] { return c.catalogSize == before + total; }, 2500);
    probe.stop();
    const QString size = QStringLiteral("%L1 rows in 100 batches").arg(total);
    QString times;
    qint64 shortest = -1;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        times += QStringLiteral(" %1").arg(counts[i]);
        if (i > 0 && (shortest < 0 || counts[i] - counts[i - 1] < shortest))
            shortest = counts[i] - counts[i - 1];
    }
    std::fprintf(stderr, "download written in %lld ms, catalogue size %d, size counts delivered at (ms):%s\n",
                 static_cast<long long>(downloaded), c.catalogSize, qUtf8Printable(times));
    // The throttle lets a count start once every 2 s: over the download and the held-back count
    // after it, at most one more than the whole 2 s periods it lasted.
    const double allowed = 1 + double((downloaded + 2000) / 2000);
    reportFigure(figureOf(QStringLiteral("size counts over the most one per 2 s allows (a ratio, not ms)"), size,
                          {double(counts.size()) / allowed}, 1));
    if (shortest >= 0)
        reportFigure(figureOf(QStringLiteral("  shortest gap between two size counts"), size, {double(shortest)}));
    reportFigure(figureOf(QStringLiteral("  longest UI stall during the download"), size, {double(probe.longestStallMs())}, 50));
    Registry::instance().deleteAndReset<StudentCatalogController>();
}

// The review screen with 2,000 pending requests: a decision, and the time until the screen shows the
// re-delivered list.
void requestsFigures(QWidget &window)
{
    writeBenchStudentRequests(kOrg, requestCount());
    const QString size = QStringLiteral("%L1 requests").arg(requestCount());
    const QString listSql = QStringLiteral(
        "SELECT s.id, s.status, s.card_image, s.university, s.rejection_reason, s.created_at, u.name AS user_name, "
        "u.email AS user_email, r.name AS reviewer_name FROM students s "
        "LEFT JOIN users u ON u.id = s.user_id LEFT JOIN users r ON r.id = s.reviewed_by "
        "WHERE s.organization_id = ? AND s.deleted_at IS NULL "
        "ORDER BY CASE WHEN s.status = 'pending' THEN 0 ELSE 1 END, s.created_at ASC");
    const QString raw = QStringLiteral("requests list query (raw)");
    timeFigure(raw, size, benchRuns(20), [&](int) { benchmark::DoNotOptimize(rows(listSql, {kOrg}).size()); });

    // The decision's write alone, without a screen listening.
    timeFigure(QStringLiteral("one request's update (raw write)"), size, benchRuns(10), [](int k) {
        const QVariantList params{QStringLiteral("2026-02-01T00:00:00.000Z"), QStringLiteral("st-%1").arg(1000 + k)};
        wait(PowerSyncManager::db().execute(QStringLiteral("UPDATE students SET updated_at = ? WHERE id = ?"), params));
    });
    QElapsedTimer t;
    t.start();
    auto *screen = new StudentRequestsScreen;
    window.layout()->addWidget(screen);
    StudentRequestsController *c = screen->controller();
    c->hasPermission = [](const QString &) { return true; };
    runEventsUntil([c] { return !c->isLoading; });
    window.repaint();
    reportFigure(figureOf(QStringLiteral("requests screen, first list shown"), size, {double(t.elapsed())}));

    std::vector<double> decided, written, delivered;
    UiStallProbe probe;
    // Enough decisions for a 95th percentile that is not only the slowest of them.
    for (int k = 0; k < benchRuns(40); ++k) {
        const QString id = QStringLiteral("st-%1").arg(k, 5, 10, QLatin1Char('0'));
        const auto approvedShown = [c, &id] {
            for (const StudentEnrollment &r : c->requests)
                if (r.id == id)
                    return r.isApproved();
            return false;
        };
        probe.start();
        t.restart();
        const bool ok = wait(c->approve(id));
        written.push_back(double(t.nsecsElapsed()) / 1e6);
        runEventsUntil(approvedShown);
        delivered.push_back(double(t.nsecsElapsed()) / 1e6);
        window.repaint();
        decided.push_back(double(t.nsecsElapsed()) / 1e6);
        probe.stop();
        if (!ok)
            std::fprintf(stderr, "approve %s failed: %s\n", qUtf8Printable(id), qUtf8Printable(c->actionError.value_or(QString())));
        // The next decision comes after its confirmation, as a pharmacist's would.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    reportFigure(figureOf(QStringLiteral("requests re-delivered and shown after a decision"), size, decided, 50, raw));
    reportFigure(figureOf(QStringLiteral("  of which the decision's write"), size, written));
    reportFigure(figureOf(QStringLiteral("  of which until the list arrived"), size, delivered));
    reportFigure(figureOf(QStringLiteral("  longest UI stall of a decision"), size, {double(probe.longestStallMs())}, 50));
    delete screen;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    activeLanguageObs().set(AppLanguage::English);
    openBenchDatabase(home);
    signInBenchManager(kOrg);
    NoApi api;
    Registry registry;
    registry.lazyRef<ApiConsumer>([&api](Registry &) -> ApiConsumer & { return api; });
    registerStudentServices(registry);
    // The review page's frame: its header and drawer.
    const SettingsAccess access = SettingsAccess::cache();
    registry.lazy<DrawerScreenController>([access](Registry &) { return std::make_unique<DrawerScreenController>(access); });
    registry.lazy<SettingsDrawerController>([access](Registry &) { return std::make_unique<SettingsDrawerController>(access); });
    registry.lazy<HeaderController>([](Registry &) { return std::make_unique<HeaderController>(); });
    Registry::install(&registry);

    // KAVELO_BENCH_ONLY=requests runs the review screen's figures alone, without the catalogue.
    const bool requestsOnly = qEnvironmentVariable("KAVELO_BENCH_ONLY") == QLatin1String("requests");
    if (!requestsOnly) {
        seedTimed([] {
            writeBenchStudentCatalogue(productCount(), benchSize(200000, 4000), benchSize(150000, 3000));
#ifdef __GLIBC__
            // The generated rows leave millions of small freed blocks behind (see catalogue_bench).
            malloc_trim(0);
#endif
            QCoro::waitFor(ProductSearchIndexService::ensureFresh(true));
        });
    }
    load("after seeding");

    QWidget window;
    new QVBoxLayout(&window);
    window.resize(1280, 860);
    window.show();
    QCoreApplication::processEvents();
    if (!requestsOnly) {
        {
            StudentCatalogController controller;
            browseFigures(controller);
            searchFigures(controller);
        }
        load("after the catalogue queries");
        scrollFigures(window);
        downloadFigures();
        load("after the catalogue screen and download");
    }
    requestsFigures(window);
    load("at the end");
    Registry::install(nullptr);
    return runBenchmarksAndClose(argc, argv);
}
