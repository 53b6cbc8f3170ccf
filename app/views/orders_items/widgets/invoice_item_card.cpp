/*
 * Turns one invoice line into a compact card and, on a tap, into a details panel. The card's
 * contents are computed once, before the base class is built, and the line is kept so that the tap
 * can format it again. Card and panel share the same name, expiry and total helpers, so these
 * values read the same in both.
 */
#include "views/orders_items/widgets/invoice_item_card.h"

#include "core/localization/app_language.h"
#include "core/utils/quantity_formatter.h"
#include "core/widgets/app_action_chip.h"
#include "views/orders_items/widgets/order_detail_rows.h"

namespace {
QString nameOf(const InvoiceItemViewModel &line)
{
    return line.productName && !line.productName->isEmpty() ? *line.productName : QStringLiteral("--");
}

// An empty callback leaves its chip out, so a caller gets a card without Edit or Delete by passing
// an empty function.
AppCompactListCard::Args argsFor(const InvoiceItemViewModel &line, const std::function<void()> &onEdit,
                                 const std::function<void()> &onDelete)
{
    AppCompactListCard::Args args;
    args.title = nameOf(line);
    args.subtitle = tx(u"الكمية", u"Quantity", u"Miktar") + QStringLiteral(": ") + formatQty(line.item.quantity);
    args.stats << AppCompactStat{tx(u"تاريخ الإنتهاء", u"Expiration Date", u"Son Kullanma Tarihi"),
                                 InvoiceItemCard::_expireDateStr(line), std::nullopt}
               << AppCompactStat{tx(u"المجموع", u"Total", u"Toplam"), InvoiceItemCard::_totalStr(line), OrderColors::green()};
    if (onEdit) {
        auto *edit = new AppActionChip(QStringLiteral("edit"), OrderColors::blue(), onEdit, tx(u"تعديل", u"Edit", u"Düzenle"));
        edit->setObjectName(QStringLiteral("invoice_item_edit"));
        args.actions << edit;
    }
    if (onDelete) {
        auto *del = new AppActionChip(QStringLiteral("trash"), OrderColors::red(), onDelete, tx(u"حذف", u"Delete", u"Sil"));
        del->setObjectName(QStringLiteral("invoice_item_delete"));
        args.actions << del;
    }
    return args;
}
} // namespace

// The base class is initialised before the members, so argsFor reads the line before it is moved
// into line_. The move has to stay in the member's initialiser for this to hold.
InvoiceItemCard::InvoiceItemCard(InvoiceItemViewModel line, std::function<void()> onEdit, std::function<void()> onDelete,
                                 QWidget *parent)
    : AppCompactListCard(argsFor(line, onEdit, onDelete), parent), line_(std::move(line))
{
    setObjectName(QStringLiteral("InvoiceItemCard"));
    setOnTap([this] { _openDetails(); });
}

// The discount is taken once from the whole line, not per unit: 10 pieces at 2.5 with a discount
// of 3 give 25 − 3, shown as "22.00".
QString InvoiceItemCard::_totalStr(const InvoiceItemViewModel &line)
{
    return money2(line.item.quantity * line.item.unitPrice - line.item.discount);
}

QString InvoiceItemCard::_expireDateStr(const InvoiceItemViewModel &line)
{
    // A date that is set but invalid is treated like a missing one; formatting it would give an
    // empty text instead of the dashes.
    if (!line.item.expireDate || !line.item.expireDate->isValid())
        return QStringLiteral("--");
    return line.item.expireDate->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void InvoiceItemCard::_openDetails()
{
    // The builder gets copies of the line and its texts, so the panel does not depend on this card
    // still existing. The last argument, 600, is the maximum height.
    const InvoiceItemViewModel line = line_;
    const QString expiry = _expireDateStr(line);
    const QString total = _totalStr(line);
    openOrderDetails(
        this, [line, expiry, total](bool inSheet) { return _InvoiceItemDetailsSheet::build(inSheet, line, expiry, total); }, 600);
}

// The caller passes expiry and total ready formatted, while the other amounts are formatted here.
// The tax row shows dashes for every line.
QWidget *_InvoiceItemDetailsSheet::build(bool inSheet, const InvoiceItemViewModel &line, const QString &expireDate,
                                         const QString &total)
{
    // "Unit Price" shows the line's cost price, as the lines were always recorded.
    const QList<_DetailRow> rows{
        {tx(u"الصنف", u"Item", u"Ürün"), nameOf(line), std::nullopt},
        {tx(u"تاريخ الإنتهاء", u"Expiration Date", u"Son Kullanma Tarihi"), expireDate, std::nullopt},
        {tx(u"الكمية", u"Quantity", u"Miktar"), formatQty(line.item.quantity), std::nullopt},
        {tx(u"البونص", u"Bonus", u"Bonus"), formatQty(line.item.bonus), std::nullopt},
        {tx(u"الخصم على قيمة الفاتورة", u"Discount on invoice", u"Fatura indirimi"), money2(line.item.discount), std::nullopt},
        {tx(u"سعر الوحدة", u"Unit Price", u"Birim Fiyatı"), money2(line.item.costPrice), std::nullopt},
        {tx(u"نسبة الضريبة", u"Tax rate", u"Vergi oranı"), QStringLiteral("--"), std::nullopt},
        {tx(u"المجموع", u"Total", u"Toplam"), total, OrderColors::green()},
    };
    return buildOrderDetailsPanel(inSheet, nameOf(line), rows);
}
