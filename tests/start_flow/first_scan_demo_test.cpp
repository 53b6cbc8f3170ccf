// The demo cashier signs in on a fresh home against the stand-in, and the first pack scanned at the
// point of sale, as a scanner types it (a burst of digits and Enter), lands in the cart. The demo
// manager opens Items, then sells while scanning ten packs in a row.
#include "start_fixture.h"

#include "controllers/organization_products/organization_products_controller.h"
#include "core/cache/app_storage.h"
#include "core/routers/navigation_routes.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "models/pos/cart_row.h"
#include "views/categories/screens/categories_screen.h"
#include "views/pos/screens/point_of_sales_screen.h"

#include <syncdb/sync_client.h>

#include <QLineEdit>
#include <QPushButton>

namespace {

QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route, {});
}

class FirstScanDemo : public StartFlowTest {
protected:
    void TearDown() override
    {
        Clock::setNowForTesting({});
        if (client)
            client->disconnect();
        StartFlowTest::TearDown();
    }
    // Opens the point of sale from its route, its window active and settled.
    void openPointOfSale(PointOfSalesScreen *&pos)
    {
        startDetached(openRoute(QStringLiteral("/point_of_sales_screen")));
        ASSERT_EVENTUALLY(window.findChild<PointOfSalesScreen *>() != nullptr);
        pos = window.findChild<PointOfSalesScreen *>();
        QApplication::setActiveWindow(&window);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    std::unique_ptr<syncdb::SyncClient> client;
};


// One key through the window, as the platform delivers it.
void key(QWidget &window, int k, const QString &text = QString())
{
    QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(window.windowHandle(), &down);
    QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(window.windowHandle(), &up);
}

// A code as a scanner types it into the window: digits 5 ms apart on a stepping clock, then Enter.
void scan(QWidget &window, const QString &code)
{
    static qint64 nowMs = 0;
    nowMs = QDateTime::currentMSecsSinceEpoch();
    Clock::setNowForTesting([] {
        nowMs += 5;
        return QDateTime::fromMSecsSinceEpoch(nowMs);
    });
    for (const QChar c : code)
        key(window, Qt::Key_0 + (c.unicode() - '0'), QString(c));
    key(window, Qt::Key_Return, QStringLiteral("\r"));
    Clock::setNowForTesting({});
}

} // namespace

TEST_F(FirstScanDemo, TheDemoCashierOnAFreshHomeFindsTheFirstScannedPackAndAddsItToTheCart)
{
    ModalLayer::slideDurationMs() = 0;
    signInDemoAndSync(client, kDemoCashier);
    if (HasFatalFailure())
        return;
    PointOfSalesScreen *pos = nullptr;
    openPointOfSale(pos);
    if (HasFatalFailure())
        return;

    // The box's EAN-13 (its product stores the code as GTIN-14), the only product behind it.
    scan(window, QStringLiteral("6299990000020"));

    // Without "add on scan" (a fresh home has it off) the scanned product stands in the entry with its
    // price; the cashier types the boxes and "Add" puts it in the cart.
    ASSERT_EVENTUALLY_WITHIN(pos->state().selectedProduct.has_value() || !pos->state().cart.isEmpty(), 30'000);
    if (pos->state().cart.isEmpty()) {
        EXPECT_EQ(pos->state().selectedProduct->name, "Kavelo Demo Box Stored as GTIN-14");
        EXPECT_FALSE(pos->state().entry.unitPrice.isEmpty());
        auto *boxes = pos->findChild<QLineEdit *>(QStringLiteral("pos_box"));
        ASSERT_TRUE(boxes);
        boxes->setFocus();
        type(boxes, QStringLiteral("1"));
        auto *add = pos->findChild<QPushButton *>(QStringLiteral("pos_add_item"));
        ASSERT_TRUE(add && add->isEnabled());
        click(add);
    }
    ASSERT_EVENTUALLY_WITHIN(pos->state().cart.size() == 1, 30'000);
    EXPECT_EQ(PosCartRow::text(pos->state().cart.first(), PosCartRow::Column::item), "Kavelo Demo Box Stored as GTIN-14");
}

// Items opens with its live list; the point of sale then takes ten demo packs scanned one after
// another with "add on scan" on, each a line of its own in the cart shortly after its Enter.
TEST_F(FirstScanDemo, ItemsThenTenPacksScannedInARowEachBecomeALineAtOnce)
{
    ModalLayer::slideDurationMs() = 0;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    AppStorage::box().write(QStringLiteral("pos_auto_add_on_scan"), true);
    startDetached(openRoute(QStringLiteral("/categories_screen")));
    ASSERT_EVENTUALLY(window.findChild<CategoriesScreen *>() != nullptr);
    auto &items = registry->get<OrganizationProductsController>();
    ASSERT_EVENTUALLY_WITHIN(!items.isLoading && !items.firstResultPending && !items.displayedProducts.isEmpty(), 30'000);

    PointOfSalesScreen *pos = nullptr;
    openPointOfSale(pos);
    if (HasFatalFailure())
        return;

    // Ten packs with one carried product each, found by their EAN-13, a linked GTIN, an alternative
    // code; a bottle sold whole and a product priced from its cost among them.
    const QStringList codes{"6299990000020", "6299990000037", "6299990000044", "6299990000051", "6299990000068",
                            "6299990000075", "6299990000105", "6299990000112", "6299990000129", "6299990000013"};
    QList<qint64> waited;
    for (const QString &code : codes) {
        const qsizetype lines = pos->state().cart.size();
        QElapsedTimer t;
        t.start();
        SCOPED_TRACE(code.toStdString());
        scan(window, code);
        ASSERT_EVENTUALLY_WITHIN(pos->state().cart.size() == lines + 1, 10'000);
        waited << t.elapsed();
    }
    std::fprintf(stderr, "each scan to its line, ms:");
    for (const qint64 ms : waited)
        std::fprintf(stderr, " %lld", static_cast<long long>(ms));
    std::fprintf(stderr, "\n");
    EXPECT_EQ(pos->state().cart.size(), codes.size());
    EXPECT_EQ(PosCartRow::text(pos->state().cart.last(), PosCartRow::Column::item), "Kavelo Demo Shared Code Tablets (carried)");
}
