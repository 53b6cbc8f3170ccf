/*
 * Lays out a purchase invoice or purchase return as a right-to-left PDF in the job's language and
 * gives back its bytes. build hands the work to a worker thread, where buildDocument stacks the
 * heading lines, the table of rowsOf, the totals and, when the job has one, the aging box. The
 * small helpers return boxes made of two functions, one giving the height for a width and one
 * painting; the two must agree, or the content would not fit the space reserved for it. The column
 * order is shared by headers, rowsOf and the table widths, so a change to one has to be made in
 * all three. Errors cross from the worker as text and are thrown again to the awaiting caller.
 */
#include "services/purchasing_items/purchase_invoice_pdf.h"

#include "core/utils/bidi_safe_text.h"
#include "core/utils/quantity_formatter.h"
#include "core/utils/row_values.h"
#include "services/pdf_document_parts.h"
#include "services/pos_invoice_report.h"

#include <QCoroFuture>
#include <QPainter>
#include <QtConcurrent>

#include <algorithm>
#include <stdexcept>

using namespace PdfDocumentParts;

namespace {

constexpr bool kRtl = true; // the document runs right to left whatever the interface language
const QColor kHeaderGrey = QColor::fromRgbF(0.933, 0.933, 0.933);
const QColor kRule = QColor(0x9E, 0x9E, 0x9E);

double number(const QVariantMap &row, const char *key)
{
    return RowValues::toDouble(row.value(QLatin1String(key)));
}

// Bidi-safe, and isolated so that a Latin text keeps its own order inside the right-to-left page
// (an English "No." keeps its full stop at its end).
QString safe(const QString &text)
{
    return isolatedText(pdfText(text, kRtl));
}

// Two texts on one line: the first at the start side, the second at the end side.
PdfBox twoEnds(const QString &start, const QString &end, const QFont &font, double above = 0, double below = 0)
{
    // Prepared once and captured by value, because the box's functions run after this call has
    // returned.
    const QString a = safe(start), b = safe(end);
    // Each text has half the width, and the line is as high as the taller of the two. Measuring
    // and painting both use this function, so the height reserved is the height painted in.
    auto lineHeight = [=](double width) {
        return std::max(PdfMeasure::textHeight(font, a, width / 2, false), PdfMeasure::textHeight(font, b, width / 2, false));
    };
    // With 2 above and 2 below, as _pdfRow passes, a text 15 high takes 19.
    return PdfBox{[=](double width) { return above + lineHeight(width) + below; },
                  [=](QPainter &p, const QRectF &rect) {
                      const QRectF line(rect.left(), rect.top() + above, rect.width(), lineHeight(rect.width()));
                      paintPdfText(p, line, a, font, Qt::black, startSide(kRtl) | Qt::AlignVCenter, Qt::RightToLeft);
                      paintPdfText(p, line, b, font, Qt::black, endSide(kRtl) | Qt::AlignVCenter, Qt::RightToLeft);
                  }};
}

PdfBox textLine(const QString &text, const QFont &font)
{
    const QString t = safe(text);
    return PdfBox{[=](double width) { return PdfMeasure::textHeight(font, t, width); },
                  [=](QPainter &p, const QRectF &rect) {
                      paintPdfText(p, rect, t, font, Qt::black, startSide(kRtl) | Qt::AlignTop, Qt::RightToLeft, true);
                  }};
}

PdfBox divider()
{
    // A fixed height with the rule through its middle, which leaves 4.5 free above and below it.
    return PdfBox{[](double) { return 9.0; },
                  [](QPainter &p, const QRectF &rect) {
                      p.setPen(QPen(kRule, 0.6));
                      const double y = rect.top() + rect.height() / 2;
                      p.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
                  }};
}

// One summary row: label and amount at the two ends, 11 points, or 14 points bold.
PdfBox _pdfRow(const PdfFonts &fonts, const QString &label, const QString &value, bool bold = false)
{
    return twoEnds(label, value, fonts.font(bold ? 14 : 11, bold), 2, 2);
}

// The caller appends the value to the label before the text is made bidi-safe, so label and value
// are isolated as one piece.
QString label(AppLanguage l, QStringView ar, QStringView en, QStringView tr)
{
    return pick(l, ar, en, tr) + QStringLiteral(": ");
}

} // namespace

// None when there are neither strips nor pills, and rowsOf then shows the bare quantity. In the
// call below pills come before strips, while the unit letters that follow are the same in each
// interface language.
std::optional<QString> purchaseBreakdownSuffix(const QVariantMap &line)
{
    const double strips = number(line, "strips_quantity");
    const double pills = number(line, "pills_quantity");
    if (strips == 0 && pills == 0)
        return std::nullopt;
    return formatPackBreakdown(number(line, "packs_quantity"), pills, strips, QString(), QStringLiteral(u"ش"),
                               QStringLiteral(u"ح"), QStringLiteral(" "));
}

// Each UTF-16 unit other than an ASCII letter or digit becomes one underscore, Arabic letters and
// digits included: INV-12/3 gives purchase_invoice_INV_12_3.pdf. Numbers that differ only in such
// characters therefore share a file name, and an empty number gives purchase_invoice_.pdf.
QString PurchaseInvoicePdf::fileNameFor(const QString &documentNumber)
{
    QString name = documentNumber;
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (!keep)
            c = QLatin1Char('_');
    }
    return QStringLiteral("purchase_invoice_") + name + QStringLiteral(".pdf");
}

// In reading order, No. first, and in step with the cells of rowsOf; buildDocument reverses both.
QStringList PurchaseInvoicePdf::headers(AppLanguage l)
{
    return {pick(l, u"الرقم", u"No.", u"No."),
            pick(l, u"الصنف", u"Item", u"Ürün"),
            pick(l, u"الكمية", u"Quantity", u"Miktar"),
            pick(l, u"الإضافي (بونص)", u"Bonus", u"Bonus"),
            pick(l, u"سعر التكلفة", u"Cost Price", u"Maliyet Fiyatı"),
            pick(l, u"الخصم", u"Discount", u"İndirim"),
            pick(l, u"المبلغ", u"Amount", u"Tutar")};
}

// Falls back to the cost price only when the unit price is null; a unit price of 0 is a price and
// is kept. Drafts made from an invoice choose their unit price by the same rule.
double PurchaseInvoicePdf::linePrice(const QVariantMap &line)
{
    return RowValues::isNull(line.value(QStringLiteral("unit_price"))) ? number(line, "cost_price")
                                                                        : number(line, "unit_price");
}

QString PurchaseInvoicePdf::wholeNumber(double value)
{
    // Rounding a small negative such as -0.4 to no decimals gives the text -0, which is shown as
    // 0.
    const QString text = QString::number(value, 'f', 0);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString PurchaseInvoicePdf::money(double value)
{
    return PosInvoiceReport::_money(value);
}

// Numbers the lines from 1 in the order given. The amount is worked out here from quantity, price
// and discount: 10 at 5 with 10 percent off is 50 - 5 = 45. The bonus has its own column and is
// not charged.
QList<QStringList> PurchaseInvoicePdf::rowsOf(const QList<QVariantMap> &lines)
{
    QList<QStringList> rows;
    rows.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QVariantMap &line = lines[i];
        const double quantity = number(line, "quantity");
        const double price = linePrice(line);
        const double discount = number(line, "discount");
        QString quantityText = formatQty(quantity);
        if (const std::optional<QString> suffix = purchaseBreakdownSuffix(line))
            quantityText += QStringLiteral(" (") + *suffix + QStringLiteral(")");
        const QString name = RowValues::toText(line.value(QStringLiteral("product_name")));
        rows << QStringList{QString::number(i + 1),
                            RowValues::isNull(line.value(QStringLiteral("product_name"))) ? QStringLiteral("--") : name,
                            quantityText,
                            formatQty(number(line, "bonus")),
                            money(price),
                            wholeNumber(discount) + QLatin1Char('%'),
                            money(quantity * price - quantity * price * discount / 100)};
    }
    return rows;
}

// Works only from the job and the fonts, and build calls it off the calling thread, so anything it
// needs from elsewhere, such as the formatted date, has to be put in the job beforehand. Throws
// when no PDF can be made.
_BuiltPdf PurchaseInvoicePdf::buildDocument(const PurchaseInvoicePdfJob &job)
{
    const PdfFonts fonts = PosInvoiceReport::_fonts();
    const AppLanguage l = job.language;
    const PurchasingOrderRequestModel &order = job.order;
    const bool isReturn = order.isReturn();
    const QString title = isReturn ? pick(l, u"مردود شراء", u"Purchase Return", u"Alış İadesi")
                                   : pick(l, u"فاتورة شراء", u"Purchase invoice", u"Alış faturası");
    const PdfBranding &b = job.branding;
    const PdfFooter footer = ReportPdfTheme::footer(
        fonts, b.appLogo, [l](int n, int total) { return ReportExportService::pageLabel(n, total, l); });

    PdfSection section;
    section.orientation = QPageLayout::Portrait;
    section.margins = QMarginsF(24, 24, 24, 40);
    section.direction = Qt::RightToLeft;
    section.fonts = fonts;
    section.header = ReportPdfTheme::pharmacyHeader(fonts, b.orgLogo, b.orgAddress.value_or(QString()),
                                                    b.orgName.value_or(QString()), b.orgPhone.value_or(QString()),
                                                    title, QString(), QString(), kRtl);
    section.footerHeight = footer.height;
    section.paintFooter = footer.paint;

    QList<PdfBox> top;
    top << twoEnds(label(l, u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası") + order.displayNumber(),
                   label(l, u"التاريخ", u"Date", u"Tarih") + job.dateText, fonts.font(10));
    top << gap(4)
        << textLine(label(l, u"مورد", u"supplier", u"Tedarikçi Şirket") + order.supplierName.value_or(QStringLiteral("--")),
                    fonts.font(12));
    const QString notes = order.notes.value_or(QString()).trimmed();
    if (!notes.isEmpty())
        top << textLine(label(l, u"ملاحظات", u"Notes", u"Notlar") + notes, fonts.font(12));
    top << divider() << gap(6);
    section.body << PdfBlock::ofBox(column(top));

    // The cells are supplied in reverse (Amount first), so that No. stands at the right edge.
    PdfTable table;
    table.widths = {0.6, 3.2, 1.5, 0.9, 1.2, 1.0, 1.3};
    // Widths, titles and the cells of each row are all reversed. If one were left out, the width
    // of 3.2 meant for the item name would fall to another column.
    std::reverse(table.widths.begin(), table.widths.end());
    table.repeatHeader = true;
    PdfTableRow head;
    head.fill = kHeaderGrey;
    QStringList titles = headers(l);
    std::reverse(titles.begin(), titles.end());
    for (const QString &t : titles)
        head.cells << PdfTableCell{safe(t), std::nullopt, true, 10, Qt::black, std::nullopt};
    table.headerRows << head;
    // Taken by value because the cells are reversed in place.
    for (QStringList cells : rowsOf(job.lines)) {
        std::reverse(cells.begin(), cells.end());
        PdfTableRow row;
        for (const QString &c : cells)
            row.cells << PdfTableCell{safe(c), std::nullopt, false, 9, Qt::black, std::nullopt};
        table.rows << row;
    }
    section.body << PdfBlock::ofTable(table);

    QList<PdfBox> totals;
    totals << gap(12) << divider();
    // The totals are the order's stored figures, not sums of the rows above, so they show what was
    // saved with the order.
    totals << _pdfRow(fonts, pick(l, u"المجموع الفرعي", u"Subtotal", u"Ara toplam"), money(order.subTotal));
    totals << _pdfRow(fonts, pick(l, u"الخصم", u"Discount", u"İndirim"), money(order.discount));
    // The rate has one decimal place, so 14 prints as 14.0% beside the tax amount.
    totals << _pdfRow(fonts,
                      pick(l, u"الضريبة", u"Tax", u"Vergi") + QStringLiteral(" (") +
                          QString::number(order.taxPercentage, 'f', 1) + QStringLiteral("%)"),
                      money(order.tax));
    totals << divider();
    totals << _pdfRow(fonts, pick(l, u"إجمالي الفاتورة", u"Total invoice", u"Toplam Fatura"), money(order.total), true);
    section.body << PdfBlock::ofBox(column(totals));
    if (job.aging)
        section.body << PdfBlock::ofBox(gap(14)) << PdfBlock::ofBox(PosInvoiceReport::agingBox(l, *job.aging, kRtl));

    const PdfPageLayout layout({section});
    QString error;
    const std::optional<QByteArray> pdf = layout.toPdf(title, &error);
    // The layout's own error text becomes the exception's message, which build passes on.
    if (!pdf)
        throw std::runtime_error(error.toStdString());
    return _BuiltPdf{*pdf, {}, layout.pageCount()};
}

QCoro::Task<QByteArray> PurchaseInvoicePdf::build(PurchaseInvoicePdfJob job)
{
    PosInvoiceReport::_fonts(); // read on this side, so that the worker only lays out
    const PurchaseInvoicePdfJob copy = std::move(job);
    // The worker catches its exceptions and returns them as text beside the bytes; a text that is
    // not empty is the only sign of failure.
    auto future = QtConcurrent::run([copy]() -> std::pair<QByteArray, QString> {
        try {
            return {buildDocument(copy).pdf, QString()};
        } catch (const std::exception &error) {
            const QString text = QString::fromUtf8(error.what());
            // An exception without a message needs a text here, since an empty one would pass for
            // success and hand the caller empty bytes.
            return {QByteArray(), text.isEmpty() ? QStringLiteral("unknown error") : text};
        }
    });
    // The worker holds its own copy of the job, so nothing the caller does during this wait can
    // change the document.
    const std::pair<QByteArray, QString> built = co_await future;
    if (!built.second.isEmpty())
        throw std::runtime_error(built.second.toStdString());
    co_return built.first;
}
