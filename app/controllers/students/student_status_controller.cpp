/*
 * Tells a student where their enrolment stands, and lets them refresh it or send a new card. The
 * getters prefer the row watched in the local database and fall back to the signed-in role, so
 * they can answer before a row arrives or when the watch cannot start. resubmitCard() finishes by
 * running refreshStatus(), and both share the same error and success messages.
 */
#include "controllers/students/student_status_controller.h"

#include "services/students/students_service.h"

StudentStatusController::StudentStatusController(StudentsService &service) : service_(service) {}

StudentStatusController::~StudentStatusController() { onClose(); }

QString StudentStatusController::status() const
{
    if (enrollment)
        return enrollment->status;
    const std::optional<Roles> role = currentRole();
    if (role && role->studentStatus)
        return *role->studentStatus;
    // With neither a row nor a status in the role, the student is shown as waiting.
    return QStringLiteral("pending");
}

std::optional<QString> StudentStatusController::rejectionReason() const
{
    // Falls back field by field: a row that carries no reason still lets the role's reason
    // through, even though status() is then taken from the row.
    if (enrollment && enrollment->rejectionReason)
        return enrollment->rejectionReason;
    const std::optional<Roles> role = currentRole();
    return role ? role->rejectionReason : std::nullopt;
}

std::optional<QString> StudentStatusController::pharmacyName() const
{
    const std::optional<Roles> role = currentRole();
    if (!role || !role->organization)
        return std::nullopt;
    return role->organization->name;
}

std::optional<QString> StudentStatusController::enrollmentId() const
{
    if (enrollment)
        return enrollment->id;
    const std::optional<Roles> role = currentRole();
    return role ? role->id : std::nullopt;
}

void StudentStatusController::onClose()
{
    if (subscription_)
        delete subscription_.data();
    subscription_ = nullptr;
}

void StudentStatusController::_listenToOwnRow()
{
    const std::optional<QString> user = signedInUserId();
    // Returns before onClose(), so with nobody signed in an existing watch stays as it is.
    if (!user || user->isEmpty())
        return;
    onClose();
    try {
        subscription_ = service_.watchMyEnrollment(*user, this);
    } catch (...) {
        return; // the local database is not open: the role alone tells the state
    }
    connect(subscription_, &StudentsStream::enrollment, this, [this](const std::optional<StudentEnrollment> &row) {
        // An empty delivery keeps the last row known instead of sending the getters back to the
        // role.
        if (!row)
            return;
        enrollment = row;
        emit changed();
    });
}

QCoro::Task<void> StudentStatusController::refreshStatus()
{
    QPointer<StudentStatusController> self(this);
    isRefreshing = true;
    errorMessage.reset();
    successMessage.reset();
    emit changed();
    // The failure waits in a local because the controller may be gone once the profile call ends;
    // it is copied to errorMessage only after the check of self.
    std::optional<QString> failure;
    try {
        if (refreshProfile)
            co_await refreshProfile();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Unexpected Error!");
    }
    if (!self)
        co_return;
    if (failure)
        errorMessage = failure;
    isRefreshing = false;
    emit changed();
}

QCoro::Task<bool> StudentStatusController::resubmitCard(QString file)
{
    // Read before any state changes, so without an enrolment the call returns false and leaves
    // earlier messages standing.
    const std::optional<QString> id = enrollmentId();
    if (!id)
        co_return false;
    QPointer<StudentStatusController> self(this);
    isResubmitting = true;
    errorMessage.reset();
    successMessage.reset();
    emit changed();
    const Result<QString> result = co_await service_.resubmitCard(file, *id);
    if (!self)
        co_return false;
    isResubmitting = false;
    if (!result) {
        errorMessage = result.failure().message();
        emit changed();
        co_return false;
    }
    co_await refreshStatus();
    // The card was already accepted, so the answer is true even if the screen closed during the
    // refresh.
    if (!self)
        co_return true;
    // Set only after the refresh, since refreshStatus() clears successMessage and would wipe it.
    successMessage = result.value();
    emit changed();
    co_return true;
}
