/*
 * Stacks a title, a stacked bar chart and an optional legend in a chart card, translating its own
 * small Args into the larger set the chart takes. The defaults for colour and legend text are
 * static methods, so other code can read the same values.
 */
#include "views/reports/widgets/distribution_expenses_widget.h"

#include "views/reports/widgets/charts/custom_stacked_bar_chart.h"
#include "views/reports/widgets/charts/legend_item.h"

#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/styles/styles.h"
#include "core/utils/responsive.h"

#include <QLabel>
#include <QVBoxLayout>

DistributionExpensesWidget::DistributionExpensesWidget(Args args, QWidget *parent) : ChartCard(parent)
{
    setObjectName(QStringLiteral("DistributionExpensesWidget"));
    const QWidget *context = parent ? parent : this;
    const bool large = Responsive::isLargeScreen(context);
    // Resolved once and used for both the lower segments and the legend marker, so the two cannot
    // differ.
    const QColor colour = args.color.value_or(defaultColor());

    column()->addWidget(makeTitle(args.title, StyleHelper::chartLabel(context)));
    addGap(SizeConfig::blockSizeVertical * 2);

    CustomStackedBarChart::Args chart;
    // The whole list of bars becomes a single page: [[3, 1], [2, 0]] is one page with two bars.
    chart.pages = {args.bars};
    chart.bottomLabels = args.bottomLabels;
    chart.maxY = args.maxY;
    chart.barWidth = args.barWidth;
    chart.leftLabelReserve = args.leftLabelReserve;
    chart.lowerColor = colour;
    chart.upperColor = ColorsManager::grayChart();
    chart.valueLabelCount = 5;
    chart.showTrack = true;
    chart.showArrows = true;
    chart_ = new CustomStackedBarChart(chart);
    column()->addWidget(new AspectRatioBox(chart_, [](const QWidget *w) { return Responsive::isLargeScreen(w) ? 2.8 : 1.6; }, this));

    // Without a legend legend_ stays null, so callers of legend() must be ready for that.
    if (args.showLegend) {
        addGap(large ? SizeConfig::blockSizeVertical * 3 : 4);
        legend_ = new LegendItem(colour, args.legendLabel.value_or(defaultLegendLabel()), false, {}, this);
        column()->addWidget(legend_, 0, Qt::AlignHCenter);
    }
}

QColor DistributionExpensesWidget::defaultColor()
{
    return argb(0xFF8979FF);
}

QString DistributionExpensesWidget::defaultLegendLabel()
{
    return tx(u"المبلغ اليومي", u"Daily Amount", u"Günlük Tutar");
}
