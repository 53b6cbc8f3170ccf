/*
 * Lays out a list anchored at its bottom edge, with widgets just for the items in view. The work
 * runs through relayout(), which walks up from item 0, builds and places widgets, records their
 * real heights and lets syncScrollBar() fit the range. offset_ leads and the scroll bar mirrors it
 * as maximum minus offset. A changed bar value comes back through scrollContentsBy() to
 * relayout(), and the flags laying_ and syncing_ keep this from running in a circle.
 */
#include "views/chat/widgets/chat_message_list.h"

#include <QEasingCurve>
#include <QEvent>
#include <QScrollBar>

ChatMessageList::ChatMessageList(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("chat_message_list"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
    scroll_ = new QVariantAnimation(this);
    scroll_->setEasingCurve(QEasingCurve::OutCubic);
    connect(scroll_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOffset(v.toInt()); });
}

// heights_ outlives a change of content. It is filed by key, so an item that moves from index 0 to
// 1 under the same key still finds its measured height. Without keyOf the index is the key, and an
// old height stands in until the new widget there is measured.
void ChatMessageList::setItems(int count, KeyOf keyOf, Factory factory)
{
    count_ = std::max(0, count);
    keyOf_ = std::move(keyOf);
    factory_ = std::move(factory);
    // The widgets go after this turn: one of them may be the sender of the change.
    for (const QPointer<QWidget> &w : std::as_const(live_)) {
        if (w) {
            w->hide();
            w->deleteLater();
        }
    }
    live_.clear();
    relayout();
}

void ChatMessageList::setPadding(int sides, int topAndBottom)
{
    if (sides == sides_ && topAndBottom == topBottom_)
        return;
    sides_ = sides;
    topBottom_ = topAndBottom;
    // Other side padding gives the items another width, at which their text may wrap to other
    // heights.
    heights_.clear();
    relayout();
}

int ChatMessageList::offset() const { return offset_; }

// With a maximum of 400, offset 100 sets the bar to 300, and scrollContentsBy() turns that back
// into 400 - 300 = 100.
void ChatMessageList::setOffset(int offset)
{
    const int max = verticalScrollBar()->maximum();
    offset = std::clamp(offset, 0, max);
    if (verticalScrollBar()->value() != max - offset)
        verticalScrollBar()->setValue(max - offset); // lays out through scrollContentsBy
    else if (offset != offset_) {
        offset_ = offset;
        relayout();
    }
}

void ChatMessageList::animateToNewest(int ms)
{
    // Stopping first lets a repeated call start from the offset reached so far.
    scroll_->stop();
    if (offset_ == 0)
        return;
    if (ms <= 0) {
        setOffset(0);
        return;
    }
    scroll_->setStartValue(offset_);
    scroll_->setEndValue(0);
    scroll_->setDuration(ms);
    scroll_->start();
}

QList<QWidget *> ChatMessageList::liveItems() const
{
    QList<QWidget *> list;
    // Going by index instead of through the hash, which has no order, lists the lowest item first.
    for (int i = 0; i < count_; ++i)
        if (QWidget *w = itemWidget(i))
            list << w;
    return list;
}

QWidget *ChatMessageList::itemWidget(int index) const
{
    const auto it = live_.find(index);
    return it == live_.end() ? nullptr : it->data();
}

int ChatMessageList::heightOf(int index) const
{
    const auto it = heights_.find(keyOf_ ? keyOf_(index) : QString::number(index));
    return it == heights_.end() ? estimatedHeight() : *it;
}

void ChatMessageList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void ChatMessageList::scrollContentsBy(int, int)
{
    if (syncing_)
        return;
    offset_ = std::max(0, verticalScrollBar()->maximum() - verticalScrollBar()->value());
    relayout();
}

bool ChatMessageList::viewportEvent(QEvent *event)
{
    // An item whose content changed size (an avatar loaded, a font arrived) asks for a new layout.
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ChatMessageList::syncScrollBar(int total)
{
    QScrollBar *bar = verticalScrollBar();
    const int max = std::max(0, total - viewport()->height());
    offset_ = std::min(offset_, max);
    // The scroll area must see the range (to show or hide the bar); the value follows the offset.
    syncing_ = true;
    // Lowering the maximum from 400 to 300 at offset 50 clamps the value 350 to 300. Without
    // syncing_, scrollContentsBy() would read that as offset 0 and the place in the list would be
    // lost.
    bar->setRange(0, max);
    bar->setPageStep(viewport()->height());
    bar->setValue(max - offset_);
    syncing_ = false;
}

void ChatMessageList::relayout()
{
    if (laying_)
        return;
    // Placing widgets or changing the bar can send resize and scroll events back here while live_
    // is half updated; laying_ turns those calls away.
    laying_ = true;
    const int width = std::max(0, viewport()->width() - 2 * sides_);
    const int height = viewport()->height();
    if (width != measuredWidth_) {
        heights_.clear();
        measuredWidth_ = width;
    }
    // Builds the items on screen from the bottom up; a built item's real height replaces its
    // estimate, so the pass is repeated until nothing moves.
    QHash<int, QPointer<QWidget>> keep;
    // With height 600, padding 16 and offset 0, bottom starts at 584. If item 0 measures 120
    // instead of the estimated 76, it is placed at y 464 and the next item ends there. The limit
    // of three passes bounds the work when heights keep changing.
    for (int pass = 0; pass < 3; ++pass) {
        bool changed = false;
        int bottom = height - topBottom_ + offset_;
        for (int i = 0; i < count_ && bottom > 0; ++i) {
            const int h = heightOf(i);
            const int top = bottom - h;
            if (top < height) {
                QPointer<QWidget> w = live_.value(i);
                if (!w && factory_) {
                    w = factory_(i, viewport());
                    ++built_;
                    live_.insert(i, w);
                }
                if (w) {
                    const int real = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
                    const QString key = keyOf_ ? keyOf_(i) : QString::number(i);
                    if (heights_.value(key, -1) != real) {
                        heights_.insert(key, real);
                        changed = true;
                    }
                    w->setGeometry(sides_, bottom - real, width, real);
                    w->show();
                    keep.insert(i, w);
                    bottom -= real;
                    continue;
                }
            }
            // Reached for an item wholly below the viewport, which needs no widget, and for one
            // the factory gave no widget: its known or estimated height is left as space.
            bottom = top;
        }
        if (!changed)
            break;
    }
    for (auto it = live_.begin(); it != live_.end(); ++it) {
        if (!keep.contains(it.key()) && it.value()) {
            it.value()->hide();
            it.value()->deleteLater();
        }
    }
    live_ = keep;
    // Unbuilt items count with their estimate, so the range shifts as scrolling measures more of
    // them.
    int total = 2 * topBottom_;
    for (int i = 0; i < count_; ++i)
        total += heightOf(i);
    syncScrollBar(total);
    laying_ = false;
}
