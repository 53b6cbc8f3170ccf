/*
 * Lays out, scrolls and paints what both statement tables share, leaving the body items to the
 * subclass's paintItem. A subclass supplies item heights through setHeights, which keeps them as
 * running offsets; relayout turns these and the resolved columns into scroll ranges, and
 * paintEvent uses them to find the visible items. New statements, resizes and style changes all
 * end in relayout. The heights must be current before it runs, because the vertical range comes
 * from the last offset.
 */
#include "views/reports/screens/statement/widgets/statement_table_frame.h"

#include "core/localization/app_localizations.h"
#include "models/reports/party_statement.h"
#include "views/reports/screens/statement/statement_texts.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {
constexpr double kLine = StatementGeometry::line;

// Stands in for a null pointer so statement() can always dereference. It is one shared object, so
// setting null twice compares as the same statement.
const std::shared_ptr<const PartyStatement> &noStatement()
{
    static const auto none = std::make_shared<const PartyStatement>();
    return none;
}
} // namespace

// Leaves heights and columns unset, since virtual calls made here would not reach the subclass;
// its constructor calls statementChanged and relayout.
StatementTableFrame::StatementTableFrame(bool detailed, std::shared_ptr<const PartyStatement> statement,
                                         QString openingLabel, QWidget *parent)
    : QAbstractScrollArea(parent), detailed_(detailed), statement_(statement ? std::move(statement) : noStatement()),
      openingLabel_(std::move(openingLabel))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(int(kLine));
    horizontalScrollBar()->setSingleStep(20);
    viewport()->setAutoFillBackground(true);
}

void StatementTableFrame::setStatement(std::shared_ptr<const PartyStatement> statement, QString openingLabel)
{
    if (!statement)
        statement = noStatement();
    // Compares the pointers, not the contents, so a statement has to arrive as a new object to be
    // noticed. The label is taken over in both cases.
    const bool same = statement == statement_;
    openingLabel_ = std::move(openingLabel);
    if (!same) {
        statement_ = std::move(statement);
        statementChanged();
    }
    relayout();
}

int StatementTableFrame::itemCount() const
{
    return int(statement_->rows.size()) + 1;
}

double StatementTableFrame::itemHeight(int item) const
{
    // Offsets hold one entry more than there are items, so the last valid item is the one before
    // the final offset.
    if (item < 0 || item + 1 >= offsets_.size())
        return 0;
    return offsets_[item + 1] - offsets_[item];
}

void StatementTableFrame::setHeights(const QVector<double> &heights)
{
    // Heights 40 and 100 give offsets 0, 40 and 140; the last one is the height of the whole body.
    offsets_.resize(heights.size() + 1);
    offsets_[0] = 0;
    for (int i = 0; i < heights.size(); ++i)
        offsets_[i + 1] = offsets_[i] + heights[i];
}

double StatementTableFrame::contentWidth() const
{
    // At least the viewport's width, so a narrow table still has its header background and pixmaps
    // reach across.
    return std::max(double(viewport()->width()), columns_.tableWidth());
}

StatementLineTexts StatementTableFrame::lineTexts(int item) const
{
    return item == 0 ? StatementLineTexts::opening(openingLabel_, *statement_)
                     : StatementLineTexts::ofRow(*statement_, item);
}

double StatementTableFrame::scrollX() const
{
    return horizontalScrollBar()->value();
}

StatementPlacement StatementTableFrame::placement(double sx) const
{
    return StatementPlacement{layoutDirection() == Qt::RightToLeft, double(viewport()->width()), contentWidth(), sx};
}

QRectF StatementTableFrame::headerCellRect(int column) const
{
    // Built from the same placement as painting, so the rectangle follows sideways scrolling and
    // the reading direction. The column must be 0 to 6.
    const StatementPlacement at = placement(scrollX());
    const double widths[] = {columns_.entry, columns_.date, columns_.description, columns_.note,
                             columns_.money, columns_.money, columns_.money};
    double x = 0;
    for (int c = 0; c < column; ++c)
        x += widths[c];
    return QRectF(at.x(x, widths[column]), 0, widths[column], kLine);
}

void StatementTableFrame::scrollToItem(int item)
{
    // The scroll bar clamps the value, so an item near the end may appear lower than the top of
    // the body.
    if (item >= 0 && item < offsets_.size())
        verticalScrollBar()->setValue(int(offsets_[item]));
}

void StatementTableFrame::relayout()
{
    const StatementMetrics &metrics = cache_.of(this, statement_);
    const StatementColumns next = StatementColumns::resolve(detailed_, metrics, statement_->hasNotes, viewport()->width());
    const bool changed = !(next == columns_);
    columns_ = next;
    // Covers a layout that runs while the offsets do not fit the item count, since the total below
    // is read from them.
    if (offsets_.size() != itemCount() + 1)
        statementChanged();
    StatementRulesPainter rules{columns_.ledgerRuleOffsets(), StatementColors::rule(), statementRuleWidth(this), std::nullopt};
    if (rules.shouldRepaint(rules_))
        rules_ = rules;
    // Header and totals take 40 each: a viewport 500 high leaves 420 for the body, and a body of
    // 1000 then scrolls from 0 to 580.
    const double bodyH = std::max(0.0, viewport()->height() - 2 * kLine);
    const double total = offsets_.isEmpty() ? 0 : offsets_.back();
    verticalScrollBar()->setRange(0, int(std::max(0.0, std::ceil(total - bodyH))));
    verticalScrollBar()->setPageStep(int(bodyH));
    horizontalScrollBar()->setRange(0, int(std::max(0.0, std::ceil(columns_.tableWidth() - viewport()->width()))));
    horizontalScrollBar()->setPageStep(viewport()->width());
    // Runs only after the new columns are stored, so the hook sees them, and only when they
    // differ, so a resize that keeps them leaves cached painting alone.
    if (changed)
        layoutChanged();
    viewport()->update();
}

void StatementTableFrame::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void StatementTableFrame::scrollContentsBy(int, int)
{
    // Header and totals stay in place, so the viewport is repainted whole instead of having its
    // pixels moved.
    viewport()->update();
}

void StatementTableFrame::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::LanguageChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // Called directly because a new palette or language can leave the columns equal, and
        // relayout would then not report a change.
        layoutChanged();
        relayout();
        break;
    default:
        break;
    }
}

void StatementTableFrame::paintHeader(QPainter &p, const StatementPlacement &at)
{
    const StatementTexts &t = StatementTexts::of(AppLocalizations::forActiveLanguage());
    const double width = at.contentWidth;
    p.fillRect(QRectF(at.x(0, width), 0, width, kLine), StatementColors::surface());
    StatementLedgerHeaderCells::paint(p, columns_, at, 0, t);
    if (detailed_) {
        // The same start as the item panel in the body, which keeps the title above the items.
        const double start = columns_.tableWidth() - columns_.itemsWidth();
        StatementCell::paint(p, QRectF(at.x(start, columns_.itemsWidth()), 0, columns_.itemsWidth(), kLine), kLine,
                             t.invoiceDetails, StatementTextStyles::header(), StatementAlign::center, at.rtl);
    }
    p.fillRect(QRectF(at.x(0, width), kLine - 1, width, 1), StatementColors::divider());
}

void StatementTableFrame::paintTotals(QPainter &p, const StatementPlacement &at, double top)
{
    const StatementTexts &t = StatementTexts::of(AppLocalizations::forActiveLanguage());
    const double width = columns_.tableWidth();
    p.fillRect(QRectF(at.x(0, width), top, width, kLine), StatementColors::highlightTint());
    p.fillRect(QRectF(at.x(0, width), top, width, 1), StatementColors::divider());
    StatementTotalsBand::paint(p, *statement_, columns_, at, top, t);
}

void StatementTableFrame::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const StatementPlacement at = placement(scrollX());
    const double vh = viewport()->height();
    // Never above the header's lower edge, so a very low viewport gives an empty body instead of a
    // negative height.
    const double bodyTop = kLine, bodyBottom = std::max(bodyTop, vh - kLine);
    // Body: only the items that meet the visible band.
    const double scrollY = verticalScrollBar()->value();
    p.save();
    // Items scrolled partly out would otherwise run into the header and totals lines.
    p.setClipRect(QRectF(0, bodyTop, viewport()->width(), bodyBottom - bodyTop));
    // Finds the first offset beyond the scroll position; the item before it is the topmost visible
    // one. With offsets 0, 40 and 140, scroll 39 gives item 0 and scroll 40 gives item 1.
    const auto first = std::upper_bound(offsets_.begin(), offsets_.end(), scrollY);
    for (int i = std::max(0, int(first - offsets_.begin()) - 1); i < itemCount(); ++i) {
        const double top = bodyTop + offsets_[i] - scrollY;
        if (top >= bodyBottom)
            break;
        // Saved per item so that neither the shift nor a pen or font set by paintItem carries over
        // to the next.
        p.save();
        p.translate(0, top);
        paintItem(p, i, at, itemHeight(i));
        p.restore();
    }
    // Lifts the clip, because header and totals lie outside the body.
    p.restore();
    paintHeader(p, at);
    paintTotals(p, at, bodyBottom);
    // Drawn last, so the backgrounds filled before do not cover the rules.
    rules_.paint(p, QRectF(0, 0, viewport()->width(), bodyBottom + kLine), at);
}
