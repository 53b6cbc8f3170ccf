#pragma once

#include "models/reports/report_chart_data.h"

#include <QList>
#include <QWidget>

class PieChartCanvas;

// A plain pie of the given sections: no hole and no gaps, clockwise from twelve o'clock, a change
// of the sections animated over 150 ms, linear. Callers that want a ring lay a filled circle over the
// middle. Takes the size its layout gives it.
class BasicPieChart : public QWidget {
    Q_OBJECT
public:
    explicit BasicPieChart(QList<PieChartSectionData> sections, QWidget *parent = nullptr);
    void setSections(QList<PieChartSectionData> sections);
    PieChartCanvas *canvas() const { return canvas_; }

private:
    PieChartCanvas *canvas_ = nullptr;
};
