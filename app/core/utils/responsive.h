#pragma once

class QWidget;

// Width classes of the window a widget sits in, in logical pixels.
class Responsive {
public:
    Responsive() = delete;

    // The logical width of the widget's window (0 for no widget).
    static double windowWidth(const QWidget *context);
    static bool isDesktop(const QWidget *context) { return windowWidth(context) >= 1200; }
    static bool isLargeScreen(const QWidget *context) { return windowWidth(context) >= 768; }
};
