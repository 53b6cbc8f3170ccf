/*
 * Feeds the shift list and the hours derived from it into observables, from two sources: a live
 * watch and one-off reads. Both end in _apply, so list and totals come from the same rows. Writes
 * run between _beginWrite and _endWrite and, on success, read the rows again without waiting for
 * the watch.
 */
#include "controllers/employees/employee_shift_controller.h"

#include "core/utils/label_tables.h"
#include "services/employees/employees_service.h"

#include <QHash>

EmployeeShiftController::EmployeeShiftController(EmployeesService &service, QObject *parent)
    : QObject(parent), service_(service)
{
}

EmployeeShiftController::~EmployeeShiftController()
{
    _cancelWatch();
}

void EmployeeShiftController::onInit()
{
    startWatchingShifts();
}

void EmployeeShiftController::onClose()
{
    _cancelWatch();
}

void EmployeeShiftController::_cancelWatch()
{
    // Deleting the watch also drops its connection. The pointer is null afterwards, so onClose
    // followed by the destructor is harmless.
    delete subscription_.data();
    subscription_ = nullptr;
}

QList<EmployeeShiftTotals> EmployeeShiftController::_computeTotals(const QList<EmployeeShiftUserEntity> &shifts)
{
    QList<EmployeeShiftTotals> out;
    QHash<QString, qsizetype> indexOf;
    for (const EmployeeShiftUserEntity &entry : shifts) {
        const EmployeeShiftModel &s = entry.shift;
        auto it = indexOf.find(s.employeeId);
        if (it == indexOf.end()) {
            it = indexOf.insert(s.employeeId, out.size());
            out.append(EmployeeShiftTotals{});
        }
        // The reference is taken after the append above, which may move the list's storage.
        // indexOf holds positions for the same reason.
        EmployeeShiftTotals &t = out[*it];
        t.employeeName = entry.user.name.value_or(QString());
        t.weeklyHours += shiftPlannedHours(s.type, s.startTime, s.endTime);
    }
    for (EmployeeShiftTotals &t : out)
        t.monthlyHours = 4.3 * t.weeklyHours;
    return out;
}

void EmployeeShiftController::_apply(QList<EmployeeShiftUserEntity> list)
{
    shifts.set(std::move(list));
    // Computed from the stored list, since the parameter has been moved from.
    totals.set(_computeTotals(shifts.get()));
}

void EmployeeShiftController::startWatchingShifts()
{
    isLoading.set(true);
    // A second call replaces the watch, so one change is not applied twice. isLoading stays true
    // until the first results arrive or the set-up throws.
    _cancelWatch();
    try {
        subscription_ = service_.watchShifts(this);
        connect(subscription_, &ShiftsWatch::results, this, [this](const QList<EmployeeShiftUserEntity> &list) {
            _apply(list);
            isLoading.set(false);
        });
    } catch (const std::exception &e) {
        errorMessage.set(QString::fromUtf8(e.what()));
        isLoading.set(false);
    }
}

QCoro::Task<void> EmployeeShiftController::loadShifts()
{
    QPointer<EmployeeShiftController> self(this);
    isLoading.set(true);
    errorMessage.set(QString());
    const Result<QList<EmployeeShiftUserEntity>> result = co_await service_.getShiftsWithEmployeeData();
    // The controller may be destroyed during the await; no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (result.isRight())
        _apply(result.value());
    else
        errorMessage.set(result.failure().message());
    isLoading.set(false);
}

QCoro::Task<void> EmployeeShiftController::_reloadShiftsNow()
{
    QPointer<EmployeeShiftController> self(this);
    const Result<QList<EmployeeShiftUserEntity>> result = co_await service_.getShiftsWithEmployeeData();
    // A failed read keeps the current rows and sets no message, so the success message of the
    // write before it stays.
    if (self && result.isRight())
        _apply(result.value());
}

void EmployeeShiftController::_beginWrite()
{
    isSaving.set(true);
    errorMessage.set(QString());
    successMessage.set(QString());
}

bool EmployeeShiftController::_endWrite(const Result<Unit> &result, const QString &message)
{
    if (result.isRight())
        successMessage.set(message);
    else
        errorMessage.set(result.failure().message());
    isSaving.set(false);
    return result.isRight();
}

QCoro::Task<void> EmployeeShiftController::saveDayShifts(QStringList removedIds, QList<EmployeeShiftModel> newShifts,
                                                         QList<EmployeeShiftModel> changedShifts)
{
    QPointer<EmployeeShiftController> self(this);
    _beginWrite();
    const Result<Unit> result = co_await service_.saveDayShifts(removedIds, newShifts, changedShifts);
    // self is tested first because _endWrite uses members. A failed write skips the reload.
    if (self && _endWrite(result, kSavedMessage))
        co_await _reloadShiftsNow();
}

QCoro::Task<void> EmployeeShiftController::deleteShifts(QStringList ids)
{
    QPointer<EmployeeShiftController> self(this);
    _beginWrite();
    const Result<Unit> result = co_await service_.deleteShifts(ids);
    if (self && _endWrite(result, kDeletedMessage))
        co_await _reloadShiftsNow();
}
