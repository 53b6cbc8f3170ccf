// The point of sale's side roads into the item entry: a new product from the typed search text, an
// equivalent from the equivalents panel, and a name from the quick-sale panel.
#include "views/pos/screens/point_of_sales_screen.h"
#include "views/pos/screens/pos_side_tools.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/helper/product_creation_confirm.h"
#include "core/utils/detach.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "views/pos/widgets/custom_quick_sale.h"

#include <QPointer>

namespace {

// The real functions behind both hooks, each a thin forwarder; the parameters and the submit
// callback are moved on into the dialog.
PosSideTools defaults()
{
    PosSideTools t;
    t.confirm = [](QWidget *context) { return confirmCreateNewProduct(context); };
    t.openDialog = [](QWidget *context, AddProductDialogParams params, AddProductDialog<PurchaseSearchProductModel>::OnSubmit onSubmit) {
        return AddProductDialog<PurchaseSearchProductModel>::show(context, std::move(params), std::move(onSubmit));
    };
    return t;
}

} // namespace

// One shared instance, built on first use and handed out by reference, so an assignment to its
// members takes effect for later callers.
PosSideTools &PosSideTools::hooks()
{
    static PosSideTools h = defaults();
    return h;
}

void PosSideTools::reset() { hooks() = defaults(); }

// Runs in fixed steps: confirm, open the dialog, read the created product back from the catalogue,
// fill the entry fields. Each wait is followed by a test that the screen still exists.
QCoro::Task<void> PointOfSalesScreen::_openAddProductDialog(QString typedText)
{
    QPointer<PointOfSalesScreen> self(this);
    const QString org = PointOfSalesScreenState::_orgId();
    if (org.isEmpty() || !isVisible())
        co_return;
    // Copied out of the hooks, so the function stays alive during the wait even if the hook is
    // replaced. An empty one leaves confirmed false and ends the flow.
    const PosSideTools::Confirm confirm = PosSideTools::hooks().confirm;
    bool confirmed = false;
    if (confirm)
        confirmed = co_await confirm(this);
    if (!self || !confirmed)
        co_return;
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<PurchasingItemsService>())
        co_return;
    PurchasingItemsService *service = &Registry::instance().get<PurchasingItemsService>();
    AddProductDialogParams params = purchasingDialogParams(*service);
    const QString name = typedText.trimmed();
    // Text made only of blanks gives no initial name.
    if (!name.isEmpty())
        params.initialName = name;
    params.currencySuffix = CurrencyHelper::suffixText().value_or(QString());
    // The callback owns its copy of the organization id but only points at the service, which must
    // outlive the dialog.
    const AddProductDialog<PurchaseSearchProductModel>::OnSubmit submit = [service, org](CreatePendingProductInput input) {
        return service->createPendingProductForPurchase(std::move(input), org);
    };
    const PosSideTools::OpenDialog open = PosSideTools::hooks().openDialog;
    const std::optional<PurchaseSearchProductModel> created = co_await open(this, std::move(params), submit);
    if (!self || !created)
        co_return;
    const auto read = PointOfSalesScreenState::sources().posCatalogProduct;
    const QString productId = created->productId;
    std::optional<OrganizationProductModel> product;
    // A failed read counts as a product not found: the fields stay as they are, yet the notice
    // below can still appear.
    try {
        product = co_await read(org, productId);
    } catch (...) {
        product.reset();
    }
    if (!self)
        co_return;
    if (product)
        state_->_fillFieldsFromProduct(*product);
    if (created->matchedExistingProduct)
        showExistingItemNotice(this);
}

// Reads the product by its id and fills the entry fields. A failed read or an unknown id ends
// without a message.
QCoro::Task<void> PointOfSalesScreen::_onEquivalentSelected(QString productId)
{
    QPointer<PointOfSalesScreen> self(this);
    const QString org = PointOfSalesScreenState::_orgId();
    if (org.isEmpty() || productId.isEmpty())
        co_return;
    const auto read = PointOfSalesScreenState::sources().posCatalogProduct;
    std::optional<OrganizationProductModel> product;
    try {
        product = co_await read(org, productId);
    } catch (...) {
        product.reset();
    }
    if (self && product)
        state_->_fillFieldsFromProduct(*product);
}

void PointOfSalesScreen::_openQuickSale()
{
    QPointer<PointOfSalesScreen> self(this);
    // The panel's callback may fire after the screen is gone, so it holds the guarded pointer and
    // tests it.
    CustomQuickSale::open(this, primaryColor(), [self](const QString &name) {
        if (self)
            startDetached(self->state_->_onItemSelected(name, true), self);
    });
}
