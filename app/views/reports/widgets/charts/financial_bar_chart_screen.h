#pragma once

#include "views/reports/widgets/charts/chart_card.h"

#include "views/reports/widgets/charts/custom_bar_chart.h"

#include "models/reports/report_chart_data.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class CustomBarChart;
class CustomOneSelectDropdown;
class QLabel;

// A titled bar chart card: the title with an optional series drop-down at the end of its row, the
// report bar chart (six value marks), and the legend centred in wrapping rows below it.
class FinancialBarChartScreen : public ChartCard {
    Q_OBJECT
public:
    struct Args {
        std::optional<bool> circleMarkers;      // none: circular
        std::optional<double> legendRunSpacing; // none: 4
        std::optional<double> legendSpacing;    // none: 4
        bool scrollable = false;
        std::optional<double> minWidth;
        bool drawVerticalLines = false;
        std::optional<QColor> verticalLineColor;
        std::optional<double> groupSpacing;
        std::optional<double> barsSpace;
        std::optional<double> aspectRatio;
        std::optional<double> arrowTop;
        std::optional<double> legendGap;        // none: 20
        QString title;
        std::function<void()> onArrowTap;
        QList<QList<BarChartGroupData>> pages;
        QStringList titles;
        QList<LegendItemData> legend;
        double maxY = 0;
        bool showArrow = false;
        bool showDropdown = false;
        std::optional<QStringList> dropdownItems;
        std::optional<QString> dropdownValue;
        std::function<void(const QString &)> onDropdownChanged; // none: a choice does nothing
    };
    explicit FinancialBarChartScreen(Args args, QWidget *parent = nullptr);

    // The bar chart's inputs for these card inputs.
    static CustomBarChart::Args chartArgs(const Args &args);
    // Whether the card shows its drop-down: asked for, with its choices and its chosen text.
    static bool showsDropdown(const Args &args);

    CustomBarChart *chart() const { return chart_; }
    CustomOneSelectDropdown *dropdown() const { return dropdown_; }
    QWidget *legend() const { return legend_; }

private:
    CustomBarChart *chart_ = nullptr;
    CustomOneSelectDropdown *dropdown_ = nullptr;
    QWidget *legend_ = nullptr;
};
