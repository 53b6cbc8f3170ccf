// The demo cashier signs in on a fresh home against the stand-in, and the first pack scanned at the
// point of sale, as a scanner types it (a burst of digits and Enter), lands in the cart.
#include "start_fixture.h"

#include "core/routers/navigation_routes.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "models/pos/cart_row.h"
#include "views/pos/screens/point_of_sales_screen.h"

#include <syncdb/sync_client.h>

#include <QLineEdit>
#include <QPushButton>

namespace {

class FirstScanDemo : public StartFlowTest {
protected:
    void TearDown() override
    {
        Clock::setNowForTesting({});
        if (client)
            client->disconnect();
        StartFlowTest::TearDown();
    }
    std::unique_ptr<syncdb::SyncClient> client;
};

QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route, {});
}

// One key through the window, as the platform delivers it.
void key(QWidget &window, int k, const QString &text = QString())
{
    QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(window.windowHandle(), &down);
    QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(window.windowHandle(), &up);
}

} // namespace

TEST_F(FirstScanDemo, TheDemoCashierOnAFreshHomeFindsTheFirstScannedPackAndAddsItToTheCart)
{
    ModalLayer::slideDurationMs() = 0;
    signInDemoAndSync(client, kDemoCashier);
    if (HasFatalFailure())
        return;
    startDetached(openRoute(QStringLiteral("/point_of_sales_screen")));
    ASSERT_EVENTUALLY(window.findChild<PointOfSalesScreen *>() != nullptr);
    auto *pos = window.findChild<PointOfSalesScreen *>();
    QApplication::setActiveWindow(&window);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    // A stepping clock: the scanner's keys come 5 ms apart whatever the machine's load.
    static qint64 nowMs = 0;
    nowMs = QDateTime::currentMSecsSinceEpoch();
    Clock::setNowForTesting([] {
        nowMs += 5;
        return QDateTime::fromMSecsSinceEpoch(nowMs);
    });
    // The box's EAN-13 (its product stores the code as GTIN-14), the only product behind it.
    for (const QChar c : QStringLiteral("6299990000020"))
        key(window, Qt::Key_0 + (c.unicode() - '0'), QString(c));
    key(window, Qt::Key_Return, QStringLiteral("\r"));
    Clock::setNowForTesting({});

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
