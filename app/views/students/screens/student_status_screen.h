#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class CustomButton;
class QLabel;
class QPushButton;
#include "controllers/students/student_status_controller.h"

// What the student's log-out runs; the defaults use the signed-in session (tests give their own).
struct StudentLogOutSteps {
    std::function<QCoro::Task<bool>()> logout;
    // The auth controller's success and error messages, which are cleared as they are taken.
    std::function<std::pair<QString, QString>()> takeMessages;
    std::function<void()> showLogin;
    int limitMs = 45000;
};
StudentLogOutSteps &studentLogOutSteps();

// Asks, runs the unsent-changes guard, signs out within 45 s and opens the sign-in page, or tells
// the failure and leaves the student where they are.
QCoro::Task<void> confirmAndLogoutStudent(QWidget *context);

// The state of the student's request (under review or rejected) with the card resubmission.
class StudentStatusScreen : public QWidget {
    Q_OBJECT
public:
    explicit StudentStatusScreen(QWidget *parent = nullptr);

    // The image picker the new card comes from (the gallery picker; tests give their own).
    static std::function<QCoro::Task<std::optional<QString>>()> &pickImage();

    StudentStatusController *controller() const { return controller_; }
    QCoro::Task<void> _resubmit();

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();

    QPointer<StudentStatusController> controller_;
    QLabel *icon_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *text_ = nullptr;
    QWidget *pharmacy_ = nullptr;
    QLabel *pharmacyLabel_ = nullptr;
    QLabel *pharmacyName_ = nullptr;
    QWidget *reasonBox_ = nullptr;
    QLabel *reasonLabel_ = nullptr;
    QLabel *reason_ = nullptr;
    CustomButton *upload_ = nullptr;
    CustomButton *refresh_ = nullptr;
    QPushButton *logOut_ = nullptr;
};
