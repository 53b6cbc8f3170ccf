/*
 * Derives four scale factors from the primary screen and turns them into the button's box, insets
 * and text. Each getter holds a function-local static whose lambda calls scaleFactors() on first
 * use, so later calls return the same object by reference. The application object must exist
 * before the first read, or factors of 1 are kept for good.
 */
#include "core/styles/common_styles/skip_button_styles.h"

#include "core/styles/colors_manager.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

SkipButtonStyles::Factors SkipButtonStyles::scaleFactors()
{
    Factors f;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return f;
    const QSize size = screen->size();
    // An empty size keeps the factors at 1, as wide screens do. A 540 x 690 screen gives width
    // 1.5, height 1, radius 1 and font 1.5, so 13 becomes 19.5.
    if (size.width() >= 1200 || size.width() <= 0 || size.height() <= 0)
        return f;
    f.width = size.width() / 360.0;
    f.height = size.height() / 690.0;
    f.radius = std::min(f.width, f.height);
    f.font = f.width;
    return f;
}

const BoxDecoration &SkipButtonStyles::decoration()
{
    static const BoxDecoration value = [] {
        const Factors f = scaleFactors();
        BoxDecoration d;
        d.color = withOpacity(argb(0xFFFFFFFF), 0.96);
        // BorderRadiusDirectional::path() cuts this oversized radius to half the shorter side,
        // which gives a pill.
        d.borderRadius = BorderRadiusDirectional::all(999 * f.radius);
        d.borderColor = withOpacity(argb(0xFF0277BF), 0.1);
        d.borderWidth = 1;
        d.shadows = {{withOpacity(argb(0xFF000000), 0.06), QPointF(0, 6 * f.height), 16 * f.radius}};
        return d;
    }();
    return value;
}

const EdgeInsetsDirectional &SkipButtonStyles::padding()
{
    static const EdgeInsetsDirectional value = [] {
        const Factors f = scaleFactors();
        return EdgeInsetsDirectional{14 * f.width, 10 * f.height, 14 * f.width, 10 * f.height};
    }();
    return value;
}

const EdgeInsetsDirectional &SkipButtonStyles::margin()
{
    static const EdgeInsetsDirectional value = [] {
        const Factors f = scaleFactors();
        return EdgeInsetsDirectional{0, 10 * f.height, 16 * f.width, 0};
    }();
    return value;
}

const TextStyle &SkipButtonStyles::textStyle()
{
    static const TextStyle value = [] {
        const Factors f = scaleFactors();
        TextStyle s;
        s.color = argb(0xFF0277BF);
        s.fontSize = 13 * f.font;
        s.fontWeight = 700;
        s.letterSpacing = 0.1;
        return s;
    }();
    return value;
}
