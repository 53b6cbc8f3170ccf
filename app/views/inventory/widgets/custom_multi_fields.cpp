#include "views/inventory/widgets/custom_multi_fields.h"

#include "core/styles/colors_manager.h"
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
        column->addStretch(1);
        column->addWidget(labels_[i]);
        column->addWidget(subtitles_[i]);
        column->addWidget(fields_[i]);
        row->addLayout(column, 1);
    }
    update(fields);
}

void CustomMultiFields::update(std::array<Field, 3> fields)
{
    for (int i = 0; i < 3; ++i) {
        labels_[i]->setText(fields[i].label);
        const bool hasSubtitle = i > 0 && fields[i].subtitle && !fields[i].subtitle->isEmpty();
        subtitles_[i]->setText(hasSubtitle ? *fields[i].subtitle : QString());
        subtitles_[i]->setVisible(hasSubtitle);
        fields_[i]->setReadOnly(i > 0 && fields[i].readOnly);
    }
}

QString CustomMultiFields::labelText(int i) const { return labels_[i]->text(); }

std::optional<QString> CustomMultiFields::subtitleText(int i) const
{
    return subtitles_[i]->text().isEmpty() ? std::nullopt : std::optional<QString>(subtitles_[i]->text());
}
