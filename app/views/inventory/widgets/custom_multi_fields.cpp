/*
 * Builds three equally wide columns, each stacking a label, a subtitle, a number field and a
 * message line. The constructor creates the widgets once and then passes the same array to
 * update(), which sets labels, subtitles and read-only states; hints and the first field's
 * callback are taken at construction and later updates leave them alone. The text getters read the
 * widgets themselves, so no second copy of the array has to be kept in step.
 */
#include "views/inventory/widgets/custom_multi_fields.h"

#include "core/forms/input_rule.h"
#include "core/styles/colors_manager.h"
#include "core/widgets/field_message_line.h"
#include "core/widgets/my_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CustomMultiFields::CustomMultiFields(std::array<Field, 3> fields, std::function<void(const QString &)> onFirstChanged,
                                     QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(11);
    for (int i = 0; i < 3; ++i) {
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        labels_[i] = new QLabel(this);
        labels_[i]->setStyleSheet(QStringLiteral("font-weight:600;"));
        subtitles_[i] = new QLabel(this);
        subtitles_[i]->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(ColorsManager::grayLight400().name()));
        MyTextField::Args args;
        args.hintText = fields[i].hint;
        args.keyboardType = TextKeyboard::number;
        args.textInputAction = i < 2 ? FormFocusAction::next : FormFocusAction::done;
        if (i == 0 && onFirstChanged)
            args.onChanged = onFirstChanged;
        fields_[i] = new MyTextField(args, this);
        fields_[i]->setObjectName(QStringLiteral("count_field_%1").arg(i));
        // The stretch above the label pushes each column's content down, so a column without a
        // subtitle still lines up with its neighbours.
        column->addStretch(1);
        column->addWidget(labels_[i]);
        column->addWidget(subtitles_[i]);
        column->addWidget(fields_[i]);
        // A count the field cannot take says why under it, in room kept for it, so nothing moves.
        messages_[i] = new FieldMessageLine(this);
        messages_[i]->setObjectName(QStringLiteral("count_field_message_%1").arg(i));
        messages_[i]->hide();
        column->addWidget(messages_[i]);
        messages_[i]->wearErrorLook();
        InputRule::showRefusalsIn(fields_[i], messages_[i]);
        row->addLayout(column, 1);
    }
    update(fields);
}

void CustomMultiFields::update(std::array<Field, 3> fields)
{
    for (int i = 0; i < 3; ++i) {
        labels_[i]->setText(fields[i].label);
        // The first entry's subtitle and readOnly are ignored here and below, so the first field
        // stays editable whatever the caller passes.
        const bool hasSubtitle = i > 0 && fields[i].subtitle && !fields[i].subtitle->isEmpty();
        subtitles_[i]->setText(hasSubtitle ? *fields[i].subtitle : QString());
        subtitles_[i]->setVisible(hasSubtitle);
        fields_[i]->setReadOnly(i > 0 && fields[i].readOnly);
    }
}

QString CustomMultiFields::labelText(int i) const { return labels_[i]->text(); }

std::optional<QString> CustomMultiFields::subtitleText(int i) const
{
    // update() clears the label when there is no subtitle, so a missing and an empty subtitle both
    // come back as none.
    return subtitles_[i]->text().isEmpty() ? std::nullopt : std::optional<QString>(subtitles_[i]->text());
}

QString CustomMultiFields::messageText(int i) const { return messages_[i]->isHidden() ? QString() : messages_[i]->text(); }
