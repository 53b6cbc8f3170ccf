#pragma once

#include "core/error/result.h"
#include "views/settings/widgets/live_text.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class CustomButton;
class LabeledTextField;
class OtpCodeField;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

// Changes the sign-in e-mail address (new address and current password, then the four-digit code
// sent to the new address), or, in verify-only mode, confirms the present address with a code.
// Pushed as a page; its result is the new address, nothing when left with the back arrow.
class ChangeEmailScreen : public QWidget {
    Q_OBJECT
public:
    ChangeEmailScreen(QString currentEmail, bool verifyOnly, QWidget *parent = nullptr);

    // One second of the cooldown, as its periodic timer ticks it (tests tick it themselves).
    void _tick();
    QTimer *cooldownTimer() const { return timer_; }
    int cooldown() const { return cooldown_; }
    bool codeSent() const { return codeSent_; }
    bool loading() const { return loading_; }
    QString targetEmail() const { return targetEmail_; }
    QString code() const { return code_; }
    LabeledTextField *newEmailField() const { return newEmail_; }
    LabeledTextField *passwordField() const { return password_; }
    OtpCodeField *codeField() const { return codeField_; }
    QPushButton *resendButton() const { return resend_; }
    QPushButton *differentButton() const { return different_; }

    QCoro::Task<void> _requestCode(bool isResend = false);
    QCoro::Task<void> _requestVerification();
    QCoro::Task<void> _confirmCode();
    void _startCooldown();
    void _useDifferentAddress();

private:
    QWidget *_buildRequestStep();
    QWidget *_buildVerifyStep();
    QWidget *_currentEmailCard();
    QWidget *_noticeBox(LiveText text, const QColor &colour);
    void render();
    void setLoading(bool loading);
    // What a code request's answer does: the code step with the target address and the cooldown,
    // or the failure's message.
    void codeRequested(const Result<QString> &result, const QString &target);

    QString currentEmail_;
    bool verifyOnly_;
    bool codeSent_ = false;
    bool loading_ = false;
    QString code_;
    QString targetEmail_;
    int cooldown_ = 0;
    QTimer *timer_ = nullptr;
    QStackedWidget *steps_ = nullptr;
    LabeledTextField *newEmail_ = nullptr;
    LabeledTextField *password_ = nullptr;
    CustomButton *send_ = nullptr;
    QLabel *target_ = nullptr;
    OtpCodeField *codeField_ = nullptr;
    CustomButton *confirm_ = nullptr;
    QPushButton *resend_ = nullptr;
    QPushButton *different_ = nullptr;
};
