/*
 * Stacks a title, a bar chart and a legend in the card's column, in that order from top to bottom.
 * The chart's inputs come from chartArgs, which is static and so works without a card.
 */
#include "views/reports/widgets/charts/custom_labeled_bar_chart.h"

#include "views/reports/widgets/charts/legend_item.h"

#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"

#include <QLabel>
#include <QVBoxLayout>

CustomBarChart::Args CustomLabeledBarChart::chartArgs(const Args &args)
{
    CustomBarChart::Args c;
    // The chart takes pages, so the groups are wrapped as a list with one page.
    c.pages = {args.groups};
    c.titles = args.titles;
    c.titleTooltips = args.titleTooltips;
    c.maxY = args.maxY;
    c.showArrow = false;
    c.leftLabelCount = 6;
    c.aspectRatio = args.aspectRatio;
    c.scrollable = args.scrollable;
    c.minWidth = args.minWidth;
    c.drawVerticalLines = false;
    c.barsSpace = args.barsSpace;
    c.valueTitle = args.valueTitle;
    c.wholeValues = args.wholeValues;
    c.leftLabelFormatter = args.leftLabelFormatter;
    // An available width of 400 gives a chart width of 368; without one, chartWidth keeps the
    // chart's own default.
    if (args.availableWidth)
        c.chartWidth = *args.availableWidth - 32;
    return c;
}

CustomLabeledBarChart::CustomLabeledBarChart(Args args, QWidget *parent) : ChartCard(parent)
{
    setObjectName(QStringLiteral("CustomLabeledBarChart"));
    column()->addWidget(makeTitle(args.title, semiBoldTitle(14)));
    chart_ = new CustomBarChart(chartArgs(args), this);
    column()->addWidget(chart_);
    addGap(20);
    legend_ = buildLegendWrap(args.legend, args.circleMarkers, 16, 8, this);
    column()->addWidget(legend_);
}
