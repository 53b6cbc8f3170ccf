/*
 * Builds the page frames directly and finds their parts by object name, to see what each width,
 * flag or surrounding shell brings about. The scaffold test crosses the 1200 limit and then tries
 * the back flag with and without an action. The column test compares positions once the widgets
 * are laid out, and the last one follows a click through the navigator to the drawer controller.
 * Where the window's width matters, it is set before the scaffold is made.
 */
#include "frame_fixture.h"

#include "views/shell/screen_factories.h"
#include "views/shell/desktop_layout.h"
#include "views/shell/header.h"
#include "views/ads/screens/desktop_shell.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using FramesTest = FrameTest;

TEST_F(FramesTest, ScaffoldShowsTheHeaderOnDesktopAndAnAppBarBelow1200)
{
    struct Case {
        int width;
        bool header;
    } cases[] = {{1199, false}, {1200, true}};
    for (const Case &c : cases) {
        // The scaffold has no parent and is never resized itself, so the window's width is what
        // decides between header and app bar.
        window.resize(c.width, 720);
        DesktopPageScaffold page(QString("Banks"), new QLabel("body"));
        EXPECT_EQ(page.findChild<Header *>() != nullptr, c.header) << c.width;
        EXPECT_EQ(page.findChild<QWidget *>("scaffold_app_bar") != nullptr, !c.header) << c.width;
        EXPECT_EQ(page.findChild<QLabel *>("scaffold_title")->text(), "Banks");
    }
    window.resize(1280, 720);
    // Back flag with an action: own button in the title row, the header's hidden.
    bool backed = false;
    DesktopPageScaffold withAction(QString("Banks"), new QLabel("body"), {}, std::nullopt, nullptr, true, [&backed] { backed = true; });
    withAction.findChild<QToolButton *>("scaffold_back")->click();
    EXPECT_TRUE(backed);
    // An empty kind means that the header offers no navigation, so the page does not show two back
    // buttons.
    EXPECT_EQ(withAction.findChild<Header *>()->navigationKind(), "");
    // Back flag without an action: the header's own back button.
    DesktopPageScaffold withoutAction(QString("Banks"), new QLabel("body"), {}, std::nullopt, nullptr, true);
    EXPECT_EQ(withoutAction.findChild<QToolButton *>("scaffold_back"), nullptr);
    EXPECT_EQ(withoutAction.findChild<Header *>()->navigationKind(), "back");
}

TEST_F(FramesTest, TwoColumnsNarrowPutTheFooterBetweenThem)
{
    auto *start = new QLabel("start");
    auto *end = new QLabel("end");
    auto *footer = new QLabel("footer");
    DesktopTwoColumn narrow(false, start, end, 5, 5, false, nullptr, nullptr, footer);
    narrow.resize(600, 600);
    narrow.show();
    // Positions mean nothing until the widget is shown and its layout has run.
    ASSERT_EVENTUALLY(narrow.isVisible());
    EXPECT_LT(start->geometry().top(), footer->geometry().top());
    EXPECT_LT(footer->geometry().top(), end->geometry().top());

    // Wide: side by side, the start column first in the reading direction.
    qApp->setLayoutDirection(Qt::RightToLeft);
    auto *s2 = new QLabel("start");
    auto *e2 = new QLabel("end");
    DesktopTwoColumn wide(true, s2, e2, 5, 5, false);
    wide.setLayoutDirection(Qt::RightToLeft);
    wide.resize(1000, 400);
    wide.show();
    ASSERT_EVENTUALLY(wide.isVisible());
    EXPECT_GT(s2->geometry().left(), e2->geometry().left());
}

TEST_F(FramesTest, LayoutInsideTheShellAddsNothingAndHomeCrumbLeadsHome)
{
    auto *layout = new DesktopLayout(new QLabel("content"));
    // The scope stands for the shell around the layout. Inside it the layout must neither wrap its
    // content again nor add margins, or the frame would be doubled.
    DesktopShellScope scope(layout);
    scope.show();
    EXPECT_FALSE(layout->wrapped());
    EXPECT_EQ(layout->layout()->contentsMargins(), QMargins());

    // homeEntry() gives a reference to a shared function, so the old one is kept and put back at
    // the end.
    auto saved = ScreenFactories::homeEntry();
    ScreenFactories::homeEntry() = [] { return ScreenFactories::placeholder("HomeEntry"); };
    AppNavigator::push("/customer_screen", new QWidget);
    auto &controller = registry->get<DrawerScreenController>();
    // Moved away from 0 first, so that the 0 found after the click proves the crumb reset it.
    controller.setIndex(5);
    Header header(true, QString("Ledger"));
    header.findChild<QPushButton *>("header_crumb_home")->click();
    EXPECT_EQ(stack->currentWidget()->objectName(), "HomeEntry");
    EXPECT_EQ(controller.index(), 0);
    ScreenFactories::homeEntry() = saved;
}
