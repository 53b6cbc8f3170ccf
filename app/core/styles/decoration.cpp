/*
 * Turns the plain style values into something Qt can show. A BoxDecoration goes one of two ways:
 * paint() draws it through BorderRadiusDirectional::path(), or styleSheet() writes it as CSS using
 * cssColor(). A TextStyle becomes a QFont in font(), which applyTo() and appFont() share and which
 * leaves the size to setFontPixelSize(). Start and end corners are mapped to left and right at the
 * last moment, so callers pass the layout direction along.
 */
#include "core/styles/decoration.h"

#include "core/styles/colors_manager.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

// Alpha is written as a fraction with three decimals: an alpha of 128 out of 255 gives 0.502.
QString cssColor(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

QPainterPath BorderRadiusDirectional::path(const QRectF &rect, Qt::LayoutDirection direction) const
{
    const bool rtl = direction == Qt::RightToLeft;
    // No radius may pass half the shorter side, or neighbouring arcs would overlap. In a 100 x 40
    // rectangle a radius of 999 becomes 20. The rectangle must not have a negative width or
    // height, since std::clamp needs an upper bound that is not below 0.
    const qreal limit = std::min(rect.width(), rect.height()) / 2;
    const qreal tl = std::clamp(rtl ? topEnd : topStart, 0.0, limit);
    const qreal tr = std::clamp(rtl ? topStart : topEnd, 0.0, limit);
    const qreal bl = std::clamp(rtl ? bottomEnd : bottomStart, 0.0, limit);
    const qreal br = std::clamp(rtl ? bottomStart : bottomEnd, 0.0, limit);
    // The outline runs clockwise from the end of the top left corner. Qt counts angles
    // counterclockwise, hence the sweeps of -90. A corner of radius 0 needs no arc because the
    // line before it already ends in the corner.
    QPainterPath p;
    p.moveTo(rect.left() + tl, rect.top());
    p.lineTo(rect.right() - tr, rect.top());
    if (tr > 0)
        p.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
    p.lineTo(rect.right(), rect.bottom() - br);
    if (br > 0)
        p.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(rect.left() + bl, rect.bottom());
    if (bl > 0)
        p.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(rect.left(), rect.top() + tl);
    if (tl > 0)
        p.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}

void BoxDecoration::paint(QPainter &painter, const QRectF &rect, Qt::LayoutDirection direction) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A blurred shadow approximated by a few widening, fading outlines.
    for (const BoxShadow &s : shadows) {
        // One layer for every 2 units of blur, and at least one so that a blur of 0 does not
        // divide by zero below.
        const int steps = std::max(1, int(std::ceil(s.blurRadius / 2)));
        QColor c = s.color;
        // The layers overlap in the middle, so each gets an equal share: alpha 0.06 over 8 layers
        // is 0.0075 each.
        const qreal alpha = c.alphaF() / steps;
        for (int i = steps; i >= 1; --i) {
            // With a blur of 16 and 8 steps the outlines grow by 8, 7 and so on down to 1, so the
            // colour builds up towards the box.
            const qreal grow = s.blurRadius * i / steps / 2;
            c.setAlphaF(alpha);
            painter.setBrush(c);
            BorderRadiusDirectional r = borderRadius;
            r.topStart += grow, r.topEnd += grow, r.bottomStart += grow, r.bottomEnd += grow;
            painter.drawPath(r.path(rect.translated(s.offset).adjusted(-grow, -grow, grow, grow), direction));
        }
    }
    const QPainterPath outline = borderRadius.path(rect, direction);
    // An invalid colour means no fill; shadows and border are still drawn.
    if (color.isValid())
        painter.fillPath(outline, color);
    if (hasBorder()) {
        // The pen is centred on its path, so the path moves in by half the width to keep the
        // border inside rect. A 1.5 border with corners of 12 is drawn 0.75 further in with
        // corners of 11.25.
        const qreal half = borderWidth / 2;
        BorderRadiusDirectional inner = borderRadius;
        inner.topStart = std::max(0.0, inner.topStart - half);
        inner.topEnd = std::max(0.0, inner.topEnd - half);
        inner.bottomStart = std::max(0.0, inner.bottomStart - half);
        inner.bottomEnd = std::max(0.0, inner.bottomEnd - half);
        painter.setPen(QPen(borderColor, borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(inner.path(rect.adjusted(half, half, -half, -half), direction));
    }
    painter.restore();
}

QString BoxDecoration::styleSheet(Qt::LayoutDirection direction) const
{
    const bool rtl = direction == Qt::RightToLeft;
    QString css;
    css += QStringLiteral("background-color: %1;").arg(color.isValid() ? cssColor(color) : QStringLiteral("transparent"));
    // Radii are written as they are, without the limit that path() applies.
    css += QStringLiteral("border-top-left-radius: %1px; border-top-right-radius: %2px;"
                          "border-bottom-left-radius: %3px; border-bottom-right-radius: %4px;")
               .arg(rtl ? borderRadius.topEnd : borderRadius.topStart)
               .arg(rtl ? borderRadius.topStart : borderRadius.topEnd)
               .arg(rtl ? borderRadius.bottomEnd : borderRadius.bottomStart)
               .arg(rtl ? borderRadius.bottomStart : borderRadius.bottomEnd);
    // The width is rounded to whole pixels and never drops below 1, so 0.5 gives 1px and 1.5 gives
    // 2px.
    if (hasBorder())
        css += QStringLiteral("border: %1px solid %2;").arg(std::max(1, int(std::lround(borderWidth)))).arg(cssColor(borderColor));
    else
        css += QStringLiteral("border: none;");
    return css;
}

QStringList appFontFallbacks()
{
    // Symbols, arrows and emoji that the text faces lack draw from these (Debian's fonts-noto-core and
    // fonts-noto-color-emoji) instead of as empty boxes, without Qt searching every installed font.
    return {QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans"),         QStringLiteral("Noto Sans Symbols"),
            QStringLiteral("Noto Sans Symbols2"), QStringLiteral("Noto Sans Math"), QStringLiteral("Noto Color Emoji")};
}

QStringList appFontFamilies() { return QStringList{QStringLiteral("Cairo")} + appFontFallbacks(); }

// Whatever the style leaves unset stays as in base: the families when family is empty, the spacing
// when letterSpacing is 0. QFont has no line height, so height does not show in the result.
QFont TextStyle::font(const QFont &base) const
{
    QFont f = base;
    if (!family.isEmpty())
        f.setFamilies(QStringList{family} + appFontFallbacks());
    setFontPixelSize(f, fontSize);
    f.setWeight(QFont::Weight(std::clamp(fontWeight, 100, 900)));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

void TextStyle::applyTo(QWidget *widget) const
{
    widget->setFont(font(widget->font()));
    if (color.isValid()) {
        QPalette pal = widget->palette();
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            pal.setColor(role, color);
        widget->setPalette(pal);
    }
}

void setFontPixelSize(QFont &font, double px)
{
    // setPixelSize takes whole numbers only. A fractional size is converted to points with the
    // screen's logical DPI: 19.5 pixels at 96 DPI are 14.625 points. Such a font then reports a
    // pixelSize() of -1.
    if (std::abs(px - std::round(px)) < 1e-6) {
        font.setPixelSize(int(std::round(px)));
        return;
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(px * 72.0 / dpi);
}

QFont appFont(double px, int weight)
{
    TextStyle s;
    s.fontSize = px;
    s.fontWeight = weight;
    return s.font(QApplication::font());
}
