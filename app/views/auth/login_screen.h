/*
 * Declares the sign-in page and the free function that checks its password field. submit() is a
 * coroutine, so a caller awaits the returned task or hands it on. The suggestion and the obscured
 * flag can be read from outside but are changed only inside the class.
 */
#pragma once

#include <QCoroTask>
#include <QWidget>

#include <optional>

// Forward declarations are enough because the members below are plain pointers; code that calls
// into these types must include their own headers.
class AppTextFormField;
class CustomButton;
class QLabel;
class QPushButton;
class QToolButton;

// The password rule of the sign-in form: required, and at least 7 characters after trimming.
std::optional<QString> validateLoginPassword(const QString &text);

// Sign-in with e-mail and password; on success the language selection replaces every page.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);

    QCoro::Task<void> submit();
    std::optional<QString> suggestion() const { return suggestion_; }
    bool obscured() const { return obscured_; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();
    void onEmailChanged(const QString &text);
    void applySuggestion();
    void showFieldError(QLabel *label, AppTextFormField *field, const std::optional<QString> &error);
    bool validateForm();
    void refreshFromController();

    QWidget *picture_ = nullptr;
    QLabel *greeting_ = nullptr;
    QLabel *emailLabel_ = nullptr;
    AppTextFormField *email_ = nullptr;
    QLabel *emailError_ = nullptr;
    QPushButton *typoHint_ = nullptr;
    QLabel *passwordLabel_ = nullptr;
    AppTextFormField *password_ = nullptr;
    QToolButton *passwordToggle_ = nullptr;
    QLabel *passwordError_ = nullptr;
    QPushButton *forgot_ = nullptr;
    CustomButton *login_ = nullptr;
    QPushButton *student_ = nullptr;
    QLabel *footer_ = nullptr;
    bool emailTouched_ = false;
    bool passwordTouched_ = false;
    bool obscured_ = true;
    // An empty optional means there is no suggestion; suggestion() returns a copy, so a value
    // already fetched does not follow later changes.
    std::optional<QString> suggestion_;
};
