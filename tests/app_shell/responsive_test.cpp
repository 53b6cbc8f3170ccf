/*
 * Fixes the width limits that sort a window into size classes, and the layout and scaling that
 * follow from them. Plain widths are tested first, then widgets, whose class comes from the window
 * around them. ScreenUtil and SizeConfig keep shared measurements, so they must be set before
 * their values are read. The last test covers the scrolling behaviour installed for list views.
 */
#include "core/utils/responsive.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(Responsive, BoundsAreExact)
{
    struct Case {
        double width;
        // The first five classes exclude each other, while large overlaps them and holds from 768
        // upwards.
        bool small, mobile, tablet, largeTablet, desktop, large;
    };
    // Each limit is paired with a value just below it: 1199.9 is still a large tablet and 1200 is
    // a desktop, so the lower bound belongs to the higher class.
    const Case cases[] = {
        {375.9, true, false, false, false, false, false}, {376, false, true, false, false, false, false},
        {767.9, false, true, false, false, false, false}, {767, false, true, false, false, false, false},
        {768, false, false, true, false, false, true},    {1023.9, false, false, true, false, false, true},
        {1024, false, false, false, true, false, true},   {1199.9, false, false, false, true, false, true},
        {1200, false, false, false, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(Responsive::isSmallMobile(c.width), c.small);
        EXPECT_EQ(Responsive::isMobile(c.width), c.mobile);
        EXPECT_EQ(Responsive::isTablet(c.width), c.tablet);
        EXPECT_EQ(Responsive::isLargeTablet(c.width), c.largeTablet);
        EXPECT_EQ(Responsive::isDesktop(c.width), c.desktop);
        EXPECT_EQ(Responsive::isLargeScreen(c.width), c.large);
    }
}

TEST(Responsive, LayoutChoice)
{
    // At width 900 the flag decides between mobile and tablet; at 500 it makes no difference.
    EXPECT_EQ(Responsive::build(900, false), Responsive::Layout::Mobile);
    EXPECT_EQ(Responsive::build(900, true), Responsive::Layout::Tablet);
    EXPECT_EQ(Responsive::build(1200, true), Responsive::Layout::Desktop);
    EXPECT_EQ(Responsive::build(500, true), Responsive::Layout::Mobile);
}

TEST(Responsive, DesignUnitsScaleOnlyBelowDesktop)
{
    ScreenUtil::measure(QSizeF(1200, 800));
    EXPECT_FALSE(Responsive::scaleAgainstPhoneReference());
    EXPECT_DOUBLE_EQ(ScreenUtil::w(100), 100);
    EXPECT_DOUBLE_EQ(ScreenUtil::h(100), 100);
    // One pixel below desktop, sizes scale from a 360 by 690 reference: w(360) = 360 * 1199 / 360
    // = 1199 and h(10) = 10 * 1380 / 690 = 20. Text follows the width, since sp(36) = 36 * 1199 /
    // 360 = 119.9.
    ScreenUtil::measure(QSizeF(1199, 690 * 2));
    EXPECT_TRUE(Responsive::scaleAgainstPhoneReference());
    EXPECT_DOUBLE_EQ(ScreenUtil::w(360), 1199);
    EXPECT_DOUBLE_EQ(ScreenUtil::sp(36), 119.9);
    EXPECT_DOUBLE_EQ(ScreenUtil::h(10), 20);
}

TEST(Responsive, WidgetFormsReadTheWindowWidth)
{
    QWidget window;
    window.resize(1199, 700);
    auto *child = new QWidget(&window);
    // The child alone would count as a small mobile, so the results below can only come from the
    // window's width.
    child->resize(100, 100);
    EXPECT_TRUE(Responsive::isLargeTablet(child));
    window.resize(1200, 700);
    EXPECT_TRUE(Responsive::isDesktop(child));
    SizeConfig::init(child);
    EXPECT_DOUBLE_EQ(SizeConfig::screenWidth, 1200);
    // One block is a hundredth of the window height: 700 / 100 = 7.
    EXPECT_DOUBLE_EQ(SizeConfig::blockSizeVertical, 7);
}

#include <QListWidget>
#include <QScrollBar>
#include <QScroller>
#include <QTextEdit>

TEST(AppScrollBehaviorTest, ScrollAreasGetMouseDragAndTextEditorsKeepSelection)
{
    AppScrollBehavior::install();
    QListWidget list;
    // Far more rows than fit into 200 pixels, so the list has something to scroll.
    for (int i = 0; i < 200; ++i)
        list.addItem(QString::number(i));
    list.resize(200, 200);
    list.show();
    QTextEdit editor;
    editor.show();
    EXPECT_TRUE(QScroller::hasScroller(list.viewport()));
    EXPECT_TRUE(list.verticalScrollBar()->isVisible()); // visible before any interaction
    // A drag inside an editor has to select text, so no scroller may take it over.
    EXPECT_FALSE(QScroller::hasScroller(editor.viewport()));
}
