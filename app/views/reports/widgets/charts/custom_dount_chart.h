#pragma once

#include "views/reports/widgets/charts/chart_card.h"

#include "models/reports/report_chart_data.h"

#include <QList>

class PieChartCanvas;

// A donut of the given sections: a hole of radius 40 on large screens and 20 otherwise, no gaps,
// the first section from twelve o'clock and the others clockwise; sections of value 0 are not drawn.
// Width to height 1.5 on large screens, 1.9 otherwise.
class CustomDonutChart : public AspectRatioBox {
    Q_OBJECT
public:
    explicit CustomDonutChart(QList<PieChartSectionData> sections, QWidget *parent = nullptr);

    static double holeRadiusFor(double windowWidth);
    static double aspectRatioFor(double windowWidth);

    PieChartCanvas *canvas() const { return canvas_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    PieChartCanvas *canvas_ = nullptr;
};
