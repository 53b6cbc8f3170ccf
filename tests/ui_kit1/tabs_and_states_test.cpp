/*
 * Drives Qt widgets through GoogleTest: a strip of numbered chips, a single number chip, an
 * empty-state panel and skeleton cards. The strip tests share a fixture that shows a real window;
 * they then push changed arguments through setArgs and read back chip state, scroll position and
 * reported taps. The other tests build their widgets directly and find inner parts by object name
 * or type. Reveal duration and the first-sync gate are static settings reached through references,
 * so tests that change them set them again before finishing.
 */
#include "core/widgets/app_empty_state.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_number_widget.h"
#include "core/widgets/list_view_numbers.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/eventually.h"

namespace {
// GoogleTest builds a new fixture for each test, so the window and the tapped list start fresh.
// The strip is a child of the window and is destroyed with it.
struct StripFixture : ::testing::Test {
    QWidget window;
    ListViewNumbers *strip = nullptr;
    QList<int> tapped;

    // Call once per test: a QWidget accepts one layout, so a second call would not get its strip
    // laid out. Waiting for exposure gives the chips real geometry before clicks and position
    // checks. A narrow width such as 360 makes 20 chips overflow and scroll.
    ListViewNumbers *make(ListViewNumbers::Args a, int width = 1280)
    {
        window.resize(width, 200);
        strip = new ListViewNumbers(std::move(a), &window);
        (new QVBoxLayout(&window))->addWidget(strip);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return strip;
    }
    // Counts across the whole strip, so a tap that selects a new chip but leaves the old one
    // selected gives 2 instead of 1.
    static int selectedCount(ListViewNumbers *s)
    {
        int n = 0;
        for (int i = 0; i < s->args().count; ++i)
            n += s->chip(i)->isSelected() ? 1 : 0;
        return n;
    }
};
}

TEST_F(StripFixture, NumbersFromOneFlagsAndTheAddChipLimit)
{
    int added = 0;
    ListViewNumbers::Args a;
    a.count = 3;
    a.tabsWithData = {false, true};  // shorter than the count
    a.onAdd = [&added] { ++added; };
    a.canAdd = true;
    make(a);
    EXPECT_EQ(strip->chip(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(strip->chip(2)->text(), QStringLiteral("3"));
    EXPECT_TRUE(strip->chip(0)->isSelected());
    EXPECT_FALSE(strip->chip(0)->isHighlighted());
    EXPECT_TRUE(strip->chip(1)->isHighlighted());
    // The flag list has two entries for three chips; a chip past its end counts as not
    // highlighted.
    EXPECT_FALSE(strip->chip(2)->isHighlighted());
    ASSERT_TRUE(strip->addChip());
    EXPECT_EQ(strip->addChip()->text(), QStringLiteral("+"));
    EXPECT_TRUE(strip->addChip()->args().hasBorder);
    QTest::mouseClick(strip->addChip(), Qt::LeftButton);
    EXPECT_EQ(added, 1);

    // The first pass has a callback but canAdd false, the second has canAdd true but an empty
    // callback. The add chip must be absent in both.
    for (auto [canAdd, withCallback] : {std::pair{false, true}, std::pair{true, false}}) {
        a.count = 20;
        a.canAdd = canAdd;
        a.onAdd = withCallback ? std::function<void()>([] {}) : std::function<void()>();
        strip->setArgs(a);
        EXPECT_FALSE(strip->addChip()) << canAdd << withCallback;
    }
}

TEST_F(StripFixture, OwnIndexMovesOnTapButAGivenIndexOnlyWhenPassed)
{
    ListViewNumbers::Args a;
    a.count = 4;
    a.onTabTapped = [this](int i) { tapped << i; };
    make(a);
    QTest::mouseClick(strip->chip(2), Qt::LeftButton);
    EXPECT_EQ(strip->activeIndex(), 2);
    EXPECT_TRUE(strip->chip(2)->isSelected());
    EXPECT_EQ(selectedCount(strip), 1);
    EXPECT_EQ(tapped, QList<int>{2});

    // From here the caller supplies the index. Tapping chip 3 is still reported, so tapped grows
    // to 2, 3, but chip 0 stays selected until index 3 is passed in.
    a.activeIndex = 0;
    strip->setArgs(a);
    QTest::mouseClick(strip->chip(3), Qt::LeftButton);
    EXPECT_EQ(tapped, (QList<int>{2, 3}));
    EXPECT_TRUE(strip->chip(0)->isSelected());
    EXPECT_FALSE(strip->chip(3)->isSelected());
    a.activeIndex = 3;
    strip->setArgs(a);
    EXPECT_TRUE(strip->chip(3)->isSelected());
}

TEST_F(StripFixture, TheActiveTabIsCentredWhenOutOfViewAndLeftAloneWhenVisible)
{
    ListViewNumbers::revealDurationMs() = 20;
    ListViewNumbers::Args a;
    a.count = 20;
    a.activeIndex = 0;
    make(a, 360);
    QScrollBar *bar = strip->scrollArea()->horizontalScrollBar();
    // Waits until the chips overflow the viewport; with no scroll range, the zero checks below
    // would pass trivially.
    ASSERT_EVENTUALLY(bar->maximum() > 0);
    EXPECT_EQ(bar->value(), 0);
    a.activeIndex = 1;  // already visible: nothing moves
    strip->setArgs(a);
    // Waits twice the 20 ms reveal time, so an unwanted scroll would have moved the bar by now.
    QTest::qWait(40);
    EXPECT_EQ(bar->value(), 0);

    a.activeIndex = 14;
    strip->setArgs(a);
    QWidget *viewport = strip->scrollArea()->viewport();
    // Measures in viewport coordinates, which already include scrolling. QRect centres round down:
    // a chip at x 160, 40 wide, has centre 179, one pixel off the middle of a 360 viewport, hence
    // the tolerance of 1.
    auto centreOffset = [&] {
        const QRect r(strip->chip(14)->mapTo(viewport, QPoint()), strip->chip(14)->size());
        return std::abs(r.center().x() - viewport->width() / 2);
    };
    // Not animating is also true before a scroll starts, so the bar must have left zero too.
    ASSERT_EVENTUALLY(!strip->isScrollAnimating() && bar->value() > 0);
    EXPECT_LE(centreOffset(), 1);

    a.activeIndex = 19;  // the last one cannot be centred: the scroll stops at the end
    strip->setArgs(a);
    ASSERT_EVENTUALLY(!strip->isScrollAnimating() && bar->value() == bar->maximum());
    ListViewNumbers::revealDurationMs() = 250;
}

TEST_F(StripFixture, RightToLeftStripAlsoRevealsTheActiveTab)
{
    ListViewNumbers::revealDurationMs() = 0;
    window.setLayoutDirection(Qt::RightToLeft);
    ListViewNumbers::Args a;
    a.count = 20;
    a.activeIndex = 0;
    make(a, 360);
    QWidget *viewport = strip->scrollArea()->viewport();
    a.activeIndex = 14;
    strip->setArgs(a);
    ASSERT_EVENTUALLY(std::abs(QRect(strip->chip(14)->mapTo(viewport, QPoint()), strip->chip(14)->size()).center().x()
                               - viewport->width() / 2) <= 1);
    // Chip 0 lying to the right of chip 1 proves the strip really was mirrored.
    EXPECT_GT(strip->chip(0)->mapTo(viewport, QPoint()).x(), strip->chip(1)->mapTo(viewport, QPoint()).x());
    ListViewNumbers::revealDurationMs() = 250;
}

TEST(CustomNumberWidgetLook, SelectedThenHighlightedThenCard)
{
    // The third value selects and the last one highlights. Both are on here, and the selected
    // colour wins.
    CustomNumberWidget w({QStringLiteral("1"), QColor(Qt::red), true, false, {}, 20, 14, true});
    EXPECT_EQ(w.backgroundColor(), QColor(Qt::red));
    w.setArgs({QStringLiteral("1"), QColor(), false, false, {}, 20, 14, true});
    EXPECT_NE(w.backgroundColor(), QColor(Qt::red));
    const QColor highlighted = w.backgroundColor();
    // With an invalid QColor, a selected chip falls back to this fixed opaque blue.
    w.setArgs({QStringLiteral("1"), QColor(), true, false, {}, 20, 14, false});
    EXPECT_EQ(w.backgroundColor(), QColor::fromRgba(0xFF0277BF));
    w.setArgs({QStringLiteral("1"), QColor(), false, false, {}, 20, 14, false});
    EXPECT_NE(w.backgroundColor(), highlighted);
}

// ---------------------------------------------------------------------------------------------

TEST(EmptyState, MessageAndButtonOnlyWhenGiven)
{
    struct Case {
        QString message;
        QString label;
        bool callback;
        bool showsMessage;
        bool showsButton;
    };
    // The button needs both a label and a callback: the second case lacks the label, the third the
    // callback. An empty message creates no message label at all, which is why the checks look for
    // null.
    for (const Case &c : {Case{"", "Add", true, false, true}, Case{"Try another filter", "", true, true, false},
                          Case{"x", "Add", false, true, false}}) {
        AppEmptyState::Args a;
        a.title = QStringLiteral("No invoices");
        a.message = c.message;
        a.actionLabel = c.label;
        if (c.callback)
            a.onAction = [] {};
        a.illustration = AppEmptyIllustrations::receipt();
        AppEmptyState state(a);
        EXPECT_EQ(state.findChild<QLabel *>(QStringLiteral("app_empty_state_title"))->text(), QStringLiteral("No invoices"));
        EXPECT_EQ(state.findChild<QLabel *>(QStringLiteral("app_empty_state_message")) != nullptr, c.showsMessage);
        EXPECT_EQ(state.findChild<CustomButton *>(QStringLiteral("app_empty_state_action")) != nullptr, c.showsButton);
        EXPECT_EQ(state.findChild<QWidget *>(QStringLiteral("empty_illustration_receipt"))->size(), QSize(140, 109));
    }
}

TEST(EmptyState, StaysCentredInATallAreaAndTheGateWrapsIt)
{
    QWidget window;
    window.resize(600, 800);
    AppEmptyState::Args a;
    a.title = QStringLiteral("Nothing here");
    auto *state = new AppEmptyState(a, &window);
    (new QVBoxLayout(&window))->addWidget(state);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *title = state->findChild<QLabel *>(QStringLiteral("app_empty_state_title"));
    const int centreY = title->mapTo(&window, QPoint()).y() + title->height() / 2;
    // The title is one part of the centred content, so its middle may sit off centre: in an 800
    // high window, 320 to 480 passes.
    EXPECT_NEAR(centreY, window.height() / 2, 80);

    QWidget *wrapped = nullptr;
    AppEmptyState::firstSyncGate() = [&wrapped](QWidget *content) {
        auto *gate = new QWidget;
        gate->setObjectName(QStringLiteral("first_sync_gate"));
        (new QVBoxLayout(gate))->addWidget(content);
        wrapped = content;
        return gate;
    };
    AppEmptyState gated(a);
    // The gate is used during construction, so it can be cleared now. It must not outlive this
    // test, because the lambda holds a reference to the local variable wrapped.
    AppEmptyState::firstSyncGate() = {};
    EXPECT_TRUE(gated.findChild<QWidget *>(QStringLiteral("first_sync_gate")));
    EXPECT_EQ(wrapped, gated.findChild<QWidget *>(QStringLiteral("app_empty_state_scroll")));
}

TEST(Skeleton, ShimmerStopsAndAnimationFollowsVisibility)
{
    // The stops are the centre and 0.3 either side, clamped to 0 and 1: 0.1 gives 0, 0.1, 0.4,
    // while 0.9 gives 0.6, 0.9, 1.
    auto stops = AppSkeletonCard::shimmerStops(0.1);
    EXPECT_DOUBLE_EQ(stops[0], 0);
    EXPECT_DOUBLE_EQ(stops[1], 0.1);
    EXPECT_DOUBLE_EQ(stops[2], 0.4);
    stops = AppSkeletonCard::shimmerStops(0.9);
    EXPECT_NEAR(stops[0], 0.6, 1e-12);
    EXPECT_DOUBLE_EQ(stops[2], 1);

    QWidget window;
    window.resize(400, 600);
    auto *list = new AppSkeletonList(5, true, 2, &window);
    (new QVBoxLayout(&window))->addWidget(list);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto cards = list->findChildren<AppSkeletonCard *>();
    ASSERT_EQ(cards.size(), 5);
    EXPECT_TRUE(cards.first()->isAnimating());
    const QList<QRectF> shapes = cards.first()->shapes();
    ASSERT_EQ(shapes.size(), 5);  // circle, two bars, two blocks
    EXPECT_EQ(shapes[0].size(), QSizeF(36, 36));
    // The second bar is 55% as wide as the first, so 200 would give 110.
    EXPECT_NEAR(shapes[2].width(), shapes[1].width() * 0.55, 1e-9);
    EXPECT_EQ(shapes[3].size(), QSizeF(40, 10));
    EXPECT_DOUBLE_EQ(shapes[3].left() - shapes[1].right(), 12);
    // Qt delivers hide and show events to child widgets within these calls, so the animation state
    // can be checked without waiting.
    window.hide();
    EXPECT_FALSE(cards.first()->isAnimating());
    window.show();
    EXPECT_TRUE(cards.first()->isAnimating());
}
