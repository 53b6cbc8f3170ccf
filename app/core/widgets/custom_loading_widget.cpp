/*
 * Paints a spinner from one step counter: the timer advances phase_ and asks for a repaint, and
 * paintEvent turns phase_ into positions and opacities. Showing starts the timer and hiding stops
 * it without a reset, so the animation goes on from where it stood.
 */
#include "core/widgets/custom_loading_widget.h"

#include "core/styles/colors_manager.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Both the number of balls and the steps in a turn: 1200 / 12 gives 100 ms a step.
constexpr int kSteps = 12;
}

CustomLoadingWidget::CustomLoadingWidget(double size, QColor color, QWidget *parent)
    : QWidget(parent), size_(size), color_(color)
{
    setObjectName(QStringLiteral("CustomLoadingWidget"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timer_.setInterval(1200 / kSteps);
    connect(&timer_, &QTimer::timeout, this, [this] {
        phase_ = (phase_ + 1) % kSteps;
        update();
    });
}

QColor CustomLoadingWidget::color() const { return color_.isValid() ? color_ : ColorsManager::brandBlue(); }

double CustomLoadingWidget::drawnSide() const
{
    // A side of zero is skipped, so a widget not yet laid out keeps its full size. Size 40 in a 30
    // by 50 widget gives 30.
    double side = size_;
    if (width() > 0)
        side = std::min(side, double(width()));
    if (height() > 0)
        side = std::min(side, double(height()));
    return side;
}

QSize CustomLoadingWidget::sizeHint() const
{
    const int s = int(std::ceil(size_));
    return {s, s};
}

QSize CustomLoadingWidget::minimumSizeHint() const { return {1, 1}; }

void CustomLoadingWidget::showEvent(QShowEvent *)
{
    timer_.start();
}

void CustomLoadingWidget::hideEvent(QHideEvent *)
{
    timer_.stop();
}

void CustomLoadingWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = drawnSide();
    const QPointF centre = QRectF(rect()).center();
    const QColor base = color();
    p.setPen(Qt::NoPen);
    if (usesRingStyle()) {
        // Twelve balls on a ring, fading behind the leading one.
        const double ball = side / 10;
        // Leaves room for a full ball, so at side 40 the ball radius is 4, the ring radius 16 and
        // the outer edge 20.
        const double radius = side / 2 - ball;
        for (int i = 0; i < kSteps; ++i) {
            // The quarter turn back puts ball 0 at the top; ball 3 then lies at the right.
            const double angle = 2 * M_PI * i / kSteps - M_PI / 2;
            // Steps since the leading ball passed here. Adding kSteps keeps it from going
            // negative: phase 2 and ball 11 give 3, so alpha 0.75 and scale 0.875.
            const int age = (phase_ - i + kSteps) % kSteps;
            QColor c = base;
            c.setAlphaF(base.alphaF() * (1.0 - double(age) / kSteps));
            const double scale = 1.0 - 0.5 * age / kSteps;
            p.setBrush(c);
            p.drawEllipse(centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius), ball * scale, ball * scale);
        }
    } else {
        // Two dots chasing each other round a small circle.
        const double dot = std::max(1.5, side / 5);
        const double radius = side / 2 - dot;
        p.setBrush(base);
        const double angle = 2 * M_PI * phase_ / kSteps;
        for (int k = 0; k < 2; ++k) {
            const double a = angle + k * M_PI;
            p.drawEllipse(centre + QPointF(std::cos(a) * radius, std::sin(a) * radius), dot, dot * (k ? 0.7 : 1.0));
        }
    }
}
