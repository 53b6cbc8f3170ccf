/*
 * Builds the fixed parts of a small form around one QVBoxLayout. column() installs that layout on
 * the form and fills its header row, the caller adds its fields, and actions() appends the footer
 * to the layout it is given. Since the footer goes in at the end, actions() has to run after the
 * fields are added.
 */
#include "views/inventory/widgets/inventory_form_frame.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_sheet.h"
#include "core/widgets/form_action_buttons.h"
#include "core/widgets/form_small_actions_btns.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

QVBoxLayout *InventoryFormFrame::column(QWidget *form, const QString &title)
{
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 12, 16, 16);
    QHBoxLayout *header = AppSheet::headerRow();
    auto *label = new QLabel(title, form);
    QFont tf = label->font();
    tf.setBold(true);
    tf.setPixelSize(16);
    label->setFont(tf);
    // The stretch of 1 gives the title the spare width, which keeps the close button at the end of
    // the row.
    header->addWidget(label, 1);
    header->addWidget(AppSheet::closeButton(tx(u"إغلاق", u"Close", u"Kapat"), form));
    column->addLayout(header);
    return column;
}

std::function<void(bool)> InventoryFormFrame::actions(QWidget *form, QVBoxLayout *column, bool desktop,
                                                      const QString &objectName, std::function<QCoro::Task<void>()> onSave,
                                                      std::function<void()> onCancel)
{
    if (desktop) {
        FormSmallActionsBtns::Args a;
        a.onSaveTask = std::move(onSave);
        a.onCancel = std::move(onCancel);
        auto *small = new FormSmallActionsBtns(a, form);
        // Both branches set the same object name, so a lookup by name finds the footer on either
        // layout.
        small->setObjectName(objectName);
        column->addWidget(small);
        // The returned function may be called after the form is gone, for example when a save ends
        // late. The QPointer is null by then and the call does nothing.
        QPointer<FormSmallActionsBtns> guard(small);
        return [guard](bool busy) {
            if (guard)
                guard->setLoading(busy);
        };
    }
    FormActionButtons::Args a;
    a.onPrimaryTask = std::move(onSave);
    a.onCancel = std::move(onCancel);
    a.primaryLabel = tx(u"حفظ", u"Save", u"Kaydet");
    a.cancelLabel = tx(u"إلغاء", u"Cancel", u"İptal");
    auto *footer = new FormActionButtons(a, form);
    footer->setObjectName(objectName);
    column->addWidget(footer);
    QPointer<FormActionButtons> guard(footer);
    return [guard](bool busy) {
        if (guard)
            guard->setBusy(busy);
    };
}
