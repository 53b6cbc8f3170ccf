// Transfers between the storages of one pharmacy on the benchmark chain database (bench_chain.h: the
// north branch with 20,000 products, 1,000,000 movements and 3 storages), with 5,000 earlier storage
// transfers: a transfer of 500 and of 20 lines, and the history's first list and re-run.
#include "bench_chain.h"
#include "services/storages/storages_service.h"
#include "ui_stall.h"

#include <QCoreApplication>

namespace {

void writeStorageTransfers()
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.exec(QStringLiteral("BEGIN"));
        c.exec(QStringLiteral(
            "WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 4999) "
            "INSERT INTO storage_transfers (id, organization_id, from_storage_id, to_storage_id, employee_id, total_cost, "
            "executed_at, created_at) SELECT 'stt-' || x, 'org-n', 'st-n', CASE WHEN x % 2 = 0 THEN 'st-n2' ELSE 'st-n3' END, "
            "'e-n', 10, strftime('%Y-%m-%dT%H:%M:%S.000', '2026-02-01', '+' || x || ' minutes'), "
            "strftime('%Y-%m-%dT%H:%M:%S.000', '2026-02-01', '+' || x || ' minutes') FROM s"));
        c.exec(QStringLiteral(
            "WITH RECURSIVE s(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM s WHERE x < 14999) "
            "INSERT INTO storage_transfer_items (id, organization_id, storage_transfer_id, organization_product_id, quantity, "
            "cost_price, created_at) SELECT 'sti-' || x, 'org-n', 'stt-' || (x / 3), 'n-' || ((x * 13) % 20000), '1', "
            "'2.5', '2026-02-01T08:00:00.000' FROM s"));
        c.exec(QStringLiteral("COMMIT"));
    }));
}

QList<TransferLineInput> lines(int first, int n)
{
    QList<TransferLineInput> items;
    for (int i = first; i < first + n; ++i)
        items << TransferLineInput{QStringLiteral("n-%1").arg(i), 2, std::nullopt, std::nullopt};
    return items;
}

void transfers(StoragesService &service)
{
    benchPercentiles("executeMultiItemTransfer, 20 lines (61 rows)", 10, 40, [&](int k) {
        wait(service.executeMultiItemTransfer(kBenchNorth, QStringLiteral("st-n"), QStringLiteral("st-n2"), lines(k * 20, 20),
                                              std::nullopt));
    });
    std::vector<double> ms;
    double worstStall = 0;
    for (int k = 0; k < 3; ++k) {
        QElapsedTimer t;
        t.start();
        worstStall = std::max(worstStall, longestStallMs([&]() -> QCoro::Task<void> {
            co_await service.executeMultiItemTransfer(kBenchNorth, QStringLiteral("st-n"), QStringLiteral("st-n3"),
                                                      lines(1000 + k * 500, 500), std::nullopt);
        }));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    reportFigure(figureOf(QStringLiteral("executeMultiItemTransfer, 500 lines (1,501 rows)"), benchChainSize(), ms, 1000));
    benchReport("  longest UI-thread stall meanwhile", worstStall, 50);
}

// The 200 newest transfers with their storages' names, their lines counted and the first line's
// product, by hand.
const QString kHistoryByHand = QStringLiteral(
    "SELECT t.id, fs.name AS from_storage_name, ts.name AS to_storage_name, COUNT(i.id) AS item_count, "
    "(SELECT p.name FROM storage_transfer_items f JOIN organization_products op ON op.id = f.organization_product_id "
    "JOIN products p ON p.id = op.product_id WHERE f.storage_transfer_id = t.id AND f.deleted_at IS NULL "
    "ORDER BY f.created_at LIMIT 1) AS product_name "
    "FROM (SELECT * FROM storage_transfers WHERE organization_id = ? AND deleted_at IS NULL "
    "ORDER BY COALESCE(executed_at, created_at) DESC LIMIT ?) t "
    "LEFT JOIN organization_storages fs ON fs.id = t.from_storage_id LEFT JOIN organization_storages ts ON ts.id = t.to_storage_id "
    "LEFT JOIN storage_transfer_items i ON i.storage_transfer_id = t.id AND i.deleted_at IS NULL GROUP BY t.id");

std::pair<long long, double> historyByHand()
{
    return rowsAndSum([] { return wait(PowerSyncManager::db().getAll(kHistoryByHand, {kBenchNorth, StoragesService::kTransferHistoryLimit})); },
                      QStringLiteral("item_count"));
}

// The history's first list as a watch of its own delivers it right after a transfer was written (a
// write leaves the readers none of the pages they held), beside the same rows by hand after such a
// write, in turn; the write itself is not timed. Checked: the same rows and lines counted.
void firstListAfterAWrite(StoragesService &service)
{
    std::vector<double> raw, ours;
    std::pair<long long, double> hand{-1, 0}, got{-2, 0};
    int written = 0;
    const auto write = [&written] {
        QCoro::waitFor(PowerSyncManager::db().execute(QStringLiteral("UPDATE storage_transfers SET notes = ? WHERE id = 'stt-20'"),
                                                      {QStringLiteral("written %1").arg(written++)}));
    };
    const auto watchOnce = [&](int) {
        QObject owner;
        QList<StorageTransferRow> rows;
        bool delivered = false;
        StorageTransfersWatch *watch = service.watchTransfers(kBenchNorth, &owner);
        QObject::connect(watch, &StorageTransfersWatch::results, [&](const QList<StorageTransferRow> &list) {
            rows = list;
            delivered = true;
        });
        while (!delivered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        double lines = 0;
        for (const StorageTransferRow &row : rows)
            lines += row.itemCount;
        got = {rows.size(), lines};
    };
    const auto afterAWrite = [&](bool byHand) {
        write();
        QElapsedTimer t;
        t.start();
        if (byHand)
            hand = historyByHand();
        else
            watchOnce(0);
        (byHand ? raw : ours).push_back(double(t.nsecsElapsed()) / 1e6);
    };
    // In turn: the hand read first on even runs, second on odd ones.
    for (int k = 0; k < benchRuns(10); ++k) {
        afterAWrite(k % 2 == 0);
        afterAWrite(k % 2 != 0);
    }
    benchCheckCount(QStringLiteral("transfers of the first list against the hand read"), got.first, hand.first);
    benchCheck(got.second == hand.second, QStringLiteral("the first list's lines %1 differ from the hand read's %2").arg(got.second).arg(hand.second));
    const QString size = benchChainSize() + QStringLiteral(", 5,000 transfers");
    const QString baseline = QStringLiteral("watchTransfers first list after a write (raw SQL)");
    reportFigure(figureOf(baseline, size, raw));
    reportFigure(figureOf(QStringLiteral("watchTransfers over 5,000 transfers, first list"), size, ours, 50, baseline));
}

void history(StoragesService &service)
{
    firstListAfterAWrite(service);
    QObject owner;
    int deliveries = 0;
    int rows = 0;
    QElapsedTimer t;
    StorageTransfersWatch *watch = service.watchTransfers(kBenchNorth, &owner);
    QObject::connect(watch, &StorageTransfersWatch::results, [&](const QList<StorageTransferRow> &list) {
        ++deliveries;
        rows = int(list.size());
    });
    while (deliveries < 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    std::vector<double> reruns;
    for (int k = 0; k < 10; ++k) {
        const int before = deliveries;
        t.restart();
        QCoro::waitFor(PowerSyncManager::db().execute(QStringLiteral("UPDATE storage_transfers SET notes = ? WHERE id = 'stt-10'"),
                                                      {QStringLiteral("note %1").arg(k)}));
        while (deliveries == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        reruns.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    reportFigure(figureOf(QStringLiteral("watchTransfers re-run after a write (write included)"), benchChainSize(), reruns, 50));
    std::fprintf(stderr, "  rows: %d\n", rows);
}

// The history's list as its screen waits for it: a watch of its own from its start to its first list
// (the 200 newest transfers with their storages, first line and number of lines; one whole load:
// its first rows are all its rows). Beside it, by hand on the reader: the same 200 transfers with
// their storages' names, their lines counted and the first line's product. The figure summed is
// the lines counted.
void historyFirstRows(StoragesService &service)
{
    std::unique_ptr<StorageTransfersWatch> watch;
    QList<StorageTransferRow> rows;
    firstRowsAgainstRaw({QStringLiteral("Storage transfer history"), benchChainSize() + QStringLiteral(", 5,000 transfers"), benchFirstLookRuns(),
                         [&] {
                             watch.reset();
                             rows.clear();
                         },
                         [&] {
                             watch.reset(service.watchTransfers(kBenchNorth));
                             QObject::connect(watch.get(), &StorageTransfersWatch::results,
                                              [&rows](const QList<StorageTransferRow> &list) { rows = list; });
                             return untilHolds([&rows] { return !rows.isEmpty(); });
                         },
                         [&] { return !rows.isEmpty(); },
                         [&] {
                             double lines = 0;
                             for (const StorageTransferRow &row : rows)
                                 lines += row.itemCount;
                             return std::pair<long long, double>(rows.size(), lines);
                         },
                         &historyByHand});
    watch.reset();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QCoreApplication app(argc, argv);
    openBenchDatabase(home);
    QElapsedTimer t;
    t.start();
    writeBenchChain();
    writeStorageTransfers();
    std::fprintf(stderr, "benchmark data written in %lld ms\n", static_cast<long long>(t.elapsed()));
    CacheController cache;
    signInBenchBranch(cache, kBenchNorth);
    StoragesService service;
    try {
        transfers(service);
        history(service);
        historyFirstRows(service);
    } catch (const std::exception &e) {
        benchFail(QStringLiteral("stopped: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    SessionContext::clear();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}
