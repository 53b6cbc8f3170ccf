/*
 * Keeps the list of student requests current from a StudentsStream and sends approvals and
 * rejections to the service. The stream replaces the whole list on each delivery, and the tab's
 * rows and counts are worked out from that list on demand, so a filter change needs no new read.
 * Both decisions pass through _decide(), which checks the permission, marks the busy request and
 * records a failure. A decision does not edit the list itself: a changed status shows once the
 * stream delivers it.
 */
#include "controllers/students/student_requests_controller.h"

#include "core/localization/access_texts.h"
#include "core/session/session_context.h"
#include "services/students/students_service.h"

#include <algorithm>

// The default rule asks the session on each call, not once here, so a change of role takes effect
// without rebuilding the controller.
StudentRequestsController::StudentRequestsController(StudentsService &service)
    : hasPermission([](const QString &key) { return SessionContext::roleGrants(key); }), service_(service)
{
}

StudentRequestsController::~StudentRequestsController() { cancel(); }

QList<StudentEnrollment> StudentRequestsController::visibleRequests() const
{
    QList<StudentEnrollment> out;
    for (const StudentEnrollment &r : requests)
        if (r.status == statusFilter)
            out.append(r);
    return out;
}

// Stops as soon as the limit is reached: with limit 2 and statuses pending, approved, pending,
// pending under the pending filter, it takes the first and third and does not test the fourth. A
// limit of zero gives an empty list.
QList<StudentEnrollment> StudentRequestsController::firstVisibleRequests(qsizetype limit) const
{
    QList<StudentEnrollment> out;
    for (const StudentEnrollment &r : requests) {
        if (out.size() >= limit)
            break;
        if (r.status == statusFilter)
            out.append(r);
    }
    return out;
}

qsizetype StudentRequestsController::visibleCount() const
{
    return std::count_if(requests.cbegin(), requests.cend(), [this](const StudentEnrollment &r) { return r.status == statusFilter; });
}

// Counts pending requests whatever the filter is, unlike visibleCount().
int StudentRequestsController::pendingCount() const
{
    int n = 0;
    for (const StudentEnrollment &r : requests)
        if (r.status == QLatin1String("pending"))
            ++n;
    return n;
}

void StudentRequestsController::cancel()
{
    // The QPointer is null if the stream has already been destroyed, so calling this twice, as
    // onClose() followed by the destructor does, deletes nothing twice.
    if (subscription_)
        delete subscription_.data();
    subscription_ = nullptr;
}

void StudentRequestsController::onClose() { cancel(); }

void StudentRequestsController::_listen()
{
    // Both onInit() and retry() come here; dropping the old stream first keeps two of them from
    // writing to the same list.
    cancel();
    loadError.reset();
    isLoading = true;
    emit changed();
    try {
        subscription_ = service_.watchRequests(this);
    } catch (const std::exception &e) {
        // The local database is not open: shown as a failed load that "Refresh" retries.
        isLoading = false;
        loadError = QString::fromUtf8(e.what());
        emit changed();
        return;
    }
    connect(subscription_, &StudentsStream::requests, this, [this](const QList<StudentEnrollment> &list) {
        requests = list;
        isLoading = false;
        // A delivery after an error counts as recovery, so the earlier message goes away.
        loadError.reset();
        emit changed();
    });
    connect(subscription_, &StudentsStream::error, this, [this](const QString &message) {
        isLoading = false;
        loadError = message;
        emit changed();
    });
}

void StudentRequestsController::setStatusFilter(const QString &status)
{
    if (status == statusFilter)
        return;
    statusFilter = status;
    emit changed();
}

QCoro::Task<bool> StudentRequestsController::_decide(std::function<QCoro::Task<Result<bool>>()> call, QString id)
{
    // A route or a notification tap reaches the screen without the drawer's check.
    if (!hasPermission || !hasPermission(QStringLiteral("students"))) {
        actionError = AccessTexts::accessDeniedMessage();
        emit changed();
        co_return false;
    }
    // The closure may outlast the screen; busyId and actionError are written only if the
    // controller survived the wait.
    QPointer<StudentRequestsController> self(this);
    busyId = id;
    actionError.reset();
    emit changed();
    const Result<bool> result = co_await call();
    if (!self)
        co_return false;
    busyId.reset();
    if (!result) {
        actionError = result.failure().message();
        emit changed();
        co_return false;
    }
    emit changed();
    co_return true;
}

QCoro::Task<bool> StudentRequestsController::approve(QString id)
{
    StudentsService *service = &service_;
    // The closure holds the service pointer and its own copy of the id rather than the controller,
    // so making the call reads no controller member.
    std::function<QCoro::Task<Result<bool>>()> call = [service, id]() { return service->approve(id); };
    const bool ok = co_await _decide(std::move(call), id);
    co_return ok;
}

QCoro::Task<bool> StudentRequestsController::reject(QString id, QString reason)
{
    StudentsService *service = &service_;
    std::function<QCoro::Task<Result<bool>>()> call = [service, id, reason]() { return service->reject(id, reason); };
    const bool ok = co_await _decide(std::move(call), id);
    co_return ok;
}
