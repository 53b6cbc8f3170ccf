#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// Pop-ups with a see-through background (menus and combo-box lists under a style sheet with rounded
// corners, the pharmacy menu, tooltips) need a window system that composes translucent windows. Without
// one (a plain X server, many remote desktops and kiosks) their see-through parts come out black and the
// items cannot be read. There every pop-up is drawn opaque and square instead; elsewhere as designed.
class PopupBackground : public QObject {
    Q_OBJECT
public:
    // Whether pop-ups may keep a translucent background on a platform ("xcb", "wayland", "windows",
    // "offscreen", ...) whose screen does or does not compose translucent windows.
    static bool translucencyAllowed(const QString &platform, bool composing);
    // Whether the running window system composes translucent windows: on an X server, whether a
    // compositing manager holds the screen's selection; true on every other platform.
    static bool screenComposes();
    // Watches every pop-up of the application from now on (once).
    static void install();
    // Makes one pop-up opaque and square unless translucency is allowed; true when it changed it.
    static bool settle(QWidget *popup, bool allowed);
    // Tests play an X server and answer whether it composes.
    static std::function<bool()> &composingForTests();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    bool allowed();
    int allowed_ = -1; // unknown until the first pop-up
};
