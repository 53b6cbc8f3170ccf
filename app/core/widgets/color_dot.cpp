#include "core/widgets/color_dot.h"

#include <QPainter>

ColorDot::ColorDot(QColor color, int diameter, QWidget *parent) : QWidget(parent), color_(color)
{
    setFixedSize(diameter, diameter);
}

void ColorDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setOpacity(opacity_);
    p.setBrush(color_);
    p.drawEllipse(QRectF(rect()));
}

void ColorDot::setColor(const QColor &color)
{
    color_ = color;
    update();
}

void ColorDot::setOpacity(double opacity)
{
    opacity_ = opacity;
    update();
}
