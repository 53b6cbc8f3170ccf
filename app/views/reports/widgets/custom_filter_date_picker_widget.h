#pragma once

#include "core/utils/observable.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The date text a report filter holds ("2024-03-07"); owned by the screen, written by the dialog.
using DateTextController = Observable<QString>;

// The body of a report's period filter dialog: "From Date" and "To Date" (and an optional third date),
// the caller's content before and after them, "Apply Filter" and "Reset Filter". Picked dates go into
// the caller's controllers as "yyyy-MM-dd" unless the caller gives another format; every calendar of
// the dialog opens at the last picked date unless the caller says where each opens. Below 1200 px the fields stand in a column with calendar dialogs; from 1200 px in one row,
// From and To with floating calendars.
class CustomFilterDatePickerWidget : public QWidget {
    Q_OBJECT
public:
    struct Args {
        DateTextController *fromDateController = nullptr;
        DateTextController *toDateController = nullptr;
        DateTextController *dateController = nullptr;  // none: no third field
        QString title;
        std::optional<QString> dateLabel;  // none: "Sunnah"
        std::optional<QString> dateHint;   // none: "Sunnah"
        std::function<QWidget *()> leading;   // built again at every redraw
        std::function<QWidget *()> tabs;      // wide layout only
        std::function<QWidget *()> trailing;
        std::function<void()> onApply;
        std::function<void()> onReset;
        // How a picked date is written into its field.
        QString pickedDateFormat = QStringLiteral("yyyy-MM-dd");
        // Where each field's calendar opens (0 third, 1 from, 2 to) and what hears a picked date; none:
        // every calendar opens at the last date picked in the dialog.
        std::function<QDate(int field)> calendarDate;
        std::function<void(int field, QDate date)> onPicked;
        // The labelled fields in their date mode: typed digits are written as a "dd/MM/yyyy" date.
        bool dateFields = false;
        QString applyObjectName = QStringLiteral("filterApply");
        QString resetObjectName = QStringLiteral("filterReset");
    };
    explicit CustomFilterDatePickerWidget(Args args, QWidget *parent = nullptr);

    static QString dateText(QDate date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }
    static QString sunnahText();
    QDateTime _selectedDate() const { return selectedDate_; }
    bool isWideLayout() const { return wide_; }
    // Opens the calendar dialog of a labelled field (0 third, 1 from, 2 to).
    void pickInDialog(int field);
    // Redraws the body (after a picked date, or when the caller's content changed).
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *labelledField(int field, bool required, bool last);
    QWidget *overlayField(int field);
    DateTextController *controllerOf(int field) const;
    QDate calendarDateOf(int field) const;
    void written(int field, QDate date);

    Args args_;
    QDateTime selectedDate_;
    bool wide_ = false;
    QVBoxLayout *column_ = nullptr;
    QWidget *body_ = nullptr;
};

// The supplier filter dialog of the supplier batch, discount and return reports: the date range, two
// tabs and, on the first tab, the supplier picker. Only the dates outlive it.
class CustomFilterDialog : public QWidget {
    Q_OBJECT
public:
    CustomFilterDialog(DateTextController *fromController, DateTextController *toController, QStringList tabs, QStringList suppliers,
                       QWidget *parent = nullptr);
    int selectedTab() const { return tab_; }
    std::optional<QString> supplier() const { return supplier_; }
    void selectTab(int tab);
    void chooseSupplier(const std::optional<QString> &supplier);

private:
    QStringList tabs_;
    QStringList suppliers_;
    int tab_ = 0;
    std::optional<QString> supplier_;
    CustomFilterDatePickerWidget *body_ = nullptr;
};
