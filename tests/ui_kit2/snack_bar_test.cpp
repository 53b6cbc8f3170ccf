#include "core/widgets/app_snack_bar.h"
#include "core/widgets/clamped_label.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "support/eventually.h"
#include "support/snack_record.h"

namespace {

struct SnackBarFixture : ::testing::Test {
    QWidget window;

    void SetUp() override
    {
        AppSnackBar::setTiming({200, 0, 300});
        window.resize(1280, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    void TearDown() override
    {
        settle();
        AppSnackBar::setTiming({});
    }
    // Lets every bar of an earlier case run out.
    void settle()
    {
        ASSERT_EVENTUALLY(!AppSnackBar::isShowing() && window.findChildren<AppSnackBarView *>().isEmpty());
    }
    QList<AppSnackBarView *> bars()
    {
        QList<AppSnackBarView *> open;
        for (auto *bar : window.findChildren<AppSnackBarView *>())
            if (!bar->isClosing())
                open.append(bar);
        return open;
    }
    // A bar that slides (in and out) shown and in its place, so that it slides out when asked to go;
    // none when it never got there.
    QPointer<AppSnackBarView> slidIn(AppSnackBarType type, const QString &title)
    {
        AppSnackBar::setTiming({400, 20, 500});
        showReturnedAtOnce(type, title);
        QPointer<AppSnackBarView> bar = AppSnackBar::currentBar();
        if (!bar || !eventually([&] { return bar && bar->cardGeometry() == bar->targetGeometry(); }))
            return nullptr;
        return bar;
    }
    // Starts a bar and tells whether the call returned at once.
    bool showReturnedAtOnce(AppSnackBarType type, const QString &title, std::optional<QString> message = std::nullopt)
    {
        auto done = std::make_shared<bool>(false);
        QCoro::connect(AppSnackBar::show(&window, title, type, message), &window, [done] { *done = true; });
        QCoreApplication::processEvents();
        return *done;
    }
};

} // namespace

TEST_F(SnackBarFixture, AnIdenticalBarIsNotRepeated)
{
    EXPECT_FALSE(showReturnedAtOnce(AppSnackBarType::success, QStringLiteral("Saved")));
    const int sequence = AppSnackBar::sequence();
    EXPECT_EQ(AppSnackBar::currentKey(), QStringLiteral("success|Saved|"));
    EXPECT_TRUE(showReturnedAtOnce(AppSnackBarType::success, QStringLiteral("Saved")));
    EXPECT_EQ(AppSnackBar::sequence(), sequence);
    EXPECT_EQ(bars().size(), 1);
}

TEST_F(SnackBarFixture, AnotherTypeReplacesTheBarOnScreen)
{
    showReturnedAtOnce(AppSnackBarType::success, QStringLiteral("Saved"), QStringLiteral("Bank added"));
    QPointer<AppSnackBarView> first = AppSnackBar::currentBar();
    showReturnedAtOnce(AppSnackBarType::danger, QStringLiteral("Saved"), QStringLiteral("Bank added"));
    ASSERT_EVENTUALLY(!first);
    ASSERT_EQ(bars().size(), 1);
    EXPECT_EQ(bars().first()->type(), AppSnackBarType::danger);
    EXPECT_EQ(AppSnackBar::currentKey(), QStringLiteral("danger|Saved|Bank added"));
}

TEST_F(SnackBarFixture, StateClearsAfterTheGuardAndTheBarMayShowAgain)
{
    showReturnedAtOnce(AppSnackBarType::info, QStringLiteral("Synced"));
    const int sequence = AppSnackBar::sequence();
    ASSERT_EVENTUALLY(!AppSnackBar::isShowing());
    EXPECT_FALSE(AppSnackBar::currentKey().has_value());
    EXPECT_FALSE(showReturnedAtOnce(AppSnackBarType::info, QStringLiteral("Synced")));
    EXPECT_EQ(AppSnackBar::sequence(), sequence + 1);
}

TEST_F(SnackBarFixture, AnOlderBarEndingLateNeverClearsANewerOne)
{
    AppSnackBar::setTiming({1000, 0, 300});  // the newer bar stays on screen past the older one's guard
    struct Seen { bool done = false; bool showing = false; std::optional<QString> key; };
    auto seen = std::make_shared<Seen>();
    QCoro::connect(AppSnackBar::warning(QStringLiteral("Low stock"), std::nullopt, &window), &window, [seen] {
        *seen = {true, AppSnackBar::isShowing(), AppSnackBar::currentKey()};
    });
    showReturnedAtOnce(AppSnackBarType::info, QStringLiteral("Another"));
    ASSERT_EVENTUALLY(seen->done);
    EXPECT_TRUE(seen->showing);
    EXPECT_EQ(seen->key, QStringLiteral("info|Another|"));
}

// A bar that waits for the one on screen to slide out goes on a turn later; a bar asked for in
// between takes the screen, and the waiting one waits for it too instead of replacing it unseen (a
// refusal once vanished under the late "added" of the value before).
TEST_F(SnackBarFixture, ABarWaitingForTheScreenNeverReplacesANewerOneUnseen)
{
    SnackRecord record;
    QPointer<AppSnackBarView> saved = slidIn(AppSnackBarType::success, QStringLiteral("Saved"));
    ASSERT_TRUE(saved);
    AppSnackBar::info(QStringLiteral("Added"), std::nullopt, &window);
    QObject::connect(saved.data(), &AppSnackBarView::closed, &window, [this] {
        AppSnackBar::danger(QStringLiteral("Only a number can be entered here"), std::nullopt, &window);
    });
    // The refusal runs its time: the bar that waited does not take its place a turn later.
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() == QStringLiteral("danger|Only a number can be entered here|"));
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(AppSnackBar::currentKey(), QStringLiteral("danger|Only a number can be entered here|"));
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() == QStringLiteral("info|Added|"));
    EXPECT_TRUE(record.take(QStringLiteral("success|Saved|")));
    EXPECT_TRUE(record.take(QStringLiteral("danger|Only a number can be entered here|"))) << record.keys().join(' ').toStdString();
    EXPECT_EQ(bars().size(), 1);
}

// The same bar asked for again while it slides out for a newer one is said again, not dropped as a
// repeat of a bar that is going.
TEST_F(SnackBarFixture, ARepeatOfABarOnItsWayOutIsShownAgain)
{
    SnackRecord record;
    QPointer<AppSnackBarView> first = slidIn(AppSnackBarType::danger, QStringLiteral("Only a number can be entered here"));
    ASSERT_TRUE(first);
    AppSnackBar::info(QStringLiteral("Added"), std::nullopt, &window); // asks the refusal to go
    ASSERT_TRUE(first->isClosing());
    record.take(QStringLiteral("danger|Only a number can be entered here|"));
    AppSnackBar::danger(QStringLiteral("Only a number can be entered here"), std::nullopt, &window);
    ASSERT_EVENTUALLY(AppSnackBar::currentKey() == QStringLiteral("info|Added|"));
    EXPECT_TRUE(record.take(QStringLiteral("danger|Only a number can be entered here|"))) << record.keys().join(' ').toStdString();
}

TEST_F(SnackBarFixture, BlankMessageShowsNoLineButKeepsItsOwnKey)
{
    showReturnedAtOnce(AppSnackBarType::success, QStringLiteral("Saved"), QStringLiteral("   "));
    ASSERT_EQ(bars().size(), 1);
    EXPECT_TRUE(bars().first()->findChild<ClampedLabel *>(QStringLiteral("snack_title")));
    EXPECT_FALSE(bars().first()->findChild<ClampedLabel *>(QStringLiteral("snack_message")));
    EXPECT_EQ(AppSnackBar::currentKey(), QStringLiteral("success|Saved|   "));
    EXPECT_FALSE(showReturnedAtOnce(AppSnackBarType::success, QStringLiteral("Saved")));  // not a repeat
}

TEST_F(SnackBarFixture, FlushBarMessageMapsToDangerOrSuccess)
{
    for (bool isError : {true, false}) {
        showFlushBarMessage(&window, QStringLiteral("Could not save"), isError);
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(bars().size() == 1);
        EXPECT_EQ(bars().first()->type(), isError ? AppSnackBarType::danger : AppSnackBarType::success);
        EXPECT_EQ(bars().first()->title(), QStringLiteral("Could not save"));
        settle();
    }
}

TEST_F(SnackBarFixture, BarFloatsAtTheTopWithItsMarginsAndTheTypeColours)
{
    showReturnedAtOnce(AppSnackBarType::warning, QStringLiteral("Check the quantity"));
    AppSnackBarView *bar = bars().value(0);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->cardGeometry().left(), 16);
    EXPECT_EQ(bar->cardGeometry().top(), 12);
    EXPECT_EQ(bar->cardGeometry().width(), 1280 - 32);
    EXPECT_EQ(AppSnackBar::_backgroundFor(AppSnackBarType::warning).rgba(), 0xFFFEF3C7u);
    EXPECT_EQ(AppSnackBar::accentFor(AppSnackBarType::danger).rgba(), 0xFFE25A4Fu);
    EXPECT_EQ(toString(AppSnackBarType::info), QStringLiteral("AppSnackBarType.info"));
}

TEST(SnackBarWithoutWindow, NothingIsShownWithoutAHost)
{
    if (QApplication::activeWindow())
        GTEST_SKIP() << "a window is active";
    const int sequence = AppSnackBar::sequence();
    bool done = false;
    QCoro::connect(AppSnackBar::success(QStringLiteral("Saved")), qApp, [&done] { done = true; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(done);
    EXPECT_EQ(AppSnackBar::sequence(), sequence);
    EXPECT_FALSE(AppSnackBar::isShowing());
}

TEST_F(SnackBarFixture, BarsWaitingOnAHostEndWhenTheHostIsDestroyedAndTheNextBarShows)
{
    // Long enough that only the host's destruction can end the waits within the case.
    AppSnackBar::setTiming({600'000, 0, 600'000});
    auto *host = new QWidget;  // a window of its own: a bar is hosted by its context's window
    host->resize(800, 600);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
    auto shown = std::make_shared<bool>(false), waiting = std::make_shared<bool>(false);
    QCoro::connect(AppSnackBar::show(host, QStringLiteral("Saved"), AppSnackBarType::success), &window, [shown] { *shown = true; });
    QCoro::connect(AppSnackBar::show(host, QStringLiteral("Failed"), AppSnackBarType::danger), &window, [waiting] { *waiting = true; });
    QCoreApplication::processEvents();
    ASSERT_FALSE(*shown || *waiting);

    delete host;
    ASSERT_EVENTUALLY(*shown && *waiting);
    EXPECT_FALSE(AppSnackBar::isShowing()) << "a bar gone with its host no longer holds the channel";
    AppSnackBar::setTiming({200, 0, 300});
    EXPECT_FALSE(showReturnedAtOnce(AppSnackBarType::info, QStringLiteral("Synced")));
    EXPECT_EQ(bars().size(), 1);
}
