/*
 * Stacks a title, a reversed-axis line chart and a one-entry legend in a chart card, all in the
 * constructor.
 */
#include "views/reports/widgets/daily_invoices_customers_widget.h"

#include "views/reports/widgets/charts/custom_flipped_line_chart.h"
#include "views/reports/widgets/charts/legend_item.h"

#include "core/styles/styles.h"
#include "core/utils/responsive.h"

#include <QLabel>
#include <QVBoxLayout>

CustomDailyInvoicesChart::CustomDailyInvoicesChart(Args args, QWidget *parent) : ChartCard(parent)
{
    setObjectName(QStringLiteral("CustomDailyInvoicesChart"));
    const QWidget *context = parent ? parent : this;
    const bool large = Responsive::isLargeScreen(context);

    column()->addWidget(makeTitle(args.title, StyleHelper::chartLabel(context)));
    addGap(SizeConfig::blockSizeVertical * (large ? 3 : 2));

    // Filled by position, so the order here must follow the fields of ReversedYAxisChart::Args.
    ReversedYAxisChart::Args chart{args.points, args.bottomLabels, args.maxY, args.keepOrientation, args.leftLabelReserve};
    chart_ = new ReversedYAxisChart(chart);
    // The ratio is a callback that takes the widget, so it can be worked out again for another
    // screen size, while `large` is fixed at construction.
    column()->addWidget(new AspectRatioBox(chart_, [](const QWidget *w) { return Responsive::isLargeScreen(w) ? 2.8 : 1.7; }, this));
    addGap(20);
    // The marker takes its colour from the chart class, not from a second literal here.
    legend_ = new LegendItem(ReversedYAxisChart::seriesColor(), args.legendLabel, false, QStringLiteral("LegendNodePurple"), this);
    column()->addWidget(legend_, 0, Qt::AlignHCenter);
    addGap(SizeConfig::blockSizeVertical * 2);
}
