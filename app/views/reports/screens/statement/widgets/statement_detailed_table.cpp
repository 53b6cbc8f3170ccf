/*
 * Paints the body of the detailed statement, where item 0 is the opening line and item n is
 * statement row n with its invoice items beside the ledger line. The base frame decides which
 * items are visible and calls paintItem, which takes the block from a pixmap cache or has
 * paintBlock draw it there first. The cache is keyed by plain item index, so it is emptied
 * whenever the statement or the layout changes. Block heights are handed to the frame before any
 * painting, so the drawing has to fit the heights computed there.
 */
#include "views/reports/screens/statement/widgets/statement_detailed_table.h"

#include "core/localization/app_localizations.h"
#include "models/reports/party_statement.h"
#include "views/reports/screens/statement/statement_texts.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr double kLine = StatementGeometry::line;
constexpr double kItemLine = StatementGeometry::itemLine;
constexpr double kSubtotal = StatementGeometry::subtotal;
// Counted in bytes, since a block's cost is its device pixels times 4. A block of 2400 by 800
// costs 7,680,000, so six of that size fit.
constexpr int kCacheBytes = 48 * 1024 * 1024;
} // namespace

StatementDetailedTable::StatementDetailedTable(std::shared_ptr<const PartyStatement> statement, QString openingLabel,
                                               QWidget *parent)
    : StatementTableFrame(true, std::move(statement), std::move(openingLabel), parent), blocks_(kCacheBytes)
{
    setObjectName(QStringLiteral("statement_detailed_table"));
    // The base constructor cannot reach this class's override, so the heights are set here, before
    // relayout takes the scroll range from them.
    statementChanged();
    relayout();
}

void StatementDetailedTable::statementChanged()
{
    _extents.clear();
    _extents.reserve(itemCount());
    // The opening line has no row of its own, which puts the row at list index i under item i + 1.
    _extents << kLine;
    for (const PartyStatementRow &row : statement().rows)
        _extents << StatementGeometry::blockHeight(row);
    setHeights(_extents);
    // An index may now stand for another row, so no old pixmap may be found under it.
    blocks_.clear();
}

void StatementDetailedTable::layoutChanged()
{
    // Column widths, fonts, colours and translated texts are baked into the pixmaps.
    blocks_.clear();
}

// paintItemPanel builds the same entries for itself, so a change of wording or order belongs in
// both places. n must lie between 1 and the row count. A zero discount leaves two entries instead
// of three.
QStringList StatementDetailedTable::subtotalTexts(int n) const
{
    const StatementTexts &t = StatementTexts::of(AppLocalizations::forActiveLanguage());
    const PartyStatementRow &row = statement().rows[n - 1];
    QStringList out{t.total + QStringLiteral(": ") + statementMoney(row.itemsTotal())};
    if (row.itemsDiscount() != 0)
        out << t.discount + QStringLiteral(": ") + statementMoney(row.itemsDiscount());
    out << t.netAmount + QStringLiteral(": ") + statementMoney(row.itemsNet());
    return out;
}

void StatementDetailedTable::paintItem(QPainter &p, int item, const StatementPlacement &at, double height)
{
    // The block is kept as painted at scroll 0, across the whole content width.
    const double width = at.contentWidth;
    const double dpr = devicePixelRatioF();
    QPixmap *pixmap = blocks_.object(item);
    if (!pixmap) {
        // Sized in device pixels and rounded up so a fraction loses no edge: a height of 100.5 at
        // ratio 1.5 is 150.75 and gives 151.
        auto *made = new QPixmap(QSize(int(std::ceil(width * dpr)), int(std::ceil(height * dpr))));
        made->setDevicePixelRatio(dpr);
        // A new pixmap starts with undefined content, so it needs a background before text is
        // drawn on it.
        made->fill(palette().color(QPalette::Base));
        {
            QPainter bp(made);
            // A painter on a pixmap does not start with the widget's font.
            bp.setFont(font());
            bp.setRenderHint(QPainter::TextAntialiasing);
            StatementPlacement origin = at;
            // The pixmap's own width becomes the edge, so a right-to-left block counts from the
            // pixmap's right side and the picture suits any later scroll position.
            origin.edgeWidth = width;
            origin.scrollX = 0;
            paintBlock(bp, item, origin, height);
        }
        const int cost = std::max(1, made->width() * made->height() * 4);
        pixmap = made;
        // The cache owns the pixmap from here on and deletes it at once if its cost exceeds the
        // limit, so the pointer must be dropped after a refused insert.
        if (!blocks_.insert(item, made, cost))
            pixmap = nullptr; // too large to keep: painted directly
    }
    if (pixmap) {
        // Start edges lined up: the pixmap's own start edge on the table's.
        const double x = at.rtl ? at.edgeWidth + at.scrollX - width : -at.scrollX;
        // Right to left, with a viewport of 800 and content of 1000, x is -200 at scroll 0 and 0
        // at scroll 200.
        p.drawPixmap(QPointF(x, 0), *pixmap);
        return;
    }
    paintBlock(p, item, at, height);
}

void StatementDetailedTable::paintBlock(QPainter &p, int item, const StatementPlacement &at, double height) const
{
    const StatementColumns &c = columns();
    if (item == 0) {
        p.fillRect(QRectF(at.x(0, c.tableWidth()), 0, c.tableWidth(), height), StatementColors::highlightTint());
        StatementLedgerCells::paint(p, c, at, 0, lineTexts(0));
        p.fillRect(QRectF(at.x(0, c.tableWidth()), height - 1, c.tableWidth(), 1), StatementColors::divider());
        return;
    }
    const PartyStatementRow &row = statement().rows[item - 1];
    StatementLedgerCells::paint(p, c, at, 0, lineTexts(item));
    if (row.hasItems()) {
        paintItemPanel(p, row, at);
        p.fillRect(QRectF(at.x(0, c.tableWidth()), height - 1.6, c.tableWidth(), 1.6), StatementColors::rule());
    } else {
        p.fillRect(QRectF(at.x(0, c.tableWidth()), height - 1, c.tableWidth(), 1), StatementColors::divider());
    }
}

void StatementDetailedTable::paintItemPanel(QPainter &p, const PartyStatementRow &row, const StatementPlacement &at) const
{
    const StatementColumns &c = columns();
    const StatementTexts &t = StatementTexts::of(AppLocalizations::forActiveLanguage());
    // The panel takes the end of the table, so its distances start where the ledger columns stop.
    const double start = c.tableWidth() - c.itemsWidth();
    const double widths[] = {c.itemDescription, c.itemUnit, c.itemQuantity, c.itemPrice, c.itemAmount};
    const StatementAlign aligns[] = {StatementAlign::start, StatementAlign::center, StatementAlign::end,
                                     StatementAlign::end, StatementAlign::end};
    auto line = [&](double top, double h, const QString (&texts)[5], const TextStyle &style) {
        double x = start;
        for (int k = 0; k < 5; ++k) {
            StatementCell::paint(p, QRectF(at.x(x, widths[k]), top, widths[k], h), h, texts[k], style, aligns[k], at.rtl);
            x += widths[k];
        }
    };
    const QString titles[5] = {t.itemDescription, t.unit, t.quantity, t.price, t.amount};
    line(0, kLine, titles, StatementTextStyles::itemHeader());
    double top = kLine;
    for (const PartyStatementItem &item : row.items) {
        const QString cells[5] = {item.name, item.unit, item.quantity, statementMoney(item.price), statementMoney(item.total)};
        line(top, kItemLine, cells, StatementTextStyles::item());
        top += kItemLine;
    }
    // The subtotal strip.
    const QRectF strip(at.x(start, c.itemsWidth()), top, c.itemsWidth(), kSubtotal);
    p.fillRect(strip, StatementColors::surface());
    p.fillRect(QRectF(strip.left(), strip.top(), strip.width(), 1), StatementColors::divider());
    QStringList entries{t.total + QStringLiteral(": ") + statementMoney(row.itemsTotal())};
    if (row.itemsDiscount() != 0)
        entries << t.discount + QStringLiteral(": ") + statementMoney(row.itemsDiscount());
    entries << t.netAmount + QStringLiteral(": ") + statementMoney(row.itemsNet());
    // The strip keeps 8 pixels free at both ends; a panel of 316 with three entries gives each a
    // share of 100.
    const double share = (c.itemsWidth() - 16) / entries.size();
    for (int k = 0; k < entries.size(); ++k) {
        TextStyle style;
        style.fontSize = 11;
        style.fontWeight = 700;
        style.color = k == entries.size() - 1 ? StatementColors::blue() : StatementTextStyles::body().color;
        // Shrunk to fit its share when too long.
        QFont font = style.font(p.font());
        const double w = QFontMetricsF(font).horizontalAdvance(entries[k]);
        // With a share of 100 and a text 120 wide, size 11 becomes 11 * 96 / 120 = 8.8. Below 6 it
        // shrinks no further and the cell's ellipsis takes over.
        if (w > share - 4 && w > 0)
            style.fontSize = std::max(6.0, style.fontSize * (share - 4) / w);
        // StatementCell insets its text by 8 on both sides, so the cell is made 16 wider and
        // begins 8 earlier to leave the text the full share.
        StatementCell::paint(p, QRectF(at.x(start + 8 + k * share - 8, share + 16), top, share + 16, kSubtotal), kSubtotal,
                             entries[k], style, StatementAlign::start, at.rtl);
    }
    // The item rules, stopping above the strip.
    const StatementRulesPainter rules{c.itemRuleOffsets(), StatementColors::rule(), statementRuleWidth(this),
                                      kLine + kItemLine * double(row.items.size())};
    // Offsets count from the panel's start, passed as the origin, and the height limit equals the
    // strip's top after the last item line.
    rules.paint(p, QRectF(0, 0, at.contentWidth, top + kSubtotal), at, start);
}
