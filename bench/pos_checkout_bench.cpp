// The checkout of the point-of-sale screen on the large pharmacy of the sale benchmark (100,000
// products, 1,000,000 stock movements): a cart of 20 lines, from the save tap to the shown checkout
// dialog (the price check, the 20 row links, the employee id, the dialog built and painted), and
// from the dialog's save of a cash sale to the cleared, repainted tab (the save, the draft write and
// the repaint). Medians and 95th percentiles over 50 checkouts, and the longest UI-thread stall of
// each half.
#include "bench_home.h"
#include "bench_pos_sale.h"
#include "ui_stall.h"

#include "core/cache/app_storage.h"
#include "core/session/session_context.h"
#include "core/widgets/modal_layer.h"
#include "models/pos/cart_row.h"
#include "views/pos/screens/point_of_sales_screen.h"
#include "views/pos/widgets/custom_payment_way.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
using namespace bench_pos_sale;

// Builds one cart line of a single box of product p. The titles go in first, one cell each in the
// order of the Column enum, because the later writes find a cell by its column number. Columns
// that are not set here keep an empty value.
CartRow cartLine(int p)
{
    using C = PosCartRow::Column;
    CartRow row;
    for (const QString &title : PosCartRow::titles())
        row << CartCell{title, QString()};
    const auto set = [&row](C column, const QString &value) { row[int(column)].value = value; };
    set(C::item, QStringLiteral("Product %1").arg(p));
    set(C::boxes, QStringLiteral("1"));
    set(C::strips, QStringLiteral("0"));
    set(C::pills, QStringLiteral("0"));
    set(C::actualTotal, QStringLiteral("1"));
    set(C::price, QStringLiteral("10"));
    set(C::amount, QStringLiteral("10"));
    // These cells have no Column number. They follow the titled ones and carry their own keys, so
    // they must stay behind the titles.
    row << CartCell{PosCartRow::kCostPrice, QStringLiteral("6.5")} << CartCell{PosCartRow::kAvgCostPrice, QStringLiteral("6.5")}
        << CartCell{PosCartRow::kCostBasis, QStringLiteral("fifo")} << CartCell{PosCartRow::kOrgProductId, op(p)}
        << CartCell{PosCartRow::kProductId, QStringLiteral("p%1").arg(p)};
    return row;
}

// Returns the payment dialog that is open now, or nullptr. Finding a child of that name is not
// enough: its layer must also be unclosed and the dialog visible. The benchmark polls this both to
// see the dialog arrive and to see it go.
CustomPaymentWay *shownDialog(QWidget &window)
{
    for (CustomPaymentWay *d : window.findChildren<CustomPaymentWay *>(QStringLiteral("pos_payment_dialog")))
        if (ModalLayer *layer = ModalLayer::of(d); layer && !layer->isClosed() && d->isVisible())
            return d;
    return nullptr;
}

// Takes a copy, so sorting leaves the caller's samples in order. For 50 samples it returns index
// 25, the upper of the two middle values. The list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double p95(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Multiplying before dividing keeps the integer arithmetic right: 50 * 95 / 100 is index 47,
    // the 48th smallest sample.
    return v[v.size() * 95 / 100];
}

void BM_CheckoutOf20Lines(benchmark::State &state)
{
    QWidget window;
    window.resize(1280, 720);
    auto *layout = new QVBoxLayout(&window);
    auto *screen = new PointOfSalesScreen({}, &window);
    layout->addWidget(screen);
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    static int n = 0;
    const auto count = [](const char *table) { return benchColumn(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0).toLongLong(); };
    // Taken before the first checkout, so that the checks at the end compare only the rows added
    // here.
    const long long ordersBefore = count("orders"), linesBefore = count("order_items");
    for (auto _ : state) {
        std::vector<double> toDialog, toCleared, stallOpen, stallSave;
        for (int k = 0; k < 50; ++k) {
            QList<CartRow> rows;
            // The step of 4999 spreads a cart over the list without repeats: the first cart takes
            // products 0, 4999, up to 94981. The next starts at 37, and over 50 carts no product
            // comes twice.
            for (int i = 0; i < 20; ++i)
                rows << cartLine((n * 37 + i * 4999) % kProducts);
            ++n;
            // The cart and the selected tab's items are set to the same rows. Filling and painting
            // them ends before the timer starts.
            screen->state().cart = rows;
            screen->state().tabs[screen->state().selectedTabIndex].invoiceItems = rows;
            screen->state().refresh(PointOfSalesScreenState::Cart);
            QCoreApplication::processEvents();
            window.repaint();

            UiStallProbe probe;
            probe.start();
            QElapsedTimer t;
            t.start();
            emit screen->checkoutRequested();
            CustomPaymentWay *dialog = nullptr;
            // Passes of at most 1 ms keep the check for the dialog frequent, so the measured time
            // overshoots little.
            while (!(dialog = shownDialog(window)))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            // Paints at once, so the sample includes the painting.
            window.repaint();
            toDialog.push_back(t.nsecsElapsed() / 1e6);
            probe.stop();
            stallOpen.push_back(double(probe.longestStallMs()));

            auto *save = dialog->findChild<QPushButton *>(QStringLiteral("pos_payment_save"));
            probe.start();
            t.restart();
            save->click();
            // Both must hold before the clock stops: the cart is empty and no dialog is shown.
            while (!screen->state().cart.isEmpty() || shownDialog(window))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            window.repaint();
            toCleared.push_back(t.nsecsElapsed() / 1e6);
            probe.stop();
            stallSave.push_back(double(probe.longestStallMs()));
            // This wait comes after the sample is stored, so it is not measured. It keeps the next
            // cart from being set while the screen is still busy.
            while (screen->state().busy)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        state.counters["tap_to_dialog_median_ms"] = median(toDialog);
        state.counters["tap_to_dialog_p95_ms"] = p95(toDialog);
        state.counters["save_to_cleared_median_ms"] = median(toCleared);
        state.counters["save_to_cleared_p95_ms"] = p95(toCleared);
        state.counters["stall_opening_max_ms"] = *std::max_element(stallOpen.begin(), stallOpen.end());
        state.counters["stall_saving_max_ms"] = *std::max_element(stallSave.begin(), stallSave.end());
        state.counters["stall_saving_median_ms"] = median(stallSave);
    }
    // Each of the 50 saves wrote its invoice and its 20 lines.
    caseCheckCount(state, QStringLiteral("invoices saved"), count("orders") - ordersBefore, 50);
    caseCheckCount(state, QStringLiteral("invoice lines saved"), count("order_items") - linesBefore, 50 * 20);
}

} // namespace

// A single iteration already runs 50 checkouts, and the row checks expect exactly that many. The
// benchmark's own time also covers filling the carts, so the counters hold the useful figures.
BENCHMARK(BM_CheckoutOf20Lines)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Declared before the application, so the directory is removed only after the application is
    // gone.
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
    // Without a slide, no animation time enters the samples.
    ModalLayer::slideDurationMs() = 0;
    signInBenchManager(kOrg, QStringLiteral("u1"), false);
    seed();
    return runBenchmarksAndClose(argc, argv);
}
