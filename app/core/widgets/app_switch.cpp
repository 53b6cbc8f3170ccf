/*
 * Paints a check box as a sliding switch and leaves state, signals and keys to QCheckBox. The
 * setters store colours and scale and ask for a repaint; trackSize() turns the scale into pixels
 * for both the size hint and the painting, so the two agree.
 */
#include "core/widgets/app_switch.h"

#include "core/styles/colors_manager.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

AppSwitch::AppSwitch(QWidget *parent) : AppSwitch(QString(), parent) {}

// The highlight colour is read once, here; a later palette change does not reach the track.
AppSwitch::AppSwitch(const QString &text, QWidget *parent) : QCheckBox(text, parent), active_(palette().color(QPalette::Highlight))
{
    setCursor(Qt::PointingHandCursor);
}

void AppSwitch::setActiveColor(const QColor &color)
{
    active_ = color;
    update();
}

// Invalid colours are stored as they are and replaced during painting, each on its own, so one may
// be set without the other.
void AppSwitch::setInactiveColors(const QColor &track, const QColor &knob)
{
    inactiveTrack_ = track;
    inactiveKnob_ = knob;
    update();
}

void AppSwitch::setScale(double scale)
{
    // Zero and negative scales fall back to 1, which keeps the track from vanishing.
    scale_ = scale > 0 ? scale : 1.0;
    updateGeometry();
    update();
}

QSize AppSwitch::trackSize() const
{
    // Rounded to whole pixels: a scale of 0.85 gives 44 × 27.
    return QSize(int(std::lround(52 * scale_)), int(std::lround(32 * scale_)));
}

QSize AppSwitch::sizeHint() const
{
    const QSize track = trackSize();
    if (text().isEmpty())
        return track;
    const QFontMetrics fm(font());
    return QSize(track.width() + kTextGap + fm.horizontalAdvance(text()), std::max(track.height(), fm.height()));
}

void AppSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QSize track = trackSize();
    const int top = (height() - track.height()) / 2;
    const QRectF trackRect(rtl ? width() - track.width() : 0, top, track.width(), track.height());
    const bool on = isChecked();
    QColor fill = on ? active_ : inactiveTrack_.isValid() ? inactiveTrack_ : ColorsManager::grayLight400();
    // Only the track fades when disabled; the knob keeps its full colour.
    if (!isEnabled())
        fill.setAlphaF(0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const double radius = trackRect.height() / 2;
    p.drawRoundedRect(trackRect, radius, radius);
    // The knob sits at the end side when on: the right in left-to-right layouts, the left otherwise.
    const double margin = 4 * scale_;
    // At scale 1 the knob is 32 - 2 × 4 = 24 across, and its left edge is at 4 or at 52 - 4 - 24 =
    // 24.
    const double knob = trackRect.height() - 2 * margin;
    // On in left-to-right and off in right-to-left both put the knob on the right.
    const bool knobRight = on != rtl;
    const double knobX = knobRight ? trackRect.right() - margin - knob : trackRect.left() + margin;
    p.setBrush(!on && inactiveKnob_.isValid() ? inactiveKnob_ : QColor(0xFF, 0xFF, 0xFF));
    p.drawEllipse(QRectF(knobX, trackRect.top() + margin, knob, knob));
    if (hasFocus()) {
        QColor ring = active_;
        ring.setAlphaF(0.35);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(trackRect.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
    if (text().isEmpty())
        return;
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const int textStart = track.width() + kTextGap;
    // The text takes the width the track and gap leave, on the side away from the track.
    const QRect textRect = rtl ? QRect(0, 0, width() - textStart, height()) : QRect(textStart, 0, width() - textStart, height());
    p.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
}
