/*
 * Builds and repaints the item entry of the sale, and asks the cashier about quantities far from
 * what a product usually sells in. Typed text goes into the state's entry, the state recalculates,
 * and renderItemEntry() hands the result to the picker, the item details and the cost row. That
 * same pass reads the usual quantity of a newly selected product, which _addTypedLine() later
 * compares with the typed one. _confirmFarLineQuantities() puts the same question for the lines
 * already in the cart and answers whether the caller may go on. The coroutines check through a
 * QPointer that the screen still exists when a wait ends, before they touch its members.
 */
#include "views/pos/screens/point_of_sales_screen.h"
#include "views/pos/screens/point_of_sales_screen_helpers.h"

#include "core/forms/input_rule.h"
#include "core/forms/usual_quantity.h"
#include "core/utils/business_math.h"
#include "services/pos/pos_order_service.h"
#include "views/pos/widgets/pos_invoice_item_card.h"

#include <QScrollArea>

using namespace pos_screen;

// --- Item entry ---

void PointOfSalesScreen::buildItemEntry()
{
    auto *inputs = new QVBoxLayout(inputsSlot_);
    inputs->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(selectItemText(), inputsSlot_);
    title->setObjectName(QStringLiteral("pos_select_item_title"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    titleLine->addWidget(title);
    productTools_ = new PosSelectedProductTools(inputsSlot_);
    titleLine->addWidget(productTools_);
    titleLine->addStretch(1);
    inputs->addLayout(titleLine);
    auto *line = new QHBoxLayout;
    // Starts with empty arguments; its names and callbacks come with the first renderItemEntry(),
    // which does nothing until this widget exists.
    itemSearch_ = new CategoryDropdownManual({}, inputsSlot_);
    itemSearch_->setObjectName(QStringLiteral("pos_item_search"));
    line->addWidget(itemSearch_, 1);
    auto *camera = new QPushButton(QIcon(ImageHelper::appSvgImage(QStringLiteral("camera"), primaryColor(), 20, 20)), QString(),
                                   inputsSlot_);
    camera->setObjectName(QStringLiteral("pos_camera_button"));
    connect(camera, &QPushButton::clicked, this, [this] { emit cameraScanRequested(); });
    line->addWidget(camera);
    auto *quickSale = new QPushButton(QStringLiteral("▦"), inputsSlot_);
    quickSale->setToolTip(quickSaleText());
    quickSale->setObjectName(QStringLiteral("pos_quick_sale_button"));
    connect(quickSale, &QPushButton::clicked, this, [this] { _openQuickSale(); });
    line->addWidget(quickSale);
    inputs->addLayout(line);

    auto *info = new QVBoxLayout(infoSlot_);
    info->setContentsMargins(0, 0, 0, 0);
    itemInfo_ = new PosItemInfoSection(infoSlot_);
    info->addWidget(itemInfo_);
    auto *cost = new QVBoxLayout(costRowSlot_);
    cost->setContentsMargins(0, 0, 0, 0);
    costRow_ = new PriceAndQuantityRow(costRowSlot_);
    cost->addWidget(costRow_);

    // textEdited reports typing but not setText(), so the figures that renderEntry() writes back
    // do not come round here again. Whichever field was typed in, all four texts are copied, and
    // the totals are worked out from what the screen shows.
    for (QLineEdit *f : {boxField_, stripField_, pillField_, unitPriceField_})
        connect(f, &QLineEdit::textEdited, this, [this] {
            state_->entry.boxes = boxField_->text();
            state_->entry.strips = stripField_->text();
            state_->entry.pills = pillField_->text();
            state_->entry.unitPrice = unitPriceField_->text();
            state_->_calculateTotals();
        });
    // The total works in the other direction: typing it derives the unit price, so it stays out of
    // the loop above.
    connect(lineTotalField_, &QLineEdit::textEdited, this, [this](const QString &t) { state_->_calculateUnitPriceFromTotal(t); });
    connect(state_, &PointOfSalesScreenState::boxFocusRequested, this, [this] {
        if (!desktop())
            return;
        // The focus waits until the events in hand are done, as the field may be about to be shown
        // or lose focus to another widget. Visibility is tested when the timer fires because it
        // can change in between; the timer is dropped if the screen is destroyed.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && boxField_->isVisible())
                boxField_->setFocus(Qt::OtherFocusReason);
        });
    });
    // The signal is a counter: raising it makes each request a new value, where writing the same
    // value twice would be no change.
    connect(state_, &PointOfSalesScreenState::itemSearchCloseRequested, this,
            [this] { itemSearchCloseSignal.set(itemSearchCloseSignal.get() + 1); });
    connect(state_, &PointOfSalesScreenState::stockWarning, this, [this](const QString &kind, double qty) {
        if (kind == QLatin1String("out_of_stock"))
            state_->_showOutOfStockSnackbar(qty);
        else if (kind == QLatin1String("reorder"))
            state_->_showReorderSnackbar();
    });
    // Search results and the loading flag live in the catalogue, so its refresh repaints the entry
    // without any change in the state.
    if (OrganizationProductsController *catalogue = catalogueController())
        connect(catalogue, &OrganizationProductsController::refresh, this, [this] { renderItemEntry(); });
}

void PointOfSalesScreen::renderItemEntry()
{
    if (!itemSearch_)
        return;
    PointOfSalesScreenState &s = *state_;
    const QString selected = s.selectedProduct ? s.selectedProduct->name : QString();
    OrganizationProductsController *catalogue = catalogueController();
    // Runs before the arguments are filled, because they take the state's name lists just below.
    // With no catalogue the lists stay as they were.
    if (catalogue)
        s._refreshDropdownData(catalogue->allProducts(), &catalogue->posSearchResults, catalogue->posIngredientMatches, selected);
    CategoryDropdownManual::Args a;
    a.items = s.localNames;
    a.value = selected;
    a.hint = tx(u"اسم الصنف", u"Item Name", u"Ürün Adı");
    a.accentColor = primaryColor();
    a.onChanged = [this](const QString &name) { startDetached(state_->_onItemSelected(name, true), this); };
    a.loading = catalogue && catalogue->isLoading;
    if (catalogue) {
        // The picker keeps these callbacks, and the controller could be gone when one runs, hence
        // the guarded pointer instead of a plain one.
        QPointer<OrganizationProductsController> c(catalogue);
        // A search needs two characters besides outer spaces: " a " counts as 1 and is left alone,
        // "ab" counts as 2 and is looked up. The query itself is passed on untrimmed.
        a.onSearch = [c](const QString &q) {
            if (c && q.trimmed().size() >= 2)
                startDetached(c->searchAllProductsForPos(q), c);
        };
        a.onSearchCleared = [c] {
            if (c)
                c->clearDbSearch();
        };
        a.searching = catalogue->isPosSearching;
    }
    a.searchResults = s.searchNames;
    a.itemHints = s.stockTexts;
    a.searchAliases = s.searchTexts;
    // The picker is given pointers to the screen's own signals, the ones raised on the state's
    // open and close requests.
    a.openSignal = &itemSearchOpenSignal;
    a.closeSignal = &itemSearchCloseSignal;
    a.onAddNew = [this](const QString &typed) { startDetached(_openAddProductDialog(typed), this); };
    itemSearch_->setArgs(std::move(a));
    productTools_->setProduct(s.selectedProduct ? s.selectedProduct->productId : QString(), selected,
                              [this](const QString &id) { startDetached(_onEquivalentSelected(id), this); });

    PosItemInfoSection::Args info;
    info.currentQuantityField = s.entry.currentQty;
    info.expiryField = s.entry.expiry;
    info.accentColor = primaryColor();
    info.isNearExpiry = s.isNearExpiry;
    info.isExpired = s.isExpired;
    info.isOutOfStock = s.isOutOfStock;
    if (s.selectedProduct) {
        info.productId = s.selectedProduct->productId;
        info.organizationProductId = s.selectedProduct->id;
        info.productName = s.selectedProduct->name;
    }
    info.multiStorage = s.multiStorage;
    itemInfo_->setArgs(info);

    PriceAndQuantityRow::Args cost;
    cost.lastPurchasePriceField = s.entry.lastPurchase;
    cost.costField = s.entry.averageCost;
    cost.costBasis = s.costBasis;
    cost.onToggleCostBasis = [this] { state_->_toggleCostBasis(); };
    // With nothing selected the callback stays unset, so there is no cost history to open.
    if (s.selectedProduct)
        cost.onShowCostProvenance = [this] {
            // The product is copied when the callback runs, not when the row was rendered. The
            // sheet and its reload then keep to that product even if another is selected while the
            // sheet is open.
            const std::optional<OrganizationProductModel> p = state_->selectedProduct;
            const QString org = PointOfSalesScreenState::_orgId();
            if (!p || org.isEmpty() || p->productId.isEmpty())
                return;
            // A quote counts only for the product it was made for. If it was fetched for the
            // previous selection, the sheet gets no quote instead of another product's cost.
            const std::optional<double> fifo = state_->quoteProductId == p->productId ? state_->fifoQuote : std::nullopt;
            QPointer<PointOfSalesScreenState> st(state_);
            const QString opId = p->id;
            startDetached(CostProvenanceSheet::show(
                              this, org, p->productId, p->name, p->quantity.value_or(0),
                              [st, p] {
                                  if (st)
                                      startDetached(st->_loadAvgCostForProduct(*p), st);
                              },
                              state_->costBasis, fifo, [opId] { return FifoCogsService::quoteUnitCost(opId); }),
                          this);
        };
    cost.noCostRecorded = s.selectedProduct && s.noCostRecorded;
    costRow_->setArgs(std::move(cost));
    // Called on every repaint; it returns at once while the selection is the same.
    _readUsualQuantity();
}

// Fetches the usual sale quantity once per selected product, for _addTypedLine() to compare with.
// A return is treated like no selection, so its quantities are not questioned there.
void PointOfSalesScreen::_readUsualQuantity()
{
    const QString id = state_->selectedProduct && !state_->_isRefund() ? state_->selectedProduct->id : QString();
    if (id == usualQuantityFor_)
        return;
    // The id is recorded and the old figure dropped before the query starts. Repaints during the
    // wait then start no second query, and the new product is not measured against the last one's
    // figure.
    usualQuantityFor_ = id;
    usualQuantity_.reset();
    const QString org = PointOfSalesScreenState::_orgId();
    if (id.isEmpty() || org.isEmpty())
        return;
    QPointer<PointOfSalesScreen> self(this);
    // Answers may come late: if A is selected and then B, A's answer finds B's id recorded and is
    // dropped.
    QCoro::connect(PosOrderService::usualSaleQuantity(org, id), this, [self, id](std::optional<double> usual) {
        if (self && self->usualQuantityFor_ == id)
            self->usualQuantity_ = usual;
    });
}

void PointOfSalesScreen::_addTypedLine()
{
    // While the question is open a further press is ignored; otherwise the same line could be
    // added twice.
    if (askingAboutQuantity_ || InputRule::refuseSave(entryColumn_))
        return;
    const PointOfSalesScreenState &s = *state_;
    // The figure is used only when it belongs to the selected product; in other cases the line is
    // added without a question.
    if (s.selectedProduct && s.selectedProduct->id == usualQuantityFor_) {
        // Boxes, strips and pills become one quantity through the product's packaging, so that it
        // compares with the single usual figure.
        const double entered = PosInvoiceMath::lineQuantity(parseFlexibleDouble(s.entry.boxes.trimmed()),
                                                            parseFlexibleDouble(s.entry.strips.trimmed()),
                                                            parseFlexibleDouble(s.entry.pills.trimmed()), s._stripsPerBox(),
                                                            s._pillsPerBox());
        if (UsualQuantity::asksFirst(entered, usualQuantity_)) {
            // The usual figure is passed by value, since a new selection may reset the member
            // while the question is open.
            startDetached(_confirmQuantityThenAdd(usualQuantityFor_, entered, *usualQuantity_), this);
            return;
        }
    }
    startDetached(state_->_addItemToInvoice(), this);
}

// The arguments are taken by value: the coroutine outlives the call that started it, and
// references could dangle after the first wait.
QCoro::Task<void> PointOfSalesScreen::_confirmQuantityThenAdd(QString organizationProductId, double entered, double usual)
{
    QPointer<PointOfSalesScreen> self(this);
    // Set before the wait and cleared after either answer, so _addTypedLine() turns presses away
    // for just as long as the question is open.
    askingAboutQuantity_ = true;
    const bool asEntered = co_await _quantityStands(entered, usual);
    if (!self)
        co_return;
    askingAboutQuantity_ = false;
    // Added only for the line that was asked about.
    if (asEntered && state_->selectedProduct && state_->selectedProduct->id == organizationProductId)
        co_await state_->_addItemToInvoice(true);
}

QCoro::Task<bool> PointOfSalesScreen::_quantityStands(double entered, double usual)
{
    co_return co_await InputRule::confirmFarFromUsual(this, PosInvoiceMath::lineQuantityText(entered),
                                                      PosInvoiceMath::lineQuantityText(usual));
}

// Answers true when the caller may go on and false when it must stop. Lines are asked about one at
// a time, and the first quantity that does not stand ends the check with the focus in that line's
// box. A return passes without questions.
QCoro::Task<bool> PointOfSalesScreen::_confirmFarLineQuantities()
{
    using C = PosCartRow::Column;
    if (state_->_isRefund())
        co_return true;
    // A line to ask about: its product's id, or empty when it has none or its quantity was said to stand.
    const auto productToAsk = [](const CartRow &row) {
        return PointOfSalesScreenState::quantitySaidSo(row) ? QString() : PosCartRow::hidden(row, PosCartRow::kOrgProductId);
    };
    // Climbs through all the ancestors instead of stopping at the first scroll area, because an
    // outer one may hide the line as well. A null widget does nothing.
    const auto bringIntoView = [](QWidget *w) {
        for (QWidget *up = w ? w->parentWidget() : nullptr; up; up = up->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(up))
                scroll->ensureWidgetVisible(w);
    };
    QPointer<PointOfSalesScreen> self(this);
    // The lines are read again when the cart changed while it was asked about (a late cost quote).
    for (int round = 0; round < 3; ++round) {
        // A snapshot to compare the live cart with after each wait; the loop indexes this copy,
        // which does not change under it.
        const QList<CartRow> asked = state_->cart;
        QStringList products;
        for (const CartRow &row : asked)
            products << productToAsk(row);
        products.removeAll(QString());
        if (products.isEmpty())
            co_return true;
        // One query covers all the lines, so the cashier waits once and not per line.
        const QHash<QString, double> usual = co_await PosOrderService::usualSaleQuantities(PointOfSalesScreenState::_orgId(), products);
        if (!self)
            co_return false;
        // If the cart changed during the query, the loop below is skipped and the next round
        // starts from the new lines.
        bool changed = state_->cart != asked;
        for (int i = 0; i < asked.size() && !changed; ++i) {
            const QString product = productToAsk(asked[i]);
            const double quantity = PosCartRow::number(asked[i], C::actualTotal);
            const auto found = usual.constFind(product);
            // A line passes unasked when it has no product to ask about, its product has no known
            // usual quantity, or the quantity is not far from it.
            if (product.isEmpty() || found == usual.constEnd() || !UsualQuantity::asksFirst(quantity, *found))
                continue;
            // The card is found by the line's position, counted from 0, so the first line is
            // pos_line_card_0. When none is found, the question is still put, but nothing is
            // scrolled to or focused.
            auto *card = invoiceSection_->findChild<PosInvoiceItemCard *>(QStringLiteral("pos_line_card_%1").arg(i));
            bringIntoView(card); // the cashier sees which line is asked about
            const bool stands = co_await _quantityStands(quantity, *found);
            if (!self)
                co_return false;
            // The size is compared first, which keeps the index valid for the second test. Only
            // this line is compared: marks set on earlier lines must not count as a change.
            if (state_->cart.size() != asked.size() || state_->cart[i] != asked[i]) {
                changed = true;
                break;
            }
            if (stands) {
                // The mark makes productToAsk() give an empty id for this line, so a later round
                // does not ask about it again.
                state_->_markQuantitySaidSo(i);
                continue;
            }
            // The line's quantity box to correct: the first figure it was entered in.
            QLineEdit *box = nullptr;
            // Takes the first box with a figure above zero: with 0 boxes and 2 strips the strip
            // field is chosen. If none has one, the box field is used.
            for (const char *name : {"box", "strip", "pill"})
                if (QLineEdit *b = card ? card->box(QString::fromLatin1(name)) : nullptr; b && !box && PosCartRow::parseNumber(b->text()) > 0)
                    box = b;
            if (!box && card)
                box = card->box(QStringLiteral("box"));
            if (box) {
                bringIntoView(box);
                box->setFocus(Qt::ShortcutFocusReason); // its figure selected: what is typed replaces it
            }
            // Saved on this way out too, as lines before this one may have been marked in this
            // round.
            state_->_saveDraft();
            co_return false;
        }
        state_->_saveDraft();
        // A changed cart sends the check round again; after three changed rounds the answer is
        // false, because the lines as they now stand have not been gone through.
        if (!changed)
            co_return true;
    }
    co_return false;
}
