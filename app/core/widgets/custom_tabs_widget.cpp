/*
 * Draws a bar of tab segments and keeps one of them highlighted. CustomTabsWidget builds a TabItem
 * per entry, and a tap travels from the item through a lambda to the owner's callback with the
 * tab's index. The tap itself does not move the highlight: the owner does that through
 * setSelectedIndex, which rebuilds the row. A resize across the desktop limit keeps the items and
 * changes only how they share the width.
 */
#include "core/widgets/custom_tabs_widget.h"

#include "core/styles/colors_manager.h"
#include "core/styles/styles.h"
#include "core/utils/responsive.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

// The base class is initialised before args_, so onTap is read from args before the rest is moved
// out.
TabItem::TabItem(Args args, QWidget *parent) : AppTappable(nullptr, args.onTap, {}, parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("TabItem"));
    setAccessibleName(args_.title);
}

int TabItem::horizontalPadding() const { return Responsive::isDesktop(this) ? 39 : 8; }

// Vertical inset of the highlight: paintEvent takes it off the top and the bottom, and sizeHint
// adds it twice to make up for it. A selected tab off the desktop therefore asks for 4 pixels more
// height than an unselected one.
int TabItem::selectedMargin() const
{
    if (!args_.isSelected)
        return 0;
    if (!Responsive::isDesktop(this))
        return 2;
    return args_.flat ? 0 : 16;
}

QColor TabItem::textColor() const
{
    return args_.isSelected && args_.contrast.has_value() ? ColorsManager::white() : ColorsManager::blackColor();
}

QFont TabItem::textFont() const { return appFont(13, args_.isSelected ? 700 : 400); }

void TabItem::setTitle(const QString &title)
{
    if (title == args_.title)
        return;
    args_.title = title;
    // The width hint is measured from the title, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize TabItem::sizeHint() const
{
    const QFontMetrics fm(textFont());
    return {fm.horizontalAdvance(args_.title) + 2 * horizontalPadding(), fm.height() + 20 + 2 * selectedMargin()};
}

void TabItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect box = rect().adjusted(0, selectedMargin(), 0, -selectedMargin());
    if (args_.isSelected) {
        BoxDecoration d;
        if (args_.selectedColor.isValid()) {
            d.color = args_.selectedColor;
            d.borderRadius = StyleHelper::buildBorderRadiusDirectional();
        } else {
            d = StyleHelper::selectedTabBoxDecoration();
        }
        d.paint(p, box, layoutDirection());
    }
    p.setFont(textFont());
    p.setPen(textColor());
    p.drawText(box.adjusted(horizontalPadding(), 0, -horizontalPadding(), 0), Qt::AlignCenter, args_.title);
}

CustomTabsWidget::CustomTabsWidget(int selectedIndex, std::function<void(int)> onTap, QList<MovementEntity> tabs, QWidget *parent)
    : QWidget(parent), selected_(selectedIndex), onTap_(std::move(onTap)), tabs_(std::move(tabs))
{
    setObjectName(QStringLiteral("CustomTabsWidget"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(10, 0, 10, 0);
    row_->setSpacing(0);
    rebuild();
}

void CustomTabsWidget::setSelectedIndex(int index)
{
    if (index == selected_)
        return;
    selected_ = index;
    rebuild();
}

void CustomTabsWidget::rebuild()
{
    // Hiding takes the old items out of the layout at once, while deleteLater keeps a tapped item
    // alive until its handler has returned.
    for (QWidget *w : std::as_const(items_)) {  // a tap on one may be what asked for this
        w->hide();
        w->deleteLater();
    }
    items_.clear();
    desktop_ = Responsive::isDesktop(this);
    for (int i = 0; i < tabs_.size(); ++i) {
        TabItem::Args args;
        args.title = tabs_[i].title;
        args.isSelected = i == selected_;
        args.flat = true;
        // The index is captured by value, so each item reports its own position. An empty callback
        // makes the tap do nothing.
        args.onTap = [this, i] {
            if (onTap_)
                onTap_(i);
        };
        auto *item = new TabItem(args, this);
        item->setObjectName(QStringLiteral("tab_item_%1").arg(i));
        items_.append(item);
        row_->addWidget(item, desktop_ ? 0 : 1);
    }
    applyWidthClass();
}

// On the desktop each tab keeps its hinted width. Elsewhere the hint is ignored and equal stretch
// shares the row: three tabs in a 320 pixel bar get (320 - 20) / 3 = 100 each, however long their
// titles.
void CustomTabsWidget::applyWidthClass()
{
    desktop_ = Responsive::isDesktop(this);
    for (TabItem *item : items_) {
        item->setSizePolicy(desktop_ ? QSizePolicy::Fixed : QSizePolicy::Ignored, QSizePolicy::Fixed);
        row_->setStretchFactor(item, desktop_ ? 0 : 1);
    }
    setSizePolicy(desktop_ ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateGeometry();
}

void CustomTabsWidget::resizeEvent(QResizeEvent *)
{
    // Acts only when the width class flips, so ordinary resizes do not invalidate the layout.
    if (desktop_ != Responsive::isDesktop(this))
        applyWidthClass();
}

void CustomTabsWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    BoxDecoration d;
    d.color = argb(0x1F767680);
    d.borderRadius = BorderRadiusDirectional::all(9);
    d.paint(p, rect());
}
