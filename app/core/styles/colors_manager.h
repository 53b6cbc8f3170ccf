#pragma once

#include "core/styles/dark_mode.h"

#include <QColor>

// A colour from a 0xAARRGGBB value. QColor(QRgb) would drop the alpha channel.
inline QColor argb(quint32 value) { return QColor::fromRgba(value); }

// Picks the dark or the light value of a palette pair by the dark flag, read at every call.
inline QColor themed(quint32 dark, quint32 light) { return argb(isDarkMode() ? dark : light); }

// The shared palette: every colour is a dark/light pair, chosen when the getter is called.
// Nothing is cached, so a theme switch shows at the next render.
class ColorsManager {
public:
    ColorsManager() = delete;

    // Surfaces, tints and greys.
    static QColor white() { return themed(0xFF181D25, 0xFFFFFFFF); }
    static QColor greenTint() { return themed(0xFF14301F, 0xFFEAFBF3); }
    static QColor yellowTint() { return themed(0xFF312B16, 0xFFFEF3C7); }
    static QColor yellowLight() { return themed(0xFF3A3218, 0xFFFFF8E1); }
    static QColor redTint() { return themed(0xFF33201F, 0xFFFFECEC); }
    static QColor grayLight400() { return themed(0xFFA2A9B4, 0xFF757575); }
    static QColor grayScaleLight100() { return themed(0xFF1F252F, 0xFFF5F5F5); }
    static QColor lightPink() { return themed(0xFF2E2020, 0xFFFFF2F2); }
    static QColor orange50Color() { return themed(0xFF34211C, 0xFFFFE4E4); }
    static QColor creamTint() { return themed(0xFF2A2418, 0xFFFFFAF3); }
    static QColor blueDegree100Color() { return themed(0xFF15293A, 0xFFDFEFFA); }
    static QColor bluePrimaryDegree100Color() { return themed(0xFF15293A, 0xFFE0F1FE); }
    static QColor blueTintSoft() { return themed(0xFF1F1D30, 0xFFF1EFFF); }
    static QColor orangeTint() { return themed(0xFF31241A, 0xFFFFF2E8); }
    static QColor successGreenLight30() { return themed(0xFF14301F, 0xFFDCFFE5); }
    static QColor successGreenLight50() { return themed(0xFF242C16, 0xFFFBFFE5); }
    static QColor successGreenLight800() { return themed(0xFF9DD37A, 0xFF49680C); }
    static QColor backgroundLightWhiteColor() { return themed(0xFF0F1217, 0xFFF5F7FA); }
    static QColor whiteDesktop() { return themed(0xFF181D25, 0xFFFCFCFC); }
    static QColor white50Color() { return themed(0xFF252C37, 0xFFEDF2F7); }
    static QColor grayLight100() { return themed(0xFF181D25, 0xFFFDFDFD); }
    static QColor grayLight200() { return themed(0xFF2E3640, 0xFFEEEEEE); }
    static QColor grayLight300() { return themed(0xFF2E3640, 0xFFE0E0E0); }
    static QColor grayLight500() { return themed(0xFF7C838F, 0xFF8E8E93); }
    static QColor grayLight700() { return themed(0xFFD2D7DF, 0xFF616161); }
    static QColor lightGray50() { return themed(0xFF1F252F, 0xFFF4F4F4); }
    static QColor lightGray500() { return themed(0xFF7C838F, 0xFF9E9E9E); }
    static QColor darkGray() { return themed(0xFF97A1AC, 0xFF748189); }
    static QColor grayChart() { return themed(0xFF39414C, 0xFFD6DBED); }
    static QColor separatorColor() { return themed(0x5C8E8E93, 0x5C3C3C43); }

    // Text colours: light in the dark theme, dark in the light theme.
    static QColor black800Color() { return themed(0xFFD2D7DF, 0xFF424242); }
    static QColor blackLight900() { return themed(0xFFE6E9EF, 0xFF212121); }
    static QColor blackText() { return themed(0xFFE6E9EF, 0xFF0A2533); }
    static QColor blackColor() { return themed(0xFFE6E9EF, 0xFF000000); }

    // Theme-independent accents.
    static QColor brandBlue() { return argb(0xFF0277BF); }
    static QColor errorRed() { return argb(0xFFF75555); }
    static QColor warningOrange() { return argb(0xFFF97316); }
};

// A colour with its alpha channel scaled by an opacity factor (0..1), as "black at 4 %".
inline QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// The colour as a style-sheet token: "rgba(r, g, b, a)".
QString cssColor(const QColor &color);
