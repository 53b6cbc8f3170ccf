/*
 * Places cards by hand in a scrolled content widget whose height is the sum of measured and
 * guessed card heights. setSource() resets the per-card vectors, which go by source index, while
 * tops_ goes by position in shown_. retop() computes the tops, and place() measures, positions and
 * shows the cards near the view, also on each scroll. buildMore() measures the rest in short
 * slices through a zero timer. placing_ stops scroll changes made here from starting place()
 * again, and buildQueued_ keeps a single timer pending.
 */
#include "core/widgets/lazy_card_column.h"

#include <QElapsedTimer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {
// The height taken for a card before any is measured.
constexpr int kFirstGuess = 400;
} // namespace

LazyCardColumn::LazyCardColumn(QMargins margins, int spacing, QWidget *parent)
    : QScrollArea(parent), margins_(margins), spacing_(spacing)
{
    setFrameShape(QFrame::NoFrame);
    // retop() sets the content's size; a resizable widget would be resized by the scroll area
    // instead.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget();
    content_->setObjectName(QStringLiteral("lazy_column_content"));
    content_->setAutoFillBackground(false);
    setWidget(content_);
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
}

int &LazyCardColumn::buildSliceMs()
{
    static int ms = 8;
    return ms;
}

void LazyCardColumn::setSource(int count, Builder build, int ready)
{
    for (QWidget *w : cards_)
        delete w;
    build_ = std::move(build);
    cards_.assign(size_t(count), nullptr);
    heights_.assign(size_t(count), -1);
    measuredAt_.assign(size_t(count), -1);
    measuredSum_ = 0;
    measuredCount_ = 0;
    built_ = 0;
    // The old cards are deleted by now, and place() would otherwise call hide() on them.
    placed_.clear();
    // Measured before the first layout, so that the guess for the other cards is already a mean of
    // real heights.
    for (int i = 0; i < std::min(ready, count); ++i)
        measure(i);
    QList<int> all;
    all.reserve(count);
    for (int i = 0; i < count; ++i)
        all << i;
    setShown(std::move(all));
    if (built_ < count && !buildQueued_) {
        buildQueued_ = true;
        QTimer::singleShot(0, this, &LazyCardColumn::buildMore);
    }
}

void LazyCardColumn::setShown(QList<int> indices)
{
    // tops_ still describes the previous list here, so no anchor is taken from it.
    shown_ = std::move(indices);
    relayout(false);
}

QWidget *LazyCardColumn::card(int index)
{
    if (!cards_.at(size_t(index))) {
        // The builder must return a widget, as the result is used at once; the column's content
        // becomes its parent.
        QWidget *w = build_(index);
        w->setParent(content_);
        w->hide(); // until it comes into view (not with the column when it is first shown)
        cards_[size_t(index)] = w;
        ++built_;
    }
    return cards_.at(size_t(index));
}

int LazyCardColumn::cardWidth() const { return std::max(1, viewport()->width() - margins_.left() - margins_.right()); }

int LazyCardColumn::heightOf(int index) const
{
    // A height measured at another width still serves as the estimate until the card is measured
    // again. Otherwise, with cards of 200 and 400 measured, the guess is 300.
    if (heights_.at(size_t(index)) >= 0)
        return heights_.at(size_t(index));
    return measuredCount_ ? int(measuredSum_ / measuredCount_) : kFirstGuess;
}

int LazyCardColumn::measure(int index)
{
    const int width = cardWidth();
    int &h = heights_[size_t(index)];
    if (h >= 0 && measuredAt_.at(size_t(index)) == width)
        return h;
    QWidget *w = card(index);
    w->ensurePolished();
    int measured = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    if (measured < 0)
        measured = w->sizeHint().height();
    // Kept within the card's own limits, because setGeometry() applies them too and the tops below
    // would no longer match.
    measured = std::clamp(measured, w->minimumHeight(), w->maximumHeight());
    // A repeated measurement replaces the old height in the sum and leaves the count alone, so
    // each card weighs once in the mean.
    if (h >= 0)
        measuredSum_ -= h;
    else
        ++measuredCount_;
    measuredSum_ += measured;
    h = measured;
    measuredAt_[size_t(index)] = width;
    return h;
}

QRect LazyCardColumn::cardRect(int index) const
{
    const qsizetype pos = shown_.indexOf(index);
    // tops_ has one entry more than shown_, and is empty before the first layout.
    if (pos < 0 || size_t(pos) + 1 >= tops_.size())
        return {};
    return QRect(margins_.left(), tops_.at(size_t(pos)), cardWidth(), heightOf(index));
}

void LazyCardColumn::scrollToCard(int index)
{
    const QRect r = cardRect(index);
    // Cards above may still have guessed heights; when they are measured later, the anchor in
    // retop() keeps this card at the top.
    if (r.isValid())
        verticalScrollBar()->setValue(r.top());
}

void LazyCardColumn::relayout(bool keepAnchor)
{
    retop(keepAnchor);
    place();
}

void LazyCardColumn::retop(bool keepAnchor)
{
    // The card at the top of the view and how far into it the view starts.
    const int value = verticalScrollBar()->value();
    int anchor = -1, into = 0;
    if (keepAnchor && tops_.size() > 1) {
        // With tops 10, 210, 410 and end 600, a value of 250 finds card 1 and 40 pixels into it;
        // if its top moves to 260, the value becomes 300. The end entry is left out of the search,
        // and a value inside the top margin gives no anchor.
        const auto it = std::upper_bound(tops_.begin(), tops_.end() - 1, value);
        anchor = int(it - tops_.begin()) - 1;
        if (anchor >= 0 && anchor < int(shown_.size()))
            into = value - tops_.at(size_t(anchor));
        else
            anchor = -1;
    }
    tops_.assign(size_t(shown_.size()) + 1, 0);
    int y = margins_.top();
    for (int p = 0; p < shown_.size(); ++p) {
        tops_[size_t(p)] = y;
        y += heightOf(shown_.at(p)) + (p + 1 < shown_.size() ? spacing_ : 0);
    }
    tops_.back() = y;
    const bool was = placing_;
    placing_ = true; // the scroll changes below are placed by the caller
    // Resized before the scroll value is set, because the bar's range follows the content's height
    // and would cut the value off.
    content_->resize(viewport()->width(), y + margins_.bottom());
    if (anchor >= 0)
        verticalScrollBar()->setValue(tops_.at(size_t(anchor)) + into);
    // Put back rather than cleared: place() calls this with the flag already set and still needs
    // it.
    placing_ = was;
}

void LazyCardColumn::place()
{
    if (placing_ || tops_.empty())
        return;
    placing_ = true;
    int first = 0, end = 0;
    // The cards coming into view are measured, which may move the ones below them into view: a few
    // rounds until the cards in view stand.
    for (int round = 0; round < 8; ++round) {
        const int top = verticalScrollBar()->value();
        const int bottom = top + viewport()->height();
        const auto from = std::upper_bound(tops_.begin(), tops_.end() - 1, top);
        // upper_bound gives the position after the card at the top of the view, so minus 2 starts
        // one card earlier: 5 means card 4 is at the top and card 3 comes first.
        first = std::max(0, int(from - tops_.begin()) - 2);
        end = first;
        while (end < int(shown_.size()) && tops_.at(size_t(end)) < bottom)
            ++end;
        end = std::min(int(shown_.size()), end + 1);
        bool moved = false;
        for (int p = first; p < end; ++p) {
            const int index = shown_.at(p);
            const int before = heightOf(index);
            // measure() stands before the || so that it runs for every card in the range, even
            // after one has moved.
            moved = measure(index) != before || moved;
        }
        if (!moved)
            break;
        retop(true);
    }
    QList<QWidget *> now;
    const int width = cardWidth();
    for (int p = first; p < end; ++p) {
        QWidget *w = card(shown_.at(p));
        w->setGeometry(margins_.left(), tops_.at(size_t(p)), width, heightOf(shown_.at(p)));
        now << w;
    }
    for (QWidget *w : std::as_const(placed_))
        if (!now.contains(w))
            w->hide();
    for (QWidget *w : std::as_const(now))
        if (w->isHidden())
            w->show();
    placed_ = now;
    placing_ = false;
}

void LazyCardColumn::buildMore()
{
    buildQueued_ = false;
    QElapsedTimer clock;
    clock.start();
    bool measured = false;
    // At least one card is measured per turn, even with a slice of 0, so the work ends. The clock
    // is read between cards, so a slow one can overrun the slice.
    for (int i = 0; i < int(cards_.size()) && (!measured || clock.elapsed() < buildSliceMs()); ++i) {
        if (cards_.at(size_t(i)) && measuredAt_.at(size_t(i)) == cardWidth())
            continue;
        measure(i);
        measured = true;
    }
    // A full pass that found nothing to measure ends the chain of timers.
    if (!measured)
        return;
    // Heights above the view may have changed, so the card at its top is held in place.
    relayout(true);
    if (!buildQueued_) {
        buildQueued_ = true;
        QTimer::singleShot(0, this, &LazyCardColumn::buildMore);
    }
}

void LazyCardColumn::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, since the card width is read from the viewport.
    QScrollArea::resizeEvent(event);
    relayout(true);
    // Cards measured at another width are measured again, a few per turn.
    if (!buildQueued_) {
        buildQueued_ = true;
        QTimer::singleShot(0, this, &LazyCardColumn::buildMore);
    }
}
