#pragma once

#include "core/styles/colors_manager.h"
#include "core/styles/dark_mode.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>


// The colours of one theme.
struct ThemeData {
    bool dark = false;
    QColor primary, scaffoldBackground, surface, onSurface, secondaryText, divider, scrollbarThumb, hover, focus;
};

// The system-bar style of a theme. Desktop windows have no system bars: applying it records it only.
struct SystemOverlayStyle {
    QColor navigationBar, navigationBarDivider, statusBar;
    bool navigationIconsDark = true, statusIconsDark = true, statusBarLight = true;
};

// Builds the light and dark theme descriptions and applies one to the application.
class ThemeManager {
public:
    static ThemeData getThemeData();
    static ThemeData getDarkThemeData();
    // The primary colour of the theme in use.
    static QColor currentPrimary() { return (isDarkMode() ? getDarkThemeData() : getThemeData()).primary; }
    static const SystemOverlayStyle &lightContentOverlayStyle();
    static const SystemOverlayStyle &darkContentOverlayStyle();
    static const SystemOverlayStyle &overlayStyleFor(bool isDark);
    static void applyOverlayStyle(const SystemOverlayStyle &style);
    static const SystemOverlayStyle *appliedOverlayStyle();

    // The palette and application style sheet of a theme.
    static QPalette palette(const ThemeData &theme);
    static QString styleSheet(const ThemeData &theme);
    // Fusion style, the palette and the style sheet of the theme on the running application.
    static void applyToApplication(bool dark);

    // Loads the bundled Cairo faces from the resources, when present, and sets the application font
    // ("Cairo", falling back to Noto Sans Arabic and Noto Sans). Returns whether Cairo was loaded.
    static bool loadFonts();
    static QFont font(int pixelSize, int weight = QFont::Normal);
    // The font made larger or smaller by a factor, in the unit it is set in (the application's fonts
    // are set in pixels, where a point size reads -1).
    static QFont scaled(QFont font, double factor);
};
