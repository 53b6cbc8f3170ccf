#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

// A picture fitted into the view, which the user zooms between 1× and the largest scale (wheel or
// pinch) and pans while zoomed (drag).
class ZoomableImageView : public QWidget {
    Q_OBJECT
public:
    explicit ZoomableImageView(double maxScale = 4, QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return image_; }
    double scale() const { return scale_; }
    double maxScale() const { return maxScale_; }
    // Bounded to 1 … maxScale, about a point of the view (its centre when none).
    void setScale(double scale, std::optional<QPointF> anchor = std::nullopt);
    QPointF offset() const { return offset_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    bool event(QEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QRectF fitted() const;
    void clampOffset();
    QImage image_;
    double maxScale_;
    double scale_ = 1;
    QPointF offset_;
    std::optional<QPointF> dragFrom_;
};
