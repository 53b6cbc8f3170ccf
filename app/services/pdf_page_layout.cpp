/*
 * Flows sections of boxes and tables over A4 pages and renders the result as PDF bytes or PNG
 * images. The constructor computes the pages once, keeping for each a list of placements: block
 * index, row index and rectangle. Both outputs then walk those pages through the same painting
 * routine, so they break at the same places and the footer can be told the total page count. Text
 * is measured on a 72 dpi image, which makes one layout unit one point, and both outputs are set
 * up to match that.
 */
#include "services/pdf_page_layout.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextOption>

#include <algorithm>
#include <numeric>

namespace {
// 72 / 0.0254 = 2834.6, rounded up because QImage takes whole dots per metre.
constexpr int kDotsPerMeterAt72Dpi = 2835; // 72 dots per inch

QTextOption cellOption(Qt::LayoutDirection direction, std::optional<Qt::Alignment> horizontal)
{
    QTextOption option(horizontal.value_or(Qt::AlignHCenter) | Qt::AlignVCenter);
    // A word is broken only when it does not fit on a line of its own.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    return option;
}

// Scales relative shares so that they fill the width. A column without a share counts as 1: shares
// {2, 1} for 3 columns in 400 points give 200, 100 and 100. Zero or negative shares are raised to
// a tiny positive one, which keeps the sum above zero.
QVector<double> absoluteWidths(const QVector<double> &relative, int columns, double width)
{
    if (columns == 0)
        return {};
    QVector<double> shares(columns, 1.0);
    for (int c = 0; c < columns && c < relative.size(); ++c)
        shares[c] = std::max(relative[c], 0.0001);
    const double sum = std::accumulate(shares.begin(), shares.end(), 0.0);
    for (double &s : shares)
        s = sum > 0 ? width * s / sum : 0;
    return shares;
}

int columnCount(const PdfTable &table)
{
    int n = int(table.widths.size());
    for (const auto &r : table.headerRows)
        n = std::max(n, int(r.cells.size()));
    // Body rows count only when neither widths nor header rows give a number; otherwise body cells
    // beyond the count are neither measured nor painted.
    if (n == 0)
        for (const auto &r : table.rows)
            n = std::max(n, int(r.cells.size()));
    return n;
}

QVector<double> tableWidths(const PdfTable &table, double width)
{
    // Point widths are used unscaled and also fix the number of columns, so together they may be
    // narrower or wider than the width passed in.
    if (table.pointWidths)
        return *table.pointWidths;
    return absoluteWidths(table.widths, columnCount(table), width);
}

// The tallest cell decides the height. Padding is added to the text height but not to minHeight:
// with a padding of 3, a text 12 high needs 18 and wins over a minimum of 16. Pagination and
// tableBox both rely on this giving the same result for the same row and width.
double rowHeight(const PdfFonts &fonts, const PdfTable &table, const PdfTableRow &row, double width)
{
    if (row.height)
        return *row.height;
    const QVector<double> widths = tableWidths(table, width);
    double h = 0;
    for (int c = 0; c < widths.size(); ++c) {
        // A row with too few cells is filled up with empty ones, which still measure one line of
        // the default cell font.
        const PdfTableCell cell = c < row.cells.size() ? row.cells[c] : PdfTableCell{};
        const QFont font = fonts.font(cell.fontSize, cell.bold);
        h = std::max(h, PdfMeasure::textHeight(font, cell.text, widths[c] - 2 * table.paddingH));
    }
    return std::max(h + 2 * table.paddingV, row.minHeight);
}

void paintOneLine(QPainter &painter, const PdfFonts &fonts, Qt::LayoutDirection direction, const PdfTable &table,
                  const PdfTableCell &cell, const QRectF &cellRect)
{
    QTextOption option(cell.alignment.value_or(Qt::AlignHCenter) | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    const QFont font = fonts.font(cell.fontSize, cell.bold);
    const QRectF inner = cellRect.adjusted(table.paddingH, 0, -table.paddingH, 0);
    // Only a text wider than its cell needs the clip (each clip is a state change in the document).
    const bool clip = QFontMetricsF(font, painter.device()).horizontalAdvance(cell.text) > inner.width();
    // The clip is the whole cell, so a long text may run into the padding but not into the next
    // cell.
    if (clip) {
        painter.save();
        painter.setClipRect(cellRect, Qt::IntersectClip);
    }
    painter.setFont(font);
    painter.setPen(cell.textColor);
    painter.drawText(inner, cell.text, option);
    if (clip)
        painter.restore();
}

// Paints row fill, then cell fill, text and border, in that order, so that a cell's own fill does
// not cover its text or frame. The rectangle must have the height the layout gave the row, as
// nothing is measured again here.
void paintRow(QPainter &painter, const PdfFonts &fonts, Qt::LayoutDirection direction, const PdfTable &table,
              const PdfTableRow &row, const QRectF &rect, bool lastRow = false)
{
    const QVector<double> widths = tableWidths(table, rect.width());
    if (row.fill)
        painter.fillRect(rect, *row.fill);
    double x = rect.left();
    for (int c = 0; c < widths.size(); ++c) {
        const QRectF cellRect(x, rect.top(), widths[c], rect.height());
        const PdfTableCell cell = c < row.cells.size() ? row.cells[c] : PdfTableCell{};
        if (cell.fill)
            painter.fillRect(cellRect, *cell.fill);
        if (!cell.text.isEmpty() && cell.oneLine) {
            paintOneLine(painter, fonts, direction, table, cell, cellRect);
        } else if (!cell.text.isEmpty()) {
            painter.setFont(fonts.font(cell.fontSize, cell.bold));
            painter.setPen(cell.textColor);
            painter.drawText(cellRect.adjusted(table.paddingH, table.paddingV, -table.paddingH, -table.paddingV),
                             cell.text, cellOption(direction, cell.alignment));
        }
        if (table.topEdge) {
            painter.setPen(QPen(table.grid, table.gridWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(cellRect);
        }
        x += widths[c];
    }
    // With a top edge the cell frames above already form the whole grid.
    if (table.topEdge)
        return;
    // Without a top edge the row draws its side and inner rules and its bottom once, as one path.
    QPainterPath rules;
    double edge = rect.left();
    rules.moveTo(edge, rect.top());
    rules.lineTo(edge, rect.bottom());
    for (double w : widths) {
        edge += w;
        rules.moveTo(edge, rect.top());
        rules.lineTo(edge, rect.bottom());
    }
    // The closing rule takes the place of the normal bottom line, so the two are not drawn over
    // each other. It ends at the last column's edge, which with point widths can differ from the
    // right side of the rectangle.
    const bool closingRule = lastRow && table.bottomRuleWidth;
    if (!closingRule) {
        rules.moveTo(rect.left(), rect.bottom());
        rules.lineTo(edge, rect.bottom());
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(table.grid, table.gridWidth));
    painter.drawPath(rules);
    if (closingRule) {
        painter.setPen(QPen(table.bottomRuleColor, *table.bottomRuleWidth));
        painter.drawLine(QPointF(rect.left(), rect.bottom()), QPointF(edge, rect.bottom()));
    }
}
} // namespace

// Without a bold family the regular one is used with bold weight. The fallback family comes
// second, for characters the main one lacks; with no family named at all, Qt's default font
// applies.
QFont PdfFonts::font(double pointSize, bool isBold) const
{
    QFont f;
    QStringList families;
    const QString main = isBold && !bold.isEmpty() ? bold : regular;
    if (!main.isEmpty())
        families << main;
    if (!fallback.isEmpty() && !families.contains(fallback))
        families << fallback;
    if (!families.isEmpty())
        f.setFamilies(families);
    f.setPointSizeF(pointSize);
    f.setWeight(isBold ? QFont::Bold : QFont::Normal);
    return f;
}

// One pixel is enough, since only its resolution matters to the font metrics. The static is
// initialised once, even when several threads ask for it first.
const QImage &PdfMeasure::device()
{
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(kDotsPerMeterAt72Dpi);
        img.setDotsPerMeterY(kDotsPerMeterAt72Dpi);
        return img;
    }();
    return image;
}

double PdfMeasure::textHeight(const QFont &font, const QString &text, double width, bool wrap)
{
    const QFontMetricsF fm(font, &device());
    if (text.isEmpty())
        return fm.height();
    const int flags = Qt::AlignHCenter | (wrap ? Qt::TextWrapAnywhere : 0);
    // The width is at least 1 because padding can exceed a narrow column: 6 points less 2 * 4
    // would be -2. The very tall rectangle leaves the text free to wrap into as many lines as it
    // needs.
    return fm.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6), flags, text).height();
}

double PdfMeasure::textWidth(const QFont &font, const QString &text)
{
    return QFontMetricsF(font, &device()).horizontalAdvance(text);
}

// Pages refer to sections, blocks and rows by index, so sections_ must not change after this
// without paginating again.
PdfPageLayout::PdfPageLayout(QVector<PdfSection> sections) : sections_(std::move(sections))
{
    paginate();
}

QSizeF PdfPageLayout::pageSize(QPageLayout::Orientation orientation)
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    return orientation == QPageLayout::Landscape ? a4.transposed() : a4;
}

// Places blocks from top to bottom between the section's header parts and its footer. Each section
// opens a page of its own, even with an empty body. Boxes are placed whole, while tables may break
// between rows.
void PdfPageLayout::paginate()
{
    pages_.clear();
    for (int s = 0; s < sections_.size(); ++s) {
        const PdfSection &section = sections_[s];
        const QSizeF size = pageSize(section.orientation);
        const QMarginsF &m = section.margins;
        const double width = size.width() - m.left() - m.right();
        const double headerH = section.header.height ? section.header.height(width) : 0;
        const double firstH =
            section.firstPageHeader && section.firstPageHeader->height ? section.firstPageHeader->height(width) : 0;
        const double tailH = section.headerTail && section.headerTail->height ? section.headerTail->height(width) : 0;
        const double footerH = section.footerHeight ? section.footerHeight(width) : 0;
        double top = m.top() + headerH + firstH + tailH;
        const double bottom = size.height() - m.bottom() - footerH;
        pages_.push_back(Page{s, {}, true});
        double y = top;
        // Later pages lack the first-page header, so their body starts higher; top has to be
        // recomputed before the position is reset to it.
        auto newPage = [&] {
            pages_.push_back(Page{s, {}, false});
            top = m.top() + headerH + tailH;
            y = top;
        };
        // The height of a block placed whole, and the height of the blocks a block keeps with it.
        const auto wholeHeight = [&](int b) {
            const PdfBlock &block = section.body[b];
            if (block.box)
                return block.box->height ? block.box->height(width) : 0.0;
            double h = 0;
            if (block.table) {
                for (const auto &r : block.table->headerRows)
                    h += rowHeight(section.fonts, *block.table, r, width);
                for (const auto &r : block.table->rows)
                    h += rowHeight(section.fonts, *block.table, r, width);
            }
            return h;
        };
        // Follows the chain of kept blocks: if block 1 keeps with 2, and 2 with 3, the result for
        // block 1 is the height of 2 plus 3. A table in the chain counts with all its rows.
        const auto keptAfter = [&](int b) {
            double h = 0;
            for (int n = b; n + 1 < section.body.size() && section.body[n].keepWithNext; ++n)
                h += wholeHeight(n + 1);
            return h;
        };
        for (int b = 0; b < section.body.size(); ++b) {
            const PdfBlock &block = section.body[b];
            if (block.box) {
                const double h = block.box->height ? block.box->height(width) : 0;
                // The test against top avoids leaving an empty page behind: a box too tall for any
                // page is placed at the top and runs past the bottom.
                if (y + h + keptAfter(b) > bottom && y > top)
                    newPage();
                pages_.back().ops.push_back(Op{b, -1, false, QRectF(m.left(), y, width, h)});
                y += h;
                continue;
            }
            if (!block.table)
                continue;
            const PdfTable &table = *block.table;
            QVector<double> headerHeights;
            double headersH = 0;
            for (const auto &r : table.headerRows) {
                headerHeights << rowHeight(section.fonts, table, r, width);
                headersH += headerHeights.back();
            }
            auto placeHeaders = [&] {
                for (int r = 0; r < table.headerRows.size(); ++r) {
                    pages_.back().ops.push_back(Op{b, r, true, QRectF(m.left(), y, width, headerHeights[r])});
                    y += headerHeights[r];
                }
            };
            const double firstRowH = table.rows.isEmpty() ? 0 : rowHeight(section.fonts, table, table.rows.first(), width);
            // The last rows of a kept table go over with the blocks it keeps with.
            const int tailFrom = block.keepWithNext ? std::max(0, int(table.rows.size()) - std::max(1, block.keepLastRows))
                                                    : int(table.rows.size());
            // This hides the outer tailH, the height of the section's header tail, which newPage
            // still uses.
            double tailH = block.keepWithNext ? keptAfter(b) : 0;
            for (int r = tailFrom; r < table.rows.size(); ++r)
                tailH += rowHeight(section.fonts, table, table.rows[r], width);
            // Header rows are not left alone at the foot of a page: they need room for the first
            // row too, or for the whole tail if that starts at row 0.
            if (y + headersH + (tailFrom == 0 ? tailH : firstRowH) > bottom && y > top)
                newPage();
            placeHeaders();
            bool rowOnPage = false;
            for (int r = 0; r < table.rows.size(); ++r) {
                const double h = r == 0 ? firstRowH : rowHeight(section.fonts, table, table.rows[r], width);
                // Breaks before the tail although its first row alone would fit. With bottom at
                // 800, a position of 740, two tail rows of 20 and a kept block of 30, 740 + 70 =
                // 810 is too much, so both rows move with the block.
                const bool tailStarts = r == tailFrom && r > 0 && y + tailH > bottom;
                // A row breaks only if something other than this table's headers stands above it;
                // a row taller than the page is thus placed once and overflows, without a page
                // holding headers alone.
                if ((y + h > bottom || tailStarts) && (rowOnPage || y > top + headersH)) {
                    newPage();
                    rowOnPage = false;
                    if (table.repeatHeader)
                        placeHeaders();
                }
                pages_.back().ops.push_back(Op{b, r, false, QRectF(m.left(), y, width, h)});
                y += h;
                rowOnPage = true;
            }
        }
    }
}

void PdfPageLayout::paintPage(QPainter &painter, int index) const
{
    const Page &page = pages_[index];
    const PdfSection &section = sections_[page.section];
    const QSizeF size = pageSize(section.orientation);
    const QMarginsF &m = section.margins;
    const double width = size.width() - m.left() - m.right();
    painter.setLayoutDirection(section.direction);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    double headerY = m.top();
    // Heights are asked for again here, so a box's height function must return what it returned
    // during pagination, or the header parts would no longer meet the body.
    auto paintHeaderPart = [&](const PdfBox &box) {
        const double h = box.height ? box.height(width) : 0;
        if (box.paint) {
            painter.save();
            box.paint(painter, QRectF(m.left(), headerY, width, h));
            painter.restore();
        }
        headerY += h;
    };
    paintHeaderPart(section.header);
    if (page.first && section.firstPageHeader)
        paintHeaderPart(*section.firstPageHeader);
    if (section.headerTail)
        paintHeaderPart(*section.headerTail);
    // Each placement is painted between save and restore, so pens, fonts or clips set by one block
    // do not reach the next.
    for (const Op &op : page.ops) {
        const PdfBlock &block = section.body[op.block];
        painter.save();
        if (block.box && block.box->paint)
            block.box->paint(painter, op.rect);
        else if (block.table)
            paintRow(painter, section.fonts, section.direction, *block.table,
                     op.header ? block.table->headerRows[op.row] : block.table->rows[op.row], op.rect,
                     !op.header && op.row == block.table->rows.size() - 1);
        painter.restore();
    }
    if (section.paintFooter) {
        const double h = section.footerHeight ? section.footerHeight(width) : 0;
        painter.save();
        // Page number and count run over the whole document, not per section.
        section.paintFooter(painter, QRectF(m.left(), size.height() - m.bottom() - h, width, h), index + 1,
                            pageCount());
        painter.restore();
    }
}

PdfBox PdfPageLayout::tableBox(PdfTable table, PdfFonts fonts, Qt::LayoutDirection direction)
{
    // Both closures hold their own copies of the table and fonts, so the box can outlive the
    // arguments.
    auto height = [table, fonts](double width) {
        double h = 0;
        for (const PdfTableRow &row : table.headerRows + table.rows)
            h += rowHeight(fonts, table, row, width);
        return h;
    };
    auto paint = [table, fonts, direction](QPainter &painter, const QRectF &rect) {
        double y = rect.top();
        const QVector<PdfTableRow> rows = table.headerRows + table.rows;
        for (int r = 0; r < rows.size(); ++r) {
            const double h = rowHeight(fonts, table, rows[r], rect.width());
            // Header and body rows form one list here, so in a table without body rows the last
            // header row gets the closing rule.
            paintRow(painter, fonts, direction, table, rows[r], QRectF(rect.left(), y, rect.width(), h),
                     r == rows.size() - 1);
            y += h;
        }
    };
    return PdfBox{height, paint};
}

std::optional<QByteArray> PdfPageLayout::toPdf(const QString &title, QString *error) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // At 72 dpi a writer unit is one point. The writer's own margins are zero because each
        // section's margins are already in the placements.
        writer.setResolution(72);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Kavelo"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        const auto orientation = sections_.isEmpty() ? QPageLayout::Portrait : sections_.first().orientation;
        // The first page exists as soon as the painter begins, so its orientation must be set
        // before that; for later pages it is set before newPage.
        writer.setPageOrientation(orientation);
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("The PDF writer could not be started.");
            return std::nullopt;
        }
        for (int i = 0; i < pages_.size(); ++i) {
            if (i > 0) {
                writer.setPageOrientation(sections_[pages_[i].section].orientation);
                writer.newPage();
            }
            paintPage(painter, i);
        }
        // The painter ends before the writer goes out of scope, and the bytes are checked only
        // after both are gone.
        painter.end();
    }
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("The PDF writer produced no data.");
        return std::nullopt;
    }
    return bytes;
}

// At 150 dpi the scale is 2.083, and a portrait page of 595 x 842 points becomes 1240 x 1754
// pixels.
QList<QByteArray> PdfPageLayout::toPngPages(int dpi) const
{
    QList<QByteArray> out;
    const double scale = dpi / 72.0;
    for (int i = 0; i < pages_.size(); ++i) {
        const QSizeF size = pageSize(sections_[pages_[i].section].orientation);
        QImage image(int(size.width() * scale + 0.5), int(size.height() * scale + 0.5), QImage::Format_RGB32);
        // The image stays at 72 dpi whatever the output resolution, so fonts keep the size they
        // were measured at; the painter's scale alone enlarges them.
        image.setDotsPerMeterX(kDotsPerMeterAt72Dpi);
        image.setDotsPerMeterY(kDotsPerMeterAt72Dpi);
        // A new QImage holds uninitialised pixels, so the paper has to be filled in.
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is saved.
            QPainter painter(&image);
            painter.scale(scale, scale);
            paintPage(painter, i);
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        out << png;
    }
    return out;
}
