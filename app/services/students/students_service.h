#pragma once

#include "core/error/result.h"
#include "models/students/student_enrollment.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <exception>
#include <optional>

class ApiConsumer;

// A live sequence of student requests: the pharmacy's list, or the signed-in student's own row.
// Deleting it ends it.
class StudentsStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void requests(const QList<StudentEnrollment> &list);
    // Carries no row when the query found none.
    void enrollment(const std::optional<StudentEnrollment> &row);
    void error(const QString &message);
};

// The one service of student mode: the join-code preview, the registration and the card
// resubmission on the server, the pharmacy's decisions as local writes of `students`, and two live
// queries over that table.
class StudentsService {
public:
    explicit StudentsService(ApiConsumer &api);

    QCoro::Task<Result<QString>> previewJoinCode(QString code);
    // The card is the path of the chosen image file; the other texts as typed ("register" is a
    // reserved word).
    QCoro::Task<Result<QString>> register_(QString cardImage, QString email, QString joinCode, QString name,
                                                 QString password, QString phone, QString studentNumber,
                                                 QString university);
    QCoro::Task<Result<QString>> resubmitCard(QString cardImage, QString studentId);

    QCoro::Task<Result<bool>> approve(QString id);
    QCoro::Task<Result<bool>> reject(QString id, QString reason);

    // Throw the not-initialised error at once when a pharmacy is selected and the local database is
    // not open; without a pharmacy they deliver one empty list (or no row) and end.
    StudentsStream *watchRequests(QObject *parent = nullptr);
    StudentsStream *watchMyEnrollment(QString userId, QObject *parent = nullptr);

    QCoro::Task<Result<bool>> _decide(QString id, std::optional<QString> reason, QString status);
    // The user's message of an error of a REST call.
    static QString _failureFrom(std::exception_ptr error);
    // The file name a card is sent under: what follows the last "/" or "\".
    static QString _cardFileName(const QString &path);

private:
    ApiConsumer &api_;
};

// The loadable address of a stored card reference: web addresses unchanged, a storage path under
// the API's origin ("/api" or "/api/" cut off the base) + "/storage/"; none for null and blank.
std::optional<QString> studentCardImageUrl(const QVariant &value, std::optional<QString> apiBaseUrl = std::nullopt);
