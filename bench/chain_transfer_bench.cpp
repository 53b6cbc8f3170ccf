// Chain transfers on a local database of realistic size (bench_chain.h): a push of 500 and of 50
// lines, each over two batches, and its receipt at the sibling branch; the sender's shortfall pass
// after a 500-line receipt and with nothing to do; the inbox's first result and re-run; the receive
// sheet of 500 lines opening and a keystroke's totals. Each timed write also reports the longest
// stall of the calling (UI) thread meanwhile.
#include "bench_chain.h"
#include "core/api_helper/dio_consumer.h"
#include "core/api_helper/http_client.h"
#include "core/api_helper/network_info.h"
#include "services/auth/auth_service.h"
#include "services/chain_transfer/chain_stock_service.h"
#include "services/chain_transfer/chain_transfer_service.h"
#include "ui_stall.h"
#include "views/storages/chain_transfer_sheets.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// Runs a transfer's whole life through one service on one local database, with a network that
// reports itself offline. Both branches share the cache, so signing in as north or south decides
// who acts, and each step must sign in its own side first: north sends and settles shortfalls,
// south receives. The transfer id returned by a send links it to its receipt or sheet. The sends
// use separate product ranges (8000 to 8499, 9000 to 9049, 9500 to 9999), so none draws on stock
// that another has moved.
struct Offline : NetworkInfo {
    QCoro::Task<bool> isConnected() override { co_return false; }
};

// Lines first..first+n-1 of the catalogue, each one more than its earlier batch holds.
QList<ChainSendItem> pushLines(int first, int n)
{
    QList<ChainSendItem> items;
    // pushLines(9000, 50) gives n-9000 to n-9049. A quantity of 41 takes the 40 of the earlier
    // batch and one more from the next.
    for (int i = first; i < first + n; ++i)
        items << ChainSendItem{QStringLiteral("n-%1").arg(i), 41};
    return items;
}

// Every line of the transfer received but one box (the first half of the products are kept by the
// south, the rest are new to it).
QList<ChainReceiptLine> receiptOf(const QString &transferId, double shortBy)
{
    // Starts from the stored rows of the transfer, so ids and prices match what was sent and the
    // quantity alone differs: with shortBy 1, a row of 41 sent is received as 40.
    QList<ChainReceiptLine> lines;
    for (const ChainTransferItemRow &row : wait(ChainTransferService::loadTransferItems(transferId)))
        lines << ChainReceiptLine{row.id, row.product_id, row.qty_sent - shortBy, row.cost_price, row.sell_price};
    return lines;
}

// Sends, then receives, one transfer per case, smaller case first; the larger one goes on to the
// sender's shortfall pass, which needs a short receipt to work on.
void writes(CacheController &cache, ChainTransferService &service)
{
    struct Case {
        const char *send;
        const char *accept;
        int first, n;
        double limit;
    };
    // The limits allow 3 ms a line in both cases: 150 ms for 50 lines, 1500 ms for 500.
    const Case cases[] = {{"executeSend, 50 lines over two batches each", "acceptTransfer, 50 lines", 9000, 50, 150},
                          {"executeSend, 500 lines over two batches each", "acceptTransfer, 500 lines", 9500, 500, 1500}};
    for (const Case &c : cases) {
        signInBenchBranch(cache, kBenchNorth);
        QString id;
        QElapsedTimer t;
        t.start();
        // The coroutine writes id through a reference, so longestStallMs has to finish it before
        // the receipt below can use the id.
        const double sendStall = longestStallMs([&]() -> QCoro::Task<void> {
            id = co_await service.executeSend(kBenchSouth, pushLines(c.first, c.n), std::nullopt);
        });
        benchReport(c.send, double(t.nsecsElapsed()) / 1e6, c.limit);
        benchReport("  longest UI-thread stall meanwhile", sendStall, 50);

        signInBenchBranch(cache, kBenchSouth);
        // Read before the timer restarts, so that loading the lines is not charged to
        // acceptTransfer.
        const QList<ChainReceiptLine> lines = receiptOf(id, 1);
        t.restart();
        const double acceptStall = longestStallMs([&]() -> QCoro::Task<void> { co_await service.acceptTransfer(id, lines); });
        benchReport(c.accept, double(t.nsecsElapsed()) / 1e6, c.limit);
        benchReport("  longest UI-thread stall meanwhile", acceptStall, 50);

        if (c.n == 500) {
            // The shortfall is the sender's to settle, hence north again. The 50-line receipt was
            // also one short and had no pass after it, so this pass can find both transfers.
            signInBenchBranch(cache, kBenchNorth);
            t.restart();
            const double passStall = longestStallMs([&]() -> QCoro::Task<void> { co_await service.reconcileShortfallReturns(); });
            benchReport("shortfall pass after the 500-line receipt", double(t.nsecsElapsed()) / 1e6, 1000);
            benchReport("  longest UI-thread stall meanwhile", passStall, 50);
            // Beside the pass, its read of the transfers received short written by hand on a reader of the
            // same file (with nothing to do, the transfers it finds are those already answered).
            const QString raw = QStringLiteral(
                "SELECT t.id FROM chain_transfers t WHERE t.from_organization_id = ? "
                "AND t.status IN ('received', 'partially_received') AND t.deleted_at IS NULL "
                "AND EXISTS (SELECT 1 FROM chain_transfer_items i WHERE i.chain_transfer_id = t.id AND i.deleted_at IS NULL "
                "AND CAST(i.qty_sent AS REAL) - CAST(COALESCE(i.qty_received, '0') AS REAL) > 0.000001)");
            // Has to follow the pass above, which leaves the repeated runs nothing to do. In the
            // raw query a null qty_received counts as 0, and the small tolerance keeps rounding in
            // the REAL casts from looking like a shortfall.
            timeAgainstRaw(QStringLiteral("shortfall pass with nothing to do"), benchChainSize(), 10,
                           [&](int) { benchmark::DoNotOptimize(wait(PowerSyncManager::db().getAll(raw, {kBenchNorth}))); },
                           [&](int) { QCoro::waitFor(service.reconcileShortfallReturns()); }, 20);
        }
    }
}

void inbox(ChainTransferService &service)
{
    QObject owner;
    int deliveries = 0;
    int rows = 0;
    QElapsedTimer t;
    t.start();
    ChainTransfersWatch *watch = service.watchAll(kBenchNorth, &owner);
    // Connected after watchAll has returned, so the wait below relies on the first result arriving
    // later, through the event loop.
    QObject::connect(watch, &ChainTransfersWatch::results, [&](const QList<ChainTransferRow> &list) {
        ++deliveries;
        rows = int(list.size());
    });
    while (deliveries < 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    benchReport("watchAll over 5,000 transfers, first result", double(t.nsecsElapsed()) / 1e6, 50);
    std::vector<double> reruns;
    for (int k = 0; k < 10; ++k) {
        // Taken before the write, because waitFor turns the event loop and the new result may
        // arrive while the write is still awaited; a count taken afterwards would wait for one
        // more.
        const int before = deliveries;
        t.restart();
        QCoro::waitFor(PowerSyncManager::db().execute(
            QStringLiteral("UPDATE chain_transfers SET notes = ? WHERE id = 'ct-100'"), {QStringLiteral("note %1").arg(k)}));
        while (deliveries == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        reruns.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(reruns.begin(), reruns.end());
    // With ten sorted runs, index 5 is the upper of the two middle values.
    std::fprintf(stderr, "%-66s p50 %7.2f ms  max %7.2f ms  (limit 50 ms; %d rows)\n",
                 "watchAll re-run after a write (write included)", reruns[5], reruns.back(), rows);
}

// Sends a fresh transfer and leaves it unreceived, so the sheet opens on 500 lines still to be
// accepted.
void receiveSheet(CacheController &cache, ChainTransferService &service)
{
    signInBenchBranch(cache, kBenchNorth);
    const QString id = wait(service.executeSend(kBenchSouth, pushLines(8000, 500), std::nullopt));
    signInBenchBranch(cache, kBenchSouth);
    std::vector<double> opens;
    _AcceptSheet *sheet = nullptr;
    for (int k = 0; k < 3; ++k) {
        // The previous sheet goes before the timer starts, and the last one stays open for the
        // keystrokes.
        delete sheet;
        QElapsedTimer t;
        t.start();
        sheet = new _AcceptSheet(id, false);
        sheet->resize(900, 700);
        sheet->show();
        // The lines load asynchronously, so opening lasts until loading() turns false, plus one
        // turn for the events that the finished load has posted.
        while (sheet->loading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
        opens.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(opens.begin(), opens.end());
    std::fprintf(stderr, "%-66s p50 %7.2f ms  max %7.2f ms  (limit 300 ms)\n", "receive sheet of 500 lines, open to content",
                 opens[1], opens.back());
    const QList<QLineEdit *> boxes = sheet->findChildren<QLineEdit *>(QStringLiteral("chain-receive-boxes"));
    // Successive runs move to successive fields: given more than 41 of them, k = 41 writes 1 into
    // the forty-second. At least one field must exist, as their number is the divisor.
    benchPercentiles("receive sheet keystroke, totals recomputed", 50, 16, [&](int k) {
        boxes[k % boxes.size()]->setText(QString::number(k % 40));
        QCoreApplication::processEvents();
    });
    delete sheet;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    // Must be set before QApplication picks its platform; a value chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    openBenchDatabase(home);
    QElapsedTimer t;
    t.start();
    writeBenchChain();
    std::fprintf(stderr, "benchmark data written in %lld ms\n", static_cast<long long>(t.elapsed()));
    HttpClient client;
    DioConsumer api(client);
    CacheController cache;
    Offline network;
    AuthService auth(api, cache, network);
    ChainStockService chainStock(auth);
    ChainTransferService service(auth, chainStock);
    // An exception skips the remaining measurements but is recorded as a failure, and the clean-up
    // below still runs.
    try {
        writes(cache, service);
        signInBenchBranch(cache, kBenchNorth);
        inbox(service);
        receiveSheet(cache, service);
    } catch (const std::exception &e) {
        benchFail(QStringLiteral("stopped: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    SessionContext::clear();
    // Waited for here, while the application and the temporary home still exist; both go when main
    // returns.
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}
