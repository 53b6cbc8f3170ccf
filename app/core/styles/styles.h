#pragma once

#include "core/styles/decoration.h"

class QWidget;

// Shared decorations and text styles; each getter reads the dark flag when called.
class StyleHelper {
public:
    StyleHelper() = delete;

    // Background of a selected item: corners 8; callers may replace the colour (withColor).
    static BoxDecoration selectedDecoration();
    // Direction-aware corners of 8 on all four corners.
    static BorderRadiusDirectional buildBorderRadiusDirectional();
    // The card decoration: card colour, corners 16.
    static BoxDecoration buildBoxDecoration();
    // A card of a list row: card surface, a 1.5 border in the given colour, corners 12 and a faint
    // shadow (black at 4 %, 2 down, blur 6).
    static BoxDecoration listCardDecoration(QColor borderColor);
    // Label text of add and edit forms: size 14, weight 900.
    static TextStyle textAddsScreenStyle();
    // The shared spinner of size 40, centred in a widget that takes the space it is given.
    static QWidget *progressSpinkitCentered(QWidget *parent = nullptr);
    // Error text: red, 16 on desktop windows, 12 otherwise.
    static TextStyle errorStyle(bool isDesktop);
    // A selected tab: corners 7, card fill, a faint border and two soft shadows.
    static BoxDecoration selectedTabBoxDecoration();
    // Chart axis and legend labels: weight 600, 16 on large screens, 14 otherwise.
    static TextStyle chartLabel(const QWidget *context);
};
