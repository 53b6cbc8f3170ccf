#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <optional>

class QChart;
class ChartMarksOverlay;

// A smooth line over positions and a fixed value range, optionally mirrored top to bottom: a faint
// shadow line and the main line with a dot at every point and a shade below it that fades
// downwards, both in 0xFF8979FF. Qt Charts draws the lines, the dots and the grid; the value and
// position texts and the dashed frame are drawn over it.
class ReversedYAxisChart : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QList<QPointF> points;        // x is the position index
        QStringList bottomLabels;
        double maxY = 0;
        std::optional<bool> keepOrientation; // only false mirrors the points
        double leftLabelReserve = 40;
    };
    explicit ReversedYAxisChart(Args args, QWidget *parent = nullptr);

    static QColor seriesColor();
    // The points as plotted: (x, top − y) each when keepOrientation is false, else unchanged.
    static QList<QPointF> plottedPoints(const Args &args);
    // The value texts every top ÷ 5 from 0 to the top, the integer part of each value.
    static QList<QPair<double, QString>> leftLabels(double top);
    // The text under a position value: the label at the nearest index when the value's fractional
    // part is at most 0.01 and the index lies within the labels, else empty.
    static QString bottomLabelAt(double value, const QStringList &labels);
    // The curve through the points with the given smoothness, sampled for drawing: each stretch
    // between two points is a cubic whose handles reach smoothness × half the distance between the
    // neighbours of its ends.
    static QList<QPointF> smoothCurve(const QList<QPointF> &points, double smoothness, int samplesPerStretch = 12);
    // How long a change animates (300 ms, bounce in and out; tests shorten it).
    static int &animationMs();

    const Args &args() const { return args_; }
    QChart *chart() const { return chart_; }
    ChartMarksOverlay *marks() const { return marks_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointF toWidget(QPointF value) const;

    Args args_;
    QRectF plot_;
    QChart *chart_ = nullptr;
    QWidget *view_ = nullptr;
    ChartMarksOverlay *marks_ = nullptr;
};
