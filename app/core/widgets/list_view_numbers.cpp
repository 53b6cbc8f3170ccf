/*
 * Shows numbered chips in a horizontally scrolled strip, with an optional "+" after it. rebuild()
 * turns args_ into widgets and runs on new arguments, on a tap when the strip holds its own
 * selection, and when a resize crosses the desktop limit. Scrolling to the active chip waits for a
 * later turn of the event loop, since chips just added have no final place before the layout has
 * run. The strip's height follows its scroll bar, watched through an event filter.
 */
#include "core/widgets/list_view_numbers.h"

#include "core/utils/responsive.h"
#include "core/widgets/custom_number_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

// Returned by reference and shared by all strips; at 0 or less the strip jumps to the chip without
// animation.
int &ListViewNumbers::revealDurationMs()
{
    static int ms = 250;
    return ms;
}

ListViewNumbers::ListViewNumbers(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("list_view_numbers"));
    outer_ = new QHBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(5);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("list_view_numbers_scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Desktop: the chips and the "+" centred together; narrower: from the start side.
    outer_->addStretch(0);
    // The large stretch gives the chips the room first, up to the maximum width set in rebuild();
    // the side stretches share what is left.
    outer_->addWidget(scroll_, 1000);
    outer_->addStretch(1);
    row_ = new QWidget;
    row_->setObjectName(QStringLiteral("list_view_numbers_row"));
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(5);
    scroll_->setWidget(row_);
    scroll_->horizontalScrollBar()->installEventFilter(this);
    scrollAnimation_ = new QPropertyAnimation(scroll_->horizontalScrollBar(), "value", this);
    scrollAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
    rebuild();
}

CustomNumberWidget *ListViewNumbers::chip(int index) const
{
    // args_.count is checked too, because chips_ may hold hidden chips from a time with more tabs.
    return index >= 0 && index < args_.count && index < chips_.size() ? chips_.at(index) : nullptr;
}

bool ListViewNumbers::isScrollAnimating() const { return scrollAnimation_->state() == QAbstractAnimation::Running; }

void ListViewNumbers::setArgs(Args args)
{
    // Read before args_ is replaced, to tell below whether anything moved.
    const int oldActive = activeIndex();
    const bool activeGiven = args_.activeIndex.has_value();
    const int oldCount = args_.count;
    args_ = std::move(args);
    rebuild();
    // The strip scrolls only when the count or a given active index changed. The same arguments
    // again rebuild it but leave a position the user scrolled to.
    if ((activeGiven || args_.activeIndex) && (activeIndex() != oldActive || args_.count != oldCount))
        revealActiveTabAfterFrame(true);
    else if (args_.count != oldCount)
        revealActiveTabAfterFrame(true);
}

void ListViewNumbers::rebuild()
{
    desktop_ = Responsive::isDesktop(this);
    while (rowLayout_->count() > 0) {
        QLayoutItem *item = rowLayout_->takeAt(0);
        // Deleting a layout item leaves its widget alone, so the chips live on and are added again
        // below; old stretches go.
        delete item;
    }
    // Chips are kept per index, so each tab keeps its widget across rebuilds.
    while (chips_.size() < args_.count) {
        const int i = int(chips_.size());
        auto *c = new CustomNumberWidget({}, row_);
        c->setObjectName(QStringLiteral("tab_number_%1").arg(i));
        chips_.append(c);
    }
    if (desktop_)
        rowLayout_->addStretch(1);
    const int active = activeIndex();
    for (int i = 0; i < chips_.size(); ++i) {
        CustomNumberWidget *c = chips_.at(i);
        if (i >= args_.count) {
            // Going from 5 tabs to 3 hides the last two chips, and going back to 5 shows the same
            // widgets again.
            c->hide();
            continue;
        }
        CustomNumberWidget::Args a;
        a.text = QString::number(i + 1);
        a.selectedColor = args_.color;
        a.isSelected = i == active;
        // tabsWithData may be shorter than the count; tabs beyond its end are not highlighted.
        a.isHighlighted = i < args_.tabsWithData.size() && args_.tabsWithData.at(i);
        // The tap reports the index from 0, though the chip reads one more.
        a.onTap = [this, i] { _onTap(i); };
        c->setArgs(a);
        c->show();
        rowLayout_->addWidget(c);
    }
    const bool showAdd = args_.onAdd && args_.canAdd;
    if (showAdd) {
        // The "+" stands after the scrolling chips, not among them: however many tabs are open, it
        // stays whole at the strip's end.
        if (!addChip_) {
            addChip_ = new CustomNumberWidget({}, this);
            addChip_->setObjectName(QStringLiteral("tab_number_add"));
            // Position 2 lies between the scroll area and the closing stretch.
            outer_->insertWidget(2, addChip_, 0, Qt::AlignTop);
        }
        CustomNumberWidget::Args a;
        a.text = QStringLiteral("+");
        a.hasBorder = true;
        a.onTap = [this] {
            if (args_.onAdd)
                args_.onAdd();
        };
        addChip_->setArgs(a);
        addChip_->show();
    } else if (addChip_) {
        // Deleted on a later turn, because the "+" may be handling the very tap that led here. The
        // pointer is cleared at once, so that the next rebuild makes a new one.
        addChip_->deleteLater();
        addChip_ = nullptr;
    }
    // On desktop equal stretches on both sides centre the chips; otherwise this single one holds
    // them at the start.
    rowLayout_->addStretch(desktop_ ? 1 : 100);
    outer_->setStretch(0, desktop_ ? 1 : 0);
    // No wider than its chips: what is left goes to the sides, and the "+" follows the last chip.
    scroll_->setMaximumWidth(row_->sizeHint().width() + 2 * scroll_->frameWidth());
    _fitHeight();
}

void ListViewNumbers::_fitHeight()
{
    const QScrollBar *bar = scroll_->horizontalScrollBar();
    const int chips = row_->sizeHint().height();
    // Chips of 40 and a bar of 12 make a strip of 52, so the bar does not cover the chips.
    // isVisibleTo() also gives the right answer while the window itself is not shown.
    scroll_->setFixedHeight(chips + (bar->isVisibleTo(scroll_) ? bar->sizeHint().height() : 0));
}

bool ListViewNumbers::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == scroll_->horizontalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        QTimer::singleShot(0, this, [this] { _fitHeight(); });
    return QWidget::eventFilter(watched, event);
}

void ListViewNumbers::_onTap(int index)
{
    // With an index given by the caller the tap is only reported, and the selection changes when
    // new arguments arrive. Otherwise the strip selects the chip itself before the callback runs.
    if (!args_.activeIndex) {
        ownIndex_ = index;
        rebuild();
    }
    if (args_.onTabTapped)
        args_.onTabTapped(index);
}

void ListViewNumbers::revealActiveTabAfterFrame(bool animate)
{
    // With this as the timer's context, the call is dropped if the strip is destroyed first.
    QTimer::singleShot(0, this, [this, animate] { _revealActiveTab(animate); });
}

void ListViewNumbers::_revealActiveTab(bool animate)
{
    CustomNumberWidget *c = chip(activeIndex());
    // A hidden chip has no place to scroll to; the first showEvent() asks again.
    if (!c || !c->isVisible())
        return;
    QScrollBar *bar = scroll_->horizontalScrollBar();
    const int viewWidth = scroll_->viewport()->width();
    if (viewWidth <= 0)
        return;
    // The chip's place in the view; when wholly visible nothing moves.
    const QRect inView(c->mapTo(scroll_->viewport(), QPoint(0, 0)), c->size());
    if (inView.left() >= 0 && inView.right() < viewWidth)
        return;
    // In a right-to-left strip a larger scroll value moves the row towards the end edge.
    const int delta = inView.center().x() - viewWidth / 2;
    const bool rtl = scroll_->layoutDirection() == Qt::RightToLeft;
    // In a view 300 wide a chip centred at 340 gives a delta of 190, so a value of 50 becomes 240
    // and centres the chip. In right-to-left it would be -140, which is cut to the bar's minimum.
    const int target = std::clamp(bar->value() + (rtl ? -delta : delta), bar->minimum(), bar->maximum());
    // A running animation would go on writing its own values over the new target.
    scrollAnimation_->stop();
    if (animate && revealDurationMs() > 0) {
        scrollAnimation_->setDuration(revealDurationMs());
        scrollAnimation_->setStartValue(bar->value());
        scrollAnimation_->setEndValue(target);
        scrollAnimation_->start();
    } else {
        bar->setValue(target);
    }
}

void ListViewNumbers::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only the first show jumps to the active chip; later ones keep the scroll position.
    if (!shownOnce_) {
        shownOnce_ = true;
        revealActiveTabAfterFrame(false);
    }
}

void ListViewNumbers::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Other resizes are left to the layouts, as only the desktop setting changes what rebuild()
    // makes.
    if (desktop_ != Responsive::isDesktop(this))
        rebuild();
}
