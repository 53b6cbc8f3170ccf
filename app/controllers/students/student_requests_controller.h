#pragma once

#include "bindings/lifecycle.h"
#include "core/error/result.h"
#include "models/students/student_enrollment.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class StudentsService;
class StudentsStream;

// The pharmacy's student requests, live, by status, with the decisions on them.
class StudentRequestsController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit StudentRequestsController(StudentsService &service);
    ~StudentRequestsController() override;

    // Whether the acting user holds a right (the registry binds the signed-in session's rule).
    std::function<bool(const QString &)> hasPermission;

    QList<StudentEnrollment> requests;
    bool isLoading = true;
    std::optional<QString> busyId;
    std::optional<QString> loadError;
    std::optional<QString> actionError;
    QString statusFilter = QStringLiteral("pending");

    QList<StudentEnrollment> visibleRequests() const;
    // The first `limit` requests of the tab, without copying the rest, and how many the tab holds.
    QList<StudentEnrollment> firstVisibleRequests(qsizetype limit) const;
    qsizetype visibleCount() const;
    int pendingCount() const;

    void onInit() override { _listen(); }
    void onClose() override;
    void _listen();
    void retry() { _listen(); }
    void setStatusFilter(const QString &status);
    QCoro::Task<bool> approve(QString id);
    QCoro::Task<bool> reject(QString id, QString reason);
    QCoro::Task<bool> _decide(std::function<QCoro::Task<Result<bool>>()> call, QString id);

signals:
    void changed();

private:
    void cancel();
    StudentsService &service_;
    QPointer<StudentsStream> subscription_;
};
