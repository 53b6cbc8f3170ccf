/*
 * Builds the compact Save and Cancel row of a form. The whole row is made anew by rebuild() at
 * construction, at each show, on a language change and when loading flips, so the buttons hold no
 * state of their own and args_ is the one source. Save goes through the input check to
 * FormSave::run(), which holds and releases it through setLoading().
 */
#include "core/widgets/form_small_actions_btns.h"

#include "core/forms/input_rule.h"
#include "core/localization/app_language.h"
#include "core/styles/colors_manager.h"
#include "core/utils/responsive.h"
#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/form_action_buttons.h"
#include "core/widgets/modal_layer.h"

#include <QEvent>
#include <QHBoxLayout>


FormSmallActionsBtns::FormSmallActionsBtns(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("FormSmallActionsBtns"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    rebuild();
}

double FormSmallActionsBtns::buttonPadding() const { return Responsive::isDesktop(this) ? args_.desktopHorizontalPadding : 26; }

void FormSmallActionsBtns::setLoading(bool loading)
{
    // Without a change there is no rebuild, so the present buttons stay.
    if (loading == args_.isLoading)
        return;
    args_.isLoading = loading;
    rebuild();
}

// The padding depends on the window's width class, and the constructor may run before the row
// stands in its window. Building again on show picks the padding for where it now is.
void FormSmallActionsBtns::showEvent(QShowEvent *) { rebuild(); }

void FormSmallActionsBtns::changeEvent(QEvent *e)
{
    // The labels are fixed when the buttons are made, so a new language needs new buttons.
    if (e->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(e);
}

void FormSmallActionsBtns::rebuild()
{
    // Old buttons go later: a tap on one of them may be what asked for this rebuild.
    while (QLayoutItem *item = row_->takeAt(0)) {
        // Stretch and spacing items have no widget; for them, deleting the item is all there is to
        // do.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const double hpad = buttonPadding();
    // An expanding Save fills the row itself, so the leading stretch is added only for a Save of
    // fixed size.
    if (!args_.expandSave)
        row_->addStretch(1);  // aligned to the end side
    if (args_.showCancel) {
        CustomCrudBtn::Args cancel;
        cancel.label = tx(u"إلغاء", u"Cancel", u"İptal");
        cancel.color = ColorsManager::grayScaleLight100();
        cancel.textColor = ColorsManager::grayLight400();
        cancel.verticalSpace = 12;
        cancel.horizontalSpace = hpad;
        // While loading, Cancel is built with no action at all; the rebuild after loading gives it
        // back.
        if (!args_.isLoading)
            cancel.onTap = [this] {
                if (args_.onCancel)
                    args_.onCancel();
                else
                    ModalLayer::close(this);
            };
        auto *button = new CustomCrudBtn(cancel, this);
        button->setObjectName(QStringLiteral("form_cancel"));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row_->addWidget(button);
        // The gap belongs to Cancel: without it, Save stands alone with no space before it.
        row_->addSpacing(8);
    }
    // Save acts, so it never wears the pale grey of a control that does not: the brand colour unless given.
    const QColor saveColor = args_.saveColor.isValid() ? args_.saveColor : ColorsManager::brandBlue();
    const QColor saveText = args_.saveTextColor.isValid() ? args_.saveTextColor : ColorsManager::white();
    // An expanding Save gets its width from the stretch and needs no side padding. Otherwise the
    // fraction is dropped: 22.5 becomes 22.
    const int savePad = args_.expandSave ? 0 : int(hpad);
    if (args_.isLoading) {
        // Takes the button's colours, padding and stretch, so the box fills the place Save had.
        row_->addWidget(new FormBusyBox(saveColor, saveText, savePad, args_.expandSave, this), args_.expandSave ? 1 : 0);
    } else {
        CustomCrudBtn::Args save;
        save.label = tx(u"حفظ", u"Save", u"Kaydet");
        save.color = saveColor;
        save.textColor = saveText;
        save.verticalSpace = 12;
        save.horizontalSpace = savePad;
        save.onTap = [this] {
            // Reads args_ when tapped, not when built. The input check comes last, so it is not
            // run when there is nothing to save or a save is under way.
            if ((!args_.onSave && !args_.onSaveTask) || args_.isLoading || InputRule::refuseSave(InputRule::formAround(this)))
                return;
            FormSave::run(this, args_.onSave, args_.onSaveTask, [this](bool loading) { setLoading(loading); });
        };
        auto *button = new CustomCrudBtn(save, this);
        button->setObjectName(QStringLiteral("form_save"));
        button->setSizePolicy(args_.expandSave ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
        row_->addWidget(button, args_.expandSave ? 1 : 0);
    }
}
