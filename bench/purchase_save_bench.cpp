// Saving purchases on a large pharmacy: 20,000 products (each with a batch) and 1,000,000 stock
// movements. Times saveDraftOrderRequest for a purchase of 20 and of 200 lines (median and p95 over
// the repetitions, with the longest stall of the UI thread while each runs), a 20-line return with
// its shortage check, submitting a 200-line tab to the manager and finalizing a shared draft.
#include "bench_database.h"
#include "bench_purchasing.h"
#include "ui_stall.h"

#include "services/purchasing_items/purchasing_items_service.h"
#include "services/sync/power_sync_manager.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>
#include <syncdb/database.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Runs real saves through the purchase service and reports how long a single one takes, as manual
// time handed to the benchmark library. The timed bodies build a fresh tab from a shared round
// counter, wait for the service's coroutine to end and read the clock. main opens the database and
// signs the manager in before it hands over seed and the cases. The seed and the line builder
// share one scheme of ids, codes and expiry dates, so a change to either must be made in both.
const QString kOrg = QStringLiteral("bench-org");
// A quick run (KAVELO_BENCH_QUICK=1): 2,000 products, 20,000 movements, 3 repetitions a case.
const int kProducts = benchSize(20000, 2000), kMovements = benchSize(1000000, 20000);

// Blocks until the coroutine ends while the event loop keeps turning, so objects made in the
// calling expression live as long as the task does.
void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

void seed()
{
    benchWriteAnalysed([](syncdb::Connection &c) {
        seedPurchasingPharmacy(c, kOrg, kProducts, kMovements);
        c.exec(QStringLiteral("UPDATE organization_products SET reorder_limit = 5"));
        // An id such as op123 gives batch b123 with code 0629123 and expiry 2030-01-01, the same
        // values line() puts on a line of product 123. The products must already be there, as the
        // batches are selected from them.
        c.exec(QStringLiteral("INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date, gtin) "
                              "SELECT 'b' || substr(id, 3), id, organization_id, '2030-01-01', '0629' || substr(id, 3) "
                              "FROM organization_products"));
    });
}

// A purchase line of the product; every fourth line names the product only (its record is looked
// up), every third has a new expiry (a new batch), the rest land on the product's batch.
PurchaseDraftItem line(int product, int k)
{
    PurchaseDraftItem l;
    l.localItemId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    l.productId = QStringLiteral("p%1").arg(product);
    if (k % 4)
        l.organizationProductId = QStringLiteral("op%1").arg(product);
    l.productName = QStringLiteral("Product %1").arg(product);
    l.packsQuantity = l.quantity = l.totalQuantity = 2;
    l.bonus = k % 5 ? 0 : 1;
    l.unitPrice = l.costPrice = 5;
    l.sellPrice = 7;
    l.discountPercent = 10;
    // Agrees with the fields above: 2 packs at 5 make 10, less 10 percent is 9.
    l.lineTotal = 9;
    l.expireDate = k % 3 ? QStringLiteral("2030-01-01") : QStringLiteral("2031-0%1-01").arg(1 + k % 9);
    l.gtin = QStringLiteral("0629%1").arg(product);
    return l;
}

PurchaseDraftSlot tab(int lines, int offset)
{
    PurchaseDraftSlot slot;
    slot.header.supplierId = QStringLiteral("sup");
    slot.header.supplierName = QStringLiteral("Supplier");
    slot.header.invoiceNumber = QStringLiteral("INV-%1").arg(offset);
    slot.header.orderDiscount = 3;
    slot.header.taxPercentage = 16;
    // The step of 37 shares no factor with 20,000 or 2,000, so the lines of a tab name different
    // products. Offset 211 gives products 211, 248, 285 and so on, wrapping at the product count.
    for (int k = 0; k < lines; ++k)
        slot.items << line((offset + k * 37) % kProducts, k);
    return slot;
}

double percentile95(const std::vector<double> &values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // Must come before the clamp, whose upper bound would be 0 and lie below its lower bound of 1.
    if (sorted.empty())
        return 0;
    // Nearest rank, with no interpolation: 30 values give ceil(28.5) = 29, the second largest,
    // while 3 values give ceil(2.85) = 3, the largest.
    const size_t rank = size_t(std::ceil(0.95 * double(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// Shared by all the cases and never reset, so a later repetition gets another offset and invoice
// number: 211 for the first tab, 422 for the second.
int round_ = 0;

// One save of a fresh tab, timed from the call to its result on the UI thread.
void timedSave(benchmark::State &state, bool isReturn)
{
    const int lines = int(state.range(0));
    for (auto _ : state) {
        // Built before the clock starts, so making the lines is not timed. The slot is moved into
        // the save and cannot be used for a second one.
        PurchaseDraftSlot slot = tab(lines, ++round_ * 211);
        QElapsedTimer clock;
        bool saved = false;
        QString error;
        const double stall = longestStallMs([&]() -> QCoro::Task<void> {
            // Started inside the task, which leaves out whatever longestStallMs does before it
            // runs the task.
            clock.start();
            const Result<Unit> result = co_await PurchasingItemsService().saveDraftOrderRequest(
                std::move(slot), QStringLiteral("bench-employee"), std::nullopt, isReturn, kOrg);
            // The result ends with the coroutine, so the outcome and its message are copied to
            // variables that outlive it.
            saved = result.isRight();
            if (!saved)
                error = result.failure().message();
        });
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["longest_stall_ms"] = stall;
        // A failed save marks the run as an error with the service's own message instead of
        // passing as a quick save.
        if (!saved)
            state.SkipWithError(qPrintable(error));
    }
}

void BM_SavePurchase(benchmark::State &state) { timedSave(state, false); }
void BM_SaveReturn(benchmark::State &state) { timedSave(state, true); }

void BM_SubmitToManager(benchmark::State &state)
{
    const int lines = int(state.range(0));
    for (auto _ : state) {
        // Uses the same counter as the saves, so a submitted tab does not repeat one of their
        // invoice numbers.
        PurchaseDraftSlot slot = tab(lines, ++round_ * 211);
        QElapsedTimer clock;
        bool sent = false;
        const double stall = longestStallMs([&]() -> QCoro::Task<void> {
            clock.start();
            const Result<Unit> result = co_await PurchasingItemsService().submitDraftForApproval(
                QStringLiteral("bench-employee"), false, QStringLiteral("note"), kOrg, std::move(slot));
            sent = result.isRight();
        });
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["longest_stall_ms"] = stall;
        if (!sent)
            state.SkipWithError("submit failed");
    }
}

QString latestSubmittedDraft()
{
    QString id;
    // The lambda is called at once and its closure lives until run returns, so the reference to id
    // stays valid across the co_await.
    run([&id]() -> QCoro::Task<void> {
        // The highest rowid is the row inserted last, so this must be called right after the
        // submit whose draft is wanted.
        const QString sql = QStringLiteral("SELECT id FROM purchase_drafts WHERE status = 'submitted' "
                                           "AND deleted_at IS NULL ORDER BY rowid DESC LIMIT 1");
        const syncdb::Row row = co_await PowerSyncManager::db().get(sql);
        id = row.value(QStringLiteral("id")).toString();
    }());
    return id;
}

void BM_FinalizeSharedDraft(benchmark::State &state)
{
    for (auto _ : state) {
        // Every iteration submits a draft of its own to finalize. The reported time comes from the
        // clock below, started only once the draft's id is known.
        state.PauseTiming();
        run([]() -> QCoro::Task<void> {
            co_await PurchasingItemsService().submitDraftForApproval(QStringLiteral("bench-employee"), false, std::nullopt,
                                                                     kOrg, tab(20, ++round_ * 211));
        }());
        const QString id = latestSubmittedDraft();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        run(PurchasingItemsService().finalizeSharedDraft(id));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void p95(benchmark::internal::Benchmark *b)
{
    b->ComputeStatistics("p95", percentile95);
}

} // namespace

// One iteration per repetition makes every sample a single save, so the median and p95 are taken
// over saves and not over averages of several. The two sizes are reported separately.
BENCHMARK(BM_SavePurchase)->Arg(20)->Arg(200)->Iterations(1)->Repetitions(benchRuns(30))->Apply(p95)->ReportAggregatesOnly(true)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveReturn)->Arg(20)->Iterations(1)->Repetitions(benchRuns(20))->Apply(p95)->ReportAggregatesOnly(true)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitToManager)->Arg(200)->Iterations(1)->Repetitions(benchRuns(20))->Apply(p95)->ReportAggregatesOnly(true)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
// Takes no size argument, as the body always submits a tab of 20 lines.
BENCHMARK(BM_FinalizeSharedDraft)->Iterations(1)->Repetitions(benchRuns(20))->Apply(p95)->ReportAggregatesOnly(true)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the folder holding the database outlives the
    // application object.
    QTemporaryDir home;
    useBenchHome(home);
    QCoreApplication app(argc, argv);
    openBenchDatabase(home);
    signInBenchManager(kOrg, QStringLiteral("bench-user"));
    return runSeededBenchmarks(argc, argv, seed);
}
