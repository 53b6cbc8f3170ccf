#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// The scan window over the camera picture: both the dimmed surround and the corner marks are drawn
// from this one rectangle, so they always coincide.
QRectF scannerFrameRect(QSizeF view);
// Corner radius of the scan window of width w.
double scannerFrameRadius(double windowWidth);

// The four white corner arcs of the scan window and the glowing scan line at a progress of 0..1.
class ScannerFramePainter {
public:
    explicit ScannerFramePainter(double progress = 0) : progress_(progress) {}
    double progress() const { return progress_; }
    void paint(QPainter &painter, QSizeF size) const;
    bool shouldRepaint(const ScannerFramePainter &old) const { return old.progress_ != progress_; }

    // Vertical centre of the scan line inside a window (top + a + (h - a - b) * progress).
    static double scanLineCenterY(const QRectF &window, double progress);
    static constexpr quint32 lineColor = 0xFF00FF98;

private:
    double progress_;
};

// Black at 72 % over the whole view except the rounded scan window.
class ScannerSpotlightPainter {
public:
    void paint(QPainter &painter, QSizeF size) const;
    bool shouldRepaint(const ScannerSpotlightPainter &) const { return false; }
};

// Dims everything outside the scan window; ignores input.
class ScannerSpotlightScrim : public QWidget {
    Q_OBJECT
public:
    explicit ScannerSpotlightScrim(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The corner marks and the scan line, swept up and down by its own animation (1700 ms per sweep)
// while running; ignores input.
class ScannerFrameOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ScannerFrameOverlay(QWidget *parent = nullptr);
    void start();
    void stop();
    bool isAnimating() const;
    double progress() const { return painter_.progress(); }
    static constexpr int sweepMs = 1700;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVariantAnimation *animation_ = nullptr;
    ScannerFramePainter painter_;
};
