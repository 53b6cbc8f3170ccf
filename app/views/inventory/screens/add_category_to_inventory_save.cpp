/*
 * Loads a selected product's prices and quantities into the form, works out the counted total and
 * its difference, and saves the line. _syncSelectedProductContext fills the fields and ends in
 * _updateActualQuantityAndDifference, which writes the total that _onSave later reads back from
 * the field. Saving updates the line being edited, adds a new one, or, after a confirmation, adds
 * the entered amounts to a line the product already has. The price and reorder texts noted at
 * loading let the save tell which of them the user has changed. After a wait the form, and while
 * loading also the selection, is checked before it is touched.
 */
#include "views/inventory/screens/add_category_to_inventory.h"
#include "core/forms/input_rule.h"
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

// ---- context, quantities and save ----

void AddCategoryToInventory::_setCostPriceFieldValue(std::optional<double> value)
{
    // An unknown price and a zero price both show as an empty field, so the user isn't left with a
    // 0 that looks like a real price.
    costPriceController->setText(value && std::fabs(*value) > kZero ? formatQty(*value) : QString());
}

void AddCategoryToInventory::_setPublicPriceFieldValue(std::optional<double> value)
{
    publicPriceController->setText(value && std::fabs(*value) > kZero ? formatQty(*value) : QString());
}

void AddCategoryToInventory::_setReorderLimitFieldValue(std::optional<qint64> value)
{
    // Limits below 1 are shown as not set.
    reorderLimitController->setText(!value || *value < 1 ? QString() : QString::number(*value));
}

// Replaces the suggestion widget with one for the current product. It is given the product at
// construction, so it has to be rebuilt after _selectedProduct changes. Without a selection the
// old one is just removed.
void AddCategoryToInventory::rebuildPriceSuggestion()
{
    delete suggestion_;
    suggestion_ = nullptr;
    if (!_selectedProduct)
        return;
    // Text that is not a number gives no cost rather than 0, so the suggestion can tell the two
    // apart.
    const LiveCostPriceSuggestion::CostParser parse = [](const QString &text) -> std::optional<double> {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    };
    suggestion_ = new LiveCostPriceSuggestion(*_selectedProduct, costPriceController, parse,
                                              [this](double price) { _setPublicPriceFieldValue(price); }, suggestionHost_);
    suggestionHost_->layout()->addWidget(suggestion_);
}

// Fills the form from the line being edited; args_.existingProduct must be set. The line's own
// figures are shown at once, and the detached sync then adds what the line doesn't hold.
void AddCategoryToInventory::_applyExistingProduct()
{
    const StocktakingProductModel &line = *args_.existingProduct;
    OrganizationProductModel product;
    product.id = line.organizationProductId.value_or(QString());
    product.organizationId = line.organizationId;
    product.productId = line.productId;
    product.costPrice = line.costPrice;
    product.sellPrice = line.sellPrice;
    if (line.reorderLimit)
        product.reorderLimit = *line.reorderLimit;
    if (line.expireDate)
        product.expireDate = QDateTime(*line.expireDate, QTime(0, 0));
    product.name = line.productName.value_or(QString());
    product.quantity = line.productsCount;
    product.createdAt = line.createdAt;
    product.updatedAt = line.updatedAt;
    _productResults = {product};
    _selectedProduct = product;
    setSearchTextSilently(product.name);
    currentQuantityController->setText(formatQty(line.productsCount));
    _setCostPriceFieldValue(line.costPrice);
    // With signals blocked, setting the three counts one after another does not run their
    // listeners while the fields hold a mix of new and old numbers.
    numberBoxesController->blockSignals(true);
    numberTapesController->blockSignals(true);
    numberGrainsController->blockSignals(true);
    numberBoxesController->setText(QString::number(line.productPacksCount));
    numberTapesController->setText(QString::number(line.productStripsCount));
    numberGrainsController->setText(QString::number(line.productPillsCount));
    numberBoxesController->blockSignals(false);
    numberTapesController->blockSignals(false);
    numberGrainsController->blockSignals(false);
    totalAmountController->setText(formatQty(line.productsCountInStock));
    differenceQuantityController->setText(_formatSignedDecimal(line.difference));
    if (line.expireDate) {
        fromDateController->setText(dateText(*line.expireDate));
        _preferredExpiryDate = *line.expireDate;
    }
    rebuildPriceSuggestion();
    refreshItemFields();
    // The two true flags and the line's date keep its counts, its cost and its expiry from being
    // replaced by the product's current values.
    startDetached(_syncSelectedProductContext(product, true, true, line.expireDate), this);
}

// Gives the stock of one product in the form's storage. No storage or organization, no matching
// row and an exception all give nullopt, meaning unknown, which the caller replaces with the
// product's overall quantity. A row with quantity 0 is a real answer and is returned as 0.
QCoro::Task<std::optional<double>> AddCategoryToInventory::_resolvePerStorageQuantity(QString organizationProductId)
{
    const QString storage = args_.storageId.value_or(QString()).trimmed();
    const QString org = organizationId().trimmed();
    if (storage.isEmpty() || org.isEmpty() || organizationProductId.trimmed().isEmpty() || !args_.storages)
        co_return std::nullopt;
    try {
        const QList<StorageStockRow> rows = co_await args_.storages->getProductStockBreakdown(org, organizationProductId.trimmed());
        for (const StorageStockRow &row : rows)
            if (row.storageId == storage)
                co_return row.qty;
    } catch (const std::exception &) {
    }
    co_return std::nullopt;
}

// Completes the chosen product from the services and writes the result into the fields.
// preserveCountInputs leaves the box, strip and pill fields alone, preserveCountedCostPrice keeps
// a positive cost already in its field, and preferredExpiryDate goes before the product's own
// date.
QCoro::Task<void> AddCategoryToInventory::_syncSelectedProductContext(OrganizationProductModel product, bool preserveCountInputs,
                                                                      bool preserveCountedCostPrice,
                                                                      std::optional<QDate> preferredExpiryDate)
{
    if (!_isStocktakingMode())
        co_return;
    QPointer<AddCategoryToInventory> self(this);
    const QString key = product.productId;
    // Asked after the waits in this method. If the user has chosen another product meanwhile, this
    // run stops without writing, and the newer run fills the fields and ends the loading mark.
    const auto stillSelected = [self, key] { return self && self->_selectedProduct && self->_selectedProduct->productId == key; };
    std::optional<double> keptCost;
    if (preserveCountedCostPrice) {
        const double typed = parseFlexibleDouble(costPriceController->text());
        if (typed > 0)
            keptCost = typed;
    }
    const _InventoryTypeMode mode = _resolveInventoryType();
    OrganizationProductModel working = product;
    // The product that _applyExistingProduct builds from a line carries no strips or pills per
    // box, so it is read again here. If that fails, the work goes on with the product as passed
    // in.
    if (_isEditMode()) {
        _isLoadingContext = true;
        refreshItemFields();
        const Result<std::optional<QVariantMap>> row = co_await service().getStocktakingProductContext(organizationId(), product.productId);
        if (!stillSelected())
            co_return;
        if (row.isRight() && row.value()) {
            try {
                working = OrganizationProductModel::fromMap(*row.value());
            } catch (const std::exception &) {
            }
        }
    }
    // The cost is chosen in this order: the kept one, then outside primary mode the latest order
    // cost, then the stored one. With a stored cost of 5 and a latest order cost of 6, primary
    // mode gives 5 and the other modes 6; a kept 4 wins over both.
    std::optional<double> cost = working.costPrice ? working.costPrice : product.costPrice;
    if (keptCost) {
        cost = keptCost;
    } else if (mode != _InventoryTypeMode::primary) {
        const std::optional<double> latest =
            working.latestOrderRequestCostPrice ? working.latestOrderRequestCostPrice : product.latestOrderRequestCostPrice;
        const QString opId = (!working.id.trimmed().isEmpty() ? working.id : product.id).trimmed();
        if (latest) {
            cost = latest;
        } else if (!opId.isEmpty()) {
            if (!_isEditMode()) {
                _isLoadingContext = true;
                refreshItemFields();
            }
            // Asked just when neither product record has a latest order cost. A failure or an
            // empty answer leaves the stored cost in place.
            const Result<std::optional<double>> purchase = co_await service().getLatestOrderRequestItemCostPrice(organizationId(), opId);
            if (!stillSelected())
                co_return;
            if (purchase.isRight() && purchase.value())
                cost = purchase.value();
        }
    }
    const std::optional<QDateTime> expiry = preferredExpiryDate ? std::optional<QDateTime>(QDateTime(*preferredExpiryDate, QTime(0, 0)))
                                                                : working.expireDate;
    std::optional<double> system = co_await _resolvePerStorageQuantity(working.id.trimmed());
    if (!stillSelected())
        co_return;
    // Falls back on an unknown stock only; a storage with 0 in stock keeps its 0.
    if (!system)
        system = working.quantity;
    // copyWith is given 0 for an unknown cost, so the cost is removed again right after. The
    // product then still tells "no cost known" from a cost of zero.
    _selectedProduct = working.copyWith(cost.value_or(0), system.value_or(0));
    if (!cost)
        _selectedProduct->costPrice.reset();
    currentQuantityController->setText(formatQty(system.value_or(0)));
    _setCostPriceFieldValue(cost);
    // The passed product comes first, so in edit mode the line's own selling price and reorder
    // limit win over the freshly read ones.
    _setPublicPriceFieldValue(product.sellPrice ? product.sellPrice : working.sellPrice);
    _setReorderLimitFieldValue(product.reorderLimit ? product.reorderLimit : working.reorderLimit);
    // Noted after the fields are filled and in their displayed form, so that _onSave can compare
    // text with text.
    _initialPublicPriceText = publicPriceController->text().trimmed();
    _initialReorderLimitText = reorderLimitController->text().trimmed();
    fromDateController->setText(expiry ? dateText(expiry->date()) : QString());
    _preferredExpiryDate = expiry ? expiry->date() : QDate::currentDate();
    if (!preserveCountInputs) {
        numberBoxesController->clear();
        numberTapesController->clear();
        numberGrainsController->clear();
    }
    _isLoadingContext = false;
    rebuildPriceSuggestion();
    // Comes last because it reads the system quantity, the count fields and the per-box counts set
    // above. It also refreshes the form now that the loading mark is off.
    _updateActualQuantityAndDifference();
}

// Converts the three counts into boxes and compares them with the system quantity. With 10 strips
// and 100 pills per box, 2 boxes, 5 strips and 20 pills make 2 + 0.5 + 0.2 = 2.7; against a system
// quantity of 3 the difference is -0.3.
void AddCategoryToInventory::_updateActualQuantityAndDifference()
{
    if (!_selectedProduct) {
        totalAmountController->clear();
        differenceQuantityController->clear();
        refreshItemFields();
        return;
    }
    const qint64 s = perBox(_selectedProduct->productStripsCount);
    const qint64 p = perBox(_selectedProduct->productPillsCount);
    const double b = parseFlexibleDouble(numberBoxesController->text());
    const double t = parseFlexibleDouble(numberTapesController->text());
    const double q = parseFlexibleDouble(numberGrainsController->text());
    // A per-box count of 0 means not defined. That part then adds nothing, which also avoids a
    // division by zero; _onSave refuses a line with such strips or pills.
    const double counted = b + (s > 0 ? t / double(s) : 0) + (p > 0 ? q / double(p) : 0);
    const double system = parseFlexibleDouble(currentQuantityController->text());
    totalAmountController->setText(formatQty(counted));
    differenceQuantityController->setText(_formatSignedDecimal(counted - system));
    refreshItemFields();
}

// An approved count gets a text that tells the user what to do first; other failures bring their
// own message.
QString AddCategoryToInventory::_saveFailureText(const Failure &failure)
{
    if (failure == StocktakingApprovedFailure())
        return tx(u"الجرد معتمد — فك الاعتماد أولاً لإضافة صنف أو تعديل كميته.",
                  u"This count is approved — unapprove it first to add an item or change its quantity.",
                  u"Bu sayım onaylı — ürün eklemek veya miktarını değiştirmek için önce onayı kaldırın.");
    return failure.message();
}

// Checks the entries, builds the count and stores it by one of three ways. The checks run before
// the first wait, so a refused entry costs no service call, and the first one that fails decides
// the message.
QCoro::Task<void> AddCategoryToInventory::_onSave()
{
    if (_isSaving || !_isStocktakingMode() || InputRule::refuseSave(this))
        co_return;
    QPointer<AddCategoryToInventory> self(this);
    // Set before the first wait, so a second press while this save is running returns at once.
    _isSaving = true;
    refreshItemFields();
    // Every way out clears the saving mark.
    struct Done {
        // A QPointer, because the object is destroyed with the coroutine and the form may be gone
        // by then.
        QPointer<AddCategoryToInventory> form;
        ~Done()
        {
            if (form) {
                form->_isSaving = false;
                form->refreshItemFields();
            }
        }
    } done{self};
    const auto fail = [this](const QString &text) { startDetached(AppSnackBar::danger(text, std::nullopt, this), this); };
    // A write that failed says why and ends the save; one that went through is told to the list.
    const auto written = [this, &fail](const auto &result) {
        if (result.isLeft()) {
            fail(_saveFailureText(result.failure()));
            return false;
        }
        if (args_.onSaved)
            args_.onSaved();
        return true;
    };
    if (!_selectedProduct) {
        startDetached(AppSnackBar::info(selectItemText(), std::nullopt, this), this);
        co_return;
    }
    const double counted = parseFlexibleDouble(totalAmountController->text());
    const double system = parseFlexibleDouble(currentQuantityController->text());
    const double typedCost = parseFlexibleDouble(costPriceController->text());
    // An empty field means no price given, which is kept apart from a typed 0.
    const std::optional<double> sell = publicPriceController->text().trimmed().isEmpty()
                                           ? std::nullopt
                                           : std::optional<double>(parseFlexibleDouble(publicPriceController->text()));
    const std::optional<int> reorder = wholeNumber(reorderLimitController->text());
    const bool canPrice = _canEditPrice();
    // Without the right to edit prices the field is ignored and the product's known cost is used.
    // An unknown cost becomes 0 and is refused by the next check.
    const double cost = canPrice ? typedCost : _selectedProduct->costPrice.value_or(0);
    // Written as a negation so that a NaN is refused too, since it compares false with everything.
    if (!(cost > 0)) {
        fail(tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı") + QLatin1Char(' ') + tx(u"مطلوب", u"is required", u"gerekli"));
        co_return;
    }
    if (canPrice && !StocktakingMath::costFitsLedger(cost)) {
        fail(costTooLarge());
        co_return;
    }
    if (!StocktakingMath::differenceFitsLedger(counted, system)) {
        fail(quantityTooLarge());
        co_return;
    }
    const qint64 s = perBox(_selectedProduct->productStripsCount);
    const qint64 p = perBox(_selectedProduct->productPillsCount);
    // Asks for at least one filled count field when the product can be counted in strips or pills.
    if ((s >= 1 || p >= 1) &&
        !StocktakingMath::hasCountInput(numberBoxesController->text(), numberGrainsController->text(), numberTapesController->text())) {
        fail(tx(u"أدخل الكمية", u"Enter quantity", u"Miktar girin"));
        co_return;
    }
    // Without a per-box count, strips have added nothing to the total: 3 strips would be stored
    // next to a total that leaves them out. The pills check below has the same reason.
    if (parseFlexibleDouble(numberTapesController->text()) > 0 && s < 1) {
        fail(stripsMissing());
        co_return;
    }
    if (parseFlexibleDouble(numberGrainsController->text()) > 0 && p < 1) {
        fail(pillsMissing());
        co_return;
    }
    if (const std::optional<QString> error = _expiryDateError()) {
        expiryError_->setText(*error);
        expiryError_->setVisible(true);
        fail(*error);
        co_return;
    }
    const QString userId = args_.userId.value_or(QString());
    const std::optional<QString> resolved = co_await service().getEmployeeIdByUserAndOrganization(userId, organizationId());
    if (!self)
        co_return;
    // If no employee is found for the user, the line is recorded under the user id itself.
    const QString countedBy = resolved && !resolved->isEmpty() ? *resolved : userId;
    qInfo().noquote() << QStringLiteral("[Inventory] userId=") + userId + QStringLiteral(", resolvedEmployeeId=") +
                             resolved.value_or(QStringLiteral("null")) + QStringLiteral(", countedByEmployeeId=") + countedBy;

    StocktakingProductCount count;
    count.employeeId = countedBy;
    count.expireDate = toIsoDateOrNull(fromDateController->text()).value_or(QString());
    count.gtin = _lineGtin.value_or(QString());
    count.lotNumber = lotController->text().trimmed();
    count.organizationId = organizationId();
    count.costPrice = cost;
    count.systemQuantity = system;
    count.countedQuantity = counted;
    // An empty id is passed on as no id, so the service isn't given a blank one to look up.
    count.organizationProductId = _selectedProduct->id.isEmpty() ? std::nullopt : std::optional<QString>(_selectedProduct->id);
    count.productId = _selectedProduct->productId;
    count.boxes = wholeNumber(numberBoxesController->text()).value_or(0);
    count.pills = wholeNumber(numberGrainsController->text()).value_or(0);
    count.strips = wholeNumber(numberTapesController->text()).value_or(0);
    count.reorderLimit = reorder;
    count.sellPrice = sell;
    count.stocktakingId = args_.stocktakingId;
    count.storageId = args_.storageId;
    // What happened, not the caption of the button that did it.
    const QString saved = tx(u"تم حفظ سطر الجرد", u"The count line was saved", u"Sayım satırı kaydedildi");

    if (_isEditMode()) {
        const StocktakingProductModel &line = *args_.existingProduct;
        // In edit mode the line's own ids replace those taken from the form, so the update goes to
        // the stocktaking and organization product the line already belongs to.
        count.lineId = line.id.value_or(QString());
        count.stocktakingId = line.stocktakingId;
        count.organizationProductId = line.organizationProductId;
        const Result<Unit> result = co_await service().updateStocktakingProduct(count);
        if (!self || !written(result))
            co_return;
        // Shown on the window, not on the form, because the page is closed in the next step and
        // the message has to outlast it.
        startDetached(AppSnackBar::success(saved, std::nullopt, window()), window());
        closeInventoryPage(this);
        co_return;
    }
    if (count.productId.isEmpty()) {
        startDetached(AppSnackBar::info(selectItemText(), std::nullopt, this), this);
        co_return;
    }
    // Looks for a line of the same product in this stocktaking and storage, which decides between
    // adding a line and adding to one.
    const std::optional<QVariantMap> existing =
        co_await service().findStocktakingProduct(organizationId(), count.productId, args_.stocktakingId, args_.storageId);
    if (!self)
        co_return;
    if (!existing) {
        const Result<QString> result = co_await service().addStocktakingProduct(count);
        if (!self || !written(result))
            co_return;
        startDetached(AppSnackBar::success(saved, std::nullopt, this), this);
        _resetFormAfterSave();
        co_return;
    }
    const double recorded = parseFlexibleDouble(existing->value(QStringLiteral("products_count_in_stock")).toString());
    // Reads a whole-number column of the recorded line; a missing or unreadable value counts as 0.
    const auto countOf = [&existing](const char *column) { return existing->value(QString::fromLatin1(column)).toInt(); };
    ConfirmDialogArgs confirm;
    confirm.message = tx(u"«", u"\"", u"«") + _selectedProduct->name +
                      tx(u"» له سطر في هذا الجرد. الحفظ سيُضيف الكمية المُدخَلة إلى المسجّلة ولن يستبدلها.",
                         u"\" already has a line on this stocktaking. Saving ADDS the entered quantity to the recorded one — it does not replace it.",
                         u"» له سطر في هذا الجرد. الحفظ سيُضيف الكمية المُدخَلة إلى المسجّلة ولن يستبدلها.");
    // Shows the sum before anything is written. With 4 recorded and 2.5 entered, the last row
    // reads 6.5.
    confirm.details = {{tx(u"المسجّل حالياً", u"Already recorded", u"المسجّل حالياً"), formatQty(recorded), false},
                       {tx(u"المُدخَل الآن", u"Entering now", u"المُدخَل الآن"), formatQty(counted), false},
                       {tx(u"الإجمالي بعد الحفظ", u"Total after saving", u"الإجمالي بعد الحفظ"), formatQty(recorded + counted), true}};
    confirm.confirmText = tx(u"أضِف إلى المسجّل", u"Add to the recorded", u"أضِف إلى المسجّل");
    const bool yes = co_await AppConfirmDialog::show(this, ConfirmKind::warning,
                                                     tx(u"الصنف مجرود مسبقاً", u"Item already counted", u"الصنف مجرود مسبقاً"), confirm);
    if (!yes || !self)
        co_return;
    count.lineId = existing->value(QStringLiteral("id")).toString();
    // The update is given totals, not increments, so the total and its boxes, strips and pills are
    // raised by what was recorded before.
    count.countedQuantity = recorded + counted;
    count.boxes += countOf("product_packs_count");
    count.strips += countOf("product_strips_count");
    count.pills += countOf("product_pills_count");
    // A price the user hasn't touched is left out of the update, because it was filled in from the
    // product and not entered for this line. The reorder limit follows the same rule.
    if (publicPriceController->text().trimmed() == _initialPublicPriceText.value_or(QString()))
        count.sellPrice.reset();
    if (reorderLimitController->text().trimmed() == _initialReorderLimitText.value_or(QString()))
        count.reorderLimit.reset();
    const Result<Unit> result = co_await service().updateStocktakingProduct(count);
    if (!self || !written(result))
        co_return;
    startDetached(AppSnackBar::warning(existingItemNotice(), std::nullopt, this), this);
    _resetFormAfterSave();
}

// Makes the form ready for the next product after a line was added or added to. Raising the search
// number and stopping the timer keep an earlier search from bringing its list back.
void AddCategoryToInventory::_resetFormAfterSave()
{
    _searchDebounce->stop();
    ++_searchSeq;
    _hideProductSuggestionsOverlay();
    _selectedProduct.reset();
    _pendingScanCode.reset();
    _lineGtin.reset();
    _productResults.clear();
    _showSuggestions = false;
    _isSearching = false;
    _isLoadingContext = false;
    _matchedExistingProduct = false;
    _preferredExpiryDate = QDate::currentDate();
    setSearchTextSilently(QString());
    const QString batch = lotController->text(); // kept until the next product is chosen
    // The batch is read before this call and put back after it, so it survives the clearing.
    clearItemFields();
    lotController->setText(batch);
    expiryError_->setVisible(false);
    // Needs the selection to be reset already, so that it removes the last product's suggestion
    // instead of building it again.
    rebuildPriceSuggestion();
    refreshItemFields();
    // Puts the cursor back in the search field, so the next item can be typed straight away.
    productSearchController->setFocus();
}
