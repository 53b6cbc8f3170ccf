#pragma once

#include "views/settings/widgets/live_text.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class CustomButton;
class LabeledTextField;

// The settings page "Change Password": the current password and the new one twice, checked against
// the password rules and sent to the server; after success it leaves for the home section.
class ChangePasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordScreen(bool inSettingsPane, QWidget *parent = nullptr);

    // The three field rules, on the text exactly as typed; lengths in UTF-16 units.
    static std::optional<QString> _validateCurrent(const QString &text);
    static std::optional<QString> _validateNew(const QString &text, const QString &current);
    static std::optional<QString> _validateConfirm(const QString &text, const QString &newText);

    QCoro::Task<void> _submit();
    void _leaveToHome();
    bool loading() const { return loading_; }
    LabeledTextField *currentField() const { return current_; }
    LabeledTextField *newField() const { return new_; }
    LabeledTextField *confirmField() const { return confirm_; }

private:
    QWidget *_buildPasswordContent();
    LabeledTextField *passwordField(LiveText label, const char *name, std::function<std::optional<QString>(const QString &)> rule,
                                    QWidget *parent);
    void setLoading(bool loading);

    bool loading_ = false;
    LabeledTextField *current_ = nullptr;
    LabeledTextField *new_ = nullptr;
    LabeledTextField *confirm_ = nullptr;
    CustomButton *save_ = nullptr;
};

// Starts a password reset from the settings: the account's e-mail address gets a reset code and the
// code page follows.
class ForgetScreen : public QWidget {
    Q_OBJECT
public:
    explicit ForgetScreen(QWidget *parent = nullptr);
    QCoro::Task<void> _sendCode();
    LabeledTextField *emailField() const { return email_; }

private:
    bool loading_ = false;
    LabeledTextField *email_ = nullptr;
    CustomButton *send_ = nullptr;
};
