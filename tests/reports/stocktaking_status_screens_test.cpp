// A stocktaking's status reads the same on the stocktaking list's card and in the inventory report,
// whichever word for a turned-down count its row holds, in every language.
#include "views/inventory/widgets/inventory_card.h"
#include "views/reports/screens/inventory_reports/inventory_reports_screen.h"

#include "support/language_scope.h"

#include <gtest/gtest.h>

TEST(StocktakingStatusScreens, TheCardAndTheReportShowOneStatusForEveryStoredWordInEveryLanguage)
{
    enum Shown { approved, rejected, pending };
    const struct {
        const char *stored;
        Shown shown;
    } cases[] = {{"approved", approved}, {" APPROVED ", approved}, {"rejected", rejected}, {"Rejected", rejected},
                 {"canceled", rejected}, {"cancelled", rejected},  {"pending", pending},   {"", pending},
                 {"draft", pending}};
    const struct {
        AppLanguage language;
        const char *words[3];
    } languages[] = {{AppLanguage::Arabic, {"معتمد", "تم الرفض", "قيد الانتظار"}},
                     {AppLanguage::English, {"Approved", "Rejected", "Pending"}},
                     {AppLanguage::Turkish, {"Onaylandı", "Reddedildi", "Beklemede"}}};
    for (const auto &l : languages) {
        const LanguageScope language(l.language);
        for (const auto &c : cases) {
            const QString shown = QString::fromUtf8(l.words[c.shown]);
            EXPECT_EQ(InventoryCard::_statusLabel(c.stored), shown) << c.stored << " in " << int(l.language);
            EXPECT_EQ(InventoryReportsScreen::statusLabel(c.stored), shown) << c.stored << " in " << int(l.language);
            // Each screen keeps its own palette, the colour of the same state on both.
            const bool red = InventoryCard::_statusColor(c.stored) == QColor::fromRgba(0xFFF75555);
            EXPECT_EQ(red, InventoryReportsScreen::statusColor(c.stored) == QColor::fromRgba(0xFFEF4444)) << c.stored;
        }
    }
}
