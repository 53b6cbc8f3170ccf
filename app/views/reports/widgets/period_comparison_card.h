#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QGridLayout;

// The change from period A to period B: (direction, text). A of 0 gives (0, "—"); otherwise
// d = (b − a) ÷ |a| × 100, the direction its sign and the text |d| with one decimal and "%".
std::pair<int, QString> computePeriodDelta(double a, double b);

// A period as "yyyy-MM-dd – yyyy-MM-dd"; one date alone when the other is missing, empty for none.
QString formatPeriodRange(const std::optional<QDate> &from, const std::optional<QDate> &to);

// One compared figure: the period-A value (or the single value), the period-B value and the change
// when there is a period B, and the figure's tone (fixed per figure, not by the change).
struct PeriodComparisonItem {
    QString label;
    QString value;
    QString icon;
    QColor accentColor;
    QColor backgroundColor;
    QString trendIcon;
    std::optional<QString> secondaryValue;
    std::optional<QString> deltaText;
    int deltaDirection = 0;

    // current is period A, previous (when given) period B.
    static PeriodComparisonItem fromValues(const std::function<QString(double)> &format, QString icon, bool favourable,
                                           QString label, std::optional<double> previous, double current);
    // The favourable tone with these texts, without a change.
    static PeriodComparisonItem fromText(QString icon, QString label, QString value,
                                         std::optional<QString> secondaryValue = std::nullopt);

private:
    static PeriodComparisonItem _themed(QString icon, bool favourable, QString label, std::optional<QString> secondaryValue,
                                        QString value, std::optional<QString> deltaText = std::nullopt,
                                        int deltaDirection = 0);
};

// Desktop columns of the grid: width ÷ 380 in compare mode, ÷ 300 otherwise, rounded, within 2 … 5.
int periodComparisonColumns(bool compare, double width);
// Desktop tile height: 148 in compare mode, 120 otherwise, times the text scale when above 1.
double periodComparisonCardHeight(bool compare, double textScale);
double periodComparisonCardHeight(const QWidget *context, bool compare);

// One figure: its value and trend arrow, or the two periods' values with the change chip.
class PeriodComparisonCard : public QWidget {
    Q_OBJECT
public:
    explicit PeriodComparisonCard(PeriodComparisonItem item, QWidget *parent = nullptr);
    const PeriodComparisonItem &item() const { return item_; }
    // The neutral grey of labels and of the change chip.
    static QColor neutralGrey();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *_buildSingleValue();
    QWidget *_buildComparisonValues();
    QWidget *_buildDeltaChip();
    QWidget *_periodValueRow(QColor dot, const QString &value, QColor accent, QWidget *trailing = nullptr);

    PeriodComparisonItem item_;
};

// The cards of the compared figures in a grid that follows the width it is given; it takes the
// height of its tiles.
class PeriodComparisonGrid : public QWidget {
    Q_OBJECT
public:
    PeriodComparisonGrid(QList<PeriodComparisonItem> items, bool compare, QWidget *parent = nullptr);
    int columns() const { return columns_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    int columnsFor(int width) const;
    double tileHeight(int width, int columns) const;
    void relayout();

    bool compare_;
    QList<PeriodComparisonCard *> cards_;
    int columns_ = 0;
};

// Under a two-period chart: each period's total with its range, and the change between them.
class PeriodCompareFooter : public QWidget {
    Q_OBJECT
public:
    PeriodCompareFooter(double totalA, double totalB, QString rangeA, QString rangeB,
                        std::function<QString(double)> formatter, QColor colorA, QColor colorB, QWidget *parent = nullptr);
    static QColor grey();
};
