#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// Corner radii by start and end side: in a right-to-left layout the start corners are on the right.
struct BorderRadiusDirectional {
    qreal topStart = 0;
    qreal topEnd = 0;
    qreal bottomStart = 0;
    qreal bottomEnd = 0;

    static BorderRadiusDirectional all(qreal r) { return {r, r, r, r}; }
    static BorderRadiusDirectional top(qreal r) { return {r, r, 0, 0}; }
    bool isUniform() const { return topStart == topEnd && topStart == bottomStart && topStart == bottomEnd; }
    bool operator==(const BorderRadiusDirectional &) const = default;

    // The rounded outline of a rectangle, corners placed for the given direction.
    QPainterPath path(const QRectF &rect, Qt::LayoutDirection direction = Qt::LeftToRight) const;
};

// Insets by start and end side (start is the right side in right-to-left layouts).
struct EdgeInsetsDirectional {
    qreal start = 0;
    qreal top = 0;
    qreal end = 0;
    qreal bottom = 0;
    bool operator==(const EdgeInsetsDirectional &) const = default;
    QMarginsF toMargins(Qt::LayoutDirection direction) const
    {
        return direction == Qt::RightToLeft ? QMarginsF(end, top, start, bottom) : QMarginsF(start, top, end, bottom);
    }
};

struct BoxShadow {
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
    bool operator==(const BoxShadow &) const = default;
};

// A box look: fill, corners, an optional border and shadows. Painted by custom widgets, or turned
// into a style sheet for plain ones (shadows are then left out).
struct BoxDecoration {
    QColor color;
    BorderRadiusDirectional borderRadius;
    QColor borderColor;      // invalid: no border
    qreal borderWidth = 0;
    QList<BoxShadow> shadows;

    BoxDecoration withColor(const QColor &c) const
    {
        BoxDecoration copy = *this;
        copy.color = c;
        return copy;
    }
    bool hasBorder() const { return borderColor.isValid() && borderWidth > 0; }

    // Paints shadows, fill and border into rect (shadows may reach outside it).
    void paint(QPainter &painter, const QRectF &rect, Qt::LayoutDirection direction = Qt::LeftToRight) const;
    // "background-color: …; border-…-radius: …; border: …;" for a style sheet rule.
    QString styleSheet(Qt::LayoutDirection direction = Qt::LeftToRight) const;
};

// A text look: colour, size in logical pixels, weight 100–900, optional line height factor and
// letter spacing.
struct TextStyle {
    QColor color;
    double fontSize = 14;     // logical pixels, fractions allowed
    int fontWeight = 400;
    qreal height = 0;         // line height as a factor of the size; 0: the font's own
    qreal letterSpacing = 0;  // logical pixels
    QString family;           // empty: the application font's families

    // The application font (or base) at this size, weight and spacing.
    QFont font(const QFont &base = QFont()) const;
    // Sets the widget's font and its text colour (palette roles WindowText, Text, ButtonText).
    void applyTo(QWidget *widget) const;
};

// The families every text of the interface uses, the bundled one first.
QStringList appFontFamilies();
// The families after the interface's own face: Arabic and Latin text, then symbols and emoji.
QStringList appFontFallbacks();

// Sets a size in logical pixels on a font; fractional sizes go through the point size.
void setFontPixelSize(QFont &font, double px);
// The application font at a size and weight.
QFont appFont(double px, int weight = 400);
