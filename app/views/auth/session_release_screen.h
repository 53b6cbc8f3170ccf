#pragma once

#include "core/error/failure.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class CustomButton;
class OtpCodeField;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The last-used time of the other device in local time, "yyyy/MM/dd  HH:mm"; none for a blank
// text, the text itself when it is not an ISO-8601 date-time.
std::optional<QString> _formatLastActive(const std::optional<QString> &text);

// A sign-in refused because the account is held on another device: shows that device, sends a
// release code to the account's e-mail and, with the code, signs in here.
class SessionReleaseScreen : public QWidget {
    Q_OBJECT
public:
    SessionReleaseScreen(QString email, QString password, Failure failure, QWidget *parent = nullptr);

    // The cooldown's tick (one second); tests shorten it.
    static int &tickIntervalMs();

    bool codeSent() const { return codeSent_; }
    int cooldownSeconds() const { return cooldownSeconds_; }
    OtpCodeField *codeField() const { return code_; }

    QCoro::Task<void> _sendCode();
    QCoro::Task<void> _confirm();

private:
    void _startCooldown();
    void refresh();

    QString email_;
    QString password_;
    Failure failure_;
    bool codeSent_ = false;
    int cooldownSeconds_ = 0;
    QTimer *cooldown_ = nullptr;

    QLabel *enterCode_ = nullptr;
    OtpCodeField *code_ = nullptr;
    QLabel *resendIn_ = nullptr;
    QPushButton *resend_ = nullptr;
    CustomButton *send_ = nullptr;
    CustomButton *confirm_ = nullptr;
};
