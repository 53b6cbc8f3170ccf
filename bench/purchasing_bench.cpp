// Shortages, suppliers and order requests on a large pharmacy: 20,000 products with 1,000,000 stock
// movements on the busiest 5,000, 300 listed shortages and 5,000 order lines, 2,000 suppliers with
// 100,000 ledger rows and 20,000 order requests. Times addCrossed for a 50-line sale and a 500-line
// send, the shortage list query, a suppliers page and search, the first order request list, and the
// longest stall of the UI thread's event loop while they run.
#include "core/cache/cache_controller.h"
#include "core/config/env_config.h"
#include "services/sync/power_sync_manager.h"
#include "controllers/suppliers/suppliers_controller.h"
#include "core/widgets/person_card_grid.h"
#include "repositories/suppliers/suppliers_repository.h"
#include "services/suppliers_service/suppliers_service.h"
#include "views/suppliers/screens/suppliers_screen.h"
#include "controllers/shortages/shortages_controller.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/shortages_service/shortages_service.h"
#include "views/shortages/shortages_screen.h"
#include "services/order_requests_service/order_requests_service.h"
#include "controllers/order_requests/order_requests_controller.h"
#include "services/organization_products/organization_products_service.h"
#include "views/orders_items/screens/orders_requests_screen.h"
#include "views/orders_items/widgets/order_request_card.h"
#include "views/shell/desktop_layout.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "services/shortages/reorder_limit_shortage.h"
#include "services/shortages/shortage_queries.h"
#include "bench_home.h"
#include "ui_stall.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QCoroSignal>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <syncdb/connection.h>

namespace {
// Seeds one temporary database with rows whose ids and dates follow from a counter, then runs
// benchmarks over it, from bare statements up to whole screens in a shown window. Coroutine work
// goes through run, which blocks until the task ends, while the screen benchmarks turn the event
// loop themselves until the state they wait for is reached. The database is shared and seeded
// once, so rows written by one benchmark are there for the next. Several wait loops have no time
// limit and rely on the seeded counts, so a change in seed has to be matched there.
const QString kOrg = QStringLiteral("bench-org");
// A quick run (KAVELO_BENCH_QUICK=1): 2,000 products (500 busiest) and 20,000 movements.
const int kProducts = benchSize(20000, 2000), kBusiest = benchSize(5000, 500), kMovements = benchSize(1000000, 20000);
// 2,000 suppliers with 100,000 ledger rows (200 with 5,000 in a quick run).
const int kSuppliers = benchSize(2000, 200), kSupplierRows = benchSize(100000, 5000);

// Blocks the caller in a nested event loop until the task ends, so timers and posted events still
// run meanwhile. The task is moved because a QCoro task cannot be copied.
void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

// Awaits a task and drops its result, since run takes only Task<void>. Taking the task by value
// keeps it in this coroutine's frame until it is done.
template <typename T>
QCoro::Task<void> discard(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// Must give the same ids as the 'op' || (i % ?) expression in the movement seed, or the movements
// would belong to no product.
QString op(int i) { return QStringLiteral("op%1").arg(i); }
// Spreads rows over 2025 by counter: 13 gives month 02, day 14, minute 13, so
// 2025-02-14T10:13:00.000. Days stop at 28 so that each month has them, and the zero padding makes
// text order equal date order. The values repeat every 420 rows, so many rows share a stamp.
QString stamp(int i)
{
    return QStringLiteral("2025-%1-%2T10:%3:00.000")
        .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'));
}

// Writes the whole data set on the writer connection. The counts and id patterns here are relied
// on by the wait loops and by the ids the benchmarks pass in.
void seed()
{
    run(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        c.setCapture(false);
        // One transaction around all the inserts; without it SQLite would commit each statement on
        // its own, which is far slower for this many rows.
        c.execScript(QStringLiteral("BEGIN"));
        for (int i = 0; i < kProducts; ++i) {
            c.exec(QStringLiteral("INSERT INTO products (id, name, bar_code) VALUES (?, ?, ?)"),
                   {QStringLiteral("p%1").arg(i), QStringLiteral("Product %1").arg(i), QStringLiteral("629%1").arg(i)});
            c.exec(QStringLiteral("INSERT INTO organization_products (id, organization_id, product_id, reorder_limit) "
                                  "VALUES (?, ?, ?, 5)"),
                   {op(i), kOrg, QStringLiteral("p%1").arg(i)});
        }
        // Makes the movements in one statement: the recursive part counts from 0 to kMovements -
        // 1, and the three values bind in text order as row count, organization and number of busy
        // products. A full run gives each busy product 1,000,000 / 5,000 = 200 movements. As
        // kBusiest is a multiple of 5, the movements of one product all have the same type: op5
        // has only 'out', op6 only 'in'.
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                              "INSERT INTO organization_product_transactions (id, organization_id, organization_product_id, "
                              "type, quantity, created_at) SELECT 'm' || i, ?, 'op' || (i % ?), "
                              "CASE WHEN i % 5 THEN 'in' ELSE 'out' END, '3', "
                              "printf('2025-%02d-%02dT10:%02d:00.000', 1 + i % 12, 1 + i % 28, i % 60) FROM n"),
               {kMovements, kOrg, kBusiest});
        for (int i = 0; i < 300; ++i)
            c.exec(QStringLiteral("INSERT INTO shortage_items (id, organization_id, product_id, organization_product_id, "
                                  "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"),
                   {QStringLiteral("s%1").arg(i), kOrg, QStringLiteral("p%1").arg(i * 7), op(i * 7), stamp(i), stamp(i)});
        // A supplier takes two rows, because the name and email are kept in users and reached
        // through user_id. The phone number is padded to six digits after the prefix, so supplier
        // 12 gets 0599000012.
        for (int i = 0; i < kSuppliers; ++i) {
            c.exec(QStringLiteral("INSERT INTO users (id, name, email) VALUES (?, ?, ?)"),
                   {QStringLiteral("u%1").arg(i), QStringLiteral("Supplier %1").arg(i), QStringLiteral("s%1@bench.test").arg(i)});
            c.exec(QStringLiteral("INSERT INTO suppliers (id, user_id, organization_id, phone_num_1, created_at, updated_at) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {QStringLiteral("sup%1").arg(i), QStringLiteral("u%1").arg(i), kOrg, QStringLiteral("0599%1").arg(i, 6, 10, QLatin1Char('0')),
                    stamp(i), stamp(i)});
        }
        // The ledger rows go round the suppliers in turn, 50 each in a full run and 25 in a quick
        // one. Two of three are credits, with amounts from 10 to 99.
        for (int i = 0; i < kSupplierRows; ++i)
            c.exec(QStringLiteral("INSERT INTO supplier_transactions (id, organization_id, supplier_id, amount, discount, "
                                  "transaction_type, created_at) VALUES (?, ?, ?, ?, '0', ?, ?)"),
                   {QStringLiteral("st%1").arg(i), kOrg, QStringLiteral("sup%1").arg(i % kSuppliers), QString::number(10 + i % 90),
                    i % 3 ? "credit" : "debit", stamp(i)});
        // This count stays at 20,000 in a quick run too. BM_OrderRequestsCountChange waits until
        // the screen holds at least that many requests, so a smaller number here would leave it
        // waiting for ever.
        for (int i = 0; i < 20000; ++i)
            c.exec(QStringLiteral("INSERT INTO order_requests (id, organization_id, supplier_id, type, status, sub_total, "
                                  "discount, total, invoice_number, created_at) VALUES (?, ?, ?, ?, ?, '100', '0', '100', ?, ?)"),
                   {QStringLiteral("r%1").arg(i), kOrg, QStringLiteral("sup%1").arg(i % kSuppliers), i % 10 ? "purchase" : "return",
                    i % 7 ? "approved" : "pending", QStringLiteral("INV-%1").arg(i), stamp(i)});
        // The lines land on every fourth request, r0, r4 up to r19996, one line each. Every third
        // line has a NULL product_id, so it can be tied to a product only through
        // organization_product_id; as 2,100 is a multiple of 3, this holds for all lines of a
        // product such as op21.
        for (int i = 0; i < 5000; ++i)
            c.exec(QStringLiteral("INSERT INTO order_request_items (id, organization_id, order_request_id, "
                                  "organization_product_id, product_id, quantity, created_at) VALUES (?, ?, ?, ?, ?, 2, ?)"),
                   {QStringLiteral("l%1").arg(i), kOrg, QStringLiteral("r%1").arg(i * 4 % 20000), op(i % 2100),
                    i % 3 ? QVariant(QStringLiteral("p%1").arg(i % 2100)) : QVariant(), stamp(i)});
        c.exec(QStringLiteral("INSERT INTO organization_storages (id, organization_id, is_main) VALUES ('main', ?, 1)"), {kOrg});
        c.execScript(QStringLiteral("COMMIT"));
        // Has to follow the inserts: it gathers the statistics that SQLite's planner uses to
        // choose indexes, and those should describe the full tables.
        c.execScript(QStringLiteral("ANALYZE"));
    }));
}

// Runs addCrossed in its own write transaction for the given number of sale lines and hands back
// the time through elapsedMs, which must stay valid until the task ends.
QCoro::Task<void> crossed(int lines, double *elapsedMs)
{
    ReorderLimitShortage::QuantitiesTaken taken;
    for (int i = 0; i < lines; ++i)
        taken << qMakePair(op((i * 97) % kBusiest), 1.0);
    // A coroutine lambda keeps its captures in the closure and not in the coroutine frame, so the
    // closure is a named local that lives until the transaction awaited below is over.
    const std::function<QCoro::Task<void>(syncdb::WriteContext &)> body =
        [taken, elapsedMs](syncdb::WriteContext &tx) -> QCoro::Task<void> {
        // The clock starts inside the body, so the wait for the transaction to begin and the work
        // after the body returns are not counted.
        QElapsedTimer t;
        t.start();
        const QString org = kOrg;
        const QStringList added = co_await ReorderLimitShortage::addCrossed(tx, org, taken);
        *elapsedMs = t.nsecsElapsed() / 1e6;
        benchmark::DoNotOptimize(added);
    };
    co_await PowerSyncManager::db().writeTransaction(body);
}

// The argument is the number of sale lines. SetIterationTime takes seconds, hence the division: 12
// ms is reported as 0.012.
void BM_AddCrossed(benchmark::State &state)
{
    for (auto _ : state) {
        double ms = 0;
        run(crossed(int(state.range(0)), &ms));
        state.SetIterationTime(ms / 1000.0);
    }
}

// Timed by the library around the whole call, so the trip to the database and back counts as well;
// BM_RawWatchShortagesQuery gives the statement alone for comparison.
void BM_WatchShortagesQuery(benchmark::State &state)
{
    for (auto _ : state) {
        const QVariantList params{kOrg};
        run(discard(PowerSyncManager::db().getAll(ShortageQueries::watchShortages, params)));
    }
}

// The same statement as raw SQLCipher on the writer connection, without the hop to the database thread.
void BM_RawWatchShortagesQuery(benchmark::State &state)
{
    for (auto _ : state) {
        double elapsedMs = 0;
        // Capturing elapsedMs by reference works because run does not return before the callback
        // has finished.
        run(PowerSyncManager::db().writeRaw([&](syncdb::Connection &c) {
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(c.query(ShortageQueries::watchShortages, {kOrg}));
            elapsedMs = t.nsecsElapsed() / 1e6;
        }));
        state.SetIterationTime(elapsedMs / 1000.0);
    }
}

// The argument goes straight to getPage, which shows whether a request far into the list costs
// more than the first one.
void BM_SuppliersGetPage(benchmark::State &state)
{
    SuppliersRepository repository;
    for (auto _ : state)
        run(discard(repository.getPage(int(state.range(0)))));
}

// With case ignored, the term begins 111 of the seeded names in a full run: 12, 120 to 129 and
// 1200 to 1299.
void BM_SuppliersSearch(benchmark::State &state)
{
    SuppliersRepository repository;
    for (auto _ : state)
        run(discard(repository.search(0, QStringLiteral("supplier 12"))));
}

// Opens a new watch and waits for its first emission, so each call pays for the full list. The
// service and the context live in the coroutine frame until the list has come, and the context is
// destroyed before the service.
QCoro::Task<void> firstRequestList()
{
    OrderRequestsService service;
    QObject context;
    OrderRequestsWatch *watch = service.watchOrganizationOrderRequests(kOrg, &context);
    const QList<OrderRequestModel> list = co_await qCoro(watch, &OrderRequestsWatch::results);
    benchmark::DoNotOptimize(list);
}

// The rows of the first list alone, read on a reader as one grid of cells, before any mapping: the same
// statement, rows and columns as the list.
void BM_OrderRequestsRows(benchmark::State &state)
{
    for (auto _ : state) {
        const QVariantList params{kOrg};
        const QString sql = QStringLiteral(
            "SELECT orq.id, orq.employee_id, orq.organization_id, orq.supplier_id, orq.invoice_number, orq.invoice_date, "
            "orq.sub_total, orq.discount, orq.total, orq.notes, orq.parent_id, orq.type, orq.status, orq.created_at, "
            "orq.updated_at, orq.deleted_at, su.name AS supplier_name, eu.name AS employee_name FROM order_requests orq "
            "LEFT JOIN suppliers s ON s.id = orq.supplier_id AND s.deleted_at IS NULL LEFT JOIN users su ON su.id = s.user_id "
            "LEFT JOIN employees e ON e.id = orq.employee_id AND e.deleted_at IS NULL LEFT JOIN users eu ON eu.id = e.user_id "
            "WHERE orq.organization_id = ? AND COALESCE(orq.deleted_at, '') = '' ORDER BY orq.created_at DESC");
        // Stops at the grid of cells, so the gap between this time and that of
        // BM_OrderRequestsFirstList is the cost of the watch and of mapping rows to models.
        run(discard(PowerSyncManager::db().getGrid(sql, params)));
    }
}

void BM_OrderRequestsFirstList(benchmark::State &state)
{
    for (auto _ : state)
        run(firstRequestList());
}

// Awaits the steps one after another, so a stall measured over it belongs to one step and is not
// the sum of several running together. The time written to ms is not used.
QCoro::Task<void> everything()
{
    double ms = 0;
    co_await crossed(500, &ms);
    const QVariantList params{kOrg};
    const QString list = ShortageQueries::watchShortages;
    co_await PowerSyncManager::db().getAll(list, params);
    SuppliersRepository repository;
    const QString term = QStringLiteral("supplier 12");
    co_await repository.getPage(0);
    co_await repository.search(0, term);
    co_await firstRequestList();
}

// The counter is overwritten on each pass, so the report shows the stall of the last iteration,
// while the time covers all of them.
void BM_UiStall(benchmark::State &state)
{
    for (auto _ : state)
        state.counters["longest_stall_ms"] = longestStallMs([] { return everything(); });
}

// The suppliers screen over 2,000 suppliers and 100,000 ledger rows: from building it to its first page
// of cards drawn, then scrolled to the end page by page with the longest UI-thread stall.
int cardCount(QWidget &w)
{
    // Gives 0 while the grid does not exist yet, which lets the wait loops poll from the moment
    // the window is shown.
    const auto *grid = w.findChild<PersonCardGrid *>(QStringLiteral("suppliers_cards"));
    return grid ? grid->count() : 0;
}

// The screen in a shown 1280 × 720 window over its own controller.
struct SuppliersScreenRig {
    // Member order matters: the controller takes the repository and the service, so they are
    // declared first, and the window is declared last so that it and its child screen are
    // destroyed before the controller.
    SuppliersRepository repository;
    SuppliersService service;
    SuppliersController controller{repository, service};
    QWidget window;
    SuppliersScreen *screen = nullptr;
    SuppliersScreenRig()
    {
        window.resize(1280, 720);
        screen = new SuppliersScreen(&controller, &window);
        screen->resize(1280, 720);
        window.show();
    }
    // Runs before any member is destroyed, so the controller is closed while the screen still
    // exists.
    ~SuppliersScreenRig() { controller.onClose(); }
};

void BM_SuppliersScreenFirstPage(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        // Started before the rig is built, so construction, the first query and the cards all
        // count. The rig is torn down after the time is set and stays out of it.
        clock.start();
        SuppliersScreenRig rig;
        while (cardCount(rig.window) < 30)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Paints at once; otherwise the drawing could be left to a later turn of the event loop,
        // after the clock is read.
        rig.window.repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

void BM_SuppliersScreenScrollToEnd(benchmark::State &state)
{
    for (auto _ : state) {
        SuppliersScreenRig rig;
        SuppliersController &controller = rig.controller;
        // Lets the first page settle before the clock and the probe start, so only the scrolling
        // is measured.
        while (cardCount(rig.window) < 30 || controller.isLoading)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        UiStallProbe probe;
        QElapsedTimer clock;
        clock.start();
        probe.start();
        // Three things must be over: pages left to fetch, a page on its way, and loaded suppliers
        // without a card. Dropping the last would end the run before the final page is drawn.
        while (controller.hasMore || controller.isLoadingMore || cardCount(rig.window) < controller.suppliers.size()) {
            if (auto *list = rig.window.findChild<QScrollArea *>("suppliers_list")) {
                list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
                // Called directly because a scroll bar already at its maximum emits no
                // valueChanged, and then nothing would ask for the next page.
                rig.screen->_onScroll();
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        probe.stop();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["longest_stall_ms"] = double(probe.longestStallMs());
        state.counters["cards"] = cardCount(rig.window);
    }
}

// Order requests over the 20,000 live requests: a page of 30 cards built, the list started over
// when the count changes (the longest UI-thread stall from the write to the new first page), and
// one line added (product row, line and "in" movement) with 1,000,000 movements in the table.
struct OrderRequestsRig {
    // The services come before the controller that takes them. The session is two functions
    // returning fixed ids, so the controller works for the seeded organization.
    OrderRequestsService service;
    OrganizationProductsService products;
    OrderRequestsController controller{OrderRequestsController::Session{[] { return std::optional<QString>(kOrg); },
                                                                        [] { return std::optional<QString>("bench-user"); }},
                                       service, products};
};

// Spins the event loop until the watch delivers a list, and never returns if there are no
// requests. The lambda writes to a local, which is sound because context, the receiver, is
// destroyed before list and ends the connection.
QList<OrderRequestModel> liveRequests()
{
    QList<OrderRequestModel> list;
    OrderRequestsService service;
    QObject context;
    OrderRequestsWatch *watch = service.watchOrganizationOrderRequests(kOrg, &context);
    QObject::connect(watch, &OrderRequestsWatch::results, &context, [&](const QList<OrderRequestModel> &l) { list = l; });
    while (list.isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return list;
}

void BM_OrderRequestCardsPage(benchmark::State &state)
{
    // Static, so the full list is loaded once even if the library calls this function again.
    static const QList<OrderRequestModel> list = liveRequests();
    QWidget window;
    window.resize(1280, 720);
    window.show();
    int offset = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto *column = new QWidget(&window);
        auto *layout = new QVBoxLayout(column);
        // The index wraps at the end of the list: from offset 19,980, card 20 is request 0 again
        // when there are 20,000.
        for (int i = 0; i < 30; ++i)
            layout->addWidget(new OrderRequestCard(list.at((offset + i) % list.size()), [] {}, [] {}, [] {}));
        column->resize(1280, 30 * 72);
        column->show();
        QCoreApplication::processEvents(); // laid out
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // Deleted after the time is set, so tearing down the cards is not counted, and each pass
        // starts with an empty window.
        delete column;
        offset += 30;
    }
    state.counters["requests"] = double(list.size());
}

void BM_OrderRequestsCountChange(benchmark::State &state)
{
    DesktopPageScaffold::desktopForTests() = false; // no shell header without the app's registry
    for (auto _ : state) {
        OrderRequestsRig rig;
        QWidget window;
        window.resize(1280, 720);
        auto *screen = new OrdersRequestsScreen(&rig.controller, &window);
        screen->resize(1280, 720);
        window.show();
        // The list must be complete and its first 30 cards in place before the count is taken, or
        // the rest of the first load would pass for the change being timed.
        while (screen->handedList().size() < 20000 || screen->pagedList()->items().size() < 30)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const int before = int(screen->handedList().size());
        UiStallProbe probe;
        QElapsedTimer clock;
        clock.start();
        probe.start();
        // Read before the write, so a restart of the list that happens while the write is still
        // awaited is noticed by the loop below.
        const int generation = screen->pagedList()->generation();
        run(discard(rig.controller.addOrderRequest(std::nullopt, QStringLiteral("BENCH-%1").arg(before), "sup1", 1, 0, 1)));
        // Waits for a new count, for a restarted list and for the end of its first load. The count
        // alone may change before any card of the new page is there.
        while (screen->handedList().size() == before || screen->pagedList()->generation() == generation ||
               screen->pagedList()->isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        probe.stop();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["longest_stall_ms"] = double(probe.longestStallMs());
        rig.controller.onClose();
    }
}

// Each iteration adds another product to the same request r1, starting from p0. The index starts
// over in each repetition, so the same products are added again.
void BM_AddProductToInvoice(benchmark::State &state)
{
    OrderRequestsRig rig;
    int i = 0;
    for (auto _ : state) {
        const QString product = QStringLiteral("p%1").arg(i++ % kProducts);
        QElapsedTimer clock;
        clock.start();
        bool added = false;
        // The closure is named so that its captured references stay valid for as long as run
        // drives the coroutine.
        const auto add = [&]() -> QCoro::Task<void> {
            added = co_await rig.controller.addProductToInvoice(QStringLiteral("r1"), product, 2, 5, 5, 0);
        };
        run(add());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!added)
            state.SkipWithError(qPrintable(rig.controller.errorMessage.get()));
    }
}

// The shortages page over the 300 listed products: one list emission (a changed row) redrawn on the
// UI thread with the cards kept, and all 300 turned into purchase lines and taken off the list with
// the longest UI-thread stall meanwhile.
struct ShortagesScreenRig {
    // Declared in the order of need: purchasing goes into the service, and both go into the
    // controller. The window comes last and so is destroyed first, taking the screen with it.
    PurchasingItemsService purchasing;
    ShortagesService service{purchasing};
    ShortagesController controller{nullptr, purchasing, service};
    QWidget window;
    ShortagesScreen *screen = nullptr;
    ShortagesScreenRig()
    {
        controller.onInit();
        window.resize(1280, 720);
        screen = new ShortagesScreen(&controller, &window);
        screen->resize(1280, 720);
        window.show();
        // Needs all 300 seeded shortages to be listed, so a benchmark that takes some off must put
        // them back before the next rig is built.
        while (controller.loading || controller.items.size() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    }
};

// Changes one row in memory and emits the signal by hand, so no database work is in the time. The
// index stays below the 300 rows that the rig has waited for.
void BM_ShortagesListEmissionRedraw(benchmark::State &state)
{
    ShortagesScreenRig rig;
    int n = 0;
    for (auto _ : state) {
        rig.controller.items[n % 300].quantity = double(1 + n % 9);
        ++n;
        QElapsedTimer clock;
        clock.start();
        emit rig.controller.changed();
        rig.window.repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

// Builds a new screen for each pass, outside the time, then converts all the targets and removes
// them from the list.
void BM_ShortagesConvertAll(benchmark::State &state)
{
    for (auto _ : state) {
        ShortagesScreenRig rig;
        const QList<ShortageItemModel> targets = rig.controller.conversionTargets();
        QStringList ids;
        QElapsedTimer clock;
        std::optional<ShortageConversion> conversion;
        const double stall = longestStallMs([&]() -> QCoro::Task<void> {
            // Started inside the task, so what longestStallMs does before running it is left out.
            clock.start();
            conversion = co_await rig.controller.buildConversion({}, targets);
            if (conversion)
                co_await rig.controller.removeShortages(conversion->convertedIds);
        });
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["longest_stall_ms"] = stall;
        // An empty conversion removes nothing and reports 0 lines.
        state.counters["lines"] = conversion ? double(conversion->items.size()) : 0;
        // Puts the shortages back outside the library's timing. Without this the next
        // ShortagesScreenRig would wait for 300 items that never come.
        state.PauseTiming();
        if (conversion)
            run(discard(rig.controller.restoreShortages(conversion->convertedIds)));
        state.ResumeTiming();
    }
}
} // namespace

// UseManualTime makes the library use the seconds given to SetIterationTime. The iteration counts
// are fixed where setup is costly, since the library would otherwise repeat a benchmark to find a
// count.
BENCHMARK(BM_ShortagesListEmissionRedraw)->Iterations(benchRuns(50))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortagesConvertAll)->Iterations(benchRuns(3))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuppliersScreenFirstPage)->Iterations(benchFirstLookRuns())->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuppliersScreenScrollToEnd)->Iterations(benchRuns(2))->UseManualTime()->Unit(benchmark::kMillisecond);

// Two runs, one for each line count. Benchmarks run in the order they are registered, so the
// shortage screens above have finished before these writes.
BENCHMARK(BM_AddCrossed)->Arg(50)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WatchShortagesQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWatchShortagesQuery)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuppliersGetPage)->Arg(0)->Arg(1500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuppliersSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderRequestsRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderRequestsFirstList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UiStall)->Iterations(benchRuns(3))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderRequestCardsPage)->Iterations(benchRuns(20))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderRequestsCountChange)->Iterations(benchRuns(3))->UseManualTime()->Unit(benchmark::kMillisecond);
// Repeated three times with only the aggregates, such as mean and median, in the report.
BENCHMARK(BM_AddProductToInvoice)->Iterations(benchRuns(50))->Repetitions(3)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);

// The order is fixed: the home is set up before the application and the database are created, and
// the seed needs the open database. The temporary directory is declared first, so it is removed
// after the application is gone.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    useBenchHome(home);
    QApplication app(argc, argv);
    openBenchDatabase(home);
    selectBenchPharmacy(kOrg);
    seedTimed(seed);
    // Logs the query plans before any timing, so a slow result can be checked against the indexes
    // in use. EXPLAIN QUERY PLAN describes the statement without running it, and each step's text
    // is in the detail column.
    run(PowerSyncManager::db().writeRaw([](syncdb::Connection &c) {
        const QString productState = QStringLiteral(
            "EXPLAIN QUERY PLAN SELECT (SELECT COALESCE(SUM(CAST(t.quantity AS REAL)), 0) FROM organization_products op "
            "JOIN organization_product_transactions t ON t.organization_product_id = op.id AND t.type IN ('in', 'out') "
            "AND t.deleted_at IS NULL WHERE op.organization_id = ?1 AND op.product_id = ?2 AND op.deleted_at IS NULL)");
        for (const syncdb::Row &r : c.query(productState, {kOrg, QStringLiteral("p1")}))
            qInfo("addCrossed plan: %s", qPrintable(r.value(QStringLiteral("detail")).toString()));
        for (const syncdb::Row &r : c.query(QStringLiteral("EXPLAIN QUERY PLAN ") + ShortageQueries::watchShortages, {kOrg}))
            qInfo("watchShortages plan: %s", qPrintable(r.value(QStringLiteral("detail")).toString()));
    }));
    return runBenchmarksAndClose(argc, argv);
}
