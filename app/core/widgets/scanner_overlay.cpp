/*
 * Derives one scan window from the view's size and draws a dark scrim with a rounded hole, four
 * corner arcs and a glowing line around it. Both painters compute the window afresh on each paint,
 * so overlays of equal size line up without sharing state. In the frame overlay, each animation
 * value becomes a new painter, kept and redrawn only when its progress differs. The sweep repeats
 * because the finished handler turns the direction round and starts again.
 */
#include "core/widgets/scanner_overlay.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

// The width is held to 190..270 whatever the view, and a short view limits the height. A 400 x 800
// view gives w = 256 and h = min(225.28, 224) = 224, with the top left at (72, 288).
QRectF scannerFrameRect(QSizeF view)
{
    const double w = std::clamp(0.64 * view.width(), 190.0, 270.0);
    const double h = std::min(0.88 * w, 0.28 * view.height());
    return {view.width() / 2 - w / 2, view.height() / 2 - h / 2, w, h};
}

// Expects the width of the scan window, not of the view: 190 gives 34.2, and from about 234 up the
// radius stays at 42.
double scannerFrameRadius(double windowWidth)
{
    return std::min(0.18 * windowWidth, 42.0);
}

// Reserves a above and b below the line's travel. With h = 224 these are 71.68 and 80.64, so
// progress 0..1 moves the centre from 71.68 to 143.36 below the top.
double ScannerFramePainter::scanLineCenterY(const QRectF &window, double progress)
{
    const double h = window.height();
    const double a = std::min(0.32 * h, 76.0);
    const double b = std::min(0.36 * h, 86.0);
    return window.top() + a + (h - a - b) * progress;
}

namespace {
// A blurred copy of a filled rounded bar, drawn as the scan line's glow (normal blur, sigma 3).
QImage glowImage(const QRectF &bar, QColor color)
{
    // Three passes per axis, each reaching 2 pixels, spread the bar by 6 at most, so this margin
    // leaves the glow uncut. ScannerFramePainter::paint shifts the image back by the same 12;
    // change both together.
    const int pad = 12;
    QImage image(QSize(int(bar.width()) + 2 * pad, int(bar.height()) + 2 * pad), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read and the image is replaced.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(pad, pad, bar.width(), bar.height()), bar.height() / 2, bar.height() / 2);
    }
    // A separable box blur three times approximates a Gaussian of sigma 3 (box width 5).
    const int w = image.width(), h = image.height();
    for (int pass = 0; pass < 6; ++pass) {
        const bool horizontal = pass % 2 == 0;
        // Each pass needs its own target: blurring in place would mix in pixels already averaged.
        QImage out(image.size(), image.format());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sum[4] = {0, 0, 0, 0};
                int n = 0;
                for (int d = -2; d <= 2; ++d) {
                    const int xx = horizontal ? x + d : x, yy = horizontal ? y : y + d;
                    // Samples outside the image are left out and n counts the rest; the pixel
                    // itself is always inside, so n is never 0.
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h)
                        continue;
                    const QRgb c = reinterpret_cast<const QRgb *>(image.constScanLine(yy))[xx];
                    sum[0] += qAlpha(c), sum[1] += qRed(c), sum[2] += qGreen(c), sum[3] += qBlue(c);
                    ++n;
                }
                // The channels are premultiplied, so averaging them alongside alpha keeps the
                // transparent surround from darkening the glow.
                reinterpret_cast<QRgb *>(out.scanLine(y))[x] = qRgba(sum[1] / n, sum[2] / n, sum[3] / n, sum[0] / n);
            }
        }
        image = out;
    }
    return image;
}
} // namespace

void ScannerFramePainter::paint(QPainter &p, QSizeF size) const
{
    const QRectF r = scannerFrameRect(size);
    const double radius = scannerFrameRadius(r.width());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, 4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double d = 2 * radius;
    // Qt angles: 0 at three o'clock, counter-clockwise, in 1/16 degree.
    p.drawArc(QRectF(r.left(), r.top(), d, d), 90 * 16, 90 * 16);                  // top-left
    p.drawArc(QRectF(r.right() - d, r.top(), d, d), 0, 90 * 16);                    // top-right
    p.drawArc(QRectF(r.right() - d, r.bottom() - d, d, d), 270 * 16, 90 * 16);      // bottom-right
    p.drawArc(QRectF(r.left(), r.bottom() - d, d, d), 180 * 16, 90 * 16);           // bottom-left

    const double cy = scanLineCenterY(r, progress_);
    const QRectF bar(r.left() + 14, cy - 2, r.width() - 28, 4);
    const QColor green = QColor::fromRgba(lineColor);
    if (bar.width() > 0) {
        p.drawImage(QPointF(bar.left() - 12, bar.top() - 12), glowImage(bar, green));
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawRoundedRect(bar, 2, 2);
    }
    p.restore();
}

void ScannerSpotlightPainter::paint(QPainter &p, QSizeF size) const
{
    const QRectF r = scannerFrameRect(size);
    const double radius = scannerFrameRadius(r.width());
    QPainterPath all;
    all.addRect(QRectF(QPointF(0, 0), size));
    QPainterPath window;
    window.addRoundedRect(r, radius, radius);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(all.subtracted(window), QColor::fromRgba(0xB8000000)); // black at 72 %
    p.restore();
}

ScannerSpotlightScrim::ScannerSpotlightScrim(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScannerSpotlightScrim"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void ScannerSpotlightScrim::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    ScannerSpotlightPainter().paint(p, size());
}

ScannerFrameOverlay::ScannerFrameOverlay(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScannerFrameOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(sweepMs);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const ScannerFramePainter next(v.toDouble());
        if (next.shouldRepaint(painter_)) {
            painter_ = next;
            update();
        }
    });
    // Back and forth: each sweep turns the direction round.
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        // stop() does not emit finished, so it ends the loop for good. A backward start begins at
        // 1.0, where the forward sweep ended, so the line turns without a jump.
        animation_->setDirection(animation_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                         : QAbstractAnimation::Forward);
        animation_->start();
    });
}

void ScannerFrameOverlay::start()
{
    if (animation_->state() != QAbstractAnimation::Running)
        animation_->start();
}

// The line stays drawn where it stopped, but the next start() begins a whole sweep from the end
// its direction calls for.
void ScannerFrameOverlay::stop()
{
    animation_->stop();
}

bool ScannerFrameOverlay::isAnimating() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

void ScannerFrameOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    painter_.paint(p, size());
}
