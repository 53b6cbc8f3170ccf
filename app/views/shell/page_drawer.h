#pragma once

#include <QToolButton>
#include <QWidget>

class AppDrawer;

// The pull-out drawer of a page on a window narrower than the desktop width: the main drawer over
// the navigation entries, sliding in from the start edge over the page, with a barrier that closes it.
// Wide windows have no pull-out drawer: the desktop shell's rail stands in for it, and an open drawer
// closes as soon as the window becomes that wide.
class PageDrawer {
public:
    PageDrawer() = delete;
    static constexpr int kWidth = 304;

    // Whether the page holding context offers its drawer now: its window is narrower than the desktop width.
    static bool available(const QWidget *context);
    // Opens the drawer over context's window; nothing when it is not available or already open.
    // Gives the open drawer, or null.
    static AppDrawer *open(QWidget *context);
    // The drawer open over context's window, or null.
    static AppDrawer *opened(const QWidget *context);
    // Closes the drawer that inside sits in; false when inside is not in a pull-out drawer.
    static bool closeFrom(const QWidget *inside);
};

// The menu button of a narrow app bar: opens the page's drawer, shown only while the window is
// narrower than the desktop width.
QToolButton *pageDrawerButton(QWidget *parent);
