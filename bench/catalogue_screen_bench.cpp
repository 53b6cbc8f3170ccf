// The catalogue screen on 20,000 carried products, in memory: opening to the first 50 cards, a
// search keystroke re-rendered after the debounce, the next 50 cards, and a PDF of 200 displayed
// rows. The live result is handed to the controller directly (the query itself is measured in
// catalogue_bench).
#include "bench_home.h"
#include "bench_product_models.h"
#include "bench_report.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/organization_products/organization_products_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/cache/app_storage.h"
#include "core/cache/cache_controller.h"
#include "core/session/session_context.h"
#include "services/auth/auth_service.h"
#include "services/organization_products/organization_products_service.h"
#include "services/report_export_service.h"
#include "views/categories/screens/categories_screen.h"
#include "views/categories/widgets/product_card.h"

#include "../tests/catalogue/offline_api.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace {

// Feeds generated products to one controller with the real screen attached and times what reaches
// the widgets, not what the controller returns: main acts on the controller, then turns the event
// loop until enough ProductCard children exist. The steps share that controller and screen, so
// their order counts. The last search text is empty and restores the whole list, paging continues
// from there, and the export takes the rows that paging has displayed.
QList<OrganizationProductModel> products(int n)
{
    QList<OrganizationProductModel> list;
    list.reserve(n);
    // Names alternate between the scripts, i = 0 giving an Arabic name and i = 1 "Panadol 1 mg",
    // so the Latin and the Arabic keystrokes typed later each have half of the names to find.
    for (int i = 0; i < n; ++i)
        list << benchProductModel(i, (i % 2 ? QStringLiteral("Panadol %1 mg") : QString::fromUtf8("بنادول %1")).arg(i));
    return list;
}

// Searches the whole widget tree, so hidden cards and cards waiting for their deferred deletion
// count too.
int cards(QWidget &w) { return int(w.findChildren<ProductCard *>().size()); }

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    QCoro::waitFor(AppStorage::init(QStringLiteral("dev")));
    catalogue_test::NoApi api;
    catalogue_test::NoNetwork network;
    CacheController cache;
    AuthService auth(api, cache, network);
    AuthController authController(auth);
    OrganizationProductsService service;
    OrganizationProductsController controller(authController, service);
    OrganizationProductsController::loadMoreDelayMs() = 0;
    const QList<OrganizationProductModel> list = products(benchSize(20000, 500));

    QWidget window;
    window.resize(1280, 800);
    // Shown before the timer starts, so the cost of creating the top-level window stays out of the
    // opening figure.
    window.show();
    QElapsedTimer t;
    t.start();
    auto *screen = new CategoriesScreen(&controller, &window);
    screen->resize(window.size());
    screen->show();
    controller._onProducts(list);
    while (cards(window) < 50)
        QCoreApplication::processEvents();
    const QString size = QStringLiteral("%L1 products").arg(list.size());
    reportFigure({QStringLiteral("open to the first 50 cards"), size, msSince(t), std::nullopt, std::nullopt, {}});

    // A keystroke after the debounce: the search and its re-render in one turn.
    double worst = 0, filterOnly = 0;
    for (const QString &text : {QStringLiteral("p"), QStringLiteral("pa"), QStringLiteral("pan"), QString::fromUtf8("بن"), QString()}) {
        t.restart();
        controller.searchProducts(text);
        filterOnly = std::max(filterOnly, msSince(t));
        // Every turn until the list is whole; the worst turn is the stall.
        const int target = int(std::min<qsizetype>(50, controller.filteredProducts.size()));
        // Goes on for at least three turns, as cards of the previous search could meet the target
        // at once, and for 40 at most. With 12 matches the target is 12, with none it is 0.
        for (int turn = 0; turn < 40; ++turn) {
            QCoreApplication::processEvents();
            // The timer still runs from before searchProducts on the first turn: a 3 ms search and
            // a 9 ms turn count as 12. Later turns include the deletions and the card count made
            // after the previous restart.
            worst = std::max(worst, msSince(t));
            t.restart();
            // processEvents() called without a running event loop leaves deferred deletions
            // pending, so they are sent by hand; otherwise replaced cards would remain children of
            // the window.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            int shown = 0;
            for (ProductCard *c : window.findChildren<ProductCard *>())
                shown += c->isVisibleTo(&window) ? 1 : 0;
            if (shown >= target && turn > 1)
                break;
        }
    }
    benchCheckCount(QStringLiteral("products after the search is cleared"), controller.filteredProducts.size(), list.size());
    reportFigure({QStringLiteral("search keystroke: longest UI-thread turn (of 5)"), size, worst, std::nullopt, std::nullopt, {}});
    std::fprintf(stderr, "  of which the in-memory search %.2f ms\n", filterOnly);

    // Clears out discarded cards first, so that the count below is a true base for the 50 to come.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int before = cards(window);
    t.restart();
    controller.loadMoreProducts();
    while (cards(window) < before + 50)
        QCoreApplication::processEvents();
    reportFigure({QStringLiteral("next 50 cards built"), size, msSince(t), std::nullopt, std::nullopt, {}});

    // Untimed paging up to 200 rows; a page is requested when none is loading, and the event turn
    // lets a pending one finish.
    while (controller.displayedProducts.size() < 200) {
        if (!controller.isLoadingMore)
            controller.loadMoreProducts();
        QCoreApplication::processEvents();
    }
    const QList<QStringList> rows = screen->_exportRows();
    t.restart();
    const ExportResult r = QCoro::waitFor(ReportExportService::exportPdf(QStringLiteral("items_products"), CategoriesScreen::_exportHeaders(),
                                                                        rows, QStringLiteral("Category Name")));
    reportFigure({QStringLiteral("export of the displayed rows to PDF"), size, msSince(t), std::nullopt, std::nullopt, {}});
    std::fprintf(stderr, "  %d rows, %s\n", int(rows.size()), r.ok ? "delivered" : "built, no viewer");
    benchCheckCount(QStringLiteral("rows exported of the displayed products"), rows.size(), controller.displayedProducts.size());
    // The file is what counts, not r.ok, which may be false where no viewer opened it.
    benchCheck(r.savedPath && QFileInfo(*r.savedPath).size() > 0, QStringLiteral("the catalogue's PDF was not written"));
    delete screen;
    return benchExitCode();
}
