#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QWidget>

#include <functional>

// What a report chart draws itself over its Qt Charts plot: the value-axis texts right-aligned in
// the reserved left band, the position texts under the plot, dashed horizontal grid lines (5 on,
// 5 off) or solid ones across the plot, solid vertical ones, the bottom border and the dashed frame
// (DashedBorderPainter). Drawn here rather than by Qt Charts, whose grid keeps to its own layout when
// the plot area is fixed.
struct ChartMarks {
    QList<QPair<double, QString>> left;   // texts at values of the value axis
    QList<QPair<double, QString>> bottom; // texts at positions of the horizontal axis
    QList<double> dashedGrid;             // values of the dashed grid lines
    QList<double> solidGrid;              // values of solid horizontal grid lines
    QList<double> verticalGrid;           // positions of solid vertical grid lines
    double gridTop = 0;                   // the value at which the vertical lines start
    bool bottomBorder = true;             // a solid black line of 1 px along value 0
    double leftReserve = 40;              // the band of the value-axis texts; the frame's left edge
    double frameBottomInset = 20;         // how far above the bottom the frame's sides stop
    QFont font;
    QColor textColor;
    QColor gridColor;

    // The edges between positions 0 … count − 1 and at both ends: −0.5, 0.5, … count − 0.5.
    static QList<double> positionBoundaries(int count);
};

// Draws ChartMarks over a chart page; lets every pointer event through. toWidget maps a point in
// chart values (position, value) to the overlay's pixels.
class ChartMarksOverlay : public QWidget {
    Q_OBJECT
public:
    ChartMarksOverlay(std::function<QPointF(QPointF)> toWidget, QWidget *parent);
    void setMarks(ChartMarks marks);
    const ChartMarks &marks() const { return marks_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<QPointF(QPointF)> toWidget_;
    ChartMarks marks_;
};
