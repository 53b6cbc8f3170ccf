#pragma once

#include "models/reports/report_chart_data.h"

#include <QColor>
#include <QEasingCurve>
#include <QLineF>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractAxis;
class QFont;
class QChart;
class QChartView;
class QLabel;
class QPainter;
class QStackedWidget;
class QTimer;

// The short form of an axis number: 1500 gives "1.5k", 25000 "25k", 2500000 "2.5M", 999 "999".
QString compactAxisNumber(double x);

// A Qt Charts chart as the report charts draw on it: no legend, background or margins; a change of
// its series animates over the duration along the curve.
QChart *newReportChart(int animationMs, const QEasingCurve &curve);
// A frameless, transparent, antialiased view of a report chart.
QChartView *newReportChartView(QChart *chart, const QString &objectName, QWidget *parent);

// The horizontal axis of a bar chart of that many positions (−0.5 … count − 0.5): no labels (the
// charts place their own), a solid black bottom border of 1 px; grid lines at the edges between
// positions only when asked for. Without them the axis draws ticks at its two ends only: a chart
// showing the line draws the ticks at the other edges itself (positionTicks).
QAbstractAxis *newPositionAxis(int positions, bool gridLines = false);
// The ticks under the axis line between every two positions (the axis draws those at both ends):
// kPositionTickLength down from the plot's bottom, as a category axis draws them.
inline constexpr double kPositionTickLength = 5;
QList<QLineF> positionTicks(const QRectF &plot, int positions);

// The dashed frame of the report charts: dashes of 5 every 10 px along the top from leftOffset, and
// down both sides (at leftOffset and at the right edge) until bottomInset above the bottom. No bottom
// edge. Stroke 1 px in the theme grid colour.
class DashedBorderPainter {
public:
    DashedBorderPainter(double leftOffset, double bottomInset) : leftOffset_(leftOffset), bottomInset_(bottomInset) {}
    QList<QLineF> dashes(QSizeF size) const;
    void paint(QPainter &painter, QSizeF size) const;

private:
    double leftOffset_;
    double bottomInset_;
};

// The leader line of a pie-chart label: one line at half height reaching length beyond both edges.
class ArrowPainter {
public:
    ArrowPainter(QColor color, double length) : color_(color), length_(length) {}
    QLineF line(QSizeF size) const;
    void paint(QPainter &painter, QSizeF size) const;

private:
    QColor color_;
    double length_;
};

// A bottom title of the bar chart with its full text as a tooltip: shown on hover, and at once on a
// mouse click, when one process-wide timer (taken over by the latest click) dismisses every title
// tooltip after the duration.
class _TitleTooltip : public QWidget {
    Q_OBJECT
public:
    _TitleTooltip(QString message, QWidget *child, QWidget *parent = nullptr);
    ~_TitleTooltip() override;
    void _showForMouse();
    QString message() const { return message_; }
    // The owner of the shared timer, if any, and whether the timer runs.
    static _TitleTooltip *timerOwner();
    static bool timerActive();
    // How long a click-shown tooltip stays (1500 ms; tests shorten it).
    static int &durationMs();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString message_;
};

// The bar chart of the report screens: bar groups over a value axis from 0 to maxY, titles below,
// a dashed frame, optionally wider than its place (scrolled sideways) and an arrow button. The bars,
// the value axis and the grid are drawn by Qt Charts; the titles, the frame and the arrow are
// widgets over the chart view placed at the chart's positions. Qt Charts draws square bars: the
// corner radius of a bar is kept in its record but not drawn. Without barsSpace the bars of a group
// share its slot less the group spacing and their own widths are not used; with it every bar is
// drawn at its own width (that of the first bar at its index), barsSpace from the next bar of its
// group, the group centred on its position (narrowed as a whole when its slot is too small).
class CustomBarChart : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QList<QList<BarChartGroupData>> pages;
        QStringList titles;
        double maxY = 0;
        std::function<void()> onArrowTap;
        bool showArrow = false;
        qint64 leftLabelCount = 6;
        std::optional<double> aspectRatio;      // none: 3.2 on a large screen, else 1.5
        std::optional<double> arrowTop;         // none: 70
        bool scrollable = false;
        std::optional<double> minWidth;         // none: 50 per title
        bool drawVerticalLines = false;
        std::optional<QColor> verticalLineColor;
        std::optional<double> groupSpacing;     // none: 20
        std::optional<double> barsSpace;        // none: the bars fill their slot (see above)
        std::function<std::optional<QString>(double)> leftLabelFormatter;
        std::optional<double> chartWidth;       // none: the window's width
        std::optional<QStringList> titleTooltips;
        std::optional<QString> valueTitle;  // the value axis' title with its unit ("Days"), above its texts
        bool wholeValues = false;           // the values count things: the axis' ticks stand at whole numbers
    };
    explicit CustomBarChart(Args args, QWidget *parent = nullptr);

    // The value axis interval: maxY / (count − 1) from two labels on, else maxY; never under one for
    // a top of one or more, so that the whole-number texts never repeat.
    static double interval(double maxY, qint64 leftLabelCount);
    // The same for an axis of counts when whole is set: the interval raised to the next whole number,
    // so that no tick stands between two counts under a whole-number text.
    static double interval(double maxY, qint64 leftLabelCount, bool whole);
    static double interval(const Args &args) { return interval(args.maxY, args.leftLabelCount, args.wholeValues); }
    // The texts of the value axis from 0 to maxY, one per interval.
    static QStringList leftLabels(const Args &args);
    // The value axis' texts as shown in the font: leftLabels, or, when one of them is wider than
    // the band left of the axis leaves it, the short form of every value (16.6k for 16,601).
    static QStringList shownLeftLabels(const Args &args, const QFont &font);
    static constexpr int kValueBand = 40;
    // A title as shown in a box of the width: wrapped at words (inside a word only where the word
    // alone is wider), at most maxLines lines, the last one cut with "…" when the text runs on; cut
    // tells whether it was.
    static QString fittedTitle(const QString &title, const QFont &font, int width, int maxLines, bool *cut = nullptr);
    // The least height of the bottom title band: 52 when a title has a line break, else 24.
    static int titleBand(const QStringList &titles);
    // The width of a page: on a scrollable chart the larger of its smallest width and the base width;
    // none when the page takes the width it is given.
    static std::optional<double> pageWidth(const Args &args, double windowWidth);
    // The theme grid colour.
    static QColor gridColor();
    // The bars of a group at their own widths, barsSpace apart, as offsets of their left edges from
    // the group's centre and their widths; scaled down together to fit room when wider than it.
    struct RodSpan {
        double left = 0;
        double width = 0;
    };
    static QList<RodSpan> rodSpans(const QList<double> &widths, double barsSpace, double room);

    const Args &args() const { return args_; }
    QWidget *_buildChartPage(int index);
    QWidget *currentPage() const;
    QChart *chart() const;
    QList<QLabel *> titleLabels() const;
    // The value axis' texts as the current page writes them, each in its box in the page.
    struct ValueLabel {
        QString text;
        QRect box;
        bool operator==(const ValueLabel &) const = default;
    };
    QList<ValueLabel> valueLabels() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Args args_;
    QStackedWidget *pages_ = nullptr;
};
