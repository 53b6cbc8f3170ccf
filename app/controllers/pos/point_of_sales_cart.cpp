// The cart lines of the open invoice tab: adding the prepared line (merging or replacing), loading a
// line back into the item entry fields, editing a line in place, deleting one, and the stock warnings.

#include "controllers/pos/point_of_sales_screen_state.h"

#include "controllers/organization_products/organization_products_controller.h"
#include "core/localization/app_language.h"
#include "core/utils/business_math.h"
#include "core/utils/quantity_formatter.h"

#include <QPointer>

#include <cmath>

namespace {
using C = PosCartRow::Column;

QString atLeastOneTitle()
{
    return PosCartRow::title(C::boxes) + QStringLiteral(" / ") + PosCartRow::title(C::strips) + QStringLiteral(" / ")
           + PosCartRow::title(C::pills) + QStringLiteral(": ")
           + tx(u"يجب إدخال قيمة في حقل واحد على الأقل", u"You must enter a value in at least one field",
                u"En az bir alana değer girmelisiniz");
}

QString priceAboveZeroTitle()
{
    return PosCartRow::title(C::price) + QStringLiteral(": ")
           + tx(u"يجب أن تكون أكبر من صفر", u"Must be greater than zero", u"Sıfırdan büyük olmalı");
}

double cellNumber(const QString &text)
{
    return parseFlexibleDouble(text.trimmed());
}
} // namespace

// Shared by _addItemToInvoice and _inlineEditInvoiceItem, so both refuse strips with the same
// words.
QString PointOfSalesScreenState::stripsNotDefinedText()
{
    return tx(u"لم يُحدَّد عدد الأشرطة في العلبة لهذا الصنف", u"Strips per box is not defined for this item",
              u"Bu ürün için kutudaki şerit sayısı tanımlanmamış");
}

QString PointOfSalesScreenState::pillsNotDefinedText()
{
    return tx(u"لم يُحدَّد عدد الحبوب في العلبة لهذا الصنف", u"Pills per box is not defined for this item",
              u"Bu ürün için kutudaki tablet sayısı tanımlanmamış");
}

QString PointOfSalesScreenState::quantityCellText(double value)
{
    // Whole values lose their decimals and others get two: 3.0 gives "3" and 2.5 gives "2.50". The
    // 1e15 limit keeps the cast within the range of qint64, so larger values and infinity take the
    // second form.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'f', 2);
}

// --- Adding ---

QCoro::Task<void> PointOfSalesScreenState::_addItemToInvoice(bool quantitySaidSo)
{
    // The controller of this coroutine can be destroyed or closed during an await, so self and
    // closed_ are tested after it before a member is used.
    QPointer<PointOfSalesScreenState> self(this);
    const QString typed = entry.item.trimmed();
    if (!selectedProduct && !typed.isEmpty()) {
        // Text typed without picking a product is looked up here. The quantities and prices
        // already entered are copied first and put back afterwards, so the lookup cannot replace
        // them with the product's defaults; entry.item is left as the lookup set it.
        const PosEntryTexts kept = entry;
        co_await _onItemSelected(typed);
        if (!self || closed_)
            co_return;
        entry.boxes = kept.boxes;
        entry.strips = kept.strips;
        entry.pills = kept.pills;
        entry.unitPrice = kept.unitPrice;
        entry.total = kept.total;
        entry.costPrice = kept.costPrice;
        emit refresh(Entry);
    }
    // Also catches a lookup that found no product.
    if (!selectedProduct || entry.item.trimmed().isEmpty()) {
        emit snackRequested(QStringLiteral("danger"), tx(u"الرجاء اختيار الصنف", u"Please select the category", u"Lütfen kategoriyi seçin"),
                            std::nullopt);
        co_return;
    }
    const double boxes = cellNumber(entry.boxes), strips = cellNumber(entry.strips), pills = cellNumber(entry.pills);
    // Written as !(x > 0) so that NaN is refused together with zero and negative numbers. One
    // filled field is enough.
    if (!(boxes > 0) && !(strips > 0) && !(pills > 0)) {
        emit snackRequested(QStringLiteral("danger"), atLeastOneTitle(), std::nullopt);
        co_return;
    }
    // Zero stands for a size the product does not define. Strips or pills cannot be turned into a
    // quantity without it, so they are refused below, while a line of boxes alone passes.
    const double S = _stripsPerBox(), P = _pillsPerBox();
    if (strips > 0 && S == 0) {
        emit snackRequested(QStringLiteral("danger"), stripsNotDefinedText(), std::nullopt);
        co_return;
    }
    if (pills > 0 && P == 0) {
        emit snackRequested(QStringLiteral("danger"), pillsNotDefinedText(), std::nullopt);
        co_return;
    }
    if (!(cellNumber(entry.unitPrice) > 0)) {
        emit snackRequested(QStringLiteral("danger"), priceAboveZeroTitle(), std::nullopt);
        co_return;
    }
    emit entryFocusReleaseRequested();
    // A refund skips the stock check. For a sale the check only warns, and the line is added all
    // the same.
    if (!_isRefund()) {
        const double available = cellNumber(entry.currentQty);
        const double requested = PosInvoiceMath::lineQuantity(boxes, strips, pills, S, P);
        if (available < requested)
            _showInsufficientStockWarning(requested, available);
    }

    CartRow row = _buildInvoiceRow();
    // The changes are made on a copy and assigned to cart in one step once the line is complete.
    QList<CartRow> next = cart;
    bool merged = false;
    int at = -1; // the line the row became
    // A line under edit is replaced where it stands, without looking for another line of the same
    // product and without adding quantities together.
    if (editIndex && *editIndex >= 0 && *editIndex < next.size()) {
        next[*editIndex] = row;
        at = *editIndex;
        editIndex.reset();
    } else {
        // An index that no longer fits the cart is dropped, and the line is handled as a new one.
        editIndex.reset();
        const QString orgProductId = selectedProduct->id;
        int found = -1;
        // An empty id matches nothing, so such a line is appended. The outer loop stops through
        // found < 0, since the break leaves only the inner one.
        if (!orgProductId.isEmpty())
            for (int i = 0; i < next.size() && found < 0; ++i)
                for (const CartCell &cell : next[i])
                    if (cell.label == PosCartRow::kOrgProductId && cell.value == orgProductId) {
                        found = i;
                        break;
                    }
        if (found >= 0) {
            // A reference into next, so everything needed from the old line must be read before
            // next[found] is overwritten below.
            const CartRow &old = next[found];
            const double b = PosCartRow::number(old, C::boxes) + boxes;
            const double s = PosCartRow::number(old, C::strips) + strips;
            const double p = PosCartRow::number(old, C::pills) + pills;
            const double q = PosInvoiceMath::lineQuantity(b, s, p, S, P);
            // The amounts are added, not worked out again from one price: 2 boxes for 20.00 and 1
            // more for 12.00 give 3 boxes and 32.00. A later edit in place replaces this sum with
            // price times quantity.
            const double amount = PosCartRow::number(old, C::amount) + cellNumber(entry.total);
            PosCartRow::setText(row, C::boxes, quantityCellText(b));
            PosCartRow::setText(row, C::strips, quantityCellText(s));
            PosCartRow::setText(row, C::pills, quantityCellText(p));
            PosCartRow::setText(row, C::actualTotal, PosInvoiceMath::lineQuantityText(q));
            PosCartRow::setText(row, C::amount, QString::number(amount, 'f', 2));
            next[found] = row;
            at = found;
            merged = true;
        } else {
            next.append(row);
            at = int(next.size()) - 1;
        }
    }
    cart = next;
    // Must follow the assignment above, because the mark is written into cart and not into next.
    if (quantitySaidSo)
        _markQuantitySaidSo(at);
    cartHasLines = true;
    priceNeeded = false;
    if (merged)
        emit snackRequested(QStringLiteral("warning"),
                            tx(u"هذا الصنف موجود مسبقاً، تم اختياره.", u"This item already exists. Existing item selected.",
                               u"Bu ürün zaten mevcut. Mevcut ürün seçildi."),
                            std::nullopt);
    // Comes after the merge, which still reads entry.total.
    _clearInputFields();
    _saveDraft();
    emit refresh(Cart | Entry | Tabs);
}

// --- Loading a line for editing ---

QCoro::Task<void> PointOfSalesScreenState::_editItemInInvoice(int index, std::optional<OrganizationProductModel> product)
{
    if (index < 0 || index >= cart.size())
        co_return;
    // A copy, since the cart may change during the awaits below.
    const CartRow row = cart[index];
    const QString price = PosCartRow::text(row, C::price), cost = PosCartRow::hidden(row, PosCartRow::kCostPrice);
    const QString boxes = PosCartRow::text(row, C::boxes), strips = PosCartRow::text(row, C::strips),
                  pills = PosCartRow::text(row, C::pills);
    // Set before the product is read, so that the next _addItemToInvoice replaces this line
    // instead of merging into it.
    editIndex = index;
    emit refresh(Entry | Cart);
    emit scrollToTopRequested();

    QPointer<PointOfSalesScreenState> self(this);
    if (product) {
        _fillFieldsFromProduct(*product);
    } else {
        const QString productId = PosCartRow::hidden(row, PosCartRow::kProductId);
        const QString org = _orgId();
        std::optional<OrganizationProductModel> fresh;
        // The read by id is tried only when both ids and the source are there. If it throws or
        // finds nothing, fresh stays empty and the product is looked up by the item text of the
        // line.
        if (!productId.isEmpty() && !org.isEmpty() && sources().productById) {
            try {
                fresh = co_await sources().productById(productId, org);
            } catch (const std::exception &) {
            }
            if (!self || closed_)
                co_return;
        }
        if (fresh)
            _fillFieldsFromProduct(*fresh);
        else
            co_await _onItemSelected(PosCartRow::text(row, C::item));
    }
    // Needed a second time, because the lookup by text is an await of its own.
    if (!self || closed_)
        co_return;
    // Filling from the product comes first and the line's own price, cost and quantities go over
    // it; the other way round, the product's defaults would win.
    entry.unitPrice = price;
    entry.costPrice = cost;
    entry.boxes = boxes;
    entry.strips = strips;
    entry.pills = pills;
    _syncLastPurchaseDisplay();
    _calculateTotals(); // the line's own figures, not those of the product's defaults
    emit refresh(Entry);
}

// --- Editing a line in place ---

void PointOfSalesScreenState::_inlineEditInvoiceItem(int index, std::optional<QString> price, std::optional<QString> boxQty,
                                                     std::optional<QString> stripQty, std::optional<QString> pillQty,
                                                     bool allowZeroPrice)
{
    if (index < 0 || index >= cart.size())
        return;
    CartRow row = cart[index];
    const QString curB = PosCartRow::text(row, C::boxes).trimmed(), curS = PosCartRow::text(row, C::strips).trimmed(),
                  curP = PosCartRow::text(row, C::pills).trimmed(), curPrice = PosCartRow::text(row, C::price).trimmed();
    // An argument left out keeps the text of its cell, while an empty string passed in does
    // replace it.
    const QString bt = boxQty.value_or(curB).trimmed(), st = stripQty.value_or(curS).trimmed(),
                  pt = pillQty.value_or(curP).trimmed(), prt = price.value_or(curPrice).trimmed();
    // An edit that changes nothing ends here without a draft save or a refresh. Both prices go
    // through priceText first, so a mere difference in writing that it evens out is no change.
    if (bt == curB && st == curS && pt == curP && PosCartRow::priceText(prt) == PosCartRow::priceText(curPrice))
        return;
    const double b = cellNumber(bt), s = cellNumber(st), p = cellNumber(pt);
    double S = cellNumber(PosCartRow::hidden(row, PosCartRow::kStripsPerBox));
    double P = cellNumber(PosCartRow::hidden(row, PosCartRow::kPillsPerBox));
    // The cart is not written before every check has passed, so this refresh brings back the
    // stored values in place of the refused input.
    const auto refuse = [this](const QString &kind, const QString &title) {
        emit snackRequested(kind, title, std::nullopt);
        emit refresh(Cart);
    };
    // A line may lack its strip or pill size. The missing one is then taken from the loaded
    // catalogue, from the first product that matches either id; a size the line does carry is
    // kept.
    if (!(S > 0) || !(P > 0)) {
        const QString orgProductId = PosCartRow::hidden(row, PosCartRow::kOrgProductId);
        const QString productId = PosCartRow::hidden(row, PosCartRow::kProductId);
        std::optional<OrganizationProductModel> known;
        if (OrganizationProductsController *products = catalogue())
            if (const auto all = products->allProducts())
                for (const OrganizationProductModel &m : *all)
                    if ((!orgProductId.isEmpty() && m.id == orgProductId) || (!productId.isEmpty() && m.productId == productId)) {
                        known = m;
                        break;
                    }
        if (known) {
            if (!(S > 0))
                S = known->productStripsCount.value_or(0) >= 1 ? double(*known->productStripsCount) : 0;
            if (!(P > 0))
                P = known->productPillsCount.value_or(0) >= 1 ? double(*known->productPillsCount) : 0;
        } else if (s > 0 || p > 0) {
            // Reached when the catalogue has no match and the line uses strips or pills. A line of
            // boxes alone goes on without the sizes.
            refuse(QStringLiteral("warning"), tx(u"تعذر التعديل المباشر لهذا السطر — استخدم زر التعديل",
                                                 u"Direct edit unavailable for this line — use the edit button",
                                                 u"Bu satır için doğrudan düzenleme kullanılamıyor — düzenle düğmesini kullanın"));
            return;
        }
    }
    if (s > 0 && !(S > 0)) {
        refuse(QStringLiteral("danger"), stripsNotDefinedText());
        return;
    }
    if (p > 0 && !(P > 0)) {
        refuse(QStringLiteral("danger"), pillsNotDefinedText());
        return;
    }
    const double unitPrice = cellNumber(prt);
    const double q = PosInvoiceMath::lineQuantity(b, s, p, S, P);
    // The test is on the combined quantity, so a single filled column is enough, and clearing all
    // three is refused; removing a line is left to _deleteItemFromInvoice.
    if (!(q > 0)) {
        refuse(QStringLiteral("danger"), atLeastOneTitle());
        return;
    }
    // allowZeroPrice lets the caller waive this check, for instance for an item given free of
    // charge.
    if (!(unitPrice > 0) && !allowZeroPrice) {
        refuse(QStringLiteral("danger"), priceAboveZeroTitle());
        return;
    }
    PosCartRow::setText(row, C::boxes, bt);
    PosCartRow::setText(row, C::strips, st);
    PosCartRow::setText(row, C::pills, pt);
    PosCartRow::setText(row, C::price, PosCartRow::priceText(prt));
    PosCartRow::setText(row, C::actualTotal, PosInvoiceMath::lineQuantityText(q));
    // Worked out afresh from the new price and quantity: 12.5 times 3 gives "37.50".
    PosCartRow::setText(row, C::amount, QString::number(unitPrice * q, 'f', 2));
    cart[index] = row;
    _saveDraft();
    emit refresh(Cart | Tabs);
}

void PointOfSalesScreenState::_markQuantitySaidSo(int index)
{
    if (index < 0 || index >= cart.size())
        return;
    // The mark is the quantity text itself and not a flag, so it lapses without further work once
    // the quantity changes.
    PosCartRow::setHidden(cart[index], PosCartRow::kQuantitySaidSo, PosCartRow::text(cart[index], C::actualTotal));
}

bool PointOfSalesScreenState::quantitySaidSo(const CartRow &row)
{
    // True only while the line still has the quantity it was marked with. Marked at "3", it turns
    // false when an edit makes the total "4", and true again if the total returns to "3". A line
    // that was never marked gives false.
    const QString said = PosCartRow::hidden(row, PosCartRow::kQuantitySaidSo);
    return !said.isEmpty() && said == PosCartRow::text(row, C::actualTotal);
}

// --- Deleting a line ---

void PointOfSalesScreenState::_deleteItemFromInvoice(int index)
{
    if (index < 0 || index >= cart.size())
        return;
    cart.removeAt(index);
    if (cart.isEmpty())
        cartHasLines = false;
    if (editIndex) {
        if (*editIndex == index) {
            editIndex.reset();
            _clearInputFields();
        } else if (index < *editIndex) {
            editIndex = *editIndex - 1;
        }
    }
    _saveDraft();
    emit refresh(Cart | Entry | Tabs);
}

// --- Stock warnings (they only inform: stock may go negative) ---

void PointOfSalesScreenState::_showInsufficientStockWarning(double requested, double available)
{
    // Gives the requested and available quantities and what is left after the sale: 5 requested
    // with 3 available shows -2.
    const QString message = tx(u"المطلوب", u"What is required?", u"Ne gerekli?") + QStringLiteral(": ") + formatQty(requested)
                            + QStringLiteral(" | ") + tx(u"المتاح", u"Available", u"Mevcut") + QStringLiteral(": ")
                            + formatQty(available) + QStringLiteral(" | ")
                            + tx(u"الكمية بعد البيع", u"Quantity after sale", u"Satış sonrası miktar") + QStringLiteral(": ")
                            + formatQty(available - requested) + QLatin1Char('\n')
                            + tx(u"ستتم العملية وتُسجَّل الكمية بالسالب",
                                 u"The process will be completed and the quantity will be recorded as negative",
                                 u"İşlem tamamlanacak ve miktar negatif olarak kaydedilecek")
                            + QLatin1Char('.');
    emit snackRequested(QStringLiteral("danger"),
                        tx(u"تنبيه: كمية البيع تتجاوز المخزون", u"Warning: Sale quantity exceeds stock", u"Uyarı: Satış miktarı stoğu aşıyor"),
                        message);
}

void PointOfSalesScreenState::_showOutOfStockSnackbar(double onHand)
{
    QString message;
    // Each value other than 0 is worded as negative, so this is meant for a stock of zero or
    // below; -4 shows the quantity followed by that word.
    if (onHand == 0)
        message = tx(u"المخزون نفد (الكمية", u"Out of stock (quantity", u"Stokta yok (miktar") + QStringLiteral(" = 0)");
    else
        message = PosCartRow::title(C::currentQty) + QStringLiteral(": ") + formatQty(onHand) + QStringLiteral(" (")
                  + tx(u"بالسالب", u"With the negative", u"Negatif ile") + QLatin1Char(')');
    message += QStringLiteral(" — ")
               + tx(u"سيتم البيع وتصبح الكمية بالسالب", u"It will be sold and the quantity will become negative",
                    u"Satılacak ve miktar negatif olacak")
               + QLatin1Char('.');
    emit snackRequested(QStringLiteral("warning"), tx(u"تنبيه: المخزون نفد", u"Warning: Out of stock", u"Uyarı: Stokta yok"), message);
}

void PointOfSalesScreenState::_showReorderSnackbar()
{
    // No quantity is tested here; the caller decides when the limit has been reached.
    emit snackRequested(QStringLiteral("warning"),
                        tx(u"وصلت حد الطلب", u"The request limit has been reached", u"İstek sınırına ulaşıldı"),
                        tx(u"هذا الصنف بلغ الحد الأدنى للمخزون", u"This item has reached minimum stock", u"Bu ürün minimum stoğa ulaştı")
                            + QLatin1Char('.'));
}
