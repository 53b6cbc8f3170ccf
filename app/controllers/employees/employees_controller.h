#pragma once

#include "bindings/lifecycle.h"
#include "core/error/result.h"
#include "core/utils/paged_list.h"
#include "models/employees/employee_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class EmployeesRepository;
class EmployeesService;
class LiveCount;

// The staff list of the selected pharmacy and the one entry point of the staff writes. Plain
// fields; every change is followed by changed(). The list follows the live employee count: each
// value reloads the first page. Writes answer true on success and leave errorMessage or
// successMessage.
class EmployeesController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    EmployeesController(EmployeesRepository &repository, EmployeesService &service, QObject *parent = nullptr);
    ~EmployeesController() override;

    QList<EmployeeWithUser> employees;
    bool isLoading = false;
    bool isLoadingMore = false;
    QString errorMessage;
    QString successMessage;
    int offset = 0;
    bool hasMore = true;
    QString searchQuery;

    // Whether the acting person (terminal operator applied) is a manager; staff writes are refused
    // otherwise. Installed by the registry; none refuses.
    std::function<bool()> isManager;

    // A page-1 reload has not yet come back.
    bool isReloading() const { return pages_.isReloading(); }

    QCoro::Task<void> loadEmployees(bool fromInitState = false);
    QCoro::Task<void> loadMoreEmployees();
    QCoro::Task<void> searchEmployees(QString text);
    QCoro::Task<void> refreshEmployees();
    void startWatchingEmployees();

    QCoro::Task<bool> addEmployeeWithExistingUser(QString organizationId, std::optional<QVariantMap> newUserRow,
                                                  QString phone1, QString phone2, QString userId, double openingBalance,
                                                  double maxBalanceLimit, double salary);
    QCoro::Task<bool> updateEmployee(QString address, QString dob, QString email, QString employeeId, QString idNumber,
                                     std::optional<double> maxBalanceLimit, QString name, QString phone1, QString phone2,
                                     std::optional<double> salary, QString userId);
    QCoro::Task<bool> toggleEmployeeStatus(QString actingUserId, QString employeeId, bool activate);
    QCoro::Task<bool> deleteEmployee(QString employeeId);

    void onClose() override;

    static inline const QString kAddedMessage = QStringLiteral("Employee linked successfully");
    static inline const QString kUpdatedMessage = QStringLiteral("Employee updated successfully");
    static inline const QString kActivatedMessage = QStringLiteral("Employee activated successfully");
    static inline const QString kDeactivatedMessage = QStringLiteral("Employee deactivated successfully");
    static inline const QString kDeletedMessage = QStringLiteral("Employee deleted successfully");
    static QString accessDeniedMessage();
    static QString selfRemovalMessage();

signals:
    void changed();
    // The employees or their account rows changed in the database: a balance looked up before may be stale.
    void balancesChanged();

private:
    QCoro::Task<void> _reloadFirstPage();
    QCoro::Task<Result<QList<EmployeeWithUser>>> _fetch(int atOffset);
    void _cancelWatch();
    // False, with the refusal in errorMessage, unless the acting person is a manager.
    bool _managerOrRefuse(bool notify);
    // Clears both messages, then the manager check.
    bool _beginWrite(bool notify);
    // The outcome into the messages; on success the first page reloads when asked. True on success.
    bool _endWrite(const Result<Unit> &result, const QString &success, bool reload, bool notify);

    EmployeesRepository &repository_;
    EmployeesService &service_;
    QPointer<LiveCount> countSubscription_;
    OwnedPagedList<EmployeesController, EmployeeWithUser> pages_;
};
