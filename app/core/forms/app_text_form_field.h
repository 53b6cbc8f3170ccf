#pragma once

#include "core/forms/form_focus_field.h"
#include "core/utils/text_edit_value.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <optional>

struct AppTextFormFieldOptions {
    std::optional<FormFocusAction> inputAction;
    using Formatter = std::function<TextEditValue(const TextEditValue &oldValue, const TextEditValue &newValue)>;
    using Validator = std::function<std::optional<QString>(const QString &)>;
    bool enabled = true;
    int maxLength = -1;
    QList<Formatter> inputFormatters;
    Validator validator;
    std::function<void(const QString &)> onChanged;
    std::function<void(const QString &)> onFieldSubmitted;
    QString placeholder;
};

// The system's standard single-line text form field: joins the form focus chain (Enter moves to the next
// field in reading order, the last field gives up the focus), runs input formatters while typing and
// validates on demand.
class AppTextFormField : public QLineEdit {
    Q_OBJECT
public:
    using Formatter = AppTextFormFieldOptions::Formatter;
    using Validator = AppTextFormFieldOptions::Validator;
    using Options = AppTextFormFieldOptions;

    explicit AppTextFormField(Options options = {}, QWidget *parent = nullptr);

    // The action Enter runs: the caller's, else next (done on the last field).
    FormFocusAction resolvedAction() const;
    // Runs the validator; the message (none when valid) is also kept as errorText.
    std::optional<QString> validate();
    std::optional<QString> errorText() const { return error_; }
    FormFocusField *focusField() const { return focus_; }

private:
    void applyFormatters(const QString &edited);

    Options options_;
    FormFocusField *focus_ = nullptr;
    TextEditValue lastValue_;
    std::optional<QString> error_;
    bool formatting_ = false;
};


// The multi-line form of the standard text form field: from minLines to maxLines high, growing with
// its text and scrolling beyond. With the input action "new line" the Enter key breaks the line;
// with any other action Enter submits the field's text to the submit handler.
class AppMultiLineTextFormField : public QPlainTextEdit {
    Q_OBJECT
public:
    struct Options {
        FormFocusAction inputAction = FormFocusAction::newline;
        int minLines = 1;
        int maxLines = 4;
        bool autofocus = false;
        std::optional<Qt::LayoutDirection> textDirection; // none: the widget's; LayoutDirectionAuto: each paragraph's own
        QString placeholder;
        std::function<void(const QString &)> onFieldSubmitted;
    };

    explicit AppMultiLineTextFormField(Options options, QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString &text);
    // The fewest and most lines shown from now on; the text stays.
    void setLineRange(int minLines, int maxLines);
    // The number of lines the field shows now.
    int shownLines() const { return shownLines_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitHeight();
    void applyTextDirection();

    Options options_;
    int shownLines_ = 1;
};
