#pragma once

#include "models/reports/profit_breakdown_data.h"
#include "models/reports/profit_grain.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// The net profit of each day or month of period 1 (and period 2 when compared) as lines, with a
// footer naming the best bucket or comparing the two periods' totals.
class _ProfitTrendChart : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QList<ProfitBucketPoint> seriesA;
        std::optional<QList<ProfitBucketPoint>> seriesB;
        ProfitGrain grain = ProfitGrain::monthly;
        QString labelA;
        QString labelB;
        std::function<QString(double)> formatMoney;
    };
    explicit _ProfitTrendChart(Args args, QWidget *parent = nullptr);

    // The scales, labels and texts of the chart.
    struct Scale {
        double bottom = 0;
        double top = 10;
    };
    static double _roundUp(double x);
    static Scale scaleOf(const QList<ProfitBucketPoint> &a, const QList<ProfitBucketPoint> &b);
    static QString _compact(double x);
    static QString _bucketLabel(const QString &key, ProfitGrain grain);
    // ⌈length of A ÷ 7⌉ within 1 … n (1 when n is 0).
    static int labelStep(int lengthA, int n);
    // Whether point i of period 1 carries an axis label.
    static bool showsLabel(int i, int lengthA, int step);
    // The earliest of the highest points; -1 for an empty series.
    static int peakIndex(const QList<ProfitBucketPoint> &series);
    static bool allZero(const QList<ProfitBucketPoint> &a, const QList<ProfitBucketPoint> &b);
    static QString peakFooterText(const QList<ProfitBucketPoint> &series, ProfitGrain grain,
                                  const std::function<QString(double)> &formatMoney);

    const Args &args() const { return args_; }

private:
    Args args_;
};

// Nine summary figures of period 1 (and period 2) as points joined by lines over fixed categories,
// with a legend naming the periods.
class _ProfitabilityChartSection : public QWidget {
    Q_OBJECT
public:
    _ProfitabilityChartSection(QString title, ProfitabilityReportSummaryModel summary,
                               std::optional<ProfitabilityReportSummaryModel> compareSummary, QString labelA, QString labelB,
                               QWidget *parent = nullptr);
    static QStringList categories();
    static QList<double> values(const ProfitabilityReportSummaryModel &summary);
    // top = 1.2 × the largest magnitude (10 when none); bottom = −top when any value is below 0.
    static _ProfitTrendChart::Scale scaleOf(const QList<double> &a, const std::optional<QList<double>> &b);
};

// A filled dot and "label  ·  caption", leaving out the empty parts; nothing when both are empty.
class _ChartLegendDot : public QWidget {
    Q_OBJECT
public:
    _ChartLegendDot(QColor color, QString label, QString caption, QWidget *parent = nullptr);
    static QString text(const QString &label, const QString &caption);
};
