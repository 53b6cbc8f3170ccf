/*
 * Drives one OrganizationProductsController against a real local database and compares its lists,
 * counts and flags with expected values. Rows reach the controller in two ways: feed() hands them
 * straight to its result handler, or SQL inserts are read back through the service, its watch or a
 * refresh. The fixture owns the chain of auth service, auth controller and products controller,
 * and publishes a session for org-1, the organization the rows belong to. Work that finishes later
 * is awaited with awaitTask or polled with eventually before anything is checked. Session, clock
 * and worker threshold are process-wide, so the fixtures put them back after each test.
 */
#include "catalogue_fixture.h"
#include "offline_api.h"

#include "controllers/auth/auth_controller.h"
#include "controllers/organization_products/organization_products_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/cache/cache_controller.h"
#include "core/session/session_context.h"
#include "support/eventually.h"
#include "support/held_pool.h"
#include "services/auth/auth_service.h"
#include "services/organization_products/organization_products_service.h"

#include <QSignalSpy>
#include <QTest>

using namespace catalogue_test;

namespace {

// One product as a test writes it. An absent quantity means the stock is not known, which is
// different from 0; an absent reorder means no limit. The member order matters, since the tests
// fill rows by position.
struct Row {
    QString name;
    std::optional<double> quantity;
    std::optional<qint64> reorder;
    QString barCode;
    QStringList alternatives;
};

// Builds the model that a live result would carry. The ids come from the position n, so rows in
// one feed never share an id, and feeding a prefix of the same list again keeps the ids of the
// rows that stay.
OrganizationProductModel model(const Row &r, int n)
{
    OrganizationProductModel m;
    m.id = QStringLiteral("op-%1").arg(n);
    m.productId = QStringLiteral("p-%1").arg(n);
    m.organizationId = QStringLiteral("org-1");
    m.name = r.name;
    m.quantity = r.quantity;
    m.reorderLimit = r.reorder;
    // An empty text leaves the model's barcode unset instead of storing an empty one; the
    // alternatives below follow the same rule.
    if (!r.barCode.isEmpty())
        m.barCode = r.barCode;
    if (!r.alternatives.isEmpty())
        m.alternativeBarcodes = r.alternatives;
    // The two costs differ on purpose for the total value check: 17 units at the average cost of 3
    // give 51, while the plain cost of 2 would give 34.
    m.costPrice = 2;
    m.avgCostPrice = 3;
    return m;
}

class CatalogueControllerTest : public CatalogueDbTest {
protected:
    // The base goes first, because it opens the database. Each later object takes a reference to
    // the one before it, so the auth service, its controller and the products controller are built
    // in that order.
    void SetUp() override
    {
        CatalogueDbTest::SetUp();
        // Short waits keep the paging and refresh tests fast. Both calls return references to
        // shared settings, so the assignment changes what the controller itself reads.
        OrganizationProductsController::loadMoreDelayMs() = 5;
        OrganizationProductsController::refreshSettleMs() = 5;
        // Kept so that TearDown can put the threshold back after a test lowers it; otherwise the
        // small feeds of later tests would also go to a worker.
        workerFrom = OrganizationProductsController::workerFromRows();
        auth = std::make_unique<AuthService>(api, cache, network);
        authController = std::make_unique<AuthController>(*auth);
        SessionState session;
        session.organizationId = QStringLiteral("org-1");
        SessionContext::publish(session);
        controller = std::make_unique<OrganizationProductsController>(*authController, service);
    }
    // Destroys in the reverse order of building, since each controller holds a reference to an
    // object below it. The base comes last, so the database outlives the controller.
    void TearDown() override
    {
        OrganizationProductsController::workerFromRows() = workerFrom;
        controller.reset();
        authController.reset();
        auth.reset();
        SessionContext::clear();
        CatalogueDbTest::TearDown();
    }
    // Calls the result handler directly, with no watch or database involved, so lists below the
    // worker threshold can be checked as soon as this returns.
    void feed(const QList<Row> &rows)
    {
        QList<OrganizationProductModel> list;
        for (int i = 0; i < rows.size(); ++i)
            list << model(rows[i], i);
        controller->_onProducts(list);
    }
    // Names in display order, so one comparison checks filter, sort and window together.
    QStringList shown() const
    {
        QStringList names;
        for (const OrganizationProductModel &p : controller->displayedProducts)
            names << p.name;
        return names;
    }
    // Each row as the list shows it: id, stock and expiry.
    static QStringList described(const QList<OrganizationProductModel> &rows)
    {
        // An unknown stock prints as -999 and a missing expiry as a dash, so neither can pass for
        // a real value. A record with no stock and no expiry reads "op-1 0 -".
        QStringList out;
        for (const OrganizationProductModel &p : rows)
            out << QStringLiteral("%1 %2 %3").arg(p.id).arg(p.quantity.value_or(-999)).arg(p.expireDate ? p.expireDate->toString(Qt::ISODate) : "-");
        return out;
    }
    int workerFrom = 0;
    NoApi api;
    NoNetwork network;
    CacheController cache;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<AuthController> authController;
    OrganizationProductsService service;
    std::unique_ptr<OrganizationProductsController> controller;
};

// Chosen so that each rule has a row on both sides. Alpha (5 of 10) and the Arabic name (0 of 3)
// are low on stock; Unknown has a limit but no quantity and does not count as low. The Arabic
// name, Minus and Unknown are out of stock. Alpha and Gamma tie on 5, which exposes the order of
// ties.
const QList<Row> kRows{
    {"Alpha", 5, 10, "6291041500213", {"abc-77"}},
    {"Beta", 9, std::nullopt, "", {}},
    {"Gamma", 5, std::nullopt, "", {}},
    {QString::fromUtf8("أَحمد"), 0, 3, "", {}},
    {"Minus", -2, std::nullopt, "", {}},
    {"Unknown", std::nullopt, 4, "", {}},
};

} // namespace

// The cases run on one controller and build on each other: each starts from the search, sort and
// filters the previous one left. Moving or removing a case changes what the later ones should
// show.
TEST_F(CatalogueControllerTest, SearchFiltersAndSortsInMemory)
{
    feed(kRows);
    struct Case {
        const char *label;
        std::function<void(OrganizationProductsController &)> act;
        QStringList shown;
    };
    // Unknown sorts as if its stock were 0, so it ties with the Arabic name and the name decides.
    // A search of blanks matches nothing, whereas an empty search shows everything. Barcodes match
    // in the middle: 1041500 lies inside 6291041500213. Two active filters must both hold, so low
    // stock together with out of stock leaves just the Arabic name.
    const QList<Case> cases{
        {"default: most stock first, then name", [](auto &) {}, {"Beta", "Alpha", "Gamma", "Unknown", QString::fromUtf8("أَحمد"), "Minus"}},
        {"blanks fold to nothing", [](auto &c) { c.searchProducts("   "); }, {}},
        {"cleared", [](auto &c) { c.searchProducts(""); }, {"Beta", "Alpha", "Gamma", "Unknown", QString::fromUtf8("أَحمد"), "Minus"}},
        {"barcode digits", [](auto &c) { c.searchProducts("1041500"); }, {"Alpha"}},
        {"alef forms and diacritics", [](auto &c) { c.searchProducts(QString::fromUtf8("احمد")); }, {QString::fromUtf8("أَحمد")}},
        {"descending name", [](auto &c) { c.clearFilters(); c.changeSortOrder("name"); },
         {"Minus", QString::fromUtf8("أَحمد"), "Unknown", "Gamma", "Alpha", "Beta"}},
        {"quantity ascending", [](auto &c) { c.changeSortOrder("quantity"); },
         {"Minus", QString::fromUtf8("أَحمد"), "Unknown", "Alpha", "Gamma", "Beta"}},
        {"low stock", [](auto &c) { c.toggleFilter("lowStock"); }, {QString::fromUtf8("أَحمد"), "Alpha"}},
        {"low stock and out of stock", [](auto &c) { c.toggleFilter("outOfStock"); }, {QString::fromUtf8("أَحمد")}},
        {"unknown key re-filters only", [](auto &c) { c.toggleFilter("whatever"); }, {QString::fromUtf8("أَحمد")}},
        {"out of stock only", [](auto &c) { c.toggleFilter("lowStock"); },
         {"Minus", QString::fromUtf8("أَحمد"), "Unknown"}},
    };
    for (const Case &c : cases) {
        c.act(*controller);
        EXPECT_EQ(shown(), c.shown) << c.label;
    }
    // The counts cover all six rows although the last case left the out of stock filter on, with
    // three rows showing. In the total value Minus takes away 2 units and Unknown adds nothing: 17
    // × 3 = 51.
    EXPECT_EQ(controller->totalCount, 6);
    EXPECT_EQ(controller->lowStockCount, 2);
    EXPECT_EQ(controller->outOfStockCount, 3);
    EXPECT_DOUBLE_EQ(controller->totalValue, (5 + 9 + 5 + 0 - 2) * 3.0);
}

// Changing to the name order a second time reverses the whole comparison, including the tie on
// stock. A and C both have 5, so B, A, C becomes C, A, B, and not A, C, B.
TEST_F(CatalogueControllerTest, NameOrderTiesOnStockByNameBothWays)
{
    feed({{"A", 5, std::nullopt, "", {}}, {"B", 9, std::nullopt, "", {}}, {"C", 5, std::nullopt, "", {}}});
    EXPECT_EQ(shown(), (QStringList{"B", "A", "C"}));
    controller->changeSortOrder("name");
    EXPECT_EQ(shown(), (QStringList{"C", "A", "B"}));
}

TEST_F(CatalogueControllerTest, TheWindowGrowsByFiftyAndFollowsTheLiveList)
{
    QList<Row> many;
    // Equal stock leaves the name to decide the order, and padding to three digits makes name
    // order the same as number order.
    for (int i = 0; i < 120; ++i)
        many << Row{QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')), 1, std::nullopt, "", {}};
    feed(many);
    EXPECT_EQ(controller->displayedProducts.size(), 50);
    // The loading flag goes up within the call itself, which is what lets the second call be
    // ignored. If both calls counted, the list could reach 120 here instead of 100.
    controller->loadMoreProducts();
    EXPECT_TRUE(controller->isLoadingMore);
    controller->loadMoreProducts(); // guarded while a page is loading
    ASSERT_TRUE(eventually([&] { return !controller->isLoadingMore; }));
    EXPECT_EQ(controller->displayedProducts.size(), 100);
    // The last page is a short one: 100 plus 50 stops at the 120 rows there are.
    controller->loadMoreProducts();
    ASSERT_TRUE(eventually([&] { return !controller->isLoadingMore; }));
    EXPECT_EQ(controller->displayedProducts.size(), 120);
    // With every row already shown no load starts, so the flag must still be down right after the
    // call.
    controller->loadMoreProducts();
    EXPECT_FALSE(controller->isLoadingMore);

    feed(many.mid(0, 80)); // shrinks below the window
    EXPECT_EQ(controller->displayedProducts.size(), 80);
    feed(many); // grows: the window stays
    EXPECT_EQ(controller->displayedProducts.size(), 80);
    // Any filter toggle, even with an unknown key, starts the window again at 50, while a new live
    // list keeps its size.
    controller->toggleFilter("nothing");
    EXPECT_EQ(controller->displayedProducts.size(), 50);
}

TEST_F(CatalogueControllerTest, ScanLooksInMemoryThenInTheDatabase)
{
    feed(kRows);
    // The blanks around the code are dropped and letter case is ignored when matching, so this
    // finds Alpha by its alternative barcode abc-77. The code kept for display has the case as
    // scanned.
    awaitTask(controller->scanProductByCode("  ABC-77 "));
    ASSERT_EQ(controller->scannedProducts.size(), 1);
    EXPECT_EQ(controller->scannedProducts[0].name, "Alpha");
    EXPECT_EQ(controller->scannedCode, "ABC-77");
    controller->clearScannedProducts();
    EXPECT_TRUE(controller->scannedProducts.isEmpty());
    EXPECT_TRUE(controller->scannedCode.isEmpty());

    // With no session, a code that is not in memory must still end normally: no products, and the
    // scanning flag lowered again.
    SessionContext::clear();
    awaitTask(controller->scanProductByCode("nothing-here"));
    EXPECT_TRUE(controller->scannedProducts.isEmpty());
    EXPECT_FALSE(controller->isScanning);
}

TEST_F(CatalogueControllerTest, PosSearchFromTwoCharactersAndClearingLeavesNoResults)
{
    sql("INSERT INTO organization_storages (id, organization_id, name, is_main, is_active) VALUES ('s-main', 'org-1', 'Main', 1, 1)");
    // There is no organization record for this product, so the hit below shows that the search
    // also covers products the organization does not stock.
    product("p1", "Panadol", "2026-01-01T09:00:00", "6291041500213");
    awaitTask(controller->searchAllProductsForPos("pa"));
    ASSERT_TRUE(controller->posSearchResults);
    ASSERT_EQ(controller->posSearchResults->size(), 1);
    awaitTask(controller->searchAllProductsForPos(" x "));
    ASSERT_TRUE(controller->posSearchResults);
    EXPECT_EQ(controller->posSearchResults->size(), 1); // one character: earlier results stay
    // Clearing empties the optional itself. No search is thus distinct from a search that found
    // nothing, which would hold an empty list.
    controller->clearDbSearch();
    EXPECT_FALSE(controller->posSearchResults);
    EXPECT_FALSE(controller->isPosSearching);
}

TEST_F(CatalogueControllerTest, UpdatesAreMergedPerTurnAndTheReadOnlyCopyLivesUntilTheNextResult)
{
    feed(kRows);
    // Delivers the refresh still queued by feed(), so that the spy counts just the changes made
    // below.
    QCoreApplication::processEvents();
    QSignalSpy spy(controller.get(), &OrganizationProductsController::refresh);
    controller->searchProducts("a");
    controller->toggleFilter("lowStock");
    controller->changeSortOrder("price");
    // Three changes within one turn of the event loop have emitted nothing yet; the next turn
    // sends a single refresh for all of them.
    EXPECT_EQ(spy.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);

    // Repeated calls share one copy until a new result arrives. A caller that still holds the old
    // pointer keeps its six rows, even after the controller has moved on to a list of two.
    const auto first = controller->allProducts();
    EXPECT_EQ(first.get(), controller->allProducts().get());
    EXPECT_EQ(first->size(), 6);
    feed(kRows.mid(0, 2));
    EXPECT_NE(first.get(), controller->allProducts().get());
    EXPECT_EQ(first->size(), 6);
    EXPECT_EQ(controller->allProducts()->size(), 2);
}

TEST_F(CatalogueControllerTest, RefreshReadsTheDatabaseStatisticsAndKeepsThemForThirtySeconds)
{
    // Time has to stand still here, because the age of the statistics is tested to the
    // millisecond.
    useTestClock(QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
    product("p1", "Panadol");
    orgProduct("op-1", "p1");
    movement("op-1", "in", "4");
    feed(kRows);
    EXPECT_EQ(controller->totalCount, 6);
    // The six rows were only fed to memory, while the database holds one record, so the count
    // falling from 6 to 1 proves that the database was read.
    awaitTask(controller->refreshProducts());
    EXPECT_EQ(controller->totalCount, 1);
    ASSERT_TRUE(controller->lastDatabaseStatisticsAt);
    product("p2", "Other");
    orgProduct("op-2", "p2");
    // At 29,999 ms the kept statistics still answer, so the second record is not counted. One more
    // millisecond makes it 30,000 and the database is read again.
    testNow() = testNow().addMSecs(29'999);
    awaitTask(controller->_calculateStatisticsFromDatabase());
    EXPECT_EQ(controller->totalCount, 1);
    testNow() = testNow().addMSecs(1);
    awaitTask(controller->_calculateStatisticsFromDatabase());
    EXPECT_EQ(controller->totalCount, 2);
}

// Without an organization the error is set before the call returns, so nothing is awaited, and the
// loading flag must not stay up.
TEST_F(CatalogueControllerTest, WithoutAPharmacyTheWatchSaysSo)
{
    SessionContext::clear();
    controller->startWatchingProducts();
    EXPECT_EQ(controller->errorMessage, "No organization found");
    EXPECT_FALSE(controller->isLoading);
}

TEST_F(CatalogueControllerTest, TheLiveListArrivesThroughTheWatch)
{
    product("p1", "Panadol");
    orgProduct("op-1", "p1");
    controller->startWatchingProducts();
    // Loading starts within the call and ends when the first result arrives, so the flag can serve
    // as the signal to wait for.
    EXPECT_TRUE(controller->isLoading);
    ASSERT_TRUE(eventually([&] { return !controller->isLoading; }));
    EXPECT_EQ(shown(), QStringList{"Panadol"});
    controller->onClose();
}

TEST_F(CatalogueControllerTest, TheFirstRowsReadAheadAreTheWholeListsFirstRows)
{
    // 70 records with level stock, names and prices, so that every order breaks ties the same way:
    // stock from -2 to 4 (one record without movements, one movement deleted), two names apiece,
    // some reorder limits, and the latest movement expiry over the record's own.
    const char *names[] = {"Brufen", "Amoxil", "بنادول", "Zyrtec", "Amoxil", "Nexium", "Brufen"};
    for (int i = 0; i < 70; ++i) {
        const QString n = QString::number(100 + i);
        product("p-" + n, QString::fromUtf8(names[i % 7]) + (i % 3 ? QString() : QStringLiteral(" %1").arg(i % 5)));
        // Every fourth record has a reorder limit and every sixth lacks a price; the other prices
        // run from 5 to 7, so ties are frequent. The expiry given here is the record's own, which
        // a movement may override.
        orgProduct("op-" + n, "p-" + n, i % 4 == 0 ? QVariant(3) : QVariant(), "2026-06-01", i % 6 ? QVariant(5.0 + i % 3) : QVariant());
        if (i == 69)
            continue;
        // Odd records get an expiry on their movement. The month 1 + i % 9 stays within 1 to 9, so
        // the fixed leading zero always gives a valid date.
        movement("op-" + n, "in", QString::number(i % 7), i % 2 ? QVariant("2027-0" + QString::number(1 + i % 9) + "-01") : QVariant());
        // Takes stock below zero for some records: i = 35 receives 0 and gives out 2, which leaves
        // -2.
        if (i % 5 == 0)
            movement("op-" + n, "out", "2");
        // These receipts are already deleted. If the 40 units were counted, the records would jump
        // to the top of the stock order.
        if (i % 11 == 0)
            movement("op-" + n, "in", "40", QVariant(), "2026-02-01T00:00:00");
    }
    struct Case {
        const char *label;
        CatalogueShownOrder order;
    };
    // The first pair is the order in which the whole list is fetched, the second the order in
    // which it is shown, and the two flags are the low stock and out of stock filters. The fetched
    // order matters because it can settle ties in the shown one.
    const Case cases[] = {
        {"most stock first, then the name", {}},
        {"the name order reversed", {"name", true, "name", false}},
        {"by price, dearest first", {"name", true, "price", false}},
        {"by stock, least first, of a list by price", {"price", false, "quantity", true}},
        {"the list's own order (by creation)", {"created", true, "created", true}},
        {"low stock", {"name", true, "name", true, true, false}},
        {"out of stock, by price", {"name", true, "price", true, false, true}},
    };
    for (const Case &c : cases) {
        // A new owner for each case: it is the context of the connection, so when it goes out of
        // scope the old watch can no longer write to the list.
        QObject owner;
        QList<OrganizationProductModel> whole;
        OrganizationProductsWatch *watch = service.watchOrganizationProducts("org-1", c.order.listAscending, c.order.listKey, &owner);
        QObject::connect(watch, &OrganizationProductsWatch::results, &owner, [&whole](const QList<OrganizationProductModel> &l) { whole = l; });
        ASSERT_EVENTUALLY(whole.size() == 70);
        // The state is set directly, because changeSortOrder and toggleFilter would flip whatever
        // the previous case left.
        controller->sortKey = c.order.key;
        controller->ascending = c.order.ascending;
        controller->lowStockFilter = c.order.lowStock;
        controller->outOfStockFilter = c.order.outOfStock;
        controller->firstResultPending = true;
        controller->_onProducts(whole);
        // Asks for 50 rows, the size the controller's window starts with, so both sides cover the
        // same stretch of the list.
        const Result<QList<OrganizationProductModel>> first = awaitTask(service.getFirstShownProducts("org-1", c.order, 50));
        ASSERT_TRUE(first.isRight()) << c.label;
        // Two empty lists would compare equal, so the case must yield rows for the comparison
        // below to mean anything.
        EXPECT_FALSE(first.value().isEmpty()) << c.label;
        EXPECT_EQ(described(first.value()), described(controller->displayedProducts)) << c.label;
    }
}

TEST_F(CatalogueControllerTest, ASearchAndASortGivenWhileALiveResultIsMadeApplyToEveryRow)
{
    // With the threshold at 1 even these six rows may be handled off the main thread, hence the
    // wait before the larger list is fed.
    OrganizationProductsController::workerFromRows() = 1;
    feed(kRows);
    ASSERT_EVENTUALLY(!controller->isApplyingLiveResult());
    QList<Row> many;
    // Every 500th row gets the Arabic name, which makes six matches in 3000: 0, 500, 1000, 1500,
    // 2000 and 2500. Their stock is i % 9.
    for (int i = 0; i < 3000; ++i)
        many << Row{(i % 500 ? QStringLiteral("Item %1") : QString::fromUtf8("بنادول %1")).arg(i), double(i % 9), std::nullopt, "", {}};
    {
        // Made on a worker (held here, however fast it would be): what was shown stays until the new
        // list is ready.
        HeldPool held;
        feed(many);
        ASSERT_TRUE(controller->isApplyingLiveResult());
        EXPECT_EQ(controller->displayedProducts.size(), 6);
        // Both arrive while the new list is still held back, so the finished result has to take
        // them up.
        controller->searchProducts(QString::fromUtf8("بنادو"));
        controller->changeSortOrder("quantity");
    }
    ASSERT_EVENTUALLY(!controller->isApplyingLiveResult());
    EXPECT_EQ(controller->searchText, QString::fromUtf8("بنادو"));
    // Sorted by stock, not by number: 0, 1000 and 2000 have 0, 1 and 2 units, and 500, 1500 and
    // 2500 have 5, 6 and 7.
    EXPECT_EQ(shown(), (QStringList{QString::fromUtf8("بنادول 0"), QString::fromUtf8("بنادول 1000"), QString::fromUtf8("بنادول 2000"),
                                    QString::fromUtf8("بنادول 500"), QString::fromUtf8("بنادول 1500"), QString::fromUtf8("بنادول 2500")}));
    EXPECT_EQ(controller->totalCount, 3000);
    EXPECT_EQ(controller->allProducts()->size(), 3000);
}

// A record sold to nought through decimals (in 1, out 0.3, out 0.7, the 0.3 edited to 0.2, out 0.1)
// leaves its kept balance and its movements' sum a hair either side of nought: the first rows (read
// from the kept balance) and the live list (summed from the movements) both show 0 and count it out
// of stock.
TEST_F(CatalogueControllerTest, ARecordSoldToNoughtThroughDecimalsIsOutOfStockInTheFirstRowsAndTheLiveList)
{
    product("p-1", "Brufen");
    orgProduct("op-1", "p-1");
    product("p-2", "Amoxil");
    orgProduct("op-2", "p-2");
    // A second record with plain stock of 4, which the out of stock filter must leave out on both
    // paths.
    movement("op-2", "in", "4");
    movement("op-1", "in", "1");
    movement("op-1", "out", "0.3");
    movement("op-1", "out", "0.7");
    // Edits the stored row in place, so the kept balance has to follow an update as well as
    // inserts. On paper the result is 1 - 0.2 - 0.7 - 0.1 = 0.
    sql("UPDATE organization_product_transactions SET quantity = '0.2' WHERE organization_product_id = 'op-1' AND quantity = '0.3'");
    movement("op-1", "out", "0.1");
    // Guards the premise: if the kept balance came out as exactly 0, the checks below would pass
    // without any rounding being tested.
    ASSERT_NE(query("SELECT balance FROM product_movement_totals WHERE organization_product_id = 'op-1'").first().value("balance").toDouble(),
              0.0);
    CatalogueShownOrder outOfStock;
    outOfStock.outOfStock = true;
    const Result<QList<OrganizationProductModel>> first = awaitTask(service.getFirstShownProducts("org-1", outOfStock, 50));
    ASSERT_TRUE(first.isRight());
    EXPECT_EQ(described(first.value()), QStringList{"op-1 0 -"});
    QObject owner;
    QList<OrganizationProductModel> whole;
    OrganizationProductsWatch *watch = service.watchOrganizationProducts("org-1", true, "name", &owner);
    QObject::connect(watch, &OrganizationProductsWatch::results, &owner, [&whole](const QList<OrganizationProductModel> &l) { whole = l; });
    ASSERT_EVENTUALLY(whole.size() == 2);
    controller->_onProducts(whole);
    EXPECT_EQ(controller->outOfStockCount, 1);
    // The filter field is set directly, which by itself does not rebuild the list, so the same
    // rows are passed in once more.
    controller->outOfStockFilter = true;
    controller->_onProducts(whole);
    EXPECT_EQ(described(controller->displayedProducts), QStringList{"op-1 0 -"});
}
