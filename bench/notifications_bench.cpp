// The notification feed at scale: 100,000 notifications of which 20,000 are the user's (half without
// a pharmacy) and 5,000 unread. Times the 200-row feed through the service's live query against the
// same raw SQL, the unread count, the feed's delivery after a downloaded checkpoint of 1,000 of the
// user's rows, and markAllRead with the upload operations it queues; and the notifications screen over
// the feed: the longest UI stall while it opens with 200 tiles, and the re-render after one read mark.
#include "bench_database.h"
#include "bench_report.h"
#include "bench_shell.h"
#include "ui_stall.h"

#include "controllers/notifications/notifications_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/utils/detach.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/styles/theme_manager.h"
#include "services/notifications/notifications_service.h"
#include "views/notifications/screens/notifications_screen.h"

#include <syncdb/database.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

class NoApi : public ApiConsumer {
public:
    QCoro::Task<Json> get(QString, Json, HttpHeaders) override { co_return Json(); }
    QCoro::Task<Json> post(QString, std::optional<Json>, HttpHeaders, bool, QMap<QString, FormFile>) override { co_return Json(); }
    QCoro::Task<Json> put(QString, Json) override { co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { co_return Json(); }
};

const QString kEnvelope = QStringLiteral(R"({"type":"low_stock","title":{"ar":"مخزون","en":"Low stock"},"body":{"en":"3 items"},"data":{}})");

// The envelopes of a feed as the server writes them: mostly short stock notices, some with two lines,
// a staff announcement with its sender and six lines, an administration notice with a long text.
QString envelopeFor(int k)
{
    switch (k % 10) {
    case 6:
        return QStringLiteral(R"({"type":"purchase_recorded","title":{"ar":"فاتورة شراء","en":"Purchase recorded"},)"
                              R"("body":{"ar":"تم تسجيل فاتورة شراء جديدة","en":"A new purchase invoice was recorded\nfrom Supplier 12"},"data":{}})");
    case 7:
        return QStringLiteral(R"({"type":"staff_announcement","title":"Staff meeting","body":"The monthly meeting is on Sunday.\n)"
                              R"(Bring the stock sheets.\nThe new shift plan is ready.\nAsk at the counter.\nThanks.\nThe manager",)"
                              R"("data":{"sender_name":"Demo Manager"}})");
    case 8:
        return QStringLiteral(R"({"type":"announcement","title":{"ar":"تحديث","en":"What's new"},"body":{"en":"The new release )"
                              R"(brings faster reports, a new stocktaking screen and many small improvements across the )"
                              R"(application that make daily work at the counter easier and quicker for every pharmacist."},)"
                              R"("data":{"blast_id":"b7"}})");
    case 9:
        return QStringLiteral(R"({"type":"expiring_stock","title":{"ar":"صلاحية","en":"Expiring stock"},"body":{"en":"5 batches expire this month"},)"
                              R"("data":{"deeplink":"/reports/expiring"}})");
    default:
        return kEnvelope;
    }
}

// Written as a download leaves them: no upload operation, no server image kept.
void seed()
{
    benchWriteAnalysed([](syncdb::Connection &c) {
        QList<QVariantList> rows;
        for (int i = 0; i < 100000; ++i) {
            const bool mine = i % 5 == 0; // 20,000
            const QString user = mine ? QStringLiteral("u1") : QStringLiteral("u%1").arg(2 + i % 50);
            const QVariant org = mine && (i / 5) % 2 == 0 ? QVariant() : QVariant(QStringLiteral("org-1"));
            const QVariant read = mine && (i / 5) % 4 == 1 ? QVariant() : QVariant(QStringLiteral("2026-01-01T00:00:00Z")); // 5,000 unread
            // About two hours apart for the user: the 200 newest of the feed span about two weeks.
            const QString at = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).addSecs(1440LL * i).toString(Qt::ISODate);
            rows << QVariantList{QStringLiteral("n%1").arg(i), user, org, envelopeFor(i / 5), read, at, at};
        }
        c.executeMany(QStringLiteral("INSERT INTO notifications (id, notifiable_id, organization_id, data, read_at, created_at, "
                                     "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      rows);
    });
    SessionState s;
    s.userId = QStringLiteral("u1");
    s.organizationId = QStringLiteral("org-1");
    SessionContext::publish(s);
}

NoApi api;
NotificationsService service(api);

// Runs the action, then the event loop until the stream's next list (or count) has arrived: counted
// from before the action, since a write awaited in a loop of its own may see the live query answer
// before this loop starts.
template <typename Signal>
void waitFor(NotificationStream *stream, Signal signal, const std::function<void()> &action = {})
{
    int arrived = 0;
    const QMetaObject::Connection counted = QObject::connect(stream, signal, stream, [&arrived] { ++arrived; });
    if (action)
        action();
    while (arrived == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(counted);
}

const QString kFeedSql = QStringLiteral("SELECT * FROM notifications WHERE notifiable_id = ? AND deleted_at IS NULL AND (organization_id IS "
                                        "NULL OR organization_id = ?) ORDER BY created_at DESC LIMIT 200");
const QString kSize = QStringLiteral("100,000 notifications, 20,000 the user's, 5,000 unread");

// The 200-row feed through the live query (a stream started as the controller starts it) against the
// same statement raw, in turn; the records made from rows already read; the unread count.
void feedFigures()
{
    const auto raw = [](int) {
        const syncdb::Rows rows = wait(PowerSyncManager::db().getAll(kFeedSql, {QStringLiteral("u1"), QStringLiteral("org-1")}));
        benchmark::DoNotOptimize(rows);
    };
    const auto ours = [](int) {
        std::unique_ptr<NotificationStream> stream(service.watchFeed());
        QList<AppNotification> got;
        QObject::connect(stream.get(), &NotificationStream::list, [&](const QList<AppNotification> &l) { got = l; });
        waitFor(stream.get(), &NotificationStream::list);
        benchCheckCount(QStringLiteral("rows of the feed"), got.size(), 200);
    };
    timeAgainstRaw(QStringLiteral("200-row feed"), kSize, benchRuns(30), raw, ours, 30, 2.0);

    const syncdb::Rows rows = wait(PowerSyncManager::db().getAll(kFeedSql, {QStringLiteral("u1"), QStringLiteral("org-1")}));
    timeFigure(QStringLiteral("200-row feed: its records made from rows read (a first delivery)"), kSize, benchRuns(30), [&](int) {
        QList<AppNotification> list;
        list.reserve(rows.size());
        for (const syncdb::Row &row : rows)
            list.append(AppNotification::fromMap(row));
        benchmark::DoNotOptimize(list);
    });

    timeFigure(QStringLiteral("Unread count"), kSize, benchRuns(30), [](int) {
        std::unique_ptr<NotificationStream> stream(service.watchUnreadCount());
        waitFor(stream.get(), &NotificationStream::count);
    }, 10);
}

// One {"data":…} line of the sync stream: 1,000 new notifications of the user in the pharmacy, in the
// user's bucket, as the service sends them after the server wrote them.
QByteArray checkpointLine(int round, qint64 firstOp)
{
    nlohmann::ordered_json ops = nlohmann::ordered_json::array();
    for (int i = 0; i < 1000; ++i) {
        const std::string at =
            QDateTime(QDate(2026, 6, 1), QTime(0, 0), Qt::UTC).addSecs(round * 1000 + i).toString(Qt::ISODate).toStdString();
        nlohmann::ordered_json row = {{"notifiable_id", "u1"}, {"organization_id", "org-1"}, {"data", envelopeFor(i).toStdString()},
                                      {"read_at", nullptr},     {"created_at", at},          {"updated_at", at}};
        ops.push_back({{"op_id", std::to_string(firstOp + i)}, {"op", "PUT"}, {"object_type", "notifications"},
                       {"object_id", QStringLiteral("d%1-%2").arg(round).arg(i).toStdString()}, {"data", row}, {"checksum", 0}});
    }
    const nlohmann::ordered_json line = {{"data",
                                          {{"bucket", "user:u1"},
                                           {"after", std::to_string(firstOp - 1)},
                                           {"next_after", std::to_string(firstOp + 999)},
                                           {"has_more", false},
                                           {"data", ops}}}};
    return QByteArray::fromStdString(line.dump());
}

// The feed as the notifications screen waits for it: the controller restarted from an empty feed
// (its feed and its unread count, both live queries started at once) to its first rows (the 200
// newest notices) and on to its end (the count beside them; one whole load otherwise). Beside it, by
// hand: the same 200 rows and the count, both started at once on the readers. The figure summed is
// the count with the unread notices among the 200.
void controllerFirstRows()
{
    NotificationsController controller(service);
    const QVariantList scope{QStringLiteral("u1"), QStringLiteral("org-1")};
    const auto byHand = [&scope] {
        QCoro::Task<syncdb::Rows> feed = PowerSyncManager::db().getAll(
            QStringLiteral("SELECT *, read_at IS NULL AS unread FROM notifications WHERE notifiable_id = ? AND deleted_at IS NULL "
                           "AND (organization_id IS NULL OR organization_id = ?) ORDER BY created_at DESC LIMIT 200"),
            scope);
        QCoro::Task<syncdb::Rows> count = PowerSyncManager::db().getAll(
            QStringLiteral("SELECT COUNT(*) AS c FROM notifications WHERE notifiable_id = ? AND deleted_at IS NULL AND "
                           "(organization_id IS NULL OR organization_id = ?) AND read_at IS NULL"),
            scope);
        const syncdb::Rows rows = wait(std::move(feed));
        double figure = wait(std::move(count)).value(0).value(QStringLiteral("c")).toDouble();
        for (const syncdb::Row &row : rows)
            figure += row.value(QStringLiteral("unread")).toDouble();
        return std::pair<long long, double>(rows.size(), figure);
    };
    firstRowsAgainstRaw({QStringLiteral("Notification feed"), kSize, benchFirstLookRuns(),
                         [&] {
                             controller.clear();
                             controller.unreadCount = -1;
                         },
                         [&] {
                             startDetached(controller.loadNotifications(), &controller);
                             return untilHolds([&] { return !controller.isLoading && controller.unreadCount >= 0; });
                         },
                         [&] { return !controller.isLoading; },
                         [&] {
                             double figure = controller.unreadCount;
                             for (const AppNotification &n : controller.notifications)
                                 figure += n.readAt ? 0 : 1;
                             return std::pair<long long, double>(controller.notifications.size(), figure);
                         },
                         byHand});
    controller.onClose();
}

// A downloaded checkpoint of 1,000 of the user's rows, applied as the stream client applies it (the
// data line written into the tables in the download's transaction, committed by the completion line),
// until the live feed delivers again: timed from the line handed over.
void deliveryFigures()
{
    std::unique_ptr<NotificationStream> stream(service.watchFeed());
    waitFor(stream.get(), &NotificationStream::list);
    int round = 0;
    qint64 nextOp = 1;
    // Both are timed from the line handed over: the making of the line itself (the server's part) is not.
    std::vector<double> applied, delivered;
    for (int k = 0; k < benchRuns(10); ++k) {
        const QByteArray line = checkpointLine(round++, nextOp);
        syncdb::Checkpoint checkpoint;
        checkpoint.lastOpId = nextOp + 999;
        nextOp += 1000;
        checkpoint.buckets.push_back({QStringLiteral("user:u1"), 2, 0, qint64(round) * 1000});
        QElapsedTimer t;
        t.start();
        waitFor(stream.get(), &NotificationStream::list, [&] {
            const qint64 ops = wait(PowerSyncManager::db().downloadDataLine(line, checkpoint.lastOpId));
            const syncdb::ApplyResult result = wait(PowerSyncManager::db().completeCheckpoint(checkpoint));
            benchCheckCount(QStringLiteral("operations of the downloaded checkpoint"), ops, 1000);
            benchCheck(result == syncdb::ApplyResult::Applied, QStringLiteral("the checkpoint was not applied"));
            applied.push_back(t.nsecsElapsed() / 1e6);
        });
        delivered.push_back(t.nsecsElapsed() / 1e6);
    }
    const QString size = QStringLiteral("1,000-row checkpoint downloaded over 100,000 notifications");
    reportFigure(figureOf(QStringLiteral("Feed delivered after a downloaded checkpoint"), size, delivered, 50));
    reportFigure(figureOf(QStringLiteral("Feed delivered after a downloaded checkpoint: the download's own share"), size, applied));
    const syncdb::Rows queued = wait(PowerSyncManager::db().getAll(QStringLiteral("SELECT COUNT(*) AS c FROM ps_crud")));
    std::fprintf(stderr, "upload operations queued by the downloads: %s\n", qUtf8Printable(queued.first().value("c").toString()));
}

// The user's 5,000 unread rows as a download left them (nothing queued, no server image kept); the
// rows the checkpoint case brought are read.
void resetUnread()
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral("UPDATE notifications SET read_at = NULL WHERE notifiable_id = 'u1' AND id LIKE 'n%' AND "
                              "CAST(substr(id, 2) AS INTEGER) % 20 = 5"));
        c.exec(QStringLiteral("UPDATE notifications SET read_at = '2026-01-01T00:00:00Z' WHERE id LIKE 'd%' AND read_at IS NULL"));
        c.exec(QStringLiteral("DELETE FROM ps_crud"));
        c.exec(QStringLiteral("DELETE FROM ks_updated_rows"));
        c.execScript(QStringLiteral("COMMIT"));
        c.setCapture(true);
        c.dropChangedTables();
    }));
    settleBenchLog();
}

const QString kMarkAllScope = QStringLiteral("notifiable_id = ? AND deleted_at IS NULL AND (organization_id IS NULL OR organization_id = ?) "
                                             "AND read_at IS NULL");
const QString kMarkedAt = QStringLiteral("2026-07-01T00:00:00.000Z");

qint64 queuedUploads()
{
    return wait(PowerSyncManager::db().getAll(QStringLiteral("SELECT COUNT(*) AS c FROM ps_crud"))).first().value("c").toLongLong();
}

// The marks by hand on the writer, capture off, in one transaction: with their upload operations (a
// PATCH of the read and update times per row, and the server image of each row before its first
// local change, set-based) they give what markAllRead gives; without them, the rows alone.
void markByHand(bool withUploads)
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([withUploads](syncdb::Connection &c) {
        const QVariantList scope{QStringLiteral("u1"), QStringLiteral("org-1")};
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN IMMEDIATE"));
        if (withUploads) {
            c.exec(QStringLiteral("INSERT OR IGNORE INTO ks_updated_rows(row_type, row_id, data) SELECT 'notifications', id, "
                                  "ks_object(ks_members('id', id, 'type', type, 'notifiable_type', notifiable_type, 'notifiable_id', "
                                  "notifiable_id, 'organization_id', organization_id, 'data', data, 'read_at', read_at, 'deleted_at', "
                                  "deleted_at, 'created_at', created_at, 'updated_at', updated_at)) FROM notifications WHERE ") +
                       kMarkAllScope,
                   scope);
            c.exec(QStringLiteral("INSERT INTO ps_crud(tx_id, data) SELECT ks_tx(), ks_entry('PATCH', 'notifications', id, "
                                  "ks_members('read_at', ?, 'updated_at', ?)) FROM notifications WHERE ") +
                       kMarkAllScope,
                   QVariantList{kMarkedAt, kMarkedAt} + scope);
        }
        c.exec(QStringLiteral("UPDATE notifications SET read_at = ?, updated_at = ? WHERE ") + kMarkAllScope,
               QVariantList{kMarkedAt, kMarkedAt} + scope);
        c.execScript(QStringLiteral("COMMIT"));
        c.setCapture(true);
        c.dropChangedTables();
    }));
}

// markAllRead over the 5,000 unread rows against the same marks and upload operations written by
// hand, in turn (either side first on every other round); and the rows alone by hand, without their
// upload operations, beside them. The reset before each is not timed.
void markAllReadFigures()
{
    std::vector<double> rawMs, bareMs, oursMs;
    qint64 queued = 0, queuedByHand = 0;
    const auto timed = [](const std::function<void()> &op, std::vector<double> &into) {
        resetUnread();
        QElapsedTimer t;
        t.start();
        op();
        into.push_back(t.nsecsElapsed() / 1e6);
    };
    const auto byHand = [&] {
        timed([] { markByHand(true); }, rawMs);
        queuedByHand = queuedUploads();
    };
    const auto ours = [&] {
        timed([] { QCoro::waitFor(service.markAllRead()); }, oursMs);
        queued = queuedUploads();
    };
    for (int k = 0; k < benchRuns(10); ++k) {
        if (k % 2 == 0) {
            byHand();
            ours();
        } else {
            ours();
            byHand();
        }
        timed([] { markByHand(false); }, bareMs);
    }
    benchCheckCount(QStringLiteral("upload operations the marks by hand queued"), queuedByHand, queued);
    const QString size = QStringLiteral("5,000 unread; %L1 upload operations queued").arg(queued);
    const QString baseline = QStringLiteral("markAllRead (raw SQL, with its upload operations)");
    reportFigure(figureOf(baseline, size, rawMs));
    reportFigure(figureOf(QStringLiteral("markAllRead (raw SQL, the rows alone without upload operations)"), size, bareMs));
    reportFigure(figureOf(QStringLiteral("markAllRead"), size, oursMs, 300, baseline));
}

// --- the screen --------------------------------------------------------------------------------

int tilesShown(NotificationsScreen *screen)
{
    int n = 0;
    for (_NotificationTile *t : screen->findChildren<_NotificationTile *>())
        n += t->isVisibleTo(screen) ? 1 : 0;
    return n;
}

// The screen opened over the 200-row feed in a desktop window, as the bell opens it: the longest UI
// stall from the tap until all 200 tiles stand painted, over several openings (the controller keeps
// its feed between them, as the bell's controller does); then read marks of single notices, each
// timed from the feed's and the count's delivery to the screen painted again (the UI thread's work of
// both deliveries).
void screenFigures(Registry &registry)
{
    NotificationsController &controller = registry.controller<NotificationsController>();
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    window.resize(1440, 900);
    window.show();
    turnUntil([] { return true; });

    // Each change of the controller, timed from before the screen's slot (connected at the screen's
    // construction, after this one) to the posted layout and paint events handled after it.
    QElapsedTimer clock;
    clock.start();
    qint64 began = 0;
    double busy = 0;
    bool timing = false;
    QObject::connect(&controller, &NotificationsController::changed, &window, [&] { began = clock.nsecsElapsed(); });

    std::vector<double> stalls, opens, made;
    NotificationsScreen *screen = nullptr;
    for (int run = 0; run < benchRuns(8); ++run) {
        delete screen;
        screen = nullptr;
        turnUntil([] { return true; });
        UiStallProbe probe;
        QElapsedTimer t;
        probe.start();
        t.start();
        screen = new NotificationsScreen(&window);
        made.push_back(t.nsecsElapsed() / 1e6);
        column->addWidget(screen);
        screen->show();
        turnUntil([&] { return tilesShown(screen) == 200 && controller.unreadCount > 0; });
        probe.stop();
        stalls.push_back(double(probe.longestStallMs()));
        window.repaint();
        opens.push_back(t.nsecsElapsed() / 1e6);
    }
    const QString size = QStringLiteral("200 tiles of 100,000 notifications");
    reportFigure(figureOf(QStringLiteral("Notifications screen: longest UI stall while it opens"), size, stalls, 50));
    reportFigure(figureOf(QStringLiteral("Notifications screen: made (its first tiles with it)"), size, made));
    reportFigure(figureOf(QStringLiteral("Notifications screen: opened to 200 tiles painted"), size, opens));

    QObject::connect(&controller, &NotificationsController::changed, &window, [&] {
        if (!timing)
            return;
        QCoreApplication::sendPostedEvents(); // the layout and the paint the change asked for
        busy += (clock.nsecsElapsed() - began) / 1e6;
    });
    std::vector<double> marks, renders;
    int otherRenders = 0;
    for (int k = 0; k < benchRuns(20); ++k) {
        QList<AppNotification> unread;
        for (const AppNotification &n : controller.notifications)
            if (!n.readAt)
                unread << n;
        if (unread.isEmpty())
            break;
        const QString id = unread.at(std::min<qsizetype>(unread.size() - 1, 3 + k)).id;
        const auto renderCounts = [&] {
            QHash<QString, int> counts;
            for (_NotificationTile *t : screen->findChildren<_NotificationTile *>())
                counts.insert(t->notification().id, t->renderCount());
            return counts;
        };
        const QHash<QString, int> before = renderCounts();
        const int countBefore = controller.unreadCount;
        busy = 0;
        timing = true;
        QElapsedTimer total;
        total.start();
        wait(controller.markRead(screen->tileFor(id)->notification()));
        turnUntil([&] {
            return controller.unreadCount == countBefore - 1 && screen->tileFor(id) && screen->tileFor(id)->notification().readAt;
        });
        timing = false;
        marks.push_back(busy);
        renders.push_back(total.nsecsElapsed() / 1e6);
        const QHash<QString, int> after = renderCounts();
        for (auto it = after.begin(); it != after.end(); ++it)
            if (it.key() != id && it.value() != before.value(it.key(), -1))
                ++otherRenders;
    }
    benchCheckCount(QStringLiteral("other tiles re-rendered by the read marks"), otherRenders, 0);
    reportFigure(figureOf(QStringLiteral("Notifications screen: one read mark re-rendered and painted"), size, marks, 16));
    reportFigure(figureOf(QStringLiteral("Notifications screen: one read mark, written to painted"), size, renders));
    delete screen;
    turnUntil([] { return true; });
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The application's fonts and look, as the running application has them before any screen opens.
    ThemeManager::loadFonts();
    ThemeManager::applyToApplication(false);
    activeLanguageObs().set(AppLanguage::English);
    drawTextOnce();
    BenchShellRegistry shell;
    Registry &registry = shell.registry();
    registry.lazy<NotificationsService>([](Registry &) { return std::make_unique<NotificationsService>(api); });
    registry.lazy<NotificationsController>(
        [](Registry &r) { return std::make_unique<NotificationsController>(r.get<NotificationsService>()); });
    registry.putRecreatable<NotificationsController>();
    NotificationsController::reloadSettleMs() = 0;
    openBenchDatabase(home);
    seedTimed(seed);
    screenFigures(registry);
    registry.deleteAndReset<NotificationsController>();
    feedFigures();
    controllerFirstRows();
    deliveryFigures();
    markAllReadFigures();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}
