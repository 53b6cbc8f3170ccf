/*
 * Turns what the user picks, scans or types into cart lines of the selected tab. The picked
 * product and branch live in the tab data, while box, strip and pill counts stay in the input
 * fields until _addToCart reads them, adds or merges a line and empties both. Strips and pills
 * become fractions of a box through divisors taken from the picked product. A change to the tab is
 * followed by render() and then _saveDraft().
 */
#include "views/storages/chain_goods_transfer_send_screen.h"

#include "bindings/registered.h"
#include "views/storages/chain_goods_transfer_send_screen_helpers.h"

using namespace chain_send_screen;

// ---- views of the current tab ----

std::optional<QString> ChainGoodsTransferSendScreen::_toBranchId() const
{
    // The tab keeps an empty id while no branch is chosen; it becomes nullopt here so that _submit
    // can tell a missing destination by one test.
    const QString id = _tabs[_selectedTab].toBranchId;
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// Strips in one box, or 0 when no product is picked or its count is unset or below 1. Zero means
// undefined, so callers must test it before dividing.
int ChainGoodsTransferSendScreen::_stripsDivisor() const
{
    const auto &p = _tabs[_selectedTab].pickerProduct;
    return p && p->productStripsCount.value_or(0) >= 1 ? int(*p->productStripsCount) : 0;
}

// Pills in one whole box, not in one strip, with the same 0 for undefined.
int ChainGoodsTransferSendScreen::_pillsDivisor() const
{
    const auto &p = _tabs[_selectedTab].pickerProduct;
    return p && p->productPillsCount.value_or(0) >= 1 ? int(*p->productPillsCount) : 0;
}

// A positive strip or pill entry keeps the section open whatever the flag says, so an amount that
// counts is not hidden.
bool ChainGoodsTransferSendScreen::_retailExpanded() const
{
    return _tabs[_selectedTab].retailExpanded || positiveEntry(_strips->text()) || positiveEntry(_pills->text());
}

// Quantity in boxes. With 4 strips and 20 pills per box, entries of 2, 1 and 5 give 2 + 0.25 +
// 0.25 = 2.5. A unit without a divisor adds nothing here; _addToCart rejects such an entry.
double ChainGoodsTransferSendScreen::_pendingQuantity() const
{
    double q = number(_qty->text());
    if (_stripsDivisor() > 0)
        q += number(_strips->text()) / _stripsDivisor();
    if (_pillsDivisor() > 0)
        q += number(_pills->text()) / _pillsDivisor();
    return PackagingMath::roundToLedgerScale(q);
}

// ---- product entry ----

void ChainGoodsTransferSendScreen::pick(const OrganizationProductModel &product)
{
    // The four picker fields are replaced together so that they describe one product; the cart is
    // untouched until _addToCart.
    ChainTransferTabData &tab = _tabs[_selectedTab];
    tab.pickerProductId = product.id;
    tab.pickerProductName = product.name;
    tab.pickerProduct = product;
    tab.pickerCatalogId = product.productId;
    render();
    _saveDraft();
}

void ChainGoodsTransferSendScreen::chooseProduct(const QString &name)
{
    if (const std::optional<OrganizationProductModel> p = picker_->byName(name))
        pick(*p);
}

// Takes the first sibling with exactly this name. A text that names no sibling, such as the
// select-branch prompt, changes nothing.
void ChainGoodsTransferSendScreen::chooseBranch(const QString &name)
{
    for (const ChainSiblingBranch &s : _siblings) {
        if (s.name == name) {
            _tabs[_selectedTab].toBranchId = s.organizationId;
            render();
            _saveDraft();
            return;
        }
    }
}

QCoro::Task<void> ChainGoodsTransferSendScreen::_searchProducts(QString query)
{
    co_await picker_->search(query);
}

QCoro::Task<void> ChainGoodsTransferSendScreen::_onBarcodeScanned(QString code)
{
    // The screen can be destroyed while the scan is awaited, so self must be checked before any
    // member is used.
    QPointer<ChainGoodsTransferSendScreen> self(this);
    const std::optional<ProductPickSearch::ScanHit> hit = co_await picker_->scan(code);
    if (!self || !hit)
        co_return;
    // Looked up after the await, so the hit lands in the tab that is selected when the scan ends.
    ChainTransferTabData &tab = _tabs[_selectedTab];
    tab.pickerProductId = hit->organizationProductId;
    tab.pickerProductName = hit->name;
    tab.pickerCatalogId = hit->catalogueId;
    tab.pickerProduct = hit->product;
    render();
    _saveDraft();
}

void ChainGoodsTransferSendScreen::_toggleRetail()
{
    if (_submitting)
        return;
    ChainTransferTabData &tab = _tabs[_selectedTab];
    // Closing must empty both fields, because a positive entry alone would make _retailExpanded()
    // true again.
    if (_retailExpanded()) {
        _strips->clear();
        _pills->clear();
        tab.retailExpanded = false;
    } else {
        tab.retailExpanded = true;
    }
    render();
    _saveDraft();
}

void ChainGoodsTransferSendScreen::_addToCart()
{
    if (_submitting)
        return;
    ChainTransferTabData &tab = _tabs[_selectedTab];
    QString failure;
    // The first failing check picks the message. The product comes first because without one both
    // divisors are 0, and any strip or pill entry would be reported as an undefined unit.
    if (tab.pickerProductId.isEmpty())
        failure = selectProductText();
    else if (positiveEntry(_strips->text()) && _stripsDivisor() == 0)
        failure = stripsUndefinedText();
    else if (positiveEntry(_pills->text()) && _pillsDivisor() == 0)
        failure = pillsUndefinedText();
    else if (!(_pendingQuantity() > 0))
        failure = tx(u"يجب أن تكون الكمية أكبر من الصفر.", u"Quantity must be greater than 0.",
                     u"Quantity must be greater than 0.");
    if (!failure.isEmpty()) {
        startDetached(AppSnackBar::danger(failure, std::nullopt, this));
        return;
    }
    const double pending = _pendingQuantity();
    const double boxes = number(_qty->text());
    const double strips = number(_strips->text());
    const double pills = number(_pills->text());
    const std::optional<double> unitCost = tab.pickerProduct ? costOf(*tab.pickerProduct) : std::nullopt;
    // The product's own catalogue id wins; the picker's separate id covers a pick that has no
    // product data or an empty id in it.
    const QString catalogId = tab.pickerProduct && !tab.pickerProduct->productId.isEmpty() ? tab.pickerProduct->productId
                                                                                          : tab.pickerCatalogId;
    // The whole cart is searched by organization product id before the catalogue id is tried, so
    // an exact match further down beats a catalogue match higher up.
    int found = -1;
    for (int i = 0; i < tab.cart.size() && found < 0; ++i)
        if (tab.cart[i].organizationProductId == tab.pickerProductId)
            found = i;
    for (int i = 0; i < tab.cart.size() && found < 0 && !catalogId.isEmpty(); ++i)
        if (tab.cart[i].productId && *tab.cart[i].productId == catalogId)
            found = i;
    if (found < 0) {
        ChainTransferCartLine line;
        line.organizationProductId = tab.pickerProductId;
        line.productId = catalogId.isEmpty() ? std::nullopt : std::optional<QString>(catalogId);
        line.productName = tab.pickerProductName.isEmpty() ? QStringLiteral("-") : tab.pickerProductName;
        line.quantity = pending;
        line.packs = boxes;
        line.strips = strips;
        line.pills = pills;
        line.unitCost = unitCost;
        line.product = tab.pickerProduct;
        tab.cart << line;
    } else {
        // Merging adds the amounts and fills gaps, but keeps the name, ids and product the line
        // already has. With 4 strips per box, a line of 1 box and 2 strips (1.5) plus 1 box and 1
        // strip (1.25) becomes 2.75, stored with 2 packs and 3 strips.
        const ChainTransferCartLine old = tab.cart[found];
        ChainTransferCartLine line = old;
        if (old.organizationProductId.isEmpty())
            line.organizationProductId = tab.pickerProductId;
        if (!old.productId && !catalogId.isEmpty())
            line.productId = catalogId;
        line.quantity = PackagingMath::roundToLedgerScale(old.quantity + pending);
        line.packs = old.packs + boxes;
        line.strips = old.strips + strips;
        line.pills = old.pills + pills;
        line.unitCost = firstPositiveCost({old.unitCost, unitCost});
        line.product = old.product ? old.product : tab.pickerProduct;
        tab.cart[found] = line;
    }
    // Picker and fields are emptied together; a leftover strip count would keep the retail section
    // open and be added to the next product.
    tab.pickerProductId.clear();
    tab.pickerProductName.clear();
    tab.pickerCatalogId.clear();
    tab.pickerProduct.reset();
    _qty->clear();
    _strips->clear();
    _pills->clear();
    render();
    _saveDraft();
}

void ChainGoodsTransferSendScreen::_removeFromCart(int index)
{
    QList<ChainTransferCartLine> &cart = _tabs[_selectedTab].cart;
    // The remove click arrives through the event queue, so the index may no longer exist when it
    // gets here.
    if (_submitting || index < 0 || index >= cart.size())
        return;
    cart.removeAt(index);
    render();
    _saveDraft();
}
