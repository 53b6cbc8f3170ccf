#pragma once

#include <QDate>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QCalendarWidget;
class QLabel;
class QPushButton;
class CustomButton;

// A period of whole days, both ends included.
struct DateRange {
    QDate start;
    QDate end;
    bool operator==(const DateRange &) const = default;
};

// The range picker panel: a month grid where the first tap sets the start and the second the end (a
// second tap before the start begins a new range), the chosen range shown above the grid, Cancel and
// Save. Days outside the first and last day cannot be tapped; Save is offered once both ends are set.
class DateRangePickerPanel : public QWidget {
    Q_OBJECT
public:
    DateRangePickerPanel(QDate firstDay, QDate lastDay, std::optional<DateRange> initialRange, QWidget *parent = nullptr);

    // A tap on a day; days outside the bounds are refused.
    bool tapDay(QDate day);
    void changeMonth(int n);
    std::optional<QDate> start() const { return start_; }
    std::optional<QDate> end() const { return end_; }
    // The chosen range once both ends are set.
    std::optional<DateRange> range() const;
    QDate shownMonth() const { return month_; }
    QCalendarWidget *grid() const { return grid_; }
    void save();
    void cancel();

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;

private:
    void refresh();
    void retranslate();

    QDate first_;
    QDate last_;
    std::optional<QDate> start_;
    std::optional<QDate> end_;
    QDate month_;
    QLabel *title_ = nullptr;
    QLabel *rangeText_ = nullptr;
    QLabel *monthLabel_ = nullptr;
    QPushButton *prev_ = nullptr;
    QPushButton *next_ = nullptr;
    QCalendarWidget *grid_ = nullptr;
    CustomButton *cancel_ = nullptr;
    CustomButton *save_ = nullptr;
};

// Opens the range picker on the in-window modal layer over context's window, offering the days from
// firstDay to lastDay and opening on the initial range (clamped to the bounds) when one is given. With
// rightToLeft the panel is laid out right to left whatever the language. The chosen range, or none when
// the picker is cancelled or dismissed.
QCoro::Task<std::optional<DateRange>> showDateRangePicker(QWidget *context, QDate firstDay, QDate lastDay,
                                                          std::optional<DateRange> initialRange = std::nullopt,
                                                          bool rightToLeft = false);
