#pragma once

#include "models/employees/employee_shift_model.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class CustomOneSelectDropdown;
class EmployeeShiftController;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

// One employee's entries of one day, painted as a card: avatar, name, a count of periods, the
// day's hours and one line per entry with its times and type chip; a menu with Edit and Delete.
class ShiftDayCard : public QWidget {
    Q_OBJECT
public:
    ShiftDayCard(QList<EmployeeShiftUserEntity> entries, QWidget *parent = nullptr);

    const QList<EmployeeShiftUserEntity> &entries() const { return entries_; }
    // Shows other entries (a new list of the same employee's day); nothing when they are the same.
    void setEntries(QList<EmployeeShiftUserEntity> entries);
    QString nameText() const;
    QString avatarText() const;
    // The count badge, empty for a single entry.
    QString badgeText() const;
    // The day's planned hours with the hour mark, empty when they are 0.
    QString hoursText() const;
    // Per entry: the times in 12-hour form, or "—".
    QStringList timeTexts() const;
    QStringList chipTexts() const;
    // The card's menu (Edit, Delete), made at its first use.
    QMenu *menu();

    QSize sizeHint() const override;

signals:
    void editRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *) override;

private:
    QList<EmployeeShiftUserEntity> entries_;
    QToolButton *more_ = nullptr;
    QMenu *menu_ = nullptr;
};

class ShiftDayBlock;

// The weekly shift schedule of the staff: filters by day and employee, the hours of everyone, then
// the days from Saturday to Friday (and any other stored day values after them), each with one card
// per employee. Leads to the attendance editor and to removing an employee's day.
class EmployeeAttendanceSection : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeAttendanceSection(EmployeeShiftController *controller, QWidget *parent = nullptr);
    ~EmployeeAttendanceSection() override;

    struct EmployeeDay {
        QString employeeId;
        QList<EmployeeShiftUserEntity> entries;
    };
    struct DayGroup {
        QString day;
        QList<EmployeeDay> employees;
    };
    // The schedule as shown: the entries of the employee filter (all when empty), grouped by day in
    // the week's order then other values, restricted to the day filter's day unless it is empty or "all".
    static QList<DayGroup> _groupByDay(const QList<EmployeeShiftUserEntity> &shifts, const QString &employeeFilter,
                                       const QString &dayFilter);
    // The distinct non-blank names in order of first appearance.
    static QStringList employeeNames(const QList<EmployeeShiftUserEntity> &shifts);
    static QString allLabel();
    // N periods in the active language ("فترتان" for two in Arabic).
    static QString periodsBadge(int count);
    static QString deleteMessage(int count);

    void setDayFilter(const QString &label);
    void setEmployeeFilter(const QString &name);
    QString dayFilter() const { return dayFilter_; }
    QString employeeFilter() const { return employeeFilter_; }
    // The cards shown, day by day in the schedule's order.
    QList<ShiftDayCard *> cards() const;

    void openEditor(QList<EmployeeShiftUserEntity> entries);
    QCoro::Task<void> _confirmDelete(QList<EmployeeShiftUserEntity> entries);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum Redraw { TotalsOnly = 1, Everything = 2 };
    void build();
    void scheduleRender(int what);
    void render();
    void renderFilters();
    void renderTotals();
    void renderSchedule();
    // Puts the blocks in the schedule in this order; the others leave it, kept for later.
    void placeBlocks(const QList<ShiftDayBlock *> &blocks);
    // The holder of the day blocks and cards a filter hides: outside the section, never shown.
    QWidget *parked();
    ShiftDayCard *makeCard(const QList<EmployeeShiftUserEntity> &entries, QWidget *parent);

    QPointer<EmployeeShiftController> controller_;
    QString dayFilter_;
    QString employeeFilter_;
    bool desktop_ = false;
    int pending_ = 0;
    QToolButton *add_ = nullptr;
    QWidget *filters_ = nullptr;
    QVBoxLayout *filtersSlot_ = nullptr;
    QVBoxLayout *totals_ = nullptr;
    QVBoxLayout *schedule_ = nullptr;
    QWidget *totalsBlock_ = nullptr;
    QWidget *scheduleBlock_ = nullptr;
    struct TotalLine {
        QWidget *line = nullptr;
        QLabel *name = nullptr;
        QLabel *figures = nullptr;
    };
    QList<TotalLine> totalLines_;
    QPointer<CustomOneSelectDropdown> dayDropdown_;
    QPointer<CustomOneSelectDropdown> employeeDropdown_;
    // Each day's block, shown or parked; the empty state while nothing is shown.
    QHash<QString, ShiftDayBlock *> blocks_;
    QList<ShiftDayBlock *> placed_;
    QWidget *empty_ = nullptr;
    std::unique_ptr<QWidget> parked_;
};
