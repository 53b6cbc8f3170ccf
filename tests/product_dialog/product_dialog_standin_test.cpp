// The product dialog against the stand-in after the demo pharmacy's first sync: the seeded edit
// under review heads the edit form, and a new product whose barcode a demo product holds is
// offered that product and bound to it.
#include "dialog_test_support.h"

#include "services/purchasing_items/purchasing_items_service.h"
#include "start_flow/start_fixture.h"
#include "support/await_task.h"

#include <QPushButton>

namespace {

// Builds on the start flow fixture for sign-in and sync. The service is a member, so it outlives
// the harness that the test keeps as a local.
class ProductDialogStandinTest : public StartFlowTest {
protected:
    AddProductDialogParams params() { return ProductDialogHarness::serviceParams(service); }
    PurchasingItemsService service;
};

} // namespace

TEST_F(ProductDialogStandinTest, SeededEditUnderReviewAndBindingTheOwnerOfADemoBarcode)
{
    signInDemoManagerAndSync();
    // A fatal check inside the helper ends only the helper, so the test has to ask for the failure
    // and stop here itself.
    ASSERT_FALSE(HasFatalFailure());
    activeLanguageObs().set(AppLanguage::English);
    const QString org = demoOrganizationId;
    // A local, so the dialog and its window are gone before the fixture tears down.
    ProductDialogHarness h;

    const syncdb::Rows pending = awaitTask(PowerSyncManager::db().getAll(
        "SELECT product_id FROM product_change_requests WHERE organization_id = ? AND status = 'pending'", {org}));
    // The steps below use the first row, and more than one pending request would make the edited
    // product ambiguous.
    ASSERT_EQ(pending.size(), 1);
    const QString edited = pending.first().value("product_id").toString();
    AddProductDialogParams p = params();
    p.initialInput = awaitTask(service.getProductForEdit(org, edited));
    // Either optional may be empty if nothing was found, so both are checked before the dialog
    // gets them and the test reads the name.
    ASSERT_TRUE(p.initialInput);
    p.pendingEdit = awaitTask(service.pendingEditFor(org, edited));
    ASSERT_TRUE(p.pendingEdit);
    p.productId = edited;
    h.open<bool>(p, [](CreatePendingProductInput) -> QCoro::Task<bool> { co_return false; });
    ASSERT_TRUE(h.dialog);
    // Lines of the pending edit read as label, colon and value, in the order checked here.
    EXPECT_EQ(h.find<QLabel>("pending_edit_line_0")->text(), QStringLiteral("Strips Count: 3"));
    EXPECT_EQ(h.find<QLabel>("pending_edit_line_1")->text(), QStringLiteral("Description: Film-coated tablets"));
    EXPECT_EQ(h.field("item_name")->text(), p.initialInput->name);
    h.topLayer()->finish();
    // The edit dialog has to be gone before the next one opens, as the harness takes the topmost
    // layer for its dialog.
    ASSERT_EVENTUALLY(h.topLayer() == nullptr);

    // Finds a product that is linked to the organization, has a barcode that is not empty and is
    // not the one under review. The ordering makes the pick repeatable.
    const syncdb::Rows owned = awaitTask(PowerSyncManager::db().getAll(
        "SELECT p.id, p.name, p.bar_code FROM products p JOIN organization_products op ON op.product_id = p.id "
        "WHERE op.organization_id = ? AND p.bar_code IS NOT NULL AND p.bar_code <> '' AND p.id <> ? ORDER BY p.id LIMIT 1",
        {org, edited}));
    ASSERT_EQ(owned.size(), 1);
    const QString ownerId = owned.first().value("id").toString();
    // The organization id is copied into the callback, while the service is reached through the
    // fixture.
    auto out = h.open<PurchaseSearchProductModel>(params(), [this, org](CreatePendingProductInput input) {
        return service.createPendingProductForPurchase(input, org);
    });
    h.type("item_name", "A second copy");
    h.type("barcode", owned.first().value("bar_code").toString());
    QTest::mouseClick(h.find<QPushButton>("product_dialog_save"), Qt::LeftButton);
    ASSERT_EVENTUALLY(h.inTop<ConfirmDialogBody>() != nullptr);
    // The message carries the owner's name without outer blanks, so the expected text is trimmed
    // too.
    EXPECT_EQ(h.errorText(), QStringLiteral("Product already exists: this barcode is registered to \"%1\".")
                                 .arg(owned.first().value("name").toString().trimmed()));
    h.inTop<ConfirmDialogBody>()->finish(true);
    ASSERT_EVENTUALLY(out->has_value());
    ASSERT_TRUE(out->value());
    EXPECT_TRUE(out->value()->matchedExistingProduct);
    // The result must be the product that holds the barcode, not merely some existing one.
    EXPECT_EQ(out->value()->productId, ownerId);
    // The typed name was not stored: the new product was dropped in favour of the owner.
    EXPECT_TRUE(awaitTask(PowerSyncManager::db().getAll("SELECT id FROM products WHERE name = 'A second copy'")).isEmpty());
}
