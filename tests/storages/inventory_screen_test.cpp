#include "controllers/stocktaking/stocktaking_controller.h"
#include "core/localization/app_language.h"
#include "core/routers/route_table.h"
#include "core/session/session_context.h"
#include "storages_fixture.h"
#include "support/eventually.h"
#include "views/inventory/inventory_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace storages_test;

namespace {

class InventoryScreenTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        activeLanguageObs().set(AppLanguage::English);
        SessionState state;
        state.userId = "u1";
        state.organizationId = "org-1";
        SessionContext::publish(state);
        storage("main-1", "org-1", "Main storage", 1);
        storage("fridge", "org-1", "Pharmacy fridge");
        sql("INSERT INTO stocktakings (id, organization_id, title, type, status, storage_id, created_at) VALUES "
            "('a', 'org-1', 'Year end', 'primary', 'approved', 'main-1', '2026-01-05T10:00:00'), "
            "('b', 'org-1', 'Fridge check', 'seasonal', 'pending', 'fridge', '2026-02-01T10:00:00'), "
            "('c', 'org-2', 'Elsewhere', 'custom', 'pending', NULL, '2026-02-02T10:00:00')");
    }
    void TearDown() override
    {
        SessionContext::clear();
        activeLanguageObs().set(AppLanguage::Arabic);
        DatabaseTest::TearDown();
    }
    QStringList rows(InventoryScreen &screen)
    {
        QStringList out;
        auto *list = screen.findChild<QListWidget *>("inventory_list");
        for (int i = 0; list && i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    StocktakingService service;
    StoragesService storages;
};

} // namespace

TEST_F(InventoryScreenTest, ListsThePharmacysStocktakingsWithTheirStorages)
{
    StocktakingController controller(*auth, service);
    controller.firstLoadHoldMs = 0;
    InventoryScreen screen(&controller, &storages);
    ASSERT_EVENTUALLY(rows(screen).size() == 2 && screen.storageNames().size() == 2 &&
                      rows(screen).first().endsWith("Pharmacy fridge"));
    EXPECT_EQ(rows(screen),
              (QStringList{"Fridge check · Seasonal · Pending · 01/02/2026 · Pharmacy fridge",
                           "Year end · Primary · Approved · 05/01/2026 · Main storage"}));
    EXPECT_EQ(screen.allColumns().size(), 8);
    EXPECT_EQ(screen.selectedColumns(), screen.allColumns());
    EXPECT_EQ(screen.allColumns().first(), "Inventory Number");

    auto *search = screen.findChild<QLineEdit *>("inventory_search");
    ASSERT_TRUE(search);
    QTest::keyClicks(search, "approved");
    EXPECT_EQ(rows(screen).size(), 1);
    EXPECT_TRUE(rows(screen).first().startsWith("Year end"));
    search->clear();
    EXPECT_EQ(rows(screen).size(), 2);
}

TEST(InventoryRouteTest, TheDrawersRouteOpensTheInventoryScreen)
{
    registerInventoryRoutes();
    EXPECT_TRUE(RouteTable::hasScreen(QStringLiteral("/inventory_screen")));
    std::unique_ptr<QWidget> page(getScreenForRoute(QStringLiteral("/inventory_screen")));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->findChild<InventoryScreen *>() || qobject_cast<InventoryScreen *>(page.get()));
}
