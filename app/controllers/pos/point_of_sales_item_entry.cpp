// The item entry of the point of sale: choosing a product, filling the entry fields, the item
// search's data, the cost quotes of the selected product and the invoice totals.
#include "controllers/pos/point_of_sales_screen_state.h"

#include "bindings/registry.h"
#include "controllers/organization_products/organization_products_controller.h"
#include "core/cache/app_storage.h"
#include "core/utils/arabic_search.h"
#include "core/utils/business_math.h"
#include "core/utils/clock.h"
#include "core/utils/display_cost.h"
#include "core/utils/money.h"
#include "core/utils/owned_wait.h"
#include "core/utils/quantity_formatter.h"
#include "models/pos/cart_row.h"
#include "models/pos/pos_cost_basis.h"
#include "services/fifo_cogs_service/fifo_cogs_service.h"
#include "services/organization_products/organization_products_service.h"
#include "services/storages/storages_service.h"

#include <QPointer>
#include <QTimer>

#include "core/utils/detach.h"

#include <QCoroSignal>
#include <algorithm>

namespace {
// Each entry makes its own service inside the coroutine, so the service lives in the coroutine's
// frame until the answer is there. Callers go through sources(), where any of these functions can
// be replaced.
PointOfSalesScreenState::Sources defaultSources()
{
    PointOfSalesScreenState::Sources s;
    s.fifoQuote = [](QString id) { return FifoCogsService::quoteUnitCost(id); };
    s.averageQuote = [](QString org, QString product, double onHand) -> QCoro::Task<std::optional<double>> {
        OrganizationProductsService service;
        co_return co_await service.getCurrentStockAvgCost(org, product, onHand);
    };
    s.lastKnownCost = [](QString org, QString product) -> QCoro::Task<std::optional<double>> {
        OrganizationProductsService service;
        co_return co_await service.getLastKnownUnitCost(org, product);
    };
    s.productById = [](QString product, QString org) -> QCoro::Task<std::optional<OrganizationProductModel>> {
        OrganizationProductsService service;
        Result<std::optional<OrganizationProductModel>> r = co_await service.getProductById(product, org);
        // A failed read and a product that does not exist both come back as no product.
        // resolveScan, in contrast, passes the whole Result on, error included.
        co_return r ? r.value() : std::nullopt;
    };
    s.resolveScan = [](QString org, QString code) -> QCoro::Task<Result<PosScanResolution>> {
        OrganizationProductsService service;
        co_return co_await service.resolveScannedCodeForPos(org, code);
    };
    s.scanExpiry = [](QString org, QString product, QString code) -> QCoro::Task<std::optional<QDateTime>> {
        OrganizationProductsService service;
        co_return co_await service.scannedCodeExpiry(org, product, code);
    };
    s.posCatalogProduct = [](QString org, QString product) -> QCoro::Task<std::optional<OrganizationProductModel>> {
        OrganizationProductsService service;
        Result<std::optional<OrganizationProductModel>> r = co_await service.getPosCatalogProductById(org, product);
        co_return r ? r.value() : std::nullopt;
    };
    s.mainStorageQuantity = [](QString org, QString id) -> QCoro::Task<std::optional<double>> {
        const QList<StorageStockRow> rows = co_await StoragesService().getProductStockBreakdown(org, id);
        for (const StorageStockRow &row : rows)
            if (row.isMain)
                co_return row.qty;
        // No main storage row counts as a quantity of zero, not as unknown, so
        // _refreshMainNegativeFlag clears the warning in that case.
        co_return 0.0;
    };
    return s;
}

// An absent value counts the same as zero here, which is how the cost code treats a quote that
// gives nothing usable.
bool above0(std::optional<double> v) { return v && *v > 0; }

// The first present value, positive or not.
std::optional<double> firstPresent(std::initializer_list<std::optional<double>> values)
{
    // A present zero wins over a later positive value: none, 0, 5 gives 0.
    // _applyActiveCostToFields relies on this to notice a recorded cost of zero and ask for the
    // last known one.
    for (const std::optional<double> &v : values)
        if (v)
            return v;
    return std::nullopt;
}
} // namespace

PointOfSalesScreenState::Sources &PointOfSalesScreenState::sources()
{
    // One set for the whole process, built at first use and returned by reference, so a function
    // assigned here applies to every screen until resetSources puts the defaults back.
    static Sources s = defaultSources();
    return s;
}

void PointOfSalesScreenState::resetSources()
{
    sources() = defaultSources();
}

OrganizationProductsController *PointOfSalesScreenState::catalogue()
{
    // Gives null while the registry or the products controller is not there yet; callers check for
    // it and treat it as a catalogue that has not loaded.
    if (!Registry::hasInstance() || !Registry::instance().isRegistered<OrganizationProductsController>())
        return nullptr;
    return &Registry::instance().get<OrganizationProductsController>();
}

bool PointOfSalesScreenState::autoAddOnScan()
{
    const std::optional<StorageBox::Json> v = AppStorage::box().read(QStringLiteral("pos_auto_add_on_scan"));
    // Anything but a stored boolean true reads as off, including a missing setting or the text
    // "true".
    return v && v->is_boolean() && v->get<bool>();
}

bool PointOfSalesScreenState::_stillSelected(const QString &productId) const
{
    // The check to make after a co_await, before an answer is put into the fields: the user may
    // have chosen another product or closed the screen meanwhile. It compares productId, not the
    // id of the pharmacy's own row.
    return !closed_ && selectedProduct && selectedProduct->productId == productId;
}

// --- Choosing a product ---

QCoro::Task<void> PointOfSalesScreenState::_onItemSelected(QString name, bool autoAddIfEnabled, bool requestQtyFocus)
{
    // Selects by name. The loaded catalogue is searched first and the search results only if it
    // has no match; the first product of a repeated name is taken, and an unknown name changes
    // nothing.
    OrganizationProductsController *products = catalogue();
    if (!products)
        co_return;
    std::optional<OrganizationProductModel> found;
    if (const auto all = products->allProducts())
        for (const OrganizationProductModel &p : *all)
            if (p.name == name) {
                found = p;
                break;
            }
    if (!found && products->posSearchResults)
        for (const OrganizationProductModel &p : *products->posSearchResults)
            if (p.name == name) {
                found = p;
                break;
            }
    if (!found)
        co_return;
    // A copy, because the lists the product was found in may be replaced during the read below.
    OrganizationProductModel apply = *found;
    const QString org = _orgId();
    if (!org.isEmpty() && !found->id.isEmpty()) {
        QPointer<PointOfSalesScreenState> self(this);
        std::optional<OrganizationProductModel> fresh;
        try {
            // The list may be behind the database, so the product is read again. If the read
            // throws or finds nothing, the listed copy is used, and the choice still works.
            fresh = co_await sources().productById(found->productId, org);
        } catch (const std::exception &) {
        }
        if (!self || closed_)
            co_return;
        if (fresh)
            apply = *fresh;
    }
    if (autoAddIfEnabled && autoAddOnScan())
        emit autoAddRequested(apply); // the cart part adds it; without one the fields stay as they are
    else
        _fillFieldsFromProduct(apply, requestQtyFocus);
}

// Returns expired and near, which are never both true. Expiry is measured against today's
// midnight, near against 30 days from now (2592000 seconds). At 15:00, an expiry at 00:00 today is
// near, one at 23:59 yesterday is expired, and one exactly 30 days ahead is neither. A missing or
// invalid expiry gives two false flags.
std::pair<bool, bool> PointOfSalesScreenState::expiryFlags(const std::optional<QDateTime> &expiry, const QDateTime &now)
{
    if (!expiry || !expiry->isValid())
        return {false, false};
    const QDateTime midnight(now.date(), QTime(0, 0));
    const bool expired = *expiry < midnight;
    const bool near = !expired && *expiry < now.addSecs(2592000);
    return {expired, near};
}

QString PointOfSalesScreenState::_fmtExpiry(const std::optional<QDateTime> &expiry)
{
    if (!expiry || !expiry->isValid())
        return QString();
    const QDate d = expiry->date();
    // Day and month are not padded: the fifth of March starts with "5/3/".
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

void PointOfSalesScreenState::_fillFieldsFromProduct(const OrganizationProductModel &product, bool requestQtyFocus,
                                                     std::optional<QDateTime> scannedExpiry)
{
    // The expiry read from a scanned code goes before the product's own, since it belongs to the
    // pack in hand. The flags and the shown text both follow from it.
    const std::optional<QDateTime> expiry = scannedExpiry ? scannedExpiry : product.expireDate;
    const auto [expired, near] = expiryFlags(expiry, Clock::now());
    // A price reads with two decimals, as everywhere else ("23.00", never "23.0").
    const QString publicPrice = product.sellPrice ? Money::centsText(*product.sellPrice) : QString();
    const QString costText = PosCostBasis::writtenLastPurchaseText(product.costPrice, product.lastPurchaseCost);
    // Rounded first, so that a remainder below the ledger's scale does not make an empty product
    // look in stock.
    const double onHand = PackagingMath::roundToLedgerScale(product.quantity.value_or(0));

    // The selection is set before the tasks below start: _stillSelected compares their answers
    // with it, and the packaging and last purchase texts are taken from it.
    selectedProduct = product;
    isNearExpiry = near;
    isExpired = expired;
    isOutOfStock = !(onHand > 0);
    noCostRecorded = false;
    // The previous product's cost must not stay in force while the new quotes are on their way.
    activeCost.reset();
    startDetached(_refreshMainNegativeFlag(product.id), this);

    entry.item = product.name;
    entry.currentQty = formatQty(onHand);
    entry.expiry = _fmtExpiry(expiry);
    entry.publicPrice = publicPrice;
    entry.costPrice = costText;
    // Comes after selectedProduct and entry.costPrice are set, because it derives the shown text
    // from both.
    _syncLastPurchaseDisplay();
    entry.averageCost.clear();

    // The price is set before the quotes start: a quote that answers at once applies its cost on
    // top of it, never under it.
    const double pin = _isRefund() ? refundPricePins.value(product.id, 0) : 0;
    // The first that applies wins: the source invoice's price on a return, the public price, the
    // cost price, then "0". A returned product sold at 18.5 reads "18.50" even if its public price
    // is now 23.
    if (pin > 0)
        entry.unitPrice = Money::centsText(pin);
    else if (!publicPrice.isEmpty())
        entry.unitPrice = publicPrice;
    else if (above0(product.costPrice))
        entry.unitPrice = Money::centsText(*product.costPrice);
    else
        entry.unitPrice = QStringLiteral("0");
    startDetached(_runPendingCostLoad(product), this);
    // Works out the line again with the new price and the new product's packaging, for quantities
    // that were already typed.
    _calculateTotals();
    emit refresh(Entry | Tabs);

    // One warning at most: out of stock goes before the reorder limit. The limit itself is still
    // enough: with a limit of 10, a quantity of 10 is silent and 9 warns.
    if (isOutOfStock)
        emit stockWarning(QStringLiteral("out_of_stock"), onHand);
    else if (product.reorderLimit && product.quantity && *product.quantity < double(*product.reorderLimit))
        emit stockWarning(QStringLiteral("reorder"), *product.quantity);
    _saveDraft();
    if (requestQtyFocus) {
        // With auto-add on, the quantity box is not focused, but the item search is closed either
        // way.
        if (!autoAddOnScan())
            emit boxFocusRequested(); // the view focuses after the next frame, on desktop only
        emit itemSearchCloseRequested();
    }
}

QString PointOfSalesScreenState::_fmtStockQty(std::optional<double> quantity)
{
    // An unknown quantity shows as empty text, which keeps it apart from a known zero.
    return quantity ? formatQty(*quantity) : QString();
}

// Looks the product up in the loaded catalogue, by id first. The name is tried when there is no id
// or the id matches nothing; with no match at all the text is empty.
QString PointOfSalesScreenState::_currentStockForItem(const QString &organizationProductId, const QString &productName) const
{
    OrganizationProductsController *products = catalogue();
    const auto all = products ? products->allProducts() : nullptr;
    if (!all)
        return QString();
    const OrganizationProductModel *found = nullptr;
    if (!organizationProductId.isEmpty())
        for (const OrganizationProductModel &p : *all)
            if (p.id == organizationProductId) {
                found = &p;
                break;
            }
    if (!found && !productName.isEmpty())
        for (const OrganizationProductModel &p : *all)
            if (p.name == productName) {
                found = &p;
                break;
            }
    return found ? _fmtStockQty(found->quantity) : QString();
}

// Puts a tab's selected product back together with the texts that were typed for it. The catalogue
// may still be loading, so it tries again after a delay and gives up without a message after
// attempt 10.
QCoro::Task<void> PointOfSalesScreenState::_restoreSelectedProductWithRetry(int attempt)
{
    QPointer<PointOfSalesScreenState> self(this);
    for (; attempt <= 10; ++attempt) {
        if (!self || closed_)
            co_return;
        // Read anew on each attempt, because the selected tab may have changed during the delay.
        const InvoiceTabData &tab = tabs[selectedTabIndex];
        const QString name = tab.selectedItem;
        const QString productId = tab.selectedProductGlobalId.value_or(
            tab.selectedProduct ? tab.selectedProduct->productId : QString());
        if (name.isEmpty() && productId.isEmpty())
            co_return;
        OrganizationProductsController *products = catalogue();
        const auto all = products ? products->allProducts() : nullptr;
        // A known product id is enough to go on, since that product can be read without the list.
        // A name alone needs a loaded, non-empty list to be looked up in.
        if (products && ((all && !all->isEmpty()) || !productId.isEmpty())) {
            // Copied before the co_await and the fill. Filling rewrites the entry fields with the
            // product's defaults and saves the draft, so the tab may no longer hold these texts
            // afterwards.
            const QString boxes = tab.boxCount, strips = tab.stripCount, pills = tab.pillCount, price = tab.unitPrice,
                          total = tab.total, cost = tab.costPrice;
            const QString org = _orgId();
            if (!productId.isEmpty() && !org.isEmpty()) {
                std::optional<OrganizationProductModel> product;
                try {
                    product = co_await sources().posCatalogProduct(org, productId);
                } catch (const std::exception &) {
                }
                if (!self || closed_)
                    co_return;
                if (product)
                    _fillFieldsFromProduct(*product, false);
                else
                    co_await _onItemSelected(name, false, false);
            } else {
                co_await _onItemSelected(name, false, false);
            }
            if (!self || closed_)
                co_return;
            // The stored texts go over the defaults just filled in, so a price the user had
            // changed survives the restore. The total is put back as it was stored, not worked out
            // again.
            entry.boxes = boxes;
            entry.strips = strips;
            entry.pills = pills;
            entry.unitPrice = price;
            entry.total = total;
            entry.costPrice = cost;
            _syncLastPurchaseDisplay();
            emit refresh(Entry);
            co_return;
        }
        if (attempt == 10)
            co_return;
        // A false result means the wait was cut short, and the coroutine ends without touching the
        // screen.
        if (!co_await sleepWhileAlive(this, sources().restoreDelayMs))
            co_return;
    }
}

std::optional<QString> PointOfSalesScreenState::_packagingSubtitle(double count, const QString &fallback,
                                                                   const QString &unitWord) const
{
    // No text at all without a selected product; a count below 1 gives the fallback. Otherwise the
    // count is cut to a whole number: 10 strips read "(10 / " followed by the unit word and ")".
    if (!selectedProduct)
        return std::nullopt;
    if (count >= 1)
        return QStringLiteral("(%1 / %2)").arg(qint64(count)).arg(unitWord);
    return fallback;
}

void PointOfSalesScreenState::_clearInputFields()
{
    entry.item.clear();
    entry.currentQty.clear();
    entry.expiry.clear();
    entry.publicPrice.clear();
    entry.costPrice.clear();
    entry.averageCost.clear();
    // The quotes go with the fields, so that _toggleCostBasis does not apply them to a later
    // selection.
    quoteProductId.clear();
    fifoQuote.reset();
    averageQuote.reset();
    activeCost.reset();
    entry.boxes.clear();
    entry.strips.clear();
    entry.pills.clear();
    entry.totalQty.clear();
    entry.unitPrice.clear();
    entry.total.clear();
    // From here on _stillSelected is false, so cost quotes still under way are dropped when they
    // arrive.
    selectedProduct.reset();
    isNearExpiry = isExpired = isOutOfStock = noCostRecorded = false;
    // Runs after the selection and the cost text are cleared, so the last purchase text is worked
    // out from the empty state.
    _syncLastPurchaseDisplay();
    emit refresh(Entry);
}

void PointOfSalesScreenState::_calculateUnitPriceFromTotal(const QString &text)
{
    // The amount was just written by _calculateTotals, not typed. Deriving a price from that
    // rounded amount would alter the price the user entered.
    if (lineFiguresFlag)
        return;
    priceFromAmountFlag = true;
    entry.total = text;
    const double total = parseFlexibleDouble(text);
    const double quantity = parseFlexibleDouble(entry.totalQty);
    // An amount of 50 for a quantity of 4 gives a price of "12.50". Without a quantity the price
    // stays as it is, which also avoids a division by zero. The typed amount is kept: 10 for 3
    // gives "3.33" and still reads 10.
    if (quantity > 0 && total >= 0) {
        entry.unitPrice = Money::centsText(total / quantity);
        emit refresh(Entry);
    }
    priceFromAmountFlag = false;
}

void PointOfSalesScreenState::_calculateTotals()
{
    // The counterpart of the guard in _calculateUnitPriceFromTotal. While a price is being derived
    // from a typed amount, the amount must not be recalculated: 3 times 3.33 would turn the typed
    // 10 into 9.99.
    if (priceFromAmountFlag)
        return;
    lineFiguresFlag = true;
    const double quantity = PosInvoiceMath::lineQuantity(parseFlexibleDouble(entry.boxes), parseFlexibleDouble(entry.strips),
                                                         parseFlexibleDouble(entry.pills), _stripsPerBox(), _pillsPerBox());
    // A quantity or amount that is not above zero is shown as an empty field, not as "0".
    entry.totalQty = quantity > 0 ? PosInvoiceMath::lineQuantityText(quantity) : QString();
    const double amount = parseFlexibleDouble(entry.unitPrice) * quantity;
    entry.total = amount > 0 ? QString::number(amount, 'f', 2) : QString();
    // Sent while the flag is still up, so a view that reacts at once to the new amount does not
    // start the reverse calculation.
    emit refresh(Entry);
    lineFiguresFlag = false;
}

// --- The item search's data ---

namespace {
int stockTier(const std::optional<double> &quantity)
{
    // A quantity of 5 gives 0, -2 gives 1, and 0 or unknown gives 2, so the products below zero
    // come before those with none.
    const double q = quantity.value_or(0);
    return q > 0 ? 0 : (q < 0 ? 1 : 2);
}

bool keyBefore(const PointOfSalesScreenState::DropdownOrder::Key &a, const PointOfSalesScreenState::DropdownOrder::Key &b)
{
    if (a.tier != b.tier)
        return a.tier < b.tier;
    if (const int order = a.lower.compare(b.lower))
        return order < 0;
    // The list position decides between equal names, so no two keys are equal. That makes the
    // order the same whether it comes from a full sort, an insertion or a merge.
    return a.index < b.index;
}
} // namespace

// The names in order, each once: in stock first, then below zero, then none, each by lowered name
// and then by list position.
void PointOfSalesScreenState::_orderDropdownNames()
{
    // Needs keys in sorted order and names and repeated indexed by list position. A repeated name
    // takes the place of its best key: in stock at one position and empty at another, it is listed
    // among those in stock.
    DropdownOrder &o = dropdownOrder_;
    QSet<QString> seen;
    o.baseNames.clear();
    o.baseNames.reserve(o.keys.size());
    for (const DropdownOrder::Key &k : o.keys) {
        const QString &name = o.names[k.index];
        if (name.isEmpty())
            continue;
        // Only repeated names go through the set; a name known to be single is appended without a
        // lookup.
        if (o.repeated[k.index]) {
            if (seen.contains(name))
                continue;
            seen.insert(name);
        }
        o.baseNames.append(name);
    }
}

// Orders the whole list from the start. The other two methods adjust this result and fall back to
// it, so they must leave the same state behind: keys sorted by keyBefore, one for each product,
// and the remaining vectors indexed by list position.
void PointOfSalesScreenState::_buildDropdownOrder(const QList<OrganizationProductModel> &products)
{
    DropdownOrder &o = dropdownOrder_;
    const int n = int(products.size());
    o.keys.clear();
    o.keys.reserve(n);
    o.names.resize(n);
    o.quantities.resize(n);
    o.repeated.assign(n, false);
    o.firstOfName.assign(n, false);
    o.allStock.clear();
    o.allStock.reserve(n);
    QHash<QString, int> first;
    first.reserve(n);
    for (int i = 0; i < n; ++i) {
        const OrganizationProductModel &p = products[i];
        o.names[i] = p.name;
        o.quantities[i] = p.quantity;
        // Products without a name get a key too, so keys and list positions match one to one;
        // _orderDropdownNames leaves them out of the names.
        o.keys.push_back({stockTier(p.quantity), p.name.toLower(), i});
        if (p.name.isEmpty())
            continue;
        const auto it = first.constFind(p.name);
        if (it != first.constEnd()) {
            // For the names A, B, A, positions 0 and 2 are marked repeated, 0 and 1 are the first
            // of their name, and the stock text of A comes from position 0.
            o.repeated[i] = true;
            o.repeated[*it] = true;
            continue;
        }
        first.insert(p.name, i);
        o.firstOfName[i] = true;
        o.allStock.insert(p.name, _fmtStockQty(p.quantity));
    }
    std::stable_sort(o.keys.begin(), o.keys.end(), keyBefore);
    _orderDropdownNames();
    o.set = true;
}

// A list that differs from the kept one by a few products put in or taken out, one at a time (a
// product added or removed), keeps the order: the kept products take their new places, the new ones
// are put in theirs, and only the names of the products put in or taken out are looked at again.
// False when the lists differ otherwise.
bool PointOfSalesScreenState::_spliceDropdownOrder(const QList<OrganizationProductModel> &products)
{
    // Each product put in or taken out costs a pass over the names or a shift of the keys, so
    // beyond this many the list is built from the start.
    constexpr int kMostSpliced = 16;
    DropdownOrder &o = dropdownOrder_;
    const int n = int(products.size()), old = int(o.names.size());
    const auto same = [&](int i, int j) {
        const QString &name = products[i].name;
        // Strings that share their data are equal without comparing characters, the usual case for
        // a list copied from the previous one.
        return name.constData() == o.names[j].constData() || name == o.names[j];
    };
    // Kept products are matched by name, in order: any match of equal names gives the same order,
    // since a product's place in it follows from its name, its stock and its new position alone.
    std::vector<int> newOf(size_t(old), -1);
    // New positions, collected in rising order. newOf is the other half of the match: it gives a
    // kept product's new position, or -1 for one taken out.
    std::vector<int> inserted;
    QSet<QString> touched;
    int spliced = 0;
    // Walks both lists and looks one place ahead at a difference. From A, B, C to A, X, B, C, the
    // X is followed by B and counts as put in; to A, C, the B is followed by C and counts as taken
    // out. Two new products side by side before a kept one match neither case and end the splice.
    for (int i = 0, j = 0; i < n || j < old;) {
        if (i < n && j < old && same(i, j)) {
            newOf[size_t(j++)] = i++;
            continue;
        }
        // Until this walk is done, nothing in the kept order has changed, so returning false
        // leaves it whole for the rebuild.
        if (++spliced > kMostSpliced)
            return false;
        if (i < n && (j == old || (i + 1 < n && same(i + 1, j)))) {
            touched.insert(products[i].name);
            inserted.push_back(i++);
        } else if (j < old && (i == n || (j + 1 < old && same(i, j + 1)))) {
            touched.insert(o.names[j++]);
        } else {
            return false;
        }
    }
    QList<QString> names(n);
    QList<std::optional<double>> quantities(n);
    std::vector<bool> repeated(size_t(n), false), firstOfName(size_t(n), false);
    for (int j = 0; j < old; ++j)
        if (const int i = newOf[size_t(j)]; i >= 0) {
            // A kept product brings its old quantity along. _updateDropdownOrder compares it with
            // the new one afterwards and handles a stock change there.
            names[i] = std::move(o.names[j]);
            quantities[i] = o.quantities[j];
            repeated[size_t(i)] = o.repeated[size_t(j)];
            firstOfName[size_t(i)] = o.firstOfName[size_t(j)];
        }
    for (int i : inserted) {
        names[i] = products[i].name;
        quantities[i] = products[i].quantity;
    }
    size_t kept = 0;
    for (size_t r = 0; r < o.keys.size(); ++r) {
        DropdownOrder::Key &k = o.keys[r];
        const int i = newOf[size_t(k.index)];
        if (i < 0)
            continue;
        // Keys of removed products are dropped and the rest get their new positions. The kept
        // products stay in the same relative order, so renumbering does not disturb the sorting,
        // not even between equal names.
        k.index = i;
        if (kept != r)
            o.keys[kept] = std::move(k);
        ++kept;
    }
    o.keys.resize(kept);
    for (int i : inserted) {
        DropdownOrder::Key key{stockTier(products[i].quantity), products[i].name.toLower(), i};
        // Each new key goes in at its sorted place, so the vector is sorted again before the next
        // search.
        o.keys.insert(std::lower_bound(o.keys.begin(), o.keys.end(), key, keyBefore), std::move(key));
    }
    o.names = std::move(names);
    o.quantities = std::move(quantities);
    o.repeated = std::move(repeated);
    o.firstOfName = std::move(firstOfName);
    // The names put in or taken out: which products share them, and the stock of the first.
    for (const QString &name : std::as_const(touched)) {
        if (name.isEmpty())
            continue;
        std::vector<int> at;
        for (int i = 0; i < n; ++i)
            if (o.names[i] == name)
                at.push_back(i);
        // If a second A is put in before an existing one, both become repeated, and the new one
        // becomes the first and gives the stock text. If one of two is taken out, the other is
        // single again.
        for (size_t k = 0; k < at.size(); ++k) {
            o.repeated[size_t(at[k])] = at.size() > 1;
            o.firstOfName[size_t(at[k])] = k == 0;
        }
        // The name has gone from the list, so its stock text goes too; otherwise the search would
        // still show one for it.
        if (at.empty())
            o.allStock.remove(name);
        else
            o.allStock.insert(name, _fmtStockQty(o.quantities[at.front()]));
    }
    return true;
}

// A list of the same products in the same places (the usual live change: stock moved) updates the
// kept order: only products whose stock changed are looked at, and those that changed tier move.
// A list with a few products put in or taken out is spliced first; any other list is ordered from
// the start.
void PointOfSalesScreenState::_updateDropdownOrder(const QList<OrganizationProductModel> &products)
{
    DropdownOrder &o = dropdownOrder_;
    const int n = int(products.size());
    if (!o.set)
        return _buildDropdownOrder(products);
    // Only a change in length leads to a splice. One product added and another removed at once
    // keep the length, and the name check below then sends the list to a rebuild.
    const bool spliced = o.names.size() != n;
    if (spliced && !_spliceDropdownOrder(products))
        return _buildDropdownOrder(products);
    std::vector<int> changed;
    for (int i = 0; i < n; ++i) {
        const QString &name = products[i].name;
        if (name.constData() != o.names[i].constData() && name != o.names[i])
            return _buildDropdownOrder(products);
        // The quantities are optional, so a change from unknown to 0 counts as a change: the tier
        // is the same, but the text goes from empty to a figure.
        if (products[i].quantity != o.quantities[i])
            changed.push_back(i);
    }
    std::vector<bool> moves(n, false);
    int moving = 0;
    for (int i : changed) {
        const OrganizationProductModel &p = products[i];
        // From 5 to 3 the product stays in its tier and only its text changes; from 1 to 0 it
        // moves from tier 0 to tier 2. The comparison needs the old quantity, so that is
        // overwritten only afterwards.
        if (stockTier(p.quantity) != stockTier(o.quantities[i])) {
            moves[i] = true;
            ++moving;
        }
        o.quantities[i] = p.quantity;
        // The stock text of a name belongs to its first product, so a change at a later one of the
        // same name leaves it alone.
        if (o.firstOfName[i])
            o.allStock.insert(p.name, _fmtStockQty(p.quantity));
    }
    if (moving == 0) {
        // The splice changed the keys but not the list of names, so that is derived here. Without
        // a splice and without a move the names are still right.
        if (spliced)
            _orderDropdownNames();
        return;
    }
    std::vector<DropdownOrder::Key> movers;
    movers.reserve(moving);
    size_t kept = 0;
    for (size_t r = 0; r < o.keys.size(); ++r) {
        DropdownOrder::Key &k = o.keys[r];
        if (moves[k.index]) {
            // The key gets its new tier as it is taken out. The keys left behind are still sorted,
            // so only the movers need sorting before the two are merged.
            k.tier = stockTier(o.quantities[k.index]);
            movers.push_back(std::move(k));
        } else {
            if (kept != r)
                o.keys[kept] = std::move(k);
            ++kept;
        }
    }
    o.keys.resize(kept);
    std::sort(movers.begin(), movers.end(), keyBefore);
    o.spare.clear();
    o.spare.reserve(n);
    std::merge(std::make_move_iterator(o.keys.begin()), std::make_move_iterator(o.keys.end()),
               std::make_move_iterator(movers.begin()), std::make_move_iterator(movers.end()), std::back_inserter(o.spare),
               keyBefore);
    // The swap keeps the old buffer as spare, so the next merge can reuse its memory.
    o.keys.swap(o.spare);
    _orderDropdownNames();
}

void PointOfSalesScreenState::_refreshDropdownData(const std::shared_ptr<const QList<OrganizationProductModel>> &all,
                                                   const std::optional<QList<OrganizationProductModel>> *searchResults,
                                                   const QHash<QString, QString> &ingredientMatches,
                                                   const QString &selectedName)
{
    // A null pointer and an empty optional both mean that no search is running. A present but
    // empty list is a search without hits, and gives an empty searchNames instead of an unset one.
    const bool searchActive = searchResults && searchResults->has_value();
    static const QList<OrganizationProductModel> noSearch;
    const QList<OrganizationProductModel> &search = searchActive ? **searchResults : noSearch;
    // The lists are compared by identity, not by content. The memo holds on to both, so their
    // memory cannot be given to another list that would then pass for the same one.
    if (memo_.set && memo_.all == all && memo_.search.constData() == search.constData() && memo_.search.size() == search.size() &&
        memo_.searchActive == searchActive && memo_.selected == selectedName)
        return;
    memo_ = {all, search, searchActive, selectedName, true};

    const auto selectedFirst = [&selectedName](QStringList &names) {
        if (selectedName.isEmpty())
            return;
        // The selected name is put first even when the search did not find it, so the current
        // choice stays in the list.
        names.removeOne(selectedName);
        names.prepend(selectedName);
    };
    static const QList<OrganizationProductModel> none;
    // Released first, so that the kept texts and names change in place rather than as copies.
    localNames = QStringList();
    stockTexts = QHash<QString, QString>();
    // A catalogue that has not loaded is treated as an empty list.
    _updateDropdownOrder(all ? *all : none);
    const QStringList &base = dropdownOrder_.baseNames;
    // With nothing selected, the names share their data with the kept order and nothing is copied.
    // That sharing is why they are released above before the order is updated.
    if (selectedName.isEmpty()) {
        localNames = base;
    } else {
        // The selected name first, then the others (what selectedFirst gives, without a copy).
        localNames.reserve(base.size() + 1);
        localNames.append(selectedName);
        bool skipped = false;
        for (const QString &name : base) {
            // The names are unique, so after the one match the flag spares the remaining
            // comparisons.
            if (!skipped && name == selectedName) {
                skipped = true;
                continue;
            }
            localNames.append(name);
        }
    }

    searchTexts.clear();
    if (!searchActive) {
        searchNames.reset();
    } else {
        QStringList names;
        QSet<QString> taken;
        for (const OrganizationProductModel &p : **searchResults) {
            if (p.name.isEmpty())
                continue;
            if (!taken.contains(p.name)) {
                taken.insert(p.name);
                names.append(p.name);
            }
            // Continues the text of an earlier hit with the same name, so a name that stands for
            // two products is found by the codes of either.
            QString text = searchTexts.value(p.name);
            const auto add = [&text](const QString &piece) {
                // Each piece is folded on its own and joined by a space; a piece that folds to
                // nothing adds no space either. The pieces are the ingredient match, the bar code,
                // the QR code and the alternative bar codes.
                const QString folded = ArabicSearch::normalizeTerm(piece);
                if (folded.isEmpty())
                    return;
                if (!text.isEmpty())
                    text += QLatin1Char(' ');
                text += folded;
            };
            add(ingredientMatches.value(p.productId));
            add(p.barCode.value_or(QString()));
            add(p.qrCode.value_or(QString()));
            for (const QString &code : p.alternativeBarcodes.value_or(QStringList()))
                add(code);
            if (!text.isEmpty())
                searchTexts.insert(p.name, text);
        }
        selectedFirst(names);
        searchNames = names;
    }

    // The catalogue's text wins; a search hit adds its own only for a name the catalogue does not
    // have. Inserting here gives stockTexts its own copy and leaves allStock unchanged.
    stockTexts = dropdownOrder_.allStock;
    if (searchActive)
        for (const OrganizationProductModel &p : **searchResults)
            if (!p.name.isEmpty() && !stockTexts.contains(p.name))
                stockTexts.insert(p.name, _fmtStockQty(p.quantity));
}

// --- Cost ---

QCoro::Task<void> PointOfSalesScreenState::_loadAvgCostForProduct(OrganizationProductModel product)
{
    const QString org = _orgId();
    if (org.isEmpty() || product.productId.isEmpty())
        co_return;
    QPointer<PointOfSalesScreenState> self(this);
    // Both quotes start at once.
    QCoro::Task<std::optional<double>> fifo = sources().fifoQuote(product.id);
    QCoro::Task<std::optional<double>> average = sources().averageQuote(org, product.productId, product.quantity.value_or(0));
    std::optional<double> fifoValue, averageValue;
    // Each quote has its own try, so one that fails counts as missing and the other is still used.
    try {
        fifoValue = co_await std::move(fifo);
    } catch (const std::exception &) {
    }
    try {
        averageValue = co_await std::move(average);
    } catch (const std::exception &) {
    }
    if (!self || !_stillSelected(product.productId))
        co_return; // another product or a closed screen: these quotes are dropped
    // The quotes are kept with the product they belong to, so that _toggleCostBasis can switch
    // between them without loading again.
    quoteProductId = product.productId;
    fifoQuote = fifoValue;
    averageQuote = averageValue;
    co_await _applyActiveCostToFields(product);
}

QCoro::Task<void> PointOfSalesScreenState::_runPendingCostLoad(OrganizationProductModel product)
{
    // Numbers the loads, so that an older one finishing late can be told from the load of the
    // current selection. Zero in pendingCostLoad_ means that none is pending.
    const int serial = ++costLoadSerial_;
    pendingCostLoad_ = serial;
    QPointer<PointOfSalesScreenState> self(this);
    const auto finish = [&] {
        if (!self)
            return;
        // Only the latest load clears the mark. An older one still sends the signal, and waiters
        // then check for themselves whether it concerned them.
        if (pendingCostLoad_ == serial)
            pendingCostLoad_ = 0;
        emit costLoadFinished();
    };
    try {
        co_await _loadAvgCostForProduct(std::move(product));
    } catch (...) {
        // The mark is cleared and the signal sent before the exception goes on; otherwise
        // _waitForPendingCostLoad could wait for a load that has already ended.
        finish();
        throw;
    }
    finish();
}

QCoro::Task<void> PointOfSalesScreenState::_waitForPendingCostLoad()
{
    QPointer<PointOfSalesScreenState> self(this);
    // Fixed at the call. The signal is sent for every load that ends, so the condition is tested
    // again after each one.
    const int waitingFor = pendingCostLoad_;
    // A later selection's load replaces this one: its quotes are dropped, so there is nothing to wait for.
    while (waitingFor != 0 && self && !closed_ && pendingCostLoad_ == waitingFor)
        co_await qCoro(this, &PointOfSalesScreenState::costLoadFinished);
}

// Puts the quote of the chosen basis into the cost fields and fills the gaps with recorded costs.
// The last known cost is a separate read, made only when one of the steps below needs it.
QCoro::Task<void> PointOfSalesScreenState::_applyActiveCostToFields(OrganizationProductModel product)
{
    QPointer<PointOfSalesScreenState> self(this);
    const QString org = _orgId();
    bool lastLoaded = false;
    std::optional<double> lastKnown;
    const auto loadLast = [&]() -> QCoro::Task<bool> {
        if (!lastLoaded) {
            // Set before the read, so it is made once per call even if it fails. The result says
            // whether the product is still selected; on false the caller must stop, as the fields
            // now belong to something else.
            lastLoaded = true;
            try {
                lastKnown = co_await sources().lastKnownCost(org, product.productId);
            } catch (const std::exception &) {
            }
        }
        co_return self && _stillSelected(product.productId);
    };
    std::optional<double> active = PosCostBasis::activeQuote(costBasis, fifoQuote, averageQuote);
    // A quote of zero counts as no quote, so the recorded costs get their turn.
    if (!above0(active))
        active.reset();
    if (active)
        activeCost = ActiveCost{product.productId, costBasis, *active};
    else
        activeCost.reset();
    std::optional<double> display = PosCostBasis::displayCost(active, product.avgCostPrice, product.costPrice, product.lastPurchaseCost);
    // Unlike the displayed cost, this takes the first value present, even a zero. With no quote,
    // an average of 0 and a cost price of 5 it is 0, and the last known cost is then read.
    const std::optional<double> preferred = firstPresent({active, product.avgCostPrice, product.costPrice, product.lastPurchaseCost});
    if (!display || !above0(preferred))
        if (!co_await loadLast())
            co_return;
    if (!display)
        display = lastKnown;
    entry.averageCost = above0(display) ? Money::centsText(*display) : QString();
    const QString costText = PosCostBasis::writtenCostText(lastKnown, preferred);
    // Filled only when blank, so a cost already restored from the tab or taken from the product is
    // kept.
    if (entry.costPrice.trimmed().isEmpty()) {
        if (!co_await loadLast())
            co_return;
        if (const std::optional<QString> fallback = PosCostBasis::lastPurchaseFallback(lastKnown))
            entry.costPrice = *fallback;
    }
    if (PosCostBasis::lastPurchaseText(product.costPrice, product.lastPurchaseCost).isEmpty()) {
        if (!co_await loadLast())
            co_return;
        // An empty text is stored when nothing was found. _syncLastPurchaseDisplay can then tell a
        // finished search without a result from one that has not been made.
        lastPurchaseFallbacks.insert(product.productId, PosCostBasis::lastPurchaseFallback(lastKnown).value_or(QString()));
    }
    // Must follow the fallback and the cost text, and come before noCostRecorded, which is judged
    // from the text it writes.
    _syncLastPurchaseDisplay();
    const bool noCost = PosCostBasis::noCostRecorded(entry.averageCost, entry.lastPurchase);
    noCostRecorded = noCost;
    const bool pinned = _isRefund() && refundPricePins.value(product.id, 0) > 0;
    // A user who may not see costs never gets a price filled from one: the price would show it.
    if (!pinned && !above0(product.sellPrice) && !costText.isEmpty() && canViewCost) {
        // The price _fillFieldsFromProduct puts in when a product has no public price. Only a
        // price still equal to it, empty or "0" is replaced: with a cost price of 5, an untouched
        // "5.00" gives way to the cost text, while a typed "6" stays.
        const QString reference = above0(product.costPrice) ? Money::centsText(*product.costPrice) : QStringLiteral("0");
        const QString typed = entry.unitPrice.trimmed();
        if (typed.isEmpty() || typed == QLatin1String("0") || typed == reference) {
            entry.unitPrice = costText;
            _calculateTotals();
        }
    }
    emit refresh(Entry);
}

// Must be called after a change of selectedProduct, entry.costPrice or lastPurchaseFallbacks, from
// which it derives the text. With a product, a stored fallback is passed on even when empty;
// without one, the cost field is shown unless it is blank.
void PointOfSalesScreenState::_syncLastPurchaseDisplay()
{
    QString text;
    if (selectedProduct) {
        const std::optional<QString> fallback = lastPurchaseFallbacks.contains(selectedProduct->productId)
                                                    ? std::optional<QString>(lastPurchaseFallbacks.value(selectedProduct->productId))
                                                    : std::nullopt;
        text = PosCostBasis::lastPurchaseDisplay(selectedProduct->costPrice, selectedProduct->lastPurchaseCost, fallback,
                                                 entry.costPrice);
    } else if (!isBlankCostText(entry.costPrice)) {
        text = entry.costPrice;
    }
    entry.lastPurchase = text;
}

QCoro::Task<void> PointOfSalesScreenState::_refreshMainNegativeFlag(QString organizationProductId)
{
    if (multiStorage && !organizationProductId.isEmpty()) {
        const QString org = _orgId();
        if (org.isEmpty())
            co_return;
        QPointer<PointOfSalesScreenState> self(this);
        std::optional<double> quantity;
        try {
            quantity = co_await sources().mainStorageQuantity(org, organizationProductId);
        } catch (const std::exception &) {
            co_return; // the flag stays as it was
        }
        // An unknown quantity leaves the flag as it was, just as a failed read does.
        if (!self || closed_ || !quantity)
            co_return;
        mainStorageQuantity = *quantity;
        mainStorageNegative = *quantity < 0;
        emit refresh(Entry);
        co_return;
    }
    // With a single storage, or no product, there is no main storage to warn about. A flag left
    // from before is cleared, and the view is refreshed only if there was one.
    if (mainStorageNegative || mainStorageQuantity != 0) {
        mainStorageNegative = false;
        mainStorageQuantity = 0;
        emit refresh(Entry);
    }
}

void PointOfSalesScreenState::_toggleCostBasis()
{
    costBasis = PosCostBasis::other(costBasis);
    emit refresh(Entry);
    PosCostBasis::write(costBasis);
    // Quotes already loaded for this product are applied again under the new basis. If they are
    // still on their way, nothing is needed here: _applyActiveCostToFields reads costBasis when
    // they arrive.
    if (selectedProduct && quoteProductId == selectedProduct->productId)
        startDetached(_applyActiveCostToFields(*selectedProduct), this);
}

// --- Totals ---

double PointOfSalesScreenState::_invoiceItemsTotal() const
{
    // A line keeps the titles of the language it was written in: its amount is read under any of them.
    double sum = 0;
    for (const CartRow &row : cart)
        sum += parseFlexibleDouble(PosCartRow::text(row, PosCartRow::Column::amount));
    return sum;
}

PosInvoiceTotals PointOfSalesScreenState::currentTotals() const
{
    const double subtotal = _invoiceItemsTotal();
    // The field edited last rules. In percent mode the discount is worked out from the present
    // subtotal and so follows it as lines are added; otherwise the typed amount stays fixed.
    const double discount = percentMode ? PosInvoiceMath::discountFromPercent(parseFlexibleDouble(entry.discountPercent), subtotal)
                                        : parseFlexibleDouble(entry.discount);
    return PosInvoiceMath::totals(subtotal, discount, parseFlexibleDouble(entry.tax));
}

QList<Quantities> PointOfSalesScreenState::totalsList()
{
    const PosInvoiceTotals totals = currentTotals();
    // The two discount fields are brought in line later, from the event loop, so that reading the
    // totals does not change a text while the view is building itself.
    _scheduleDiscountMirror(totals.subtotal, totals.discount);
    return PosInvoiceMath::totalsList(totals);
}

void PointOfSalesScreenState::_setDiscountText(QString PosEntryTexts::*field, const QString &text)
{
    if (entry.*field == text)
        return;
    // The guard is up while the signal is sent, so a change reported back by the field is ignored
    // by the two handlers below. Without it, writing the percent would count as typing it and
    // switch percentMode. An equal text returns earlier and sends nothing.
    mirrorGuard = true;
    entry.*field = text;
    emit discountTextWritten();
    mirrorGuard = false;
}

void PointOfSalesScreenState::_onDiscountPercentChanged()
{
    if (mirrorGuard)
        return;
    // Typing a percent makes it the figure that counts, and the amount becomes its mirror;
    // _onDiscountAmountChanged does the reverse.
    percentMode = true;
    _setDiscountText(&PosEntryTexts::discount,
                     formatEditableNumber(PosInvoiceMath::discountFromPercent(parseFlexibleDouble(entry.discountPercent),
                                                                              _invoiceItemsTotal())));
}

void PointOfSalesScreenState::_onDiscountAmountChanged()
{
    if (mirrorGuard)
        return;
    percentMode = false;
    _mirrorDiscountPercent(_invoiceItemsTotal());
}

void PointOfSalesScreenState::_mirrorDiscountPercent(double subtotal)
{
    const double discount = parseFlexibleDouble(entry.discount);
    // A discount of 20 on a subtotal of 200 gives 10. An empty cart gives 0 and avoids dividing by
    // zero.
    const double percent = subtotal > 0 && discount > 0 ? discount / subtotal * 100 : 0;
    _setDiscountText(&PosEntryTexts::discountPercent, formatEditableNumber(percent));
}

void PointOfSalesScreenState::_scheduleDiscountMirror(double subtotal, double discount)
{
    bool differs;
    // Compares the mirrored field with the text it should hold, formatted the same way as when it
    // is written. Once the two agree nothing more is scheduled, so repeated readings of the totals
    // come to rest.
    if (percentMode)
        differs = entry.discount != formatEditableNumber(discount);
    else
        differs = entry.discountPercent
                  != formatEditableNumber(subtotal > 0 && discount > 0 ? discount / subtotal * 100 : 0);
    // Several readings before the timer fires share one update.
    if (!differs || mirrorScheduled_)
        return;
    mirrorScheduled_ = true;
    // With this as context, Qt drops the callback if the screen is destroyed first; closed_ covers
    // a screen that has been left but still exists.
    QTimer::singleShot(0, this, [this] {
        mirrorScheduled_ = false;
        if (closed_)
            return;
        // The lines and the mode may have changed since the update was scheduled, so both are read
        // again here and the passed figures are not used.
        const double fresh = _invoiceItemsTotal();
        if (percentMode)
            _setDiscountText(&PosEntryTexts::discount,
                             formatEditableNumber(PosInvoiceMath::discountFromPercent(parseFlexibleDouble(entry.discountPercent), fresh)));
        else
            _mirrorDiscountPercent(fresh);
    });
}
