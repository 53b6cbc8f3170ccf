/*
 * Runs the order request and invoice line controllers against a test database and checks both the
 * messages they publish and the rows they leave behind. Each test seeds rows with SQL, awaits a
 * controller task, then reads the tables back, so a rule counts as kept only if the stored data
 * agrees. The session's organization and user are fixture variables that a test may empty between
 * calls. The language is process-wide state, so it is set before a message or ledger text is
 * produced and put back at teardown. Two tests exercise static functions, one for line validation
 * and one for filtering.
 */
#include "purchasing_fixture.h"

#include "controllers/order_requests/invoice_controller.h"
#include "controllers/order_requests/order_requests_controller.h"
#include "core/localization/app_language.h"
#include "services/order_requests_service/order_requests_service.h"
#include "services/organization_products/organization_products_service.h"
#include "services/storages/storages_service.h"

namespace {

// The controller keeps references to the fixture's services and lambdas that read org and user at
// call time. A test can therefore switch the session by assigning those members, without building
// a new controller.
class OrderRequestsControllerTest : public PurchasingDbTest {
protected:
    OrderRequestsService service;
    OrganizationProductsService products;
    std::optional<QString> org = kOrg;
    std::optional<QString> user = QStringLiteral("user-manager");
    std::unique_ptr<OrderRequestsController> controller;

    void SetUp() override
    {
        PurchasingDbTest::SetUp();
        // Storage state held for this organization is dropped before and after each test, because
        // tests differ in whether a main storage exists and one result must not carry over to the
        // next.
        StoragesService::invalidate(kOrg);
        activeLanguageObs().set(AppLanguage::English);
        controller = std::make_unique<OrderRequestsController>(
            OrderRequestsController::Session{[this] { return org; }, [this] { return user; }}, service, products);
        exec("INSERT INTO users (id, name) VALUES ('u-sup', 'Nour Supplies')");
        exec("INSERT INTO suppliers (id, user_id, organization_id) VALUES ('sup-1', 'u-sup', ?)", {kOrg});
    }
    void TearDown() override
    {
        // The controller goes first, while the database and the services it refers to are still
        // there; the base teardown runs last.
        controller.reset();
        StoragesService::invalidate(kOrg);
        activeLanguageObs().set(AppLanguage::Arabic);
        PurchasingDbTest::TearDown();
    }
    // Kept out of SetUp because one test needs an organization without a main storage. A test that
    // adds a line successfully calls this first.
    static void mainStorage() { exec("INSERT INTO organization_storages (id, organization_id, is_main) VALUES ('main', ?, 1)", {kOrg}); }
    // The invoice number is derived from the id, so pendingRequest("r1") stores 'INV-r1'. The
    // status can be overridden despite the name, which the cancelled case relies on.
    static void pendingRequest(const QString &id, const QString &status = QStringLiteral("pending"))
    {
        exec("INSERT INTO order_requests (id, organization_id, supplier_id, type, status, sub_total, discount, total, "
             "invoice_number, created_at) VALUES (?, ?, 'sup-1', 'purchase', ?, 100, 0, 100, 'INV-' || ?, '2026-02-01T10:00:00.000')",
             {id, kOrg, status, id});
    }
};

} // namespace

// The ledger description is stored as finished text, so it stays in the language that was active
// at saving. Each case uses its own invoice number, which lets the request and its credit be found
// separately after three saves in one database.
TEST_F(OrderRequestsControllerTest, ARequestIsWrittenWithItsLedgerCreditInTheLanguageActiveAtSaving)
{
    struct Case {
        AppLanguage language;
        QString number;
        QString description;
    };
    const QList<Case> cases{{AppLanguage::English, "A-17", "Purchase order - invoice A-17"},
                            {AppLanguage::Arabic, "A-18", QStringLiteral("طلبية شراء - فاتورة A-18")},
                            {AppLanguage::Turkish, "A-19", QStringLiteral("Satınalma siparişi - fatura A-19")}};
    for (const Case &c : cases) {
        activeLanguageObs().set(c.language);
        const QDateTime day(QDate(2026, 3, 4), QTime(0, 0));
        // The amounts are sub total 270, discount 20 and total 250. The credit checked below
        // carries 250, the amount after the discount.
        ASSERT_TRUE(awaitTask(controller->addOrderRequest(day, c.number, "sup-1", 270, 20, 250)));
        EXPECT_EQ(controller->successMessage.get(), "Order request added successfully"); // English in every language
        EXPECT_FALSE(controller->isSaving.get());
        // value(0) yields an empty row when the query finds nothing, so a missing request shows up
        // as failed expectations instead of an out-of-range access.
        const syncdb::Row row = rows("SELECT * FROM order_requests WHERE invoice_number = ?", {c.number}).value(0);
        EXPECT_EQ(row.value("status").toString(), "pending");
        EXPECT_EQ(row.value("type").toString(), "purchase");
        EXPECT_EQ(row.value("total").toDouble(), 250);
        EXPECT_EQ(row.value("sub_total").toDouble(), 270);
        EXPECT_TRUE(row.value("invoice_date").toString().startsWith("2026-03-04"));
        // NULL, not an empty text: every deleted_at IS NULL reader takes the request as live.
        EXPECT_TRUE(row.value("deleted_at").isNull());
        EXPECT_TRUE(row.value("notes").isNull());
        EXPECT_TRUE(row.value("parent_id").isNull());
        const syncdb::Row credit =
            rows("SELECT * FROM supplier_transactions WHERE description = ?", {c.description}).value(0);
        EXPECT_EQ(credit.value("transaction_type").toString(), "credit") << c.number.toStdString();
        EXPECT_EQ(credit.value("amount").toDouble(), 250);
        EXPECT_EQ(credit.value("supplier_id").toString(), "sup-1");
    }
    EXPECT_EQ(count("order_requests"), 3);
    EXPECT_EQ(count("supplier_transactions"), 3);

    // Editing the total changes the request only; deleting it leaves the ledger credit.
    OrderRequestModel model = OrderRequestModel::fromMap(rows("SELECT * FROM order_requests WHERE invoice_number = 'A-17'").value(0));
    // Only the sixth argument, the total, is given; the empty ones keep the model's values. The
    // request goes from 250 to 300 while its credit stays at 250.
    ASSERT_TRUE(awaitTask(controller->updateOrderRequest(model.copyWith({}, {}, {}, {}, {}, 300.0))));
    EXPECT_EQ(controller->successMessage.get(), "Order request updated successfully");
    EXPECT_EQ(value("SELECT total FROM order_requests WHERE invoice_number = 'A-17'").toDouble(), 300);
    ASSERT_TRUE(awaitTask(controller->deleteOrderRequest(*model.id)));
    EXPECT_EQ(controller->successMessage.get(), "Order request deleted successfully");
    EXPECT_EQ(value("SELECT amount FROM supplier_transactions WHERE description LIKE '%A-17'").toDouble(), 250);
}

// Both identities are checked before any write. The second half shows that the employee is looked
// up at each save: the same user gets a different employee_id as soon as an employee row exists.
TEST_F(OrderRequestsControllerTest, NoPharmacyOrUserWritesNothingAndTheEmployeeFallsBackToTheUser)
{
    // Pass 0 has a user but no organization, pass 1 an organization but no user. Both must give
    // the same message and release isSaving, or the form would stay blocked.
    for (int i = 0; i < 2; ++i) {
        org = i == 0 ? std::nullopt : std::optional<QString>(kOrg);
        user = i == 0 ? std::optional<QString>("user-manager") : std::nullopt;
        EXPECT_FALSE(awaitTask(controller->addOrderRequest(std::nullopt, "X", "sup-1", 1, 0, 1)));
        EXPECT_EQ(controller->errorMessage.get(), "Organization or user not found");
        EXPECT_FALSE(controller->isSaving.get());
    }
    // The user is still empty from the second pass, so this call has neither identity; the message
    // names the organization. Both members are set again before the successful saves below.
    org = std::nullopt;
    EXPECT_FALSE(awaitTask(controller->addProductToInvoice("r", "p", 1, 1, 1, 0)));
    EXPECT_EQ(controller->errorMessage.get(), "No organization found");
    EXPECT_EQ(count("order_requests") + count("supplier_transactions") + count("order_request_items"), 0);

    // A manager without an employee row stores the user id; an employee row is used when there is one.
    org = kOrg;
    user = QStringLiteral("user-manager");
    ASSERT_TRUE(awaitTask(controller->addOrderRequest(std::nullopt, "M-1", "sup-1", 1, 0, 1)));
    EXPECT_EQ(value("SELECT employee_id FROM order_requests WHERE invoice_number = 'M-1'").toString(), "user-manager");
    exec("INSERT INTO employees (id, user_id, organization_id) VALUES ('emp-9', 'user-manager', ?)", {kOrg});
    ASSERT_TRUE(awaitTask(controller->addOrderRequest(std::nullopt, "M-2", "sup-1", 1, 0, 1)));
    EXPECT_EQ(value("SELECT employee_id FROM order_requests WHERE invoice_number = 'M-2'").toString(), "emp-9");
    EXPECT_EQ(value("SELECT employee_id FROM supplier_transactions WHERE description LIKE '%M-2'").toString(), "emp-9");
    // Reading the value as text gives an empty string for NULL as well, so this accepts either
    // form of a date that was not given.
    EXPECT_EQ(value("SELECT invoice_date FROM order_requests WHERE invoice_number = 'M-2'").toString(), "");
}

// The order matters because only the first broken rule is reported. Bonus is checked before
// discount, although discount comes first in the argument list.
TEST_F(OrderRequestsControllerTest, LineRulesRunInOrderAndANumberThatIsNotOnePasses)
{
    const double nan = std::nan("");
    struct Case {
        QString product;
        int quantity;
        double unitPrice;
        double discount;
        std::optional<int> bonus;
        std::optional<QString> message;
    };
    // Each row repairs one more input than the row above, so the next rule becomes the first to
    // fail. With quantity 1, price 0 and bonus -1 the bonus message wins over discount -1;
    // removing the bonus lets the discount message through. NaN passes because a comparison such
    // as NaN < 0 is false.
    const QList<Case> cases{
        {"", 0, -1, -1, -1, "Item required"},
        {"p", 0, -1, -1, -1, "The quantity must be an integer greater than zero"},
        {"p", 1, -1, -1, -1, "The unit price cannot be negative"},
        {"p", 1, 0, -1, -1, "The bonus must be a positive number"},
        {"p", 1, 0, -1, std::nullopt, "The discount must be a valid number (percentage)."},
        {"p", 1, nan, nan, 0, std::nullopt},
        {"p", 3, 2.5, 0, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OrderRequestsController::validateAddInvoiceItemInput(c.product, c.quantity, c.unitPrice, c.discount, c.bonus),
                  c.message);
    activeLanguageObs().set(AppLanguage::Turkish);
    EXPECT_EQ(OrderRequestsController::validateAddInvoiceItemInput("p", 0, 0, 0, {}),
              QStringLiteral("Miktar sıfırdan büyük bir tam sayı olmalıdır"));
    activeLanguageObs().set(AppLanguage::English);
    pendingRequest("r1");
    mainStorage();
    // The request and main storage exist, so the zero quantity is what stops this call. The three
    // counts below are summed, and since none can be negative, a sum of 0 proves each table empty.
    EXPECT_FALSE(awaitTask(controller->addProductToInvoice("r1", "p", 0, 1, 1, 0)));
    EXPECT_EQ(controller->errorMessage.get(), "The quantity must be an integer greater than zero");
    EXPECT_FALSE(controller->isSaving.get());
    EXPECT_EQ(count("order_request_items") + count("organization_products") + count("organization_product_transactions"), 0);
}

// Adding a line writes three linked rows: the organization's product, the line, and an incoming
// stock movement. The product exists only in the catalogue beforehand, and the cancelled status
// does not block the line.
TEST_F(OrderRequestsControllerTest, ALineCreatesItsProductRowAndRaisesStockEvenOnACancelledRequest)
{
    mainStorage();
    pendingRequest("r1", "cancelled");
    product("p-new", "Brufen");
    const QDateTime expiry(QDate(2027, 5, 1), QTime(0, 0));
    // After the two prices come discount 1, bonus 2, the expiry and reorder limit 7. The movement
    // below records quantity 4, so the bonus of 2 is not added to it.
    ASSERT_TRUE(awaitTask(controller->addProductToInvoice("r1", "p-new", 4, 12.5, 12.5, 1, 2, expiry, 7)));
    EXPECT_EQ(controller->successMessage.get(), "The item has been added to the invoice");
    const syncdb::Row op = rows("SELECT * FROM organization_products WHERE product_id = 'p-new'").value(0);
    EXPECT_EQ(op.value("cost_price").toDouble(), 12.5);
    EXPECT_EQ(op.value("reorder_limit").toInt(), 7);
    // No selling price is known at purchase time, so either NULL or empty text is accepted here.
    EXPECT_TRUE(op.value("sell_price").isNull() || op.value("sell_price").toString().isEmpty());
    const syncdb::Row line = rows("SELECT * FROM order_request_items").value(0);
    EXPECT_EQ(line.value("organization_product_id"), op.value("id"));
    EXPECT_EQ(line.value("quantity").toInt(), 4);
    EXPECT_EQ(line.value("packs_quantity").toInt(), 4);
    EXPECT_EQ(line.value("cost_price").toString(), "12.5");
    EXPECT_EQ(line.value("discount").toString(), "1");
    EXPECT_EQ(line.value("bonus").toString(), "2");
    EXPECT_TRUE(line.value("deleted_at").isNull());
    const syncdb::Row movement = rows("SELECT * FROM organization_product_transactions").value(0);
    EXPECT_EQ(movement.value("type").toString(), "in");
    EXPECT_EQ(movement.value("quantity").toString(), "4");
    EXPECT_EQ(movement.value("storage_id").toString(), "main");
    EXPECT_EQ(movement.value("description").toString(), "Invoice");
    EXPECT_EQ(movement.value("organization_product_id"), op.value("id"));
}

// The stock movement needs a main storage. When that step fails, the product row and the line must
// not remain either, otherwise the invoice would list goods that never reached stock.
TEST_F(OrderRequestsControllerTest, WithoutAMainStorageTheLineFailsWithTheMovementPrefixAndNothingStays)
{
    pendingRequest("r1");
    activeLanguageObs().set(AppLanguage::English);
    EXPECT_FALSE(awaitTask(controller->addProductToInvoice("r1", "p-new", 2, 5, 5, 0)));
    EXPECT_TRUE(controller->errorMessage.get().startsWith("Exception: Motion recording failed: "))
        << controller->errorMessage.get().toStdString();
    EXPECT_FALSE(controller->isSaving.get());
    EXPECT_EQ(count("order_request_items") + count("organization_products") + count("organization_product_transactions"), 0);
}

TEST_F(OrderRequestsControllerTest, TheLineFilterMatchesNameOrInvoiceNumberTrimmedInAnyCase)
{
    const auto line = [](const QString &name, const QString &number) {
        InvoiceItemViewModel v;
        v.productName = name;
        v.invoiceNumber = number;
        return v;
    };
    // The query "  abc " is trimmed and matches "Panadol ABC" and "xaBcx", hence 2. "inv-7"
    // matches no name but the number of each item, hence 3, and an empty query keeps the full
    // list.
    const QList<InvoiceItemViewModel> items{line("Panadol ABC", "INV-7"), line("Brufen", "INV-7"), line("xaBcx", "INV-7")};
    struct Case {
        QString query;
        int kept;
    };
    for (const Case &c : {Case{"  abc ", 2}, Case{"ABC", 2}, Case{"inv-7", 3}, Case{"", 3}, Case{"zzz", 0}})
        EXPECT_EQ(InvoiceController::filterItems(items, c.query).size(), c.kept) << c.query.toStdString();
    InvoiceItemViewModel nameless;
    EXPECT_EQ(InvoiceController::filterItems({nameless}, "a").size(), 0);
}

// Follows one line through adding, editing and deleting. No reload is requested after a write; the
// test waits for invoiceItems to change by itself.
TEST_F(OrderRequestsControllerTest, TheLinesControllerWatchesEditsDeletesAndExcludesTheRequestsProducts)
{
    mainStorage();
    pendingRequest("r1");
    product("p-1", "Panadol");
    OrderRequestModel request;
    request.id = QStringLiteral("r1");
    request.invoiceNumber = QStringLiteral("INV-r1");
    InvoiceController invoice(request, service);
    // Supplied as a function, so the requests controller is looked up when it is needed and not
    // owned by the lines controller.
    invoice.requestsController = [this] { return controller.get(); };
    invoice.onInit();
    ASSERT_TRUE(eventually([&] { return !invoice.isLoading.get(); }));
    ASSERT_TRUE(awaitTask(invoice.addProductToInvoice("p-1", 3, 2.5, 2.5, 1)));
    ASSERT_TRUE(eventually([&] { return invoice.invoiceItems.get().size() == 1; }));
    EXPECT_EQ(awaitTask(invoice.getExcludedProductIds()), QStringList{"p-1"});
    const QString lineId = *invoice.invoiceItems.get().first().item.id;
    ASSERT_TRUE(awaitTask(invoice.updateInvoiceItem(lineId, 5, 3, 3, 0)));
    // value(0) gives a default item if the list is empty at that moment, which makes polling
    // harmless while the list is being replaced.
    ASSERT_TRUE(eventually([&] { return invoice.invoiceItems.get().value(0).item.quantity == 5; }));
    ASSERT_TRUE(awaitTask(invoice.deleteInvoiceItem(lineId)));
    ASSERT_TRUE(eventually([&] { return invoice.invoiceItems.get().isEmpty(); }));
    // The stock movement written with the line stays.
    EXPECT_EQ(count("organization_product_transactions"), 1);

    // A request without an id has no lines to load, so isLoading is already false when onInit
    // returns and no waiting is needed. Adding is refused and the excluded list is empty.
    OrderRequestModel none;
    InvoiceController empty(none, service);
    empty.onInit();
    EXPECT_FALSE(empty.isLoading.get());
    EXPECT_TRUE(awaitTask(empty.getExcludedProductIds()).isEmpty());
    EXPECT_FALSE(awaitTask(empty.addProductToInvoice("p-1", 1, 1, 1, 0)));
}
