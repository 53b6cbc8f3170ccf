#pragma once

#include <QCoroTask>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CustomButton;
class LabeledTextField;
class QLabel;
class QPushButton;
class QTimer;

// The rules of a new password: required, at least 8 characters as typed, and no space at either
// end (sign-in trims the password, so such a password could never be used).
std::optional<QString> validateNewPassword(const QString &password);
std::optional<QString> validatePasswordConfirmation(const QString &password, const QString &confirmation);

// Step 1: the e-mail address that gets the code.
class ForgetPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ForgetPasswordScreen(QWidget *parent = nullptr);
    QCoro::Task<void> submit();

private:
    LabeledTextField *email_ = nullptr;
    CustomButton *continue_ = nullptr;
};

// One digit box of the code screen.
class MyOtpTextField : public QLineEdit {
    Q_OBJECT
public:
    MyOtpTextField(std::function<void(const QString &)> onChanged, bool autofocus, QWidget *parent = nullptr);
};

// Step 2: the four-digit code, which gives the reset token.
class OtpValidationScreen : public QWidget {
    Q_OBJECT
public:
    OtpValidationScreen(QString email, bool isFromSettings, QWidget *parent = nullptr);

    // The countdown's tick (one second); tests shorten it.
    static int &tickIntervalMs();

    int secondsLeft() const { return secondsLeft_; }
    QString countdownText() const;
    MyOtpTextField *box(int i) const { return boxes_[i]; }

    QCoro::Task<void> validate();
    QCoro::Task<void> resend();

private:
    void startCountdown();
    void refresh();
    void onBoxChanged(int i, const QString &text);

    QString email_;
    bool isFromSettings_;
    int secondsLeft_ = 60;
    QTimer *timer_ = nullptr;
    MyOtpTextField *boxes_[4] = {};
    QLabel *resendIn_ = nullptr;
    QLabel *countdown_ = nullptr;
    QPushButton *resend_ = nullptr;
    CustomButton *validate_ = nullptr;
};

// Step 3: the new password, set with the reset token.
class ResetPasswordScreen : public QWidget {
    Q_OBJECT
public:
    ResetPasswordScreen(QString email, QString resetToken, QWidget *parent = nullptr);
    QCoro::Task<void> submit();

private:
    QString email_;
    QString resetToken_;
    bool obscured1_ = true;
    bool obscured2_ = true;
    LabeledTextField *password_ = nullptr;
    LabeledTextField *confirm_ = nullptr;
    CustomButton *reset_ = nullptr;
};
