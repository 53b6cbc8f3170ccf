#pragma once

#include "models/reports/report_chart_data.h"

#include <QList>
#include <QWidget>

class QChart;
class QChartView;

// The drawing surface of the report pies and donuts: each section of a positive value is a ring
// segment from the hole radius to the hole radius plus its own radius, the first starting at twelve
// o'clock and the others following clockwise without gaps, each angle in proportion to the value's
// share of the sum. Drawn by Qt Charts, one pie series per section so that each keeps its radius;
// a change of the sections animates over 150 ms, linear.
class PieChartCanvas : public QWidget {
    Q_OBJECT
public:
    // One drawn section: its index among the given sections and its angles in degrees, clockwise
    // from twelve o'clock.
    struct Segment {
        int index = 0;
        double startAngle = 0;
        double endAngle = 0;
        bool operator==(const Segment &) const = default;
    };

    PieChartCanvas(QList<PieChartSectionData> sections, double holeRadius, QWidget *parent = nullptr);

    // The segments drawn for the sections: none for a value of 0 or less, nothing at all when no
    // value is positive.
    static QList<Segment> segments(const QList<PieChartSectionData> &sections);
    // The radius of a section's ring; a section without one takes 40.
    static double sectionRadius(const PieChartSectionData &section);
    // How long a change of the sections animates (150 ms; tests shorten it).
    static int &animationMs();

    void setSections(QList<PieChartSectionData> sections);
    void setHoleRadius(double radius);
    const QList<PieChartSectionData> &sections() const { return sections_; }
    double holeRadius() const { return holeRadius_; }
    QChart *chart() const { return chart_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void fitRadii();

    QList<PieChartSectionData> sections_;
    double holeRadius_;
    QChart *chart_ = nullptr;
    QChartView *view_ = nullptr;
};
