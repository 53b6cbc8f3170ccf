/*
 * Checks small interface elements one by one: buttons, card grid, check box, form actions, tabs
 * and text helpers. Widgets are built, resized or clicked, then compared by what they report and
 * by which callback ran. Window width decides many of the outcomes, so such widgets are placed in
 * a window of a set size. Language, dark mode, snack bar timing and the jump handler are shared by
 * the whole process, so a test that changes one puts it back at its end.
 */
#include "core/localization/app_language.h"
#include "core/routers/navigation_routes.h"
#include "core/styles/common_styles/skip_button_styles.h"
#include "core/styles/dark_mode.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/bottom_title_widget.h"
#include "core/widgets/btn_widget.h"
#include "core/widgets/custom_check_box.h"
#include "core/widgets/custom_crud_btn.h"
#include "core/widgets/custom_gird_view.h"
#include "core/widgets/custom_loading_widget.h"
#include "core/widgets/custom_tabs_widget.h"
#include "core/widgets/form_small_actions_btns.h"
#include "core/widgets/shared_enums.h"

#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/eventually.h"

TEST(BtnWidget, DimmedByTheEnabledFlagOrElseByAMissingCallback)
{
    int taps = 0;
    auto tap = [&taps] { ++taps; };
    struct Case { bool hasTap; std::optional<bool> enabled; bool dimmed; };
    // The flag wins when it is given: {false, true} has no callback yet is not dimmed, {true,
    // false} has one and is. Only without a flag does a missing callback dim the button.
    const Case cases[] = {{false, std::nullopt, true}, {true, std::nullopt, false}, {false, true, false}, {true, false, true}};
    for (const Case &c : cases) {
        BtnWidget::Args args;
        args.icon = QStringLiteral("close");
        if (c.hasTap)
            args.onTap = tap;
        args.enabled = c.enabled;
        BtnWidget b(args);
        EXPECT_EQ(b.isDimmed(), c.dimmed);
    }
    BtnWidget::Args args;
    args.onTap = tap;
    args.enabled = false;
    BtnWidget b(args);
    // No layout sizes this button, and mouseClick() aims at the middle of its rectangle, so it
    // gets its preferred size first.
    b.resize(b.sizeHint());
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(taps, 1);  // a given callback runs even while drawn disabled
}

TEST(BtnWidget, CaptionOnlyOnDesktopWindows)
{
    QWidget window;
    BtnWidget::Args args;
    args.icon = QStringLiteral("printer");
    args.label = QStringLiteral("Print");
    auto *b = new BtnWidget(args, &window);
    window.resize(1200, 700);
    EXPECT_TRUE(b->showsLabel());
    const int wide = b->sizeHint().width();
    // 1200 is the narrowest width here that shows the caption and 1199 already hides it. The same
    // button gives both answers, so it follows its window after construction.
    window.resize(1199, 700);
    EXPECT_FALSE(b->showsLabel());
    EXPECT_EQ(b->sizeHint().width(), 24 + 22);
    EXPECT_GT(wide, 24 + 22 + 4);
}

TEST(BottomTitleWidget, TruncatesTheValueToAnIndex)
{
    const QStringList labels{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar")};
    // The fraction is cut off, not rounded: 2.7 gives index 2, "Mar", where rounding would give 3,
    // past the end of the list.
    EXPECT_EQ(BottomTitleWidget::labelFor(2.7, labels), QStringLiteral("Mar"));
    EXPECT_EQ(BottomTitleWidget::labelFor(0, labels), QStringLiteral("Jan"));
    // Values whose index falls outside 0 to 2 give an empty label instead of a failed lookup, and
    // a widget built on such a value takes no room.
    EXPECT_EQ(BottomTitleWidget::labelFor(-1, labels), QString());
    EXPECT_EQ(BottomTitleWidget::labelFor(3, labels), QString());
    EXPECT_EQ(BottomTitleWidget(3, labels).sizeHint(), QSize(0, 0));
}

TEST(CustomGirdView, ColumnsAndAspectRatioFollowWidthAndCount)
{
    struct Case { int width; int cards; int columns; double ratio; };
    // Few cards limit the columns: at 1280, 2 cards give 2 columns at ratio 4.5, while 5 cards
    // give 4 at 3.0. Columns do not simply grow with the width: 900 gives 3 but 1100 only 2.
    const Case cases[] = {{1280, 2, 2, 4.5}, {1280, 5, 4, 3.0}, {1280, 0, 0, 4.5}, {900, 5, 3, 3.0}, {600, 5, 2, 3.0}, {1100, 5, 2, 3.0}};
    for (const Case &c : cases) {
        QWidget window;
        window.resize(c.width, 700);
        QList<DepartmentEntity> items;
        for (int i = 0; i < c.cards; ++i)
            items.append({QStringLiteral("Card %1").arg(i), QStringLiteral("/route_%1").arg(i)});
        auto *grid = new CustomGirdView(items, &window);
        EXPECT_EQ(grid->columns(), c.columns) << c.width << " " << c.cards;
        EXPECT_DOUBLE_EQ(grid->aspectRatio(), c.ratio) << c.width << " " << c.cards;
        // No cards means 0 columns, so the height cannot come from dividing the cards into rows;
        // it has to be 0.
        if (c.cards == 0)
            EXPECT_EQ(grid->heightForWidth(800), 0);
    }
}

TEST(CustomGirdView, ReadyCardsOpenTheirRouteAndOthersSayComingSoon)
{
    // Short enough for the bar to run out within the test, yet it must still be current when its
    // type and title are read.
    AppSnackBar::setTiming({100, 0, 150});
    activeLanguageObs().set(AppLanguage::English);
    QStringList opened;
    // Records the route in place of navigating. The handler refers to a local list, so it has to
    // be replaced before the test returns.
    NavigationRoutes::setJumpHandler([&opened](const QString &r) { opened.append(r); });
    QWidget window;
    window.resize(1280, 720);
    // The true after the Loans route marks that card as not ready; the Sales card leaves it out
    // and opens its route.
    auto *grid = new CustomGirdView({{QStringLiteral("Sales"), QStringLiteral("/sales")}, {QStringLiteral("Loans"), QStringLiteral("/loans"), true}}, &window);
    // No layout is involved, so the grid is sized by hand, with the height that belongs to a width
    // of 1000. The cards need real rectangles for the clicks to land.
    grid->setGeometry(0, 0, 1000, grid->heightForWidth(1000));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto cards = grid->findChildren<AppTappable *>(QStringLiteral("department_card"));
    ASSERT_EQ(cards.size(), 2);
    QTest::mouseClick(cards[0], Qt::LeftButton);
    QTest::mouseClick(cards[1], Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("/sales")});
    ASSERT_TRUE(AppSnackBar::currentBar());
    EXPECT_EQ(AppSnackBar::currentBar()->type(), AppSnackBarType::info);
    EXPECT_EQ(AppSnackBar::currentBar()->title(), QStringLiteral("Coming soon!"));
    // Lets the bar end while its window still exists and before the timing is put back.
    ASSERT_EVENTUALLY(!AppSnackBar::isShowing());
    NavigationRoutes::setJumpHandler({});
    activeLanguageObs().set(AppLanguage::Arabic);
    AppSnackBar::setTiming({});
}

TEST(CustomCheckBox, ReportsTheOppositeAndKeepsNoStateOfItsOwn)
{
    std::vector<bool> reported;
    CustomCheckBox box(false, [&reported](bool v) { reported.push_back(v); });
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(reported, std::vector<bool>{true});
    // The click reported true, but the box stays false until its owner calls setValue(). That is
    // why the next click, after setValue(true), reports false.
    EXPECT_FALSE(box.value());
    EXPECT_FALSE(box.isChecked());
    box.setValue(true);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));

    // With no callback there is nobody to answer the click, so the value stays as it was given.
    CustomCheckBox inert(true);
    QTest::mouseClick(&inert, Qt::LeftButton);
    EXPECT_TRUE(inert.value());
    EXPECT_EQ(inert.size(), QSize(26, 26));
}

TEST(FormSmallActionsBtns, WhileLoadingCancelDoesNothingAndSaveShowsTheSpinner)
{
    int saves = 0, cancels = 0;
    QWidget window;
    window.resize(1280, 720);
    auto *column = new QVBoxLayout(&window);
    FormSmallActionsBtns::Args args;
    args.onSave = [&saves] { ++saves; };
    args.onCancel = [&cancels] { ++cancels; };
    auto *form = new FormSmallActionsBtns(args, &window);
    column->addWidget(form);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(form->findChild<CustomCrudBtn *>(QStringLiteral("form_save")), Qt::LeftButton);
    QTest::mouseClick(form->findChild<CustomCrudBtn *>(QStringLiteral("form_cancel")), Qt::LeftButton);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_DOUBLE_EQ(form->buttonPadding(), 46);

    form->setLoading(true);
    // Objects given to deleteLater() go only when their deletion event is handled, and no event
    // loop runs here. Without this flush a replaced save button could still be found by its name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->findChild<CustomCrudBtn *>(QStringLiteral("form_save")));
    auto *saving = form->findChild<QWidget *>(QStringLiteral("form_save_loading"));
    ASSERT_TRUE(saving);
    EXPECT_TRUE(saving->findChild<CustomLoadingWidget *>());
    auto *cancel = form->findChild<CustomCrudBtn *>(QStringLiteral("form_cancel"));
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Still 1 from the click made before loading: the button is there, but its click is ignored.
    EXPECT_EQ(cancels, 1);
    window.resize(1000, 720);
    // The padding follows the window after construction as well: 46 at a width of 1280, 26 at
    // 1000.
    EXPECT_DOUBLE_EQ(form->buttonPadding(), 26);
}

TEST(CustomTabsWidget, TapsReportTheIndexAndOnlyTheSelectedTabIsBold)
{
    QWidget window;
    window.resize(1280, 720);
    // Starts at -1, which is no tab's index, so a tap that reports nothing cannot pass for one on
    // the first tab.
    int tapped = -1;
    auto *tabs = new CustomTabsWidget(1, [&tapped](int i) { tapped = i; }, {{QStringLiteral("In")}, {QStringLiteral("Out")}, {QStringLiteral("All")}}, &window);
    tabs->setGeometry(0, 0, 600, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto items = tabs->items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[1]->isSelected());
    EXPECT_EQ(items[1]->textFont().weight(), QFont::Bold);
    EXPECT_EQ(items[0]->textFont().weight(), QFont::Normal);
    EXPECT_EQ(items[1]->selectedMargin(), 0);  // flat, desktop
    QTest::mouseClick(items[2], Qt::LeftButton);
    EXPECT_EQ(tapped, 2);

    TabItem::Args args{QStringLiteral("Tab"), true};
    auto *raised = new TabItem(args, &window);
    // The tabs above have a margin of 0; this one has a margin that depends on the window, 16 at a
    // width of 1280 and 2 at 800.
    EXPECT_EQ(raised->selectedMargin(), 16);
    args.contrast = true;
    auto *contrast = new TabItem(args, &window);
    EXPECT_EQ(contrast->textColor().rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(raised->textColor().rgba(), 0xFF000000u);
    window.resize(800, 720);
    EXPECT_EQ(raised->selectedMargin(), 2);
}

TEST(SkipButtonStyles, ValuesAreComputedOnceAndKept)
{
    // Read before the switch to dark mode, so that equality afterwards shows the colour is kept
    // rather than worked out again.
    const QColor fill = SkipButtonStyles::decoration().color;
    setIsDarkMode(true);
    EXPECT_EQ(SkipButtonStyles::decoration().color, fill);
    setIsDarkMode(false);
    // QColor stores alpha as a rounded integer, so 0.96 comes back only nearly the same; hence the
    // tolerance.
    EXPECT_NEAR(fill.alphaF(), 0.96, 0.01);
    EXPECT_EQ(SkipButtonStyles::textStyle().color.rgba(), 0xFF0277BFu);
    EXPECT_EQ(SkipButtonStyles::textStyle().fontWeight, 700);
    EXPECT_EQ(SkipButtonStyles::margin().start, 0);
    EXPECT_NEAR(SkipButtonStyles::decoration().borderColor.alphaF(), 0.1, 0.01);
}

TEST(SharedEnums, TextFormsAreTheEnumerationNameAndMember)
{
    // The dot is part of the contract: the screenshots test splits this text there to name its
    // picture files.
    EXPECT_EQ(toString(ConfirmKind::danger), QStringLiteral("ConfirmKind.danger"));
    EXPECT_EQ(toString(AppSnackBarType::warning), QStringLiteral("AppSnackBarType.warning"));
    EXPECT_EQ(toString(UserType::employee), QStringLiteral("UserType.employee"));
    EXPECT_EQ(toString(PurchasingItemsScreenType::refund), QStringLiteral("PurchasingItemsScreenType.refund"));
}
