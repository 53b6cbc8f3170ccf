/*
 * Draws a number chip from one Args record, with tap handling taken from AppTappable. Both the
 * constructor and later updates go through setArgs, so callback, size and look change together.
 * Colours are worked out at paint time from the current record.
 */
#include "core/widgets/custom_number_widget.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

// The base starts without a callback because setArgs installs the real one.
CustomNumberWidget::CustomNumberWidget(Args args, QWidget *parent) : AppTappable(nullptr, {}, {}, parent)
{
    setObjectName(QStringLiteral("custom_number_widget"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setArgs(std::move(args));
}

void CustomNumberWidget::setArgs(Args args)
{
    args_ = std::move(args);
    setOnTap(args_.onTap);
    setCursor(Qt::PointingHandCursor);
    // Text, font size and padding feed sizeHint, so the layout must ask for it again.
    updateGeometry();
    update();
}

QColor CustomNumberWidget::backgroundColor() const
{
    // Selection is tested first and so wins over the highlight.
    if (args_.isSelected)
        return args_.selectedColor.isValid() ? args_.selectedColor : argb(0xFF0277BF);
    if (args_.isHighlighted)
        return ColorsManager::yellowTint();
    return ColorsManager::white();
}

QColor CustomNumberWidget::textColor() const
{
    if (args_.isSelected)
        return ColorsManager::white();
    return ColorsManager::blackColor();
}

QSize CustomNumberWidget::sizeHint() const
{
    QFontMetrics fm(appFont(args_.fontSize, 400));
    // A text 30 wide with padding 14 gives 58. The centred text gets 7 pixels above and below.
    return {int(std::ceil(fm.horizontalAdvance(args_.text) + 2 * args_.horizontalPadding)), fm.height() + 14};
}

void CustomNumberWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres, which keeps antialiasing
    // from smearing it over two rows.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 8, 8);
    p.fillPath(path, backgroundColor());
    if (args_.hasBorder) {
        p.setPen(QPen(ColorsManager::lightGray50().darker(115), 1));
        p.drawPath(path);
    }
    p.setFont(appFont(args_.fontSize, 400));
    p.setPen(textColor());
    p.drawText(rect(), Qt::AlignCenter, args_.text);
}
