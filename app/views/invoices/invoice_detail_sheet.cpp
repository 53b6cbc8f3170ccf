/*
 * Builds a scrolling, read-only view of one saved sale or return from values handed in by the
 * caller, and can show it as a sheet whose task finishes on closing. The constructor stores the
 * inputs and lays out the whole view once through _content; nothing here refreshes it afterwards,
 * so changed data needs a new widget. Small helpers make the rows, chips and tiles, which _content
 * stacks from the title down to the totals. The bank transfer text is decoded on demand, once for
 * the visa mark and once for the transfer rows. Export and resell run through callbacks, and their
 * controls exist only if the callback was given.
 */
#include "views/invoices/invoice_detail_sheet.h"

#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/utils/detach.h"
#include "core/utils/display_number.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/row_values.h"
#include "core/widgets/app_action_chip.h"
#include "core/helper/image_helper.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/modal_layer.h"
#include "core/utils/responsive.h"
#include "views/reports/widgets/report_export_busy.h"
#include "core/widgets/label_sides.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>

namespace {

// Half of a hundredth, the smallest unit the amounts show. Sums at or below it count as zero, so
// rounding residue such as 0.001 left in a split does not produce a payment part or a debt row.
constexpr double kEps = 0.005;

// Amounts as every screen writes them: two decimals and the pharmacy's currency symbol.
QString money2(double value)
{
    return CurrencyHelper::formatAmount(value);
}

// A stored amount written as above; a missing one is 0.
QString moneyOf(const QVariant &value)
{
    return money2(RowValues::toDouble(value));
}

// The stored value's own text form; "0" when missing.
QString storedText(const QVariant &value)
{
    // Used for the tax percentage, which is not an amount and so must not pass through money2. A
    // missing percentage gives the caption "Tax (0%)" instead of empty brackets.
    return RowValues::isNull(value) ? QStringLiteral("0") : RowValues::toText(value);
}

QFont sized(QFont font, double px, QFont::Weight weight)
{
    setFontPixelSize(font, px);
    font.setWeight(weight);
    return font;
}

// The font starts from the label's own, so the family is kept while size and weight change. The
// colour goes into the palette's WindowText role, the one a QLabel draws plain text with; without
// a colour the palette is left alone and the label follows its surroundings.
QLabel *text(const QString &value, double px, QFont::Weight weight, QWidget *parent,
             std::optional<QColor> color = std::nullopt)
{
    auto *label = new QLabel(value, parent);
    label->setFont(sized(label->font(), px, weight));
    if (color) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, *color);
        label->setPalette(p);
    }
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("invoiceDetailDivider"));
    return line;
}

// Keeps the JSON type in the variant, because _paidWithVisa tells a boolean, a number and a text
// apart by it. Arrays and objects have no branch of their own and end up as their JSON text.
QVariant fromJson(const nlohmann::json &j)
{
    if (j.is_string())
        return QString::fromStdString(j.get<std::string>());
    if (j.is_boolean())
        return j.get<bool>();
    // Must come before is_number, which is also true for integers. As a 64-bit integer a long
    // account number keeps its digits, where a double would start rounding above 2^53.
    if (j.is_number_integer())
        return QVariant::fromValue<qlonglong>(j.get<long long>());
    if (j.is_number())
        return j.get<double>();
    if (j.is_null())
        return QVariant();
    return QString::fromStdString(j.dump());
}

// A rounded, tinted chip on its own.
class ChipFrame : public QWidget {
public:
    ChipFrame(QColor accent, QWidget *parent) : QWidget(parent), accent_(accent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(accent_, 0.5), 1));
        p.setBrush(withOpacity(accent_, 0.1));
        // The 1-pixel pen is centred on the path, so the path sits half a pixel inside the widget.
        // For a width of 100 it runs from 0.5 to 99.5 and the stroke covers 0 to 100; without the
        // inset the outer half of the border would be clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QColor accent_;
};

} // namespace

// Three kinds of input meet here: a missing value and an unreadable text both go to formatQty as
// an empty optional, a number goes as it is, and a text is parsed first.
QString invoiceItemQty(const QVariant &value)
{
    if (RowValues::isNull(value))
        return formatQty(std::optional<double>());
    if (RowValues::isNumber(value))
        return formatQty(value.toDouble());
    bool ok = false;
    // The whole trimmed text has to be a number in the C locale: " 2.5 " reads as 2.5, while "2,5"
    // or "3 packs" sets ok to false and is passed on as no quantity.
    const double number = value.toString().trimmed().toDouble(&ok);
    return formatQty(ok ? std::optional<double>(number) : std::nullopt);
}

// The inputs are moved into the members first, since _content reads them from there. Passing no
// onExport or onResell simply leaves that control out of the title row.
InvoiceDetailSheet::InvoiceDetailSheet(QVariantMap order, QList<QVariantMap> lines, DateFormatter formatDate,
                                       ExportAction onExport, std::function<void()> onResell,
                                       std::optional<QString> bankTransferData,
                                       std::optional<QString> sourceInvoiceDate, bool inSheet, QWidget *parent)
    : QWidget(parent), order_(std::move(order)), lines_(std::move(lines)), formatDate_(std::move(formatDate)),
      onExport_(std::move(onExport)), onResell_(std::move(onResell)), bankTransferData_(std::move(bankTransferData)),
      sourceInvoiceDate_(std::move(sourceInvoiceDate))
{
    setObjectName(QStringLiteral("InvoiceDetailSheet"));
    // _content calls formatDate_ without checking it, and calling an empty std::function throws.
    // The fallback therefore has to be in place before _content runs; it shows the stored date
    // text unchanged, or nothing when there is none.
    if (!formatDate_)
        formatDate_ = [](const std::optional<QString> &t) { return t.value_or(QString()); };
    _content(inSheet);
}

// Names how the invoice was paid. Cash 50 alone gives just "cash", since the amount would only
// repeat the total. Cash 30, bank 10 and check 10 give two parts, cash with 30 and Bank with 20.
// Cash 30 with a debt of 20 gives cash with its 30, because that is not the full sum. A pure debt
// gives an empty text and so no payment row.
QString InvoiceDetailSheet::_paymentSplitLabel(const InvoiceMoneySplit &split)
{
    QList<QPair<QString, double>> parts;
    if (split.cash > kEps)
        parts << qMakePair(tx(u"كاش", u"cash", u"peşin"), split.cash);
    // Bank and check are shown as one part, so the threshold is applied to their sum and not to
    // each.
    if (split.bank + split.check > kEps)
        parts << qMakePair(tx(u"بنكي", u"Bank", u"Banka"), split.bank + split.check);
    if (parts.isEmpty())
        return QString();
    if (parts.size() == 1 && split.debt <= kEps)
        return parts.first().first;
    QStringList written;
    for (const auto &[name, amount] : parts)
        written << name + QLatin1Char(' ') + money2(amount);
    return written.join(QStringLiteral(" · "));
}

// Returns a map only when the text finally decodes to a JSON object. Missing or blank text,
// malformed JSON, and a number, an array or a text still nested after the third parse all give
// none, so callers need no error handling of their own for bad data.
std::optional<QVariantMap> InvoiceDetailSheet::_decodeBankTransfer(const std::optional<QString> &textIn)
{
    if (!textIn || textIn->trimmed().isEmpty())
        return std::nullopt;
    try {
        // The raw text is wrapped as a JSON string, not parsed, so the loop below handles the
        // first decoding like the later ones. {"is_visa":1} becomes an object after one pass; the
        // same object stored as a quoted JSON string takes two.
        nlohmann::json value = nlohmann::json(textIn->toStdString());
        // Decoded again while the result is still a text, at most three times.
        for (int i = 0; i < 3 && value.is_string(); ++i)
            value = nlohmann::json::parse(value.get<std::string>());
        if (!value.is_object())
            return std::nullopt;
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
        return map;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The flag may be stored as true, as the number 1 or as the text "1", and each counts as paid by
// card. Other values, including the text "true" and a missing key, do not.
bool InvoiceDetailSheet::_paidWithVisa() const
{
    const std::optional<QVariantMap> map = _bankTransferMap();
    if (!map)
        return false;
    const QVariant v = map->value(QStringLiteral("is_visa"));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (RowValues::isNumber(v))
        return v.toDouble() == 1;
    return v.typeId() == QMetaType::QString && v.toString() == QLatin1String("1");
}

void InvoiceDetailSheet::_runExport(const QString &kind)
{
    if (!onExport_)
        return;
    // The lambda carries its own copy of the callback, so it does not reach back into the member
    // of this widget when it is called.
    ExportAction action = onExport_;
    ReportExportBusy::startDetachedExport(ReportExportBusy::run(this, [action, kind]() { return action(kind); }));
}

// Makes one "label: value" line. The value takes all the remaining width and wraps, so long notes
// grow downwards, and its text can be selected for copying. The key makes the row's object name
// unique, while "label" and "value" recur in each row and have to be looked up inside their row.
QWidget *InvoiceDetailSheet::_detailRow(const QString &key, const QString &label, const QString &value)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("invoiceDetail_") + key);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    auto *l = text(label + QStringLiteral(": "), 13, QFont::Medium, row, ColorsManager::grayLight400());
    l->setObjectName(QStringLiteral("label"));
    auto *v = text(value, 13, QFont::Normal, row);
    v->setObjectName(QStringLiteral("value"));
    v->setWordWrap(true);
    alignBySides(v, Qt::AlignTrailing | Qt::AlignVCenter);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    h->addWidget(l);
    h->addWidget(v, 1);
    return row;
}

// Unlike _detailRow, the value does not wrap; the stretch between the two labels pushes it to the
// far side so that the amounts line up. Bold raises the sizes from 13 to 15 for the label and 16
// for the value, used for the grand total.
QWidget *InvoiceDetailSheet::_summaryRow(const QString &key, const QString &label, const QString &value, bool bold,
                                         std::optional<QColor> valueColor)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("invoiceSummary_") + key);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 3, 0, 3);
    auto *l = text(label, bold ? 15 : 13, bold ? QFont::Bold : QFont::Medium, row);
    l->setObjectName(QStringLiteral("label"));
    auto *v = text(value, bold ? 16 : 13, bold ? QFont::Bold : QFont::Normal, row, valueColor);
    v->setObjectName(QStringLiteral("value"));
    h->addWidget(l);
    h->addStretch(1);
    h->addWidget(v);
    return row;
}

QWidget *InvoiceDetailSheet::_visaMark()
{
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("invoiceDetailVisa"));
    auto *outer = new QHBoxLayout(holder);
    outer->setContentsMargins(0, 4, 0, 4);
    const QColor accent = ColorsManager::brandBlue();
    auto *chip = new ChipFrame(accent, holder);
    auto *h = new QHBoxLayout(chip);
    h->setContentsMargins(10, 6, 10, 6);
    auto *icon = new QLabel(chip);
    icon->setPixmap(ImageHelper::appSvgImage(QStringLiteral("card"), accent, 16, 16));
    h->addWidget(icon);
    auto *caption = text(tx(u"دُفع عبر بطاقة فيزا", u"Paid via Visa card", u"Visa kartı ile ödendi"), 12.5, QFont::Bold,
                         chip, accent);
    caption->setObjectName(QStringLiteral("label"));
    h->addWidget(caption);
    outer->addWidget(chip);
    // The stretch takes the leftover width, so the chip stays as wide as its icon and caption
    // instead of filling the row.
    outer->addStretch(1);
    return holder;
}

// Gives one row per transfer field that has a text, in the order of the list below, and an empty
// list when no transfer data decodes.
QList<QWidget *> InvoiceDetailSheet::_buildBankTransferRows()
{
    QList<QWidget *> rows;
    try {
        const std::optional<QVariantMap> map = _bankTransferMap();
        if (!map)
            return rows;
        struct Field {
            const char *key;
            QString label;
        };
        const QList<Field> fields{
            {"bank_number", tx(u"رقم الحساب / المحفظة", u"Account/wallet number", u"Hesap/cüzdan numarası")},
            {"transfer_bank", tx(u"البنك المرسل", u"Sending Bank", u"Gönderen Banka")},
            {"receiving_bank", tx(u"البنك المستلم", u"Receiving Bank", u"Alıcı Banka")},
            {"transfer_date", tx(u"تاريخ التحويل", u"Transfer Date", u"Transfer Tarihi")}};
        for (const Field &f : fields) {
            const QString value = RowValues::toText(map->value(QString::fromLatin1(f.key)));
            if (!value.isEmpty())
                rows << _detailRow(QString::fromLatin1(f.key), f.label, value);
        }
    } catch (const std::exception &) {
        // The rows made so far are already children of this sheet, so dropping them from the list
        // alone would leave them behind in it, outside any layout. The result is all the rows or
        // none.
        for (QWidget *w : rows)
            w->deleteLater();
        rows.clear();
    }
    return rows;
}

// Label and value share one rich-text QLabel so they can differ in colour and weight without a
// layout for each pair.
QWidget *InvoiceDetailSheet::_miniInfo(const QString &label, const QString &value, QWidget *parent)
{
    auto *l = new QLabel(parent);
    QFont f = sized(l->font(), 11, QFont::Normal);
    f.setFamilies({QStringLiteral("Cairo")});
    l->setFont(f);
    l->setTextFormat(Qt::RichText);
    const QString muted = cssColor(ColorsManager::grayLight400());
    // Both texts are escaped, so a "<" or "&" in them shows as typed and is not read as markup.
    // The three-argument arg() fills the places in one pass, so a "%1" inside a value is not
    // replaced in turn.
    l->setText(QStringLiteral("<span style=\"color:%1\">%2: </span><span style=\"font-weight:600\">%3</span>")
                   .arg(muted, label.toHtmlEscaped(), value.toHtmlEscaped()));
    // Screen readers get the plain text here, without the markup of the label.
    l->setAccessibleName(label + QStringLiteral(": ") + value);
    return l;
}

// One invoice line: the product name, a row of quantities with the unit price, and the amount. The
// amount is the line's stored total and is not recomputed from quantity and price, so it shows
// what was saved.
QWidget *InvoiceDetailSheet::_buildItemTile(const QVariantMap &line)
{
    auto *tile = new ChipFrame(ColorsManager::grayLight400(), this);
    tile->setObjectName(QStringLiteral("invoiceItemTile"));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 12, 12, 12);
    const QVariant product = line.value(QStringLiteral("product_name"));
    auto *name = text(RowValues::isNull(product) ? tx(u"صنف غير معروف", u"Unknown class", u"Bilinmeyen sınıf")
                                                 : RowValues::toText(product),
                      13, QFont::DemiBold, tile);
    name->setObjectName(QStringLiteral("itemName"));
    name->setWordWrap(true);
    column->addWidget(name);
    auto *infos = new QWidget(tile);
    infos->setObjectName(QStringLiteral("itemInfos"));
    auto *flow = new QHBoxLayout(infos);
    flow->setContentsMargins(0, 4, 0, 4);
    flow->setSpacing(16);
    const QList<QPair<QString, QString>> entries{
        {tx(u"علب", u"cans", u"kutular"), invoiceItemQty(line.value(QStringLiteral("packs_quantity")))},
        {tx(u"أشرطة", u"Tapes", u"Bantlar"), invoiceItemQty(line.value(QStringLiteral("strips_quantity")))},
        {tx(u"حبوب", u"pills", u"haplar"), invoiceItemQty(line.value(QStringLiteral("pills_quantity")))},
        {tx(u"إجمالي كمية", u"Total quantity", u"Toplam miktar"), invoiceItemQty(line.value(QStringLiteral("total_quantity")))},
        {tx(u"سعر الوحدة", u"Unit Price", u"Birim Fiyatı"), moneyOf(line.value(QStringLiteral("unit_price")))}};
    for (const auto &[label, value] : entries)
        flow->addWidget(_miniInfo(label, value, infos));
    flow->addStretch(1);
    column->addWidget(infos);
    auto *amount = text(tx(u"المبلغ", u"Amount", u"Tutar") + QStringLiteral(": ") +
                            moneyOf(line.value(QStringLiteral("total"))),
                        13, QFont::Bold, tile, ColorsManager::brandBlue());
    amount->setObjectName(QStringLiteral("itemAmount"));
    alignBySides(amount, Qt::AlignTrailing | Qt::AlignVCenter);
    column->addWidget(amount);
    return tile;
}

// Called once, from the constructor. The order of the addWidget calls is the order on screen, and
// rows that _detailRow and its siblings create under the sheet move to body when they enter its
// layout.
void InvoiceDetailSheet::_content(bool inSheet)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 12, 20, 12);
    if (inSheet) {
        outer->addWidget(AppSheet::dragHandle(this), 0, Qt::AlignHCenter);
        outer->addSpacing(16);
    }
    // Created without a parent because the scroll area below takes it over. Its layout is set
    // before that, as QScrollArea::setWidget requires for the content to become visible.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("invoiceDetailList"));
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    if (inSheet) {
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(body);
        outer->addWidget(scroll, 1);
    } else {
        auto *scroll = new SheetScrollArea(body, this);
        outer->addWidget(scroll, 1);
    }

    // Any type other than exactly "return", a missing one included, is laid out as a sale. The
    // flag decides on the source invoice date, the caption of the payment row and whether paid and
    // debt amounts are listed.
    const bool isReturn = RowValues::toText(order_.value(QStringLiteral("type"))) == QLatin1String("return");

    // Title row.
    auto *titleRow = new QHBoxLayout();
    auto *title = text(tx(u"تفاصيل الفاتورة", u"Invoice details", u"Fatura ayrıntıları"), 18, QFont::Bold, body);
    title->setObjectName(QStringLiteral("invoiceDetailTitle"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    if (onResell_) {
        // Copied so that the chip's handler owns the callback and does not depend on this pointer.
        auto resell = onResell_;
        auto *chip = new AppActionChip(QStringLiteral("repeat"), ColorsManager::brandBlue(), [resell] { resell(); },
                                       tx(u"إعادة البيع", u"Resell", u"Yeniden sat"), 18, body);
        chip->setObjectName(QStringLiteral("invoiceDetailResell"));
        chip->setAccessibleName(chip->toolTip());
        titleRow->addWidget(chip);
    }
    if (onExport_) {
        titleRow->addSpacing(6);
        const QString dot = QStringLiteral(" · ");
        const QString pdf = tx(u"ملف PDF", u"PDF File", u"PDF Dosyası");
        const QString excel = tx(u"ملف Excel", u"Excel File", u"Excel Dosyası");
        const QString print = tx(u"طباعة", u"Print", u"Yazdır");
        const QString caption = tx(u"تصدير", u"Export", u"Dışa aktar") + dot + pdf + dot + excel + dot + print;
        // The menu entries hold a guarded pointer, so an entry chosen after the sheet is destroyed
        // does nothing. They also keep kind as a bare char pointer, which is valid only because
        // string literals are passed; a temporary buffer would dangle.
        QPointer<InvoiceDetailSheet> self(this);
        auto entry = [self](const QString &name, const char *icon, const char *kind) {
            return DropdownItem{name, std::nullopt, true, QString::fromLatin1(icon), [self, kind] {
                                    if (self)
                                        self->_runExport(QString::fromLatin1(kind));
                                }};
        };
        CustomBtnSingleSelectDropdown::Args args;
        args.items = {entry(pdf, "pdf", "pdf"), entry(excel, "excel", "excel"), entry(print, "printer", "print")};
        args.isActionMenu = true;
        // The menu opens 16 px from the window's left edge in right-to-left layouts, else 160 px
        // left of its right edge, measured when it opens.
        auto placed = std::make_shared<QPointer<CustomBtnSingleSelectDropdown>>();
        // The builder has to be in args before the dropdown exists, so it cannot capture the menu
        // itself. It shares the placed holder instead, which is filled right after construction
        // and read on each click.
        args.buttonBuilder = [caption, placed](std::function<void()> toggle) -> QWidget * {
            auto open = [toggle, placed] {
                if (CustomBtnSingleSelectDropdown *menu = *placed) {
                    const bool rtl = menu->layoutDirection() == Qt::RightToLeft;
                    // Has to be set before toggle() opens the menu. With a window 700 wide the
                    // left edge lands at 540; one narrower than 160 gives 0 and not a negative
                    // position.
                    menu->setMenuLeft(rtl ? 16 : std::max(0, menu->window()->width() - 160));
                }
                toggle();
            };
            auto *chip = new AppActionChip(QStringLiteral("share"), ColorsManager::brandBlue(), open, caption);
            chip->setAccessibleName(caption);
            return chip;
        };
        auto *menu = new CustomBtnSingleSelectDropdown(args, body);
        menu->setObjectName(QStringLiteral("invoiceDetailExport"));
        *placed = menu;
        titleRow->addWidget(menu);
    }
    list->addLayout(titleRow);
    list->addWidget(divider(body));

    // Detail rows.
    list->addWidget(_detailRow(QStringLiteral("number"), tx(u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası"),
                               DisplayNumber::ofRow(order_)));
    const QVariant customer = order_.value(QStringLiteral("customer_name"));
    list->addWidget(_detailRow(QStringLiteral("customer"), tx(u"الزبون", u"Customer", u"Müşteri"),
                               RowValues::isNull(customer) ? tx(u"زبون طيار", u"Pilot customer", u"Pilot müşteri")
                                                           : RowValues::toText(customer)));
    const QString employee = RowValues::toText(order_.value(QStringLiteral("employee_name")));
    if (!employee.isEmpty())
        list->addWidget(_detailRow(QStringLiteral("employee"), tx(u"اسم الموظف", u"Employee Name", u"Çalışan Adı"), employee));
    list->addWidget(_detailRow(QStringLiteral("date"), tx(u"التاريخ", u"Date", u"Tarih"),
                               formatDate_(RowValues::toOptionalText(order_.value(QStringLiteral("created_at"))))));
    // Needs both a return and a non-empty date; a source date passed along with a sale is ignored.
    if (isReturn && sourceInvoiceDate_ && !sourceInvoiceDate_->isEmpty())
        list->addWidget(_detailRow(QStringLiteral("sourceDate"),
                                   tx(u"تاريخ الفاتورة الأصلية", u"Original invoice date", u"Orijinal fatura tarihi"),
                                   formatDate_(sourceInvoiceDate_)));
    const InvoiceMoneySplit split = PaymentMethodMatch::splitOfRow(order_);
    const QString payment = _paymentSplitLabel(split);
    if (!payment.isEmpty())
        list->addWidget(_detailRow(QStringLiteral("payment"),
                                   isReturn ? tx(u"طريقة الاسترداد", u"Recovery method", u"Kurtarma yöntemi")
                                            : tx(u"طريقة الدفع", u"Payment Method", u"Ödeme Yöntemi (İade)"),
                                   payment));
    if (_paidWithVisa())
        list->addWidget(_visaMark());
    // Sales only. Cash 30 with debt 20 lists both 30 as paid and 20 as debt. Cash 50 without debt
    // lists neither, since the total says it already. A debt of 50 with nothing paid lists the
    // debt alone.
    if (!isReturn) {
        const double paid = split.cash + split.bank + split.check;
        if (paid > kEps && split.debt > kEps)
            list->addWidget(_detailRow(QStringLiteral("paidAmount"), tx(u"المبلغ المدفوع", u"Paid Amount", u"Ödenen Tutar"),
                                       money2(paid)));
        if (split.debt > kEps)
            list->addWidget(_detailRow(QStringLiteral("debit"), tx(u"دين", u"Debit", u"Borç"), money2(split.debt)));
    }
    for (QWidget *row : _buildBankTransferRows())
        list->addWidget(row);
    const QString notes = RowValues::toText(order_.value(QStringLiteral("notes")));
    if (!notes.isEmpty())
        list->addWidget(_detailRow(QStringLiteral("notes"), tx(u"ملاحظات", u"Notes", u"Notlar"), notes));

    // Lines.
    list->addSpacing(12);
    auto *items = text(tx(u"الأصناف", u"Items", u"Ürünler"), 16, QFont::DemiBold, body);
    items->setObjectName(QStringLiteral("invoiceDetailItems"));
    list->addWidget(items);
    list->addSpacing(8);
    // Without lines the heading stays and no tile follows.
    for (const QVariantMap &line : lines_) {
        list->addWidget(_buildItemTile(line));
        list->addSpacing(8);
    }

    // Totals, as amounts are written everywhere.
    list->addWidget(divider(body));
    // These figures are the stored ones, each read from its own column of the order. Nothing
    // checks that subtotal, discount and tax add up to the total.
    list->addWidget(_summaryRow(QStringLiteral("subtotal"), tx(u"المجموع الفرعي", u"Subtotal", u"Ara toplam"),
                                moneyOf(order_.value(QStringLiteral("sub_total")))));
    list->addWidget(_summaryRow(QStringLiteral("discount"), tx(u"الخصم", u"Discount", u"İndirim"),
                                moneyOf(order_.value(QStringLiteral("discount")))));
    list->addWidget(_summaryRow(QStringLiteral("tax"),
                                tx(u"الضريبة", u"Tax", u"Vergi") + QStringLiteral(" (") +
                                    storedText(order_.value(QStringLiteral("tax_percentage"))) + QStringLiteral("%)"),
                                moneyOf(order_.value(QStringLiteral("tax")))));
    list->addWidget(divider(body));
    list->addWidget(_summaryRow(QStringLiteral("total"), tx(u"الإجمالي", u"Total", u"Toplam"),
                                moneyOf(order_.value(QStringLiteral("total"))), true, ColorsManager::brandBlue()));
    list->addSpacing(20);
    // Absorbs spare height when the content is shorter than the view, so the rows stay together at
    // the top instead of spreading out.
    list->addStretch(1);
}

namespace {
// Turns the sheet's result task into one without a value, so callers of open can wait for closing
// but get no result. The task is taken by value and thus lives in this coroutine's frame until it
// finishes.
QCoro::Task<void> untilClosed(QCoro::Task<QVariant> shown)
{
    co_await std::move(shown);
}
} // namespace

QCoro::Task<void> InvoiceDetailSheet::open(QWidget *context, QVariantMap order, QList<QVariantMap> lines,
                                           DateFormatter formatDate, ExportAction onExport,
                                           std::function<void()> onResell, std::optional<QString> bankTransferData,
                                           std::optional<QString> sourceInvoiceDate)
{
    // Not a coroutine itself: the builder copies the inputs before anything is suspended.
    AppSheet::Options options;
    options.maxWidth = 700;
    options.maxHeight = 750;
    options.draggable = DraggableSheetSizes{0.85, 0.5, 0.95};
    // The captured copies are handed to the widget by copy, not moved out, so each call of the
    // builder can make a complete sheet. Whether the content gets a drag handle is decided by the
    // argument the builder receives.
    AppSheet::SheetBuilder builder = [=](bool inSheet) -> QWidget * {
        return new InvoiceDetailSheet(order, lines, formatDate, onExport, onResell, bankTransferData,
                                      sourceInvoiceDate, inSheet);
    };
    return untilClosed(AppSheet::show(context, std::move(builder), options));
}
