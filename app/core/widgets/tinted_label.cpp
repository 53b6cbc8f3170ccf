/*
 * Paints a rounded box in the background colour and then lets QLabel draw its text or icon on top.
 */
#include "core/widgets/tinted_label.h"

#include <QPainter>

#include <algorithm>

void TintedLabel::setBackgroundColor(QColor color)
{
    background_ = color;
    update();
}

void TintedLabel::setRadius(qreal radius)
{
    radius_ = radius;
    update();
}

void TintedLabel::paintEvent(QPaintEvent *e)
{
    {
        // The inner scope ends this painter before QLabel paints the same widget.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(background_);
        const QRectF r(rect());
        // With radius -1, a 60×20 label gets 10.
        const qreal radius = radius_ < 0 ? std::min(r.width(), r.height()) / 2 : radius_;
        p.drawRoundedRect(r, radius, radius);
    }
    QLabel::paintEvent(e);
}
