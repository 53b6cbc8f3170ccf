/*
 * Pins the text and number rules for quantities, pack splits, editable numbers, costs and amount
 * limits, mostly through tables of input and expected output. The active language is process-wide
 * state that the retail and limit texts depend on, so a test that changes it holds a guard that
 * ends on Arabic. Checks made before such a guard count on Arabic being active, as the first limit
 * message does.
 */
#include "qt_printers.h"
#include "core/localization/app_language.h"
#include "core/utils/business_math.h"
#include "core/utils/display_cost.h"
#include "core/utils/party_amount_limit.h"
#include "core/utils/quantity_formatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// Puts a language in force for a scope. The destructor sets Arabic, not the language that was
// active before, so guards do not nest.
struct LanguageGuard {
    explicit LanguageGuard(AppLanguage l) { activeLanguageObs().set(l); }
    ~LanguageGuard() { activeLanguageObs().set(AppLanguage::Arabic); }
};
} // namespace

TEST(FormatQty, RoundsToThousandthsAndTrims)
{
    struct Case { std::optional<double> in; const char *out; };
    // Ties at the thousandth go away from zero even where binary cannot hold them exactly: 1.0005
    // gives 1.001 and -0.0005 gives -0.001. Null, NaN and infinity read as 0, and -0.0004 loses
    // its sign instead of giving "-0".
    const Case cases[] = {
        {std::nullopt, "0"}, {2, "2"}, {2.0004, "2"}, {2.0005, "2.001"}, {1.0005, "1.001"},
        {0.0005, "0.001"}, {1.10, "1.1"}, {0.0004, "0"}, {-0.0004, "0"}, {12.345678, "12.346"},
        {-2, "-2"}, {-0.5, "-0.5"}, {0.25, "0.25"}, {2.125, "2.125"}, {-0.0005, "-0.001"},
        {std::numeric_limits<double>::quiet_NaN(), "0"}, {std::numeric_limits<double>::infinity(), "0"},
    };
    // The -999 only labels the null case in a failure message.
    for (const Case &c : cases)
        EXPECT_EQ(formatQty(c.in), QString::fromLatin1(c.out)) << (c.in ? *c.in : -999);
    EXPECT_EQ(formatQty(3), QStringLiteral("3"));
}

TEST(PackagingMath, SplitsBoxesIntoStripsAndPills)
{
    // q is a quantity in boxes, while pills and strips say how many one box holds, 0 meaning it is
    // not divided that way.
    struct Case { double q, pills, strips; std::optional<BoxSplit> out; };
    // BoxSplit lists boxes, pills, strips. For 1.55 with 20 pills and 2 strips, 0.55 × 20 = 11
    // pills at 10 per strip, which gives 1 box, 1 strip and 1 pill. A fraction that lands on no
    // whole part gives no split: 0.5 × 3 strips is 1.5.
    const Case cases[] = {
        {-1, 10, 2, std::nullopt},
        {3, 0, 0, BoxSplit{3, 0, 0}},
        {1.5, 0, 0, std::nullopt},
        {1.3333, 0, 3, BoxSplit{1, 0, 1}},
        {0.999999, 0, 0, BoxSplit{1, 0, 0}},
        {1.55, 20, 2, BoxSplit{1, 1, 1}},
        {0.3, 20, 2, BoxSplit{0, 6, 0}},
        {2.0004, 0, 0, BoxSplit{2, 0, 0}},
        {0.5, 0, 3, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto split = PackagingMath::splitBoxes(c.q, c.pills, c.strips);
        EXPECT_EQ(split.has_value(), c.out.has_value()) << c.q;
        // Both must hold a value before they are dereferenced; a mismatch has already failed on
        // the line above.
        if (split && c.out)
            EXPECT_EQ(*split, *c.out) << c.q;
    }
    EXPECT_DOUBLE_EQ(PackagingMath::roundToLedgerScale(1.23456), 1.235);
}

TEST(FormatPackBreakdown, JoinsNonZeroParts)
{
    // The arguments run boxes, pills, strips, but the text runs boxes, strips, pills, so the 3
    // comes last.
    EXPECT_EQ(formatPackBreakdown(2, 3, 1), QStringLiteral(u"2/1ش/3ح"));
    EXPECT_EQ(formatPackBreakdown(0, 0, 0), QString());
    EXPECT_EQ(formatPackBreakdown(0, 4, 0), QStringLiteral(u"4ح"));
    EXPECT_EQ(formatPackBreakdown(1, 0, 2, QStringLiteral("B"), QStringLiteral("S"), QStringLiteral("P"),
                                  QStringLiteral(" + ")),
              QStringLiteral("1B + 2S"));
}

TEST(FormatRetailBreakdown, OnlyForFractionalQuantitiesThatSplit)
{
    const QString b = QStringLiteral(" Box"), s = QStringLiteral(" Strip"), p = QStringLiteral(" Pill");
    // An empty text means there is nothing to add: 2 is whole, and 2.5 comes without pack sizes to
    // split by.
    EXPECT_EQ(formatRetailBreakdown(2, 20, 2, b, s, p), QString());
    EXPECT_EQ(formatRetailBreakdown(2.5, 0, 0, b, s, p), QString());
    EXPECT_EQ(formatRetailBreakdown(1.55, 20, 2, b, s, p), QStringLiteral("1 Box + 1 Strip + 1 Pill"));

    // withRetail takes its unit names from the active language, unlike the calls above, which pass
    // their own.
    LanguageGuard english(AppLanguage::English);
    EXPECT_EQ(withRetail(1.55, 20, 2), QStringLiteral("1.55 (1 Box + 1 Strip + 1 Pill)"));
    EXPECT_EQ(withRetail(0.3, 20, 2), QStringLiteral("0.3 (6 Pill)"));
    EXPECT_EQ(withRetail(4, 20, 2), QStringLiteral("4"));
    // Changing the language inside the guard's scope is fine, since its destructor sets Arabic
    // whatever is active. Here 0.5 × 20 = 10 pills fill one strip exactly, so no pill part is
    // left.
    activeLanguageObs().set(AppLanguage::Turkish);
    EXPECT_EQ(withRetail(0.5, 20, 2), QStringLiteral("0.5 (1 Serit)"));
}

TEST(EditableNumbers, FormatAndParse)
{
    // Zero becomes an empty text; other whole numbers show no decimals and fractions show two.
    EXPECT_EQ(formatEditableNumber(0), QString());
    EXPECT_EQ(formatEditableNumber(0.0), QString());
    EXPECT_EQ(formatEditableNumber(5), QStringLiteral("5"));
    EXPECT_EQ(formatEditableNumber(5.5), QStringLiteral("5.50"));
    EXPECT_EQ(formatEditableNumber(1.0 / 3), QStringLiteral("0.33"));

    struct Case { const char16_t *text; double value; };
    // The whole trimmed text must be an ASCII decimal number, or the result is 0: "1,5" and "1e"
    // do not yield their leading 1. A value that overflows, such as 1e999, also gives 0 and not
    // infinity.
    const Case cases[] = {
        {u"  7.25 ", 7.25}, {u"abc", 0}, {u"", 0}, {u"1,5", 0}, {u"inf", 0}, {u"nan", 0},
        {u"Infinity", 0}, {u"-3", -3}, {u"+2", 2}, {u".5", 0.5}, {u"5.", 5}, {u"1e3", 1000},
        {u"1e999", 0}, {u"0x10", 0}, {u"١٢", 0}, {u"1 2", 0}, {u"1e", 0}, {u"e5", 0}, {u".", 0}, {u"+", 0},
        {u"-.5", -0.5}, {u"1.5E-2", 0.015}, {u"2.5e+1", 25}, {u"3.٥", 0}, {u"--1", 0}, {u"1.2.3", 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(parseFlexibleDouble(QString::fromUtf16(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
}

TEST(DisplayCost, BlankTextsAndFirstPositive)
{
    EXPECT_TRUE(isBlankCostText(QString()));
    EXPECT_TRUE(isBlankCostText(QStringLiteral("0")));
    EXPECT_TRUE(isBlankCostText(QStringLiteral("-1")));
    EXPECT_TRUE(isBlankCostText(QStringLiteral("x")));
    EXPECT_FALSE(isBlankCostText(QStringLiteral("0.01")));

    EXPECT_EQ(firstPositiveCost({std::nullopt, 0.0, -2.0, 3.5, 4.0}), std::optional<double>(3.5));
    EXPECT_EQ(firstPositiveCost({std::nullopt, 0.0}), std::nullopt);
    EXPECT_EQ(firstPositiveCost({}), std::nullopt);
}

TEST(PartyAmountLimit, FitsAndValidates)
{
    EXPECT_TRUE(PartyAmountLimit::fits(99999999.99));
    EXPECT_TRUE(PartyAmountLimit::fits(-99999999.99));
    EXPECT_FALSE(PartyAmountLimit::fits(100000000));
    EXPECT_FALSE(PartyAmountLimit::fits(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(PartyAmountLimit::fits(std::nan("")));
    EXPECT_TRUE(PartyAmountLimit::textFits(std::nullopt));
    // parseFlexibleDouble turns 1e999 into 0, which would fit, so this check has to tell an
    // overflow from a zero.
    EXPECT_FALSE(PartyAmountLimit::textFits(QStringLiteral("1e999")));

    EXPECT_EQ(PartyAmountLimit::validate(QString()), std::nullopt);
    // Text that is no number passes too, so nullopt from validate does not prove that an amount
    // was entered.
    EXPECT_EQ(PartyAmountLimit::validate(QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(PartyAmountLimit::validate(QStringLiteral(" 500 ")), std::nullopt);
    EXPECT_EQ(PartyAmountLimit::validate(QStringLiteral("100000000")),
              QStringLiteral(u"المبلغ أكبر من الحد الأقصى المسموح (99,999,999.99)"));
    // Switched only after the Arabic message has been checked. The limit applies to the size of
    // the amount, so a negative one is refused as well, and under Turkish the text is the English
    // one.
    LanguageGuard turkish(AppLanguage::Turkish);
    EXPECT_EQ(PartyAmountLimit::validate(QStringLiteral("-100000000")),
              QStringLiteral("The amount is above the maximum allowed (99,999,999.99)"));
    EXPECT_EQ(PartyAmountLimit::formatGrouped(1234.5), QStringLiteral("1,234.50"));
}
