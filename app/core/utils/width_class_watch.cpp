/*
 * Watches a widget and its window through event filters and reports when the window's width class
 * changes. Show and parent changes refresh which window is watched; show and window resizes lead
 * to a queued check that compares the current class with the last one reported.
 */
#include "core/utils/width_class_watch.h"

#include "core/utils/responsive.h"

#include <QEvent>

WidthClassWatch::WidthClassWatch(QWidget *widget, bool desktop, std::function<void(bool)> onChange)
    : QObject(widget), widget_(widget), desktop_(desktop), onChange_(std::move(onChange))
{
    widget->installEventFilter(this);
    watchWindow();
}

void WidthClassWatch::watchWindow()
{
    QWidget *win = widget_ ? widget_->window() : nullptr;
    // Nothing to do when the window is unchanged, or when the widget is its own window and so has
    // no outer one to watch.
    if (win == window_ || win == widget_)
        return;
    if (window_)
        window_->removeEventFilter(this);
    window_ = win;
    if (win)
        win->installEventFilter(this);
}

bool WidthClassWatch::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == widget_ && (type == QEvent::Show || type == QEvent::ParentChange)) {
        watchWindow();
        if (type == QEvent::Show)
            check();
    } else if (watched == window_ && type == QEvent::Resize) {
        check();
    }
    return QObject::eventFilter(watched, event);
}

void WidthClassWatch::check()
{
    // While a check is queued, further resizes add no second one.
    if (pending_ || !window_ || window_ == widget_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            if (!window_ || !widget_)
                return;
            // The width is read when the queued call runs, so only the last one counts: from 1300
            // to 1100 and back to 1300 before then gives no callback.
            const bool now = Responsive::isDesktop(double(window_->width()));
            if (now == desktop_)
                return;
            // Stored before the callback, so desktop() already gives the new class inside it.
            desktop_ = now;
            onChange_(now);
        },
        Qt::QueuedConnection);
}
