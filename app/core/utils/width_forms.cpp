/*
 * Keeps a list of steps that adapt a widget's parts to the desktop or narrow class and replays
 * them when the class changes. The helpers for margins, gaps, direction and fonts all register
 * through on, which also runs the step at once. setAll finds the forms below a root and switches
 * each; set replays their steps in the order they were added.
 */
#include "core/utils/width_forms.h"

#include <QBoxLayout>
#include <QPointer>
#include <QSpacerItem>
#include <QWidget>

WidthForms::WidthForms(QWidget *owner, bool desktop) : QObject(owner), desktop_(desktop)
{
    setObjectName(QStringLiteral("width_forms"));
}

WidthForms &WidthForms::of(QWidget *owner, bool desktop)
{
    // Searches direct children only; a deeper search could return the forms of a nested widget.
    if (auto *forms = owner->findChild<WidthForms *>(QString(), Qt::FindDirectChildrenOnly))
        return *forms;
    // The owner becomes the QObject parent and deletes the forms with itself.
    return *new WidthForms(owner, desktop);
}

WidthForms &WidthForms::on(std::function<void(bool)> step)
{
    step(desktop_);
    steps_ << std::move(step);
    return *this;
}

WidthForms &WidthForms::onChange(std::function<void(bool)> step)
{
    steps_ << std::move(step);
    return *this;
}

WidthForms &WidthForms::desktopOnly(QWidget *widget)
{
    return on([w = QPointer<QWidget>(widget)](bool desktop) {
        // A widget without a parent would show as a window of its own; it is shown with its parent.
        if (w && (w->parentWidget() || !desktop))
            w->setVisible(desktop);
    });
}

WidthForms &WidthForms::margins(QLayout *layout, QMargins desktop, QMargins narrow)
{
    return on([l = QPointer<QLayout>(layout), desktop, narrow](bool isDesktop) {
        if (l)
            l->setContentsMargins(isDesktop ? desktop : narrow);
    });
}

WidthForms &WidthForms::sides(QLayout *layout, int desktop, int narrow, int top, int bottom)
{
    return margins(layout, QMargins(desktop, top, desktop, bottom), QMargins(narrow, top, narrow, bottom));
}

WidthForms &WidthForms::gap(QBoxLayout *layout, int desktop, int narrow)
{
    // The layout owns the spacer from the next line on.
    auto *spacer = new QSpacerItem(0, 0);
    layout->addSpacerItem(spacer);
    return on([l = QPointer<QBoxLayout>(layout), spacer, desktop, narrow](bool isDesktop) {
        // The spacer is no QObject, so QPointer can't track it. Finding it in the layout shows
        // that it still exists before it is used.
        if (!l || l->indexOf(spacer) < 0)
            return;
        const int length = isDesktop ? desktop : narrow;
        // The direction is read at each run, so a gap follows a layout that sideBySide turns.
        // Steps run in the order added, so sideBySide has to be registered before gap for the new
        // direction to be seen.
        const bool across = l->direction() == QBoxLayout::LeftToRight || l->direction() == QBoxLayout::RightToLeft;
        if (across)
            spacer->changeSize(length, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        else
            spacer->changeSize(0, length, QSizePolicy::Minimum, QSizePolicy::Fixed);
        // A layout doesn't notice changeSize by itself; without this it would keep its cached
        // sizes.
        l->invalidate();
    });
}

WidthForms &WidthForms::sideBySide(QBoxLayout *layout)
{
    return on([l = QPointer<QBoxLayout>(layout)](bool desktop) {
        if (l)
            l->setDirection(desktop ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    });
}

WidthForms &WidthForms::pixelSize(QWidget *widget, int desktop, int narrow)
{
    return on([w = QPointer<QWidget>(widget), desktop, narrow](bool isDesktop) {
        if (!w)
            return;
        // Starts from the widget's current font, so that only the size changes.
        QFont f = w->font();
        f.setPixelSize(isDesktop ? desktop : narrow);
        w->setFont(f);
    });
}

void WidthForms::set(bool desktop)
{
    if (desktop == desktop_)
        return;
    // Set before the steps run, so a step that calls on for this owner gets the new class at once.
    desktop_ = desktop;
    // A step may add steps (a part built again); those added now are already for this class.
    const QList<std::function<void(bool)>> steps = steps_;
    for (const auto &step : steps)
        step(desktop);
}

void WidthForms::setAll(QWidget *root, bool desktop)
{
    if (!root)
        return;
    // Collected before any step runs, because steps may create or delete children. The forms of
    // root itself are its child and so are included.
    QList<QPointer<WidthForms>> all;
    for (WidthForms *forms : root->findChildren<WidthForms *>())
        all << forms;
    // A step may build a part again, leaving forms of the old part to be deleted: those are skipped.
    for (const QPointer<WidthForms> &forms : all)
        if (forms)
            forms->set(desktop);
}
