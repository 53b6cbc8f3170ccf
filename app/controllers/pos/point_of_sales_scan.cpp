// Scanned codes at the point of sale: the look-up, the choice among products sharing a code, the
// auto-add of one box and the filling of the item entry fields.

#include "controllers/pos/point_of_sales_screen_state.h"

#include "core/localization/app_language.h"
#include "core/utils/business_math.h"
#include "core/utils/detach.h"
#include "core/utils/money.h"
#include "core/utils/pos_auto_add.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace {
using C = PosCartRow::Column;

QString alreadyExistsText()
{
    return tx(u"هذا الصنف موجود مسبقاً، تم اختياره.", u"This item already exists. Existing item selected.",
              u"Bu ürün zaten mevcut. Mevcut ürün seçildi.");
}

// Both ids are trimmed before they are compared, and the first matching line wins. An empty id
// gives -1 at once, because _buildInvoiceRow stores an empty id when no product is selected and
// such a line would otherwise match.
int rowOfProduct(const QList<CartRow> &cart, const QString &orgProductId)
{
    const QString wanted = orgProductId.trimmed();
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < cart.size(); ++i)
        if (PosCartRow::hidden(cart[i], PosCartRow::kOrgProductId).trimmed() == wanted)
            return i;
    return -1;
}
} // namespace

// Gives 0 to 7. The weights 4, 2 and 1 let an earlier test outweigh the later ones together: a
// product with an id but no stock and no approval scores 4, while one without an id scores at most
// 2 + 1 = 3.
int PointOfSalesScreenState::_scanEligibilityRank(const OrganizationProductModel &product)
{
    int rank = 0;
    if (!product.id.isEmpty())
        rank += 4;
    if (product.quantity.value_or(0) > 0)
        rank += 2;
    if (product.productStatus.value_or(QString()) == QLatin1String("accepted") || product.productIsActive.value_or(0) == 1)
        rank += 1;
    return rank;
}

// The code is taken by value so that it lives in the coroutine's frame across the waits. An empty
// look-up, a tie and a text match each have their own way out; what remains is one product, which
// is either added at once or put in the entry fields.
QCoro::Task<void> PointOfSalesScreenState::_handleScannedCode(QString code)
{
    if (code.trimmed().isEmpty())
        co_return;
    const QString org = _orgId();
    if (org.isEmpty()) {
        emit snackRequested(QStringLiteral("danger"),
                            tx(u"حدث خطأ، يرجى المحاولة مجددًا", u"An error occurred, please try again", u"Bir hata oluştu, lütfen tekrar deneyin"),
                            std::nullopt);
        co_return;
    }
    code = code.trimmed();
    // Numbered before the first wait, so a scan that starts later holds a higher number and the
    // field filling at the end can tell that it is out of date.
    const int sequence = ++scanSequence;
    emit scanBusyChanged(true);
    // The pointer turns null when the screen state is destroyed, so it is tested after a wait
    // before any member is touched.
    QPointer<PointOfSalesScreenState> self(this);
    // Starts as a failure that is always replaced, either by the look-up's result or by the caught
    // exception. Both kinds of failure then pass through the single branch below.
    Result<PosScanResolution> found = UnexpectedFailure(QString());
    try {
        found = co_await sources().resolveScan(org, code);
    } catch (const std::exception &e) {
        found = UnexpectedFailure(QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    // Sent before the closed_ test, so the busy signal raised above is also taken back when the
    // screen was closed during the look-up.
    emit scanBusyChanged(false);
    if (closed_)
        co_return;
    if (!found) {
        emit snackRequested(QStringLiteral("danger"),
                            tx(u"خطأ في البحث", u"Search error", u"Arama hatası") + QStringLiteral(": ") + found.failure().message(),
                            std::nullopt);
        co_return;
    }
    const PosScanResolution resolution = found.value();
    if (resolution.isEmpty()) {
        // During the first sync an empty answer does not show that the product is missing, so the
        // item search stays shut. The callback is optional and is tested before it is called.
        if (firstSyncPending && firstSyncPending()) {
            emit snackRequested(QStringLiteral("warning"), tx(u"جاري المزامنة الأولى…", u"First sync in progress…", u"İlk eşitleme sürüyor…"),
                                std::nullopt);
        } else {
            emit snackRequested(QStringLiteral("warning"),
                                tx(u"لا يوجد صنف بالباركود", u"There is no item in the barcode", u"Barkodda öğe yok") + QStringLiteral(": ") + code,
                                std::nullopt);
            emit itemSearchOpenRequested();
        }
        co_return;
    }

    OrganizationProductModel product;
    if (resolution.matchedByCode) {
        product = resolution.products.first();
        const QList<OrganizationProductModel> &c = resolution.products;
        // The choice is offered only when the first two products matched by the same type of code
        // and rank equally. Ranks 7 and 7 ask the cashier; ranks 7 and 5 keep the first product
        // without asking.
        if (c.size() >= 2 && resolution.codeTypes.size() >= 2 && resolution.codeTypes[0] == resolution.codeTypes[1]
            && _scanEligibilityRank(c[0]) == _scanEligibilityRank(c[1])) {
            if (!tiePrompt)
                co_return;
            const std::optional<OrganizationProductModel> chosen = co_await tiePrompt(c[0], c[1]);
            // An empty answer means that neither product was picked, and the scan ends with
            // nothing changed.
            if (!self || closed_ || !chosen)
                co_return;
            product = *chosen;
        }
    } else {
        // A text-search result that owns no such code is never taken by itself: the cashier picks from
        // the item search, opened with the code typed.
        QList<OrganizationProductModel> matching;
        for (const OrganizationProductModel &p : resolution.products)
            if (PosInvoiceMath::productMatchesCode(p, code))
                matching.append(p);
        if (matching.isEmpty()) {
            entry.item = code;
            emit refresh(Entry);
            emit itemSearchOpenRequested();
            co_return;
        }
        // Higher rank goes first, then name; the stable sort keeps the look-up's order for full
        // ties. Products B (5), Z (7) and A (5) become Z, A, B, so Z is taken.
        std::stable_sort(matching.begin(), matching.end(), [](const OrganizationProductModel &a, const OrganizationProductModel &b) {
            const int ra = _scanEligibilityRank(a), rb = _scanEligibilityRank(b);
            return ra != rb ? ra > rb : a.name < b.name;
        });
        product = matching.first();
    }

    if (autoAddOnScan()) {
        // Set when an earlier auto-add left the cart unchanged. Scans are refused while it holds,
        // so the fields still waiting for a price are not overwritten by another product.
        if (priceNeeded) {
            emit snackRequested(QStringLiteral("danger"),
                                PosCartRow::title(C::price) + QStringLiteral(": ")
                                    + tx(u"يجب أن تكون أكبر من صفر", u"Must be greater than zero", u"Sıfırdan büyük olmalı"),
                                std::nullopt);
            emit unitPriceFocusRequested();
            co_return;
        }
        co_await _autoAddScannedProduct(product);
        co_return;
    }
    // A product already in the cart is opened for editing, not entered afresh, which would lead to
    // a second line for it.
    const int existing = rowOfProduct(cart, product.id);
    if (existing >= 0) {
        startDetached(_editItemInInvoice(existing, product), this);
        emit snackRequested(QStringLiteral("warning"), alreadyExistsText(), std::nullopt);
        co_return;
    }
    std::optional<QDateTime> expiry;
    // The expiry is optional: with no source, or when the source throws, it stays empty and the
    // fields are filled all the same.
    try {
        if (sources().scanExpiry)
            expiry = co_await sources().scanExpiry(org, product.productId, code);
    } catch (const std::exception &) {
    }
    // If scan 5 is still waiting when scan 6 raises scanSequence to 6, scan 5 stops here and
    // cannot overwrite the later fields.
    if (!self || closed_ || sequence != scanSequence)
        co_return; // a later code was scanned meanwhile
    _fillFieldsFromProduct(product, true, expiry);
}

// Lets one auto-add run at a time. The inner work suspends, so another scan can arrive meanwhile;
// it is dropped, not queued.
QCoro::Task<void> PointOfSalesScreenState::_autoAddScannedProduct(OrganizationProductModel product)
{
    if (autoAddGuard)
        co_return;
    autoAddGuard = true;
    QPointer<PointOfSalesScreenState> self(this);
    // The guard is lowered on the normal and on the throwing way out, since a guard left up would
    // turn away later auto-adds.
    try {
        co_await _autoAddScannedProductInner(product);
    } catch (...) {
        if (self)
            autoAddGuard = false;
        throw;
    }
    if (self)
        autoAddGuard = false;
}

namespace {

// A hold of the screen's renders and draft saves for one stretch of work, released once at its end
// (or earlier) unless the screen's state is gone.
class RefreshHold {
public:
    explicit RefreshHold(PointOfSalesScreenState *state) : state_(state) { state->_holdRefresh(); }
    ~RefreshHold() { release(); }
    // A copy would release the same hold a second time.
    RefreshHold(const RefreshHold &) = delete;
    RefreshHold &operator=(const RefreshHold &) = delete;
    void release()
    {
        // The exchange lets release() be called early and again by the destructor while the count
        // drops once.
        if (std::exchange(held_, false) && state_)
            state_->_releaseRefresh();
    }

private:
    QPointer<PointOfSalesScreenState> state_;
    bool held_ = true;
};

} // namespace

QCoro::Task<void> PointOfSalesScreenState::_autoAddScannedProductInner(OrganizationProductModel product)
{
    QPointer<PointOfSalesScreenState> self(this);
    // The fields filled, the quotes answered at once and the line added are rendered once; a wait
    // for a quote shows the filled fields first.
    RefreshHold hold(this);
    // An open line edit is abandoned first, since the fields are about to take the scanned
    // product.
    if (editIndex) {
        editIndex.reset();
        emit refresh(Entry);
    }
    const int existing = rowOfProduct(cart, product.id);
    if (existing >= 0) {
        const QString boxes = PosCartRow::text(cart[existing], C::boxes);
        // Only the box count is passed on as a new value; the empty optionals stand for fields
        // this call does not supply.
        _inlineEditInvoiceItem(existing, std::nullopt, PosAutoAdd::incrementBox(boxes), std::nullopt, std::nullopt, true);
        emit snackRequested(QStringLiteral("warning"), alreadyExistsText(), std::nullopt);
        co_return;
    }
    _fillFieldsFromProduct(product);
    const QString org = _orgId();
    const bool pinned = _isRefund() && refundPricePins.value(product.id, 0) > 0;
    // The average is asked for only when no refund price is pinned and the sell price is missing
    // or not above zero. If the quote fails or is not positive, the unit price stays as the
    // filling left it.
    if (!pinned && !(product.sellPrice.value_or(0) > 0) && !org.isEmpty() && !product.productId.isEmpty() && sources().averageQuote) {
        hold.release();
        std::optional<double> cost;
        try {
            cost = co_await sources().averageQuote(org, product.productId, product.quantity.value_or(0));
        } catch (const std::exception &) {
        }
        if (!self || closed_)
            co_return;
        if (cost && *cost > 0)
            entry.unitPrice = Money::centsText(*cost);
    }
    // Strips and pills are emptied so that the line is exactly one box, and the totals are worked
    // out again from those quantities.
    entry.strips.clear();
    entry.pills.clear();
    entry.boxes = QStringLiteral("1");
    _calculateTotals();
    // The cart's size tells whether the add worked. With 3 lines before and 4 after, it did; with
    // 3 and 3, priceNeeded is set and the unit price gets the focus.
    const qsizetype before = cart.size();
    if (costLoadPending())
        hold.release();
    // close() emits costLoadFinished to end this wait, and the closed_ test that follows then
    // keeps the line from being added.
    co_await _waitForPendingCostLoad();
    if (!self || closed_)
        co_return;
    co_await _addItemToInvoice();
    if (!self || closed_)
        co_return;
    hold.release();
    if (cart.size() == before) {
        priceNeeded = true;
        emit unitPriceFocusRequested();
    }
}
