#pragma once

#include "core/error/result.h"
#include "models/employees/employee_model.h"
#include "models/employees/employee_shift_model.h"

#include <syncdb/database.h>

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QVariant>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class FollowingLiveQuery;

// Hands a large list to a pool thread to be freed there, so that dropping the last copy of a
// schedule costs the UI thread nothing.
void disposeOffThread(QList<EmployeeShiftUserEntity> list);

// The live weekly schedule: `results` at once and after each change of the shifts, the employees or
// the people that changes the list. A run that fails is reported and emits nothing; the watch goes on.
class ShiftsWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QPointer<FollowingLiveQuery> source;

signals:
    void results(const QList<EmployeeShiftUserEntity> &shifts);
};

// The employees of a pharmacy in the local database: adding (an account known here, or one created
// offline together with the employee), edits, suspension, removal, the active check at pharmacy
// selection and the weekly shifts. Holds no state; never throws to its callers.
class EmployeesService {
public:
    EmployeesService() = default;

    QCoro::Task<Result<Unit>> addEmployeeWithExistingUser(QString organizationId, std::optional<QVariantMap> newUserRow,
                                                          QString phone1, QString phone2, QString userId,
                                                          double openingBalance, double maxBalanceLimit, double salary);
    QCoro::Task<Result<Unit>> updateEmployee(QString employeeId, std::optional<double> maxBalanceLimit, QString phone1,
                                             QString phone2, std::optional<double> salary);
    // The person's own account details; only the acting user may change them.
    QCoro::Task<Result<Unit>> updateEmployeeWithUser(QString address, QString dob, QString email, QString idNumber,
                                                     QString name, QString userId);
    QCoro::Task<Result<Unit>> deactivateEmployee(QString suspendingUserId, QString employeeId);
    QCoro::Task<Result<Unit>> activateEmployee(QString employeeId);
    QCoro::Task<Result<Unit>> deleteEmployee(QString employeeId);

    // Whether the user's employee row in the pharmacy lets them in: true when there is none; any
    // error is reported and answers true.
    QCoro::Task<bool> isEmployeeActive(QString organizationId, QString userId);

    QCoro::Task<Result<QList<EmployeeShiftUserEntity>>> getShiftsWithEmployeeData();
    // Throws when the database is not open. The caller owns the returned object.
    ShiftsWatch *watchShifts(QObject *parent);
    // One day's changes in one write transaction: the new shifts, the changed ones, the removals.
    QCoro::Task<Result<Unit>> saveDayShifts(QStringList removedIds, QList<EmployeeShiftModel> newShifts,
                                            QList<EmployeeShiftModel> changedShifts);
    QCoro::Task<Result<Unit>> deleteShifts(QStringList ids);

    // The permission editor's reads and write. The stored `permissions` value of a live row found by
    // its id alone (none without a row); throws on database errors.
    QCoro::Task<std::optional<QVariant>> readPermissionsValue(QString employeeId);
    // Whether the pharmacy has student mode on: `students_enabled` read as a truncated number equal to
    // 1; a missing row or NULL is off. Throws on database errors.
    QCoro::Task<bool> studentsEnabled(QString organizationId);
    // Writes the permission list (already JSON text) into the live row, but only when the row's
    // pharmacy, read inside the write, is one of the given ones; otherwise nothing is written and the
    // result is a failure. A missing row succeeds without writing.
    QCoro::Task<Result<Unit>> savePermissions(QString employeeId, QString permissionsJson, QStringList manageableOrganizationIds);
    // The person's live employee rows in every pharmacy, in row order: (employee id, pharmacy id).
    QCoro::Task<QList<QPair<QString, QString>>> liveEmployeeRowsOfUser(QString userId);

    static EmployeeShiftUserEntity _rowToShiftEntity(const QVariantMap &row);
    static std::optional<QString> _uuidOrNull(const QString &text);
    static QString openingCreditLabel();
    static QString openingDebitLabel();
    static QString ownerOnlyMessage();
    static const QString &shiftsSql();

private:
    QCoro::Task<std::optional<EmployeeModel>> _getEmployeeByUserIdAndOrganization(QString userId, QString organizationId,
                                                                                  syncdb::WriteContext *tx = nullptr);
    QCoro::Task<void> _insertEmployee(EmployeeModel employee, syncdb::WriteContext *tx);
    QCoro::Task<void> _insertUserAndEmployeeAtomic(QVariantMap newUserRow, EmployeeModel employee, syncdb::WriteContext &tx);
};
