#pragma once

class QWidget;

// The few things the host does through the operating system itself. On Windows they are the
// console, COM, the dark title bar and telling Alt+F4 apart from other close requests; elsewhere
// the process already has its console, there is no COM and the window manager draws the title bar.
namespace HostPlatform {

void attachConsole();
void initializeCom();
void uninitializeCom();
void applyTitleBarTheme(QWidget *window);
// Installs what lets the window swallow Alt+F4 where the platform tells it apart.
void installCloseKeyFilter(QWidget *window);
// True when the close request now arriving came from Alt+F4.
bool closeRequestIsAltF4();

} // namespace HostPlatform
