/*
 * Shows one purchase or purchase return as a scrollable sheet, from its header facts through its
 * lines to its totals. showPurchasingInvoiceDetailsForOrderRequestId reads the order, its lines
 * and, for a return, the date of the parent invoice, packs them into Args and passes them to
 * _presentPurchasingDetailSheet, which opens the sheet. The constructor then builds all rows once
 * from args_, with the row helpers making the parts. The print, reorder and convert buttons depend
 * on callbacks in Args, and the route by id sets none of them, so a sheet opened that way only
 * displays.
 */
#include "views/purchasing_items/widgets/purchasing_invoice_detail_sheet.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"
#include "core/styles/decoration.h"
#include "core/styles/theme_manager.h"
#include "core/utils/date_input_formatter.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "bindings/registry.h"
#include "services/purchasing_items/purchase_invoice_pdf.h"
#include "services/purchasing_items/purchasing_items_service.h"
#include "views/sync/first_sync_gate.h"
#include "core/widgets/label_sides.h"

#include <QPointer>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kBlue = QColor::fromRgba(0xFF0277BF);
// Marks a return: it replaces the theme colour on the title icon, the line amounts and the total.
const QColor kGreen = QColor::fromRgba(0xFF07BD74);

// A function and not a constant, so the colour is read when a sheet is built and follows the theme
// chosen by then.
QColor themePrimary()
{
    return ThemeManager::currentPrimary();
}

double number(const QVariantMap &row, const char *key)
{
    return RowValues::toDouble(row.value(QLatin1String(key)));
}

QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(ColorsManager::grayLight300().name()));
    return line;
}

// Goes through the PDF formatter, so amounts on the sheet are written by the same code as
// PurchaseInvoicePdf::money.
QString money(double value)
{
    return PurchaseInvoicePdf::money(value);
}

} // namespace

// Matches without regard to case or outer spaces, so " Approved " finds the translated text. A
// status that is not in the list is returned trimmed but in its own letter case, and a missing or
// blank one gives "--".
QString _PurchasingInvoiceDetailSheet::_localizedOrderRequestStatus(const std::optional<QString> &status)
{
    const QString s = status.value_or(QString()).trimmed();
    const QString key = s.toLower();
    if (key == QLatin1String("pending"))
        return tx(u"قيد الانتظار", u"Pending", u"Beklemede");
    if (key == QLatin1String("approved"))
        return tx(u"معتمد", u"Approved", u"Onaylandı");
    if (key == QLatin1String("received"))
        return tx(u"تم الاستلام", u"Received", u"Alindi");
    if (key == QLatin1String("completed"))
        return tx(u"مكتمل", u"Completed", u"Tamamlandi");
    if (key == QLatin1String("rejected"))
        return tx(u"مرفوض", u"Rejected", u"Reddedildi");
    if (key == QLatin1String("cancelled"))
        return tx(u"ملغي", u"Cancelled", u"Iptal edildi");
    return s.isEmpty() ? QStringLiteral("--") : s;
}

// args is moved into args_ before the body runs, so the body and its lambdas read args_ only.
// order refers to the member, and the row helpers also look at args_.order, which is why args_
// must be filled before they are called.
_PurchasingInvoiceDetailSheet::_PurchasingInvoiceDetailSheet(Args args, bool inSheet, QWidget *parent)
    : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("purchasingInvoiceDetailSheet"));
    const PurchasingOrderRequestModel &order = args_.order;
    const bool isReturn = order.isReturn();
    const QColor accent = isReturn ? kGreen : themePrimary();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (inSheet)
        outer->addWidget(AppSheet::dragHandle(this), 0, Qt::AlignHCenter);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(8);
    // The content already has its layout at this point, which QScrollArea requires: with a layout
    // added after setWidget the content would not be visible. Rows can still be added to that
    // layout afterwards.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(tx(u"تفاصيل الفاتورة", u"Invoice details", u"Fatura ayrıntıları"), content);
    title->setObjectName(QStringLiteral("detailTitle"));
    TextStyle{ColorsManager::blackText(), 17, 700}.applyTo(title);
    titleRow->addWidget(title, 1);
    // The button exists only when a callback was given, so its click handler can call onPrint
    // without testing it. The reorder and convert buttons follow the same rule.
    if (args_.onPrint) {
        auto *print = new QPushButton(QStringLiteral("🖨 ") + tx(u"طباعة", u"Print", u"Yazdır") + QLatin1Char(' ') +
                                          tx(u"ملف PDF", u"PDF File", u"PDF Dosyası"),
                                      content);
        print->setObjectName(QStringLiteral("detailPrintChip"));
        print->setCursor(Qt::PointingHandCursor);
        connect(print, &QPushButton::clicked, this, [this] { args_.onPrint(); });
        titleRow->addWidget(print);
    }
    auto *icon = new QLabel(QStringLiteral("🧾"), content);
    TextStyle{accent, 20, 400}.applyTo(icon);
    titleRow->addWidget(icon);
    column->addLayout(titleRow);
    column->addWidget(rule(content));

    // Uses the caller's formatter when there is one. The fallback prints the time as it is held,
    // without converting it to local time, and gives "--" for no date.
    const auto date = [this](const std::optional<QDateTime> &d) {
        return args_.formatDate ? args_.formatDate(d) : (d ? d->toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("--"));
    };
    column->addWidget(_detailRow(tx(u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası"), order.displayNumber(),
                                 QStringLiteral("detailNumber")));
    const QString supplier = order.supplierName.value_or(QString());
    column->addWidget(_detailRow(tx(u"مورد", u"supplier", u"Tedarikçi Şirket"),
                                 supplier.isEmpty() ? QStringLiteral("--") : supplier, QStringLiteral("detailSupplier")));
    column->addWidget(_detailRow(tx(u"التاريخ", u"Date", u"Tarih"), date(order.createdAt), QStringLiteral("detailDate")));
    // Needs both a return and a known parent date. If the parent could not be read, the row is
    // left out instead of showing "--".
    if (isReturn && args_.parentInvoiceDate)
        column->addWidget(_detailRow(tx(u"تاريخ الفاتورة الأصلية", u"Original invoice date", u"Orijinal fatura tarihi"),
                                     date(args_.parentInvoiceDate), QStringLiteral("detailParentDate")));
    column->addWidget(_detailRow(tx(u"النوع", u"Type", u"Tür"),
                                 isReturn ? tx(u"مردود شراء", u"Purchase Return", u"Alış İadesi")
                                          : tx(u"شراء الأصناف", u"Purchase Items", u"Satın Alınan Ürünler"),
                                 QStringLiteral("detailType")));
    column->addWidget(_detailRow(tx(u"الحالة", u"Status", u"Durum"), _localizedOrderRequestStatus(order.status),
                                 QStringLiteral("detailStatus")));
    // Notes are optional, so a blank text adds no row, unlike the supplier, which keeps its row
    // and shows "--".
    const QString notes = order.notes.value_or(QString()).trimmed();
    if (!notes.isEmpty())
        column->addWidget(_detailRow(tx(u"ملاحظات", u"Notes", u"Notlar"), notes, QStringLiteral("detailNotes")));

    auto *itemsHeading = new QLabel(tx(u"الأصناف", u"Items", u"Ürünler"), content);
    TextStyle{ColorsManager::blackText(), 15, 700}.applyTo(itemsHeading);
    column->addWidget(itemsHeading);
    if (args_.lines.isEmpty()) {
        auto *none = new QLabel(tx(u"لم يتم العثور على أصناف", u"No items found", u"Ürün bulunamadı"));
        none->setObjectName(QStringLiteral("detailNoItems"));
        // The message goes inside a sync gate. The loop below then makes no pass, and the totals
        // still follow.
        column->addWidget(new FirstSyncGate(none, true, true, content));
    }
    // The position is passed along so each tile can record which line it stands for.
    for (int i = 0; i < args_.lines.size(); ++i)
        column->addWidget(_itemTile(args_.lines[i], i));

    column->addWidget(rule(content));
    // The totals are the amounts stored on the order. They are not added up from the lines, so a
    // change to how a tile works out its amount does not alter them.
    column->addWidget(_summaryRow(tx(u"المجموع الفرعي", u"Subtotal", u"Ara toplam"), order.subTotal, false,
                                  QStringLiteral("detailSubtotal")));
    column->addWidget(_summaryRow(tx(u"الخصم", u"Discount", u"İndirim"), order.discount, false,
                                  QStringLiteral("detailDiscount")));
    // The rate sits in the label with one decimal and the amount in the value: a rate of 5 gives
    // "Tax (5.0%)".
    column->addWidget(_summaryRow(tx(u"الضريبة", u"Tax", u"Vergi") + QStringLiteral(" (") +
                                      QString::number(order.taxPercentage, 'f', 1) + QStringLiteral("%)"),
                                  order.tax, false, QStringLiteral("detailTax")));
    column->addWidget(rule(content));
    column->addWidget(_summaryRow(tx(u"إجمالي الفاتورة", u"Total invoice", u"Toplam Fatura"), order.total, true,
                                  QStringLiteral("detailTotal")));
    if (args_.onReorder) {
        auto *reorder = new QPushButton(QStringLiteral("↻ ") + tx(u"إعادة الطلب", u"Reorder", u"Yeniden sipariş ver"), content);
        reorder->setObjectName(QStringLiteral("detailReorderButton"));
        reorder->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:10px;padding:10px;"
                                              "font-weight:bold;}")
                                   .arg(themePrimary().name()));
        connect(reorder, &QPushButton::clicked, this, [this] { args_.onReorder(); });
        column->addWidget(reorder);
    }
    if (args_.onConvertToSale) {
        auto *sale = new QPushButton(QStringLiteral("🛒 ") + tx(u"تحويل إلى بيع (نقطة بيع)", u"Convert to sale (POS)",
                                                               u"Satışa dönüştür (POS)"),
                                     content);
        sale->setObjectName(QStringLiteral("detailConvertButton"));
        // Both %1 places take the same colour, since arg replaces every occurrence of the marker,
        // so the text and the border match.
        sale->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:1px solid %1;border-radius:10px;padding:10px;"
                                           "font-weight:bold;background:transparent;}")
                                .arg(kBlue.name()));
        connect(sale, &QPushButton::clicked, this, [this] { args_.onConvertToSale(); });
        column->addWidget(sale);
    }
    // Takes up spare height, so a short invoice stays at the top of the scroll area.
    column->addStretch(1);
}

// Builds a label and value pair. The row has no parent yet; it gets one when the caller adds it to
// the content's layout, so a returned row must be added somewhere or it leaks.
QWidget *_PurchasingInvoiceDetailSheet::_detailRow(const QString &label, const QString &value, const QString &name)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    auto *l = new QLabel(label + QLatin1Char(':'), row);
    // One fixed width for all labels keeps the values aligned from row to row.
    l->setFixedWidth(140);
    TextStyle{ColorsManager::grayLight500(), 13, 500}.applyTo(l);
    h->addWidget(l);
    auto *v = new QLabel(value, row);
    // The name goes on the value label, not on the row, so looking it up gives the displayed text
    // directly.
    v->setObjectName(name);
    v->setWordWrap(true);
    alignBySides(v, Qt::AlignTrailing | Qt::AlignVCenter);
    TextStyle{ColorsManager::blackText(), 13, 600}.applyTo(v);
    h->addWidget(v, 1);
    return row;
}

// Builds one line of the totals. Emphasis makes both texts larger and bold and gives the amount
// the accent colour; the constructor uses it for the grand total only.
QWidget *_PurchasingInvoiceDetailSheet::_summaryRow(const QString &label, double amount, bool emphasised,
                                                    const QString &name)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    auto *l = new QLabel(label, row);
    TextStyle{ColorsManager::blackText(), emphasised ? 15.0 : 13.0, emphasised ? 700 : 500}.applyTo(l);
    h->addWidget(l, 1);
    auto *v = new QLabel(money(amount), row);
    v->setObjectName(name);
    const QColor accent = args_.order.isReturn() ? kGreen : themePrimary();
    TextStyle{emphasised ? accent : ColorsManager::blackText(), emphasised ? 18.0 : 13.0, emphasised ? 700 : 500}.applyTo(v);
    h->addWidget(v);
    return row;
}

QWidget *_PurchasingInvoiceDetailSheet::_itemTile(const QVariantMap &line, int index)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("detailItemTile"));
    tile->setProperty("lineIndex", index);
    // The selector names the tile, so the border is not inherited by the labels, which are QFrames
    // as well.
    tile->setStyleSheet(QStringLiteral("QFrame#detailItemTile{border:1px solid %1;border-radius:10px;}")
                            .arg(ColorsManager::grayLight300().name()));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 8, 10, 8);
    const double quantity = number(line, "quantity");
    const double bonus = number(line, "bonus");
    // Falls back to the quantity only when the pack count is null. A stored 0 is kept and shown as
    // zero packs.
    const double packs = RowValues::isNull(line.value(QStringLiteral("packs_quantity"))) ? quantity : number(line, "packs_quantity");
    // The same rule holds for the price: cost_price is read only when unit_price is null, so a
    // unit price of 0 stays 0 and makes the line amount 0.
    const double price = RowValues::isNull(line.value(QStringLiteral("unit_price"))) ? number(line, "cost_price")
                                                                                      : number(line, "unit_price");
    const double discount = number(line, "discount");
    QString expiry = RowValues::toText(line.value(QStringLiteral("expire_date"))).trimmed();
    // A date that can be read is rewritten as a day. Any other text is shown as stored, so an
    // unusual expiry entry is still visible.
    if (const std::optional<QDateTime> parsed = tryParseAnyDate(expiry))
        expiry = formatDdMmYyyy(parsed->date());
    const QString name = RowValues::toText(line.value(QStringLiteral("product_name")));
    auto *title = new QLabel(name.isEmpty() ? QStringLiteral("--") : name, tile);
    title->setObjectName(QStringLiteral("detailItemName"));
    title->setWordWrap(true);
    TextStyle{ColorsManager::blackText(), 14, 700}.applyTo(title);
    column->addWidget(title);
    // These entries are listed even when they are zero, so the tiles have the same order of facts.
    // Discount and expiry are added only when there is something to show.
    QStringList infos{tx(u"علب", u"cans", u"kutular") + QStringLiteral(": ") + formatQty(packs),
                      tx(u"أشرطة", u"Tapes", u"Bantlar") + QStringLiteral(": ") + formatQty(number(line, "strips_quantity")),
                      tx(u"حبوب", u"pills", u"haplar") + QStringLiteral(": ") + formatQty(number(line, "pills_quantity")),
                      tx(u"الكمية", u"Quantity", u"Miktar") + QStringLiteral(": ") + formatQty(quantity),
                      tx(u"الإضافي (بونص)", u"Bonus", u"Bonus") + QStringLiteral(": ") + formatQty(bonus),
                      tx(u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı") + QStringLiteral(": ") + money(price)};
    if (discount != 0)
        infos << tx(u"الخصم", u"Discount", u"İndirim") + QStringLiteral(": ") + formatQty(discount) + QLatin1Char('%');
    if (!expiry.isEmpty())
        infos << tx(u"تاريخ الانتهاء", u"Expiry Date", u"Son Kullanma Tarihi") + QStringLiteral(": ") + expiry;
    auto *info = new QLabel(infos.join(QStringLiteral("  ·  ")), tile);
    info->setObjectName(QStringLiteral("detailItemInfo"));
    info->setWordWrap(true);
    TextStyle{ColorsManager::grayLight500(), 12, 500}.applyTo(info);
    column->addWidget(info);
    auto *amount = new QLabel(tx(u"المبلغ", u"Amount", u"Tutar") + QStringLiteral(": ") +
                                  money(quantity * price - quantity * price * discount / 100),
                              tile);
    amount->setObjectName(QStringLiteral("detailItemAmount"));
    TextStyle{args_.order.isReturn() ? kGreen : themePrimary(), 13, 700}.applyTo(amount);
    column->addWidget(amount, 0, Qt::AlignTrailing);
    return tile;
}

// Completes when the task of AppSheet::show does, so a caller awaiting this resumes after that.
// args is taken by value and lives in the coroutine frame during the wait.
QCoro::Task<void> _presentPurchasingDetailSheet(QWidget *context, _PurchasingInvoiceDetailSheet::Args args)
{
    AppSheet::Options options;
    options.maxWidth = 700;
    options.maxHeight = 700;
    options.cornerRadius = 20;
    options.backgroundColor = isDarkMode() ? QColor::fromRgba(0xFF181D25) : QColor(Qt::white);
    // Below desktop width: a draggable sheet opening at 84 % of the height, between 45 % and 94 %.
    options.draggable = DraggableSheetSizes{0.84, 0.45, 0.94};
    // Copies args into the builder, so building the sheet does not depend on the caller's data.
    const AppSheet::SheetBuilder builder = [args](bool inSheet) -> QWidget * {
        return new _PurchasingInvoiceDetailSheet(args, inSheet);
    };
    auto showing = AppSheet::show(context, builder, options);
    co_await std::move(showing);
}

// Gives a local date and time to the minute, or "--" when the value is missing or invalid. For
// example, 2024-03-05 22:05 UTC reads "2024-03-06 01:05" where local time is three hours ahead.
QString _formatPurchasingDate(const std::optional<QDateTime> &value)
{
    if (!value || !value->isValid())
        return QStringLiteral("--");
    const QDateTime local = value->toLocalTime();
    // Pads to two places with zeros, so 7 becomes "07" and the texts keep one width.
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QString::number(local.date().year()) + QLatin1Char('-') + two(local.date().month()) + QLatin1Char('-') +
           two(local.date().day()) + QLatin1Char(' ') + two(local.time().hour()) + QLatin1Char(':') +
           two(local.time().minute());
}

// Finds the creation date of the invoice a return refers to. An order that is not a return, or has
// no parent id, is answered without a read. The service is a plain pointer used by the pending
// read, so it must stay alive until this completes.
QCoro::Task<std::optional<QDateTime>> _parentInvoiceDateOf(PurchasingItemsService *service, PurchasingOrderRequestModel order)
{
    if (!order.isReturn() || order.parentId.value_or(QString()).isEmpty())
        co_return std::nullopt;
    try {
        auto reading = service->getOrderRequestById(*order.parentId);
        const std::optional<PurchasingOrderRequestModel> parent = co_await std::move(reading);
        if (parent)
            co_return parent->createdAt;
    } catch (...) {
    }
    co_return std::nullopt;
}

// Does nothing when the order is not found or the calling widget has gone. Errors from reading the
// order or its lines are not caught here and reach the awaiting caller.
QCoro::Task<void> showPurchasingInvoiceDetailsForOrderRequestId(QWidget *context, QString orderRequestId)
{
    // Static, so the pointer to it stays valid while the coroutine is suspended; a local object in
    // a block would not give that.
    static PurchasingItemsService fallback;
    PurchasingItemsService *service = Registry::hasInstance() && Registry::instance().isRegistered<PurchasingItemsService>()
                                          ? &Registry::instance().get<PurchasingItemsService>()
                                          : &fallback;
    QPointer<QWidget> guard(context);
    auto reading = service->getOrderRequestById(orderRequestId);
    const std::optional<PurchasingOrderRequestModel> order = co_await std::move(reading);
    // Tested before the remaining reads, both because order is dereferenced below and to avoid
    // reading lines for a sheet that cannot be shown.
    if (!order || !guard)
        co_return;
    auto lining = service->getOrderRequestItems(orderRequestId);
    QList<QVariantMap> lines = co_await std::move(lining);
    auto dating = _parentInvoiceDateOf(service, *order);
    const std::optional<QDateTime> parentDate = co_await std::move(dating);
    // Tested again because the widget can be destroyed during either of the two reads since the
    // first test.
    if (!guard)
        co_return;
    _PurchasingInvoiceDetailSheet::Args args;
    args.order = *order;
    args.lines = std::move(lines);
    // Supplies the formatter that converts to local time, so the invoice date and the parent date
    // are not left to the unconverted fallback in the constructor.
    args.formatDate = &_formatPurchasingDate;
    args.parentInvoiceDate = parentDate;
    auto presenting = _presentPurchasingDetailSheet(guard, args);
    co_await std::move(presenting);
}
