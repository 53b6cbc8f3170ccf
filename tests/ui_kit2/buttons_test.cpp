/*
 * Drives two kinds of button in a shown window with synthetic mouse clicks and checks whether a
 * click reaches its action, how opacity, size and colours change, and that captions fit. The
 * fixture owns the window and a tap counter; its helpers put a button in the column and hand out a
 * callback that raises the counter, so a test reads taps to learn whether an action ran. The fade
 * duration and the dark flag outlive a single test, so a test that changes one sets it again
 * before it ends.
 */
#include "core/styles/dark_mode.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/custom_loading_widget.h"

#include <QGraphicsEffect>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/app_fonts.h"
#include "support/eventually.h"

namespace {
struct ButtonFixture : ::testing::Test {
    QWidget window;
    QVBoxLayout *column = new QVBoxLayout(&window);
    int taps = 0;

    void SetUp() override { window.resize(1280, 720); }
    // The window is the button's parent and deletes it. The wait for exposure comes before the
    // return, so the caller's clicks go to a window already on screen.
    CustomButton *add(CustomButton::Args args)
    {
        auto *b = new CustomButton(std::move(args), &window);
        column->addWidget(b, 0, Qt::AlignHCenter);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return b;
    }
    // The callback holds a pointer to the fixture. That works because the buttons keeping it are
    // children of window, a member of the same fixture.
    CustomButton::Callback counter()
    {
        return [this] { ++taps; };
    }
};
}

TEST_F(ButtonFixture, WithoutAnActionItFadesTo40PercentAndIgnoresTaps)
{
    // Assigns through a returned reference, so the shorter fade holds for later fades of all these
    // buttons until it is set again.
    CustomButton::fadeDurationMs() = 40;
    CustomButton *b = add({QStringLiteral("Add Item")});
    EXPECT_TRUE(b->isDisabled());
    EXPECT_DOUBLE_EQ(b->currentOpacity(), 0.4);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    EXPECT_NE(b->cursor().shape(), Qt::PointingHandCursor);

    b->setTapAction(counter());  // fades back in
    ASSERT_EVENTUALLY(b->currentOpacity() == 1.0);
    // taps is still 0 here, so the 1 below can come only from this click.
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
    b->setTapAction({});
    // 0.4 has no exact binary form, so it is compared within 1e-9; 1.0 is exact and can be tested
    // with ==.
    ASSERT_EVENTUALLY(std::abs(b->currentOpacity() - 0.4) < 1e-9);
    CustomButton::fadeDurationMs() = 400;
}

// A button at full opacity paints itself; only a faded one (or one fading) goes through its opacity
// effect, which on a scrolled page drew a button that had waited for a send shifted down to a thin
// strip of itself.
TEST_F(ButtonFixture, AtFullOpacityTheButtonPaintsItselfAfterEveryFade)
{
    CustomButton::fadeDurationMs() = 40;
    CustomButton *b = add({QStringLiteral("Send notification"), counter()});
    QGraphicsEffect *effect = b->graphicsEffect();
    ASSERT_NE(effect, nullptr);
    // One effect object is kept and switched on and off. Installing a new one would delete it, as
    // QWidget owns its effect, and leave this pointer dangling.
    EXPECT_FALSE(effect->isEnabled());
    // Waiting for a send, as the notice page has it: loading and without its action, it fades out.
    b->setLoading(true);
    b->setTapAction({});
    // No events have run since the action was taken away, so the effect must be on from the very
    // start of the fade.
    EXPECT_TRUE(effect->isEnabled());
    ASSERT_EVENTUALLY(std::abs(b->currentOpacity() - 0.4) < 1e-9);
    EXPECT_TRUE(effect->isEnabled());
    b->setLoading(false); // sent: back to full
    b->setTapAction(counter());
    ASSERT_EVENTUALLY(b->currentOpacity() == 1.0 && !effect->isEnabled());
    // No events run between these two calls, so the fade turns round at its start. The effect must
    // be switched off again although the opacity has hardly moved.
    b->setTapAction({});
    b->setTapAction(counter()); // a fade cut short ends at full all the same
    ASSERT_EVENTUALLY(b->currentOpacity() == 1.0 && !effect->isEnabled());
    // With a duration of 0 the change is complete when setTapAction returns, so the checks below
    // need no wait.
    CustomButton::fadeDurationMs() = 0;
    b->setTapAction({});
    EXPECT_TRUE(effect->isEnabled());
    b->setTapAction(counter());
    EXPECT_FALSE(effect->isEnabled());
    CustomButton::fadeDurationMs() = 400;
}

TEST_F(ButtonFixture, WhileLoadingASpinnerTakesItsPlaceAndTapsDoNothing)
{
    CustomButton::Args args{QStringLiteral("Save"), counter()};
    args.isLoading = true;
    CustomButton *b = add(args);
    auto *spinner = b->findChild<CustomLoadingWidget *>(QStringLiteral("custom_button_spinner"));
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->size(), QSize(40, 40));
    // The button keeps its size while loading: nothing moves under the pointer.
    const QSize loadingHint = b->sizeHint();
    EXPECT_GT(loadingHint.width(), 40);
    // Lets the layout hand out the width first, so the rectangle stored next is not the one from
    // before the layout ran.
    ASSERT_EVENTUALLY(b->width() > 40);
    const QRect loadingGeometry = b->geometry();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(taps, 0);

    b->setLoading(false);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_EQ(b->sizeHint(), loadingHint);
    // A layout request is a posted event. Without this turn the geometry would look unchanged even
    // if the button had asked for another size.
    QCoreApplication::processEvents();
    EXPECT_EQ(b->geometry(), loadingGeometry);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST_F(ButtonFixture, FullWidthSpansCompactWindowsOnlyAndPaddingFollowsTheWidthClass)
{
    CustomButton::Args args{QStringLiteral("Refresh"), counter()};
    args.fullWidth = true;
    CustomButton *b = add(args);
    const int desktopWidth = b->sizeHint().width();
    EXPECT_LT(desktopWidth, 400);
    window.resize(700, 600);
    b->updateGeometry();
    EXPECT_EQ(b->sizeHint().width(), 700);
    args.fullWidth = false;
    b->setArgs(args);
    // The padding on each side drops from 24 to 16 in the 700 pixel window, so the hint shrinks by
    // 16: 120 would become 104.
    EXPECT_EQ(b->sizeHint().width(), desktopWidth - 2 * 24 + 2 * 16);
}

TEST_F(ButtonFixture, CaptionIsBoldByDefaultAndSemiboldWithAGivenColour)
{
    CustomButton *plain = add({QStringLiteral("Send"), counter()});
    EXPECT_EQ(plain->captionFont().weight(), QFont::Bold);
    EXPECT_EQ(plain->captionColor().rgba(), 0xFFFFFFFFu);
    setIsDarkMode(true);
    // Without a given text colour the caption colour is looked up at each call, so the same button
    // answers differently right after the flag changes.
    EXPECT_EQ(plain->captionColor().rgba(), 0xFF181D25u);
    setIsDarkMode(false);
    CustomButton::Args args{QStringLiteral("Send"), counter()};
    args.textColor = Qt::black;
    CustomButton *coloured = add(args);
    EXPECT_EQ(coloured->captionFont().weight(), QFont::DemiBold);
}

TEST_F(ButtonFixture, CrudButtonIsInertWithoutActionAndUsesThemeDefaults)
{
    auto *inert = new CustomCrudBtn({QStringLiteral("Cancel")}, &window);
    column->addWidget(inert);
    auto *live = new CustomCrudBtn({QStringLiteral("Save"), QColor(), QColor(), 12, 26, std::nullopt, 700, counter()}, &window);
    column->addWidget(live);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // inert was given no callback, so this click must pass without trying to call one.
    QTest::mouseClick(inert, Qt::LeftButton);
    QTest::mouseClick(live, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(inert->fillColor().rgba(), 0xFF0277BFu);
    EXPECT_EQ(inert->labelColor().rgba(), 0xFFF4F4F4u);
    setIsDarkMode(true);
    EXPECT_EQ(inert->labelColor().rgba(), 0xFF1F252Fu);
    setIsDarkMode(false);
    EXPECT_EQ(live->cursor().shape(), Qt::PointingHandCursor);
}

// A crud button laid out at the width it asks for shows its whole caption: with the caption's width
// rounded to whole pixels, "إلغاء" came out as "إلغ…" in the payment form.
TEST_F(ButtonFixture, ACrudButtonAsWideAsItAsksShowsItsWholeCaption)
{
    loadAppFontsForShots();
    const QStringList labels{QStringLiteral("إلغاء"), QStringLiteral("حفظ"), QStringLiteral("Cancel"), QStringLiteral("Save"),
                             QStringLiteral("İptal"), QStringLiteral("Kaydet")};
    for (const double padding : {26.0, 40.0, 12.5})
        for (const QString &label : labels) {
            CustomCrudBtn button({label, QColor(), QColor(), 12, padding});
            QFont font = button.font();
            // The test measures the caption itself and does not look at what the button paints, so
            // this size has to match the one the button draws with.
            font.setPixelSize(14);
            // int() drops the fraction: a padding of 12.5 takes off 2 * 12 = 24 pixels.
            const int inside = button.sizeHint().width() - 2 * int(padding);
            // elidedText gives back the same text only when it fits the width, so equality means
            // nothing was cut.
            EXPECT_EQ(QFontMetrics(font).elidedText(label, Qt::ElideRight, inside), label)
                << label.toStdString() << " with padding " << padding;
        }
}
