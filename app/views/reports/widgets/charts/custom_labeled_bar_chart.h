#pragma once

#include "views/reports/widgets/charts/chart_card.h"
#include "views/reports/widgets/charts/custom_bar_chart.h"

#include "models/reports/report_chart_data.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

// A titled bar chart card over one page of bars: the title (14, semi-bold), the report bar chart
// (six value marks, no arrow, no vertical lines) and, 20 below it, the legend centred in wrapping
// rows, 16 between entries and 8 between lines.
class CustomLabeledBarChart : public ChartCard {
    Q_OBJECT
public:
    struct Args {
        std::optional<double> aspectRatio;
        bool circleMarkers = false;          // square markers unless set
        bool scrollable = false;
        std::optional<double> minWidth;
        std::optional<double> availableWidth; // given: the chart's width is this less 32
        QList<LegendItemData> legend;
        QString title;
        double maxY = 0;
        QList<BarChartGroupData> groups;
        QStringList titles;
        std::optional<QStringList> titleTooltips; // passed to the chart: the whole titles, shown when hovered
        std::optional<double> barsSpace;      // passed to the chart
        std::optional<QString> valueTitle;    // passed to the chart: the value axis' title with its unit
        bool wholeValues = false;             // passed to the chart: the values count things
        std::function<std::optional<QString>(double)> leftLabelFormatter; // passed to the chart
    };
    explicit CustomLabeledBarChart(Args args, QWidget *parent = nullptr);

    static CustomBarChart::Args chartArgs(const Args &args);

    CustomBarChart *chart() const { return chart_; }
    QWidget *legend() const { return legend_; }

private:
    CustomBarChart *chart_ = nullptr;
    QWidget *legend_ = nullptr;
};
