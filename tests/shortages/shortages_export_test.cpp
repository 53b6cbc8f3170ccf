/*
 * Checks how shortage entries are presented: as a share message, as an export table and as a card
 * in the list. The message, table and limit checks call plain functions on models built in memory,
 * so they need no database. The export and the card each have their own limit check, and one table
 * of cases holds them to the same answers. The last test shows a real card, clicks it and swaps
 * its data to see which controls appear.
 */
#include "core/localization/app_language.h"
#include "services/shortages_export/shortages_export.h"
#include "views/shortages/widgets/shortage_item_card.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <QToolButton>

namespace {

// The name doubles as the id; a quantity or note left out stays unset, which is how the tests get
// the "no value" output.
ShortageItemModel item(const QString &name, std::optional<double> quantity = {}, std::optional<QString> note = {})
{
    ShortageItemModel m;
    m.id = name;
    m.productName = name;
    m.quantity = quantity;
    m.note = note;
    return m;
}

// Filled by position. There are ten labels for nine columns, because "Reached order limit" is the
// text of a cell and not a header.
const ShortagesExportLabels kLabels{"#", "Item Name", "Quantity", "Barcode", "Note", "Added by", "Date",
                                    "Order Limit", "Reached order limit", "Purchase orders"};

} // namespace

TEST(ShortagesExportTest, TheMessageFollowsTheExampleAndItsRules)
{
    const auto count = [](int n) { return QStringLiteral("Items: %1").arg(n); };
    // The pharmacy name is trimmed, a whole quantity prints without decimals, and an entry without
    // quantity or note shows its name alone.
    EXPECT_EQ(ShortagesExport::buildShareMessage(count, "05/03/2026",
                                                 {item("Item A", 2, QStringLiteral("urgent")), item("Item B")},
                                                 QStringLiteral("  Demo Pharmacy "), "Shortages list"),
              "*Shortages list*\nDemo Pharmacy\n05/03/2026\n\n1. Item A × 2 (urgent)\n2. Item B\n\nItems: 2");
    // No pharmacy, a blank note, 2.5 and an unnamed product.
    EXPECT_EQ(ShortagesExport::buildShareMessage(count, " 05/03/2026 ", {item("", 2.5, QStringLiteral("   "))},
                                                 std::nullopt, "Shortages list"),
              "*Shortages list*\n05/03/2026\n\n1. - × 2.5\n\nItems: 1");
    // A blank date and pharmacy drop their lines, but the empty lines around the item list stay,
    // which leaves three line breaks before the count.
    EXPECT_EQ(ShortagesExport::buildShareMessage(count, "", {}, QStringLiteral(" "), "T"), "*T*\n\n\nItems: 0");
}

TEST(ShortagesExportTest, TheTableHasNineColumnsAndMarksTheReachedLimit)
{
    ShortageItemModel a = item("Item A", 2.5, QStringLiteral("urgent"));
    a.barCode = QStringLiteral("628100");
    a.creatorName = QStringLiteral("Sara");
    a.createdAt = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
    a.currentQuantity = 3;
    a.reorderLimit = 3;
    a.purchaseOrderCount = 2;
    ShortageItemModel b = item("Item B");
    b.currentQuantity = 4;
    b.reorderLimit = 3;
    ShortageItemModel c = item("Item C", 2);
    c.currentQuantity = 0;
    // A limit of 0 counts as no limit, so stock 0 does not mark this row as reached.
    c.reorderLimit = 0;
    const ShortagesExportTable t = ShortagesExport::buildTable({a, b, c}, kLabels);
    EXPECT_EQ(t.headers, (QStringList{"#", "Item Name", "Quantity", "Barcode", "Note", "Added by", "Date", "Order Limit",
                                      "Purchase orders"}));
    ASSERT_EQ(t.rows.size(), 3);
    EXPECT_EQ(t.rows[0], (QStringList{"1", "Item A", "2.5", "628100", "urgent", "Sara", "05/03/2026", "Reached order limit", "2"}));
    // Missing values print as "-", and so does a limit that is not reached (stock 4, limit 3). The
    // purchase order count is a plain number and prints 0.
    EXPECT_EQ(t.rows[1], (QStringList{"2", "Item B", "-", "-", "-", "-", "-", "-", "0"}));
    EXPECT_EQ(t.rows[2][2], "2");
    EXPECT_EQ(t.rows[2][7], "-");
    EXPECT_FALSE(t.isEmpty());
    EXPECT_TRUE(ShortagesExport::buildTable({}, kLabels).isEmpty());
}

TEST(ShortageCardTest, BadgeAndStockColourAtBelowAndAboveTheLimit)
{
    struct Case {
        std::optional<double> stock, limit;
        bool badge;
        bool red;
    };
    // The badge needs a known stock at or below a limit greater than zero: 3 of 3 shows it, 4 of 3
    // does not. The colour ignores the limit and turns red at zero or below, so stock 0 with limit
    // 0 is red without a badge.
    for (const Case &k : QList<Case>{{3, 3, true, false},
                                     {2, 3, true, false},
                                     {4, 3, false, false},
                                     {0, 3, true, true},
                                     {-1, std::nullopt, false, true},
                                     {0, 0, false, true},
                                     {std::nullopt, 5, false, false}}) {
        ShortageItemModel m = item("X");
        m.currentQuantity = k.stock;
        m.reorderLimit = k.limit;
        EXPECT_EQ(ShortageItemCard::limitReached(m), k.badge);
        EXPECT_EQ(ShortagesExport::reachedLimit(m), k.badge);
        // An unknown stock has no number to colour, so only the badge is checked for it.
        if (k.stock)
            EXPECT_EQ(ShortageItemCard::stockColour(*k.stock) == QColor::fromRgba(0xFFE53935), k.red);
    }
    EXPECT_EQ(ShortageItemCard::numberText(3), "3");
    // The card pads a fraction to two decimals, while the export writes the same value as 2.5.
    EXPECT_EQ(ShortageItemCard::numberText(2.5), "2.50");
}

TEST(ShortageCardTest, ATapEditsOutsideSelectionAndTogglesInsideIt)
{
    int toggles = 0, edits = 0;
    ShortageItemCard::Actions actions{[&] { ++toggles; }, [&] { ++edits; }, {}};
    ShortageItemModel row = item("Panadol", 2);
    row.productId = QStringLiteral("p1");
    QWidget window;
    window.resize(1280, 200);
    // The window owns the card and deletes it when the test ends.
    auto *card = new ShortageItemCard(row, false, false, actions, false, &window);
    card->setGeometry(0, 0, 1280, 60);
    window.show();
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(toggles, 0);
    EXPECT_FALSE(card->findChild<QCheckBox *>("shortage_card_check"));
    EXPECT_FALSE(card->findChild<ChainStockBtn *>());
    // The same card is updated in place: now in selection mode, ticked and with the chain stock
    // button enabled. The same click must now toggle and leave the edit count alone.
    card->setData(row, true, true, actions, true);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(edits, 1);
    // Stops the test here if the check box is missing, since the next line dereferences it.
    ASSERT_TRUE(card->findChild<QCheckBox *>("shortage_card_check"));
    EXPECT_TRUE(card->findChild<QCheckBox *>("shortage_card_check")->isChecked());
    EXPECT_EQ(card->findChild<ChainStockBtn *>()->productId(), "p1");
    // The chain stock button needs a product id; without one it disappears even though its flag is
    // still on.
    row.productId.clear();
    card->setData(row, true, true, actions, true);
    EXPECT_FALSE(card->findChild<ChainStockBtn *>());
    // The edit button still edits in selection mode, where a tap on the card would toggle.
    card->findChild<QToolButton *>("shortage_card_edit")->click();
    EXPECT_EQ(edits, 2);
}
