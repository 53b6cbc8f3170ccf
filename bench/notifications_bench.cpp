// The notification feed at scale: 100,000 notifications of which 20,000 are the user's (half without
// a pharmacy) and 5,000 unread. Times the 200-row feed through the service's live query against the
// same raw SQL, the unread count, the feed's delivery after a 1,000-row change, and markAllRead with
// the upload operations it queues.
#include "bench_database.h"

#include "controllers/notifications/notifications_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/session/session_context.h"
#include "services/notifications/notifications_service.h"

#include <syncdb/database.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QUuid>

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

void seed()
{
    QList<QVariantList> rows;
    for (int i = 0; i < 100000; ++i) {
        const bool mine = i % 5 == 0; // 20,000
        const QString user = mine ? QStringLiteral("u1") : QStringLiteral("u%1").arg(2 + i % 50);
        const QVariant org = mine && (i / 5) % 2 == 0 ? QVariant() : QVariant(QStringLiteral("org-1"));
        const QVariant read = mine && (i / 5) % 4 == 1 ? QVariant() : QVariant(QStringLiteral("2026-01-01T00:00:00Z")); // 5,000 unread
        const QString at = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).addSecs(37LL * i).toString(Qt::ISODate);
        rows << QVariantList{QStringLiteral("n%1").arg(i), user, org, kEnvelope, read, at, at};
    }
    QCoro::waitFor(PowerSyncManager::db().writeBatch([rows](syncdb::WriteScope &w) {
        w.executeMany(QStringLiteral("INSERT INTO notifications (id, notifiable_id, organization_id, data, read_at, created_at, "
                                     "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      rows);
        w.execute(QStringLiteral("DELETE FROM ps_crud"));
        return 0;
    }));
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

void BM_Feed200(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<NotificationStream> stream(service.watchFeed());
        QList<AppNotification> got;
        QObject::connect(stream.get(), &NotificationStream::list, [&](const QList<AppNotification> &l) { got = l; });
        waitFor(stream.get(), &NotificationStream::list);
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_Feed200)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_RawFeed200(benchmark::State &state)
{
    for (auto _ : state) {
        const syncdb::Rows rows = wait(PowerSyncManager::db().getAll(
            QStringLiteral("SELECT * FROM notifications WHERE notifiable_id = ? AND deleted_at IS NULL AND (organization_id IS "
                           "NULL OR organization_id = ?) ORDER BY created_at DESC LIMIT 200"),
            {QStringLiteral("u1"), QStringLiteral("org-1")}));
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_RawFeed200)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_UnreadCount(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<NotificationStream> stream(service.watchUnreadCount());
        waitFor(stream.get(), &NotificationStream::count);
    }
}
BENCHMARK(BM_UnreadCount)->Unit(benchmark::kMillisecond)->Iterations(30);

// A checkpoint-sized change of 1,000 of the user's rows, until the live feed delivers again.
void BM_DeliveryAfter1000Rows(benchmark::State &state)
{
    std::unique_ptr<NotificationStream> stream(service.watchFeed());
    waitFor(stream.get(), &NotificationStream::list);
    static int round = 0;
    double writeMs = 0;
    for (auto _ : state) {
        QList<QVariantList> rows;
        for (int i = 0; i < 1000; ++i) {
            const QString at = QDateTime(QDate(2026, 6, 1), QTime(0, 0), Qt::UTC).addSecs(round * 1000 + i).toString(Qt::ISODate);
            rows << QVariantList{QStringLiteral("d%1-%2").arg(round).arg(i), QStringLiteral("u1"), kEnvelope, at, at};
        }
        ++round;
        QElapsedTimer t;
        t.start();
        waitFor(stream.get(), &NotificationStream::list, [&rows, &writeMs] {
            QElapsedTimer took;
            took.start();
            QCoro::waitFor(PowerSyncManager::db().writeBatch([rows](syncdb::WriteScope &w) {
                w.executeMany(QStringLiteral("INSERT INTO notifications (id, notifiable_id, organization_id, data, created_at, "
                                             "updated_at) VALUES (?, ?, 'org-1', ?, ?, ?)"),
                              rows);
                return 0;
            }));
            writeMs += took.nsecsElapsed() / 1e6;
        });
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    // The write's own share of each delivery (its 1,000 upload operations included).
    state.counters["write_ms"] = writeMs / double(state.iterations());
}
BENCHMARK(BM_DeliveryAfter1000Rows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_MarkAllRead(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QCoro::waitFor(PowerSyncManager::db().writeBatch([](syncdb::WriteScope &w) {
            w.execute(QStringLiteral("UPDATE notifications SET read_at = NULL WHERE notifiable_id = 'u1' AND id LIKE 'n%' AND "
                                     "CAST(substr(id, 2) AS INTEGER) % 20 = 5"));
            w.execute(QStringLiteral("DELETE FROM ps_crud"));
            return 0;
        }));
        state.ResumeTiming();
        QCoro::waitFor(service.markAllRead());
        state.PauseTiming();
        const syncdb::Rows n = wait(PowerSyncManager::db().getAll(QStringLiteral("SELECT COUNT(*) AS c FROM ps_crud")));
        state.counters["upload_ops"] = n.first().value("c").toDouble();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MarkAllRead)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    openBenchDatabase(home);
    return runSeededBenchmarks(argc, argv, seed);
}
