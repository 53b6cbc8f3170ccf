#pragma once

#include <QColor>
#include <QWidget>

// A square tinted badge with a line number (before the lines of carts, purchase lists and
// stocktaking lists). Corners and text scale with size / 36; a number too wide for the badge is
// scaled down to fit.
class SerialBadge : public QWidget {
    Q_OBJECT
public:
    SerialBadge(int number, QColor color, double size = 36, QWidget *parent = nullptr);

    int number() const { return number_; }
    double radius() const { return 10 * size_ / 36; }
    double nominalFontSize() const { return 13 * size_ / 36; }
    // The text size drawn: the nominal one, or smaller so that the number fits within 3 of each side.
    double drawnFontSize() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont fontAt(double px) const;

    int number_;
    QColor color_;
    double size_;
};
