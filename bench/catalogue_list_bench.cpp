// The catalogue list controller and the item drop-down in memory, on 20,000 carried products: a
// live result applied until it shows, with the longest stall of the UI thread meanwhile (every run a
// result of new names, which the controller folds anew on a worker; and apart, a result whose rows
// are unchanged, whose folded texts it keeps), a search keystroke, a filter toggle and a sort change
// re-filtered, and the drop-down's local narrowing over 20,000 items with aliases.
#include "bench_home.h"
#include "bench_product_models.h"
#include "bench_report.h"
#include "ui_stall.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/organization_products/organization_products_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/session/session_context.h"
#include "core/utils/arabic_search.h"
#include "services/auth/auth_service.h"
#include "services/organization_products/organization_products_service.h"
#include "views/categories/widgets/category_dropdown_manual.h"

#include "../tests/catalogue/offline_api.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using catalogue_test::NoApi;
using catalogue_test::NoNetwork;

const char *kWords[] = {"Panadol", "Amoxil", "Brufen", "Augmentin", "Ventolin", "Nexium", "Lipitor", "Zyrtec",
                        "بنادول", "أموكسيل", "بروفين", "فيتامين", "أوميبرازول", "سيتريزين", "ديكلوفيناك", "إيبوبروفين"};

// The products; each `edition` names them anew (as a catalogue renamed between two live results).
QList<OrganizationProductModel> products(int n, int edition = 0)
{
    QList<OrganizationProductModel> list;
    list.reserve(n);
    for (int i = 0; i < n; ++i) {
        OrganizationProductModel m =
            benchProductModel(i, QString::fromUtf8(kWords[i % 16]) + QStringLiteral(" %1 mg %2").arg(100 + (i + edition) % 900).arg(i));
        if (i % 3 == 0)
            m.qrCode = QStringLiteral("KVQR%1").arg(i);
        m.avgCostPrice = 1.2 + i % 30;
        list << m;
    }
    return list;
}

QString sizeText() { return QStringLiteral("%L1 products").arg(benchSize(20000, 500)); }

void percentiles(const char *what, int runs, const std::function<void(int)> &op)
{
    timeFigure(QString::fromUtf8(what), sizeText(), benchRuns(runs), op);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
    NoApi api;
    NoNetwork network;
    CacheController cache;
    AuthService auth(api, cache, network);
    AuthController authController(auth);
    OrganizationProductsService service;
    OrganizationProductsController controller(authController, service);
    const QList<OrganizationProductModel> list = products(benchSize(20000, 500));

    // A live result handed over until the controller shows it, with the UI thread's longest stall.
    std::vector<double> stallsMs;
    const auto apply = [&](const QList<OrganizationProductModel> &result) {
        UiStallProbe probe;
        probe.start();
        controller._onProducts(result);
        turnUntil([&] { return !controller.isApplyingLiveResult(); });
        probe.stop();
        stallsMs.push_back(double(probe.longestStallMs()));
    };
    // Each run a result the controller has not folded yet (made before its run, untimed).
    std::vector<double> freshMs;
    for (int k = 0; k < benchRuns(20); ++k) {
        const QList<OrganizationProductModel> renamed = products(benchSize(20000, 500), k + 1);
        QElapsedTimer t;
        t.start();
        apply(renamed);
        freshMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    reportFigure(figureOf(QStringLiteral("live result applied, every name new (20,000 products)"), sizeText(), freshMs));
    reportFigure(figureOf(QStringLiteral("  longest UI stall while it is applied"), sizeText(), stallsMs, 50));
    apply(list);
    benchCheckCount(QStringLiteral("products shown after a live result"), controller.filteredProducts.size(), list.size());
    percentiles("live result applied again, rows unchanged (folded texts kept)", 20, [&](int) { apply(list); });
    const QStringList keystrokes{QStringLiteral("p"), QStringLiteral("pa"), QStringLiteral("pan"), QString::fromUtf8("بن"),
                                 QString::fromUtf8("بنا"), QStringLiteral("629000001"), QString()};
    percentiles("search keystroke re-filtered", 70, [&](int k) { controller.searchProducts(keystrokes[k % keystrokes.size()]); });
    // One name in 16 is Panadol's: a search for it keeps those and no other.
    controller.searchProducts(QStringLiteral("Panadol"));
    turnUntil([&] { return !controller.isApplyingLiveResult(); });
    benchCheckCount(QStringLiteral("products found for \"Panadol\""), controller.filteredProducts.size(), (list.size() + 15) / 16);
    controller.searchProducts(QString());
    const QStringList filters{QStringLiteral("lowStock"), QStringLiteral("expiringSoon"), QStringLiteral("outOfStock")};
    percentiles("filter toggle re-filtered", 60, [&](int k) { controller.toggleFilter(filters[k % 3]); });
    controller.clearFilters();
    const QStringList sorts{QStringLiteral("price"), QStringLiteral("quantity"), QStringLiteral("expiry"), QStringLiteral("name")};
    percentiles("sort change re-filtered", 40, [&](int k) { controller.changeSortOrder(sorts[k % 4]); });

    QStringList items;
    QHash<QString, QString> aliases;
    for (const OrganizationProductModel &p : list) {
        items << p.name;
        aliases.insert(p.name, ArabicSearch::normalizeTerm(p.barCode.value_or(QString()) + QLatin1Char(' ') + QStringLiteral("generic")));
    }
    const std::optional<QHash<QString, QString>> withAliases = aliases;
    percentiles("narrowByQuery over 20,000 items with aliases", 40, [&](int k) {
        (void)CategoryDropdownManual::narrowByQuery(items, keystrokes[k % keystrokes.size()], withAliases, false);
    });
    benchCheckCount(QStringLiteral("drop-down items narrowed to \"Panadol\""),
                    CategoryDropdownManual::narrowByQuery(items, QStringLiteral("Panadol"), withAliases, false).size(), (list.size() + 15) / 16);
    return benchExitCode();
}
