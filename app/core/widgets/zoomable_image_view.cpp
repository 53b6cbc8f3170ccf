/*
 * Draws an image fitted to the view, enlarged by scale_ and displaced by offset_, the distance in
 * view coordinates from the view's centre to the picture's. Wheel and pinch input goes through
 * setScale(), while dragging changes the offset directly. Each of these paths ends in
 * clampOffset(), which keeps the picture from being pulled away from the view's edges.
 */
#include "core/widgets/zoomable_image_view.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// A limit below 1 is raised to 1, as std::clamp in setScale() needs a lower bound no greater than
// the upper.
ZoomableImageView::ZoomableImageView(double maxScale, QWidget *parent) : QWidget(parent), maxScale_(std::max(1.0, maxScale))
{
    setObjectName(QStringLiteral("zoomable_image"));
    setAttribute(Qt::WA_AcceptTouchEvents);
}

void ZoomableImageView::setImage(const QImage &image)
{
    image_ = image;
    scale_ = 1;
    offset_ = {};
    update();
}

QRectF ZoomableImageView::fitted() const
{
    if (image_.isNull())
        return {};
    // A 200×100 image in a 100×100 view fits as 100×50, and at scale 2 is shown as 200×100.
    const QSizeF shown = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * scale_;
    const QPointF centre = QRectF(rect()).center() + offset_;
    return QRectF(centre - QPointF(shown.width() / 2, shown.height() / 2), shown);
}

void ZoomableImageView::clampOffset()
{
    if (image_.isNull()) {
        offset_ = {};
        return;
    }
    const QSizeF size = QSizeF(image_.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio) * scale_;
    // The offset may reach half the overhang: a picture 200 wide in a view 100 wide moves by up to
    // 50 either way. Without overhang the limit is 0, which centres it.
    const double maxX = std::max(0.0, (size.width() - width()) / 2), maxY = std::max(0.0, (size.height() - height()) / 2);
    offset_.setX(std::clamp(offset_.x(), -maxX, maxX));
    offset_.setY(std::clamp(offset_.y(), -maxY, maxY));
}

void ZoomableImageView::setScale(double scale, std::optional<QPointF> anchor)
{
    const double next = std::clamp(scale, 1.0, maxScale_);
    const QPointF at = anchor.value_or(QRectF(rect()).center());
    // The point under the anchor stays under it.
    const QPointF fromCentre = at - (QRectF(rect()).center() + offset_);
    // Must run while scale_ still holds the old value. Going from 1 to 2 about a point 30 right of
    // the picture's centre moves the offset by 30 - 60 = -30. The clamp below can still shift the
    // point near an edge.
    offset_ += fromCentre - fromCentre * (next / scale_);
    scale_ = next;
    clampOffset();
    update();
}

void ZoomableImageView::paintEvent(QPaintEvent *)
{
    if (image_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(fitted(), image_);
}

void ZoomableImageView::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch reports 120, so one notch up multiplies the scale by 1.25 and one down
    // by 0.8; finer devices give fractions.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        setScale(scale_ * std::pow(1.25, steps), event->position());
    event->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && scale_ > 1)
        dragFrom_ = event->position();
    event->accept();
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragFrom_)
        return;
    offset_ += event->position() - *dragFrom_;
    // Moving the start along makes each event add only its own distance.
    dragFrom_ = event->position();
    clampOffset();
    update();
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent *event)
{
    dragFrom_.reset();
    event->accept();
}

bool ZoomableImageView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is a relative change: 0.1 enlarges by a tenth.
            setScale(scale_ * (1 + gesture->value()), gesture->position());
            return true;
        }
    }
    // QWidget::event() dispatches to the paint, wheel and mouse handlers above, so other events
    // must reach it.
    return QWidget::event(event);
}

void ZoomableImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new view size changes the overhang, so an offset allowed before may now be too large.
    clampOffset();
}
