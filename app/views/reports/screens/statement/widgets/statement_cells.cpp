/*
 * Draws the ledger part of the statement table: header, opening line, rows, totals band and the
 * vertical rules between columns. StatementLineTexts first turns a row or the opening balance into
 * strings; the painters then walk the columns through eachLedgerColumn and hand each text to
 * StatementCell::paint. Because all of them share that walk and the same placement, titles,
 * figures and totals line up in both layout directions.
 */
#include "views/reports/screens/statement/widgets/statement_cells.h"

#include "core/styles/colors_manager.h"
#include "models/reports/party_statement.h"
#include "views/reports/screens/statement/statement_metrics.h"
#include "views/reports/screens/statement/statement_texts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <QWidget>

namespace {
// Both sides together equal the margins that the measurement adds to a text; a larger value here
// would cut texts that were measured to fit.
constexpr double kMargin = 8;
constexpr double kLine = StatementGeometry::line;

// AlignAbsolute stops Qt from swapping left and right for a right-to-left text, so the side
// depends on the layout's direction and not on the language of the single cell.
Qt::Alignment physical(StatementAlign align, bool rtl)
{
    switch (align) {
    case StatementAlign::center:
        return Qt::AlignHCenter;
    case StatementAlign::end:
        return Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
    default:
        return Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    }
}

// Walks the ledger columns in their order from the start edge.
template <typename F>
void eachLedgerColumn(const StatementColumns &c, F cell)
{
    // The kind numbers stay fixed when a column is absent, so callers can switch on them or use
    // them as an index. With entry 40, date 80 and no note, the date starts at 40, the description
    // at 120 and the debit right after the description.
    double x = 0;
    auto next = [&](int kind, double w) {
        cell(kind, x, w);
        x += w;
    };
    if (c.entry > 0)
        next(0, c.entry);
    next(1, c.date);
    next(2, c.description);
    if (c.note > 0)
        next(3, c.note);
    // Debit, credit and balance, in this order, share one width.
    next(4, c.money);
    next(5, c.money);
    next(6, c.money);
}
} // namespace

void StatementCell::paint(QPainter &painter, const QRectF &cell, double height, const QString &text,
                          const TextStyle &style, StatementAlign align, bool rtlLayout)
{
    if (text.isEmpty())
        return;
    const QRectF box(cell.left(), cell.top(), cell.width(), height);
    const QRectF inner = box.adjusted(kMargin, 0, -kMargin, 0);
    // A cell no wider than its two margins has no room for text.
    if (inner.width() <= 0)
        return;
    const QFont font = style.font(painter.font());
    const QFontMetricsF fm(font);
    const QString shown = fm.horizontalAdvance(text) > inner.width() ? fm.elidedText(text, Qt::ElideRight, inner.width())
                                                                     : text;
    QTextOption option(physical(align, rtlLayout) | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    // Judged from the full text, so cutting off its end cannot turn the direction around.
    option.setTextDirection(statementTextDirection(text));
    painter.save();
    // Intersecting keeps the clip the caller has set; replacing it would let a cell draw outside
    // the caller's area.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(style.color);
    painter.drawText(inner, shown, option);
    painter.restore();
}

// Entry, date, debit, credit and note stay empty, and the cell painter skips empty texts.
StatementLineTexts StatementLineTexts::opening(const QString &openingLabel, const PartyStatement &statement)
{
    StatementLineTexts t;
    t.description = openingLabel;
    t.balance = statementMoney(statement.openingBalance);
    t.highlight = true;
    return t;
}

StatementLineTexts StatementLineTexts::ofRow(const PartyStatement &statement, int n)
{
    // The number counts from 1 and must lie within the rows, as nothing checks it here: 1 reads
    // rows[0] and shows as "1".
    const PartyStatementRow &row = statement.rows[n - 1];
    StatementLineTexts t;
    t.entry = QString::number(n);
    t.date = statementDate(row.date);
    t.description = row.isVisa ? statementCardSign + row.description : row.description;
    // Only an exact zero is blank; 0.001 is still formatted. The measurement leaves out the same
    // zeros.
    t.debit = row.debit == 0 ? QString() : statementMoney(row.debit);
    t.credit = row.credit == 0 ? QString() : statementMoney(row.credit);
    t.balance = statementMoney(row.running);
    t.note = row.note;
    return t;
}

void StatementLedgerCells::paint(QPainter &painter, const StatementColumns &columns, const StatementPlacement &at,
                                 double top, const StatementLineTexts &t)
{
    const TextStyle body = StatementTextStyles::body(t.highlight);
    eachLedgerColumn(columns, [&](int kind, double x, double w) {
        // Offsets run from the start edge; the placement turns offset and width into the cell's
        // left coordinate.
        const QRectF cell(at.x(x, w), top, w, kLine);
        switch (kind) {
        case 0: StatementCell::paint(painter, cell, kLine, t.entry, body, StatementAlign::center, at.rtl); break;
        case 1: StatementCell::paint(painter, cell, kLine, t.date, body, StatementAlign::start, at.rtl); break;
        case 2: StatementCell::paint(painter, cell, kLine, t.description, body, StatementAlign::start, at.rtl); break;
        case 3: StatementCell::paint(painter, cell, kLine, t.note, body, StatementAlign::start, at.rtl); break;
        case 4: StatementCell::paint(painter, cell, kLine, t.debit, StatementTextStyles::debit(), StatementAlign::end, at.rtl); break;
        case 5: StatementCell::paint(painter, cell, kLine, t.credit, StatementTextStyles::credit(), StatementAlign::end, at.rtl); break;
        default: StatementCell::paint(painter, cell, kLine, t.balance, body, StatementAlign::end, at.rtl); break;
        }
    });
}

void StatementLedgerHeaderCells::paint(QPainter &painter, const StatementColumns &columns,
                                       const StatementPlacement &at, double top, const StatementTexts &t)
{
    const TextStyle h = StatementTextStyles::header();
    // Indexed by the kind from eachLedgerColumn, so the order here must follow that walk.
    const QString titles[] = {t.entryNumber, t.date, t.description, t.note, t.debit, t.credit, t.balance};
    eachLedgerColumn(columns, [&](int kind, double x, double w) {
        // Has to match the alignments in StatementLedgerCells, or titles and values drift apart.
        const StatementAlign align = kind == 0 ? StatementAlign::center : kind >= 4 ? StatementAlign::end : StatementAlign::start;
        StatementCell::paint(painter, QRectF(at.x(x, w), top, w, kLine), kLine, titles[kind], h, align, at.rtl);
    });
}

void StatementTotalsBand::paint(QPainter &painter, const PartyStatement &s, const StatementColumns &columns,
                                const StatementPlacement &at, double top, const StatementTexts &t)
{
    TextStyle body = StatementTextStyles::body(true);
    TextStyle label = body;
    label.color = StatementColors::blue();
    eachLedgerColumn(columns, [&](int kind, double x, double w) {
        const QRectF cell(at.x(x, w), top, w, kLine);
        // Entry, date and note stay blank in this band. Unlike in the rows, a total of zero is
        // written out.
        if (kind == 2)
            StatementCell::paint(painter, cell, kLine, t.totalsLabel(), label, StatementAlign::start, at.rtl);
        else if (kind >= 4)
            StatementCell::paint(painter, cell, kLine,
                                 statementMoney(kind == 4 ? s.totalDebit : kind == 5 ? s.totalCredit : s.closingBalance),
                                 body, StatementAlign::end, at.rtl);
    });
}

void StatementRulesPainter::paint(QPainter &painter, const QRectF &area, const StatementPlacement &at,
                                  double originFromStart) const
{
    double bottom = area.bottom();
    // The limit counts from the top of the area and cannot lengthen a rule: from 10 to 110, a
    // limit of 40 ends it at 50 and one of 500 leaves 110.
    if (heightLimit)
        bottom = std::min(bottom, area.top() + *heightLimit);
    QPen pen(color, strokeWidth);
    // A non-cosmetic pen scales with the painter's transform.
    pen.setCosmetic(false);
    painter.save();
    painter.setPen(pen);
    for (double offset : offsets) {
        // A rule is a position without extent, hence the width of 0.
        const double x = at.x(originFromStart + offset, 0);
        painter.drawLine(QPointF(x, area.top()), QPointF(x, bottom));
    }
    painter.restore();
}

// Compares the painter's own settings; area, placement and origin are arguments of paint and play
// no part.
bool StatementRulesPainter::shouldRepaint(const StatementRulesPainter &previous) const
{
    return previous.color != color || previous.strokeWidth != strokeWidth || previous.heightLimit != heightLimit ||
           previous.offsets != offsets;
}

double statementRuleWidth(const QWidget *context)
{
    // One device pixel in logical units: a ratio of 2 gives 0.5. Without a widget, or with a ratio
    // that is not positive, the width is 1.
    const double dpr = context ? context->devicePixelRatioF() : 1.0;
    return dpr > 0 ? 1.0 / dpr : 1.0;
}

// Asked of ColorsManager on every call, like the colours below, and not kept here.
QColor StatementColors::highlightTint()
{
    return ColorsManager::bluePrimaryDegree100Color();
}

QColor StatementColors::surface()
{
    return ColorsManager::grayScaleLight100();
}

QColor StatementColors::rule()
{
    return ColorsManager::grayLight300();
}

QColor StatementColors::divider()
{
    return ColorsManager::grayLight200();
}
