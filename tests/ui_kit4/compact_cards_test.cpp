/*
 * Pins the look and behaviour of the compact card, the filter chip and the serial badge by
 * building each from plain values and reading back colours, sizes and child widgets. Child parts
 * are looked up by object name, so those names are part of what the tests rely on. Most checks run
 * on widgets that are not shown; the card's click checks need an exposed window. The chip test
 * covers both a timed change and an immediate one.
 */
#include "core/styles/colors_manager.h"
#include "core/widgets/app_action_chip.h"
#include "core/widgets/app_compact_list_card.h"
#include "core/widgets/clamped_label.h"
#include "core/widgets/filter_pill_chip.h"
#include "core/widgets/serial_badge.h"
#include "core/widgets/tinted_label.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/eventually.h"

TEST(AppCompactListCard, MutedCardWithoutALabelHasTheRedBorderAndFadeButNoPill)
{
    AppCompactListCard::Args args;
    args.title = QStringLiteral("INV-0001");
    args.muted = true;
    AppCompactListCard muted(args);
    EXPECT_EQ(muted.borderColor(), QColor::fromRgba(0xFFF75555));
    EXPECT_DOUBLE_EQ(muted.opacity(), 0.6);
    // findChild gives null when there is no such child, so this checks that the pill is not built
    // at all, rather than built and hidden.
    EXPECT_FALSE(muted.findChild<QWidget *>("compact_card_muted_label"));

    args.mutedLabel = QStringLiteral("Returned");
    AppCompactListCard labelled(args);
    auto *pill = labelled.findChild<TintedLabel *>("compact_card_muted_label");
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->text(), QStringLiteral("Returned"));

    // The label text stays set from the step above, so the missing pill can only come from the
    // muted flag.
    args.muted = false;
    AppCompactListCard normal(args);
    EXPECT_EQ(normal.borderColor(), ColorsManager::lightGray50());
    EXPECT_DOUBLE_EQ(normal.opacity(), 1.0);
    EXPECT_FALSE(normal.findChild<QWidget *>("compact_card_muted_label"));  // the label only shows when muted
}

TEST(AppCompactListCard, BareCardHasTitleAndChevronOnlyAndStatsKeepTheirColours)
{
    AppCompactListCard::Args bare;
    bare.title = QStringLiteral("Supplier A");
    bare.subtitle = QStringLiteral("");
    AppCompactListCard card(bare);
    EXPECT_TRUE(card.findChild<QWidget *>("compact_card_title"));
    EXPECT_TRUE(card.findChild<QWidget *>("compact_card_chevron"));
    EXPECT_FALSE(card.findChild<QWidget *>("compact_card_subtitle"));
    EXPECT_FALSE(card.findChild<QWidget *>("compact_card_actions"));
    EXPECT_FALSE(card.findChild<QWidget *>("compact_stat_0"));
    // Title, chevron, and no gaps beside them.
    EXPECT_EQ(card.layout()->count(), 2);

    // The callbacks hold these counters by reference, so they are declared before the window and
    // outlive the widgets in it.
    int taps = 0, edits = 0;
    AppCompactListCard::Args full = bare;
    full.subtitle = QStringLiteral("2026-01-01");
    full.stats = {{QStringLiteral("Qty"), QStringLiteral("3"), std::nullopt}, {QStringLiteral("Total"), QStringLiteral("30.00"), argb(0xFF07BD74)}};
    // The chip is created without a parent and is later found by searching the card, so the card
    // has to take it in as a descendant.
    full.actions = {new AppActionChip(QStringLiteral("edit"), ColorsManager::brandBlue(), [&edits] { ++edits; }, QStringLiteral("Edit"))};
    full.onTap = [&taps] { ++taps; };
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *rich = new AppCompactListCard(full, &window);
    column->addWidget(rich);
    window.resize(700, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(rich->findChild<ClampedLabel *>("compact_card_subtitle")->text(), QStringLiteral("2026-01-01"));
    // Each stat is named by its index, but the value label inside has the same name in each, so
    // the search goes through the stat first.
    const auto value = [rich](int i) { return rich->findChild<QWidget *>(QStringLiteral("compact_stat_%1").arg(i))->findChild<ClampedLabel *>("compact_stat_value"); };
    // A stat given no colour falls back to the default text colour; the second keeps the one
    // passed in.
    EXPECT_EQ(value(0)->color(), ColorsManager::blackLight900());
    EXPECT_EQ(value(1)->color(), argb(0xFF07BD74));
    auto *chip = rich->findChild<AppActionChip *>();
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Edit"));
    EXPECT_EQ(chip->findChild<TintedLabel *>("action_chip_tile")->backgroundColor(), withOpacity(ColorsManager::brandBlue(), 0.1));
    // A click on the chip must stay with the chip: edits becomes 1 while the card's own tap count
    // stays 0.
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(rich, Qt::LeftButton, {}, rich->findChild<QWidget *>("compact_card_title")->geometry().center());
    EXPECT_EQ(taps, 1);
}

TEST(FilterPillChip, TogglingAnimatesFillAndBorderOverTheGivenDuration)
{
    int taps = 0;
    // The third argument picks the smaller size: margins of 12 and 6 with a 14 pixel check here,
    // against 16 and 9 with a 16 pixel check when it is false.
    FilterPillChip chip(QStringLiteral("Cash"), false, true, [&taps] { ++taps; }, nullptr, 150);
    EXPECT_EQ(chip.animationDuration(), 150);
    const QColor idle = withOpacity(argb(0xFF767680), 0.12);
    EXPECT_EQ(chip.currentFill(), idle);
    EXPECT_EQ(chip.currentBorder(), withOpacity(ColorsManager::grayLight500(), 0.3));
    EXPECT_EQ(chip.currentMargins(), QMargins(12, 6, 12, 6));
    // The chip is never shown, so isVisible would be false in both states; isVisibleTo asks
    // whether the check would appear if the chip did.
    EXPECT_FALSE(chip.findChild<QLabel *>("filter_pill_check")->isVisibleTo(&chip));

    chip.setSelected(true);
    EXPECT_TRUE(chip.isAnimating());
    EXPECT_TRUE(chip.findChild<QLabel *>("filter_pill_check")->isVisibleTo(&chip));
    EXPECT_EQ(chip.findChild<QLabel *>("filter_pill_check")->width(), 14);
    // Read straight after the call, the fill must not have reached its end colour yet; the final
    // colours are compared only once the animation has stopped.
    EXPECT_NE(chip.currentFill(), ColorsManager::brandBlue());
    ASSERT_EVENTUALLY(!chip.isAnimating());
    EXPECT_EQ(chip.currentFill(), ColorsManager::brandBlue());
    EXPECT_EQ(chip.currentBorder(), ColorsManager::brandBlue());
    EXPECT_EQ(chip.findChild<QLabel *>("filter_pill_label")->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(chip.findChild<QLabel *>("filter_pill_label")->font().weight(), QFont::DemiBold);

    FilterPillChip instant(QStringLiteral("Card"), true, false, {}, nullptr, 0);
    EXPECT_EQ(instant.currentMargins(), QMargins(16, 9, 16, 9));
    EXPECT_EQ(instant.findChild<QLabel *>("filter_pill_check")->width(), 16);
    // With a duration of 0 the idle fill has to be in place as soon as the call returns.
    instant.setSelected(false);
    EXPECT_FALSE(instant.isAnimating());
    EXPECT_EQ(instant.currentFill(), idle);
}

TEST(SerialBadge, ScalesWithItsSizeAndShrinksAWideNumberToFit)
{
    SerialBadge standard(7, ColorsManager::brandBlue(), 36);
    EXPECT_DOUBLE_EQ(standard.radius(), 10);
    EXPECT_DOUBLE_EQ(standard.drawnFontSize(), 13);
    EXPECT_EQ(standard.size(), QSize(36, 36));

    SerialBadge wide(1234, ColorsManager::brandBlue(), 28);
    // The radius scales from 10 at size 36, so size 28 gives about 7.78.
    EXPECT_NEAR(wide.radius(), 10 * 28 / 36.0, 1e-9);
    EXPECT_LT(wide.drawnFontSize(), wide.nominalFontSize());
    // Measures the number again in the font size actually drawn; it has to fit in 28 - 6 = 22
    // pixels.
    const QFont drawn = TextStyle{QColor(), wide.drawnFontSize(), 800}.font();
    EXPECT_LE(QFontMetricsF(drawn).horizontalAdvance(QStringLiteral("1234")), 28 - 6);
}
