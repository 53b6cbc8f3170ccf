#pragma once

#include "views/reports/widgets/charts/chart_card.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CustomStackedBarChart;
class LegendItem;

// A titled card holding one page of a stacked bar chart (lower segments in the colour, upper in the
// chart grey, topped by the track) and, when asked, a centred one-entry legend with a square marker.
class DistributionExpensesWidget : public ChartCard {
    Q_OBJECT
public:
    struct Args {
        QString title;
        QList<QList<double>> bars;   // each [lower, upper]
        QStringList bottomLabels;
        double maxY = 0;
        double leftLabelReserve = 40;
        std::optional<QColor> color;       // none: 0xFF8979FF
        std::optional<QString> legendLabel; // none: "Daily Amount" in the active language
        bool showLegend = false;
        double barWidth = 12;
    };
    explicit DistributionExpensesWidget(Args args, QWidget *parent = nullptr);

    static QColor defaultColor();
    static QString defaultLegendLabel();

    CustomStackedBarChart *chart() const { return chart_; }
    LegendItem *legend() const { return legend_; }

private:
    CustomStackedBarChart *chart_ = nullptr;
    LegendItem *legend_ = nullptr;
};
