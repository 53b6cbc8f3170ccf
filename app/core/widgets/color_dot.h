#pragma once

#include <QColor>
#include <QWidget>

// A filled, painted circle of one colour and a fixed diameter (a status or legend mark).
class ColorDot : public QWidget {
public:
    ColorDot(QColor color, int diameter, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor color_;
};
