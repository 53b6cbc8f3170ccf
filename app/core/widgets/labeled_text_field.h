#pragma once

#include "core/widgets/my_text_field.h"

#include <QColor>
#include <QWidget>

#include <optional>

class FieldMessageLine;
class QLabel;

// A form field with its label above it, a date mode, and memory of the last validation so that
// it can show whether its content is valid.
class LabeledTextField : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString label;
        QString hint;
        MyTextField::Validator validator;
        std::optional<TextKeyboard> keyboardType;
        std::optional<InputKind> inputKind;
        std::optional<FormFocusAction> textInputAction;
        QString prefixIcon;
        QString suffixIcon;
        QString suffixText;
        double labelFontSize = 16;
        bool isPassword = false;
        bool obscureText = false;
        std::function<void()> onTap;
        double contentPaddingTop = 0;
        std::function<void()> onSuffixIconTap;
        bool showValidationIcon = false;
        std::optional<bool> plainBorder;
        QColor labelColor;
        QColor suffixColor;
        std::optional<double> iconPadding;
        bool trackValidity = false;
        std::optional<int> maxLines;
        std::function<void(const QString &)> onChanged;
        bool readOnly = false;
        QColor textColor;
        QPointer<QWidget> nextFocusNode;
        std::function<void(const QString &)> onFieldSubmitted;
        bool selectAllOnFocus = false;
        bool isDate = false;
        bool wrapLabel = false;
        QList<MyTextField::Formatter> inputFormatters;
        QColor fillColor;
        QColor hintColor;
    };
    explicit LabeledTextField(Args args, QWidget *parent = nullptr);

    MyTextField *field() const { return field_; }
    QLabel *labelWidget() const { return label_; }
    // Runs the validator as the form does: keeps the answer and shows it under the field.
    std::optional<QString> validate();
    std::optional<QString> lastMessage() const { return lastMessage_; }
    std::optional<bool> isValid() const { return isValid_; }
    // The label and hint in another language; a message shown under the field is asked again, so
    // that it reads in that language too. What was typed stays.
    void setTexts(const QString &label, const QString &hint);

private:
    MyTextField::Args fieldArgs();
    void refresh();
    // The line under the field: the check's message, else the refusal of a key that stands.
    void showMessage();

    Args args_;
    QLabel *label_ = nullptr;
    MyTextField *field_ = nullptr;
    FieldMessageLine *error_ = nullptr;
    std::optional<QString> lastMessage_;
    std::optional<bool> isValid_;
    bool interacted_ = false;
};

// A labelled form field with a required check when no validator is given.
class CustomShapeTextField : public LabeledTextField {
    Q_OBJECT
public:
    CustomShapeTextField(Args args, QString requiredMessage, QWidget *parent = nullptr);
    static Args shaped(Args args, const QString &requiredMessage);
};
