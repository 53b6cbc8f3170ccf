#pragma once

#include "bindings/lifecycle.h"
#include "core/error/result.h"
#include "core/utils/observable.h"
#include "models/employees/employee_shift_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class EmployeesService;
class ShiftsWatch;

// The weekly schedule of the selected pharmacy and the hours per employee, as observable values;
// saves and removals of shifts leave their outcome in the messages.
class EmployeeShiftController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit EmployeeShiftController(EmployeesService &service, QObject *parent = nullptr);
    ~EmployeeShiftController() override;

    Observable<QList<EmployeeShiftUserEntity>> shifts;
    Observable<QList<EmployeeShiftTotals>> totals;
    Observable<bool> isLoading{false};
    Observable<bool> isSaving{false};
    Observable<QString> errorMessage;
    Observable<QString> successMessage;

    void onInit() override;
    void onClose() override;

    void startWatchingShifts();
    QCoro::Task<void> loadShifts();
    QCoro::Task<void> refresh() { return loadShifts(); }
    QCoro::Task<void> saveDayShifts(QStringList removedIds, QList<EmployeeShiftModel> newShifts,
                                    QList<EmployeeShiftModel> changedShifts);
    QCoro::Task<void> deleteShifts(QStringList ids);

    // The hours per employee over the shifts, in the order the employees first appear; an employee
    // with only shifts without hours is listed with 0. The month is 4.3 weeks.
    static QList<EmployeeShiftTotals> _computeTotals(const QList<EmployeeShiftUserEntity> &shifts);

    static inline const QString kSavedMessage = QStringLiteral("Shifts saved successfully");
    static inline const QString kDeletedMessage = QStringLiteral("Shift deleted successfully");

private:
    QCoro::Task<void> _reloadShiftsNow();
    void _apply(QList<EmployeeShiftUserEntity> list);
    void _beginWrite();
    // Leaves the outcome in the messages; true on success.
    bool _endWrite(const Result<Unit> &result, const QString &message);
    void _cancelWatch();

    EmployeesService &service_;
    QPointer<ShiftsWatch> subscription_;
};
