/*
 * Turns an order row, its line rows and its money split into report data, and renders that data as
 * spreadsheet rows or as a PDF with optional page images. Line cells become text at once, while
 * the totals stay numbers until they are printed, so the sheet and the PDF draw on the same
 * figures. The page is put together from boxes that each pair a height function with a paint
 * function; both must use the same insets and widths, or neighbouring boxes overlap. The
 * asynchronous entry collects fonts, branding and direction first and then lays out on a pool
 * thread. The loaded fonts are the state shared between the threads, guarded by a mutex.
 */
#include "services/pos_invoice_report.h"

#include "core/helper/localization_helper.h"
#include "core/utils/clock.h"
#include "core/utils/display_number.h"
#include "core/utils/bidi_safe_text.h"
#include "core/utils/row_values.h"
#include "services/manual_invoices/manual_invoice_pdf.h"
#include "services/pdf_document_parts.h"

#include <QCoroFuture>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QtConcurrent>

#include <cmath>
#include <stdexcept>

using namespace PdfDocumentParts;

namespace {

const QColor kGrid = QColor(0x61, 0x61, 0x61);
const QColor kHeaderFill = QColor(0xE0, 0xE0, 0xE0);
const QColor kBrandFill = QColor(0xF5, 0xF5, 0xF5);
const QColor kBrandBorder = QColor(0x75, 0x75, 0x75);
const QColor kReturnTitle = QColor(0xEF, 0x6C, 0x00);
// The width at which a signature label wraps, and the most that the dotted rule under it may take.
constexpr double kSlotWidth = 150;

// Free text (names, address, notes) keeps its own direction: that of its first strong letter.
Qt::LayoutDirection ownDirection(const QString &text, bool rtl)
{
    // Only a right-to-left finding overrides the page; any other result, such as that for a text
    // of digits, takes the page's direction.
    return pdfTextDirectionOf(text) == PdfTextDirection::RightToLeft ? Qt::RightToLeft : pageDirection(rtl);
}


// One text block: wrapped, in the given font, colour, side and direction.
PdfBox textBox(const QString &text, const QFont &font, const QColor &color, Qt::Alignment side,
               Qt::LayoutDirection direction)
{
    // Both functions hold copies of the text and font, because the box is measured and painted
    // after this call has returned. They must keep using the same font and wrapping, since the
    // layout reserves exactly the height reported here.
    return PdfBox{[text, font](double width) { return PdfMeasure::textHeight(font, text, width); },
                  [=](QPainter &p, const QRectF &rect) {
                      paintPdfText(p, rect, text, font, color, side | Qt::AlignTop, direction, true);
                  }};
}

void strokeRect(QPainter &p, const QRectF &rect, const QColor &color, double width)
{
    p.setPen(QPen(color, width));
    // Without this the painter would fill the rectangle with whatever brush was set before and
    // cover what is already drawn inside. The pen and brush stay changed for the caller.
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
}

QString dayMonthYear(const QDate &d)
{
    return ReportExportService::_two(d.day()) + QLatin1Char('/') + ReportExportService::_two(d.month()) +
           QLatin1Char('/') + QString::number(d.year());
}

// A number text with two decimals; an empty text stays empty, other text is kept as stored.
QString lineAmount(const QVariant &value)
{
    // "12.5" becomes "12.50" and 3 becomes "3.00", while a text such as "abc" is printed as it is,
    // so an odd stored value stays visible instead of turning into 0.
    const QString text = PosInvoiceReport::_text(value);
    if (text.isEmpty())
        return text;
    bool ok = false;
    // Text is parsed in the C locale whatever the report language is: "12.5" is a number, "12,5"
    // is not and is printed unchanged.
    const double number = RowValues::isNumber(value) ? value.toDouble(&ok) : text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return text;
    return PosInvoiceReport::_money(number);
}

// The five totals labels and the three payment labels, in their printed order.
QStringList totalsLabels(AppLanguage l)
{
    return {pick(l, u"المبلغ قبل الضريبة", u"Amount before tax", u"Vergi öncesi tutar"),
            pick(l, u"الخصم", u"Discount", u"İndirim"),
            pick(l, u"المبلغ بعد الخصم", u"After Discount", u"İndirim Sonrası"),
            pick(l, u"الضريبة", u"Tax", u"Vergi"),
            pick(l, u"مبلغ الفاتورة", u"Final Invoice Amount", u"Son Fatura Tutarı")};
}

QStringList paymentLabels(AppLanguage l)
{
    return {pick(l, u"كاش", u"cash", u"peşin"), pick(l, u"بنكي", u"Bank", u"Banka"),
            pick(l, u"على الحساب", u"On account", u"Hesaba")};
}

// Parallel to totalsLabels: callers loop over the amounts and take the label at the same index, so
// an amount added here without a label there reads past the end of the labels.
QList<double> totalsAmounts(const PosInvoiceReportData &d)
{
    // Only the third figure is computed: a subtotal of 100 with a discount of 10 gives 90. The
    // final amount is the order's own total and is not recalculated from the rows above it.
    return {d.subTotal, d.discount, d.subTotal - d.discount, d.tax, d.total};
}

// Paired by index with paymentLabels, under the same rule as the totals.
QList<double> paymentAmounts(const PosInvoiceReportData &d)
{
    return {d.cashPart, d.bankPart, d.onAccountPart};
}

QString agingTitle(AppLanguage l)
{
    return pick(l, u"رصيد الحساب حسب عمر الدين", u"Account balance by debt age", u"Borç yaşına göre hesap bakiyesi");
}

// Empty until the first successful load in _fonts(). A failed load leaves it empty, so the next
// call tries again.
std::optional<PdfFonts> loadedFonts;

} // namespace

// ---- document data -------------------------------------------------------------------------------

QString PosInvoiceReport::_money(double value)
{
    QString text = QString::number(value, 'f', 2);
    // Rounding a small negative such as -0.004 gives "-0.00"; the sign is dropped there, while
    // -0.01 keeps it.
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

// Null, unreadable and non-finite values count as 0, unlike in lineAmount, because these figures
// go into arithmetic and must be numbers. The text " 12.5 " gives 12.5 and "abc" gives 0.
double PosInvoiceReport::_toDouble(const QVariant &value)
{
    if (RowValues::isNull(value))
        return 0;
    bool ok = false;
    const double number = RowValues::isNumber(value) ? value.toDouble(&ok) : value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

QString PosInvoiceReport::_text(const QVariant &value)
{
    return RowValues::toText(value).trimmed();
}

QString PosInvoiceReport::_unitLabel(AppLanguage language, const QVariant &dosageForm)
{
    const QString text = _text(dosageForm);
    if (!text.isEmpty()) {
        const QString name = LocalizationHelper::parseLocalized(text, languageCode(language)).trimmed();
        // A name that is blank or just "_" counts as missing, so the line shows the general word
        // for a unit instead.
        if (!name.isEmpty() && name != QLatin1String("_"))
            return name;
    }
    return pick(language, u"وحدة", u"unit", u"adet");
}

// Fills up with empty cells and does not shorten: a row that already has count cells or more comes
// back unchanged.
QStringList PosInvoiceReport::_pad(QStringList cells, int count)
{
    while (cells.size() < count)
        cells << QString();
    return cells;
}

// Falls back to the trimmed input when no valid date comes out of it: "2024-02-30" is printed as
// it stands, and a blank text gives an empty one.
QString PosInvoiceReport::formatDayMonthYear(const std::optional<QString> &text)
{
    const QString t = text.value_or(QString()).trimmed();
    if (t.isEmpty())
        return t;
    const auto parts = RowValues::parseIsoParts(t);
    if (!parts)
        return t;
    const QDate d(parts->year, parts->month, parts->day);
    return d.isValid() ? dayMonthYear(d) : t;
}

QString PosInvoiceReport::formatHourMinute(const std::optional<QString> &text)
{
    const QString t = text.value_or(QString()).trimmed();
    const auto parts = t.isEmpty() ? std::nullopt : RowValues::parseIsoParts(t);
    // Unlike the date, an unreadable time gives an empty text. The document head prints date and
    // time side by side from the same stored value, so returning the input here would show it
    // twice.
    if (!parts || !QDate(parts->year, parts->month, parts->day).isValid())
        return QString();
    return ReportExportService::_two(parts->hour) + QLatin1Char(':') + ReportExportService::_two(parts->minute);
}

// Collects everything the outputs need, so that they no longer look at the database rows. Missing
// columns do not fail: amounts fall back to 0, and the customer and unit to a general label.
PosInvoiceReportData PosInvoiceReport::fromOrder(const QVariantMap &order, const QList<QVariantMap> &lineRows,
                                                 const InvoiceMoneySplit &split, AppLanguage l,
                                                 std::optional<CustomerDebtAging> aging)
{
    PosInvoiceReportData d;
    // Any type other than exactly "return" is titled and coloured as a sale.
    d.isReturn = RowValues::toText(order.value(QStringLiteral("type"))) == QLatin1String("return");
    for (int i = 0; i < lineRows.size(); ++i) {
        const QVariantMap &row = lineRows.at(i);
        PosInvoiceLine line;
        // The printed number is the position in lineRows, counted from 1, so the caller's row
        // order decides it.
        line.number = QString::number(i + 1);
        line.itemName = _text(row.value(QStringLiteral("product_name")));
        line.expiryDate = formatDayMonthYear(_text(row.value(QStringLiteral("item_expire_date"))));
        line.unit = _unitLabel(l, row.value(QStringLiteral("dosage_form_name")));
        line.quantity = lineAmount(row.value(QStringLiteral("total_quantity")));
        line.price = lineAmount(row.value(QStringLiteral("unit_price")));
        line.amount = lineAmount(row.value(QStringLiteral("total")));
        d.lines << line;
    }
    d.title = d.isReturn ? pick(l, u"مردود - فاتورة", u"Return - invoice", u"İade - fatura")
                         : pick(l, u"فاتورة بيع", u"Bill of sale", u"Satış faturası");
    d.invoiceNumber = DisplayNumber::ofRow(order);
    const std::optional<QString> created = RowValues::toOptionalText(order.value(QStringLiteral("created_at")));
    d.date = formatDayMonthYear(created);
    d.time = formatHourMinute(created);
    d.customerName = _text(order.value(QStringLiteral("customer_name")));
    // The fallback label is stored as the customer name itself, so it also ends up in the file
    // name.
    if (d.customerName.isEmpty())
        d.customerName = pick(l, u"زبون طيار", u"Pilot customer", u"Pilot müşteri");
    d.notes = _text(order.value(QStringLiteral("notes")));
    d.subTotal = _toDouble(order.value(QStringLiteral("sub_total")));
    d.discount = _toDouble(order.value(QStringLiteral("discount")));
    d.tax = _toDouble(order.value(QStringLiteral("tax")));
    d.total = _toDouble(order.value(QStringLiteral("total")));
    d.cashPart = split.cash;
    // Checks have no row of their own in the payment box: a bank part of 40 and a check of 60 are
    // printed as 100 under the bank label.
    d.bankPart = split.bank + split.check;
    d.onAccountPart = split.debt;
    d.aging = std::move(aging);
    return d;
}

// The cells of a line must come in the order of headers(), because sheet and item table match the
// two by position.
QList<QStringList> PosInvoiceReport::rowsOf(const PosInvoiceReportData &data)
{
    QList<QStringList> rows;
    for (const PosInvoiceLine &line : data.lines)
        rows << line.cells();
    return rows;
}

// The number of titles is also the width of the sheet, and the item table's list of column widths
// must have one entry for each of them.
QStringList PosInvoiceReport::headers(AppLanguage l)
{
    return {pick(l, u"الرقم", u"No.", u"No."),
            pick(l, u"اسم الصنف", u"Item Name", u"Ürün Adı"),
            pick(l, u"تاريخ الانتهاء", u"Expiry Date", u"Son Kullanma Tarihi"),
            pick(l, u"الوحدة", u"Unit", u"Birim"),
            pick(l, u"الكمية", u"Quantity", u"Miktar"),
            pick(l, u"السعر", u"Price", u"Fiyat"),
            pick(l, u"المبلغ", u"Amount", u"Tutar")};
}

// Gives the rows below the titles, without the title row itself. Two lines without ageing make 12
// rows: 2 lines, a blank, 5 totals, a blank and 3 payments; ageing adds 4 more.
QList<QStringList> PosInvoiceReport::excelRows(AppLanguage l, const PosInvoiceReportData &data)
{
    // All rows are built to this width, which is 7 with the present titles.
    const int n = int(headers(l).size());
    const QStringList empty = _pad({}, n);
    auto labelRow = [n](const QString &label, double amount) {
        QStringList row = _pad({}, n);
        // Label and amount take the last two columns, so with 7 columns the amount at index 6
        // stands under the line amounts and the label under the prices.
        row[n - 2] = label;
        row[n - 1] = _money(amount);
        return row;
    };
    QList<QStringList> rows = rowsOf(data);
    rows << empty;
    const QList<double> totals = totalsAmounts(data);
    for (int i = 0; i < totals.size(); ++i)
        rows << labelRow(totalsLabels(l)[i], totals[i]);
    rows << empty;
    const QList<double> payments = paymentAmounts(data);
    for (int i = 0; i < payments.size(); ++i)
        rows << labelRow(paymentLabels(l)[i], payments[i]);
    // The ageing titles fill all 7 columns of the sheet; a longer ageing list would make these
    // rows wider than the rest, as _pad does not cut.
    if (data.aging) {
        rows << empty;
        rows << _pad({agingTitle(l)}, n);
        rows << _pad(agingHeaders(l), n);
        rows << _pad(agingValues(*data.aging), n);
    }
    return rows;
}

// Builds a name without an extension. Customer "A/B  Co" with number "S-12" gives
// "invoice_A_B_Co_S_12"; an empty part is left out together with its underscore.
QString PosInvoiceReport::fileNameFor(const PosInvoiceReportData &data)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1F]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    static const QRegularExpression notAlnum(QStringLiteral("[^A-Za-z0-9]"));
    QString customer = data.customerName;
    // Forbidden and control characters go first, one underscore for each, so a tab is replaced
    // here and is no longer part of a run of spaces below.
    customer.replace(forbidden, QStringLiteral("_"));
    // Trimming has to come before the next step, which would turn spaces at the ends into
    // underscores.
    customer = customer.trimmed();
    customer.replace(spaces, QStringLiteral("_"));
    // Keeps the file name short; the cut comes last so that it counts the characters that really
    // end up in the name.
    customer = customer.left(40);
    QString number = data.invoiceNumber;
    // Stricter than for the customer: each character other than an ASCII letter or digit becomes
    // an underscore, while the customer keeps letters of any script.
    number.replace(notAlnum, QStringLiteral("_"));
    QString name = QStringLiteral("invoice");
    if (!customer.isEmpty())
        name += QLatin1Char('_') + customer;
    if (!number.isEmpty())
        name += QLatin1Char('_') + number;
    return name;
}

// ---- ageing --------------------------------------------------------------------------------------

QStringList PosInvoiceReport::agingHeaders(AppLanguage l)
{
    return {pick(l, u"من 0 إلى 30", u"0 – 30", u"0 – 30"),
            pick(l, u"من 31 إلى 60", u"31 – 60", u"31 – 60"),
            pick(l, u"من 61 إلى 90", u"61 – 90", u"61 – 90"),
            pick(l, u"من 91 إلى 120", u"91 – 120", u"91 – 120"),
            pick(l, u"أكثر من 120", u"Over 120", u"120'den fazla"),
            pick(l, u"الإجمالي", u"Total", u"Toplam"),
            pick(l, u"تاريخ آخر حركة", u"Last movement date", u"Son hareket tarihi")};
}

// Follows the order of agingHeaders: the buckets, their total, the last movement. With 7 titles,
// buckets() has to give five figures, because agingBox reads a value for each title.
QStringList PosInvoiceReport::agingValues(const CustomerDebtAging &aging)
{
    QStringList values;
    for (double bucket : aging.buckets())
        values << _money(bucket);
    values << _money(aging.total());
    // The movement is converted to local time before its day is taken: at three hours ahead of
    // UTC, 22:30 UTC on 4 May is printed as 5 May. Without a movement the cell stays empty, so the
    // column count holds.
    values << (aging.lastMovementAt() ? dayMonthYear(aging.lastMovementAt()->toLocalTime().date()) : QString());
    return values;
}

PdfBox PosInvoiceReport::agingBox(AppLanguage l, const CustomerDebtAging &aging, bool rtl)
{
    const PdfFonts fonts = _fonts();
    QFont titleFont = fonts.font(9, true);
    titleFont.setUnderline(true);
    QStringList titles = agingHeaders(l), values = agingValues(aging);
    // Table cells are laid out from left to right, so a right-to-left page needs both lists turned
    // round by hand. Reversing just one would put the figures under the wrong titles.
    if (rtl) {
        std::reverse(titles.begin(), titles.end());
        std::reverse(values.begin(), values.end());
    }
    PdfTable table;
    table.grid = kGrid;
    // The 6 added to each column width below is this padding on both sides; change the two
    // together.
    table.paddingH = 3;
    table.paddingV = 4;
    table.repeatHeader = false;
    PdfTableRow head, body;
    head.fill = kHeaderFill;
    const QFont headFont = fonts.font(8, true), bodyFont = fonts.font(8);
    for (int c = 0; c < titles.size(); ++c) {
        // The prepared text is what gets measured as well as printed, so the width fits the
        // characters actually drawn.
        const QString title = pdfText(titles[c], rtl), value = pdfText(values[c], rtl);
        head.cells << PdfTableCell{title, std::nullopt, true, 8, Qt::black, std::nullopt};
        body.cells << PdfTableCell{value, std::nullopt, false, 8, Qt::black, std::nullopt};
        // Natural widths, scaled by the engine to fill the width.
        table.widths << std::max(PdfMeasure::textWidth(headFont, title), PdfMeasure::textWidth(bodyFont, value)) + 6;
    }
    table.rows << head << body;
    return column({textBox(pdfText(agingTitle(l), rtl), titleFont, Qt::black, startSide(rtl), pageDirection(rtl)),
                   gap(5), PdfPageLayout::tableBox(table, fonts, pageDirection(rtl))});
}

// ---- the PDF -------------------------------------------------------------------------------------

PdfFonts PosInvoiceReport::_fonts()
{
    static QMutex mutex;
    // Held through the whole load, so that two threads asking first do not both read the assets,
    // and through the copy made on return.
    QMutexLocker lock(&mutex);
    if (!loadedFonts) {
        const Result<PdfAssets> assets = ReportPdfTheme::fontAssets();
        if (!assets)
            throw std::runtime_error(assets.failure().message().toStdString());
        // Cairo Regular serves as the base and the bold face of this document.
        const std::optional<QString> regular = ReportPdfTheme::ttfFromAsset(assets.value().regularFont);
        // The regular font is required, whereas a missing fallback font is replaced by the regular
        // one below.
        if (!regular || regular->isEmpty())
            throw std::runtime_error("The document font could not be read.");
        PdfFonts fonts;
        fonts.regular = *regular;
        fonts.bold = *regular;
        fonts.fallback = ReportPdfTheme::ttfFromAsset(assets.value().fallbackFont).value_or(*regular);
        loadedFonts = fonts;
    }
    return *loadedFonts;
}

// Builds the page header: the framed brand box, then the bands with title, date, number and
// customer. Organization name, address and logo are left out when empty, and the bands move up.
PdfBox PosInvoiceReport::_documentHead(const PdfBranding &branding, const PosInvoiceReportData &data, bool rtl,
                                       AppLanguage l)
{
    const PdfFonts fonts = _fonts();
    auto label = [&](const QString &text, bool bold = true, double size = 9, QColor color = Qt::black) {
        return ManualInvoicePdf::_label(text, rtl, bold, size, fonts, color);
    };
    const QString name = bidiSafe(branding.orgName.value_or(QString()).trimmed());
    const QString address = bidiSafe(branding.orgAddress.value_or(QString()).trimmed());
    // An image that is set but null counts as no logo, so no empty space is reserved for it.
    const std::optional<QImage> logo = branding.orgLogo && !branding.orgLogo->isNull() ? branding.orgLogo : std::nullopt;

    QList<PdfBox> centre;
    if (!name.isEmpty())
        centre << textBox(name, fonts.font(11, true), Qt::black, Qt::AlignAbsolute | Qt::AlignHCenter,
                          ownDirection(name, rtl));
    if (!address.isEmpty())
        centre << gap(2) << textBox(address, fonts.font(7.5), kGrid, Qt::AlignAbsolute | Qt::AlignHCenter,
                                    ownDirection(address, rtl));
    const PdfBox middle = column(centre);
    // The logo takes 42 plus a gap of 10. The same 52 stay free at the other end, so that name and
    // address are centred in the whole box and not in what the logo leaves over.
    const double side = logo ? 42 + 10 : 0, balance = logo ? 52 : 0;
    QList<PdfBox> inner;
    if (logo || !centre.isEmpty()) {
        // The centre text is measured at the width left between logo and balance: of 500, 396
        // remain. The paint function works out the same width, so the lines wrap as they were
        // measured.
        inner << PdfBox{[=](double width) { return std::max(logo ? 42.0 : 0.0, middle.height(width - side - balance)); },
                        [=](QPainter &p, const QRectF &rect) {
                            const double mw = rect.width() - side - balance;
                            const double mh = middle.height(mw);
                            // The logo at the start side, the balancing box at the end side.
                            const double logoX = rtl ? rect.right() - 42 : rect.left();
                            const double middleX = rtl ? rect.left() + balance : rect.left() + side;
                            if (logo)
                                drawFitted(p, QRectF(logoX, rect.center().y() - 21, 42, 42), *logo);
                            // Logo and text are each centred on the middle line of the box,
                            // whichever of them is taller.
                            middle.paint(p, QRectF(middleX, rect.center().y() - mh / 2, mw, mh));
                        }};
        inner << gap(12);
    }
    const QString phone = branding.orgPhone.value_or(QString()).trimmed();
    inner << ManualInvoicePdf::_band(rtl, label(pick(l, u"رقم الهاتف", u"Phone no.", u"Telefon no.") + QStringLiteral(" :  ") + phone),
                                     label(pick(l, u"رقم الفاكس", u"Fax no.", u"Faks no.") + QStringLiteral(" :")));
    const PdfBox innerBox = column(inner);
    // The 20 and 16 are the insets of the paint function below, 10 at each side and 8 above and
    // below.
    const PdfBox brand{[innerBox](double width) { return innerBox.height(width - 20) + 16; },
                       [innerBox](QPainter &p, const QRectF &rect) {
                           QPainterPath path;
                           path.addRoundedRect(rect, 4, 4);
                           p.fillPath(path, kBrandFill);
                           p.setPen(QPen(kBrandBorder, 0.6));
                           p.setBrush(Qt::NoBrush);
                           p.drawPath(path);
                           innerBox.paint(p, rect.adjusted(10, 8, -10, -8));
                       }};

    return column({brand, gap(8),
                   ManualInvoicePdf::_band(rtl, label(data.title, true, 12, data.isReturn ? kReturnTitle : Qt::black),
                                           label(pick(l, u"الأصل", u"Original", u"Asıl")),
                                           label(pick(l, u"رقم المشتغل المرخص", u"Licensed pharmacist no.",
                                                     u"Ruhsatlı eczacı no."))),
                   gap(6),
                   ManualInvoicePdf::_band(rtl,
                                           label(pick(l, u"التاريخ", u"Date", u"Tarih") + QStringLiteral(" : ") +
                                                     data.date + QStringLiteral("   ") + data.time,
                                                 false),
                                           label(pick(l, u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası") +
                                                     QStringLiteral(": ") + data.invoiceNumber,
                                                 true, 8)),
                   gap(3),
                   ManualInvoicePdf::_band(rtl, label(pick(l, u"الاسم", u"Name", u"Ad") + QStringLiteral(" : ") +
                                                          data.customerName,
                                                      false)),
                   gap(10)});
}

PdfTable PosInvoiceReport::_itemsTable(const QStringList &titles, const QList<QStringList> &rows, bool rtl)
{
    // One width for each entry of headers(), in that order, with the item name widest at 4.2.
    // Titles and rows have already been through applyRtlColumnOrder, while these widths have not,
    // so the direction is passed along.
    return invoiceItemsTable(titles, rows, {0.7, 4.2, 1.4, 1.3, 1.0, 1.0, 1.1}, rtl, 8);
}

PdfTableCell PosInvoiceReport::_boxCell(const QString &text, Qt::Alignment alignment, bool bold, bool rtl)
{
    return PdfTableCell{pdfText(text, rtl), std::nullopt, bold, 8.5, Qt::black, alignment};
}

PdfBox PosInvoiceReport::_totalsBox(AppLanguage l, const PosInvoiceReportData &data, bool rtl)
{
    PdfTable table;
    table.grid = kGrid;
    table.paddingH = 6;
    table.paddingV = 4;
    table.repeatHeader = false;
    // Left to right: the narrow column first; it holds the amount on right-to-left pages.
    table.widths = {1.0, 1.6};
    const QList<double> amounts = totalsAmounts(data);
    for (int i = 0; i < amounts.size(); ++i) {
        // The final row is bold and shaded, so the invoice total has to stay the last entry of
        // totalsAmounts.
        const bool last = i == amounts.size() - 1;
        const PdfTableCell label = _boxCell(totalsLabels(l)[i], startSide(rtl), true, rtl);
        const PdfTableCell amount = _boxCell(_money(amounts[i]), Qt::AlignAbsolute | Qt::AlignHCenter, last, rtl);
        PdfTableRow row;
        // The cells swap with the direction but the widths do not: on a left-to-right page the
        // label takes the narrow column and the amount the wide one.
        row.cells = rtl ? QVector<PdfTableCell>{amount, label} : QVector<PdfTableCell>{label, amount};
        if (last)
            row.fill = kHeaderFill;
        table.rows << row;
    }
    return PdfPageLayout::tableBox(table, _fonts(), pageDirection(rtl));
}

PdfBox PosInvoiceReport::_boxTitle(const QString &text, bool rtl)
{
    const QFont font = _fonts().font(8.5, true);
    const QString shown = pdfText(text, rtl);
    // The title is a single unwrapped line, so its height does not depend on the width offered; 6
    // is the 3 above and below it.
    return PdfBox{[font, shown](double) { return PdfMeasure::textHeight(font, shown, 1e4, false) + 6; },
                  [font, shown, rtl](QPainter &p, const QRectF &rect) {
                      // The tab is as wide as its text plus 10 at each side, but no wider than the
                      // box it heads.
                      const double w = std::min(PdfMeasure::textWidth(font, shown) + 20, rect.width());
                      const QRectF tab(rtl ? rect.right() - w : rect.left(), rect.top(), w, rect.height());
                      p.fillRect(tab, kHeaderFill);
                      strokeRect(p, tab, kGrid, 0.5);
                      paintPdfText(p, tab.adjusted(10, 3, -10, -3), shown, font, Qt::black,
                                   Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignVCenter, pageDirection(rtl));
                  }};
}

PdfBox PosInvoiceReport::_paymentBox(AppLanguage l, const PosInvoiceReportData &data, bool rtl)
{
    const PdfFonts fonts = _fonts();
    QList<PdfBox> lines;
    const QList<double> amounts = paymentAmounts(data);
    for (int i = 0; i < amounts.size(); ++i)
        lines << gap(3)
              << ManualInvoicePdf::_band(rtl, ManualInvoicePdf::_label(paymentLabels(l)[i], rtl, false, 8.5, fonts),
                                         std::nullopt,
                                         ManualInvoicePdf::_label(_money(amounts[i]), rtl, true, 9, fonts))
              << gap(3);
    const PdfBox body = column(lines);
    // The frame's insets, 10 at the sides and 6 above and below, are counted here and taken off
    // again when painting.
    const PdfBox box{[body](double width) { return body.height(width - 20) + 12; },
                     [body](QPainter &p, const QRectF &rect) {
                         strokeRect(p, rect, kGrid, 0.5);
                         body.paint(p, rect.adjusted(10, 6, -10, -6));
                     }};
    return column({_boxTitle(pick(l, u"تفاصيل الدفع", u"Payment details", u"Ödeme ayrıntıları"), rtl), box});
}

PdfBox PosInvoiceReport::_totalsBand(AppLanguage l, const PosInvoiceReportData &data, bool rtl)
{
    const PdfBox payment = _paymentBox(l, data, rtl), totals = _totalsBox(l, data, rtl);
    constexpr double between = 14;
    return PdfBox{[=](double width) {
                      // At a width of 514 each box gets 250, with 14 between them. The taller box
                      // sets the height of the band, and the painting must split the width in the
                      // same way.
                      const double half = (width - between) / 2;
                      return std::max(payment.height(half), totals.height(half));
                  },
                  [=](QPainter &p, const QRectF &rect) {
                      const double half = (rect.width() - between) / 2;
                      // The payment box at the start side, both aligned at the top.
                      const QRectF start(rtl ? rect.right() - half : rect.left(), rect.top(), half, payment.height(half));
                      // Each box is painted at its own height, so the shorter one is not stretched
                      // to match the other.
                      const QRectF end(rtl ? rect.left() : rect.right() - half, rect.top(), half, totals.height(half));
                      payment.paint(p, start);
                      totals.paint(p, end);
                  }};
}

// Draws a title bar with a framed text box right below it. The title follows the page's direction,
// the notes follow their own, so an Arabic note on a left-to-right page is set from the right.
PdfBox PosInvoiceReport::_notesBox(AppLanguage l, const QString &notes, bool rtl)
{
    const PdfFonts fonts = _fonts();
    const QFont titleFont = fonts.font(8.5, true), bodyFont = fonts.font(8.5);
    const QString title = pdfText(pick(l, u"ملاحظات", u"Notes", u"Notlar"), rtl);
    const QString text = bidiSafe(notes);
    const Qt::LayoutDirection direction = ownDirection(text, rtl);
    auto titleHeight = [titleFont, title](double width) { return PdfMeasure::textHeight(titleFont, title, width - 16) + 6; };
    // The 16 taken from the width is 8 at each side; the 16 added to the height is 6 above and 10
    // below, as in the paint function.
    auto bodyHeight = [bodyFont, text](double width) { return PdfMeasure::textHeight(bodyFont, text, width - 16) + 16; };
    return PdfBox{[=](double width) { return titleHeight(width) + bodyHeight(width); },
                  [=](QPainter &p, const QRectF &rect) {
                      const QRectF bar(rect.left(), rect.top(), rect.width(), titleHeight(rect.width()));
                      p.fillRect(bar, kHeaderFill);
                      strokeRect(p, bar, kGrid, 0.5);
                      paintPdfText(p, bar.adjusted(8, 3, -8, -3), title, titleFont, Qt::black,
                                   startSide(rtl) | Qt::AlignVCenter, pageDirection(rtl));
                      const QRectF box(rect.left(), bar.bottom(), rect.width(), bodyHeight(rect.width()));
                      strokeRect(p, box, kGrid, 0.5);
                      // AlignAbsolute keeps Qt from mirroring left and right for right-to-left
                      // text; the side has already been chosen here.
                      const Qt::Alignment own =
                          Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
                      paintPdfText(p, box.adjusted(8, 6, -8, -10), text, bodyFont, Qt::black, own | Qt::AlignTop,
                                   direction, true);
                  }};
}

PdfBox PosInvoiceReport::_signatures(AppLanguage l, bool rtl)
{
    const PdfFonts fonts = _fonts();
    const QFont labelFont = fonts.font(9, true), ruleFont = fonts.font(9);
    const QString rule(90, QLatin1Char('.'));
    // Returns a cell that is told its side later, since the band decides where each slot stands.
    // The label and font are captured by value because the cell outlives this function.
    auto slot = [=](const QString &label) -> PdfCell {
        const QString shown = pdfText(label, rtl);
        return [=](Qt::Alignment side) {
            const double ruleHeight = PdfMeasure::textHeight(ruleFont, QStringLiteral("."), kSlotWidth, false);
            auto labelHeight = [=] { return PdfMeasure::textHeight(labelFont, shown, kSlotWidth); };
            auto paint = [=](QPainter &p, const QRectF &rect) {
                const double w = std::min(kSlotWidth, rect.width());
                double x = rect.left();
                // The side decides where the slot stands within a wider cell: centred, at the
                // right, or else at the left edge.
                if (side & Qt::AlignHCenter)
                    x = rect.left() + (rect.width() - w) / 2;
                else if (side & Qt::AlignRight)
                    x = rect.right() - w;
                const double lh = labelHeight();
                paintPdfText(p, QRectF(x, rect.top(), w, lh), shown, labelFont, Qt::black,
                             Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignTop, pageDirection(rtl), true);
                // The 22 between label and rule is part of the height reported below; both have to
                // change together.
                const QRectF ruleRect(x, rect.top() + lh + 22, w, ruleHeight);
                p.save();
                // The row of 90 dots is cut where the slot ends, so its length need not be worked
                // out from the font. Saving and restoring the painter keeps the clip from hiding
                // whatever is painted next.
                p.setClipRect(ruleRect);
                paintPdfText(p, ruleRect, rule, ruleFont, Qt::black, Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignTop,
                             Qt::LeftToRight);
                p.restore();
            };
            return PdfBox{[=](double) { return labelHeight() + 22 + ruleHeight; }, paint};
        };
    };
    return ManualInvoicePdf::_band(rtl, slot(pick(l, u"اسم المستلم", u"Receiver name", u"Teslim alan adı")),
                                   slot(pick(l, u"توقيع المستلم", u"Receiver signature", u"Teslim alan imzası")),
                                   slot(pick(l, u"توقيع المشتغل المرخص", u"Licensed pharmacist signature",
                                            u"Ruhsatlı eczacı imzası")));
}

// Lays out the whole document and throws a runtime_error when no PDF comes out. It runs on a
// worker thread, so branding, direction and print date come in as arguments instead of being asked
// for here.
_BuiltPdf PosInvoiceReport::buildDocument(const PosInvoiceReportData &data, AppLanguage l, const PdfBranding &branding,
                                          bool rtl, const QString &printDate, bool withPages, int dpi)
{
    const PdfFonts fonts = _fonts();
    // Titles and rows are reordered in one call, so the columns cannot drift apart.
    const auto ordered = ReportExportService::applyRtlColumnOrder(headers(l), rowsOf(data), rtl);
    const PdfFooter footer = ReportPdfTheme::footer(
        fonts, branding.appLogo, [l](int n, int total) { return ReportExportService::pageLabel(n, total, l); },
        pick(l, u"تاريخ الطباعة", u"Print Date", u"Baskı Tarihi") + QStringLiteral(": ") + printDate);

    PdfSection section;
    section.orientation = QPageLayout::Portrait;
    section.margins = QMarginsF(26, 22, 26, 38);
    section.direction = pageDirection(rtl);
    section.fonts = fonts;
    section.header = _documentHead(branding, data, rtl, l);
    section.footerHeight = footer.height;
    section.paintFooter = footer.paint;
    section.body << PdfBlock::ofTable(_itemsTable(ordered.first, ordered.second, rtl));
    section.body << PdfBlock::ofBox(gap(12)) << PdfBlock::ofBox(_totalsBand(l, data, rtl));
    // Notes of nothing but spaces print no box, also when the data was not built by fromOrder.
    const QString notes = data.notes.trimmed();
    if (!notes.isEmpty())
        section.body << PdfBlock::ofBox(gap(10)) << PdfBlock::ofBox(_notesBox(l, notes, rtl));
    if (data.aging)
        section.body << PdfBlock::ofBox(gap(12)) << PdfBlock::ofBox(agingBox(l, *data.aging, rtl));
    section.body << PdfBlock::ofBox(gap(22)) << PdfBlock::ofBox(_signatures(l, rtl));

    const PdfPageLayout layout({section});
    QString error;
    const std::optional<QByteArray> pdf = layout.toPdf(fileNameFor(data), &error);
    if (!pdf)
        throw std::runtime_error(error.toStdString());
    _BuiltPdf built{*pdf, {}, layout.pageCount()};
    // The images come from the same layout as the PDF, so their page breaks agree. They are drawn
    // on request only.
    if (withPages)
        built.pngPages = layout.toPngPages(dpi);
    return built;
}

// A dpi of 0 or less gives the PDF without page images. Failures of the layout reach the caller as
// a runtime_error from the awaited task.
QCoro::Task<_BuiltPdf> PosInvoiceReport::buildPdfWithPages(PosInvoiceReportData data, AppLanguage language, int dpi)
{
    _fonts(); // read once, on this side, so that the worker only lays out
    // The worker gets copies held in this frame (never the parameters themselves).
    const PosInvoiceReportData job = data;
    const AppLanguage l = language;
    const int resolution = dpi;
    // Branding, direction and date are settled before the worker starts, which then needs nothing
    // from the export service's current settings.
    const PdfBranding branding = co_await ReportExportService::currentBranding();
    const bool rtl = ReportExportService::exportIsRtl();
    const QString printDate = dayMonthYear(Clock::now().date());
    const bool withPages = resolution > 0;
    auto future = QtConcurrent::run([job, l, branding, rtl, printDate, withPages, resolution]()
                                        -> std::pair<_BuiltPdf, QString> {
        // The error crosses the thread as text, because QtConcurrent would hand on a foreign
        // exception as a QUnhandledException and its message would be lost to the caller.
        try {
            return {buildDocument(job, l, branding, rtl, printDate, withPages, resolution), QString()};
        } catch (const std::exception &error) {
            const QString text = QString::fromUtf8(error.what());
            // An empty text means success on the other side, so an exception without a message
            // needs a substitute to be noticed.
            return {_BuiltPdf{}, text.isEmpty() ? QStringLiteral("unknown error") : text};
        }
    });
    std::pair<_BuiltPdf, QString> built = co_await future;
    if (!built.second.isEmpty())
        throw std::runtime_error(built.second.toStdString());
    co_return built.first;
}

QCoro::Task<QByteArray> PosInvoiceReport::buildPdf(PosInvoiceReportData data, AppLanguage language)
{
    // The task first, so that no temporary with a destructor sits inside the awaited expression.
    auto building = buildPdfWithPages(data, language, 0);
    const _BuiltPdf built = co_await std::move(building);
    co_return built.pdf;
}
