/*
 * Wraps a combo box whose user choices go to a callback as text, while values set from code stay
 * silent.
 */
#include "core/widgets/desktop_dropdown_wrapper.h"

#include <QComboBox>
#include <QHBoxLayout>

DesktopDropdownWrapper::DesktopDropdownWrapper(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("DesktopDropdownWrapper"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    combo_ = new QComboBox(this);
    combo_->addItems(args_.items);
    // A value missing from the items leaves the first entry current.
    combo_->setCurrentText(args_.value);
    combo_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(combo_);
    setMaximumWidth(args_.maxWidth);
    // activated fires for a user's choice, even of the current entry, but not for setCurrentText.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (args_.onSelected)
            args_.onSelected(combo_->itemText(index));
    });
}

QString DesktopDropdownWrapper::value() const
{
    return combo_->currentText();
}

void DesktopDropdownWrapper::setValue(const QString &value)
{
    combo_->setCurrentText(value);
}
