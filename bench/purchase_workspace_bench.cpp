// The purchase workspace with a tab of 200 lines beside 19 full tabs, on a pharmacy of 20,000
// products and 1,000,000 stock movements: committing a line from the editor (checks, arithmetic and
// the whole drafts document written), the invoice lines redrawn, a per-item discount fill over the
// tab, the stored drafts read back, and a 200-line invoice saved until the tab is empty, with the
// longest stall of the UI thread meanwhile.
#include "bench_home.h"
#include "bench_purchasing.h"
#include "ui_stall.h"

#include "services/purchasing_items/purchasing_items_service.h"
#include "services/sync/power_sync_manager.h"
#include "views/purchasing_items/screens/purchasing_items_screen.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

namespace {

const QString kOrg = QStringLiteral("bench-org");
// A quick run (KAVELO_BENCH_QUICK=1): 2,000 products and 20,000 movements.
const int kProducts = benchSize(20000, 2000), kMovements = benchSize(1000000, 20000), kLines = 200;

void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

void seed()
{
    benchWriteAnalysed([](syncdb::Connection &c) {
        seedPurchasingPharmacy(c, kOrg, kProducts, kMovements);
    });
}

// The median and the longest of the samples, as counters.
void setMedianAndMax(benchmark::State &state, const std::string &name, std::vector<double> samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters[name + "_median_ms"] = samples[samples.size() / 2];
    state.counters[name + "_max_ms"] = samples.back();
}

PurchaseDraftItem line(int product)
{
    PurchaseDraftItem l;
    l.localItemId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    l.productId = QStringLiteral("p%1").arg(product);
    l.organizationProductId = QStringLiteral("op%1").arg(product);
    l.productName = QStringLiteral("Product %1").arg(product);
    l.packsQuantity = l.quantity = l.totalQuantity = 2;
    l.unitPrice = l.costPrice = 5;
    l.lineTotal = 10;
    l.expireDate = QStringLiteral("2030-01-01");
    return l;
}

PurchaseDraftSlot fullTab(int offset)
{
    PurchaseDraftSlot slot;
    slot.header.supplierId = QStringLiteral("sup");
    slot.header.supplierName = QStringLiteral("Supplier");
    for (int i = 0; i < kLines; ++i)
        slot.items << line((offset + i * 13) % kProducts);
    return slot;
}

struct Rig {
    QWidget window;
    PurchasingItemsScreen *screen = nullptr;
    Rig()
    {
        window.resize(1280, 720);
        PurchasingItemsScreen::Args args;
        screen = new PurchasingItemsScreen(args, &window);
        screen->resize(1280, 720);
        window.show();
        while (!screen->controller().isLoaded())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        PurchaseWorkspaceController &c = screen->controller();
        for (int t = 0; t < PurchaseDraftState::kSlotCount; ++t)
            c.draftState.draftSlots[t] = fullTab(t * kLines);
        c.draftState.activeSlot = 0;
        c._restoreActiveSlot();
        emit c.refresh(PurchaseSection::all);
        settle();
    }
    // Runs the event loop until the shows and layouts the first drawing of the tabs queued are done.
    void settle()
    {
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
        window.repaint();
    }
};

void BM_CommitLine(benchmark::State &state)
{
    Rig rig;
    PurchaseWorkspaceController &c = rig.screen->controller();
    PurchaseSearchProductModel product;
    product.productId = QStringLiteral("p19999");
    product.productName = QStringLiteral("Product 19999");
    product.latestOrderRequestCostPrice = 5;
    std::vector<double> redrawMs;
    for (auto _ : state) {
        run([&]() -> QCoro::Task<void> { co_await c.selectProduct(product); }());
        c.packsField.set(QStringLiteral("2"));
        c.costPriceField.set(QStringLiteral("5"));
        c.bonusField.set(QStringLiteral("1"));
        c.discountPercentField.set(QStringLiteral("10"));
        QElapsedTimer clock;
        clock.start();
        const bool ok = c.addOrUpdateCurrentItem();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!ok)
            state.SkipWithError(qPrintable(c.errorMessage));
        // The screen's part: the sections the commit asked for, drawn in the next turn.
        clock.restart();
        QCoreApplication::processEvents();
        rig.window.repaint();
        redrawMs.push_back(clock.nsecsElapsed() / 1e6);
        c.removeItem(c.activeSlot().items.first().localItemId);
        QCoreApplication::processEvents();
    }
    setMedianAndMax(state, "redraw", redrawMs);
}

// A switch to another tab of 200 lines: its form restored and the invoice column drawn for it.
void BM_SwitchTab(benchmark::State &state)
{
    Rig rig;
    PurchaseWorkspaceController &c = rig.screen->controller();
    int next = 0;
    for (auto _ : state) {
        next = (next + 7) % PurchaseDraftState::kSlotCount;
        QElapsedTimer clock;
        clock.start();
        c._persistCurrentSlot();
        c.draftState.activeSlot = next;
        c._restoreActiveSlot();
        c._persistDrafts();
        emit c.refresh(PurchaseSection::all & ~PurchaseSection::savingOverlay);
        QCoreApplication::processEvents();
        rig.window.repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_LinesSectionRedraw(benchmark::State &state)
{
    Rig rig;
    PurchaseWorkspaceController &c = rig.screen->controller();
    std::vector<double> events;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        emit c.refresh(PurchaseSection::items);
        QCoreApplication::processEvents();
        events.push_back(clock.nsecsElapsed() / 1e6);
        rig.window.repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    setMedianAndMax(state, "layout", events);
}

void BM_TypingInTheEditor(benchmark::State &state)
{
    Rig rig;
    PurchaseWorkspaceController &c = rig.screen->controller();
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        c.packsField.set(QString::number(++i % 50 + 1));
        QCoreApplication::processEvents();
        rig.window.repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_SaveInvoice(benchmark::State &state)
{
    Rig rig;
    PurchaseWorkspaceController &c = rig.screen->controller();
    int round = 0;
    for (auto _ : state) {
        c.draftState.draftSlots[0] = fullTab(++round * 977);
        c._restoreActiveSlot();
        UiStallProbe probe;
        probe.start();
        QElapsedTimer clock;
        clock.start();
        bool saved = false;
        run([&]() -> QCoro::Task<void> { saved = co_await c.saveInvoice(); }());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        QElapsedTimer screenPart;
        screenPart.start();
        QCoreApplication::processEvents();
        rig.window.repaint();
        state.counters["screen_redraw_ms"] = screenPart.nsecsElapsed() / 1e6;
        probe.stop();
        state.counters["longest_stall_ms"] = double(probe.longestStallMs());
        if (!saved || c.activeSlot().hasData())
            state.SkipWithError(qPrintable(c.errorMessage));
    }
}

} // namespace

// A per-item discount spread over the 200 lines of the open tab, with the drafts document of all
// twenty tabs written, as the fill's timer runs it on the UI thread.
void BM_PerItemFill(benchmark::State &state)
{
    Rig rig;
    PurchaseWorkspaceController &c = rig.screen->controller();
    int k = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        c._applyPerItemDiscountFill(double(5 + k++ % 3));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        QCoreApplication::processEvents();
    }
}

// The stored drafts read back into the workspace: 20 tabs of 100 lines each.
void BM_LoadDrafts(benchmark::State &state)
{
    Rig rig;
    PurchaseWorkspaceController &c = rig.screen->controller();
    for (PurchaseDraftSlot &slot : c.draftState.draftSlots)
        slot.items = slot.items.mid(0, 100);
    c._persistDrafts();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        run(c._loadDrafts());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (c.draftState.draftSlots.first().items.size() != 100)
            state.SkipWithError("the drafts did not come back");
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_CommitLine)->Iterations(benchRuns(30))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerItemFill)->Iterations(benchRuns(30))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDrafts)->Iterations(benchRuns(20))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchTab)->Iterations(benchRuns(20))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesSectionRedraw)->Iterations(benchRuns(20))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypingInTheEditor)->Iterations(benchRuns(50))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveInvoice)->Iterations(benchRuns(3))->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return runSignedInBench(argc, argv, kOrg, seed); }
