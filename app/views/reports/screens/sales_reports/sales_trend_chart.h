#pragma once

#include "models/reports/sales_movement_report_data_model.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

class QChartView;

// The daily net sales of period A as a line and, in compare mode, period B laid over it day by day
// by position; a tooltip names each line's own day and value.
class SalesTrendChart : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QList<SalesChartPointModel> a;
        QList<SalesChartPointModel> b;
        bool compare = false;
        std::function<QString(double)> money;
    };
    // The axes as the chart draws them.
    struct Axes {
        double minX = 0;
        double maxX = 0;
        double bottom = 0;
        double top = 10;
        int labelStep = 1;
    };
    explicit SalesTrendChart(Args args, QWidget *parent = nullptr);

    // 10 for nothing above 0; else v rounded up to half a power of ten below its magnitude.
    static double niceMaxY(double v);
    // "2024-03-05" gives "5/3"; a label of fewer than three parts comes back unchanged.
    static QString dayMonth(const QString &label);
    // 1500 gives "1.5k", 25000 "25k", 2500000 "2.5M", 999 "999".
    static QString compact(double x);
    static QColor colorA(bool compare);
    static QColor colorB();
    static Axes axesFor(const QList<SalesChartPointModel> &a, const QList<SalesChartPointModel> &b);
    // The x range drawn: minX to maxX, or a slot around a single day.
    static std::pair<double, double> xRange(const Axes &axes);
    // The pixel size of the axes' texts.
    static constexpr int kAxisLabelPixels = 11;
    // The bottom label of slot x: A's day at every step and at A's last index, else empty.
    static QString bottomLabel(const QList<SalesChartPointModel> &a, int x, int step);
    // Dots on a line of fewer than 32 points.
    static bool showsDots(int points) { return points < 32; }
    // The tooltip of a line at x: its own day, a line break, the money of the value.
    static QString tooltipText(const QList<SalesChartPointModel> &series, int x, double value,
                               const std::function<QString(double)> &money);

    QChartView *view() const { return view_; }
    const Axes &axes() const { return axes_; }
    QStringList bottomLabels() const;

private:
    Args args_;
    Axes axes_;
    QChartView *view_ = nullptr;
};
