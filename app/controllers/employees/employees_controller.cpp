/*
 * Pages through the staff list and runs the staff writes. Loading, paging and searching go through
 * pages_, which calls _fetch for the rows, and a live count triggers refreshes. Each write passes
 * _beginWrite, which clears the messages and checks for a manager, then calls the service, then
 * hands the result to _endWrite. The QPointer taken at the start of a write tells whether the
 * controller still exists when the service answers.
 */
#include "controllers/employees/employees_controller.h"

#include "core/error/app_errors.h"
#include "core/localization/app_language.h"
#include "core/session/session_context.h"
#include "repositories/_shared/live_count.h"
#include "repositories/employees/employees_repository.h"
#include "services/employees/employees_service.h"

#include <QDebug>

#include <memory>
#include <utility>

EmployeesController::EmployeesController(EmployeesRepository &repository, EmployeesService &service, QObject *parent)
    : QObject(parent), repository_(repository), service_(service),
      pages_(this, {employees, offset, hasMore, isLoading, isLoadingMore, errorMessage},
             [this](int atOffset) { return _fetch(atOffset); }, EmployeesRepository::kPageSize, QStringLiteral("employees"),
             QStringLiteral("EmployeesController"))
{
}

EmployeesController::~EmployeesController()
{
    _cancelWatch();
}

QString EmployeesController::accessDeniedMessage()
{
    return tx(u"لا تملك صلاحية الوصول", u"Access denied", u"Erişim reddedildi");
}

QString EmployeesController::selfRemovalMessage()
{
    return tx(u"لا يمكنك حذف نفسك من الصيدلية.", u"You can't remove yourself from the pharmacy.",
              u"Kendinizi eczaneden kaldiramazsiniz.");
}

void EmployeesController::onClose()
{
    _cancelWatch();
}

void EmployeesController::_cancelWatch()
{
    // The QPointer is null if the watch is already gone, and deleting null does nothing, so
    // repeated calls are fine.
    delete countSubscription_.data();
    countSubscription_ = nullptr;
}

bool EmployeesController::_managerOrRefuse(bool notify)
{
    // An empty isManager refuses too, so nothing can be written until the check is installed.
    if (isManager && isManager())
        return true;
    errorMessage = accessDeniedMessage();
    if (notify)
        emit changed();
    return false;
}

QCoro::Task<Result<QList<EmployeeWithUser>>> EmployeesController::_fetch(int atOffset)
{
    // The query is read at each fetch, so later pages follow the same search as the first one as
    // long as the text has not changed.
    if (!searchQuery.isEmpty())
        return repository_.search(atOffset, searchQuery);
    return repository_.getPage(atOffset);
}

QCoro::Task<void> EmployeesController::_reloadFirstPage()
{
    return pages_.reloadFirstPage();
}

QCoro::Task<void> EmployeesController::loadEmployees(bool fromInitState)
{
    // With fromInitState the flag is cleared and no signal is sent before the first await, so a
    // view can call this while it is still being set up.
    isLoading = !fromInitState;
    if (!fromInitState)
        emit changed();
    co_await _reloadFirstPage();
}

QCoro::Task<void> EmployeesController::loadMoreEmployees()
{
    return pages_.loadNextPage();
}

QCoro::Task<void> EmployeesController::searchEmployees(QString text)
{
    // Text of spaces only becomes an empty query, which brings back the full list through getPage.
    searchQuery = text.trimmed();
    co_await pages_.reloadShowingLoad();
}

QCoro::Task<void> EmployeesController::refreshEmployees()
{
    return pages_.reloadShowingLoad();
}

void EmployeesController::startWatchingEmployees()
{
    // The task is not awaited: the first page is being read while the watch below is set up.
    pages_.reloadShowingLoad(true);
    _cancelWatch();
    try {
        countSubscription_ = repository_.watchCount(this);
        // The watch gives the count at once, while the first page is being read for the same rows:
        // only the counts after it reload the page.
        auto first = std::make_shared<bool>(true);
        connect(countSubscription_, &LiveCount::count, this, [this, first](int count) {
            // exchange returns the old flag and clears it. With counts 12, 12, 13 the first 12 is
            // dropped and the next two values refresh. The flag is shared by pointer because the
            // lambda is not mutable, and each call of this method starts a new one.
            if (std::exchange(*first, false))
                return;
            qInfo().noquote() << QStringLiteral("🔄 Employee count changed: %1 — refreshing the pages read").arg(count);
            // Sent before the refresh, so balances looked up earlier can be dropped without
            // waiting for the rows.
            emit balancesChanged();
            pages_.refreshKeepingPages();
        });
    } catch (const std::exception &e) {
        AppErrors::report(e, QStringLiteral("EmployeesController.startWatchingEmployees"));
        isLoading = false;
        emit changed();
    }
}

bool EmployeesController::_beginWrite(bool notify)
{
    // Cleared before the manager check, so a refusal is never shown beside the success message of
    // an earlier write.
    errorMessage.clear();
    successMessage.clear();
    if (notify)
        emit changed();
    return _managerOrRefuse(notify);
}

bool EmployeesController::_endWrite(const Result<Unit> &result, const QString &success, bool reload, bool notify)
{
    if (result.isRight()) {
        // Set before the reload, because loadEmployees emits changed() at once and listeners
        // should already find the message. That signal goes out even when notify is false.
        successMessage = success;
        if (reload)
            loadEmployees();
    } else {
        errorMessage = result.failure().message();
    }
    if (notify)
        emit changed();
    return result.isRight();
}

QCoro::Task<bool> EmployeesController::addEmployeeWithExistingUser(QString organizationId,
                                                                   std::optional<QVariantMap> newUserRow, QString phone1,
                                                                   QString phone2, QString userId, double openingBalance,
                                                                   double maxBalanceLimit, double salary)
{
    QPointer<EmployeesController> self(this);
    if (!_beginWrite(true))
        co_return false;
    // A starting value that the call or the catch block replaces.
    Result<Unit> result = UnexpectedFailure(QString());
    try {
        result = co_await service_.addEmployeeWithExistingUser(organizationId, newUserRow, phone1, phone2, userId,
                                                                openingBalance, maxBalanceLimit, salary);
    } catch (const std::exception &e) {
        // An exception becomes a failure, so it reaches errorMessage through _endWrite like any
        // other failed result.
        result = UnexpectedFailure(QString::fromUtf8(e.what()));
    }
    // If the controller is gone, the caller still learns the outcome, but no message is set and no
    // reload starts.
    co_return self ? _endWrite(result, kAddedMessage, true, true) : result.isRight();
}

QCoro::Task<bool> EmployeesController::updateEmployee(QString address, QString dob, QString email, QString employeeId,
                                                      QString idNumber, std::optional<double> maxBalanceLimit, QString name,
                                                      QString phone1, QString phone2, std::optional<double> salary,
                                                      QString userId)
{
    QPointer<EmployeesController> self(this);
    if (!_beginWrite(true))
        co_return false;
    Result<Unit> result = UnexpectedFailure(QString());
    try {
        // The employee columns go first. The account call runs only if they were saved, and its
        // result then replaces the first, so true means that each call made has succeeded.
        result = co_await service_.updateEmployee(employeeId, maxBalanceLimit, phone1, phone2, salary);
        // The account details are the owner's own: for another person only the employee columns change.
        if (result.isRight() && !userId.isEmpty() && userId == SessionContext::actingUserId().value_or(QString()))
            result = co_await service_.updateEmployeeWithUser(address, dob, email, idNumber, name, userId);
    } catch (const std::exception &e) {
        result = UnexpectedFailure(QString::fromUtf8(e.what()));
    }
    co_return self ? _endWrite(result, kUpdatedMessage, false, true) : result.isRight();
}

QCoro::Task<bool> EmployeesController::toggleEmployeeStatus(QString actingUserId, QString employeeId, bool activate)
{
    QPointer<EmployeesController> self(this);
    if (!_beginWrite(false))
        co_return false;
    Result<Unit> result = UnexpectedFailure(QString());
    try {
        if (activate)
            result = co_await service_.activateEmployee(employeeId);
        else
            result = co_await service_.deactivateEmployee(actingUserId, employeeId);
    } catch (const std::exception &e) {
        result = UnexpectedFailure(QString::fromUtf8(e.what()));
    }
    // Both notify arguments are false here, so a refusal or failure is told by the returned false
    // and errorMessage, without changed().
    co_return self ? _endWrite(result, activate ? kActivatedMessage : kDeactivatedMessage, true, false) : result.isRight();
}

QCoro::Task<bool> EmployeesController::deleteEmployee(QString employeeId)
{
    QPointer<EmployeesController> self(this);
    if (!_beginWrite(true))
        co_return false;
    const QString acting = SessionContext::actingUserId().value_or(QString());
    // Looks for the acting person among the loaded rows by user id, since employeeId names the
    // staff row and not the account. An empty acting id matches nobody.
    for (const EmployeeWithUser &row : employees)
        if (row.employee.id == employeeId && !acting.isEmpty() && row.employee.userId == acting) {
            errorMessage = selfRemovalMessage();
            emit changed();
            co_return false;
        }
    Result<Unit> result = UnexpectedFailure(QString());
    try {
        result = co_await service_.deleteEmployee(employeeId);
    } catch (const std::exception &e) {
        result = UnexpectedFailure(QString::fromUtf8(e.what()));
    }
    co_return self ? _endWrite(result, kDeletedMessage, true, true) : result.isRight();
}
