/*
 * Checks how quick-sale pages are stored and searched, then drives the tools around the selected
 * product on a real point of sale screen with a database behind it. Dialogs, catalogue lookups and
 * loaders are swapped for small coroutines held in static hooks, so a test decides what each
 * lookup answers and then reads the screen state, the snack bars or the table rows. Because those
 * hooks, the registry and the acting operator are shared by the whole process, the fixture or the
 * test itself puts them back. Results that arrive through the event loop are polled for or given a
 * few rounds of events first.
 */
#include "pos_fixture.h"

#include "bindings/registry.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/quick_sale/quick_sale_pages.h"
#include "services/shortages_service/shortages_service.h"
#include "services/terminal/terminal_operator_state.h"
#include "views/pos/screens/pos_side_tools.h"
#include "views/pos/widgets/custom_quick_sale.h"
#include "views/pos/widgets/pos_product_tool_buttons.h"
#include "views/active_ingredients/screens/active_ingredient_details_screen.h"
#include "core/routers/app_navigator.h"

#include "core/widgets/app_tappable.h"
#include "core/widgets/modal_layer.h"

#include <QLabel>
#include <QPushButton>
#include <QListView>
#include <QToolButton>

#include <nlohmann/json.hpp>

using Pages = QuickSalePages::Pages;

// Lays each stored text over ten empty pages and compares the whole map, so a page changed by
// mistake fails as surely as a page that was missed. The last part pins the exact text that encode
// writes.
TEST(QuickSaleStoredForm, ReadAndWrittenAsItsPartSays)
{
    struct Case {
        const char *name;
        QString stored;
        QMap<int, QStringList> expected; // pages beyond the empty ten
        // True when overlay must throw. The pages are compared in that case too, so what is left
        // behind after a failure is part of the rule: with a number among the names of page 2,
        // page 1 is already in place, "B" is not kept and page 3 is not reached.
        bool fails;
    } cases[] = {
        {"empty", "", {}, false},
        {"string inside string", QString::fromStdString(nlohmann::json(std::string(R"({"1":["Panadol"]})")).dump()),
         {{1, {"Panadol"}}}, false},
        {"extra page kept", R"({"2":["A","B"],"11":["Hidden"]})", {{2, {"A", "B"}}, {11, {"Hidden"}}}, false},
        {"keys and values skipped", R"({"x":["A"],"3":"notalist","4":["C"]})", {{4, {"C"}}}, false},
        {"not an object", R"(["A"])", {}, false},
        {"bad element keeps earlier pages", R"({"1":["A"],"2":["B",5],"3":["C"]})", {{1, {"A"}}}, true},
        {"malformed", R"({"1":)", {}, true},
    };
    for (const Case &c : cases) {
        Pages pages = QuickSalePages::emptyPages();
        bool threw = false;
        try {
            QuickSalePages::overlay(pages, c.stored);
        } catch (const std::runtime_error &) {
            // nlohmann's own exceptions derive from std::exception and not from
            // std::runtime_error, so a raw parse error would pass this catch and fail the test.
            threw = true;
        }
        EXPECT_EQ(threw, c.fails) << c.name;
        Pages expected = QuickSalePages::emptyPages();
        // Inserting replaces the empty list of pages 1 to 10 and adds a new key for a page such as
        // 11.
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            expected.insert(it.key(), it.value());
        EXPECT_EQ(pages, expected) << c.name;
    }
    // Pages outside 1 to 10 are put in on purpose to pin the order of the text: the ten regular
    // pages first, empty ones included, then the others by number. Page 0 therefore comes after
    // page 10, and 10 after 9, where sorting the keys as strings would put "10" right after "1".
    Pages pages = QuickSalePages::emptyPages();
    pages.insert(11, {"Hidden"});
    pages.insert(0, {"Zero"});
    pages[1] = {"A", "B"};
    EXPECT_EQ(QuickSalePages::encode(pages),
              R"({"1":["A","B"],"2":[],"3":[],"4":[],"5":[],"6":[],"7":[],"8":[],"9":[],"10":[],"0":["Zero"],"11":["Hidden"]})");
}

// A refused name gives false whether the page is full or already has the name, so the two reasons
// are tested apart.
TEST(QuickSaleStoredForm, AtMostFifteenNamesOnceEach)
{
    QStringList page;
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(QuickSalePages::add(page, QString::number(i)));
    EXPECT_FALSE(QuickSalePages::add(page, "16th"));
    // Drops "14" and leaves 14 names, so the refusal of "0" below can come only from the duplicate
    // and not from the limit.
    page.removeLast();
    EXPECT_FALSE(QuickSalePages::add(page, "0"));
    EXPECT_TRUE(QuickSalePages::add(page, "new"));
}

TEST(QuickSaleAddDialog, FilterIgnoresCaseAndSpacesAndMarksNamesOnThePage)
{
    // The second list holds the names already on the page. Row numbers count the rows left by the
    // filter, so nameAt(1) below is the third name given here.
    QuickSaleNamesModel model({"panadol extra", "Brufen", "PANADOL night", "Zyrtec"}, {"Brufen"});
    EXPECT_EQ(model.rowCount(), 4);
    model.setFilter("  PANA ");
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.nameAt(0), "panadol extra");
    EXPECT_EQ(model.nameAt(1), "PANADOL night");
    model.setFilter("bru");
    ASSERT_EQ(model.rowCount(), 1);
    // A name already on the page stays in the results but cannot be picked: its row loses the
    // enabled flag and its text ends in a tick.
    EXPECT_FALSE(model.flags(model.index(0)) & Qt::ItemIsEnabled);
    EXPECT_TRUE(model.data(model.index(0), Qt::DisplayRole).toString().endsWith(QString::fromUtf8("✓")));
    model.setFilter("none");
    EXPECT_EQ(model.rowCount(), 0);
}

namespace {

// Adds to the screen fixture a registry with the two services behind the shortages button, and a
// small catalogue of three products.
class PosSideToolsTest : public PosScreenTest {
protected:
    void SetUp() override
    {
        PosScreenTest::SetUp();
        stubCostSources();
        registry = std::make_unique<Registry>();
        Registry::install(registry.get());
        registry->lazy<PurchasingItemsService>([](Registry &) { return std::make_unique<PurchasingItemsService>(); });
        // The factory takes the purchasing service from the registry it is handed, so both must be
        // registered before the shortages service is first asked for.
        registry->lazy<ShortagesService>(
            [](Registry &r) { return std::make_unique<ShortagesService>(r.get<PurchasingItemsService>()); });
        // Only p-1 and p-2 get a row in organization_products below. p-3 stays known to the
        // catalogue but not carried, which the shortages test relies on.
        exec("INSERT INTO products (id, name) VALUES ('p-1', 'Panadol'), ('p-2', 'Adol'), ('p-3', 'Loose')");
        exec("INSERT INTO organization_products (id, organization_id, product_id, sell_price) VALUES "
             "('op-1', ?, 'p-1', 12), ('op-2', ?, 'p-2', 9)",
             {kOrg, kOrg});
        exec("INSERT INTO employees (id, user_id, organization_id) VALUES ('emp-1', ?, ?)", {kUser, kOrg});
    }
    void TearDown() override
    {
        TerminalOperatorState::active().set(std::nullopt);
        PosSideTools::reset();
        PosScreenTest::TearDown();
        // Widgets released with deleteLater are destroyed here, while the registry and its
        // services still exist. Moving this below the reset would let their destructors run with
        // the services already gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        registry.reset();
        Registry::install(nullptr);
        // Drops the lookup set by catalogueOf, which would otherwise answer in the next test with
        // this test's products.
        PointOfSalesScreenState::resetSources();
    }
    // Builds a product as the screen would hold it, without touching the database. The id is made
    // from the product id, so "p-2" gives "op-p-2" and not the "op-2" of the table; the tests
    // compare productId for that reason.
    static OrganizationProductModel posProduct(const QString &productId, const QString &name, double price)
    {
        OrganizationProductModel p;
        p.id = "op-" + productId;
        p.productId = productId;
        p.name = name;
        p.quantity = 4;
        p.sellPrice = price;
        return p;
    }
    // Makes the screen's product lookup answer from this list alone and give nothing for other
    // ids. The lambda keeps its own copy of the list, and as its body never suspends, the copy is
    // read before the call returns.
    static void catalogueOf(QList<OrganizationProductModel> products)
    {
        PointOfSalesScreenState::sources().posCatalogProduct =
            [products](QString, QString id) -> QCoro::Task<std::optional<OrganizationProductModel>> {
            for (const OrganizationProductModel &p : products)
                if (p.productId == id)
                    co_return p;
            co_return std::nullopt;
        };
    }
    // Reads the column as raw text, so a test can tell a rewritten value from an untouched one
    // even when both hold the same pages.
    QString stored()
    {
        return rows("SELECT fast_sailing_products FROM organizations WHERE id = ?", {kOrg}).value(0).value("fast_sailing_products").toString();
    }
    // Handling one event can post another, hence several rounds. Deferred deletes are sent by hand
    // because processEvents leaves them waiting. It does not wait for time to pass, so work that
    // may take longer is polled with ASSERT_EVENTUALLY.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The registry is installed as a raw pointer, so the fixture owns it and keeps it alive until
    // TearDown.
    std::unique_ptr<Registry> registry;
};

} // namespace

// Goes through the three ways out: the question refused, a dialog that matches an existing
// product, and a dialog closed without saving.
TEST_F(PosSideToolsTest, AddProductFlowCancelledAndWithAnExistingProduct)
{
    English en;
    openPos();
    catalogueOf({posProduct("p-2", "Adol", 9)});
    int dialogs = 0;
    std::optional<QString> initialName;
    PosSideTools::hooks().confirm = [](QWidget *) -> QCoro::Task<bool> { co_return false; };
    // The lambda writes to locals of this test by reference. That holds because each flow is
    // awaited to its end here, and TearDown resets the hooks.
    PosSideTools::hooks().openDialog = [&](QWidget *, AddProductDialogParams params,
                                           AddProductDialog<PurchaseSearchProductModel>::OnSubmit)
        -> QCoro::Task<std::optional<PurchaseSearchProductModel>> {
        ++dialogs;
        initialName = params.initialName;
        PurchaseSearchProductModel made;
        made.productId = "p-2";
        // Marks the answer as a product that was already there, which is why a warning snack bar
        // is expected below.
        made.matchedExistingProduct = true;
        co_return made;
    };
    awaitTask(screen->_openAddProductDialog("  Adol  "));
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(screen->state().selectedProduct);

    PosSideTools::hooks().confirm = [](QWidget *) -> QCoro::Task<bool> { co_return true; };
    // Spaces alone are trimmed to nothing and reach the dialog as no name at all, not as an empty
    // string.
    awaitTask(screen->_openAddProductDialog("   "));
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(initialName); // an empty search gives an empty name field
    ASSERT_TRUE(screen->state().selectedProduct);
    EXPECT_EQ(screen->state().selectedProduct->productId, "p-2");
    EXPECT_EQ(snack(), AppSnackBar::keyFor(AppSnackBarType::warning, existingItemSelectedLabel(), std::nullopt));

    // A dialog closed without saving leaves the fields as they are.
    PosSideTools::hooks().openDialog = [&](QWidget *, AddProductDialogParams params,
                                           AddProductDialog<PurchaseSearchProductModel>::OnSubmit)
        -> QCoro::Task<std::optional<PurchaseSearchProductModel>> {
        initialName = params.initialName;
        co_return std::nullopt;
    };
    awaitTask(screen->_openAddProductDialog(" New thing "));
    EXPECT_EQ(initialName, "New thing");
    EXPECT_EQ(screen->state().selectedProduct->productId, "p-2");
}

// Switching to an equivalent must change the product but not the quantity already typed.
TEST_F(PosSideToolsTest, PickedEquivalentReplacesSelectionAndKeepsQuantities)
{
    openPos();
    catalogueOf({posProduct("p-1", "Panadol", 12), posProduct("p-2", "Adol", 9)});
    screen->state()._fillFieldsFromProduct(posProduct("p-1", "Panadol", 12), false);
    settle();
    field("pos_box")->setText("3");
    // The entry is set along with the field, so the check does not depend on how the field hands
    // its text on.
    screen->state().entry.boxes = "3";
    ASSERT_EVENTUALLY(window.findChild<EquivalentProductsBtn *>());
    awaitTask(screen->_onEquivalentSelected("p-2"));
    settle();
    ASSERT_TRUE(screen->state().selectedProduct);
    EXPECT_EQ(screen->state().selectedProduct->productId, "p-2");
    EXPECT_EQ(screen->state().entry.boxes, "3");
    // An unknown product changes nothing.
    awaitTask(screen->_onEquivalentSelected("p-9"));
    EXPECT_EQ(screen->state().selectedProduct->productId, "p-2");
}

TEST_F(PosSideToolsTest, ToolButtonsFollowTheSelectedProduct)
{
    English en;
    openPos();
    // isVisibleTo asks whether the tools are hidden within the window, whatever the state of the
    // window itself.
    EXPECT_FALSE(window.findChild<QWidget *>("pos_selected_product_tools")->isVisibleTo(&window));
    screen->state()._fillFieldsFromProduct(posProduct("p-1", "Panadol", 12), false);
    ASSERT_EVENTUALLY(window.findChild<EquivalentProductsBtn *>());
    EXPECT_EQ(window.findChild<EquivalentProductsBtn *>()->toolTip(), "Show equivalents & alternatives");
    EXPECT_EQ(window.findChild<ActiveIngredientsBtn *>()->toolTip(), "Display the active ingredients");
    ASSERT_EVENTUALLY(window.findChild<AddToShortagesBtn *>());
    EXPECT_EQ(window.findChild<AddToShortagesBtn *>()->toolTip(), "Add to the shortages list");

    // The equivalents button: a picked card selects that product.
    catalogueOf({posProduct("p-2", "Adol", 9)});
    // loader() gives access to a shared function, so the former one is kept and put back once the
    // click has been followed through.
    const auto before = EquivalentProductsBtn::loader();
    EquivalentProductsBtn::loader() = [](QString) -> QCoro::Task<EquivalenceResult> {
        EquivalentProduct adol;
        adol.productId = "p-2";
        adol.productName = "Adol";
        adol.onHand = 2;
        EquivalenceResult r;
        r.exact = {adol};
        co_return r;
    };
    QTest::mouseClick(window.findChild<EquivalentProductsBtn *>(), Qt::LeftButton);
    AppTappable *card = nullptr;
    // The assignment sits inside the condition because the card appears only after the loader has
    // answered; each try searches again and leaves the pointer ready for the click.
    ASSERT_EVENTUALLY((card = window.findChild<AppTappable *>("equivalent_card_exact")) != nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_EVENTUALLY(screen->state().selectedProduct && screen->state().selectedProduct->productId == "p-2");
    EquivalentProductsBtn::loader() = before;

    // The quick-sale button opens the panel.
    QTest::mouseClick(child<QPushButton>("pos_quick_sale_button"), Qt::LeftButton);
    ASSERT_EVENTUALLY(window.findChild<CustomQuickSale *>());
}

// Guards against buttons that are reused but keep the state of the former product, by comparing
// the widget itself as well as its text and tooltip.
TEST_F(PosSideToolsTest, KeptToolButtonsShowTheNewlySelectedProduct)
{
    English en;
    openPos();
    screen->state()._fillFieldsFromProduct(posProduct("p-1", "Panadol", 12), false);
    ASSERT_EVENTUALLY(window.findChild<AddToShortagesBtn *>());
    AddToShortagesBtn *shortages = window.findChild<AddToShortagesBtn *>();
    awaitTask(shortages->_toggle());
    ASSERT_EVENTUALLY(shortages->listed());
    EXPECT_EQ(shortages->toolTip(), "Remove from the shortages list");

    // Another product, then none, then the listed one again: the same buttons follow each.
    screen->state()._fillFieldsFromProduct(posProduct("p-2", "Adol", 9), false);
    settle();
    // Old widgets would have been deleted by settle, so a single button with the same address
    // shows that it was kept and not rebuilt.
    ASSERT_EQ(window.findChildren<AddToShortagesBtn *>().size(), 1);
    EXPECT_EQ(window.findChild<AddToShortagesBtn *>(), shortages);
    EXPECT_FALSE(shortages->listed());
    EXPECT_EQ(shortages->toolTip(), "Add to the shortages list");
    EXPECT_EQ(shortages->text(), QString::fromUtf8("☰+"));
    QString asked;
    const auto before = EquivalentProductsBtn::loader();
    EquivalentProductsBtn::loader() = [&asked](QString id) -> QCoro::Task<EquivalenceResult> {
        asked = id;
        co_return EquivalenceResult{};
    };
    awaitTask(window.findChild<EquivalentProductsBtn *>()->_show());
    EquivalentProductsBtn::loader() = before;
    // The kept button must ask for the new product, not for the one it was made with.
    EXPECT_EQ(asked, "p-2");
    QWidget *panel = nullptr;
    ASSERT_EVENTUALLY((panel = window.findChild<QWidget *>("equivalents_panel")) != nullptr);
    ModalLayer::close(panel);

    screen->state()._clearCurrentTab();
    settle();
    EXPECT_FALSE(window.findChild<QWidget *>("pos_selected_product_tools")->isVisibleTo(&window));
    screen->state()._fillFieldsFromProduct(posProduct("p-1", "Panadol", 12), false);
    settle();
    EXPECT_TRUE(window.findChild<QWidget *>("pos_selected_product_tools")->isVisibleTo(&window));
    // The p-1 row is still in the shortages list, so the button has to find that out again when
    // the product returns.
    EXPECT_TRUE(shortages->listed());
    EXPECT_EQ(shortages->toolTip(), "Remove from the shortages list");
    EXPECT_EQ(shortages->text(), QString::fromUtf8("☑"));
}

TEST_F(PosSideToolsTest, ShortagesButtonAddsAndRemovesWithTheActingOperator)
{
    English en;
    // The operator carries employee "emp-op" while the table has "emp-1" for the same user, so the
    // saved row tells which of the two was used.
    TerminalOperatorState::active().set(TerminalOperator{kUser, kOrg, "emp-op", "u-op"});
    QWidget host;
    // The buttons belong to the host on the stack and go with it when the test ends, before
    // TearDown clears the operator.
    auto *button = new AddToShortagesBtn("p-3", QStringLiteral("Typed name"), &host);
    EXPECT_FALSE(button->listed());
    awaitTask(button->_toggle());
    EXPECT_EQ(snack(), AppSnackBar::keyFor(AppSnackBarType::success, "Done", QStringLiteral("Added to the shortages list")));
    syncdb::Rows found = rows("SELECT * FROM shortage_items WHERE deleted_at IS NULL");
    ASSERT_EQ(found.size(), 1);
    // Not carried by the pharmacy: no organisation product, the catalogue name, the operator's employee.
    EXPECT_TRUE(found[0].value("organization_product_id").isNull());
    EXPECT_EQ(found[0].value("product_name").toString(), "Loose");
    EXPECT_EQ(found[0].value("created_by_employee_id").toString(), "emp-op");
    ASSERT_EVENTUALLY(button->listed());
    EXPECT_EQ(button->toolTip(), "Remove from the shortages list");

    awaitTask(button->_toggle());
    ASSERT_EVENTUALLY(snacks.take(AppSnackBar::keyFor(AppSnackBarType::success, "Done", QStringLiteral("Remove from the shortages list"))));
    EXPECT_TRUE(rows("SELECT id FROM shortage_items WHERE deleted_at IS NULL").isEmpty());
    ASSERT_EVENTUALLY(!button->listed());

    // A product the catalogue does not return is listed under the typed name, with the carried id.
    auto *unknown = new AddToShortagesBtn("p-missing", QStringLiteral("Typed name"), &host);
    awaitTask(unknown->_toggle());
    found = rows("SELECT * FROM shortage_items WHERE product_id = 'p-missing'");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].value("product_name").toString(), "Typed name");
    // Without a typed name the button depends on the catalogue, and since p-1 is carried, the row
    // also gets the id "op-1".
    auto *carried = new AddToShortagesBtn("p-1", std::nullopt, &host);
    awaitTask(carried->_toggle());
    found = rows("SELECT * FROM shortage_items WHERE product_id = 'p-1'");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].value("organization_product_id").toString(), "op-1");
}

TEST_F(PosSideToolsTest, PanelsShowPricesStockBadgesAndGatedEmptyTexts)
{
    English en;
    EquivalentProduct priced;
    priced.productId = "p-2";
    priced.productName = "Adol";
    priced.sellPrice = 9;
    priced.onHand = 3;
    priced.badges.insert(EquivalenceBadge::nearestExpiry);
    // Price, stock and badges are left unset, to bring out the dash, the order text and the
    // missing badge label.
    EquivalentProduct unpriced;
    unpriced.productId = "p-4";
    unpriced.productName = "Other";
    EquivalenceResult result;
    result.exact = {priced};
    result.alternatives = {unpriced};
    QString chosen;
    std::unique_ptr<QWidget> panel(buildEquivalentsPanel(result, [&](const QString &id) { chosen = id; }));
    QWidget *exact = panel->findChild<QWidget *>("equivalent_card_exact");
    QWidget *alternative = panel->findChild<QWidget *>("equivalent_card_alternative");
    ASSERT_TRUE(exact && alternative);
    EXPECT_EQ(exact->findChild<QLabel *>("equivalent_stock")->text(), "Quantity: 3");
    EXPECT_EQ(exact->findChild<QLabel *>("equivalent_badge")->text(), "Nearest expiry");
    EXPECT_EQ(alternative->findChild<QLabel *>("equivalent_price")->text(), QString::fromUtf8("—"));
    EXPECT_EQ(alternative->findChild<QLabel *>("equivalent_stock")->text(), QString::fromUtf8("Not in stock — available to order"));
    EXPECT_FALSE(alternative->findChild<QLabel *>("equivalent_badge"));
    QTest::mouseClick(alternative, Qt::LeftButton);
    EXPECT_EQ(chosen, "p-4");

    std::unique_ptr<QWidget> none(buildEquivalentsPanel(EquivalenceResult(), {}));
    // isVisible is true only once the top widget is shown, so the panel needs show() before the
    // check.
    none->show();
    EXPECT_TRUE(none->findChild<QLabel *>("pos_tools_empty")->isVisible());
    EXPECT_EQ(none->findChild<QLabel *>("pos_tools_empty")->text(), "No equivalents found");
    std::unique_ptr<QWidget> noIngredients(buildActiveIngredientsPanel({}));
    EXPECT_EQ(noIngredients->findChild<QLabel *>("pos_tools_empty")->text(),
              "There are no active ingredients associated with this product.");

    // During the first download the empty texts give way to the compact sync line.
    syncdb::SyncStatus status;
    status.hasSynced = false;
    PowerSyncManager::db().setStatus(status);
    std::unique_ptr<QWidget> gated(buildEquivalentsPanel(EquivalenceResult(), {}));
    gated->show();
    settle();
    // Passes both when the label was not made and when it is there but hidden.
    EXPECT_FALSE(gated->findChild<QLabel *>("pos_tools_empty") && gated->findChild<QLabel *>("pos_tools_empty")->isVisible());
    syncComplete(true);

    ActiveIngredient ingredient;
    ingredient.name = "Paracetamol";
    ingredient.strength = "500";
    std::unique_ptr<QWidget> ingredients(buildActiveIngredientsPanel({ingredient}));
    EXPECT_EQ(ingredients->findChild<QLabel *>("ingredient_strength")->text(), "500");
    EXPECT_EQ(ingredients->findChild<QLabel *>("ingredient_unit")->text(), "-");
}

TEST_F(PosSideToolsTest, QuickSalePanelSelectsAddsDeletesAndSavesOnClose)
{
    English en;
    // Stored as a JSON string that itself holds JSON, the form from the "string inside string"
    // case, with a page 11 that has no tile but must survive.
    exec("UPDATE organizations SET fast_sailing_products = ? WHERE id = ?",
         {QString::fromStdString(nlohmann::json(std::string(R"({"1":["Panadol"],"11":["Hidden"]})")).dump()), kOrg});
    QString picked;
    auto *panel = new CustomQuickSale(QColor(Qt::darkGreen), [&](const QString &name) { picked = name; });
    panel->show();
    ASSERT_EVENTUALLY(!panel->isLoading());
    EXPECT_EQ(panel->pages().value(1), QStringList{"Panadol"});
    EXPECT_EQ(panel->pages().value(11), QStringList{"Hidden"});
    settle();
    ASSERT_EQ(panel->findChildren<AppTappable *>("quick_sale_tile").size(), 1);
    QTest::mouseClick(panel->findChild<AppTappable *>("quick_sale_tile"), Qt::LeftButton);
    EXPECT_EQ(picked, "Panadol");

    // Opening and closing without a change writes nothing.
    const QString before = stored();
    delete panel;
    settle();
    // Saving would write a plain object in place of the quoted string, so equal text shows that
    // nothing was written at all.
    EXPECT_EQ(stored(), before);

    panel = new CustomQuickSale(QColor(), {});
    panel->show();
    ASSERT_EVENTUALLY(!panel->isLoading());
    panel->selectPage(2);
    // Sixteen names are offered, N0 to N15. The page takes fifteen, so N15 is refused and the tile
    // for adding goes away.
    for (int i = 0; i < 16; ++i)
        panel->_addProduct(QString("N%1").arg(i));
    settle();
    EXPECT_EQ(panel->pages().value(2).size(), 15);
    EXPECT_FALSE(panel->findChild<AppTappable *>("quick_sale_add_tile"));
    // The add dialog without a product controller finds nothing.
    std::unique_ptr<QWidget> dialog(panel->_buildAddDialog());
    dialog->show();
    EXPECT_TRUE(dialog->findChild<QLabel *>("quick_sale_no_results")->isVisible());
    dialog.reset();
    // Meanwhile another till changes page 1: the save keeps it.
    exec("UPDATE organizations SET fast_sailing_products = ? WHERE id = ?",
         {QStringLiteral(R"({"1":["Elsewhere"],"11":["Hidden"]})"), kOrg});
    // Closing starts the save and the write lands later, so the text is polled. Only page 2 was
    // changed here; the save has to lay it over what the row holds now, or "Elsewhere" would be
    // lost to the older page 1.
    delete panel;
    ASSERT_EVENTUALLY(stored().contains("N14"));
    Pages saved = QuickSalePages::emptyPages();
    QuickSalePages::overlay(saved, stored());
    EXPECT_EQ(saved.value(1), QStringList{"Elsewhere"});
    EXPECT_EQ(saved.value(2).size(), 15);
    EXPECT_EQ(saved.value(11), QStringList{"Hidden"});
    EXPECT_TRUE(stored().startsWith(R"({"1":["Elsewhere"],"2":["N0")"));
    // ps_crud is the queue of local writes that PowerSync uploads.
    EXPECT_EQ(rows("SELECT id FROM ps_crud").size() > 0, true);

    // Deleting asks first; the last name of a page leaves it empty.
    panel = new CustomQuickSale(QColor(), {});
    // The question is searched for under the window, so the panel has to be part of it this time.
    window.layout()->addWidget(panel);
    ASSERT_EVENTUALLY(!panel->isLoading());
    // The task ends only after an answer, so awaiting it here would block before the confirm
    // button could be clicked.
    startDetached(panel->_confirmDelete("Elsewhere"), panel);
    ASSERT_EVENTUALLY(window.findChild<QLabel *>("quick_sale_delete_text"));
    EXPECT_EQ(window.findChild<QLabel *>("quick_sale_delete_text")->text(),
              "Are you sure you want to delete the day?\nElsewhere");
    QTest::mouseClick(window.findChild<QPushButton *>("quick_sale_delete_confirm"), Qt::LeftButton);
    ASSERT_EVENTUALLY(panel->pages().value(1).isEmpty());
    delete panel;
    // Page 1 remains as an empty list and does not vanish from the text.
    ASSERT_EVENTUALLY(stored().startsWith(R"({"1":[],"2":["N0")"));
}

TEST_F(PosSideToolsTest, AnIngredientOpensOnTopAndThePanelWaitsBeneath)
{
    English en;
    openPos();
    ActiveIngredient ingredient;
    ingredient.name = "Paracetamol";
    QWidget *panel = buildActiveIngredientsPanel({ingredient});
    // Started without waiting, since the task of an open layer lasts until the layer is closed.
    startDetached(ModalLayer::open(screen, panel, ModalLayer::Options{}).then([](const QVariant &) {}));
    ASSERT_EVENTUALLY(ModalLayer::topmost(&window) && ModalLayer::topmost(&window)->isVisible());
    // A QPointer turns null if the layer is destroyed, so the last check can tell a layer that
    // waited from one that was closed.
    QPointer<ModalLayer> layer = ModalLayer::topmost(&window);
    QTest::mouseClick(panel->findChild<AppTappable *>("ingredient_card"), Qt::LeftButton);
    ASSERT_EVENTUALLY(qobject_cast<ActiveIngredientDetailsScreen *>(AppNavigator::stack()->currentWidget()));
    EXPECT_FALSE(layer->isVisible());
    AppNavigator::pop(QVariant());
    ASSERT_EVENTUALLY(layer && layer->isVisible());
    EXPECT_EQ(AppNavigator::stack()->currentWidget(), screen.data());
}

TEST_F(PosSideToolsTest, AFailedLoadShowsTheErrorAndNoPanel)
{
    English en;
    openPos();
    const auto before = ActiveIngredientsBtn::loader();
    ActiveIngredientsBtn::loader() = [](QString) -> QCoro::Task<QList<ActiveIngredient>> {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine.
        // Without it the exception would leave the call itself and not come out of the awaited
        // task.
        throw std::runtime_error("database is not open");
        co_return {};
    };
    auto *button = new ActiveIngredientsBtn("p-1", screen);
    awaitTask(button->_showActiveIngredients());
    ActiveIngredientsBtn::loader() = before;
    // The text of the exception must reach the user at the end of the message.
    EXPECT_EQ(snack(), AppSnackBar::keyFor(AppSnackBarType::danger, "mistake",
                                           QStringLiteral("An error occurred retrieving data: database is not open")));
    ASSERT_EVENTUALLY(!ModalLayer::topmost(&window));
    EXPECT_FALSE(window.findChild<QWidget *>("ingredients_panel"));
}
