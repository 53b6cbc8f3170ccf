// The demo manager opens the item reports of the demo pharmacy: the hub's seven tiles, the current
// stock with its total at cost, and the stocktaking reports with the seasonal count's lines.
#include "core/routers/navigation_routes.h"
#include "core/utils/detach.h"
#include "services/sync/power_sync_manager.h"
#include "start_fixture.h"
#include "support/visual_order.h"
#include "views/reports/screens/categories/current_item_reports_screen.h"
#include "views/reports/screens/categories/items_reports_dashboard.h"
#include "views/reports/screens/inventory_reports/inventory_report_details_screen.h"
#include "views/reports/screens/inventory_reports/inventory_reports_screen.h"

#include <syncdb/sync_client.h>

#include "crypto.h"

#include <QLabel>

#include <algorithm>

namespace {
// Takes the manager through the item reports by route: the hub, the current stock, and the
// stocktaking list with one count's details. Two seeded counts carry the test: the rejected one
// shows that the data has arrived and is used to check how its card is drawn, and the approved
// seasonal one is opened for its lines. The drawing check reads rendered pixels, so it runs only
// after the card is laid out and the page is known to run right to left.
class ItemReportsDemo : public StartFlowTest {};

QCoro::Task<void> openRoute(QString route)
{
    co_await NavigationRoutes::jumpByRouteName(route, {});
}

// Gives the id the seeded count carries; the card names below are built from it.
QString stable(const std::string &key)
{
    return QString::fromStdString(standin::stableUuid(key));
}
} // namespace

TEST_F(ItemReportsDemo, TheManagerSeesTheHubTheStockAndTheCounts)
{
    std::unique_ptr<syncdb::SyncClient> client;
    signInDemoManagerAndSync(client);
    if (HasFatalFailure())
        return;
    const QString seasonal = stable("stocktaking:demo:seasonal-approved");
    const QString rejected = stable("stocktaking:demo:rejected");
    // The lambda takes its id as a parameter, so the coroutine frame holds its own copy across the
    // query.
    const auto synced = [&rejected] {
        bool found = false;
        QCoro::waitFor([](QString id, bool *found) -> QCoro::Task<void> {
            QVariantList params;
            params << id;
            const syncdb::Rows r = co_await PowerSyncManager::execute("SELECT id FROM stocktakings WHERE id = ?", params);
            *found = !r.isEmpty();
        }(rejected, &found));
        return found;
    };
    ASSERT_EVENTUALLY_WITHIN(synced(), 30'000);

    startDetached(openRoute("/items_reports_dashboard_screen"));
    ASSERT_EVENTUALLY(find<ItemsReportsDashboard>("ItemsReportsDashboard") != nullptr);
    // The tiles come from a static call, so this counts what the hub defines and not the widgets
    // drawn.
    EXPECT_EQ(ItemsReportsDashboard::tiles().size(), 7);

    startDetached(openRoute("/current_item_reports_screen"));
    ASSERT_EVENTUALLY(find<CurrentItemReportsScreen>("CurrentItemReportsScreen") != nullptr);
    ASSERT_EVENTUALLY(window.findChild<QLabel *>("inventory_total_amount") != nullptr);

    startDetached(openRoute("/inventory_report_screen"));
    ASSERT_EVENTUALLY(find<InventoryReportsScreen>("InventoryReportsScreen") != nullptr);
    ASSERT_EVENTUALLY(window.findChild<QWidget *>("inventory_card_" + seasonal) != nullptr);
    // Not polled: once one count's card is up, the other is expected in the same list.
    EXPECT_TRUE(window.findChild<QWidget *>("inventory_card_" + rejected));
    // Every value of a card stands at its row's end, a figure as much as a word, and a loss reads
    // left to right with its sign first.
    ASSERT_EQ(window.layoutDirection(), Qt::RightToLeft);
    auto *refused = window.findChild<QWidget *>("inventory_card_" + rejected);
    const QList<QLabel *> values = refused->findChildren<QLabel *>("inventory_value");
    ASSERT_GE(values.size(), 5);
    // Read once the card stands laid out on the page (a slow run lays it out some turns later).
    ASSERT_EVENTUALLY(std::all_of(values.begin(), values.end(), [](const QLabel *v) { return v->isVisible() && v->width() > 20 && v->height() > 5; }));
    // Lets pending layout and paint events run before the labels are grabbed.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    bool signed_ = false;
    for (QLabel *value : values) {
        // In a right-to-left page the row's end is the left edge, so a value standing there has
        // its first dark pixel near x = 0.
        const QImage shown = value->grab().toImage();
        int first = -1;
        // Scans columns from the left until one holds a pixel in the darker half of the grey
        // range; first stays -1 if there is none. This relies on dark text over a light ground.
        for (int x = 0; x < shown.width() && first < 0; ++x)
            for (int y = 0; y < shown.height(); ++y)
                if (qGray(shown.pixel(x, y)) < 128) {
                    first = x;
                    break;
                }
        EXPECT_GE(first, 0);
        // A few pixels are left for the space before the glyph: a first pixel at 2 passes, a text
        // centred in a wide label does not.
        EXPECT_LE(first, 4) << value->text().toStdString() << " stands " << first << " px from the row's end";
        const QString text = value->text();
        const qsizetype minus = text.indexOf(QLatin1Char('-'));
        // Only a minus directly before a digit counts as a sign, and the size is tested before the
        // next character is read.
        if (minus >= 0 && minus + 1 < text.size() && text.at(minus + 1).isDigit()) {
            signed_ = true;
            // The string order alone proves nothing, because bidirectional layout can draw the
            // minus to the right of its figure.
            EXPECT_TRUE(showsLeftOf(text, minus, minus + 1, value->font())) << text.toStdString() << " shows its sign after the figure";
        }
    }
    // Without a signed value the loop would have tested no sign at all and still passed.
    EXPECT_TRUE(signed_) << "the refused count shows no loss";
    auto *card = window.findChild<_InventorySummaryCard *>("inventory_card_" + seasonal);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->card().status.toLower(), "approved");
    click(card);
    ASSERT_EVENTUALLY(find<_InventoryReportDetailsScreen>("_InventoryReportDetailsScreen") != nullptr);
    auto *details = find<_InventoryReportDetailsScreen>("_InventoryReportDetailsScreen");
    ASSERT_EVENTUALLY(!details->loading());
    const QList<InventoryReportProductModel> lines = details->_filteredProducts();
    ASSERT_EQ(lines.size(), 3);
    int losses = 0, gains = 0;
    // A difference of zero would be counted as a gain, so the two totals always add up to the
    // three lines.
    for (const InventoryReportProductModel &l : lines)
        (l.difference < 0 ? losses : gains) += 1;
    EXPECT_EQ(losses, 2);
    EXPECT_EQ(gains, 1);
}
