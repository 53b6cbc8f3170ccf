// The checkout hand-off of the point of sale (the cart's checks, the rows linked to the pharmacy's
// product rows, the clearing after a written sale) and the prefill of a return or resale from an
// earlier invoice.
#include "controllers/pos/point_of_sales_screen_state.h"

#include "core/localization/app_language.h"
#include "core/utils/decimal_text.h"
#include "core/utils/money.h"
#include "models/pos/cart_row.h"
#include "models/pos/pos_cost_basis.h"
#include "services/organization_products/organization_products_service.h"
#include "services/pos/pos_draft_service.h"
#include "services/sync/power_sync_manager.h"
#include "core/cache/app_storage.h"

#include <QCoroFuture>
#include <QPointer>
#include <QSet>

#include <cmath>

namespace {
using C = PosCartRow::Column;

// A hidden id cell, trimmed; "0" stands for none.
QString idCell(const CartRow &row, const QString &label)
{
    // The trim comes before the comparison, so " 0 " reads as none too. _prepareCheckout reads
    // both id cells through here, so an absent id is an empty string there whichever way the row
    // stored it.
    const QString v = PosCartRow::hidden(row, label).trimmed();
    return v == QLatin1String("0") ? QString() : v;
}

// A source value's own text form ("" for a missing or null value).
QString sourceText(const QVariantMap &row, const char *key)
{
    const QVariant v = row.value(QLatin1String(key));
    if (!v.isValid() || v.isNull())
        return QString();
    // Floating values are written by DecimalText; integers and strings keep the text QVariant
    // gives them.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return DecimalText::withPoint(v.toDouble());
    return v.toString();
}

// The fallback replaces a missing or null value, not an empty string: a source cell holding ""
// comes back as "", and sourceFigure then passes it on unchanged because it is not a number.
QString sourceTextOr(const QVariantMap &row, const char *key, const QString &fallback)
{
    const QVariant v = row.value(QLatin1String(key));
    return !v.isValid() || v.isNull() ? fallback : sourceText(row, key);
}

// A source line's quantity or amount as the cart writes one it adds itself: a quantity in its
// shortest form ("1", "2.5"), a price or amount with two decimals ("23.00"); a value that is not a
// number stays as it is, a missing one is "0".
QString sourceFigure(const QVariantMap &row, const char *key, bool money)
{
    const QString text = sourceTextOr(row, key, QStringLiteral("0")).trimmed();
    bool ok = false;
    const double n = text.toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return text;
    return money ? Money::centsText(n) : DecimalText::shortest(n);
}

// Reads a number through its text form, so a numeric column and a text column with the same digits
// give the same result. Missing, null, unreadable and non-finite values give no number, which
// leaves the caller to decide whether that means zero.
std::optional<double> numberOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}
} // namespace

// --- Hand-off ---

PosInvoiceItem PointOfSalesScreenState::_invoiceItemFor(const CartRow &row, const QString &organizationProductId)
{
    PosInvoiceItem item;
    // This is the id the row itself carries. _prepareCheckout replaces it with the linked id once
    // the pharmacy's own product row is known, and needs the draft before that for its cost and
    // price.
    item.organizationProductId = organizationProductId;
    item.boxes = PosCartRow::number(row, C::boxes);
    item.strips = PosCartRow::number(row, C::strips);
    item.pills = PosCartRow::number(row, C::pills);
    // The total quantity is read from its own cell, not worked out again from boxes, strips and
    // pills, so the item carries the figure the cart shows.
    item.totalQuantity = PosCartRow::number(row, C::actualTotal);
    item.unitPrice = PosCartRow::number(row, C::price);
    item.amount = PosCartRow::number(row, C::amount);
    item.costPrice = PosCartRow::parseNumber(PosCartRow::hidden(row, PosCartRow::kCostPrice));
    // A row without a basis cell hands over no basis (nothing to stamp on the sold line).
    const QString basis = PosCartRow::hidden(row, PosCartRow::kCostBasis).trimmed();
    if (!basis.isEmpty()) {
        // The average cost travels only with a basis. A row with a basis but no readable average
        // hands over the basis alone and leaves averageCost unset.
        item.costBasis = basis;
        bool ok = false;
        const double avg = PosCartRow::hidden(row, PosCartRow::kAvgCostPrice).trimmed().toDouble(&ok);
        if (ok && std::isfinite(avg))
            item.averageCost = avg;
    }
    return item;
}

// Builds the arguments of one checkout, or returns nothing. A refused row has already been
// reported through snackRequested; a closed screen ends it silently. The cart is read but not
// changed here, so after a refusal the user still has the same lines to correct.
QCoro::Task<std::optional<PointOfSalesScreenState::CheckoutArgs>> PointOfSalesScreenState::_prepareCheckout()
{
    // The screen can be destroyed during any co_await below. Members may be touched after one only
    // once self has been checked, and closed_ covers a screen that still exists but has been left.
    QPointer<PointOfSalesScreenState> self(this);
    if (!_isRefund()) {
        for (const CartRow &row : std::as_const(cart)) {
            // Prices are checked for sales only; a return may carry a line at zero. The comparison
            // is negated, so a value that is not a number is refused along with zero and negative
            // ones.
            if (!(PosCartRow::parseNumber(PosCartRow::text(row, C::price).trimmed()) > 0)) {
                emit snackRequested(QStringLiteral("danger"),
                                    PosCartRow::title(C::price) + QStringLiteral(": ")
                                        + tx(u"يجب أن تكون أكبر من صفر", u"Must be greater than zero", u"Sıfırdan büyük olmalı"),
                                    std::nullopt);
                co_return std::nullopt;
            }
        }
    }
    // Totals, tax, date and tab index are taken before the first co_await, so they describe the
    // same moment as the copy of the rows below.
    const PosInvoiceTotals totals = currentTotals();
    CheckoutArgs args;
    args.subtotal = totals.subtotal;
    args.discount = totals.discount;
    args.tax = totals.tax;
    args.total = totals.total;
    args.taxPercentage = PosCartRow::parseNumber(entry.tax);
    args.organizationId = _orgId();
    args.refund = _isRefund();
    // Only a return that was opened from an invoice names its source; a resale prefill starts an
    // ordinary sale and sets nothing here.
    if (_isRefund() && !args_.returnSourceInvoice.isEmpty())
        args.sourceInvoice = args_.returnSourceInvoice;
    args.invoiceDate = _currentTabInvoiceDate();
    // The index goes along with the arguments because another tab may be selected by the time the
    // sale is written; _onCheckoutSaved uses it to clear the tab that was sold.
    args.tabIndex = selectedTabIndex;

    // The rows are taken as they are now; the busy flag keeps the cart still meanwhile.
    const QList<CartRow> rows = cart;
    OrganizationProductsService products;
    // The rows already of this pharmacy are found in one read; only the others are linked one by one.
    QStringList rowIds;
    for (const CartRow &row : rows)
        rowIds << idCell(row, PosCartRow::kOrgProductId);
    const QString org = args.organizationId;
    const QSet<QString> owned = co_await products.rowsOfOrganization(org, rowIds);
    if (!self || self->closed_)
        co_return std::nullopt;
    for (const CartRow &row : rows) {
        const QString rowId = idCell(row, PosCartRow::kOrgProductId);
        const QString productId = idCell(row, PosCartRow::kProductId);
        const PosInvoiceItem draft = _invoiceItemFor(row, rowId);
        std::optional<QString> linked;
        if (owned.contains(rowId)) {
            linked = rowId;
        } else {
            // A row from another pharmacy, or one with no row id, is resolved by its ids, with the
            // line's cost and price passed along.
            linked = co_await products.resolveOrganizationProductForOrg(args.organizationId, rowId, productId,
                                                                         draft.costPrice, draft.unitPrice);
            if (!self || self->closed_)
                co_return std::nullopt;
        }
        // One line without a link refuses the whole checkout. The items gathered so far are
        // dropped with args, so an invoice is not handed over with a line missing.
        if (!linked || linked->trimmed().isEmpty()) {
            emit snackRequested(QStringLiteral("danger"),
                                tx(u"تعذّر ربط أحد أصناف الفاتورة بصيدليتك الحالية. احذف السطر وأعد إضافته من قائمة الأصناف.",
                                   u"One of the invoice items could not be linked to your current pharmacy. Remove that "
                                   u"line and add it again from the product list.",
                                   u"Fatura kalemlerinden biri mevcut eczanenize bağlanamadı. Bu satırı silip ürün "
                                   u"listesinden yeniden ekleyin."),
                                std::nullopt);
            co_return std::nullopt;
        }
        PosInvoiceItem item = draft;
        item.organizationProductId = linked->trimmed();
        args.items << item;
    }
    // The employee is looked up last, so a cart that is refused above does not wait for it.
    args.employeeId = co_await _resolveEmployeeId();
    if (!self || self->closed_)
        co_return std::nullopt;
    co_return args;
}

void PointOfSalesScreenState::_onCheckoutSaved(int tabIndex)
{
    // The selected tab has live copies of its lines and texts in cart and entry, so it is cleared
    // through _clearCurrentTab. Other tabs exist only in the tab list and are cleared there.
    if (tabIndex == selectedTabIndex) {
        _clearCurrentTab();
        return;
    }
    // The tab list may have changed while the sale was being written, so the remembered index is
    // checked before use.
    if (tabIndex < 0 || tabIndex >= tabs.size())
        return;
    tabs[tabIndex].clear();
    emit refresh(Tabs);
    // The stored draft belongs to the pharmacy the screen was opened for. If the current pharmacy
    // is a different one by now, the draft is left alone here.
    if (!openedOrgId_.isEmpty() && _orgId() == openedOrgId_)
        PosDraftService::clearTab(_isRefund(), openedOrgId_, selectedTabIndex, tabIndex, tabs);
}

// Clears a tab in the stored draft alone, using no state of a screen. The draft's own selected
// index is handed back with it, so the stored selection is kept.
void PointOfSalesScreenState::_clearStoredTab(bool refund, const QString &organizationId, int tabIndex)
{
    if (organizationId.isEmpty())
        return;
    std::optional<PosDraftData> draft = PosDraftService::loadDraft(refund, organizationId);
    if (!draft)
        return;
    PosDraftService::clearTab(refund, organizationId, draft->selectedTabIndex, tabIndex, draft->tabs);
}

// Notes the order id on the tab before the order is written, so that _settleInterruptedSaves can
// tell at the next opening whether the write went through. The arguments are taken by value and
// the screen by QPointer because the coroutine can outlive both the caller's variables and the
// screen.
QCoro::Task<void> PointOfSalesScreenState::_markTabWriting(QPointer<PointOfSalesScreenState> state, bool refund,
                                                          QString organizationId, int tabIndex, QString orderId)
{
    if (organizationId.isEmpty())
        co_return;
    // With the screen open, the mark goes into its tabs and is saved from there; editing the
    // stored draft instead would be undone by the screen's next save. Without the screen, the
    // stored draft is the only copy and is edited directly.
    if (state && !state->isClosed() && tabIndex >= 0 && tabIndex < state->tabs.size()) {
        state->tabs[tabIndex].savingOrderId = orderId;
        state->_saveDraft();
    } else {
        std::optional<PosDraftData> draft = PosDraftService::loadDraft(refund, organizationId);
        if (!draft || tabIndex < 0 || tabIndex >= draft->tabs.size())
            co_return;
        draft->tabs[tabIndex].savingOrderId = orderId;
        PosDraftService::saveDraft(refund, organizationId, draft->selectedTabIndex, draft->tabs);
    }
    // On disk before the write starts, written off the UI thread.
    QFuture<void> flushed = AppStorage::box().flushInBackground();
    // A caller that awaits this goes on only after the flush. If the order were written first and
    // the program then stopped, the tab would come back with lines already sold and no id to check
    // them by.
    co_await flushed;
}

// Settles the marks left by _markTabWriting. An order found in the database means the sale was
// written and its tab is emptied; an order not found means the write never landed, so only the
// mark goes and the lines stay for another try.
QCoro::Task<void> PointOfSalesScreenState::_settleInterruptedSaves()
{
    QPointer<PointOfSalesScreenState> self(this);
    // The size is read again on each round, and once more after the query, because tabs can be
    // closed during the co_await.
    for (int i = 0; i < tabs.size(); ++i) {
        if (!tabs[i].savingOrderId)
            continue;
        const QVariantList params{*tabs[i].savingOrderId, openedOrgId_};
        bool written = false;
        try {
            const syncdb::Rows rows = co_await PowerSyncManager::db().getAll(
                QStringLiteral("SELECT id FROM orders WHERE id = ? AND organization_id = ?"), params);
            written = !rows.isEmpty();
        } catch (...) {
            co_return; // no database: the id stays for the next opening
        }
        if (!self || self->closed_)
            co_return;
        if (i >= tabs.size())
            break;
        if (!written) {
            tabs[i].savingOrderId.reset();
        } else if (i == selectedTabIndex) {
            // The selected tab's lines are also in cart and entry, so it takes this route and
            // skips the save and refresh below.
            _clearCurrentTab();
            continue;
        } else {
            tabs[i].clear();
        }
        _saveDraft();
        emit refresh(Tabs | Cart | Entry);
    }
}

// --- Prefill ---

std::optional<QString> PointOfSalesScreenState::_formatInitialNumber(const QVariant &value)
{
    // Gives no text for a missing, unreadable, non-finite or zero value, and _applyPrefill then
    // leaves the field as it was. A discount of 0 therefore gives nothing, while 2.5 gives "2.5".
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    double n = 0;
    const int type = value.typeId();
    // Numeric types are converted directly; everything else goes through its text, so a discount
    // stored as " 12.5 " is read too.
    if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int || type == QMetaType::LongLong
        || type == QMetaType::UInt || type == QMetaType::ULongLong) {
        n = value.toDouble();
    } else {
        bool ok = false;
        n = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (!std::isfinite(n) || n == 0)
        return std::nullopt;
    return DecimalText::shortest(n);
}

std::pair<QString, std::optional<double>> PointOfSalesScreenState::_sourceLineCost(const QVariantMap &row)
{
    const std::optional<double> unitCost = numberOf(row.value(QStringLiteral("unit_cost")));
    const QVariant b = row.value(QStringLiteral("cost_basis"));
    const QString basis = b.isValid() && !b.isNull() ? b.toString().trimmed() : QString();
    // Cost and basis are returned together or not at all, so callers need to test the cost only. A
    // unit cost of 4 with a blank basis gives nothing, as does a basis with a cost of 0.
    if (unitCost && *unitCost > 0 && !basis.isEmpty())
        return {basis, unitCost};
    return {QString(), std::nullopt};
}

CartRow PointOfSalesScreenState::_cartRowFromSource(const QVariantMap &row) const
{
    const QString orgProductId = sourceText(row, "organization_product_id");
    const QString name = sourceText(row, "product_name");
    QString avg = sourceText(row, "org_avg_cost_price");
    QString basis;
    // On a return, the cost recorded on the sold line replaces the product's present average, so
    // the goods come back at what they were sold at. For a resale, or a line without such a cost,
    // the basis cell stays empty and _invoiceItemFor hands over neither basis nor average.
    if (_isRefund()) {
        const auto [b, cost] = _sourceLineCost(row);
        if (cost) {
            avg = DecimalText::shortest(*cost);
            basis = b;
        }
    }
    // The stock cell comes from the loaded catalogue, not from the invoice. No product id cell is
    // written, so linking such a line at checkout rests on its kOrgProductId.
    return CartRow{
        {PosCartRow::title(C::item), name},
        {PosCartRow::title(C::currentQty), _currentStockForItem(orgProductId, name)},
        {PosCartRow::title(C::boxes), sourceFigure(row, "packs_quantity", false)},
        {PosCartRow::title(C::strips), sourceFigure(row, "strips_quantity", false)},
        {PosCartRow::title(C::pills), sourceFigure(row, "pills_quantity", false)},
        {PosCartRow::title(C::actualTotal), sourceFigure(row, "total_quantity", false)},
        {PosCartRow::title(C::price), sourceFigure(row, "unit_price", true)},
        {PosCartRow::title(C::amount), sourceFigure(row, "total", true)},
        {PosCartRow::kCostPrice, sourceText(row, "org_cost_price")},
        {PosCartRow::kAvgCostPrice, avg},
        {PosCartRow::kCostBasis, basis},
        {PosCartRow::kOrgProductId, orgProductId},
    };
}

bool PointOfSalesScreenState::_takePrefill()
{
    // The flag is set only once source rows were found, so a call with nothing to prefill does not
    // use up the one prefill.
    if (prefillDone)
        return false;
    const bool fromReturn = !args_.returnSourceRows.isEmpty();
    // Return rows take precedence over resale rows when both are given, and the invoice map below
    // follows the same choice.
    const QList<QVariantMap> &source = fromReturn ? args_.returnSourceRows : args_.resaleSourceRows;
    if (source.isEmpty())
        return false;
    const QVariantMap &map = fromReturn ? args_.returnSourceInvoice : args_.resaleSourceInvoice;
    prefillDone = true;
    if (_isRefund()) {
        // The pins keep a returned product at the price and cost of its source invoice;
        // _fillFieldsFromProduct and _applyActiveCostToFields read the price pins. When an id is
        // on two lines, the later line replaces the earlier one.
        refundPricePins.clear();
        refundCostPins.clear();
        for (const QVariantMap &row : source) {
            const QString id = sourceText(row, "organization_product_id").trimmed();
            if (id.isEmpty())
                continue;
            const double price = numberOf(row.value(QStringLiteral("unit_price"))).value_or(0);
            if (price > 0)
                refundPricePins.insert(id, price);
            const auto [basis, cost] = _sourceLineCost(row);
            RefundCostPin pin;
            if (cost) {
                pin.basis = basis;
                pin.unitCost = cost;
            }
            // A pin is stored even when it holds no cost, so a product that was on the source
            // invoice without a usable cost can be told from one that was not on it.
            refundCostPins.insert(id, pin);
        }
    }
    PendingPrefill pending;
    for (const QVariantMap &row : source)
        pending.rows << _cartRowFromSource(row);
    pending.discount = _formatInitialNumber(map.value(QStringLiteral("discount")));
    pending.tax = _formatInitialNumber(map.value(QStringLiteral("tax_percentage")));
    // The prefill is only prepared here; cart, tab and entry texts change when _applyPrefill takes
    // it.
    pendingPrefill = std::move(pending);
    return true;
}

void PointOfSalesScreenState::_applyPrefill()
{
    if (!pendingPrefill || closed_)
        return;
    // Taken out and reset before anything changes, so a second call finds nothing pending and
    // cannot overwrite later edits to the cart.
    PendingPrefill p = std::move(*pendingPrefill);
    pendingPrefill.reset();
    cart = p.rows;
    InvoiceTabData &tab = tabs[selectedTabIndex];
    // The rows go into both the live cart and the tab's own copy, as do discount and tax into tab
    // and entry; setting one side alone would leave the two disagreeing.
    tab.invoiceItems = p.rows;
    if (p.discount) {
        tab.discount = *p.discount;
        entry.discount = *p.discount;
    }
    if (p.tax) {
        tab.tax = *p.tax;
        entry.tax = *p.tax;
    }
    cartHasLines = true;
    emit refresh(All);
}

QCoro::Task<void> PointOfSalesScreenState::_quotePrefilledLineCosts(int tabIndex)
{
    // Returns are left out because their cost comes from the source invoice, not from today's
    // stock.
    if (_isRefund() || tabIndex < 0 || tabIndex >= tabs.size())
        co_return;
    QStringList ids;
    for (const CartRow &row : std::as_const(tabs[tabIndex].invoiceItems)) {
        const QString id = PosCartRow::hidden(row, PosCartRow::kOrgProductId).trimmed();
        // A product on three lines is asked for once, and its quote serves all three.
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    if (ids.isEmpty())
        co_return;
    QPointer<PointOfSalesScreenState> self(this);
    QHash<QString, double> quotes;
    for (const QString &id : std::as_const(ids)) {
        const std::optional<double> quote = co_await sources().fifoQuote(id);
        if (!self || self->closed_)
            co_return;
        // A missing or zero quote is left out, so the lines of that product keep the cost they
        // came with.
        if (quote && *quote > 0)
            quotes.insert(id, *quote);
    }
    if (quotes.isEmpty() || tabIndex >= tabs.size())
        co_return;
    bool changed = PosCostBasis::applyPrefilledQuotes(quotes, tabs[tabIndex].invoiceItems);
    // The selected tab has its lines twice, and both copies get the quotes. The call stands before
    // "|| changed" so that it runs even when the first copy already changed.
    if (tabIndex == selectedTabIndex)
        changed = PosCostBasis::applyPrefilledQuotes(quotes, cart) || changed;
    if (changed)
        emit refresh(Cart);
}
