#include "platform.h"

#include <QGuiApplication>

namespace HostPlatform {

void attachConsole() {}
void initializeCom() {}
void uninitializeCom() {}
void applyTitleBarTheme(QWidget *) {}
void installCloseKeyFilter(QWidget *) {}

bool closeRequestIsAltF4()
{
    // Under X11 the window manager turns Alt+F4 into the same close message as the title bar's
    // button; what can be told is whether Alt is held at that moment. Wayland keeps the keyboard
    // state from the program, so there this is always false.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

} // namespace HostPlatform
