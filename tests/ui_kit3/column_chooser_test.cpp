/*
 * Checks the column picker in three ways: the geometry of its panel as plain numbers, the
 * selection driven through direct calls, and mouse clicks on a shown window. A pick goes out on
 * two paths, a store shared by the whole process and the chooser's own callback, and the fixture
 * keeps the last value from either. Choosers are children of the fixture's window, which deletes
 * them.
 */
#include "core/widgets/custom_btn_single_select_dropdown.h"
#include "core/widgets/custom_one_select_dropdown.h"

#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using Placement = CustomMultiSelectDropdown::Placement;

struct Stored {
    QString key;
    QStringList selection;
};

struct ColumnChooser : ::testing::Test {
    QWidget window;
    std::optional<Stored> stored;
    QStringList delivered;
    void SetUp() override
    {
        window.resize(1280, 720);
        // The store outlives the fixture while this lambda holds the fixture's address, so
        // TearDown has to empty it before the object goes away.
        CustomMultiSelectDropdown::selectionStore() = [this](const QString &key, const QStringList &s) { stored = Stored{key, s}; };
    }
    void TearDown() override { CustomMultiSelectDropdown::selectionStore() = {}; }
    // Without a key the picks are stored under "employee".
    CustomMultiSelectDropdown *chooser(QStringList selected, std::optional<QString> key = std::nullopt)
    {
        return new CustomMultiSelectDropdown({"A", "B", "C", "D"}, std::move(selected),
                                             [this](const QStringList &s) { delivered = s; }, std::move(key), &window);
    }
};

} // namespace

TEST(ColumnChooserPanel, Placement)
{
    struct Case {
        const char *name;
        QRect button;
        QSize window;
        int topInset;
        // Left to right the panel starts 80 before the button's x, right to left 20 before it,
        // then stays 8 from the window's sides: 20 - 80 becomes 8, and 1250 - 20 is cut to 1280 -
        // 160 - 8 = 1112.
        bool rtl;
        Placement expected;
    };
    const QSize wide(1280, 720), low(1280, 300);
    // The gap to the button is 8, so the first top is 100 + 30 + 8 = 138. The second row has 720 -
    // 438 = 282 left and loses height. The third has 82 below, so it goes above: 232 + 360 = 600 -
    // 8. In the fourth, 142 below beats 112 above.
    const Case cases[] = {
        {"below", QRect(600, 100, 40, 30), wide, 0, false, {520, 138, 160, 360}},
        {"below, limited by the room", QRect(600, 400, 40, 30), wide, 0, false, {520, 438, 160, 282}},
        {"above with under 170 below", QRect(600, 600, 40, 30), wide, 0, false, {520, 232, 160, 360}},
        {"neither has 170: below is larger", QRect(600, 120, 40, 30), low, 0, false, {520, 158, 160, 142}},
        {"neither has 170: above is larger", QRect(600, 160, 40, 30), low, 0, false, {520, 2, 160, 150}},
        {"the top kept inside the inset", QRect(100, 120, 40, 30), QSize(400, 200), 40, false, {20, 48, 160, 64}},
        {"right to left", QRect(600, 100, 40, 30), wide, 0, true, {580, 138, 160, 360}},
        {"8 from the left edge", QRect(20, 100, 40, 30), wide, 0, false, {8, 138, 160, 360}},
        {"8 from the right edge", QRect(1250, 100, 40, 30), wide, 0, true, {1112, 138, 160, 360}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CustomMultiSelectDropdown::placePanel(c.button, c.window, c.topInset, 0, c.rtl), c.expected) << c.name;
}

TEST_F(ColumnChooser, AnEmptySelectionMeansEveryColumnAndTicksAppend)
{
    CustomMultiSelectDropdown *c = chooser({});
    EXPECT_EQ(c->selected(), (QStringList{"A", "B", "C", "D"}));
    c->toggle("B");
    EXPECT_EQ(delivered, (QStringList{"A", "C", "D"}));
    c->toggle("B");
    EXPECT_EQ(delivered, (QStringList{"A", "C", "D", "B"})); // the tick order, not the option order
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->key, "employee");
    EXPECT_EQ(stored->selection, delivered);

    // Built again with equal lists the choice stays; with other lists it starts over.
    c->reconfigure({"A", "B", "C", "D"}, {});
    // The lists are compared with those passed before, not with the current ticks, so an empty
    // selection does not bring back all four columns here.
    EXPECT_EQ(c->selected(), (QStringList{"A", "C", "D", "B"}));
    c->reconfigure({"A", "B", "C", "D"}, {"C"});
    EXPECT_EQ(c->selected(), QStringList{"C"});

    CustomMultiSelectDropdown *keyed = chooser({"D"}, QStringLiteral("inventory_columns"));
    keyed->toggle("A");
    EXPECT_EQ(stored->key, "inventory_columns");
    EXPECT_EQ(delivered, (QStringList{"D", "A"}));
}

TEST_F(ColumnChooser, ThePanelStaysOpenOnTicksAndClosesOnTheTitleOrOutside)
{
    auto *column = new QVBoxLayout(&window);
    CustomMultiSelectDropdown *c = chooser({"A", "C"});
    column->addWidget(c, 0, Qt::AlignLeft | Qt::AlignBottom);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    c->toggleDropdown();
    ASSERT_TRUE(c->menu());
    QWidget *panel = c->menu();
    EXPECT_GE(panel->x(), 8);
    EXPECT_GE(panel->y(), 0);
    EXPECT_LE(panel->geometry().bottom(), window.height()); // the button is at the bottom: the panel opens above
    EXPECT_LT(panel->y(), c->mapTo(&window, QPoint()).y());
    QWidget *rowB = panel->findChild<QWidget *>("column_option_1");
    ASSERT_TRUE(rowB);
    QTest::mouseClick(rowB, Qt::LeftButton);
    // B joins at the end although its row lies between A and C.
    EXPECT_EQ(delivered, (QStringList{"A", "C", "B"}));
    ASSERT_TRUE(c->isOpen());
    QTest::mouseClick(panel->findChild<QWidget *>("columns_menu_title"), Qt::LeftButton);
    EXPECT_FALSE(c->isOpen());

    c->toggleDropdown(); // reopened: the ticks are kept
    ASSERT_TRUE(c->menu());
    EXPECT_EQ(c->selected(), (QStringList{"A", "C", "B"}));
    // The top right corner is far from the panel, which opens near the left edge, so the overlay
    // gets the click.
    QTest::mouseClick(window.findChild<DropdownOverlay *>(), Qt::LeftButton, {}, QPoint(1270, 10));
    EXPECT_FALSE(c->isOpen());
}
