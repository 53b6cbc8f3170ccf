/*
 * Checks the modal sheet, the alert and the stacking of overlays, both for geometry and for what a
 * modal hands back. The sheet and alert tests start a modal as a coroutine, end it by a click, a
 * key or ModalLayer::close(), and wait for the callback that stores its QVariant. An invalid
 * QVariant means the sheet was dismissed. The OverlayStack tests need no coroutine: they place
 * widgets on a host and read the z-order from its child list.
 */
#include "core/widgets/app_sheet.h"
#include "core/widgets/modal_layer.h"
#include "core/widgets/overlay_stack.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "support/eventually.h"

namespace {
struct SheetFixture : ::testing::Test {
    QWidget window;
    // Stays empty while the sheet is open, so has_value() tells that it has ended. Whether it
    // ended with a value is a second question, answered by QVariant::isValid().
    std::optional<QVariant> result;

    void open(int width, int height)
    {
        // Without a slide the card is at its final place as soon as it is shown, and the geometry
        // checks need not wait.
        ModalLayer::slideDurationMs() = 0;
        window.resize(width, height);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoro::connect(AppSheet::show(&window, [] {
            auto *panel = new QPushButton(QStringLiteral("Pick"));
            panel->setObjectName(QStringLiteral("panel"));
            panel->setMinimumHeight(200);
            // ModalLayer::close() is given the panel, not the layer: a widget inside the modal is
            // enough to end it with a value.
            QObject::connect(panel, &QPushButton::clicked, panel, [panel] { ModalLayer::close(panel, QStringLiteral("picked")); });
            return panel;
        }), &window, [this](QVariant v) { result = v; });
    }
    SheetCard *card() { return window.findChild<SheetCard *>(); }
};
}

TEST_F(SheetFixture, DesktopSheetReturnsWhatThePanelPops)
{
    open(1280, 720);
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->width(), 600);
    EXPECT_EQ(card()->corners(), BorderRadiusDirectional::all(20));
    EXPECT_EQ(card()->geometry().center().y(), QRect(0, 0, 1280, 720).center().y());
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("panel")), Qt::LeftButton);
    ASSERT_EVENTUALLY(result.has_value());
    EXPECT_EQ(result->toString(), QStringLiteral("picked"));
}

TEST_F(SheetFixture, ATapOutsideReturnsNothing)
{
    open(1280, 720);
    // The 600 wide card is centred in 1280, so it starts at x = 340 and (5, 5) hits the layer
    // around it.
    QTest::mouseClick(window.findChild<ModalLayer *>(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EVENTUALLY(result.has_value());
    EXPECT_FALSE(result->isValid());
}

TEST_F(SheetFixture, CompactWindowsGetABottomSheetWithRoundedTopCorners)
{
    open(800, 700);
    ASSERT_TRUE(card());
    // QRect::bottom() is top + height - 1, so 699 means the card touches the lower edge of the 700
    // high window.
    EXPECT_EQ(card()->geometry().bottom(), 699);
    EXPECT_EQ(card()->width(), 800);
    EXPECT_EQ(card()->corners(), BorderRadiusDirectional::top(20));
    QTest::keyClick(window.findChild<QPushButton *>(QStringLiteral("panel")), Qt::Key_Escape);
    ASSERT_EVENTUALLY(result.has_value());
    EXPECT_FALSE(result->isValid());
}

TEST(CustomAlertMixin, DesktopWidthIsAShareOfTheWindowUpTo820)
{
    // Without a share the width is half the window: 1600 gives 800. A share of 0.8 would give 1280
    // and is cut to 820; 0.3 of 1200 is 360 and stays.
    EXPECT_EQ(CustomAlertMixin::desktopWidth(1600, std::nullopt), 800);
    EXPECT_EQ(CustomAlertMixin::desktopWidth(1600, 0.8), 820);
    EXPECT_EQ(CustomAlertMixin::desktopWidth(1200, 0.3), 360);

    QWidget window;
    window.resize(1600, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *child = new QLabel(QStringLiteral("Form"));
    std::optional<QVariant> result;
    QCoro::connect(CustomAlertMixin::showAlert(&window, child), &window, [&](QVariant v) { result = v; });
    auto *card = window.findChild<SheetCard *>(QStringLiteral("alert_card"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->width(), 800);
    EXPECT_LE(card->height(), 810);
    ModalLayer::close(child, 7);
    ASSERT_EVENTUALLY(result.has_value());
    EXPECT_EQ(result->toInt(), 7);
}

TEST(OverlayStack, LayersStackByLayerThenByPlacementOrder)
{
    QWidget host;
    auto *lock = new QWidget;
    auto *snack = new QWidget;
    auto *firstModal = new QWidget;
    auto *secondModal = new QWidget;
    auto *page = new QWidget(&host);
    OverlayStack::place(&host, lock, OverlayZ::terminalLock);
    OverlayStack::place(&host, snack, OverlayZ::snackBar);
    OverlayStack::place(&host, firstModal, OverlayZ::modal);
    OverlayStack::place(&host, secondModal, OverlayZ::modal);
    page->raise();  // other code raising a page
    OverlayStack::restack(&host);
    QList<QWidget *> order;
    // QWidget::raise() moves a widget to the end of its parent's children, so this list reads from
    // the bottom of the stack to the top.
    for (QObject *c : host.children())
        order.append(qobject_cast<QWidget *>(c));
    // The layer counts before the order of placement: lock was placed first yet ends on top. The
    // two modals share a layer and keep their order; page was never placed and goes to the bottom.
    EXPECT_EQ(order, (QList<QWidget *>{page, firstModal, secondModal, snack, lock}));
}

namespace {
// Counts the restackings a widget goes through.
struct ZOrderChanges : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::ZOrderChange;
        // Returning false lets the event go on to the widget, so counting does not alter the
        // restacking.
        return false;
    }
};
} // namespace

TEST(OverlayStack, AnOverlayPlacedOverTheOthersRaisesNoneOfThemAndAPageOverThemIsPutBelow)
{
    QWidget host;
    host.resize(400, 300);
    auto *page = new QWidget(&host);
    auto *barrier = new QWidget;
    OverlayStack::place(&host, barrier, OverlayZ::floating);
    host.show();
    ZOrderChanges changes;
    barrier->installEventFilter(&changes);
    // Raising the shown barrier over the whole host again would repaint all of it.
    auto *snack = new QWidget;
    OverlayStack::place(&host, snack, OverlayZ::snackBar);
    EXPECT_EQ(changes.count, 0);
    // A new child starts at the end of the child list, above barrier and snack, until restack()
    // puts it below them.
    auto *later = new QWidget(&host);
    OverlayStack::restack(&host);
    EXPECT_EQ(changes.count, 1);
    QList<QWidget *> order;
    for (QObject *c : host.children())
        order.append(qobject_cast<QWidget *>(c));
    EXPECT_EQ(order, (QList<QWidget *>{page, later, barrier, snack}));
}
