#pragma once

#include <QColor>
#include <QWidget>

// A filled, painted circle of one colour and a fixed diameter (a status or legend mark). Its
// opacity is painted too: an opacity effect would draw it through a render of its own, which first
// walks every widget of the window (on each frame of a pulse).
class ColorDot : public QWidget {
public:
    ColorDot(QColor color, int diameter, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor color_;
    double opacity_ = 1;
};
