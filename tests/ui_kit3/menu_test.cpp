/*
 * Drives the dropdown button as a filter menu and as an action menu, then inside the header bar,
 * and checks how a plain QMenu is moved back into its window. The tests click widgets found by
 * object name, so those names and the zero-based entry numbers are part of what is checked.
 * Positions depend on a finished layout, which is why the window is shown and exposed before the
 * first click. Callbacks write into locals of the test, which are read after the clicks.
 */
#include "core/localization/app_language.h"
#include "core/widgets/custom_btn_single_select_dropdown.h"
#include "core/widgets/custom_one_select_dropdown.h"
#include "core/widgets/popup_placement.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
struct MenuFixture : ::testing::Test {
    QWidget window;
    // Must stay declared after window, because the initializer installs the layout on it.
    QVBoxLayout *column = new QVBoxLayout(&window);
    void SetUp() override { window.resize(1280, 720); }
    // Call it after the test has added its widgets: the stretch goes in last and pushes them to
    // the top, leaving room for a menu below.
    void show()
    {
        column->addStretch();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Needs an open menu, since menu() is dereferenced. Gives null when no entry has that number.
    static QWidget *entry(CustomBtnSingleSelectDropdown *m, int i)
    {
        return m->menu()->findChild<QWidget *>(QStringLiteral("menu_entry_%1").arg(i));
    }
    // Entries keep a hidden check label when unmarked, so counting labels alone would be wrong.
    // isVisibleTo asks whether a label would show if the menu did.
    static int checks(CustomBtnSingleSelectDropdown *m)
    {
        int n = 0;
        for (QLabel *l : m->menu()->findChildren<QLabel *>(QStringLiteral("menu_entry_check")))
            n += l->isVisibleTo(m->menu()) ? 1 : 0;
        return n;
    }
};
}

TEST_F(MenuFixture, FilterMenuMovesTheMarkStaysOpenAndReportsEveryPick)
{
    QStringList picks;
    CustomBtnSingleSelectDropdown::Args a;
    a.items = {{QStringLiteral("all")}, {QStringLiteral("Sara")}, {QStringLiteral("Omar")}};
    a.selectedName = QStringLiteral("all");
    a.onChanged = [&](const QString &n) { picks << n; };
    auto *menu = new CustomBtnSingleSelectDropdown(a, &window);
    column->addWidget(menu, 0, Qt::AlignLeading);
    show();
    EXPECT_EQ(menu->triggerIcon(), QStringLiteral("filter"));
    EXPECT_EQ(menu->triggerCaption(), tx(u"الفلترة", u"Filter", u"Filtrele"));
    QTest::mouseClick(menu->trigger(), Qt::LeftButton);
    ASSERT_TRUE(menu->isOpen());
    EXPECT_TRUE(menu->menu()->findChild<QLabel *>("menu_heading"));
    EXPECT_EQ(menu->menu()->width(), 220);
    EXPECT_EQ(menu->menu()->y(), menu->trigger()->mapTo(&window, QPoint()).y() + menu->trigger()->height() + 20);
    QTest::mouseClick(entry(menu, 1), Qt::LeftButton);
    // Lets queued events run first, so that a close posted by the click would be noticed here.
    QApplication::processEvents();
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->selectedName(), QStringLiteral("Sara"));
    EXPECT_TRUE(entry(menu, 1)->findChild<QLabel *>("menu_entry_check")->isVisibleTo(menu->menu()));
    EXPECT_FALSE(entry(menu, 0)->findChild<QLabel *>("menu_entry_check")->isVisibleTo(menu->menu()));
    EXPECT_EQ(checks(menu), 1);
    // Picking the marked entry again still reports it, hence "Sara" twice in the list.
    QTest::mouseClick(entry(menu, 1), Qt::LeftButton);
    EXPECT_EQ(picks, (QStringList{"Sara", "Sara"}));
    QTest::mouseClick(window.findChild<DropdownOverlay *>(), Qt::LeftButton, {}, QPoint(1200, 700));
    EXPECT_FALSE(menu->isOpen());
    // The path is joined from adjacent literals, so the macro has to be a string literal. The
    // picture is for looking at; nothing compares it.
    window.grab().save(QStringLiteral(KAVELO_TEST_BINARY_DIR "/menu-closed.png"));
}

TEST_F(MenuFixture, ActionEntriesCloseTheMenuBeforeTheirActionAndIconlessEntriesHaveNoGap)
{
    // Starts as true so that the check below also fails when the action never runs.
    bool openDuringAction = true;
    int runs = 0;
    CustomBtnSingleSelectDropdown *menu = nullptr;
    CustomBtnSingleSelectDropdown::Args a;
    a.isActionMenu = true;
    // Captures the variable menu by reference while it is still null; it is assigned before the
    // first click can run the action.
    DropdownItem pdf{QStringLiteral("PDF"), QStringLiteral("pdf"), true, {}, [&] {
                         openDuringAction = menu->isOpen();
                         ++runs;
                     }};
    // Has neither icon nor action: no icon label may be created for it, yet clicking it must still
    // close the menu.
    DropdownItem bare{QStringLiteral("Nothing"), std::nullopt, true};
    a.items = {pdf, bare};
    menu = new CustomBtnSingleSelectDropdown(a, &window);
    column->addWidget(menu, 0, Qt::AlignLeading);
    show();
    EXPECT_EQ(menu->triggerIcon(), QStringLiteral("download"));
    QTest::mouseClick(menu->trigger(), Qt::LeftButton);
    EXPECT_FALSE(menu->menu()->findChild<QLabel *>("menu_heading"));
    EXPECT_TRUE(entry(menu, 0)->findChild<QLabel *>("menu_entry_icon"));
    EXPECT_FALSE(entry(menu, 1)->findChild<QLabel *>("menu_entry_icon"));
    QTest::mouseClick(entry(menu, 0), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(openDuringAction);
    EXPECT_FALSE(menu->isOpen());
    QTest::mouseClick(menu->trigger(), Qt::LeftButton);
    QTest::mouseClick(entry(menu, 1), Qt::LeftButton);
    EXPECT_FALSE(menu->isOpen());
    QTest::mouseClick(menu->trigger(), Qt::LeftButton);
    QTest::mouseClick(menu->trigger(), Qt::LeftButton);  // a second tap on the trigger closes
    EXPECT_FALSE(menu->isOpen());
}

TEST_F(MenuFixture, RightToLeftMenuMovesSixtyToTheLeft)
{
    window.setLayoutDirection(Qt::RightToLeft);
    CustomBtnSingleSelectDropdown::Args a;
    a.items = {{QStringLiteral("all")}};
    auto *menu = new CustomBtnSingleSelectDropdown(a, &window);
    // Centred, so that 60 to the left of the trigger is still inside the window.
    column->addWidget(menu, 0, Qt::AlignCenter);
    show();
    QTest::mouseClick(menu->trigger(), Qt::LeftButton);
    EXPECT_EQ(menu->menu()->x(), menu->trigger()->mapTo(&window, QPoint()).x() - 60);
    QWidget *row = entry(menu, 0);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isVisible());
    EXPECT_GT(row->height(), 20);
    // Maps the row into the menu's coordinates to prove that it lies wholly within the menu, not
    // just that it exists.
    EXPECT_TRUE(QRect(QPoint(), menu->menu()->size()).contains(QRect(row->mapTo(menu->menu(), QPoint()), row->size())));
    window.grab().save(QStringLiteral(KAVELO_TEST_BINARY_DIR "/menu-rtl.png"));
}

TEST(HeaderActions, ExportMenuPlacementAndExportKinds)
{
    EXPECT_EQ(CustomNewHeaderActions::exportMenuLeft(true, true, 1280), std::nullopt);
    EXPECT_EQ(CustomNewHeaderActions::exportMenuLeft(false, true, 800), 16);
    // The bar below sits in a window of the same 800 width, and its open menu is expected at this
    // same 640.
    EXPECT_EQ(CustomNewHeaderActions::exportMenuLeft(false, false, 800), 640);

    // The language is shared by the whole process, so it is chosen before the bar is built and set
    // to Arabic again at the end.
    activeLanguageObs().set(AppLanguage::English);
    QWidget window;
    window.resize(800, 600);
    auto *l = new QVBoxLayout(&window);
    QStringList exports;
    CustomNewHeaderActions::Args a;
    a.title = QStringLiteral("Stocktaking");
    a.columns = {"A", "B"};
    a.onExport = [&](const QString &k) { exports << k; };
    auto *bar = new CustomNewHeaderActions(a, &window);
    l->addWidget(bar);
    l->addStretch();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CustomBtnSingleSelectDropdown *exp = bar->exportMenu();
    EXPECT_EQ(exp->triggerIcon(), QStringLiteral("printer"));
    // Each round needs the previous pick to have closed the menu, because a click on the trigger
    // of an open menu would close it and fail the assertion. Entries 0, 1 and 2 report "pdf",
    // "excel" and "print".
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(exp->trigger(), Qt::LeftButton);
        ASSERT_TRUE(exp->isOpen());
        EXPECT_EQ(exp->menu()->x(), 640);
        QTest::mouseClick(exp->menu()->findChild<QWidget *>(QStringLiteral("menu_entry_%1").arg(i)), Qt::LeftButton);
    }
    EXPECT_EQ(exports, (QStringList{"pdf", "excel", "print"}));
    activeLanguageObs().set(AppLanguage::Arabic);
}

TEST(PopupPlacement, AMenuOpenedAtTheWindowsEdgeIsMovedBackInsideIt)
{
    // A window smaller than its screen: the system keeps the menu on the screen, not in the window.
    QWidget window;
    window.setGeometry(20, 20, 400, 300);
    auto *button = new QPushButton(QStringLiteral("…"), &window);
    const struct {
        const char *name;
        Qt::LayoutDirection direction;
        // In window coordinates. At the right edge a menu starting at x 360 has 40 pixels before
        // the border at 400; at the bottom, 260 + 40 = 300 puts its top right on the border.
        QRect button;
    } cases[] = {
        {"right edge", Qt::LeftToRight, QRect(360, 10, 40, 40)},
        {"left edge", Qt::RightToLeft, QRect(0, 10, 40, 40)},
        {"bottom edge", Qt::LeftToRight, QRect(180, 260, 40, 40)},
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window.setLayoutDirection(c.direction);
        button->setGeometry(c.button);
        QMenu menu(button);
        for (const char *entry : {"Print", "PDF File", "Excel File"})
            menu.addAction(QString::fromLatin1(entry) + QStringLiteral(" — a long entry"));
        // Right to left the menu starts 120 before the button, which is at x 0, so it begins
        // outside the window.
        const QPoint below = button->mapToGlobal(QPoint(c.direction == Qt::RightToLeft ? -120 : 0, button->height()));
        menu.popup(below);
        // Comes after popup(), which returns at once and has by then given the menu a position to
        // correct.
        PopupPlacement::keepInsideWindow(&menu, button);
        // A QMenu is a window of its own with geometry in screen coordinates, so the window's area
        // is converted to match.
        const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
        EXPECT_TRUE(inside.contains(menu.geometry())) << menu.geometry().x() << "," << menu.geometry().y() << " "
                                                      << menu.width() << "x" << menu.height();
        menu.close();
    }
}
