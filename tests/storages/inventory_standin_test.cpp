// Against the stand-in: the demo manager opens "Inventory" from the drawer and sees the seeded
// stocktakings; the demo cashier marks himself ready on the pending one and the server holds the
// change that the manager's next sync brings.
#include "start_flow/start_fixture.h"

#include "bindings/registry.h"
#include "controllers/stocktaking/stocktaking_controller.h"
#include "controllers/stocktaking/stocktaking_details_controller.h"
#include "core/session/session_context.h"
#include "services/stocktaking/stocktaking_service.h"
#include "crypto.h"
#include "support/await_task.h"
#include "core/routers/route_table.h"
#include "views/ads/screens/drawer_items.h"
#include "views/inventory/inventory_screen.h"
#include "views/inventory/widgets/inventory_card.h"


namespace {

class InventoryStandinTest : public StartFlowTest {
protected:
    void signInAs(const char *email) { org = signInPublishAndSync(email); }
    void TearDown() override
    {
        SessionContext::clear();
        StartFlowTest::TearDown();
    }
    QString org;
};

const std::string kPending = standin::stableUuid("stocktaking:demo:pending");

} // namespace

TEST_F(InventoryStandinTest, TheManagerSeesTheSeededStocktakingsFromTheDrawer)
{
    signInAs(kDemoManager);
    // The drawer's "Inventory" entry and the page its route builds.
    QStringList routes;
    for (const DrawerEntity &e : getDrawerItems(AppLanguage::English))
        if (e.title == "Inventory")
            routes << e.routeName;
    ASSERT_EQ(routes, QStringList{"/inventory_screen"});
    std::unique_ptr<QWidget> page(getScreenForRoute(routes.first()));
    auto *screen = qobject_cast<InventoryScreen *>(page.get());
    if (!screen)
        screen = page->findChild<InventoryScreen *>(); // behind the route's gate
    ASSERT_NE(screen, nullptr);
    ASSERT_EVENTUALLY(screen->cards().size() >= 2);
    const InventoryCard *pending = nullptr;
    for (const InventoryCard *card : screen->cards())
        if (card->stocktaking().id == std::optional<QString>(QString::fromStdString(kPending)))
            pending = card;
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->stocktaking().readyEmployeesCount, 1);
    EXPECT_EQ(pending->stocktaking().totalEmployeesCount, 2);
    EXPECT_TRUE(pending->findChild<QWidget *>("card_ready_chip"));
    EXPECT_TRUE(pending->findChild<QWidget *>("card_image")); // the seeded picture decodes
    EXPECT_TRUE(pending->findChild<QWidget *>("card_confirm"));
}

TEST_F(InventoryStandinTest, TheCashierMarksHimselfReady)
{
    signInAs("employee@demo.kavelo.test");
    const QString id = QString::fromStdString(kPending);
    StocktakingDetailsController details(&registry->get<AuthController>(), id, registry->get<StocktakingService>());
    details.onInit();
    ASSERT_EVENTUALLY(details.products.size() >= 35 && details.currentUserStocktakingEmployee().has_value());
    QSet<QString> counters;
    for (const StocktakingProductModel &line : details.products)
        counters.insert(line.countedByName.value_or(QString()));
    EXPECT_EQ(counters.size(), 2); // both demo people counted
    EXPECT_EQ(details.currentUserStocktakingEmployee()->status, "pending");
    const std::string row = details.currentUserStocktakingEmployee()->id->toStdString();

    ASSERT_TRUE(awaitTask(details.markMyselfReady()));
    ASSERT_EVENTUALLY_WITHIN(server->row("stocktaking_employees", row).value("status", "") == "ready", 30000);
    // The row as the server holds it now, which the manager's next sync brings down.
    EXPECT_EQ(server->row("stocktaking_employees", row).value("stocktaking_id", ""), kPending);
    details.onClose();
}
