/*
 * Builds a form's footer and carries its save through the busy state. A tap on the primary button
 * passes the input check and goes to FormSave::run(), which for a task reports busy through
 * setBusy(); rebuild() then puts a FormBusyBox in the button's place. When the task ends, the same
 * callback brings the button back, unless the dialog around it has closed.
 */
#include "core/widgets/form_action_buttons.h"

#include "core/forms/input_rule.h"
#include "core/styles/colors_manager.h"
#include "core/styles/decoration.h"
#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/modal_layer.h"

#include <QHBoxLayout>
#include <QPainter>

FormBusyBox::FormBusyBox(QColor fill, QColor spinner, int horizontalPadding, bool expand, QWidget *parent)
    : QWidget(parent), fill_(fill)
{
    setObjectName(QStringLiteral("form_save_loading"));
    auto *l = new QHBoxLayout(this);
    // The 12 above and below equals the verticalSpace the footers give their real buttons.
    l->setContentsMargins(horizontalPadding, 12, horizontalPadding, 12);
    l->addWidget(new CustomLoadingWidget(16, spinner, this), 0, Qt::AlignCenter);
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FormBusyBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    BoxDecoration d;
    d.color = withOpacity(fill_, 0.6);
    d.borderRadius = BorderRadiusDirectional::all(8);
    d.paint(p, rect());
}

void FormSave::run(QObject *footer, const std::function<void()> &save, const std::function<QCoro::Task<void>()> &saveTask,
                   const std::function<void(bool)> &showBusy)
{
    // A task takes precedence when both are given; with neither, nothing happens.
    if (!saveTask) {
        if (save)
            save();
        return;
    }
    // Must come before saveTask() is called: the coroutine runs at once up to its first suspension
    // and may even finish there, and the release has to follow the hold.
    showBusy(true);
    // A dialog that closes after the save keeps its Save held while it goes.
    QCoro::connect(saveTask(), footer, [footer, showBusy] {
        const ModalLayer *layer = ModalLayer::of(qobject_cast<QWidget *>(footer));
        // A footer with no layer around it is released as well.
        if (!layer || !layer->isClosed())
            showBusy(false);
    });
}

FormActionButtons::FormActionButtons(Args args, QWidget *parent) : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("FormActionButtons"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(10);
    rebuild();
}

void FormActionButtons::setBusy(bool busy)
{
    if (busy == args_.busy)
        return;
    args_.busy = busy;
    rebuild();
}

void FormActionButtons::rebuild()
{
    // Old buttons go later: a tap on one of them may be what asked for this rebuild.
    while (QLayoutItem *item = row_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // takeAt() gives up only the layout item, and the widget lives on until the event loop
            // deletes it. Hidden now, it does not show beside its replacement.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QColor primary = args_.primaryColor.isValid() ? args_.primaryColor : ColorsManager::brandBlue();
    if (args_.busy) {
        // The same stretch of 1 as the button it replaces, so Cancel keeps its place and width.
        row_->addWidget(new FormBusyBox(primary, ColorsManager::white(), 0, true, this), 1);
    } else {
        CustomCrudBtn::Args a;
        a.label = args_.primaryLabel;
        a.color = primary;
        a.verticalSpace = 12;
        a.onTap = [this] {
            // args_ is read at tap time, so an old button awaiting deletion also sees the present
            // busy state. The input check stands last and runs only when a save could really
            // start.
            if ((!args_.onPrimary && !args_.onPrimaryTask) || args_.busy || InputRule::refuseSave(InputRule::formAround(this)))
                return;
            FormSave::run(this, args_.onPrimary, args_.onPrimaryTask, [this](bool busy) { setBusy(busy); });
        };
        auto *button = new CustomCrudBtn(a, this);
        button->setObjectName(QStringLiteral("form_primary"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row_->addWidget(button, 1);
    }
    CustomCrudBtn::Args c;
    c.label = args_.cancelLabel;
    c.color = ColorsManager::grayScaleLight100();
    c.textColor = ColorsManager::grayLight400();
    c.verticalSpace = 12;
    c.onTap = [this] {
        if (!args_.busy && args_.onCancel)
            args_.onCancel();
    };
    auto *cancel = new CustomCrudBtn(c, this);
    cancel->setObjectName(QStringLiteral("form_cancel"));
    cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row_->addWidget(cancel, 1);
}
