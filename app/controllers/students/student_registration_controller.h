#pragma once

#include "bindings/lifecycle.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class StudentsService;

// The state of a student's registration: the join code proved first, then the form with the card.
class StudentRegistrationController : public QObject, public Lifecycle {
    Q_OBJECT
public:
    explicit StudentRegistrationController(StudentsService &service);

    std::optional<QString> resolvedPharmacyName;
    std::optional<QString> resolvedJoinCode;
    std::optional<QString> cardImage; // the chosen file's path
    bool isCheckingCode = false;
    bool isSubmitting = false;
    std::optional<QString> errorMessage;

    bool isResolved() const { return resolvedPharmacyName.has_value(); }

    void reset();
    QCoro::Task<void> checkJoinCode(QString code);
    void onJoinCodeChanged(const QString &value);
    void setCardImage(QString file);
    void clearCardImage();
    // The server's message on success, none otherwise.
    QCoro::Task<std::optional<QString>> submit(QString email, QString joinCode, QString name, QString password,
                                               QString phone, QString studentNumber, QString university);

signals:
    void changed();

private:
    StudentsService &service_;
};
