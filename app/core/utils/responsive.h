#pragma once

#include <QSizeF>

class QAbstractScrollArea;
class QWidget;

// Width classes of the window, in logical pixels. The widget forms read the width of the widget's
// window.
class Responsive {
public:
    Responsive() = delete;
    static constexpr double kSmallMobileBelow = 376, kMobileBelow = 768, kTabletBelow = 1024, kDesktopFrom = 1200;

    static bool isSmallMobile(double width) { return width < kSmallMobileBelow; }
    static bool isMobile(double width) { return width >= kSmallMobileBelow && width < kMobileBelow; }
    static bool isTablet(double width) { return width >= kMobileBelow && width < kTabletBelow; }
    static bool isLargeTablet(double width) { return width >= kTabletBelow && width < kDesktopFrom; }
    static bool isDesktop(double width) { return width >= kDesktopFrom; }
    static bool isLargeScreen(double width) { return width >= kMobileBelow; }

    // The logical width of the widget's window (0 for no widget).
    static double windowWidth(const QWidget *context);
    static bool isSmallMobile(const QWidget *c) { return isSmallMobile(windowWidth(c)); }
    static bool isMobile(const QWidget *c) { return isMobile(windowWidth(c)); }
    static bool isTablet(const QWidget *c) { return isTablet(windowWidth(c)); }
    static bool isLargeTablet(const QWidget *c) { return isLargeTablet(windowWidth(c)); }
    static bool isDesktop(const QWidget *c) { return isDesktop(windowWidth(c)); }
    static bool isLargeScreen(const QWidget *c) { return isLargeScreen(windowWidth(c)); }

    enum class Layout { Mobile, Tablet, Desktop };
    // Which of the three layouts a width shows: desktop from 1,200; tablet from 768 when there is one;
    // otherwise mobile.
    static Layout build(double width, bool hasTablet);

    // True while the width the design-size scaler last measured is below 1,200.
    static bool scaleAgainstPhoneReference();
};

// Sizes given in units of the 360 × 690 phone design, scaled by the measured screen only below
// desktop widths. The root view measures on every resize of the window.
class ScreenUtil {
public:
    static constexpr double kDesignWidth = 360, kDesignHeight = 690;
    static void measure(QSizeF screen);
    static QSizeF screen();
    static double w(double designUnits);  // widths
    static double h(double designUnits);  // heights
    static double sp(double designUnits); // font sizes follow the width
};
inline double sx(double designUnits) { return ScreenUtil::w(designUnits); }

// The current screen size for screens that size things in percent of it.
class SizeConfig {
public:
    static void init(const QWidget *context);
    static void init(QSizeF screen);
    static inline double screenWidth = 0, screenHeight = 0, blockSizeHorizontal = 0, blockSizeVertical = 0;
    static inline bool initialized = false;
};

// Desktop scrolling: scrollbars always visible, and the content can be dragged with the mouse.
class AppScrollBehavior {
public:
    static void apply(QAbstractScrollArea *area);
    // Applies it to every scroll area of the application as it is first shown. Text editors keep
    // mouse dragging for selecting text.
    static void install();
};
