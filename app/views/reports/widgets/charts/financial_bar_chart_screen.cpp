/*
 * Fills the card's column with a title row, the bar chart and the legend, and puts a drop-down in
 * the title row when showsDropdown allows it. chartArgs and showsDropdown are static and depend on
 * the inputs alone, so both rules can be checked without building a card.
 */
#include "views/reports/widgets/charts/financial_bar_chart_screen.h"

#include "views/reports/widgets/charts/legend_item.h"

#include "core/styles/styles.h"
#include "core/widgets/custom_one_select_dropdown.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

// The constructor dereferences dropdownItems relying on this check. An empty list or an empty text
// still counts as given.
bool FinancialBarChartScreen::showsDropdown(const Args &args)
{
    return args.showDropdown && args.dropdownItems.has_value() && args.dropdownValue.has_value();
}

CustomBarChart::Args FinancialBarChartScreen::chartArgs(const Args &args)
{
    CustomBarChart::Args c;
    c.pages = args.pages;
    c.titles = args.titles;
    c.maxY = args.maxY;
    c.onArrowTap = args.onArrowTap;
    c.showArrow = args.showArrow;
    c.leftLabelCount = 6;
    c.aspectRatio = args.aspectRatio;
    c.arrowTop = args.arrowTop;
    c.scrollable = args.scrollable;
    c.minWidth = args.minWidth;
    c.drawVerticalLines = args.drawVerticalLines;
    c.verticalLineColor = args.verticalLineColor;
    c.groupSpacing = args.groupSpacing;
    c.barsSpace = args.barsSpace;
    return c;
}

FinancialBarChartScreen::FinancialBarChartScreen(Args args, QWidget *parent) : ChartCard(parent)
{
    setObjectName(QStringLiteral("FinancialBarChartScreen"));
    const QWidget *context = parent ? parent : this;

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the title all the room left over, which pushes the drop-down to the
    // end of the row.
    row->addWidget(makeTitle(args.title, StyleHelper::chartLabel(context)), 1);
    if (showsDropdown(args)) {
        CustomOneSelectDropdown::Options o;
        o.maxWidth = 200;
        o.offsetX = QGuiApplication::layoutDirection() == Qt::RightToLeft ? -10 : -100;
        o.fontSize = 12;
        o.iconSize = 16;
        // Calling an empty std::function throws, so a missing callback is replaced by one that
        // does nothing.
        auto onChanged = args.onDropdownChanged ? args.onDropdownChanged : [](const QString &) {};
        dropdown_ = new CustomOneSelectDropdown(onChanged, *args.dropdownItems, args.dropdownValue, o, this);
        dropdown_->setObjectName(QStringLiteral("chartCardDropdown"));
        dropdown_->setMaximumWidth(200);
        row->addWidget(dropdown_, 0, Qt::AlignVCenter);
    }
    column()->addLayout(row);

    chart_ = new CustomBarChart(chartArgs(args), this);
    column()->addWidget(chart_);
    addGap(args.legendGap.value_or(20));
    // The legend takes whole pixels, so fractional gaps are rounded: 4.5 becomes 5.
    legend_ = buildLegendWrap(args.legend, args.circleMarkers.value_or(true), int(std::lround(args.legendSpacing.value_or(4))),
                              int(std::lround(args.legendRunSpacing.value_or(4))), this);
    column()->addWidget(legend_);
}
