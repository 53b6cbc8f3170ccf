#pragma once

#include "bindings/lifecycle.h"
#include "models/auth/roles.h"
#include "models/students/student_enrollment.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class StudentsService;
class StudentsStream;

// The signed-in student's own request: the watched row, falling back to the signed-in role, with
// the profile refresh and the card resubmission.
class StudentStatusController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit StudentStatusController(StudentsService &service);
    ~StudentStatusController() override;

    // The signed-in state it reads (the registry binds the auth controller and service).
    std::function<std::optional<Roles>()> currentRole = [] { return std::optional<Roles>(); };
    std::function<std::optional<QString>()> signedInUserId = [] { return std::optional<QString>(); };
    std::function<QCoro::Task<bool>()> refreshProfile;

    std::optional<StudentEnrollment> enrollment;
    bool isRefreshing = false;
    bool isResubmitting = false;
    std::optional<QString> errorMessage;
    std::optional<QString> successMessage;

    QString status() const;
    bool isRejected() const { return status() == QLatin1String("rejected"); }
    std::optional<QString> rejectionReason() const;
    std::optional<QString> pharmacyName() const;
    std::optional<QString> enrollmentId() const;

    void onInit() override { _listenToOwnRow(); }
    void onClose() override;
    void _listenToOwnRow();
    QCoro::Task<void> refreshStatus();
    QCoro::Task<bool> resubmitCard(QString file);

signals:
    void changed();

private:
    StudentsService &service_;
    QPointer<StudentsStream> subscription_;
};
