#pragma once

#include "core/localization/app_language.h"

#include <QString>

#include <optional>

class CustomButton;
class LabeledTextField;
class QAbstractButton;
class QLabel;

// A text of a settings page in its three languages, read again after each language switch (string
// literals only: the text is kept by address).
struct LiveText {
    const char16_t *ar;
    const char16_t *en;
    const char16_t *tr;
    QString text() const { return tx(ar, en, tr); }
};

// The widget shows the text in the active language and follows every switch, keeping what was typed.
QLabel *liveText(QLabel *label, LiveText text);
QAbstractButton *liveText(QAbstractButton *button, LiveText text);
CustomButton *liveText(CustomButton *button, LiveText text);
// The field's label and, when given, its hint; a message shown under the field is asked again, so
// that it reads in the new language too.
LabeledTextField *liveText(LabeledTextField *field, LiveText label, std::optional<LiveText> hint = std::nullopt);
