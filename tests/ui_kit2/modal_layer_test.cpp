#include "core/widgets/modal_layer.h"

#include <QPainter>
#include <QPointer>
#include <QPaintEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/eventually.h"

#include <memory>

namespace {
// A square of one colour on the page that counts its paints.
class Tile : public QWidget {
public:
    using QWidget::QWidget;
    void setColor(QColor c)
    {
        color = c;
        update();
    }
    QColor color = Qt::red;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), color);
    }
};

struct ModalLayerFixture : ::testing::Test {
    QWidget window;
    Tile *tile = new Tile(&window);
    std::vector<std::unique_ptr<QVariant>> results;
    int savedDelay = ModalLayer::beneathRefreshDelayMs();

    void SetUp() override
    {
        ModalLayer::slideDurationMs() = 0;
        ModalLayer::beneathRefreshDelayMs() = 30;
        window.resize(800, 600);
        tile->setGeometry(10, 10, 100, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        for (ModalLayer *layer : window.findChildren<ModalLayer *>())
            layer->finish();
        QCoreApplication::processEvents();
        ModalLayer::beneathRefreshDelayMs() = savedDelay;
    }
    ModalLayer *open(const QString &name)
    {
        auto *card = new QPushButton(name);
        card->setObjectName(name);
        ModalLayer::Options options;
        options.width = 200;
        QCoro::connect(ModalLayer::open(&window, card, options), &window, [](QVariant) {});
        QCoreApplication::processEvents();
        return ModalLayer::of(card);
    }
    // The colour the window shows at p.
    QColor shown(QPoint p) { return window.grab().toImage().pixelColor(p); }
};
}

TEST_F(ModalLayerFixture, TheCardRepaintsWithoutThePageBeneath)
{
    // No new copy meanwhile: a copy draws the page.
    ModalLayer::beneathRefreshDelayMs() = 100000;
    ModalLayer *layer = open(QStringLiteral("card"));
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->showsCopyOfBeneath());
    EXPECT_TRUE(layer->testAttribute(Qt::WA_OpaquePaintEvent));
    // The page shows dimmed through the barrier.
    const QColor dimmed = shown(QPoint(50, 50));
    EXPECT_GT(dimmed.red(), 60);
    EXPECT_LT(dimmed.red(), 200);
    EXPECT_EQ(dimmed.green(), 0);

    const int before = tile->paints;
    // The card spans the window's middle row: its repaint covers the tile's rows too.
    layer->card()->update();
    layer->update(QRect(0, 0, 800, 600));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(tile->paints, before);
}

TEST_F(ModalLayerFixture, AChangeBeneathIsShownAfterTheRefreshDelay)
{
    ModalLayer *layer = open(QStringLiteral("card"));
    ASSERT_TRUE(layer);
    tile->setColor(Qt::green);
    ASSERT_EVENTUALLY(shown(QPoint(50, 50)).green() > 60);
    EXPECT_EQ(shown(QPoint(50, 50)).red(), 0);
    EXPECT_TRUE(layer->showsCopyOfBeneath());
}

TEST_F(ModalLayerFixture, AResizedWindowIsCopiedAgainAtItsNewSize)
{
    ModalLayer *layer = open(QStringLiteral("card"));
    ASSERT_TRUE(layer);
    tile->setGeometry(10, 10, 100, 100);
    window.resize(1000, 700);
    tile->setGeometry(850, 550, 100, 100);
    ASSERT_EVENTUALLY(layer->showsCopyOfBeneath() && layer->size() == QSize(1000, 700));
    ASSERT_EVENTUALLY(shown(QPoint(900, 600)).red() > 60);
    EXPECT_LT(shown(QPoint(900, 600)).red(), 200);
    EXPECT_EQ(shown(QPoint(50, 50)).red(), shown(QPoint(500, 20)).red());
}

TEST_F(ModalLayerFixture, APageThatKeepsChangingIsShownLive)
{
    ModalLayer *layer = open(QStringLiteral("card"));
    ASSERT_TRUE(layer);
    QTimer ticker;
    int n = 0;
    QObject::connect(&ticker, &QTimer::timeout, tile, [&] { tile->setColor(++n % 2 ? Qt::green : Qt::blue); });
    ticker.start(5);
    ASSERT_EVENTUALLY(!layer->showsCopyOfBeneath());
    ticker.stop();
    EXPECT_FALSE(layer->testAttribute(Qt::WA_OpaquePaintEvent));
    tile->setColor(Qt::green);
    QCoreApplication::processEvents();
    EXPECT_GT(shown(QPoint(50, 50)).green(), 60);
    // It stays live for the rest of its life.
    QTest::qWait(100);
    EXPECT_FALSE(layer->showsCopyOfBeneath());
}

TEST_F(ModalLayerFixture, ALayerBeneathAnotherIsShownAsItChangesAndCopiedAgainOnceUncovered)
{
    ModalLayer *lower = open(QStringLiteral("lower"));
    ModalLayer *upper = open(QStringLiteral("upper"));
    ASSERT_TRUE(lower && upper);
    EXPECT_TRUE(upper->showsCopyOfBeneath());
    // Twice dimmed under both barriers.
    const int twiceDimmed = shown(QPoint(50, 50)).red();

    tile->setColor(Qt::green);
    ASSERT_EVENTUALLY(shown(QPoint(50, 50)).green() > 0);
    EXPECT_EQ(shown(QPoint(50, 50)).green(), twiceDimmed);

    upper->finish();
    ASSERT_EVENTUALLY(shown(QPoint(50, 50)).green() > twiceDimmed);
    EXPECT_TRUE(lower->showsCopyOfBeneath());
    EXPECT_EQ(shown(QPoint(50, 50)).red(), 0);
}

TEST(ModalLayerHidden, OverAWindowNotShownTheLayerIsSeeThrough)
{
    QWidget window;
    window.resize(400, 300);
    auto *card = new QPushButton(QStringLiteral("card"));
    QCoro::connect(ModalLayer::open(&window, card, {}), &window, [](QVariant) {});
    ModalLayer *layer = ModalLayer::of(card);
    ASSERT_TRUE(layer);
    EXPECT_FALSE(layer->showsCopyOfBeneath());
    EXPECT_FALSE(layer->testAttribute(Qt::WA_OpaquePaintEvent));
    layer->finish();
}

// A double click on a dialog's Save closes the dialog with its first click: the second lands on the
// page under it, where it must not act (open another record); the next click there acts as usual.
TEST_F(ModalLayerFixture, TheSecondClickOfADoubleClickThatClosedALayerDoesNotActBeneath)
{
    auto *behind = new QPushButton(QStringLiteral("record"), &window);
    behind->setGeometry(300, 250, 200, 100);
    behind->show();
    int opened = 0;
    QObject::connect(behind, &QPushButton::clicked, &window, [&opened] { ++opened; });
    ModalLayer *layer = open(QStringLiteral("save"));
    ASSERT_TRUE(layer);
    auto *save = window.findChild<QPushButton *>(QStringLiteral("save"));
    QObject::connect(save, &QPushButton::clicked, layer, [layer] { layer->finish(true); });
    const QPoint at = behind->geometry().center();
    QTest::mouseClick(save, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.findChildren<ModalLayer *>().isEmpty() || layer->isClosed());
    QTest::mouseDClick(behind, Qt::LeftButton, {}, behind->mapFrom(&window, at));
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 0) << "the second click of the double click went through";
    // A click of its own afterwards acts.
    const QPointF local = QPointF(behind->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, local, behind->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(behind, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, behind->mapToGlobal(local), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(behind, &release);
    EXPECT_EQ(opened, 1);
}

// A control made to stand above the barrier (the header's language button) shows as on the page, a
// click where it is drawn reaches it and leaves the dialog open, and after a switch of language that
// moved it (a header laid out in the other direction) it is found where it now stands. A click on the
// barrier beside it still closes the dialog.
TEST_F(ModalLayerFixture, AControlStandingAboveTheBarrierShowsUndimmedAndTakesItsClickWhileTheLayerStaysOpen)
{
    auto *globe = new QPushButton(QStringLiteral("globe"), &window);
    globe->setStyleSheet(QStringLiteral("QPushButton { background: rgb(0, 0, 255); border: none; }"));
    globe->setGeometry(700, 10, 60, 40);
    globe->show();
    int clicks = 0;
    QObject::connect(globe, &QPushButton::clicked, &window, [&clicks] { ++clicks; });
    ModalLayer::standAboveBarrier(globe);
    QCoreApplication::processEvents();
    const QColor undimmed = shown(QPoint(730, 30));
    QPointer<ModalLayer> layer = open(QStringLiteral("card"));
    ASSERT_TRUE(layer && layer->showsCopyOfBeneath());
    EXPECT_EQ(shown(QPoint(730, 30)), undimmed) << "the control is not under the barrier";
    EXPECT_LT(shown(QPoint(50, 50)).red(), 200) << "the page around it is";

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(730, 30));
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(layer && !layer->isClosed());
    EXPECT_EQ(window.focusWidget(), layer->card()) << "the keys still go where they went";

    globe->move(200, 10);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&window, &change);
    ASSERT_EVENTUALLY(shown(QPoint(230, 30)) == undimmed);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(230, 30));
    EXPECT_EQ(clicks, 2);
    ASSERT_TRUE(layer && !layer->isClosed());
    ASSERT_EVENTUALLY(layer->showsCopyOfBeneath());
    EXPECT_EQ(shown(QPoint(230, 30)), undimmed) << "the page copied again shows it where it now stands";
    EXPECT_NE(shown(QPoint(730, 30)), undimmed);

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(730, 30));
    EXPECT_TRUE(!layer || layer->isClosed()) << "where it stood is the barrier now";
    EXPECT_EQ(clicks, 2);
}
