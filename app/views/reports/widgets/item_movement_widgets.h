#pragma once

#include "models/reports/report_chart_data.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

// The title of a chart card at the start and a single-choice drop-down of options at the far end.
class CustomTitleDropdownRow : public QWidget {
    Q_OBJECT
public:
    CustomTitleDropdownRow(QString title, QStringList options, QString selected, std::function<void(const QString &)> onChanged,
                           int dropdownMaxWidth = 200, double iconSize = 18, int dropdownWidth = 5, QWidget *parent = nullptr);
};

// The quantities card of the items movement report: the period drop-down, the stacked bars (outgoing
// below, incoming above) and their legend.
class CustomQuantitiesWidget : public QWidget {
    Q_OBJECT
public:
    using Bucket = std::pair<double, double>; // outgoing, incoming
    CustomQuantitiesWidget(QStringList options, QString selected, QList<QList<Bucket>> data, QStringList bottomTitles,
                           std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);
    // The top of the value axis: 1.2 × the tallest bar (outgoing + incoming), or 10 without one above 0.
    static double chartTop(const QList<QList<Bucket>> &data);
};

// The transaction types card: the donut of sales, purchases, sales returns and purchase returns and
// its legend.
class CustomDistributionMovement : public QWidget {
    Q_OBJECT
public:
    explicit CustomDistributionMovement(QList<PieChartSectionData> sections, QWidget *parent = nullptr);
};
