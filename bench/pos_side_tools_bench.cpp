// The point of sale's side tools: the quick-sale add dialog over 100,000 product names (opening the
// list, and one keystroke's filter and repaint), and the equivalents panel of a product with 200
// candidates from the tap to the shown panel (query on the reader connection, cards built and shown).
#include "bench_home.h"
#include "bench_report.h"

#include "core/session/session_context.h"
#include "services/products/equivalence_service.h"
#include "views/pos/widgets/custom_quick_sale.h"
#include "views/pos/widgets/pos_product_tool_buttons.h"

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

// The seeding statements repeat this value as a literal. The two must stay equal, or the published
// session would belong to a pharmacy without stock.
const QString kOrg = QStringLiteral("bench-org");

QStringList names(int count)
{
    QStringList out;
    out.reserve(count);
    // 7919 is prime, so for both sizes used each number appears exactly once but out of order: 0,
    // 7919, 15838 and so on. The product is computed as int and would overflow for counts above
    // about 271,000.
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("Product %1 %2 Tablets").arg((i * 7919) % count).arg(i % 2 ? QStringLiteral("Forte") : QStringLiteral("Plus"));
    return out;
}

void BM_QuickSaleAddDialogOpen(benchmark::State &state)
{
    // Built outside the loop, so the timing covers the model, the view and the first paint but not
    // the making of the names.
    const QStringList all = names(benchSize(100000, 2000));
    for (auto _ : state) {
        QWidget host;
        host.resize(520, 480);
        auto *col = new QVBoxLayout(&host);
        auto *model = new QuickSaleNamesModel(all, {}, &host);
        auto *list = new QListView(&host);
        // Lets the view take one row's size for all rows instead of measuring each of the 100,000.
        list->setUniformItemSizes(true);
        list->setModel(model);
        col->addWidget(list);
        host.show();
        // Delivers the pending show and layout events; the repaint after it then draws at once
        // instead of waiting for the event loop. The host and its children are destroyed inside
        // the iteration, so that is timed too.
        QCoreApplication::processEvents();
        list->repaint();
    }
}

void BM_QuickSaleFilterKeystroke(benchmark::State &state)
{
    QWidget host;
    host.resize(520, 480);
    auto *col = new QVBoxLayout(&host);
    // One model serves all iterations, so each filter is applied on top of the state the previous
    // one left, as in real typing.
    auto *model = new QuickSaleNamesModel(names(benchSize(100000, 2000)), {}, &host);
    auto *list = new QListView(&host);
    list->setUniformItemSizes(true);
    list->setModel(model);
    col->addWidget(list);
    host.show();
    QCoreApplication::processEvents();
    // The terms grow letter by letter, then narrow to numbers. "forte" occurs in every second
    // name, in another letter case, and no generated name contains an "x". After the last term the
    // list starts again at "p".
    const QStringList typed{"p", "pr", "pro", "prod", "produ", "product 1", "product 12", "product 123", "forte", "x"};
    int k = 0;
    for (auto _ : state) {
        model->setFilter(typed[k++ % typed.size()]);
        list->repaint();
    }
}

void seedCandidates()
{
    syncdb::Database &db = PowerSyncManager::db();
    // A common table expression lasts for one statement, so it is put in front of each one that
    // needs the numbers 0 to 199.
    const QString n = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) ";
    const QList<QString> statements{
        "INSERT INTO products (id, name, dosage_form_id, created_at, updated_at) VALUES ('base', 'Base', 'tablets', "
        "'2026-01-01', '2026-01-01')",
        "INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id, strength, unit_id) VALUES "
        "('lbase', 'base', 'x', '5', 'mg')",
        n + "INSERT INTO products (id, name, dosage_form_id, created_at, updated_at) SELECT printf('c%04d', i), "
            "printf('Name %04d', (i * 7919) % 200), CASE WHEN i % 3 = 0 THEN 'syrup' ELSE 'tablets' END, '2026-01-01', "
            "'2026-01-01' FROM n",
        n + "INSERT INTO product_active_ingredients (id, product_id, active_ingredient_id, strength, unit_id) "
            "SELECT printf('l%04d', i), printf('c%04d', i), 'x', '5', 'mg' FROM n",
        n + "INSERT INTO organization_products (id, organization_id, product_id, sell_price, created_at, updated_at) "
            "SELECT printf('op%04d', i), 'bench-org', printf('c%04d', i), 10, '2026-01-01', '2026-01-01' FROM n WHERE i % 2 = 0",
        n + "INSERT INTO product_batches (id, organization_product_id, organization_id, expire_date) SELECT printf('b%04d', i), "
            "printf('op%04d', i), 'bench-org', date('2026-06-01', printf('+%d days', i)) FROM n WHERE i % 2 = 0",
        n + "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, batch_id, type, "
            "quantity) SELECT printf('t%04d', i), 'bench-org', printf('op%04d', i), printf('b%04d', i), 'in', "
            "CAST(1 + i % 5 AS TEXT) FROM n WHERE i % 2 = 0"};
    // Run in list order, because later rows refer to ids made earlier. All 200 candidates share
    // the base's ingredient and strength; 67 are syrups, the other 133 tablets like the base, and
    // the 100 with an even number are stocked. Candidate 4 has quantity 5 and expires on
    // 2026-06-05.
    for (const QString &sql : statements)
        QCoro::waitFor(db.execute(sql));
}

void BM_EquivalentsPanel200(benchmark::State &state)
{
    QWidget host;
    host.resize(1280, 720);
    host.show();
    for (auto _ : state) {
        EquivalenceService service;
        const EquivalenceResult result = QCoro::waitFor(service.getEquivalents(QStringLiteral("base")));
        // Whatever the split between the two lists, they must add up to the 200 seeded candidates;
        // otherwise the time would belong to a different amount of work.
        caseCheckCount(state, QStringLiteral("candidates"), result.exact.size() + result.alternatives.size(), 200);
        QWidget *panel = buildEquivalentsPanel(result, {});
        // Done before show(), since a widget without a parent would open as a window of its own,
        // and setParent() hides the widget it moves.
        panel->setParent(&host);
        panel->resize(560, 640);
        panel->show();
        QCoreApplication::processEvents();
        panel->repaint();
        // Without this each iteration would leave another panel in the host, and later ones would
        // paint over a growing pile.
        delete panel;
    }
}

// The query alone, on the reader connection.
void BM_EquivalentsQuery200(benchmark::State &state)
{
    for (auto _ : state) {
        EquivalenceService service;
        // Keeps the compiler from dropping a result that nothing reads.
        benchmark::DoNotOptimize(QCoro::waitFor(service.getEquivalents(QStringLiteral("base"))));
    }
}

} // namespace

BENCHMARK(BM_EquivalentsQuery200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSaleAddDialogOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSaleFilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EquivalentsPanel200)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the directory outlives the application object and
    // everything opened in it.
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    SessionState session;
    session.userId = QStringLiteral("u1");
    session.organizationId = kOrg;
    // Published before the cases run, so the services find a user and an organization in the
    // session.
    SessionContext::publish(session);
    seedCandidates();
    benchmark::Initialize(&argc, argv);
    runBenchmarkCases();
    // Comes after the last case and before the return, while the temporary directory still exists.
    QCoro::waitFor(PowerSyncManager::resetForTests());
    return benchExitCode();
}
