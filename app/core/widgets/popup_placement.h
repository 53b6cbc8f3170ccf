#pragma once

class QWidget;

// Pop-ups (menus opened from a button) are top-level windows that the system keeps on its screen,
// not inside the application's window: this moves one that was just opened back inside the window of
// its anchor, so that a menu opened at the window's edge is seen whole.
namespace PopupPlacement {
void keepInsideWindow(QWidget *popup, const QWidget *anchor);
}
