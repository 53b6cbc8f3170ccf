#pragma once

#include "core/widgets/painted_text_widget.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// One figure of a finance tile, painted by the widget itself: its label small and grey, the value
// below it in its colour (invalid: the text colour), both wrapping at word ends and aligned to the
// reading start. A page of tiles holds many of them: one widget each, no labels inside.
class FinanceStat : public PaintedTextWidget<QWidget> {
public:
    FinanceStat(const QString &label, const QString &value, QColor valueColor, bool emphasis, const QString &name, QWidget *parent);

    const QString &labelText() const { return label_.text; }
    const QString &valueText() const { return value_.text; }
    // The value's colour as painted now.
    QColor valueColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void refont() override;

private:
    // One of the two texts with its font and measures: the width on one line and the line's height,
    // taken once (and kept per text across stats, see measuredOnce), so that a layout pass asking many
    // widths lays no text out while the text fits on one line.
    struct Text {
        QString text;
        QFont font;
        int width = 0;
        int lineHeight = 0;
        bool breakable = false; // holds a space
        void measure();
        // Its height at this width, wrapped at word ends where it does not fit on one line.
        int heightAt(int width) const;
        int widestWordWidth() const;
    };
    void measure();

    Text label_;
    Text value_;
    QColor color_;
};
