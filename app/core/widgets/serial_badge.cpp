/*
 * Paints a number centred on a rounded square tinted with the number's own colour at a tenth of
 * its opacity. Each paint measures the text again through drawnFontSize(), so no fitted size is
 * stored.
 */
#include "core/widgets/serial_badge.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

SerialBadge::SerialBadge(int number, QColor color, double size, QWidget *parent)
    : QWidget(parent), number_(number), color_(color), size_(size)
{
    setObjectName(QStringLiteral("SerialBadge"));
    const int side = int(std::lround(size));
    setFixedSize(side, side);
}

QSize SerialBadge::sizeHint() const { return {int(std::lround(size_)), int(std::lround(size_))}; }

QFont SerialBadge::fontAt(double px) const { return TextStyle{color_, px, 800}.font(); }

double SerialBadge::drawnFontSize() const
{
    const double nominal = nominalFontSize();
    // The 6 matches the 3 taken off each side of the text rectangle in paintEvent; change them
    // together.
    const double room = std::max(0.0, size_ - 6);
    const QString text = QString::number(number_);
    const auto width = [this, &text](double px) { return QFontMetricsF(fontAt(px)).horizontalAdvance(text); };
    const double wide = width(nominal);
    if (wide <= room || wide <= 0)
        return nominal;
    // Text widths do not scale exactly with the size (hinting): step down until it fits.
    double px = nominal * room / wide;
    // At size 36 the room is 30 and the nominal size 13; a text 40 wide starts at 13 * 30 / 40 =
    // 9.75, then tries 9.5, 9.25 and so on. The search ends at 1 or below even if the text is
    // still too wide.
    while (px > 1 && width(px) > room)
        px -= 0.25;
    return px;
}

void SerialBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(color_, 0.1));
    p.drawRoundedRect(QRectF(rect()), radius(), radius());
    p.setPen(color_);
    p.setFont(fontAt(drawnFontSize()));
    p.drawText(QRectF(rect()).adjusted(3, 0, -3, 0), Qt::AlignCenter | Qt::TextSingleLine, QString::number(number_));
}
