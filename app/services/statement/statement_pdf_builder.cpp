/*
 * Turns one statement job into PDF bytes: build asks buildDocument for a page layout and then
 * renders it. Rows are split by groupRows into ledger runs and invoices, each becomes a table, and
 * a totals band and closing line follow. Cells are put together in logical column order and
 * reversed in row(), while the matching widths are reversed in StatementPdfColumns, so a column
 * added to one must be added to the other at the same place. A Frame made once per document
 * carries the direction, the mode and the text limits to the cell helpers.
 */
#include "services/statement/statement_pdf_builder.h"

#include "core/utils/bidi_safe_text.h"

#include <QPainter>

#include <cmath>

namespace {

enum class Align { start, center, end };

const QColor kText(51, 65, 85);
const QColor kDebit(198, 40, 40);
const QColor kCredit(46, 125, 50);
const QColor kBlue(27, 79, 140);
const QColor kBand(237, 241, 247);
const QColor kTotals(232, 238, 247);
const QColor kSubtotal(243, 247, 252);
const QColor kRule(203, 213, 225);
const QColor kDark(90, 100, 112);
constexpr double kRuleWidth = 0.4;
constexpr double kInvoiceRule = 1.2;
constexpr double kRow = 18;
constexpr double kItemRow = 14;
constexpr double kSubtotalRow = 16;
// The sum of the five item widths in StatementPdfColumns::logical, 349.89. Change both together,
// or the invoice title in the header band no longer spans the item columns below it.
constexpr double kItemPanel = 145.89 + 44 + 48 + 56 + 56;

// What the builder knows of the document while it lays out cells.
struct Frame {
    bool rtl = true;
    bool detailed = false;
    bool notes = false;
    // Both limits count characters and come from the logical column widths in buildDocument.
    // noteLimit is 0 without notes and is then not read, as the note cell is left out.
    int descriptionLimit = 0;
    int noteLimit = 0;
};

// Gives a logical alignment its physical side: start is right in a right-to-left document and left
// otherwise. AlignAbsolute keeps Qt from mirroring the side a second time under a right-to-left
// layout direction; centring has no side and needs no flag.
Qt::Alignment side(Align align, bool rtl)
{
    switch (align) {
    case Align::center:
        return Qt::AlignHCenter;
    case Align::end:
        return Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
    default:
        return Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    }
}

struct CellStyle {
    Align align = Align::start;
    std::optional<QColor> bg;
    bool bold = false;
    QColor color = kText;
    double fontSize = 8.5;
    // When unset, the text is not shortened with an ellipsis and is only clipped at the cell's
    // edge.
    std::optional<int> maxChars;
};

// One cell: one line, clipped at the cell's edge. Qt lays out and shapes right-to-left text
// itself, so the text goes to it in logical order: bidiSafeFor is told so and reorders nothing.
PdfTableCell _cell(const QString &text, bool rtl, const CellStyle &style = {})
{
    // The cut comes before bidiSafeFor, so the limit counts the characters of the text as it was
    // given.
    const QString shown = style.maxChars ? StatementPdfBuilder::cut(text, *style.maxChars) : text;
    PdfTableCell cell{bidiSafeFor(shown, true), style.bg, style.bold, style.fontSize, style.color,
                      side(style.align, rtl), true};
    return cell;
}

// Holds a column's place where a row has nothing to print, so the number of cells still equals the
// number of widths in the table.
PdfTableCell _blankCell(std::optional<QColor> bg = std::nullopt)
{
    PdfTableCell cell;
    cell.fill = bg;
    cell.oneLine = true;
    return cell;
}

// Takes the cells in logical order and is the one place that reverses them for a right-to-left
// document; a caller that reversed them as well would undo it. Without a row fill, each cell keeps
// its own, which is how the invoice header shades its item titles but not its ledger cells.
PdfTableRow row(QVector<PdfTableCell> cells, double height, bool rtl, std::optional<QColor> fill = std::nullopt)
{
    // A cell fill that repeats the row's is painted once, by the row.
    for (PdfTableCell &cell : cells)
        if (fill && cell.fill == fill)
            cell.fill.reset();
    PdfTableRow r;
    r.cells = StatementPdfBuilder::toPhysical(std::move(cells), rtl);
    r.height = height;
    r.fill = fill;
    return r;
}

// The common look of all the tables here. With no top edge, tables stacked one after another read
// as one continuous ledger, and with no vertical padding the fixed row heights are left whole for
// the text. Header rows do not repeat unless the caller turns that on.
PdfTable table(QVector<double> widths)
{
    PdfTable t;
    t.pointWidths = std::move(widths);
    t.topEdge = false;
    t.repeatHeader = false;
    t.grid = kRule;
    t.gridWidth = kRuleWidth;
    t.paddingH = 3;
    t.paddingV = 0;
    return t;
}

// The texts in logical column order. _ledgerRowCells takes them one by one by position, so the
// order and the notes condition must be the same in both.
QStringList ledgerCells(const StatementPdfRow &r, bool notes)
{
    QStringList cells{r.number, r.date, r.description};
    if (notes)
        cells << r.note;
    cells << r.debit << r.credit << r.balance;
    return cells;
}

QVector<PdfTableCell> _ledgerRowCells(const StatementPdfRow &r, const Frame &f)
{
    const QStringList texts = ledgerCells(r, f.notes);
    QVector<PdfTableCell> cells;
    // Steps through the texts as the cells are added. The note is skipped on the same flag that
    // left it out of the list; otherwise the debit text would land in the note column.
    int i = 0;
    cells << _cell(texts[i++], f.rtl, {.align = Align::center});
    cells << _cell(texts[i++], f.rtl, {.align = Align::start});
    cells << _cell(texts[i++], f.rtl, {.align = Align::start, .maxChars = f.descriptionLimit});
    if (f.notes)
        cells << _cell(texts[i++], f.rtl, {.align = Align::start, .maxChars = f.noteLimit});
    cells << _cell(texts[i++], f.rtl, {.align = Align::end, .color = kDebit});
    cells << _cell(texts[i++], f.rtl, {.align = Align::end, .color = kCredit});
    cells << _cell(texts[i++], f.rtl, {.align = Align::end});
    return cells;
}

int ledgerColumnCount(const Frame &f)
{
    return f.notes ? 7 : 6;
}

PdfTable _ledgerRunTable(const QList<StatementPdfRow> &rows, const Frame &f)
{
    PdfTable t = table(StatementPdfColumns::bodyWidths(f.detailed, f.rtl, f.notes));
    for (const StatementPdfRow &r : rows) {
        QVector<PdfTableCell> cells = _ledgerRowCells(r, f);
        // Plain rows of a detailed statement leave the five item columns empty, which brings them
        // to 11 cells, or 12 with notes, to match bodyWidths.
        if (f.detailed)
            for (int k = 0; k < 5; ++k)
                cells << _blankCell();
        t.rows << row(cells, kRow, f.rtl);
    }
    return t;
}

QVector<PdfTableCell> _itemRowCells(const StatementPdfItem &item, const Frame &f)
{
    const CellStyle base{.align = Align::start, .fontSize = 8};
    CellStyle name = base;
    // A fixed limit, tighter than the 44 characters charLimit would give for the 145.89-point name
    // column.
    name.maxChars = 36;
    CellStyle unit = base;
    unit.align = Align::center;
    CellStyle number = base;
    number.align = Align::end;
    return {_cell(item.name, f.rtl, name), _cell(item.unit, f.rtl, unit), _cell(item.quantity, f.rtl, number),
            _cell(item.price, f.rtl, number), _cell(item.amount, f.rtl, number)};
}

// Fills the ledger columns with blanks and puts the sums under the item columns: total and
// optional discount share the name column, unit and quantity stay blank, the net label stands
// under the price and the net value under the amount.
PdfTableRow _subtotalRow(const StatementPdfSubtotal &sub, const StatementPdfLabels &labels, const Frame &f)
{
    QVector<PdfTableCell> cells;
    for (int k = 0; k < ledgerColumnCount(f); ++k)
        cells << _blankCell(kSubtotal);
    QString text = labels.total + QStringLiteral(": ") + sub.total;
    if (sub.discount)
        text += QStringLiteral("    ") + labels.discount + QStringLiteral(": ") + *sub.discount;
    const CellStyle bold{.align = Align::start, .bg = kSubtotal, .bold = true, .fontSize = 8};
    cells << _cell(text, f.rtl, bold) << _blankCell(kSubtotal) << _blankCell(kSubtotal);
    CellStyle end = bold;
    end.align = Align::end;
    cells << _cell(labels.netAmount, f.rtl, end);
    end.color = kBlue;
    cells << _cell(sub.net, f.rtl, end);
    return row(cells, kSubtotalRow, f.rtl, kSubtotal);
}

// The ledger row of the invoice doubles as the table's header row, with the item titles beside it.
// Its widths are fixed to the detailed layout, because groupRows makes invoice groups in detailed
// mode only.
PdfTable _invoiceTable(const StatementPdfRow &r, const StatementPdfLabels &labels, const Frame &f)
{
    PdfTable t = table(StatementPdfColumns::bodyWidths(true, f.rtl, f.notes));
    QVector<PdfTableCell> first = _ledgerRowCells(r, f);
    const CellStyle title{.align = Align::start, .bg = kBand, .bold = true, .fontSize = 8};
    CellStyle centred = title, end = title;
    centred.align = Align::center;
    end.align = Align::end;
    first << _cell(labels.itemDescription, f.rtl, title) << _cell(labels.unit, f.rtl, centred)
          << _cell(labels.quantity, f.rtl, end) << _cell(labels.price, f.rtl, end) << _cell(labels.amount, f.rtl, end);
    t.headerRows << row(first, kRow, f.rtl);
    // An invoice that runs over a page shows its ledger row and item titles again at the top of
    // the next one.
    t.repeatHeader = true;
    for (const StatementPdfItem &item : r.items) {
        QVector<PdfTableCell> cells;
        for (int k = 0; k < ledgerColumnCount(f); ++k)
            cells << _blankCell();
        cells << _itemRowCells(item, f);
        t.rows << row(cells, kItemRow, f.rtl);
    }
    if (r.subtotal)
        t.rows << _subtotalRow(*r.subtotal, labels, f);
    t.bottomRuleWidth = kInvoiceRule;
    t.bottomRuleColor = kDark;
    return t;
}

// In detailed mode one title cell covers all five item columns, so this table needs
// headerBandWidths (7 cells, or 8 with notes) and not the body widths.
PdfTable _columnHeaderBand(const StatementPdfLabels &labels, const Frame &f)
{
    PdfTable t = table(StatementPdfColumns::headerBandWidths(f.detailed, f.rtl, f.notes));
    const CellStyle start{.align = Align::start, .bg = kBand, .bold = true};
    CellStyle centred = start, end = start;
    centred.align = Align::center;
    end.align = Align::end;
    QVector<PdfTableCell> cells{_cell(labels.entryNumber, f.rtl, centred), _cell(labels.date, f.rtl, start),
                                _cell(labels.description, f.rtl, start)};
    if (f.notes)
        cells << _cell(labels.note, f.rtl, start);
    cells << _cell(labels.debit, f.rtl, end) << _cell(labels.credit, f.rtl, end) << _cell(labels.balance, f.rtl, end);
    if (f.detailed)
        cells << _cell(labels.invoiceDetails, f.rtl, centred);
    t.rows << row(cells, kRow, f.rtl, kBand);
    return t;
}

// Uses the body widths so the three sums fall exactly under debit, credit and balance; the label
// takes the description column.
PdfTable _totalsBand(const StatementPdfPayload &p, const Frame &f)
{
    PdfTable t = table(StatementPdfColumns::bodyWidths(f.detailed, f.rtl, f.notes));
    QVector<PdfTableCell> cells{_blankCell(kTotals), _blankCell(kTotals),
                                _cell(p.labels.balance + QStringLiteral(" :"), f.rtl, {.align = Align::start, .bg = kTotals, .bold = true, .color = kBlue})};
    if (f.notes)
        cells << _blankCell(kTotals);
    const CellStyle end{.align = Align::end, .bg = kTotals, .bold = true};
    cells << _cell(p.totalDebit, f.rtl, end) << _cell(p.totalCredit, f.rtl, end) << _cell(p.closingBalance, f.rtl, end);
    if (f.detailed)
        for (int k = 0; k < 5; ++k)
            cells << _blankCell(kTotals);
    t.rows << row(cells, kRow, f.rtl, kTotals);
    return t;
}

// Empty space with a height and no painter; code that paints a box has to allow for that, as
// after() does.
PdfBox gap(double h)
{
    return PdfBox{[h](double) { return h; }, {}};
}

// The lambdas run later, when the pages are laid out and painted, so they capture copies and not
// references. Height and painting must use the same above and below: the first adds them to the
// text height, the second takes them off the rectangle.
PdfBox textBox(const PdfFonts &fonts, QString text, double size, bool bold, QColor color, Qt::Alignment align,
               double above, double below, bool rtl)
{
    const QFont font = fonts.font(size, bold);
    const Qt::LayoutDirection dir = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    return PdfBox{[=](double w) { return above + PdfMeasure::textHeight(font, text, w, false) + below; },
                  [=](QPainter &p, const QRectF &r) {
                      paintPdfText(p, r.adjusted(0, above, 0, -below), text, font, color, align | Qt::AlignVCenter, dir);
                  }};
}

// Puts space above a box. A box without a height function counts as 0 high, leaving just the
// space, and one without a painter draws nothing.
PdfBox after(double space, PdfBox box)
{
    return PdfBox{[=](double w) { return space + (box.height ? box.height(w) : 0); },
                  [=](QPainter &p, const QRectF &r) {
                      if (box.paint)
                          box.paint(p, r.adjusted(0, space, 0, 0));
                  }};
}

QString dashed(const QString &t)
{
    return t.isEmpty() ? QStringLiteral("-") : t;
}

} // namespace

// The widths with and without notes add up to the same total, 547.276 points in the plain layout
// and 793.89 in the detailed one, so widening a column means narrowing another. Index 2 is the
// description and index 3 the note when there is one; buildDocument relies on both positions.
QVector<double> StatementPdfColumns::logical(bool detailed, bool notes)
{
    static const QVector<double> items{145.89, 44, 48, 56, 56};
    if (!detailed)
        return notes ? QVector<double>{34, 64, 137.276, 96, 72, 72, 72} : QVector<double>{34, 64, 197.276, 84, 84, 84};
    return (notes ? QVector<double>{28, 58, 122, 80, 52, 52, 52} : QVector<double>{30, 60, 152, 66, 66, 70}) + items;
}

QVector<double> StatementPdfColumns::bodyWidths(bool detailed, bool rtl, bool notes)
{
    return StatementPdfBuilder::toPhysical(logical(detailed, notes), rtl);
}

QVector<double> StatementPdfColumns::headerBandWidths(bool detailed, bool rtl, bool notes)
{
    QVector<double> widths = logical(detailed, notes);
    if (detailed) {
        // Drops the five item widths and adds their sum as one panel, so the total stays the same.
        // This is done before the reversal, while the item columns are still last.
        widths.resize(notes ? 7 : 6);
        widths << kItemPanel;
    }
    return StatementPdfBuilder::toPhysical(widths, rtl);
}

int StatementPdfColumns::charLimit(double width)
{
    return std::max(4, int(std::floor((width - 6) / 3.17)));
}

QString StatementPdfBuilder::cut(const QString &text, int maxChars)
{
    if (text.size() <= maxChars)
        return text;
    // One unit is kept free for the ellipsis: "abcdefg" cut to 5 gives "abcd…". A limit of 0 or
    // less turns a non-empty text into the ellipsis alone. If the last kept unit is the first half
    // of a surrogate pair it is dropped too, so the result can be one unit shorter.
    qsizetype keep = std::max(0, maxChars - 1);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QStringLiteral("…");
}

QList<StatementPdfGroup> StatementPdfBuilder::groupRows(const StatementPdfPayload &p)
{
    QList<StatementPdfGroup> groups;
    StatementPdfGroup run{{p.openingRow()}, false};
    for (const StatementPdfRow &r : p.rows) {
        if (p.detailed && !r.items.isEmpty()) {
            if (!run.rows.isEmpty())
                groups << run;
            groups << StatementPdfGroup{{r}, true};
            // Starting again with no rows means two invoices in a row leave no empty run between
            // them.
            run = StatementPdfGroup{};
            continue;
        }
        run.rows << r;
    }
    if (!run.rows.isEmpty())
        groups << run;
    return groups;
}

Result<PdfPageLayout> StatementPdfBuilder::buildDocument(const StatementPdfJob &job)
{
    const PdfFonts fonts = ReportPdfTheme::themeFromAssets(job.assets);
    if (fonts.regular.isEmpty())
        return UnexpectedFailure(QStringLiteral("The document font could not be read."));
    const auto logo = ReportPdfTheme::logoFromAssets(job.assets);
    const auto appLogo = ReportPdfTheme::appLogoFromAssets(job.assets);
    // A logo that was not supplied is simply left out, but one that was supplied and cannot be
    // read fails the whole document.
    if ((job.assets.pharmacyLogo && !logo) || (job.assets.appLogo && !appLogo))
        return UnexpectedFailure(QStringLiteral("A logo could not be drawn."));
    const StatementPdfPayload &p = job.payload;
    Frame f;
    f.rtl = job.rtl;
    f.detailed = p.detailed;
    f.notes = p.hasNotes;
    // The limits are read from the logical widths, where the description and note positions do not
    // depend on the direction.
    const QVector<double> logical = StatementPdfColumns::logical(p.detailed, p.hasNotes);
    f.descriptionLimit = StatementPdfColumns::charLimit(logical[2]);
    f.noteLimit = p.hasNotes ? StatementPdfColumns::charLimit(logical[3]) : 0;

    PdfSection section;
    section.orientation = p.detailed ? QPageLayout::Landscape : QPageLayout::Portrait;
    section.margins = QMarginsF(24, 24, 24, 40);
    section.direction = job.rtl ? Qt::RightToLeft : Qt::LeftToRight;
    section.fonts = fonts;
    section.header = ReportPdfTheme::pharmacyHeader(fonts, logo, job.pharmacyAddress.value_or(QString()),
                                                    job.pharmacyName.value_or(QString()),
                                                    job.pharmacyPhone.value_or(QString()), p.title, job.generatedLine,
                                                    p.periodLine, job.rtl);
    section.firstPageHeader = after(8, ReportPdfTheme::infoBoxesRow(
                                           fonts,
                                           {{p.labels.accountNo, dashed(p.accountNumber)},
                                            {p.labels.accountName, dashed(p.accountName)},
                                            {p.labels.currency, dashed(p.currency)}},
                                           job.rtl));
    section.headerTail = after(8, PdfPageLayout::tableBox(_columnHeaderBand(p.labels, f), fonts, section.direction));
    // The footer's callback runs while pages are painted, after this function has returned, so it
    // holds its own copy of the labels and not a reference into the job.
    const StatementPdfLabels labels = p.labels;
    const PdfFooter footer = ReportPdfTheme::footer(
        fonts, appLogo, [labels](int c, int n) { return labels.pageText(c, n); }, job.printDateText);
    section.footerHeight = footer.height;
    section.paintFooter = footer.paint;

    // With no entries the message takes the place of the whole ledger, the opening row included;
    // the totals band and closing line are still printed.
    if (p.rows.isEmpty()) {
        section.body << PdfBlock::ofBox(textBox(fonts, bidiSafeFor(p.labels.noItems, true), 10, false, kDark,
                                                Qt::AlignHCenter, 24, 24, job.rtl));
    } else {
        for (const StatementPdfGroup &group : groupRows(p)) {
            if (group.isInvoice) {
                section.body << PdfBlock::ofTable(_invoiceTable(group.rows.first(), p.labels, f));
                continue;
            }
            // The opening row counts towards the first run: a run of 95 rows becomes tables of 40,
            // 40 and 15.
            for (int i = 0; i < group.rows.size(); i += rowsPerTable)
                section.body << PdfBlock::ofTable(_ledgerRunTable(group.rows.mid(i, rowsPerTable), f));
        }
    }
    // The closing line stays with the totals band, and the band with the statement's last rows.
    if (!p.rows.isEmpty()) {
        section.body.last().keepWithNext = true;
        section.body.last().keepLastRows = 2;
    }
    section.body << PdfBlock::ofTable(_totalsBand(p, f));
    // The flag goes on the block just added, so it must be set before the next one is appended.
    // The gap needs it as well as the band, or a page break could fall between the gap and the
    // closing line.
    section.body.last().keepWithNext = true;
    section.body << PdfBlock::ofBox(gap(6));
    section.body.last().keepWithNext = true;
    const QString closing = bidiSafeFor(p.closingSide + QLatin1Char(' ') + p.closingAmount, true);
    section.body << PdfBlock::ofBox(textBox(fonts, closing, 10, true, p.closingIsDebit ? kDebit : kCredit,
                                            side(Align::start, job.rtl), 0, 0, job.rtl));
    return PdfPageLayout({section});
}

// A layout failure is passed on as it is; a rendering failure carries the text that toPdf wrote to
// error.
Result<QByteArray> StatementPdfBuilder::build(const StatementPdfJob &job)
{
    Result<PdfPageLayout> layout = buildDocument(job);
    if (!layout)
        return layout.failure();
    QString error;
    const auto pdf = layout.value().toPdf(job.payload.title, &error);
    if (!pdf)
        return UnexpectedFailure(error);
    return *pdf;
}
