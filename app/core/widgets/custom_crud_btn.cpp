/*
 * Measures and paints a text button from the values in args_. A new caption or font asks for a new
 * layout, new colours just for a repaint, and taps are left to AppTappable.
 */
#include "core/widgets/custom_crud_btn.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

// The base class is built before args_, so it copies the action while args is still whole; the
// move comes after.
CustomCrudBtn::CustomCrudBtn(Args args, QWidget *parent) : AppTappable(nullptr, args.onTap, {}, parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("CustomCrudBtn"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(args_.label);
}

void CustomCrudBtn::setLabel(const QString &label)
{
    args_.label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void CustomCrudBtn::setTapAction(Callback onTap)
{
    args_.onTap = onTap;
    setOnTap(std::move(onTap));
}

void CustomCrudBtn::setColors(const QColor &color, const QColor &textColor)
{
    args_.color = color;
    args_.textColor = textColor;
    update();
}

QColor CustomCrudBtn::fillColor() const { return args_.color.isValid() ? args_.color : ColorsManager::brandBlue(); }

QColor CustomCrudBtn::labelColor() const { return args_.textColor.isValid() ? args_.textColor : themed(0xFF1F252F, 0xFFF4F4F4); }

QFont CustomCrudBtn::labelFont() const
{
    QFont f = font();
    f.setPixelSize(14);
    if (args_.fontWeight)
        f.setWeight(QFont::Weight(*args_.fontWeight));
    return f;
}

QSize CustomCrudBtn::sizeHint() const
{
    // The caption's exact width: the whole-pixel advance can round down, and the caption would then be
    // cut to "…" in a button made exactly as wide as asked.
    const QFont font = labelFont();
    // With a 50.4 px caption and 12 px at each side this gives ceil(74.4) = 75 px, where an
    // advance rounded to 50 would give 74.
    return {int(std::ceil(QFontMetricsF(font).horizontalAdvance(args_.label) + 2 * args_.horizontalSpace)),
            int(std::ceil(QFontMetrics(font).height() + 2 * args_.verticalSpace))};
}

QSize CustomCrudBtn::minimumSizeHint() const
{
    // Leaves out the caption's width, so a layout may squeeze the button down to its padding;
    // paintEvent() then shortens the caption.
    const QFontMetrics fm(labelFont());
    return {int(std::ceil(2 * args_.horizontalSpace)), int(std::ceil(fm.height() + 2 * args_.verticalSpace))};
}

void CustomCrudBtn::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange)
        updateGeometry();
    AppTappable::changeEvent(e);
}

void CustomCrudBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    BoxDecoration d;
    d.color = fillColor();
    d.borderRadius = BorderRadiusDirectional::all(args_.radius.value_or(8));
    d.paint(p, rect());
    p.setFont(labelFont());
    p.setPen(labelColor());
    // Truncating the padding, 12.5 to 12, can widen the caption's room but never narrow it below
    // what sizeHint() counted.
    const QRect text = rect().adjusted(int(args_.horizontalSpace), 0, -int(args_.horizontalSpace), 0);
    p.drawText(text, Qt::AlignCenter, QFontMetrics(labelFont()).elidedText(args_.label, Qt::ElideRight, text.width()));
}
