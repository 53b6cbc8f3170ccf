#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// The shared loading indicator: a square of the given size holding an animated indicator in the
// given colour (the primary colour when none). From 24 px a ring of fading balls, below a compact
// rotating chase. The animation stops while hidden.
class CustomLoadingWidget : public QWidget {
    Q_OBJECT
public:
    explicit CustomLoadingWidget(double size = 40, QColor color = QColor(), QWidget *parent = nullptr);

    double indicatorSize() const { return size_; }
    QColor color() const;
    // The side actually drawn: the smaller of the size and the widget's width and height.
    double drawnSide() const;
    bool usesRingStyle() const { return drawnSide() >= 24; }
    bool isAnimating() const { return timer_.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    double size_;
    QColor color_;
    QTimer timer_;
    int phase_ = 0;
};
