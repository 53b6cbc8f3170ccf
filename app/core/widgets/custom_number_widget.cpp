#include "core/widgets/custom_number_widget.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"

#include <QMouseEvent>
#include <QPainter>

CustomNumberWidget::CustomNumberWidget(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setCursor(Qt::PointingHandCursor);
}

QColor CustomNumberWidget::background() const
{
    if (args_.isSelected)
        return args_.selectedColor;
    if (args_.isHighlighted)
        return ColorsManager::yellowTint();
    return ColorsManager::white();
}

QColor CustomNumberWidget::textColor() const
{
    return args_.isSelected ? ColorsManager::white() : ColorsManager::blackColor();
}

QFont CustomNumberWidget::chipFont() const
{
    QFont f = font();
    setFontPixelSize(f, args_.fontSize);
    f.setWeight(QFont::Normal);
    return f;
}

QSize CustomNumberWidget::sizeHint() const
{
    const QFontMetrics fm(chipFont());
    return {fm.horizontalAdvance(args_.text) + int(2 * args_.horizontalPadding), fm.height() + 14};
}

void CustomNumberWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(args_.isBordered ? QPen(ColorsManager::lightGray50(), 1) : Qt::NoPen);
    p.setBrush(background());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setFont(chipFont());
    p.setPen(textColor());
    p.drawText(rect(), Qt::AlignCenter, args_.text);
}

void CustomNumberWidget::mouseReleaseEvent(QMouseEvent *e)
{
    if (rect().contains(e->position().toPoint()) && args_.onTap)
        args_.onTap();
}
