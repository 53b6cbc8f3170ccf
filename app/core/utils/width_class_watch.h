#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Calls back when the window of a widget crosses the desktop width (1,200 logical pixels) in either
// direction, so that a page laid out for one width class lays itself out for the other. The window
// is looked up again whenever the widget is shown or moves to another parent; the callback runs on a
// later turn of the event loop, never inside the resize, and only when the class really changed.
class WidthClassWatch : public QObject {
public:
    WidthClassWatch(QWidget *widget, bool desktop, std::function<void(bool desktop)> onChange);
    bool desktop() const { return desktop_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void check();

    QPointer<QWidget> widget_;
    QPointer<QWidget> window_;
    bool desktop_;
    bool pending_ = false;
    std::function<void(bool)> onChange_;
};
