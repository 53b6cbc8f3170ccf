/*
 * Arranges two captioned phone fields as one block whose direction follows
 * Responsive::isDesktop(). The constructor builds the widgets, then calls retranslate() and
 * arrange(), the same functions the event handlers call later, so texts and direction are each set
 * in one place.
 */
#include "views/suppliers/widgets/supplier_phone_section.h"

#include "core/localization/app_language.h"
#include "core/utils/responsive.h"
#include "core/widgets/phone_input_separated.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>

namespace {

// Puts a caption and its field in one widget, so the outer layout moves them as a pair when its
// direction turns.
QWidget *half(QLabel *caption, PhoneInputSeparated *input, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(caption);
    column->addWidget(input);
    return box;
}

} // namespace

SupplierPhoneSection::SupplierPhoneSection(bool firstPhoneRequired, QColor background, QWidget *parent) : QWidget(parent)
{
    first_ = new PhoneInputSeparated(firstPhoneRequired, background, this);
    first_->setObjectName(QStringLiteral("supplier_phone_1"));
    second_ = new PhoneInputSeparated(false, background, this);
    second_->setObjectName(QStringLiteral("supplier_phone_2"));
    firstCaption_ = new QLabel(this);
    firstCaption_->setObjectName(QStringLiteral("supplier_phone_1_caption"));
    secondCaption_ = new QLabel(this);
    secondCaption_->setObjectName(QStringLiteral("supplier_phone_2_caption"));
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Equal stretch factors give both halves the same claim on the width when they stand side by
    // side.
    layout_->addWidget(half(firstCaption_, first_, this), 1);
    layout_->addWidget(half(secondCaption_, second_, this), 1);
    retranslate();
    arrange();
}

std::optional<QString> SupplierPhoneSection::validate()
{
    // Called for its effect on the second field; the result is dropped, so only the first phone's
    // message reaches the form.
    second_->validate();
    return first_->validate();
}

bool SupplierPhoneSection::isSideBySide() const { return layout_->direction() == QBoxLayout::LeftToRight; }

void SupplierPhoneSection::arrange()
{
    // Left to right is mirrored in right-to-left layouts, so the first phone stays on the start side.
    const bool desktop = Responsive::isDesktop(this);
    layout_->setDirection(desktop ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    layout_->setSpacing(desktop ? 20 : 12);
}

void SupplierPhoneSection::retranslate()
{
    firstCaption_->setText(tx(u"رقم جوال 1", u"Mobile Number 1", u"Mobil Numara 1"));
    secondCaption_->setText(tx(u"رقم جوال 2", u"Mobile Number 2", u"Mobil Numara 2"));
}

void SupplierPhoneSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void SupplierPhoneSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Chooses again on showing, since the section may have been built before it joined its window.
    arrange();
}

void SupplierPhoneSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
