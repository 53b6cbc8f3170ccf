/*
 * Checks that colours, decorations and text styles are worked out from the dark flag at each call,
 * and that label size, rounded corners and the loading widget's style follow the window width, the
 * layout direction and the space given. DarkFlag sets the shared flag for one scope and goes back
 * to light at its end, so the checks outside such a scope expect the light values.
 */
#include "core/styles/colors_manager.h"
#include "core/styles/styles.h"
#include "core/widgets/custom_loading_widget.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {
// The destructor also runs when an ASSERT leaves the test early. It sets light and not the earlier
// value, so these guards must not be nested.
struct DarkFlag {
    explicit DarkFlag(bool dark) { setIsDarkMode(dark); }
    ~DarkFlag() { setIsDarkMode(false); }
};
}

TEST(ColorsManager, EveryGetterFollowsTheDarkFlagAtEachCall)
{
    struct Case { QColor (*getter)(); quint32 dark, light; };
    const Case cases[] = {
        {&ColorsManager::blackColor, 0xFFE6E9EF, 0xFF000000},
        {&ColorsManager::white, 0xFF181D25, 0xFFFFFFFF},
        {&ColorsManager::redTint, 0xFF33201F, 0xFFFFECEC},
        {&ColorsManager::orange50Color, 0xFF34211C, 0xFFFFE4E4},
        {&ColorsManager::grayLight400, 0xFFA2A9B4, 0xFF757575},
        {&ColorsManager::blueDegree100Color, 0xFF15293A, 0xFFDFEFFA},
        {&ColorsManager::backgroundLightWhiteColor, 0xFF0F1217, 0xFFF5F7FA},
        {&ColorsManager::separatorColor, 0x5C8E8E93, 0x5C3C3C43},
    };
    // Light comes round twice: the last pass fails if a getter keeps the value of an earlier call.
    for (bool dark : {false, true, false}) {
        DarkFlag flag(dark);
        for (const Case &c : cases)
            EXPECT_EQ(c.getter().rgba(), dark ? c.dark : c.light) << dark;
    }
}

TEST(ColorsManager, SeparatorKeepsItsTranslucencyInBothThemes)
{
    for (bool dark : {false, true}) {
        DarkFlag flag(dark);
        // 0x5C is 92 of 255, about 36 percent; only the colour beneath it changes with the theme.
        EXPECT_EQ(ColorsManager::separatorColor().alpha(), 0x5C);
    }
}

TEST(StyleHelper, DecorationsAndTextStylesFollowTheTheme)
{
    {
        // Lives only in this inner block, so the checks after it run in light.
        DarkFlag flag(true);
        EXPECT_EQ(StyleHelper::buildBoxDecoration().color.rgba(), 0xFF181D25u);
        EXPECT_EQ(StyleHelper::selectedDecoration().color.rgba(), 0xFF15293Au);
        const BoxDecoration tab = StyleHelper::selectedTabBoxDecoration();
        ASSERT_EQ(tab.shadows.size(), 2);
        // 0xE6 is the red part of 0xFFE6E9EF, the dark value of blackColor, so the shadow turns
        // light in the dark theme.
        EXPECT_EQ(tab.shadows[1].color.red(), 0xE6);
        EXPECT_NEAR(tab.shadows[1].color.alphaF(), 0.12, 0.01);
        EXPECT_EQ(StyleHelper::textAddsScreenStyle().color.rgba(), 0xFFE6E9EFu);
    }
    EXPECT_EQ(StyleHelper::buildBoxDecoration().color.rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(StyleHelper::buildBoxDecoration().borderRadius, BorderRadiusDirectional::all(16));
    EXPECT_NEAR(StyleHelper::selectedTabBoxDecoration().borderColor.alphaF(), 0.04, 0.01);
    EXPECT_EQ(StyleHelper::textAddsScreenStyle().font().weight(), QFont::Black);
    EXPECT_EQ(StyleHelper::errorStyle(true).fontSize, 16);
    EXPECT_EQ(StyleHelper::errorStyle(false).fontSize, 12);
    EXPECT_EQ(StyleHelper::errorStyle(false).color.rgba(), 0xFFF75555u);
}

TEST(StyleHelper, ChartLabelSizeFollowsTheLargeScreenBound)
{
    QWidget window;
    // 767 and 768 stand on either side of the bound: 768 is already large.
    for (auto [width, size] : {std::pair{767, 14}, {768, 16}, {1280, 16}}) {
        window.resize(width, 600);
        EXPECT_EQ(StyleHelper::chartLabel(&window).fontSize, size) << width;
    }
}

TEST(BorderRadiusDirectional, StartCornersMoveToTheRightInRightToLeft)
{
    // Only the first corner is rounded, by 10. The point (0.5, 0.5) lies 9.5 from the arc's centre
    // on each axis, about 13.4 in all, so it is outside the radius.
    const BorderRadiusDirectional r{10, 0, 0, 0};
    const QRectF box(0, 0, 100, 50);
    // A rounded top-start corner leaves its physical corner point outside the outline.
    EXPECT_FALSE(r.path(box, Qt::LeftToRight).contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(r.path(box, Qt::LeftToRight).contains(QPointF(99.5, 0.5)));
    EXPECT_TRUE(r.path(box, Qt::RightToLeft).contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(r.path(box, Qt::RightToLeft).contains(QPointF(99.5, 0.5)));
}

TEST(CustomLoadingWidget, StyleDependsOnTheSmallestAvailableSide)
{
    CustomLoadingWidget big(40);
    big.resize(40, 40);
    EXPECT_TRUE(big.usesRingStyle());
    // The present size decides, not the 40 given to the constructor: the smaller side is now 20.
    big.resize(40, 20);  // squeezed by its parent
    EXPECT_FALSE(big.usesRingStyle());
    CustomLoadingWidget small(16);
    small.resize(16, 16);
    EXPECT_FALSE(small.usesRingStyle());
    EXPECT_EQ(small.color().rgba(), 0xFF0277BFu);
}
