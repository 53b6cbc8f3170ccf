#pragma once

#include "core/forms/app_text_form_field.h"
#include "core/forms/input_rule.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QAction;

// The keyboard a field asks for; on the desktop it also picks the built-in input filters.
enum class TextKeyboard { text, multiline, number, decimal, signedNumber, email, phone, search };

// The kit's general text input: prefix and suffix (icon, tappable icon or short text), the password
// eye, a green or red validation mark, number and date filtering, select-all on focus and the form's
// Enter chain. The field itself holds the text (it is its own controller).
class MyTextField : public AppTextFormField {
    Q_OBJECT
public:
    enum class SuffixKind { none, validValid, validInvalid, text, eye, asset };

    struct Args {
        QString hintText;
        // Where set, the hint in the active language: read at the start and again at each language
        // switch, in hintText's place.
        std::function<QString()> hint;
        std::optional<TextKeyboard> keyboardType;
        // What the field can hold; none: what the keyboard type gives (number, decimal, signed number, phone).
        std::optional<InputKind> inputKind;
        std::optional<FormFocusAction> textInputAction;
        std::optional<int> maxLines;
        bool isDate = false;
        QList<Formatter> inputFormatters;
        Validator validator;
        std::function<void(const QString &)> onChanged;
        std::function<void()> onTap;
        std::function<void(const QString &)> onSubmitted;
        QPointer<QWidget> nextFocusNode;
        bool readOnly = false;
        bool selectAllOnFocus = false;
        bool isPassword = false;
        bool obscureText = false;
        std::function<void()> onSuffixTap;
        QString prefixIcon;
        QColor prefixIconColor;
        QString suffixIcon;
        QColor suffixIconColor;
        QString suffixText;
        bool showValidationIcon = false;
        std::optional<bool> isValid;
        QColor textColor, fillColor, borderColor;
        double prefixGap = 4;
        std::optional<double> topPadding;
        std::optional<double> suffixEndPadding;
    };

    explicit MyTextField(Args args, QWidget *parent = nullptr);

    const Args &args() const { return args_; }
    // A new configuration from the caller; keeps the text and the focus.
    void setArgs(Args args);
    void setValid(std::optional<bool> valid);
    void setObscureText(bool obscure);

    FormFocusAction _resolvedAction() const;
    TextKeyboard _effectiveKeyboardType() const;
    bool _isPasswordOrEmail() const;
    SuffixKind suffixKind() const;
    // The asset the suffix shows ("eye" while a password is hidden), empty when none.
    QString suffixAsset() const;
    QColor currentBorderColor() const;
    bool hasError() const { return errorText().has_value(); }

    static QList<Formatter> builtInFormatters(const Args &args);
    // What a field of these settings can hold; none for free text.
    static std::optional<InputKind> inputKindOf(const Args &args);

signals:
    // A keystroke or paste was refused, with the reason in the active language.
    void inputRefused(const QString &reason);

protected:
    void paintEvent(QPaintEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void changeEvent(QEvent *) override;

private:
    void _applyLook();
    void _submit(const QString &text);
    bool _moveFocus(bool forward);
    void _handleSelectAllOnFocus();
    void _applyInputRule();

    Args args_;
    QAction *prefixAction_ = nullptr;
    QAction *suffixAction_ = nullptr;
};
