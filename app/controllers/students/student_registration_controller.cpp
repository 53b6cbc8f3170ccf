/*
 * Checks a join code with StudentsService and then sends the registration with the card image,
 * announcing state changes through changed(). A code that passes fills resolvedPharmacyName and
 * resolvedJoinCode together, and the methods here also clear them together, so isResolved() can
 * test the name alone. Editing the code afterwards undoes that result, while submit() needs a card
 * image to have been set first.
 */
#include "controllers/students/student_registration_controller.h"

#include "services/students/students_service.h"

#include <QPointer>

StudentRegistrationController::StudentRegistrationController(StudentsService &service) : service_(service) {}

void StudentRegistrationController::reset()
{
    resolvedPharmacyName.reset();
    resolvedJoinCode.reset();
    cardImage.reset();
    errorMessage.reset();
    isCheckingCode = false;
    isSubmitting = false;
    emit changed();
}

QCoro::Task<void> StudentRegistrationController::checkJoinCode(QString code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        co_return;
    // The screen may close while the service answers; after the wait, members may be touched only
    // if this pointer is still set.
    QPointer<StudentRegistrationController> self(this);
    isCheckingCode = true;
    errorMessage.reset();
    resolvedPharmacyName.reset();
    resolvedJoinCode.reset();
    emit changed();
    const Result<QString> result = co_await service_.previewJoinCode(trimmed);
    if (!self)
        co_return;
    if (result) {
        resolvedPharmacyName = result.value();
        resolvedJoinCode = trimmed;
    } else {
        errorMessage = result.failure().message();
    }
    isCheckingCode = false;
    emit changed();
}

void StudentRegistrationController::onJoinCodeChanged(const QString &value)
{
    if (!isResolved())
        return;
    // Compared trimmed, as the code was stored: with "AB12" resolved, " AB12 " keeps the pharmacy
    // while "AB1" drops it.
    if (value.trimmed() == resolvedJoinCode.value_or(QString()))
        return;
    resolvedPharmacyName.reset();
    resolvedJoinCode.reset();
    errorMessage.reset();
    emit changed();
}

void StudentRegistrationController::setCardImage(QString file)
{
    cardImage = std::move(file);
    emit changed();
}

void StudentRegistrationController::clearCardImage()
{
    cardImage.reset();
    emit changed();
}

QCoro::Task<std::optional<QString>> StudentRegistrationController::submit(QString email, QString joinCode, QString name,
                                                                          QString password, QString phone,
                                                                          QString studentNumber, QString university)
{
    // Without a card nothing is sent, and neither errorMessage nor isSubmitting changes.
    if (!cardImage)
        co_return std::nullopt;
    QPointer<StudentRegistrationController> self(this);
    isSubmitting = true;
    errorMessage.reset();
    emit changed();
    const Result<QString> result =
        co_await service_.register_(*cardImage, email, joinCode, name, password, phone, studentNumber, university);
    if (!self)
        co_return std::nullopt;
    // Cleared before the result is examined, so success and failure both end the busy state.
    isSubmitting = false;
    if (!result) {
        errorMessage = result.failure().message();
        emit changed();
        co_return std::nullopt;
    }
    emit changed();
    co_return result.value();
}
