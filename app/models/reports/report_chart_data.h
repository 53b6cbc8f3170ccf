#pragma once

#include <QColor>
#include <QList>
#include <QString>

// One legend entry of a report chart: its colour and its label.
struct LegendItemData {
    QColor color;
    QString label;

    bool operator==(const LegendItemData &) const = default;
};

// One bar of a bar group: its value (from 0), colour, width and the radius of its corners.
struct BarChartRodData {
    double value = 0;
    QColor color;
    double width = 0;
    double cornerRadius = 0;

    bool operator==(const BarChartRodData &) const = default;
};

// A bar group as the report charts draw it: its x position (the index of its bottom title) and its
// bars. Callers build the groups; the charts draw them as they are.
struct BarChartGroupData {
    int x = 0;
    QList<BarChartRodData> bars;

    bool operator==(const BarChartGroupData &) const = default;
};

// One section of a report pie chart: its value, title, radius and colour.
struct PieChartSectionData {
    double value = 0;
    QString title;
    double radius = 0;
    QColor color;

    bool operator==(const PieChartSectionData &) const = default;
};
