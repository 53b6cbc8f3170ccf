/*
 * Builds the printable form of a manual invoice: PDF bytes and, on request, PNG pages from the
 * same layout. buildDocument gathers fonts, images and text rows, then stacks boxes and one table
 * into a single section. A box pairs a height function with a paint function, and the two must use
 * the same widths and paddings, or neighbouring blocks overlap. The lambdas capture by value
 * because they run after the method that made them has returned. buildInWorker runs the same path
 * on a pool thread; the cached font set is the one piece of state shared between threads.
 */
#include "services/manual_invoices/manual_invoice_pdf.h"

#include "services/pdf_document_parts.h"

#include "core/utils/bidi_safe_text.h"
#include "services/report_export_service.h"
#include "services/report_pdf_theme.h"

#include <QCoroFuture>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QtConcurrent>

#include <cmath>
#include <stdexcept>

// Empty until _fonts succeeds once, then kept for the life of the process. It is read and written
// only under the mutex inside _fonts.
std::optional<PdfFonts> ManualInvoicePdf::_loadedFonts;

using namespace PdfDocumentParts;

namespace {

const QColor kGrid = QColor(0x61, 0x61, 0x61);
const QColor kHeaderFill = QColor(0xE0, 0xE0, 0xE0);
const QColor kFooterGrey = QColor(0x75, 0x75, 0x75);
const QColor kHeadBox = QColor(0xF5, 0xF5, 0xF5);
// Preferred width of a signature slot; placed() narrows it when a third of the page is smaller
// than this.
constexpr double kSlotWidth = 150;
constexpr double kStampBox = 95;

// Blank lines stay as empty entries, so "a\n\nb" gives three and the spacing typed by the user
// survives. A carriage return before the line feed belongs to the same break.
QStringList splitLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\\r?\\n"));
    return text.split(breaks);
}


// A column of paragraphs, each in its own direction, aligned as given (centred or to one side).
struct Paragraph {
    QString text;
    QFont font;
    Qt::LayoutDirection direction;
};

// An empty paragraph is measured as one space, so that a blank line still takes up a line's
// height.
double paragraphsHeight(const QList<Paragraph> &paragraphs, double width)
{
    double h = 0;
    for (const Paragraph &p : paragraphs)
        h += PdfMeasure::textHeight(p.font, p.text.isEmpty() ? QStringLiteral(" ") : p.text, width);
    return h;
}

// Stacks the paragraphs from the top of the rectangle, measuring each again with the rule used in
// paragraphsHeight. The rectangle must therefore be as wide as the width given there, or the text
// wraps differently and runs past the reserved height.
void paintParagraphs(QPainter &painter, const QRectF &rect, const QList<Paragraph> &paragraphs, Qt::Alignment horizontal)
{
    double y = rect.top();
    for (const Paragraph &p : paragraphs) {
        const double h = PdfMeasure::textHeight(p.font, p.text.isEmpty() ? QStringLiteral(" ") : p.text, rect.width());
        // A blank paragraph draws nothing but still moves y down.
        if (!p.text.isEmpty())
            paintPdfText(painter, QRectF(rect.left(), y, rect.width(), h), p.text, p.font, Qt::black,
                         horizontal | Qt::AlignTop, p.direction, true);
        y += h;
    }
}

// Places a block of the given width against one side of the rectangle.
QRectF placed(const QRectF &rect, double width, Qt::Alignment side)
{
    // A block wider than its rectangle is cut to fit, so x never falls left of the rectangle. For
    // example, 150 in a rectangle 180 wide starts 15 from the left when centred and 30 from the
    // left when placed right.
    width = std::min(width, rect.width());
    double x = rect.left();
    if (side & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2;
    else if (side & Qt::AlignRight)
        x = rect.right() - width;
    return QRectF(x, rect.top(), width, rect.height());
}

} // namespace

// Returns a copy, so callers go on using their fonts after the lock is released. Throws when the
// assets or the regular font cannot be read.
PdfFonts ManualInvoicePdf::_fonts()
{
    static QMutex mutex;
    // The lock is held through the whole load, so a second thread arriving meanwhile waits for the
    // result instead of loading again.
    QMutexLocker lock(&mutex);
    if (!_loadedFonts) {
        const Result<PdfAssets> assets = ReportPdfTheme::fontAssets();
        if (!assets)
            throw std::runtime_error(assets.failure().message().toStdString());
        PdfFonts fonts = ReportPdfTheme::themeFromAssets(assets.value());
        // Checked before the cache is filled: a failed attempt leaves _loadedFonts empty, and the
        // next call tries again.
        if (fonts.regular.isEmpty())
            throw std::runtime_error("The document font could not be read.");
        _loadedFonts = fonts;
    }
    return *_loadedFonts;
}

QString ManualInvoicePdf::money(double value)
{
    return QString::number(value, 'f', 2);
}

// Whole numbers print without decimals, others with up to three and no trailing zeros: 2 gives
// "2", 1.5 goes from "1.500" to "1.5", and 0.0004 goes from "0.000" to "0".
QString ManualInvoicePdf::formatQuantity(double value)
{
    // The limit keeps the cast to qint64 in range. Larger values take the path below, where zeros
    // are stripped only as far back as the decimal point.
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'f', 3);
    // Text without a point, such as that of an infinite value, must not lose its final characters.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative such as -0.0004 rounds to "-0.000" and is stripped to "-0", which would look
    // odd on paper.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// The order of these five titles is the order of the cells in rowsOf and of the widths in
// _itemsTable; change all three together.
QStringList ManualInvoicePdf::headers(AppLanguage l)
{
    return {pick(l, u"الرقم", u"No.", u"No."), pick(l, u"اسم الصنف", u"Item Name", u"Ürün Adı"),
            pick(l, u"الكمية", u"Quantity", u"Miktar"), pick(l, u"السعر", u"Price", u"Fiyat"),
            pick(l, u"المبلغ", u"Amount", u"Tutar")};
}

QList<QStringList> ManualInvoicePdf::rowsOf(const ManualInvoice &invoice)
{
    QList<QStringList> rows;
    int n = 0;
    // The number counts the lines that printableLines returns, not positions in the form, so the
    // printed numbering has no gaps.
    for (const ManualInvoiceLine &line : invoice.printableLines()) {
        rows << QStringList{QString::number(++n), line.name.trimmed(), formatQuantity(line.quantity),
                            money(line.price), money(line.amount())};
    }
    return rows;
}

// Gives a name without an extension; blank parts are left out together with their underscore.
// Number "12/7" and customer " City  Clinic " give "manual_invoice_12_7_City_Clinic".
QString ManualInvoicePdf::fileNameFor(const ManualInvoice &invoice)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1F]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    auto clean = [](QString text) {
        // Forbidden characters go first, and these include tabs and line feeds, so each of those
        // becomes its own underscore. Only the remaining whitespace is trimmed at the ends and
        // collapsed in runs.
        text.replace(forbidden, QStringLiteral("_"));
        text = text.trimmed();
        text.replace(spaces, QStringLiteral("_"));
        return text;
    };
    // Only the customer part is shortened, to 40 characters after cleaning; the invoice number is
    // kept whole.
    const QString customer = clean(invoice.customerName).left(40);
    const QString number = clean(invoice.invoiceNumber);
    QStringList parts{QStringLiteral("manual_invoice")};
    if (!number.isEmpty())
        parts << number;
    if (!customer.isEmpty())
        parts << customer;
    return parts.join(QLatin1Char('_'));
}

// A missing, empty, oversized or undecodable image gives no value, so the invoice is printed
// without it instead of failing. The size is tested before any decoding work is done.
std::optional<QImage> ManualInvoicePdf::_image(const std::optional<PharmacySeal> &seal)
{
    if (!seal || seal->bytes.isEmpty() || seal->bytes.size() > PharmacySealsService::kMaxImageBytes)
        return std::nullopt;
    QImage image = QImage::fromData(seal->bytes);
    if (image.isNull())
        return std::nullopt;
    return image;
}

// Makes one centred paragraph per line of text. With boldFirstLine, the first is bold and two
// sizes larger, so a header set at 10 opens at 12.
PdfBox ManualInvoicePdf::_freeText(const QString &text, double fontSize, bool rtl, bool boldFirstLine)
{
    const PdfFonts fonts = _fonts();
    QList<Paragraph> paragraphs;
    const QStringList lines = splitLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        const bool first = boldFirstLine && i == 0;
        const QFont font = fonts.font(first ? fontSize + 2 : fontSize, first);
        // A line detected as right to left keeps that direction on any page; every other line
        // follows the page.
        const Qt::LayoutDirection direction =
            pdfTextDirectionOf(lines[i]) == PdfTextDirection::RightToLeft ? Qt::RightToLeft : pageDirection(rtl);
        paragraphs << Paragraph{bidiSafe(lines[i]), font, direction};
    }
    return PdfBox{[paragraphs](double width) { return paragraphsHeight(paragraphs, width); },
                  [paragraphs](QPainter &p, const QRectF &rect) {
                      paintParagraphs(p, rect, paragraphs, Qt::AlignAbsolute | Qt::AlignHCenter);
                  }};
}

// Fixes the font, text and colour now but leaves the side open: _band calls the returned cell with
// the side that suits its position. The shared font set is touched only when no fonts are passed
// in.
PdfCell ManualInvoicePdf::_label(const QString &text, bool rtl, bool bold, double fontSize,
                                 const std::optional<PdfFonts> &fonts, const QColor &color)
{
    const QFont font = (fonts ? *fonts : _fonts()).font(fontSize, bold);
    const QString shown = pdfText(text, rtl);
    return [font, shown, rtl, color](Qt::Alignment side) {
        return PdfBox{[font, shown](double width) { return PdfMeasure::textHeight(font, shown, width); },
                      [font, shown, side, rtl, color](QPainter &p, const QRectF &rect) {
                          paintPdfText(p, rect, shown, font, color, side | Qt::AlignTop, pageDirection(rtl), true);
                      }};
    };
}

// Splits the width into three equal columns. An absent cell leaves its third empty, so the others
// keep their places.
PdfBox ManualInvoicePdf::_band(bool rtl, PdfCell lead, std::optional<PdfCell> middle, std::optional<PdfCell> trail)
{
    // The thirds in page order: the lead at the start side.
    QList<std::optional<PdfBox>> cells{lead(startSide(rtl)),
                                        middle ? std::optional((*middle)(Qt::AlignAbsolute | Qt::AlignHCenter)) : std::nullopt,
                                        trail ? std::optional((*trail)(endSide(rtl))) : std::nullopt};
    // The tallest cell decides the height, measured at a third of the width because that is where
    // its text will wrap.
    auto height = [cells](double width) {
        double h = 0;
        for (const auto &cell : cells)
            if (cell)
                h = std::max(h, cell->height(width / 3));
        return h;
    };
    auto paint = [cells, rtl](QPainter &p, const QRectF &rect) {
        const double third = rect.width() / 3;
        for (int i = 0; i < 3; ++i) {
            if (!cells[i])
                continue;
            // Right to left mirrors the columns: the lead, index 0, goes to column 2 at the right
            // edge. In a band 540 wide it starts 360 from the left.
            const int column = rtl ? 2 - i : i;
            const QRectF cellRect(rect.left() + column * third, rect.top(), third, cells[i]->height(third));
            cells[i]->paint(p, cellRect);
        }
    };
    return PdfBox{height, paint};
}

// Stacks the optional header box, the band with title, number and date, and the optional customer
// band, with gaps between them.
PdfBox ManualInvoicePdf::_head(AppLanguage l, const ManualInvoice &invoice, bool rtl)
{
    QList<PdfBox> parts;
    const QString header = invoice.headerText.trimmed();
    if (!header.isEmpty()) {
        const PdfBox text = _freeText(header, 10, rtl, true);
        // The 20 and 16 are the paddings taken off in the paint function below: 10 at each side, 8
        // above and 8 below. Change both places together.
        parts << PdfBox{[text](double width) { return text.height(width - 20) + 16; },
                        [text](QPainter &p, const QRectF &rect) {
                            QPainterPath path;
                            path.addRoundedRect(rect, 4, 4);
                            p.fillPath(path, kHeadBox);
                            text.paint(p, rect.adjusted(10, 8, -10, -8));
                        }};
        parts << gap(8);
    }
    const QString title = invoice.title.trimmed().isEmpty() ? pick(l, u"فاتورة مبيعات", u"Sales invoice", u"Satış faturası")
                                                            : invoice.title.trimmed();
    // These stay unset when the invoice has no number or date, and _band then leaves the matching
    // third blank.
    std::optional<PdfCell> middle, trail;
    if (!invoice.invoiceNumber.trimmed().isEmpty())
        middle = _label(pick(l, u"رقم الفاتورة", u"Invoice Number", u"Fatura Numarası") + QStringLiteral(": ") +
                            invoice.invoiceNumber.trimmed(),
                        rtl);
    if (invoice.invoiceDate) {
        const QDate d = *invoice.invoiceDate;
        // Day and month are padded to two digits, so 5 March 2024 prints as 05/03/2024 in every
        // language.
        const QString day = QStringLiteral("%1/%2/%3")
                                .arg(d.day(), 2, 10, QLatin1Char('0'))
                                .arg(d.month(), 2, 10, QLatin1Char('0'))
                                .arg(d.year());
        trail = _label(pick(l, u"التاريخ", u"Date", u"Tarih") + QStringLiteral(" : ") + day, rtl);
    }
    parts << _band(rtl, _label(title, rtl, true, 13), middle, trail);
    if (!invoice.customerName.trimmed().isEmpty()) {
        parts << gap(4);
        // With only a lead cell, the name still gets just a third of the width, and a long one
        // wraps inside it.
        parts << _band(rtl, _label(pick(l, u"الاسم", u"Name", u"Ad") + QStringLiteral(" : ") + invoice.customerName.trimmed(),
                                   rtl, false));
    }
    parts << gap(10);
    return column(parts);
}

// The widths follow the column order of headers, with the item name's 5 as the largest share. A
// new column needs an entry here too.
PdfTable ManualInvoicePdf::_itemsTable(const QStringList &titles, const QList<QStringList> &rows, bool rtl)
{
    return invoiceItemsTable(titles, rows, {0.7, 5, 1.1, 1.1, 1.3}, rtl, 8.5);
}

// Draws a table of fixed width at the end side of the page. Without a discount it has one filled
// row; a positive discount puts the subtotal and the discount above it.
PdfBox ManualInvoicePdf::_totals(AppLanguage l, const ManualInvoice &invoice, bool rtl)
{
    struct Line {
        QString label, amount;
        bool filled;
    };
    QList<Line> lines;
    if (invoice.discount > 0) {
        lines << Line{pick(l, u"المجموع", u"Total", u"Toplam"), money(invoice.subTotal()), false};
        lines << Line{pick(l, u"الخصم", u"Discount", u"İndirim"), money(invoice.discount), false};
    }
    lines << Line{pick(l, u"مبلغ الفاتورة", u"Final Invoice Amount", u"Son Fatura Tutarı"), money(invoice.total()), true};
    // Done once, before the lambdas copy the rows, so that measuring and painting work on the same
    // text.
    for (Line &line : lines)
        line.label = pdfText(line.label, rtl);
    const QFont font = _fonts().font(9, true);
    constexpr double tableWidth = 220;
    // Splits 220 into about 91.7 on the left and 128.3 on the right. The columns keep their sizes
    // in both directions while label and amount swap, so the label is in the wider one only from
    // right to left.
    const double leftWidth = tableWidth * 1.0 / 2.4, rightWidth = tableWidth - leftWidth;
    auto heightOf = [font, leftWidth, rightWidth, rtl](const Line &line) {
        // The 12 and the 8 stand for the insets used when painting, 6 at each side and 4 above and
        // below. The taller of the two cells sets the row height.
        const double labelWidth = (rtl ? rightWidth : leftWidth) - 12, amountWidth = (rtl ? leftWidth : rightWidth) - 12;
        return std::max(PdfMeasure::textHeight(font, line.label, labelWidth),
                        PdfMeasure::textHeight(font, line.amount, amountWidth)) + 8;
    };
    // The width argument is ignored because the table does not stretch with the page.
    return PdfBox{[lines, heightOf](double) {
                      double h = 0;
                      for (const Line &line : lines)
                          h += heightOf(line);
                      return h;
                  },
                  [lines, heightOf, font, rtl, leftWidth, rightWidth](QPainter &p, const QRectF &rect) {
                      const double x = rtl ? rect.left() : rect.right() - tableWidth;
                      double y = rect.top();
                      for (const Line &line : lines) {
                          const double h = heightOf(line);
                          const QRectF left(x, y, leftWidth, h), right(x + leftWidth, y, rightWidth, h);
                          // Right to left: amount then label from the left; left to right: label then amount.
                          const QRectF labelRect = rtl ? right : left, amountRect = rtl ? left : right;
                          // The fill comes first, since it would otherwise cover the text and the
                          // borders of its row.
                          if (line.filled)
                              p.fillRect(QRectF(x, y, tableWidth, h), kHeaderFill);
                          paintPdfText(p, labelRect.adjusted(6, 4, -6, -4), line.label, font, Qt::black,
                                       startSide(rtl) | Qt::AlignVCenter, pageDirection(rtl), true);
                          paintPdfText(p, amountRect.adjusted(6, 4, -6, -4), line.amount, font, Qt::black,
                                       Qt::AlignCenter, pageDirection(rtl), true);
                          p.setPen(QPen(kGrid, 0.5));
                          p.setBrush(Qt::NoBrush);
                          p.drawRect(left);
                          p.drawRect(right);
                          y += h;
                      }
                  }};
}

// Draws a filled title bar with a bordered box below it, holding one paragraph per line of the
// notes.
PdfBox ManualInvoicePdf::_notesBox(AppLanguage l, const QString &notes, bool rtl)
{
    const PdfFonts fonts = _fonts();
    const QFont titleFont = fonts.font(8.5, true);
    const QString title = pdfText(pick(l, u"ملاحظات", u"Notes", u"Notlar"), rtl);
    QList<Paragraph> paragraphs;
    for (const QString &line : splitLines(notes)) {
        const Qt::LayoutDirection direction =
            pdfTextDirectionOf(line) == PdfTextDirection::RightToLeft ? Qt::RightToLeft : pageDirection(rtl);
        paragraphs << Paragraph{bidiSafe(line), fonts.font(8.5), direction};
    }
    // The text loses 8 at each side. The title adds 3 above and below, the body 6 above and 10
    // below, matching the insets in the paint function.
    auto titleHeight = [titleFont, title](double width) { return PdfMeasure::textHeight(titleFont, title, width - 16) + 6; };
    auto bodyHeight = [paragraphs](double width) { return paragraphsHeight(paragraphs, width - 16) + 16; };
    return PdfBox{[titleHeight, bodyHeight](double width) { return titleHeight(width) + bodyHeight(width); },
                  [=](QPainter &p, const QRectF &rect) {
                      const double th = titleHeight(rect.width());
                      const QRectF bar(rect.left(), rect.top(), rect.width(), th);
                      p.fillRect(bar, kHeaderFill);
                      p.setPen(QPen(Qt::black, 0.5));
                      p.setBrush(Qt::NoBrush);
                      p.drawRect(bar);
                      paintPdfText(p, bar.adjusted(8, 3, -8, -3), title, titleFont, Qt::black,
                                   startSide(rtl) | Qt::AlignVCenter, pageDirection(rtl));
                      // The box starts where the bar ends and uses the same bodyHeight as the
                      // measuring step, so together they fill exactly the height reported.
                      const QRectF box(rect.left(), rect.top() + th, rect.width(), bodyHeight(rect.width()));
                      p.setPen(QPen(Qt::black, 0.5));
                      p.drawRect(box);
                      paintParagraphs(p, box.adjusted(8, 6, -8, -10), paragraphs, startSide(rtl));
                  }};
}

// Builds three slots through one lambda and hands them to _band, which chooses the side each is
// placed against.
PdfBox ManualInvoicePdf::_signatures(AppLanguage l, bool rtl, std::optional<QImage> signature, std::optional<QImage> stamp)
{
    const PdfFonts fonts = _fonts();
    // All three slots share this space, 50 with a signature and 22 without, so their dotted rules
    // line up as long as their labels are equally tall.
    const double space = _signingSpace(signature.has_value());
    const QFont labelFont = fonts.font(9, true), ruleFont = fonts.font(9);
    const QString rule(90, QLatin1Char('.'));
    // One slot: the label, the signing space with the part above the rule, the rule, the part below.
    auto slot = [=](const QString &label, std::optional<QImage> above, std::optional<QImage> below) -> PdfCell {
        const QString shown = pdfText(label, rtl);
        return [=](Qt::Alignment side) {
            auto labelHeight = [=]() { return PdfMeasure::textHeight(labelFont, shown, kSlotWidth); };
            const double ruleHeight = PdfMeasure::textHeight(ruleFont, QStringLiteral("."), kSlotWidth, false);
            // The part below the rule counts only when there is a stamp: 4 of distance plus the 95
            // box, so 99 more. The paint function must move down by the same steps.
            auto height = [=](double) { return labelHeight() + space + ruleHeight + (below ? 4 + kStampBox : 0); };
            auto paint = [=](QPainter &p, const QRectF &rect) {
                const QRectF column = placed(rect, kSlotWidth, side);
                double y = column.top();
                const double lh = labelHeight();
                paintPdfText(p, QRectF(column.left(), y, column.width(), lh), shown, labelFont, Qt::black,
                             Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignTop, pageDirection(rtl), true);
                y += lh;
                if (above)
                    drawFitted(p, QRectF(column.left(), y, column.width(), space), *above);
                y += space;
                // The clip cuts off the dots that run past the slot. Saving and restoring the
                // painter lifts it again; otherwise the stamp drawn below the rule would be
                // clipped away.
                p.save();
                p.setClipRect(QRectF(column.left(), y, column.width(), ruleHeight));
                paintPdfText(p, QRectF(column.left(), y, column.width(), ruleHeight), rule, ruleFont, Qt::black,
                             Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignTop, Qt::LeftToRight);
                p.restore();
                y += ruleHeight;
                if (below)
                    drawFitted(p, QRectF(column.center().x() - kStampBox / 2, y + 4, kStampBox, kStampBox), *below);
            };
            return PdfBox{height, paint};
        };
    };
    // Only the last slot receives images; the receiver's two are left blank for writing by hand.
    return _band(rtl, slot(pick(l, u"اسم المستلم", u"Receiver name", u"Teslim alan adı"), std::nullopt, std::nullopt),
                 slot(pick(l, u"توقيع المستلم", u"Receiver signature", u"Teslim alan imzası"), std::nullopt, std::nullopt),
                 slot(pick(l, u"التوقيع والختم", u"Signature & stamp", u"İmza ve kaşe"), signature, stamp));
}

// Lays everything out once and takes the PDF, the page count and any PNG pages from that one
// layout, so they agree. The dpi matters only with withPages. Throws when the fonts cannot be read
// or no PDF is produced.
ManualInvoiceDocument ManualInvoicePdf::buildDocument(const ManualInvoice &invoice, const PharmacySeals &seals,
                                                      AppLanguage language, bool withPages, int dpi)
{
    const PdfFonts fonts = _fonts();
    // The direction of the export language (ReportExportService.exportIsRtl for the active one).
    const bool rtl = languageCode(language) == QLatin1String("ar");
    // An image is decoded only when the invoice asks for it; a hidden signature also means the
    // smaller signing space.
    const std::optional<QImage> stamp = invoice.showStamp ? _image(seals.stamp) : std::nullopt;
    const std::optional<QImage> signature = invoice.showSignature ? _image(seals.signature) : std::nullopt;
    // Titles and rows are reordered in one call, so each cell stays under its own title.
    const auto ordered = ReportExportService::applyRtlColumnOrder(headers(language), rowsOf(invoice), rtl);

    PdfSection section;
    section.orientation = QPageLayout::Portrait;
    section.margins = QMarginsF(26, 22, 26, 30);
    section.direction = pageDirection(rtl);
    section.fonts = fonts;
    section.header = _head(language, invoice, rtl);
    const QFont footerFont = fonts.font(7);
    // Measured on a single digit, which assumes the page label fits on one line. The extra 4 is
    // the inset at the top of the painted footer.
    section.footerHeight = [footerFont](double width) {
        return PdfMeasure::textHeight(footerFont, QStringLiteral("0"), width, false) + 4;
    };
    section.paintFooter = [footerFont, language, rtl](QPainter &p, const QRectF &rect, int page, int pages) {
        paintPdfText(p, rect.adjusted(0, 4, 0, 0), bidiSafe(ReportExportService::pageLabel(page, pages, language)),
                     footerFont, kFooterGrey, Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignTop, pageDirection(rtl));
    };
    section.body << PdfBlock::ofTable(_itemsTable(ordered.first, ordered.second, rtl));
    section.body << PdfBlock::ofBox(gap(10)) << PdfBlock::ofBox(_totals(language, invoice, rtl));
    const QString notes = invoice.notes.trimmed();
    // Blank notes add neither the box nor its gap, so no hole is left above the signatures; the
    // footer text below works the same way.
    if (!notes.isEmpty())
        section.body << PdfBlock::ofBox(gap(10)) << PdfBlock::ofBox(_notesBox(language, notes, rtl));
    section.body << PdfBlock::ofBox(gap(22)) << PdfBlock::ofBox(_signatures(language, rtl, signature, stamp));
    const QString footer = invoice.footerText.trimmed();
    if (!footer.isEmpty())
        section.body << PdfBlock::ofBox(gap(18)) << PdfBlock::ofBox(_freeText(footer, 9, rtl));

    const PdfPageLayout layout({section});
    QString error;
    const std::optional<QByteArray> pdf = layout.toPdf(fileNameFor(invoice), &error);
    if (!pdf)
        throw std::runtime_error(error.toStdString());
    ManualInvoiceDocument document{*pdf, {}, layout.pageCount()};
    if (withPages)
        document.pngPages = layout.toPngPages(dpi);
    return document;
}

QByteArray ManualInvoicePdf::build(const ManualInvoice &invoice, const PharmacySeals &seals, AppLanguage language)
{
    return buildDocument(invoice, seals, language, false).pdf;
}

// The arguments are taken by value because the coroutine is suspended while the worker runs, and
// the caller's objects may be gone by then.
QCoro::Task<ManualInvoiceDocument> ManualInvoicePdf::buildInWorker(ManualInvoice invoice, PharmacySeals seals,
                                                                   bool withPages, int dpi)
{
    // Read before the worker starts, so that switching the language during the build cannot change
    // this document.
    const AppLanguage language = activeLanguage();
    _fonts(); // read on this side once, so that the worker only lays out
    auto future = QtConcurrent::run([invoice, seals, language, withPages, dpi]() -> std::pair<ManualInvoiceDocument, QString> {
        // Errors cross back as text beside an empty document, so what the caller catches is a
        // runtime_error with the same message, whatever type was thrown in the worker.
        try {
            return {buildDocument(invoice, seals, language, withPages, dpi), QString()};
        } catch (const std::exception &error) {
            QString text = QString::fromUtf8(error.what());
            return {ManualInvoiceDocument{}, text.isEmpty() ? QStringLiteral("unknown error") : text};
        }
    });
    std::pair<ManualInvoiceDocument, QString> built = co_await future;
    if (!built.second.isEmpty())
        throw std::runtime_error(built.second.toStdString());
    co_return built.first;
}
