// The item and stocktaking report screens over the pharmacy database: the hub's tiles, the report
// right of a direct route, the cost gate of the current stock, the reorder presets, the expiry
// filter and charts, and the stocktaking cards and lines.

#include "stock_reports_fixture.h"
#include "storages/storages_fixture.h"

#include "views/reports/widgets/report_layout.h"
#include "views/reports/screens/categories/current_item_reports_screen.h"
#include "services/reports/figure_bases.h"
#include "views/reports/screens/item_report_screen_kit.h"
#include "support/language_scope.h"
#include "views/reports/screens/categories/items_reports_dashboard.h"
#include "views/reports/screens/categories/reorder_point_items_report.h"
#include "views/reports/screens/categories/reports_expired_items_screen.h"
#include "views/reports/screens/inventory_reports/inventory_report_details_screen.h"
#include "views/reports/screens/inventory_reports/inventory_reports_screen.h"
#include "views/reports/widgets/report_export_menu_button.h"
#include "views/reports/widgets/report_menus.h"

#include "controllers/drawer/drawer_screen_controller.h"
#include "controllers/header/header_controller.h"
#include "core/cache/cache_controller.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/responsive.h"
#include "core/widgets/modal_layer.h"
#include "services/auth/auth_service.h"
#include "services/report_export_service.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Test bed for the report screens: SetUp registers lazy services and controllers, signs in a
// manager and shows a 1280 by 800 window. A test then puts rows in the database, opens a screen
// with open(), waits with loaded() and reads the widgets by object name. Screens belong to the
// window and controllers to the registry, so a controller can outlive the screen that took it.
class ItemReportScreensTest : public StockReportsTest {
protected:
    storages_test::NoApi api;
    storages_test::OfflineNetwork network;
    // The AuthService factory dereferences this pointer when it runs, so the cache has to exist
    // before that service is first asked for and stay until the service is gone.
    std::unique_ptr<CacheController> cache;
    QWidget window;
    // The expectations compare English texts, so English holds for the whole test. A test that
    // needs another language opens a nested LanguageScope, which gives way to this one again when
    // it ends.
    LanguageScope english{AppLanguage::English};

    void SetUp() override
    {
        // The base goes first: what follows registers into the registry and signs in for the
        // pharmacy that the base class provides.
        StockReportsTest::SetUp();
        // Without a slide a sheet or dialog is in place as soon as events are processed, so tests
        // can read it without waiting for an animation.
        ModalLayer::slideDurationMs() = 0;
        cache = std::make_unique<CacheController>();
        // The factory captures this and reads the fixture's members on creation, not now. The
        // service therefore works on the same cache that signIn() writes to.
        registry.lazy<AuthService>([this](Registry &) { return std::make_unique<AuthService>(api, *cache, network); });
        registerStockControllers();
        registry.lazy<DrawerScreenController>([](Registry &) { return std::make_unique<DrawerScreenController>(); });
        registry.lazy<HeaderController>([](Registry &) { return std::make_unique<HeaderController>(); });
        // A manager with an empty permission list passes the gates, so tests that are not about
        // rights need no further sign-in; the gate tests sign in again as an employee.
        signIn(QStringLiteral("manager"), {});
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        showAt(1280);
    }
    // Undoes the test from the outside in: hooks, widgets, pending events, the stored role and
    // then the base. The widgets go before the base class takes down what they were built on.
    void TearDown() override
    {
        // The hooks are static and would carry over into the next test. The exporter one also
        // captures a local list by reference, which is dead once the test body has returned.
        ItemReportScreen::exporterForTests() = nullptr;
        _InventoryReportDetailsScreen::loaderForTests() = nullptr;
        // Direct children are enough, since deleting a widget deletes its descendants. A recursive
        // list would hold pointers to widgets already freed by an earlier turn of the loop.
        for (QWidget *w : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            delete w;
        QCoreApplication::processEvents();
        // The stored role would name the pharmacy to the tests that run without one.
        cache->write(QStringLiteral("selectedRole"), std::nullopt, true);
        StockReportsTest::TearDown();
    }
    // These are factories, not instances: a controller comes into being when a screen or
    // controller<C>() first takes it. The permission test relies on this to prove that a locked
    // screen took none.
    void registerStockControllers()
    {
        registry.lazy<CurrentItemsReportController>([](Registry &) { return std::make_unique<CurrentItemsReportController>(); });
        registry.lazy<ReorderPointReportController>([](Registry &) { return std::make_unique<ReorderPointReportController>(); });
        registry.lazy<ExpiredItemsReportController>([](Registry &) { return std::make_unique<ExpiredItemsReportController>(); });
        registry.lazy<InventoryReportController>([](Registry &) { return std::make_unique<InventoryReportController>(); });
    }
    // The selected role (what the sign-in service reads) and the published session (what the
    // export right reads).
    void signIn(const QString &type, const QStringList &permissions)
    {
        // Starting from an explicit array keeps "permissions" an array when the list is empty; a
        // default-constructed json value would be written as null.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString &p : permissions)
            list.push_back(p.toStdString());
        // The double braces around "id" matter: they make "organization" an object, where a single
        // pair would become an array of two strings. Type, permissions and organization repeat
        // what the session below gets, so both sources agree on who is signed in.
        const nlohmann::ordered_json role{{"id", "role-1"}, {"type", type.toStdString()}, {"permissions", list},
                                          {"organization", {{"id", kOrg.toStdString()}}}};
        cache->write(QStringLiteral("selectedRole"), role, true);
        SessionState s;
        s.userId = QStringLiteral("u1");
        s.organizationId = kOrg;
        s.roleType = type;
        s.permissions = permissions;
        // Screens that are already open are not rebuilt by this helper. Tests that change the
        // operator under an open screen call readRoleGates() on it afterwards.
        SessionContext::publish(s);
    }
    // The window and both global size helpers get the same size, because layouts may read either.
    // Call it before opening a screen, as a screen built earlier was laid out for the old width.
    void showAt(int width)
    {
        window.resize(width, 800);
        ScreenUtil::measure(QSizeF(width, 800));
        SizeConfig::init(QSizeF(width, 800));
        window.show();
        QCoreApplication::processEvents();
    }
    // Adding the screen to the layout makes the window its parent, so the pointer stays valid
    // until the test deletes it or TearDown does. The screen is shown on return but its data may
    // still be loading; loaded() waits for that.
    template <typename T>
    T *open(T *screen)
    {
        window.layout()->addWidget(screen);
        QCoreApplication::processEvents();
        return screen;
    }
    template <typename C>
    C &controller()
    {
        return registry.get<C>();
    }
    // Waits for the controller of type C to finish, then lets the widgets catch up. It returns
    // void because a fatal gtest assertion leaves the function without a value.
    template <typename C>
    void loaded()
    {
        ASSERT_EVENTUALLY(!controller<C>().isLoading.get());
        // Several rounds, since handling one event can post another: a finished load can queue a
        // rebuild, which in turn can queue a layout.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Reads the accessible name and not a label text, so the title may be any kind of widget. The
    // titles come in the order findChildren() walks the tree, which the tests compare with the
    // expected order of the cards.
    QStringList cardTitles(ReportCardList *list) const
    {
        QStringList out;
        for (const QWidget *title : list->findChildren<QWidget *>(QStringLiteral("reportCardTitle")))
            out << title->accessibleName();
        return out;
    }
    // Returns the value of the first field with this label. A missing field yields a marker of its
    // own, so it cannot be mistaken for a field that is there with an empty value.
    static QString valueOf(const QList<ReportTextMap> &fields, const QString &label)
    {
        for (const ReportTextMap &f : fields)
            if (f.value("label") == label)
                return f.value("value");
        return QStringLiteral("<none>");
    }
    static QStringList labelsOf(const QList<ReportTextMap> &fields)
    {
        QStringList out;
        for (const ReportTextMap &f : fields)
            out << f.value("label");
        return out;
    }
};

// The two costs are separate on purpose: valuation goes into costPrice, which the item value is
// worked out from, and display into displayCostPrice, which is the cost shown to the reader.
CurrentItemReportModel stockRow(const QString &name, double quantity, qint64 limit, double valuation = 0, double display = 0)
{
    CurrentItemReportModel r;
    r.name = name;
    r.quantity = quantity;
    r.reorderLimit = limit;
    r.costPrice = valuation;
    r.displayCostPrice = display;
    return r;
}

} // namespace

// --- Items reports dashboard ---

TEST_F(ItemReportScreensTest, TheProfitTileNeedsTheProfitabilityRightAndTheCostPrices)
{
    // The fixture's manager lists no permission and still gets all seven tiles, with the profit
    // tile last.
    auto *hub = open(new ItemsReportsDashboard);
    ASSERT_EQ(hub->tiles().size(), 7);
    EXPECT_EQ(hub->tiles().last().title, "Item Profit Reports");
    EXPECT_EQ(hub->tiles().last().routeName, "/per_item_profitability_report_screen");

    // tiles() reads the session on each call, so the count changes without a new hub. Having the
    // profitability right but hidden costs gives 6, lacking the right gives 6, and having the
    // right with visible costs gives 7.
    signIn("employee", {"reports", "reports_profitability", "hide_cost_prices"});
    EXPECT_EQ(ItemsReportsDashboard::tiles().size(), 6);
    signIn("employee", {"reports", "reports_items"});
    EXPECT_EQ(ItemsReportsDashboard::tiles().size(), 6);
    signIn("employee", {"reports", "reports_profitability"});
    EXPECT_EQ(ItemsReportsDashboard::tiles().size(), 7);
}

// The hub's title is the section the crumb of every item report names, and its tile names the page
// it opens as that page is titled, in each language.
TEST_F(ItemReportScreensTest, TheHubNamesItselfAndItsPagesAsTheirCrumbsAndTitlesDo)
{
    // The screen is built and deleted inside the nested scope, so its title is made in the
    // language of that turn and no screen of the previous language is left in the layout.
    for (const AppLanguage language : {AppLanguage::Arabic, AppLanguage::English, AppLanguage::Turkish}) {
        LanguageScope scope(language);
        SCOPED_TRACE(languageCode(language).toStdString());
        auto *current = open(new CurrentItemReportsScreen);
        QLabel *title = nullptr;
        ASSERT_EVENTUALLY((title = current->findChild<QLabel *>("reportHeaderTitle")) != nullptr);
        EXPECT_EQ(ItemsReportsDashboard::title(), ItemReportScreenKit::sectionTitle());
        const QList<DepartmentEntity> tiles = ItemsReportsDashboard::tiles();
        // The tile is looked up by its route, which does not change with the language, and its
        // title is then compared with the header of the page that route stands for.
        const auto tile = std::find_if(tiles.begin(), tiles.end(),
                                       [](const DepartmentEntity &e) { return e.routeName == "/current_item_reports_screen"; });
        ASSERT_NE(tile, tiles.end());
        EXPECT_EQ(tile->title, title->text());
        delete current;
    }
}

TEST_F(ItemReportScreensTest, TheHubGridFollowsTheWindowWidth)
{
    // The column count does not simply shrink with the width: 1100 gives two columns while the
    // narrower 900 gives three. At 1200 the hub has four columns and drops its app bar, so each
    // band needs a case of its own.
    const QList<QPair<int, int>> cases{{1200, 4}, {1100, 2}, {900, 3}, {700, 2}};
    for (const auto &[width, columns] : cases) {
        showAt(width);
        auto *hub = open(new ItemsReportsDashboard);
        ASSERT_TRUE(hub->grid());
        EXPECT_EQ(hub->grid()->columns(), columns) << width;
        EXPECT_EQ(bool(hub->findChild<QWidget *>("report_app_bar")), width < 1200) << width;
        // The next width gets a hub built from scratch, and the old one takes no room in the
        // layout.
        delete hub;
    }
}

// --- The report right of a direct route ---

TEST_F(ItemReportScreensTest, WithoutTheReportRightAScreenShowsTheNoPermissionStateAndTakesNoController)
{
    // The general "reports" right is there, but the one for sales opens neither the item report
    // nor the stocktaking report.
    signIn("employee", {"reports", "reports_sales"});
    auto *items = open(new CurrentItemReportsScreen);
    auto *counts = open(new InventoryReportsScreen);
    EXPECT_TRUE(items->findChild<QWidget *>("report_no_permission"));
    EXPECT_TRUE(counts->findChild<QWidget *>("report_no_permission"));
    // The factories were registered in SetUp, yet this stays false until a controller is actually
    // taken. It shows that a locked screen starts no load behind the no-permission state.
    EXPECT_FALSE(registry.isControllerRegistered<CurrentItemsReportController>());
    EXPECT_FALSE(registry.isControllerRegistered<InventoryReportController>());

    // An operator with the right takes over: the report replaces the state in place.
    signIn("employee", {"reports", "reports_items"});
    // Both open screens are told to read the rights again. The new operator has the item right
    // alone, so the first screen changes and the second keeps its no-permission state.
    items->readRoleGates();
    counts->readRoleGates();
    QCoreApplication::processEvents();
    EXPECT_FALSE(items->findChild<QWidget *>("report_no_permission"));
    EXPECT_TRUE(registry.isControllerRegistered<CurrentItemsReportController>());
    EXPECT_TRUE(counts->findChild<QWidget *>("report_no_permission"));
}

// --- Current items ---

TEST_F(ItemReportScreensTest, CurrentItemRowsShowTheDisplayCostAndValueAtTheValuationCost)
{
    // No average cost, a cost price of 0 and a last purchase of 12.5.
    const CurrentItemReportModel r = stockRow("Panadol", 12, 5, 0, 12.5);
    // Twelve units with a valuation of 0 and a display cost of 12.5: "Cost Price" shows 12.50,
    // while "Item Value" is 12 × 0 = 0.00. The shown cost must not leak into the value.
    const QList<ReportTextMap> fields = currentItemCardFields(r, true);
    EXPECT_EQ(labelsOf(fields), (QStringList{"Quantity", "Cost Price", "Public Price", "Item Value"}));
    EXPECT_EQ(valueOf(fields, "Quantity"), "12"); // the app's one quantity form
    // 304 / 3 is 101.3333…, which the quantity form cuts to three decimals; the whole number 12
    // above shows none.
    EXPECT_EQ(valueOf(currentItemCardFields(stockRow("Acamol", 304.0 / 3, 5, 0, 12.5), true), "Quantity"), "101.333");
    EXPECT_EQ(valueOf(fields, "Cost Price"), "12.50");
    EXPECT_EQ(valueOf(fields, "Item Value"), "0.00");
    // The cost gate takes away two fields, the cost price and the item value, since the value
    // would let a reader work out the cost. The export loses the same two columns, from 10 to 8.
    EXPECT_EQ(labelsOf(currentItemCardFields(r, false)), (QStringList{"Quantity", "Public Price"}));
    EXPECT_FALSE(labelsOf(currentItemDetailFields(r, false)).contains("Cost Price"));
    EXPECT_EQ(valueOf(currentItemDetailFields(r, true), "Expiry Date"), "-");
    EXPECT_EQ(currentItemExportRow(r, true).size(), 10);
    EXPECT_EQ(currentItemExportRow(r, false).size(), 8);
    // A missing expiry date is a dash on the detail sheet but an empty last cell in the export.
    EXPECT_EQ(currentItemExportRow(r, true).last(), "");

    // Zero or less is checked before the reorder limit: 0 with a limit of 3 is also under its
    // limit, yet gets red and not orange. The limit itself counts as reached (5 of 5), one unit
    // above it does not (5 of 4), and half a unit is still stock.
    const QList<std::tuple<double, qint64, std::optional<QRgb>>> accents{
        {5, 5, 0xFFF4A261}, {5, 4, std::nullopt}, {0, 3, 0xFFEF4444}, {-2, 0, 0xFFEF4444}, {0.5, 0, std::nullopt}};
    for (const auto &[q, limit, colour] : accents) {
        const std::optional<QColor> accent = _stockAccent(stockRow("x", q, limit));
        EXPECT_EQ(accent.has_value(), colour.has_value()) << q << " " << limit;
        // Both sides must hold a value before they are dereferenced; a mismatch has already been
        // reported by the line above.
        if (accent && colour)
            EXPECT_EQ(accent->rgba(), *colour) << q << " " << limit;
    }
}

// Two movements at 2 and 4, priced today at an average of 5: the card counts the shelf at today's
// average cost (10), not the 6 the movements carried, and says so where the figure stands.
TEST_F(ItemReportScreensTest, TheStockValueCardSaysItCountsTodaysQuantityAtTodaysAverageCost)
{
    record("a", "Amoxil", {{"avg_cost_price", 5.0}});
    move("a-1", "a", "in", 1, "2024-02-01T09:00:00.000", {{"cost_price", "2"}});
    move("a-2", "a", "in", 1, "2024-02-02T09:00:00.000", {{"cost_price", "4"}});
    auto *screen = open(new CurrentItemReportsScreen);
    loaded<CurrentItemsReportController>();
    auto *amount = screen->findChild<QLabel *>("inventory_total_amount");
    auto *label = screen->findChild<QLabel *>("inventory_total_label");
    ASSERT_TRUE(amount && label);
    EXPECT_EQ(amount->text(), "10.00");
    EXPECT_EQ(CurrentItemsReportController::kStockValuation, StockValuation::todaysAverageCost);
    // The note hangs on the amount and on its label, so the reader finds it whichever of the two
    // is pointed at.
    for (const QLabel *shown : {amount, label}) {
        EXPECT_EQ(shown->toolTip(), FigureBases::note(StockValuation::todaysAverageCost));
        EXPECT_TRUE(shown->toolTip().contains("at today's average cost"));
    }
    // Guards the tooltip checks above: if both valuations shared one text, they would pass
    // whichever basis the card used.
    EXPECT_NE(FigureBases::note(StockValuation::todaysAverageCost), FigureBases::note(StockValuation::eachMovementsOwnCost));
}

TEST_F(ItemReportScreensTest, CurrentItemsTotalAndExportFollowTheCostGate)
{
    // The stock comes out as Amoxil 3, Brufen 1 − 3 = −2 and Cetal 0. The other pharmacy holds 100
    // at 9, so a leak would add 900 to the total and could not go unnoticed.
    record("a", "Amoxil", {{"avg_cost_price", 2.0}, {"reorder_limit", 1}});
    move("a-in", "a", "in", 3, "2024-02-01T09:00:00.000");
    record("b", "Brufen", {{"avg_cost_price", 4.0}, {"reorder_limit", 1}});
    move("b-in", "b", "in", 1, "2024-02-01T09:00:00.000");
    move("b-out", "b", "out", 3, "2024-02-02T09:00:00.000");
    record("c", "Cetal", {{"cost_price", 1.0}});
    record("z", "Other pharmacy", {{"avg_cost_price", 9.0}}, kOtherOrg);
    move("z-in", "z", "in", 100, "2024-02-01T09:00:00.000", {}, kOtherOrg);

    auto *screen = open(new CurrentItemReportsScreen);
    loaded<CurrentItemsReportController>();
    ASSERT_TRUE(screen->cardList());
    // Cetal has no movement at all and is still listed, with a quantity of 0.
    EXPECT_EQ(cardTitles(screen->cardList()), (QStringList{"Amoxil", "Brufen", "Cetal"}));
    // 3 × 2; Brufen, two below zero, holds no stock to be worth anything, and the other pharmacy's
    // stock is not here.
    auto *amount = screen->findChild<QLabel *>("inventory_total_amount");
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->text(), "6.00");

    ReportExportJob job = screen->exportJob();
    EXPECT_EQ(job.fileBase, "current_items_report");
    EXPECT_EQ(job.headers.size(), 10);
    // Three items and the total row. Index 8 is "Item Value" as long as all ten columns are
    // chosen, with the expiry date after it.
    ASSERT_EQ(job.rows.size(), 4);
    EXPECT_EQ(job.rows.last().first(), "Total");
    EXPECT_EQ(job.rows.last().at(8), "6.00");

    // "Item Name" left out: the total row keeps its amount under "Item Value".
    QStringList chosen = CurrentItemReportsScreen::columns(true);
    // Once a column is left out the fixed index no longer holds, so the amount is found through
    // the headers from here on.
    chosen.removeAll("Item Name");
    screen->setSelectedColumns(chosen);
    job = screen->exportJob();
    EXPECT_EQ(job.headers.first(), "Item Group");
    EXPECT_EQ(job.rows.last().at(job.headers.indexOf("Item Value")), "6.00");
    // The word "Total" stands in the "Item Name" column and leaves with it; the amount has its own
    // column and stays.
    EXPECT_FALSE(job.rows.last().contains("Total"));
    // detailSelection() is the chosen columns followed by three further rows, so what remains
    // after skipping the chosen ones must be exactly those three.
    EXPECT_EQ(screen->detailSelection().mid(chosen.size()), (QStringList{"Active Ingredient", "Number of Strips", "Pill count"}));
    // The detail sheet keeps the three rows whatever the choice, and the chosen ones.
    QCoreApplication::processEvents();
    // Tapping the card opens the sheet as a layer over the window, so it is searched from the
    // window and not from the screen.
    screen->cardList()->tapItem(0);
    ASSERT_EVENTUALLY(window.findChild<QWidget *>("reportDetailSheet"));
    QStringList rows;
    for (const QWidget *row : window.findChild<QWidget *>("reportDetailSheet")->findChildren<QWidget *>("reportDetailRow"))
        rows << row->findChildren<QLabel *>().value(0)->text();
    EXPECT_TRUE(rows.contains("Active Ingredient")) << rows.join('|').toStdString();
    EXPECT_TRUE(rows.contains("Item Group"));
    EXPECT_FALSE(rows.contains("Item Name"));
    // Closes the sheet so that it does not lie over the screen for the steps that follow.
    if (ModalLayer *layer = ModalLayer::topmost(&window))
        layer->finish();
    QCoreApplication::processEvents();

    // "Zero" and "Negative": the red cards only, and the bar sums them.
    screen->setSelectedColumns({});
    // The empty choice set just before brings all columns back. The two filters add up: an item
    // passes when it is at zero or below zero.
    controller<CurrentItemsReportController>().toggleStockFilter(StockLevelFilter::zero, true);
    controller<CurrentItemsReportController>().toggleStockFilter(StockLevelFilter::negative, true);
    // The filter takes effect after a pause, so the cards are polled and not read straight away.
    ASSERT_EVENTUALLY((cardTitles(screen->cardList()) == QStringList{"Brufen", "Cetal"}));
    EXPECT_EQ(screen->findChild<QLabel *>("inventory_total_amount")->text(), "0.00");

    // Cost prices hidden: eight columns, no bar, no total row.
    signIn("employee", {"reports", "reports_items", "hide_cost_prices", "item_reports_export"});
    screen->readRoleGates();
    QCoreApplication::processEvents();
    // processEvents() at this level does not carry out deleteLater(). Sending the deferred deletes
    // by hand makes sure that a bar already given up cannot still be found by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screen->findChild<QLabel *>("inventory_total_amount"));
    job = screen->exportJob();
    EXPECT_EQ(job.headers.size(), 8);
    EXPECT_FALSE(job.headers.contains("Cost Price"));
    // The zero and negative filters are still on, so Brufen and Cetal remain, and no total row
    // follows them.
    EXPECT_EQ(job.rows.size(), 2);
}

TEST_F(ItemReportScreensTest, ItemsWithoutExpirySortLast)
{
    CurrentItemReportModel early = stockRow("b", 1, 0);
    early.expireDate = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    CurrentItemReportModel late = stockRow("c", 1, 0);
    late.expireDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    // The rows go in with the undated one first and the later date before the earlier one, so the
    // expected order b, c, a can only come from the sort.
    const QList<QStringList> rows =
        currentItemExportRows({stockRow("a", 1, 0), late, early}, CurrentItemsSort::expiryOldest, false);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).first(), "b");
    EXPECT_EQ(rows.at(1).first(), "c");
    EXPECT_EQ(rows.at(2).first(), "a");
    EXPECT_EQ(rows.at(2).last(), "");
}

// --- Reorder point ---

TEST_F(ItemReportScreensTest, ReorderStatusesAndTheirTexts)
{
    // One unit or less is out of stock, even when it is above the limit, as 1 with a limit of 0
    // shows. Above that the limit is inclusive: 3 of 3 is "Reorder", while 1.5 over a limit of 0
    // is in stock.
    const QList<std::tuple<double, double, QString>> cases{{1, 0, "Out of Stock"}, {1.5, 0, "In Stock"}, {3, 3, "Reorder"}};
    for (const auto &[q, limit, text] : cases)
        EXPECT_EQ(_statusLabel(ReorderPointReportModel::statusOf(q, limit)), text) << q << " " << limit;
    // Takes over from the fixture's English until the end of the test, so English expectations
    // have to stand above this line.
    LanguageScope turkish(AppLanguage::Turkish);
    EXPECT_EQ(_statusLabel(ReorderStatus::ok), "Stokta var");
    EXPECT_EQ(_statusLabel(ReorderStatus::outOfStock), "Stokta yok");
}

TEST_F(ItemReportScreensTest, TheReorderCardsSayWhatTheyCountOfTheListedItems)
{
    // One item for each case: Amoxil with 1 unit is out of stock, Brufen with 20 over a limit of
    // 10 is in stock, and Nurofen with 3 under a limit of 5 is due for reorder.
    record("a", "Amoxil", {{"reorder_limit", 0}});
    move("a-in", "a", "in", 1, "2024-02-01T09:00:00.000");
    record("b", "Brufen", {{"reorder_limit", 10}});
    move("b-in", "b", "in", 20, "2024-02-01T09:00:00.000");
    record("n", "Nurofen", {{"reorder_limit", 5}});
    move("n-in", "n", "in", 3, "2024-02-01T09:00:00.000");

    auto *screen = open(new ReorderPointItemsReport);
    loaded<ReorderPointReportController>();
    // Three listed, whatever their status; the cards count parts of them and each says which.
    EXPECT_EQ(cardTitles(screen->cardList()), (QStringList{"Amoxil", "Brufen", "Nurofen"}));
    auto *kpis = screen->findChild<QWidget *>("reorder_point_kpis");
    ASSERT_TRUE(kpis);
    QStringList tips;
    for (const CustomLabeledContainer *card : kpis->findChildren<CustomLabeledContainer *>())
        tips << card->toolTip();
    // Two cards in a fixed order, reorder first. Their tooltips are compared with the functions
    // that word them, so a change of wording needs no change here.
    EXPECT_EQ(tips, (QStringList{ReorderPointItemsReport::_reorderCardNote(), ReorderPointItemsReport::_outOfStockCardNote()}));
    // The second card counts Amoxil, which has one unit left: its title says what it counts.
    QStringList texts;
    for (const QLabel *label : kpis->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Items with one unit or less")) << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.contains("Out of Stock Items"));
    auto *note = kpis->findChild<QLabel *>("reorder_point_kpis_note");
    ASSERT_TRUE(note);
    // The 3 is the number of listed items, not the sum of the cards: Brufen is in the list and
    // counted by neither.
    EXPECT_TRUE(note->text().contains("The list shows every item (3) with its status")) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains("out-of-stock ones included"));
}

TEST_F(ItemReportScreensTest, NotificationArgumentsPresetTheReorderFilters)
{
    // Amoxil holds 1 and Brufen 20. Nurofen has an outgoing movement and no incoming one, which
    // puts it at −2.
    record("a", "Amoxil", {{"reorder_limit", 0}});
    move("a-in", "a", "in", 1, "2024-02-01T09:00:00.000");
    record("b", "Brufen", {{"reorder_limit", 10}});
    move("b-in", "b", "in", 20, "2024-02-01T09:00:00.000");
    record("n", "Nurofen", {{"reorder_limit", 2}});
    move("n-out", "n", "out", 2, "2024-02-01T09:00:00.000");

    auto *below = open(new ReorderPointItemsReport({{"argument", "reorder:below_point"}}));
    loaded<ReorderPointReportController>();
    // Amoxil (limit 0) and Brufen (above its limit) are hidden; Nurofen at −2 is under its limit.
    EXPECT_EQ(cardTitles(below->cardList()), (QStringList{"Nurofen"}));
    // The cards are not narrowed by the preset: Amoxil at 1 and Nurofen at −2 both have one unit
    // or less, so a 2 stands here while the list shows one item.
    auto *kpis = below->findChild<QWidget *>("reorder_point_kpis");
    ASSERT_TRUE(kpis);
    const QList<QLabel *> kpiLabels = kpis->findChildren<QLabel *>();
    QStringList kpiTexts;
    for (const QLabel *l : kpiLabels)
        kpiTexts << l->text();
    EXPECT_TRUE(kpiTexts.contains("2")) << kpiTexts.join('|').toStdString(); // Amoxil and Nurofen at most their limit
    // The model takes the limit before the quantity, and the export keeps that order: 10 is the
    // limit and 20 the stock. Both are written without decimals.
    EXPECT_EQ(reorderPointExportRows({ReorderPointReportModel{"Brufen", 10, 20, ReorderStatus::ok}}, ReorderPointSort())
                  .first(),
              (QStringList{"Brufen", "10", "20", "In Stock"}));
    // This deletes the screen alone. Its controller stays in the registry with the below-point
    // filter set, which the next opening has to replace with its own preset.
    delete below;

    auto *negative = open(new ReorderPointItemsReport({{"argument", "reorder:negative"}}));
    loaded<ReorderPointReportController>();
    // The controller kept from the first opening filters again after the chips' pause.
    ASSERT_EVENTUALLY((cardTitles(negative->cardList()) == QStringList{"Nurofen"}));
    auto *filter = negative->findChild<ReportFilterMenuButton *>("reorder_point_filter");
    ASSERT_TRUE(filter);
    // The preset has to reach the menu as well as the list: box 0 belongs to the negative filter
    // and is ticked, and box 1 is not.
    EXPECT_TRUE(filter->box(0)->isChecked());
    EXPECT_FALSE(filter->box(1)->isChecked());

    // Nothing left: the filtered empty text.
    controller<ReorderPointReportController>().toggleStockFilter(StockLevelFilter::negative, false);
    // With "negative" off and "zero" on nothing can match, because the quantities are 1, 20 and
    // −2.
    controller<ReorderPointReportController>().toggleStockFilter(StockLevelFilter::zero, true);
    ASSERT_EVENTUALLY(cardTitles(negative->cardList()).isEmpty());
    auto *empty = negative->cardList()->findChild<QLabel *>("reportCardEmptyText");
    EXPECT_EQ(empty->text(), "No matching items");
}

// --- Expired items ---

TEST_F(ItemReportScreensTest, ExpiryMonthLabelsUseLatinDigitsInEveryLanguage)
{
    // The label is the short month name and the year on two lines. The month follows the language
    // while the digits of the year do not, even in Arabic.
    EXPECT_EQ(expiryMonthLabel(QDate(2025, 3, 1)), "Mar\n2025");
    {
        LanguageScope arabic(AppLanguage::Arabic);
        EXPECT_EQ(expiryMonthLabel(QDate(2025, 3, 1)), QStringLiteral("مارس\n2025"));
    }
    LanguageScope turkish(AppLanguage::Turkish);
    EXPECT_EQ(expiryMonthLabel(QDate(2024, 8, 1)), QStringLiteral("Ağu\n2024"));
    // The width depends on the number of months as well as on the window: at 900, three months
    // take 836, but twelve take 984 and so make the chart wider than the window itself.
    EXPECT_EQ(ExpiryTrendChart::widthFor(12, 1280), 1200);
    EXPECT_EQ(ExpiryTrendChart::widthFor(3, 900), 836);
    EXPECT_EQ(ExpiryTrendChart::widthFor(12, 900), 984);
}

TEST_F(ItemReportScreensTest, TheExpiryScreenShowsBothChartsAndAppliesReversedDatesSwapped)
{
    // Today is 10 March, so 30 days ahead is 9 April. Amoxil expired yesterday, Brufen falls on
    // the last day that still counts as near, and Cetal, one day later, is not listed.
    setNow(QDateTime(QDate(2025, 3, 10), QTime(15, 0)));
    record("a", "Amoxil");
    move("a-in", "a", "in", 2, "2024-01-01T09:00:00.000", {{"expire_date", "2025-03-09"}});
    record("b", "Brufen");
    move("b-in", "b", "in", 3, "2024-01-01T09:00:00.000", {{"expire_date", "2025-04-09"}});
    record("c", "Cetal");
    move("c-in", "c", "in", 3, "2024-01-01T09:00:00.000", {{"expire_date", "2025-04-10"}});

    auto *screen = open(new ReportsExpiredItemsScreen);
    loaded<ExpiredItemsReportController>();
    EXPECT_EQ(cardTitles(screen->cardList()), (QStringList{"Amoxil", "Brufen"}));
    EXPECT_TRUE(screen->findChild<QWidget *>("expiry_donut"));
    auto *chart = screen->findChild<ExpiryTrendChart *>("expiry_trend_chart");
    ASSERT_TRUE(chart);
    // The trend has twelve points whatever the list holds; here the list has two items.
    EXPECT_EQ(chart->points().size(), 12);

    // The first text is trimmed, and as it is later than the second the two change places.
    // Brufen's 9 April lies inside the range too, so it is the expired status that leaves Amoxil
    // alone.
    screen->applyFilter(" 2025-06-30 ", "2025-01-01", ExpiryStatusFilter::expired);
    loaded<ExpiredItemsReportController>();
    // This reference is used again after the screen is deleted further down, which works because
    // the registry owns the controller and keeps it.
    auto &c = controller<ExpiredItemsReportController>();
    EXPECT_EQ(c.fromDate, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    EXPECT_EQ(c.toDate, QDateTime(QDate(2025, 6, 30), QTime(0, 0)));
    EXPECT_EQ(cardTitles(screen->cardList()), (QStringList{"Amoxil"}));
    // A text that is no date is no bound.
    screen->applyFilter("soon", "", ExpiryStatusFilter::all);
    loaded<ExpiredItemsReportController>();
    EXPECT_FALSE(c.fromDate.has_value());

    // A later opening from a notification shows every status without a range.
    screen->applyFilter("2025-04-01", "", ExpiryStatusFilter::nearToExpire);
    loaded<ExpiredItemsReportController>();
    // The near-to-expire status and the April bound stay behind in the controller. The second
    // opening must therefore clear them itself, or it would show the leftovers of the first.
    delete screen;
    auto *again = open(new ReportsExpiredItemsScreen({{"argument", "expiry:all"}}));
    loaded<ExpiredItemsReportController>();
    EXPECT_EQ(c.statusFilter.get(), ExpiryStatusFilter::all);
    EXPECT_FALSE(c.fromDate.has_value());
    EXPECT_EQ(cardTitles(again->cardList()), (QStringList{"Amoxil", "Brufen"}));
    // The export turns the stored 2025-03-09 into day, month and year. The quantity goes through
    // formatQty() on both sides, so this line does not fix its form.
    EXPECT_EQ(again->exportJob().rows.first(), (QStringList{"Amoxil", "Expired", "09/03/2025", formatQty(2.0)}));
}

TEST_F(ItemReportScreensTest, WithoutRowsTheDonutSaysNoItemsAndTheChartHasTwelveZeroMonths)
{
    setNow(QDateTime(QDate(2025, 3, 10), QTime(15, 0)));
    auto *screen = open(new ReportsExpiredItemsScreen);
    loaded<ExpiredItemsReportController>();
    // The donut and its empty state replace one another, so finding one means the other must be
    // absent.
    EXPECT_TRUE(screen->findChild<QWidget *>("expiry_donut_empty"));
    EXPECT_FALSE(screen->findChild<QWidget *>("expiry_donut"));
    auto *chart = screen->findChild<ExpiryTrendChart *>("expiry_trend_chart");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->points().size(), 12);
    // With nothing to plot the axis still reaches up to 10; a top of zero would leave the chart no
    // height to draw on.
    EXPECT_EQ(controller<ExpiredItemsReportController>().lineChartMaxY(), 10);
}

// The dialog works on a status of its own: clicking a chip marks the chip but leaves the
// controller's filter alone until it is applied.
TEST_F(ItemReportScreensTest, TheFilterDialogKeepsItsOwnStatusUntilApplied)
{
    auto *screen = open(new ReportsExpiredItemsScreen);
    loaded<ExpiredItemsReportController>();
    screen->openFilterDialog();
    QCoreApplication::processEvents();
    auto *chip = window.findChild<QPushButton *>("expiry_chip_expired");
    ASSERT_TRUE(chip);
    chip->click();
    // Looks the chip up again on each poll, because the pointer from before the click would be
    // stale if the dialog rebuilt its chips.
    auto selected = [this] {
        auto *c = window.findChild<QPushButton *>("expiry_chip_expired");
        return c && c->property("selectedChip").toBool();
    };
    ASSERT_EVENTUALLY(selected());
    EXPECT_EQ(controller<ExpiredItemsReportController>().statusFilter.get(), ExpiryStatusFilter::all);
    // Closes the dialog without applying it, so the choice made in it is dropped.
    if (ModalLayer *layer = ModalLayer::topmost(&window))
        layer->finish();
    QCoreApplication::processEvents();
}

// --- Stocktaking reports ---

TEST_F(ItemReportScreensTest, StocktakingCardLinesFollowTypeStatusAndCostGate)
{
    // Title and notes are left empty: the title line stays and reads as a dash, while the notes
    // line is left out. The status is in capitals to show that its label and colour do not depend
    // on the case.
    InventoryReportCardModel opening;
    opening.type = "primary";
    opening.status = "APPROVED";
    opening.countedValue = 120;
    opening.differenceCost = -4;
    auto labels = [](const QList<QPair<QString, QString>> &lines) {
        QStringList out;
        for (const auto &line : lines)
            out << line.first;
        return out;
    };
    EXPECT_EQ(labels(InventoryReportsScreen::cardLines(opening, true)),
              (QStringList{"Title", "Inventory Type", "Difference", "Total Opening Goods Balance", "Total Missing Cost", "Date",
                           "Approved At"}));
    EXPECT_FALSE(labels(InventoryReportsScreen::cardLines(opening, false)).contains("Total Opening Goods Balance"));
    EXPECT_EQ(InventoryReportsScreen::cardLines(opening, true).first().second, "-");
    EXPECT_EQ(InventoryReportsScreen::statusLabel(opening.status), "Approved");
    EXPECT_EQ(InventoryReportsScreen::statusColor(opening.status).rgba(), 0xFF6FD195);
    // A status without a label of its own falls back to "Pending".
    EXPECT_EQ(InventoryReportsScreen::statusLabel("draft"), "Pending");

    InventoryReportCardModel partial;
    // The partial flag wins over the "seasonal" type, and notes made of blanks count as no notes.
    partial.type = "seasonal";
    partial.isPartial = true;
    partial.notes = "  ";
    const auto lines = InventoryReportsScreen::cardLines(partial, true);
    EXPECT_EQ(lines.at(1).second, "Partial stocktaking");
    EXPECT_FALSE(labels(lines).contains("Total Opening Goods Balance"));
    EXPECT_FALSE(labels(lines).contains("Notes"));
    // The type is looked at first: without one the line is a dash, even though the partial flag is
    // still set.
    partial.type.clear();
    EXPECT_EQ(InventoryReportsScreen::cardLines(partial, true).at(1).second, "-");

    // The quantity is written with two decimals and the number of items as a whole number, each
    // followed by its unit.
    InventoryReportSummaryModel summary{3, 12.5, 3};
    const QList<Report> figures = InventoryReportsScreen::_summaryReports(summary);
    EXPECT_EQ(figures.at(0).value, "3.00 Unit");
    EXPECT_EQ(figures.at(2).value, "3 Item");
}

TEST_F(ItemReportScreensTest, TheStocktakingListShowsThePharmacysCounts)
{
    // Two counts of this pharmacy and one of the other. The second has no type and is rejected,
    // and it is listed all the same: the organization decides, not the status.
    insert("stocktakings", {{"id", "s1"}, {"organization_id", kOrg}, {"title", "Seasonal"}, {"status", "approved"},
                            {"type", "seasonal"}, {"created_at", "2024-03-01T09:00:00.000"}});
    insert("stocktakings", {{"id", "s2"}, {"organization_id", kOrg}, {"title", "Fridge"}, {"status", "rejected"},
                            {"created_at", "2024-03-02T09:00:00.000"}});
    insert("stocktakings", {{"id", "s3"}, {"organization_id", kOtherOrg}, {"title", "Elsewhere"}, {"status", "approved"},
                            {"created_at", "2024-03-03T09:00:00.000"}});
    auto *screen = open(new InventoryReportsScreen);
    loaded<InventoryReportController>();
    EXPECT_TRUE(screen->findChild<QWidget *>("inventory_card_s1"));
    EXPECT_TRUE(screen->findChild<QWidget *>("inventory_card_s2"));
    EXPECT_FALSE(screen->findChild<QWidget *>("inventory_card_s3"));
    EXPECT_FALSE(screen->findChild<QWidget *>("inventory_empty_state"));
}

namespace {

// The cost price is fixed at 2 and the difference cost is not worked out from it. Callers pass the
// product themselves, as in −2 and −4, to keep a line consistent.
InventoryReportProductModel countedLine(const QString &name, double difference, double differenceCost)
{
    InventoryReportProductModel l;
    l.productName = name;
    l.costPrice = 2;
    l.difference = difference;
    l.differenceCost = differenceCost;
    return l;
}

} // namespace

// Checks two things on 500 lines: the table scrolls inside the page instead of growing to its full
// height, and one table object serves every search, hidden while nothing matches.
TEST_F(ItemReportScreensTest, ALongStocktakingScrollsInsideItsTableAndASearchNarrowsIt)
{
    // The hook stands in for the database load and has to be set before the screen opens. The
    // lambda captures nothing, so the coroutine depends on no closure that could end before it
    // does.
    _InventoryReportDetailsScreen::loaderForTests() = [](QString) -> QCoro::Task<QList<InventoryReportProductModel>> {
        QList<InventoryReportProductModel> lines;
        for (int i = 0; i < 500; ++i)
            lines << countedLine(QStringLiteral("Line %1").arg(i, 3, 10, QChar('0')), i % 3 - 1, (i % 3 - 1) * 2);
        co_return lines;
    };
    InventoryReportCardModel card;
    card.stocktakingId = "big";
    card.title = "Annual";
    auto *screen = open(new _InventoryReportDetailsScreen(card));
    ASSERT_EVENTUALLY(!screen->loading());
    ASSERT_TRUE(screen->table());
    QTableView *view = screen->table()->view();
    // Within the page, not at the height of its 500 rows, and its last line can be scrolled to.
    EXPECT_LE(screen->table()->height(), window.height());
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    view->scrollToBottom();
    QCoreApplication::processEvents();
    // Takes the row at the lowest pixel of the viewport, so it proves that the last line can
    // really be seen and not just that the model holds it.
    EXPECT_EQ(screen->table()->model()->valueAt(view->rowAt(view->viewport()->height() - 1), 0), "Line 499");

    screen->searchField()->setText("line 49");
    EXPECT_EQ(screen->table()->model()->dataRowCount(), 10); // 490–499
    EXPECT_EQ(screen->table()->model()->valueAt(0, 0), "Line 490");

    // No line left: the same table waits behind the empty state and comes back with the next
    // match; searches typed on, taken back and typed again keep exactly the matching lines.
    POSCompactTable *table = screen->table();
    // The table pointer was taken before this search empties the list, and the loop below compares
    // against it to notice a rebuilt table.
    screen->searchField()->setText("line 49x");
    QCoreApplication::processEvents();
    auto *empty = screen->findChild<QLabel *>("inventory_empty_text");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(table->isVisible());
    const QList<std::pair<QString, int>> searches{{"line 4", 100}, {"line 499", 1}, {"line 49", 10}, {"ne 4", 100},
                                                  {"e 0", 100},    {"e 00", 10},     {"0", 176},      {"", 500}};
    for (const auto &[text, count] : searches) {
        screen->searchField()->setText(text);
        QCoreApplication::processEvents();
        EXPECT_EQ(screen->table(), table) << text.toStdString();
        EXPECT_TRUE(table->isVisible()) << text.toStdString();
        EXPECT_FALSE(empty->isVisible()) << text.toStdString();
        EXPECT_EQ(table->model()->dataRowCount(), count) << text.toStdString();
        // The screen's own index list and the table's model are narrowed separately from the
        // test's view, so both are checked against the same count.
        EXPECT_EQ(screen->_filteredIndexes().size(), count) << text.toStdString();
    }
}

TEST_F(ItemReportScreensTest, StocktakingLinesSearchChooseColumnsAndExportTheMatchingOnes)
{
    // The third line has no product name, for the dash checked further down.
    _InventoryReportDetailsScreen::loaderForTests() = [](QString) -> QCoro::Task<QList<InventoryReportProductModel>> {
        QList<InventoryReportProductModel> lines{countedLine("Panadol Extra", -2, -4), countedLine("Brufen", 1, 2), countedLine("", 0, 0)};
        co_return lines;
    };
    QList<ReportExportJob> exported;
    // Records the job instead of writing a file. The list is captured by reference and the
    // coroutine reads it through the closure, so the hook must stay in place until an export has
    // finished.
    ItemReportScreen::exporterForTests() = [&exported](QString, ReportExportJob job) -> QCoro::Task<ExportResult> {
        exported << job;
        co_return ExportResult{true, false, std::nullopt};
    };
    InventoryReportCardModel card;
    // An id with a slash and dots in it. The job carries it unchanged in its file base, and the
    // slash is taken out later by the file name step of the export service.
    card.stocktakingId = "../x";
    card.title = "Seasonal";
    auto *screen = open(new _InventoryReportDetailsScreen(card));
    ASSERT_EVENTUALLY(!screen->loading());
    ASSERT_TRUE(screen->table());

    // The blanks around the text are dropped and the case is ignored, so one line of three is
    // left.
    screen->searchField()->setText("  PAN ");
    ASSERT_EQ(screen->_filteredProducts().size(), 1);
    EXPECT_EQ(screen->_filteredProducts().first().productName, "Panadol Extra");
    // Runs the coroutine to its end, so the job is in the list by the next line. It holds the
    // matching line and not all three.
    awaitTask(screen->_handleExport("excel"));
    ASSERT_EQ(exported.size(), 1);
    EXPECT_EQ(exported.first().rows.size(), 1);
    EXPECT_EQ(exported.first().fileBase, "inventory_report_../x");
    EXPECT_FALSE(ReportExportService::_sanitizeFileName(exported.first().fileBase).contains('/'));

    // One choice for the chooser and the export menu.
    screen->setSelectedColumns({"Difference"});
    // The choice made just before reaches the visible columns, and through them the headers of the
    // next export.
    auto *menu = screen->findChild<ReportExportMenuButton *>("inventory_details_export");
    ASSERT_TRUE(menu);
    EXPECT_EQ(screen->_visibleColumns(), (QStringList{"Difference"}));
    awaitTask(screen->_handleExport("pdf"));
    EXPECT_EQ(exported.last().headers, (QStringList{"Difference"}));
    EXPECT_EQ(exported.last().title, "Seasonal");

    screen->searchField()->setText("nothing");
    QCoreApplication::processEvents();
    auto *empty = screen->findChild<QLabel *>("inventory_empty_text");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), "No products found for this inventory report.");
    // Clearing the search brings back all three lines, and the last of them is the one without a
    // name; its first cell shows a dash and not a blank.
    screen->searchField()->clear();
    EXPECT_EQ(screen->_rowCells(screen->_filteredProducts().last()).first().value("value").toString(), "-");

    // Without the cost view or the export right: no cost price anywhere, the difference cost stays.
    signIn("employee", {"reports", "reports_inventory", "hide_cost_prices"});
    // The operator may see stocktaking reports but has cost prices hidden and lacks the export
    // right. The difference cost stays in the table and on the detail cards, as the gate covers
    // the unit cost price alone.
    screen->readRoleGates();
    EXPECT_FALSE(screen->_tableColumns().contains("Cost Price"));
    EXPECT_TRUE(screen->_tableColumns().contains("Total cost of difference (lost)"));
    QStringList detailLabels;
    for (const auto &cardLines : screen->detailCards(countedLine("Panadol", -1, -2)))
        for (const auto &l : cardLines.second)
            detailLabels << l.first;
    EXPECT_FALSE(detailLabels.contains("Cost Price"));
    EXPECT_TRUE(detailLabels.contains("Total cost of difference (lost)"));
    // No event round runs in between, so the export button has to be gone as soon as
    // readRoleGates() returns.
    EXPECT_FALSE(screen->findChild<ReportExportMenuButton *>("inventory_details_export"));
}


