#pragma once

#include "views/reports/widgets/charts/chart_card.h"

#include <QColor>
#include <QList>
#include <QStringList>

class BasicPieChart;
class BuildLabel;

// A titled card with a sample pie of five equal sections, five callouts around it and a legend of
// the five labels; the figures are the same whatever the labels say.
class BudgeMultiPieChart : public ChartCard {
    Q_OBJECT
public:
    BudgeMultiPieChart(QString title, QStringList labels, QWidget *parent = nullptr);

    // The section colours in label order: 0xFF8979FF, 0xFFFF928A, 0xFF3CC3DF, 0xFFFFAE4C and the
    // theme's primary colour.
    static QList<QColor> sectionColors();
    // The pie radius as a share of the window width, and the pie area's width-to-height ratio, by
    // width class (small mobile, mobile, tablet, large tablet, desktop).
    static double radiusFactor(double windowWidth);
    static double areaAspectRatio(double windowWidth);
    // The legend's spacing across (16 desktop, 12 tablet, 8 otherwise) and down (4 on a small
    // mobile, else 8).
    static int legendSpacing(double windowWidth);
    static int legendRunSpacing(double windowWidth);

    BasicPieChart *pie() const { return pie_; }
    QList<BuildLabel *> callouts() const { return callouts_; }

private:
    BasicPieChart *pie_ = nullptr;
    QList<BuildLabel *> callouts_;
};
