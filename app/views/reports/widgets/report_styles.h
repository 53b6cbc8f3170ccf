#pragma once

#include "core/styles/decoration.h"

#include <QColor>
#include <QString>
#include <QToolButton>

// A text style of the report screens: colour, size in logical pixels and weight.
inline TextStyle reportText(QColor color, double size, int weight)
{
    TextStyle style;
    style.color = color;
    style.fontSize = size;
    style.fontWeight = weight;
    return style;
}

// The decorations and text styles shared by the report screens.
class ReportStyles {
public:
    ReportStyles() = delete;
    // A framed report action square: the surface colour (0xFF181D25 dark, white light), a 1 px border
    // in 0xFF0277BF and corners of the given radius.
    static BoxDecoration actionBox(double radius);
    // A report section's title: 16 px bold, 0xFFE6E9EF dark and 0xFF212121 light.
    static TextStyle sectionTitle();
    // The light tint behind report actions (0xFFDFEFFA, 0xFF15293A dark).
    static QColor actionTint();
    // The red of a sort or filter away from its default.
    static QColor changedRed() { return QColor::fromRgba(0xFFEF4444); }
};

// A square report action button: an icon centred on a decoration, with an optional red dot at its
// corner. Painted here so that a theme switch shows at the next paint.
class ReportActionSquare : public QToolButton {
    Q_OBJECT
public:
    ReportActionSquare(QString iconName, int side, QWidget *parent = nullptr);
    void setDecoration(BoxDecoration decoration);
    void setIconColor(QColor color);
    void setDot(bool dot);
    bool hasDot() const { return dot_; }
    QColor iconColor() const { return iconColor_; }
    const BoxDecoration &decoration() const { return decoration_; }
    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString iconName_;
    int side_;
    BoxDecoration decoration_;
    QColor iconColor_;
    bool dot_ = false;
};
