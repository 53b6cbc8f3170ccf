/*
 * Builds the row with blank, unstyled buttons; render gives them their texts and colours, so it
 * has to run before the row is of use, and setSaving alone then switches Save between its two
 * states.
 */
#include "views/pos/widgets/pos_invoice_actions.h"

#include "core/localization/app_language.h"
#include "core/widgets/quiet_updates.h"

#include <QHBoxLayout>
#include <QPushButton>

PosInvoiceActions::PosInvoiceActions(int spacing, std::function<void()> onSave, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pos_invoice_actions"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("pos_invoice_cancel"));
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("pos_save"));
    save_->setCursor(Qt::PointingHandCursor);
    // Called without a check, so onSave must hold a function.
    connect(save_, &QPushButton::clicked, this, [onSave = std::move(onSave)] { onSave(); });
    row->addWidget(cancel_, 1);
    row->addWidget(save_, 1);
}

void PosInvoiceActions::setSaving(bool saving)
{
    save_->setText(saving ? QStringLiteral("⏳") : tx(u"حفظ", u"Save", u"Kaydet"));
    save_->setEnabled(!saving);
}

void PosInvoiceActions::render(bool saving, bool showCancel, const QColor &saveColor, const QColor &saveTextColor)
{
    // The layout skips a hidden Cancel, so Save then takes the full width.
    cancel_->setVisible(showCancel);
    cancel_->setText(tx(u"إلغاء", u"Cancel", u"İptal"));
    setSaving(saving);
    // name() gives #rrggbb without alpha: a half-transparent colour is drawn opaque.
    restyle(save_, QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; padding: 10px; font-weight: bold; }")
                       .arg(saveColor.name(), saveTextColor.name()));
}
