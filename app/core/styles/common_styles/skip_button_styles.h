#pragma once

#include "core/styles/decoration.h"

// The look of the onboarding skip button: four values computed once, on first read, and kept
// (they do not follow later theme or window changes). Lengths are scaled against the phone
// design size: widths by the width factor, heights by the height factor, radii and blur by the
// radius factor, font sizes by the font factor.
class SkipButtonStyles {
public:
    SkipButtonStyles() = delete;

    static const BoxDecoration &decoration();
    static const EdgeInsetsDirectional &padding();
    static const EdgeInsetsDirectional &margin();
    static const TextStyle &textStyle();

    // The factors used: screen width / 360 and height / 690 below 1200 logical pixels of
    // width, 1 from there; radius factor the smaller of the two, font factor the width factor.
    struct Factors {
        double width = 1, height = 1, radius = 1, font = 1;
    };
    static Factors scaleFactors();
};
