#pragma once

#include <QCalendarWidget>
#include <QColor>
#include <QDate>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include <QLocale>

class QLabel;
class QPushButton;
class QVBoxLayout;
class CustomButton;

// The locale of the active language (Arabic, English or Turkish), for month and day names only:
// numbers are never formatted with it.
QLocale activeLanguageLocale();

// The month grid of the calendar: paints its own cells (selected disc, today's ring, disabled and
// neighbouring days) with ASCII day numbers in every language.
class CalendarMonthGrid : public QCalendarWidget {
    Q_OBJECT
public:
    explicit CalendarMonthGrid(QWidget *parent = nullptr);
    QColor primary = QColor::fromRgba(0xFF0277BF);
    // When set, the grid shows a range instead of its selection: both ends as discs, the days between tinted.
    std::function<std::pair<std::optional<QDate>, std::optional<QDate>>()> rangeEnds;

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The weekdays' short names while each stands whole in its column, else their one-letter names (the
    // short Arabic names are the whole names, wider than a column of the panel).
    void fitDayNames();
};

// The single-date picker panel of the system: title, month header, month grid, Cancel and Save.
// In dialog use it sits in its own modal layer (Save gives the date, Cancel nothing); embedded, it
// reports through its callbacks and never closes anything itself.
class CustomCalenderWidget : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QDate selectedDate;
        QDate focusedDate;
        std::function<void(QDate selected, QDate focused)> onSave;
        bool isEmbedded = false;
        std::function<void()> onClose;
        QColor primaryColor;  // invalid: 0xFF0277BF
        std::optional<QDate> firstDay;
        std::optional<QDate> lastDay;
    };

    explicit CustomCalenderWidget(Args args, QWidget *parent = nullptr);

    // New parameters from the caller: the state dates are taken again only when one of the four
    // dates differs (didUpdateWidget).
    void setArgs(Args args);

    QDate selectedDate() const { return selectedDate_; }
    QDate focusDate() const { return focusDate_; }
    QDate _firstDay() const;
    QDate _lastDay() const;
    QDate _clampToBounds(QDate date) const;
    static QDate _clampToBounds(QDate date, QDate first, QDate last);
    // What the calendar panels open with: their column (18 × 16 margins, no spacing) and, first in it,
    // the bold 16 px title, which is given back.
    static QLabel *panelTitle(QWidget *panel, QVBoxLayout **column);
    // The white rounded face of a calendar panel.
    static void paintPanel(QWidget *panel, qreal radius);
    void _syncDatesFromWidget();
    void changeMonth(int n);
    // A tap on a day of the grid; days outside the bounds are refused.
    bool selectDay(QDate day);
    void selectYear(int year);
    QString monthLabel() const;
    QColor primaryColor() const;
    CalendarMonthGrid *grid() const { return grid_; }

    void save();
    void cancel();

    // Opens the calendar in its own dialog; the chosen date, or none on Cancel or a tap outside. With
    // rightToLeft the panel is laid out right to left whatever the language.
    static QCoro::Task<std::optional<QDate>> showDialog(QWidget *context, QDate selected, std::optional<QDate> firstDay = std::nullopt,
                                                        std::optional<QDate> lastDay = std::nullopt, QColor primaryColor = {},
                                                        bool rightToLeft = false);

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void openYearPicker();
    void refresh();
    void retranslate();

    Args args_;
    QDate selectedDate_;
    QDate focusDate_;
    QLabel *title_ = nullptr;
    QPushButton *month_ = nullptr;
    QPushButton *prev_ = nullptr;
    QPushButton *next_ = nullptr;
    CalendarMonthGrid *grid_ = nullptr;
    CustomButton *cancel_ = nullptr;
    CustomButton *save_ = nullptr;
    bool syncing_ = false;
};
