/*
 * Checks when a sell price is suggested for a product, how the suggestion is shown, and how it
 * follows a cost being typed. A table covers the rule as a plain function; the row is tested alone
 * for its texts and button. The live widget joins them: the field's text goes through parseCost,
 * the result and the stored costs decide the suggestion, and a row appears or goes accordingly.
 * Using the price only calls back and leaves the field alone.
 */
#include "core/helper/currency_helper.h"
#include "core/localization/app_language.h"
#include "services/purchasing_items/sell_price_suggestion.h"
#include "views/organization_products/widgets/live_cost_price_suggestion.h"
#include "views/organization_products/widgets/price_suggestion_row.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The prices go in as sell, reference, average cost and cost. Null and 0 are different inputs: an
// average cost of 0 still takes precedence over the cost price, a null one does not.
OrganizationProduct product(std::optional<double> sell, std::optional<double> reference, std::optional<double> avgCost,
                            std::optional<double> cost)
{
    OrganizationProduct p;
    p.id = QStringLiteral("op-1");
    p.sellPrice = sell;
    p.referenceSellPrice = reference;
    p.avgCostPrice = avgCost;
    p.costPrice = cost;
    return p;
}

// Accepts a comma as the decimal sign, so " 9,6 " gives 9.6. Empty or unreadable text gives
// nullopt, which is not the same as a typed 0.
std::optional<double> parseCost(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

// The reference price is suggested only for a product without a positive sell price, and only if
// it is at least 1.05 times the cost. The cost is the typed one if positive, otherwise the average
// cost, otherwise the cost price; with no positive cost the bound does not apply.
TEST(SellPriceSuggestion, SuggestionRule)
{
    struct Case {
        const char *label;
        OrganizationProduct product;
        std::optional<double> liveCost;
        std::optional<double> expected;
    };
    // For a cost of 10 the bound is 10.5: a reference of 10.5 passes and 10.49 does not. A typed
    // 9.6 raises the bound from 9.45 to 10.08, which rules out a reference of 10.
    const Case cases[] = {
        {"1.05 × 9 = 9.45 ≤ 10", product(0, 10, 9, std::nullopt), std::nullopt, 10},
        {"typed 9.6 makes 10 too low", product(0, 10, 9, std::nullopt), 9.6, std::nullopt},
        {"typed 0 keeps the stored cost", product(0, 10, 9, std::nullopt), 0, 10},
        {"typed negative keeps the stored cost", product(0, 10, 9, std::nullopt), -4, 10},
        {"already priced", product(12, 20, 1, 1), std::nullopt, std::nullopt},
        {"already priced, typed cost", product(12, 20, 1, 1), 2, std::nullopt},
        {"no reference", product(std::nullopt, std::nullopt, 1, 1), std::nullopt, std::nullopt},
        {"reference 0", product(0, 0, std::nullopt, std::nullopt), std::nullopt, std::nullopt},
        {"no positive cost known", product(std::nullopt, 7, std::nullopt, 0), std::nullopt, 7},
        {"exactly 1.05 × cost", product(0, 10.5, std::nullopt, 10), std::nullopt, 10.5},
        {"exactly 1.05 × a typed cost", product(0, 10.5, 50, 50), 10, 10.5},
        {"average cost 0 wins over a cost price", product(0, 3, 0, 100), std::nullopt, 3},
        {"a cent below the bound", product(0, 10.49, std::nullopt, 10), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto got = SellPriceSuggestion::fromOrganizationProductWithLiveCost(c.product, c.liveCost);
        // Has to be an ASSERT: once both sides agree on having a value, *c.expected below can be
        // read.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.label;
        if (got)
            EXPECT_DOUBLE_EQ(got->suggestedSellPrice, *c.expected) << c.label;
        // With no typed cost the two entry points must agree, also when neither suggests anything.
        if (!c.liveCost)
            EXPECT_EQ(SellPriceSuggestion::fromOrganizationProduct(c.product), got) << c.label;
    }
}

TEST(PriceSuggestionRow, ShowsThePriceAndUseOnlyCallsBack)
{
    // Set before the row is built, whose texts are checked in this language; the Arabic row is
    // likewise built after its switch.
    activeLanguageObs().set(AppLanguage::Turkish);
    int used = 0;
    PriceSuggestionRow row(SellPriceSuggestion{10}, [&used] { ++used; });
    EXPECT_EQ(row.findChild<QLabel *>("price_suggestion_text")->property("plainText").toString(),
              QStringLiteral("Önerilen fiyat: ") + CurrencyHelper::formatAmount(10.0));
    auto *use = row.findChild<QPushButton *>("price_suggestion_use");
    EXPECT_EQ(use->text(), QStringLiteral("Kullan"));
    QTest::mouseClick(use, Qt::LeftButton);
    EXPECT_EQ(used, 1);
    activeLanguageObs().set(AppLanguage::Arabic);
    PriceSuggestionRow arabic(SellPriceSuggestion{10}, {});
    EXPECT_EQ(arabic.findChild<QPushButton *>("price_suggestion_use")->text(), QStringLiteral("استخدم"));
}

TEST(LiveCostPriceSuggestion, FollowsTheTypedCost)
{
    QWidget form;
    auto *cost = new QLineEdit(&form);
    std::optional<double> applied;
    auto *live = new LiveCostPriceSuggestion(product(0, 10, 9, std::nullopt), cost, parseCost,
                                             [&applied](double price) { applied = price; }, &form);
    ASSERT_TRUE(live->current());
    EXPECT_DOUBLE_EQ(live->current()->suggestedSellPrice, 10);
    EXPECT_TRUE(live->findChild<PriceSuggestionRow *>());

    // Typed key by key: at "9" the bound is 9.45 and the suggestion holds, and only the final 6
    // withdraws it.
    QTest::keyClicks(cost, "9.6");
    EXPECT_FALSE(live->current());
    // current() changes with the keystroke, but the row is looked for only after the event loop
    // has had a turn.
    QTest::qWait(0);
    EXPECT_FALSE(live->findChild<PriceSuggestionRow *>());
    cost->clear();
    ASSERT_TRUE(live->current());
    QTest::keyClicks(cost, "abc");
    ASSERT_TRUE(live->current());  // a cost that does not parse keeps the stored one
    EXPECT_DOUBLE_EQ(live->current()->suggestedSellPrice, 10);

    // Finding the button also shows that the row has come back after being removed.
    QTest::mouseClick(live->findChild<QPushButton *>("price_suggestion_use"), Qt::LeftButton);
    ASSERT_TRUE(applied);
    EXPECT_DOUBLE_EQ(*applied, 10);
    EXPECT_EQ(cost->text(), QStringLiteral("abc"));  // the field is the form's to change
}

TEST(LiveCostPriceSuggestion, WithoutAProductItShowsNothing)
{
    QWidget form;
    auto *cost = new QLineEdit(&form);
    // On the stack with a parent: declared after the form, it is destroyed first and takes itself
    // off the form's children, so it is not deleted twice.
    LiveCostPriceSuggestion live(std::nullopt, cost, parseCost, {}, &form);
    QTest::keyClicks(cost, "5");
    EXPECT_FALSE(live.current());
    EXPECT_FALSE(live.findChild<PriceSuggestionRow *>());
    // An empty size hint, so that a layout reserves no room for it.
    EXPECT_EQ(live.sizeHint(), QSize(0, 0));
}
