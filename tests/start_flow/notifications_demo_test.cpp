// The demo manager's notifications as a new user meets them: the bell counts the unread ones, the
// feed groups them by day, a notice opens its screen, and "Mark all read" reaches the stand-in.
#include "crypto.h"
#include "start_fixture.h"
#include "views/notifications/screens/notifications_screen.h"

#include <syncdb/sync_client.h>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {
class NotificationsDemo : public StartFlowTest {};
} // namespace

TEST_F(NotificationsDemo, TheBellCountsTheFeedRoutesAndMarkAllReadReachesTheServer)
{
    activeLanguageObs().set(AppLanguage::English);
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    ASSERT_EVENTUALLY(find<QLabel>("header_bell_badge") && find<QLabel>("header_bell_badge")->text() == "5");

    click(find<QToolButton>("header_bell"));
    ASSERT_EVENTUALLY(route() == "/NotificationsScreen");
    auto *feed = qobject_cast<NotificationsScreen *>(stack->currentWidget());
    ASSERT_TRUE(feed);
    const QString purchase = QString::fromStdString(standin::stableUuid("notification:demo:purchase_recorded"));
    const QString stocktaking = QString::fromStdString(standin::stableUuid("notification:demo:stocktaking_unapproved"));
    ASSERT_EVENTUALLY(feed->tileFor(purchase) && feed->tileFor(stocktaking));
    EXPECT_FALSE(feed->tileFor(QString::fromStdString(standin::stableUuid("notification:demo:withdrawn"))));
    // A long feed is laid out over a few turns: its last day may come after the first tiles.
    const auto dayHeaders = [feed] {
        QStringList days;
        for (QLabel *l : feed->findChildren<QLabel *>("notification_day_header"))
            days << l->text();
        return days;
    };
    ASSERT_EVENTUALLY(dayHeaders().size() >= 3);
    EXPECT_EQ(dayHeaders().mid(0, 2), (QStringList{"Today", "Yesterday"}));

    // The purchase notice opens Item Purchase over the feed; back, the stocktaking one opens Inventory.
    click(feed->tileFor(purchase));
    ASSERT_EVENTUALLY(route() == "/purchasing_items_screen");
    AppNavigator::pop();
    ASSERT_EVENTUALLY(route() == "/NotificationsScreen");
    click(feed->tileFor(stocktaking));
    ASSERT_EVENTUALLY(route() == "/inventory_screen");
    AppNavigator::pop();
    ASSERT_EVENTUALLY(find<QLabel>("notifications_unread_pill")->text() == "3 unread");

    click(find<QPushButton>("notifications_mark_all"));
    ASSERT_EVENTUALLY(!find<QLabel>("header_bell_badge")->isVisibleTo(feed));
    const std::string lowStock = standin::stableUuid("notification:demo:low_stock");
    ASSERT_EVENTUALLY_WITHIN(!server->row("notifications", lowStock).value("read_at", nlohmann::ordered_json()).is_null(), 30'000);
}
