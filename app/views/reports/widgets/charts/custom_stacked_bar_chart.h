#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QChart;
class QVariantAnimation;
class AppTappable;

// The page position and direction of a stacked bar chart; they stay while the chart is shown,
// also when it is given new pages.
struct _CustomStackedBarChartState {
    int currentPageIndex = 0;
    bool movingForward = true;
    bool operator==(const _CustomStackedBarChartState &) const = default;
};

// A bar chart whose bars stack up to two values (the lower and the upper segment), optionally topped
// by a neutral track up to the top of the value axis. Its bars come in pages over the same bottom
// labels; a circular arrow badge sweeps back and forth through the pages. The bars, the value axis
// and the vertical grid are Qt Charts; the value texts, the dashed grid and the dashed frame are drawn
// over it, the bottom labels are BottomTitleWidgets under their bars.
class CustomStackedBarChart : public QWidget {
    Q_OBJECT
public:
    using Bar = QList<double>;  // [lower, upper]; missing values count 0, values after the second are ignored
    using Page = QList<Bar>;
    struct Args {
        QList<Page> pages;
        QStringList bottomLabels;
        double maxY = 0;        // top of the value axis; 0 or less draws to 10
        double barWidth = 12;
        double leftLabelReserve = 40;
        QColor lowerColor;
        QColor upperColor;
        bool showTrack = false;
        std::optional<double> valueLabelCount; // none: 5; at least 2
        bool showArrows = false;
    };
    enum class SegmentKind { Lower, Upper, Track };
    struct Segment {
        double from = 0;
        double to = 0;
        SegmentKind kind = SegmentKind::Lower;
        bool operator==(const Segment &) const = default;
    };

    explicit CustomStackedBarChart(Args args, QWidget *parent = nullptr);

    // The top of the value axis: maxY, or 10 when it is 0 or less.
    static double top(double maxY);
    // The step of the value texts: top ÷ (count − 1), at least 1.
    static double labelInterval(const Args &args);
    // The value texts from 0 to the top, the integer part of each value.
    static QStringList leftLabels(const Args &args);
    // The segments of one bar, bottom up; empty segments are left out.
    static QList<Segment> segments(const Bar &bar, double top, bool showTrack);
    // The badge's icon: "arrow-left" with one page or while moving forward, else "arrow-right".
    static QString arrowIconName(qsizetype pageCount, bool movingForward);
    // The track colour: 0xFF39414C in the dark theme, 0xFFD6DBED otherwise.
    static QColor trackColor();
    // The width of a page: the larger of the window width and 50 per bottom label.
    static double chartWidth(const Args &args, double windowWidth);
    // Whether a page scrolls sideways: below desktop width when it is wider than its place.
    static bool scrolls(const Args &args, double windowWidth, double availableWidth);

    // Durations of the page move (400 ms), the badge's turn (300 ms) and the bar changes (150 ms).
    static int &pageMoveMs();
    static int &badgeTurnMs();
    static int &barAnimationMs();

    // Gives the chart new inputs; the page position and direction stay (the page within the pages).
    void setArgs(Args args);
    const Args &args() const { return args_; }
    const _CustomStackedBarChartState &state() const { return state_; }
    // The back-and-forth step through the pages that the badge runs.
    void _onArrowPressed();
    // One page of bars as a chart page.
    QWidget *_buildChart(const Page &bars);

    // The page the page view shows, or moves to.
    int shownPage() const;
    QChart *chart(int page) const;
    AppTappable *arrowBadge() const { return badge_; }
    QString arrowIcon() const;
    // How far the badge has turned, in turns (1 when at rest).
    double badgeTurns() const;
    int pageCount() const;

    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void layoutPages();
    void placeBadge();
    void updateBadge(bool animate);

    Args args_;
    _CustomStackedBarChartState state_;
    QWidget *viewport_ = nullptr;
    QWidget *strip_ = nullptr;
    QList<QWidget *> pages_;
    QVariantAnimation *move_ = nullptr;
    AppTappable *badge_ = nullptr;
    int shown_ = 0;
    double builtWindowWidth_ = -1;
};
