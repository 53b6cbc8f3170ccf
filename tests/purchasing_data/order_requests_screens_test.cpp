/*
 * Drives the order request screens as a user would, with clicks, typed text and scrolling, and
 * checks the widgets, the snack bar and the database afterwards. Screens are placed in a shared
 * window and get their data from a controller that the registry also hands out. Loading, saving
 * and dialogs run asynchronously, so the tests poll with eventually and look widgets up again
 * after a rebuild instead of keeping old pointers. The registry, navigator, language and layout
 * override are process-wide. The fixture restores the registry, language and override, and tests
 * that push pages pop the navigator.
 */
#include "purchasing_fixture.h"

#include "bindings/registry.h"
#include "controllers/order_requests/invoice_controller.h"
#include "controllers/order_requests/order_requests_controller.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_action_chip.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/clamped_label.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/infinite_paginated_list_view.h"
#include "core/widgets/my_text_field.h"
#include "core/utils/detach.h"
#include "services/order_requests_service/order_requests_service.h"
#include "services/organization_products/organization_products_service.h"
#include "services/products/product_code_index_service.h"
#include "services/products/products_service.h"
#include "services/storages/storages_service.h"
#include "support/page_stack_window.h"
#include "core/routers/route_table.h"
#include "views/orders_items/orders_items_routes.h"
#include "views/orders_items/screens/add_invoice_item_screen.h"
#include "views/orders_items/screens/add_order_request_screen.h"
#include "views/orders_items/screens/edit_invoice_item_screen.h"
#include "views/orders_items/screens/invoice_screen.h"
#include "views/orders_items/screens/orders_requests_screen.h"
#include "views/orders_items/widgets/invoice_item_card.h"
#include "views/orders_items/widgets/order_request_card.h"
#include "views/pos/widgets/pos_invoice_section.h"
#include "views/purchase_orders/purchase_order_screen.h"
#include "views/shell/desktop_layout.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The session here is fixed to one organization and user, since these tests vary the interface and
// not the identity. A supplier and a main storage are seeded for each test, so a form can save
// without further setup.
class OrderRequestsScreensTest : public PurchasingDbTest {
protected:
    OrderRequestsService service;
    OrganizationProductsService products;
    ProductsService catalogue;
    std::unique_ptr<OrderRequestsController> controller;
    QWidget window;
    Registry registry;

    void SetUp() override
    {
        PurchasingDbTest::SetUp();
        // The lambda dereferences controller only when someone asks for it, so it can be
        // registered before the controller is created. It returns a reference, so the fixture
        // remains the owner.
        registry.lazyRef<OrderRequestsController>([this](Registry &) -> OrderRequestsController & { return *controller; });
        Registry::install(&registry);
        StoragesService::invalidate(kOrg);
        activeLanguageObs().set(AppLanguage::English);
        // Forces the layout choice whatever the size of the test window; TearDown resets the
        // override so that other tests get the normal decision.
        DesktopPageScaffold::desktopForTests() = false; // no shell header here
        controller = std::make_unique<OrderRequestsController>(
            OrderRequestsController::Session{[] { return std::optional<QString>(kOrg); },
                                             [] { return std::optional<QString>("user-1"); }},
            service, products);
        showPageStackWindow(window);
        exec("INSERT INTO users (id, name) VALUES ('u-sup', 'Nour Supplies')");
        exec("INSERT INTO suppliers (id, user_id, organization_id) VALUES ('sup-1', 'u-sup', ?)", {kOrg});
        exec("INSERT INTO organization_storages (id, organization_id, is_main) VALUES ('main', ?, 1)", {kOrg});
    }
    void TearDown() override
    {
        // Screens hold plain pointers to the controller and must go before it. Only direct
        // children are listed, because deleting one also deletes its descendants, and a recursive
        // list would then contain dangling pointers.
        for (QWidget *child : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            delete child;
        Registry::install(nullptr);
        controller.reset();
        DesktopPageScaffold::desktopForTests().reset();
        StoragesService::invalidate(kOrg);
        activeLanguageObs().set(AppLanguage::Arabic);
        PurchasingDbTest::TearDown();
    }
    // The number and invoice date are QVariants so that a test can store NULL by passing an empty
    // one. The created value fills updated_at too. A supplier id without a matching row is
    // possible and is used to imitate a removed supplier.
    static void request(const QString &id, const QVariant &number, const QString &created,
                        const QString &status = QStringLiteral("pending"), const QString &supplier = QStringLiteral("sup-1"),
                        const QVariant &invoiceDate = QStringLiteral("2026-02-03T00:00:00.000"))
    {
        exec("INSERT INTO order_requests (id, organization_id, supplier_id, type, status, sub_total, discount, total, "
             "invoice_number, invoice_date, created_at, updated_at) VALUES (?, ?, ?, 'purchase', ?, 110, 10, 100, ?, ?, ?, ?)",
             {id, kOrg, supplier, status, number, invoiceDate, created, created});
    }
    static QString snackKey(AppSnackBarType type, const QString &title) { return AppSnackBar::keyFor(type, title, std::nullopt); }
    // Compares the key built from type and title with that of the snack bar on display, so a
    // matching text shown with another severity does not count.
    static bool showing(AppSnackBarType type, const QString &title) { return AppSnackBar::currentKey() == snackKey(type, title); }
    // Counts hidden cards too, unlike shown, which skips them. It therefore measures how many
    // cards have been built, which is what the paging tests need.
    int cards() const { return int(window.findChildren<OrderRequestCard *>().size()); }
    // Returns the first visible match, or nullptr when there is none, so it can serve directly as
    // a polling condition. Visibility matters because a closed dialog or a replaced page may still
    // be a child of the window for a while.
    template <typename T>
    T *shown(const char *name = nullptr) const
    {
        for (T *w : name ? window.findChildren<T *>(QLatin1String(name)) : window.findChildren<T *>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Sets the text as pasted: the number fields' key filters would drop some of the cases' characters.
    static void type(QLineEdit *field, const QString &text) { field->setText(text); }
    // The window is the parent and TearDown deletes its children, so the returned pointer must not
    // be deleted by the test.
    OrdersRequestsScreen *openList()
    {
        auto *screen = new OrdersRequestsScreen(controller.get(), &window);
        window.layout()->addWidget(screen);
        return screen;
    }
    // Clicks the save button and returns at once; the caller does the waiting with eventually on a
    // message or on the form's disappearance. Two calls in a row therefore press save while the
    // first may still be running.
    template <typename Form>
    Form *saveAndWait(Form *form)
    {
        click(form->template findChild<CustomCrudBtn *>("form_save"));
        return form;
    }
};

} // namespace

// There are 65 requests, 64 regular ones and one cancelled. The list is loaded as a whole by the
// controller, and the screen shows it in pages of 30.
TEST_F(OrderRequestsScreensTest, TheListPagesOverTheLiveListAndStartsOverWhenTheCountChanges)
{
    for (int i = 0; i < 64; ++i)
        request(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("N-%1").arg(i),
                QStringLiteral("2026-01-01T10:%1:00.000").arg(i, 2, 10, QLatin1Char('0')));
    // The newest: cancelled, without number or date.
    request("x", QVariant(), "2026-01-02T10:00:00.000", "cancelled", "sup-1", QVariant());
    OrdersRequestsScreen *screen = openList();
    ASSERT_TRUE(eventually([&] { return cards() == 30; }));
    // The cancelled request is dated a day after the others, so it must come first. It also has
    // neither number nor date, which lets one card cover the muted style and both "--"
    // placeholders.
    auto *first = window.findChildren<OrderRequestCard *>().first();
    EXPECT_TRUE(first->isMuted());
    EXPECT_EQ(first->findChild<QLabel *>("compact_card_muted_label")->text(), "Cancelled");
    EXPECT_EQ(first->findChild<ClampedLabel *>("compact_card_title")->text(), "--");
    EXPECT_EQ(first->findChild<QWidget *>("compact_stat_0")->findChild<ClampedLabel *>("compact_stat_value")->text(), "--");
    EXPECT_EQ(first->findChildren<AppActionChip *>().size(), 2); // the chips stay
    auto *second = window.findChildren<OrderRequestCard *>().at(1);
    EXPECT_FALSE(second->isMuted());
    EXPECT_EQ(second->findChild<ClampedLabel *>("compact_card_subtitle")->text(), "Nour Supplies");
    EXPECT_EQ(second->findChild<QWidget *>("compact_stat_1")->findChild<ClampedLabel *>("compact_stat_value")->text(), "100.00");

    InfinitePaginatedListView *list = screen->pagedList();
    QList<int> sizes;
    // Connected after the first page has settled, so the recorded sizes start at 60 and not at 30.
    QObject::connect(list, &InfinitePaginatedListView::pageSettled, list, [&] { sizes << int(list->items().size()); });
    // The condition also does the scrolling: on each poll it moves on only when no page is
    // loading. It ends once the list reports no more pages.
    ASSERT_TRUE(eventually([&] {
        if (!list->hasMore() && !list->isLoading())
            return true;
        if (!list->isLoading()) {
            QScrollBar *bar = list->scrollArea()->verticalScrollBar();
            bar->setValue(bar->maximum());
            // Called directly because a scroll bar emits no change signal when its value is
            // already at the maximum, and the next page would then not be requested.
            list->_onScroll();
        }
        return false;
    }));
    EXPECT_EQ(sizes, (QList<int>{60, 65})); // pages of 30, 30 and 5
    EXPECT_EQ(cards(), 65);
    ASSERT_TRUE(awaitTask(controller->addOrderRequest(std::nullopt, "NEW-1", "sup-1", 1, 0, 1)));
    // The count rises from 65 to 66, which makes the paging start over: the screen holds 66
    // requests but has built only the first 30 cards again.
    ASSERT_TRUE(eventually([&] { return screen->handedList().size() == 66 && cards() == 30; }));

    // A new language builds the page again with its first page.
    activeLanguageObs().set(AppLanguage::Turkish);
    // Setting the language alone does not tell the widget; the event does. It is sent after the
    // language is set, so the rebuilt texts are read in Turkish.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(screen, &change);
    // The cards are looked up on every poll because the rebuild replaces them, and a pointer taken
    // earlier could refer to a deleted card.
    ASSERT_TRUE(eventually([&] {
        const QList<OrderRequestCard *> shownCards = window.findChildren<OrderRequestCard *>();
        return shownCards.size() == 30 && shownCards.first()->findChild<QWidget *>("compact_stat_0")
                                                  ->findChild<ClampedLabel *>("compact_stat_label")
                                                  ->text() == QStringLiteral("Fatura Tarihi");
    }));
}

// Supplier is checked before invoice number, so the untouched form complains about the supplier
// first. Amounts are not checked this way: unreadable text is stored as 0.
TEST_F(OrderRequestsScreensTest, TheFormChecksSupplierAndNumberAndSavesLettersAsZero)
{
    OrdersRequestsScreen *screen = openList();
    ASSERT_TRUE(eventually([&] { return shown<QWidget>("orders_empty") != nullptr; }));
    // Started without awaiting, since the test itself has to fill in and close the dialog; waiting
    // for it here would block the test.
    startDetached(screen->_showAddOrderRequestDialog(), screen);
    AddOrderRequestScreen *form = nullptr;
    // A visible form is not enough: choosing a supplier by name works only after the options have
    // arrived. The assignment inside the condition keeps the pointer for the steps below.
    ASSERT_TRUE(eventually([&] { return (form = shown<AddOrderRequestScreen>()) && form->suppliersLoaded(); }));
    EXPECT_EQ(form->supplierOptions().size(), 1);
    saveAndWait(form);
    ASSERT_TRUE(eventually([] { return showing(AppSnackBarType::danger, "supplier is required"); }));
    form->_onSupplierChosen("Nour Supplies");
    EXPECT_EQ(form->selectedSupplierId(), std::optional<QString>("sup-1"));
    // Three spaces count as no number, so the check looks at the trimmed text.
    type(form->invoiceNumberController(), "   ");
    saveAndWait(form);
    ASSERT_TRUE(eventually([] { return showing(AppSnackBarType::danger, "Invoice Number is required"); }));
    type(form->invoiceNumberController(), "A-1");
    // "abc" becomes 0 while the total stays 12.5, which shows that the total is saved as typed and
    // not worked out from the sub total.
    type(form->subTotalController(), "abc");
    type(form->totalController(), "12.5");
    saveAndWait(form);
    saveAndWait(form); // a second press while the save runs books nothing more
    ASSERT_TRUE(eventually([] { return showing(AppSnackBarType::success, "Order request added successfully"); }));
    EXPECT_TRUE(eventually([&] { return !shown<AddOrderRequestScreen>(); }));
    EXPECT_EQ(count("order_requests", "invoice_number = 'A-1'"), 1);
    // The filter '1 = 1' matches every row in the table, so a second credit from the repeated
    // press would be noticed whatever its content.
    EXPECT_EQ(count("supplier_transactions", "1 = 1"), 1);
    EXPECT_EQ(value("SELECT sub_total FROM order_requests").toDouble(), 0);
    EXPECT_EQ(value("SELECT total FROM order_requests").toDouble(), 12.5);

    // Without suppliers the lone item is the caption; choosing it selects nothing.
    AddOrderRequestScreen empty(std::nullopt, controller.get());
    empty._onSupplierChosen("supplier");
    EXPECT_EQ(empty.selectedSupplierId(), std::nullopt);
}

// The form opens for a cancelled request too, and the refusal comes only when the save or deletion
// is attempted. The user must therefore see a message, and the stored row must stay as it was.
TEST_F(OrderRequestsScreensTest, AnEditKeepsAGoneSupplierAndACancelledRequestRefusesEditAndDeletion)
{
    request("live", "L-1", "2026-01-01T10:00:00.000", "pending", "gone");
    request("dead", "D-1", "2026-01-01T11:00:00.000", "cancelled");
    OrdersRequestsScreen *screen = openList();
    ASSERT_TRUE(eventually([&] { return cards() == 2; }));
    // This copy is ordered newest first: index 0 is the cancelled "dead" request and index 1 is
    // "live". It is taken before the edit, so the indices stay valid whatever the list does later.
    const QList<OrderRequestModel> requests = controller->orderRequests.get();
    startDetached(screen->_showEditOrderRequestDialog(requests.at(1)), screen);
    AddOrderRequestScreen *form = nullptr;
    ASSERT_TRUE(eventually([&] { return (form = shown<AddOrderRequestScreen>()) && form->suppliersLoaded(); }));
    EXPECT_EQ(form->invoiceNumberController()->text(), "L-1");
    EXPECT_EQ(form->subTotalController()->text(), "110.0");
    EXPECT_EQ(form->invoiceDateController()->text(), "2026-02-03");
    // The supplier "gone" has no row and thus no option to show, but its id is kept in the form.
    // Saving another field must not erase the link, which the supplier_id check after the save
    // confirms.
    EXPECT_EQ(form->supplierDropdown()->value(), std::nullopt); // "Select Supplier" shows
    EXPECT_EQ(form->selectedSupplierId(), std::optional<QString>("gone"));
    type(form->totalController(), "90");
    saveAndWait(form);
    ASSERT_TRUE(eventually([] { return showing(AppSnackBarType::success, "Order request updated successfully"); }));
    EXPECT_EQ(value("SELECT supplier_id FROM order_requests WHERE id = 'live'").toString(), "gone");
    EXPECT_EQ(value("SELECT total FROM order_requests WHERE id = 'live'").toDouble(), 90);

    // The first form has to be gone before the next one opens, otherwise shown could return the
    // old form.
    ASSERT_TRUE(eventually([&] { return !shown<AddOrderRequestScreen>(); }));
    startDetached(screen->_showEditOrderRequestDialog(requests.at(0)), screen);
    ASSERT_TRUE(eventually([&] { return (form = shown<AddOrderRequestScreen>()) && form->suppliersLoaded(); }));
    saveAndWait(form);
    ASSERT_TRUE(eventually([] {
        return showing(AppSnackBarType::danger, "This order request is cancelled and cannot be modified.");
    }));
    EXPECT_TRUE(shown<AddOrderRequestScreen>()); // a failed save keeps the dialog
    ModalLayer::close(form);

    ASSERT_TRUE(eventually([&] { return !shown<AddOrderRequestScreen>() && cards() == 2; }));
    OrderRequestCard *dead = nullptr;
    // The muted card is searched for again because the edit above may have rebuilt the list and
    // its cards.
    for (OrderRequestCard *c : window.findChildren<OrderRequestCard *>())
        if (c->isMuted())
            dead = c;
    ASSERT_TRUE(dead);
    click(dead->findChild<AppActionChip *>("order_request_delete"));
    ConfirmDialogBody *confirm = nullptr;
    ASSERT_TRUE(eventually([&] { return (confirm = shown<ConfirmDialogBody>()) != nullptr; }));
    EXPECT_NE(confirm->findChild<QWidget *>("confirm_details"), nullptr);
    // Answers the confirmation with yes directly. The refusal that follows thus comes from the
    // deletion itself, not from a cancelled dialog.
    confirm->finish(true);
    ASSERT_TRUE(eventually([] {
        return showing(AppSnackBarType::danger, "This order request is cancelled and cannot be deleted.");
    }));
    // Deletion marks a row through deleted_at, so two unmarked rows prove that neither request was
    // deleted.
    EXPECT_EQ(count("order_requests", "deleted_at IS NULL"), 2);

    // The details list seven rows; their button closes them and pushes the request's lines.
    registerOrdersItemsRoutes();
    // Any visible card will do for the details, and the pointer is fetched anew once the
    // confirmation has closed.
    ASSERT_TRUE(eventually([&] { return !shown<ConfirmDialogBody>() && (dead = shown<OrderRequestCard>()); }));
    dead->_openDetails();
    QWidget *details = nullptr;
    ASSERT_TRUE(eventually([&] { return (details = shown<QWidget>("order_details_panel")) != nullptr; }));
    EXPECT_EQ(details->findChildren<QLabel *>("order_detail_value").size(), 7);
    click(details->findChild<QPushButton *>("order_details_button"));
    ASSERT_TRUE(eventually([] { return qobject_cast<InvoiceScreen *>(AppNavigator::top()) != nullptr; }));
    // The navigator is shared between tests, so the pushed page is removed again.
    AppNavigator::pop();
}

// Follows one line through display, search, details, a declined deletion and a confirmed one. The
// line has no expiry date, so its first figure must read "--".
TEST_F(OrderRequestsScreensTest, TheLinesScreenShowsTotalsMissingExpiryAndSkipDeletesNothing)
{
    InvoiceScreen bare(std::nullopt);
    EXPECT_EQ(bare.findChild<QLabel *>("invoice_without_request")->text(), "Invoice Number");

    request("r1", "INV-9", "2026-01-01T10:00:00.000");
    product("p-1", "Panadol");
    orgProduct("op-1", "p-1", QVariant());
    // The expected total of 6.50 is 3 times the unit price 2.5, which is 7.50, less 1. The cost
    // price of 2 would give 6 at most, so the two prices cannot be confused unnoticed.
    exec("INSERT INTO order_request_items (id, organization_id, order_request_id, organization_product_id, quantity, "
         "cost_price, unit_price, discount, bonus, created_at) VALUES ('l1', ?, 'r1', 'op-1', 3, '2', '2.5', '1', '1', "
         "'2026-01-01T10:00:00.000')",
         {kOrg});
    // value(0) gives an empty model if the live list has not loaded yet, so the id and number the
    // screen needs are set explicitly.
    OrderRequestModel model = controller->orderRequests.get().value(0);
    model.id = QStringLiteral("r1");
    model.invoiceNumber = QStringLiteral("INV-9");
    auto *screen = new InvoiceScreen(model, &window);
    window.layout()->addWidget(screen);
    InvoiceItemCard *card = nullptr;
    ASSERT_TRUE(eventually([&] { return (card = shown<InvoiceItemCard>()) != nullptr; }));
    EXPECT_EQ(card->findChild<QWidget *>("compact_stat_0")->findChild<ClampedLabel *>("compact_stat_value")->text(), "--");
    EXPECT_EQ(card->findChild<QWidget *>("compact_stat_1")->findChild<ClampedLabel *>("compact_stat_value")->text(), "6.50");
    EXPECT_EQ(card->findChild<ClampedLabel *>("compact_card_subtitle")->text(), "Quantity: 3");

    // The spaces and lower case test the same matching as the static filter. The item's name does
    // not contain this text, so the hit comes from the invoice number.
    type(screen->searchField(), "  inv-9 ");
    ASSERT_TRUE(eventually([&] { return shown<InvoiceItemCard>() != nullptr; }));
    type(screen->searchField(), "zzz");
    ASSERT_TRUE(eventually([&] { return shown<QLabel>("invoice_empty") != nullptr; }));
    screen->searchField()->clear();
    ASSERT_TRUE(eventually([&] { return (card = shown<InvoiceItemCard>()) != nullptr; }));

    card->_openDetails();
    QWidget *details = nullptr;
    ASSERT_TRUE(eventually([&] { return (details = shown<QWidget>("order_details_panel")) != nullptr; }));
    QStringList values;
    for (QLabel *v : details->findChildren<QLabel *>("order_detail_value"))
        values << v->text();
    EXPECT_EQ(values, (QStringList{"Panadol", "--", "3", "1", "1.00", "2.00", "--", "6.50"}));
    ModalLayer::close(details);

    ASSERT_TRUE(eventually([&] { return !shown<QWidget>("order_details_panel") && (card = shown<InvoiceItemCard>()); }));
    click(card->findChild<AppActionChip *>("invoice_item_delete"));
    QPushButton *skip = nullptr;
    ASSERT_TRUE(eventually([&] { return (skip = shown<QPushButton>("invoice_delete_skip")) != nullptr; }));
    EXPECT_EQ(shown<QLabel>("invoice_delete_question")->text(), "Do you want to delete the item? \"Panadol\" From the bill?");
    // Skipping should produce no message at all. The key is remembered to prove that, since an
    // earlier snack bar might still be showing.
    const std::optional<QString> before = AppSnackBar::currentKey();
    click(skip);
    ASSERT_TRUE(eventually([&] { return !shown<QPushButton>("invoice_delete_skip"); }));
    // Something that must not happen cannot be polled for, so a short pause gives a wrong deletion
    // or message time to appear before the checks.
    QTest::qWait(50);
    EXPECT_EQ(count("order_request_items", "deleted_at IS NULL"), 1);
    EXPECT_EQ(AppSnackBar::currentKey(), before);

    ASSERT_TRUE(eventually([&] { return (card = shown<InvoiceItemCard>()) != nullptr; }));
    click(card->findChild<AppActionChip *>("invoice_item_delete"));
    QPushButton *yes = nullptr;
    ASSERT_TRUE(eventually([&] { return (yes = shown<QPushButton>("invoice_delete_yes")) != nullptr; }));
    click(yes);
    ASSERT_TRUE(eventually([] { return showing(AppSnackBarType::success, "The item has been deleted"); }));
    // The empty label appears without a reload, because the screen follows the stored lines.
    ASSERT_TRUE(eventually([&] { return shown<QLabel>("invoice_empty") != nullptr; }));

    // A new language builds the page again.
    activeLanguageObs().set(AppLanguage::Turkish);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(screen, &change);
    // The label is found again on each poll and checked for null, as it may be missing while the
    // page is rebuilt.
    ASSERT_TRUE(eventually([&] {
        QLabel *empty = shown<QLabel>("invoice_empty");
        return empty && empty->text() == QStringLiteral("Henüz faturada öğe yok");
    }));
}

// Products already on the request are hidden from the list and the search, yet scanning one still
// selects it. The test then walks from field errors through a rejected bonus to a successful save,
// with the product chosen by the last successful scan.
TEST_F(OrderRequestsScreensTest, TheAddLineFormPagesPastExcludedProductsScansAndChecksEveryField)
{
    request("r1", "INV-1", "2026-01-01T10:00:00.000");
    QStringList excluded;
    // Items 00 to 29 are excluded and 30 to 34 are not. With 30 rows to a page, the whole first
    // page is thus filtered away.
    for (int i = 0; i < 35; ++i) {
        const QString id = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
        exec("INSERT INTO products (id, name, bar_code, status, is_active, created_at, updated_at) VALUES "
             "(?, ?, NULL, 'accepted', 1, '2026-01-01T09:00:00', '2026-01-01T09:00:00')",
             {id, QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0'))});
        if (i < 30)
            excluded << id;
    }
    // "Zeta Tie A" and "Zeta Tie B" share the code 777, so that scan has no single answer. "Zeddy"
    // has a code of its own but is later scanned by name, which matches no code.
    for (const auto &[id, name, code] : {std::tuple{"solo", "Zeta Solo", "555"}, std::tuple{"t1", "Zeta Tie A", "777"},
                                         std::tuple{"t2", "Zeta Tie B", "777"}, std::tuple{"near", "Zeddy", "999"}})
        exec("INSERT INTO products (id, name, bar_code, status, is_active, created_at, updated_at) VALUES "
             "(?, ?, ?, 'accepted', 1, '2026-01-01T09:00:00', '2026-01-01T09:00:00')",
             {QString(id), QString(name), QString(code)});
    excluded << "solo";
    // The products were inserted by plain SQL, so the code index is rebuilt by force before any
    // scan relies on it.
    awaitTask(ProductCodeIndexService::ensureFresh(true));

    OrderRequestModel model;
    model.id = QStringLiteral("r1");
    InvoiceController invoice(model, service);
    invoice.requestsController = [this] { return controller.get(); };
    auto *form = new AddInvoiceItemScreen(excluded, &invoice, controller.get(), &catalogue, &window);
    window.layout()->addWidget(form);
    form->organizationId = [] { return kOrg; };
    // A first page of 30 excluded rows adds nothing but moves the offset on.
    ASSERT_TRUE(eventually([&] { return !form->isFirstLoading() && form->offset() == 30; }));
    EXPECT_TRUE(form->productList().isEmpty());
    EXPECT_TRUE(form->hasMore());
    awaitTask(form->_loadMore());
    // The offset counts rows read, not rows shown: 30 plus the remaining 9 makes 39. Counting only
    // the visible ones would fetch the same rows again. Of the 39 products 31 are excluded, which
    // leaves 8.
    EXPECT_EQ(form->offset(), 39);
    EXPECT_EQ(form->productList().size(), 8); // five items, the tie pair and Zeddy; "solo" is on the request
    EXPECT_FALSE(form->hasMore());            // a short page ends the paging
    awaitTask(form->_onSearchInDb("Zeta"));
    ASSERT_TRUE(form->searchResults());
    // "Zeta" matches three names, and "Zeta Solo" is left out because it is excluded.
    EXPECT_EQ(form->searchResults()->size(), 2); // the excluded one is never offered
    form->_onSearchCleared();

    // A resolved scan selects its product even when it is on the request.
    awaitTask(form->_handleScannedCode("555"));
    EXPECT_EQ(form->selectedProductId(), std::optional<QString>("solo"));
    // A tie asks; the runner-up's button answers it.
    startDetached(form->_handleScannedCode("777"), form);
    QPushButton *runnerUp = nullptr;
    ASSERT_TRUE(eventually([&] { return (runnerUp = shown<QPushButton>("add_line_tie_runner_up")) != nullptr; }));
    // The name is read before the click closes the question. Taking it from the button also avoids
    // assuming which of the two products is ranked second.
    const QString runnerName = runnerUp->text();
    click(runnerUp);
    ASSERT_TRUE(eventually([&] { return form->selectedProductName() == runnerName; }));
    // No code owner: the fallback search finds one product, or none.
    awaitTask(form->_handleScannedCode("Zeddy"));
    EXPECT_EQ(form->selectedProductId(), std::optional<QString>("near"));
    // A message shows once the one before it has made way: each is waited for.
    EXPECT_TRUE(eventually([&] { return showing(AppSnackBarType::info, "No exact barcode match — showing the closest items"); }));
    awaitTask(form->_handleScannedCode("nothing-like-it"));
    EXPECT_TRUE(eventually([&] { return showing(AppSnackBarType::warning, "Barcode: There is no product with this code"); }));
    // A scan without any result keeps the earlier selection, so "near" is still the product when
    // the line is saved below.
    EXPECT_EQ(form->selectedProductId(), std::optional<QString>("near"));

    struct Case {
        QString quantity, cost;
        std::optional<QString> quantityError, costError;
    };
    // "0" is a whole number and gets the greater-than-zero message, while "1.5" and "abc" are not
    // whole numbers and are treated as missing. For the cost, an empty field and an invalid one
    // differ, and 0 is accepted.
    const QList<Case> cases{{"0", "", "Quantity Must be greater than zero", "Cost Price is required"},
                            {"1.5", "-1", "Quantity is required", "The cost price must be a valid, non-negative number"},
                            {"abc", "x", "Quantity is required", "The cost price must be a valid, non-negative number"},
                            {"", "0", "Quantity is required", std::nullopt},
                            {"2", "3", std::nullopt, std::nullopt}};
    for (const Case &c : cases) {
        type(form->quantityField(), c.quantity);
        type(form->costField(), c.cost);
        // Validation fails even for the correct last row because the expiry is missing. The errors
        // of several fields are set in one pass, so the user sees them together.
        EXPECT_FALSE(form->_validateForm()); // no expiry yet
        EXPECT_EQ(form->quantityError(), c.quantityError) << c.quantity.toStdString();
        EXPECT_EQ(form->costError(), c.costError) << c.cost.toStdString();
        EXPECT_EQ(form->expiryError(), std::optional<QString>("Expiration Date is required"));
        EXPECT_EQ(form->productError(), std::nullopt);
    }
    form->setExpiryForTesting(QDate(2027, 1, 2));
    EXPECT_EQ(form->expireDateField()->text(), "2027-01-02");
    // Quantity 2 and cost 3 remain from the last case and the expiry is now set, so the bonus is
    // the only problem left. It is reported through the snack bar, and no line is written.
    type(form->bonusField(), "-1");
    awaitTask(form->_onSave());
    EXPECT_TRUE(showing(AppSnackBarType::danger, "The bonus must be a positive number"));
    EXPECT_EQ(count("order_request_items", "1 = 1"), 0);

    bool saved = false;
    form->onSaved = [&] { saved = true; };
    // Optional fields are lenient: a bonus of 2.5 is not a whole number and is stored as none, an
    // empty discount becomes 0, and an unreadable reorder limit is left unset.
    type(form->bonusField(), "2.5");
    form->discountField()->clear();
    type(form->reorderLimitField(), "x");
    awaitTask(form->_onSave());
    ASSERT_TRUE(saved);
    const syncdb::Row line = rows("SELECT * FROM order_request_items").value(0);
    EXPECT_EQ(line.value("quantity").toInt(), 2);
    EXPECT_EQ(line.value("cost_price").toString(), "3");
    // The form has a single cost field, and its value is written as both cost price and unit
    // price.
    EXPECT_EQ(line.value("unit_price").toString(), "3");
    EXPECT_EQ(line.value("bonus").toString(), "");
    EXPECT_EQ(line.value("discount").toString(), "0");
    EXPECT_TRUE(line.value("expire_date").toString().startsWith("2027-01-02"));
    EXPECT_EQ(value("SELECT reorder_limit FROM organization_products WHERE product_id = 'near'"), QVariant());
    EXPECT_EQ(count("organization_product_transactions", "type = 'in' AND quantity = '2'"), 1);
}

// Unlike the form for adding, this one reports only the first problem, through the snack bar. The
// line starts with values that need rounding or are refused, so both display and saving are
// covered.
TEST_F(OrderRequestsScreensTest, TheEditLineFormStopsAtTheFirstProblemAndWritesTheUnitPriceAsCost)
{
    request("r1", "INV-1", "2026-01-01T10:00:00.000");
    // The fields show 2.456 as "2.46" and 1.5 as "1.50", while the quantity 2.5 appears unrounded.
    // Saving without a change is then refused, because 2.5 is not a whole number.
    exec("INSERT INTO order_request_items (id, organization_id, order_request_id, organization_product_id, quantity, "
         "cost_price, unit_price, discount, bonus, created_at) VALUES ('l1', ?, 'r1', 'op-1', 2.5, '2', '2.456', '1.5', '3', "
         "'2026-01-01T10:00:00.000')",
         {kOrg});
    OrderRequestModel model;
    model.id = QStringLiteral("r1");
    InvoiceController invoice(model, service);
    invoice.onInit();
    ASSERT_TRUE(eventually([&] { return invoice.invoiceItems.get().size() == 1; }));
    auto *form = new EditInvoiceItemScreen(invoice.invoiceItems.get().first(), &invoice, &window);
    window.layout()->addWidget(form);
    EXPECT_EQ(form->quantityField()->text(), "2.5");
    EXPECT_EQ(form->unitPriceField()->text(), "2.46");
    EXPECT_EQ(form->bonusField()->text(), "3");
    EXPECT_EQ(form->discountField()->text(), "1.50");
    EXPECT_EQ(form->expireDateField()->text(), "");
    bool saved = false;
    form->onSaved = [&] { saved = true; };
    awaitTask(form->_onSave());
    EXPECT_FALSE(saved);
    EXPECT_TRUE(showing(AppSnackBarType::danger, "Quantity Must be an integer greater than zero"));
    type(form->quantityField(), "4");
    // The price and the bonus are both wrong here; only the price is reported, which fixes the
    // order of the checks.
    type(form->unitPriceField(), "-2");
    type(form->bonusField(), "-1");
    awaitTask(form->_onSave());
    EXPECT_TRUE(showing(AppSnackBarType::danger, "The unit price cannot be negative")); // the first problem only
    // An empty price is read as 0 and accepted, whereas a negative one was refused. The bonus 1.5
    // is dropped without a message, as in the form for adding.
    form->unitPriceField()->clear();
    type(form->bonusField(), "1.5");
    awaitTask(form->_onSave());
    ASSERT_TRUE(saved);
    const syncdb::Row line = rows("SELECT * FROM order_request_items").value(0);
    EXPECT_EQ(line.value("quantity").toInt(), 4);
    EXPECT_EQ(line.value("unit_price").toString(), "0");
    // The stored cost price was 2. It becomes 0 because saving an edit writes the unit price into
    // both columns.
    EXPECT_EQ(line.value("cost_price").toString(), "0");
    EXPECT_EQ(line.value("bonus").toString(), "");
    EXPECT_EQ(line.value("discount").toString(), "1.5");
    EXPECT_EQ(line.value("expire_date").toString(), "");
}

// The page shows fixed sample content, so the test needs no seeded requests. It checks what the
// row displays, that the add button has no action, and where the send button leads.
TEST_F(OrderRequestsScreensTest, TheDemoPageShowsItsSampleRowAndItsSendButtonOpensThePurchaseVariant)
{
    auto *page = new PurchaseOrderScreen;
    AppNavigator::push(QStringLiteral("/purchase_order_screen"), page);
    const QList<CartRow> rows = page->invoiceSection()->args().rows;
    // The size is asserted first because first() on an empty list is not allowed.
    ASSERT_EQ(rows.size(), 1);
    QStringList cells;
    for (const CartCell &cell : rows.first())
        cells << cell.label + "=" + cell.value;
    EXPECT_EQ(cells, (QStringList{"Item=Name", "Number of Boxes=0", "Total Quantity=0", "Price=0", "Amount=0"}));
    EXPECT_EQ(page->chosenColumns().size(), 5);
    EXPECT_EQ(page->selectedSupplier(), "Supplier 1");
    QTest::keyClicks(page->amountController(), "5");
    EXPECT_FALSE(page->findChild<CustomButton *>("purchase_order_add_item")->args().onTap); // no action: nothing added
    QWidget *send = page->findChild<QWidget *>("purchase_order_send");
    ASSERT_TRUE(send);
    click(send);
    // The page is recognised by its object name, which equals the route. top() is tested for null
    // before it is used.
    ASSERT_TRUE(eventually([] { return AppNavigator::top() && AppNavigator::top()->objectName() == "/purchasing_items_payment"; }));
    AppNavigator::pop();
}

// Builds screens through the route function without pushing them. Without a request the lines
// screen has no controller; with one it creates a controller that must end with the screen.
TEST_F(OrderRequestsScreensTest, TheRoutesOpenTheScreensAndTheLinesScreenOwnsItsControllerWhileShown)
{
    registerOrdersItemsRoutes();
    for (const char *route : {"/orders_requests_screen", "/invoice_screen", "/purchase_order_screen"})
        EXPECT_TRUE(RouteTable::hasScreen(QString::fromLatin1(route))) << route;
    // The function returns a plain pointer, and the test takes ownership because no parent or
    // navigator does.
    std::unique_ptr<QWidget> bare(_screenForRoute(QStringLiteral("/invoice_screen")));
    // This checked cast stops the test if the type is wrong, which is what makes the static_cast
    // below valid.
    ASSERT_TRUE(qobject_cast<InvoiceScreen *>(bare.get()));
    EXPECT_FALSE(static_cast<InvoiceScreen *>(bare.get())->controller());

    request("r1", "INV-1", "2026-01-01T10:00:00.000");
    OrderRequestModel model;
    model.id = QStringLiteral("r1");
    model.invoiceNumber = QStringLiteral("INV-1");
    // The request travels as a QVariant under the key "request", so the route must unpack the same
    // model type; the id comparison below shows that it arrived.
    std::unique_ptr<QWidget> page(
        _screenForRoute(QStringLiteral("/invoice_screen"), QVariantMap{{"request", QVariant::fromValue(model)}}));
    auto *screen = qobject_cast<InvoiceScreen *>(page.get());
    ASSERT_TRUE(screen);
    // QPointer turns null when the object it watches is deleted. That allows the final check after
    // the screen is gone, where a plain pointer would dangle.
    QPointer<InvoiceController> owned = screen->controller();
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->orderRequest.id, model.id);
    page.reset(); // leaving the screen drops its controller from the registry
    EXPECT_FALSE(owned);
}
