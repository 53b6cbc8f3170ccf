/*
 * Hands each widget's text setter to followLanguage, tied to the widget itself, and returns the
 * same pointer so that a call can wrap a construction.
 */
#include "views/settings/widgets/live_text.h"

#include "core/localization/follow_language.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/labeled_text_field.h"

#include <QAbstractButton>
#include <QLabel>

QLabel *liveText(QLabel *label, LiveText text)
{
    followLanguage(label, [label, text] { label->setText(text.text()); });
    return label;
}

QAbstractButton *liveText(QAbstractButton *button, LiveText text)
{
    followLanguage(button, [button, text] { button->setText(text.text()); });
    return button;
}

CustomButton *liveText(CustomButton *button, LiveText text)
{
    followLanguage(button, [button, text] { button->setText(text.text()); });
    return button;
}

LabeledTextField *liveText(LabeledTextField *field, LiveText label, std::optional<LiveText> hint)
{
    followLanguage(field, [field, label, hint] {
        // setTexts takes both texts, so without a new hint the field's present one is read at each
        // run and passed back.
        field->setTexts(label.text(), hint ? hint->text() : field->field()->args().hintText);
    });
    return field;
}
