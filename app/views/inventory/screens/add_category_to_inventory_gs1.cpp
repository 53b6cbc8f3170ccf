/*
 * Reads one GS1 code through the camera and spreads its parts over the count line form: the GTIN
 * goes to the product, the expiry date and batch go to their fields. With a product selected, the
 * GTIN is linked to it after a confirmation; without one in stocktaking mode, the GTIN is used to
 * find and select the product. Expiry and batch are written last, because selecting a product
 * clears the item fields and reloads the expiry. The flow waits several times, so after a wait it
 * checks that the form still exists and, before filling, that the product is still the same one.
 */
#include "views/inventory/screens/add_category_to_inventory.h"
#include "views/inventory/screens/add_category_to_inventory_helpers.h"
#include "views/products/widgets/gtin_link_feedback.h"

#include "bindings/registry.h"
#include "core/helper/currency_helper.h"
#include "core/helper/product_creation_confirm.h"
#include "core/localization/app_language.h"
#include "core/routers/app_navigator.h"
#include "core/styles/colors_manager.h"
#include "core/utils/barcode_validator.h"
#include "core/utils/business_math.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/detach.h"
#include "core/utils/expiry_date_range.h"
#include "core/utils/gs1_parser.h"
#include "core/utils/gtin_helper.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/barcode_wedge_scope.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/overlay_text_field.h"
#include "core/helper/image_helper.h"
#include "core/helper/picker_helper.h"
#include "core/utils/responsive.h"
#include "core/widgets/my_text_field.h"
#include "models/stocktaking/stocktaking_type_helper.h"
#include "services/products/products_service.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "views/products/widgets/add_product_dialog.h"
#include "services/stocktaking/stocktaking_service.h"
#include "services/storages/storages_service.h"
#include "views/inventory/widgets/custom_multi_fields.h"
#include "views/inventory/widgets/ledger_range_error.h"
#include "views/organization_products/widgets/live_cost_price_suggestion.h"
#include "views/scanner/barcode_scanner_screen.h"
#include "views/shell/sync_status_pill.h"
#include "views/sync/first_sync_gate.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace count_line_form;

// ---- GS1 capture ----

QCoro::Task<void> AddCategoryToInventory::_runGs1Capture()
{
    // The coroutine can outlive the widget, for example when the page is closed while the camera
    // is open. The QPointer turns null then, and it has to be tested after a wait before a member
    // is read.
    QPointer<AddCategoryToInventory> self(this);
    const QString value = co_await _scanWithCamera();
    if (!self || value.isEmpty())
        co_return;
    const Gs1ScanResult scan = Gs1Parser::parse(value);
    if (scan.isEmpty()) {
        showSnack(AppSnackBar::warning(tx(u"لم يتم العثور على رمز GS1", u"No GS1 code detected", u"GS1 kodu bulunamadı"), std::nullopt, this));
        co_return;
    }
    // The product the capture belongs to, compared again before expiry and batch are written. An
    // empty optional stands for no selection, so starting and ending without a product also counts
    // as unchanged.
    std::optional<QString> remembered = _selectedProduct ? std::optional<QString>(_selectedProduct->productId) : std::nullopt;
    if (scan.gtin) {
        const QString gtin = *scan.gtin;
        if (_selectedProduct && !_selectedProduct->productId.isEmpty()) {
            const QString name = _selectedProduct->name;
            ConfirmDialogArgs confirm;
            confirm.message = GtinLinkFeedback::confirmMessage(name);
            // Answering no ends the whole capture, so neither the link nor the expiry and batch of
            // this scan are applied.
            const bool yes = co_await AppConfirmDialog::show(this, ConfirmKind::info, GtinLinkFeedback::confirmTitle(), confirm);
            if (!yes || !self)
                co_return;
            GtinLink link;
            // An attachGtin callback takes the place of the products service when it is set. It
            // answers with a status text, so the service's enum is turned into the same texts
            // below and both ways share the code that follows.
            if (attachGtin) {
                link = co_await attachGtin(_selectedProduct->productId, gtin);
            } else {
                static ProductsService fallback;
                ProductsService &products = Registry::hasInstance() && Registry::instance().isRegistered<ProductsService>()
                                                ? Registry::instance().get<ProductsService>()
                                                : fallback;
                const GtinAttachOutcome outcome = co_await products.attachGtin(_selectedProduct->productId, gtin);
                link.ownerName = outcome.conflictProductName;
                switch (outcome.status) {
                case GtinAttachStatus::created: link.status = QStringLiteral("created"); break;
                case GtinAttachStatus::alreadyLinked: link.status = QStringLiteral("alreadyLinked"); break;
                case GtinAttachStatus::conflict: link.status = QStringLiteral("conflict"); break;
                case GtinAttachStatus::invalid: link.status = QStringLiteral("invalid"); break;
                }
            }
            if (!self)
                co_return;
            // The user may have picked another product while the link was being stored. The link
            // itself stands, but the GTIN is put on the current line just when that line still
            // holds the product it was linked to.
            const bool same = _selectedProduct && std::optional<QString>(_selectedProduct->productId) == remembered;
            if (link.status == QStringLiteral("created") || link.status == QStringLiteral("alreadyLinked")) {
                if (same)
                    _lineGtin = GtinHelper::canonicalCode(gtin);
            }
            // Back from text to enum for the message. A text that matches none of the first three,
            // such as an unknown answer from the callback, is shown as invalid.
            const GtinAttachStatus status = link.status == QStringLiteral("created")         ? GtinAttachStatus::created
                                            : link.status == QStringLiteral("alreadyLinked") ? GtinAttachStatus::alreadyLinked
                                            : link.status == QStringLiteral("conflict")      ? GtinAttachStatus::conflict
                                                                                             : GtinAttachStatus::invalid;
            GtinLinkFeedback::showOutcome(this, status, link.ownerName);
        } else if (_isStocktakingMode()) {
            // A GTIN that can't be normalized is looked up as it was scanned rather than dropped.
            const QString code = GtinHelper::normalizeGtin(gtin).value_or(gtin);
            const Result<std::optional<QVariantMap>> found = co_await service().getStocktakingProductContextByBarcode(code, organizationId());
            if (!self)
                co_return;
            std::optional<OrganizationProductModel> product;
            if (found.isRight() && found.value()) {
                // A row that can't be turned into a product leaves the optional empty, so it is
                // handled like a code that was not found.
                try {
                    product = OrganizationProductModel::fromMap(*found.value());
                } catch (const std::exception &) {
                }
            }
            if (!product) {
                startDetached(AppSnackBar::info(tx(u"اختر صنفاً أولاً ثم التقط", u"Select an item first, then capture",
                                                   u"Önce bir ürün seçin, sonra tarayın"),
                                                std::nullopt, this),
                              this);
            } else {
                // This must finish before the GTIN is stored, because _selectProduct resets
                // _lineGtin.
                co_await _selectProduct(*product);
                if (!self)
                    co_return;
                // Loading the product's context also waits, so another choice may have won by now.
                // If it has, remembered keeps its old empty value and the comparison below stops
                // the capture.
                if (_selectedProduct && _selectedProduct->productId == product->productId) {
                    _lineGtin = GtinHelper::canonicalCode(gtin);
                    remembered = product->productId;
                }
            }
        }
    }
    if (!self)
        co_return;
    const std::optional<QString> current = _selectedProduct ? std::optional<QString>(_selectedProduct->productId) : std::nullopt;
    if (current != remembered)
        co_return; // the product changed while the capture ran
    if (scan.expiry || (scan.batch && !scan.batch->isEmpty())) {
        if (scan.expiry) {
            // Both the preferred date and the visible field are set, so they agree on the scanned
            // expiry.
            _preferredExpiryDate = *scan.expiry;
            fromDateController->setText(dateText(*scan.expiry));
        }
        if (scan.batch && !scan.batch->isEmpty())
            lotController->setText(*scan.batch);
        co_return;
    }
    // Reached when the code held neither an expiry nor a batch. A code with just a GTIN has
    // already done its work above and ends without this warning.
    if (!scan.gtin)
        showSnack(AppSnackBar::warning(tx(u"لا يوجد تاريخ انتهاء في الكود الممسوح", u"No expiry date in the scanned code",
                                         u"Taranan kodda son kullanma tarihi yok"),
                                      std::nullopt, this));
}
