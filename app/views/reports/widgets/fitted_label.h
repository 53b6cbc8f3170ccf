/*
 * Fits a label's text to its width by lowering the pixel size on each resize.
 */
#pragma once

#include "core/styles/decoration.h"

#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>

// A label whose font shrinks until its text fits its width.
class FittedLabel : public QLabel {
    Q_OBJECT
public:
    FittedLabel(const QString &text, TextStyle style, QWidget *parent) : QLabel(text, parent), size_(style.fontSize)
    {
        style.applyTo(this);
        // Ignoring the text's natural width lets a layout make the label narrower than its text,
        // which is the case the shrinking handles.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(0);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFont f = font();
        // Starting from the original size lets the text grow back when the label widens. From 14
        // it tries 13, 12 and so on, and stops at 6 even if the text is still too wide.
        double size = size_;
        f.setPixelSize(int(size));
        while (size > 6 && QFontMetrics(f).horizontalAdvance(text()) > width()) {
            size -= 1;
            f.setPixelSize(int(size));
        }
        setFont(f);
        QLabel::resizeEvent(event);
    }

private:
    double size_;
};
