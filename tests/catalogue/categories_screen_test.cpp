/*
 * Drives the catalogue screen as a user would and checks what it draws: scans, search, filters,
 * paging, panels and export, followed by smaller tests of the widgets and texts around it. The
 * fixture builds registry, controllers and a window over the test database and puts hooks in place
 * of the dialogs. A test writes its rows with item, calls open, then clicks, types or scans and
 * waits until widgets with given object names are visible. Language, role, active operator and
 * hooks are shared by the whole process, so whatever a test changes has to be put back, by
 * TearDown or by the test itself.
 */
#include "catalogue_fixture.h"
#include "offline_api.h"

#include "bindings/registry.h"
#include "controllers/auth/auth_controller.h"
#include "controllers/organization_products/organization_products_controller.h"
#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/cache/cache_controller.h"
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "core/utils/compact_number.h"
#include "core/utils/detach.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/my_text_field.h"
#include "services/auth/auth_service.h"
#include "services/organization_products/organization_products_service.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "services/terminal/terminal_operator_state.h"
#include "support/eventually.h"
#include "support/page_stack_window.h"
#include "views/categories/screens/categories_screen.h"
#include "views/categories/widgets/catalogue_overlays.h"
#include "views/categories/widgets/product_card.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QCoroTimer>
#include <QToolButton>

using namespace catalogue_test;

namespace {

// Writes the selected role to the cache under a fixed key. A later call replaces the earlier role,
// which lets a test change permissions while the screen is open.
void setRole(const QString &type, const QStringList &permissions)
{
    // Begins as an array, so a role without permissions is stored with an empty list and not with
    // null.
    JsonQt::Json perms = JsonQt::Json::array();
    for (const QString &p : permissions)
        perms.push_back(p.toStdString());
    const JsonQt::Json role{{"id", "role-1"}, {"type", type.toStdString()}, {"permissions", perms}, {"organization", {{"id", "org-1"}}}};
    CacheController().write(QStringLiteral("selectedRole"), role, true);
}

// A tap straight on the widget; what it rebuilt is laid out and shown afterwards.
void click(QWidget *w)
{
    // ASSERT leaves only this helper. The failure is recorded, but the calling test runs on.
    ASSERT_TRUE(w);
    // Handling the press may delete the widget; the guarded pointer then turns null and the
    // release is not sent.
    QPointer<QWidget> target(w);
    // The events go straight to the widget without a hit test, so it gets them even when something
    // lies over it or it is scrolled out of view.
    const QPointF at = QRectF(w->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &press);
    if (target) {
        // On release no button is held any more, hence NoButton as the state beside the LeftButton
        // that caused the event.
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(w, &release);
    }
    QCoreApplication::processEvents();
    // processEvents does not carry out deleteLater here, so widgets that were replaced are removed
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Compares the key of the current snack bar with one made from type and title and no message, so a
// bar that also has a message does not match.
bool snackIs(AppSnackBarType type, const QString &title)
{
    return AppSnackBar::currentKey() == AppSnackBar::keyFor(type, title, std::nullopt);
}

class CategoriesScreenTest : public CatalogueDbTest {
protected:
    // The database comes first, then role and session, and only then the controllers and the
    // window, so each step finds what it builds on.
    void SetUp() override
    {
        CatalogueDbTest::SetUp();
        activeLanguageObs().set(AppLanguage::English);
        // These accessors return references to shared settings. Short delays keep the waits of the
        // tests short.
        OrganizationProductsController::loadMoreDelayMs() = 5;
        OrganizationProductsController::refreshSettleMs() = 5;
        setRole(QStringLiteral("manager"), {});
        SessionState session;
        session.organizationId = QStringLiteral("org-1");
        SessionContext::publish(session);
        registry = std::make_unique<Registry>();
        Registry::install(registry.get());
        // A lazy entry is built when it is first asked for, so AuthService can fetch
        // CacheController from the same registry.
        registry->lazy<CacheController>([](Registry &) { return std::make_unique<CacheController>(); });
        registry->lazy<AuthService>([this](Registry &r) { return std::make_unique<AuthService>(api, r.get<CacheController>(), network); });
        registry->lazy<PurchasingItemsService>([](Registry &) { return std::make_unique<PurchasingItemsService>(); });
        authController = std::make_unique<AuthController>(registry->get<AuthService>());
        controller = std::make_unique<OrganizationProductsController>(*authController, service);
        sql("INSERT INTO organizations (id, name, multi_storage_enabled, created_at, updated_at) VALUES ('org-1', 'Demo', 0, "
            "'2026-01-01T00:00:00', '2026-01-01T00:00:00')");
        AppSnackBar::setTiming({2000, 0, 2100});
        // With no slide, a layer that opens or closes is in its final place at once.
        ModalLayer::slideDurationMs() = 0;
        stack = showPageStackWindow(window);
        // A fixed, wide window, so the layout does not depend on the machine's display.
        window.resize(1280, 800);
        // Stands where the dialog would open: it notes the parameters and returns nullopt, so no
        // product comes back and nothing waits for input.
        CategoriesScreen::createDialog() = [this](QWidget *, AddProductDialogParams params,
                                                  AddProductDialog<PurchaseSearchProductModel>::OnSubmit) -> QCoro::Task<std::optional<PurchaseSearchProductModel>> {
            created << params;
            co_return std::nullopt;
        };
        // Answers the question before creating with yes at once.
        CategoriesScreen::confirmCreate() = [](QWidget *) -> QCoro::Task<bool> { co_return true; };
    }
    // Takes things down in the order of their dependence: the screen before the controller it
    // points to, that controller before the AuthController it was given, and the registry after
    // both.
    void TearDown() override
    {
        delete screen;
        // Widgets queued for deletion must go while the controller still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The hooks are static and capture the fixture or locals of a test, so they must not
        // outlast either.
        CategoriesScreen::exporter() = {};
        CategoriesScreen::createDialog() = {};
        CategoriesScreen::editDialog() = {};
        CategoriesScreen::confirmCreate() = {};
        TerminalOperatorState::active().set(std::nullopt);
        controller->onClose();
        controller.reset();
        authController.reset();
        registry.reset();
        SessionContext::clear();
        AppSnackBar::setTiming({});
        // The tests here without the fixture also leave the language at Arabic, so the next test
        // starts from the same state.
        activeLanguageObs().set(AppLanguage::Arabic);
        CatalogueDbTest::TearDown();
    }
    // A product of the pharmacy with stock.
    void item(const QString &n, const QString &name, const QString &qty, const QVariant &barCode = QVariant(),
              const QVariant &alternatives = QVariant(), const QVariant &reorder = QVariant())
    {
        // The short name n gives both ids: "1" makes product p-1 and pharmacy row op-1, which
        // tests then use in their own SQL.
        product(QStringLiteral("p-") + n, name, QStringLiteral("2026-01-01T09:00:00"), barCode, alternatives);
        orgProduct(QStringLiteral("op-") + n, QStringLiteral("p-") + n, reorder);
        // Without a quantity no movement is written, so the item counts as having no stock.
        if (!qty.isEmpty())
            movement(QStringLiteral("op-") + n, QStringLiteral("in"), qty);
    }
    // Shows a new screen over the rows written so far. The controller is kept, so a test may
    // delete the screen, write more rows and open again.
    void open()
    {
        screen = new CategoriesScreen(controller.get());
        stack->addWidget(screen);
        stack->setCurrentWidget(screen);
        // Both flags matter: loading must be over and the first result must have arrived,
        // otherwise an empty list could be taken for the answer.
        ASSERT_EVENTUALLY(!controller->isLoading && !controller->firstResultPending);
        QCoreApplication::processEvents();
    }
    // The shown widget of that name (a rebuilt one may still wait for its deletion).
    template <typename T = QWidget>
    T *find(const char *name) const
    {
        // Lets pending redraws happen first. Returns null if nothing of that name shows, which
        // click reports as a failure.
        QCoreApplication::processEvents();
        for (T *w : window.findChildren<T *>(QString::fromLatin1(name)))
            if (w->isVisibleTo(&window))
                return w;
        return nullptr;
    }
    // Sorted, so tests compare which products show and not the order of their cards.
    QStringList cardNames() const
    {
        QStringList names;
        for (ProductCard *card : window.findChildren<ProductCard *>())
            if (card->isVisibleTo(&window))
                names << card->product().name;
        names.sort();
        return names;
    }
    // Runs no events itself, unlike find. A change that is still on its way needs
    // ASSERT_EVENTUALLY or a processEvents before the count is taken.
    int visible(const char *name) const
    {
        int n = 0;
        for (QWidget *w : window.findChildren<QWidget *>(QString::fromLatin1(name)))
            n += w->isVisibleTo(&window) ? 1 : 0;
        return n;
    }
    QString labelText(const char *name) const
    {
        for (QLabel *l : window.findChildren<QLabel *>(QString::fromLatin1(name)))
            if (l->isVisibleTo(&window))
                return l->text();
        return QStringLiteral("<none>");
    }
    // Starts the look-up and returns before it has finished, so a test must wait for its effect.
    void scan(const QString &code) { startDetached(screen->_handleScannedCode(code), screen); }

    NoApi api;
    NoNetwork network;
    OrganizationProductsService service;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<AuthController> authController;
    std::unique_ptr<OrganizationProductsController> controller;
    QWidget window;
    QStackedWidget *stack = nullptr;
    // Becomes null when the screen is deleted, so TearDown can delete it even if a test has done
    // so or never opened one.
    QPointer<CategoriesScreen> screen;
    // One entry for each opening of the create dialog, so tests check how often it opened as well
    // as what it was given.
    QList<AddProductDialogParams> created;
};

} // namespace

TEST_F(CategoriesScreenTest, ScannedCodesListTheirOwnersOrFallBack)
{
    // The three items own their codes in different ways: one in the barcode field, one in the JSON
    // list of alternatives and one with letters in it.
    item("1", "Panadol", "5", "6291041500213");
    item("2", "Panadol Extra", "3", QVariant(), "[\"6291041500213\"]");
    item("3", "Aspirin", "4", "ABC-77");
    open();
    ASSERT_EQ(cardNames().size(), 3);

    // Several loaded owners, whatever the letter case.
    scan("6291041500213");
    // Both owners of the code are listed, whether it is the main barcode or an alternative.
    ASSERT_EVENTUALLY(visible("catalog_scan_results") == 1 && cardNames().size() == 2);
    EXPECT_EQ(cardNames(), (QStringList{"Panadol", "Panadol Extra"}));
    EXPECT_EQ(labelText("catalog_scan_code"), "Barcode: 6291041500213");
    EXPECT_EQ(screen->searchField()->text(), "6291041500213");
    scan("abc-77");
    ASSERT_EVENTUALLY(cardNames() == QStringList{"Aspirin"});

    // Near matches: the closest items, the code kept in the field.
    scan("629104150");
    // 629104150 is the beginning of a stored code but no item's whole code, so there are close
    // items and no owner.
    ASSERT_EVENTUALLY(snackIs(AppSnackBarType::info, "No exact barcode match — showing the closest items"));
    EXPECT_EQ(screen->searchField()->text(), "629104150");
    // The strip of the scan before goes once the screen has drawn the closest items.
    ASSERT_EVENTUALLY(visible("catalog_scan_results") == 0);

    // The strip's Cancel empties the field and returns to the whole list.
    scan("ABC-77");
    // Strip, code label and cards are drawn in separate turns; waiting for all of them keeps the
    // test from acting on the strip of an earlier scan.
    ASSERT_EVENTUALLY(visible("catalog_scan_cancel") == 1 && labelText("catalog_scan_code") == "Barcode: ABC-77" &&
                      cardNames() == QStringList{"Aspirin"});
    // Taken as it shows: a strip drawn again meanwhile shows its own button a turn later.
    QWidget *cancel = nullptr;
    ASSERT_EVENTUALLY((cancel = find("catalog_scan_cancel")) != nullptr);
    click(cancel);
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    ASSERT_EVENTUALLY(visible("catalog_scan_results") == 0 && cardNames().size() == 3);
}

TEST_F(CategoriesScreenTest, ACodeKnownOnlyToTheIndexFindsOneProduct)
{
    // Stored with 13 digits and scanned below with a leading zero. As GTINs the two are the same
    // number, so one canonical form covers both.
    item("1", "Panadol", "5", "6291041500213");
    open();
    // The 14-digit form is in no loaded field; the code index holds it in its canonical form.
    scan("06291041500213");
    // isScanning turns false when the look-up is over, so the cards checked next are its result.
    ASSERT_EVENTUALLY(visible("catalog_scan_results") == 1 && !controller->isScanning);
    ASSERT_EVENTUALLY(cardNames() == QStringList{"Panadol"});
}

// An unknown code is remembered for the next new product, while a misread is not. Without a
// remembered code the typed text becomes the new product's name.
TEST_F(CategoriesScreenTest, MissesAndMisreadsDecideWhatANewProductCarries)
{
    item("1", "Panadol", "5", "6291041500213");
    open();
    // A text code that nothing carries: kept for the next product, field emptied.
    scan("QR:LOT-99");
    ASSERT_EVENTUALLY(snackIs(AppSnackBarType::warning, "Barcode not found — search by name to confirm"));
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_EQ(screen->lastScannedCode(), "QR:LOT-99");
    screen->searchField()->setText("Brand new");
    // The handler is awaited directly, so the parameters have been recorded by the next line.
    awaitTask(screen->_onAddButtonTap());
    ASSERT_EQ(created.size(), 1);
    // The remembered code wins over the typed text: the dialog gets the barcode and no name.
    EXPECT_EQ(created[0].initialBarcode, "QR:LOT-99");
    EXPECT_FALSE(created[0].initialName);

    // Digits that are no retail code: a misread, nothing carried.
    screen->searchField()->clear();
    scan("12345");
    // 12345 is all digits but too short for a retail code, so it counts as badly read. QR:LOT-99
    // above is text and was accepted as a code.
    ASSERT_EVENTUALLY(snackIs(AppSnackBarType::warning, "Couldn't read the barcode, please re-scan"));
    EXPECT_FALSE(screen->lastScannedCode());
    screen->searchField()->setText("  Brand new  ");
    awaitTask(screen->_onAddButtonTap());
    ASSERT_EQ(created.size(), 2);
    // The blanks around the typed name are trimmed before it is handed over.
    EXPECT_EQ(created[1].initialName, "Brand new");
    EXPECT_FALSE(created[1].initialBarcode);
}

TEST_F(CategoriesScreenTest, TypingTheScannedCodeKeepsTheResults)
{
    item("1", "Panadol", "5", "6291041500213");
    item("2", "Aspirin", "4");
    open();
    scan("6291041500213");
    ASSERT_EVENTUALLY(visible("catalog_scan_results") == 1 && cardNames() == QStringList{"Panadol"});
    // The blank at the end is trimmed before the comparison, so this is still the scanned code and
    // the results stay.
    screen->searchField()->setText("6291041500213 ");
    // Gives a clearing of the results the chance to happen; without it the next check could pass
    // too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->scannedProducts.isEmpty());
    // Any other text ends the scan view and becomes an ordinary search.
    screen->searchField()->setText("Asp");
    ASSERT_EVENTUALLY(visible("catalog_scan_results") == 0 && cardNames() == QStringList{"Aspirin"});
}

// The empty screen has three forms: a catalogue without products offers to add the first, a filter
// without hits offers to clear it, and a search without hits offers to add the searched name.
TEST_F(CategoriesScreenTest, EmptyCatalogueAndFiltersOnlyStates)
{
    open();
    ASSERT_EVENTUALLY(visible("catalog_empty") == 1);
    EXPECT_EQ(labelText("catalog_empty_title"), "No products yet");
    EXPECT_EQ(labelText("catalog_empty_subtitle"), "Start by adding your first product");
    ASSERT_EQ(visible("catalog_empty_add"), 1);
    click(find("catalog_empty_add"));
    ASSERT_EVENTUALLY(created.size() == 1);
    // The search field is empty, so the dialog starts with neither a name nor a barcode.
    EXPECT_FALSE(created[0].initialName);
    EXPECT_FALSE(created[0].initialBarcode);

    // Products exist, but no one matches the filter.
    delete screen;
    item("1", "Panadol", "5");
    open();
    ASSERT_EVENTUALLY(cardNames().size() == 1);
    // The one item has 5 in stock, so this filter leaves nothing. No add button is offered, since
    // a filter gives no name for a new product.
    controller->toggleFilter("outOfStock");
    ASSERT_EVENTUALLY(visible("catalog_empty") == 1);
    EXPECT_EQ(labelText("catalog_empty_title"), "No products found");
    EXPECT_EQ(labelText("catalog_empty_subtitle"), "Try adjusting your search or filters");
    EXPECT_EQ(visible("catalog_empty_add"), 0);
    click(find("catalog_empty_clear"));
    // The filter is reset within the click itself; the card returns only after the list has been
    // worked out again, hence the wait.
    EXPECT_FALSE(controller->outOfStockFilter);
    ASSERT_EVENTUALLY(cardNames().size() == 1);

    // A search that matches nothing offers to add it under that name.
    screen->searchField()->setText("Zzz ");
    ASSERT_EVENTUALLY(visible("catalog_empty_add") == 1);
    click(find("catalog_empty_add"));
    ASSERT_EVENTUALLY(created.size() == 2);
    // Typed with a blank at the end and handed over without it.
    EXPECT_EQ(created[1].initialName, "Zzz");
}

TEST_F(CategoriesScreenTest, ThePrintButtonFollowsTheActingOperator)
{
    // Set before opening, so the screen is first drawn for an employee without the export
    // permission.
    setRole(QStringLiteral("employee"), {});
    open();
    EXPECT_EQ(visible("catalog_print_button"), 0);
    setRole(QStringLiteral("employee"), {QStringLiteral("item_reports_export")});
    // The permission is written before the operator changes, so that the redraw set off by the
    // change reads the new role.
    TerminalOperatorState::active().set(TerminalOperator{"terminal-x", "org-9", "emp-1", "user-1"});
    QCoreApplication::processEvents();
    EXPECT_EQ(visible("catalog_print_button"), 1);
    setRole(QStringLiteral("employee"), {});
    // The same order on the way back: permission away first, then the operator, and the button
    // goes.
    TerminalOperatorState::active().set(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(visible("catalog_print_button"), 0);
}

// Only the organization's row is written; the open screen has to follow it without being opened
// again.
TEST_F(CategoriesScreenTest, TheMultiStorageFlagAddsAndRemovesBreakdownTilesLive)
{
    item("1", "Panadol", "5");
    item("2", "Aspirin", "4");
    open();
    ASSERT_EVENTUALLY(cardNames().size() == 2);
    EXPECT_EQ(visible("product_card_breakdown"), 0);
    sql("UPDATE organizations SET multi_storage_enabled = 1 WHERE id = 'org-1'");
    // One tile on each of the two cards.
    ASSERT_EVENTUALLY(visible("product_card_breakdown") == 2);
    sql("UPDATE organizations SET multi_storage_enabled = 0 WHERE id = 'org-1'");
    // The tiles go but both cards stay, so the flag changes the cards and not the list.
    ASSERT_EVENTUALLY(visible("product_card_breakdown") == 0 && visible("product_card") == 2);
}

TEST_F(CategoriesScreenTest, ADecidedRequestLosesItsHourglassWithoutASheet)
{
    item("1", "Panadol", "5");
    // A pending request for p-1 is what puts the mark on its card.
    sql("INSERT INTO product_change_requests (id, product_id, organization_id, kind, after_payload, status, created_at) "
        "VALUES ('r1', 'p-1', 'org-1', 'update', '{\"name\":\"New\"}', 'pending', '2026-01-01')");
    open();
    ASSERT_EVENTUALLY(visible("product_card_review") == 1);
    // Decided right before the tap, while the card still shows the mark. The tap must act on the
    // present state: remove the mark and open nothing.
    sql("UPDATE product_change_requests SET status = 'approved' WHERE id = 'r1'");
    click(find("product_card_review"));
    ASSERT_EVENTUALLY(visible("product_card_review") == 0);
    EXPECT_FALSE(ModalLayer::topmost(&window));
}

TEST_F(CategoriesScreenTest, TwoQuickEditTapsOpenOneDialog)
{
    item("1", "Panadol", "5", "6291041500213");
    open();
    // Counts how often the edit dialog is opened; the hook below takes the dialog's place.
    int opened = 0;
    CategoriesScreen::editDialog() = [&opened](QWidget *, AddProductDialogParams params,
                                               AddProductDialog<bool>::OnSubmit) -> QCoro::Task<std::optional<bool>> {
        ++opened;
        EXPECT_TRUE(params.initialInput);
        EXPECT_EQ(params.productId, "p-1");
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(50);
        // Keeps the first dialog open for a while. If it returned at once, a second one opened
        // after it could not be told from a legitimate one.
        co_await timer;
        co_return std::nullopt;
    };
    ASSERT_EVENTUALLY(visible("product_card_edit") == 1);
    QToolButton *edit = find<QToolButton>("product_card_edit");
    // Two clicks directly after each other, with no event loop between them, so the second arrives
    // while the first is still being handled.
    edit->click();
    edit->click();
    // Waits until the opening is over, then counts again, so that a late second dialog would show.
    ASSERT_EVENTUALLY(opened == 1 && !screen->isOpeningEdit());
    EXPECT_EQ(opened, 1);
}

TEST_F(CategoriesScreenTest, PagingGrowsTheListUntilNoMoreResults)
{
    // Numbers padded to two digits make the order by name equal the order by number. 60 items are
    // one page of 50 and a rest of 10.
    for (int i = 0; i < 60; ++i)
        item(QString::number(i), QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')), "1");
    open();
    ASSERT_EVENTUALLY(visible("product_card") == 50);
    EXPECT_EQ(visible("catalog_no_more"), 0);
    // Scrolling to 80 % of the extent shows the rest.
    QScrollBar *bar = screen->listArea()->verticalScrollBar();
    // Before the cards are laid out the bar has no range, and setValue would be clamped to 0
    // without scrolling.
    ASSERT_EVENTUALLY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    ASSERT_EVENTUALLY(visible("product_card") == 60 && visible("catalog_no_more") == 1);
}

TEST_F(CategoriesScreenTest, WhileTheRestFillsTheCountsWaitAndAKeystrokeSearchesEveryRow)
{
    // i % 20 is 0 for 0, 20 and 40, so three of the 60 items are called Aspirin and the others
    // Item.
    for (int i = 0; i < 60; ++i)
        item(QString::number(i), QStringLiteral("%1 %2").arg(i % 20 ? "Item" : "Aspirin").arg(i, 2, 10, QLatin1Char('0')), "1");
    open();
    // A copy taken before the controller is emptied; it is delivered again further down as the
    // full list.
    const QList<OrganizationProductModel> all = *controller->allProducts();
    ASSERT_EQ(all.size(), 60);
    // As when the screen opens: nothing yet, then the first rows ahead of the list.
    controller->_onProducts({});
    // The state of a half-filled list is set by hand: 50 rows to show, the rest still to come.
    // Plain members announce nothing, so refresh has to be emitted for the screen to redraw.
    controller->firstResultPending = true;
    controller->isLoading = true;
    controller->displayedProducts = all.mid(0, 50);
    controller->isFilling = true;
    emit controller->refresh();
    ASSERT_EVENTUALLY(visible("product_card") == 50 && visible("catalog_filling") == 1);
    // Figures from 50 of 60 rows would be wrong, so dots stand in their place until the list is
    // whole.
    EXPECT_EQ(labelText("stat_total_value"), "…");
    EXPECT_EQ(labelText("stat_low_value"), "…");
    EXPECT_EQ(visible("catalog_no_more"), 0);

    // Typed key by key into the field itself, so the path from keyboard to controller is part of
    // the test.
    QTest::keyClicks(find<QLineEdit>("catalog_search_field"), "aspi");
    ASSERT_EVENTUALLY(controller->searchText == "aspi");
    // A search during the filling is not answered from the first rows; the screen shows that it is
    // loading.
    ASSERT_EVENTUALLY(visible("catalog_loading") == 1);
    // The whole list arrives and the waiting search runs over all 60 rows, which gives the three
    // Aspirins.
    controller->_onProducts(all);
    ASSERT_EVENTUALLY(visible("product_card") == 3 && visible("catalog_no_more") == 1);
    EXPECT_EQ(cardNames(), (QStringList{"Aspirin 00", "Aspirin 20", "Aspirin 40"}));
    // The redraws must not lose what has been typed.
    EXPECT_EQ(find<QLineEdit>("catalog_search_field")->text(), "aspi");
    // The statistics cover the whole catalogue, so they say 60 although the search leaves three
    // cards.
    EXPECT_EQ(labelText("stat_total_value"), "60");
    EXPECT_EQ(visible("catalog_filling"), 0);
}

// The placement is worked out from plain numbers, so these cases need no window.
TEST(CatalogPanelPlacement, OpensWhereThereIsRoom)
{
    // button is the rectangle the panel opens from, screen the space available and cap the
    // greatest height the panel may take.
    struct Case {
        const char *label;
        QRectF button;
        QSizeF screen;
        bool rtl;
        double width, cap;
        QPointF expected;
    };
    // With room below, the panel starts 8 under the button: 100 + 36 + 8 = 144. Sideways it keeps
    // 8 from the edges of the screen, which gives 1280 − 200 − 8 = 1072 at the right and 8 at the
    // left.
    const Case cases[] = {
        {"room below", {500, 100, 80, 36}, {1280, 720}, false, 220, 300, {420, 144}},
        // 720 − 676 = 44 below, 660 above: clamp(652, 100, 300) = 300.
        {"near the bottom", {500, 660, 80, 16}, {1280, 720}, false, 220, 300, {420, 660 - 300 - 8}},
        // 30 above, 40 below: the side with more room, below.
        {"too short both ways, more below", {500, 30, 80, 30}, {1280, 100}, false, 200, 250, {420, 68}},
        // 60 above, 10 below: above with the 100 floor of the clamp.
        {"too short both ways, more above", {500, 60, 80, 30}, {1280, 100}, false, 200, 250, {420, 60 - 100 - 8}},
        {"near the right edge", {1200, 100, 60, 36}, {1280, 720}, false, 200, 300, {1280 - 200 - 8, 144}},
        {"right to left", {500, 100, 80, 36}, {1280, 720}, true, 200, 300, {480, 144}},
        {"near the left edge", {40, 100, 80, 36}, {1280, 720}, false, 200, 300, {8, 144}},
    };
    for (const Case &c : cases) {
        CatalogPanelPlacement p;
        p.button = c.button;
        p.screen = c.screen;
        p.rightToLeft = c.rtl;
        p.width = c.width;
        p.heightCap = c.cap;
        EXPECT_EQ(p.topLeft(), c.expected) << c.label;
    }
}

TEST_F(CategoriesScreenTest, SortPanelFlipsAndFilterChipsClear)
{
    // Both items have a reorder limit of 5. With 0 in stock Panadol is out of stock as well as
    // low, while Aspirin with 2 is only low.
    item("1", "Panadol", "0", QVariant(), QVariant(), 5);
    item("2", "Aspirin", "2", QVariant(), QVariant(), 5);
    open();
    click(find("catalog_sort_button"));
    ASSERT_TRUE(screen->sortPanel());
    EXPECT_EQ(labelText("catalog_sort_name_mark"), "↑");
    // Name is already the sort key, so tapping it again turns the direction round.
    click(find("catalog_sort_name"));
    EXPECT_FALSE(controller->ascending);
    EXPECT_EQ(labelText("catalog_sort_name_mark"), "↓");
    // A different key becomes the sort key and starts ascending, whatever the direction was
    // before.
    click(find("catalog_sort_price"));
    EXPECT_EQ(controller->sortKey, "price");
    EXPECT_TRUE(controller->ascending);
    EXPECT_EQ(labelText("catalog_sort_price_mark"), "↑");
    // Only the chosen key carries an arrow; the label of the former one is gone.
    EXPECT_EQ(labelText("catalog_sort_name_mark"), "<none>");
    // The button that opened the panel also closes it.
    click(find("catalog_sort_button"));
    EXPECT_FALSE(screen->sortPanel());

    // One chip, no "Clear All"; two chips and "Clear All"; none leaves no space.
    controller->toggleFilter("lowStock");
    ASSERT_EVENTUALLY(visible("chip_low_stock") == 1);
    EXPECT_EQ(visible("chip_clear_all"), 0);
    controller->toggleFilter("outOfStock");
    ASSERT_EVENTUALLY(visible("chip_out_of_stock") == 1 && visible("chip_clear_all") == 1);
    click(find("chip_clear_all"));
    EXPECT_FALSE(controller->lowStockFilter || controller->outOfStockFilter);
    ASSERT_EVENTUALLY(visible("chip_low_stock") == 0 && visible("chip_clear_all") == 0);

    // The filter panel: marks follow the taps and it stays open.
    click(find("catalog_filter_button"));
    ASSERT_TRUE(screen->filterPanel());
    click(find("catalog_filter_low"));
    EXPECT_TRUE(controller->lowStockFilter);
    EXPECT_EQ(labelText("catalog_filter_low_mark"), "✓");
    // Choosing a filter does not close its panel, unlike a second tap on the sort button above, so
    // several filters can be set in a row.
    EXPECT_TRUE(screen->filterPanel());
}

TEST_F(CategoriesScreenTest, ExportRowsCostTextAndTurkishHeaders)
{
    item("1", "Panadol", "3");
    // No average cost but a cost price of 12, and neither sell price nor expiry date: the
    // fallbacks of three columns in one item.
    sql("UPDATE organization_products SET avg_cost_price = 0, cost_price = 12, sell_price = NULL, expire_date = NULL WHERE id = 'op-1'");
    item("2", "Bare", "");
    // Both costs are 0, so the item has no cost to print. It has a date, whose time of day must
    // not appear in the export.
    sql("UPDATE organization_products SET avg_cost_price = 0, cost_price = 0, expire_date = '2027-03-07T00:00:00' WHERE id = 'op-2'");
    open();
    struct Call {
        QString kind, base, title;
        QStringList headers;
        QList<QStringList> rows;
    };
    QList<Call> calls;
    // Records what would be exported and reports a failure without a reason, which leads to the
    // general message checked below.
    CategoriesScreen::exporter() = [&calls](QString kind, QString base, QStringList headers, QList<QStringList> rows,
                                            QString title) -> QCoro::Task<ExportResult> {
        calls << Call{kind, base, title, headers, rows};
        co_return ExportResult{false, false, std::nullopt};
    };
    awaitTask(screen->_exportProducts("pdf"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].base, "items_products");
    EXPECT_EQ(calls[0].title, "Category Name");
    EXPECT_EQ(calls[0].headers,
              (QStringList{"Category Name", "Status", "Current Quantity", "Cost Price", "Sell Price", "Expiry Date"}));
    ASSERT_EQ(calls[0].rows.size(), 2);
    // The order of the rows is not under test, so each is found by its first column.
    const QStringList bare = calls[0].rows[0][0] == "Bare" ? calls[0].rows[0] : calls[0].rows[1];
    const QStringList panadol = calls[0].rows[0][0] == "Bare" ? calls[0].rows[1] : calls[0].rows[0];
    // The average is 0 and counts as absent, so the cost price of 12 is printed.
    EXPECT_EQ(panadol[3], CurrencyHelper::formatAmount(12));
    // A missing sell price is printed as an amount of 0, whereas a missing cost or date becomes a
    // dash.
    EXPECT_EQ(panadol[4], CurrencyHelper::formatAmount(0));
    EXPECT_EQ(panadol[5], "-");
    // The status follows from the quantity: no movement, so 0 and out of stock.
    EXPECT_EQ(bare[1], "Out of Stock");
    EXPECT_EQ(bare[2], "0");
    EXPECT_EQ(bare[3], "-");
    EXPECT_EQ(bare[5], "2027-03-07");
    // A failed delivery without a reason.
    EXPECT_TRUE(snackIs(AppSnackBarType::danger, "Export failed: no viewer available"));

    activeLanguageObs().set(AppLanguage::Turkish);
    // The third header is expected in Arabic although the language is Turkish, and so is the
    // in_stock status below; the other texts are Turkish.
    EXPECT_EQ(CategoriesScreen::_exportHeaders(),
              (QStringList{"Kategori Adı", "Durum", QString::fromUtf8("الكمية الحالية"), "Maliyet Fiyatı", "Satış Fiyatı",
                           "Son Kullanma Tarihi"}));
    EXPECT_EQ(catalogStatusText("expired"), "Süresi Geçmiş");
    EXPECT_EQ(catalogStatusText("in_stock"), QString::fromUtf8("متوفر"));

    // Without the permission at the moment of export nothing is delivered.
    activeLanguageObs().set(AppLanguage::English);
    // The role changes while the screen is open, so the permission has to be looked up when the
    // export starts and not when the button was drawn.
    setRole(QStringLiteral("employee"), {});
    awaitTask(screen->_exportProducts("excel"));
    // Still the one call from before: the hook was not reached.
    EXPECT_EQ(calls.size(), 1);
}

// Two rules for one pair of fields, each with the other field as its fallback. A cost of 0 counts
// as not set.
TEST(CatalogueCostTexts, ExportPrefersTheAverageAndTheCardTheCostPrice)
{
    OrganizationProduct p;
    p.costPrice = 0;
    p.avgCostPrice = 7.5;
    // The cost price is 0, so the card falls back to the average of 7.5.
    EXPECT_EQ(ProductCard::chipCost(p), 7.5);
    p.costPrice = 4;
    EXPECT_EQ(ProductCard::chipCost(p), 4);
    // With 4 and 7.5 both set, the export takes the average while the card above took the cost
    // price.
    EXPECT_EQ(catalogExportCostText(p), CurrencyHelper::formatAmount(7.5));
    p = {};
    // With neither set the card has no cost at all, and the export prints a dash.
    EXPECT_FALSE(ProductCard::chipCost(p));
    EXPECT_EQ(catalogExportCostText(p), "-");
}

TEST(CatalogueCard, NearExpiryAndDateForm)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The extra minute covers the time that passes before the function reads the clock itself. 90
    // days and a minute is near, 91 days and a minute is not, as a limit of 90 whole days gives.
    EXPECT_TRUE(ProductCard::_isNearExpiry(now.addDays(90).addSecs(60)));
    EXPECT_FALSE(ProductCard::_isNearExpiry(now.addDays(91).addSecs(60)));
    // A date already past counts as near too.
    EXPECT_TRUE(ProductCard::_isNearExpiry(now.addDays(-3)));
    EXPECT_EQ(ProductCard::_fmtDate(QDateTime(QDate(2026, 3, 7), QTime(10, 0))), "2026-03-07");
}

TEST(CompactNumberTest, ThresholdsAndSuffixes)
{
    struct Case {
        double value;
        AppLanguage language;
        const char *expected;
    };
    // From 1,000 on, values are shortened to at most three significant digits: 1234 gives 1.23K
    // and 12345 gives 12.3K. 999999 would round to 1000K and so moves up to 1M. The letter depends
    // on the language: B is thousand in Turkish, where 1500 gives 1.5B, and billion in English.
    const Case cases[] = {
        {0, AppLanguage::English, "0"},
        {999.5, AppLanguage::English, "999.5"},
        {1000, AppLanguage::English, "1K"},
        {1234, AppLanguage::English, "1.23K"},
        {12345, AppLanguage::English, "12.3K"},
        {999999, AppLanguage::English, "1M"},
        {2500000, AppLanguage::Turkish, "2.5Mn"},
        {1500, AppLanguage::Turkish, "1.5B"},
        {3e9, AppLanguage::English, "3B"},
        {-4500, AppLanguage::English, "-4.5K"},
        {1234, AppLanguage::Arabic, "1.23 ألف"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompactNumber::format(c.value, c.language), QString::fromUtf8(c.expected)) << c.value;
    // The currency sign follows the shortened number after a blank.
    EXPECT_EQ(CompactNumber::currency(1234, "₪", AppLanguage::English), QString::fromUtf8("1.23K ₪"));
}

TEST(CatalogueStats, OutOfStockBannerAndTappableCounts)
{
    // No fixture sets the language here, so the test does it itself and puts Arabic back at the
    // end.
    activeLanguageObs().set(AppLanguage::English);
    QWidget window;
    window.resize(1280, 720);
    int low = 0;
    ProductStatsWidget::Args a;
    a.totalCount = 12;
    // A count of 0 together with a handler: the tile must not react to a tap even though one is
    // set.
    a.lowStockCount = 0;
    a.expiringCount = 2;
    a.outOfStockCount = 3;
    a.expiringActive = true;
    a.onLowStock = [&low] { ++low; };
    a.onExpiringSoon = [] {};
    // The window is the parent and deletes the widget, so the test does not.
    auto *stats = new ProductStatsWidget(a, &window);
    window.show();
    EXPECT_EQ(stats->findChild<QLabel *>("stat_out_of_stock_text")->text(), "3 products are out of stock");
    // A count of 0 offers nothing to open, so the tile has no mark at its end.
    EXPECT_FALSE(stats->findChild<QLabel *>("stat_low_end"));
    click(stats->findChild<QWidget *>("stat_low"));
    EXPECT_EQ(low, 0);
    // While its filter is on, the tile shows a cross instead of its usual mark.
    EXPECT_EQ(stats->findChild<QLabel *>("stat_expiring_end")->text(), "✕");
    EXPECT_EQ(stats->findChild<QLabel *>("stat_total_value")->text(), "12");
    a.outOfStockCount = 0;
    auto *none = new ProductStatsWidget(a, &window);
    // Without products out of stock the banner is not built at all, rather than hidden; findChild
    // would still find a hidden one.
    EXPECT_FALSE(none->findChild<QWidget *>("stat_out_of_stock"));
    activeLanguageObs().set(AppLanguage::Arabic);
}

#include "views/active_ingredients/screens/active_ingredient_details_screen.h"

#include <QTabWidget>

TEST(ActiveIngredientMonograph, TabsHeaderAndPrintHeading)
{
    activeLanguageObs().set(AppLanguage::English);
    QWidget window;
    QStackedWidget *stack = showPageStackWindow(window);
    // Collects the labels of one tab whether or not they are visible, so tabs that are not in
    // front can be checked as well.
    auto texts = [](QWidget *tab, const char *name) {
        QStringList out;
        for (QLabel *l : tab->findChildren<QLabel *>(QString::fromLatin1(name)))
            out << l->text();
        return out;
    };

    // Only name and unit are filled. One section remains, the name on the second tab, and of the
    // chips only the one for the unit.
    ActiveIngredient named;
    named.name = QStringLiteral("Paracetamol");
    named.unit = QStringLiteral("mg");
    auto *screen = new ActiveIngredientDetailsScreen(named, false);
    stack->addWidget(screen);
    QCoreApplication::processEvents();
    QTabWidget *tabs = screen->tabWidget();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "Patient & Special populations");
    EXPECT_EQ(tabs->tabText(3), "Safety & Precautions");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(texts(tabs->widget(1), "aid_section_title"), QStringList{"Name"});
    // The other tabs are kept and each says once that it has no data.
    for (int i : {0, 2, 3})
        EXPECT_EQ(texts(tabs->widget(i), "aid_empty_text"), QStringList{"No data available in this section"}) << i;
    EXPECT_TRUE(screen->findChild<QLabel *>("aid_unit_chip"));
    EXPECT_FALSE(screen->findChild<QLabel *>("aid_strength_chip"));
    EXPECT_FALSE(screen->findChild<QWidget *>("aid_app_bar")); // wide, with the shell

    // An ingredient without any field: a dash for the name, no row of chips and the notice on all
    // four tabs.
    auto *nothing = new ActiveIngredientDetailsScreen(ActiveIngredient{}, true);
    stack->addWidget(nothing);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nothing->findChild<QLabel *>("aid_name")->text(), "-");
    EXPECT_FALSE(nothing->findChild<QWidget *>("aid_chips"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(texts(nothing->tabWidget()->widget(i), "aid_empty_text").size(), 1) << i;
    // hideShell on a wide window: the app bar with its back arrow.
    ASSERT_TRUE(nothing->findChild<QWidget *>("aid_app_bar"));
    EXPECT_EQ(nothing->findChild<QLabel *>("aid_app_bar_title")->text(), "Active Ingredient");
    EXPECT_TRUE(nothing->findChild<QToolButton *>("aid_back"));

    // The heading puts the ingredient before the section, and leaves out the dash when there is no
    // name. The metadata title does not use the ingredient at all.
    EXPECT_EQ(_PrintHelper::headingLine("General", named), QString::fromUtf8("Paracetamol — General"));
    EXPECT_EQ(_PrintHelper::headingLine("General", ActiveIngredient{}), "General");
    EXPECT_EQ(_PrintHelper::metadataTitle("General"), QString::fromUtf8("Kavelo — General"));

    // "Print all" hands the tab's kept sections over with the heading line as the job name.
    QString job, meta;
    int pages = 0;
    // Takes the place of the printer and notes what it is handed. It refers to locals of this
    // test, so it is emptied before they go.
    _PrintHelper::printer() = [&](QString jobName, QString metadataTitle, const PdfPageLayout &layout) -> QCoro::Task<void> {
        job = jobName;
        meta = metadataTitle;
        pages = layout.pageCount();
        // Builds the PDF for real; a PDF file starts with the characters %PDF.
        const std::optional<QByteArray> pdf = layout.toPdf(metadataTitle);
        EXPECT_TRUE(pdf && pdf->startsWith("%PDF"));
        co_return;
    };
    tabs->setCurrentIndex(1);
    tabs->widget(1)->findChild<QToolButton *>("aid_print_all")->click();
    // The click only starts the printing, so the test waits until the hook has noted a job name.
    ASSERT_EVENTUALLY(!job.isEmpty());
    EXPECT_EQ(job, QString::fromUtf8("Paracetamol — General"));
    EXPECT_EQ(meta, QString::fromUtf8("Kavelo — General"));
    EXPECT_EQ(pages, 1);
    // Cleared, so that a name still empty afterwards proves that the hook was not called.
    job.clear();
    awaitTask(_PrintHelper::printSections("General", named, {}));
    EXPECT_TRUE(job.isEmpty()); // nothing to print
    _PrintHelper::printer() = {};
    activeLanguageObs().set(AppLanguage::Arabic);
}

#include "core/styles/dark_mode.h"
#include "core/styles/theme_manager.h"

#include <QDir>

// Pictures of the screen for people to look at (Arabic light, English dark); no pixel check.
TEST_F(CategoriesScreenTest, ScreenshotsInBothLanguagesAndThemes)
{
    // Three cards that look different: well stocked, out of stock, and below the reorder limit
    // with a date of its own.
    item("1", QString::fromUtf8("بنادول 500 ملغ"), "24", "6291041500213", QVariant(), 5);
    item("2", "Aspirin 100", "0", QVariant(), QVariant(), 3);
    item("3", "Augmentin 1g", "2", QVariant(), QVariant(), 10);
    sql("UPDATE organization_products SET expire_date = '2026-02-01T00:00:00' WHERE id = 'op-3'");
    sql("UPDATE organizations SET multi_storage_enabled = 1 WHERE id = 'org-1'");
    // The pictures go below the build directory, so a run leaves the source tree as it was.
    const QString dir = QStringLiteral(KAVELO_TEST_BINARY_DIR) + QStringLiteral("/shots");
    QDir().mkpath(dir);
    struct Shot {
        AppLanguage language;
        bool dark;
        const char *file;
    };
    for (const Shot &shot : {Shot{AppLanguage::Arabic, false, "categories-ar-light.png"}, Shot{AppLanguage::English, true, "categories-en-dark.png"}}) {
        // Language, direction and palette are set before the screen is built, so its widgets are
        // made with them from the start.
        activeLanguageObs().set(shot.language);
        QApplication::setLayoutDirection(shot.language == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        setIsDarkMode(shot.dark);
        QApplication::setPalette(ThemeManager::palette(shot.dark ? ThemeManager::getDarkThemeData() : ThemeManager::getThemeData()));
        // The screen of the round before goes first; in the first round the pointer is null and
        // the delete does nothing.
        delete screen;
        open();
        // The breakdown tiles need the storage flag to have arrived, so waiting for them keeps
        // half-drawn cards out of the picture.
        ASSERT_EVENTUALLY(visible("product_card") == 3 && visible("product_card_breakdown") == 3);
        QCoreApplication::processEvents();
        // Only the saving is checked; whether the picture looks right is left to whoever opens it.
        EXPECT_TRUE(window.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(shot.file)));
    }
    // Dark mode, palette and direction belong to the whole application, and TearDown restores only
    // the language, so they are put back here.
    setIsDarkMode(false);
    QApplication::setPalette(ThemeManager::palette(ThemeManager::getThemeData()));
    QApplication::setLayoutDirection(Qt::LeftToRight);
}
