#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CustomButton;
class LabeledTextField;
class QLabel;
class QLineEdit;
#include "controllers/students/student_registration_controller.h"

// A student's registration from the sign-in page: the pharmacy's join code first, then the
// personal data and the photo of the student card.
class StudentRegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit StudentRegisterScreen(QWidget *parent = nullptr);

    // The image picker the card comes from (the gallery picker; tests give their own).
    static std::function<QCoro::Task<std::optional<QString>>()> &pickImage();
    // The e-mail rule of the form: present, with an at sign and a dot anywhere.
    static std::optional<QString> validateEmail(const QString &text);
    static std::optional<QString> validatePassword(const QString &text);

    StudentRegistrationController *controller() const { return controller_; }
    QCoro::Task<void> _pickCard();
    QCoro::Task<void> _submit();

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();
    void retranslate();

    QPointer<StudentRegistrationController> controller_;
    QLabel *title_ = nullptr;
    QLabel *intro_ = nullptr;
    QLabel *codeLabel_ = nullptr;
    QLineEdit *code_ = nullptr;
    CustomButton *verify_ = nullptr;
    QWidget *banner_ = nullptr;
    QLabel *bannerLabel_ = nullptr;
    QLabel *bannerName_ = nullptr;
    QLabel *codeError_ = nullptr;
    QWidget *form_ = nullptr;
    LabeledTextField *name_ = nullptr;
    LabeledTextField *email_ = nullptr;
    LabeledTextField *password_ = nullptr;
    LabeledTextField *university_ = nullptr;
    LabeledTextField *number_ = nullptr;
    LabeledTextField *phone_ = nullptr;
    QLabel *cardLabel_ = nullptr;
    QWidget *cardPicker_ = nullptr;
    QLabel *cardHint_ = nullptr;
    QWidget *cardPreview_ = nullptr;
    QLabel *cardImage_ = nullptr;
    CustomButton *send_ = nullptr;
    QLabel *footnote_ = nullptr;
    std::optional<QString> shownCard_;
};
