/*
 * Seeds two products and runs the dialog against them through the purchasing service. A code
 * handed to the dialog goes through an ownership query, and ends up either in the list of
 * alternative codes or in an error that names the owner. Saving a new product with a held barcode
 * goes further, asking the user and then returning the existing product. The harness, which holds
 * the dialog, is released before the database fixture is torn down.
 */
#include "dialog_test_support.h"

#include "purchasing_data/purchasing_fixture.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "views/products/widgets/alternative_barcodes_section.h"

#include <QPushButton>
#include <QToolButton>

// The dialog over a real local database: the ownership checks of alternative codes, and a new
// product whose barcode another product holds, bound through the purchasing service.

namespace {

// Adds two products to the purchasing fixture and keeps the harness and service that the tests
// share.
class ProductDialogDbTest : public PurchasingDbTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the inserts below need its database.
        PurchasingDbTest::SetUp();
        activeLanguageObs().set(AppLanguage::English);
        // Alternative codes are stored as a JSON array in a text column. Each product has a main
        // barcode and one alternative, so both kinds of match can be tested.
        exec("INSERT INTO products (id, name, bar_code, qr_code, alternative_barcodes, created_at, updated_at) VALUES "
             "('p-own', 'Panadol 500', '6001234567890', NULL, '[\"PAN-ALT\"]', '2026-01-01', '2026-01-01'), "
             "('p-edit', 'Edited Drops', '6009999999999', NULL, '[\"EDIT-ALT\"]', '2026-01-01', '2026-01-01')");
        // Only p-own is linked to the organization. The codes of p-edit are refused as well, so
        // the ownership check is not limited to linked products.
        exec("INSERT INTO organization_products (id, organization_id, product_id, cost_price, sell_price, created_at, "
             "updated_at) VALUES ('op-own', 'org-1', 'p-own', 4, 6, '2026-01-01', '2026-01-01')");
    }
    void TearDown() override
    {
        // The dialog must be gone before the base fixture takes down the data its queries use.
        h.reset();
        PurchasingDbTest::TearDown();
    }

    AddProductDialogParams params() { return ProductDialogHarness::serviceParams(service); }
    QStringList codes() const { return h->dialog->alternativeCodes(); }
    // Hands over a code and then runs the event loop in up to 20 short rounds of at most 10 ms
    // each. That gives the query time to answer, but callers still wait for the outcome they
    // expect.
    void append(const QString &code)
    {
        h->dialog->_appendAlternativeBarcode(code);
        // The ownership query answers on a later turn of the event loop.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Declared before the harness, so it is destroyed after it. The dialog's loaders refer to this
    // object.
    PurchasingItemsService service;
    // Built together with the fixture, before SetUp and the test body, so a test that sets its own
    // bar timing afterwards keeps it.
    std::unique_ptr<ProductDialogHarness> h = std::make_unique<ProductDialogHarness>();
};

} // namespace

TEST_F(ProductDialogDbTest, AppendRulesForAlternativeCodes)
{
    // Each refusal's bar is looked for after its message: it stays long enough to be seen on a busy machine.
    AppSnackBar::setTiming({400, 0, 450});
    h->open<PurchaseSearchProductModel>(params(), [](CreatePendingProductInput) -> QCoro::Task<PurchaseSearchProductModel> {
        co_return PurchaseSearchProductModel{};
    });
    ASSERT_TRUE(h->dialog);
    // Typed in lower case, so the upper-case form in the table is a repeat of the main barcode.
    h->type("barcode", "abc-123");
    h->type("qr_code", "");

    struct Case {
        const char *code;
        // The whole list after this row, not just what the row added.
        QStringList after;
        const char *error; // null: no message
    };
    // The rows build on each other: "New-Code" from the third stays in the list for the rest.
    // "pan-alt" meets an alternative code of Panadol 500 in another case, and "6001234567890"
    // meets its main barcode.
    const Case cases[] = {
        {"   ", {}, nullptr},
        {"ABC-123", {}, nullptr},                 // the main barcode in another case
        {" New-Code ", {"New-Code"}, nullptr},    // kept as typed, trimmed
        {"new-code", {"New-Code"}, nullptr},      // a repeat in another case
        {"pan-alt", {"New-Code"}, "Product already exists: this barcode is registered to \"Panadol 500\"."},
        {"6001234567890", {"New-Code"}, "Product already exists: this barcode is registered to \"Panadol 500\"."},
        {"EDIT-ALT", {"New-Code"}, "Product already exists: this barcode is registered to \"Edited Drops\"."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        append(QString::fromUtf8(c.code));
        // A refusal leaves the list as it was, so waiting on the list would prove nothing. Those
        // rows wait for the message instead.
        if (c.error)
            ASSERT_EVENTUALLY(h->errorText() == QString::fromUtf8(c.error));
        else
            ASSERT_EVENTUALLY(codes() == c.after);
        EXPECT_EQ(codes(), c.after) << c.code;
        if (c.error) {
            ASSERT_EVENTUALLY(h->errorText() == QString::fromUtf8(c.error));
            ASSERT_EVENTUALLY(AppSnackBar::currentBar() != nullptr);
            EXPECT_EQ(AppSnackBar::currentBar()->title(), QString::fromUtf8(c.error));
            EXPECT_EQ(AppSnackBar::currentBar()->type(), AppSnackBarType::warning);
            // Without this wait, the next row could take this bar for its own.
            ASSERT_EVENTUALLY(!AppSnackBar::isShowing());
        }
    }
    // The chips show the list; removing takes the first equal entry.
    EXPECT_EQ(h->find<_AlternativeBarcodesSection>("alternative_barcodes_section")->shownCodes(), QStringList{"New-Code"});
    // The number in the button's name is the position in the list.
    QTest::mouseClick(h->find<QToolButton>("alternative_barcode_remove_0"), Qt::LeftButton);
    ASSERT_EVENTUALLY(codes().isEmpty());
    EXPECT_TRUE(h->find<QLabel>("alternative_barcodes_empty")->isVisibleTo(h->dialog));

    // A code scanned twice while the first is still being checked is added once.
    h->dialog->_appendAlternativeBarcode("TWICE-1");
    // The first call above ran no events, so this one starts while its check is still open. The
    // spelling of the first call is the one kept.
    append("twice-1");
    ASSERT_EVENTUALLY(codes() == QStringList{"TWICE-1"});
    // A different code is still accepted afterwards, so guarding against the repeat does not block
    // later ones.
    append("TWICE-2");
    ASSERT_EVENTUALLY(codes() == (QStringList{"TWICE-1", "TWICE-2"}));
}

TEST_F(ProductDialogDbTest, TheEditedProductsOwnCodeIsNoOtherOwner)
{
    AddProductDialogParams p = params();
    CreatePendingProductInput input;
    input.name = QStringLiteral("Edited Drops");
    input.barcode = QStringLiteral("6009999999999");
    p.initialInput = input;
    // The product id is what makes the difference: "EDIT-ALT" is refused for a new product in the
    // test above, but accepted here because its owner is the product being edited.
    p.productId = QStringLiteral("p-edit");
    h->open<bool>(p, [](CreatePendingProductInput) -> QCoro::Task<bool> { co_return true; });
    append(QStringLiteral("EDIT-ALT"));
    ASSERT_EVENTUALLY(codes() == QStringList{"EDIT-ALT"});
    // In edit mode the section's add button does nothing.
    QTest::mouseClick(h->find<QPushButton>("alternative_barcode_add"), Qt::LeftButton);
    // Gives a sheet time to appear, so that the check below would notice one.
    QTest::qWait(20);
    EXPECT_EQ(h->topLayer()->card(), h->dialog.data());
}

// Goes through two further layers, the choice of how to add a code and then the text prompt. Each
// step waits for its widget in the topmost layer before clicking it.
TEST_F(ProductDialogDbTest, TypedAlternativeCodeThroughThePrompt)
{
    h->open<PurchaseSearchProductModel>(params(), [](CreatePendingProductInput) -> QCoro::Task<PurchaseSearchProductModel> {
        co_return PurchaseSearchProductModel{};
    });
    QTest::mouseClick(h->find<QPushButton>("alternative_barcode_add"), Qt::LeftButton);
    ASSERT_EVENTUALLY(h->inTop<QPushButton>("alternative_barcode_type") != nullptr);
    QTest::mouseClick(h->inTop<QPushButton>("alternative_barcode_type"), Qt::LeftButton);
    ASSERT_EVENTUALLY(h->inTop<AppTextFormField>("alternative_barcode_input") != nullptr);
    // The blanks around the code are dropped on the way into the list.
    h->inTop<AppTextFormField>("alternative_barcode_input")->setText("  ZX-9 ");
    QTest::mouseClick(h->inTop<QPushButton>("alternative_barcode_type_save"), Qt::LeftButton);
    ASSERT_EVENTUALLY(codes() == QStringList{"ZX-9"});
}

TEST_F(ProductDialogDbTest, ANewProductWithAHeldBarcodeBindsTheOwner)
{
    int calls = 0;
    // Counts the submissions while passing them to the real service. The first one meets the held
    // barcode and leads to the question, and the second follows the user's yes.
    auto out = h->open<PurchaseSearchProductModel>(params(), [this, &calls](CreatePendingProductInput input) {
        ++calls;
        return service.createPendingProductForPurchase(input, kOrg);
    });
    h->type("item_name", "Panadol copy");
    h->type("barcode", "6001234567890");
    h->type("sell_price", "7");
    QTest::mouseClick(h->find<QPushButton>("product_dialog_save"), Qt::LeftButton);
    ASSERT_EVENTUALLY(h->inTop<ConfirmDialogBody>() != nullptr);
    EXPECT_EQ(h->errorText(), QStringLiteral("Product already exists: this barcode is registered to \"Panadol 500\"."));
    // Nothing may be written while the question is open.
    EXPECT_EQ(count("products", "name = 'Panadol copy'"), 0);
    // Answers yes, which makes the dialog submit again.
    h->inTop<ConfirmDialogBody>()->finish(true);
    ASSERT_EVENTUALLY(out->has_value());
    ASSERT_TRUE(out->value());
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(out->value()->matchedExistingProduct);
    // Still the two seeded products: binding returned the owner and created no copy.
    EXPECT_EQ(count("products"), 2);
    // The owner was already linked to the organization, and binding must not add a second link.
    EXPECT_EQ(count("organization_products", "product_id = 'p-own'"), 1);
}
