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
#include "views/inventory/screens/add_category_to_inventory.h"
#include "views/inventory/screens/transition_inventory_screen.h"
#include "core/widgets/my_text_field.h"
#include "services/storages/storages_service.h"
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

TEST_F(InventoryStandinTest, TheCashierCountsAScannedProductOnThePendingStocktaking)
{
    signInAs("employee@demo.kavelo.test");
    const QString id = QString::fromStdString(kPending);
    // A demo product with a code that the stocktaking has no line of yet.
    const syncdb::Rows free = awaitTask(PowerSyncManager::db().getAll(
        "SELECT p.id, p.bar_code FROM products p JOIN organization_products op ON op.product_id = p.id "
        "WHERE op.organization_id = ? AND p.bar_code IS NOT NULL AND p.bar_code <> '' AND p.id NOT IN "
        "(SELECT product_id FROM stocktaking_products WHERE stocktaking_id = ? AND deleted_at IS NULL) ORDER BY p.id LIMIT 1",
        {org, id}));
    ASSERT_EQ(free.size(), 1);
    const QString productId = free.first().value("id").toString();
    const QString code = free.first().value("bar_code").toString();

    std::unique_ptr<QWidget> form;
    TransitionInventoryScreen::formOpener() = [&form](TransitionInventoryScreen *, QWidget *opened) -> QCoro::Task<void> {
        form.reset(opened);
        co_return;
    };
    TransitionInventoryScreen::Services services;
    services.auth = &registry->get<AuthController>();
    services.stocktakings = &registry->get<StocktakingService>();
    services.storages = &registry->get<StoragesService>();
    auto screen = std::make_unique<TransitionInventoryScreen>(InventoryViewType::all, id, std::nullopt, services);
    screen->resize(1280, 720);
    screen->show();
    ASSERT_EVENTUALLY(!screen->detailsController()->isLoading && screen->detailsController()->products.size() >= 35);
    const int before = int(screen->detailsController()->products.size());

    awaitTask(screen->_openInventoryItemForm());
    auto *count = qobject_cast<AddCategoryToInventory *>(form.get());
    ASSERT_NE(count, nullptr);
    count->show();
    awaitTask(count->_handleScannedCode(code));
    ASSERT_EVENTUALLY(count->selectedProduct() && !count->isLoadingContext());
    EXPECT_EQ(count->selectedProduct()->productId, productId);
    if (count->costPriceController->text().isEmpty())
        count->costPriceController->setText("3");
    count->numberBoxesController->setText("4");
    awaitTask(count->_onSave());
    EXPECT_FALSE(count->selectedProduct().has_value()); // reset for the next product

    // The live query shows the line; the stand-in holds it after upload.
    ASSERT_EVENTUALLY(int(screen->detailsController()->products.size()) == before + 1);
    QString lineId;
    for (const StocktakingProductModel &l : screen->detailsController()->products)
        if (l.productId == productId)
            lineId = l.id.value_or(QString());
    ASSERT_FALSE(lineId.isEmpty());
    const auto held = [this, &lineId] {
        const auto row = server->row("stocktaking_products", lineId.toStdString());
        return row.is_object() && row.value("stocktaking_id", "") == kPending && row.value("product_packs_count", 0) == 4;
    };
    ASSERT_EVENTUALLY_WITHIN(held(), 30000);
    TransitionInventoryScreen::formOpener() = {};
    form.reset();
}
