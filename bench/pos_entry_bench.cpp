// The point of sale's item entry and cart with 100,000 products in the pharmacy's list: the item
// search data after a list change and on a memo hit, a chosen product to the filled and repainted
// fields, the first-in first-out quote of a product with 5,000 movements on the reader connection;
// a scanned code to the repainted cart of 20 lines (auto-add on, merged or appended, draft written),
// an in-place edit of a box to the repainted totals and profit, and the longest UI stall while
// scanning 20 codes in a row. The code look-up is an in-memory index of the 100,000 products here
// (the database look-up is measured by the catalogue benchmark).
#include "bench_home.h"
#include "ui_stall.h"

#include "core/cache/app_storage.h"
#include "core/session/session_context.h"
#include "core/utils/clock.h"
#include "services/fifo_cogs_service/fifo_cogs_service.h"
#include "views/pos/screens/point_of_sales_screen.h"

#include <syncdb/connection.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
const QString kOrg = QStringLiteral("bench-org");
const QString kUser = QStringLiteral("u1");
constexpr int kProducts = 100000;

OrganizationProductModel productAt(int i)
{
    OrganizationProductModel p;
    p.id = QStringLiteral("op-%1").arg(i);
    p.productId = QStringLiteral("prod-%1").arg(i);
    p.name = QStringLiteral("منتج %1 Product").arg(i);
    p.quantity = double(i % 50) - 5;
    p.sellPrice = 5.0 + i % 40;
    p.costPrice = 3.0 + i % 30;
    p.productStripsCount = i % 3 ? 10 : 0;
    p.productPillsCount = i % 5 ? 20 : 0;
    p.barCode = QStringLiteral("62%1").arg(i, 11, 10, QLatin1Char('0'));
    p.reorderLimit = 3;
    return p;
}

std::shared_ptr<const QList<OrganizationProductModel>> catalogue()
{
    QList<OrganizationProductModel> all;
    all.reserve(kProducts);
    for (int i = 0; i < kProducts; ++i)
        all << productAt(i);
    return std::make_shared<const QList<OrganizationProductModel>>(std::move(all));
}

const std::shared_ptr<const QList<OrganizationProductModel>> &products()
{
    static const auto list = catalogue();
    return list;
}

void stubSources()
{
    auto &s = PointOfSalesScreenState::sources();
    s.fifoQuote = [](QString) -> QCoro::Task<std::optional<double>> { co_return 4.25; };
    s.averageQuote = [](QString, QString, double) -> QCoro::Task<std::optional<double>> { co_return 4.5; };
    s.lastKnownCost = [](QString, QString) -> QCoro::Task<std::optional<double>> { co_return 4.0; };
    s.mainStorageQuantity = [](QString, QString) -> QCoro::Task<std::optional<double>> { co_return 1.0; };
    s.productById = [](QString, QString) -> QCoro::Task<std::optional<OrganizationProductModel>> { co_return std::nullopt; };
    s.scanExpiry = [](QString, QString, QString) -> QCoro::Task<std::optional<QDateTime>> { co_return std::nullopt; };
    // An index of every product's barcode, as the look-up answers.
    static const QHash<QString, int> byCode = [] {
        QHash<QString, int> h;
        h.reserve(kProducts);
        for (int i = 0; i < kProducts; ++i)
            h.insert(products()->at(i).barCode.value_or(QString()), i);
        return h;
    }();
    s.resolveScan = [](QString, QString code) -> QCoro::Task<Result<PosScanResolution>> {
        PosScanResolution r;
        if (byCode.contains(code)) {
            r.products << products()->at(byCode.value(code));
            r.codeTypes << 2;
            r.matchedByCode = true;
        }
        co_return r;
    };
}

struct ScreenHost {
    QWidget window;
    PointOfSalesScreen *screen = nullptr;
    ScreenHost()
    {
        window.resize(1280, 720);
        auto *layout = new QVBoxLayout(&window);
        screen = new PointOfSalesScreen({}, &window);
        layout->addWidget(screen);
        window.show();
        QCoreApplication::processEvents();
    }
    PointOfSalesScreenState &st() { return screen->state(); }
    void repaint()
    {
        QCoreApplication::processEvents();
        window.repaint();
    }
    // A cart of 20 lines of the first 20 products.
    void fillCart()
    {
        st()._clearCurrentTab();
        for (int i = 0; i < 20; ++i) {
            st()._fillFieldsFromProduct(products()->at(i), false);
            st().entry.boxes = QStringLiteral("1");
            st()._calculateTotals();
            QCoro::waitFor(st()._addItemToInvoice());
        }
        repaint();
    }
};

std::unique_ptr<ScreenHost> g_host;

ScreenHost &host()
{
    if (!g_host)
        g_host = std::make_unique<ScreenHost>();
    return *g_host;
}

void BM_DropdownDataAfterListChange(benchmark::State &state)
{
    PointOfSalesScreenState s({});
    // Two lists of the same products, both kept alive: each call sees a list of another identity,
    // as a live update gives, in which the stock of 20 products moved (10 of them to none).
    QList<OrganizationProductModel> moved = *products();
    for (int k = 0; k < 20; ++k)
        moved[k * 4999].quantity = k % 2 ? 0.0 : moved[k * 4999].quantity.value_or(0) + 3;
    const std::shared_ptr<const QList<OrganizationProductModel>> lists[] = {
        products(), std::make_shared<const QList<OrganizationProductModel>>(std::move(moved))};
    int i = 0;
    for (auto _ : state) {
        s._refreshDropdownData(lists[i++ % 2], nullptr, {}, QStringLiteral("منتج 42 Product"));
        benchmark::DoNotOptimize(s.localNames.size());
    }
    caseCheckCount(state, QStringLiteral("names in the drop-down"), s.localNames.size(), kProducts);
}

// A list with one product more: the names are ordered again from the start.
void BM_DropdownDataAfterProductAdded(benchmark::State &state)
{
    PointOfSalesScreenState s({});
    QList<OrganizationProductModel> more = *products();
    more << productAt(kProducts);
    const std::shared_ptr<const QList<OrganizationProductModel>> lists[] = {
        products(), std::make_shared<const QList<OrganizationProductModel>>(std::move(more))};
    int i = 0;
    for (auto _ : state) {
        s._refreshDropdownData(lists[i++ % 2], nullptr, {}, QString());
        benchmark::DoNotOptimize(s.localNames.size());
    }
    // The last list given was the longer one after an even number of calls.
    caseCheckCount(state, QStringLiteral("names in the drop-down"), s.localNames.size(), kProducts + ((i - 1) % 2));
}

void BM_DropdownDataMemoHit(benchmark::State &state)
{
    PointOfSalesScreenState s({});
    const auto &all = products();
    s._refreshDropdownData(all, nullptr, {}, QString());
    for (auto _ : state)
        s._refreshDropdownData(all, nullptr, {}, QString());
}

void BM_ChosenProductToFilledFields(benchmark::State &state)
{
    ScreenHost &h = host();
    int i = 0;
    for (auto _ : state) {
        i = (i + 7919) % kProducts;
        h.st()._fillFieldsFromProduct(products()->at(i), false);
        h.repaint();
    }
    benchCheck(h.st().entry.item == products()->at(i).name,
               QStringLiteral("the item field holds \"%1\" after choosing \"%2\"").arg(h.st().entry.item, products()->at(i).name));
}

void BM_ScanToRepaintedCart(benchmark::State &state)
{
    ScreenHost &h = host();
    AppStorage::box().write(QStringLiteral("pos_auto_add_on_scan"), true);
    h.fillCart();
    const bool merge = state.range(0) != 0;
    int next = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        if (!merge && h.st().cart.size() >= 30) {
            while (h.st().cart.size() > 20)
                h.st()._deleteItemFromInvoice(int(h.st().cart.size()) - 1);
            h.repaint();
        }
        const QString code = products()->at(merge ? next % 20 : next).barCode.value_or(QString());
        ++next;
        state.ResumeTiming();
        QCoro::waitFor(h.st()._handleScannedCode(code));
        h.repaint();
    }
    AppStorage::box().write(QStringLiteral("pos_auto_add_on_scan"), false);
    // A code of a product in the cart adds to its line; any other adds a line.
    if (merge)
        caseCheckCount(state, QStringLiteral("cart lines after scanning products in the cart"), h.st().cart.size(), 20);
    else
        benchCheck(h.st().cart.size() > 20, QStringLiteral("scanning new products added no line to the cart"));
}

void BM_InlineEditToTotals(benchmark::State &state)
{
    ScreenHost &h = host();
    h.fillCart();
    int n = 1;
    for (auto _ : state) {
        n = n % 9 + 1;
        h.st()._inlineEditInvoiceItem(5, std::nullopt, QString::number(n), std::nullopt, std::nullopt);
        h.repaint();
    }
}

void BM_UiStallScanning20Codes(benchmark::State &state)
{
    ScreenHost &h = host();
    AppStorage::box().write(QStringLiteral("pos_auto_add_on_scan"), true);
    for (auto _ : state) {
        h.fillCart();
        const double stall = longestStallMs([&]() -> QCoro::Task<void> {
            for (int i = 0; i < 20; ++i) {
                const QString code = products()->at(500 + i).barCode.value_or(QString());
                co_await h.st()._handleScannedCode(code);
                h.repaint();
            }
        });
        state.counters["longest_stall_ms"] = stall;
        caseCheckCount(state, QStringLiteral("cart lines after 20 scanned codes"), h.st().cart.size(), 40);
    }
    AppStorage::box().write(QStringLiteral("pos_auto_add_on_scan"), false);
}

void seedMovements()
{
    QCoro::waitFor(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        c.execScript(QStringLiteral("BEGIN"));
        for (int i = 0; i < 5000; ++i) {
            const QString at = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 3600).toString(Qt::ISODateWithMs);
            const bool in = i % 3 == 0;
            c.exec(QStringLiteral("INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                                  "type, quantity, cost_price, description, created_at, updated_at) VALUES (?, ?, 'op-fifo', ?, ?, ?, "
                                  "'', ?, ?)"),
                   {QStringLiteral("m%1").arg(i), kOrg, in ? "in" : "out", in ? "5" : "2", in ? QString::number(3.0 + i % 7) : QString(),
                    at, at});
        }
        c.execScript(QStringLiteral("COMMIT"));
    }));
}

void BM_FifoQuote5000Movements(benchmark::State &state)
{
    std::optional<double> quote;
    for (auto _ : state)
        quote = QCoro::waitFor(FifoCogsService::quoteUnitCost(QStringLiteral("op-fifo")));
    // The layers cost 3 to 9 a unit.
    benchCheck(quote && *quote >= 3 && *quote <= 9,
               QStringLiteral("the first-in cost quote is %1").arg(quote ? QString::number(*quote) : QStringLiteral("none")));
}

} // namespace

BENCHMARK(BM_DropdownDataAfterListChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropdownDataAfterProductAdded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropdownDataMemoHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChosenProductToFilledFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FifoQuote5000Movements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanToRepaintedCart)->Arg(1)->Arg(0)->Repetitions(5)->ReportAggregatesOnly(false)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InlineEditToTotals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UiStallScanning20Codes)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
    signInBenchManager(kOrg, kUser, false);
    PointOfSalesScreenState::multiStorageForTests() = [](QString) -> QCoro::Task<bool> { co_return false; };
    stubSources();
    seedMovements();
    benchmark::Initialize(&argc, argv);
    runBenchmarkCases();
    g_host.reset();
    PointOfSalesScreenState::resetSources();
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}
