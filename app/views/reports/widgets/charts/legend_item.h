#pragma once

#include "models/reports/report_chart_data.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

// One legend entry of a report chart: the label (16 on desktop windows, 12 otherwise), 4 px, then a
// 5 × 5 marker in the colour, circular or square; a named icon takes the marker's place. The entry
// is as wide as its content and its label wraps when the row is short of room.
class LegendItem : public QWidget {
    Q_OBJECT
public:
    LegendItem(QColor color, QString label, bool circle, QString iconName = {}, QWidget *parent = nullptr);

    QColor color() const { return color_; }
    bool isCircle() const { return circle_; }
    QString iconName() const { return iconName_; }
    QLabel *label() const { return label_; }
    // The marker beside the label: the icon when named, else the dot.
    QWidget *marker() const { return marker_; }
    // Whether the marker is painted as a dot (no icon named).
    bool drawsDot() const { return iconName_.isEmpty(); }

private:
    QColor color_;
    bool circle_;
    QString iconName_;
    QLabel *label_ = nullptr;
    QWidget *marker_ = nullptr;
};

// Legend entries as LegendItems in a centred row that wraps, spaced across and down.
QWidget *buildLegendWrap(const QList<LegendItemData> &entries, bool circle, int spacingAcross, int spacingDown,
                         QWidget *parent = nullptr);
