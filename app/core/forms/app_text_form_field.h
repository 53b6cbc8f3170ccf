#pragma once

#include "core/forms/form_focus_field.h"
#include "core/utils/text_edit_value.h"

#include <QLineEdit>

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
