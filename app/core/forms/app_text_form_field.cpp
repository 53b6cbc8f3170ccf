#include "core/forms/app_text_form_field.h"

AppTextFormField::AppTextFormField(Options options, QWidget *parent) : QLineEdit(parent), options_(std::move(options))
{
    setReadOnly(false);
    setEchoMode(QLineEdit::Normal);
    setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    setEnabled(options_.enabled);
    if (options_.maxLength > 0)
        setMaxLength(options_.maxLength);
    setPlaceholderText(options_.placeholder);
    const bool advance = !options_.onFieldSubmitted
                         && (!options_.inputAction || *options_.inputAction == FormFocusAction::next
                             || *options_.inputAction == FormFocusAction::done);
    focus_ = new FormFocusField(this, options_.enabled, options_.onFieldSubmitted, advance);
    connect(this, &QLineEdit::textEdited, this, &AppTextFormField::applyFormatters);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!formatting_)
            lastValue_ = TextEditValue::collapsed(text, cursorPosition());
    });
}

FormFocusAction AppTextFormField::resolvedAction() const
{
    return options_.inputAction.value_or(focus_->action());
}

std::optional<QString> AppTextFormField::validate()
{
    error_ = options_.validator ? options_.validator(text()) : std::nullopt;
    return error_;
}

void AppTextFormField::applyFormatters(const QString &edited)
{
    TextEditValue value = TextEditValue::collapsed(edited, cursorPosition());
    for (const Formatter &format : options_.inputFormatters)
        value = format(lastValue_, value);
    if (value.text != edited) {
        formatting_ = true;
        setText(value.text);
        setCursorPosition(std::clamp(value.selectionEnd, 0, int(value.text.size())));
        formatting_ = false;
    }
    lastValue_ = value;
    if (options_.onChanged)
        options_.onChanged(value.text);
}
