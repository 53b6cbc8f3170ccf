/*
 * Turns mouse presses on a wrapped child into taps and long presses. A left press starts a timer
 * if there is a long-press callback; the release counts as a tap unless that timer fired first or
 * the pointer ended outside.
 */
#include "core/widgets/app_tappable.h"

#include <QMouseEvent>
#include <QVBoxLayout>

// Returns a reference to one value shared by all instances; assigning to it affects presses that
// start later.
int &AppTappable::longPressMs()
{
    static int ms = 500;
    return ms;
}

AppTappable::AppTappable(QWidget *child, Callback onTap, Callback onLongPress, QWidget *parent)
    : QWidget(parent), onTap_(std::move(onTap)), onLongPress_(std::move(onLongPress))
{
    longPress_.setSingleShot(true);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        if (pressed_ && onLongPress_) {
            // Set before the callback runs, so the release that follows is not also taken as a
            // tap. The callback is copied first so that it outlives a change to the member.
            longPressed_ = true;
            auto cb = onLongPress_;
            cb();
        }
    });
    if (child)
        setChild(child);
    updateCursor();
}

// Owns the child: the former one is deleted, and null leaves the widget empty. The new child gets
// the current mouse setting.
void AppTappable::setChild(QWidget *child)
{
    if (!layout()) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
    }
    if (child_)
        delete child_;
    child_ = child;
    if (child_) {
        layout()->addWidget(child_);
        child_->setAttribute(Qt::WA_TransparentForMouseEvents, !controlsReachable_);
    }
}

void AppTappable::setChildControlsReachable(bool reachable)
{
    controlsReachable_ = reachable;
    // A press on the child's labels and frames, which take no press of their own, comes up to us.
    if (child_)
        child_->setAttribute(Qt::WA_TransparentForMouseEvents, !reachable);
}

void AppTappable::setOnTap(Callback onTap)
{
    onTap_ = std::move(onTap);
    updateCursor();
}

void AppTappable::updateCursor()
{
    // Only a tap callback brings the hand cursor; a long-press callback alone does not.
    if (onTap_)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void AppTappable::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    pressed_ = true;
    longPressed_ = false;
    if (onLongPress_)
        longPress_.start(longPressMs());
    e->accept();
}

void AppTappable::mouseMoveEvent(QMouseEvent *e)
{
    // Leaving the widget cancels the long press for good, but coming back before the release still
    // gives a tap.
    if (pressed_ && !rect().contains(e->position().toPoint()))
        longPress_.stop();
    QWidget::mouseMoveEvent(e);
}

void AppTappable::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    const bool wasPressed = pressed_;
    // All state is settled before handleTap(), which comes last because its callback may delete
    // this widget.
    pressed_ = false;
    longPress_.stop();
    e->accept();
    if (wasPressed && !longPressed_ && rect().contains(e->position().toPoint()))
        handleTap();
}

void AppTappable::handleTap()
{
    emit tapped();
    if (onTap_) {
        auto cb = onTap_;  // the callback may replace or delete us
        cb();
    }
}
