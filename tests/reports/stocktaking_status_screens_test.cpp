// A stocktaking's status reads the same on the stocktaking list's card and in the inventory report,
// whichever word for a turned-down count its row holds.
#include "views/inventory/widgets/inventory_card.h"
#include "views/reports/screens/inventory_reports/inventory_reports_screen.h"

#include "support/language_scope.h"

#include <gtest/gtest.h>

TEST(StocktakingStatusScreens, TheCardAndTheReportShowOneStatusForEveryStoredWord)
{
    const LanguageScope english(AppLanguage::English);
    const struct {
        const char *stored;
        const char *shown;
    } cases[] = {{"approved", "Approved"}, {" APPROVED ", "Approved"}, {"rejected", "Rejected"}, {"Rejected", "Rejected"},
                 {"canceled", "Rejected"}, {"cancelled", "Rejected"},  {"pending", "Pending"},   {"", "Pending"},
                 {"draft", "Pending"}};
    for (const auto &c : cases) {
        EXPECT_EQ(InventoryCard::_statusLabel(c.stored), c.shown) << c.stored;
        EXPECT_EQ(InventoryReportsScreen::statusLabel(c.stored), c.shown) << c.stored;
        // Each screen keeps its own palette, the colour of the same state on both.
        const bool red = InventoryCard::_statusColor(c.stored) == QColor::fromRgba(0xFFF75555);
        EXPECT_EQ(red, InventoryReportsScreen::statusColor(c.stored) == QColor::fromRgba(0xFFEF4444)) << c.stored;
    }
}
