#pragma once

#include "models/employees/employee_shift_model.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class EmployeesController;
class EmployeeShiftController;
class QLabel;
class QVBoxLayout;

// Records one employee's work on one weekday: one or more periods, each of a shift type and, for
// working types, a start and an end. Opened with no entries it adds a day; with one employee's
// entries of one day it edits them. The save goes to the shift controller without waiting, and the
// editor closes at once.
class AddEmployeeAttendanceScreen : public QWidget {
    Q_OBJECT
public:
    // One period as the editor holds it; a period added here has no stored id, pharmacy or creation time.
    struct PeriodDraft {
        QString type;
        QString start;
        QString end;
        std::optional<QString> uuid;
        std::optional<QString> organizationId;
        std::optional<QString> createdAt;
    };

    explicit AddEmployeeAttendanceScreen(QList<EmployeeShiftUserEntity> entries = {}, QWidget *parent = nullptr);

    // Opens the editor in a dialog of 40 % of the window on desktop.
    static void open(QWidget *context, QList<EmployeeShiftUserEntity> entries);

    // The first failing rule's message over the periods' types and times, none when they pass.
    static std::optional<QString> _validationError(const QList<PeriodDraft> &periods);
    // The day's planned hours over all periods.
    static double dayTotal(const QList<PeriodDraft> &periods);

    bool _isEditing() const { return !idsOnOpening_.isEmpty(); }
    const QList<PeriodDraft> &periods() const { return periods_; }
    QString employeeId() const { return employeeId_; }
    QString employeeName() const { return employeeName_; }
    QString dayLabel() const { return dayLabel_; }

    void _addPeriod();
    void _removePeriod(int index);
    void chooseEmployee(const QString &name);
    void chooseDay(const QString &label);
    void chooseType(int index, const QString &label);
    void setTimes(int index, const QString &start, const QString &end);
    QCoro::Task<void> pickTime(int index, bool start);
    void _onSave();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void render();
    void renderPeriods();
    void close();
    QWidget *periodCard(int index, QWidget *parent);

    QPointer<EmployeesController> employees_;
    QPointer<EmployeeShiftController> shifts_;
    QList<PeriodDraft> periods_;
    QStringList idsOnOpening_;
    QString dayLabel_;
    QString employeeName_;
    QString employeeId_;
    bool desktop_ = false;
    QLabel *title_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    QWidget *form_ = nullptr;
    int formKey_ = -1;
};
