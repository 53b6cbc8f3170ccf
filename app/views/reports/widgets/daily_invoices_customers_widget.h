#pragma once

#include "views/reports/widgets/charts/chart_card.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

class LegendItem;
class ReversedYAxisChart;

// A titled card holding a ReversedYAxisChart and a centred one-entry legend with the line's purple
// node icon.
class CustomDailyInvoicesChart : public ChartCard {
    Q_OBJECT
public:
    struct Args {
        QString title;
        QList<QPointF> points;
        QStringList bottomLabels;
        double maxY = 0;
        QString legendLabel;
        double leftLabelReserve = 40;
        std::optional<bool> keepOrientation;
    };
    explicit CustomDailyInvoicesChart(Args args, QWidget *parent = nullptr);

    ReversedYAxisChart *chart() const { return chart_; }
    LegendItem *legend() const { return legend_; }

private:
    ReversedYAxisChart *chart_ = nullptr;
    LegendItem *legend_ = nullptr;
};
