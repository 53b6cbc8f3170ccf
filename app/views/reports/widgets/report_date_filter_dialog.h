#pragma once

#include "views/reports/widgets/custom_filter_date_picker_widget.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class MyTextField;

// A day typed as "dd/MM/yyyy", read leniently: one or two digits for the day and the month, up to four
// for the year; a day or month past its range rolls over (31/02/2025 is 3 March 2025). Empty text, or
// text of any other form, gives no bound.
std::optional<QDate> parseLenientDayMonthYear(const QString &text);

// The date filter of the expenses and per-item profitability reports: the header "Filter", the
// caller's content (the type choice), "From Date" and "To Date" (typed or picked in the calendar,
// which opens on the screen's last picked day), "Apply Filter" and "Reset Filter". The texts live in
// the screen's text controllers. Apply reads both texts (an unreadable one gives no bound) and awaits
// the screen's action; reset clears both texts and the picked days first; either closes the dialog
// afterwards if it is still open.
class ReportDateFilterDialog : public QWidget {
    Q_OBJECT
public:
    struct Args {
        DateTextController *fromDateController = nullptr;
        DateTextController *toDateController = nullptr;
        QDate *pickedFromDate = nullptr;
        QDate *pickedToDate = nullptr;
        std::function<QWidget *()> leading;  // built again at every redraw
        std::function<void()> onResetState;  // the caller's part of the reset, before the controller's
        std::function<QCoro::Task<void>(std::optional<QDate>, std::optional<QDate>)> onApply;
        std::function<QCoro::Task<void>()> onReset;
    };
    explicit ReportDateFilterDialog(Args args, QWidget *parent = nullptr);

    // Shows the dialog over the context and returns when it closes.
    static QCoro::Task<void> show(QWidget *context, Args args);

    MyTextField *fromField() const { return from_; }
    MyTextField *toField() const { return to_; }
    QCoro::Task<void> apply();
    QCoro::Task<void> reset();
    // The calendar of a field (true: from), as its icon opens it.
    QCoro::Task<void> pick(bool fromField);
    // Builds the caller's content again.
    void refreshLeading();

private:
    Args args_;
    MyTextField *from_ = nullptr;
    MyTextField *to_ = nullptr;
    QWidget *leadingSlot_ = nullptr;
    QPointer<QWidget> leading_;
    bool busy_ = false;
};
